/*
 * Checks a memory pool that hands out 32-byte slots from chunks, the reference-counted message
 * blocks built on it, and the transport records those blocks convert to and from. The pool tests
 * own a private pool and can predict addresses and chunk indexes; the block and record tests use
 * shared pools and compare slot counts taken before and after. A block starts with a count of zero
 * and returns to its pool when the last CEvtPointer lets go, while a record has no holder and is
 * freed by hand. Byte sizes matter throughout, because they decide between pool slots and the
 * heap.
 */
#include "yem/yMsgBlock.h"
#include "yem/yMsgPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

const CEvtClass kxCmd("SGObjCmd");
const int64_t kiStamp = 0x123456789ALL;

// Reads the shared pool, so callers take the count first and compare the difference instead of
// expecting zero.
int32_t MessageSlotsInUse()
{
    return CMsgBlockPool::MessagePool().GetUsedSlots();
}

// ---- Pool ------------------------------------------------------------------

// A pool of its own, so that the chunk layout is known.
class MsgPoolTest : public testing::Test
{
protected:
    static constexpr int32_t kiSlots = CMsgBlockPool::kiSlotsPerChunk;

    // Fills the first chunk with one-slot blocks, slot i at index i.
    void FillFirstChunk()
    {
        // Needs a pool without earlier allocations: 32 bytes fill exactly one slot, so the push
        // order equals the slot order. FreeSlot relies on that.
        for (int32_t i = 0; i < kiSlots; ++i) {
            m_vpSlots.push_back(m_xPool.Alloc(32));
        }
    }
    // The byte count has to match the allocation, because the pool works out the number of slots
    // to release from it.
    void FreeSlot(int32_t p_iSlot) { m_xPool.Free(m_vpSlots[p_iSlot], 32); }

    CMsgBlockPool m_xPool;
    std::vector<void*> m_vpSlots;
};

TEST_F(MsgPoolTest, OneSlotBlocksFillTheFirstChunkInOrderThenANewChunkIsAppended)
{
    EXPECT_EQ(1, m_xPool.NumChunks());
    // A new pool already owns one chunk, yet no chunk is current until a block has been handed
    // out.
    EXPECT_EQ(-1, m_xPool.GetCurrentChunk());
    FillFirstChunk();
    for (int32_t i = 1; i < kiSlots; ++i) {
        ASSERT_EQ(static_cast<uint8_t*>(m_vpSlots[0]) + 32 * i, m_vpSlots[i]);
    }
    EXPECT_EQ(kiSlots, m_xPool.GetChunk(0).GetUsed());

    // One byte still needs a whole slot, and chunk 0 has none left, so a second chunk is appended.
    void* pNext = m_xPool.Alloc(1);
    EXPECT_EQ(2, m_xPool.NumChunks());
    EXPECT_EQ(1, m_xPool.FindChunk(pNext));
    // The appending allocation leaves the current chunk as it was.
    EXPECT_EQ(0, m_xPool.GetCurrentChunk());
}

TEST_F(MsgPoolTest, AnEmptiedChunkIsFreedOnlyWhenTheOthersKeepATenthOfAChunkFree)
{
    struct Case
    {
        int32_t m_iFreedInFirst;
        int32_t m_iChunksAfter;
    };
    // Chunk 0 starts full and chunk 1 holds one block. Freeing n slots in chunk 0 and then that
    // block empties chunk 1 while n slots are free elsewhere. With 102 the chunk is kept, with 103
    // it goes, so the threshold lies between these two.
    for (const Case& krCase : {Case{0, 2}, Case{102, 2}, Case{103, 1}, Case{500, 1}}) {
        CMsgBlockPool xPool;
        std::vector<void*> vpFirst;
        for (int32_t i = 0; i < kiSlots; ++i) {
            vpFirst.push_back(xPool.Alloc(32));
        }
        void* pSecond = xPool.Alloc(32);
        for (int32_t i = 0; i < krCase.m_iFreedInFirst; ++i) {
            xPool.Free(vpFirst[i], 32);
        }
        ASSERT_EQ(2, xPool.NumChunks());
        xPool.Free(pSecond, 32);
        EXPECT_EQ(krCase.m_iChunksAfter, xPool.NumChunks()) << krCase.m_iFreedInFirst;
        EXPECT_EQ(kiSlots - krCase.m_iFreedInFirst, xPool.GetUsedSlots());
        // Draining chunk 0 covers the cases that still have two chunks: chunk 0 empties while
        // chunk 1 is wholly free, so one of them can go.
        for (int32_t i = krCase.m_iFreedInFirst; i < kiSlots; ++i) {
            xPool.Free(vpFirst[i], 32);
        }
        // The last chunk always stays.
        EXPECT_EQ(1, xPool.NumChunks());
        EXPECT_EQ(0, xPool.GetUsedSlots());
    }
}

