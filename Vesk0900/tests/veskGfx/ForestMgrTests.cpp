// The forest data: the fill rule of new cells, the three spatial queries,
// the grid's life with the terrain and the cell-change announcement.
#include "veskGfx/landscape/veskForestPatterns.h"
#include "veskGfx/veskForestMgr.h"
#include "veskGfx/veskTerrain.h"

#include "testing/tlLogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace Vesk;

namespace {

// The startup error hook is a plain function pointer with no user data, so what it hears has to
// land in a global. Entries outlast a test, hence StartsWithoutTheTerrain clears the list before
// it installs the hook.
std::vector<std::string> g_vsForestStartup;

// Its address goes to SetStartupErrorHook, so the parameter list has to match
// CModuleMgr::StartupErrorHook. Four parameters are ignored and the text is kept.
void ForestRecordStartup(const char*, int32_t, const char*, int32_t, const char* p_pkText)
{
    // push_back builds a std::string, so the entry stays readable after the caller's buffer is
    // gone.
    g_vsForestStartup.push_back(p_pkText);
}

// Decodes each pushed cell change into a rectangle and keeps them in order of arrival, so that
// tests can compare both the number of announcements and their extents.
class CForestEvents : public CEvtSink
{
public:
    bool OnPush(const CEvtPointer& p_krEvent) override
    {
        YRct xRect;
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns bool. The rectangle is stored even if decoding fails, so the count
        // still tells how many events came.
        EXPECT_TRUE(CForestMgr::ReadCellChange(p_krEvent, xRect));
        EXPECT_EQ(p_krEvent->m_iSize, 40u);
        m_vxRects.push_back(xRect);
        return true;
    }
    std::vector<YRct> m_vxRects;
};

// A terrain of W x H blocks and the forest following it, both started.
struct CForestRig
{
    // The terrain's size is set before OnInit and both modules are registered before either one
    // starts, so the forest can find a terrain that already has its measures. A block is 32 units
    // wide: 3 x 2 blocks make a map of 96 x 64. The sink subscribes last, so anything sent during
    // startup stays out of the recorded rectangles.
    CForestRig(int32_t p_iWidth, int32_t p_iHeight)
    {
        m_xMgr.SetPassCount(1);
        m_xMgr.AddModule(&m_xTerrain, true);
        m_xMgr.AddModule(&m_xForest, true);
        m_xTerrain.InitMap(32 * p_iWidth, 32 * p_iHeight, 20.0f);
        m_xTerrain.OnInit(nullptr);
        m_xForest.OnInit(nullptr);
        m_xForest.OnPostInit(nullptr);
        m_xForest.GetForestEvents().Subscribe(&m_xEvents);
    }
    // Unsubscribes before OnDone, so the forest's shutdown reaches no sink. It also has to happen
    // here because m_xEvents is declared last and is therefore the first member to be destroyed,
    // while the forest still exists.
    ~CForestRig()
    {
        m_xForest.GetForestEvents().Unsubscribe(&m_xEvents);
        m_xForest.OnDone();
    }

    // A cell with no trees but the given entry bytes.
    CForestCell& EmptyCell(int32_t p_iCol, int32_t p_iRow)
    {
        // The result is ignored on purpose: AddCell returns false for a cell that already exists,
        // and that one is then emptied just the same. The coordinates have to lie inside the grid,
        // since GetCell gives null outside it and the memset would write through that.
        m_xForest.AddCell(p_iCol, p_iRow);
        CForestCell* pxCell = m_xForest.GetCell(p_iCol, p_iRow);
        std::memset(pxCell->m_aiBytes, 0, sizeof(pxCell->m_aiBytes));
        return *pxCell;
    }
    // World position of a tree: the cell's corner plus the offset from its pattern. With an offset
    // of 10 in x, an entry of column 1 stands at 32 + 10 = 42. The pattern depends on the
    // coordinates alone, so the cell need not exist yet; the tie test relies on that.
    Vec2 TreePos(int32_t p_iCol, int32_t p_iRow, int32_t p_iEntry) const
    {
        const SForestPattern& krPattern = m_xForest.GetPattern(p_iCol, p_iRow);
        return Vec2(32.0f * static_cast<float>(p_iCol) + krPattern.m_afX[p_iEntry],
                    32.0f * static_cast<float>(p_iRow) + krPattern.m_afY[p_iEntry]);
    }

