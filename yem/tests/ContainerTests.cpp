/*
 * Tests the containers and holders that other code builds on: counted references, slot lists,
 * handle tables, a string hash with 256 sorted buckets, a sorted integer map, a growing byte
 * buffer and the growth of DynArray. Two tests run long mixed sequences of inserts and removals
 * beside a std::map and compare the two. Leaks show in two ways: CCounted logs its deletions, and
 * YStrMemCounters::ms_iBlocks has to return to the value it had before. The archive tests build
 * streams by hand with ByteStream and compare them with what DoYArc writes, or let it read them.
 */
#include "testing/tlByteStream.h"
#include "yGrowBuffer.h"
#include "yem/yHandleTable.h"
#include "yIntMap.h"
#include "yem/DynArray.h"
#include "yem/yArc.h"
#include "yem/yRefPtr.h"
#include "yem/yStr.h"
#include "yem/yStrHash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// ---- Counted objects -------------------------------------------------------

// Logs its deletion, so tests see when and how often the last release ran.
class CCounted : public YRefCounted
{
public:
    // Holds ids in the order of deletion. The tests share it and it has no lock, so the fixture
    // clears it and two threads must not delete at the same time.
    static inline std::vector<int32_t> ms_viDeleted;

    explicit CCounted(int32_t p_iId) : m_iId(p_iId) {}
    ~CCounted() override { ms_viDeleted.push_back(m_iId); }

    int32_t m_iId;
};

class RefPtrTest : public testing::Test
{
protected:
    void SetUp() override { CCounted::ms_viDeleted.clear(); }
};

TEST_F(RefPtrTest, CopiesCountReferencesAndTheLastReleaseDeletesThroughTheBase)
{
    // A new object starts at 0, not 1: it belongs to nobody until the first holder takes it.
    CCounted* pxObject = new CCounted(7);
    EXPECT_EQ(0, pxObject->GetRefCount());
    {
        // Held as YRefCounted, so the last release deletes through the base, which needs the
        // virtual destructor.
        YRefPtr<YRefCounted> xFirst(pxObject);
        EXPECT_EQ(1, pxObject->GetRefCount());
        {
            YRefPtr<YRefCounted> xCopy(xFirst);
            YRefPtr<YRefCounted> xAssigned;
            xAssigned = xCopy;
            // The three are xFirst, xCopy and xAssigned; the end of the block takes the last two
            // off again.
            EXPECT_EQ(3, pxObject->GetRefCount());
        }
        EXPECT_EQ(1, pxObject->GetRefCount());
        EXPECT_TRUE(CCounted::ms_viDeleted.empty());
    }
    EXPECT_EQ(std::vector<int32_t>{7}, CCounted::ms_viDeleted);
}

TEST_F(RefPtrTest, AssignmentCountsTheNewObjectBeforeReleasingTheOld)
{
    YRefPtr<CCounted> xPtr(new CCounted(1));
    // Releasing before counting would take the count from 1 to 0 and delete the object that is
    // about to be stored.
    xPtr = xPtr.Get();  // the only reference, assigned to itself
    ASSERT_TRUE(CCounted::ms_viDeleted.empty());
    EXPECT_EQ(1, xPtr->GetRefCount());

    YRefPtr<CCounted> xOther(new CCounted(2));
    xPtr.Assign(xOther);
    EXPECT_EQ(std::vector<int32_t>{1}, CCounted::ms_viDeleted);
    EXPECT_EQ(2, xOther->GetRefCount());
}

TEST_F(RefPtrTest, ReleaseLeavesTheHolderNullSoItCountsDownOnce)
{
    CCounted* pxObject = new CCounted(3);
    YRefPtr<CCounted> xKeep(pxObject);
    {
        YRefPtr<CCounted> xPtr(pxObject);
        xPtr.Release();
        EXPECT_FALSE(xPtr);
        // The second call meets a null holder and does nothing, and so does the destructor at the
        // end of the block. Otherwise the reference of xKeep would be counted down too.
        xPtr.Release();
        EXPECT_EQ(1, pxObject->GetRefCount());
    }
    EXPECT_EQ(1, pxObject->GetRefCount());
    xKeep.Release();
    EXPECT_EQ(std::vector<int32_t>{3}, CCounted::ms_viDeleted);
}

TEST_F(RefPtrTest, MovedReferencesKeepTheCount)
{
    YRefPtr<CCounted> xPtr(new CCounted(4));
    YRefPtr<CCounted> xMoved(std::move(xPtr));
    EXPECT_EQ(1, xMoved->GetRefCount());
    xPtr = std::move(xMoved);
    EXPECT_EQ(1, xPtr->GetRefCount());
    EXPECT_TRUE(CCounted::ms_viDeleted.empty());
}

TEST_F(RefPtrTest, ArraysOfReferencesHoldOneReferencePerEntry)
{
    CCounted* pxObject = new CCounted(5);
    {
        DynArray<YRefPtr<CCounted>> axRefs;
        for (int32_t i = 0; i < 20; ++i) {
            axRefs.AddEntry(pxObject);
        }
        EXPECT_EQ(20, pxObject->GetRefCount());
        // Removed entries have to give up their references: 20 - 19 = 1 is left.
        axRefs.RemoveLastEntries(19);
        EXPECT_EQ(1, pxObject->GetRefCount());
    }
    EXPECT_EQ(std::vector<int32_t>{5}, CCounted::ms_viDeleted);
}

