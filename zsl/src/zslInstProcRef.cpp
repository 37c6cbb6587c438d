/*
 * Implements procedure references, which pair a method index with an owned reference to a target
 * object. Script calls enter through CInstProcRef::CallMethod, which answers the constructor and
 * destructor slots, forwards Call to the target and runs the other methods from a row table.
 * Native code uses CProcRef::Call instead. Both paths ask GetLiveTarget first, so a target that is
 * gone is reported and not called.
 */
#include "zsl/zslInstProcRef.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zsl/zslSystem.h"
#include "zsl/zslValue.h"
#include "zslBuiltinRows.h"

namespace {

// Used by both the table row and the test in CallMethod, which must agree.
constexpr int32_t kiProcRefCall = 5;

// What a target stands for in comparisons: the object it refers to while
// that lives; a dead target only equals itself.
const CClassInstance* ProcRefIdentity(const CClassInstance* p_pkTarget)
{
    // Two procrefs hold separate reference instances, so comparing those pointers would make them
    // differ even for one object. Without a live object to compare, the reference's own pointer is
    // all that is left.
    if (p_pkTarget == nullptr || p_pkTarget->IsDangling() || p_pkTarget->GetReferenced() == nullptr) {
        return p_pkTarget;
    }
    return p_pkTarget->GetReferenced();
}

// Call runs the target's method with the arguments already on the stack;
// an unset or dead procref is error 7 and leaves the stack alone.
bool ProcRefCallTarget(const CInstProcRef& p_krSelf, CVMContext& p_rxContext)
{
    const CProcRef* pkValue = p_krSelf.GetValue();
    CClassInstance* pxTarget = pkValue != nullptr ? pkValue->GetLiveTarget() : nullptr;
    if (pxTarget == nullptr) {
        // The call object takes no arguments here; it only serves to raise the error.
        CBuiltinCall(p_rxContext, 0).Raise(kiVMErrInvalidProcRef);
        return true;
    }
    return pxTarget->CallMethod(pkValue->m_iMethod, &p_rxContext);
}

using ProcRefCall = CValueCall<CInstProcRef>;

// clang-format off
const CBuiltinRow<CInstProcRef> kaxProcRefRows[] = {
    {{2, "op_Assign@procref", kiTypeProcRef, kBrSelf},
     [](const ProcRefCall& p_x) { p_x.Self() = p_x.Other(0); p_x.Receiver(); }},
    {{3, "op_Equal@procref", kiTypeBool, kBrPlain},
     [](const ProcRefCall& p_x) { p_x.SetBool(p_x.Self().IsSameAs(p_x.Other(0))); }},
    {{4, "op_NotEqual@procref", kiTypeBool, kBrPlain},
     [](const ProcRefCall& p_x) { p_x.SetBool(!p_x.Self().IsSameAs(p_x.Other(0))); }},
    // Its arguments and result are those of the procref's signature: the
    // instance serves it without the table's frame.
    {{kiProcRefCall, "Call", kiTypeVoid, kBrNone}, nullptr},
    {{6, "Clear", kiTypeVoid, kBrNone}, [](const ProcRefCall& p_x) { p_x.Self().Clear(); }},
    {{7, "IsNull", kiTypeBool, kBrPlain}, [](const ProcRefCall& p_x) { p_x.SetBool(p_x.Self().IsNull()); }},
};
// clang-format on

}  // namespace

CProcRef::~CProcRef()
{
    delete m_pxTarget;
}

CProcRef& CProcRef::operator=(const CProcRef& p_krOther)
{
    // Clearing first would empty a procref assigned to itself.
    if (&p_krOther == this) {
        return *this;
    }
    // The copy gets a reference of its own, since each CProcRef deletes its target.
    CClassInstance* pxTarget = CClassInstance::CreateReference(p_krOther.m_pxTarget);
    delete m_pxTarget;
    m_pxTarget = pxTarget;
    m_iMethod = p_krOther.m_iMethod;
    return *this;
}