    // The declaration order matters. The module manager is given the addresses of the terrain and
    // the forest, and being declared first it is destroyed after them.
    CModuleMgr m_xMgr;
    CTerrain m_xTerrain;
    CForestMgr m_xForest;
    CForestEvents m_xEvents;
};

// Packs a tree as the cell stores it: the size in the low five bits, the state in the two bits
// above. State 2 with size 9 gives 0x40 | 0x09 = 0x49. Nothing is masked, so a size above 31 would
// spill into the state.
uint8_t ForestEntry(int32_t p_iState, int32_t p_iSize)
{
    return static_cast<uint8_t>((p_iState << 5) | p_iSize);
}

}  // namespace

// Each row gives an edge code, which of the neighbours N, NE, S and W exist, and the size
// expected. Edge 0 reaches full size with the four present and drops to 15 in the rows where one
// or more is missing. Edge 1 looks at W, edges 2 and 4 at NE, edge 3 at S, and they drop to 12
// without it. Code 7, which has no rule, gives the full size even with no neighbours. The factors
// count sixteenths: 24.8 * 10 / 16 = 15.5 and 24.8 * 8 / 16 = 12.4, both cut down to whole
// numbers.
TEST(ForestMgr, FillRuleTable)
{
    struct SCase
    {
        int32_t m_iEdge;
        bool m_bN, m_bNE, m_bS, m_bW;
        int32_t m_iSize;
    };
    // Size factor 4.0: trunc(24.8) = 24 at factor 16, 15 at 10, 12 at 8.
    const SCase kaxCases[] = {
        {0, true, true, true, true, 24},     {0, false, false, false, false, 15}, {0, true, true, true, false, 15},
        {1, true, true, true, true, 24},     {1, false, false, false, false, 12}, {1, false, false, false, true, 24},
        {2, true, true, true, true, 24},     {2, false, false, false, false, 12}, {2, false, true, false, false, 24},
        {2, false, false, true, true, 12},   {3, true, true, true, true, 24},     {3, false, false, false, false, 12},
        {3, false, false, true, false, 24},  {3, true, true, false, false, 12},   {4, true, true, true, true, 24},
        {4, false, false, false, false, 12}, {4, false, true, false, false, 24},  {4, true, false, false, true, 12},
        {7, false, false, false, false, 24},
    };
    for (const SCase& krCase : kaxCases) {
        const uint8_t iByte =
            CForestMgr::FillEntry(4.0f, krCase.m_iEdge, krCase.m_bN, krCase.m_bNE, krCase.m_bS, krCase.m_bW);
        // The rows share the same two checks, so without this trace a failure would not tell which
        // row it came from.
        SCOPED_TRACE(testing::Message() << "edge " << krCase.m_iEdge << " N" << krCase.m_bN << " NE" << krCase.m_bNE
                                        << " S" << krCase.m_bS << " W" << krCase.m_bW);
        EXPECT_EQ(iByte & 0x1F, krCase.m_iSize);
        EXPECT_EQ(iByte & 0x60, 0x40);  // state 2
    }
}

TEST(ForestMgr, NewCellsFollowTheirNeighbours)
{
    // A lone cell in a 1 x 1 grid: every neighbour lies outside, so absent.
    CForestRig xLone(1, 1);
    ASSERT_TRUE(xLone.m_xForest.AddCell(0, 0));
    const SForestPattern& krLone = xLone.m_xForest.GetPattern(0, 0);
    const CForestCell* pkLone = xLone.m_xForest.GetCell(0, 0);
    // Byte 0 is no tree and is 0 in a new cell. Entry k therefore sits at byte k + 1, here and
    // wherever the tests write entries.
    EXPECT_EQ(pkLone->m_aiBytes[0], 0);
    for (int32_t k = 0; k < CForestCell::kiEntries; ++k) {
        EXPECT_EQ(pkLone->m_aiBytes[k + 1],
                  CForestMgr::FillEntry(krLone.m_afSize[k], krLone.m_aiEdge[k], false, false, false, false));
        EXPECT_EQ(pkLone->GetTreeState(k), 2);
    }

    // The centre of a 3 x 3 grid made after its four neighbours.
    CForestRig xRing(3, 3);
    // Seen from (1, 1) these are N (1, 0), NE (2, 0), S (1, 2) and W (0, 1), so north is the row
    // above. They have to exist before the centre is added, because its sizes are compared with
    // what the neighbours allow at that moment.
    for (const auto& krCell : {std::pair{1, 0}, {2, 0}, {1, 2}, {0, 1}}) {
        ASSERT_TRUE(xRing.m_xForest.AddCell(krCell.first, krCell.second));
    }
    ASSERT_TRUE(xRing.m_xForest.AddCell(1, 1));
    const SForestPattern& krRing = xRing.m_xForest.GetPattern(1, 1);
    for (int32_t k = 0; k < CForestCell::kiEntries; ++k) {
        // With the four neighbours present no edge code shrinks a tree, so each entry has the
        // truncated product. A factor of 4.0 gives 24, and the table's largest factor, 5.0, still
        // fits the five size bits.
        const int32_t iFull = static_cast<int32_t>(krRing.m_afSize[k] * 6.2f);
        EXPECT_EQ(xRing.m_xForest.GetCell(1, 1)->GetTreeSize(k), iFull) << "entry " << k;
    }
}

