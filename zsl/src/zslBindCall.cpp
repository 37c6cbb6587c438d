/*
 * Reads script arguments for native calls, writes their results back to the stack, and builds the
 * instances that carry native data to scripts. New instances go through SetInstance, which takes
 * them over and either stores them in the result cell or deletes them; the reference setters go
 * through SetTemporary, which also registers them with the context. Errors go to the process's
 * monitor, and a failed argument check sets m_bFailed so that NullArgument raises no second error.
 * The free functions at the end create wrappers and holders over native objects.
 */
#include "zsl/zslBindCall.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslInstProcRef.h"
#include "zsl/zslInstValue.h"
#include "zsl/zslProcess.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"
#include "zsl/zslInstNativPtr.h"

namespace {

// Str returns a reference, so its fallback for a missing string needs static storage; a local
// would dangle.
const YStr& BindCallEmptyText()
{
    static const YStr s_sEmpty;
    return s_sEmpty;
}

// A borrowing string instance that shares the string's owner.
class CBindHeldString : public CInstString
{
public:
    // The text must be a string that the owner keeps alive, such as one entry of a
    // CZslStringArray.
    CBindHeldString(CZSLProcess* p_pxProcess, YStr* p_pxText, std::shared_ptr<YStr> p_pxOwner)
        : CInstString(p_pxProcess, p_pxText), m_pxOwner(std::move(p_pxOwner))
    {
    }
    // The copy takes its own share in m_pxOwner, so a clone still reaches the string after the
    // original is gone.
    CClassInstance* Clone() const override { return new CBindHeldString(*this); }

private:
    std::shared_ptr<YStr> m_pxOwner;
};

}  // namespace

// The result is false in either case, so a caller can return it directly; without a process there
// is no monitor to report to.
bool CBindCall::ReportNotReady() const
{
    if (GetProcess() != nullptr) {
        ReportVMError(&GetProcess()->GetMonitor(), m_pxContext, kiVMErrStackCorrupted, true);
    }
    return false;
}

CZSLProcess* CBindCall::GetProcess() const
{
    return m_pxContext != nullptr ? m_pxContext->GetProcess() : nullptr;
}

const YStr& CBindCall::Str(int32_t p_iArg) const
{
    const YStr* pkText = StrRef(p_iArg);
    return pkText != nullptr ? *pkText : BindCallEmptyText();
}

YStr* CBindCall::StrRef(int32_t p_iArg) const
{
    return ZslLiveValue<CInstString>(Instance(p_iArg));
}

// Takes ownership in every case. The index m_iTop - 1 - m_iArgs must not be negative: with a top
// of 5 and 2 arguments it is 2, with a top of 2 it is -1 and the instance is deleted.
void CBindCall::SetInstance(CClassInstance* p_pxInstance)
{
    if (!m_bResult || m_pxContext == nullptr || m_iTop - 1 - m_iArgs < 0) {
        delete p_pxInstance;
        return;
    }
    SetResult(CellFromPointer(p_pxInstance));
}

void CBindCall::SetTemporary(CClassInstance* p_pxInstance)
{
    SetInstance(p_pxInstance);
    // Repeats the test of SetInstance, because there a failed test has already deleted the
    // instance and the context would be handed a dangling pointer.
    if (p_pxInstance != nullptr && m_bResult && m_pxContext != nullptr && m_iTop - 1 - m_iArgs >= 0) {
        m_pxContext->AddTemporary(p_pxInstance);
    }
}

void CBindCall::SetString(const YStr& p_krText)
{
    SetInstance(new CInstString(GetProcess(), p_krText));
}

void CBindCall::SetStringRef(YStr* p_pxText)
{
    CClassInstance* pxNew = nullptr;
    // The keeper is moved out, so it serves one result; a null text leaves it in place and gives a
    // null result.
    if (p_pxText != nullptr && m_pxKeep != nullptr) {
        pxNew = new CBindHeldString(GetProcess(), p_pxText, std::move(m_pxKeep));
    } else if (p_pxText != nullptr) {
        pxNew = new CInstString(GetProcess(), p_pxText);
    }
    if (pxNew != nullptr && m_pxResultLife != nullptr) {
        pxNew->TieDataLife(m_pxResultLife);
    }
    SetTemporary(pxNew);
}

void CBindCall::SetScalarRef(void* p_pVariable, int32_t p_iTypeId)
{
    CClassInstance* pxNew =
        p_pVariable != nullptr ? CInstNativPtr::NewBorrowed(GetProcess(), p_pVariable, p_iTypeId) : nullptr;
    if (pxNew != nullptr && m_pxResultLife != nullptr) {
        pxNew->TieDataLife(m_pxResultLife);
    }
    SetTemporary(pxNew);
}

