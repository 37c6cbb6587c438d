/*
 * Exercises a vertex and index stream, and the writer layered on it, against a backend that lives
 * in ordinary memory. The fixture builds each stream over a fake backend, which logs locks, draws
 * and attached streams in the fixture's device record. A test then compares that log with the
 * counts the stream or writer reports. Debug output is redirected for the length of each test, so
 * the message of a failed lock can be compared too.
 */
#include "veskCore/veskDXGStream.h"
#include "veskCore/veskVertexFormats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vesk;

namespace {

// Two memory buffers standing in for the device's dynamic buffers; records
// every lock, draw and the stream list.
struct SFakeDevice
{
    struct SLock
    {
        bool m_bVertices;
        uint32_t m_iOffset;
        uint32_t m_iBytes;
        bool m_bDiscard;
    };
    std::vector<SLock> m_vxLocks;
    std::vector<uint32_t> m_viDrawnVertices;
    std::vector<CDXGVStream*> m_vpxStreams;
    // Read at lock time, so a test can switch it on and off while a stream exists.
    bool m_bFailVertexLock = false;
    bool m_bHasIndices = true;
};

class CFakeBackend : public IVStreamBackend
{
public:
    // Both sizes are in bytes. Indices take 16 bits, so 9 indices arrive as 18 bytes and become 9
    // elements.
    CFakeBackend(SFakeDevice& p_rxDevice, uint32_t p_iVertexBytes, uint32_t p_iIndexBytes)
        : m_rxDevice(p_rxDevice), m_vcVertices(p_iVertexBytes), m_viIndices(p_iIndexBytes / 2)
    {
    }
    bool HasVertexBuffer() const override { return true; }
    bool HasIndexBuffer() const override { return m_rxDevice.m_bHasIndices; }
    void* LockVertices(uint32_t p_iOffset, uint32_t p_iBytes, bool p_bDiscard) override
    {
        // Logged before the failure switch is read, so a lock that returns null still leaves an
        // entry.
        m_rxDevice.m_vxLocks.push_back({true, p_iOffset, p_iBytes, p_bDiscard});
        // A range may end exactly at the buffer's end, hence "less or equal". The check counts as
        // a test failure but does not stop the call.
        EXPECT_LE(p_iOffset + p_iBytes, m_vcVertices.size());
        return m_rxDevice.m_bFailVertexLock ? nullptr : m_vcVertices.data() + p_iOffset;
    }
    uint16_t* LockIndices(uint32_t p_iOffset, uint32_t p_iBytes, bool p_bDiscard) override
    {
        m_rxDevice.m_vxLocks.push_back({false, p_iOffset, p_iBytes, p_bDiscard});
        EXPECT_LE(p_iOffset / 2 + p_iBytes / 2, m_viIndices.size());
        // The offset is in bytes while the vector holds 16-bit values: byte offset 6 is element 3.
        return m_viIndices.data() + p_iOffset / 2;
    }
    bool UnlockVertices() override { return true; }
    bool UnlockIndices() override { return true; }
    int32_t Draw(CDXGVStream& p_rxStream) override
    {
        // Takes the count as it stands during the draw, so the stream must reset its count only
        // after this call.
        m_rxDevice.m_viDrawnVertices.push_back(p_rxStream.GetWrittenVertices());
        // Flush passes this on, which lets the tests tell a draw (1) from a flush with nothing to
        // draw (0).
        return 1;
    }
    // Keeps a plain pointer without owning the stream, so Detach has to remove it before the
    // stream is gone.
    void Attach(CDXGVStream& p_rxStream) override { m_rxDevice.m_vpxStreams.push_back(&p_rxStream); }
    void Detach(CDXGVStream& p_rxStream) override { std::erase(m_rxDevice.m_vpxStreams, &p_rxStream); }

private:
    // The record must outlive the backend. It is a fixture member while the streams are locals of
    // the test bodies, so they are released first.
    SFakeDevice& m_rxDevice;
    std::vector<uint8_t> m_vcVertices;
    std::vector<uint16_t> m_viIndices;
};

// Global because the output hook is a lambda without captures and can't reach the fixture.
std::vector<std::string> g_vsDebugLines;

class StreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lines outlive a test, so those of the previous one have to go first.
        g_vsDebugLines.clear();
        // Setting a hook returns the one it replaces, which TearDown puts back.
        m_pfOldOutput = SetStreamDebugOutput([](const char* p_pkLine) { g_vsDebugLines.push_back(p_pkLine); });
    }
    void TearDown() override { SetStreamDebugOutput(m_pfOldOutput); }

    YRefPtr<CDXGVStream> MakeStream(uint32_t p_iVertices, uint32_t p_iIndices)
    {
        const uint32_t iSize = VertexFormatSize(kVF_PD);
        // The buffers hold exactly the stream's capacity, so a lock beyond it would also trip the
        // bounds checks in the fake.
        return new CDXGVStream(std::make_unique<CFakeBackend>(m_xDevice, iSize * p_iVertices, 2 * p_iIndices), kVF_PD,
                               D3DPrimitive::kiTriangleList, p_iVertices, p_iIndices, 7, "Vesk::CTest::OnInit",
                               "VStream (Init)");
    }

    SFakeDevice m_xDevice;
    StreamDebugOutput m_pfOldOutput = nullptr;
};

}  // namespace

