/*
 * Drives the client connection manager against a fake network, host, clock and log, so links,
 * time-outs and launcher starts are played through in memory. Most tests call Start, which brings
 * up the local data link, then Login, which opens the server link and has the fake server assign
 * an id. After that a test queues records on a fake peer or advances the clock, calls Pump to let
 * the manager act, and checks what the host, the peer's history and the log recorded. Login needs
 * the manager that Start creates, and a peer has to Receive before its history shows what the
 * client sent.
 */
#include "ClnConTestSupport.h"
#include "clnApp/clnClientConMgr.h"
#include "clnMsgRecvStats.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdLaunch.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemCmdSConnect.h"

#include <gtest/gtest.h>

#include <memory>

using namespace clntest;

namespace {

// A loopback address, because Connect turns down a local data server on another machine.
constexpr const char* kpkLocal = "127.0.0.1:1111";
constexpr const char* kpkServer = "10.0.0.5:4000";

class ClientConMgrTest : public testing::Test
{
protected:
    // The receive statistics are shared by the whole process. Without the reset, counts from an
    // earlier test would end up in the sums of a later one.
    void SetUp() override { CMsgRecvStats::Get().Reset(0); }

    void Start(CClientConEnv p_xEnv)
    {
        // The peer has to listen before Connect runs; otherwise the manager would go down the path
        // that starts the launcher and retries.
        m_pxLocal = &m_xNet.Listen(kpkLocal);
        m_pxMgr = std::make_unique<CClientConMgr>(std::move(p_xEnv));
        // A failed ASSERT in a helper returns from the helper alone; the calling test carries on.
        ASSERT_TRUE(m_pxMgr->Connect(&m_xHost, -1, YStr(kpkLocal)));
    }
    void Start() { Start(m_xNet.MakeEnv()); }

    // Opens the server link; the server answers the hello with the id.
    void Login(uint16_t p_iId = 7, const char* p_pkAddress = kpkServer)
    {
        m_pxServer = &m_xNet.Listen(p_pkAddress);
        ASSERT_TRUE(m_pxMgr->OpenServerLink(YStr(p_pkAddress)));
        // This pump delivers the hello. Receiving exactly one record afterwards also empties the
        // server's side, so later checks start after the hello.
        m_pxMgr->Pump();
        ASSERT_EQ(m_pxServer->Receive().size(), 1u);
        // The assignment has to name the manager's own GUID, since one for another GUID is
        // ignored.
        SendId(p_iId, m_pxMgr->GetClientGuid());
    }
    void SendId(uint16_t p_iId, const CGuid& p_krGuid)
    {
        CEvtPointer xMsg;
        ASSERT_TRUE(ZEM::BuildSConnect0(xMsg, p_iId, p_krGuid));
        m_pxServer->SendMsg(xMsg);
        m_pxMgr->Pump();
    }
    // Moves the fake clock and nothing else; time-outs and keep-alives show up at the next Pump.
    void Advance(int64_t p_iMs) { m_xNet.m_iNowMs += p_iMs; }

