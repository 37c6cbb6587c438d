#include "clnGfxMgr.h"

#include "clnAppLog.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"

namespace cln {

namespace {

void GfxMgrAbsent(const char* p_pkMethod)
{
    ZEM::LogPrint(kpkAppChannel, kiLogInfo, "CGfxMgr::%s: texture manager absent", p_pkMethod);
}

}  // namespace

bool CGfxMgr::Register(CClientApp* p_pxApp, Vesk::CModuleMgr& p_rxMgr)
{
    m_pxApp = p_pxApp;
    p_rxMgr.AddModule(this, true);
    p_rxMgr.AddParam(new CGfxMgrParam(&p_rxMgr));
    return true;
}

void CGfxMgr::OnInit(Vesk::CModuleParam* p_pxParam)
{
    CModule::OnInit(p_pxParam);
    SetState(kiStarted);
    if (const auto* pkParam = dynamic_cast<const CGfxMgrParam*>(p_pxParam)) {
        m_iParamValue = pkParam->m_iValue;
    }
}

void CGfxMgr::DisableTextureDetailTable()
{
    GfxMgrAbsent("DisableTextureDetailTable");
}

void CGfxMgr::EnableTextureDetailTable()
{
    GfxMgrAbsent("EnableTextureDetailTable");
}

void CGfxMgr::ResetTextures()
{
    GfxMgrAbsent("ResetTextures");
}

}  // namespace cln