TEST_F(StreamTest, StreamIsListedByNameWhileAlive)
{
    {
        // The inner scope releases the stream, so the check after it sees the list once the stream
        // has detached itself.
        YRefPtr<CDXGVStream> xStream = MakeStream(7, 9);
        ASSERT_EQ(m_xDevice.m_vpxStreams.size(), 1u);
        EXPECT_STREQ(m_xDevice.m_vpxStreams[0]->GetName().c_str(), "Vesk::CTest::OnInit: VStream (Init)");
    }
    EXPECT_TRUE(m_xDevice.m_vpxStreams.empty());
}

TEST_F(StreamTest, LockingPastTheEndIsRefusedAndLeavesCountsAlone)
{
    YRefPtr<CDXGVStream> xStream = MakeStream(7, 9);
    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    // Each of these two requests breaks one limit only: 8 of 7 vertices, then 10 of 9 indices.
    // Neither buffer may be locked before both limits are checked.
    EXPECT_FALSE(xStream->Lock(8, 3, pVertices, piIndices));
    EXPECT_FALSE(xStream->Lock(3, 10, pVertices, piIndices));
    EXPECT_TRUE(m_xDevice.m_vxLocks.empty());

    ASSERT_TRUE(xStream->Lock(4, 6, pVertices, piIndices));
    EXPECT_FALSE(xStream->Lock(4, 1, pVertices, piIndices));
    // 4 written plus 0xFFFFFFFF wraps to 3 in 32 bits, which would pass a plain comparison with
    // the capacity of 7.
    EXPECT_FALSE(xStream->Lock(0xFFFFFFFFu, 1, pVertices, piIndices));
    EXPECT_EQ(xStream->GetWrittenVertices(), 4u);
    EXPECT_EQ(xStream->GetWrittenIndices(), 6u);
    EXPECT_FALSE(xStream->LockVB(4));
}

TEST_F(StreamTest, FirstLockDiscardsAndLaterLocksAppendWithoutOverwriting)
{
    YRefPtr<CDXGVStream> xStream = MakeStream(8, 12);
    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    ASSERT_TRUE(xStream->Lock(3, 3, pVertices, piIndices));
    // The arguments are the vertices and indices to give back; zeros keep all that was locked.
    xStream->Unlock(0, 0);
    ASSERT_TRUE(xStream->Lock(2, 6, pVertices, piIndices));
    xStream->Unlock(0, 0);
    ASSERT_EQ(m_xDevice.m_vxLocks.size(), 4u);
    const uint32_t iSize = VertexFormatSize(kVF_PD);
    // Indices first, then vertices, each time.
    EXPECT_TRUE(m_xDevice.m_vxLocks[0].m_bDiscard);
    EXPECT_TRUE(m_xDevice.m_vxLocks[1].m_bDiscard);
    EXPECT_FALSE(m_xDevice.m_vxLocks[2].m_bDiscard);
    // Three indices of 2 bytes are already written, so the second index lock starts at byte 6.
    EXPECT_EQ(m_xDevice.m_vxLocks[2].m_iOffset, 6u);
    EXPECT_FALSE(m_xDevice.m_vxLocks[3].m_bDiscard);
    EXPECT_EQ(m_xDevice.m_vxLocks[3].m_iOffset, 3 * iSize);
    EXPECT_EQ(m_xDevice.m_vxLocks[3].m_iBytes, 2 * iSize);

    // Draws 3 + 2 = 5 vertices and empties the stream, so the second flush finds nothing and
    // returns 0 without a draw.
    EXPECT_EQ(xStream->Flush(), 1);
    EXPECT_EQ(m_xDevice.m_viDrawnVertices, std::vector<uint32_t>{5});
    EXPECT_EQ(xStream->GetWrittenVertices(), 0u);
    EXPECT_EQ(xStream->Flush(), 0);
    EXPECT_EQ(m_xDevice.m_viDrawnVertices.size(), 1u);
}

