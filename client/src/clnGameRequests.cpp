/*
 * Turns requests to start, join or stop a server into launch lines for the host, and polls the
 * host while a running server ends. The ZEM builders check the input as they make the line, so a
 * refusal sends nothing and leaves m_bClientWithHost as it was. The free functions read a server
 * table stored row after row in one flat vector, and format a transfer rate.
 */
#include "clnGameRequests.h"

#include "zem/zemCmdLaunch.h"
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
    // Raised only once the line is accepted, so a refused port starts no process event.
    m_rxHost.OnProcessBegin(2);
    m_rxHost.SendLaunchRequest(sLine);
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
    // Flags left from an earlier connection would otherwise still read as set after this request.
    m_rxHost.ClearConnectFlags();
    return true;
}

bool CGameRequests::StartProxyServer()
{
    if (m_rxHost.IsServerRunning()) {
        const bool bShut = WaitForServerShut();
        ZEM::LogPrint(kpkGameWrapChannel, kiLogInfo,
                      "GameWrap::IsServerExeRunning true and WaitForServerShut returned: %d", bShut ? 1 : 0);
        // Asked again because WaitForServerShut also returns true at once when m_bWaitingForShut
        // is false, even with the server still running.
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
    if (!m_bWaitingForShut) {
        return true;
    }
    int32_t iWaits = 0;
    while (m_rxHost.IsServerRunning() && iWaits < kiServerShutWaits) {
        m_rxHost.Sleep(kiServerShutWaitMs);
        ++iWaits;
        // Read again after each sleep, so clearing the flag ends the wait early.
        if (!m_bWaitingForShut) {
            break;
        }
    }
    return iWaits != kiServerShutWaits;
}

bool CGameRequests::ShutHostServer()
{
    m_rxHost.LeaveServer();
    return WaitForServerShut();
}

void CGameRequests::ShutProxyServer()
{
    m_rxHost.SendShutProxy();
    m_rxHost.LeaveServer();
    // Polls by itself because WaitForServerShut would not wait at all with m_bWaitingForShut
    // false.
    for (int32_t i = 0; i < kiServerShutWaits && m_rxHost.IsServerRunning(); ++i) {
        m_rxHost.Sleep(kiServerShutWaitMs);
    }
}

int32_t GetOpenServerCount(const std::vector<YStr>& p_krTable)
{
    return static_cast<int32_t>(p_krTable.size() / kiServerTableColumns);
}

YStr GetServerInfo(const std::vector<YStr>& p_krTable, int32_t p_iIndex, int32_t p_iColumn)
{
    if (p_iIndex < 0 || p_iIndex >= GetOpenServerCount(p_krTable)) {
        return YStr();
    }
    // A column out of range falls back to column 0, whereas a row out of range gives an empty
    // string.
    const int32_t iColumn = p_iColumn >= 1 && p_iColumn < kiServerTableColumns ? p_iColumn : 0;
    return p_krTable[static_cast<size_t>(p_iIndex) * kiServerTableColumns + static_cast<size_t>(iColumn)];
}

YStr FormatMsgRate(uint64_t p_iBytes, int64_t p_iSeconds)
{
    // 1000 bytes in 8 seconds give "125.00 byte/sec"; a zero or negative time gives 0.00 instead
    // of a division by zero.
    const double fRate = p_iSeconds > 0 ? static_cast<double>(p_iBytes) / static_cast<double>(p_iSeconds) : 0.0;
    YStr sText;
    sText.Format("%.2f byte/sec", fRate);
    return sText;
}

}  // namespace cln