TEST(ForestMgr, CountTreesAndDensity)
{
    CForestRig xRig(2, 2);
    CForestCell& rxCell = xRig.EmptyCell(1, 1);
    // Three entries that differ in one respect each: a standing tree with a size, a fallen one of
    // size 0 and a bush. The + 1 steps over byte 0.
    rxCell.m_aiBytes[1 + 3] = ForestEntry(2, 9);
    rxCell.m_aiBytes[1 + 5] = ForestEntry(3, 0);
    rxCell.m_aiBytes[1 + 20] = ForestEntry(2, 9);  // a bush: no query sees it
    const Vec2 vTree = xRig.TreePos(1, 1, 3);

    // Radius 0: squared distance below 0.1, about 0.32 units.
    EXPECT_EQ(xRig.m_xForest.CountTrees(vTree.x, vTree.y, 0.0f), 1);
    // 0.3 squared is 0.09 and still below 0.1, while 0.33 squared is about 0.109 and falls
    // outside. The two offsets bracket the limit.
    EXPECT_EQ(xRig.m_xForest.CountTrees(vTree.x + 0.3f, vTree.y, 0.0f), 1);
    EXPECT_EQ(xRig.m_xForest.CountTrees(vTree.x + 0.33f, vTree.y, 0.0f), 0);
    // From the centre of cell (1, 1) a radius of 40 covers the whole cell, whose corners are about
    // 22.6 away. The count is still 1, so the fallen tree and the bush are left out by their kind
    // and not by their distance.
    EXPECT_EQ(xRig.m_xForest.CountTrees(48.0f, 48.0f, 40.0f), 1);
    // One standing tree out of fifteen places; the bush at entry 20 adds nothing to either number.
    EXPECT_FLOAT_EQ(rxCell.GetDensity(), 1.0f / 15.0f);

    // The standing tree of size 0 counts nowhere but in its density.
    rxCell.m_aiBytes[1 + 3] = ForestEntry(2, 0);
    EXPECT_EQ(xRig.m_xForest.CountTrees(vTree.x, vTree.y, 0.0f), 0);
    EXPECT_FLOAT_EQ(rxCell.GetDensity(), 1.0f / 15.0f);
    // Outside the grid and without one.
    EXPECT_EQ(xRig.m_xForest.CountTrees(-500.0f, 1e30f, 10.0f), 0);
    // The grid's cells go with it, so rxCell is not to be used past this point.
    xRig.m_xForest.FreeGrid();
    EXPECT_EQ(xRig.m_xForest.CountTrees(48.0f, 48.0f, 40.0f), 0);
}