    LogCapture m_xLog;
    FakeNet m_xNet;
    FakeHost m_xHost;
    FakePeer* m_pxLocal = nullptr;
    FakePeer* m_pxServer = nullptr;
    // Declared last so that it is destroyed first, while the net, host and log it works with still
    // exist.
    std::unique_ptr<CClientConMgr> m_pxMgr;
};

TEST_F(ClientConMgrTest, ConnectsToARunningLocalDataServerWithoutStartingTheLauncher)
{
    Start();
    EXPECT_TRUE(m_pxMgr->GetLocalDataLink());
    EXPECT_TRUE(m_xNet.m_vxStarted.empty());
    // -1 stands for "no id yet". The local link alone does not change it, nor does it count as
    // being connected.
    EXPECT_EQ(m_pxMgr->GetClientID(), -1);
    EXPECT_FALSE(m_pxMgr->IsConnected());
}

TEST_F(ClientConMgrTest, StartsTheLauncherOnceAndRetriesUntilTheLocalDataServerAnswers)
{
    // The data server appears during the fifth sleep, so the attempt after that sleep succeeds.
    // Five sleeps take 500 ms on the fake clock, which is 100 ms between attempts.
    m_xNet.m_fnOnSleep = [this] {
        if (m_xNet.m_iSleeps == 5) {
            m_xNet.Listen(kpkLocal);
        }
    };
    const int64_t iStart = m_xNet.m_iNowMs;
    // Builds its own manager because Start would make the local data server listen beforehand.
    CClientConMgr xMgr(m_xNet.MakeEnv());
    ASSERT_TRUE(xMgr.Connect(&m_xHost, -1, YStr(kpkLocal)));
    ASSERT_EQ(m_xNet.m_vxStarted.size(), 1u);
    EXPECT_EQ(std::string(m_xNet.m_vxStarted[0].m_sCommandLine.c_str()),
              "\"C:\\Games\\TL\\bin\\Tessaland.exe\" -clientrunning");
    EXPECT_EQ(std::string(m_xNet.m_vxStarted[0].m_sApplication.c_str()), "C:\\Games\\TL\\bin\\Tessaland.exe");
    EXPECT_EQ(m_xNet.m_iSleeps, 5);
    EXPECT_EQ(m_xNet.m_iNowMs - iStart, 500);
}

TEST_F(ClientConMgrTest, GivesUpAfterTheBoundedRetriesAndKeepsRetryingWhenTheLauncherCannotStart)
{
    m_xNet.m_bStartWorks = false;
    CClientConEnv xEnv = m_xNet.MakeEnv();
    // Sleeps lie between attempts, so 20 attempts make 19 sleeps and none follows the last
    // failure. The launcher error is logged once, not per attempt.
    xEnv.m_iMaxConnectAttempts = 20;
    CClientConMgr xMgr(std::move(xEnv));
    EXPECT_FALSE(xMgr.Connect(&m_xHost, -1, YStr(kpkLocal)));
    EXPECT_EQ(m_xLog.Count("can't spawn launcher"), 1);
    EXPECT_EQ(m_xNet.m_iSleeps, 19);
    EXPECT_TRUE(m_xLog.Has("connection to local data failed"));
    EXPECT_FALSE(xMgr.GetLocalDataLink());
}

TEST_F(ClientConMgrTest, RefusesALocalDataAddressOffThisMachine)
{
    // Something does listen at this address, so the failure comes from the address being refused
    // and not from a connect that found nobody. The launcher is not started for it either.
    m_xNet.Listen("10.1.1.1:1111");
    CClientConMgr xMgr(m_xNet.MakeEnv());
    EXPECT_FALSE(xMgr.Connect(&m_xHost, -1, YStr("10.1.1.1:1111")));
    EXPECT_TRUE(m_xNet.m_vxStarted.empty());
    EXPECT_TRUE(m_xLog.Has("connection to local data failed"));
}

TEST_F(ClientConMgrTest, LoginAssignsTheIdAndStampsItIntoEverySentMessage)
{
    Start();
    // Set before the login so that the scan of the log at the end covers the whole exchange in
    // which the password could have been printed.
    m_pxMgr->SetClientPassword(YStr("hunter2"));
    Login(7);
    const Record& krHello = m_pxServer->History().at(0);
    EXPECT_EQ(krHello.m_sTag, "SConnect");
    EXPECT_EQ(krHello.m_iCommand, 1);
    // The hello's payload starts with the 16 bytes of the client's GUID, the same value the
    // server's id assignment is matched against.
    EXPECT_EQ(0, std::memcmp(krHello.m_viPayload.data(), &m_pxMgr->GetClientGuid(), 16));
    EXPECT_EQ(m_pxMgr->GetClientID(), 7);
    EXPECT_TRUE(m_pxMgr->IsConnected());
    EXPECT_TRUE(m_pxMgr->IsConnectSuccessful());
    // One entry means the host was told once; true means the server is remote.
    EXPECT_EQ(m_xHost.m_vbStarted, std::vector<bool>{true});

    CEvtPointer xChat;
    ASSERT_TRUE(ZEM::BuildCmdNoArgs(xChat, ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SGameCmd), 83));
    EXPECT_TRUE(m_pxMgr->SendToServer(xChat));
    // SendToServer writes the id into the caller's own message, so the stamp can be read here
    // before anything is pumped out.
    EXPECT_EQ(xChat->GetPayload()[2], 7);  // block byte 26
    m_pxMgr->Pump();
    const std::vector<Record> vxSent = m_pxServer->Receive();
    // The hello was already taken in Login, which leaves the echo of the id and then the chat
    // message, in that order.
    ASSERT_EQ(vxSent.size(), 2u);
    EXPECT_EQ(vxSent[0].m_iCommand, 0);  // the id echoed
    EXPECT_EQ(vxSent[0].m_iClientId, 7);
    EXPECT_EQ(vxSent[1].m_sTag, "SGameCmd");
    EXPECT_EQ(vxSent[1].m_iClientId, 7);
    for (const std::string& krLine : m_xLog.Lines()) {
        EXPECT_EQ(krLine.find("hunter2"), std::string::npos) << krLine;
    }
}

