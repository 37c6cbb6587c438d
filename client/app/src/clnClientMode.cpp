// CClient's operations: the connection events, the reset and the "SRegions"
// channel.
#include "clnApp/clnClientMode.h"
#include "clnApp/clnClientConMgr.h"
#include "clnApp/clnLevelInfoClient.h"
#include "clnModeConsoles.h"
#include "clnObjects/clnObjMgr.h"
#include "clnWorld/clnAtmoSoundMgrClient.h"

#include "wefa/wefaWindowMgr.h"
#include "yem/yLog.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemLog.h"

namespace {

constexpr const char* kpkModeChannel = "Zem.Client";

}  // namespace

void CClient::Shutdown()
{
    // The consoles and their shell go first, then the desktop's children;
    // the scripts hear of the end with no desktop left.
    m_pxConsoles->Destroy();
    ClearDesktop();
    m_pxAtmo->Unsubscribe();
    if (Weve::CWindowMgr::Exists() && Weve::CWindowMgr::Get().GetDesktop(0) == GetDesktopWindow()) {
        Weve::CWindowMgr::Get().SetDesktop(nullptr, 0);
    }
    ReleaseWindowScripts();
    if (m_pxEvents != nullptr) {
        m_pxEvents->Evt_OnShutInstance();
    }
    // No event may reach the main instance once it is deleted.
    UnbindEvtInterface();
    m_xScripts.DeleteMainInstance();
    if (ms_pxUIHooks != nullptr) {
        ms_pxUIHooks->DestroyMiniMap();
    }
}

// The desktop owns its children: each is deleted, the first each time
// (a child's end may take others), except windows kept by another owner
// (the UI manager's minimap), which are only taken off.
void CClient::ClearDesktop()
{
    Weve::CWindow* pxDesktop = GetDesktopWindow();
    if (pxDesktop == nullptr) {
        return;
    }
    while (pxDesktop->NumOwnChildren() > 0) {
        const Weve::CWindowHandle iFirst = pxDesktop->GetOwnChildHandle(0);
        pxDesktop->Weve::CWindow::DeleteChild(iFirst);
        // A script object that could not be deleted leaves its window: it
        // is taken off so the loop ends.
        if (pxDesktop->NumOwnChildren() > 0 && pxDesktop->GetOwnChildHandle(0) == iFirst) {
            pxDesktop->Weve::CWindow::RemoveChild(iFirst);
        }
    }
}

void CClient::ResetGame()
{
    m_pxRegionMgr->Clear();
    ResetLevelInfo();
}

void CClient::ResetLevelInfo()
{
    m_pxLevelInfo->Reset();
    m_pxLevelInfo->Settle();
}

ZEM::CLevelInfo* CClient::FindLevelInfo()
{
    return m_pxLevelInfo.get();
}

void CClient::OnServerStarted(bool p_bRemote)
{
    if (m_pxEvents != nullptr) {
        m_pxEvents->Evt_OnProcessEnd(2);
        m_pxEvents->Evt_OnServerStarted(p_bRemote);
    }
}

void CClient::OnServerNotFound()
{
    if (m_pxEvents != nullptr) {
        m_pxEvents->Evt_OnServerNotFound();
    }
}

void CClient::OnServerClosed()
{
    if (cln::IScapeMgr* pxScape = GetScapeMgr()) {
        pxScape->ResetTerrain();
    }
    if (m_pxObjMgr != nullptr) {
        m_pxObjMgr->DeleteAllObjs();
    }
    ResetGame();
    if (ms_pxConMgr != nullptr) {
        ms_pxConMgr->SetLetTheGamesBegin(false);
    }
    if (m_pxEvents != nullptr) {
        m_pxEvents->Evt_OnServerClosed();
    }
}

void CClient::OnProxyServerStarted()
{
    if (m_pxEvents != nullptr) {
        m_pxEvents->Evt_OnProxyServerStarted();
    }
}

void CClient::OnGameSpyInitFailed()
{
    if (m_pxEvents != nullptr) {
        m_pxEvents->Evt_OnGameSpyInitFailed();
    }
}

void CClient::OnGameSpyErrorReason(const YStr& p_krReason)
{
    if (m_pxEvents != nullptr) {
        m_pxEvents->Evt_OnGameSpyErrorReason(p_krReason);
    }
}

bool CClient::HandleMessage(CConnection& p_rxFrom, const CEvtPointer& p_krMsg)
{
    (void)p_rxFrom;
    if (!p_krMsg || !p_krMsg->HasTag(ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SRegions))) {
        return false;
    }
    const int16_t iCommand = ZEM::GetCmdNumber(*p_krMsg);
    if (iCommand < 0 || iCommand > 3) {
        return false;
    }
    if (!m_pxRegionMgr->HandleServerCmd(iCommand, *p_krMsg)) {
        ZEM::LogPrint(kpkModeChannel, kiLogWarn, "SRegions %i: payload refused", iCommand);
    }
    return true;
}

YStr CClient::GetLocalizedFileName(const YStr& p_krBaseName)
{
    static bool s_bTold = false;
    if (!s_bTold) {
        s_bTold = true;
        ZEM::LogPrint(kpkModeChannel, kiLogInfo, "CClient: absent: localised file names (base names used)");
    }
    return p_krBaseName;
}
