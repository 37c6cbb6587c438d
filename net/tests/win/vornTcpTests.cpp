/*
 * Runs connection managers over real loopback TCP sockets. The fixture starts a server manager on
 * a port chosen by the system, and tests reach it with a second manager or with a plain socket
 * that can send broken frames. Nothing moves by itself: accepting, reading and dropping closed
 * links happen while a test calls Update, mostly through PumpUntil, so a test first acts, then
 * pumps until the effect shows. The last tests turn address texts into addresses and back.
 */
#include "win/vornTcp.h"
#include "../vornTestSupport.h"
#include "net/win/vornWinEnv.h"
#include "yem/yPlatform.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>

using namespace vorntest;

namespace {

// Keeps the test host's environment but puts in the real clock, the real sleep and the Windows
// transport factory, since real sockets need real time to pass.
CNetEnv LoopbackEnv(TestHost& p_rxHost)
{
    CNetEnv xEnv = p_rxHost.MakeEnv();
    xEnv.m_fnTickMs = [] { return static_cast<int64_t>(GetTickCount64()); };
    xEnv.m_fnSleepMs = [](uint32_t p_iMs) { Sleep(p_iMs); };
    xEnv.m_fnCreateTransport = &CreateWinTransport;
    return xEnv;
}

// Services the managers until the condition holds; false after the time-out.
bool PumpUntil(const std::vector<CConMgr*>& p_krMgrs, const std::function<bool()>& p_krDone,
               int32_t p_iTimeoutMs = 5000)
{
    const ULONGLONG iEnd = GetTickCount64() + static_cast<ULONGLONG>(p_iTimeoutMs);
    // The condition is tested before the clock, so one that already holds returns true without any
    // Update, and one that comes true during the last pause still counts. With an empty list this
    // is a plain poll and the condition has to drive the work.
    while (!p_krDone()) {
        if (GetTickCount64() > iEnd) {
            return false;
        }
        for (CConMgr* pxMgr : p_krMgrs) {
            pxMgr->Update(-1);
        }
        Sleep(1);
    }
    return true;
}

// A plain socket client, for peers that do not speak the frame format.
class RawClient
{
public:
    explicit RawClient(int32_t p_iPort)
    {
        // Winsock must be started before the first socket call, and a raw client may be made
        // without a manager having done it.
        InitWinsock();
        m_iSocket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in xAddr{};
        xAddr.sin_family = AF_INET;
        xAddr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        xAddr.sin_port = htons(static_cast<u_short>(p_iPort));
        // A TCP connect succeeds as soon as the listening socket's queue takes it, before the
        // manager accepts. Tests therefore wait for the server's count as well.
        m_bConnected = connect(m_iSocket, reinterpret_cast<const sockaddr*>(&xAddr), sizeof(xAddr)) == 0;
    }
    ~RawClient() { Close(); }
    void Send(const Bytes& p_krBytes)
    {
        send(m_iSocket, reinterpret_cast<const char*>(p_krBytes.data()), static_cast<int>(p_krBytes.size()), 0);
    }
    void Close()
    {
        if (m_iSocket != INVALID_SOCKET) {
            closesocket(m_iSocket);
            // Resetting the handle lets a test close early, with the destructor's second Close
            // doing nothing.
            m_iSocket = INVALID_SOCKET;
        }
    }
    bool m_bConnected = false;

private:
    SOCKET m_iSocket = INVALID_SOCKET;
};

class TcpTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_pxServer = std::make_unique<CConMgr>(0, LoopbackEnv(m_xServerHost));
        m_pxClient = std::make_unique<CConMgr>(0, LoopbackEnv(m_xClientHost));
        ASSERT_TRUE(m_pxServer->AddTransport("TCP"));
        ASSERT_TRUE(m_pxClient->AddTransport("TCP"));
        auto* pxListener = static_cast<CAcceptMgrTcp*>(m_pxServer->FindTransport("TCP"));
        // Port 0 lets the system choose a free port, so parallel runs do not collide. The real
        // number is known only after binding and is read back for Address.
        ASSERT_TRUE(pxListener->StartAccept("127.0.0.1:0"));
        EXPECT_TRUE(pxListener->IsAccepting());
        m_iPort = pxListener->GetBoundAddress().m_iPort;
        ASSERT_GT(m_iPort, 0);
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_iPort); }
    bool WaitForServerConnections(int32_t p_iCount)
    {
        // Works for a falling count too: with 0 it pumps until the server has noticed the close
        // and dropped the link.
        return PumpUntil({m_pxServer.get()}, [&] { return m_pxServer->NumConnections() == p_iCount; });
    }

    // The hosts stand before the managers whose environments were made from them, so they are
    // destroyed after them.
    TestHost m_xServerHost;
    TestHost m_xClientHost;
    std::unique_ptr<CConMgr> m_pxServer;
    std::unique_ptr<CConMgr> m_pxClient;
    int32_t m_iPort = 0;
};