TEST_F(MsgPoolTest, RemovingAChunkShiftsTheIndexesAboveIt)
{
    FillFirstChunk();
    void* pA = m_xPool.Alloc(32);  // appends chunk 1
    void* pB = m_xPool.Alloc(32);  // found by the scan: chunk 1 becomes current
    ASSERT_EQ(1, m_xPool.GetCurrentChunk());
    // Chunk 1 has all but two slots free, so chunk 0 is removed as soon as its last slot comes
    // back.
    for (int32_t i = 0; i < kiSlots; ++i) {
        FreeSlot(i);
    }
    EXPECT_EQ(1, m_xPool.NumChunks());
    // The current index 1 moves down to 0 with its chunk. The last release was in the removed
    // chunk, so that index is reset to -1 and does not come to mean the chunk that moved into its
    // place.
    EXPECT_EQ(0, m_xPool.GetCurrentChunk());
    EXPECT_EQ(-1, m_xPool.GetLastReleaseChunk());
    // Removal changes the index of the surviving chunk but not its memory, so the blocks handed
    // out earlier can still be found and freed.
    EXPECT_EQ(0, m_xPool.FindChunk(pA));
    m_xPool.Free(pA, 32);
    m_xPool.Free(pB, 32);
    EXPECT_EQ(0, m_xPool.GetUsedSlots());
}

TEST_F(MsgPoolTest, RequestsTakeTheFirstRunOfEnoughSlots)
{
    FillFirstChunk();
    // Leaves holes of one, two and three slots, in rising order of address.
    for (int32_t iSlot : {5, 10, 11, 20, 21, 22}) {
        FreeSlot(iSlot);
    }
    const CMsgBlockPool::CChunk& krChunk = m_xPool.GetChunk(0);
    EXPECT_EQ(5, krChunk.FindFreeRun(1));
    EXPECT_EQ(10, krChunk.FindFreeRun(2));
    EXPECT_EQ(20, krChunk.FindFreeRun(3));
    EXPECT_EQ(-1, krChunk.FindFreeRun(4));
    // Sizes round up to slots: 65 bytes need (65 + 31) / 32 = 3 and pass over the holes at 5 and
    // 10, 33 bytes need 2, and 1 byte needs 1. Each request fills its hole exactly, so the chunk
    // ends up full again.
    EXPECT_EQ(m_vpSlots[20], m_xPool.Alloc(65));
    EXPECT_EQ(m_vpSlots[10], m_xPool.Alloc(33));
    EXPECT_EQ(m_vpSlots[5], m_xPool.Alloc(1));
    EXPECT_EQ(kiSlots, krChunk.GetUsed());
}

TEST_F(MsgPoolTest, ARunCutOffByTheChunkEndDoesNotFit)
{
    FillFirstChunk();
    for (int32_t i = kiSlots - 4; i < kiSlots; ++i) {
        FreeSlot(i);
    }
    EXPECT_EQ(kiSlots - 4, m_xPool.GetChunk(0).FindFreeRun(4));
    EXPECT_EQ(-1, m_xPool.GetChunk(0).FindFreeRun(5));
    // Five slots would run one past the end of chunk 0, and a block never spans two chunks, so a
    // new chunk serves it.
    void* pBlock = m_xPool.Alloc(5 * 32);
    EXPECT_EQ(1, m_xPool.FindChunk(pBlock));
}