TEST_F(ClientConMgrTest, TheLocalServerAddressReportsTheServerAsNotRemote)
{
    struct Case
    {
        const char* m_pkAddress;
        bool m_bRemote;
    };
    for (const Case& krCase : {Case{"127.0.0.1:666", false}, Case{"127.0.0.1:667", true}}) {
        // The old manager goes before the host's record is cleared, so nothing it does while being
        // destroyed can count towards the next case.
        m_pxMgr.reset();
        m_xHost.m_vbStarted.clear();
        Start();
        Login(3, krCase.m_pkAddress);
        EXPECT_EQ(m_xHost.m_vbStarted, std::vector<bool>{krCase.m_bRemote}) << krCase.m_pkAddress;
    }
}

TEST_F(ClientConMgrTest, IdAssignmentsForOtherClientsAreIgnoredAndARefusalFailsTheConnect)
{
    Start();
    m_pxServer = &m_xNet.Listen(kpkServer);
    ASSERT_TRUE(m_pxMgr->OpenServerLink(YStr(kpkServer)));
    m_pxMgr->Pump();
    // Remembers the log length, because an assignment meant for another client has to pass without
    // even a log line.
    const size_t iLines = m_xLog.Lines().size();
    SendId(9, MakeGuid(0x10));
    EXPECT_EQ(m_pxMgr->GetClientID(), -1);
    EXPECT_TRUE(m_xHost.m_vbStarted.empty());
    EXPECT_EQ(m_xLog.Lines().size(), iLines);

    // 0xFFFF in place of an id is the server's refusal. The id stays at -1, the host hears of the
    // failed connect once, and the refusal is not echoed back as an id would be.
    SendId(0xFFFF, m_pxMgr->GetClientGuid());
    EXPECT_EQ(m_pxMgr->GetClientID(), -1);
    EXPECT_EQ(m_xHost.m_xEvents.m_iConnectFailed, 1);
    EXPECT_TRUE(m_pxMgr->IsConnectFailure());
    EXPECT_FALSE(m_pxMgr->IsConnected());
    m_pxServer->Receive();
    EXPECT_EQ(m_pxServer->CountOf("SConnect", 0), 0);
}

TEST_F(ClientConMgrTest, LocalLinkMessagesQuitOrAreReportedUnhandled)
{
    Start();
    // The host now declines what it is offered, which makes the manager log the message as
    // unhandled. LConnect 5 is logged too but never reaches the host, as m_vsRouted shows.
    m_xHost.m_bRouteTakes = false;
    m_pxLocal->Send("LConnect", 5);
    m_pxLocal->Send("LLaunch", 9);
    m_pxMgr->Pump();
    EXPECT_EQ(m_xHost.m_iQuits, 0);
    EXPECT_TRUE(m_xLog.Has("Zem.Client.ConMgr: Unhandled MSG: LConnect 5"));
    EXPECT_TRUE(m_xLog.Has("Unhandled MSG: LLaunch 9"));
    EXPECT_EQ(m_xHost.m_vsRouted, std::vector<std::string>{"LLaunch 9"});

    // Command 0 on LConnect is the one that asks the client to quit.
    m_pxLocal->Send("LConnect", 0);
    m_pxMgr->Pump();
    EXPECT_EQ(m_xHost.m_iQuits, 1);
}

TEST_F(ClientConMgrTest, ChannelsAreTakenOnlyFromTheirOwnPeersLink)
{
    Start();
    Login();
    // The first four messages come over the wrong link and give the four "refused" lines. LConnect
    // 0 would quit the client and SConnect 7 would make it leave the server if the sender's link
    // were not checked. SConnect 3 comes from the right peer with a command nobody handles, so it
    // is logged as unhandled instead.
    m_pxServer->Send("LConnect", 0);
    m_pxServer->Send("LLaunch", 1);
    m_pxLocal->Send("SGameCmd", 5);
    m_pxLocal->Send("SConnect", 7);
    m_pxServer->Send("SConnect", 3);
    m_pxServer->Send("SGameCmd", 6);
    m_pxMgr->Pump();
    EXPECT_EQ(m_xHost.m_iQuits, 0);
    EXPECT_EQ(m_xHost.m_iClosed, 0);
    EXPECT_EQ(m_xHost.m_vsRouted, std::vector<std::string>{"SGameCmd 6"});
    EXPECT_EQ(m_xLog.Count("refused"), 4);
    EXPECT_TRUE(m_xLog.Has("Unhandled MSG: SConnect 3"));
    EXPECT_TRUE(m_pxMgr->IsConnected());
}

