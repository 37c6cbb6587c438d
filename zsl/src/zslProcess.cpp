#include "zslProcess.h"

#include "zslTypeMgr.h"
#include "zslVMContext.h"
#include "zslVMError.h"

CZSLProcess::CZSLProcess(YLog* p_pxLog)
    : m_pxLog(p_pxLog),
      m_pxMonitor(std::make_unique<CVMMonitor>()),
      m_pxDefCtx(std::make_unique<CVMContext>(this)),
      m_pxTypeMgr(std::make_unique<CTypeMgr>(this))
{
    m_xLastError.Clear();
    m_pxTypeMgr->RegisterBuiltinTypes();
}

CZSLProcess::~CZSLProcess()
{
    // Descriptors may still reach the context while they go.
    m_pxTypeMgr.reset();
    m_pxDefCtx.reset();
    m_pxMonitor.reset();
}

bool CZSLProcess::IsTypeIDValid(int32_t p_iTypeId) const
{
    return m_pxTypeMgr->IsTypeIDValid(p_iTypeId);
}

void CZSLProcess::ReportError(int32_t p_iStage, int32_t p_iCode, const char* p_pkText1, const char* p_pkText2,
                              int32_t p_iLine)
{
    m_xLastError.Set(p_iStage, p_iCode, p_pkText1, p_pkText2, p_iLine);
}
