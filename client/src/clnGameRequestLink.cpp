/*
 * Sends launch lines to the local data server and the proxy shutdown command to the game server,
 * each only when its message could be built. Connect flags are reset on the connection manager,
 * while process events go to the host's event interface. That interface is fetched again on each
 * call and may be null, in which case the call does nothing.
 */
#include "clnGameRequestLink.h"

#include "zem/zemCmdChannels.h"
#include "zem/zemCmdLaunch.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemCmdTable.h"
#include "zem/zemLog.h"
#include "yem/yLog.h"

void CGameRequestLink::SendLaunchRequest(const YStr& p_krLine)
{
    CEvtPointer xMsg;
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
    m_rxConMgr.SetConnectSuccessful(false);
    m_rxConMgr.SetConnectFailure(false);
}

void CGameRequestLink::OnProcessBegin(int32_t p_iProcess)
{
    if (IEvtInterface* pxEvents = m_rxConHost.GetEvtInterface()) {
        pxEvents->Evt_OnProcessBegin(p_iProcess);
    }
}

void CGameRequestLink::SetGameSpyValue(const YStr& p_krName, const YStr&, bool)
{
    // The connection library keeps its GameSpy reporting to itself so far.
    ZEM::LogPrint(cln::kpkGameWrapChannel, kiLogInfo, "SetServerValueGS %s: absent: GameSpy reporting",
                  p_krName.c_str());
}

void CGameRequestLink::SetServerList(const std::vector<YStr>& p_kvsAddresses)
{
    // The interface is only tested here: without one, the manager keeps the list it had.
    if (m_rxConHost.GetEvtInterface() != nullptr) {
        m_rxConMgr.SetServerList(std::vector<YStr>(p_kvsAddresses));
    }
}
