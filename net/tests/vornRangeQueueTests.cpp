/*
 * Checks the ring queue of offset and length ranges that refer to a shared memory of 65536 bytes,
 * along with the range and name checks that go with it. Push appends a range at the back, Consume
 * takes bytes from the front one, and the ring resizes itself as entries come and go. The tests
 * watch capacity and order together, because a resize has to move wrapped entries without
 * reordering them.
 */
#include "vornRangeQueue.h"
#include "vornWndForm.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(RangeQueue, GrowsOnThe32ndEntryAndKeepsOrderAcrossWrapAround)
{
    CRangeQueue xQueue(kiWndSharedBytes);
    // Move the read index forward so that the entries wrap before growing.
    for (uint32_t i = 0; i < 20; ++i) {
        ASSERT_TRUE(xQueue.Push(i, 1));
        ASSERT_TRUE(xQueue.Consume(1));
    }
    // These start at slot 20 of 32, so they run past the end and wrap. With 31 entries the ring
    // stays at 32; the next push raises it to 48.
    for (uint32_t i = 0; i < 31; ++i) {
        ASSERT_TRUE(xQueue.Push(i * 2, 2));
    }
    EXPECT_EQ(xQueue.Capacity(), 32);
    ASSERT_TRUE(xQueue.Push(62, 2));
    EXPECT_EQ(xQueue.Capacity(), 48);
    EXPECT_EQ(xQueue.Count(), 32);
    for (uint32_t i = 0; i < 32; ++i) {
        ASSERT_NE(xQueue.Front(), nullptr);
        EXPECT_EQ(xQueue.Front()->m_iOffset, i * 2);
        ASSERT_TRUE(xQueue.Consume(2));
    }
    EXPECT_TRUE(xQueue.IsEmpty());
    EXPECT_EQ(xQueue.QueuedBytes(), 0u);
}

TEST(RangeQueue, ShrinksWhenSparseAndUnwrapped)
{
    CRangeQueue xQueue(kiWndSharedBytes);
    for (uint32_t i = 0; i < 100; ++i) {
        ASSERT_TRUE(xQueue.Push(i, 1));
    }
    ASSERT_EQ(xQueue.Capacity(), 128);
    // Fewer than a third in use: half, but not below the write index (100)
    // rounded up to 16.
    while (xQueue.Count() > 1) {
        ASSERT_TRUE(xQueue.Consume(1));
    }
    // Half of 128 would be 64, but the write index 100 rounds up to 112, and no entry may be cut
    // off.
    EXPECT_EQ(xQueue.Capacity(), 112);
    EXPECT_EQ(xQueue.Front()->m_iOffset, 99u);
    ASSERT_TRUE(xQueue.Consume(1));
    // Once the write index has wrapped to the start, half of it.
    for (uint32_t i = 0; xQueue.Capacity() == 112 && i < 1000; ++i) {
        ASSERT_TRUE(xQueue.Push(i, 1));
        ASSERT_TRUE(xQueue.Consume(1));
    }
    EXPECT_EQ(xQueue.Capacity(), 56);
    ASSERT_TRUE(xQueue.Push(7, 3));
    EXPECT_EQ(xQueue.Front()->m_iOffset, 7u);
}

TEST(RangeQueue, PartialConsumeLeavesTheRestInFront)
{
    CRangeQueue xQueue(kiWndSharedBytes);
    ASSERT_TRUE(xQueue.Push(100, 50));
    ASSERT_TRUE(xQueue.Push(300, 10));
    ASSERT_TRUE(xQueue.Consume(20));
    ASSERT_EQ(xQueue.Count(), 2);
    EXPECT_EQ(xQueue.Front()->m_iOffset, 120u);
    EXPECT_EQ(xQueue.Front()->m_iLength, 30u);
    // A consume may not reach beyond the front range: 31 is refused although 40 bytes are queued
    // in all. Refused calls change nothing.
    EXPECT_FALSE(xQueue.Consume(31));
    EXPECT_FALSE(xQueue.Consume(0));
    ASSERT_TRUE(xQueue.Consume(30));
    EXPECT_EQ(xQueue.Front()->m_iOffset, 300u);
}

TEST(RangeQueue, RefusesRangesOutsideTheMemoryAndFloods)
{
    // The fields have 64 bits so that sums which overflow can be tried: 0xFFFFFFF0 + 0x20 is 0x10
    // in 32 bits, and 0xFFFFFFFFFFFFFF00 + 0x200 is 0x100 even in 64.
    struct Case
    {
        uint64_t m_iOffset;
        uint64_t m_iLength;
        bool m_bFits;
    };
    const Case axCases[] = {
        {65000, 1000, false},
        {0, 0, false},
        {0xFFFFFFF0ull, 0x20, false},
        {0, 0xFFFFFFFFFFFFFFFFull, false},
        {0xFFFFFFFFFFFFFF00ull, 0x200, false},
        {0, 65536, true},
        {65535, 1, true},
        {65536, 1, false},
    };
    for (const Case& krCase : axCases) {
        // A fresh queue for each case, so bytes queued earlier do not count against it.
        CRangeQueue xQueue(kiWndSharedBytes);
        EXPECT_EQ(xQueue.Push(krCase.m_iOffset, krCase.m_iLength), krCase.m_bFits)
            << krCase.m_iOffset << "+" << krCase.m_iLength;
        EXPECT_EQ(WndRangeFits(krCase.m_iOffset, krCase.m_iLength), krCase.m_bFits);
    }
    // A flood stops once the queued lengths fill the memory.
    CRangeQueue xQueue(kiWndSharedBytes);
    int32_t iTaken = 0;
    for (int32_t i = 0; i < 100000; ++i) {
        // The same byte may be queued repeatedly; the sum of the lengths is what is limited, and
        // that bounds the number of entries too.
        iTaken += xQueue.Push(0, 1) ? 1 : 0;
    }
    EXPECT_EQ(iTaken, 65536);
    EXPECT_LE(xQueue.Capacity(), 65536 * 2);
}

TEST(WndForm, AcceptsOnlyTheTransportsNames)
{
    const std::string sGuid(32, 'a');
    EXPECT_TRUE(IsWndWindowName(("VORN_MsgWnd-" + sGuid).c_str()));
    EXPECT_TRUE(IsWndClassName(("VORN_MsgWnd-" + sGuid + "WinClass").c_str()));
    // Near misses: one character short, a q among the 32, a trailing character, and a prefix in
    // the wrong case.
    const std::string asBad[] = {
        "X",
        "VORN_MsgWnd-" + sGuid.substr(1) + "WinClass",
        "VORN_MsgWnd-" + sGuid.substr(1) + "qWinClass",
        "VORN_MsgWnd-" + sGuid + "WinClassX",
        "vorn_msgwnd-" + sGuid + "WinClass",
        "Local\\OtherMappingWinClass",
    };
    for (const std::string& krName : asBad) {
        EXPECT_FALSE(IsWndClassName(krName.c_str())) << krName;
    }
    EXPECT_FALSE(IsWndClassName(nullptr));
    EXPECT_FALSE(IsWndWindowName(("VORN_MsgWnd-" + sGuid + "WinClass").c_str()));
}
