/*
 * Runs the GS transport through a real connection manager, mostly against loop kits that replace
 * the online service inside the process. The rig joins a client transport and a listening host
 * wrapper through one hub; further tests let the transport host, or use the kit that
 * CreateWinTransport supplies. Data and closes arrive when a kit thinks, often on another thread,
 * so the tests poll with WaitFor before they check such results. Between them they cover the
 * server list, byte counts, thread shutdown and server information.
 */
#include "../vornTestSupport.h"
#include "net/win/vornWinEnv.h"
#include "vornGaeSpyLoopKit.h"
#include "win/vornGSTransport.h"
#include "win/vornGaeSpyWrap.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <tlhelp32.h>

#include <functional>

using namespace gstest;
using namespace vorntest;

namespace {

int32_t GsProcessThreads()
{
    // A thread snapshot covers the whole system whatever process id is passed, hence the owner
    // test in the loop. Thread32First fails unless dwSize is set beforehand.
    const HANDLE hSnapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 xEntry{};
    xEntry.dwSize = sizeof xEntry;
    int32_t iCount = 0;
    for (BOOL bMore = Thread32First(hSnapshot, &xEntry); bMore; bMore = Thread32Next(hSnapshot, &xEntry)) {
        iCount += xEntry.th32OwnerProcessID == GetCurrentProcessId() ? 1 : 0;
    }
    CloseHandle(hSnapshot);
    return iCount;
}

// A manager whose "GS" transport runs on a loop kit; a host wrapper on the
// same hub listens.
struct GsTransportRig
{
    // Member order matters, since destruction runs in reverse: the manager goes first, together
    // with its transport and kit, while the hub that the kit's destructor locks still exists. The
    // host environment, captured by the manager's callbacks, goes last.
    TestHost m_xHost;
    CLoopHub m_xHub;
    CLoopKit m_xServerKit{m_xHub};
    CGaeSpyWrap m_xServer{m_xServerKit};
    // Not owned: the transport holds the kit, so this pointer dangles once m_pxMgr is reset.
    CLoopKit* m_pxKit = nullptr;
    std::unique_ptr<CConMgr> m_pxMgr;

    GsTransportRig()
    {
        CNetEnv xEnv = m_xHost.MakeEnv();
        // The factory runs inside AddTransport, which is why m_pxKit is set by the time the
        // constructor ends. It captures this, so the rig must not be copied or moved.
        xEnv.m_fnCreateTransport = [this](CConMgr& p_rxMgr, const char*) -> CAcceptMgr* {
            auto pxKit = std::make_unique<CLoopKit>(m_xHub);
            m_pxKit = pxKit.get();
            return new CAcceptMgrGS(p_rxMgr, std::move(pxKit));
        };
        m_pxMgr = std::make_unique<CConMgr>(0, xEnv);
        EXPECT_TRUE(m_pxMgr->AddTransport("GS"));
        m_xServer.GetImpl().SetServer(true);
        m_xServer.GetImpl().StartGT2Communication();
        // The host's loop must be running before a test connects, because connect attempts are
        // answered only from its Think.
        EXPECT_TRUE(gstest::WaitFor([this] { return m_xServerKit.m_iThinks.load() > 0; }));
    }

    // The process wrapper belongs to the manager's transport, not to m_xServer: it becomes null
    // when the manager is destroyed, although m_xServer lives on.
    CGaeSpyWrapImpl& Client() { return CGaeSpyWrap::GetProcessWrap()->GetImpl(); }