TEST_F(StreamTest, FailedLocksChangeNothingAndGivingBackTooMuchDoesNotWrap)
{
    YRefPtr<CDXGVStream> xStream = MakeStream(8, 12);
    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    // Indices are locked before vertices, so the first half succeeds here and the counts must
    // still stay at 0.
    m_xDevice.m_bFailVertexLock = true;
    EXPECT_FALSE(xStream->Lock(3, 3, pVertices, piIndices));
    EXPECT_EQ(xStream->GetWrittenVertices(), 0u);
    m_xDevice.m_bFailVertexLock = false;
    ASSERT_TRUE(xStream->Lock(3, 3, pVertices, piIndices));
    // Gives back 5 of 3 vertices and 9 of 3 indices. An unsigned 3 - 5 would wrap to a huge count;
    // the result is held at 0.
    xStream->Unlock(5, 9);
    EXPECT_EQ(xStream->GetWrittenVertices(), 0u);
    EXPECT_EQ(xStream->GetWrittenIndices(), 0u);
}

TEST_F(StreamTest, StreamWithoutIndicesLocksOnlyThroughItsVertexHalf)
{
    // Set before the stream is built, so the backend gives the same answer from the start.
    m_xDevice.m_bHasIndices = false;
    YRefPtr<CDXGVStream> xStream = MakeStream(8, 0);
    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    // The combined lock needs an index buffer, even when no indices are asked for.
    EXPECT_FALSE(xStream->Lock(2, 0, pVertices, piIndices));
    EXPECT_NE(xStream->LockVB(5), nullptr);
    EXPECT_TRUE(xStream->UnlockVB());
    // 5 written plus 4 is 9, over the capacity of 8, and the count stays at 5.
    EXPECT_EQ(xStream->LockVB(4), nullptr);
    EXPECT_EQ(xStream->GetWrittenVertices(), 5u);
}

TEST_F(StreamTest, WriterRefusesEmptyAndOversizedRequestsWithoutDrawing)
{
    YRefPtr<CDXGVStream> xStream = MakeStream(7, 9);
    CVStreamWriter xWriter;
    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    int32_t iBase = -1;
    EXPECT_FALSE(xWriter.Lock(3, 3, pVertices, piIndices, iBase));  // no stream yet
    xWriter.SetStream(xStream.Get());
    EXPECT_FALSE(xWriter.Lock(0, 3, pVertices, piIndices, iBase));
    EXPECT_FALSE(xWriter.Lock(3, 0, pVertices, piIndices, iBase));
    ASSERT_TRUE(xWriter.Lock(4, 3, pVertices, piIndices, iBase));
    // 8 vertices exceed the whole capacity of 7, so drawing first could not make room. The writer
    // refuses at once and keeps the 4 already handed out.
    EXPECT_FALSE(xWriter.Lock(8, 3, pVertices, piIndices, iBase));
    EXPECT_TRUE(m_xDevice.m_viDrawnVertices.empty());
    EXPECT_EQ(xWriter.GetVerticesUsed(), 4u);
}

