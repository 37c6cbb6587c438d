/*
 * Carries out the script requests to start, join and shut servers and to browse for them. The
 * start and join calls first build a request line, and only a line that was accepted goes to the
 * host and changes the state. Browse commands are built as messages and share one sending step.
 * The server table is a flat list of texts, which the free functions at the end read as rows of
 * kiServerTableColumns.
 */
#include "clnApp/clnGameRequests.h"

#include "clnApp/clnClientWrap.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdGame.h"
#include "zem/zemCmdLaunch.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemCmdSConnect.h"
#include "zem/zemCmdTable.h"
#include "zsl/zslInstProcRef.h"
#include "zem/zemLog.h"
#include "yem/yLog.h"

namespace cln {

bool CGameRequests::StartNetworkServer(int32_t p_iPort)
{
    YStr sLine;
    if (!ZEM::MakeNetworkServerRequest(sLine, m_rxHost.GetLocalAddress(), p_iPort, m_bInternet, m_bGameSpy)) {
        ZEM::LogPrint(kpkGameWrapChannel, kiLogWarn, "StartNetworkServer: port %d refused, nothing sent", p_iPort);
        return false;
    }
    // Reported only once the line is accepted, so a refused port starts no process notice, and
    // before the launch request goes out.
    m_rxHost.OnProcessBegin(2);
    m_rxHost.SendLaunchRequest(sLine);
    // Changed only after the request went out. Joining a server and starting a proxy set it back
    // to false.
    m_bClientWithHost = true;
    return true;
}

bool CGameRequests::JoinToServer(const YStr& p_krAddress, int32_t p_iPort)
{
    YStr sLine;
    if (!ZEM::MakeJoinServerRequest(sLine, p_krAddress, p_iPort)) {
        ZEM::LogPrint(kpkGameWrapChannel, kiLogWarn, "JoinToServer: address or port refused, nothing sent");
        return false;
    }
    m_rxHost.SendLaunchRequest(sLine);
    m_bClientWithHost = false;
    // Clears the result of an earlier connection, so that it is not read as the answer to this
    // join.
    m_rxHost.ClearConnectFlags();
    return true;
}

bool CGameRequests::StartProxyServer()
{
    if (m_rxHost.IsServerRunning()) {
        const bool bShut = WaitForServerShut();
        ZEM::LogPrint(kpkGameWrapChannel, kiLogInfo,
                      "GameWrap::IsServerExeRunning true and WaitForServerShut returned: %d", bShut ? 1 : 0);
        // The server is asked again because the wait result alone does not settle it:
        // WaitForServerShut returns true at once when no shutdown is awaited, even while a server
        // runs.
        if (m_rxHost.IsServerRunning()) {
            return false;
        }
    }
    YStr sLine;
    if (!ZEM::MakeProxyServerRequest(sLine, ZEM::kiProxyServerPort, m_bInternet, m_bGameSpy)) {
        ZEM::LogPrint(kpkGameWrapChannel, kiLogWarn, "StartProxyServer: request refused, nothing sent");
        return false;
    }
    m_rxHost.SendLaunchRequest(sLine);
    m_bClientWithHost = false;
    return true;
}

bool CGameRequests::WaitForServerShut()
{
    // With no shutdown awaited there is nothing to wait for, which counts as success.
    if (!m_bWaitingForShut) {
        return true;
    }
    int32_t iWaits = 0;
    // Blocks the caller for at most kiServerShutWaits sleeps of kiServerShutWaitMs each.
    while (m_rxHost.IsServerRunning() && iWaits < kiServerShutWaits) {
        m_rxHost.Sleep(kiServerShutWaitMs);
        ++iWaits;
        // Tested after each sleep, because the flag may be cleared meanwhile; the wait then ends
        // early.
        if (!m_bWaitingForShut) {
            break;
        }
    }
    // The answer comes from the number of sleeps, not from the server. Using up all of them gives
    // false, even if the server stopped during the last one.
    return iWaits != kiServerShutWaits;
}

bool CGameRequests::ShutHostServer()
{
    m_rxHost.LeaveServer();
    return WaitForServerShut();
}

void CGameRequests::ShutProxyServer()
{
    // The shut command goes out before the server is left, while there is still a connection to
    // carry it.
    m_rxHost.SendShutProxy();
    m_rxHost.LeaveServer();
    // This loop does not look at m_bWaitingForShut, so it waits even when no shutdown is marked.
    // Running out of tries is not reported.
    for (int32_t i = 0; i < kiServerShutWaits && m_rxHost.IsServerRunning(); ++i) {
        m_rxHost.Sleep(kiServerShutWaitMs);
    }
}

void CGameRequests::SendBrowseCmd(const CEvtPointer& p_krMsg, const char* p_pkName)
{
    // An empty message means that building it failed. The callers therefore ignore the builders'
    // results and leave the test to this method.
    if (!p_krMsg) {
        ZEM::LogPrint(kpkGameWrapChannel, kiLogWarn, "%s: command not built, nothing sent", p_pkName);
        return;
    }
    m_rxHost.SendToServer(p_krMsg);
}

void CGameRequests::StartServerBrowsingGS()
{
    CEvtPointer xMsg;
    ZEM::BuildCmdNoArgs(xMsg, ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SGameCmd), ZEM::kiSGameStartServerBrowsing);
    SendBrowseCmd(xMsg, "StartServerBrowsingGS");
}

