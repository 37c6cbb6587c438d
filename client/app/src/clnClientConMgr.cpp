#include "clnApp/clnClientConMgr.h"

#include "clnConLog.h"
#include "net/vornSend.h"
#include "yem/yLog.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdLaunch.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemLog.h"

using ZEM::LogPrint;
using cln::kpkConMgrChannel;

CClientConMgr::CClientConMgr(CClientConEnv p_xEnv)
    : CConMgr(kiBandwidth, p_xEnv.m_xNet),
      m_xEnv(std::move(p_xEnv)),
      m_xState(m_xEnv.m_xClientGuid),
      m_iSecondStartMs(m_xEnv.m_xNet.TickMs())
{
    AddTransport("TCP");
}

CClientConMgr::~CClientConMgr() = default;

bool CClientConMgr::Connect(IClientConHost* p_pxHost, int32_t p_iBandwidth, const YStr& p_krAddress)
{
    SetBandwidthLimit(p_iBandwidth);
    m_pxHost = p_pxHost;
    m_bAlwaysRouteRemote = m_xEnv.m_xSettings.m_bAlwaysRouteRemote;
    if (IsLoopbackAddress(p_krAddress.c_str())) {
        m_xLocalDataLink = ConnectLocalData(p_krAddress);
    } else {
        LogPrint(kpkConMgrChannel, kiLogError, "local data address \"%s\" is not on this machine", p_krAddress.c_str());
    }
    SetConnectSuccessful(false);
    SetConnectFailure(false);
    Options().m_bRecvTraffic = m_xEnv.m_xSettings.m_bRecvTraffic;
    SetGameSpyInitFailed(false);
    if (!m_xLocalDataLink) {
        LogPrint(kpkConMgrChannel, kiLogError, "connection to local data failed");
        return false;
    }
    return true;
}

CConnectionPtr CClientConMgr::ConnectLocalData(const YStr& p_krAddress)
{
    CConnectionPtr xLink = CConMgr::Connect(p_krAddress.c_str());
    if (xLink) {
        return xLink;
    }
    SpawnLauncher(" -clientrunning");
    // The launcher needs a moment to open its port; the wait is bounded so
    // that a launcher that never answers cannot hold the client for good.
    for (int32_t i = 1; i < m_xEnv.m_iMaxConnectAttempts && !xLink; ++i) {
        m_xEnv.m_xNet.SleepMs(kiRetryMs);
        xLink = CConMgr::Connect(p_krAddress.c_str());
    }
    return xLink;
}

void CClientConMgr::SpawnLauncher(const char* p_pkSwitches)
{
    CLaunchCommand xCommand;
    const bool bStarted = BuildLaunchCommand(m_xEnv.m_sExeFolder, m_xEnv.m_vxAddOnSwitches, p_pkSwitches, xCommand) &&
                          m_xEnv.m_fnStartProcess && m_xEnv.m_fnStartProcess(xCommand);
    if (!bStarted) {
        LogPrint(kpkConMgrChannel, kiLogError, "can't spawn launcher");
    }
}

bool CClientConMgr::OpenServerLink(const YStr& p_krAddress)
{
    return m_xState.OpenLink(p_krAddress, *this);
}

bool CClientConMgr::ConnectServer(const YStr& p_krAddress)
{
    CConnectionPtr xLink = CConMgr::Connect(p_krAddress.c_str());
    if (!xLink) {
        return false;
    }
    // One game server at a time: the former link would otherwise stay open
    // with nobody reading its channels.
    if (m_xServerLink && m_xServerLink.Get() != xLink.Get()) {
        m_xServerLink->Close();
    }
    m_xServerLink = xLink;
    m_bSuccess = false;
    m_bFailure = false;
    return true;
}

bool CClientConMgr::ResendLogin()
{
    CEvtPointer xHello;
    if (ZEM::BuildSConnect1(xHello, GetClientGuid(), m_sPassword, m_sVersions)) {
        SendToServer(xHello);
    }
    return true;
}

void CClientConMgr::SetClientPassword(const YStr& p_krPassword)
{
    m_sPassword = p_krPassword;
    m_xState.SetPassword(p_krPassword);
}

void CClientConMgr::SetClientCompatibleVersions(const YStr& p_krVersions)
{
    m_sVersions = p_krVersions;
    m_xState.SetCompatibleVersions(p_krVersions);
}

void CClientConMgr::SendClientReadyForGame(uint8_t p_iReady)
{
    CEvtPointer xMsg;
    if (ZEM::BuildSConnect19(xMsg, p_iReady != 0)) {
        SendToServer(xMsg);
    }
}

bool CClientConMgr::SendToServer(const CEvtPointer& p_krMsg)
{
    if (!p_krMsg) {
        return false;
    }
    ZEM::SetCmdClientId(*p_krMsg, static_cast<int16_t>(m_xState.GetClientId()));
    if (m_pxHost != nullptr && !m_pxHost->OfferToSendHook(p_krMsg)) {
        return false;
    }
    SendMsgOnConnection(m_xServerLink, p_krMsg.Get());
    return true;
}

void CClientConMgr::SendToLocalData(const CEvtPointer& p_krMsg)
{
    SendMsgOnConnection(m_xLocalDataLink, p_krMsg.Get());
}

