/*
 * Checks a list of rectangles that tracks a dirty area, from two sides. Fixed cases compare the
 * exact pieces and their order after adding, subtracting, merging and plain list calls; a random
 * run compares the covered area with a plain set of unit cells that follows the same operations.
 * Rects reads a list out through its iterator and is the base of nearly every check. Rectangles
 * are half open: left and top belong to them, right and bottom do not.
 */
#include "yem/yRectList.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <set>
#include <utility>
#include <vector>

// Found by argument lookup, so it lives beside YRct; static keeps it to this file.
static void PrintTo(const YRct& p_krRect, std::ostream* p_pxOut)
{
    *p_pxOut << "(" << p_krRect.left << ", " << p_krRect.top << ", " << p_krRect.right << ", " << p_krRect.bottom
             << ")";
}

namespace {

// Keeps the list's own order, so comparing the result with a vector also pins the order in which
// pieces are stored.
std::vector<YRct> Rects(const YRectList& p_krList)
{
    std::vector<YRct> vxRects;
    int32_t iPos;
    // The position lives with the caller: BeginIter sets it, and Next reads it and moves it on
    // until it returns false.
    p_krList.BeginIter(iPos);
    YRct xRect;
    while (p_krList.Next(iPos, xRect)) {
        vxRects.push_back(xRect);
    }
    return vxRects;
}

using Cells = std::set<std::pair<int32_t, int32_t>>;

// Half-open loops: {0, 0, 2, 1} gives the cells (0,0) and (1,0), and a rectangle with right <=
// left or bottom <= top gives none.
void AddCells(Cells& po_rxCells, const YRct& p_krRect)
{
    for (int32_t y = p_krRect.top; y < p_krRect.bottom; ++y) {
        for (int32_t x = p_krRect.left; x < p_krRect.right; ++x) {
            po_rxCells.insert({x, y});
        }
    }
}

// Erasing a cell that is not in the set does nothing, so subtracting from uncovered ground needs
// no special case.
void RemoveCells(Cells& po_rxCells, const YRct& p_krRect)
{
    for (int32_t y = p_krRect.top; y < p_krRect.bottom; ++y) {
        for (int32_t x = p_krRect.left; x < p_krRect.right; ++x) {
            po_rxCells.erase({x, y});
        }
    }
}

// The list's pieces must not overlap and must cover exactly the cells.
void ExpectCovers(const YRectList& p_krList, const Cells& p_krxWant, int p_iStep)
{
    Cells xGot;
    size_t iArea = 0;
    for (const YRct& krRect : Rects(p_krList)) {
        // A failed ASSERT leaves only this helper, not the test that called it; callers in a loop
        // have to look at HasFailure themselves.
        ASSERT_FALSE(krRect.IsEmpty()) << "step " << p_iStep;
        iArea += static_cast<size_t>(krRect.right - krRect.left) * static_cast<size_t>(krRect.bottom - krRect.top);
        AddCells(xGot, krRect);
    }
    // The summed area counts a shared cell twice but the set holds it once: {0, 0, 2, 2} and {1,
    // 1, 3, 3} would give 8 against 7.
    EXPECT_EQ(xGot.size(), iArea) << "pieces overlap at step " << p_iStep;
    EXPECT_TRUE(xGot == p_krxWant) << "wrong area at step " << p_iStep;
}

TEST(YRectList, AddDirtyAddsOnlyTheUncoveredPartsInSplitOrder)
{
    YRectList xList;
    xList.AddDirty(0, 0, 10, 10);
    xList.AddDirty(5, 5, 15, 15);
    // The second area loses its corner (5,5)-(10,10) to the first. What is left is a right part
    // beside the old piece and a lower part across the new area's full width.
    EXPECT_EQ((std::vector<YRct>{{0, 0, 10, 10}, {10, 5, 15, 10}, {5, 10, 15, 15}}), Rects(xList));

    // Wholly covered, so nothing is added; the next area has left equal to right and is empty.
    xList.AddDirty(2, 2, 8, 8);
    xList.AddDirty(3, 3, 3, 9);
    EXPECT_EQ(3, xList.NumRects());

    // A piece crossing the whole list on all sides: above, below, left, right
    // are split off, the right one placed first.
    YRectList xCross;
    xCross.AddDirty(4, 4, 6, 6);
    xCross.AddDirty(0, 0, 10, 10);
    EXPECT_EQ((std::vector<YRct>{{4, 4, 6, 6}, {6, 4, 10, 6}, {0, 4, 4, 6}, {0, 6, 10, 10}, {0, 0, 10, 4}}),
              Rects(xCross));
}

TEST(YRectList, GranularitySnapsOutwardAlsoForNegativeCoordinates)
{
    struct Case
    {
        YRct xIn;
        YRct xWant;
    };
    // Left and top go down to a multiple of 8, right and bottom go up: -3 becomes -8 and -1
    // becomes 0. Division that truncates towards zero would turn a left of -3 into 0. In the last
    // case INT32_MAX - 1 would round up to 2^31, which does not fit, so the edge stops at
    // INT32_MAX.
    const Case vxCases[] = {
        {{3, 3, 9, 9}, {0, 0, 16, 16}},
        {{0, 0, 8, 8}, {0, 0, 8, 8}},
        {{-3, -3, -1, -1}, {-8, -8, 0, 0}},
        {{-9, -9, -3, -3}, {-16, -16, 0, 0}},
        {{-8, -16, 8, -8}, {-8, -16, 8, -8}},
        {{-1, 5, 1, 6}, {-8, 0, 8, 8}},
        {{INT32_MIN + 1, 0, INT32_MAX - 1, 1}, {INT32_MIN, 0, INT32_MAX, 8}},
    };
    for (const Case& krCase : vxCases) {
        YRectList xList;
        xList.SetGranularity(8);
        xList.AddDirty(krCase.xIn.left, krCase.xIn.top, krCase.xIn.right, krCase.xIn.bottom);
        EXPECT_EQ(std::vector<YRct>{krCase.xWant}, Rects(xList));
    }

    YRectList xList;
    EXPECT_EQ(1, xList.GetGranularity());
    // A negative granularity reads back as 1, which means no snapping, as the unchanged -3 and 9
    // below show.
    xList.SetGranularity(-4);
    EXPECT_EQ(1, xList.GetGranularity());
    xList.AddDirty(-3, -3, 9, 9);
    EXPECT_EQ(std::vector<YRct>{YRct(-3, -3, 9, 9)}, Rects(xList));
}

TEST(YRectList, SubtractLeavesThePartsOutsideInSplitOrder)
{
    YRectList xList;
    xList.AddDirty(0, 0, 10, 10);
    xList.Subtract(2, 2, 4, 4);
    // The parts above and below the hole keep the full width; left and right fill just the band
    // between y 2 and 4.
    EXPECT_EQ((std::vector<YRct>{{0, 0, 10, 2}, {0, 4, 10, 10}, {0, 2, 2, 4}, {4, 2, 10, 4}}), Rects(xList));

    xList.Subtract(-50, -50, 50, 50);
    EXPECT_EQ(0, xList.NumRects());
}

TEST(YRectList, SubtractSnapsOutwardButAnEmptyAreaRemovesNothing)
{
    YRectList xList;
    xList.SetGranularity(4);
    xList.AddDirty(-8, -8, 8, 8);
    // With steps of 4 this one-cell area grows to {-4, -4, 0, 0} before it is cut out.
    xList.Subtract(-3, -3, -2, -2);
    EXPECT_EQ((std::vector<YRct>{{-8, -8, 8, -4}, {-8, 0, 8, 8}, {-8, -4, -4, 0}, {0, -4, 8, 0}}), Rects(xList));

    YRectList xWhole;
    xWhole.SetGranularity(4);
    xWhole.AddDirty(0, 0, 8, 8);
    // Emptiness has to be judged before snapping: {5, 5, 5, 5} would otherwise grow to {4, 4, 8,
    // 8} and cut a hole. The next area has its left and right swapped.
    xWhole.Subtract(5, 5, 5, 5);
    xWhole.Subtract(6, 2, 2, 6);
    EXPECT_EQ(std::vector<YRct>{YRct(0, 0, 8, 8)}, Rects(xWhole));
}

// Random dirty and clean areas against a cell map, including negative
// coordinates and a granularity.
TEST(YRectList, RandomAddAndSubtractCoverExactlyTheSnappedArea)
{
    for (int32_t iCell : {1, 3}) {
        YRectList xList;
        xList.SetGranularity(iCell);
        Cells xWant;
        std::mt19937 xRandom(77 + iCell);
        // Gives -15 to 14, so the four values often form an empty or inverted rectangle too.
        auto Coord = [&xRandom] { return static_cast<int32_t>(xRandom() % 30) - 15; };
        // Integer division truncates towards zero, so negative values are rounded on their
        // magnitude. With cells of 3, -4 goes down to -6 and up to -3, while 4 goes down to 3 and
        // up to 6.
        auto SnapDown = [iCell](int32_t v) { return (v >= 0 ? v / iCell : -((-v + iCell - 1) / iCell)) * iCell; };
        auto SnapUp = [iCell](int32_t v) { return (v >= 0 ? (v + iCell - 1) / iCell : -(-v / iCell)) * iCell; };
        for (int iStep = 0; iStep < 200; ++iStep) {
            YRct xRect(Coord(), Coord(), Coord(), Coord());
            YRct xSnapped(SnapDown(xRect.left), SnapDown(xRect.top), SnapUp(xRect.right), SnapUp(xRect.bottom));
            // Taken from the raw rectangle, since a snapped one may have grown out of nothing: 4
            // to 4 becomes 3 to 6.
            bool bEmpty = xRect.IsEmpty();
            if (xRandom() % 3 == 0) {
                xList.Subtract(xRect.left, xRect.top, xRect.right, xRect.bottom);
                if (!bEmpty) {
                    RemoveCells(xWant, xSnapped);
                }
            } else {
                xList.AddDirty(xRect.left, xRect.top, xRect.right, xRect.bottom);
                if (!bEmpty) {
                    AddCells(xWant, xSnapped);
                }
            }
            ExpectCovers(xList, xWant, iStep);
            // Stops at the first bad step; the list would stay wrong and the later steps would
            // just repeat the failure.
            if (HasFailure()) {
                return;
            }
        }
        // Merging may change the pieces but not the area; -1 marks this check in the messages.
        xList.Merge();
        ExpectCovers(xList, xWant, -1);
    }
}

TEST(YRectList, MergeJoinsNeighboursSharingAWholeEdgeUntilNoneAreLeft)
{
    struct Case
    {
        const char* pkName;
        std::vector<YRct> vxIn;
        std::vector<YRct> vxWant;
    };
    // Two cases need a second join made possible by the first: {0, 0, 5, 5} and {5, 0, 10, 5}
    // become {0, 0, 10, 5}, which then fits on {0, 5, 10, 10}. A single pass in one direction
    // would miss one of them.
    const Case vxCases[] = {
        {"side by side", {{0, 0, 5, 10}, {5, 0, 10, 10}}, {{0, 0, 10, 10}}},
        {"right one first", {{5, 0, 10, 10}, {0, 0, 5, 10}}, {{0, 0, 10, 10}}},
        {"stacked", {{0, 0, 10, 5}, {0, 5, 10, 10}}, {{0, 0, 10, 10}}},
        {"row then column", {{0, 5, 10, 10}, {0, 0, 5, 5}, {5, 0, 10, 5}}, {{0, 0, 10, 10}}},
        {"a column join enables a row join", {{0, 0, 5, 5}, {5, 0, 10, 10}, {0, 5, 5, 10}}, {{0, 0, 10, 10}}},
        {"unequal heights stay apart", {{0, 0, 5, 5}, {5, 0, 10, 6}}, {{0, 0, 5, 5}, {5, 0, 10, 6}}},
        {"a gap stays", {{0, 0, 5, 5}, {6, 0, 10, 5}}, {{0, 0, 5, 5}, {6, 0, 10, 5}}},
    };
    for (const Case& krCase : vxCases) {
        YRectList xList;
        for (const YRct& krRect : krCase.vxIn) {
            xList.AddRect(krRect.left, krRect.top, krRect.right, krRect.bottom);
        }
        xList.Merge();
        EXPECT_EQ(krCase.vxWant, Rects(xList)) << krCase.pkName;
    }
}

TEST(YRectList, PlainListOperations)
{
    YRectList xList;
    YRct xRect;
    EXPECT_FALSE(xList.Pop(xRect));
    // Zero width, then a bottom above the top: AddRect drops both.
    xList.AddRect(0, 0, 0, 10);
    xList.AddRect(0, 10, 5, 3);
    EXPECT_EQ(0, xList.NumRects());

    // No snapping and no overlap test.
    xList.SetGranularity(8);
    xList.AddRect(1, 1, 3, 3);
    xList.AddRect(0, 0, 5, 5);
    // Adding a list to itself has to copy just the two pieces present at the start, although the
    // list grows meanwhile.
    xList.AddList(xList);
    EXPECT_EQ((std::vector<YRct>{{1, 1, 3, 3}, {0, 0, 5, 5}, {1, 1, 3, 3}, {0, 0, 5, 5}}), Rects(xList));

    EXPECT_FALSE(xList.RemoveRect(4));
    EXPECT_FALSE(xList.RemoveRect(-1));
    // The later pieces move down in order; filling the gap with the last piece would give a
    // different sequence.
    EXPECT_TRUE(xList.RemoveRect(0));
    EXPECT_EQ((std::vector<YRct>{{0, 0, 5, 5}, {1, 1, 3, 3}, {0, 0, 5, 5}}), Rects(xList));

    // Positions before the start and at the count, here 3, must end the iteration rather than read
    // outside the list.
    int32_t iPos = -1;
    EXPECT_FALSE(xList.Next(iPos, xRect));
    iPos = 3;
    EXPECT_FALSE(xList.Next(iPos, xRect));

    // Pop takes from the end.
    ASSERT_TRUE(xList.Pop(xRect));
    EXPECT_EQ(YRct(0, 0, 5, 5), xRect);
    ASSERT_TRUE(xList.Pop(xRect));
    EXPECT_EQ(YRct(1, 1, 3, 3), xRect);
    EXPECT_EQ(1, xList.NumRects());
}

}  // namespace
