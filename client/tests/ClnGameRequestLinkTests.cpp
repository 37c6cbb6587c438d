// Game-server requests through the connection manager, with the test peer
// as the local data server and as the game server.
#include "ClnConTestSupport.h"
#include "clnGameRequestLink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace clntest;

namespace {

constexpr const char* kpkLinkLocal = "127.0.0.1:1111";
constexpr const char* kpkLinkServer = "10.0.0.5:4000";

// Fills in what the link leaves to its host with fixed answers: one address, a server that is
// never running and a sleep that returns at once, so no request waits.
class CLinkTestHost : public CGameRequestLink
{
public:
    using CGameRequestLink::CGameRequestLink;
    YStr GetLocalAddress() override { return YStr("192.168.0.9"); }
    bool IsServerRunning() override { return false; }
    void Sleep(int32_t) override {}
};

class GameRequestLinkTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_pxLocal = &m_xNet.Listen(kpkLinkLocal);
        m_pxMgr = std::make_unique<CClientConMgr>(m_xNet.MakeEnv());
        // When this fails, SetUp returns early and gtest skips the test body, so the null link and
        // requests are not used.
        ASSERT_TRUE(m_pxMgr->Connect(&m_xHost, -1, YStr(kpkLinkLocal)));
        m_pxLink = std::make_unique<CLinkTestHost>(*m_pxMgr, m_xHost);
        m_pxRequests = std::make_unique<cln::CGameRequests>(*m_pxLink);
        // Takes out whatever connecting has sent, leaving only later records for ReceivedLines.
        m_pxLocal->Receive();
    }
    // The request lines the local data server received.
    std::vector<std::string> ReceivedLines()
    {
        m_pxMgr->Pump();
        std::vector<std::string> asLines;
        for (const Record& krxRecord : m_pxLocal->Receive()) {
            if (krxRecord.m_sTag == "LLaunch" && krxRecord.m_iCommand == 0 && !krxRecord.m_viPayload.empty()) {
                // The first payload element is the length and the text follows: 3, 'a', 'b', 'c'
                // gives "abc".
                const size_t iLength = krxRecord.m_viPayload[0];
                EXPECT_GE(krxRecord.m_viPayload.size(), iLength + 1);
                asLines.emplace_back(krxRecord.m_viPayload.begin() + 1, krxRecord.m_viPayload.begin() + 1 + iLength);
            }
        }
        return asLines;
    }

    LogCapture m_xLog;
    FakeNet m_xNet;
    FakeHost m_xHost;
    FakePeer* m_pxLocal = nullptr;
    // Declared after the net and the host, and before the link and requests that refer to it,
    // because members are destroyed in reverse order.
    std::unique_ptr<CClientConMgr> m_pxMgr;
    std::unique_ptr<CLinkTestHost> m_pxLink;
    std::unique_ptr<cln::CGameRequests> m_pxRequests;
};

TEST_F(GameRequestLinkTest, LinesReachTheLocalDataServerAndRefusedRequestsSendNothing)
{
    EXPECT_TRUE(m_pxRequests->StartNetworkServer(2000));
    EXPECT_EQ(ReceivedLines(), std::vector<std::string>{"192.168.0.9:2000 "});
    // Both flags are set by hand so that the checks after the join prove that it cleared them.
    m_pxMgr->SetConnectSuccessful(true);
    m_pxMgr->SetConnectFailure(true);
    EXPECT_TRUE(m_pxRequests->JoinToServer(YStr("host.example"), 2301));
    EXPECT_EQ(ReceivedLines(), std::vector<std::string>{"host.example:2301 -proxy -direct"});
    EXPECT_FALSE(m_pxMgr->IsConnectSuccessful());
    EXPECT_FALSE(m_pxMgr->IsConnectFailure());

    // A leading dash in the address and a port above 65535 are each refused, and the empty list
    // shows that neither left a line.
    EXPECT_FALSE(m_pxRequests->JoinToServer(YStr("-x"), 2301));
    EXPECT_FALSE(m_pxRequests->JoinToServer(YStr("host.example"), 70000));
    EXPECT_TRUE(ReceivedLines().empty());
}

TEST_F(GameRequestLinkTest, ShutProxyServerSendsSConnect9ToTheGameServer)
{
    FakePeer& rxServer = m_xNet.Listen(kpkLinkServer);
    // The shutdown command goes to the game server, not to the local data server, so this link has
    // to be open first.
    ASSERT_TRUE(m_pxMgr->OpenServerLink(YStr(kpkLinkServer)));
    m_pxMgr->Pump();
    rxServer.Receive();
    m_pxRequests->ShutProxyServer();
    m_pxMgr->Pump();
    rxServer.Receive();
    // The command is written as a plain 9, so a changed kiSConnectShutProxyServer fails here.
    EXPECT_EQ(rxServer.CountOf("SConnect", 9), 1);
}

}  // namespace