TEST_F(MsgPoolTest, ALargestPooledRequestSkipsAChunkWhoseRunsAreTooShort)
{
    FillFirstChunk();
    // Free runs of 63 slots, each followed by one used slot.
    for (int32_t i = 0; i < kiSlots; ++i) {
        if (i % 64 != 63) {
            FreeSlot(i);
        }
    }
    EXPECT_EQ(-1, m_xPool.GetChunk(0).FindFreeRun(64));
    // The largest pooled size takes 64 slots, one more than any run in chunk 0 offers.
    void* pLarge = m_xPool.Alloc(CMsgBlockPool::kiPooledLimit);
    EXPECT_EQ(1, m_xPool.FindChunk(pLarge));
    EXPECT_EQ(64, m_xPool.GetChunk(1).GetUsed());
    // Appending chunk 1 did not put it first in line: a request for 63 slots goes back to the
    // first run of chunk 0.
    EXPECT_EQ(m_vpSlots[0], m_xPool.Alloc(63 * 32));
}

TEST_F(MsgPoolTest, TheChunkThatTookTheLastReleaseServesFirst)
{
    FillFirstChunk();
    void* pSecond = m_xPool.Alloc(32);
    // This second block keeps chunk 1 from becoming empty when pSecond is freed, so chunk removal
    // plays no part here.
    m_xPool.Alloc(32);
    FreeSlot(7);
    m_xPool.Free(pSecond, 32);
    EXPECT_EQ(1, m_xPool.GetLastReleaseChunk());
    // Chunk 0 has a hole at a lower index, but chunk 1 took the release.
    EXPECT_EQ(pSecond, m_xPool.Alloc(32));
    EXPECT_EQ(1, m_xPool.GetCurrentChunk());
}

TEST_F(MsgPoolTest, ForeignOrMisalignedPointersAreIgnored)
{
    void* pBlock = m_xPool.Alloc(64);
    int32_t iLocal = 0;
    // A size of 32 sends these calls to the chunk search and not to the heap. The first address
    // lies in no chunk, the second lies in one but 8 bytes off a slot start, and the third is
    // null; the two used slots must survive all three.
    m_xPool.Free(&iLocal, 32);
    m_xPool.Free(static_cast<uint8_t*>(pBlock) + 8, 32);
    m_xPool.Free(nullptr, 32);
    EXPECT_EQ(2, m_xPool.GetUsedSlots());
    m_xPool.Free(pBlock, 64);
    EXPECT_EQ(0, m_xPool.GetUsedSlots());
}

TEST_F(MsgPoolTest, LargeAndEmptyRequestsUseTheHeapBothWays)
{
    // Zero bytes and sizes above the limit bypass the chunks. Free makes the same choice from the
    // size alone, so a wrong size would send the block to the wrong allocator.
    for (uint32_t iBytes : {0u, CMsgBlockPool::kiPooledLimit + 1, 100000u}) {
        void* pBlock = m_xPool.Alloc(iBytes);
        ASSERT_NE(nullptr, pBlock);
        EXPECT_EQ(-1, m_xPool.FindChunk(pBlock)) << iBytes;
        EXPECT_EQ(0, m_xPool.GetUsedSlots());
        std::memset(pBlock, 0xAB, iBytes);
        // The sanitizer build reports a heap block freed into a chunk.
        m_xPool.Free(pBlock, iBytes);
    }
}

