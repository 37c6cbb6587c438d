/*
 * Drives a CConMgr against a fake host, with fake transports and with connections that read and
 * write in-memory pipes, so traffic moves only when a test calls Update, FlushAll or the codec
 * itself. Records sent on a connection become frames in its outgoing pipe; frames pushed into its
 * incoming pipe come back as records from Receive. Poll counters, pipe contents and captured log
 * lines show what the manager did. The manager is built on first use, so a test must set the limit
 * and the host options before it touches Mgr().
 */
#include "vornTestSupport.h"

#include <gtest/gtest.h>

using namespace vorntest;

namespace {

class ConnMgrTest : public testing::Test
{
protected:
    CConMgr& Mgr()
    {
        // Built lazily: m_iLimit and m_xHost are read here once, so changing the limit after the
        // first call has no effect on the existing manager.
        if (!m_pxMgr) {
            m_pxMgr = std::make_unique<CConMgr>(m_iLimit, m_xHost.MakeEnv());
        }
        return *m_pxMgr;
    }
    // Lists a connection over fresh pipes; the manager holds the only reference.
    FakeConnection& AddFake(const char* p_pkName = "TCP")
    {
        auto* pxConnection = new FakeConnection(Mgr(), std::make_shared<Pipe>(), std::make_shared<Pipe>(), p_pkName);
        Mgr().AddConnection(pxConnection);
        // The reference is valid only while the connection stays listed. A test that goes on using
        // it after the manager may have dropped it has to hold a CConnectionPtr as well.
        return *pxConnection;
    }
    std::vector<std::string> TransportNames()
    {
        std::vector<std::string> vsNames;
        for (int32_t i = 0; i < Mgr().NumTransports(); ++i) {
            vsNames.push_back(Mgr().GetTransport(i)->GetName());
        }
        return vsNames;
    }

