// Game-server requests through the connection manager, with the test peer
// as the local data server and as the game server.
#include "ClnConTestSupport.h"
#include "clnApp/clnGameRequestLink.h"
#include "net/vornAcceptMgr.h"
#include "zem/zemCmdGame.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemCmdSConnect.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace clntest;

namespace {

constexpr const char* kpkLinkLocal = "127.0.0.1:1111";
constexpr const char* kpkLinkServer = "10.0.0.5:4000";

// Replaces only the answers that would depend on the machine: a fixed address, no running server
// and a Sleep that returns at once. Sending is left to the real CGameRequestLink, so the tests see
// what goes over the connection.
class CLinkTestHost : public CGameRequestLink
{
public:
    using CGameRequestLink::CGameRequestLink;
    YStr GetLocalAddress() override { return YStr("192.168.0.9"); }
    bool IsServerRunning() override { return false; }
    void Sleep(int32_t) override {}
};

// A GameSpy transport that records the server values it is given.
class CReportTransport : public CAcceptMgr
{
public:
    // The list is held by reference, so it must outlive the connection manager that uses this
    // transport.
    CReportTransport(CConMgr& p_rxMgr, std::vector<std::string>& p_rvsApplied)
        : CAcceptMgr(p_rxMgr), m_rvsApplied(p_rvsApplied)
    {
    }
    CConnection* CreateConnection(const char*) override { return nullptr; }
    const char* GetName() const override { return "GS"; }
    bool StartAccept(const char*) override { return false; }
    void StopAccept() override {}
    bool IsAccepting() const override { return false; }
    void Poll() override {}
    // Records "key=value", with " notify" appended when the flag is set, so a single string
    // comparison checks all three arguments.
    bool ApplyServerInfo(const char* p_pkKey, const char* p_pkValue, bool p_bNotify) override
    {
        m_rvsApplied.push_back(std::string(p_pkKey) + "=" + p_pkValue + (p_bNotify ? " notify" : ""));
        return true;
    }

private:
    std::vector<std::string>& m_rvsApplied;
};

class GameRequestLinkTest : public testing::Test
{
protected:
    // The order matters: the peer has to listen before Connect can reach it, and the link and the
    // requests are built on a connected manager. If Connect fails, the assertion ends the setup
    // and the test body does not run.
    void SetUp() override
    {
        m_pxLocal = &m_xNet.Listen(kpkLinkLocal);
        m_pxMgr = std::make_unique<CClientConMgr>(m_xNet.MakeEnv());
        ASSERT_TRUE(m_pxMgr->Connect(&m_xHost, -1, YStr(kpkLinkLocal)));
        m_pxLink = std::make_unique<CLinkTestHost>(*m_pxMgr, m_xHost);
        m_pxRequests = std::make_unique<cln::CGameRequests>(*m_pxLink);
        // Takes off the peer what connecting has already delivered, so that later reads start with
        // the requests of the test.
        m_pxLocal->Receive();
    }
    // The request lines the local data server received.
    std::vector<std::string> ReceivedLines()
    {
        // Without this pump the lines just requested could still be waiting in the manager when
        // the peer is read.
        m_pxMgr->Pump();
        std::vector<std::string> asLines;
        for (const Record& krxRecord : m_pxLocal->Receive()) {
            // Records of other tags or commands are passed over, so a test can compare the result
            // with exactly the lines it caused.
            if (krxRecord.m_sTag == "LLaunch" && krxRecord.m_iCommand == 0 && !krxRecord.m_viPayload.empty()) {
                const size_t iLength = krxRecord.m_viPayload[0];
                EXPECT_GE(krxRecord.m_viPayload.size(), iLength + 1);
                asLines.emplace_back(krxRecord.m_viPayload.begin() + 1, krxRecord.m_viPayload.begin() + 1 + iLength);
            }
        }
        return asLines;
    }

