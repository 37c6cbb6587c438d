/*
 * Lets the sequence player act on the running application: calls go on to the configuration, the
 * time sync, the UI manager, the engine modules, the window manager or the current client mode.
 * The mode is looked up anew each time, so nothing here goes stale when it changes, and a call
 * that finds no mode does nothing or returns an empty result. The blocking window's id is the
 * state that its create and destroy calls share.
 */
#include "clnApp/win/clnAutoSeqAppHost.h"

#include "clnApp/clnCurEvtInterface.h"
#include "clnApp/clnDesktop.h"
#include "clnApp/clnMusicMgrCalls.h"
#include "clnApp/clnSeqBlockingWindow.h"
#include "clnApp/win/clnClientApp.h"
#include "clnApp/clnGameInst.h"
#include "clnObjects/clnEvtInterface.h"
#include "clnSeq/clnSeqHost.h"
#include "veskCore/veskCamParams.h"
#include "veskGfx/win/veskEngineModuleSet.h"
#include "veskLogic/veskGameTimeSync.h"
#include "wefa/wefaWindowMgr.h"
#include "yem/yColor.h"
#include "yem/yConfig.h"
#include "zem/zemCmdObj.h"

#include <windows.h>

#include <cstring>

namespace {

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

// Both outputs are filled on every call, so the result is true each time. The colour leaves as a
// packed ARGB word, the form SetUIColour takes back.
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
    // A second call without a destroy in between would overwrite the id, and the earlier window
    // could no longer be removed through it.
    DestroyBlockingWindow();
    // Skip is a static call, so the callback captures nothing and holds no pointer to this host.
    m_iBlocking = CSeqBlockingWindow::Create(AutoSeqDesktop(m_rxApp), [] { CAutoSeqPlayer::Skip(); });
}

void CAutoSeqAppHost::DestroyBlockingWindow()
{
    CSeqBlockingWindow::Destroy(m_iBlocking);
    m_iBlocking = 0;
}

// Windows keeps a display counter here, not a flag: the cursor shows while the counter is 0 or
// more. Two hides need two shows, so callers have to pair them.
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
    SetSeqDesktopCapture(AutoSeqDesktop(m_rxApp), p_bOn);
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

// Copies the handles in the selection's order; a mode that is not a game gives an empty list.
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
    // The list is built in full first and handed over in one Assign, so the live selection is not
    // changed entry by entry.
    CObjList xList;
    for (const CClntHndl& krHandle : p_krvxHandles) {
        xList.AddEntry(krHandle);
    }
    pxGame->GetSelection().Assign(xList);
}

void CAutoSeqAppHost::CallMusicMgr(const char* p_pkMethod, const YStr* p_pkArgument)
{
    CClient* pxMode = m_rxApp.GetMode();
    if (pxMode == nullptr || p_pkMethod == nullptr) {
        return;
    }
    CMusicMgrCalls& rxMusic = pxMode->GetMusicCalls();
    // Names are compared exactly, case included. A start without an argument and an unknown name
    // are both ignored.
    if (std::strcmp(p_pkMethod, "OnSequenceStart") == 0 && p_pkArgument != nullptr) {
        rxMusic.OnSequenceStart(*p_pkArgument);
    } else if (std::strcmp(p_pkMethod, "OnSequenceEnd") == 0) {
        rxMusic.OnSequenceEnd();
    }
}

void CAutoSeqAppHost::RaiseSequenceStart(const YStr& p_krPath)
{
    if (IEvtInterface* pxEvents = GetCurEvtCallouts()) {
        pxEvents->Evt_OnSequenceStart(p_krPath);
    }
}

void CAutoSeqAppHost::RaiseSequenceEnd(const YStr& p_krPath, const YStr& p_krCamera, bool p_bQuit)
{
    if (IEvtInterface* pxEvents = GetCurEvtCallouts()) {
        pxEvents->Evt_OnSequenceEnd(p_krPath, p_krCamera, p_bQuit);
    }
}

void CAutoSeqAppHost::SendActorPlace(const CGuid& p_krObj, const Vec3& p_krvPos, const Quat& p_krxRot)
{
    CEvtPointer xMsg;
    CClientConMgr* pxConMgr = m_rxApp.GetConMgr();
    // Nothing is sent without a connection manager or when the message cannot be built; the result
    // of the send itself is dropped.
    if (pxConMgr != nullptr && ZEM::BuildSGObjCmd20(xMsg, p_krObj, p_krvPos, p_krxRot)) {
        (void)pxConMgr->SendToServer(xMsg);
    }
}

void CAutoSeqAppHost::SetViewCamera(const Vesk::CCameraParams& p_krCamera)
{
    m_rxApp.SetCamera(p_krCamera);
}

}  // namespace cln