TEST_F(RefPtrTest, InterlockedReferencesFromManyThreadsDeleteExactlyOnce)
{
    // xShared keeps its reference while the threads run, so the count cannot reach 0 early. A lost
    // update among the 80000 copies and releases tends to leave a final count other than 1.
    YInterlockedRefPtr<CCounted> xShared(new CCounted(6));
    std::vector<std::thread> vxThreads;
    for (int32_t t = 0; t < 4; ++t) {
        vxThreads.emplace_back([&xShared] {
            for (int32_t i = 0; i < 20000; ++i) {
                YInterlockedRefPtr<CCounted> xCopy(xShared);
            }
        });
    }
    // The threads use xShared by reference, so they must have ended before it is released.
    for (std::thread& rxThread : vxThreads) {
        rxThread.join();
    }
    EXPECT_EQ(1, xShared->GetRefCount());
    xShared.Release();
    EXPECT_EQ(std::vector<int32_t>{6}, CCounted::ms_viDeleted);
}

// ---- Slot lists and handle tables -----------------------------------------

TEST(FreeList, NewSlotsAreTakenInAscendingOrderAndFreedSlotsFirst)
{
    YFreeList<uint32_t> xList;
    EXPECT_EQ(0, xList.Alloc());
    // The first Alloc makes 16 slots, and GetHead names the next one to be handed out. A head of
    // -1 means the chain is empty, and the next Alloc adds 16 more.
    EXPECT_EQ(16, xList.GetCapacity());
    EXPECT_EQ(1, xList.GetHead());
    for (int32_t i = 1; i < 16; ++i) {
        EXPECT_EQ(i, xList.Alloc());
    }
    EXPECT_EQ(-1, xList.GetHead());
    EXPECT_EQ(16, xList.Alloc());
    EXPECT_EQ(32, xList.GetCapacity());

    // The slot freed last comes back first: 9, then 5, and after those the untouched 17.
    EXPECT_TRUE(xList.Free(5));
    EXPECT_TRUE(xList.Free(9));
    EXPECT_EQ(15, xList.GetUsed());
    EXPECT_EQ(9, xList.Alloc());
    EXPECT_EQ(5, xList.Alloc());
    EXPECT_EQ(17, xList.Alloc());
}

TEST(FreeList, FreeingAFreeOrUnknownSlotIsRefused)
{
    YFreeList<uint32_t> xList;
    EXPECT_FALSE(xList.Free(0));
    int32_t iSlot = xList.Alloc();
    EXPECT_TRUE(xList.Free(iSlot));
    // Linking slot 0 into the chain twice would later hand it to two owners.
    EXPECT_FALSE(xList.Free(iSlot));
    // Slot 3 lies within the storage but is not taken, and 16 is the first slot beyond it.
    for (int32_t iBad : {-1, 3, 16, 1000, INT32_MAX, INT32_MIN}) {
        EXPECT_FALSE(xList.Free(iBad)) << iBad;
        EXPECT_EQ(nullptr, xList.Get(iBad)) << iBad;
    }
    // The chain is intact: one slot each, no repeats.
    EXPECT_EQ(0, xList.Alloc());
    EXPECT_EQ(1, xList.Alloc());
    EXPECT_EQ(2, xList.GetUsed());
}

TEST(FreeList, TakenSlotsStartEmptyAndKeepTheirValuesWhenStorageGrows)
{
    // Compared again at the end: equal counts mean that no string block was left behind.
    const int32_t iBlocksBefore = YStrMemCounters::ms_iBlocks;
    {
        YFreeList<YStr> xList;
        // Forty slots make the storage grow at 16 and again at 32, so strings written earlier have
        // to survive the growth.
        for (int32_t i = 0; i < 40; ++i) {
            int32_t iSlot = xList.Alloc();
            EXPECT_TRUE(xList.Get(iSlot)->IsEmpty());
            *xList.Get(iSlot) = YStr::Create("text %d", iSlot);
        }
        EXPECT_TRUE(xList.Free(3));
        EXPECT_TRUE(xList.Free(30));
        EXPECT_EQ(nullptr, xList.Get(3));
        EXPECT_STREQ("text 0", xList.Get(0)->c_str());
        EXPECT_STREQ("text 39", xList.Get(39)->c_str());
        // Alloc gives slot 30 again, which must not still show its old text.
        EXPECT_TRUE(xList.Get(xList.Alloc())->IsEmpty());
    }
    EXPECT_EQ(iBlocksBefore, YStrMemCounters::ms_iBlocks) << "strings of taken slots must be released";
}

TEST(FreeList, ClearReleasesEverythingAndStartsOver)
{
    const int32_t iBlocksBefore = YStrMemCounters::ms_iBlocks;
    YFreeList<YStr> xList;
    for (int32_t i = 0; i < 20; ++i) {
        *xList.Get(xList.Alloc()) = "held";
    }
    // Gives Clear a free slot among the taken ones, whose value must not be released a second
    // time.
    xList.Free(4);
    xList.Clear();
    EXPECT_EQ(iBlocksBefore, YStrMemCounters::ms_iBlocks);
    EXPECT_EQ(0, xList.GetCapacity());
    EXPECT_EQ(0, xList.GetUsed());
    EXPECT_EQ(-1, xList.GetHead());
    EXPECT_EQ(0, xList.Alloc());
}