TEST_F(TcpTest, TwoManagersExchangeRecordsBothWaysAndSeePeerClose)
{
    CConnectionPtr xClientLink = m_pxClient->Connect(Address().c_str());
    ASSERT_TRUE(xClientLink);
    EXPECT_TRUE(m_xClientHost.Logged("Connection to " + Address() + " ok"));
    ASSERT_TRUE(WaitForServerConnections(1));
    CConnectionPtr xServerLink = m_pxServer->GetConnection(0);
    EXPECT_EQ(xServerLink->GetByteRate(), CTcpConnection::kiLoopbackRate);
    EXPECT_EQ(xClientLink->GetMaxChunk(), CTcpConnection::kiLoopbackRate);
    EXPECT_TRUE(m_xServerHost.Logged("Accept succeeded"));

    Bytes viBig(300000);
    for (size_t i = 0; i < viBig.size(); ++i) {
        // Gives bytes that do not simply count up, so lost or swapped blocks show: the first three
        // are 0, 27 and 55.
        viBig[i] = static_cast<uint8_t>(i * 2654435761u >> 17);
    }
    const std::vector<Bytes> vxUp = {MakeRecord("SConnect", 1, {1, 2}), MakeRecord("SGameCmd", 0, viBig)};
    const std::vector<Bytes> vxDown = {MakeRecord("SGObjCmd", 0, Bytes(40, 9)), MakeRecord("LLaunch", 4, {})};
    // Both directions are queued before anything is pumped, so the records cross each other and
    // neither side waits for an answer.
    for (const Bytes& krRecord : vxUp) {
        ASSERT_TRUE(xClientLink->Send(krRecord.data(), static_cast<int32_t>(krRecord.size())));
    }
    for (const Bytes& krRecord : vxDown) {
        ASSERT_TRUE(xServerLink->Send(krRecord.data(), static_cast<int32_t>(krRecord.size())));
    }
    std::vector<Bytes> vxAtServer;
    std::vector<Bytes> vxAtClient;
    // A pass may deliver some records, or none, so they are collected over many passes.
    const bool bDone = PumpUntil({m_pxServer.get(), m_pxClient.get()}, [&] {
        for (const Bytes& krRecord : ReceiveAll(*xServerLink.Get())) {
            vxAtServer.push_back(krRecord);
        }
        for (const Bytes& krRecord : ReceiveAll(*xClientLink.Get())) {
            vxAtClient.push_back(krRecord);
        }
        // At least, not exactly: a surplus record also ends the wait and then fails the comparison
        // of contents and order below.
        return vxAtServer.size() >= vxUp.size() && vxAtClient.size() >= vxDown.size();
    });
    ASSERT_TRUE(bDone);
    EXPECT_EQ(vxAtServer, vxUp);
    EXPECT_EQ(vxAtClient, vxDown);

    xClientLink->Close();
    EXPECT_TRUE(WaitForServerConnections(0));
    // The server manager has already let go of the link. The pointer held here keeps it usable,
    // and a receive on it answers -1.
    EXPECT_TRUE(xServerLink->IsClosed());
    EXPECT_EQ(xServerLink->Receive(nullptr, 0), -1);
    // The side that closed drops its link in its own next Update, not in Close.
    m_pxClient->Update(-1);
    EXPECT_EQ(m_pxClient->NumConnections(), 0);
}