void CBindCall::Raise(int32_t p_iCode) const
{
    if (GetProcess() != nullptr) {
        ReportVMError(&GetProcess()->GetMonitor(), m_pxContext, p_iCode, true);
    }
}

bool CBindCall::SkipNull()
{
    SetResult(0);
    return true;
}

bool CBindCall::NullArgument()
{
    // Raises once per call, however many arguments are null; the result cell is still zeroed each
    // time.
    if (!m_bFailed) {
        Raise(kiVMErrInvalidPointer);
        m_bFailed = true;
    }
    return SkipNull();
}

bool CBindCall::OfDeclaredClass(int32_t p_iArg, int32_t p_iGlobalId)
{
    const CClassInstance* pkArg = Instance(p_iArg);
    if (pkArg == nullptr || GetProcess() == nullptr) {
        return true;
    }
    // Must come before the reference is followed, since an invalid instance has no target to look
    // at.
    if (pkArg->RaiseIfInvalid(m_pxContext)) {
        m_bFailed = true;
        return false;
    }
    // A reference stands for its target's object.
    const CClassInstance* pkHolder = (pkArg->m_iFlags & kiInstReference) != 0 ? pkArg->GetReferenced() : pkArg;
    const CTypeMgr& rkTypes = GetProcess()->GetTypeMgr();
    const CClassDesc* pkDeclared = rkTypes.GetClassDesc(TypeOfGlobal(p_iGlobalId));
    if (pkHolder == nullptr || pkDeclared == nullptr ||
        IsDerivedFrom(rkTypes.GetClassDesc(pkHolder->m_iTypeId), pkDeclared)) {
        // No target: the native calls see null, as for a null argument.
        return true;
    }
    YLogHook::Log("Zsl", kiLogWarn, "native call: argument %d is no %s (type %d)", p_iArg, pkDeclared->m_sName.c_str(),
                  pkHolder->m_iTypeId);
    Raise(kiVMErrInvalidPointer);
    m_bFailed = true;
    return false;
}

bool ZslPendingMethod(const char* p_pkClassAndMethod)
{
    YLogHook::Log("Zsl", kiLogWarn, "%s is not bound yet", p_pkClassAndMethod);
    return false;
}

// Reference mode plus SetData makes the holder work on the field itself, so the field has to
// outlive it. The assignment replaces whatever flags the constructor set.
CClassInstance* ZslNewProcRefHolder(CZSLProcess* p_pxProcess, CProcRef* p_pxField)
{
    CInstProcRef* pxHolder = new CInstProcRef(p_pxProcess, kxReferenceMode);
    pxHolder->m_iFlags = kiInstBorrowed;
    pxHolder->SetData(p_pxField);
    return pxHolder;
}

int32_t CBindCall::TypeOfGlobal(int32_t p_iGlobalId) const
{
    CZSLProcess* pxProcess = GetProcess();
    return pxProcess != nullptr && p_iGlobalId >= 0 ? pxProcess->GetTypeMgr().GetTypeFromGlobalTypeID(p_iGlobalId)
                                                    : kiTypeNone;
}

CClassInstance* CBindCall::NewWrapper(int32_t p_iGlobalId) const
{
    return ZslNewEmptyWrapper(GetProcess(), TypeOfGlobal(p_iGlobalId));
}

CClassInstance* ZslNewEmptyWrapper(CZSLProcess* p_pxProcess, int32_t p_iTypeId)
{
    // Types outside the wrapper range are refused before the lookup, and a class without a global
    // wrapper id gives null too, so callers must handle null.
    if (p_pxProcess == nullptr || p_iTypeId < kiFirstWrapperType || p_iTypeId > kiLastWrapperType) {
        return nullptr;
    }
    CClassDesc* pxClass = p_pxProcess->GetTypeMgr().GetClassDesc(p_iTypeId);
    return pxClass != nullptr && pxClass->GetGlobalWrapperID() >= 0 ? pxClass->NewInstance() : nullptr;
}

CClassInstance* ZslNewBorrowingWrapper(CZSLProcess* p_pxProcess, int32_t p_iTypeId, void* p_pNative)
{
    CClassInstance* pxNew = ZslNewEmptyWrapper(p_pxProcess, p_iTypeId);
    if (pxNew != nullptr) {
        pxNew->SetBorrowedPtr(p_pNative);
    }
    return pxNew;
}

CClassInstance* ZslNewReferenceWrapper(CZSLProcess* p_pxProcess, int32_t p_iTypeId, void* p_pNative)
{
    CClassInstance* pxNew = ZslNewBorrowingWrapper(p_pxProcess, p_iTypeId, p_pNative);
    if (pxNew != nullptr) {
        // Added with an or, so the flags the borrowing wrapper already has survive.
        pxNew->m_iFlags |= kiInstNotReferenceable;
    }
    return pxNew;
}
