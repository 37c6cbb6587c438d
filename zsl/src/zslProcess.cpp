#include "zslProcess.h"

#include "zslProgramProcs.h"
#include "zslTypeMgr.h"
#include "zslVMContext.h"
#include "zslVMError.h"

CZSLProcess::CZSLProcess(YLog* p_pxLog)
    : m_pxLog(p_pxLog),
      m_pxMonitor(std::make_unique<CVMMonitor>()),
      m_pxDefCtx(std::make_unique<CVMContext>(this)),
      m_pxProcTable(std::make_unique<CProcTable>()),
      m_pxTypeMgr(std::make_unique<CTypeMgr>(this))
{
    m_xLastError.Clear();
    m_pxTypeMgr->RegisterBuiltinTypes();
}

CZSLProcess::~CZSLProcess()
{
    // Descriptors reach the context and the type table while they go:
    // clear it while both are still in place.
    m_pxTypeMgr->Clear();
    m_pxTypeMgr.reset();
    m_pxDefCtx.reset();
    m_pxMonitor.reset();
    m_pxProcTable.reset();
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

void CZSLProcess::CreateStaticMembers()
{
    m_pxTypeMgr->CreateStaticMembers();
}
