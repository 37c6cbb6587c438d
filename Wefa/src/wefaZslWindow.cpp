/*
 * Connects windows to the script system: it makes windows from script classes and calls script
 * methods and procedure references for them. A call looks up the method's signature, builds
 * matching arguments from an SScriptArgs, runs the method and reduces the outcome to true, false,
 * failed or no method. Runtime errors are read from the process monitor, which is therefore reset
 * before each call. Wrappers made for the arguments belong to the argument object, so that object
 * has to stay alive until the call has returned.
 */
#include "wefa/wefaZslWindow.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zsl/zslBindCall.h"
#include "zsl/zslWrapper.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslInstProcRef.h"
#include "zsl/zslInstValue.h"
#include "zsl/zslInstance.h"
#include "zsl/zslProcess.h"
#include "zsl/zslSystem.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMError.h"
#include "zsl/zslValue.h"

#include <memory>
#include <typeinfo>
#include <vector>

namespace Weve {

namespace {
// The arguments of one call and the temporaries that live as long as it.
class CZslWindowCallArgs
{
public:
    // Fills the parameters by declared type, not by position in SScriptArgs. Every parameter gets
    // exactly one entry, an empty one if nothing fits, so the count and order match the signature.
    CZslWindowCallArgs(CZSLProcess& p_rxProcess, const CMethodSignature& p_krSignature, const SScriptArgs& p_krArgs)
    {
        const int32_t iMessageType = p_rxProcess.GetTypeMgr().FindTypeByName("CEvtPointer");
        int32_t iStrings = 0;
        int32_t iNumbers = 0;
        for (int32_t i = 0; i < p_krSignature.m_vxParams.NumEntries(); ++i) {
            const int32_t iType = p_krSignature.m_vxParams[i].m_iTypeId;
            // The first number takes m_iValue and later ones m_iValue2, if there is one. With 5
            // and 7, two int parameters receive 5 and 7; without a second value both receive 5.
            // Ints and bitsets share the count, while bools do not take part in it.
            const int32_t iNumber = iNumbers > 0 && p_krArgs.m_bHasValue2 ? p_krArgs.m_iValue2 : p_krArgs.m_iValue;
            if (iType == kiTypeInt) {
                m_vxArgs.AddEntry(CScriptValue(iNumber));
                ++iNumbers;
            } else if (iType == kiTypeBool) {
                m_vxArgs.AddEntry(CScriptValue(p_krArgs.m_iValue != 0));
            } else if (iType == kiTypeBitset) {
                // Modifier bits and flags travel in the value word (or the second one).
                m_vxArgs.AddEntry(CScriptValue(static_cast<uint32_t>(iNumber)));
                ++iNumbers;
            } else if (iType == kiTypeString) {
                // The first string parameter gets m_sText and each later one m_sText2.
                m_vxArgs.AddEntry(CScriptValue(iStrings++ == 0 ? p_krArgs.m_sText : p_krArgs.m_sText2));
            } else if (iType == kiTypePoint) {
                m_vxArgs.AddEntry(CScriptValue(p_krArgs.m_xPos.x, p_krArgs.m_xPos.y));
            } else if (iType == kiTypeVec3) {
                // The script value only points to the vector instance, so m_apxTemps owns it until
                // the call is over.
                m_apxTemps.emplace_back(new CInstVec3(&p_rxProcess, p_krArgs.m_vVector));
                m_vxArgs.AddEntry(CScriptValue(m_apxTemps.back().get()));
            } else if (iType == iMessageType && p_krArgs.m_pxMessage != nullptr) {
                m_vxArgs.AddEntry(CScriptValue(MessageWrapper(p_rxProcess, iType, *p_krArgs.m_pxMessage)));
            } else if (p_krArgs.m_pxWindow != nullptr) {
                m_vxArgs.AddEntry(CScriptValue(WindowArgument(p_rxProcess, iType, *p_krArgs.m_pxWindow)));
            } else {
                m_vxArgs.AddEntry(CScriptValue());
            }
        }
    }

    const DynArray<CScriptValue>& Get() const { return m_vxArgs; }

private:
    // A wrapper borrowing an extra reference, so the message outlives what
    // the script does with it.
    CClassInstance* MessageWrapper(CZSLProcess& p_rxProcess, int32_t p_iType, const CEvtPointer& p_krMessage)
    {
        // The copy is allocated on its own because the wrapper keeps its address, which must not
        // move when the vector grows.
        m_apxHeld.push_back(std::make_unique<CEvtPointer>(p_krMessage));
        CClassInstance* pxWrapper = ZslNewReferenceWrapper(&p_rxProcess, p_iType, m_apxHeld.back().get());
        m_apxTemps.emplace_back(pxWrapper);
        return pxWrapper;
    }