TEST(ForestMgr, BoxFindsFallenTreesOfNoSize)
{
    CForestRig xRig(2, 2);
    CForestCell& rxCell = xRig.EmptyCell(0, 1);
    rxCell.m_aiBytes[1 + 7] = ForestEntry(3, 0);
    const Vec2 vTree = xRig.TreePos(0, 1, 7);
    // A fallen tree of size 0 is invisible to the radius query and the density. The box query
    // below goes by the state and finds it nevertheless.
    EXPECT_EQ(xRig.m_xForest.CountTrees(vTree.x, vTree.y, 5.0f), 0);
    EXPECT_FLOAT_EQ(rxCell.GetDensity(), 0.0f);

    // A 4 x 1 rectangle turned by 45 degrees around a point beside the tree:
    // the tree lies inside along the long axis, outside the axis-aligned
    // square of the same half sizes.
    const float fDiag = 0.70710678f;
    COBox2D xRect;
    // The tree lies at (1.5, 1.5) from the centre. Projected on the U axis that is 1.5 * 0.7071 *
    // 2 = 2.12, within the half length of 2.5, and on the V axis it is 0. Measured along the world
    // axes, 1.5 would exceed the half width of 0.5.
    xRect.m_vCentre = Vec2(vTree.x - 1.5f, vTree.y - 1.5f);
    xRect.m_vAxisU = Vec2(fDiag, fDiag);
    xRect.m_vAxisV = Vec2(-fDiag, fDiag);
    xRect.m_fHalfU = 2.5f;
    xRect.m_fHalfV = 0.5f;
    EXPECT_TRUE(xRig.m_xForest.HasTreesInBox(xRect));
    // Turning V around mirrors the axes but covers the same area, so the answer may not depend on
    // their handedness.
    xRect.m_vAxisV = Vec2(fDiag, -fDiag);
    EXPECT_TRUE(xRig.m_xForest.HasTreesInBox(xRect));
    // Now the long side runs across the line to the tree: the projection on U is 0, but the one on
    // V is 2.12 and exceeds 0.5.
    xRect.m_vAxisU = Vec2(-fDiag, fDiag);
    xRect.m_vAxisV = Vec2(fDiag, fDiag);
    EXPECT_FALSE(xRig.m_xForest.HasTreesInBox(xRect));
    // States 0 and 1 are not in the way.
    rxCell.m_aiBytes[1 + 7] = ForestEntry(1, 20);
    // The axes that found the tree before are put back, so the state alone decides. The size of 20
    // does not help a tree in state 1.
    xRect.m_vAxisU = Vec2(fDiag, fDiag);
    xRect.m_vAxisV = Vec2(-fDiag, fDiag);
    EXPECT_FALSE(xRig.m_xForest.HasTreesInBox(xRect));
}

TEST(ForestMgr, FindNearestTreeByStateBit)
{
    CForestRig xRig(2, 2);
    CForestCell& rxCell = xRig.EmptyCell(1, 0);
    rxCell.m_aiBytes[1 + 2] = ForestEntry(1, 10);
    rxCell.m_aiBytes[1 + 9] = ForestEntry(2, 10);
    const Vec2 vNear = xRig.TreePos(1, 0, 2);
    const Vec2 vFar = xRig.TreePos(1, 0, 9);

    struct SCase
    {
        int32_t m_iBit;
        int32_t m_iFound;
        int32_t m_iEntry;
    };
    // Bit 0 accepts state 1, bit 1 state 2; bits 2 and 40 find nothing.
    const SCase kaxCases[] = {{0, 2, 2}, {1, 2, 9}, {2, 0, 0}, {40, 0, 0}, {-1, 0, 0}};
    // The query tests one bit of the state: 1 is binary 01 and 2 is binary 10. Asked at the near
    // tree, bit 1 has to pass over it and return entry 9. Bits 40 and -1 would be undefined as
    // shift counts of a 32-bit number, so they have to be turned away before a shift. The cell id
    // is row << 16 | column, which makes cell (1, 0) id 1.
    for (const SCase& krCase : kaxCases) {
        const SForestTreeHit xHit = xRig.m_xForest.FindNearestTree(vNear.x, vNear.y, 64.0f, krCase.m_iBit, 0, 31);
        EXPECT_EQ(xHit.m_iFound, krCase.m_iFound) << "bit " << krCase.m_iBit;
        EXPECT_EQ(xHit.m_iEntry, krCase.m_iEntry) << "bit " << krCase.m_iBit;
        EXPECT_EQ(xHit.m_iCellId, krCase.m_iFound != 0 ? 1 : 0) << "bit " << krCase.m_iBit;
    }
    // State 3 has both bits; the size window shuts out the near tree.
    rxCell.m_aiBytes[1 + 2] = ForestEntry(3, 10);
    // Asked right at entry 9, yet entry 2 wins: state 2 lacks bit 0 and state 3 has it. In the
    // next call both trees have size 10 and fall below the window of 11 to 31. In the last both
    // qualify, and the one at distance 0 is taken.
    EXPECT_EQ(xRig.m_xForest.FindNearestTree(vFar.x, vFar.y, 64.0f, 0, 0, 31).m_iEntry, 2);
    EXPECT_EQ(xRig.m_xForest.FindNearestTree(vNear.x, vNear.y, 64.0f, 1, 11, 31).m_iFound, 0);
    EXPECT_EQ(xRig.m_xForest.FindNearestTree(vNear.x, vNear.y, 64.0f, 1, 0, 31).m_iEntry, 2);
}