// Each live block is filled with its own mark, which is checked just before release. If two blocks
// overlapped, the later fill would overwrite the mark of the earlier one.
TEST_F(MsgPoolTest, RandomChurnNeverHandsOutOverlappingBlocks)
{
    struct Live
    {
        uint8_t* m_pBlock;
        uint32_t m_iBytes;
        uint8_t m_iMark;
    };
    // The fixed seed lets a failing step come back on the next run.
    std::mt19937 xGen(1234);
    std::vector<Live> vxLive;
    for (int32_t iStep = 0; iStep < 20000; ++iStep) {
        // Allocating in 55 of 100 steps makes the live set grow slowly, so chunks are added while
        // holes open up behind them.
        if (vxLive.empty() || xGen() % 100 < 55) {
            // Gives 1 to 96 bytes in about seven of eight cases and 1 to 2048 in the rest, so the
            // request is never empty and never too large for the pool.
            const uint32_t iBytes = 1 + xGen() % (xGen() % 8 == 0 ? 2048 : 96);
            Live xLive{static_cast<uint8_t*>(m_xPool.Alloc(iBytes)), iBytes, static_cast<uint8_t>(iStep)};
            std::memset(xLive.m_pBlock, xLive.m_iMark, iBytes);
            vxLive.push_back(xLive);
            continue;
        }
        const size_t iPick = xGen() % vxLive.size();
        const Live xLive = vxLive[iPick];
        for (uint32_t i = 0; i < xLive.m_iBytes; ++i) {
            ASSERT_EQ(xLive.m_iMark, xLive.m_pBlock[i]) << "step " << iStep;
        }
        m_xPool.Free(xLive.m_pBlock, xLive.m_iBytes);
        // The order of the live blocks does not matter, so the last one fills the gap and nothing
        // has to be shifted.
        vxLive[iPick] = vxLive.back();
        vxLive.pop_back();
    }
    int32_t iSlots = 0;
    for (const Live& krLive : vxLive) {
        iSlots += static_cast<int32_t>((krLive.m_iBytes + 31) / 32);
        m_xPool.Free(krLive.m_pBlock, krLive.m_iBytes);
    }
    // Shows that blocks were still live after the loop, so the zero below was reached by these
    // frees.
    EXPECT_GT(iSlots, 0);
    EXPECT_EQ(0, m_xPool.GetUsedSlots());
}

// ---- Blocks ----------------------------------------------------------------

TEST(MsgBlock, SizesBelowTheMinimumGiveOneSlotAndEachStartedSlotCounts)
{
    struct Case
    {
        uint32_t m_iRequest;
        uint32_t m_iSize;
        int32_t m_iSlots;
    };
    // Zero slots stands for a heap block, which starts at 2049 bytes. The size field keeps the
    // request once it reaches 32: a request of 33 stays 33 although it occupies two slots, 64
    // bytes.
    for (const Case& krCase : {Case{0, 32, 1}, Case{31, 32, 1}, Case{32, 32, 1}, Case{33, 33, 2}, Case{2048, 2048, 64},
                               Case{2049, 2049, 0}}) {
        const int32_t iBefore = MessageSlotsInUse();
        {
            CEvtPointer xEvent(AllocMessage(kxCmd, krCase.m_iRequest, kiStamp));
            EXPECT_EQ(krCase.m_iSize, xEvent->m_iSize) << krCase.m_iRequest;
            // The header takes 24 bytes, so the smallest block has 8 bytes of payload.
            EXPECT_EQ(krCase.m_iSize - 24, xEvent->GetPayloadSize());
            EXPECT_EQ(krCase.m_iSlots, MessageSlotsInUse() - iBefore) << krCase.m_iRequest;
            EXPECT_EQ(krCase.m_iSlots == 0, CMsgBlockPool::MessagePool().FindChunk(xEvent.Get()) < 0);
        }
        EXPECT_EQ(iBefore, MessageSlotsInUse());
    }
}

TEST(MsgBlock, NewBlockHasItsHeaderSetAndTheFirstEightPayloadBytesCleared)
{
    {
        // Dirties a block of the same size and gives it back, so that the next one can land on the
        // same memory. Zeros found there must then come from AllocMessage.
        CEvtPointer xDirty(AllocMessage(kxCmd, 64, kiStamp));
        std::memset(xDirty->GetPayload(), 0xEE, xDirty->GetPayloadSize());
    }
    CMsgBlock* pxBlock = AllocMessage(kxCmd, 64, kiStamp);
    EXPECT_EQ(0, pxBlock->m_iRefCount);
    EXPECT_TRUE(pxBlock->HasTag(CEvtClass("SGObjCmd")));
    // The two names differ in the eighth character alone, so a comparison that stopped short would
    // pass wrongly.
    EXPECT_FALSE(pxBlock->HasTag(CEvtClass("SGObjCmX")));
    EXPECT_EQ(kiStamp, pxBlock->m_iTimestamp);
    const uint8_t viZero[8] = {};
    EXPECT_EQ(0, std::memcmp(viZero, pxBlock->GetPayload(), 8));
    // The raw pointer came with a count of zero. The first holder raises it to one, and its
    // destructor then returns the block.
    CEvtPointer xHolder(pxBlock);
    EXPECT_EQ(1, pxBlock->m_iRefCount);
}

