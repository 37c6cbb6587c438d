/*
 * Registers the graphics manager as a module and hands texture requests on to a texture manager
 * held by pointer. Each texture method tests that pointer first; when it is null, the call logs
 * its own name and changes nothing, so a missing texture manager costs a log line rather than a
 * crash.
 */
#include "clnApp/clnGfxMgr.h"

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
    // The cast gives null for a parameter block of another type, and m_iParamValue then keeps its
    // former value.
    if (const auto* pkParam = dynamic_cast<const CGfxMgrParam*>(p_pxParam)) {
        m_iParamValue = pkParam->m_iValue;
    }
}

void CGfxMgr::DisableTextureDetailTable()
{
    if (m_pxTextures == nullptr) {
        GfxMgrAbsent("DisableTextureDetailTable");
        return;
    }
    m_pxTextures->SetDetailTable(false);
}

void CGfxMgr::EnableTextureDetailTable()
{
    if (m_pxTextures == nullptr) {
        GfxMgrAbsent("EnableTextureDetailTable");
        return;
    }
    m_pxTextures->SetDetailTable(true);
}

float CGfxMgr::GetTextureDetailLevel() const
{
    if (m_pxTextures == nullptr) {
        GfxMgrAbsent("GetTextureDetailLevel");
        // Callers cannot tell this 0 from a level of 0 reported by the manager.
        return 0.0f;
    }
    return m_pxTextures->GetDetailLevel();
}

void CGfxMgr::ResetTextures()
{
    if (m_pxTextures == nullptr) {
        GfxMgrAbsent("ResetTextures");
        return;
    }
    m_pxTextures->ResetTextures();
}

}  // namespace cln
