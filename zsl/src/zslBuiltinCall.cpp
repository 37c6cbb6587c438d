/*
 * Reads the arguments and writes the result of one built-in call in place on the operand stack.
 * The constructor fixes the result index, and the readers and writers count upward from it.
 * CheckFrame has to pass first, since that index is negative when the stack is too short.
 */
#include "zslBuiltinCall.h"

#include "zsl/zslInstValue.h"
#include "zsl/zslProcess.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"

// With GetTop() at 10 and two arguments the result index is 10 - 1 - 2 = 7; Cell(0) then reads 7 +
// 2 - 0 = 9 and Cell(1) reads 8.
CBuiltinCall::CBuiltinCall(CVMContext& p_rxContext, int32_t p_iArgCount)
    : m_rxContext(p_rxContext),
      m_iArgCount(p_iArgCount),
      m_iResultIndex(p_rxContext.m_xStack.GetTop() - 1 - p_iArgCount)
{
}

bool CBuiltinCall::RaiseBadFrame() const
{
    Raise(kiVMErrStackCorrupted);
    return false;
}

VMCell CBuiltinCall::Cell(int32_t p_iArg) const
{
    if (p_iArg < 0 || p_iArg >= m_iArgCount) {
        return 0;
    }
    return m_rxContext.m_xStack.GetAt(m_iResultIndex + m_iArgCount - p_iArg);
}

bool CBuiltinCall::Text(int32_t p_iArg, YStr& po_rsText) const
{
    if (Instance(p_iArg) == nullptr) {
        po_rsText.Empty();
        return true;
    }
    const YStr* pkText = Value<CInstString>(p_iArg);
    if (pkText == nullptr) {
        return false;
    }
    po_rsText = *pkText;
    return true;
}

void CBuiltinCall::SetResult(VMCell p_iCell)
{
    m_rxContext.m_xStack.SetAt(m_iResultIndex, p_iCell);
}

void CBuiltinCall::SetArg(int32_t p_iArg, VMCell p_iCell)
{
    if (p_iArg >= 0 && p_iArg < m_iArgCount) {
        m_rxContext.m_xStack.SetAt(m_iResultIndex + m_iArgCount - p_iArg, p_iCell);
    }
}

void CBuiltinCall::Raise(int32_t p_iCode) const
{
    CZSLProcess* pxProcess = GetProcess();
    if (pxProcess != nullptr) {
        ReportVMError(&pxProcess->GetMonitor(), &m_rxContext, p_iCode, true);
    }
}

CZSLProcess* CBuiltinCall::GetProcess() const
{
    return m_rxContext.GetProcess();
}
