// Game-server requests: the lines sent to the local data server, refused
// hosts and ports, the waits for a server's shutdown and the server table.
#include "clnApp/clnClientWrap.h"
#include "clnApp/clnGameRequests.h"
#include "testing/tlLogCapture.h"
#include "zem/zemCmdLayout.h"
#include "zsl/zslInstProcRef.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Stands in for the connection and keeps two records: launch lines in m_asLines and the remaining
// actions, in the order they happen, in m_asCalls. A test can so check that a refused request left
// both empty.
class CRequestTestHost : public cln::IGameRequestHost
{
public:
    void SendLaunchRequest(const YStr& p_krLine) override { m_asLines.emplace_back(p_krLine.c_str()); }
    void SendShutProxy() override { m_asCalls.emplace_back("shut proxy"); }
    void LeaveServer() override { m_asCalls.emplace_back("leave"); }
    void ClearConnectFlags() override { m_asCalls.emplace_back("clear flags"); }
    void OnProcessBegin(int32_t p_iProcess) override { m_asCalls.push_back("process " + std::to_string(p_iProcess)); }
    YStr GetLocalAddress() override { return YStr("10.1.2.3"); }
    bool IsServerRunning() override { return m_bMutex; }
    // Counts the waits without spending time. Each must be 100 ms, so the 30 waits expected below
    // stand for three seconds.
    void Sleep(int32_t p_iMs) override
    {
        ++m_iSleeps;
        EXPECT_EQ(p_iMs, 100);
    }

    void SendToServer(const CEvtPointer& p_krMsg) override
    {
        // Messages are recorded as channel tag and command number, such as "SGameCmd 65"; their
        // contents are not kept here.
        m_asCalls.push_back(std::string(p_krMsg->GetClass().ChannelTagToYStr().c_str()) + " " +
                            std::to_string(ZEM::GetCmdNumber(*p_krMsg)));
    }
    void ResendLogin() override { m_asCalls.emplace_back("login"); }
    void SetGameSpyValue(const YStr& p_krName, const YStr& p_krValue, bool p_bForce) override
    {
        // A trailing "!" marks a forced value: MapName set to Isle with force becomes "gs
        // MapName=Isle!".
        m_asCalls.push_back(std::string("gs ") + p_krName.c_str() + "=" + p_krValue.c_str() + (p_bForce ? "!" : ""));
    }
    void SetServerList(const std::vector<YStr>& p_kvsAddresses) override
    {
        m_asCalls.push_back("list " + std::to_string(p_kvsAddresses.size()));
    }

    // The answer of IsServerRunning. It changes only when a test sets it, so a wait started while
    // it is true runs to its full count.
    bool m_bMutex = false;
    int32_t m_iSleeps = 0;
    std::vector<std::string> m_asLines;
    std::vector<std::string> m_asCalls;
};

TEST(GameRequestsTest, StartAndJoinSendTheirLinesAndRefusedOnesSendNothing)
{
    CRequestTestHost xHost;
    cln::CGameRequests xRequests(xHost);
    EXPECT_TRUE(xRequests.StartNetworkServer(2000));
    EXPECT_TRUE(xRequests.IsClientWithHost());
    EXPECT_TRUE(xRequests.JoinToServer(YStr("game.example"), 2301));
    // Joining another server ends the state that starting one's own had set.
    EXPECT_FALSE(xRequests.IsClientWithHost());
    EXPECT_EQ(xHost.m_asLines, (std::vector<std::string>{"10.1.2.3:2000 ", "game.example:2301 -proxy -direct"}));
    // Neither list is cleared between the two requests, so this is the sum of both.
    EXPECT_EQ(xHost.m_asCalls, (std::vector<std::string>{"process 2", "clear flags"}));

    xHost.m_asLines.clear();
    xHost.m_asCalls.clear();
    // Three refusals: a host that starts with a dash, a port above 65535 and a negative port. The
    // lists were cleared first, so the empty checks cover these calls alone.
    EXPECT_FALSE(xRequests.JoinToServer(YStr("-x"), 2301));
    EXPECT_FALSE(xRequests.JoinToServer(YStr("host"), 70000));
    EXPECT_FALSE(xRequests.StartNetworkServer(-1));
    EXPECT_TRUE(xHost.m_asLines.empty());
    EXPECT_TRUE(xHost.m_asCalls.empty());
}