TEST_F(TcpTest, HostilePeersAreClosedWithoutAllocatingTheirClaims)
{
    RawClient xLiar(m_iPort);
    ASSERT_TRUE(xLiar.m_bConnected);
    ASSERT_TRUE(WaitForServerConnections(1));
    Bytes viHeader(16, 0);
    // The header alone claims 0xFFFFFFF0 bytes, nearly 4 GiB. The server must close on these 16
    // bytes, without waiting for or making room for the rest.
    WriteFrameHeader(viHeader.data(), CFrameHeader{kiFrameMagic, 0xFFFFFFF0u, 0xFFFFFFF0u, 0});
    xLiar.Send(viHeader);
    EXPECT_TRUE(WaitForServerConnections(0));
    EXPECT_TRUE(m_xServerHost.Logged("Network connection corrupted, closing connection"));

    RawClient xClaimer(m_iPort);
    ASSERT_TRUE(WaitForServerConnections(1));
    CConnectionPtr xLink = m_pxServer->GetConnection(0);
    // Now the claim is the largest allowed, so the link has to stay open with the frame
    // unfinished.
    WriteFrameHeader(viHeader.data(), CFrameHeader{kiFrameMagic, kiMaxFrameBytes, kiMaxFrameBytes, 0});
    xClaimer.Send(viHeader);
    xClaimer.Send(Bytes(5000, 0x42));
    // The 16 header bytes and 5000 data bytes make 5016, so everything sent has been taken in
    // before the capacity is checked.
    EXPECT_TRUE(PumpUntil({m_pxServer.get()}, [&] { return xLink->GetBytesReceived() == 5016; }));
    EXPECT_EQ(m_pxServer->NumConnections(), 1);
    // Memory grows with the bytes that came, not with the size claimed in the header.
    EXPECT_LT(xLink->GetCodec().GetHeldCapacity(), 1024 * 1024);
    xClaimer.Close();
    EXPECT_TRUE(WaitForServerConnections(0));
}

TEST_F(TcpTest, WaitingBytesAreReportedWithoutBuffer)
{
    RawClient xPeer(m_iPort);
    // Update with an index past the list accepts but services nothing.
    const bool bAccepted = PumpUntil({}, [&] {
        m_pxServer->Update(5);
        return m_pxServer->NumConnections() == 1;
    });
    ASSERT_TRUE(bAccepted);
    xPeer.Send(Bytes(300, 1));
    CConnectionPtr xLink = m_pxServer->GetConnection(0);
    // No manager is pumped here, since a full Update would read the bytes away from the socket.
    // TCP may deliver them in pieces, so the count is polled until it reaches 300.
    EXPECT_TRUE(PumpUntil({}, [&] { return xLink->RecvRaw(nullptr, 0) == 300; }));
}

TEST_F(TcpTest, ConnectToClosedPortFails)
{
    auto* pxListener = static_cast<CAcceptMgrTcp*>(m_pxServer->FindTransport("TCP"));
    // The port was open during SetUp, so Address still names a valid port that now has no
    // listener.
    pxListener->StopAccept();
    EXPECT_FALSE(pxListener->IsAccepting());
    EXPECT_FALSE(m_pxClient->Connect(Address().c_str()));
    EXPECT_TRUE(m_xClientHost.Logged("Connection to " + Address() + " failed"));
    EXPECT_TRUE(m_xClientHost.Logged("ConMgr Connect " + Address() + " : FAIL"));
}

struct ResolveCase
{
    const char* m_pkText;
    int32_t m_iPort;
};

class ResolveTest : public testing::TestWithParam<ResolveCase>
{};

// A text without a port gives -1, and its printed form then ends in ":-1". A name that cannot be
// resolved, as names under .invalid cannot, still gives the loopback address and keeps its port 7.
TEST_P(ResolveTest, AddressTextsGiveAnAddress)
{
    const CNetAddress xAddress = ResolveNetAddress(GetParam().m_pkText);
    EXPECT_EQ(xAddress.m_iPort, GetParam().m_iPort);
    EXPECT_TRUE(xAddress.IsLoopback());
    const YStr sText = NetAddressToText(xAddress);
    const std::string sTail = ":" + std::to_string(GetParam().m_iPort);
    EXPECT_EQ(std::string(sText.c_str()).substr(std::string(sText.c_str()).size() - sTail.size()), sTail);
}

INSTANTIATE_TEST_SUITE_P(Texts, ResolveTest,
                         testing::Values(ResolveCase{"localhost:80", 80}, ResolveCase{"127.0.0.1", -1},
                                         ResolveCase{"no-such-host.invalid:7", 7}));

}  // namespace