TEST(IssuedHandles, GenerationsAdvanceOnEachIssueAndWrapAfter0xFFFE)
{
    YIssuedHandles xHandles;
    // The upper 16 bits hold the generation, the lower 16 the slot. A slot starts at generation 1,
    // so its first handle is 0x10000 plus the slot, and a second issue of slot 0 gives 0x20000.
    EXPECT_EQ(0x10000u, xHandles.NewHandle(0));
    EXPECT_EQ(16, xHandles.NumEntries());
    EXPECT_EQ(0x1000Fu, xHandles.NewHandle(15));
    EXPECT_EQ(0x20000u, xHandles.NewHandle(0));

    // 0xFFFE is followed by 0 because generation 0xFFFF is never issued; 0xFFFF itself also leads
    // to 0.
    const struct
    {
        uint32_t m_iGeneration;
        uint32_t m_iNext;
    } axCases[] = {{0, 1}, {1, 2}, {0xFFFD, 0xFFFE}, {0xFFFE, 0}, {0xFFFF, 0}};
    for (const auto& krCase : axCases) {
        EXPECT_EQ(krCase.m_iNext, YIssuedHandles::NextGeneration(krCase.m_iGeneration)) << krCase.m_iGeneration;
    }
}

TEST(IssuedHandles, SlotsFarBeyondTheTableGrowItToCoverThemAndSixteenBitsIsTheLimit)
{
    YIssuedHandles xHandles;
    EXPECT_EQ(0x10000u + 100, xHandles.NewHandle(100));
    // Slot 100 needs 101 entries, rounded up to 7 * 16 = 112.
    EXPECT_EQ(112, xHandles.NumEntries());
    // Slot 99 now has an entry but was never issued, so a handle with generation 1 does not match
    // it.
    EXPECT_FALSE(xHandles.IsCurrent(0x10000u + 99));
    EXPECT_EQ(0x1FFFFu, xHandles.NewHandle(0xFFFF));
    EXPECT_EQ(0x10000, xHandles.NumEntries());
    // Slot 0x10000 does not fit into the lower 16 bits and would spill into the generation.
    EXPECT_EQ(YIssuedHandles::kiNoHandle, xHandles.NewHandle(0x10000));
    EXPECT_EQ(YIssuedHandles::kiNoHandle, xHandles.NewHandle(-1));
}

// A table of pointers as owners keep it, with two objects in.
class HandleTableTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_iFirst = m_xTable.Add(&m_aiObjects[0]);
        m_iSecond = m_xTable.Add(&m_aiObjects[1]);
    }

    int32_t m_aiObjects[2] = {10, 20};
    // Stores plain pointers; the objects belong to the fixture.
    YHandleTable<int32_t*> m_xTable;
    uint32_t m_iFirst = 0;
    uint32_t m_iSecond = 0;
};

TEST_F(HandleTableTest, FirstHandleIsSlotZeroGenerationOne)
{
    EXPECT_EQ(0x10000u, m_iFirst);
    EXPECT_EQ(0x10001u, m_iSecond);
    // Find gives the address of the stored value, here a pointer to a pointer, so an unknown
    // handle can be told from a stored null.
    ASSERT_NE(nullptr, m_xTable.Find(m_iSecond));
    EXPECT_EQ(&m_aiObjects[1], *m_xTable.Find(m_iSecond));
    EXPECT_EQ(2, m_xTable.GetUsed());
}

TEST_F(HandleTableTest, ReleasedHandlesGoStaleAndTheReusedSlotGetsGenerationThree)
{
    // Release moves the generation from 1 to 2 and the next Add moves it to 3. The handle thus
    // goes stale at the release already, not only when the slot is taken again.
    EXPECT_TRUE(m_xTable.Release(m_iFirst));
    EXPECT_EQ(nullptr, m_xTable.Find(m_iFirst));
    EXPECT_FALSE(m_xTable.Release(m_iFirst));

    uint32_t iReused = m_xTable.Add(&m_aiObjects[1]);
    EXPECT_EQ(0x30000u, iReused);
    EXPECT_EQ(nullptr, m_xTable.Find(m_iFirst));
    EXPECT_FALSE(m_xTable.Release(m_iFirst)) << "a stale copy must not free the slot's new owner";
    EXPECT_NE(nullptr, m_xTable.Find(iReused));
}

TEST_F(HandleTableTest, GenerationsWrapFrom0xFFFETo0)
{
    // Generations run 1, 3, 5 and so on up to 0xFFFD, which takes 32766 rounds. The release after
    // the loop makes it 0xFFFE, and the Add wraps it to 0.
    uint32_t iHandle = m_iFirst;
    // Each release and reuse advances the generation by two.
    while (YIssuedHandles::GenerationOf(iHandle) != 0xFFFD) {
        ASSERT_TRUE(m_xTable.Release(iHandle));
        iHandle = m_xTable.Add(&m_aiObjects[0]);
        ASSERT_EQ(0, YIssuedHandles::SlotOf(iHandle));
    }
    ASSERT_TRUE(m_xTable.Release(iHandle));
    uint32_t iWrapped = m_xTable.Add(&m_aiObjects[0]);
    // The handle 0 is valid here, so callers must test against kiNoHandle and not against zero.
    EXPECT_EQ(0x00000000u, iWrapped);
    EXPECT_NE(nullptr, m_xTable.Find(iWrapped));
    EXPECT_EQ(nullptr, m_xTable.Find(0xFFFE0000u));
    EXPECT_EQ(nullptr, m_xTable.Find(m_iFirst));
}

