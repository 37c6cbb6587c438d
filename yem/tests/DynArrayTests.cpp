/*
 * Tests DynArray with plain values, with a class that counts its instances, and with strings that
 * share buffers. CountingHeap and Tracked write to static logs, which DynArrayTest resets before
 * each test; after the test body has destroyed its arrays, the fixture expects a live count of
 * zero. Tests compare these logs, or the contents copied out by ValuesOf, with literal
 * expectations or with a std::vector sorted by std::sort. The string tests instead compare the
 * number of allocated string blocks with the number at their start.
 */
#include "yem/DynArray.h"
#include "yem/yStr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Heap policy that logs every call, so tests see when storage moves.
struct CountingHeap
{
    static inline std::vector<std::string> ms_vsCalls;

    static void* Realloc(void* p_pBlock, size_t p_iBytes)
    {
        ms_vsCalls.push_back("realloc " + std::to_string(p_iBytes));
        // Moves the block as raw bytes: no constructor or destructor of an element runs, so growth
        // alone leaves Tracked::ms_iLive unchanged.
        return std::realloc(p_pBlock, p_iBytes);
    }
    static void Free(void* p_pBlock)
    {
        ms_vsCalls.push_back("free");
        std::free(p_pBlock);
    }
};

// Element that counts its live instances and logs destroyed values.
struct Tracked
{
    static inline int ms_iLive = 0;
    static inline std::vector<int32_t> ms_viDestroyed;

    int32_t m_iValue;

    // The value -1 marks a default-constructed element, which lets a test tell it from zeroed
    // memory and from the values it adds itself.
    Tracked() : m_iValue(-1) { ++ms_iLive; }
    Tracked(int32_t p_iValue) : m_iValue(p_iValue) { ++ms_iLive; }
    Tracked(const Tracked& p_krOther) : m_iValue(p_krOther.m_iValue) { ++ms_iLive; }
    // Assignment creates no object, so it must not touch the live count; the overwritten value is
    // not logged as destroyed either.
    Tracked& operator=(const Tracked&) = default;
    ~Tracked()
    {
        --ms_iLive;
        ms_viDestroyed.push_back(m_iValue);
    }
    bool operator==(const Tracked& p_krOther) const { return m_iValue == p_krOther.m_iValue; }
    bool operator<(const Tracked& p_krOther) const { return m_iValue < p_krOther.m_iValue; }
};

template <class ARRAY>
std::vector<int32_t> ValuesOf(const ARRAY& p_krArray)
{
    std::vector<int32_t> viValues;
    for (const auto& krEntry : p_krArray) {
        // Tracked has no conversion to an integer, so the branch must be chosen at compile time.
        // The decay strips the const reference from the loop variable's type; without it the
        // comparison would never match.
        if constexpr (std::is_same_v<std::decay_t<decltype(krEntry)>, Tracked>) {
            viValues.push_back(krEntry.m_iValue);
        } else {
            viValues.push_back(static_cast<int32_t>(krEntry));
        }
    }
    return viValues;
}

template <class ARRAY, class VALUE>
void Fill(ARRAY& po_rxArray, std::initializer_list<VALUE> p_xValues)
{
    // VALUE is deduced from the braced list, so its literals must share one type; the unsigned
    // test writes 3u for that reason.
    po_rxArray.Clear();
    for (const VALUE& krValue : p_xValues) {
        po_rxArray.AddEntry(krValue);
    }
}

using IntArray = DynArray<int32_t>;
using CountedInts = DynArray<int32_t, 16, CountingHeap>;
using TrackedArray = DynArray<Tracked, 16, CountingHeap>;

// Every test with class elements ends with none of them alive.
class DynArrayTest : public testing::Test
{
protected:
    void SetUp() override
    {
        CountingHeap::ms_vsCalls.clear();
        // The statics outlive a test, so an imbalance left by one test would otherwise be reported
        // again by the next.
        Tracked::ms_iLive = 0;
        Tracked::ms_viDestroyed.clear();
    }
    void TearDown() override { EXPECT_EQ(0, Tracked::ms_iLive) << "constructions and destructions differ"; }
};

