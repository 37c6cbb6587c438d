/*
 * Drives a wrapper from outside over loop kits joined by a hub, and judges it by return values,
 * kit counters and captured log lines. The connection tests make attempts at a host by hand or let
 * a client wrapper connect, then follow the link until it is refused, closed or left. The
 * negotiation tests set the kit's answers first, start, and look at the errors, the cookie and the
 * worker thread. Threads do part of the work, so such results are polled with WaitFor before
 * anything that depends on them is read.
 */
#include "testing/tlLogCapture.h"
#include "vornGaeSpyLoopKit.h"
#include "win/vornGaeSpyWrap.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>

using namespace gstest;

namespace {

// Matches a part of a line, so callers can leave out counts and addresses. The lines are fetched
// anew on each call, which lets a WaitFor condition poll it.
bool GsLogged(const std::string& p_krText)
{
    const std::vector<std::string> vsLines = tltest::CLogCapture::Texts("GameSpyWrap");
    return std::any_of(vsLines.begin(), vsLines.end(),
                       [&](const std::string& s) { return s.find(p_krText) != std::string::npos; });
}

// Needs the whole line to be equal, unlike GsLogged, and gives the first match. A missing line
// gives -1, which sorts before any real index, so an order check must also prove that the earlier
// line exists.
int32_t GsLineIndex(const std::string& p_krText)
{
    const std::vector<std::string> vsLines = tltest::CLogCapture::Texts("GameSpyWrap");
    for (size_t i = 0; i < vsLines.size(); ++i) {
        if (vsLines[i] == p_krText) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// The length is passed explicitly, so the text is exactly what the host compares and does not
// depend on a terminator. Adding or dropping one character gives the near misses used below.
std::string ConnectText()
{
    return std::string(kpkGaeSpyConnectText, kiGaeSpyConnectTextLength);
}

// A host wrapper listening on its loop kit, and a client wrapper.
struct GsPair
{
    // The order of these members matters: they are destroyed in reverse, so both wrappers go
    // before the kits they refer to, and the kits before the hub.
    tltest::CLogCapture m_xLog;
    CLoopHub m_xHub;
    CLoopKit m_xHostKit{m_xHub};
    CLoopKit m_xClientKit{m_xHub};
    CGaeSpyWrap m_xHost{m_xHostKit};
    CGaeSpyWrap m_xClient{m_xClientKit};

    GsPair()
    {
        // The server role is set before the thread starts, so the first pass already runs as a
        // host. The wait for a first think proves that the thread is running before a test makes
        // an attempt. It is an EXPECT because a fatal assertion cannot be used in a constructor.
        m_xHost.GetImpl().SetServer(true);
        m_xHost.GetImpl().StartGT2Communication();
        EXPECT_TRUE(WaitFor([this] { return m_xHostKit.m_iThinks.load() > 0; }));
    }

    // A browsed server at index p_iId of the client's list.
    CGameServerInfo& AddServer(const char* p_pkPublic, const char* p_pkPrivate, uint16_t p_iPrivatePort = 1)
    {
        // The returned reference points into the client's own list. A further AddServer may move
        // the elements, so a caller that adds two servers must fetch the first one again, and a
        // change through the reference changes the listed entry.
        std::vector<CGameServerInfo>& rvxServers = m_xClient.GetImpl().GetHolder()->m_vxServers;
        rvxServers.emplace_back();
        CGameServerInfo& rxServer = rvxServers.back();
        // The id is taken after the append, so it equals the index: the first server gets 1 - 1 =
        // 0, the second 1.
        rxServer.m_iId = static_cast<int32_t>(rvxServers.size()) - 1;
        rxServer.m_sHostName = "LoopHost";
        rxServer.m_sPublicIp = p_pkPublic;
        rxServer.m_iPublicPort = m_xHostKit.GetPort();
        rxServer.m_sPrivateIp = p_pkPrivate;
        rxServer.m_iPrivatePort = p_iPrivatePort;
        return rxServer;
    }
};

TEST(GaeSpyWrapTest, ServerInfoAndErrorsThroughTheWrapper)
{
    tltest::CLogCapture xLog;
    CLoopHub xHub;
    CLoopKit xKit(xHub);
    CGaeSpyWrap xWrap(xKit);
    EXPECT_TRUE(xWrap.SetServerInfo("NumPlayers", "8", true));
    // "08" is accepted but is not a change from "8", so the report count stays 1. The next key
    // does change and raises it to 2.
    EXPECT_TRUE(xWrap.SetServerInfo("NumPlayers", "08", true));
    EXPECT_EQ(xKit.m_iReports.load(), 1);
    EXPECT_TRUE(xWrap.SetServerInfo("Gameversion", "2", true));
    EXPECT_EQ(xKit.m_iReports.load(), 2);
    EXPECT_FALSE(xWrap.GetDesc().m_bChanged);
    // The name differs from the accepted one only in case and is refused, so key names are
    // case-sensitive.
    EXPECT_FALSE(xWrap.SetServerInfo("numplayers", "8", true));
    YStr sText;
    // An empty error list answers -1. After three errors the answer is 2, the index of the newest,
    // and the text is that of the last one added.
    EXPECT_EQ(xWrap.GetLastError(sText), -1);
    xWrap.AddError(0, 1);
    xWrap.AddError(1, 1000);
    xWrap.AddError(2, 1003);
    EXPECT_EQ(xWrap.GetLastError(sText), 2);
    EXPECT_STREQ(sText.c_str(), "init timed out: Unable to communicate with NAT Negotiation Server");
}

TEST(GaeSpyWrapTest, ConnectAttemptsAreCheckedAndOnePerAddress)
{
    GsPair xPair;
    CGaeSpyWrapImpl& rxHost = xPair.m_xHost.GetImpl();
    std::string sReason;
    // One character too many is refused with answer 2 and a reason. The next attempt is one
    // character short and must fail the same way, so neither a prefix nor a suffix match is
    // enough.
    EXPECT_EQ(xPair.m_xHostKit.Attempt(LoopIp(), 5000, ConnectText() + "!", &sReason), 2);
    EXPECT_EQ(sReason, "Invalid initial message.");
    EXPECT_TRUE(GsLogged("GS Server: Reject connection."));
    EXPECT_EQ(xPair.m_xHostKit.Attempt(LoopIp(), 5000, ConnectText().substr(1), nullptr), 2);
    EXPECT_EQ(rxHost.NumConnections(), 0);

    EXPECT_EQ(xPair.m_xHostKit.Attempt(LoopIp(), 5000, ConnectText(), nullptr), 1);
    ASSERT_EQ(rxHost.NumConnections(), 1);
    // Reading index 0 is valid only because the count was asserted to be 1 just before.
    EXPECT_TRUE(rxHost.IsNewConnection(0));
    EXPECT_FALSE(rxHost.GetConnectionKey(0).IsNull());
    EXPECT_TRUE(GsLogged("Accepted connection from 127.0.0.1:5000"));

    // The same address and port again: accepted by the kit, then closed.
    EXPECT_EQ(xPair.m_xHostKit.Attempt(LoopIp(), 5000, ConnectText(), nullptr), 1);
    // The kit's answer is still 1, so the duplicate shows elsewhere: the count does not grow, one
    // link is closed and the partner list keeps its single entry.
    EXPECT_EQ(rxHost.NumConnections(), 1);
    EXPECT_TRUE(GsLogged("GT2ConnectAttemptCallback::Couldnt add new connection"));
    EXPECT_EQ(xPair.m_xHostKit.m_iLinkCloses.load(), 1);
    EXPECT_EQ(rxHost.GetPartners().Count(), 1);
}

TEST(GaeSpyWrapTest, NoNatConnectsToThePublicAddressAndCarriesData)
{
    GsPair xPair;
    CGaeSpyWrapImpl& rxClient = xPair.m_xClient.GetImpl();
    const CGameServerInfo xServer = xPair.AddServer("127.0.0.1", "0.0.0.0");
    ASSERT_TRUE(rxClient.ConnectToServer(xServer));
    EXPECT_TRUE(GsLogged("GetConnectionMode: NS_NONAT"));
    EXPECT_EQ(rxClient.NumConnections(), 1);
    EXPECT_EQ(xPair.m_xClientKit.m_vsConnectTargets.front(), xPair.m_xHostKit.GetAddress());
    rxClient.StartGT2Communication();

    std::vector<uint8_t> viData(600, 0x5A);
    // Sending needs room beyond the payload: 620 free bytes are too few for 600, while 632, which
    // is 32 more than the data, are enough. The refused send answers -1 and queues nothing, since
    // the host later sees exactly 600 bytes.
    xPair.m_xClientKit.m_iFreeSpace = 620;
    EXPECT_EQ(rxClient.Send(viData.data(), 600), -1);
    xPair.m_xClientKit.m_iFreeSpace = 632;
    EXPECT_EQ(rxClient.Send(viData.data(), 600), 600);
    CGaeSpyWrapImpl& rxHost = xPair.m_xHost.GetImpl();
    // The client's connect returns before the host's thread has necessarily listed the link, so
    // the key can be read only after this wait.
    ASSERT_TRUE(WaitFor([&] { return rxHost.NumConnections() == 1; }));
    const CGuid xKey = rxHost.GetConnectionKey(0);
    // With a null buffer Recv reports the waiting bytes and leaves them in the queue, which is why
    // the next call still gets all 600.
    ASSERT_TRUE(WaitFor([&] { return rxHost.Recv(xKey, nullptr, 0) == 600; }));
    uint8_t viBuffer[700] = {};
    EXPECT_EQ(rxHost.Recv(xKey, viBuffer, 700), 600);
    EXPECT_EQ(viBuffer[599], 0x5A);

    // The client leaves: the host's entry goes, reads answer -2.
    rxClient.Disconnect();
    EXPECT_TRUE(WaitFor([&] { return rxHost.Recv(xKey, nullptr, 0) == -2; }));
    EXPECT_EQ(rxHost.NumConnections(), 0);
}

TEST(GaeSpyWrapTest, ReceivedDataBeyondTheBoundClosesTheConnection)
{
    GsPair xPair;
    CGaeSpyWrapImpl& rxClient = xPair.m_xClient.GetImpl();
    ASSERT_TRUE(rxClient.ConnectToServer(xPair.AddServer("127.0.0.1", "0.0.0.0")));
    std::vector<uint8_t> viBlock(4000, 1);
    // Free space is made huge so that the sends below do not fail for lack of room, and the host's
    // bound is the limit that is met.
    xPair.m_xClientKit.m_iFreeSpace = 1 << 30;
    // The division rounds down, so one block more always passes the bound. With a bound of 10000
    // it would be 2 + 1 = 3 blocks, 12000 bytes. The host does not read, so they pile up.
    const int32_t iBlocks = static_cast<int32_t>(CGaeSpyConnTable::kiMaxQueued / 4000) + 1;
    for (int32_t i = 0; i < iBlocks; ++i) {
        ASSERT_EQ(rxClient.Send(viBlock.data(), 4000), 4000);
    }
    CGaeSpyWrapImpl& rxHost = xPair.m_xHost.GetImpl();
    // The closing is done on the host's thread, so the log line is awaited before the count and
    // the error are read.
    ASSERT_TRUE(WaitFor([&] { return GsLogged("bytes queued, closed"); }));
    EXPECT_EQ(rxHost.NumConnections(), 0);
    YStr sText;
    xPair.m_xHost.GetLastError(sText);
    EXPECT_STREQ(sText.c_str(), "Communication Error");
}

TEST(GaeSpyWrapTest, EqualNatTriesThePrivateAddressFirst)
{
    GsPair xPair;
    CGaeSpyWrapImpl& rxClient = xPair.m_xClient.GetImpl();
    // Both public texts are 127.0.0.1; the private address reaches nobody.
    const CGameServerInfo xServer = xPair.AddServer("127.0.0.1", "10.1.1.1", 7777);
    EXPECT_TRUE(rxClient.ConnectToServer(xServer));
    EXPECT_TRUE(GsLogged("GetConnectionMode: GetConnectionMode NS_EQUALNAT"));
    const std::string sPublic = xPair.m_xHostKit.GetAddress();
    // The size is asserted first because both indexes are read next. Two targets mean that the
    // failed private connect did not end the attempt.
    ASSERT_EQ(xPair.m_xClientKit.m_vsConnectTargets.size(), 2u);
    EXPECT_EQ(xPair.m_xClientKit.m_vsConnectTargets[0], "10.1.1.1:7777");
    EXPECT_EQ(xPair.m_xClientKit.m_vsConnectTargets[1], sPublic);
    // This proves that the failure line exists. Without it a missing line would give -1 and still
    // pass the order check that follows.
    EXPECT_GE(GsLineIndex("ConnectToServer: Failed to connect to 10.1.1.1:7777 (private ip)"), 0);
    EXPECT_LT(GsLineIndex("ConnectToServer: Failed to connect to 10.1.1.1:7777 (private ip)"),
              GsLineIndex("ConnectToServer: Success connect to " + sPublic + " (public ip)"));
    // The failed connect left no entry.
    EXPECT_EQ(rxClient.NumConnections(), 1);
}

TEST(GaeSpyWrapTest, BusyServerIsRefusedAtOnce)
{
    GsPair xPair;
    CGameServerInfo& rxServer = xPair.AddServer("198.51.100.1", "10.1.1.1");
    // Set through the reference, so the entry in the client's list is the busy one. The refusal
    // must come before any cookie is sent or connect is tried, as both zero counters show.
    rxServer.m_bBusy = true;
    EXPECT_FALSE(xPair.m_xClient.GetImpl().ConnectToServer(rxServer));
    YStr sText;
    xPair.m_xClient.GetLastError(sText);
    EXPECT_STREQ(sText.c_str(), "The Server is doing NATNegotiation with an other client, please try again later.");
    EXPECT_EQ(xPair.m_xClientKit.m_iCookiesSent.load(), 0);
    EXPECT_EQ(xPair.m_xClientKit.m_iConnects.load(), 0);
}

TEST(GaeSpyWrapTest, FailedNegotiationTrimsTheListWithoutConnecting)
{
    GsPair xPair;
    xPair.AddServer("198.51.100.1", "10.1.1.1");
    xPair.AddServer("198.51.100.2", "10.1.1.2");
    // A completion of 1 makes the negotiation fail, while 0 in the next test lets it succeed. The
    // kit must be set before ConnectToServer starts the negotiation.
    xPair.m_xClientKit.m_iCompletion = 1;
    CGaeSpyWrapImpl& rxClient = xPair.m_xClient.GetImpl();
    EXPECT_FALSE(rxClient.ConnectToServer(rxClient.GetServer(0)));
    YStr sText;
    const int32_t iLast = xPair.m_xClient.GetLastError(sText);
    // Two errors are expected, the cause and then the general failure, so the last index must be
    // at least 1 for iLast - 1 to be valid.
    ASSERT_GE(iLast, 1);
    EXPECT_STREQ(xPair.m_xClient.FormatError(iLast - 1).c_str(),
                 "Source 2 Nr 1002 Msg Partner did not register with the NAT Negotiation Server");
    EXPECT_STREQ(xPair.m_xClient.FormatError(iLast).c_str(),
                 "Source 2 Nr 1010 Msg connecting via nat negotiation failed");
    // Two servers were added and one is left, so the failed one has been taken off the list.
    EXPECT_EQ(rxClient.NumServers(), 1);
    EXPECT_EQ(xPair.m_xClientKit.m_iConnects.load(), 0);
    EXPECT_EQ(xPair.m_xClientKit.m_iCookiesSent.load(), 1);
    // The worker thread ends by itself after the result, without a Shutdown. The state is read
    // only after that, when it must be back to 0.
    ASSERT_TRUE(WaitFor([&] { return rxClient.GetThreadCount() == 0; }, 10000));
    EXPECT_EQ(rxClient.GetNatState(), 0);
}

TEST(GaeSpyWrapTest, SuccessfulNegotiationConnectsToThePartner)
{
    GsPair xPair;
    xPair.m_xClientKit.m_iCompletion = 0;
    // The kit reports the host's real address as the partner. The listed addresses reach nobody,
    // so a connect to the host's port proves that the negotiated address was used.
    xPair.m_xClientKit.m_iPartnerIp = LoopIp();
    xPair.m_xClientKit.m_iPartnerPort = xPair.m_xHostKit.GetPort();
    CGaeSpyWrapImpl& rxClient = xPair.m_xClient.GetImpl();
    EXPECT_TRUE(rxClient.ConnectToServer(xPair.AddServer("198.51.100.1", "10.1.1.1")));
    EXPECT_EQ(rxClient.GetPartners().Count(), 1);
    ASSERT_EQ(xPair.m_xClientKit.m_vsConnectTargets.size(), 1u);
    EXPECT_EQ(xPair.m_xClientKit.m_vsConnectTargets[0], xPair.m_xHostKit.GetAddress());
    EXPECT_TRUE(WaitFor([&] { return xPair.m_xHost.GetImpl().NumConnections() == 1; }));
    const int32_t iCookie = xPair.m_xClientKit.m_iBeginCookie.load();
    // The limits follow from the cookie formula in CookiesComeFromTheSystemSource: 0 + 0 + 12300
    // at least and 250000 + 9998 + 12300 = 272298 at most.
    EXPECT_GE(iCookie, 12300);
    EXPECT_LE(iCookie, 272298);
    ASSERT_TRUE(WaitFor([&] { return rxClient.GetThreadCount() == 0; }, 10000));
}

TEST(GaeSpyWrapTest, SecondNegotiationWhileOneRunsSendsNoCookie)
{
    tltest::CLogCapture xLog;
    CLoopHub xHub;
    CLoopKit xKit(xHub);
    CGaeSpyWrap xWrap(xKit);
    CGaeSpyWrapImpl& rxImpl = xWrap.GetImpl();
    ASSERT_TRUE(rxImpl.StartNATNegotiation(YStr("198.51.100.1"), 6500));
    // A second start during a running one still answers true, but the counters below stay at 1, so
    // it joins the running negotiation.
    EXPECT_TRUE(rxImpl.StartNATNegotiation(YStr("198.51.100.1"), 6500));
    EXPECT_EQ(xKit.m_iCookiesSent.load(), 1);
    EXPECT_EQ(xKit.m_iBegins.load(), 1);
    EXPECT_EQ(rxImpl.GetNatState(), 1);
    // Read before the shutdown, so the comparison with the cancelled cookie does not depend on
    // what the shutdown does to it.
    const int32_t iCookie = rxImpl.GetCookie();
    rxImpl.Shutdown();
    EXPECT_EQ(rxImpl.GetThreadCount(), 0);
    EXPECT_EQ(xKit.m_iCancelled.load(), iCookie);
}

TEST(GaeSpyWrapTest, UnavailableBackendAndFailedBeginEndTheNegotiation)
{
    tltest::CLogCapture xLog;
    CLoopHub xHub;
    CLoopKit xKit(xHub);
    CGaeSpyWrap xWrap(xKit);
    CGaeSpyWrapImpl& rxImpl = xWrap.GetImpl();
    xKit.m_iAvailability = 3;
    EXPECT_FALSE(rxImpl.StartNATNegotiation(YStr("198.51.100.1"), 6500));
    // The number is the availability value itself and the message part is empty. It is error 0, so
    // the failed begin below becomes error 1.
    EXPECT_STREQ(xWrap.FormatError(0).c_str(), "Source 5 Nr 3 Msg ");
    xKit.m_iAvailability = 1;
    xKit.m_iBeginResult = 2;
    // Not left marked as running: the next try really begins.
    EXPECT_FALSE(rxImpl.StartNATNegotiation(YStr("198.51.100.1"), 6500));
    EXPECT_STREQ(xWrap.FormatError(1).c_str(), "Source 2 Nr 2 Msg Socket allocation failed");
    EXPECT_FALSE(rxImpl.IsNatNegotiating());
    EXPECT_EQ(rxImpl.GetThreadCount(), 0);
}

TEST(GaeSpyWrapTest, NegotiationThreadReadsTheSocketBounded)
{
    tltest::CLogCapture xLog;
    CLoopHub xHub;
    CLoopKit xKit(xHub);
    CGaeSpyWrap xWrap(xKit);
    CGaeSpyWrapImpl& rxImpl = xWrap.GetImpl();
    ASSERT_TRUE(rxImpl.StartNATNegotiation(YStr("198.51.100.1"), 6500));
    CUdpSender xSender;
    std::vector<uint8_t> viMagic(CLoopKit::kviMagic, CLoopKit::kviMagic + IGaeSpyKit::kiMagicBytes);
    // One byte after the magic ones makes a datagram that the kit processes instead of one that is
    // logged as data.
    viMagic.push_back(9);
    // An oversized datagram first: dropped, the next one still read.
    xSender.SendTo(xKit.GetPort(), std::vector<uint8_t>(300, 'x'));
    xSender.SendTo(xKit.GetPort(), viMagic);
    EXPECT_TRUE(WaitFor([&] { return xKit.m_iProcessed.load() == 1; }));
    EXPECT_TRUE(GsLogged("Dropped a datagram over 255 bytes"));
    // On Windows a datagram larger than the buffer makes the receive call fail, so this checks
    // that the case is told apart from a real socket error.
    EXPECT_FALSE(GsLogged("Got recv error"));

    std::vector<uint8_t> viBinary(255);
    for (size_t i = 0; i < viBinary.size(); ++i) {
        // The values run from 255 down to 1, so the largest accepted datagram holds many
        // unprintable bytes but no zero.
        viBinary[i] = static_cast<uint8_t>(255 - i);
    }
    xSender.SendTo(xKit.GetPort(), viBinary);
    ASSERT_TRUE(WaitFor([&] { return GsLogged("Len:255"); }));
    const std::vector<std::string> vsLines = tltest::CLogCapture::Texts("GameSpyWrap");
    const auto itLine = std::find_if(vsLines.begin(), vsLines.end(),
                                     [](const std::string& s) { return s.find("Len:255") != std::string::npos; });
    EXPECT_EQ(itLine->find("NatNegThread: X|Got data (127.0.0.1:"), 0u);
    // The limit is 256 + 80 = 336 characters. Written as four characters each, 255 bytes would
    // need 1020, so the line has to cut the data short.
    EXPECT_LT(itLine->size(), 64u * 4 + 80);
    EXPECT_EQ(std::count_if(vsLines.begin(), vsLines.end(),
                            [](const std::string& s) { return s.find("Len:255") != std::string::npos; }),
              1);

    // A flood: the caller's calls still get the lock between passes.
    const std::vector<uint8_t> viSmall(20, 'a');
    ULONGLONG iLongest = 0;
    for (int32_t i = 0; i < 10000; ++i) {
        xSender.SendTo(xKit.GetPort(), viSmall);
        // One send in a hundred is followed by a timed call, 100 samples in all. The longest is
        // kept, because a single long wait for the lock is enough to fail.
        if (i % 100 == 0) {
            const ULONGLONG iStart = GetTickCount64();
            rxImpl.NumConnections();
            iLongest = std::max(iLongest, GetTickCount64() - iStart);
        }
    }
    EXPECT_LT(iLongest, 1000u);
    rxImpl.Shutdown();
    EXPECT_EQ(rxImpl.GetThreadCount(), 0);
}

TEST(GaeSpyWrapTest, CookiesComeFromTheSystemSource)
{
    std::srand(1);
    std::vector<int32_t> viRandSequence;
    std::set<int32_t> xSeen;
    bool bDiffers = false;
    for (int32_t i = 0; i < 1000; ++i) {
        const int32_t iFirst = std::rand() % 26 * 10000;
        // The first part is a multiple of 10000 up to 250000, the second runs from 0 to 9998.
        // Drawing 3 and 42 would give 30000 + 42 + 12300 = 42342.
        const int32_t iRand = iFirst + std::rand() % 9999 + 12300;
        const int32_t iCookie = CGaeSpyWrapImpl::NewNatCookie();
        ASSERT_GE(iCookie, 12300);
        ASSERT_LE(iCookie, 272298);
        bDiffers = bDiffers || iCookie != iRand;
        xSeen.insert(iCookie);
    }
    EXPECT_TRUE(bDiffers);
    // Spread evenly over about 260000 values, 1000 draws repeat about twice, so 900 leaves wide
    // room for chance.
    EXPECT_GT(xSeen.size(), 900u);
}

TEST(GaeSpyWrapTest, StoppingTheCommunicationThread)
{
    tltest::CLogCapture xLog;
    CLoopHub xHub;
    CLoopKit xKit(xHub);
    CGaeSpyWrap xWrap(xKit);
    CGaeSpyWrapImpl& rxImpl = xWrap.GetImpl();
    rxImpl.StartGT2Communication();
    ASSERT_TRUE(WaitFor([&] { return xKit.m_iThinks.load() > 0; }));
    rxImpl.CommTickStop();
    EXPECT_EQ(rxImpl.GetThreadCount(), 0);

    // A think that blocks: the stop gives up after its steps, the thread
    // still running.
    rxImpl.StartGT2Communication();
    xKit.m_iThinkBlockMs = 3000;
    // Taken after the block is set. One more finished think means that the next one began later
    // and so sees the 3000 ms, and begun above finished means that the thread is inside it.
    const int32_t iThinks = xKit.m_iThinks.load();
    ASSERT_TRUE(WaitFor([&] { return xKit.m_iThinks.load() > iThinks && xKit.m_iThinksBegun > xKit.m_iThinks; }));
    rxImpl.CommTickStop();
    EXPECT_EQ(rxImpl.GetThreadCount(), 1);
    EXPECT_TRUE(tltest::CLogCapture::Has("CommTickStop 1 1"));
    // Later thinks no longer block, so the thread can get out of its loop once the current one
    // returns, and Shutdown must leave no thread.
    xKit.m_iThinkBlockMs = 0;
    rxImpl.Shutdown();
    EXPECT_EQ(rxImpl.GetThreadCount(), 0);
}

TEST(GaeSpyWrapTest, ShutdownRightAfterStartLeavesNoThread)
{
    CLoopHub xHub;
    CLoopKit xKit(xHub);
    // Repeated because the outcome depends on how far the new thread has come when the shutdown
    // arrives. The kit is shared, so a thread left over from one round would still use it in the
    // next.
    for (int32_t i = 0; i < 20; ++i) {
        CGaeSpyWrap xWrap(xKit);
        xWrap.GetImpl().StartGT2Communication();
        xWrap.GetImpl().Shutdown();
        EXPECT_EQ(xWrap.GetImpl().GetThreadCount(), 0);
    }
}

}  // namespace