TEST_F(ClientConMgrTest, OnlyRoutedMessagesKeepASilentServerFromTimingOut)
{
    Start();
    Login();
    EXPECT_EQ(m_pxMgr->GetLastReceiveTime(), -1);
    Advance(1000000);  // no routed message yet: no time-out
    m_pxMgr->Pump();
    ASSERT_TRUE(m_pxMgr->IsConnected());

    m_pxServer->Send("SGameCmd", 5);
    m_pxMgr->Pump();
    const int64_t iLast = m_pxMgr->GetLastReceiveTime();
    EXPECT_EQ(iLast, m_xNet.m_iNowMs);
    Advance(359000);
    // SConnect messages are not routed to the host and do not renew the time-out. With the last
    // routed message at T, this one arrives at T+359000, T+360000 is still in time and T+360001
    // drops the server. Had it counted, the link would have lasted past T+700000.
    m_pxServer->Send("SConnect", 20, {1});
    m_pxMgr->Pump();
    Advance(1000);
    m_pxMgr->Pump();
    EXPECT_TRUE(m_pxMgr->IsConnected());  // exactly 360 s is not yet over
    Advance(1);
    m_pxMgr->Pump();
    EXPECT_FALSE(m_pxMgr->IsConnected());
    EXPECT_EQ(m_xHost.m_iClosed, 1);
    EXPECT_EQ(m_pxMgr->GetLastReceiveTime(), -1);
    m_pxServer->Receive();
    // A time-out leaves the server in the regular way, with one goodbye.
    EXPECT_EQ(m_pxServer->CountOf("SConnect", 24), 1);
}

TEST_F(ClientConMgrTest, ATimeOutOfMinusOneKeepsASilentServer)
{
    CClientConEnv xEnv = m_xNet.MakeEnv();
    // Has to be set before Start, which moves the environment into the manager. The wait below is
    // 100000 s, far beyond the 360 s of the test above.
    xEnv.m_xSettings.m_iServerTimeOutSec = -1;
    Start(std::move(xEnv));
    Login();
    m_pxServer->Send("SGameCmd", 5);
    m_pxMgr->Pump();
    Advance(100000000);
    m_pxMgr->Pump();
    EXPECT_TRUE(m_pxMgr->IsConnected());
}

TEST_F(ClientConMgrTest, KeepAlivesGoOutAtMostOnceASecondWhileTheClientHasAnId)
{
    Start();
    m_pxServer = &m_xNet.Listen(kpkServer);
    ASSERT_TRUE(m_pxMgr->OpenServerLink(YStr(kpkServer)));
    // Five pumps over 3000 ms with the link open would be enough for keep-alives if an id were not
    // required.
    for (int32_t i = 0; i < 5; ++i) {
        Advance(600);
        m_pxMgr->Pump();
    }
    m_pxServer->Receive();
    EXPECT_EQ(m_pxServer->CountOf("SConnect", 8), 0);  // no id yet

    SendId(4, m_pxMgr->GetClientGuid());
    // Pumps come 300 ms apart, so a gap of more than 1000 ms becomes 1200 ms, 900 being too short.
    // Counted from the id, that gives 1200 and 2400; 3600 lies past the end of the loop.
    for (int32_t i = 0; i < 10; ++i) {
        Advance(300);
        m_pxMgr->Pump();
    }
    m_pxServer->Receive();
    // 3000 ms after the id: keep-alives at more than 1000 ms apart.
    EXPECT_EQ(m_pxServer->CountOf("SConnect", 8), 2);
    for (const Record& krRecord : m_pxServer->History()) {
        if (krRecord.m_iCommand == 8) {
            EXPECT_EQ(krRecord.m_iClientId, 4);
        }
    }
}

TEST_F(ClientConMgrTest, LeavingTheServerSaysGoodbyeOnceEvenWhenLeftAgainFromInside)
{
    Start();
    Login();
    // The host leaves again from inside its own closed notification. The nested call must neither
    // notify a second time nor send a second goodbye.
    m_xHost.m_fnOnClosed = [this] { m_pxMgr->LeaveServer(); };
    // SConnect 7 from the server makes the client leave; the local link is untouched by it.
    m_pxServer->Send("SConnect", 7);
    m_pxMgr->Pump();
    EXPECT_EQ(m_xHost.m_iClosed, 1);
    EXPECT_FALSE(m_pxMgr->GetServerLink());
    EXPECT_EQ(m_pxMgr->GetClientID(), -1);
    EXPECT_TRUE(m_pxLocal->HasLink());
    m_pxServer->Receive();
    EXPECT_EQ(m_pxServer->CountOf("SConnect", 24), 1);

    // A new server link after the leave logs in again.
    Login(11, "10.0.0.6:4000");
    EXPECT_EQ(m_pxMgr->GetClientID(), 11);
}