TEST_F(HandleTableTest, ValuesThatAreNotCurrentHandlesFindNothing)
{
    // Leaves slot 1 free at generation 2, so 0x00020001 below has the matching generation. Find
    // therefore also has to check that the slot is taken.
    m_xTable.Release(m_iSecond);
    const uint32_t aiForeign[] = {
        YIssuedHandles::kiNoHandle,
        0x00000000,  // slot 0, generation never issued
        0x00020000,  // slot 0, generation not yet issued
        0x00020001,  // slot 1 is free; this is the generation its release left
        0x00000005,  // slot 5: inside the table, never used
        0x0001000F,  // last slot of the table
        0x00010010,  // first slot beyond the table
        0x0001FFFF,  // highest slot
        0xFFFF0000,  // generation 0xFFFF is never issued
    };
    for (uint32_t iHandle : aiForeign) {
        EXPECT_FALSE(m_xTable.IsValid(iHandle)) << std::hex << iHandle;
        EXPECT_EQ(nullptr, m_xTable.Find(iHandle)) << std::hex << iHandle;
        EXPECT_FALSE(m_xTable.Release(iHandle)) << std::hex << iHandle;
    }
    EXPECT_EQ(1, m_xTable.GetUsed());
    EXPECT_NE(nullptr, m_xTable.Find(m_iFirst));
}

TEST_F(HandleTableTest, ClearMakesEveryHandleStaleForGood)
{
    m_xTable.Clear();
    EXPECT_EQ(0, m_xTable.GetUsed());
    EXPECT_EQ(nullptr, m_xTable.Find(m_iFirst));
    // Clear frees slot 0 for reuse but must not restart its generation, or the new handle would
    // equal the old one.
    uint32_t iNew = m_xTable.Add(&m_aiObjects[0]);
    EXPECT_EQ(0, YIssuedHandles::SlotOf(iNew));
    EXPECT_NE(m_iFirst, iNew);
    EXPECT_EQ(nullptr, m_xTable.Find(m_iFirst));
}

TEST(HandleTable, AFullTableIssuesNoHandle)
{
    YHandleTable<uint32_t> xTable;
    for (int32_t i = 0; i < YIssuedHandles::kiMaxSlots; ++i) {
        ASSERT_NE(YHandleTable<uint32_t>::kiNoHandle, xTable.Add(static_cast<uint32_t>(i)));
    }
    EXPECT_EQ(YHandleTable<uint32_t>::kiNoHandle, xTable.Add(1));
    EXPECT_EQ(0x10000, xTable.GetUsed());
    ASSERT_TRUE(xTable.Release(0x1FFFF));
    // The release left generation 2 in slot 0xFFFF, so reusing it gives generation 3.
    EXPECT_EQ(0x3FFFFu, xTable.Add(7));
    EXPECT_EQ(7u, *xTable.Find(0x3FFFF));
}

// ---- String hash -----------------------------------------------------------

// The first keys "<prefix><n>" that fall into the bucket.
std::vector<std::string> KeysInBucket(int32_t p_iBucket, int32_t p_iCount, const char* p_pkPrefix = "k")
{
    std::vector<std::string> vsKeys;
    // Runs until enough keys are found; with 256 buckets about one number in 256 hits. The keys
    // come in the order of n, which is not text order: a key ending in 10 is found after one
    // ending in 9 but sorts before it.
    for (int32_t n = 0; static_cast<int32_t>(vsKeys.size()) < p_iCount; ++n) {
        std::string sKey = p_pkPrefix + std::to_string(n);
        if (YStrHashBucketOf(YStr(sKey.c_str())) == p_iBucket) {
            vsKeys.push_back(sKey);
        }
    }
    return vsKeys;
}

// Walks the table with NextEntry from a fresh position until it returns false. The list keeps the
// order of the walk, so comparing two lists compares that order too.
std::vector<std::pair<std::string, int32_t>> AllEntries(const YStrHash<int32_t>& p_krHash)
{
    std::vector<std::pair<std::string, int32_t>> vxEntries;
    YStrHashPos xPos;
    const YStrHash<int32_t>::Entry* pkEntry = nullptr;
    while (p_krHash.NextEntry(xPos, pkEntry)) {
        vxEntries.emplace_back(pkEntry->m_sKey.c_str(), pkEntry->m_xValue);
    }
    return vxEntries;
}

TEST(StrHash, TheBucketIsTheLowByteOfTheStringHash)
{
    // The empty key and bytes above 0x7F are included, since the sign of char could change the
    // hash there.
    for (const char* pkKey : {"", "a", "Texture01", "\xE4\xF6\xFC"}) {
        YStr sKey(pkKey);
        EXPECT_EQ(static_cast<int32_t>(sKey.Hash() & 0xFF), YStrHashBucketOf(sKey)) << pkKey;
    }
}