TEST(MsgBlock, StringBlocksAreTextLengthPlusTwentyFiveBytes)
{
    struct Case
    {
        std::string m_sText;
        uint32_t m_iSize;
    };
    // The 25 bytes are the 24-byte header and the terminator. Seven characters give 32, eight give
    // 33, and an empty text gives 25, which is raised to the minimum of 32.
    for (const Case& krCase :
         {Case{"", 32}, Case{"1234567", 32}, Case{"12345678", 33}, Case{std::string(100, 'x'), 125}}) {
        CEvtPointer xEvent(AllocMessageString(kxCmd, krCase.m_sText.c_str(), kiStamp));
        EXPECT_EQ(krCase.m_iSize, xEvent->m_iSize) << krCase.m_sText;
        EXPECT_STREQ(krCase.m_sText.c_str(), xEvent->GetString().c_str());
    }
    CEvtPointer xNull(AllocMessageString(kxCmd, nullptr, kiStamp));
    EXPECT_EQ(32u, xNull->m_iSize);
    EXPECT_TRUE(xNull->GetString().IsEmpty());
}

TEST(MsgBlock, GetStringStopsAtTheEndOfABlockWithoutTerminator)
{
    const char vcText[8] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
    // Eight characters fill the payload, 32 - 24 = 8, and leave no room for a zero byte, so
    // GetString has to stop at the block size.
    CEvtPointer xEvent(AllocMessageData(kxCmd, vcText, sizeof(vcText), kiStamp));
    ASSERT_EQ(32u, xEvent->m_iSize);
    EXPECT_STREQ("ABCDEFGH", xEvent->GetString().c_str());
}

TEST(MsgBlock, BuildersPlaceTheirValuesAtFixedPayloadBytes)
{
    CEvtPointer xInts(AllocMessageInts(kxCmd, -5, 0x12345678, kiStamp));
    EXPECT_EQ(32u, xInts->m_iSize);
    EXPECT_EQ(-5, xInts->GetInt32A());
    EXPECT_EQ(0x12345678, xInts->GetInt32B());
    // The second integer starts at payload byte 4 with its low byte first.
    EXPECT_EQ(0x78, xInts->GetPayload()[4]);

    CEvtPointer xShorts(AllocMessageShorts(kxCmd, 0x0102, 0, -3, 0x7FFF, kiStamp));
    EXPECT_EQ(32u, xShorts->m_iSize);
    EXPECT_EQ(0x0102, xShorts->GetInt16A());
    EXPECT_EQ(0, xShorts->GetInt16B());
    EXPECT_EQ(-3, xShorts->GetInt16C());
    EXPECT_EQ(0x7FFF, xShorts->GetInt16D());
    EXPECT_EQ(0x02, xShorts->GetPayload()[0]);

    const uint8_t viData[40] = {9, 8, 7};
    CEvtPointer xData(AllocMessageData(kxCmd, viData, sizeof(viData), kiStamp));
    EXPECT_EQ(64u, xData->m_iSize);
    EXPECT_EQ(0, std::memcmp(viData, xData->GetPayload(), sizeof(viData)));
    // 24 + 3 = 27 is raised to 32. The temporary holder lives until the end of the full
    // expression, so the block still exists when its size is read.
    EXPECT_EQ(32u, CEvtPointer(AllocMessageData(kxCmd, viData, 3, kiStamp))->m_iSize);
}