TEST_F(StreamTest, WriterHandsOutConsecutivePiecesOfOneLock)
{
    YRefPtr<CDXGVStream> xStream = MakeStream(10, 12);
    CVStreamWriter xWriter;
    xWriter.SetStream(xStream.Get());
    void* pFirst = nullptr;
    void* pSecond = nullptr;
    uint16_t* piFirst = nullptr;
    uint16_t* piSecond = nullptr;
    int32_t iBase = -1;
    ASSERT_TRUE(xWriter.Lock(4, 6, pFirst, piFirst, iBase));
    EXPECT_EQ(iBase, 0);
    // Served from the lock that is already open: the pointers move on by 4 vertices and 6 indices,
    // and the base vertex equals the vertices handed out before.
    ASSERT_TRUE(xWriter.Lock(3, 3, pSecond, piSecond, iBase));
    EXPECT_EQ(iBase, 4);
    EXPECT_EQ(static_cast<uint8_t*>(pSecond) - static_cast<uint8_t*>(pFirst), 4 * VertexFormatSize(kVF_PD));
    EXPECT_EQ(piSecond - piFirst, 6);
    EXPECT_EQ(m_xDevice.m_vxLocks.size(), 2u);  // one index and one vertex lock for both pieces

    xWriter.Advance(1, 0);  // the second piece used only two vertices
    ASSERT_TRUE(xWriter.Unlock());
    // 4 + 3 vertices less the one given back make 6; all 6 + 3 indices count.
    EXPECT_EQ(xStream->GetWrittenVertices(), 6u);
    EXPECT_EQ(xStream->GetWrittenIndices(), 9u);
}

TEST_F(StreamTest, FillingPastTheEndDrawsTheFullStreamAndRestartsAtBaseVertexZero)
{
    YRefPtr<CDXGVStream> xStream = MakeStream(10, 12);
    CVStreamWriter xWriter;
    xWriter.SetStream(xStream.Get());
    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    int32_t iBase = -1;
    // Starts as true so that the first call has to write false.
    bool bFlushed = true;
    ASSERT_TRUE(xWriter.DoLock(6, 6, pVertices, piIndices, iBase, bFlushed));
    EXPECT_FALSE(bFlushed);
    // 6 + 6 = 12 indices would just fit, but 12 vertices exceed 10. The first 6 are drawn and the
    // new piece starts an empty stream.
    ASSERT_TRUE(xWriter.DoLock(6, 6, pVertices, piIndices, iBase, bFlushed));
    EXPECT_TRUE(bFlushed);
    EXPECT_EQ(iBase, 0);
    EXPECT_EQ(m_xDevice.m_viDrawnVertices, std::vector<uint32_t>{6});
    ASSERT_EQ(m_xDevice.m_vxLocks.size(), 4u);
    // After the restart both buffers are locked with discard again, as on a first lock.
    EXPECT_TRUE(m_xDevice.m_vxLocks[2].m_bDiscard);
    EXPECT_TRUE(m_xDevice.m_vxLocks[3].m_bDiscard);

    EXPECT_EQ(xWriter.UnlockAndFlush(), 1);
    EXPECT_EQ(m_xDevice.m_viDrawnVertices, (std::vector<uint32_t>{6, 6}));
    EXPECT_FALSE(xWriter.IsLocked());
}

TEST_F(StreamTest, NoFlushWriterRefusesWhenFull)
{
    YRefPtr<CDXGVStream> xStream = MakeStream(10, 12);
    CVStreamWriter xWriter;
    xWriter.SetStream(xStream.Get());
    xWriter.SetNoFlush(true);
    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    int32_t iBase = -1;
    ASSERT_TRUE(xWriter.Lock(6, 6, pVertices, piIndices, iBase));
    // Vertices alone overflow here, 12 of 10; the indices would reach only 7 of 12.
    EXPECT_TRUE(xWriter.WouldOverflow(6, 1));
    EXPECT_FALSE(xWriter.Lock(6, 1, pVertices, piIndices, iBase));
    EXPECT_TRUE(m_xDevice.m_viDrawnVertices.empty());
    // The refusal leaves the earlier lock open, so its piece can still be finished.
    EXPECT_TRUE(xWriter.IsLocked());
}

TEST_F(StreamTest, WriterReportsAFailedStreamLock)
{
    YRefPtr<CDXGVStream> xStream = MakeStream(7, 9);
    CVStreamWriter xWriter;
    xWriter.SetStream(xStream.Get());
    m_xDevice.m_bFailVertexLock = true;
    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    int32_t iBase = -1;
    EXPECT_FALSE(xWriter.Lock(2, 3, pVertices, piIndices, iBase));
    EXPECT_FALSE(xWriter.IsLocked());
    // The numbers in the message are the stream's capacities, not the 2 vertices and 3 indices
    // asked for.
    EXPECT_EQ(g_vsDebugLines, std::vector<std::string>{"Lock failed 7 9"});
    EXPECT_EQ(xStream->GetWrittenVertices(), 0u);
}