TEST(StrHash, SetReportsWhetherTheKeyWasThereAndFindGivesTheLatestValue)
{
    YStrHash<int32_t> xHash;
    int32_t iValue = 0;
    EXPECT_FALSE(xHash.Find("stone", iValue));
    EXPECT_FALSE(xHash.Set("stone", 1));
    EXPECT_TRUE(xHash.Set("stone", 2));
    EXPECT_FALSE(xHash.Set("Stone", 3));
    ASSERT_TRUE(xHash.Find("stone", iValue));
    EXPECT_EQ(2, iValue);
    ASSERT_TRUE(xHash.Find("Stone", iValue));
    EXPECT_EQ(3, iValue);
    EXPECT_EQ(2, xHash.NumEntries());
}

TEST(StrHash, RemoveAndClearReleaseTheKeys)
{
    const int32_t iBlocksBefore = YStrMemCounters::ms_iBlocks;
    {
        YStrHash<int32_t> xHash;
        // With 300 keys in 256 buckets at least one bucket holds several.
        for (int32_t i = 0; i < 300; ++i) {
            xHash.Set(YStr::Create("key%d", i), i);
        }
        EXPECT_TRUE(xHash.Remove("key17"));
        EXPECT_FALSE(xHash.Remove("key17"));
        int32_t iValue = 0;
        EXPECT_FALSE(xHash.Find("key17", iValue));
        EXPECT_TRUE(xHash.Find("key18", iValue));
        EXPECT_EQ(299, xHash.NumEntries());
        xHash.Clear();
        EXPECT_EQ(0, xHash.NumEntries());
        // Clear itself has to release the keys, while the table still exists.
        EXPECT_EQ(iBlocksBefore, YStrMemCounters::ms_iBlocks);
        EXPECT_FALSE(xHash.Find("key18", iValue));
    }
    EXPECT_EQ(iBlocksBefore, YStrMemCounters::ms_iBlocks);
}

// Many keys of one bucket, inserted and removed in a scrambled order, checked
// against a sorted model after every step.
TEST(StrHash, BucketsStaySortedAndUniqueThroughInsertsAndRemovals)
{
    const int32_t iBucket = 42;
    std::vector<std::string> vsKeys = KeysInBucket(iBucket, 60);
    YStrHash<int32_t> xHash;
    std::map<std::string, int32_t> xModel;
    uint32_t iMix = 12345;
    for (int32_t iStep = 0; iStep < 600; ++iStep) {
        // A fixed generator, so a failure can be repeated. Different bits pick the key and the
        // action, and about one step in three removes.
        iMix = iMix * 1103515245 + 12345;
        const std::string& krsKey = vsKeys[(iMix >> 16) % vsKeys.size()];
        if ((iMix >> 8) % 3 == 0) {
            // erase tells whether the model had the key, which is what Remove has to report. Set
            // likewise reports a key that was there before.
            EXPECT_EQ(xModel.erase(krsKey) == 1, xHash.Remove(krsKey.c_str()));
        } else {
            EXPECT_EQ(xModel.count(krsKey) == 1, xHash.Set(krsKey.c_str(), iStep));
            xModel[krsKey] = iStep;
        }
        const YStrHash<int32_t>::Bucket& krBucket = xHash.GetBucket(iBucket);
        ASSERT_EQ(static_cast<int32_t>(xModel.size()), krBucket.NumEntries());
        int32_t i = 0;
        // The model walks its keys in text order, so index i of the bucket must hold the same key
        // and value.
        for (const auto& krEntry : xModel) {
            ASSERT_STREQ(krEntry.first.c_str(), krBucket[i].m_sKey.c_str());
            ASSERT_EQ(krEntry.second, krBucket[i].m_xValue);
            ++i;
        }
    }
}

TEST(StrHash, InsertKeyGivesTheSortedIndexOfNewKeysAndKeepsExistingOnes)
{
    std::vector<std::string> vsKeys = KeysInBucket(9, 3);
    YStrHash<int32_t> xHash;
    xHash.Set(vsKeys[0].c_str(), 77);
    for (const std::string& krsKey : vsKeys) {
        // The first key is there already and keeps its 77; the new ones start at 0, as checked at
        // the end.
        xHash.InsertKey(krsKey.c_str());
    }
    std::vector<std::string> vsSorted = vsKeys;
    std::sort(vsSorted.begin(), vsSorted.end());
    for (int32_t i = 0; i < 3; ++i) {
        // The three keys exist by now, so InsertKey adds nothing and returns the place of the key
        // in its bucket.
        EXPECT_EQ(i, xHash.InsertKey(vsSorted[i].c_str()));
    }
    EXPECT_EQ(3, xHash.GetBucket(9).NumEntries());
    int32_t iValue = -1;
    ASSERT_TRUE(xHash.Find(vsKeys[0].c_str(), iValue));
    EXPECT_EQ(77, iValue);
    ASSERT_TRUE(xHash.Find(vsKeys[1].c_str(), iValue));
    EXPECT_EQ(0, iValue);
}

