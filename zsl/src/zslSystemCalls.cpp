// The script system's instances and calls on the default VM context.
#include "yem/yLog.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslCompileError.h"
#include "zsl/zslInstance.h"
#include "zsl/zslProcess.h"
#include "zsl/zslScriptMethod.h"
#include "zsl/zslSystem.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"

// The id is kiTypeNone when there is no process or no name; otherwise it holds whatever the lookup
// gave, even on false. Callers go by the return value, not by the id.
bool CZSLSystem::FindClass(const char* p_pkName, int32_t& po_riTypeId) const
{
    po_riTypeId = kiTypeNone;
    if (m_pxProcess == nullptr || p_pkName == nullptr) {
        return false;
    }
    po_riTypeId = m_pxProcess->GetTypeMgr().FindTypeByName(YStr(p_pkName));
    return m_pxProcess->IsTypeIDValid(po_riTypeId);
}

CClassInstance* CZSLSystem::CreateInstance(const char* p_pkClassName)
{
    int32_t iTypeId = kiTypeNone;
    if (!FindClass(p_pkClassName, iTypeId)) {
        return nullptr;
    }
    CVMContext& rxContext = m_pxProcess->GetDefCtx();
    // The class description is used without a null test because FindClass has just confirmed the
    // id.
    CClassInstance* pxInstance = rxContext.NewInstance(m_pxProcess->GetTypeMgr().GetClassDesc(iTypeId), 0);
    // The process is told only about instances that were really made; a null result goes straight
    // back to the caller.
    if (pxInstance != nullptr) {
        m_pxProcess->OnInstanceCreated(pxInstance, 0, &rxContext);
    }
    return pxInstance;
}

void CZSLSystem::EndCall()
{
    if (HasProcess("EndCall")) {
        m_pxProcess->GetDefCtx().EndCall();
    }
}

CClassInstance* CZSLSystem::CreateInstanceByID(int32_t p_iTypeId, const DynArray<CScriptValue>&)
{
    if (m_pxProcess == nullptr) {
        return nullptr;
    }
    // This id comes straight from the caller, without the check FindClass makes, so the
    // description is tested for null before use.
    CClassDesc* pxClass = m_pxProcess->GetTypeMgr().GetClassDesc(p_iTypeId);
    if (pxClass == nullptr) {
        return nullptr;
    }
    CVMContext& rxContext = m_pxProcess->GetDefCtx();
    CClassInstance* pxInstance = rxContext.NewInstanceAndEnd(pxClass, 0);
    if (pxInstance != nullptr) {
        m_pxProcess->OnInstanceCreated(pxInstance, 0, &rxContext);
    }
    return pxInstance;
}

bool CZSLSystem::DeleteInstance(CClassInstance* p_pxInstance)
{
    // The null test comes first, so deleting nothing returns false without the log line of
    // HasProcess.
    return p_pxInstance != nullptr && HasProcess("DeleteInstance") && m_pxProcess->DeleteInstance(p_pxInstance);
}

// Lays out one call on the operand stack, makes it and restores the stack. With the top at 10 and
// two single-word arguments, the result word goes to 10 and the arguments to 11 and 12; afterwards
// word 10 is read and the top returns to 10. One word beyond the arguments is needed: with three
// words free, two arguments fit and three are refused.
template <class CALL>
bool CZSLSystem::CallOnStack(const DynArray<CScriptValue>& p_krArgs, VMCell& po_riResult, CALL p_fnCall)
{
    CVMContext& rxContext = m_pxProcess->GetDefCtx();
    CVMStack& rxStack = rxContext.m_xStack;
    const int32_t iBase = rxStack.GetTop();
    po_riResult = 0;
    // Checked here: a push into a full stack would leave the call reading
    // words that are not its arguments.
    if (rxStack.GetCapacity() - iBase < p_krArgs.NumEntries() + 1) {
        m_pxProcess->Log("Zsl.VM", kiLogError, "Operand stack full: script call not made");
        return false;
    }
    // The result word is pushed before the arguments, so it lies at iBase however many arguments
    // follow.
    rxStack.PushDW(0);
    PushBoundArguments(p_krArgs, rxContext);
    const bool bCalled = p_fnCall(rxContext);
    po_riResult = rxStack.GetAt(iBase);
    // Runs after failed calls too, so leftovers do not pile up on the shared default context. The
    // test keeps Drop from getting a zero or negative count.
    if (rxStack.GetTop() > iBase) {
        rxStack.Drop(rxStack.GetTop() - iBase);
    }
    return bCalled;
}

