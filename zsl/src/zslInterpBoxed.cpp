// Plain values reached through pointer instances, and the addresses of
// operand-stack entries handed to such instances. The operand stack stays
// in place while script code runs (zslVMStack.h), so an address taken here
// is good until its frame ends.
#include "zsl/zslInstance.h"
#include "zsl/zslProcess.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"
#include "zsl/zslInstNativPtr.h"
#include "zslInterpOps.h"

namespace zslinterp {

namespace {

// The plain value a pointer instance stands for; error 4 without one.
void* BoxedData(CVMContext& p_rxCtx, const CClassInstance* p_pkInstance)
{
    void* pData = p_pkInstance != nullptr ? p_pkInstance->GetLiveData() : nullptr;
    if (pData == nullptr) {
        Raise(p_rxCtx, kiVMErrInvalidPointer);
    }
    return pData;
}

// A borrowing pointer instance on stack entry p_iIndex; null, with error
// 13, for an index the stack does not hold.
void PushEntryPointer(CVMContext& p_rxCtx, int32_t p_iIndex)
{
    CClassInstance* pxBox = nullptr;
    if (p_iIndex < 0) {
        Raise(p_rxCtx, kiVMErrInternal);
    } else {
        pxBox = CInstNativPtr::NewBorrowed(p_rxCtx.GetProcess(), p_rxCtx.m_xStack.GetCells() + p_iIndex);
    }
    PushNewInstance(p_rxCtx, pxBox);
}

}  // namespace

void LoadBoxed(CVMContext& p_rxCtx, uint32_t p_iFlags)
{
    CClassInstance* pxBox = p_rxCtx.m_xStack.PopValue();
    const void* pkData = BoxedData(p_rxCtx, pxBox);
    p_rxCtx.m_xStack.PushDW(pkData != nullptr ? ReadBoxedValue(pkData, (p_iFlags & 2) != 0) : 0);
    if ((p_iFlags & 1) != 0) {
        AddTemp(p_rxCtx, pxBox);
    }
}

void StoreBoxed(CVMContext& p_rxCtx, uint32_t p_iFlags)
{
    CClassInstance* pxBox = p_rxCtx.m_xStack.PopValue();
    void* pData = BoxedData(p_rxCtx, pxBox);
    if (pData != nullptr) {
        WriteBoxedValue(pData, static_cast<uint32_t>(p_rxCtx.m_xStack.Peek(0)), (p_iFlags & 2) != 0);
    }
    if ((p_iFlags & 1) != 0) {
        AddTemp(p_rxCtx, pxBox);
    }
}

void StepBoxed(CVMContext& p_rxCtx, uint32_t p_iDelta)
{
    void* pData = BoxedData(p_rxCtx, AsInstance(p_rxCtx.m_xStack.Peek(0)));
    if (pData != nullptr) {
        WriteBoxedValue(pData, ReadBoxedValue(pData, false) + p_iDelta, false);
    }
}

void ValueToPointer(CVMContext& p_rxCtx, int32_t p_iTypeId, int32_t p_iEntry)
{
    if (p_iTypeId < kiTypeInt || p_iTypeId > kiTypeBitset) {
        return;
    }
    CVMStack& rxStack = p_rxCtx.m_xStack;
    rxStack.Drop(1);
    if (p_iEntry < 0 || p_iEntry >= rxStack.GetTop()) {
        Raise(p_rxCtx, kiVMErrInternal);
        rxStack.PushDW(0);
        return;
    }
    rxStack.PushDW(CellFromPointer(rxStack.GetCells() + p_iEntry));
}

void PointerToLocal(CVMContext& p_rxCtx, int32_t p_iLocal)
{
    PushEntryPointer(p_rxCtx, LocalIndex(p_rxCtx, p_iLocal));
}

void PointerToParam(CVMContext& p_rxCtx, int32_t p_iParam)
{
    PushEntryPointer(p_rxCtx, ParamIndex(p_rxCtx, p_iParam));
}

}  // namespace zslinterp
