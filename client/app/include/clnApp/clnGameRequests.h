#pragma once
// The game-server requests the scripts make through CGameWrap: start a game
// or proxy server, join one, wait for a server's shutdown, and the lookups
// in the browsed server table. The connection manager and the server's
// mutex are reached through IGameRequestHost.
#include "yem/yMsgBlock.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>
#include <vector>

class CProcRef;

namespace cln {

constexpr const char* kpkGameWrapChannel = "Zem.Client.GameWrap";
constexpr const char* kpkGameServerMutex = "VEQ_ZEM_Server_Mutex";
constexpr int32_t kiServerShutWaits = 30;
constexpr int32_t kiServerShutWaitMs = 100;
constexpr int32_t kiServerTableColumns = 17;

class IGameRequestHost
{
public:
    virtual ~IGameRequestHost() = default;
    // An "LLaunch" 0 with the line to the local data server.
    virtual void SendLaunchRequest(const YStr& p_krLine) = 0;
    // "SConnect" 9 to the game server.
    virtual void SendShutProxy() = 0;
    virtual void LeaveServer() = 0;
    virtual void ClearConnectFlags() = 0;
    virtual void OnProcessBegin(int32_t p_iProcess) = 0;
    // The local machine's IPv4 address, "%d.%d.%d.%d".
    virtual YStr GetLocalAddress() = 0;
    // Whether the game server's named mutex exists.
    virtual bool IsServerRunning() = 0;
    virtual void Sleep(int32_t p_iMs) = 0;
    // A command to the game server.
    virtual void SendToServer(const CEvtPointer& p_krMsg) = 0;
    virtual void ResendLogin() = 0;
    // The value for the connection library's GameSpy reporting.
    virtual void SetGameSpyValue(const YStr& p_krName, const YStr& p_krValue, bool p_bForceUpdate) = 0;
    // The addresses for the connection manager's server list, only while
    // the client's script events exist.
    virtual void SetServerList(const std::vector<YStr>& p_kvsAddresses) = 0;
};

class CGameRequests
{
public:
    explicit CGameRequests(IGameRequestHost& p_rxHost) : m_rxHost(p_rxHost) {}

    // The application's requests, which CGameWrap's natives reach; null
    // while no application holds them.
    static CGameRequests* GetCurrent() { return ms_pxCurrent; }
    static void SetCurrent(CGameRequests* p_pxRequests) { ms_pxCurrent = p_pxRequests; }

    // False, with nothing sent, for a port the local data server refuses.
    bool StartNetworkServer(int32_t p_iPort);
    // False, with nothing sent, for a host or port refused.
    bool JoinToServer(const YStr& p_krAddress, int32_t p_iPort);
    // False when the game server still runs or the line was refused.
    bool StartProxyServer();
    bool WaitForServerShut();
    bool ShutHostServer();
    void ShutProxyServer();

    // GameSpy browsing: "SGameCmd" 65, 63, 74 and 77 to the game server.
    void StartServerBrowsingGS();
    void StopServerBrowsingGS();
    void StopFindServers() {}
    void SetServerFilter(const YStr& p_ksrServerFilter);
    void SetServerSortKey(const YStr& p_ksrSortKey, int32_t p_iSortKeyType);
    bool SetServerValueGS(const YStr& p_ksrValueName, const YStr& p_ksrValue, bool p_bForceUpdate);
    // "SConnect" 10 with the address, then the login again.
    void JoinToGameServerGS(const YStr& p_ksrAddress);
    void UpdateServerList(const std::vector<YStr>& p_kvsInclude) { m_rxHost.SetServerList(p_kvsInclude); }
    // "SGameCmd" 81 with the position and player -1.
    void SendMapPing(const Vec3& p_kvMapPingPos);

    // The browsed servers, 17 texts each.
    void SetServerTable(std::vector<YStr> p_vsTable) { m_vsServerTable = std::move(p_vsTable); }
    int32_t GetOpenServerCountGS() const;
    YStr GetInfoAboutServerGS(int32_t p_iIdx, int32_t p_iColumn) const;

    void SetInternetGame(bool p_bValue) { m_bInternet = p_bValue; }
    bool IsInternetGame() const { return m_bInternet; }
    void SetGameSpyGame(bool p_bValue) { m_bGameSpy = p_bValue; }
    bool IsGameSpyGame() const { return m_bGameSpy; }
    void SetWaitingForShutOfServer(bool p_bValue) { m_bWaitingForShut = p_bValue; }
    bool IsWaitingForShutOfServer() const { return m_bWaitingForShut; }
    bool IsClientWithHost() const { return m_bClientWithHost; }
    void SetHostServerStarting(bool p_bValue) { m_bHostServerStarting = p_bValue; }
    bool IsHostServerStarting() const { return m_bHostServerStarting; }
    void SetRequestStartHostServer(bool p_bValue) { m_bRequestStartHostServer = p_bValue; }
    bool RequestStartHostServer() const { return m_bRequestStartHostServer; }

private:
    static inline CGameRequests* ms_pxCurrent = nullptr;

    void SendBrowseCmd(const CEvtPointer& p_krMsg, const char* p_pkName);

    IGameRequestHost& m_rxHost;
    bool m_bInternet = false;
    bool m_bGameSpy = false;
    bool m_bWaitingForShut = false;
    bool m_bClientWithHost = false;
    bool m_bHostServerStarting = false;
    bool m_bRequestStartHostServer = false;
    std::vector<YStr> m_vsServerTable;
};

// The chat procedure of the current mode (CGameWrap's SetProcRefOnChatMsg);
// null stores an empty one. False, with a log line, without a mode.
bool SetChatProcOfCurrentMode(const CProcRef* p_pkProc);

// The browsed servers, 17 texts per server.
int32_t GetOpenServerCount(const std::vector<YStr>& p_krTable);
// Columns other than 1..16 read column 0; an index outside the table gives
// the empty text.
YStr GetServerInfo(const std::vector<YStr>& p_krTable, int32_t p_iIndex, int32_t p_iColumn);
// "%.2f byte/sec"; a zero-second period counts as no rate at all.
YStr FormatMsgRate(uint64_t p_iBytes, int64_t p_iSeconds);

}  // namespace cln