TEST_F(DynArrayTest, StorageGrowsAndShrinksInChunksOfSixteenAndIsFreedWhenEmpty)
{
    std::vector<std::string> vsEvents;
    {
        TrackedArray axArray;
        // Labels the heap calls since the last note with the entry count after the operation, then
        // clears the log. Operations without a heap call leave no event, so the final list shows
        // just the counts at which storage changed.
        auto Note = [&](int32_t p_iCount) {
            for (const std::string& krsCall : CountingHeap::ms_vsCalls) {
                vsEvents.push_back(std::to_string(p_iCount) + ": " + krsCall);
            }
            CountingHeap::ms_vsCalls.clear();
            EXPECT_EQ(p_iCount, Tracked::ms_iLive);
        };
        for (int32_t i = 0; i < 40; ++i) {
            // The temporary is destroyed at the end of this statement, before Note compares the
            // live count with the number of entries.
            axArray.AddEntry(Tracked(i));
            Note(axArray.NumEntries());
        }
        while (axArray.NumEntries() > 0) {
            axArray.RemoveLastEntries(1);
            Note(axArray.NumEntries());
        }
        EXPECT_EQ(nullptr, axArray.GetData());
    }
    // One chunk is 16 entries of 4 bytes, or 64 bytes. Entry 17 needs a second chunk (128) and
    // entry 33 a third (192). On the way down a chunk is given back as soon as the count fits
    // without it: at 32, at 16 and at 0.
    const std::vector<std::string> vsExpected = {
        "1: realloc 64", "17: realloc 128", "33: realloc 192", "32: realloc 128", "16: realloc 64", "0: free",
    };
    EXPECT_EQ(vsExpected, vsEvents);
}

TEST_F(DynArrayTest, ChunkAndElementSizeSetTheStorageStep)
{
    struct Quad
    {
        int32_t m_viWord[4];
    };
    {
        DynArray<int32_t, 256, CountingHeap> aiBig;
        // 256 entries of 4 bytes fill one chunk of 1024 bytes exactly; one more doubles it, and
        // removing that one returns to 1024. For the 16-byte Quad, 17 entries take two chunks of
        // 16, or 512 bytes. The two frees come from the destructors at the end of the block.
        aiBig.NewEntries(256);
        aiBig.NewEntry();
        aiBig.RemoveLastEntries(1);
        DynArray<Quad, 16, CountingHeap> axQuads;
        axQuads.NewEntries(17);
    }
    const std::vector<std::string> vsExpected = {
        "realloc 1024", "realloc 2048", "realloc 1024", "realloc 512", "free", "free",
    };
    EXPECT_EQ(vsExpected, CountingHeap::ms_vsCalls);
}

TEST_F(DynArrayTest, SetArraySizeToTheCurrentCountChangesNothing)
{
    TrackedArray axArray;
    axArray.SetArraySize(5);
    // A changed value reveals whether resizing to the same count rebuilds the elements, since a
    // fresh one would hold -1.
    axArray[2].m_iValue = 42;
    const Tracked* pkData = axArray.GetData();
    CountingHeap::ms_vsCalls.clear();
    Tracked::ms_viDestroyed.clear();

    EXPECT_EQ(5, axArray.SetArraySize(5));
    EXPECT_EQ(pkData, axArray.GetData());
    EXPECT_TRUE(CountingHeap::ms_vsCalls.empty());
    EXPECT_TRUE(Tracked::ms_viDestroyed.empty());
    EXPECT_EQ(5, Tracked::ms_iLive);
    EXPECT_EQ(42, axArray[2].m_iValue);

    EXPECT_EQ(0, axArray.SetArraySize(0));
    EXPECT_EQ(0, Tracked::ms_iLive);
    EXPECT_EQ(nullptr, axArray.GetData());
}

