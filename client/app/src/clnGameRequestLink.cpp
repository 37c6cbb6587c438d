/*
 * Passes connection requests on to the connection manager, as built messages or direct calls, and
 * reports process starts to the event interface. Launch lines go to the local data link, the proxy
 * shutdown to the server.
 */
#include "clnApp/clnGameRequestLink.h"

#include "zem/zemCmdChannels.h"
#include "zem/zemCmdLaunch.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemCmdTable.h"
#include "zem/zemLog.h"
#include "yem/yLog.h"

void CGameRequestLink::SendLaunchRequest(const YStr& p_krLine)
{
    CEvtPointer xMsg;
    // If the message cannot be built, nothing is sent and nothing is logged.
    if (ZEM::BuildLLaunch0(xMsg, p_krLine)) {
        m_rxConMgr.SendToLocalData(xMsg);
    }
}

void CGameRequestLink::SendShutProxy()
{
    CEvtPointer xMsg;
    if (ZEM::BuildCmdNoArgs(xMsg, ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SConnect), ZEM::kiSConnectShutProxyServer)) {
        m_rxConMgr.SendToServer(xMsg);
    }
}

void CGameRequestLink::ClearConnectFlags()
{
    // Both flags are cleared, so that the outcome of an earlier attempt is not taken for that of
    // the next.
    m_rxConMgr.SetConnectSuccessful(false);
    m_rxConMgr.SetConnectFailure(false);
}

void CGameRequestLink::OnProcessBegin(int32_t p_iProcess)
{
    // Without an event interface the notice is dropped.
    if (IEvtInterface* pxEvents = m_rxConHost.GetEvtInterface()) {
        pxEvents->Evt_OnProcessBegin(p_iProcess);
    }
}

void CGameRequestLink::SetGameSpyValue(const YStr& p_krName, const YStr& p_krValue, bool p_bForceUpdate)
{
    // Only a "GS" transport reports; the client registers "TCP" alone, so
    // this is usually refused, and the scripts are not told.
    if (!m_rxConMgr.SetServerInfo(p_krName.c_str(), p_krValue.c_str(), p_bForceUpdate)) {
        ZEM::LogPrint(cln::kpkGameWrapChannel, kiLogInfo, "SetServerValueGS %s: not reported", p_krName.c_str());
    }
}

void CGameRequestLink::SetServerList(const std::vector<YStr>& p_kvsAddresses)
{
    // The interface is only a condition here: without one the list is not stored.
    if (m_rxConHost.GetEvtInterface() != nullptr) {
        // A copy is handed over, so the caller's list stays as it is.
        m_rxConMgr.SetServerList(std::vector<YStr>(p_kvsAddresses));
    }
}