// The server closes the connection before the client leaves: the leave
// still tells the mode and forgets the id, so the next server's login
// carries no id and no keep-alive goes out before it assigns one.
TEST_F(ClientConMgrTest, LeavingAServerThatDroppedTheLinkForgetsItsId)
{
    Start();
    Login(7);
    // Sets a failure verdict beside the successful one from the login, so that the leave has both
    // to clear.
    m_pxMgr->SetConnectFailure(true);
    m_pxServer->CloseLinks();
    m_pxMgr->Pump();
    ASSERT_FALSE(m_pxMgr->GetServerLink());

    m_pxMgr->LeaveServer();
    EXPECT_EQ(m_xHost.m_iClosed, 1);
    EXPECT_EQ(m_pxMgr->GetClientID(), -1);
    EXPECT_FALSE(m_pxMgr->IsConnectSuccessful());
    EXPECT_FALSE(m_pxMgr->IsConnectFailure());
    EXPECT_EQ(m_pxMgr->GetLastReceiveTime(), -1);

    FakePeer& rxNext = m_xNet.Listen("10.0.0.6:4000");
    ASSERT_TRUE(m_pxMgr->OpenServerLink(YStr("10.0.0.6:4000")));
    // Runs long enough for keep-alives to go out if the old id 7 were still held.
    for (int32_t i = 0; i < 5; ++i) {
        Advance(600);
        m_pxMgr->Pump();
    }
    rxNext.Receive();
    ASSERT_EQ(rxNext.CountOf("SConnect", 1), 1);
    // The missing id -1 travels in the 16-bit id field as 0xFFFF.
    EXPECT_EQ(rxNext.History().at(0).m_iClientId, 0xFFFF);
    EXPECT_EQ(rxNext.CountOf("SConnect", 8), 0);
    EXPECT_EQ(m_xHost.m_iClosed, 1);
}

// What the server sent before the client left is still read and handled
// by the leave's own pumps.
TEST_F(ClientConMgrTest, RepliesInFlightWhenLeavingAreHandled)
{
    Start();
    Login();
    CEvtPointer xReason;
    ASSERT_TRUE(ZEM::BuildSConnect18(xReason, YStr("bye")));
    m_pxServer->SendMsg(xReason);
    // No Pump follows before LeaveServer, so what the checks see can only have been read during
    // the leave.
    m_pxServer->Send("SGameCmd", 5);

    m_pxMgr->LeaveServer();
    EXPECT_EQ(m_xHost.m_vsRouted, std::vector<std::string>{"SGameCmd 5"});
    EXPECT_STREQ(m_pxMgr->GetConnectionErrorReason().c_str(), "bye");
    EXPECT_EQ(m_xHost.m_iClosed, 1);
    EXPECT_FALSE(m_pxMgr->GetServerLink());
    m_pxServer->Receive();
    EXPECT_EQ(m_pxServer->CountOf("SConnect", 24), 1);
}

TEST_F(ClientConMgrTest, StatisticsHoldOneEntryPerTagAndCommand)
{
    Start();
    Login();
    // A record is a 16-byte header plus its payload, here 16 + 84 = 100 bytes, so 1000 of them add
    // up to 100000 bytes. The single command 1 record has the same tag but must get an entry of
    // its own.
    std::vector<Bytes> vviRecords(1000, MakeRecord("SGObjCmd", 0, Bytes(84, 0xAB)));
    vviRecords.push_back(MakeRecord("SGObjCmd", 1, Bytes(4, 0)));
    m_pxServer->SendRecords(vviRecords);
    m_pxMgr->Pump();
    const std::vector<CMsgRecvStats::CEntry>& krEntries = CMsgRecvStats::Get().GetEntries();
    const CMsgRecvStats::CEntry* pkObj0 = nullptr;
    int32_t iObjEntries = 0;
    for (const CMsgRecvStats::CEntry& krEntry : krEntries) {
        if (krEntry.m_sTag == "SGObjCmd") {
            ++iObjEntries;
            pkObj0 = krEntry.m_iCommand == 0 ? &krEntry : pkObj0;
        }
    }
    EXPECT_EQ(iObjEntries, 2);
    ASSERT_NE(pkObj0, nullptr);
    EXPECT_EQ(pkObj0->m_iCount, 1000);
    EXPECT_EQ(pkObj0->m_iBytes, 100000);
}

TEST_F(ClientConMgrTest, ShutWithAClosedLocalLinkSaysGoodbyeOnlyToTheServer)
{
    Start();
    Login();
    // There is no Pump between the close and Shut, so Shut itself has to cope with the link closed
    // by the peer.
    m_pxLocal->CloseLinks();
    m_pxMgr->Shut();
    m_pxServer->Receive();
    // Shutting down says goodbye with command 6, unlike the 24 sent on leaving a server. The check
    // allows for it being sent more than once.
    EXPECT_GE(m_pxServer->CountOf("SConnect", 6), 1);
    EXPECT_EQ(m_pxLocal->CountOf("LConnect", 2), 0);
    EXPECT_FALSE(m_pxMgr->GetServerLink());
    EXPECT_FALSE(m_pxMgr->GetLocalDataLink());
    EXPECT_EQ(m_pxMgr->NumConnections(), 0);
}