TEST(ForestMgr, FindNearestTreeTieGoesToTheFirstCellInRowOrder)
{
    // Two cells of one row with the same pattern: the same entry of each,
    // and the point halfway between them, exactly equal in float.
    CForestRig xRig(40, 3);
    const int32_t iRow = 2;
    int32_t iFirst = -1;
    int32_t iSecond = -1;
    Vec2 vPoint;
    const int32_t k = 4;
    // Looks for a usable pair instead of naming one, so the test does not depend on which patterns
    // the row happens to get. b starts past a, hence iFirst is the lower column; both loops stop
    // at the first pair found.
    for (int32_t a = 0; a < 40 && iFirst < 0; ++a) {
        for (int32_t b = a + 1; b < 40 && iFirst < 0; ++b) {
            // GetPattern returns a reference, and equal addresses mean the same pattern, so entry
            // k has the same offset in both cells.
            if (&xRig.m_xForest.GetPattern(a, iRow) != &xRig.m_xForest.GetPattern(b, iRow)) {
                continue;
            }
            const Vec2 vA = xRig.TreePos(a, iRow, k);
            const Vec2 vB = xRig.TreePos(b, iRow, k);
            const float fMid = (vA.x + vB.x) * 0.5f;
            // Rounding can put the midpoint slightly nearer to one tree. The pair is taken if the
            // two distances come out exactly equal, since otherwise there would be no tie to
            // decide.
            if (fMid - vA.x == vB.x - fMid) {
                iFirst = a;
                iSecond = b;
                vPoint = Vec2(fMid, vA.y);
            }
        }
    }
    ASSERT_GE(iFirst, 0) << "no two cells of one pattern in the row";
    xRig.EmptyCell(iFirst, iRow).m_aiBytes[1 + k] = ForestEntry(2, 5);
    xRig.EmptyCell(iSecond, iRow).m_aiBytes[1 + k] = ForestEntry(2, 5);
    // The row is 40 * 32 = 1280 units long, so a radius of 1300 reaches both trees wherever the
    // pair was found. No other cell has been added that could supply a nearer one.
    const SForestTreeHit xHit = xRig.m_xForest.FindNearestTree(vPoint.x, vPoint.y, 1300.0f, 1, 0, 31);
    EXPECT_EQ(xHit.m_iFound, 2);
    EXPECT_EQ(xHit.m_iCellId, (iRow << 16) | iFirst);
    EXPECT_EQ(xHit.m_iEntry, k);
}