TEST(StrHash, IterationGoesBucketByBucketInKeyOrder)
{
    YStrHash<int32_t> xHash;
    EXPECT_TRUE(AllEntries(xHash).empty());

    std::vector<std::string> vsLate = KeysInBucket(200, 2);
    std::vector<std::string> vsEarly = KeysInBucket(3, 2);
    xHash.Set(vsLate[1].c_str(), 4);
    xHash.Set(vsLate[0].c_str(), 3);
    xHash.Set(vsEarly[1].c_str(), 2);
    xHash.Set(vsEarly[0].c_str(), 1);
    std::vector<std::pair<std::string, int32_t>> vxExpected = {
        {vsEarly[0], 1}, {vsEarly[1], 2}, {vsLate[0], 3}, {vsLate[1], 4}};
    // Which key of a pair sorts first depends on its digits, so the expected list is put into text
    // order here. Bucket 3 stays before bucket 200 whatever the texts are.
    if (vsEarly[1] < vsEarly[0]) {
        std::swap(vxExpected[0], vxExpected[1]);
    }
    if (vsLate[1] < vsLate[0]) {
        std::swap(vxExpected[2], vxExpected[3]);
    }
    EXPECT_EQ(vxExpected, AllEntries(xHash));

    // Positions outside the buckets 0 to 255 end the walk instead of being used as an index.
    YStrHashPos xPos{256, 0};
    const YStrHash<int32_t>::Entry* pkEntry = nullptr;
    EXPECT_FALSE(xHash.NextEntry(xPos, pkEntry));
    xPos = {-5, 0};
    EXPECT_FALSE(xHash.NextEntry(xPos, pkEntry));
}

TEST(StrHash, IntHashFindHandsBackTheStoredKey)
{
    YStrIntHash xHash;
    YStr sStored("shared");
    xHash.Set(sStored, 5);
    YStr sLookup("shared");
    // If both strings shared a buffer from the start, the check below would prove nothing.
    ASSERT_NE(sStored.GetStrBuffer(), sLookup.GetStrBuffer());
    int32_t iValue = 0;
    ASSERT_TRUE(xHash.Find(sLookup, iValue));
    EXPECT_EQ(5, iValue);
    // Find swaps the lookup string for the stored one, so equal texts come to share one buffer. On
    // a miss the argument is left alone.
    EXPECT_EQ(sStored.GetStrBuffer(), sLookup.GetStrBuffer());

    YStr sMissing("missing");
    const YStrBuffer* pkBefore = sMissing.GetStrBuffer();
    EXPECT_FALSE(xHash.Find(sMissing, iValue));
    EXPECT_EQ(pkBefore, sMissing.GetStrBuffer());
}

// Bytes in memory for archives.
class ByteStream : public tltest::ByteStream
{
public:
    // Appends the four bytes in the byte order of the host.
    void PutWord(int32_t p_iWord)
    {
        const uint8_t* pkBytes = reinterpret_cast<const uint8_t*>(&p_iWord);
        m_viBytes.insert(m_viBytes.end(), pkBytes, pkBytes + 4);
    }
    void PutEntry(const std::string& p_krsKey, int32_t p_iValue)
    {
        // The length counts the closing zero: "only" is written as 5, its four letters and a 0.
        PutWord(static_cast<int32_t>(p_krsKey.size()) + 1);
        m_viBytes.insert(m_viBytes.end(), p_krsKey.begin(), p_krsKey.end());
        m_viBytes.push_back(0);
        PutWord(p_iValue);
    }
};

TEST(StrHashArc, WritesEveryBucketAsACountAndItsEntriesInKeyOrder)
{
    std::vector<std::string> vsKeys = KeysInBucket(17, 2);
    std::sort(vsKeys.begin(), vsKeys.end());
    YStrHash<int32_t> xHash;
    xHash.Set(vsKeys[1].c_str(), -2);
    xHash.Set(vsKeys[0].c_str(), 0x01020304);
    ByteStream xStream;
    YArc xArc;
    xArc.OpenWrite(&xStream);
    DoYArc(xArc, xHash);
    EXPECT_TRUE(xArc.IsOpen());

    ByteStream xExpected;
    // An empty bucket is written as a count of 0, so the stream holds 256 counts, and the entries
    // of bucket 17 follow directly after its own.
    for (int32_t i = 0; i < 256; ++i) {
        xExpected.PutWord(i == 17 ? 2 : 0);
        if (i == 17) {
            xExpected.PutEntry(vsKeys[0], 0x01020304);
            xExpected.PutEntry(vsKeys[1], -2);
        }
    }
    EXPECT_EQ(xExpected.m_viBytes, xStream.m_viBytes);
}

TEST(StrHashArc, ReadingBackReplacesTheTableWithTheWrittenEntries)
{
    YStrIntHash xHash;
    for (int32_t i = 0; i < 500; ++i) {
        xHash.Set(YStr::Create("name%d", i * 13), i);
    }
    xHash.Set("", 99);
    ByteStream xStream;
    YArc xArc;
    xArc.OpenWrite(&xStream);
    DoYArc(xArc, xHash);

    YStrIntHash xLoaded;
    xLoaded.Set("stale", 1);
    xArc.OpenRead(&xStream);
    DoYArc(xArc, xLoaded);
    EXPECT_TRUE(xArc.IsOpen());
    // Reading has to use up exactly what was written. The equal lists below also show that the
    // stale entry is gone.
    EXPECT_EQ(xStream.m_viBytes.size(), xStream.m_iPos);
    EXPECT_EQ(AllEntries(xHash), AllEntries(xLoaded));
}

