#include "clnGameRequestLink.h"

#include "zem/zemCmdChannels.h"
#include "zem/zemCmdLaunch.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemCmdTable.h"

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
