/*
 * Exercises a vertex heap that hands out vertex and index ranges from pages, queues the
 * allocations for drawing and sorts that queue. The fixture gives the heap one page over a plain
 * memory buffer, so a test can read the lock counts and written indices directly. The heap owns
 * the page and the page's buffer, while the tests keep borrowed pointers to both, which must not
 * be used after the heap is cleared. The ordering tests need no heap: they compare allocations
 * built on the stack with invented page addresses.
 */
#include "veskCore/veskDXGStream.h"
#include "veskCore/veskHeapAlloc.h"
#include "veskCore/veskObjRendererIf.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using namespace Vesk;

namespace {

// A page buffer in plain memory that records its locks.
class CMemPageBuffer : public IHeapPageBuffer
{
public:
    CMemPageBuffer(int32_t p_iVertices, int32_t p_iIndices)
        : m_viVertexBytes(static_cast<size_t>(p_iVertices) * kiVertexSize), m_viIndices(p_iIndices)
    {
    }
    void* LockVertices(int32_t p_iFirst, int32_t) override
    {
        // Counted before the failure check, so a refused lock shows up in the counter too.
        ++m_iVertexLocks;
        // The first vertex is scaled to bytes: vertex 30 starts at byte 30 * 12 = 360. The
        // requested count is ignored, so the buffer itself does not bound what is written.
        return m_bFailLocks ? nullptr : m_viVertexBytes.data() + p_iFirst * kiVertexSize;
    }
    void UnlockVertices() override { ++m_iVertexUnlocks; }
    uint16_t* LockIndices(int32_t p_iFirst, int32_t) override
    {
        ++m_iIndexLocks;
        return m_bFailLocks ? nullptr : m_viIndices.data() + p_iFirst;
    }
    void UnlockIndices() override { ++m_iIndexUnlocks; }

    static constexpr int32_t kiVertexSize = 12;
    std::vector<uint8_t> m_viVertexBytes;
    // The vector starts as zeros, so the tests take a zero element as one that no unlock or write
    // has reached.
    std::vector<uint16_t> m_viIndices;
    // When set, both lock calls return null.
    bool m_bFailLocks = false;
    int32_t m_iVertexLocks = 0;
    int32_t m_iVertexUnlocks = 0;
    int32_t m_iIndexLocks = 0;
    int32_t m_iIndexUnlocks = 0;
};

// Each test gets a fresh heap with one empty page of 100 vertices and 50 indices. The two limits
// differ, so a mix-up of vertex and index counts shows.
class VertexHeapTest : public ::testing::Test
{
protected:
    static constexpr int32_t kiPageVertices = 100;
    static constexpr int32_t kiPageIndices = 50;

    void SetUp() override
    {
        auto pxBuffer = std::make_unique<CMemPageBuffer>(kiPageVertices, kiPageIndices);
        // The raw pointer has to be taken before the move below, which leaves the unique_ptr
        // empty.
        m_pxBuffer = pxBuffer.get();
        auto pxPage = std::make_unique<CVertexHeapPage>(&m_xHeap, std::move(pxBuffer), kiPageVertices, kiPageIndices);
        m_pxPage = pxPage.get();
        m_xHeap.AddPage(std::move(pxPage));
    }

    // Asks the page for the longest single free run of each kind, not for the sum of what is free.
    void ExpectLargestFree(int32_t p_iVertices, int32_t p_iIndices)
    {
        int32_t iVertices = 0;
        int32_t iIndices = 0;
        m_pxPage->GetLargestFree(iVertices, iIndices);
        EXPECT_EQ(iVertices, p_iVertices);
        EXPECT_EQ(iIndices, p_iIndices);
    }

    // Locks, writes 1, 2, 3... as indices and unlocks.
    void FillIndices(CVertexHeapAlloc* p_pxAlloc, uint16_t p_iBase)
    {
        void* pVertices = nullptr;
        uint16_t* piIndices = nullptr;
        // A failed ASSERT only leaves this helper; the calling test carries on.
        ASSERT_TRUE(p_pxAlloc->Lock(pVertices, piIndices));
        ASSERT_NE(piIndices, nullptr);
        for (int32_t i = 0; i < p_pxAlloc->m_iIndexCount; ++i) {
            // With base 200 and three indices this writes 200, 201 and 202.
            piIndices[i] = static_cast<uint16_t>(p_iBase + i);
        }
        p_pxAlloc->Unlock();
    }

