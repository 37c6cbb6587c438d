// The connection manager against the test peer over loopback: the launcher
// start, the retries, the login, the stamped client id and peers that break
// the rules.
#include "../ClnConTestSupport.h"
#include "ClnPeerRigSupport.h"
#include "clnApp/clnClientConMgr.h"
#include "testing/win/tlFreePort.h"
#include "testing/tlTempDir.h"
#include "net/win/vornWinEnv.h"
#include "clnApp/win/clnClientConEnvWin.h"
#include "zem/zemCmdLaunch.h"
#include "zem/zemCmdLayout.h"

#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace clntest;

namespace {

namespace fs = std::filesystem;

const fs::path kxPeerDir = TL_TESTPEER_DIR;

// The payload of "LLaunch" 1 naming the address, in the peer's hex form.
std::string LaunchAddressHex(const std::string& p_krAddress)
{
    CEvtPointer xMsg;
    ZEM::BuildLLaunch1(xMsg, YStr(p_krAddress.c_str()));
    return PeerPayloadHex(xMsg);
}

// Passes LLaunch 1 on to the manager as the router will.
struct RoutingHost : FakeHost
{
    // The base class sees the message first, so the record includes the LLaunch 1 that opens the
    // link. The address is read only once tag and number match, and a message that can't be read
    // opens nothing.
    bool RouteMessage(CConnection& p_rxFrom, const CEvtPointer& p_krMsg) override
    {
        FakeHost::RouteMessage(p_rxFrom, p_krMsg);
        YStr sAddress;
        if (p_krMsg->HasTag(CEvtClass("LLaunch")) && ZEM::GetCmdNumber(*p_krMsg) == 1 &&
            ZEM::ReadLLaunch1(*p_krMsg, sAddress)) {
            m_pxMgr->OpenServerLink(sAddress);
        }
        return true;
    }
    // Not owned. ConnectClient sets it anew for each manager it makes.
    CClientConMgr* m_pxMgr = nullptr;
};

class ClientPeerTest : public testing::Test
{
protected:
    ClientPeerTest() : m_xTemp("tlconn")
    {
        fs::create_directories(m_xTemp / "client");
        fs::create_directories(m_xTemp / "bin");
        m_iLocalPort = tltest::FreeLoopbackPort();
        m_sLocal = "127.0.0.1:" + std::to_string(m_iLocalPort);
    }
    ~ClientPeerTest() override
    {
        // The manager goes first, since a peer may still be waiting for the client's side to end.
        // The peer then gets 10 seconds before it is killed, so a stuck script can't outlive the
        // test.
        m_pxMgr.reset();
        if (m_hPeer != nullptr) {
            if (WaitForSingleObject(m_hPeer, 10000) != WAIT_OBJECT_0) {
                TerminateProcess(m_hPeer, 3);
            }
            CloseHandle(m_hPeer);
        }
    }

    std::string PeerCommand(const std::vector<std::string>& p_krScript)
    {
        return WritePeerScript(m_xTemp.Path(), p_krScript);
    }

    void StartPeer(const std::vector<std::string>& p_krScript)
    {
        ASSERT_TRUE(StartPeerProcess(PeerCommand(p_krScript), m_hPeer));
    }

    // Connects to the peer's local-data port, which may take a moment.
    void ConnectClient()
    {
        CClientConEnv xEnv;
        EXPECT_TRUE(MakePeerConEnv(m_xTemp / "client", xEnv));
        m_pxMgr = std::make_unique<CClientConMgr>(xEnv);
        // Set before Connect, so that the host already knows the manager whenever an LLaunch 1 is
        // routed.
        m_xHost.m_pxMgr = m_pxMgr.get();
        ASSERT_TRUE(m_pxMgr->Connect(&m_xHost, -1, YStr(m_sLocal.c_str())));
    }

    bool PumpUntil(const std::function<bool()>& p_krDone) { return PumpPeerUntil(*m_pxMgr, p_krDone); }

    // Ends the client and waits for the peer to finish its script.
    std::string FinishAndReadPeerLog() { return ShutAndReadPeerLog(*m_pxMgr, m_hPeer, m_xTemp.Path()); }

