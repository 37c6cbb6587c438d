#include "clnApp/win/clnAutoSeqAppHost.h"

#include "clnApp/clnDesktop.h"
#include "clnApp/win/clnClientApp.h"
#include "clnGameInst.h"
#include "clnSeq/clnSeqHost.h"
#include "veskCore/veskCamParams.h"
#include "veskGfx/win/veskEngineModuleSet.h"
#include "veskLogic/veskGameTimeSync.h"
#include "wefa/wefaWindowMgr.h"
#include "yem/yColor.h"
#include "yem/yConfig.h"
#include "zem/zemCmdObj.h"

#include <windows.h>

namespace {

void AutoSeqAbsent(bool& p_rbLogged, const char* p_pkWhat)
{
    cln::SeqLogAbsent(p_rbLogged, p_pkWhat, cln::kpkAutoSeqChannel);
}

ZEM::CDesktop* AutoSeqDesktop(CClientApp& p_rxApp)
{
    CClient* pxMode = p_rxApp.GetMode();
    return pxMode != nullptr ? pxMode->GetDesktop() : nullptr;
}

}  // namespace

namespace cln {

YConfig* CAutoSeqAppHost::GetConfig()
{
    return &YConfig::GetGlobal();
}

bool CAutoSeqAppHost::GetTimeSyncEnabled()
{
    return Vesk::CGameTimeSync::Get().IsEnabled();
}

void CAutoSeqAppHost::SetTimeSyncEnabled(bool p_bOn)
{
    Vesk::CGameTimeSync::Get().SetEnabled(p_bOn);
}

bool CAutoSeqAppHost::GetUIState(bool& po_rbVisible, uint32_t& po_riColour)
{
    po_rbVisible = m_rxApp.GetUIMgr().IsVisible();
    po_riColour = m_rxApp.GetUIMgr().GetUIColor().GetARGB();
    return true;
}

void CAutoSeqAppHost::SetUIVisible(bool p_bVisible)
{
    m_rxApp.GetUIMgr().SetVisible(p_bVisible);
}

void CAutoSeqAppHost::SetUIColour(uint32_t p_iColour)
{
    m_rxApp.GetUIMgr().SetUIColor(YColor(p_iColour));
}

void CAutoSeqAppHost::CreateBlockingWindow()
{
    static bool s_bLogged = false;
    AutoSeqAbsent(s_bLogged, "the blocking window (Escape does not skip)");
}

void CAutoSeqAppHost::ShowCursor(bool p_bShow)
{
    (void)::ShowCursor(p_bShow ? TRUE : FALSE);
}

void CAutoSeqAppHost::HideDesktopWindows()
{
    if (ZEM::CDesktop* pxDesktop = AutoSeqDesktop(m_rxApp)) {
        pxDesktop->ChildWindowsHide();
    }
}

void CAutoSeqAppHost::RestoreDesktopWindows()
{
    if (ZEM::CDesktop* pxDesktop = AutoSeqDesktop(m_rxApp)) {
        pxDesktop->ChildWindowsUnhide();
    }
}

void CAutoSeqAppHost::SetDesktopCapture(bool p_bOn)
{
    (void)p_bOn;
    static bool s_bLogged = false;
    AutoSeqAbsent(s_bLogged, "the desktop on the mouse-capture list");
}

void CAutoSeqAppHost::TickWindows()
{
    Weve::CWindowMgr::Get().Tick();
}

bool CAutoSeqAppHost::GetOcclusion()
{
    return m_rxApp.GetEngineModules().GetOcclusionHighlight();
}

void CAutoSeqAppHost::SetOcclusion(bool p_bOn)
{
    m_rxApp.GetEngineModules().SetOcclusionHighlight(p_bOn);
}

std::vector<CClntHndl> CAutoSeqAppHost::GetSelection()
{
    std::vector<CClntHndl> vxHandles;
    if (auto* pxGame = dynamic_cast<CGameInst*>(m_rxApp.GetMode())) {
        const CObjSelection& krSelection = pxGame->GetSelection();
        for (int32_t i = 0; i < krSelection.NumEntries(); ++i) {
            vxHandles.push_back(krSelection[i]);
        }
    }
    return vxHandles;
}

void CAutoSeqAppHost::SetSelection(const std::vector<CClntHndl>& p_krvxHandles)
{
    auto* pxGame = dynamic_cast<CGameInst*>(m_rxApp.GetMode());
    if (pxGame == nullptr) {
        return;
    }
    CObjList xList;
    for (const CClntHndl& krHandle : p_krvxHandles) {
        xList.AddEntry(krHandle);
    }
    pxGame->GetSelection().Assign(xList);
}

void CAutoSeqAppHost::CallMusicMgr(const char* p_pkMethod, const YStr* p_pkArgument)
{
    (void)p_pkMethod;
    (void)p_pkArgument;
    static bool s_bLogged = false;
    AutoSeqAbsent(s_bLogged, "CMusicMgr's sequence calls");
}

void CAutoSeqAppHost::RaiseSequenceStart(const YStr& p_krPath)
{
    (void)p_krPath;
    static bool s_bLogged = false;
    AutoSeqAbsent(s_bLogged, "the script events Evt_OnSequenceStart and Evt_OnSequenceEnd");
}

void CAutoSeqAppHost::RaiseSequenceEnd(const YStr& p_krPath, const YStr& p_krCamera, bool p_bQuit)
{
    (void)p_krCamera;
    (void)p_bQuit;
    RaiseSequenceStart(p_krPath);
}

void CAutoSeqAppHost::SendActorPlace(const CGuid& p_krObj, const Vec3& p_krvPos, const Quat& p_krxRot)
{
    CEvtPointer xMsg;
    CClientConMgr* pxConMgr = m_rxApp.GetConMgr();
    if (pxConMgr != nullptr && ZEM::BuildSGObjCmd20(xMsg, p_krObj, p_krvPos, p_krxRot)) {
        (void)pxConMgr->SendToServer(xMsg);
    }
}

void CAutoSeqAppHost::SetViewCamera(const Vesk::CCameraParams& p_krCamera)
{
    m_rxApp.SetCamera(p_krCamera);
}

}  // namespace cln