bool CProcRef::IsSameAs(const CProcRef& p_krOther) const
{
    if (&p_krOther == this) {
        return true;
    }
    // References to one live object with methods 3 and 3 are equal, with 3 and 4 they are not. Two
    // unset targets count as equal if the indices match.
    return ProcRefIdentity(m_pxTarget) == ProcRefIdentity(p_krOther.m_pxTarget) && m_iMethod == p_krOther.m_iMethod;
}

void CProcRef::Clear()
{
    delete m_pxTarget;
    m_pxTarget = nullptr;
    m_iMethod = -1;
}

CClassInstance* CProcRef::GetLiveTarget() const
{
    // A reference can be dead in several ways: dangling, invalidated itself, or referring to an
    // object that was invalidated.
    if (m_pxTarget == nullptr || m_pxTarget->IsDangling() || (m_pxTarget->m_iFlags & kiInstInvalidated) != 0) {
        return nullptr;
    }
    const CClassInstance* pkObject = m_pxTarget->GetReferenced();
    if (pkObject == nullptr) {
        // A target that refers to no other instance counts as live as long as it has data.
        return m_pxTarget->GetData() != nullptr ? m_pxTarget : nullptr;
    }
    return (pkObject->m_iFlags & kiInstInvalidated) == 0 ? m_pxTarget : nullptr;
}

bool CProcRef::Call(CZSLSystem& p_rxSystem, const DynArray<CScriptValue>& p_krArgs, CScriptValue& po_rxResult) const
{
    CClassInstance* pxTarget = GetLiveTarget();
    if (pxTarget == nullptr) {
        // The result is reset so that the caller doesn't read a value from an earlier call.
        po_rxResult = CScriptValue();
        YLogHook::Log("Zsl", kiLogWarn, "procref call of method %d without a live target", m_iMethod);
        return false;
    }
    return p_rxSystem.CallMethod(pxTarget, m_iMethod, p_krArgs, po_rxResult);
}

CInstProcRef::CInstProcRef(CZSLProcess* p_pxProcess) : CClassInstance(p_pxProcess, kiTypeProcRef, kiInstOwnsStorage)
{
    SetData(new CProcRef);
}

// Sets no data, so GetValue gives null until the instance is bound to a value.
CInstProcRef::CInstProcRef(CZSLProcess* p_pxProcess, CReferenceMode)
    : CClassInstance(p_pxProcess, kiTypeProcRef, kiInstReference | kiInstBorrowed)
{
}

CInstProcRef::~CInstProcRef()
{
    // A borrowed value belongs to another instance, which frees it.
    if ((m_iFlags & kiInstOwnsStorage) != 0) {
        delete static_cast<CProcRef*>(GetData());
    }
}

bool CInstProcRef::SetTarget(CClassInstance* p_pxObject, int32_t p_iMethod)
{
    CProcRef* pxValue = GetValue();
    if (pxValue == nullptr) {
        return false;
    }
    // The new reference is made before the old one is deleted, because p_pxObject may be the very
    // target held now.
    CClassInstance* pxTarget = CClassInstance::CreateReference(p_pxObject);
    delete pxValue->m_pxTarget;
    pxValue->m_pxTarget = pxTarget;
    pxValue->m_iMethod = p_iMethod;
    return true;
}

bool CInstProcRef::CallMethod(int32_t p_iIndex, CVMContext* p_pxContext)
{
    if (p_iIndex == 0 || p_iIndex == 1) {
        return true;
    }
    if (p_pxContext == nullptr) {
        return false;
    }
    // Taken out before the table lookup, since that row has no function to run.
    if (p_iIndex == kiProcRefCall) {
        return ProcRefCallTarget(*this, *p_pxContext);
    }
    return RunBuiltinRow(kaxProcRefRows, *this, p_iIndex, *p_pxContext);
}

const CBuiltinMethodSig* ProcRefMethodRow(int32_t p_iRow)
{
    return BuiltinRowSig(kaxProcRefRows, p_iRow);
}