TEST(GameRequestsTest, ProxyWaitsForARunningServerAndSendsNothingWhileItStays)
{
    CRequestTestHost xHost;
    cln::CGameRequests xRequests(xHost);
    xRequests.SetInternetGame(true);
    xHost.m_bMutex = true;
    // The wait needs both this flag and a running server. With both present StartProxyServer uses
    // up its 30 sleeps, returns false and sends no line.
    xRequests.SetWaitingForShutOfServer(true);
    EXPECT_FALSE(xRequests.StartProxyServer());
    EXPECT_EQ(xHost.m_iSleeps, 30);
    EXPECT_TRUE(xHost.m_asLines.empty());
    xHost.m_bMutex = false;
    // Nothing else was changed after the failed attempt, so a refused start can simply be repeated
    // once the server is gone.
    EXPECT_TRUE(xRequests.StartProxyServer());
    ASSERT_EQ(xHost.m_asLines.size(), 1u);
    // Only the options are compared; what precedes them in the line is left open.
    EXPECT_NE(xHost.m_asLines[0].find(" -proxy -internet"), std::string::npos);
}

TEST(GameRequestsTest, WaitForServerShutReturnsAtOnceWithoutTheFlagAndFalseAfterThirtyWaits)
{
    CRequestTestHost xHost;
    cln::CGameRequests xRequests(xHost);
    xHost.m_bMutex = true;
    // The server is running, but nobody asked to wait for its shutdown, so the answer is true
    // without a single sleep.
    EXPECT_TRUE(xRequests.WaitForServerShut());
    EXPECT_EQ(xHost.m_iSleeps, 0);
    xRequests.SetWaitingForShutOfServer(true);
    // The false result reports only that the server was still running after the waits; the host
    // has been told to leave all the same.
    EXPECT_FALSE(xRequests.ShutHostServer());
    EXPECT_EQ(xHost.m_iSleeps, 30);
    EXPECT_EQ(xHost.m_asCalls, (std::vector<std::string>{"leave"}));
    xHost.m_bMutex = false;
    EXPECT_TRUE(xRequests.WaitForServerShut());

    xHost.m_asCalls.clear();
    xRequests.ShutProxyServer();
    // The proxy is told to shut before the server is left, and this order is part of the check.
    EXPECT_EQ(xHost.m_asCalls, (std::vector<std::string>{"shut proxy", "leave"}));
}

TEST(GameRequestsTest, ServerTableReadsColumnZeroForBadColumnsAndNothingPastTheEnd)
{
    std::vector<YStr> axTable;
    // With 17 columns this makes 39 cells, c0 to c38: two whole rows and five cells of a third.
    // Each cell names its own index, so a wrong offset shows up in the result.
    for (int32_t i = 0; i < 2 * cln::kiServerTableColumns + 5; ++i) {
        axTable.push_back(YStr::Create("c%d", i));
    }
    EXPECT_EQ(cln::GetOpenServerCount(axTable), 2);
    struct CCase
    {
        int32_t m_iIndex;
        int32_t m_iColumn;
        const char* m_pkExpected;
    };
    // A cell is found at row * 17 + column, so row 1, column 16 is c33. Columns 17 and -3 are out
    // of range and fall back to column 0 of the same row. Row 2 gives an empty string although c34
    // exists, because that row is not complete.
    const CCase kaxCases[] = {{0, 0, "c0"},   {0, 17, "c0"}, {1, 1, "c18"}, {1, 16, "c33"},
                              {1, -3, "c17"}, {2, 0, ""},    {-1, 0, ""},   {1000000, 1, ""}};
    for (const CCase& krxCase : kaxCases) {
        EXPECT_STREQ(cln::GetServerInfo(axTable, krxCase.m_iIndex, krxCase.m_iColumn).c_str(), krxCase.m_pkExpected)
            << krxCase.m_iIndex << "," << krxCase.m_iColumn;
    }
}

