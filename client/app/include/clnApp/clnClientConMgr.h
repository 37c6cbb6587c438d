#pragma once
// The client's one connection manager. It owns the link to the local data
// server (the game's launcher program, started when nobody answers) and the
// link to the game server; it stamps and sends the client's messages, turns
// every received record into a message, handles the "LConnect" and
// "SConnect" channels itself, hands the rest to the application's router,
// keeps the server link alive and drops it when the server falls silent.
//
// "L..." channels are taken only from the local-data link and "S..." only
// from the game-server link: neither peer can speak for the other.
#include "clnApp/clnConHost.h"
#include "clnApp/clnLaunchCommand.h"
#include "net/vornConnMgr.h"
#include "yem/yGuid.h"
#include "yem/yMsgBlock.h"
#include "zem/zemCmdSConnectHandler.h"

#include <cstdint>
#include <functional>
#include <vector>

struct CClientConSettings
{
    bool m_bAlwaysRouteRemote = false;  // "Vesk/Network/AlwaysRouteRemote"
    bool m_bRecvTraffic = false;        // "Vesk/Network/Logging/RecvTraffic"
    int32_t m_iServerTimeOutSec = 360;  // "Vesk/Global/ServerTimeOut"; -1: none
};

// The platform around the manager; the Windows build fills it in
// (win/clnClientConEnvWin.h), tests hand in their own.
struct CClientConEnv
{
    // Log, millisecond clock, sleep and transports of the connection library.
    CNetEnv m_xNet;
    // Names this client in the "SConnect" handshake.
    CGuid m_xClientGuid;
    // The client program's folder, absolute; the launcher lies beside it.
    YStr m_sExeFolder;
    std::vector<CAddOnSwitch> m_vxAddOnSwitches;
    // Starts a program on its own; false when it could not be started.
    std::function<bool(const CLaunchCommand&)> m_fnStartProcess;
    CClientConSettings m_xSettings;
    // Connect attempts to the local data server before giving up, one
    // every kiRetryMs.
    int32_t m_iMaxConnectAttempts = 600;
};

class CClientConMgr : public CConMgr, private ZEM::CSConnectHost
{
public:
    static constexpr int32_t kiBandwidth = 1024;
    static constexpr uint32_t kiRetryMs = 100;
    static constexpr int32_t kiShutPasses = 10;
    static constexpr uint32_t kiShutSleepMs = 100;
    static constexpr int64_t kiByteSecondMs = 1000;
    static constexpr int32_t kiNoClientId = -1;
    // Time one pump may spend handing out received records, and the
    // receive buffer kept between records.
    static constexpr int64_t kiReceiveBudgetMs = 30;
    static constexpr size_t kiRecvBufferKeepBytes = 65536;

    explicit CClientConMgr(CClientConEnv p_xEnv);
    ~CClientConMgr() override;

    // Connects the local-data link to a loopback address, starting the
    // launcher with " -clientrunning" when nobody answers.
    bool Connect(IClientConHost* p_pxHost, int32_t p_iBandwidth, const YStr& p_krAddress);
    void SpawnLauncher(const char* p_pkSwitches);
    // Opens the game-server link (closing a former one) and logs in.
    bool OpenServerLink(const YStr& p_krAddress);
    bool ResendLogin();
    void SendClientReadyForGame(uint8_t p_iReady);

    // Stamps the client id, asks the send hook, sends on the server link.
    bool SendToServer(const CEvtPointer& p_krMsg) override;
    void SendToLocalData(const CEvtPointer& p_krMsg);
    void SendToAll(const CEvtPointer& p_krMsg);
    bool IsConnected();

    void Pump() override;
    bool HandleConnectMsg(const CEvtPointer& p_krMsg);
    void LeaveServer();
    void Shut() override;
    void SetServerList(const std::vector<YStr>& p_kvsAddresses);

    // Sent with every login; the password is never logged.
    void SetClientPassword(const YStr& p_krPassword);
    void SetClientCompatibleVersions(const YStr& p_krVersions);

