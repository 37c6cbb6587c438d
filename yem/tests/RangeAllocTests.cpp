/*
 * Exercises a range allocator that splits a space into used and free entries, in a signed 32-bit
 * and an unsigned 64-bit form. Most tests build a layout, make one call and compare the layout's
 * text before and after, so a wrong split, a missed merge or a change made by a refused call shows
 * up as a differing string. Neighbours with the same flag are expected to merge, so an entry can
 * cover several allocations. A random run then compares the entries with a separate map of used
 * positions.
 */
#include "yem/yRangeAlloc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// A layout as text: one token per entry, 'U' or 'F' and the size, e.g.
// "F30 U40 F30".
std::string Describe(const YRangeAlloc& p_krAlloc)
{
    std::string sText;
    for (int32_t i = 0; i < p_krAlloc.NumEntries(); ++i) {
        const YRangeAlloc::Entry* pkEntry = p_krAlloc.GetEntry(i);
        // The separator precedes each entry but the first, so an allocator without entries gives
        // an empty string.
        sText += (i > 0 ? " " : "") + std::string(pkEntry->m_bUsed ? "U" : "F") + std::to_string(pkEntry->m_iSize);
    }
    return sText;
}

// Builds a layout from the same text form, marking the used tokens.
void Build(YRangeAlloc& po_rxAlloc, const std::vector<std::pair<bool, int32_t>>& p_krvxLayout)
{
    // Init needs the size of the whole space before any range can be marked, so the sizes are
    // summed in a pass of their own.
    int32_t iTotal = 0;
    for (const auto& krPart : p_krvxLayout) {
        iTotal += krPart.second;
    }
    // ASSERT_TRUE returns from the enclosing function without a value, which is why Build returns
    // void.
    ASSERT_TRUE(po_rxAlloc.Init(iTotal));
    int32_t iStart = 0;
    for (const auto& krPart : p_krvxLayout) {
        // Free parts need no call, since Init leaves the space as one free entry. For F30 U40 F30
        // the only call is SetRange(30, 40, true), which splits that entry in three.
        if (krPart.first) {
            ASSERT_TRUE(po_rxAlloc.SetRange(iStart, krPart.second, true));
        }
        iStart += krPart.second;
    }
}

// These let the layout tables below read like the text from Describe.
const bool U = true;
const bool F = false;

TEST(YRangeAlloc, FirstFitFillsTheSpaceAndThenFails)
{
    YRangeAlloc xAlloc;
    ASSERT_TRUE(xAlloc.Init(100));
    EXPECT_EQ("F100", Describe(xAlloc));
    EXPECT_EQ(0, xAlloc.Alloc(30, YRangeAlloc::kiFirstFit));
    EXPECT_EQ("U30 F70", Describe(xAlloc));
    // The request fits the remaining 70 exactly, and the new range joins the used 30 before it,
    // leaving one entry of 100.
    EXPECT_EQ(30, xAlloc.Alloc(70, YRangeAlloc::kiFirstFit));
    EXPECT_EQ("U100", Describe(xAlloc));
    EXPECT_EQ(-1, xAlloc.Alloc(1, YRangeAlloc::kiFirstFit));
    EXPECT_EQ("U100", Describe(xAlloc));
}