// The word is stored raw and only the type tells how to read it, so the slot must belong to the
// given class. Without a class the default type stays.
void CZSLSystem::SetResult(const CClassDesc* p_pkClass, int32_t p_iSlot, VMCell p_iWord,
                           CScriptValue& po_rxResult) const
{
    po_rxResult = CScriptValue();
    if (p_pkClass != nullptr) {
        po_rxResult.GetType() = p_pkClass->m_xMethods.GetReturnType(p_iSlot);
    }
    po_rxResult.SetPayload(p_iWord);
}

bool CZSLSystem::CallMethod(CClassInstance* p_pxInstance, int32_t p_iIndex, const DynArray<CScriptValue>& p_krArgs,
                            CScriptValue& po_rxResult)
{
    // Reset before any check, so every failing path leaves a default value instead of the result
    // of an earlier call.
    po_rxResult = CScriptValue();
    if (!HasProcess("CallMethod")) {
        return false;
    }
    if (p_pxInstance == nullptr) {
        m_pxProcess->Log("Zsl", kiLogError, "CallMethod %d without an instance", p_iIndex);
        return false;
    }
    VMCell iWord = 0;
    const bool bDone = CallOnStack(p_krArgs, iWord, [&](CVMContext& p_rxContext) {
        return p_rxContext.CallMethodByIndex(p_pxInstance, p_iIndex);
    });
    if (bDone) {
        // The instance's own class supplies the return type, because the index was resolved
        // against that class.
        SetResult(m_pxProcess->GetTypeMgr().GetClassDesc(p_pxInstance->m_iTypeId), p_iIndex, iWord, po_rxResult);
    }
    return bDone;
}

bool CZSLSystem::CallScriptMethod(CClassInstance* p_pxInstance, CScriptMethod& p_rxMethod,
                                  const DynArray<CScriptValue>& p_krArgs, CScriptValue& po_rxResult)
{
    po_rxResult = CScriptValue();
    // Ensure has to succeed before the class and slot are read from the method below.
    if (!HasProcess("CallScriptMethod") || !p_rxMethod.Ensure()) {
        return false;
    }
    CClassDesc* pxClass = p_rxMethod.GetClassDesc();
    const int32_t iSlot = p_rxMethod.GetSlot();
    const CTypeMgr& rkTypes = m_pxProcess->GetTypeMgr();
    if (p_pxInstance != nullptr) {
        // An instance of another process has ids that mean nothing here.
        const CClassDesc* pkOwn =
            p_pxInstance->m_pxProcess == m_pxProcess.get() ? rkTypes.GetClassDesc(p_pxInstance->m_iTypeId) : nullptr;
        // A foreign instance has no pkOwn and so fails here just like one of an unrelated class,
        // before its slot could be used on the wrong method table.
        if (pkOwn == nullptr || !pxClass->IsBaseOf(pkOwn)) {
            m_pxProcess->ReportError(CCompileError::kiStageSystem, CCompileError::kiCodeIncompatibleObject,
                                     p_rxMethod.GetClassName().c_str(),
                                     rkTypes.GetTypeName(p_pxInstance->m_iTypeId).c_str(), 0);
            return false;
        }
    } else if (!pxClass->m_xMethods.IsStatic(iSlot)) {
        // Without an instance only a static slot can go on, as any other method would have no
        // object to work on.
        m_pxProcess->ReportError(CCompileError::kiStageSystem, CCompileError::kiCodeStaticCallOfMethod,
                                 p_rxMethod.GetSignatureText().c_str(), p_rxMethod.GetClassName().c_str(), 0);
        return false;
    }
    VMCell iWord = 0;
    const bool bDone = CallOnStack(p_krArgs, iWord, [&](CVMContext& p_rxContext) {
        // An instance, when given, decides the call even if the slot is static; the class of the
        // method serves only calls without one.
        return p_pxInstance != nullptr ? p_rxContext.CallMethodByIndex(p_pxInstance, iSlot)
                                       : p_rxContext.CallStaticByIndex(pxClass, iSlot);
    });
    if (bDone) {
        // The return type comes from the class of the method, not of the instance, so this also
        // works for static calls.
        SetResult(pxClass, iSlot, iWord, po_rxResult);
    }
    return bDone;
}