TEST_F(ClientConMgrTest, ShutSaysGoodbyeOnTheLocalLink)
{
    Start();
    m_pxMgr->Shut();
    m_pxLocal->Receive();
    EXPECT_GE(m_pxLocal->CountOf("LConnect", 2), 1);
    EXPECT_FALSE(m_pxMgr->GetLocalDataLink());
}

TEST_F(ClientConMgrTest, TheSendHookHoldsServerMessagesBackButNotLocalOnes)
{
    Start();
    Login(5);
    // Flushes the echo of the id and takes it off the server's side; otherwise the check for an
    // empty Receive below would find it.
    m_pxMgr->Pump();
    m_pxServer->Receive();
    m_xHost.m_bHookPasses = false;
    CEvtPointer xMsg;
    ASSERT_TRUE(ZEM::BuildCmdNoArgs(xMsg, ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SGameCmd), 83));
    EXPECT_FALSE(m_pxMgr->SendToServer(xMsg));
    CEvtPointer xLocal;
    ASSERT_TRUE(ZEM::BuildLLaunch0(xLocal, YStr("127.0.0.1:666")));
    m_pxMgr->SendToLocalData(xLocal);
    m_pxMgr->Pump();
    EXPECT_TRUE(m_pxServer->Receive().empty());
    const std::vector<Record> vxLocal = m_pxLocal->Receive();
    ASSERT_EQ(vxLocal.size(), 1u);
    EXPECT_EQ(vxLocal[0].m_sTag, "LLaunch");
    // The client has id 5 by now, but messages to the local data server are not stamped with it.
    EXPECT_EQ(vxLocal[0].m_iClientId, 0);
}

TEST_F(ClientConMgrTest, AMalformedRecordStreamDropsOnlyThatLink)
{
    Start();
    Login();
    // Prefix 20, but the record's own size field says 8.
    Bytes viStream = {20, 0, 0, 0};
    // A 16-byte header and 4 bytes of payload make 20, which agrees with the prefix. Overwriting
    // the lowest byte of the size field then leaves the two lengths in conflict.
    Bytes viRecord = MakeRecord("SGameCmd", 1, Bytes(4, 0));
    viRecord[0] = 8;
    viStream.insert(viStream.end(), viRecord.begin(), viRecord.end());
    m_pxServer->SendRawStream(viStream);
    m_pxMgr->Pump();
    m_pxMgr->Pump();
    EXPECT_TRUE(m_xHost.m_vsRouted.empty());
    EXPECT_FALSE(m_pxMgr->GetServerLink());
    // The local link has to go on delivering after the server link was dropped.
    m_pxLocal->Send("LLaunch", 2);
    m_pxMgr->Pump();
    EXPECT_EQ(m_xHost.m_vsRouted, std::vector<std::string>{"LLaunch 2"});
}

// A peer that says something and leaves at once: what it said before the
// close is handed out in order, then its link goes; a frame it cut off is
// dropped with a log line.
TEST_F(ClientConMgrTest, ALinkClosedByItsPeerHandsOutWhatCameBeforeTheClose)
{
    struct Case
    {
        const char* m_pkName;
        bool m_bServer;
        std::vector<std::pair<const char*, uint16_t>> m_vxSent;
        Bytes m_viCutOff;
        std::vector<std::string> m_vsRouted;
        int32_t m_iQuits;
    };
    const Bytes viPartialHeader = {0x11, 0x22, 0x33};
    const Case vxCases[] = {
        {"quit, then close", false, {{"LConnect", 0}}, {}, {}, 1},
        {"records, then close",
         true,
         {{"SGameCmd", 1}, {"SGObjCmd", 2}, {"SGameCmd", 3}},
         {},
         {"SGameCmd 1", "SGObjCmd 2", "SGameCmd 3"},
         0},
        {"quit, a cut header, then close", false, {{"LConnect", 0}}, viPartialHeader, {}, 1},
    };
    for (const Case& krCase : vxCases) {
        // Replaces the net and host while no manager exists: the first pass has none yet, and
        // later ones reset it at the end of the loop. The old peer pointers are renewed by Start
        // and Login.
        m_xNet = FakeNet();
        m_xHost = FakeHost();
        Start();
        Login();
        FakePeer& rxPeer = krCase.m_bServer ? *m_pxServer : *m_pxLocal;
        std::vector<Bytes> vxRecords;
        for (const auto& [pkTag, iCommand] : krCase.m_vxSent) {
            vxRecords.push_back(MakeRecord(pkTag, iCommand, {}));
        }
        rxPeer.SendRecords(vxRecords);
        std::deque<uint8_t>& rxWire = rxPeer.m_vpLinks[0]->m_pxPair->m_xToClient;
        // Puts the stray bytes on the wire behind the complete records, so the close that follows
        // cuts off a frame after its third byte.
        rxWire.insert(rxWire.end(), krCase.m_viCutOff.begin(), krCase.m_viCutOff.end());
        rxPeer.CloseLinks();
        m_pxMgr->Pump();
        m_pxMgr->Pump();

        EXPECT_EQ(m_xHost.m_iQuits, krCase.m_iQuits) << krCase.m_pkName;
        EXPECT_EQ(m_xHost.m_vsRouted, krCase.m_vsRouted) << krCase.m_pkName;
        EXPECT_EQ(m_xLog.Count("refused"), 0) << krCase.m_pkName;
        EXPECT_FALSE(krCase.m_bServer ? m_pxMgr->GetServerLink() : m_pxMgr->GetLocalDataLink()) << krCase.m_pkName;
        const std::vector<std::string> vsNet = m_xLog.Texts("VORN");
        const bool bDropLogged = std::any_of(vsNet.begin(), vsNet.end(), [](const std::string& krLine) {
            return krLine.find("Link closed inside a frame: 3 bytes dropped") != std::string::npos;
        });
        // The drop is logged exactly when a cut-off frame was sent; a close on a frame boundary
        // stays silent.
        EXPECT_EQ(bDropLogged, !krCase.m_viCutOff.empty()) << krCase.m_pkName;
        m_pxMgr.reset();
        // Without this the drop line of one case would still be found in the next.
        m_xLog.Clear();
    }
}