TEST_F(DynArrayTest, DeletionsRemoveTheRightEntriesAndDestroyThem)
{
    // DeleteEntryUS fills the gap with the last entry, so {10, 20, 30} becomes {30, 20}, while
    // DeleteEntry closes it and keeps the order. RemoveValue gives up the order too. The second
    // argument of DeleteEntries is a count, so 0 removes nothing, and RemoveLastEntries accepts
    // more than the array holds and empties it.
    struct Case
    {
        const char* pkName;
        std::vector<int32_t> viInitial;
        std::function<void(TrackedArray&)> fnOp;
        std::vector<int32_t> viExpected;
    };
    const std::vector<int32_t> viABCD = {10, 20, 30, 40};
    const std::vector<Case> vxCases = {
        {"DeleteEntryUS(0)", {10, 20, 30}, [](TrackedArray& a) { a.DeleteEntryUS(0); }, {30, 20}},
        {"DeleteEntryUS(last)", viABCD, [](TrackedArray& a) { a.DeleteEntryUS(3); }, {10, 20, 30}},
        {"DeleteEntry(0)", {10, 20, 30}, [](TrackedArray& a) { a.DeleteEntry(0); }, {20, 30}},
        {"DeleteEntries(1,2)", viABCD, [](TrackedArray& a) { a.DeleteEntries(1, 2); }, {10, 40}},
        {"DeleteEntries(1,0)", viABCD, [](TrackedArray& a) { a.DeleteEntries(1, 0); }, viABCD},
        {"RemoveLastEntries(3)", viABCD, [](TrackedArray& a) { a.RemoveLastEntries(3); }, {10}},
        {"RemoveLastEntries(more than count)", viABCD, [](TrackedArray& a) { a.RemoveLastEntries(9); }, {}},
        {"RemoveValue(20)", viABCD, [](TrackedArray& a) { EXPECT_TRUE(a.RemoveValue(Tracked(20))); }, {10, 40, 30}},
        {"RemoveValue(99)", viABCD, [](TrackedArray& a) { EXPECT_FALSE(a.RemoveValue(Tracked(99))); }, viABCD},
    };
    for (const Case& krCase : vxCases) {
        TrackedArray axArray;
        for (int32_t iValue : krCase.viInitial) {
            axArray.AddEntry(Tracked(iValue));
        }
        krCase.fnOp(axArray);
        EXPECT_EQ(krCase.viExpected, ValuesOf(axArray)) << krCase.pkName;
        // Catches a deletion that yields the right values but skips a destructor or runs one
        // twice.
        EXPECT_EQ(axArray.NumEntries(), Tracked::ms_iLive) << krCase.pkName;
    }
}

TEST_F(DynArrayTest, RemoveLastEntriesDestroysTheLastEntryFirst)
{
    TrackedArray axArray;
    for (int32_t iValue : {1, 2, 3, 4}) {
        axArray.AddEntry(Tracked(iValue));
    }
    // Drops the entries logged for the temporaries of the fill loop, so that the removals alone
    // remain.
    Tracked::ms_viDestroyed.clear();
    axArray.RemoveLastEntries(3);
    EXPECT_EQ((std::vector<int32_t>{4, 3, 2}), Tracked::ms_viDestroyed);
}

TEST_F(DynArrayTest, NewEntriesConstructClassElements)
{
    TrackedArray axArray;
    // The returned pointer is to the last of the new entries, not the first; a request for zero
    // entries returns null.
    Tracked* pxLast = axArray.NewEntries(3);
    ASSERT_EQ(3, axArray.NumEntries());
    EXPECT_EQ(&axArray[2], pxLast);
    EXPECT_EQ((std::vector<int32_t>{-1, -1, -1}), ValuesOf(axArray));
    EXPECT_EQ(nullptr, axArray.NewEntries(0));
    axArray.InsertEntry(1);
    axArray.NewEntry();
    EXPECT_EQ(5, Tracked::ms_iLive);
}

TEST(DynArrayPlain, NewEntryAddEntryInsertEntryAndAllocateZeroPlainValues)
{
    // Fill a chunk, then drop all but one entry: the storage keeps the old
    // values, so only an explicit zero gives 0 on reuse.
    IntArray aiArray;
    aiArray.NewEntries(16);
    std::fill(aiArray.begin(), aiArray.end(), 0x5A5A5A5A);
    aiArray.RemoveLastEntries(14);  // [x, x]

    // Slot 2 still holds 0x5A5A5A5A from the fill, because 2 entries and 16 entries need the same
    // single chunk and nothing was reallocated.
    EXPECT_EQ(2, aiArray.NewEntry());
    EXPECT_EQ(0, aiArray[2]);
    EXPECT_EQ(1, aiArray.InsertEntry(1));
    EXPECT_EQ((std::vector<int32_t>{0x5A5A5A5A, 0, 0x5A5A5A5A, 0}), ValuesOf(aiArray));
    // An index equal to the count is valid and appends.
    EXPECT_EQ(4, aiArray.InsertEntry(4));
    EXPECT_EQ(0, aiArray[4]);

    // Allocate discards the old contents: the two remaining 0x5A5A5A5A entries must read 0 as
    // well.
    aiArray.Allocate(20);
    ASSERT_EQ(20, aiArray.NumEntries());
    EXPECT_EQ(std::vector<int32_t>(20, 0), ValuesOf(aiArray));
}

