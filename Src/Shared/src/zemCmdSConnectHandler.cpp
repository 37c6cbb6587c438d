/*
 * Runs the client's side of the link to a game server: opening it, proving which connection a
 * reply belongs to, holding the client id, keeping the link alive and closing it. OpenLink sends a
 * hello with the connection's GUID; the replies come in through HandleConnectMsg, whose dispatch
 * calls the free Handle... functions at the end, and these forward to the state. State and host
 * travel together in a CSConnectReceiver. Host callbacks and pumped messages can re-enter the
 * state, so the order of flag changes matters.
 */
#include "zem/zemCmdSConnectHandler.h"

#include "yem/yLog.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemLog.h"
#include "zemCmdReceivers.h"

namespace ZEM {

namespace {

// A closing link runs the manager this often so that command 24 leaves
// and the last replies are read.
constexpr int32_t kiClosePumps = 4;

// Nothing is sent when the block cannot be built; false covers both a failed build and a failed
// send.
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
    // The receiver is a local that lasts for this one dispatch, so a handler must not keep a
    // reference to it.
    CSConnectReceiver xReceiver(*this, p_rxHost);
    return DispatchCmd(p_krBlock, ECmdChannel::SConnect, xReceiver);
}

void CSConnectState::OnClientId(const CMsgBlock& p_krBlock, CSConnectHost& p_rxHost)
{
    uint16_t iClientId = kiNoClientId;
    CGuid xGuid;
    // A reply carrying another connection's GUID is dropped before it can touch the id or the
    // verdicts.
    if (!ReadSConnect0(p_krBlock, iClientId, xGuid) || xGuid != m_xConnection) {
        return;
    }
    if (iClientId == kiNoClientId) {
        // A refusal also takes back an id this client held.
        m_iClientId = kiNoClientId;
        p_rxHost.OnConnectFailed();
        // Set after the callback, so the verdict stands even if the host closes or reopens the
        // link from there.
        m_bFailed = true;
        return;
    }
    TakeClientId(iClientId, p_rxHost);
    m_bSucceeded = true;
}

// Takes id 0 through the same path as a numbered reply, but sets no verdict itself.
void CSConnectState::OnAcceptedAsClient0(const CMsgBlock& p_krBlock, CSConnectHost& p_rxHost)
{
    CGuid xGuid;
    if (ReadSConnect14(p_krBlock, xGuid) && xGuid == m_xConnection) {
        TakeClientId(0, p_rxHost);
    }
}

void CSConnectState::TakeClientId(uint16_t p_iClientId, CSConnectHost& p_rxHost)
{
    // The id is stored before the echo and the callback, so both run with it in place. OnConnected
    // follows even when the echo cannot be built or sent; its argument is true for a server that
    // is not the local one.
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
    // CloseLink returns early when nothing is open or a close is under way, and then leaves an
    // older success standing.
    m_bSucceeded = false;
    p_rxHost.OnGameSpyInitFailed();
    m_bGameSpyInitFailed = true;
}

bool CSConnectState::OpenLink(const YStr& p_krAddress, CSConnectHost& p_rxHost)
{
    // Stored before the attempt because TakeClientId compares it later; it keeps the new address
    // even if the connect fails.
    m_sServerAddress = p_krAddress;
    if (!p_rxHost.ConnectServer(p_krAddress)) {
        LogPrint(kpkCmdChannel, kiLogWarn, "SConnect: no game-server link to \"%s\"", p_krAddress.c_str());
        return false;
    }
    m_bServerOpened = true;
    // The new link replaced (and closed) the one being left.
    m_bReopenedWhileClosing = m_bClosing;
    // Cleared before the hello goes out, so that no answer to it can be wiped.
    ClearConnectVerdicts();
    CEvtPointer xHello;
    return BuildSConnect1(xHello, m_xConnection, m_sPassword, m_sVersions) && p_rxHost.SendToServer(xHello);
}

void CSConnectState::CloseLink(CSConnectHost& p_rxHost)
{
    if (m_bClosing || (!m_bServerOpened && !p_rxHost.HasServerLink())) {
        return;
    }
    // Blocks a second close while the pumps below run, for example when a pumped message leads to
    // HandleConnectCloseLink.
    m_bClosing = true;
    m_bReopenedWhileClosing = false;
    // A server that dropped the link is left all the same: only the
    // goodbye needs the link.
    const bool bHadLink = p_rxHost.HasServerLink();
    if (bHadLink) {
        SendNoArgs(p_rxHost, kiSConnectLinkClosing);
    }
    p_rxHost.FlushLinks();
    // Replies still in flight are read before the link goes.
    for (int32_t i = 0; i < kiClosePumps; ++i) {
        p_rxHost.Pump();
    }
    // If a pumped reply led to OpenLink, the link now held is the new one: it is not closed here,
    // and m_bServerOpened stays true below.
    if (bHadLink && !m_bReopenedWhileClosing) {
        p_rxHost.CloseServerConnection();
    }
    m_iClientId = kiNoClientId;
    p_rxHost.OnServerClosed();
    ClearConnectVerdicts();
    m_bServerOpened = m_bReopenedWhileClosing;
    m_bClosing = false;
}

void CSConnectState::Tick(int64_t p_iNowMs, CSConnectHost& p_rxHost)
{
    // The first tick only starts the clock. Later ones send when strictly more than kiKeepAliveMs
    // has passed; without a link or an id the clock is not moved, so an overdue keep-alive goes
    // out on the first tick that has both.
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

// ---- the table's handlers ----

namespace {

CSConnectReceiver& Connect(ICmdReceiver& p_rxReceiver)
{
    // The cast is unchecked: whatever is dispatched on the SConnect channel must be a
    // CSConnectReceiver.
    return static_cast<CSConnectReceiver&>(p_rxReceiver);
}

}  // namespace

void HandleConnectClientId(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver)
{
    CSConnectReceiver& rxTo = Connect(p_rxReceiver);
    rxTo.m_rxState.OnClientId(p_krBlock, rxTo.m_rxHost);
}

void HandleConnectCloseLink(const CMsgBlock&, ICmdReceiver& p_rxReceiver)
{
    CSConnectReceiver& rxTo = Connect(p_rxReceiver);
    rxTo.m_rxState.CloseLink(rxTo.m_rxHost);
}

void HandleConnectAcceptedAsClient0(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver)
{
    CSConnectReceiver& rxTo = Connect(p_rxReceiver);
    rxTo.m_rxState.OnAcceptedAsClient0(p_krBlock, rxTo.m_rxHost);
}

void HandleConnectFailed(const CMsgBlock&, ICmdReceiver& p_rxReceiver)
{
    Connect(p_rxReceiver).m_rxState.MarkConnectFailed();
}

void HandleConnectSucceeded(const CMsgBlock&, ICmdReceiver& p_rxReceiver)
{
    Connect(p_rxReceiver).m_rxState.MarkConnectSucceeded();
}

void HandleConnectGameSpyInitFailed(const CMsgBlock&, ICmdReceiver& p_rxReceiver)
{
    CSConnectReceiver& rxTo = Connect(p_rxReceiver);
    rxTo.m_rxState.OnGameSpyInitFailed(rxTo.m_rxHost);
}

void HandleConnectErrorText(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver)
{
    YStr sText;
    // A text that fails to read leaves the earlier error text in place.
    if (ReadSConnect18(p_krBlock, sText)) {
        Connect(p_rxReceiver).m_rxState.SetErrorText(sText);
    }
}

void HandleConnectLetTheGamesBegin(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver)
{
    uint8_t iValue = 0;
    if (ReadSConnect20(p_krBlock, iValue)) {
        Connect(p_rxReceiver).m_rxState.SetLetTheGamesBegin(iValue);
    }
}

void HandleConnectGameSpyError(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver)
{
    YStr sText;
    if (ReadSConnect21(p_krBlock, sText)) {
        // Goes straight to the host; the state keeps no copy.
        Connect(p_rxReceiver).m_rxHost.OnGameSpyError(sText);
    }
}

}  // namespace ZEM