TEST_F(ClientConMgrTest, AFloodIsHandedOutWithinTheTimeBudgetOfEachPump)
{
    Start();
    Login();
    // Every routed message takes 10 ms: a budget of 30 ms lets four through
    // per pump (the check comes after each record).
    m_xHost.m_fnOnRoute = [this] { Advance(10); };
    std::vector<Bytes> vxRecords;
    for (uint16_t i = 0; i < 10; ++i) {
        vxRecords.push_back(MakeRecord("SGameCmd", i, {}));
    }
    m_pxServer->SendRecords(vxRecords);
    std::vector<size_t> viRoutedAfter;
    for (int i = 0; i < 4; ++i) {
        m_pxMgr->Pump();
        viRoutedAfter.push_back(m_xHost.m_vsRouted.size());
    }
    // These are running totals. After the third message 30 ms have passed, which is not yet over
    // the budget, so a fourth goes out before the pump stops at 40 ms. The third pump finds two
    // messages left and the last one finds none.
    EXPECT_EQ(viRoutedAfter, (std::vector<size_t>{4, 8, 10, 10}));
    EXPECT_EQ(m_xHost.m_vsRouted.back(), "SGameCmd 9");
}

TEST_F(ClientConMgrTest, TheReceiveBufferShrinksBackAfterALargeRecord)
{
    Start();
    Login();
    // Any record past the kept size shows it; 32 MB keeps the test quick.
    const size_t kiLarge = 32u * 1024 * 1024;
    m_pxServer->SendRecord(MakeRecord("SScapCmd", 1, Bytes(kiLarge, 0)));
    // A small record behind the large one shows that the stream is still read correctly after the
    // buffer has grown.
    m_pxServer->Send("SGameCmd", 2);
    for (int i = 0; i < 4; ++i) {
        m_pxMgr->Pump();
    }
    EXPECT_EQ(m_xHost.m_vsRouted, (std::vector<std::string>{"SScapCmd 1", "SGameCmd 2"}));
    // Both the manager's own receive buffer and the link's codec grow for the large record, so the
    // memory they hold is checked separately.
    EXPECT_LE(m_pxMgr->GetRecvBufferCapacity(), CClientConMgr::kiRecvBufferKeepBytes);
    EXPECT_LE(m_pxMgr->GetServerLink()->GetCodec().GetHeldCapacity(), 4 * CNetBuffer::kiKeepBytes);
}

TEST_F(ClientConMgrTest, SetServerListGivesEachAddressAsRemoteAndLocal)
{
    Start();
    // The old entry has to be gone afterwards: the new list replaces the host's list and is not
    // appended to it.
    m_xHost.m_vsServers = {"old"};
    m_pxMgr->SetServerList({YStr("1.2.3.4:5"), YStr("h:6")});
    EXPECT_EQ(m_xHost.m_vsServers, (std::vector<std::string>{"1.2.3.4:5|1.2.3.4:5", "h:6|h:6"}));
}