TEST(ForestMgr, PatternsComeFromTheGeneratedTable)
{
    // Patterns follow one another at a stride of 156 words and begin with their entry count, so
    // word 0 is the count of pattern 0. The next check needs it, because the lookup for cell (0,
    // 0) ends at that number.
    ASSERT_EQ(kaiForestPatternWords[0], 31u);
    CForestMgr xForest;
    // Word 0 is the count 31, so cell (0, 0) uses pattern 31.
    EXPECT_EQ(std::memcmp(&xForest.GetPattern(0, 0), kaiForestPatternWords + 31 * 156, sizeof(SForestPattern)), 0);
    // Any coordinates pick a pattern of the table, negative ones too.
    for (const auto& krCell : {std::pair{-1, -1}, {-2048, 7}, {INT32_MIN, INT32_MAX}, {4095, -4096}}) {
        const SForestPattern& krPattern = xForest.GetPattern(krCell.first, krCell.second);
        EXPECT_EQ(krPattern.m_iCount, 31);
    }
    // The generator kept every pattern within its ranges; pattern 0 opens
    // with the fixed values.
    for (int32_t p = 0; p < CForestMgr::kiPatterns; ++p) {
        SForestPattern xPattern;
        // The table is an array of words, so a record is copied into a real SForestPattern instead
        // of casting the pointer.
        std::memcpy(&xPattern, kaiForestPatternWords + 156 * p, sizeof(xPattern));
        EXPECT_EQ(xPattern.m_iCount, 31);
        for (int32_t k = 0; k < SForestPattern::kiEntries; ++k) {
            // Both offsets stay inside 0 to 32, so a tree stands within its own cell. The edge
            // codes end at 4, the last one FillEntry has a rule for.
            EXPECT_TRUE(xPattern.m_afX[k] >= 0.62f && xPattern.m_afX[k] <= 31.32f) << p << "/" << k;
            EXPECT_TRUE(xPattern.m_afY[k] >= 0.66f && xPattern.m_afY[k] <= 31.31f) << p << "/" << k;
            EXPECT_TRUE(xPattern.m_afSize[k] >= 2.0f && xPattern.m_afSize[k] <= 5.0f) << p << "/" << k;
            EXPECT_TRUE(xPattern.m_aiEdge[k] >= 0 && xPattern.m_aiEdge[k] <= 4) << p << "/" << k;
        }
    }
    SForestPattern xFirst;
    std::memcpy(&xFirst, kaiForestPatternWords, sizeof(xFirst));
    EXPECT_FLOAT_EQ(xFirst.m_afX[2], 15.36f);
    EXPECT_FLOAT_EQ(xFirst.m_afY[0], 18.77f);
    EXPECT_FLOAT_EQ(xFirst.m_afSize[1], 4.14f);
    EXPECT_EQ(xFirst.m_aiEdge[8], 3);
}

TEST(ForestMgr, CellsAnnounceThemselvesInsideTheGrid)
{
    CForestRig xRig(3, 2);
    ASSERT_TRUE(xRig.m_xForest.AddCell(2, 1));
    ASSERT_EQ(xRig.m_xEvents.m_vxRects.size(), 1u);
    // The right and bottom edges are exclusive: the single cell (2, 1) is announced as 2, 1 to 3,
    // 2.
    EXPECT_EQ(xRig.m_xEvents.m_vxRects[0], YRct(2, 1, 3, 2));

    // An existing cell stays as it is; an empty one is not removed.
    CForestCell* pxCell = xRig.m_xForest.GetCell(2, 1);
    // Marks the cell, so that a second AddCell which filled it again would show. The pointer
    // comparison below covers a cell that was made anew.
    pxCell->m_aiBytes[5] = 0xFF;
    EXPECT_FALSE(xRig.m_xForest.AddCell(2, 1));
    EXPECT_EQ(xRig.m_xForest.GetCell(2, 1), pxCell);
    EXPECT_EQ(pxCell->m_aiBytes[5], 0xFF);
    EXPECT_FALSE(xRig.m_xForest.RemoveCell(0, 0));
    EXPECT_EQ(xRig.m_xEvents.m_vxRects.size(), 1u);

    // Nothing is sent or made outside.
    for (const auto& krCell : {std::pair{3, 0}, {0, 2}, {-1, 0}, {0, -1}}) {
        // Column 3 and row 2 are the first ones past a 3 x 2 grid, and the other two pairs lie
        // just before it. The count after the loop shows that none of these calls sent an event.
        xRig.m_xForest.NotifyCellChanged(krCell.first, krCell.second);
        EXPECT_FALSE(xRig.m_xForest.AddCell(krCell.first, krCell.second));
        EXPECT_EQ(xRig.m_xForest.GetCell(krCell.first, krCell.second), nullptr);
    }
    EXPECT_EQ(xRig.m_xEvents.m_vxRects.size(), 1u);

    EXPECT_TRUE(xRig.m_xForest.RemoveCell(2, 1));
    ASSERT_EQ(xRig.m_xEvents.m_vxRects.size(), 2u);
    EXPECT_EQ(xRig.m_xEvents.m_vxRects[1], YRct(2, 1, 3, 2));
    EXPECT_FALSE(xRig.m_xForest.HasCell(2, 1));
}

