// Loads and stores of constants, parameters and members; stack drops into
// the temporaries; pointer comparison.
#include "zsl/zslInstance.h"
#include "zsl/zslProcess.h"
#include "zsl/zslScriptClass.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"
#include "zslInterpOps.h"
#include "zslScriptInst.h"

#include <cstring>

namespace zslinterp {

namespace {

// Null for a missing class and for one that is not a script class; LoadConst turns this into a
// null cell without an error.
CConstPool* ConstPoolOf(CClassDesc* p_pxClass)
{
    CScriptClassDesc* pxScript = p_pxClass != nullptr ? p_pxClass->AsScriptClass() : nullptr;
    return pxScript != nullptr ? &pxScript->m_xConstPool : nullptr;
}

// The declared type of parameter n of the current method; -1 unknown.
int32_t ParamTypeId(const CVMContext& p_krCtx, int32_t p_iParam)
{
    if (p_krCtx.m_pxCC == nullptr) {
        return kiTypeNone;
    }
    const CMethodSignature& krSig = p_krCtx.m_pxCC->m_xMethods.GetSignature(p_krCtx.m_iVI);
    // An index past the declared parameters gives the same answer as a missing class, so the
    // caller has one unknown case.
    if (p_iParam >= krSig.m_vxParams.NumEntries()) {
        return kiTypeNone;
    }
    return krSig.m_vxParams[p_iParam].m_iTypeId;
}

// A member index from the code that names no holder: the program is
// damaged, and null keeps the stack effect.
void PushMemberOrFail(CVMContext& p_rxCtx, CClassInstance* p_pxHolder, bool p_bInRange)
{
    if (!p_bInRange) {
        Raise(p_rxCtx, kiVMErrInternal);
    }
    p_rxCtx.m_xStack.PushDW(CellFromPointer(p_bInRange ? p_pxHolder : nullptr));
}

}  // namespace

void LoadConst(CVMContext& p_rxCtx, CClassDesc* p_pxClass, int32_t p_iIndex)
{
    const CConstPool* pkPool = ConstPoolOf(p_pxClass);
    p_rxCtx.m_xStack.PushDW(CellFromPointer(pkPool != nullptr ? pkPool->GetEntry(p_iIndex) : nullptr));
}

// Writes a plain value to the address that a parameter cell holds. Other types are not handled
// here: nothing is popped for them.
void StoreThroughParam(CVMContext& p_rxCtx, int32_t p_iParam)
{
    const int32_t iType = ParamTypeId(p_rxCtx, p_iParam);
    if (iType > kiTypeVoid && iType <= kiTypeBitset) {
        const uint32_t iValue = static_cast<uint32_t>(p_rxCtx.m_xStack.PopDW());
        // Parameters lie below the frame pointer in descending order: with m_iFP at 10, parameter
        // 0 is entry 9 and parameter 1 is entry 8. For a null address the value is still popped
        // but not written.
        void* pTarget = PointerFromCell<void>(p_rxCtx.m_xStack.GetAt(p_rxCtx.m_iFP - p_iParam - 1));
        if (pTarget != nullptr) {
            std::memcpy(pTarget, &iValue, sizeof iValue);
        }
    } else if (IsPlainType(p_rxCtx, iType)) {
        // Reached by a type that counts as plain but lies outside the range above; the value stays
        // on the stack.
        Raise(p_rxCtx, kiVMErrUnknown);
    }
}

void LoadMember(CVMContext& p_rxCtx, int32_t p_iMember)
{
    CScriptInstance* pxThis = p_rxCtx.m_pxCI != nullptr ? p_rxCtx.m_pxCI->AsScriptInstance() : nullptr;
    // A method may still be running on an object that was deleted meanwhile. Its members must not
    // be touched, and the zero cell keeps the stack effect.
    if (pxThis != nullptr && (pxThis->m_iFlags & kiInstDeleted) != 0) {
        Raise(p_rxCtx, kiVMErrInvalidPointer);
        p_rxCtx.m_xStack.PushDW(0);
        return;
    }
    const bool bInRange = pxThis != nullptr && p_iMember < pxThis->GetMemberValueCount();
    PushMemberOrFail(p_rxCtx, bInRange ? pxThis->GetMemberValue(p_iMember) : nullptr, bInRange);
}

// Reads the statics of the class whose procedure is running, not those of the current instance's
// class. PushStaticMember serves a class named by the caller and raises nothing when the holder is
// missing.
void LoadStaticMember(CVMContext& p_rxCtx, int32_t p_iMember)
{
    CScriptClassDesc* pxClass = p_rxCtx.m_pxCC != nullptr ? p_rxCtx.m_pxCC->AsScriptClass() : nullptr;
    const bool bInRange = pxClass != nullptr && p_iMember < pxClass->m_vpxStatics.NumEntries();
    PushMemberOrFail(p_rxCtx, bInRange ? pxClass->m_vpxStatics[p_iMember] : nullptr, bInRange);
}

void LoadMemberOfTop(CVMContext& p_rxCtx, int32_t p_iMember, bool p_bTempOld)
{
    CVMStack& rxStack = p_rxCtx.m_xStack;
    CClassInstance* pxOld = AsInstance(rxStack.Peek(0));
    if (pxOld == nullptr) {
        Raise(p_rxCtx, kiVMErrInvalidPointer);
        return;
    }
    // The holder takes the place of the object it was fetched from, so the stack height does not
    // change. The old object goes to the temporaries only after this, as it is needed for the
    // lookup.
    rxStack.SetAt(rxStack.GetTop() - 1, CellFromPointer(pxOld->GetMemberHolder(p_iMember, p_rxCtx.GetProcess())));
    if (p_bTempOld) {
        AddTemp(p_rxCtx, pxOld);
    }
}

void PushStaticMember(CVMContext& p_rxCtx, CClassDesc* p_pxClass, int32_t p_iMember)
{
    CClassInstance* pxHolder = p_pxClass != nullptr ? p_pxClass->GetStaticMember(p_iMember) : nullptr;
    p_rxCtx.m_xStack.PushDW(CellFromPointer(pxHolder));
}

// Asking for more entries than the stack holds is harmless to the loop: it ends at the empty
// stack.
void DropToTemps(CVMContext& p_rxCtx, int32_t p_iCount)
{
    for (int32_t i = 0; i < p_iCount && p_rxCtx.m_xStack.GetTop() > 0; ++i) {
        AddTemp(p_rxCtx, p_rxCtx.m_xStack.PopValue());
    }
}

// Compares the data addresses, not the instances, so two references to one object are equal. The
// top entry is popped and the one below is replaced by the result.
void ComparePointers(CVMContext& p_rxCtx, uint32_t p_iOperand)
{
    CVMStack& rxStack = p_rxCtx.m_xStack;
    CClassInstance* pxX = rxStack.PopValue();
    CClassInstance* pxY = AsInstance(rxStack.Peek(0));
    const uintptr_t iX = pxX != nullptr ? reinterpret_cast<uintptr_t>(pxX->GetData()) : 0;
    const uintptr_t iY = pxY != nullptr ? reinterpret_cast<uintptr_t>(pxY->GetData()) : 0;
    // With the popped address 0x2000 and the remaining one 0x1000 the result is 1, swapped it is
    // -1. A null instance and one without data both count as 0 and compare equal.
    rxStack.SetAt(rxStack.GetTop() - 1, CellFromInt(iX == iY ? 0 : (iX > iY ? 1 : -1)));
    // Bit 0 hands over the popped instance and bit 1 the one whose cell was overwritten; an
    // operand of 3 does both. This waits until both addresses have been read.
    if ((p_iOperand & 1) != 0) {
        AddTemp(p_rxCtx, pxX);
    }
    if ((p_iOperand & 2) != 0) {
        AddTemp(p_rxCtx, pxY);
    }
}

}  // namespace zslinterp