    // Members are destroyed from the last to the first: the requests go before the link they refer
    // to, the link before the manager, and the manager before the host and the net. Keep this
    // order when adding members.
    LogCapture m_xLog;
    FakeNet m_xNet;
    FakeHost m_xHost;
    FakePeer* m_pxLocal = nullptr;
    std::unique_ptr<CClientConMgr> m_pxMgr;
    std::unique_ptr<CLinkTestHost> m_pxLink;
    std::unique_ptr<cln::CGameRequests> m_pxRequests;
};

TEST_F(GameRequestLinkTest, LinesReachTheLocalDataServerAndRefusedRequestsSendNothing)
{
    EXPECT_TRUE(m_pxRequests->StartNetworkServer(2000));
    // The line is the local address, the port and a trailing space; the space is part of the
    // expected text.
    EXPECT_EQ(ReceivedLines(), std::vector<std::string>{"192.168.0.9:2000 "});
    // Both flags are raised by hand, so finding them down after the join proves that JoinToServer
    // cleared them.
    m_pxMgr->SetConnectSuccessful(true);
    m_pxMgr->SetConnectFailure(true);
    EXPECT_TRUE(m_pxRequests->JoinToServer(YStr("host.example"), 2301));
    EXPECT_EQ(ReceivedLines(), std::vector<std::string>{"host.example:2301 -proxy -direct"});
    EXPECT_FALSE(m_pxMgr->IsConnectSuccessful());
    EXPECT_FALSE(m_pxMgr->IsConnectFailure());

    // A host that starts with a dash and a port above 65535 are each refused before a line goes
    // out.
    EXPECT_FALSE(m_pxRequests->JoinToServer(YStr("-x"), 2301));
    EXPECT_FALSE(m_pxRequests->JoinToServer(YStr("host.example"), 70000));
    EXPECT_TRUE(ReceivedLines().empty());
}

TEST_F(GameRequestLinkTest, ShutProxyServerSendsSConnect9ToTheGameServer)
{
    FakePeer& rxServer = m_xNet.Listen(kpkLinkServer);
    ASSERT_TRUE(m_pxMgr->OpenServerLink(YStr(kpkLinkServer)));
    m_pxMgr->Pump();
    // Empties the peer's queue of what opening the link sent, before the request under test is
    // made.
    rxServer.Receive();
    m_pxRequests->ShutProxyServer();
    m_pxMgr->Pump();
    rxServer.Receive();
    // The count is of one command only, so other records sent along with it do not disturb the
    // check.
    EXPECT_EQ(rxServer.CountOf("SConnect", 9), 1);
}

// The browsing commands as the game server reads them, and the join that
// sends the address and then logs in again.
TEST_F(GameRequestLinkTest, BrowsingJoinAndPingReachTheGameServerWhole)
{
    FakePeer& rxServer = m_xNet.Listen(kpkLinkServer);
    ASSERT_TRUE(m_pxMgr->OpenServerLink(YStr(kpkLinkServer)));
    m_pxMgr->Pump();
    // The order check at the end compares the full list of records, so those from opening the link
    // must be gone first.
    rxServer.Receive();
    m_pxRequests->StartServerBrowsingGS();
    m_pxRequests->SetServerFilter(YStr("numplayers>0"));
    m_pxRequests->SetServerSortKey(YStr("mapname"), 2);
    m_pxRequests->StopServerBrowsingGS();
    m_pxRequests->SendMapPing(Vec3(1.5f, 0.0f, -2.0f));
    m_pxRequests->JoinToGameServerGS(YStr("1.2.3.4:2301"));
    m_pxMgr->Pump();
    std::vector<std::string> asOrder;
    for (const Record& krxRecord : rxServer.Receive()) {
        asOrder.push_back(krxRecord.m_sTag + " " + std::to_string(krxRecord.m_iCommand));
        // Rebuilds a message from the raw record so that the real readers can decode it. The first
        // 12 bytes of the record are not message data, so they are skipped at the start and taken
        // off the length.
        CEvtPointer xMsg(AllocMessageData(CEvtClass(krxRecord.m_sTag.c_str()), krxRecord.m_viWhole.data() + 12,
                                          static_cast<uint32_t>(krxRecord.m_viWhole.size() - 12), 0));
        YStr sText;
        int32_t iValue = 0;
        Vec3 vPos;
        // The commands without a branch here (65, 63 and SConnect 1) are checked by their place in
        // the order only.
        if (krxRecord.m_sTag == "SGameCmd" && krxRecord.m_iCommand == 74) {
            EXPECT_TRUE(ZEM::ReadSGameCmd74(*xMsg, sText) && sText == "numplayers>0");
        } else if (krxRecord.m_sTag == "SGameCmd" && krxRecord.m_iCommand == 77) {
            EXPECT_TRUE(ZEM::ReadSGameCmd77(*xMsg, sText, iValue) && sText == "mapname" && iValue == 2);
        } else if (krxRecord.m_sTag == "SGameCmd" && krxRecord.m_iCommand == 81) {
            // The ping arrives with -1 in its integer field, although the caller passes only a
            // position.
            EXPECT_TRUE(ZEM::ReadSGameCmd81(*xMsg, iValue, vPos) && iValue == -1 && vPos.x == 1.5f && vPos.z == -2.0f);
        } else if (krxRecord.m_sTag == "SConnect" && krxRecord.m_iCommand == 10) {
            EXPECT_TRUE(ZEM::ReadSConnect10(*xMsg, sText) && sText == "1.2.3.4:2301");
        }
    }
    // Seven records come from six calls, since JoinToGameServerGS alone accounts for the last two.
    // The ping was requested before the join and must also arrive before it.
    EXPECT_EQ(asOrder, (std::vector<std::string>{"SGameCmd 65", "SGameCmd 74", "SGameCmd 77", "SGameCmd 63",
                                                 "SGameCmd 81", "SConnect 10", "SConnect 1"}));
}

TEST_F(GameRequestLinkTest, ServerListReachesTheConnectionManagersStore)
{
    m_pxRequests->UpdateServerList({YStr("1.2.3.4"), YStr("5.6.7.8")});
    // The host gets two fields per server, and UpdateServerList fills both of them with the
    // address.
    EXPECT_EQ(m_xHost.m_vsServers, (std::vector<std::string>{"1.2.3.4|1.2.3.4", "5.6.7.8|5.6.7.8"}));
}

// Without a "GS" transport (the client's case) a value is dropped with a
// log line; with one, each value reaches it as given.
TEST(GameRequestLinkReport, ServerValuesReachTheGameSpyTransportOnlyWhenOneIsRegistered)
{
    LogCapture xLog;
    FakeNet xNet;
    FakeHost xHost;
    std::vector<std::string> vsApplied;
    CClientConEnv xEnv = xNet.MakeEnv();
    // The original factory is copied before the member is replaced; the new one passes every name
    // except "GS" on to it. The lambda holds this copy and vsApplied by reference, so both are
    // declared ahead of the manager and outlive it.
    const auto fnOther = xEnv.m_xNet.m_fnCreateTransport;
    xEnv.m_xNet.m_fnCreateTransport = [&](CConMgr& p_rxMgr, const char* p_pkName) -> CAcceptMgr* {
        return std::string(p_pkName) == "GS" ? new CReportTransport(p_rxMgr, vsApplied) : fnOther(p_rxMgr, p_pkName);
    };
    CClientConMgr xMgr(xEnv);
    CLinkTestHost xLink(xMgr, xHost);
    cln::CGameRequests xRequests(xLink);

    // Dropping the value is not a failure for the caller: the call still returns true, and only
    // the log tells the difference.
    EXPECT_TRUE(xRequests.SetServerValueGS(YStr("MapName"), YStr("Delta"), true));
    EXPECT_TRUE(vsApplied.empty());
    EXPECT_TRUE(xLog.Has("SetServerValueGS MapName: not reported"));

    // Registering the transport runs the replaced factory, which creates the recording one. The
    // earlier MapName value is not sent afterwards, as the final list shows.
    ASSERT_TRUE(xMgr.AddTransport("GS"));
    EXPECT_TRUE(xRequests.SetServerValueGS(YStr("NumPlayers"), YStr("3"), false));
    // An empty value is passed on like any other, giving "Password=" followed by the notify mark.
    EXPECT_TRUE(xRequests.SetServerValueGS(YStr("Password"), YStr(""), true));
    EXPECT_EQ(vsApplied, (std::vector<std::string>{"NumPlayers=3", "Password= notify"}));
}

}  // namespace