    tltest::CTempDir m_xTemp;
    int32_t m_iLocalPort = 0;
    std::string m_sLocal;
    HANDLE m_hPeer = nullptr;
    LogCapture m_xLog;
    RoutingHost m_xHost;
    // Declared after the host it was connected with, and so destroyed before it.
    std::unique_ptr<CClientConMgr> m_pxMgr;
};

TEST_F(ClientPeerTest, StartsTheLauncherAndRetriesUntilItsServerAnswers)
{
    const fs::path xLauncher = m_xTemp / "bin" / "Tessaland.exe";
    ASSERT_TRUE(fs::copy_file(kxPeerDir / "tl_standin.exe", xLauncher));
    // The stand-in starts the peer after a while, as the launcher would.
    {
        std::ofstream xThen(xLauncher.string() + ".then.txt");
        xThen << "400\n"
              << PeerCommand({"listen local " + std::to_string(m_iLocalPort), "wait local LConnect 2"}) << "\n";
    }
    const ULONGLONG iStart = GetTickCount64();
    ConnectClient();
    const ULONGLONG iElapsed = GetTickCount64() - iStart;

    const std::string sCmdLine = ReadPeerFile(xLauncher.string() + ".cmdline.txt");
    EXPECT_EQ(sCmdLine, "\"" + xLauncher.string() + "\" -clientrunning\n");
    const std::vector<std::string> vsNetLines = m_xLog.Texts("VORN");
    const auto iFails = std::count_if(vsNetLines.begin(), vsNetLines.end(), [](const std::string& s) {
        return s.find("ConMgr Connect") != std::string::npos && s.find("FAIL") != std::string::npos;
    });
    // Nothing listens for about the first 400 ms, which leaves room for at least three failed
    // attempts.
    EXPECT_GE(iFails, 3);
    // About one attempt per 100 ms, never a busy loop.
    EXPECT_LE(iFails, static_cast<long>(iElapsed / 80) + 2);
    EXPECT_GE(iElapsed, 300u);

    m_pxMgr->Shut();
    const fs::path xLog = m_xTemp / "peer.log";
    for (int32_t i = 0; i < 500 && ReadPeerFile(xLog).find("done") == std::string::npos; ++i) {
        Sleep(20);
    }
    EXPECT_NE(ReadPeerFile(xLog).find("recv local LConnect 2 0 "), std::string::npos) << ReadPeerFile(xLog);
}

TEST_F(ClientPeerTest, LogsInStampsTheIdAndRefusesWhatBreaksTheRules)
{
    const int32_t iServerPort = tltest::FreeLoopbackPort();
    const std::string sServer = "127.0.0.1:" + std::to_string(iServerPort);
    // LLaunch 1 on the local link makes RoutingHost open the server link, and the hello answer
    // then gives id 7. The wait for SGameCmd 83 holds back the rule breaking until the test has
    // checked the login. Nothing orders messages across two links, so the delay lets the client
    // deal with the server link before LLaunch 3 arrives on the local one.
    StartPeer({
        "listen local " + std::to_string(m_iLocalPort),
        "listen server " + std::to_string(iServerPort),
        "accept local",
        "send local LLaunch 1 " + LaunchAddressHex(sServer),
        "answer-hello 7",
        "wait server SConnect 0",
        "send server SGameCmd 5",
        "wait server SGameCmd 83",
        "send server LConnect 0",
        "send server LLaunch 1 " + LaunchAddressHex("127.0.0.1:1"),
        "send local SGameCmd 6",
        "send server SGameCmd 7",
        "sendraw server 14000000080000005347616d65436d640100000000000000",
        "delay 300",
        "send local LLaunch 3",
        "wait local LConnect 2",
    });
    ConnectClient();
    ASSERT_TRUE(PumpUntil([this] { return m_pxMgr->IsConnected(); }));
    EXPECT_EQ(m_pxMgr->GetClientID(), 7);
    EXPECT_EQ(m_xHost.m_vbStarted, std::vector<bool>{true});
    // These are LLaunch 1 and SGameCmd 5. The peer sends nothing more until it has received
    // SGameCmd 83.
    ASSERT_TRUE(PumpUntil([this] { return m_xHost.m_vsRouted.size() >= 2; }));

    CEvtPointer xMsg;
    ASSERT_TRUE(ZEM::BuildCmdNoArgs(xMsg, CEvtClass("SGameCmd"), 83));
    EXPECT_TRUE(m_pxMgr->SendToServer(xMsg));
    // LLaunch 3 is the last message of the script and serves as the end marker. It also shows that
    // the local link still works after the server link broke.
    ASSERT_TRUE(PumpUntil([this] {
        return std::find(m_xHost.m_vsRouted.begin(), m_xHost.m_vsRouted.end(), "LLaunch 3") != m_xHost.m_vsRouted.end();
    }));
    EXPECT_EQ(m_xHost.m_iQuits, 0);
    EXPECT_FALSE(m_pxMgr->GetServerLink());  // the broken stream dropped it
    EXPECT_TRUE(m_pxMgr->GetLocalDataLink());
    // Missing here are LConnect 0 and LLaunch 1 from the server and SGameCmd 6 from the local
    // link, each sent over the wrong link. They match the three refusals counted below. SGameCmd 7
    // came before the broken bytes and still gets through.
    EXPECT_EQ(m_xHost.m_vsRouted, (std::vector<std::string>{"LLaunch 1", "SGameCmd 5", "SGameCmd 7", "LLaunch 3"}));
    EXPECT_EQ(m_xLog.Count("refused"), 3);

    const std::string sPeerLog = FinishAndReadPeerLog();
    // The 7 after the command number is the assigned client id, which the test never put into the
    // message itself.
    EXPECT_NE(sPeerLog.find("recv server SGameCmd 83 7 "), std::string::npos) << sPeerLog;
    EXPECT_NE(sPeerLog.find("recv server SConnect 0 7 "), std::string::npos) << sPeerLog;
    EXPECT_NE(sPeerLog.find("done"), std::string::npos) << sPeerLog;
}

// The game server closes the connection; leaving it afterwards still tells
// the mode and forgets the id, so the next server gets a login without id
// and no keep-alive before it assigns one.
TEST_F(ClientPeerTest, LeavingAServerThatDroppedTheLinkStartsTheNextOneWithoutAnId)
{
    const int32_t iFirstPort = tltest::FreeLoopbackPort();
    const int32_t iNextPort = tltest::FreeLoopbackPort();
    const std::string sNext = "127.0.0.1:" + std::to_string(iNextPort);
    // The wait for LLaunch 0 keeps the second server closed until the client has left the first.
    // The second login gets no hello answer, so the client stays without an id during the 1500 ms
    // in which a keep-alive would show up in the log.
    StartPeer({
        "listen local " + std::to_string(m_iLocalPort),
        "listen server " + std::to_string(iFirstPort),
        "accept local",
        "send local LLaunch 1 " + LaunchAddressHex("127.0.0.1:" + std::to_string(iFirstPort)),
        "answer-hello 7",
        "wait server SConnect 0",
        "close server",
        "wait local LLaunch 0",
        "listen server " + std::to_string(iNextPort),
        "send local LLaunch 1 " + LaunchAddressHex(sNext),
        "accept server",
        "wait server SConnect 1",
        "delay 1500",
        "send server SGameCmd 9",
        "wait local LConnect 2",
    });
    ConnectClient();
    ASSERT_TRUE(PumpUntil([this] { return m_pxMgr->IsConnected(); }));
    // Set by hand so that the check after LeaveServer proves that leaving clears it.
    m_pxMgr->SetConnectFailure(true);
    // The link must be gone before LeaveServer is called, or this would test an ordinary leave.
    ASSERT_TRUE(PumpUntil([this] { return !m_pxMgr->GetServerLink(); }));

    m_pxMgr->LeaveServer();
    EXPECT_EQ(m_pxMgr->GetClientID(), -1);
    EXPECT_EQ(m_xHost.m_iClosed, 1);
    EXPECT_FALSE(m_pxMgr->IsConnectSuccessful());
    EXPECT_FALSE(m_pxMgr->IsConnectFailure());

    CEvtPointer xReady;
    ASSERT_TRUE(ZEM::BuildLLaunch0(xReady, YStr(sNext.c_str())));
    // This releases the peer from its wait for LLaunch 0. It then opens the next server and names
    // it in a second LLaunch 1.
    m_pxMgr->SendToLocalData(xReady);
    ASSERT_TRUE(PumpUntil([this] {
        return std::find(m_xHost.m_vsRouted.begin(), m_xHost.m_vsRouted.end(), "SGameCmd 9") !=
               m_xHost.m_vsRouted.end();
    }));
    // Still one, so joining the next server did not report the first one closed again.
    EXPECT_EQ(m_xHost.m_iClosed, 1);

    const std::string sPeerLog = FinishAndReadPeerLog();
    // Only the part from the second listen on counts, as the first server's login is in the same
    // log. If that line is missing, min turns npos into the log's size and sAfter is empty, so the
    // next check fails with the log shown instead of substr throwing.
    const std::string sAfter =
        sPeerLog.substr(std::min(sPeerLog.size(), sPeerLog.find("listening server " + std::to_string(iNextPort))));
    // 65535 is the missing id, -1, seen as an unsigned 16-bit number.
    EXPECT_NE(sAfter.find("recv server SConnect 1 65535 "), std::string::npos) << sPeerLog;
    EXPECT_EQ(sAfter.find("recv server SConnect 8 "), std::string::npos) << sPeerLog;
    EXPECT_NE(sPeerLog.find("done"), std::string::npos) << sPeerLog;
}

// A reply that has reached the client but was not read yet when it leaves
// is read and routed by the leave's own pumps.
TEST_F(ClientPeerTest, AReplyInFlightWhenLeavingIsHandled)
{
    const int32_t iServerPort = tltest::FreeLoopbackPort();
    StartPeer({
        "listen local " + std::to_string(m_iLocalPort),
        "listen server " + std::to_string(iServerPort),
        "accept local",
        "send local LLaunch 1 " + LaunchAddressHex("127.0.0.1:" + std::to_string(iServerPort)),
        "answer-hello 7",
        "wait server SGameCmd 83",
        "send server SGameCmd 9",
        "wait server SConnect 24",
        "wait local LConnect 2",
    });
    ConnectClient();
    ASSERT_TRUE(PumpUntil([this] { return m_pxMgr->IsConnected(); }));
    CEvtPointer xMsg;
    ASSERT_TRUE(ZEM::BuildCmdNoArgs(xMsg, CEvtClass("SGameCmd"), 83));
    ASSERT_TRUE(m_pxMgr->SendToServer(xMsg));
    // The request has to go out without a pump, because a pump could also read the reply and spoil
    // the case.
    m_pxMgr->FlushAll();
    // No pump until the peer has read the request and sent its reply.
    const fs::path xLog = m_xTemp / "peer.log";
    for (int32_t i = 0; i < 500 && ReadPeerFile(xLog).find("recv server SGameCmd 83 ") == std::string::npos; ++i) {
        Sleep(20);
    }
    // The log shows that the request was received, not that the reply has arrived, so the reply
    // gets a moment to reach the client's socket.
    Sleep(300);
    // Confirms the starting point: the reply is still unread, so whatever routes it next is the
    // leave itself.
    EXPECT_TRUE(std::find(m_xHost.m_vsRouted.begin(), m_xHost.m_vsRouted.end(), "SGameCmd 9") ==
                m_xHost.m_vsRouted.end());

    m_pxMgr->LeaveServer();
    EXPECT_TRUE(std::find(m_xHost.m_vsRouted.begin(), m_xHost.m_vsRouted.end(), "SGameCmd 9") !=
                m_xHost.m_vsRouted.end());
    EXPECT_EQ(m_xHost.m_iClosed, 1);
    EXPECT_FALSE(m_pxMgr->GetServerLink());

    const std::string sPeerLog = FinishAndReadPeerLog();
    // The farewell still carries id 7, so the id may be forgotten only after this message is
    // stamped.
    EXPECT_NE(sPeerLog.find("recv server SConnect 24 7 "), std::string::npos) << sPeerLog;
    EXPECT_NE(sPeerLog.find("done"), std::string::npos) << sPeerLog;
}

TEST_F(ClientPeerTest, IdAnswersForOtherClientsOrRefusalsLeaveTheClientWithoutAnId)
{
    struct Case
    {
        // The first answer assigns id 9 to some other client and must be ignored without a failure
        // event. The second carries the value that stands for no id, which counts as a refusal and
        // raises one event.
        const char* m_pkAnswer;
        int32_t m_iFailedEvents;
    };
    for (const Case& krCase : {Case{"answer-hello 9 foreign", 0}, Case{"answer-hello 65535", 1}}) {
        // Both cases listen on the same local port, so the old manager and then the old peer must
        // be gone before the next peer starts. In the first round both are still null.
        m_pxMgr.reset();
        if (m_hPeer != nullptr) {
            WaitForSingleObject(m_hPeer, 10000);
            CloseHandle(m_hPeer);
        }
        // The host outlives each manager, so its counter would carry over into the next case.
        m_xHost.m_xEvents.m_iConnectFailed = 0;
        const int32_t iServerPort = tltest::FreeLoopbackPort();
        StartPeer({"listen local " + std::to_string(m_iLocalPort), "listen server " + std::to_string(iServerPort),
                   "accept local",
                   "send local LLaunch 1 " + LaunchAddressHex("127.0.0.1:" + std::to_string(iServerPort)),
                   krCase.m_pkAnswer, "send server SGameCmd 1", "wait local LConnect 2"});
        ConnectClient();
        // The second routed message is SGameCmd 1, sent after the hello answer on the same link.
        // Once it is here, the answer has been handled and the id can be checked.
        ASSERT_TRUE(PumpUntil([this] { return m_xHost.m_vsRouted.size() >= 2; })) << krCase.m_pkAnswer;
        EXPECT_EQ(m_pxMgr->GetClientID(), -1) << krCase.m_pkAnswer;
        EXPECT_FALSE(m_pxMgr->IsConnected());
        EXPECT_EQ(m_xHost.m_xEvents.m_iConnectFailed, krCase.m_iFailedEvents) << krCase.m_pkAnswer;
        // Without this the next round's wait for two routed messages would be met at once by the
        // old ones.
        m_xHost.m_vsRouted.clear();
        FinishAndReadPeerLog();
    }
}

}  // namespace