TEST(StrHashArc, ForeignLayoutsAreFiledByKeySoEveryKeyIsFound)
{
    // Bucket 0 claims unsorted keys of other buckets and a repeated key.
    std::vector<std::string> vsKeys = {"zeta", "alpha", "mid", "alpha"};
    // Filing the entries where the stream puts them would hide a key from Find, which looks in the
    // bucket of its hash. Four entries give three keys, as the second alpha replaces the value 1
    // with 3.
    ByteStream xStream;
    xStream.PutWord(4);
    for (size_t i = 0; i < vsKeys.size(); ++i) {
        xStream.PutEntry(vsKeys[i], static_cast<int32_t>(i));
    }
    // Counts for the other 255 buckets, which the reader expects.
    for (int32_t i = 1; i < 256; ++i) {
        xStream.PutWord(0);
    }
    YStrHash<int32_t> xHash;
    YArc xArc;
    xArc.OpenRead(&xStream);
    DoYArc(xArc, xHash);
    EXPECT_TRUE(xArc.IsOpen());
    EXPECT_EQ(3, xHash.NumEntries());
    const struct
    {
        const char* m_pkKey;
        int32_t m_iValue;
    } axCases[] = {{"zeta", 0}, {"alpha", 3}, {"mid", 2}};
    for (const auto& krCase : axCases) {
        int32_t iValue = -1;
        EXPECT_TRUE(xHash.Find(krCase.m_pkKey, iValue)) << krCase.m_pkKey;
        EXPECT_EQ(krCase.m_iValue, iValue) << krCase.m_pkKey;
    }
}

TEST(StrHashArc, ATruncatedOrOverclaimingStreamClosesTheArchive)
{
    ByteStream xStream;
    xStream.PutWord(0x7FFFFFFF);  // far more entries than follow
    xStream.PutEntry("only", 1);
    YStrHash<int32_t> xHash;
    YArc xArc;
    xArc.OpenRead(&xStream);
    // The load has to end when the bytes run out, and the closed archive is the sign the caller
    // has to check.
    DoYArc(xArc, xHash);
    EXPECT_FALSE(xArc.IsOpen());

    ByteStream xNegative;
    xNegative.PutWord(-3);
    xArc.OpenRead(&xNegative);
    // A negative count closes the archive too, rather than passing for an empty bucket.
    DoYArc(xArc, xHash);
    EXPECT_FALSE(xArc.IsOpen());
}

// ---- Integer map ------------------------------------------------------------

TEST(IntMap, KeysStaySortedAndUniqueThroughInsertsAndRemovals)
{
    YIntMap<int32_t> xMap;
    std::map<int32_t, int32_t> xModel;
    uint32_t iMix = 99;
    for (int32_t iStep = 0; iStep < 2000; ++iStep) {
        iMix = iMix * 1103515245 + 12345;
        // Keys run from -100 to 99, so 2000 steps meet the same keys again and negative ones take
        // part in the sorting.
        int32_t iKey = static_cast<int32_t>((iMix >> 16) % 200) - 100;
        if ((iMix >> 4) % 3 == 0) {
            EXPECT_EQ(xModel.erase(iKey) == 1, xMap.Remove(iKey));
        } else {
            int32_t iIndex = xMap.Insert(iKey);
            ASSERT_EQ(iKey, xMap[iIndex].m_iKey);
            // The index holds until the next Insert or Remove, which may move entries.
            xMap[iIndex].m_xValue = iStep;
            xModel[iKey] = iStep;
        }
    }
    ASSERT_EQ(static_cast<int32_t>(xModel.size()), xMap.NumEntries());
    int32_t i = 0;
    for (const auto& krEntry : xModel) {
        EXPECT_EQ(krEntry.first, xMap[i].m_iKey);
        EXPECT_EQ(krEntry.second, xMap[i].m_xValue);
        EXPECT_EQ(i, xMap.Find(krEntry.first));
        ++i;
    }
    EXPECT_EQ(-1, xMap.Find(1000));
}

TEST(IntMap, NewEntriesStartAtZeroAndExistingKeysKeepTheirValue)
{
    YIntMap<int32_t> xMap;
    int32_t iIndex = xMap.Insert(8);
    EXPECT_EQ(0, xMap[iIndex].m_xValue);
    xMap[iIndex].m_xValue = 3;
    EXPECT_EQ(iIndex, xMap.Insert(8));
    EXPECT_EQ(3, xMap[xMap.Find(8)].m_xValue);
    EXPECT_EQ(1, xMap.NumEntries());
}

TEST(IntMap, KeysAcrossTheWholeRangeAreAllFound)
{
    // Comparing such keys by subtraction would overflow: 0x40000000 minus -0x40000001 is
    // 0x80000001, beyond INT32_MAX.
    const int32_t aiKeys[] = {INT32_MAX, 0, INT32_MIN, -1, 0x40000000, -0x40000001, 1};
    YIntMap<int32_t> xMap;
    for (int32_t iKey : aiKeys) {
        xMap[xMap.Insert(iKey)].m_xValue = iKey ^ 0x55;
    }
    ASSERT_EQ(7, xMap.NumEntries());
    for (int32_t iKey : aiKeys) {
        int32_t iIndex = xMap.Find(iKey);
        ASSERT_GE(iIndex, 0) << iKey;
        EXPECT_EQ(iKey ^ 0x55, xMap[iIndex].m_xValue);
    }
    for (int32_t i = 1; i < xMap.NumEntries(); ++i) {
        EXPECT_LT(xMap[i - 1].m_iKey, xMap[i].m_iKey);
    }
}