TEST(DynArrayPlain, FindEntryComparesPlainValuesByTheirBytes)
{
    IntArray aiArray;
    Fill(aiArray, {3, 7, 3});
    // With duplicates the lowest index is returned.
    EXPECT_EQ(0, aiArray.FindEntry(3));
    EXPECT_EQ(1, aiArray.FindEntry(7));
    EXPECT_EQ(-1, aiArray.FindEntry(9));

    DynArray<float> afArray;
    Fill(afArray, {0.0f, std::nanf("")});
    // The two zeros compare equal as floats but differ in the sign bit, so the search misses. A
    // NaN is unequal to itself as a float, yet its bytes match and it is found at index 1.
    EXPECT_EQ(-1, afArray.FindEntry(-0.0f));
    EXPECT_EQ(1, afArray.FindEntry(afArray[1]));
}

TEST(DynArrayPlain, AddUniqueValueAddsOnlyAbsentValues)
{
    IntArray aiArray;
    Fill(aiArray, {3, 7});
    EXPECT_EQ(1, aiArray.AddUniqueValue(7));
    EXPECT_EQ(2, aiArray.NumEntries());
    EXPECT_EQ(2, aiArray.AddUniqueValue(9));
    EXPECT_EQ((std::vector<int32_t>{3, 7, 9}), ValuesOf(aiArray));
}

TEST(DynArrayPlain, BinarySearchFindsKeysInSortedArrays)
{
    IntArray aiEmpty;
    EXPECT_EQ(-1, aiEmpty.BinarySearch(5));

    IntArray aiArray;
    Fill(aiArray, {1, 5, 9});
    const std::pair<int32_t, int32_t> vxCases[] = {{1, 0}, {5, 1}, {9, 2}, {0, -1}, {4, -1}, {10, -1}};
    for (const auto& krCase : vxCases) {
        EXPECT_EQ(krCase.second, aiArray.BinarySearch(krCase.first)) << "key " << krCase.first;
    }

    // Order follows the element type: signed integers, unsigned values.
    IntArray aiSigned;
    Fill(aiSigned, {-5, 3});
    EXPECT_EQ(0, aiSigned.BinarySearch(-5));
    DynArray<uint32_t> aiUnsigned;
    // Read as a signed integer, 0x80000000 would be negative and belong before 3, so a signed
    // comparison would search the wrong half.
    Fill(aiUnsigned, {3u, 0x80000000u});
    EXPECT_EQ(1, aiUnsigned.BinarySearch(0x80000000u));
}

TEST(DynArrayPlain, BinaryInsertPutsValuesAtTheSortedPosition)
{
    struct Case
    {
        int32_t iValue;
        int32_t iIndex;
        std::vector<int32_t> viResult;
    };
    const Case vxCases[] = {
        {5, 1, {1, 5, 5, 9}},
        {0, 0, {0, 1, 5, 9}},
        {6, 2, {1, 5, 6, 9}},
        {10, 3, {1, 5, 9, 10}},
    };
    for (const Case& krCase : vxCases) {
        IntArray aiArray;
        Fill(aiArray, {1, 5, 9});
        EXPECT_EQ(krCase.iIndex, aiArray.BinaryInsert(krCase.iValue)) << krCase.iValue;
        EXPECT_EQ(krCase.viResult, ValuesOf(aiArray)) << krCase.iValue;
    }
    IntArray aiEmpty;
    EXPECT_EQ(0, aiEmpty.BinaryInsert(4));

    // Many inserts across chunk boundaries keep the array sorted.
    IntArray aiMany;
    std::vector<int32_t> viReference;
    // The fixed seed repeats the same sequence on each run. The top 12 bits minus 2048 give values
    // from -2048 to 2047, a range narrow enough that duplicates are likely among 500.
    uint32_t iSeed = 7;
    for (int32_t i = 0; i < 500; ++i) {
        iSeed = iSeed * 1664525u + 1013904223u;
        int32_t iValue = static_cast<int32_t>(iSeed >> 20) - 2048;
        aiMany.BinaryInsert(iValue);
        viReference.push_back(iValue);
    }
    std::sort(viReference.begin(), viReference.end());
    EXPECT_EQ(viReference, ValuesOf(aiMany));
}

