// Helpers shared by the interpreter's instruction groups.
#include "zsl/zslClassDesc.h"
#include "zsl/zslInstance.h"
#include "zsl/zslProcess.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"
#include "zslInterpOps.h"

namespace zslinterp {

CVMMonitor* Monitor(CVMContext& p_rxCtx)
{
    // Without a process there is no monitor, so callers must handle null, as ExceptionsDisabled
    // does by treating exceptions as enabled.
    return p_rxCtx.GetProcess() != nullptr ? &p_rxCtx.GetProcess()->GetMonitor() : nullptr;
}

void Raise(CVMContext& p_rxCtx, int32_t p_iCode)
{
    ReportVMError(Monitor(p_rxCtx), &p_rxCtx, p_iCode, true);
}

void RaiseAndUnwind(CVMContext& p_rxCtx, int32_t p_iCode)
{
    Raise(p_rxCtx, p_iCode);
    // Raise alone only reports the error. This request is what makes the context give up the
    // running call.
    p_rxCtx.RequestUnwind();
}

bool ExceptionsDisabled(CVMContext& p_rxCtx)
{
    const CVMMonitor* pkMonitor = Monitor(p_rxCtx);
    return pkMonitor != nullptr && pkMonitor->m_bExceptionsDisabled;
}

CClassDesc* ClassOf(CVMContext& p_rxCtx, int32_t p_iTypeId)
{
    return p_rxCtx.GetProcess() != nullptr ? p_rxCtx.GetProcess()->GetTypeMgr().GetClassDesc(p_iTypeId) : nullptr;
}

bool IsPlainType(CVMContext& p_rxCtx, int32_t p_iTypeId)
{
    // Simple ids are settled without a class lookup. An invalid id, or one asked for without a
    // process, may find no class either, so a true result doesn't prove the id valid; that is
    // CheckTypeId's job.
    return IsSimpleTypeID(p_iTypeId) || ClassOf(p_rxCtx, p_iTypeId) == nullptr;
}

bool CheckTypeId(CVMContext& p_rxCtx, int32_t p_iTypeId)
{
    if (p_rxCtx.GetProcess() != nullptr && p_rxCtx.GetProcess()->GetTypeMgr().IsTypeIDValid(p_iTypeId)) {
        return true;
    }
    Raise(p_rxCtx, kiVMErrInternal);
    return false;
}

void AddTemp(CVMContext& p_rxCtx, CClassInstance* p_pxInstance)
{
    if (p_pxInstance != nullptr) {
        p_rxCtx.AddTemporary(p_pxInstance);
    }
}

void PushNewInstance(CVMContext& p_rxCtx, CClassInstance* p_pxInstance)
{
    // Null is pushed like any other cell and needs no cleanup if the push fails.
    if (!p_rxCtx.m_xStack.PushDW(CellFromPointer(p_pxInstance)) && p_pxInstance != nullptr) {
        p_pxInstance->Delete(&p_rxCtx);
    }
}

CClassInstance* ThisInstance(const CVMContext& p_krCtx)
{
    CClassInstance* pxCI = p_krCtx.m_pxCI;
    if (pxCI == nullptr) {
        return nullptr;
    }
    return pxCI->m_pxRootHolder != nullptr ? pxCI->m_pxRootHolder : pxCI;
}

int32_t LocalIndex(const CVMContext& p_krCtx, int32_t p_iLocal)
{
    // Locals lie upward from the frame pointer: with m_iFP at 10, local 2 is cell 12.
    const int32_t iIndex = p_krCtx.m_iFP + p_iLocal;
    return iIndex >= 0 && iIndex < p_krCtx.m_xStack.GetTop() ? iIndex : -1;
}

int32_t ParamIndex(const CVMContext& p_krCtx, int32_t p_iParam)
{
    // Parameters lie downward from the frame pointer: with m_iFP at 10, parameter 0 is cell 9 and
    // parameter 9 is cell 0, while parameter 10 gives -1 and is refused.
    const int32_t iIndex = p_krCtx.m_iFP - p_iParam - 1;
    return iIndex >= 0 && iIndex < p_krCtx.m_xStack.GetTop() ? iIndex : -1;
}

}  // namespace zslinterp