    // Lists the rig's own host under its real loopback port and returns the text that Connect
    // accepts for it.
    YStr AddServer()
    {
        CGameServerInfo xServer;
        xServer.m_sGameName = "tland";
        xServer.m_sGameVersion = "1.0";
        xServer.m_sHostName = "Loop";
        xServer.m_sPublicIp = "127.0.0.1";
        xServer.m_iPublicPort = m_xServerKit.GetPort();
        xServer.m_sPrivateIp = "0.0.0.0";
        Client().GetHolder()->m_vxServers.push_back(xServer);
        return xServer.GetAddressText();
    }
};

TEST(GSTransportTest, ConnectsOnlyToAListedServer)
{
    GsTransportRig xRig;
    const YStr sAddress = xRig.AddServer();
    std::string sOther = sAddress.c_str();
    sOther[sOther.size() - 1] = '7';
    EXPECT_FALSE(xRig.m_pxMgr->Connect(sOther.c_str()));
    // A count of zero shows that the address was refused from the server list, before the kit was
    // asked to connect.
    EXPECT_EQ(xRig.m_pxKit->m_iConnects.load(), 0);
    EXPECT_TRUE(xRig.m_xHost.Logged("ConMgr Connect " + sOther + " : FAIL"));

    CConnectionPtr xLink = xRig.m_pxMgr->Connect(sAddress.c_str());
    ASSERT_TRUE(xLink);
    EXPECT_STREQ(xLink->GetTransportName(), "GS");
    EXPECT_EQ(xLink->GetByteRate(), 8192);
    EXPECT_EQ(xLink->GetMaxChunk(), 512);
    EXPECT_TRUE(xRig.m_xHost.Logged("Trying GS connect to " + std::string(sAddress.c_str())));
    EXPECT_TRUE(xRig.m_xHost.Logged("ConMgr Connect " + std::string(sAddress.c_str()) + " : OK"));
}

TEST(GSTransportTest, RawTransfersCountOnlyBytesThatMoved)
{
    GsTransportRig xRig;
    CConnectionPtr xLink = xRig.m_pxMgr->Connect(xRig.AddServer().c_str());
    ASSERT_TRUE(xLink);
    CGaeSpyWrapImpl& rxServer = xRig.m_xServer.GetImpl();
    // Connect can return before the host has entered the link, so its key is read only once the
    // entry exists.
    ASSERT_TRUE(gstest::WaitFor([&] { return rxServer.NumConnections() == 1; }));
    const CGuid xKey = rxServer.GetConnectionKey(0);

    const std::vector<uint8_t> viData(600, 3);
    // Sending needs room beyond the payload: 600 bytes are refused whole with 620 free and taken
    // whole with 632. The refused call must leave the sent count at 0.
    xRig.m_pxKit->m_iFreeSpace = 620;
    EXPECT_EQ(xLink->SendRaw(viData.data(), 600), -1);
    EXPECT_EQ(xLink->GetBytesSent(), 0);
    xRig.m_pxKit->m_iFreeSpace = 632;
    EXPECT_EQ(xLink->SendRaw(viData.data(), 600), 600);
    EXPECT_EQ(xLink->GetBytesSent(), 600);
    ASSERT_TRUE(gstest::WaitFor([&] { return rxServer.Recv(xKey, nullptr, 0) == 600; }));

    // Two chunks back, 100 and 50 bytes; 30 read leaves 120.
    const std::vector<uint8_t> viFirst(100, 1);
    const std::vector<uint8_t> viSecond(50, 2);
    ASSERT_EQ(rxServer.SendTo(xKey, viFirst.data(), 100), 100);
    ASSERT_EQ(rxServer.SendTo(xKey, viSecond.data(), 50), 50);
    // Both chunks must have arrived before the reads below, or their sizes would depend on thread
    // timing.
    ASSERT_TRUE(gstest::WaitFor([&] { return xLink->RecvRaw(nullptr, 0) == 150; }));
    uint8_t viBuffer[200] = {};
    EXPECT_EQ(xLink->RecvRaw(viBuffer, 30), 30);
    EXPECT_EQ(xLink->RecvRaw(nullptr, 0), 120);
    // This read crosses the chunk border: 70 bytes left of the first chunk and 50 of the second,
    // so index 119 holds a 2.
    EXPECT_EQ(xLink->RecvRaw(viBuffer, 200), 120);
    EXPECT_EQ(viBuffer[119], 2);
    EXPECT_EQ(xLink->GetBytesReceived(), 150);
    // Each read that moved bytes adds one entry; the size queries with a null buffer add none.
    EXPECT_EQ(xLink->GetReceivedSizes(), (std::vector<int32_t>{30, 120}));

    // The host drops the link: the wrapper's entry goes and reads say -2.
    rxServer.CloseConnection(xKey);
    ASSERT_TRUE(gstest::WaitFor([&] { return xRig.Client().NumConnections() == 0; }));
    EXPECT_EQ(xLink->RecvRaw(viBuffer, 10), -2);
    EXPECT_TRUE(xLink->IsClosed());
    EXPECT_EQ(xLink->SendRaw(viData.data(), 10), -1);
}

TEST(GSTransportTest, RemovingTheTransportStopsEveryThread)
{
    GsTransportRig xRig;
    // Taken after the rig has started, so the host's own threads are part of the baseline and only
    // the client's show up as the difference.
    const int32_t iThreadsBefore = GsProcessThreads();
    ASSERT_TRUE(xRig.m_pxMgr->Connect(xRig.AddServer().c_str()));
    CGaeSpyWrapImpl& rxClient = xRig.Client();
    // Negotiation runs beside the connection's own thread, which brings the client to two.
    ASSERT_TRUE(rxClient.StartNATNegotiation(YStr("198.51.100.1"), 6500));
    EXPECT_EQ(rxClient.GetThreadCount(), 2);
    EXPECT_EQ(GsProcessThreads(), iThreadsBefore + 2);
    xRig.m_pxMgr.reset();
    EXPECT_EQ(CGaeSpyWrap::GetProcessWrap(), nullptr);
    // A thread's last step is leaving the lock; the system sees it end soon after.
    EXPECT_TRUE(gstest::WaitFor([&] { return GsProcessThreads() == iThreadsBefore; }));
}

TEST(GSTransportTest, HostingTransportHandsAcceptedConnectionsToTheManager)
{
    TestHost xHost;
    CLoopHub xHub;
    CLoopKit* pxHostKit = nullptr;
    CNetEnv xEnv = xHost.MakeEnv();
    xEnv.m_fnCreateTransport = [&](CConMgr& p_rxMgr, const char*) -> CAcceptMgr* {
        auto pxKit = std::make_unique<CLoopKit>(xHub);
        pxHostKit = pxKit.get();
        return new CAcceptMgrGS(p_rxMgr, std::move(pxKit));
    };
    CConMgr xMgr(0, xEnv);
    ASSERT_TRUE(xMgr.AddTransport("GS"));
    CAcceptMgrGS& rxTransport = static_cast<CAcceptMgrGS&>(*xMgr.GetTransport(0));
    rxTransport.SetHosting(true);
    ASSERT_TRUE(rxTransport.StartAccept(""));
    // The loop kit fails a connect at once when its target is not listening, so the client waits
    // for the host's loop first.
    ASSERT_TRUE(gstest::WaitFor([&] { return pxHostKit->m_iThinks.load() > 0; }));

    CLoopKit xClientKit(xHub);
    CGaeSpyWrap xClient(xClientKit);
    ASSERT_TRUE(xClient.GetImpl().ConnectTo(YStr("127.0.0.1"), pxHostKit->GetPort()));
    ASSERT_TRUE(gstest::WaitFor([&] {
        // Accepted connections enter the manager's list during Update, so the wait has to pump it.
        xMgr.Update(-1);
        return xMgr.NumConnections() == 1;
    }));
    CConnectionPtr xLink = xMgr.GetConnection(0);
    EXPECT_EQ(xLink->GetRemoteAddress().GetLength(), 32);
    const uint8_t viData[4] = {1, 2, 3, 4};
    ASSERT_EQ(xClient.GetImpl().Send(viData, 4), 4);
    // Sending worked without the client's loop, but its kit hands over incoming data only in
    // Think, so the loop must run before the reply can arrive.
    xClient.GetImpl().StartGT2Communication();
    ASSERT_TRUE(gstest::WaitFor([&] { return xLink->RecvRaw(nullptr, 0) == 4; }));
    ASSERT_EQ(xLink->SendRaw(viData, 4), 4);
    ASSERT_TRUE(gstest::WaitFor([&] { return xClient.GetImpl().Recv(CGuid(), nullptr, 0) == 4; }));
    xMgr.Update(-1);
    EXPECT_EQ(xMgr.NumConnections(), 1);
}

TEST(GSTransportTest, ProgramKitHasNoServices)
{
    TestHost xHost;
    CNetEnv xEnv = xHost.MakeEnv();
    xEnv.m_fnCreateTransport = &CreateWinTransport;
    CConMgr xMgr(0, xEnv);
    // With no transport added there is nothing to take the value; the same call succeeds further
    // down, once "GS" is present.
    EXPECT_FALSE(xMgr.SetServerInfo("MapName", "Delta", false));
    ASSERT_TRUE(xMgr.AddTransport("GS"));
    EXPECT_STREQ(xMgr.GetTransport(0)->GetName(), "GS");
    ASSERT_NE(CGaeSpyWrap::GetProcessWrap(), nullptr);
    CGameServerInfo xServer;
    xServer.m_sPublicIp = "127.0.0.1";
    xServer.m_sPrivateIp = "0.0.0.0";
    CGaeSpyWrap::GetProcessWrap()->GetImpl().GetHolder()->m_vxServers.push_back(xServer);
    const std::string sAddress = xServer.GetAddressText().c_str();
    // The server is listed this time, so the failure comes from the kit and not from the list
    // lookup.
    EXPECT_FALSE(xMgr.Connect(sAddress.c_str()));
    EXPECT_TRUE(xHost.Logged("ConMgr Connect " + sAddress + " : FAIL"));
    EXPECT_FALSE(xMgr.GetTransport(0)->StartAccept(""));

    for (const char* pkKey : {"MapName", "NumPlayers", "GameType", "LockDiplomacy", "Gameversion", "LevelCheckSum"}) {
        EXPECT_TRUE(xMgr.SetServerInfo(pkKey, "1", true)) << pkKey;
    }
    // Key names are matched with their case: "MapName" was accepted above.
    EXPECT_FALSE(xMgr.SetServerInfo("mapname", "1", true));
    // The manager's entry point is what the client's reporting uses: the
    // values land in the wrapper's own server description.
    EXPECT_TRUE(xMgr.SetServerInfo("MapName", "Delta", false));
    EXPECT_TRUE(xMgr.SetServerInfo("MaxPlayers", "6", false));
    EXPECT_STREQ(CGaeSpyWrap::GetProcessWrap()->GetDesc().m_sMapName.c_str(), "Delta");
    EXPECT_EQ(CGaeSpyWrap::GetProcessWrap()->GetDesc().m_iMaxPlayers, 6);
}

}  // namespace