TEST(YRangeAlloc, StrategiesChooseTheRangeOfTheirRule)
{
    // Strategies are plain numbers here, so that values outside 0 to 2 can be tried too; iWant is
    // the expected start, or -1 for a refusal.
    struct Case
    {
        const char* pkName;
        std::vector<std::pair<bool, int32_t>> vxLayout;
        int32_t iSize;
        int32_t iStrategy;
        int32_t iWant;
    };
    // The holes start at 0 and 60. A request of 20 wastes 30 in the first and nothing in the
    // second.
    const std::vector<std::pair<bool, int32_t>> vxTwoHoles = {{F, 50}, {U, 10}, {F, 20}, {U, 20}};
    // Six holes shrinking to an exact fit in the sixth.
    const std::vector<std::pair<bool, int32_t>> vxSixHoles = {{F, 30}, {U, 1}, {F, 29}, {U, 1}, {F, 28}, {U, 1},
                                                              {F, 27}, {U, 1}, {F, 26}, {U, 1}, {F, 20}, {U, 1}};
    // The holes start at 5, 31 and 57; a request of 20 wastes 5, 5 and 20, so the tie falls to
    // start 5.
    const std::vector<std::pair<bool, int32_t>> vxEqualWaste = {{U, 5}, {F, 25}, {U, 1}, {F, 25}, {U, 1}, {F, 40}};
    // In vxSixHoles the holes start at 0, 31, 61, 90, 118 and 145. For size 20, best of five sees
    // fits of 30, 29, 28, 27 and 26 and takes 118, never reaching the exact fit at 145. For size
    // 28 only the first three fit, and the exact one at 61 wins.
    const Case vxCases[] = {
        {"first fit takes the first hole", vxTwoHoles, 20, 0, 0},
        {"best fit takes the tighter hole", vxTwoHoles, 20, 1, 60},
        {"best of five takes the tighter hole", vxTwoHoles, 20, 2, 60},
        {"too large for every hole", vxTwoHoles, 51, 1, -1},
        {"best fit finds the exact fit late", vxSixHoles, 20, 1, 145},
        {"best of five stops after five fits", vxSixHoles, 20, 2, 118},
        {"best of five with a request only three holes fit", vxSixHoles, 28, 2, 61},
        {"best fit keeps the first of equal wastes", vxEqualWaste, 20, 1, 5},
        {"unknown strategy 3", vxTwoHoles, 20, 3, -1},
        {"unknown strategy -1", vxTwoHoles, 20, -1, -1},
        {"size 0", vxTwoHoles, 0, 0, -1},
        {"negative size", vxTwoHoles, -4, 1, -1},
    };
    for (const Case& krCase : vxCases) {
        YRangeAlloc xAlloc;
        Build(xAlloc, krCase.vxLayout);
        std::string sBefore = Describe(xAlloc);
        EXPECT_EQ(krCase.iWant, xAlloc.Alloc(krCase.iSize, krCase.iStrategy)) << krCase.pkName;
        if (krCase.iWant < 0) {
            EXPECT_EQ(sBefore, Describe(xAlloc)) << krCase.pkName;
        } else {
            // The entry is looked up by position because the new range may have merged with a used
            // neighbour and so start earlier than iWant.
            int32_t iIndex = xAlloc.FindIndex(krCase.iWant);
            EXPECT_TRUE(xAlloc.GetEntry(iIndex)->m_bUsed) << krCase.pkName;
        }
    }
}

TEST(YRangeAlloc, FreeMergesWithFreeNeighboursAndSplitsUsedRanges)
{
    // Freeing 30 to 39 widens the left hole to 40, freeing 60 to 69 widens the right one, and
    // freeing 40 to 59 touches neither, so a used 10 stays on each side.
    struct Case
    {
        int32_t iStart;
        int32_t iSize;
        const char* pkWant;
    };
    // From F30 U40 F30.
    const Case vxCases[] = {
        {30, 40, "F100"},
        {30, 10, "F40 U30 F30"},
        {60, 10, "F30 U30 F40"},
        {40, 20, "F30 U10 F20 U10 F30"},
    };
    for (const Case& krCase : vxCases) {
        YRangeAlloc xAlloc;
        Build(xAlloc, {{F, 30}, {U, 40}, {F, 30}});
        EXPECT_TRUE(xAlloc.Free(krCase.iStart, krCase.iSize)) << krCase.pkWant;
        EXPECT_EQ(krCase.pkWant, Describe(xAlloc));
    }

    // With no free neighbour to join, the freed middle becomes an entry of its own: 40, 20 and 40.
    YRangeAlloc xFull;
    ASSERT_TRUE(xFull.Init(100));
    ASSERT_EQ(0, xFull.Alloc(100, YRangeAlloc::kiFirstFit));
    EXPECT_TRUE(xFull.Free(40, 20));
    EXPECT_EQ("U40 F20 U40", Describe(xFull));
}

TEST(YRangeAlloc, FreeRefusesDoubleFreesAndRangesOutsideOneUsedRange)
{
    struct Case
    {
        const char* pkName;
        int32_t iStart;
        int32_t iSize;
    };
    // The used range covers 30 to 69, so a start of 60 with size 20 runs past its end. With
    // INT32_MAX, start plus size does not fit in int32_t, and the call must still be refused.
    const Case vxCases[] = {
        {"inside a free range", 5, 10},
        {"a whole free range", 70, 30},
        {"across free and used", 20, 20},
        {"across used and free", 60, 20},
        {"before the space", -5, 10},
        {"at the end of the space", 100, 1},
        {"far beyond the space", 5000, 1},
        {"size past the int range", 30, INT32_MAX},
        {"size 0", 30, 0},
        {"negative size", 40, -5},
    };
    for (const Case& krCase : vxCases) {
        YRangeAlloc xAlloc;
        Build(xAlloc, {{F, 30}, {U, 40}, {F, 30}});
        EXPECT_FALSE(xAlloc.Free(krCase.iStart, krCase.iSize)) << krCase.pkName;
        EXPECT_EQ("F30 U40 F30", Describe(xAlloc)) << krCase.pkName;
    }

    YRangeAlloc xAlloc;
    ASSERT_TRUE(xAlloc.Init(100));
    int32_t iStart = xAlloc.Alloc(40, YRangeAlloc::kiFirstFit);
    ASSERT_TRUE(xAlloc.Free(iStart, 40));
    // The first call merged everything into one free entry, so the same range no longer lies in a
    // used one.
    EXPECT_FALSE(xAlloc.Free(iStart, 40));
    EXPECT_EQ("F100", Describe(xAlloc));
}