TEST(DynArrayPlain, QSortSortsAscendingInSignedOrder)
{
    std::vector<std::vector<int32_t>> vviInputs = {{}, {4}, {2, 1}, {1, 2}, {3, 3, 3, 3, 3}, {5, -1, 3, -7, 0}};
    std::vector<int32_t> viRandom, viAscending, viDescending, viFewKeys;
    uint32_t iSeed = 99;
    for (int32_t i = 0; i < 2000; ++i) {
        iSeed = iSeed * 1664525u + 1013904223u;
        viRandom.push_back(static_cast<int32_t>(iSeed));
        // The top two bits leave just the keys 0 to 3, so 2000 entries consist almost wholly of
        // duplicates. Together with the sorted and reversed inputs this covers patterns that are
        // hard for a quicksort.
        viFewKeys.push_back(static_cast<int32_t>(iSeed >> 30));
        viAscending.push_back(i);
        viDescending.push_back(-i);
    }
    vviInputs.insert(vviInputs.end(), {viRandom, viAscending, viDescending, viFewKeys});

    for (const std::vector<int32_t>& krviInput : vviInputs) {
        IntArray aiArray;
        for (int32_t iValue : krviInput) {
            aiArray.AddEntry(iValue);
        }
        // Both bounds are inclusive, hence the minus one. The empty input calls QSort(0, -1),
        // which must do nothing.
        aiArray.QSort(0, aiArray.NumEntries() - 1);
        std::vector<int32_t> viExpected = krviInput;
        std::sort(viExpected.begin(), viExpected.end());
        EXPECT_EQ(viExpected, ValuesOf(aiArray)) << "input of " << krviInput.size();
    }
}

TEST(DynArrayPlain, QSortOfARangeLeavesTheRestAlone)
{
    IntArray aiArray;
    Fill(aiArray, {9, 8, 7, 6, 5, 4});
    // Sorts indices 1 to 4, both included: 8, 7, 6, 5 become 5, 6, 7, 8, while 9 and 4 keep their
    // places at the ends.
    aiArray.QSort(1, 4);
    EXPECT_EQ((std::vector<int32_t>{9, 5, 6, 7, 8, 4}), ValuesOf(aiArray));
}

TEST_F(DynArrayTest, AssignmentAndCopyCopyEveryEntry)
{
    TrackedArray axSource;
    for (int32_t iValue : {1, 2, 3}) {
        axSource.AddEntry(Tracked(iValue));
    }
    TrackedArray axTarget;
    // Twenty entries take two chunks, so the assignment has to drop surplus entries as well as
    // overwrite the first three.
    for (int32_t i = 0; i < 20; ++i) {
        axTarget.AddEntry(Tracked(100 + i));
    }
    // The assignment yields the entry count, not a reference to the array.
    EXPECT_EQ(3, axTarget = axSource);
    EXPECT_EQ(ValuesOf(axSource), ValuesOf(axTarget));
    EXPECT_NE(axSource.GetData(), axTarget.GetData());

    // Source and target are now the same array; an assignment that emptied the target before
    // reading the source would lose the entries.
    const TrackedArray& krSelf = axTarget;
    EXPECT_EQ(3, axTarget = krSelf);
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3}), ValuesOf(axTarget));

    TrackedArray axCopy(axSource);
    EXPECT_EQ(ValuesOf(axSource), ValuesOf(axCopy));
    TrackedArray axMoved(std::move(axCopy));
    EXPECT_EQ(0, axCopy.NumEntries());
    // Three each in axSource, axTarget and axMoved. The move takes over the entries of axCopy,
    // which adds no instances.
    EXPECT_EQ(9, Tracked::ms_iLive);
}

TEST_F(DynArrayTest, AddingAnEntryOfTheSameArraySurvivesReallocation)
{
    // The argument lives in storage that the growth moves.
    TrackedArray axArray;
    for (int32_t i = 0; i < 16; ++i) {
        axArray.AddEntry(Tracked(i * 10));
    }
    // Sixteen entries fill the chunk, so this call must reallocate while its argument still refers
    // to the old block.
    axArray.AddEntry(axArray[3]);
    EXPECT_EQ(30, axArray[16].m_iValue);

    TrackedArray axSorted;
    for (int32_t i = 0; i < 16; ++i) {
        axSorted.AddEntry(Tracked(i * 10));
    }
    // The insert both reallocates and shifts entries from index 5 up, so the referenced value 50
    // can move twice. The copy lands at 5, the original at 6, and 60 follows at 7.
    EXPECT_EQ(5, axSorted.BinaryInsert(axSorted[5]));
    EXPECT_EQ(50, axSorted[5].m_iValue);
    EXPECT_EQ(50, axSorted[6].m_iValue);
    EXPECT_EQ(60, axSorted[7].m_iValue);
}