TEST(MsgBlock, IndexedValuesUseTheIndexClampedToTheTwoPayloadWords)
{
    CEvtPointer xEvent(AllocMessage(kxCmd, 0, kiStamp));
    EXPECT_EQ(32u, xEvent->m_iSize);
    xEvent->SetInt(0, 11);
    xEvent->SetInt(1, 22);
    // Indexes above 1 mean word 1 and negative ones mean word 0, so 5 reads the 22 and -7 reads
    // the 11.
    EXPECT_EQ(22, xEvent->GetInt(5));
    EXPECT_EQ(11, xEvent->GetInt(-7));
    EXPECT_EQ(22, xEvent->GetInt32B());

    xEvent->SetBool(-3, true);
    EXPECT_EQ(1, xEvent->GetInt32A());
    xEvent->SetBool(9, false);
    EXPECT_EQ(0, xEvent->GetInt32B());
    // GetBool accepts the value 1 and not just anything other than zero: a stored 2 reads as
    // false.
    xEvent->SetInt(1, 2);
    EXPECT_FALSE(xEvent->GetBool(1));
    EXPECT_TRUE(xEvent->GetBool(0));

    // Integers, flags and floats share the same two words. Index 4 lands in word 1, and word 0
    // keeps the 1 that SetBool stored.
    xEvent->SetFloat(4, 2.5f);
    EXPECT_EQ(2.5f, xEvent->GetFloat(1));
    EXPECT_EQ(1, xEvent->GetInt(0));
}

// ---- References --------------------------------------------------------

TEST(EvtPointer, HoldersCountAndTheLastOneReturnsTheBlock)
{
    const int32_t iBefore = MessageSlotsInUse();
    CMsgBlock* pxBlock = AllocMessage(kxCmd, 40, kiStamp);
    {
        CEvtPointer xFirst(pxBlock);
        CEvtPointer xCopy(xFirst);
        CEvtPointer xAssigned;
        xAssigned = xCopy;
        EXPECT_EQ(3, pxBlock->m_iRefCount);
        // A move hands the reference over and leaves the source empty, so the count stays at 3.
        // The Reset below then brings it to 2.
        CEvtPointer xMoved(std::move(xCopy));
        EXPECT_FALSE(xCopy);
        EXPECT_EQ(3, pxBlock->m_iRefCount);
        xAssigned.Reset();
        const CEvtPointer& krSelf = xFirst;
        // Assigning a holder to itself, or a raw pointer that it already holds, must leave the
        // count unchanged; the block must not be released on the way.
        xFirst = krSelf;
        xMoved = xFirst.Get();
        EXPECT_EQ(2, pxBlock->m_iRefCount);
        EXPECT_EQ(iBefore + 2, MessageSlotsInUse());
    }
    EXPECT_EQ(iBefore, MessageSlotsInUse());
}

TEST(EvtPointer, OverwritingTheLastReferenceReleasesTheOldBlock)
{
    const int32_t iBefore = MessageSlotsInUse();
    CEvtPointer xHolder(AllocMessage(kxCmd, 32, kiStamp));
    xHolder = AllocMessage(kxCmd, 100, kiStamp);
    EXPECT_EQ(100u, xHolder->m_iSize);
    // The 100-byte block takes four slots. The old block's single slot has already come back,
    // otherwise the difference would be five.
    EXPECT_EQ(iBefore + 4, MessageSlotsInUse());
    // Detach gives up the pointer without lowering the count, and Attach takes it without raising
    // it. A change in either would keep Reset from returning the block, or return it too early.
    CMsgBlock* pxDetached = xHolder.Detach();
    EXPECT_EQ(1, pxDetached->m_iRefCount);
    xHolder.Attach(pxDetached);
    xHolder.Reset();
    EXPECT_EQ(iBefore, MessageSlotsInUse());
}

TEST(EvtPointer, CopiesOnManyThreadsKeepTheCountExact)
{
    CEvtPointer xShared(AllocMessage(kxCmd, 0, kiStamp));
    std::vector<std::thread> vxThreads;
    for (int32_t t = 0; t < 4; ++t) {
        // The lambda captures by reference, so the count moves only through the copies inside the
        // loop. Each round adds two references and drops them again; a lost update would leave a
        // count other than 1 after the joins.
        vxThreads.emplace_back([&xShared] {
            for (int32_t i = 0; i < 20000; ++i) {
                CEvtPointer xCopy(xShared);
                CEvtPointer xOther;
                xOther = xCopy;
            }
        });
    }
    for (std::thread& rxThread : vxThreads) {
        rxThread.join();
    }
    EXPECT_EQ(1, xShared->m_iRefCount);
}

