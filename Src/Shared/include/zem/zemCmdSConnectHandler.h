#pragma once
// The client's side of the "SConnect" handshake: the connection GUID, the
// client id the server assigns, the connect verdicts, the hello, the
// orderly close and the keep-alive. The connection manager owns one and
// lends it the link and the client mode through CSConnectHost.
#include "yem/yGuid.h"
#include "yem/yMsgBlock.h"
#include "yem/yStr.h"
#include "zem/zemCmdSConnect.h"
#include "zem/zemCmdTable.h"

#include <cstdint>

namespace ZEM {

class CSConnectHost
{
public:
    virtual ~CSConnectHost() = default;

    // The game-server link: open it (replacing and closing a former one),
    // test it, close the connection; push out what every link has queued;
    // run the manager once.
    virtual bool ConnectServer(const YStr& p_krAddress) = 0;
    virtual bool HasServerLink() const = 0;
    virtual void CloseServerConnection() = 0;
    virtual void FlushLinks() = 0;
    virtual void Pump() = 0;
    // Stamps the client id at block byte 26 and sends on the game-server link.
    virtual bool SendToServer(const CEvtPointer& p_krBlock) = 0;

    // For the current client mode and its script events. p_bRemote is false
    // for the client's own local server.
    virtual void OnConnected(bool p_bRemote) = 0;
    virtual void OnConnectFailed() = 0;
    virtual void OnServerClosed() = 0;
    virtual void OnGameSpyInitFailed() = 0;
    virtual void OnGameSpyError(const YStr& p_krReason) = 0;
};

class CSConnectState
{
public:
    static constexpr int64_t kiKeepAliveMs = 1000;
    // The address of the local server that StartLocalServer asks for.
    static constexpr const char* kpkLocalServerAddress = "127.0.0.1:666";

    explicit CSConnectState(const CGuid& p_krConnection);

    // True when the command's table row has a handler (0, 7, 14 to 18, 20,
    // 21), also when its payload was damaged and dropped; false for other
    // numbers and other channels.
    bool HandleConnectMsg(const CMsgBlock& p_krBlock, CSConnectHost& p_rxHost);

    // The table's handlers: the verdicts and replies of a received command.
    void OnClientId(const CMsgBlock& p_krBlock, CSConnectHost& p_rxHost);
    void OnAcceptedAsClient0(const CMsgBlock& p_krBlock, CSConnectHost& p_rxHost);
    void OnGameSpyInitFailed(CSConnectHost& p_rxHost);
    void MarkConnectFailed() { m_bFailed = true; }
    void MarkConnectSucceeded() { m_bSucceeded = true; }
    void SetErrorText(const YStr& p_krText) { m_sErrorText = p_krText; }

    // Connects, clears the verdicts and sends the hello (command 1).
    bool OpenLink(const YStr& p_krAddress, CSConnectHost& p_rxHost);
    // Leaves the server: command 24 when linked, the pumps that read the
    // last replies, then the link goes and the id and verdicts are reset,
    // also when the link had dropped already. A nested call, or one with no
    // server opened since the last close, returns at once.
    void CloseLink(CSConnectHost& p_rxHost);
    // Once per pump: the keep-alive (command 8).
    void Tick(int64_t p_iNowMs, CSConnectHost& p_rxHost);

    // Sent with the hello; the password is never logged.
    void SetPassword(const YStr& p_krPassword) { m_sPassword = p_krPassword; }
    void SetCompatibleVersions(const YStr& p_krVersions) { m_sVersions = p_krVersions; }

    const CGuid& GetConnectionGuid() const { return m_xConnection; }
    uint16_t GetClientId() const { return m_iClientId; }
    bool IsConnectSucceeded() const { return m_bSucceeded; }
    bool IsConnectFailed() const { return m_bFailed; }
    void ClearConnectVerdicts();
    bool IsGameSpyInitFailed() const { return m_bGameSpyInitFailed; }
    uint8_t GetLetTheGamesBegin() const { return m_iLetTheGamesBegin; }
    void SetLetTheGamesBegin(uint8_t p_iValue) { m_iLetTheGamesBegin = p_iValue; }
    const YStr& GetErrorText() const { return m_sErrorText; }
    const YStr& GetServerAddress() const { return m_sServerAddress; }

private:
    void TakeClientId(uint16_t p_iClientId, CSConnectHost& p_rxHost);

    CGuid m_xConnection;
    uint16_t m_iClientId = kiNoClientId;
    bool m_bSucceeded = false;
    bool m_bFailed = false;
    bool m_bGameSpyInitFailed = false;
    bool m_bClosing = false;
    // A link was opened since the last close: a close has a server to
    // forget even when that link has dropped meanwhile.
    bool m_bServerOpened = false;
    // A new link opened by a handler during the closing pumps.
    bool m_bReopenedWhileClosing = false;
    uint8_t m_iLetTheGamesBegin = 0;
    YStr m_sErrorText;
    YStr m_sServerAddress;
    YStr m_sPassword;
    YStr m_sVersions;
    bool m_bKeepAliveStarted = false;
    int64_t m_iLastKeepAliveMs = 0;
};

// What the table's SConnect handlers receive: the state and its host.
class CSConnectReceiver final : public ICmdReceiver
{
public:
    CSConnectReceiver(CSConnectState& p_rxState, CSConnectHost& p_rxHost) : m_rxState(p_rxState), m_rxHost(p_rxHost) {}

    CSConnectState& m_rxState;
    CSConnectHost& m_rxHost;
};

}  // namespace ZEM