TEST(GameRequestsTest, BrowsingJoinAndPingGoToTheGameServerInTheirOrder)
{
    CRequestTestHost xHost;
    cln::CGameRequests xRequests(xHost);
    xRequests.StartServerBrowsingGS();
    xRequests.SetServerFilter(YStr("gamemode!='closedplaying'"));
    xRequests.SetServerSortKey(YStr("mapname"), 1);
    // Adds no entry of its own: the single "SGameCmd 63" below belongs to StopServerBrowsingGS.
    xRequests.StopFindServers();
    xRequests.StopServerBrowsingGS();
    EXPECT_TRUE(xRequests.SetServerValueGS(YStr("MapName"), YStr("Isle"), true));
    xRequests.UpdateServerList({YStr("1.2.3.4"), YStr("5.6.7.8")});
    xRequests.JoinToGameServerGS(YStr("1.2.3.4:2301"));
    xRequests.SendMapPing(Vec3(1.0f, 2.0f, 3.0f));
    // The join appears as two entries, "SConnect 10" and then "login"; the address has to be sent
    // before the login is repeated.
    EXPECT_EQ(xHost.m_asCalls,
              (std::vector<std::string>{"SGameCmd 65", "SGameCmd 74", "SGameCmd 77", "SGameCmd 63", "gs MapName=Isle!",
                                        "list 2", "SConnect 10", "login", "SGameCmd 81"}));
    EXPECT_TRUE(xHost.m_asLines.empty());
}

TEST(GameRequestsTest, FlagsAndTheTableOfBrowsedServers)
{
    CRequestTestHost xHost;
    cln::CGameRequests xRequests(xHost);
    EXPECT_FALSE(xRequests.IsHostServerStarting() || xRequests.RequestStartHostServer());
    xRequests.SetHostServerStarting(true);
    xRequests.SetRequestStartHostServer(true);
    EXPECT_TRUE(xRequests.IsHostServerStarting() && xRequests.RequestStartHostServer());

    EXPECT_EQ(xRequests.GetOpenServerCountGS(), 0);
    EXPECT_TRUE(xRequests.GetInfoAboutServerGS(0, 0).IsEmpty());
    // 20 cells make one whole row and three cells of a second.
    std::vector<YStr> axTable(static_cast<size_t>(cln::kiServerTableColumns) + 3, YStr("x"));
    axTable[1] = YStr("Isle");
    xRequests.SetServerTable(axTable);
    EXPECT_EQ(xRequests.GetOpenServerCountGS(), 1);  // a partial row counts for nothing
    EXPECT_STREQ(xRequests.GetInfoAboutServerGS(0, 1).c_str(), "Isle");
    // Cell 18 holds "x", but it belongs to the partial row and so cannot be read.
    EXPECT_TRUE(xRequests.GetInfoAboutServerGS(1, 1).IsEmpty());
}

// Supplies just Init and Shutdown so that a mode can be created; the chat procedure is kept by
// CClient itself.
class CChatTestMode : public CClient
{
public:
    bool Init() override { return true; }
    void Shutdown() override {}
};

TEST(GameRequestsTest, ChatProcedureIsStoredInTheCurrentModeAndClearedByNull)
{
    tltest::CLogCapture xLog;
    CProcRef xProc;
    xProc.m_iMethod = 4;
    // Without a current mode there is nowhere to store the procedure, so the call fails and logs
    // it.
    EXPECT_FALSE(cln::SetChatProcOfCurrentMode(&xProc));
    EXPECT_TRUE(xLog.Has("SetProcRefOnChatMsg: no current mode"));

    CChatTestMode xMode;
    cln::CClientWrap::SetCurrentClient(&xMode);
    EXPECT_TRUE(cln::SetChatProcOfCurrentMode(&xProc));
    EXPECT_EQ(xMode.GetChatProc().m_iMethod, 4);
    EXPECT_TRUE(cln::SetChatProcOfCurrentMode(nullptr));
    // Null does not leave the old procedure in place: the method index goes from 4 to -1.
    EXPECT_EQ(xMode.GetChatProc().m_iMethod, -1);
    // The mode lives on this test's stack and must be withdrawn before it is destroyed, or later
    // code would find a dangling current mode.
    cln::CClientWrap::SetCurrentClient(nullptr);
}

TEST(GameRequestsTest, MessageRateOfAZeroSecondPeriodIsZero)
{
    // A period of zero seconds is answered with zero instead of being divided by; 1000 bytes over
    // 4 seconds give 250.00.
    EXPECT_STREQ(cln::FormatMsgRate(1000, 0).c_str(), "0.00 byte/sec");
    EXPECT_STREQ(cln::FormatMsgRate(1000, 4).c_str(), "250.00 byte/sec");
}

}  // namespace