    // Declared before m_pxMgr, so it is destroyed after it and the host outlives the manager built
    // from its environment.
    TestHost m_xHost;
    int32_t m_iLimit = 0;
    std::unique_ptr<CConMgr> m_pxMgr;
};

TEST_F(ConnMgrTest, TransportRegistrationAcceptsExactNamesAndPutsGameSpyFirst)
{
    EXPECT_TRUE(Mgr().AddTransport("TCP"));
    // Adding a listed transport again succeeds without a second entry; the name list below holds
    // TCP once.
    EXPECT_TRUE(Mgr().AddTransport("TCP"));
    EXPECT_FALSE(Mgr().AddTransport("tcp"));
    EXPECT_FALSE(Mgr().AddTransport("TCPX"));
    EXPECT_FALSE(Mgr().AddTransport(""));
    EXPECT_FALSE(Mgr().AddTransport(nullptr));
    EXPECT_TRUE(Mgr().AddTransport("WND"));
    EXPECT_TRUE(Mgr().AddTransport("GS"));
    // GS was added last but is listed first, while TCP and WND keep the order in which they were
    // added. That puts WND at index 2.
    EXPECT_EQ(TransportNames(), (std::vector<std::string>{"GS", "TCP", "WND"}));
    EXPECT_EQ(Mgr().FindTransport("WND"), Mgr().GetTransport(2));
    EXPECT_EQ(Mgr().FindTransport("wnd"), nullptr);
}

TEST_F(ConnMgrTest, TransportMissingFromThisBuildIsRefused)
{
    // Has to come before the first Mgr() call, which makes the environment from this host.
    m_xHost.m_vsAvailable = {"TCP"};
    EXPECT_FALSE(Mgr().AddTransport("GS"));
    EXPECT_EQ(Mgr().NumTransports(), 0);
    EXPECT_FALSE(Mgr().SetServerInfo("hostname", "x", true));
}

TEST_F(ConnMgrTest, ConnectUsesFirstTransportThatTakesTheAddress)
{
    Mgr().AddTransport("TCP");
    Mgr().AddTransport("GS");
    CConnectionPtr xGs = Mgr().Connect("GS:peer");
    ASSERT_TRUE(xGs);
    EXPECT_STREQ(xGs->GetTransportName(), "GS");
    // One reference belongs to the manager's list and one to xGs.
    EXPECT_EQ(xGs->GetRefCount(), 2);
    EXPECT_TRUE(m_xHost.Logged("ConMgr Connect GS:peer : OK"));
    EXPECT_FALSE(Mgr().Connect("UDP:peer"));
    EXPECT_TRUE(m_xHost.Logged("ConMgr Connect UDP:peer : FAIL"));
    EXPECT_EQ(Mgr().NumConnections(), 1);
}

TEST_F(ConnMgrTest, UpdateWithIndexPastTheListOnlyPollsTransports)
{
    Mgr().AddTransport("TCP");
    std::vector<FakeConnection*> vpConnections = {&AddFake(), &AddFake(), &AddFake()};
    // Index 5 lies past the three listed connections, so no connection is polled, yet the
    // transport still is.
    Mgr().Update(5);
    EXPECT_EQ(static_cast<FakeTransport*>(Mgr().GetTransport(0))->m_iPolls, 1);
    for (FakeConnection* pxConnection : vpConnections) {
        EXPECT_EQ(pxConnection->m_iPolls, 0);
    }
    Mgr().Update(1);
    EXPECT_EQ(vpConnections[1]->m_iPolls, 1);
    EXPECT_EQ(vpConnections[0]->m_iPolls + vpConnections[2]->m_iPolls, 0);
}

TEST_F(ConnMgrTest, BandwidthLimitStopsUpdateAndNextUpdateResumes)
{
    m_iLimit = 1000;
    std::vector<FakeConnection*> vpConnections = {&AddFake("GS"), &AddFake("GS"), &AddFake("GS")};
    for (FakeConnection* pxConnection : vpConnections) {
        // Half a second of credit at this rate is 800 bytes.
        pxConnection->m_iByteRate = 1600;
        pxConnection->m_iMaxChunk = 800;
        // Random bytes barely compress: each frame is well over 800 bytes.
        Bytes viPayload(3000);
        for (size_t i = 0; i < viPayload.size(); ++i) {
            // The product is shifted and cut to its low byte, which gives a repeatable but
            // scattered sequence: 0, 239, 222 for the first three indexes.
            viPayload[i] = static_cast<uint8_t>(i * 2654435761u >> 11);
        }
        const Bytes viRecord = MakeRecord("SGameCmd", 1, viPayload);
        pxConnection->Send(viRecord.data(), static_cast<int32_t>(viRecord.size()));
    }
    Mgr().Update(-1);
    // The limit does not cut a connection short. The first sends 800 bytes, below 1000; the second
    // brings the sum to 1600, and only then does the pass stop, before the third is polled.
    EXPECT_EQ(vpConnections[0]->m_pxOut->m_xBytes.size(), 800u);
    EXPECT_EQ(vpConnections[1]->m_pxOut->m_xBytes.size(), 800u);
    EXPECT_EQ(vpConnections[2]->m_iPolls, 0);
    Mgr().Update(-1);
    EXPECT_EQ(vpConnections[2]->m_iPolls, 1);
    // The second update starts at the third connection and ends there; it does not wrap round to
    // the first in the same pass.
    EXPECT_EQ(vpConnections[0]->m_iPolls, 1);
}

TEST_F(ConnMgrTest, ClosedConnectionIsDroppedAndItsSuccessorWaits)
{
    FakeConnection& rxFirst = AddFake();
    FakeConnection& rxClosed = AddFake();
    FakeConnection& rxLast = AddFake();
    rxClosed.m_bClosed = true;
    Mgr().Update(-1);
    // The manager held the only reference, so rxClosed must not be touched from here on.
    EXPECT_EQ(Mgr().NumConnections(), 2);
    EXPECT_TRUE(m_xHost.Logged("Connection deleted: remote"));
    EXPECT_EQ(rxFirst.m_iPolls, 1);
    // The entry behind a dropped connection is not polled in the same pass and gets its turn in
    // the next update.
    EXPECT_EQ(rxLast.m_iPolls, 0);
    Mgr().Update(-1);
    EXPECT_EQ(rxLast.m_iPolls, 1);
}

TEST_F(ConnMgrTest, PeekOnQuietConnectionReturnsZero)
{
    FakeConnection& rxConnection = AddFake();
    // With no buffer, Receive only peeks: 0 means open with nothing waiting, -1 means closed.
    EXPECT_EQ(rxConnection.Receive(nullptr, 0), 0);
    rxConnection.m_bClosed = true;
    EXPECT_EQ(rxConnection.Receive(nullptr, 0), -1);
    const Bytes viRecord = MakeRecord("SGameCmd", 1, {});
    EXPECT_FALSE(rxConnection.Send(viRecord.data(), 16));
}

TEST_F(ConnMgrTest, BrokenStreamClosesTheConnectionThroughUpdate)
{
    FakeConnection& rxConnection = AddFake();
    Bytes viHeader(16, 0);
    // The magic is right, but the second field holds the largest 32-bit value, which the reader
    // must reject as a broken stream.
    WriteFrameHeader(viHeader.data(), CFrameHeader{kiFrameMagic, 0xFFFFFFFFu, 1, 0});
    rxConnection.m_pxIn->Push(viHeader);
    Mgr().Update(-1);
    // Closing and dropping take two updates: this one marks the connection closed, the next
    // removes it. That is why the reference is still valid here.
    EXPECT_TRUE(rxConnection.m_bClosed);
    Mgr().Update(-1);
    EXPECT_EQ(Mgr().NumConnections(), 0);
}

TEST_F(ConnMgrTest, RecordsReceivedBeforeCloseAreStillDelivered)
{
    FakeConnection& rxConnection = AddFake();
    CConnectionPtr xHeld = Mgr().GetConnection(0);
    const Bytes viRecord = MakeRecord("SConnect", 3, {4});
    rxConnection.m_pxIn->Push(BuildFrame(MakeRecordStream({viRecord}), 1, false));
    Mgr().Update(-1);
    rxConnection.m_bClosed = true;
    EXPECT_EQ(ReceiveAll(rxConnection), std::vector<Bytes>{viRecord});
    // The closed state shows only after the queued records have been read; a receiver that stopped
    // at the flag would lose them.
    EXPECT_EQ(rxConnection.Receive(nullptr, 0), -1);
}

TEST_F(ConnMgrTest, FramesBufferedBeforeCloseAreStillDelivered)
{
    FakeConnection& rxConnection = AddFake();
    CConnectionPtr xHeld = Mgr().GetConnection(0);
    const Bytes viFirst = MakeRecord("LConnect", 1, {1});
    const Bytes viSecond = MakeRecord("LConnect", 0, {});
    Bytes viBoth = BuildFrame(MakeRecordStream({viFirst}), 1, false);
    const Bytes viNext = BuildFrame(MakeRecordStream({viSecond}), 2, false);
    // Both frames go into one block, so the second is already buffered behind the first when the
    // connection closes.
    viBoth.insert(viBoth.end(), viNext.begin(), viNext.end());
    rxConnection.m_pxIn->Push(viBoth);
    Mgr().Update(-1);
    rxConnection.m_bClosed = true;
    EXPECT_EQ(ReceiveAll(rxConnection), (std::vector<Bytes>{viFirst, viSecond}));
    EXPECT_EQ(rxConnection.Receive(nullptr, 0), -1);
}

TEST_F(ConnMgrTest, TwoManagersExchangeRecordsBothWays)
{
    TestHost xOtherHost;
    CConMgr xOther(0, xOtherHost.MakeEnv());
    LinkPair xPair;
    // The pipes are crossed: what one side writes is what the other reads.
    auto* pxA = new FakeConnection(Mgr(), xPair.m_pxBtoA, xPair.m_pxAtoB);
    auto* pxB = new FakeConnection(xOther, xPair.m_pxAtoB, xPair.m_pxBtoA);
    Mgr().AddConnection(pxA);
    xOther.AddConnection(pxB);

    const std::vector<Bytes> vxToB = {MakeRecord("SGObjCmd", 0, Bytes(700, 3)), MakeRecord("SFOW", 1, {1})};
    const std::vector<Bytes> vxToA = {MakeRecord("LLaunch", 4, {})};
    for (const Bytes& krRecord : vxToB) {
        pxA->Send(krRecord.data(), static_cast<int32_t>(krRecord.size()));
    }
    // A record with no payload is 16 bytes long, so this sends all of it.
    pxB->Send(vxToA[0].data(), 16);
    std::vector<Bytes> vxAtB;
    std::vector<Bytes> vxAtA;
    // Both managers are updated and both ends drained in each round, and records are appended as
    // they arrive, so the comparisons below also check their order.
    for (int i = 0; i < 5; ++i) {
        Mgr().Update(-1);
        xOther.Update(-1);
        for (const Bytes& krRecord : ReceiveAll(*pxB)) {
            vxAtB.push_back(krRecord);
        }
        for (const Bytes& krRecord : ReceiveAll(*pxA)) {
            vxAtA.push_back(krRecord);
        }
    }
    EXPECT_EQ(vxAtB, vxToB);
    EXPECT_EQ(vxAtA, vxToA);
    EXPECT_GT(Mgr().GetTotalSent(), 0);
    // Equal totals mean that no bytes are left in the pipe from A to B when the loop ends.
    EXPECT_EQ(Mgr().GetTotalSent(), xOther.GetTotalReceived());
}

TEST_F(ConnMgrTest, FlushAllSendsPendingBytes)
{
    FakeConnection& rxConnection = AddFake();
    const Bytes viRecord = MakeRecord("SGameCmd", 1, Bytes(100, 1));
    rxConnection.Send(viRecord.data(), static_cast<int32_t>(viRecord.size()));
    // No Update runs in this test, so the flush alone has to move the queued record into the pipe.
    Mgr().FlushAll();
    EXPECT_EQ(rxConnection.GetCodec().PendingBytes(), 0);
    EXPECT_FALSE(rxConnection.m_pxOut->m_xBytes.empty());
}

TEST_F(ConnMgrTest, ShutWaitsForLateCloseButNotForever)
{
    FakeConnection& rxLate = AddFake();
    FakeConnection& rxNever = AddFake();
    rxLate.m_iClosesNeeded = 3;
    // More close attempts than Shut may make, so it has to give up on this connection, log that
    // and still empty its lists.
    rxNever.m_iClosesNeeded = 1 << 30;
    Mgr().AddTransport("TCP");
    Mgr().Shut();
    EXPECT_EQ(Mgr().NumConnections(), 0);
    EXPECT_EQ(Mgr().NumTransports(), 0);
    EXPECT_TRUE(m_xHost.Logged("Connection did not close: remote"));
    EXPECT_TRUE(m_xHost.Logged("ConMgr Shut"));
}

TEST_F(ConnMgrTest, HeldConnectionOutlivesItsManager)
{
    // Never added to the manager's list, so xHeld is the only owner and the manager is known only
    // through the constructor argument.
    CConnectionPtr xHeld(new FakeConnection(Mgr(), std::make_shared<Pipe>(), std::make_shared<Pipe>()));
    m_pxMgr.reset();
    const Bytes viRecord = MakeRecord("SGameCmd", 1, {});
    EXPECT_TRUE(xHeld->Send(viRecord.data(), 16));
    // With no manager left to update the connection, the codec is driven by hand: credit first,
    // then encoding.
    xHeld->GetCodec().Refill();
    xHeld->GetCodec().Encode();
    EXPECT_GT(xHeld->GetCodec().Encode(), 0);
    EXPECT_EQ(xHeld->GetManager(), nullptr);
}

TEST_F(ConnMgrTest, ReceiveTrafficAccountingEmptiesTheSizeList)
{
    Mgr().Options().m_bRecvTraffic = true;
    Mgr().Options().m_bPrintLog = true;
    FakeConnection& rxConnection = AddFake();
    rxConnection.AddReceivedSize(100);
    rxConnection.AddReceivedSize(-5);
    Mgr().Update(-1);
    EXPECT_TRUE(rxConnection.GetReceivedSizes().empty());
    // The negative size is left out of the sum: the line reads 100, not 95.
    EXPECT_TRUE(m_xHost.Logged("C 0. TCP Recv: 100| PendDataOnAllCons:0 Bytes"));
}

}  // namespace