    // A window with a script object is that object; another one a borrowed
    // wrapper of the parameter's class living as long as the call, when the
    // class's native type is CWindow or the window's own class.
    CClassInstance* WindowArgument(CZSLProcess& p_rxProcess, int32_t p_iType, CWindow& p_rxWindow)
    {
        CWindowScriptObject* pxScript = p_rxWindow.GetScriptObject();
        if (pxScript != nullptr && pxScript->GetScriptInstance() != nullptr) {
            return pxScript->GetScriptInstance();
        }
        std::unique_ptr<CClassInstance> pxWrapper(ZslNewEmptyWrapper(&p_rxProcess, p_iType));
        const std::type_info* pkWrapped = pxWrapper != nullptr ? pxWrapper->GetWrappedType() : nullptr;
        void* pNative = nullptr;
        // The pointer handed over must match the type the wrapper expects: the CWindow part for a
        // CWindow wrapper, the start of the complete object for one of the window's own class.
        // With another native type the pointer stays null and the script gets no object.
        if (pkWrapped != nullptr && *pkWrapped == typeid(CWindow)) {
            pNative = static_cast<CWindow*>(&p_rxWindow);
        } else if (pkWrapped != nullptr && *pkWrapped == typeid(p_rxWindow)) {
            pNative = dynamic_cast<void*>(&p_rxWindow);
        }
        if (pNative == nullptr) {
            return nullptr;
        }
        pxWrapper->SetBorrowedPtr(pNative);
        // The wrapper only borrows the window and is destroyed with the arguments, hence the mark
        // against references. Its data is tied to the window's script life as well, since the
        // window may go during the call.
        pxWrapper->m_iFlags |= kiInstNotReferenceable;
        pxWrapper->TieDataLife(p_rxWindow.GetScriptLife());
        m_apxTemps.push_back(std::move(pxWrapper));
        return m_apxTemps.back().get();
    }