TEST(YRangeAlloc, FreeingTheFailedStartIsHarmless)
{
    YRangeAlloc xAlloc;
    Build(xAlloc, {{F, 30}, {U, 40}, {F, 30}});
    // A start of -1 is what a failed Alloc returns, so Free accepts it and changes nothing, while
    // other negative starts such as -5 are refused.
    EXPECT_TRUE(xAlloc.Free(-1, 10));
    EXPECT_EQ("F30 U40 F30", Describe(xAlloc));
}

TEST(YRangeAlloc, EmptyAllocatorHandsOutNothing)
{
    // Without Init there are no entries, so even position 0 has no index.
    YRangeAlloc xAlloc;
    EXPECT_EQ(-1, xAlloc.Alloc(1, YRangeAlloc::kiFirstFit));
    EXPECT_FALSE(xAlloc.Free(0, 1));
    EXPECT_EQ(-1, xAlloc.FindIndex(0));

    ASSERT_TRUE(xAlloc.Init(10));
    xAlloc.Clear();
    EXPECT_EQ(0, xAlloc.NumEntries());
    EXPECT_EQ(-1, xAlloc.Alloc(1, YRangeAlloc::kiFirstFit));

    // A negative size is refused and leaves no entries, whereas size 0 is accepted but has no room
    // for any request.
    EXPECT_FALSE(xAlloc.Init(-10));
    EXPECT_EQ(0, xAlloc.NumEntries());
    EXPECT_TRUE(xAlloc.Init(0));
    EXPECT_EQ(-1, xAlloc.Alloc(1, YRangeAlloc::kiBestFit));
}

TEST(YRangeAlloc, FindIndexGivesTheEntryHoldingAPosition)
{
    YRangeAlloc xAlloc;
    Build(xAlloc, {{F, 30}, {U, 40}, {F, 30}});
    // An entry holds its start but not its end: 69 is still in the used one and 70 is in the next.
    // Positions past the space give the last entry, negative ones give -1.
    const std::pair<int32_t, int32_t> vxCases[] = {{-1, -1}, {INT32_MIN, -1}, {0, 0},  {29, 0},
                                                   {30, 1},  {69, 1},         {70, 2}, {500, 2}};
    for (const auto& krCase : vxCases) {
        EXPECT_EQ(krCase.second, xAlloc.FindIndex(krCase.first)) << krCase.first;
    }
    EXPECT_EQ(nullptr, xAlloc.GetEntry(-1));
    EXPECT_EQ(nullptr, xAlloc.GetEntry(3));
}

TEST(YRangeAlloc, SetRangeMarksInsideOneEntryAndRefusesCrossings)
{
    YRangeAlloc xAlloc;
    Build(xAlloc, {{F, 30}, {U, 40}, {F, 30}});
    // Marking part of a used entry as used again succeeds without splitting it.
    EXPECT_TRUE(xAlloc.SetRange(40, 10, true));
    EXPECT_EQ("F30 U40 F30", Describe(xAlloc));
    // This range covers 25 to 34 and crosses from free into used; the next would end at 110, past
    // the space.
    EXPECT_FALSE(xAlloc.SetRange(25, 10, true));
    EXPECT_FALSE(xAlloc.SetRange(90, 20, true));
    EXPECT_EQ("F30 U40 F30", Describe(xAlloc));
    EXPECT_TRUE(xAlloc.SetRange(0, 30, true));
    EXPECT_EQ("U70 F30", Describe(xAlloc));
}