// Strings: entries hold references to shared buffers.
class DynArrayStrTest : public testing::Test
{
protected:
    // Counting from a baseline keeps string blocks held elsewhere in the program out of the
    // result.
    void SetUp() override { m_iBlocksBefore = YStrMemCounters::ms_iBlocks; }
    int32_t BlocksInUse() const { return YStrMemCounters::ms_iBlocks - m_iBlocksBefore; }

    int32_t m_iBlocksBefore = 0;
};

TEST_F(DynArrayStrTest, FindEntryMatchesEqualTextInAnotherBuffer)
{
    DynArray<YStr> asArray;
    asArray.AddEntry(YStr("alpha"));
    asArray.AddEntry(YStr("beta"));
    const YStr ksKey("beta");
    // Makes sure the match below cannot come from comparing buffer pointers: strings are compared
    // by text, unlike plain values.
    ASSERT_NE(asArray[1].GetStrBuffer(), ksKey.GetStrBuffer());
    EXPECT_EQ(1, asArray.FindEntry(ksKey));
    EXPECT_EQ(-1, asArray.FindEntry(YStr("gamma")));
    EXPECT_EQ(0, asArray.AddUniqueValue(YStr("alpha")));
    EXPECT_EQ(2, asArray.NumEntries());
}

TEST_F(DynArrayStrTest, RemovedStringsReleaseTheirBuffers)
{
    {
        DynArray<YStr> asArray;
        for (int32_t i = 0; i < 20; ++i) {
            asArray.AddEntry(YStr::Create("text %d", i));
        }
        EXPECT_EQ(20, BlocksInUse());
        // Removes "text 0", after which "text 1" is first. The next call removes that and moves
        // "text 19" into index 0, and the last one drops "text 16" to "text 18", leaving 15 of 20.
        asArray.DeleteEntry(0);
        asArray.DeleteEntryUS(0);
        asArray.RemoveLastEntries(3);
        EXPECT_EQ(15, BlocksInUse());
        EXPECT_EQ(YStr("text 19"), asArray[0]);

        // A copy shares the buffers, so the copy's removal frees none.
        DynArray<YStr> asCopy(asArray);
        EXPECT_EQ(15, BlocksInUse());
        asCopy.SetArraySize(0);
        EXPECT_EQ(15, BlocksInUse());
        asArray.SetArraySize(2);
        EXPECT_EQ(2, BlocksInUse());
    }
    EXPECT_EQ(0, BlocksInUse());
}

TEST_F(DynArrayStrTest, SortAndSearchFollowUnsignedByteOrderWithNullAsEmpty)
{
    DynArray<YStr> asArray;
    // As an unsigned byte 0xE9 is above the ASCII letters, so that word sorts last; as a signed
    // char it would be negative and come before them. Capitals precede small letters, which puts
    // "Zoo" ahead of "apple".
    for (const char* pkText : {"pear", "\xE9t\xE9", "apple", "", "Zoo", "fig"}) {
        asArray.AddEntry(YStr(pkText));
    }
    asArray.NewEntry();  // the null string
    asArray.QSort(0, asArray.NumEntries() - 1);
    const std::vector<std::string> vsExpected = {"", "", "Zoo", "apple", "fig", "pear", "\xE9t\xE9"};
    std::vector<std::string> vsSorted;
    for (const YStr& krsEntry : asArray) {
        vsSorted.push_back(krsEntry.c_str());
    }
    EXPECT_EQ(vsExpected, vsSorted);
    EXPECT_EQ(4, asArray.BinarySearch(YStr("fig")));
    EXPECT_EQ(-1, asArray.BinarySearch(YStr("grape")));
    // The null string and the empty one compare equal and occupy indices 0 and 1, so either is a
    // correct hit.
    EXPECT_LE(asArray.BinarySearch(YStr()), 1);
    EXPECT_GE(asArray.BinarySearch(YStr()), 0);
    EXPECT_EQ(6, asArray.BinaryInsert(YStr("plum")));
}

TEST_F(DynArrayStrTest, AddingAStringOfTheSameArraySurvivesReallocation)
{
    DynArray<YStr> asArray;
    for (int32_t i = 0; i < 16; ++i) {
        asArray.AddEntry(YStr::Create("s%d", i));
    }
    // The array is full at 16 entries, so the growth moves the very YStr object that the argument
    // refers to.
    asArray.AddEntry(asArray[15]);
    EXPECT_EQ(YStr("s15"), asArray[16]);
}

}  // namespace