// ---- Command strings -------------------------------------------------------

// A command block whose payload is: command, client id, length byte, text.
CEvtPointer MakeCommand(uint32_t p_iBlockSize, uint8_t p_iLength, const char* p_pkText)
{
    CEvtPointer xEvent(AllocMessage(kxCmd, p_iBlockSize, kiStamp));
    uint8_t* pPayload = xEvent->GetPayload();
    // AllocMessage clears just the first eight payload bytes, and the cases need zeros after a
    // short text.
    std::memset(pPayload, 0, xEvent->GetPayloadSize());
    pPayload[4] = p_iLength;
    // Clips the text to the block, while the length byte is stored as given and may claim more. A
    // 32-byte block has 8 - 5 = 3 bytes for characters; since no block is smaller, the subtraction
    // cannot wrap.
    std::memcpy(pPayload + 5, p_pkText, std::min<size_t>(std::strlen(p_pkText), xEvent->GetPayloadSize() - 5));
    return xEvent;
}

TEST(MsgString, ReadsTheLengthByteAndRefusesCharactersPastTheBlock)
{
    struct Case
    {
        uint32_t m_iBlockSize;
        uint8_t m_iLength;
        const char* m_pkText;
        bool m_bOk;
        const char* m_pkResult;
    };
    const Case vxCases[] = {
        {40, 5, "hello", true, "hello"}, {40, 0, "", true, ""},
        {32, 3, "abc", true, "abc"},                                // the characters end with the block
        {32, 4, "abcd", false, ""},                                 // one character past the block
        {32, 255, "abc", false, ""},     {288, 255, "", true, ""},  // 255 characters that are all zero bytes
        {60, 2, "abcdef", true, "ab"},
    };
    for (const Case& krCase : vxCases) {
        // The old content shows that a refused read also clears the output string.
        YStr sText("stale");
        EXPECT_EQ(krCase.m_bOk,
                  GetMsgString(MakeCommand(krCase.m_iBlockSize, krCase.m_iLength, krCase.m_pkText), sText))
            << krCase.m_iBlockSize << " " << int(krCase.m_iLength);
        EXPECT_STREQ(krCase.m_pkResult, sText.c_str());
    }
    YStr sText("stale");
    EXPECT_FALSE(GetMsgString(CEvtPointer(), sText));
    EXPECT_TRUE(sText.IsEmpty());
}

// ---- Transport records -----------------------------------------------------

TEST(MsgRecord, NewRecordsHaveAtLeastSixteenBytesAndAClearedHead)
{
    for (uint32_t iRequest : {0u, 5u, 16u, 300u}) {
        const int32_t iBefore = CMsgBlockPool::RecordPool().GetUsedSlots();
        CMsgRecord* pxRecord = AllocMsgRecord(iRequest);
        // The size counts the whole record, including 12 bytes of header, so the minimum of 16
        // leaves four payload bytes.
        EXPECT_EQ(std::max(iRequest, 16u), pxRecord->m_iSize);
        EXPECT_EQ(CEvtClass(), pxRecord->m_xClass);
        const uint8_t viZero[4] = {};
        EXPECT_EQ(0, std::memcmp(viZero, pxRecord->GetPayload(), 4));
        FreeMsgRecord(pxRecord);
        // FreeMsgRecord also sets the caller's pointer to null.
        EXPECT_EQ(nullptr, pxRecord);
        EXPECT_EQ(iBefore, CMsgBlockPool::RecordPool().GetUsedSlots());
    }
}