void CGameRequests::StopServerBrowsingGS()
{
    CEvtPointer xMsg;
    ZEM::BuildCmdNoArgs(xMsg, ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SGameCmd), ZEM::kiSGameStopServerBrowsing);
    SendBrowseCmd(xMsg, "StopServerBrowsingGS");
}

void CGameRequests::SetServerFilter(const YStr& p_ksrServerFilter)
{
    CEvtPointer xMsg;
    ZEM::BuildSGameCmd74(xMsg, p_ksrServerFilter);
    SendBrowseCmd(xMsg, "SetServerFilter");
}

void CGameRequests::SetServerSortKey(const YStr& p_ksrSortKey, int32_t p_iSortKeyType)
{
    CEvtPointer xMsg;
    ZEM::BuildSGameCmd77(xMsg, p_ksrSortKey, p_iSortKeyType);
    SendBrowseCmd(xMsg, "SetServerSortKey");
}

bool CGameRequests::SetServerValueGS(const YStr& p_ksrValueName, const YStr& p_ksrValue, bool p_bForceUpdate)
{
    m_rxHost.SetGameSpyValue(p_ksrValueName, p_ksrValue, p_bForceUpdate);
    // True does not mean that the value was reported: the host call gives no result back.
    return true;
}

void CGameRequests::JoinToGameServerGS(const YStr& p_ksrAddress)
{
    CEvtPointer xMsg;
    ZEM::BuildSConnect10(xMsg, p_ksrAddress);
    SendBrowseCmd(xMsg, "JoinToGameServerGS");
    m_rxHost.ResendLogin();
}

void CGameRequests::SendMapPing(const Vec3& p_kvMapPingPos)
{
    CEvtPointer xMsg;
    ZEM::BuildSGameCmd81(xMsg, -1, p_kvMapPingPos);
    SendBrowseCmd(xMsg, "SendMapPing");
}

int32_t CGameRequests::GetOpenServerCountGS() const
{
    return GetOpenServerCount(m_vsServerTable);
}

YStr CGameRequests::GetInfoAboutServerGS(int32_t p_iIdx, int32_t p_iColumn) const
{
    return GetServerInfo(m_vsServerTable, p_iIdx, p_iColumn);
}

// The procedure is assigned to the mode that is current now, so a later mode needs its own call. A
// null procedure clears the one that was set.
bool SetChatProcOfCurrentMode(const CProcRef* p_pkProc)
{
    CClient* pxMode = CClientWrap::GetCurrentClient();
    if (pxMode == nullptr) {
        ZEM::LogPrint(kpkGameWrapChannel, kiLogWarn, "SetProcRefOnChatMsg: no current mode");
        return false;
    }
    if (p_pkProc != nullptr) {
        pxMode->GetChatProc() = *p_pkProc;
    } else {
        pxMode->GetChatProc().Clear();
    }
    return true;
}

int32_t GetOpenServerCount(const std::vector<YStr>& p_krTable)
{
    // The division drops an incomplete last row, so each counted row has all its columns.
    return static_cast<int32_t>(p_krTable.size() / kiServerTableColumns);
}

YStr GetServerInfo(const std::vector<YStr>& p_krTable, int32_t p_iIndex, int32_t p_iColumn)
{
    if (p_iIndex < 0 || p_iIndex >= GetOpenServerCount(p_krTable)) {
        return YStr();
    }
    // A column outside the table falls back to column 0, while a bad row gives an empty text
    // above.
    const int32_t iColumn = p_iColumn >= 1 && p_iColumn < kiServerTableColumns ? p_iColumn : 0;
    // Row 2, column 1 is found at 2 * kiServerTableColumns + 1.
    return p_krTable[static_cast<size_t>(p_iIndex) * kiServerTableColumns + static_cast<size_t>(iColumn)];
}

YStr FormatMsgRate(uint64_t p_iBytes, int64_t p_iSeconds)
{
    // A time of zero or less gives a rate of 0 instead of a division by zero. For example, 1500
    // bytes in 4 seconds give "375.00 byte/sec".
    const double fRate = p_iSeconds > 0 ? static_cast<double>(p_iBytes) / static_cast<double>(p_iSeconds) : 0.0;
    YStr sText;
    sText.Format("%.2f byte/sec", fRate);
    return sText;
}

}  // namespace cln