// Random allocations and frees against a map of used positions: the list
// must stay gap-free, alternate its flags and mark exactly the used ones.
TEST(YRangeAlloc, RandomTrafficKeepsThePartitionExact)
{
    const int32_t kiTotal = 500;
    YRangeAlloc xAlloc;
    ASSERT_TRUE(xAlloc.Init(kiTotal));
    // One flag per position serves as the model, kept without asking the allocator; vxLive holds
    // the ranges still to be freed.
    std::vector<bool> vbUsed(kiTotal, false);
    std::vector<std::pair<int32_t, int32_t>> vxLive;
    std::mt19937 xRandom(1234);
    for (int32_t iStep = 0; iStep < 3000; ++iStep) {
        // About two steps in three allocate. The empty check comes first, so the other branch
        // always has a range to pick and never takes a remainder by zero.
        if (vxLive.empty() || xRandom() % 3 != 0) {
            int32_t iSize = 1 + static_cast<int32_t>(xRandom() % 40);
            int32_t iStart = xAlloc.Alloc(iSize, static_cast<int32_t>(xRandom() % 3));
            // A refusal is acceptable when no hole fits, and then the model stays as it is.
            if (iStart >= 0) {
                for (int32_t i = iStart; i < iStart + iSize; ++i) {
                    // A position already in use here means that two live allocations overlap.
                    ASSERT_FALSE(vbUsed[i]) << "step " << iStep;
                    vbUsed[i] = true;
                }
                vxLive.emplace_back(iStart, iSize);
            }
        } else {
            size_t iPick = xRandom() % vxLive.size();
            // The pair is copied, not referenced, so start and size outlive the erase below.
            auto [iStart, iSize] = vxLive[iPick];
            vxLive.erase(vxLive.begin() + static_cast<std::ptrdiff_t>(iPick));
            ASSERT_TRUE(xAlloc.Free(iStart, iSize)) << "step " << iStep;
            for (int32_t i = iStart; i < iStart + iSize; ++i) {
                vbUsed[i] = false;
            }
        }
        // Each entry must start where the previous one ended, so iPos exposes gaps and overlaps
        // and must finish at kiTotal.
        int32_t iPos = 0;
        for (int32_t i = 0; i < xAlloc.NumEntries(); ++i) {
            const YRangeAlloc::Entry* pkEntry = xAlloc.GetEntry(i);
            ASSERT_EQ(iPos, pkEntry->m_iStart) << "step " << iStep;
            ASSERT_GT(pkEntry->m_iSize, 0) << "step " << iStep;
            if (i > 0) {
                // Two neighbours with equal flags would be a missed merge.
                ASSERT_NE(xAlloc.GetEntry(i - 1)->m_bUsed, pkEntry->m_bUsed) << "step " << iStep;
            }
            for (int32_t j = iPos; j < iPos + pkEntry->m_iSize; ++j) {
                ASSERT_EQ(vbUsed[j], pkEntry->m_bUsed) << "step " << iStep << " position " << j;
            }
            iPos += pkEntry->m_iSize;
        }
        ASSERT_EQ(kiTotal, iPos) << "step " << iStep;
    }
}

TEST(YRangeAlloc64, HandsOutRangesBeyondThe32BitLimits)
{
    // Starts are unsigned here, so the largest value takes the part that -1 plays in the 32-bit
    // form.
    const uint64_t kiNone = UINT64_MAX;
    YRangeAlloc64 xAlloc;
    ASSERT_TRUE(xAlloc.Init(uint64_t{1} << 33));
    // A hole wider than 0x7FFFFFFF must still count for best fit.
    EXPECT_EQ(0u, xAlloc.Alloc(1, YRangeAlloc64::kiBestFit));
    // The hole from 1 holds 2^33 - 1 positions. Taking 2^32 leaves 2^32 - 1, one too few for the
    // next request of the same size.
    EXPECT_EQ(1u, xAlloc.Alloc(uint64_t{1} << 32, YRangeAlloc64::kiBestOfFive));
    EXPECT_EQ(kiNone, xAlloc.Alloc(uint64_t{1} << 32, YRangeAlloc64::kiFirstFit));
    EXPECT_TRUE(xAlloc.Free(kiNone, 5));
    EXPECT_EQ(2, xAlloc.NumEntries());
    EXPECT_FALSE(xAlloc.Free(uint64_t{1} << 33, 1));
    EXPECT_FALSE(xAlloc.Free(1, kiNone - 1));
    // Position 0 is split off the merged used entry, giving three entries: free, used, free.
    EXPECT_TRUE(xAlloc.Free(0, 1));
    EXPECT_FALSE(xAlloc.Free(0, 1));
    EXPECT_EQ(3, xAlloc.NumEntries());
    // Both neighbours are free, so this merges all three entries back into the full space.
    EXPECT_TRUE(xAlloc.Free(1, uint64_t{1} << 32));
    ASSERT_EQ(1, xAlloc.NumEntries());
    EXPECT_EQ(uint64_t{1} << 33, xAlloc.GetEntry(0)->m_iSize);
}

}  // namespace