void CClientConMgr::SendToAll(const CEvtPointer& p_krMsg)
{
    for (int32_t i = 0; i < NumConnections(); ++i) {
        SendMsgOnConnection(GetConnection(i), p_krMsg.Get());
    }
}

bool CClientConMgr::IsConnected()
{
    return m_xServerLink && !m_xServerLink->IsClosed() && m_xState.GetClientId() != ZEM::kiNoClientId;
}

int32_t CClientConMgr::GetClientID() const
{
    const uint16_t iId = m_xState.GetClientId();
    return iId == ZEM::kiNoClientId ? kiNoClientId : iId;
}

void CClientConMgr::SetConnectSuccessful(bool p_bValue)
{
    const bool bFailure = IsConnectFailure();
    m_xState.ClearConnectVerdicts();
    m_bFailure = bFailure;
    m_bSuccess = p_bValue;
}

void CClientConMgr::SetConnectFailure(bool p_bValue)
{
    const bool bSuccess = IsConnectSuccessful();
    m_xState.ClearConnectVerdicts();
    m_bSuccess = bSuccess;
    m_bFailure = p_bValue;
}

YStr CClientConMgr::GetConnectionErrorReason() const
{
    const bool bOwn = m_bErrorReasonSet && m_xState.GetErrorText() == m_sServerReasonAtSet;
    return bOwn ? m_sErrorReason : m_xState.GetErrorText();
}

void CClientConMgr::SetConnectionErrorReason(const YStr& p_krReason)
{
    m_bErrorReasonSet = true;
    m_sErrorReason = p_krReason;
    m_sServerReasonAtSet = m_xState.GetErrorText();
}

void CClientConMgr::SetServerList(const std::vector<YStr>& p_kvsAddresses)
{
    if (m_pxHost == nullptr) {
        return;
    }
    m_pxHost->ClearServerList();
    for (const YStr& krAddress : p_kvsAddresses) {
        m_pxHost->AddServerListEntry(krAddress, krAddress);
    }
}

void CClientConMgr::LeaveServer()
{
    m_xState.CloseLink(*this);
}

void CClientConMgr::CloseServerConnection()
{
    // Whatever is queued, the goodbye included, leaves before the link goes.
    FlushAll();
    if (m_xServerLink) {
        m_xServerLink->Close();
        m_xServerLink.Reset();
    }
}

void CClientConMgr::OnConnected(bool p_bRemote)
{
    if (m_pxHost != nullptr) {
        m_pxHost->OnServerStarted(p_bRemote);
    }
}

void CClientConMgr::OnConnectFailed()
{
    IEvtInterface* pxEvents = m_pxHost != nullptr ? m_pxHost->GetEvtInterface() : nullptr;
    if (pxEvents != nullptr) {
        pxEvents->Evt_OnConnectFailed();
    }
}

void CClientConMgr::OnServerClosed()
{
    m_iLastReceiveMs = -1;
    m_bSuccess = false;
    m_bFailure = false;
    if (m_pxHost != nullptr) {
        m_pxHost->OnServerClosed();
    }
}

void CClientConMgr::OnGameSpyInitFailed()
{
    m_bGameSpyCleared = false;
    if (m_pxHost != nullptr) {
        m_pxHost->OnGameSpyInitFailed();
    }
}

void CClientConMgr::OnGameSpyError(const YStr& p_krReason)
{
    if (m_pxHost != nullptr) {
        m_pxHost->OnGameSpyErrorReason(p_krReason);
    }
}

void CClientConMgr::Shut()
{
    Pump();
    for (int32_t iPass = 0; iPass < kiShutPasses && NumConnections() > 0; ++iPass) {
        for (int32_t i = 0; i < NumConnections(); ++i) {
            CConnectionPtr xLink = GetConnection(i);
            if (xLink.Get() == m_xServerLink.Get()) {
                CEvtPointer xBye;
                if (ZEM::BuildCmdNoArgs(xBye, ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SConnect),
                                        ZEM::kiSConnectClientShutdown)) {
                    SendToServer(xBye);
                }
            } else if (xLink.Get() == m_xLocalDataLink.Get() && !xLink->IsClosed()) {
                SendNoArgs(*xLink.Get(), ZEM::GetCmdChannelTag(ZEM::ECmdChannel::LConnect),
                           ZEM::kiLConnectClientLeaving);
            }
        }
        Pump();
        m_xEnv.m_xNet.SleepMs(kiShutSleepMs);
    }
    CConMgr::Shut();
    for (CConnectionPtr* pxLink : {&m_xServerLink, &m_xLocalDataLink}) {
        if (*pxLink) {
            (*pxLink)->Close();
            pxLink->Reset();
        }
    }
    SetGameSpyInitFailed(false);
}

void CClientConMgr::SendNoArgs(CConnection& p_rxLink, CEvtClass p_xTag, int16_t p_iCmd)
{
    CEvtPointer xMsg;
    if (ZEM::BuildCmdNoArgs(xMsg, p_xTag, p_iCmd)) {
        SendMsgOnConnection(CConnectionPtr(&p_rxLink), xMsg.Get());
    }
}