TEST(ClnReceivedRecord, RecordsWhoseSizeFieldIsWrongAreDropped)
{
    LogCapture xLog;
    struct Case
    {
        uint32_t m_iSizeField;
        int32_t m_iCount;
        bool m_bTaken;
    };
    // A record is taken when its size field equals the received count and covers at least the
    // 16-byte header. So 16/16 passes as a record without payload, 12/12 is too short and 24/20
    // disagrees. The four rejected cases give the four log lines counted at the end.
    for (const Case& krCase : {Case{20, 20, true}, Case{16, 16, true}, Case{12, 12, false}, Case{24, 20, false},
                               Case{16, 20, false}, Case{0, 3, false}}) {
        // Builds 32 bytes, more than the largest count or size field in the table, so a case
        // cannot lead to reading past the buffer.
        Bytes viRecord = MakeRecord("SGameCmd", 3, Bytes(16, 1));
        for (int32_t i = 0; i < 4; ++i) {
            // Writes the size field lowest byte first, the byte order of the record header.
            viRecord[static_cast<size_t>(i)] = static_cast<uint8_t>(krCase.m_iSizeField >> (8 * i));
        }
        CEvtPointer xMsg = MsgFromReceivedRecord(viRecord.data(), krCase.m_iCount, 0);
        EXPECT_EQ(static_cast<bool>(xMsg), krCase.m_bTaken) << krCase.m_iSizeField << " " << krCase.m_iCount;
        if (xMsg) {
            EXPECT_EQ(xMsg->GetInt16A(), 3);
        }
    }
    EXPECT_EQ(xLog.Count("dropped a record"), 4);
}

}  // namespace

namespace {

TEST_F(ClientConMgrTest, VerdictsFromTheServerAndFromTheOwnersCombineAndClearTogether)
{
    Start();
    Login();
    // Success and failure are two separate flags: setting or clearing one leaves the other as it
    // was, so both can be true at once.
    m_pxMgr->SetConnectFailure(true);
    EXPECT_TRUE(m_pxMgr->IsConnectSuccessful());  // from the id assignment
    EXPECT_TRUE(m_pxMgr->IsConnectFailure());
    m_pxMgr->SetConnectSuccessful(false);
    EXPECT_FALSE(m_pxMgr->IsConnectSuccessful());
    EXPECT_TRUE(m_pxMgr->IsConnectFailure());

    CEvtPointer xReason;
    ASSERT_TRUE(ZEM::BuildSConnect18(xReason, YStr("full")));
    m_pxServer->SendMsg(xReason);
    // Command 20 with a payload of 1 raises the flag that GetLetTheGamesBegin reports.
    m_pxServer->Send("SConnect", 20, {1});
    m_pxMgr->Pump();
    EXPECT_STREQ(m_pxMgr->GetConnectionErrorReason().c_str(), "full");
    EXPECT_TRUE(m_pxMgr->GetLetTheGamesBegin());
    // Server messages and setters write the same values and the last one wins: "full" gives way to
    // "mine", and that in turn to the server's "gone".
    m_pxMgr->SetConnectionErrorReason(YStr("mine"));
    m_pxMgr->SetLetTheGamesBegin(false);
    EXPECT_STREQ(m_pxMgr->GetConnectionErrorReason().c_str(), "mine");
    EXPECT_FALSE(m_pxMgr->GetLetTheGamesBegin());
    ASSERT_TRUE(ZEM::BuildSConnect18(xReason, YStr("gone")));
    m_pxServer->SendMsg(xReason);
    m_pxMgr->Pump();
    EXPECT_STREQ(m_pxMgr->GetConnectionErrorReason().c_str(), "gone");

    // GameSpy init failure: the server is left and the failure stays set.
    m_pxServer->Send("SConnect", 17, {0});
    m_pxMgr->Pump();
    EXPECT_EQ(m_xHost.m_iClosed, 1);
    EXPECT_EQ(m_xHost.m_iGameSpyFailed, 1);
    EXPECT_TRUE(m_pxMgr->IsGameSpyInitFailed());
    EXPECT_TRUE(m_pxMgr->IsConnectFailure());
    EXPECT_FALSE(m_pxMgr->IsConnectSuccessful());
    m_pxMgr->SetGameSpyInitFailed(false);
    EXPECT_FALSE(m_pxMgr->IsGameSpyInitFailed());
    // The setter also sets the flag without the server's word.
    m_pxMgr->SetGameSpyInitFailed(true);
    EXPECT_TRUE(m_pxMgr->IsGameSpyInitFailed());
    m_pxMgr->SetGameSpyInitFailed(false);

    // Logging in to another server clears the failure that outlasted the leave and sets success
    // again.
    Login(12, "10.0.0.7:4000");
    EXPECT_FALSE(m_pxMgr->IsConnectFailure());
    EXPECT_TRUE(m_pxMgr->IsConnectSuccessful());
}

}  // namespace