    CVertexHeap m_xHeap;
    CVertexHeapPage* m_pxPage = nullptr;
    CMemPageBuffer* m_pxBuffer = nullptr;
};

// A request that the fixture's page must turn down.
struct RefusedCase
{
    int32_t m_iVertices;
    int32_t m_iIndices;
};

class PageRefusalTest : public VertexHeapTest, public ::testing::WithParamInterface<RefusedCase>
{};

// The outputs start at 0, so the -1 in both can only come from the refused call. A whole free page
// afterwards shows that neither range stays taken when the other one cannot be had.
TEST_P(PageRefusalTest, PageWithoutRoomForBothRangesKeepsNoHalfRange)
{
    int32_t iFirstVertex = 0;
    int32_t iFirstIndex = 0;
    EXPECT_FALSE(m_pxPage->AllocRanges(GetParam().m_iVertices, GetParam().m_iIndices, iFirstVertex, iFirstIndex));
    EXPECT_EQ(iFirstVertex, -1);
    EXPECT_EQ(iFirstIndex, -1);
    ExpectLargestFree(kiPageVertices, kiPageIndices);
    EXPECT_EQ(m_xHeap.NewAlloc(m_pxPage, GetParam().m_iVertices, GetParam().m_iIndices), nullptr);
    EXPECT_EQ(m_xHeap.GetUsedVertices(), 0);
}

// The first two cases exceed one limit each: 101 of 100 vertices, then 51 of 50 indices while the
// 10 vertices would fit. The rest show that a zero or negative count is refused even though the
// page is empty.
INSTANTIATE_TEST_SUITE_P(Sizes, PageRefusalTest,
                         ::testing::Values(RefusedCase{101, 10}, RefusedCase{10, 51}, RefusedCase{0, 10},
                                           RefusedCase{10, 0}, RefusedCase{-5, 10}));

TEST_F(VertexHeapTest, AllocAndFreeKeepRangesCountsAndLargestFree)
{
    CVertexHeapAlloc* pxA = m_xHeap.NewAlloc(m_pxPage, 30, 10);
    CVertexHeapAlloc* pxB = m_xHeap.NewAlloc(m_pxPage, 20, 40);
    ASSERT_NE(pxA, nullptr);
    ASSERT_NE(pxB, nullptr);
    // B starts directly behind A in both ranges: vertex 30 and index 10.
    EXPECT_EQ(pxB->m_iFirstVertex, 30);
    EXPECT_EQ(pxB->m_iFirstIndex, 10);
    EXPECT_EQ(m_xHeap.GetUsedVertices(), 50);
    EXPECT_EQ(m_xHeap.GetUsedIndices(), 50);
    ExpectLargestFree(50, 0);
    // 50 vertices are still free, but no index is, so even the smallest request fails.
    EXPECT_EQ(m_xHeap.NewAlloc(m_pxPage, 1, 1), nullptr);

    m_xHeap.FreeAlloc(pxA);
    EXPECT_EQ(m_xHeap.NumAllocs(), 1);
    EXPECT_EQ(m_xHeap.GetUsedVertices(), 20);
    // Freeing A leaves vertices 0 to 29 and 50 to 99 free. B still separates them, so the largest
    // run is 50 and not 80; for indices it is A's old 10.
    ExpectLargestFree(50, 10);
    m_xHeap.FreeAlloc(pxB);
    // With B gone the free runs must merge again, or the largest would stay below the full page.
    ExpectLargestFree(kiPageVertices, kiPageIndices);
}

TEST_F(VertexHeapTest, QueueOncePerFrameAndKeepTheObjectName)
{
    CVertexHeapAlloc* pxAlloc = m_xHeap.NewAlloc(m_pxPage, 4, 6);
    SetCurrentObjectName("Tower");
    m_xHeap.Queue(pxAlloc, 7, 1);
    SetCurrentObjectName("Wall");
    m_xHeap.Queue(pxAlloc, 8, 2);
    // The second call in the same frame is ignored as a whole: the value stays 7 and the name
    // stays that of the first call.
    EXPECT_EQ(m_xHeap.NumQueued(), 1);
    EXPECT_EQ(pxAlloc->m_iSortValue, 7);
    EXPECT_STREQ(pxAlloc->m_sObjectName.c_str(), "Tower");

    // A new frame empties the queue, ages the allocation and lets it be queued again, this time
    // under the name then current.
    m_xHeap.NewFrame();
    EXPECT_EQ(m_xHeap.NumQueued(), 0);
    EXPECT_EQ(pxAlloc->m_iAge, 1);
    m_xHeap.Queue(pxAlloc, 8, 2);
    EXPECT_EQ(m_xHeap.NumQueued(), 1);
    EXPECT_STREQ(pxAlloc->m_sObjectName.c_str(), "Wall");

    // A freed allocation is never drawn from the queue.
    m_xHeap.FreeAlloc(pxAlloc);
    EXPECT_EQ(m_xHeap.NumQueued(), 0);
}

// One index mode with what it does to the page buffer: whether indices arrive there, and how many
// index locks one lock and unlock pair costs.
struct IndexModeCase
{
    int32_t m_iMode;
    bool m_bIndicesInBuffer;
    int32_t m_iIndexLocksPerCycle;
};

class IndexModeTest : public VertexHeapTest, public ::testing::WithParamInterface<IndexModeCase>
{};

TEST_P(IndexModeTest, IndicesReachTheBufferOnlyAsTheModeSays)
{
    m_xHeap.SetIndexMode(GetParam().m_iMode);
    // Takes indices 0 to 4, so the allocation under test gets 5 to 7 and a wrong offset would
    // show.
    m_xHeap.NewAlloc(m_pxPage, 10, 5);
    CVertexHeapAlloc* pxAlloc = m_xHeap.NewAlloc(m_pxPage, 10, 3);
    FillIndices(pxAlloc, 100);
    FillIndices(pxAlloc, 200);

    const uint16_t iExpected = GetParam().m_bIndicesInBuffer ? 202 : 0;
    // Element 7 is the third index of the second allocation, so after the second fill it holds 200
    // + 2 = 202. In the mode that keeps indices out of the buffer it is still 0, although the fill
    // was given a valid pointer to write through.
    EXPECT_EQ(m_pxBuffer->m_viIndices[7], iExpected);
    // The last index of the untouched neighbour stays zero in every mode.
    EXPECT_EQ(m_pxBuffer->m_viIndices[4], 0);
    EXPECT_EQ(m_pxBuffer->m_iIndexLocks, 2 * GetParam().m_iIndexLocksPerCycle);
    EXPECT_EQ(m_pxBuffer->m_iIndexUnlocks, m_pxBuffer->m_iIndexLocks);
    EXPECT_EQ(m_pxBuffer->m_iVertexUnlocks, 2);
}

INSTANTIATE_TEST_SUITE_P(Modes, IndexModeTest,
                         ::testing::Values(IndexModeCase{0, true, 1}, IndexModeCase{-1, true, 1},
                                           IndexModeCase{2, false, 0}, IndexModeCase{3, true, 1}));

TEST_F(VertexHeapTest, SecondLockFailsAndUnlockedUnlockDoesNothing)
{
    CVertexHeapAlloc* pxAlloc = m_xHeap.NewAlloc(m_pxPage, 10, 6);
    // Unlocking before any lock must not reach the buffer, whose lock and unlock calls have to
    // pair up.
    pxAlloc->Unlock();
    EXPECT_EQ(m_pxBuffer->m_iVertexUnlocks, 0);

    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    ASSERT_TRUE(pxAlloc->Lock(pVertices, piIndices));
    EXPECT_EQ(pVertices, m_pxBuffer->m_viVertexBytes.data());
    // A locked allocation refuses a second lock before it gets to the buffer, so the count stays
    // at 1.
    EXPECT_FALSE(pxAlloc->Lock(pVertices, piIndices));
    EXPECT_EQ(m_pxBuffer->m_iVertexLocks, 1);
    pxAlloc->Unlock();
    pxAlloc->Unlock();
    EXPECT_EQ(m_pxBuffer->m_iVertexUnlocks, 1);
}

TEST_F(VertexHeapTest, FailedBufferLockGivesNull)
{
    m_xHeap.SetIndexMode(0);
    CVertexHeapAlloc* pxAlloc = m_xHeap.NewAlloc(m_pxPage, 10, 6);
    m_pxBuffer->m_bFailLocks = true;
    // Starts as some non-null address, so that the null checked below must have been written by
    // the lock.
    void* pVertices = &m_xHeap;
    uint16_t* piIndices = nullptr;
    // The lock reports success even when the buffer gives no memory, so callers have to check the
    // pointers as well as the result.
    EXPECT_TRUE(pxAlloc->Lock(pVertices, piIndices));
    EXPECT_EQ(pVertices, nullptr);
    EXPECT_EQ(piIndices, nullptr);
    pxAlloc->Unlock();
}

// The allocation object outlives its page: after a clear it can no longer be locked, but its
// holder must still hand it back. The used counts are already 0 by then, and the late free must
// not take them below that.
TEST_F(VertexHeapTest, ClearDetachesAllocationsFromFreedPages)
{
    CVertexHeapAlloc* pxAlloc = m_xHeap.NewAlloc(m_pxPage, 10, 6);
    m_xHeap.Queue(pxAlloc, 1, 1);
    m_xHeap.Clear();
    EXPECT_EQ(m_xHeap.NumPages(), 0);
    EXPECT_EQ(m_xHeap.NumQueued(), 0);
    EXPECT_EQ(m_xHeap.GetUsedVertices(), 0);

    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    EXPECT_FALSE(pxAlloc->Lock(pVertices, piIndices));
    // Its holder still frees it; the freed page is not touched.
    m_xHeap.FreeAlloc(pxAlloc);
    EXPECT_EQ(m_xHeap.GetUsedVertices(), 0);
}

// Fake page addresses: the order compares them, never dereferences them.
CVertexHeapPage* PageAt(uintptr_t p_iAddress)
{
    return reinterpret_cast<CVertexHeapPage*>(p_iAddress);
}

struct QueuedEntry
{
    uintptr_t m_iPage;
    int32_t m_iValue;
    uint64_t m_iKey;
};

struct OrderCase
{
    QueuedEntry m_xA;
    QueuedEntry m_xB;
    // Expected sign when A is compared with B; the test also expects the opposite sign with the
    // two swapped.
    int32_t m_iSign;
};

class QueueOrderTest : public ::testing::TestWithParam<OrderCase>
{};

// Reduces a result to -1, 0 or 1, since only the sign of a comparison matters: for -7 it is 0 - 1
// = -1.
int32_t SignOf(int32_t p_iValue)
{
    return (p_iValue > 0) - (p_iValue < 0);
}

TEST_P(QueueOrderTest, ComparesPageThenLowValueBitsThenValueThenKey)
{
    const OrderCase& krCase = GetParam();
    CVertexHeapAlloc xA(PageAt(krCase.m_xA.m_iPage), 0, 1, 0, 1);
    CVertexHeapAlloc xB(PageAt(krCase.m_xB.m_iPage), 0, 1, 0, 1);
    xA.m_iSortValue = krCase.m_xA.m_iValue;
    xA.m_iSortKey = krCase.m_xA.m_iKey;
    xB.m_iSortValue = krCase.m_xB.m_iValue;
    xB.m_iSortKey = krCase.m_xB.m_iKey;
    EXPECT_EQ(SignOf(CVertexHeap::CompareQueued(&xA, &xB)), krCase.m_iSign);
    EXPECT_EQ(SignOf(CVertexHeap::CompareQueued(&xB, &xA)), -krCase.m_iSign);
}

// A lower page wins even against a higher value. In the third case the low 16 bits are 2 and 1, so
// A comes later although its whole value is smaller. For -1 and 0x0000FFFF those bits are equal,
// and the signed values decide. The last case needs an unsigned key comparison, as all bits set
// would read as -1 if signed.
INSTANTIATE_TEST_SUITE_P(Cases, QueueOrderTest,
                         ::testing::Values(OrderCase{{0x1000, 5, 9}, {0x1000, 5, 9}, 0},
                                           OrderCase{{0x1000, 9, 0}, {0x2000, 1, 0}, -1},
                                           OrderCase{{0x1000, 0x00010002, 0}, {0x1000, 0x00020001, 0}, 1},
                                           // Equal low bits, values whose difference overflows 32 bits.
                                           OrderCase{{0x1000, INT_MIN, 0}, {0x1000, 0x7FFF0000, 0}, -1},
                                           OrderCase{{0x1000, -1, 0}, {0x1000, 0x0000FFFF, 0}, -1},
                                           OrderCase{{0x1000, 3, ~uint64_t{0}}, {0x1000, 3, 1}, 1}));

TEST(QueueOrder, PagesFarApartKeepTheirAddressOrder)
{
    // Outside a template the discarded branch is still compiled, so the larger address is made
    // with a cast; braces would be a narrowing error where addresses have 32 bits.
    if constexpr (sizeof(uintptr_t) < 8) {
        GTEST_SKIP() << "needs 64-bit addresses";
    } else {
        // Cut to 32 bits, 0x1'0000'0000 - 0x8000'0000 would read as negative.
        CVertexHeapAlloc xHigh(PageAt(static_cast<uintptr_t>(0x100000000ull)), 0, 1, 0, 1);
        CVertexHeapAlloc xLow(PageAt(uintptr_t{0x80000000ull}), 0, 1, 0, 1);
        EXPECT_GT(CVertexHeap::CompareQueued(&xHigh, &xLow), 0);
        EXPECT_LT(CVertexHeap::CompareQueued(&xLow, &xHigh), 0);
    }
}

TEST_F(VertexHeapTest, SortedQueueGroupsPagesThenValues)
{
    auto pxSecond = std::make_unique<CVertexHeapPage>(&m_xHeap, std::make_unique<CMemPageBuffer>(10, 10), 10, 10);
    CVertexHeapPage* pxOther = pxSecond.get();
    m_xHeap.AddPage(std::move(pxSecond));
    CVertexHeapAlloc* pxA = m_xHeap.NewAlloc(m_pxPage, 1, 1);
    CVertexHeapAlloc* pxB = m_xHeap.NewAlloc(pxOther, 1, 1);
    CVertexHeapAlloc* pxC = m_xHeap.NewAlloc(m_pxPage, 1, 1);
    CVertexHeapAlloc* pxD = m_xHeap.NewAlloc(pxOther, 1, 1);
    // On each page two allocations compete: A and C differ in value and are queued in the wrong
    // order, while B and D differ only in the last argument.
    m_xHeap.Queue(pxA, 2, 0);
    m_xHeap.Queue(pxB, 1, 0);
    m_xHeap.Queue(pxC, 1, 0);
    m_xHeap.Queue(pxD, 1, 5);
    m_xHeap.SortQueue();
    ASSERT_EQ(m_xHeap.NumQueued(), 4);
    // Which page comes first depends on where it was allocated, so the test checks neighbours
    // instead of a fixed order.
    for (int32_t i = 1; i < 4; ++i) {
        EXPECT_LE(CVertexHeap::CompareQueued(m_xHeap.GetQueued(i - 1), m_xHeap.GetQueued(i)), 0);
    }
    // Two of the four entries belong to each page, so grouping by page puts a matching pair at the
    // front.
    EXPECT_EQ(m_xHeap.GetQueued(0)->m_pxPage, m_xHeap.GetQueued(1)->m_pxPage);
}

}  // namespace

TEST_F(VertexHeapTest, WriterIntoAnAllocationRefusesMoreThanItHolds)
{
    // A stale instance made for a smaller mesh must not be written past.
    CVertexHeapAlloc* pxAlloc = m_xHeap.NewAlloc(m_pxPage, 10, 6);
    CVStreamWriter xWriter;
    xWriter.SetAllocation(pxAlloc);
    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    int32_t iBase = -1;
    // One vertex too many, then one index too many; both are refused before the buffer is locked.
    EXPECT_FALSE(xWriter.Lock(11, 6, pVertices, piIndices, iBase));
    EXPECT_FALSE(xWriter.Lock(10, 7, pVertices, piIndices, iBase));
    EXPECT_EQ(m_pxBuffer->m_iVertexLocks, 0);
    // An exact fit is accepted, and the base changes from -1 to the allocation's first vertex.
    EXPECT_TRUE(xWriter.Lock(10, 6, pVertices, piIndices, iBase));
    EXPECT_EQ(iBase, pxAlloc->m_iFirstVertex);
    xWriter.SetAllocation(nullptr);
}
