#include "zemCmdSConnectHandler.h"

#include "yLog.h"
#include "zemCmdChannels.h"
#include "zemCmdLayout.h"
#include "zemLog.h"

namespace ZEM {

namespace {

// A closing link runs the manager this often so that command 24 leaves.
constexpr int32_t kiClosePumps = 4;

bool SendNoArgs(CSConnectHost& p_rxHost, int16_t p_iCmd)
{
    CEvtPointer xBlock;
    return BuildCmdNoArgs(xBlock, GetCmdChannelTag(ECmdChannel::SConnect), p_iCmd) && p_rxHost.SendToServer(xBlock);
}

}  // namespace

CSConnectState::CSConnectState(const CGuid& p_krConnection) : m_xConnection(p_krConnection) {}

void CSConnectState::ClearConnectVerdicts()
{
    m_bSucceeded = false;
    m_bFailed = false;
}

bool CSConnectState::HandleConnectMsg(const CMsgBlock& p_krBlock, CSConnectHost& p_rxHost)
{
    if (!p_krBlock.HasTag(GetCmdChannelTag(ECmdChannel::SConnect))) {
        return false;
    }
    YStr sText;
    uint8_t iValue = 0;
    switch (GetCmdNumber(p_krBlock)) {
        case kiSConnectClientId:
            OnClientId(p_krBlock, p_rxHost);
            return true;
        case kiSConnectCloseLink:
            CloseLink(p_rxHost);
            return true;
        case kiSConnectAcceptedAsClient0:
            OnAcceptedAsClient0(p_krBlock, p_rxHost);
            return true;
        case kiSConnectFailed:
            m_bFailed = true;
            return true;
        case kiSConnectSucceeded:
            m_bSucceeded = true;
            return true;
        case kiSConnectGameSpyInitFailed:
            OnGameSpyInitFailed(p_rxHost);
            return true;
        case kiSConnectErrorText:
            if (ReadSConnect18(p_krBlock, sText)) {
                m_sErrorText = sText;
            }
            return true;
        case kiSConnectLetTheGamesBegin:
            if (ReadSConnect20(p_krBlock, iValue)) {
                m_iLetTheGamesBegin = iValue;
            }
            return true;
        case kiSConnectGameSpyError:
            if (ReadSConnect21(p_krBlock, sText)) {
                p_rxHost.OnGameSpyError(sText);
            }
            return true;
        default:
            return false;
    }
}

void CSConnectState::OnClientId(const CMsgBlock& p_krBlock, CSConnectHost& p_rxHost)
{
    uint16_t iClientId = kiNoClientId;
    CGuid xGuid;
    if (!ReadSConnect0(p_krBlock, iClientId, xGuid) || xGuid != m_xConnection) {
        return;
    }
    if (iClientId == kiNoClientId) {
        p_rxHost.OnConnectFailed();
        m_bFailed = true;
        return;
    }
    TakeClientId(iClientId, p_rxHost);
    m_bSucceeded = true;
}

void CSConnectState::OnAcceptedAsClient0(const CMsgBlock& p_krBlock, CSConnectHost& p_rxHost)
{
    CGuid xGuid;
    if (ReadSConnect14(p_krBlock, xGuid) && xGuid == m_xConnection) {
        TakeClientId(0, p_rxHost);
    }
}

void CSConnectState::TakeClientId(uint16_t p_iClientId, CSConnectHost& p_rxHost)
{
    m_iClientId = p_iClientId;
    CEvtPointer xEcho;
    if (BuildSConnect0(xEcho, p_iClientId, m_xConnection)) {
        p_rxHost.SendToServer(xEcho);
    }
    p_rxHost.OnConnected(m_sServerAddress != kpkLocalServerAddress);
}

void CSConnectState::OnGameSpyInitFailed(CSConnectHost& p_rxHost)
{
    // The close clears the verdicts, so the failure is recorded after it.
    CloseLink(p_rxHost);
    m_bFailed = true;
    m_bSucceeded = false;
    p_rxHost.OnGameSpyInitFailed();
    m_bGameSpyInitFailed = true;
}

bool CSConnectState::OpenLink(const YStr& p_krAddress, CSConnectHost& p_rxHost)
{
    m_sServerAddress = p_krAddress;
    if (!p_rxHost.ConnectServer(p_krAddress)) {
        LogPrint(kpkCmdChannel, kiLogWarn, "SConnect: no game-server link to \"%s\"", p_krAddress.c_str());
        return false;
    }
    ClearConnectVerdicts();
    CEvtPointer xHello;
    return BuildSConnect1(xHello, m_xConnection, m_sPassword, m_sVersions) && p_rxHost.SendToServer(xHello);
}

void CSConnectState::CloseLink(CSConnectHost& p_rxHost)
{
    if (m_bClosing || !p_rxHost.HasServerLink()) {
        return;
    }
    m_bClosing = true;
    SendNoArgs(p_rxHost, kiSConnectLinkClosing);
    p_rxHost.CloseServerConnection();
    for (int32_t i = 0; i < kiClosePumps; ++i) {
        p_rxHost.Pump();
    }
    m_iClientId = kiNoClientId;
    p_rxHost.OnServerClosed();
    ClearConnectVerdicts();
    m_bClosing = false;
}

void CSConnectState::Tick(int64_t p_iNowMs, CSConnectHost& p_rxHost)
{
    if (!m_bKeepAliveStarted) {
        m_bKeepAliveStarted = true;
        m_iLastKeepAliveMs = p_iNowMs;
        return;
    }
    if (!p_rxHost.HasServerLink() || m_iClientId == kiNoClientId || p_iNowMs - m_iLastKeepAliveMs <= kiKeepAliveMs) {
        return;
    }
    m_iLastKeepAliveMs = p_iNowMs;
    SendNoArgs(p_rxHost, kiSConnectKeepAlive);
}

}  // namespace ZEM