TEST(IntMap, StringValuesAreReleasedWithTheirEntries)
{
    const int32_t iBlocksBefore = YStrMemCounters::ms_iBlocks;
    {
        YIntMap<YStr> xMap;
        for (int32_t i = 0; i < 20; ++i) {
            xMap[xMap.Insert(i * 7)].m_xValue = YStr::Create("alias %d", i);
        }
        // DeleteEntry takes an index, not a key: alias 3 with key 21 goes, and alias 4 moves down
        // to index 3. Indexes out of range, such as the -1 that Find gives on a miss, are ignored.
        xMap.DeleteEntry(3);
        xMap.DeleteEntry(-1);
        xMap.DeleteEntry(100);
        EXPECT_EQ(19, xMap.NumEntries());
        EXPECT_STREQ("alias 4", xMap[3].m_xValue.c_str());
    }
    EXPECT_EQ(iBlocksBefore, YStrMemCounters::ms_iBlocks);
}

// ---- Growable buffer ------------------------------------------------------------

TEST(GrowBuffer, ReserveGrowsInStepsOfEightAndNeverShrinks)
{
    YGrowBuffer xBuffer;
    EXPECT_EQ(nullptr, xBuffer.GetData());
    const struct
    {
        int32_t m_iRequest;
        int32_t m_iCapacity;
    } axSteps[] = {{13, 16}, {10, 16}, {16, 16}, {0, 16}, {-4, 16}, {17, 24}, {24, 24}, {100, 104}};
    // Capacities round up to multiples of 8: 13 gives 16, 17 gives 24, 100 gives 104. The steps
    // run on one buffer, so smaller, zero and negative requests keep what is there.
    for (const auto& krStep : axSteps) {
        uint8_t* piData = xBuffer.Reserve(krStep.m_iRequest);
        EXPECT_EQ(xBuffer.GetData(), piData);
        EXPECT_EQ(krStep.m_iCapacity, xBuffer.GetCapacity()) << krStep.m_iRequest;
    }
}

TEST(GrowBuffer, RequestsTheCapacityCoversKeepTheSameStorage)
{
    YGrowBuffer xBuffer;
    uint8_t* piData = xBuffer.Reserve(13);
    EXPECT_EQ(piData, xBuffer.Reserve(10));
    EXPECT_EQ(piData, xBuffer.Reserve(16));
}

TEST(GrowBuffer, GrowingKeepsTheContentsAndFreeResetsEverything)
{
    YGrowBuffer xBuffer;
    uint8_t* piData = xBuffer.Reserve(8);
    std::memcpy(piData, "ABCDEFGH", 8);
    // The user of the buffer sets the size; Reserve changes the capacity alone.
    xBuffer.SetSize(8);
    // Growing may move the block, so the pointer has to be taken from Reserve again.
    piData = xBuffer.Reserve(4096);
    EXPECT_EQ(0, std::memcmp(piData, "ABCDEFGH", 8));
    EXPECT_EQ(8, xBuffer.GetSize());

    xBuffer.Free();
    EXPECT_EQ(nullptr, xBuffer.GetData());
    EXPECT_EQ(0, xBuffer.GetSize());
    EXPECT_EQ(0, xBuffer.GetCapacity());
    // A freed buffer can be used again and starts from the smallest step.
    EXPECT_NE(nullptr, xBuffer.Reserve(1));
    EXPECT_EQ(8, xBuffer.GetCapacity());
}

}  // namespace

namespace {

// The standard heap, counting the block moves and sizes asked for.
struct SCountingHeap
{
    // realloc allocates when the block is null, so a first allocation made this way is counted
    // too.
    static void* Realloc(void* p_pBlock, size_t p_iBytes)
    {
        ++ms_iReallocs;
        return std::realloc(p_pBlock, p_iBytes);
    }
    static void Free(void* p_pBlock) { std::free(p_pBlock); }
    static inline int32_t ms_iReallocs = 0;
};

}  // namespace

// Appending a million entries one at a time reallocates a logarithmic number
// of times (fixed steps of 16 would be 62500 moves, each a full copy on the
// Windows heap); small arrays keep their 16-entry steps, and shrinking and
// growing again through the same counts agree on the room.
TEST(DynArrayGrowth, AppendingReallocatesLogarithmicallyOften)
{
    SCountingHeap::ms_iReallocs = 0;
    DynArray<int32_t, 16, SCountingHeap> viValues;
    for (int32_t i = 0; i < 1000000; ++i) {
        viValues.AddEntry(i);
    }
    // Allows at most 151 calls for the million appends.
    EXPECT_LT(SCountingHeap::ms_iReallocs, 64 + 8 * 11);
    // Samples eleven entries, 0 to 999910, to see that the moves kept the values.
    for (int32_t i = 0; i < 1000000; i += 99991) {
        ASSERT_EQ(viValues[i], i);
    }
    SCountingHeap::ms_iReallocs = 0;
    // Shrinking reallocates once, to 63 * 16 = 1008 entries. The values 1000 to 1007 then fit, and
    // 1008 asks for the second call.
    viValues.SetArraySize(1000);
    EXPECT_EQ(SCountingHeap::ms_iReallocs, 1);
    for (int32_t i = 1000; i < 1024; ++i) {
        viValues.AddEntry(i);
    }
    // Room for 1008, then one 16-entry step to 1024.
    EXPECT_EQ(SCountingHeap::ms_iReallocs, 2);
    EXPECT_EQ(viValues[999], 999);
    EXPECT_EQ(viValues[1023], 1023);
}