    bool IsConnectSuccessful() const { return m_bSuccess || m_xState.IsConnectSucceeded(); }
    bool IsConnectFailure() const { return m_bFailure || m_xState.IsConnectFailed(); }
    void SetConnectSuccessful(bool p_bValue);
    void SetConnectFailure(bool p_bValue);
    bool IsGameSpyInitFailed() const
    {
        return m_bGameSpyFailed || (!m_bGameSpyCleared && m_xState.IsGameSpyInitFailed());
    }
    void SetGameSpyInitFailed(bool p_bValue)
    {
        m_bGameSpyCleared = !p_bValue;
        m_bGameSpyFailed = p_bValue;
    }
    YStr GetConnectionErrorReason() const;
    void SetConnectionErrorReason(const YStr& p_krReason);
    bool GetLetTheGamesBegin() const { return m_xState.GetLetTheGamesBegin() != 0; }
    void SetLetTheGamesBegin(bool p_bValue) { m_xState.SetLetTheGamesBegin(p_bValue ? 1 : 0); }
    // -1 until the game server has assigned one.
    int32_t GetClientID() const;

    const CGuid& GetClientGuid() const { return m_xState.GetConnectionGuid(); }
    const YStr& GetServerAddress() const { return m_xState.GetServerAddress(); }
    const CConnectionPtr& GetServerLink() const { return m_xServerLink; }
    const CConnectionPtr& GetLocalDataLink() const { return m_xLocalDataLink; }
    int64_t GetLastReceiveTime() const { return m_iLastReceiveMs; }
    bool GetAlwaysRouteRemote() const { return m_bAlwaysRouteRemote; }
    int32_t GetBytesThisSecond() const { return m_iBytesThisSecond; }
    size_t GetRecvBufferCapacity() const { return m_viRecvBuffer.capacity(); }

private:
    // CSConnectHost
    bool ConnectServer(const YStr& p_krAddress) override;
    bool HasServerLink() const override { return static_cast<bool>(m_xServerLink); }
    void CloseServerConnection() override;
    void FlushLinks() override { FlushAll(); }
    void OnConnected(bool p_bRemote) override;
    void OnConnectFailed() override;
    void OnServerClosed() override;
    void OnGameSpyInitFailed() override;
    void OnGameSpyError(const YStr& p_krReason) override;

    CConnectionPtr ConnectLocalData(const YStr& p_krAddress);
    std::vector<CConnectionPtr> LinksToRead() const;
    void DropClosedLinks();
    void ReceiveFrom(const CConnectionPtr& p_krConnection, int64_t p_iNowMs);
    void Dispatch(CConnection& p_rxFrom, const CEvtPointer& p_krMsg, int32_t p_iBytes, int64_t p_iNowMs);
    // Hands a whole message to its receiver; false when none takes it.
    bool Route(CConnection& p_rxFrom, const CEvtPointer& p_krMsg, int32_t p_iCommand, int64_t p_iNowMs);
    bool IsFromRightLink(const CConnection& p_krFrom, const CMsgBlock& p_krMsg) const;
    void CountBytes(int32_t p_iBytes, int64_t p_iNowMs);
    void CheckTimeOut(int64_t p_iNowMs);
    void SendNoArgs(CConnection& p_rxLink, CEvtClass p_xTag, int16_t p_iCmd);

    CClientConEnv m_xEnv;
    IClientConHost* m_pxHost = nullptr;
    ZEM::CSConnectState m_xState;
    CConnectionPtr m_xServerLink;
    CConnectionPtr m_xLocalDataLink;
    YStr m_sPassword;
    YStr m_sVersions;
    int64_t m_iLastReceiveMs = -1;
    bool m_bAlwaysRouteRemote = false;
    // Set by the owners' setters; the handshake state keeps its own.
    bool m_bSuccess = false;
    bool m_bFailure = false;
    bool m_bGameSpyCleared = false;
    bool m_bGameSpyFailed = false;
    // A reason set here stands until the server sends a new one.
    bool m_bErrorReasonSet = false;
    YStr m_sErrorReason;
    YStr m_sServerReasonAtSet;
    int64_t m_iSecondStartMs;
    int32_t m_iBytesThisSecond = 0;
    std::vector<uint8_t> m_viRecvBuffer;
};

// One received record as a message: null, with a log line, when its size
// field is below 16 or differs from the bytes received.
CEvtPointer MsgFromReceivedRecord(const uint8_t* p_pkBytes, int32_t p_iCount, int64_t p_iTimestamp);