TEST(ForestMgr, GridFollowsTheTerrainsSize)
{
    CForestRig xRig(2, 2);
    EXPECT_EQ(xRig.m_xForest.GetWidth(), 2);
    EXPECT_EQ(xRig.m_xForest.GetHeight(), 2);
    ASSERT_TRUE(xRig.m_xForest.AddCell(1, 1));

    // An edit of the same size keeps the cells.
    CUpdateContext xCtx;
    // The rectangle is in terrain units, not blocks, and covers block (0, 0). The change is passed
    // on when the terrain ends its frame, so both steps are needed before the forest is asked.
    xRig.m_xTerrain.GetDirtyRects().AddRect(0, 0, 32, 32);
    xRig.m_xTerrain.OnEndFrame(xCtx);
    EXPECT_TRUE(xRig.m_xForest.HasCell(1, 1));

    // The terrain grew by one block column: the grid is made anew, empty.
    xRig.m_xTerrain.InitMap(96, 64, 20.0f);
    xRig.m_xTerrain.GetDirtyRects().AddRect(0, 0, 96, 64);
    xRig.m_xTerrain.OnEndFrame(xCtx);
    EXPECT_EQ(xRig.m_xForest.GetWidth(), 3);
    EXPECT_EQ(xRig.m_xForest.GetHeight(), 2);
    EXPECT_FALSE(xRig.m_xForest.HasCell(1, 1));
}

TEST(ForestMgr, ResizeRefusesSizesNoTerrainHas)
{
    tltest::CLogCapture xLog;
    CForestRig xRig(2, 2);
    ASSERT_TRUE(xRig.m_xForest.AddCell(0, 0));
    // 128 is the largest side allowed, so 129 is refused in either direction. The INT32_MAX pair
    // needs the sides checked before they are multiplied, as their product overflows. A refusal
    // leaves the old grid and its cells as they were.
    for (const auto& krSize : {std::pair{-1, 2}, {2, -3}, {129, 1}, {1, 129}, {INT32_MAX, INT32_MAX}}) {
        EXPECT_FALSE(xRig.m_xForest.Resize(krSize.first, krSize.second));
        EXPECT_EQ(xRig.m_xForest.GetWidth(), 2);
        EXPECT_TRUE(xRig.m_xForest.HasCell(0, 0));
    }
    EXPECT_TRUE(tltest::CLogCapture::Has("Resize: 129 x 1 cells refused"));

    // An accepted size starts with an empty grid, and (127, 127) is its last cell.
    EXPECT_TRUE(xRig.m_xForest.Resize(128, 128));
    EXPECT_FALSE(xRig.m_xForest.HasCell(0, 0));
    EXPECT_TRUE(xRig.m_xForest.AddCell(127, 127));
    xRig.m_xForest.FreeGrid();
    // No grid is reported as width -1, not 0. GetCell and AddCell then refuse even (0, 0).
    EXPECT_EQ(xRig.m_xForest.GetWidth(), -1);
    EXPECT_EQ(xRig.m_xForest.GetCell(0, 0), nullptr);
    EXPECT_FALSE(xRig.m_xForest.AddCell(0, 0));
}

TEST(ForestMgr, StartsWithoutTheTerrain)
{
    g_vsForestStartup.clear();
    // The hook is shared by the process, so the former one is kept and put back once startup is
    // over, before the recorded text is checked.
    const CModuleMgr::StartupErrorHook pfBefore = CModuleMgr::SetStartupErrorHook(&ForestRecordStartup);
    CModuleMgr xMgr;
    CForestMgr xForest;
    ASSERT_TRUE(xMgr.AddModule(&xForest, true));
    xForest.OnInit(nullptr);
    xForest.OnPostInit(nullptr);
    CModuleMgr::SetStartupErrorHook(pfBefore);
    // The missing terrain is reported exactly once over OnInit and OnPostInit, and the module
    // starts all the same. It just has no grid, so HasCell answers false.
    ASSERT_EQ(g_vsForestStartup.size(), 1u);
    EXPECT_EQ(g_vsForestStartup[0], "Vesk::CForestMgr needs Vesk::CTerrain");
    EXPECT_EQ(xForest.GetState(), CModule::kiStarted);
    EXPECT_EQ(xForest.GetKind(), MK_WorldData);
    EXPECT_EQ(xForest.GetID(), CEvtClass::MakeChannelTag("FRSTMNGR"));
    EXPECT_FALSE(xForest.HasCell(0, 0));
    xForest.OnDone();
}