    DynArray<CScriptValue> m_vxArgs;
    // Declared before m_apxTemps on purpose: members are destroyed in reverse order, so the
    // wrappers go before the messages they point to.
    std::vector<std::unique_ptr<CEvtPointer>> m_apxHeld;
    std::vector<std::unique_ptr<CClassInstance>> m_apxTemps;
};
}  // namespace

// An instance without a root holder is its own root.
CClassInstance* CZslWindowObject::RootOf(CClassInstance* p_pxSelf)
{
    return p_pxSelf->m_pxRootHolder != nullptr ? p_pxSelf->m_pxRootHolder : p_pxSelf;
}

namespace {
// Runs a method of a script instance with arguments by its signature; a
// runtime error inside the call is only seen on the monitor.
int32_t ZslWindowRun(CClassInstance* p_pxInstance, int32_t p_iSlot, const CMethodEntry& p_krEntry,
                     const SScriptArgs& p_krArgs)
{
    CZSLProcess* pxProcess = p_pxInstance->m_pxProcess;
    const CZslWindowCallArgs xArgs(*pxProcess, p_krEntry.m_xSignature, p_krArgs);
    // The result starts as false.
    CScriptValue xResult(false);
    CVMMonitor& rxMonitor = pxProcess->GetMonitor();
    // Without this reset, an error left over from an earlier call would make this one count as
    // failed.
    rxMonitor.m_iLastVMError = kiVMErrNone;
    if (!p_pxInstance->CallWithArgs(p_iSlot, &xArgs.Get(), &xResult, pxProcess->GetDefCtx()) ||
        rxMonitor.m_iLastVMError != kiVMErrNone) {
        return kiScriptFailed;
    }
    return xResult.GetBool() ? kiScriptTrue : kiScriptFalse;
}
}  // namespace

// Gives null when there is no instance or it has no process; the callers then report that there is
// no method.
const CClassDesc* CZslWindowObject::GetClass() const
{
    CZSLProcess* pxProcess = m_pxInstance != nullptr ? m_pxInstance->m_pxProcess : nullptr;
    return pxProcess != nullptr ? pxProcess->GetTypeMgr().GetClassDesc(m_pxInstance->m_iTypeId) : nullptr;
}

// Turns the name into a slot and leaves all checks to CallSlot; -1 stands for no class.
int32_t CZslWindowObject::CallMethod(const char* p_pkMethod, const SScriptArgs& p_krArgs)
{
    const CClassDesc* pkClass = GetClass();
    return CallSlot(pkClass != nullptr ? pkClass->m_xMethods.FindMethod(p_pkMethod) : -1, p_krArgs);
}

// Runs a slot only when a script class provides it. For a missing slot or a native one the answer
// is kiScriptNoMethod, which differs from kiScriptFailed, where the method was started but did not
// succeed.
int32_t CZslWindowObject::CallSlot(int32_t p_iSlot, const SScriptArgs& p_krArgs)
{
    const CClassDesc* pkClass = GetClass();
    const int32_t iSlot = pkClass != nullptr ? p_iSlot : -1;
    const CMethodEntry* pkEntry = iSlot >= 0 ? pkClass->m_xMethods.GetEntry(iSlot) : nullptr;
    const CClassDesc* pkOwner = pkEntry != nullptr ? pkClass->GetSlotOwner(iSlot) : nullptr;
    // A slot served by the native class is the window's own handler.
    if (pkOwner == nullptr || pkEntry == nullptr || pkOwner->GetGlobalWrapperID() >= 0) {
        return kiScriptNoMethod;
    }
    return ZslWindowRun(m_pxInstance, iSlot, *pkEntry, p_krArgs);
}

YStr CZslWindowObject::GetClassName() const
{
    return m_pxInstance != nullptr ? m_pxInstance->GetName() : YStr("CWindow");
}

// Deletion goes through the process that owns the instance. If there is no instance or process, or
// the process refuses, this is logged and the caller is not told.
void CZslWindowObject::DeleteInstance()
{
    CClassInstance* pxInstance = m_pxInstance;
    if (pxInstance == nullptr || pxInstance->m_pxProcess == nullptr ||
        !pxInstance->m_pxProcess->DeleteInstance(pxInstance)) {
        YLogHook::Log(CWindow::kpkLogChannel, kiLogError, "script object of a %s window could not be deleted",
                      GetClassName().c_str());
    }
}

bool CZslWindowScriptSystem::IsRunning() const
{
    return m_rxSystem.IsRunning();
}

YStr CZslWindowScriptSystem::GetLastError() const
{
    return m_rxSystem.GetLastError();
}

// The type id is already written when a class without its natives is turned down, so it may be
// used only after a true result. A class without a description counts as found.
bool CZslWindowScriptSystem::FindClass(const YStr& p_krName, int32_t& po_riTypeId) const
{
    if (!m_rxSystem.FindClass(p_krName.c_str(), po_riTypeId)) {
        return false;
    }
    // A class whose natives are not written yet makes no window: as absent.
    CZSLProcess* pxProcess = m_rxSystem.GetProcess();
    const CClassDesc* pkClass = pxProcess != nullptr ? pxProcess->GetTypeMgr().GetClassDesc(po_riTypeId) : nullptr;
    return pkClass == nullptr || pkClass->IsBound();
}

// Calls a stored procedure reference with the same argument rules and result codes as a method
// call. A target that is no longer alive gives kiScriptNoMethod, so a stale reference does not
// count as a failed call.
int32_t CZslWindowScriptSystem::CallProc(const CProcRef& p_krProc, const SScriptArgs& p_krArgs)
{
    CClassInstance* pxTarget = p_krProc.GetLiveTarget();
    CZSLProcess* pxProcess = pxTarget != nullptr ? pxTarget->m_pxProcess : nullptr;
    const CClassDesc* pkClass =
        pxProcess != nullptr ? pxProcess->GetTypeMgr().GetClassDesc(pxTarget->m_iTypeId) : nullptr;
    const CMethodEntry* pkEntry = pkClass != nullptr ? pkClass->m_xMethods.GetEntry(p_krProc.m_iMethod) : nullptr;
    if (pkEntry == nullptr) {
        return kiScriptNoMethod;
    }
    const CZslWindowCallArgs xArgs(*pxProcess, pkEntry->m_xSignature, p_krArgs);
    CScriptValue xResult(false);
    CVMMonitor& rxMonitor = pxProcess->GetMonitor();
    rxMonitor.m_iLastVMError = kiVMErrNone;
    if (!p_krProc.Call(m_rxSystem, xArgs.Get(), xResult) || rxMonitor.m_iLastVMError != kiVMErrNone) {
        return kiScriptFailed;
    }
    return xResult.GetBool() ? kiScriptTrue : kiScriptFalse;
}

// Creates a script instance and returns the native window inside it. The result is null if the
// class does not derive from CWindow or the instance could not be made, so callers have to test
// it.
CWindow* CZslWindowScriptSystem::CreateWindowInstance(int32_t p_iTypeId)
{
    CZSLProcess* pxProcess = m_rxSystem.GetProcess();
    int32_t iWindowType = -1;
    // The derivation is checked before anything is created, because the cast of the native pointer
    // further down relies on it.
    if (pxProcess == nullptr || !m_rxSystem.FindClass("CWindow", iWindowType) ||
        !IsDerivedFrom(pxProcess->GetTypeMgr().GetClassDesc(p_iTypeId),
                       pxProcess->GetTypeMgr().GetClassDesc(iWindowType))) {
        YLogHook::Log(CWindow::kpkLogChannel, kiLogError, "script class %d is no window class", p_iTypeId);
        return nullptr;
    }
    CClassInstance* pxInstance = m_rxSystem.CreateInstanceByID(p_iTypeId, DynArray<CScriptValue>());
    CWindow* pxWindow = pxInstance != nullptr ? static_cast<CWindow*>(pxInstance->GetNativePtr()) : nullptr;
    // An instance without a native window is of no use to the caller, who would get only null and
    // could not delete it, so it is deleted here.
    if (pxWindow == nullptr && pxInstance != nullptr) {
        m_rxSystem.DeleteInstance(pxInstance);
    }
    return pxWindow;
}

}  // namespace Weve