TEST(MsgRecord, BlockAndRecordConvertBothWaysKeepingClassAndPayload)
{
    // The block header is 12 bytes longer than the record header, so 125 bytes become 113 and then
    // 125 again. At 3000 both forms exceed the pooled limit and come from the heap.
    for (uint32_t iBlockSize : {32u, 125u, 3000u}) {
        CEvtPointer xEvent(AllocMessage(CEvtClass("LConnect"), iBlockSize, kiStamp));
        for (uint32_t i = 0; i < xEvent->GetPayloadSize(); ++i) {
            xEvent->GetPayload()[i] = static_cast<uint8_t>(i * 7 + 1);
        }
        CMsgRecord* pxRecord = MsgRecordFromBlock(xEvent.Get());
        EXPECT_EQ(iBlockSize - 12, pxRecord->m_iSize);
        EXPECT_EQ(CEvtClass("LConnect"), pxRecord->m_xClass);

        CEvtPointer xBack(MsgBlockFromRecord(pxRecord, pxRecord->m_iSize, kiStamp));
        ASSERT_TRUE(xBack);
        EXPECT_EQ(iBlockSize, xBack->m_iSize);
        EXPECT_EQ(CEvtClass("LConnect"), xBack->GetClass());
        EXPECT_EQ(0, std::memcmp(xEvent->GetPayload(), xBack->GetPayload(), xEvent->GetPayloadSize()));
        // The conversion leaves the record with the caller, who still has to free it.
        FreeMsgRecord(pxRecord);
    }
}

TEST(MsgRecord, ReceivedRecordIsRefusedUnlessItsSizeFieldMatchesTheBytes)
{
    // A 24-byte record as it arrives, little-endian size first.
    std::vector<uint8_t> viWire(24, 0x5A);
    std::memcpy(viWire.data() + 4, "SConnect", 8);
    struct Case
    {
        uint32_t m_iSizeField;
        size_t m_iReceived;
        bool m_bOk;
    };
    // Both numbers must agree and be at least 16. Agreement alone is not enough, as 15 and 12
    // show, and neither too few nor too many received bytes are accepted.
    const Case vxCases[] = {
        {24, 24, true},  {16, 16, true},  {15, 15, false},          {12, 12, false}, {0, 16, false},
        {24, 20, false}, {20, 24, false}, {0xFFFFFFFFu, 24, false}, {8, 4, false},
    };
    for (const Case& krCase : vxCases) {
        std::memcpy(viWire.data(), &krCase.m_iSizeField, 4);
        CEvtPointer xEvent(MsgBlockFromRecord(viWire.data(), krCase.m_iReceived, kiStamp));
        EXPECT_EQ(krCase.m_bOk, xEvent.IsValid()) << krCase.m_iSizeField << " / " << krCase.m_iReceived;
        if (xEvent) {
            // A 24-byte record gives 24 + 12 = 36 bytes, while 16 gives 28 and is raised to 32.
            EXPECT_EQ(std::max<uint32_t>(krCase.m_iSizeField + 12, 32), xEvent->m_iSize);
            EXPECT_EQ(CEvtClass("SConnect"), xEvent->GetClass());
            // The payload is the size field less 12 bytes, so its last byte has the index 24 - 13
            // = 11 or 16 - 13 = 3.
            EXPECT_EQ(0x5A, xEvent->GetPayload()[krCase.m_iSizeField - 13]);
        }
    }
    EXPECT_EQ(nullptr, MsgBlockFromRecord(nullptr, 16, kiStamp));
}

TEST(MsgRecord, ShortestReceivedRecordLeavesTheRestOfTheEightPayloadBytesZero)
{
    uint8_t viWire[16] = {16, 0, 0, 0, 'S', 'G', 'O', 'b', 'j', 'C', 'm', 'd', 1, 2, 3, 4};
    CEvtPointer xEvent(MsgBlockFromRecord(viWire, sizeof(viWire), kiStamp));
    ASSERT_TRUE(xEvent);
    EXPECT_EQ(32u, xEvent->m_iSize);
    // The record carries four payload bytes and the smallest block has eight, so the second word
    // has to be zero and not left over from earlier use.
    EXPECT_EQ(0x04030201, xEvent->GetInt32A());
    EXPECT_EQ(0, xEvent->GetInt32B());
}

}  // namespace
