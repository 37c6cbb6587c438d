/*
 * Runs the object placement checker against fake terrain, forest, class tables and world objects,
 * then tests the engine forest adapter on a small forest. The fixture gives the three fakes to a
 * CTestChecker, whose overrides supply the objects and the blocking grid. A test changes a fake,
 * calls Invalidate so that cached cells are computed again, and compares the answer. The fakes
 * also record what they were asked, which tells a cached answer from a computed one. Changes of
 * the slope limit or the cell class mask are expected to work without Invalidate.
 */
#include "ModelTestSupport.h"
#include "veskGfx/veskForestMgr.h"
#include "zem/zemObjPlaceChecker.h"
#include "zem/zemPlaceForest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

using namespace ZEM;
using modeltest::CLogCapture;

namespace {

// Compares without tolerance, which works because the expected positions are whole numbers that a
// float holds exactly. A NaN component makes the result false.
bool SamePlaceVec(const Vec3& p_krA, const Vec3& p_krB)
{
    return p_krA.x == p_krB.x && p_krA.y == p_krB.y && p_krA.z == p_krB.z;
}

// Without m_fnHeight the ground is flat at 20, and without m_fnClass each cell is class 0, so a
// test sets only what has to differ.
class CFakeTerrain : public IPlaceTerrain
{
public:
    float GetHeight(float p_fX, float p_fY) const override
    {
        m_vxSamples.emplace_back(p_fX, p_fY);
        return m_fnHeight ? m_fnHeight(p_fX, p_fY) : 20.0f;
    }
    int32_t GetCellClass(int32_t p_iCX, int32_t p_iCY) const override
    {
        return m_fnClass ? m_fnClass(p_iCX, p_iCY) : 0;
    }
    bool FindCoast(const Vec3& p_krvPoint, Vec3& po_rvStart, Vec3& po_rvDir, float& po_rfT) const override
    {
        if (!m_bCoast) {
            return false;
        }
        // The coast runs along y = m_fCoastY from x = -1000 eastwards.
        po_rvStart = Vec3(-1000.0f, m_fCoastY, 0.0f);
        po_rvDir = m_vCoastDir;
        // Start plus t times direction lands on the asked x: for x = 42, t = 1042 / 4000 = 0.2605
        // and -1000 + 0.2605 * 4000 = 42. A direction without an x part gives 0 instead of a
        // division by zero.
        po_rfT = m_vCoastDir.x != 0.0f ? (p_krvPoint.x + 1000.0f) / m_vCoastDir.x : 0.0f;
        return true;
    }

    std::function<float(float, float)> m_fnHeight;
    std::function<int32_t(int32_t, int32_t)> m_fnClass;
    bool m_bCoast = false;
    float m_fCoastY = 0.0f;
    Vec3 m_vCoastDir = Vec3(4000.0f, 0.0f, 0.0f);
    mutable std::vector<Vec2> m_vxSamples;
};

class CFakeForest : public IPlaceForest
{
public:
    // Compares along world x and y, borders included, and does not use the footprint's axes, so
    // trees belong only in tests with an unrotated footprint.
    bool HasTreeIn(const CPlaceFootprint& p_krPrint) const override
    {
        m_vxAsked.push_back(p_krPrint.m_vCentre);
        for (const Vec2& krvTree : m_vxTrees) {
            if (std::fabs(krvTree.x - p_krPrint.m_vCentre.x) <= p_krPrint.m_fHalfU &&
                std::fabs(krvTree.y - p_krPrint.m_vCentre.y) <= p_krPrint.m_fHalfV) {
                return true;
            }
        }
        return false;
    }
    std::vector<Vec2> m_vxTrees;
    mutable std::vector<Vec2> m_vxAsked;
};

class CFakeTables : public IPlaceTables
{
public:
    CFakeTables()
    {
        // The second vector is the size, not the far corner: a hut at (42, 42) covers 40 to 44 on
        // both axes.
        m_xHut.m_xBounds = Vesk::CAABox(Vec3(-2, -2, 0), Vec3(4, 4, 10));
        m_xHarbour = m_xHut;
        m_xHarbour.m_vxLinks = {{"Bl_1", Vec3(0, 0, 0)}, {"RE_1", Vec3(0, 0, 0)}};
        m_xBoat = m_xHut;
        m_xBoat.m_vxLinks = {{"Bl_1", Vec3(0, 0, 0)}};
    }
    bool FindClassGfx(const YStr& p_krsClass, YStr& po_rsGfx) const override
    {
        const auto xAt = m_xClasses.find(p_krsClass.c_str());
        if (xAt == m_xClasses.end()) {
            return false;
        }
        po_rsGfx = xAt->second.c_str();
        return true;
    }
    const CPlaceDesc* FindGfxDesc(const YStr& p_krsGfx) const override
    {
        if (p_krsGfx == "hut_gfx") {
            return &m_xHut;
        }
        if (p_krsGfx == "harbour_gfx") {
            return &m_xHarbour;
        }
        return p_krsGfx == "boat_gfx" ? &m_xBoat : nullptr;
    }

    // "ghost" names a graphic that FindGfxDesc does not know, which separates a missing
    // description from a missing class.
    std::map<std::string, std::string> m_xClasses = {
        {"hut", "hut_gfx"}, {"harbour", "harbour_gfx"}, {"boat", "boat_gfx"}, {"ghost", "nothing"}};
    CPlaceDesc m_xHut;
    CPlaceDesc m_xHarbour;
    CPlaceDesc m_xBoat;
};

class CTestChecker : public CObjPlaceChecker
{
public:
    void GetObjectsInBox(const Vesk::CAABox& p_krBox, std::vector<CPlaceObj>& po_rxObjects) override
    {
        // Together with the forest's m_vxAsked this shows whether the checker went back to the
        // world or answered from its cache.
        ++m_iObjectQueries;
        for (const CPlaceObj& krObj : m_vxObjects) {
            if (p_krBox.Contains2D(krObj.m_vPos)) {
                po_rxObjects.push_back(krObj);
            }
        }
    }
    bool HasObjectInBox(const Vesk::CAABox& p_krBox, bool /*p_bStopAtFirst*/) override
    {
        for (const CPlaceObj& krObj : m_vxObjects) {
            if (p_krBox.Contains2D(krObj.m_vPos)) {
                return true;
            }
        }
        return false;
    }
    // The grid points into m_viGrid, so the vector must keep its size while a grid is in use.
    CPlaceBitGrid GetBlockingGrid() override { return CPlaceBitGrid{m_viGrid.data(), m_iGridSide, m_iGridSide}; }
    void Block(int32_t p_iX, int32_t p_iY)
    {
        // One bit per cell, row by row, lowest bit first: (21, 21) is bit 21 * 512 + 21 = 10773,
        // which is bit 5 of byte 1346. Both coordinates must lie in 0 to 511.
        const int32_t iBit = p_iY * m_iGridSide + p_iX;
        m_viGrid[static_cast<size_t>(iBit >> 3)] |= static_cast<uint8_t>(1u << (iBit & 7));
    }

    std::vector<CPlaceObj> m_vxObjects;
    int32_t m_iObjectQueries = 0;
    int32_t m_iGridSide = 512;
    std::vector<uint8_t> m_viGrid = std::vector<uint8_t>(512 * 512 / 8, 0);
};

class PlaceChecks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_xChecker.Init(&m_xTerrain, &m_xForest, &m_xTables);
        // Size 11 gives a window of 11 x 11 = 121 cells, five on each side of the middle one.
        m_xChecker.SetGridSize(11);
    }
    bool CheckHut(float p_fX, float p_fY) { return m_xChecker.Check("hut", Vec3(p_fX, p_fY, 0), Vec3()); }

    // The fakes are declared before m_xChecker, so they are destroyed after it and the pointers it
    // got in SetUp stay valid.
    CFakeTerrain m_xTerrain;
    CFakeForest m_xForest;
    CFakeTables m_xTables;
    CTestChecker m_xChecker;
};

// An even size goes up to the next odd one, so 10 becomes 11, and the result is held within 1 to
// 255. A cell is 4 units wide, so size 11 has the extent 44.
TEST(PlaceGrid, SizesAreOddAndClamped)
{
    const std::vector<std::pair<int32_t, int32_t>> kvxCases = {
        {10, 11}, {11, 11}, {1, 1}, {2, 3}, {0, 1}, {-7, 1}, {254, 255}, {255, 255}, {256, 255}, {1 << 30, 255}};
    for (const auto& krCase : kvxCases) {
        CTestChecker xChecker;
        xChecker.SetGridSize(krCase.first);
        EXPECT_EQ(xChecker.GetGridSize(), krCase.second) << krCase.first;
        EXPECT_EQ(xChecker.GetExtent(), 4.0f * static_cast<float>(krCase.second)) << krCase.first;
    }
}

TEST_F(PlaceChecks, TheCacheComputesOnlyNewCells)
{
    EXPECT_TRUE(CheckHut(41, 41));
    EXPECT_EQ(m_xForest.m_vxAsked.size(), 121u);
    // The whole window costs one object query, while the forest is asked once per cell.
    EXPECT_EQ(m_xChecker.m_iObjectQueries, 1);

    const size_t iSamples = m_xTerrain.m_vxSamples.size();
    m_xForest.m_vxAsked.clear();
    EXPECT_TRUE(CheckHut(43.9f, 40.1f));  // same cell (10, 10)
    EXPECT_TRUE(m_xForest.m_vxAsked.empty());
    EXPECT_EQ(m_xTerrain.m_vxSamples.size(), iSamples);
    EXPECT_EQ(m_xChecker.m_iObjectQueries, 1);

    // One cell east: only the new eastern column, map cell 11 + 5 = 16.
    EXPECT_TRUE(CheckHut(45, 41));
    ASSERT_EQ(m_xForest.m_vxAsked.size(), 11u);
    for (const Vec2& krvAsked : m_xForest.m_vxAsked) {
        // Cell 16 spans x 64 to 68 and has its centre at 16 * 4 + 2 = 66.
        EXPECT_EQ(krvAsked.x, 66.0f);
    }
    for (size_t i = iSamples; i < m_xTerrain.m_vxSamples.size(); ++i) {
        EXPECT_GE(m_xTerrain.m_vxSamples[i].x, 64.0f);
        EXPECT_LE(m_xTerrain.m_vxSamples[i].x, 68.0f);
    }

    // Another rotation or class computes everything again.
    m_xForest.m_vxAsked.clear();
    EXPECT_TRUE(m_xChecker.Check("hut", Vec3(45, 41, 0), Vec3(0, 0, 1)));
    EXPECT_EQ(m_xForest.m_vxAsked.size(), 121u);
}

// Cached answers along a walk equal answers computed from scratch.
TEST_F(PlaceChecks, TheRingGivesTheSameAnswersAsAFreshWindow)
{
    // Gives each cell a height of 10, too low to build on, or 20, depending on its indices, so a
    // cell kept in the wrong ring slot can change an answer. Multiples of 5 leave remainder 0
    // below zero too.
    m_xTerrain.m_fnHeight = [](float p_fX, float p_fY) {
        return (static_cast<int32_t>(std::floor(p_fX / 4.0f)) * 7 + static_cast<int32_t>(std::floor(p_fY / 4.0f)) * 3) %
                           5 ==
                       0
                   ? 10.0f
                   : 20.0f;
    };
    CTestChecker xFresh;
    xFresh.Init(&m_xTerrain, &m_xForest, &m_xTables);
    xFresh.SetGridSize(11);
    // Steps are in cells. In a window 11 wide, a step of 9 keeps two columns, 10 keeps one and 30
    // keeps none. The walk also enters negative cells.
    const int32_t aiSteps[][2] = {{0, 0},  {1, 0},   {-1, 0}, {-1, -1}, {0, 3},  {-4, 2}, {9, 0}, {-9, -9},
                                  {10, 0}, {-30, 5}, {2, 2},  {-1, 1},  {5, -5}, {0, -1}, {1, 1}};
    float fX = 10.0f;
    float fY = 10.0f;
    for (const auto& kaiStep : aiSteps) {
        fX += 4.0f * static_cast<float>(kaiStep[0]);
        fY += 4.0f * static_cast<float>(kaiStep[1]);
        // Only the reference checker is reset; m_xChecker has to answer from what it kept.
        xFresh.Invalidate();
        EXPECT_EQ(CheckHut(fX, fY), xFresh.Check("hut", Vec3(fX, fY, 0), Vec3())) << fX << " " << fY;
    }
}

TEST_F(PlaceChecks, TerrainHeightAndSlope)
{
    struct CCase
    {
        const char* m_pkName;
        float m_fLow;
        float m_fHigh;
        bool m_bPlaced;
    };
    // Both limits are inclusive: 15.5 and a spread of 12 pass, 15.49 and 12.5 fail. A single low
    // sample is enough to refuse.
    const std::vector<CCase> kvxCases = {
        {"flat at 15.5", 15.5f, 15.5f, true}, {"one sample below 15.5", 15.49f, 20.0f, false},
        {"spread 11.5", 20.0f, 31.5f, true},  {"spread exactly 12", 20.0f, 32.0f, true},
        {"spread 12.5", 20.0f, 32.5f, false},
    };
    for (const CCase& krCase : kvxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        // The hut's base at cell (10, 10) spans x 40..44; its east edge differs.
        m_xTerrain.m_fnHeight = [&](float p_fX, float) { return p_fX >= 43.9f ? krCase.m_fHigh : krCase.m_fLow; };
        // The cache cannot notice a new height function, so without this call the answer of the
        // previous case would be returned.
        m_xChecker.Invalidate();
        EXPECT_EQ(CheckHut(42, 42), krCase.m_bPlaced);
    }
    // A new slope takes effect at once.
    m_xTerrain.m_fnHeight = [](float p_fX, float) { return p_fX >= 43.9f ? 30.0f : 20.0f; };
    m_xChecker.Invalidate();
    EXPECT_TRUE(CheckHut(42, 42));
    m_xChecker.SetMaxSlope(0.2f);
    EXPECT_FALSE(CheckHut(42, 42));
}

TEST_F(PlaceChecks, TreesGridAndObjectsBlock)
{
    EXPECT_TRUE(CheckHut(42, 42));
    // The grid counts only with a forbidden class, and a mask change is seen
    // at once.
    m_xChecker.Block(21, 21);
    EXPECT_TRUE(CheckHut(42, 42));
    // Bit n of the mask forbids class n. The blocked grid bit carries no class of its own, so it
    // refuses the hut under 0x4 and under 0x80 alike.
    m_xChecker.SetForbiddenMask(0x4);
    EXPECT_FALSE(CheckHut(42, 42));
    m_xChecker.ClearCellClasses();
    EXPECT_TRUE(CheckHut(42, 42));
    m_xChecker.SetCellClass(9, true);  // clamped to class 7
    EXPECT_EQ(m_xChecker.GetForbiddenMask(), 0x80u);
    EXPECT_FALSE(CheckHut(42, 42));
    m_xChecker.SetOnlyCellClass(-3);
    EXPECT_EQ(m_xChecker.GetForbiddenMask(), 0x1u);
    // Bit (21, 21) stays blocked, so the mask must be empty for the object and tree cases below to
    // decide by themselves.
    m_xChecker.ClearCellClasses();

    CPlaceObj xOther;
    xOther.m_vPos = Vec3(49, 42, 0);
    xOther.m_pkDesc = &m_xTables.m_xHut;
    xOther.m_iVisibleMask = 0;
    m_xChecker.m_vxObjects = {xOther};
    m_xChecker.Invalidate();
    EXPECT_TRUE(CheckHut(42, 42));
    m_xChecker.m_vxObjects[0].m_iVisibleMask = 1;
    m_xChecker.Invalidate();
    EXPECT_FALSE(CheckHut(42, 42));
    m_xChecker.m_vxObjects[0].m_vPos = Vec3(50, 42, 0);  // 0.2 apart
    m_xChecker.Invalidate();
    EXPECT_TRUE(CheckHut(42, 42));

    // The tree at x 45 is outside the hut's base of 40 to 44 and still blocks it. The object left
    // at x 50 did not, so the refusal comes from the tree.
    m_xForest.m_vxTrees = {Vec2(45, 43)};
    m_xChecker.Invalidate();
    EXPECT_FALSE(CheckHut(42, 42));
}

TEST_F(PlaceChecks, UnknownClassesAndGraphics)
{
    CLogCapture xLog;
    EXPECT_FALSE(m_xChecker.Check("nobody", Vec3(), Vec3()));
    EXPECT_FALSE(m_xChecker.Check("ghost", Vec3(), Vec3()));
    Vec3 vPos;
    Quat xRot;
    EXPECT_FALSE(m_xChecker.CheckGetCoastal("boat", Vec3(1, 1, 0), vPos, xRot));
    EXPECT_EQ(xLog.Count("class 'nobody' not found"), 1);
    EXPECT_EQ(xLog.Count("gfx 'nothing' for class 'ghost' not found"), 1);
    EXPECT_EQ(xLog.Count("coastal check, but gfx don't have needed links ==> needs Bl_1 and RE_1"), 1);
    // A failed look-up leaves the cache as it was.
    EXPECT_TRUE(CheckHut(42, 42));
    m_xForest.m_vxAsked.clear();
    // This position lies in the next cell. Had the failed call moved the window, the hut check
    // after it would have to ask the forest again.
    EXPECT_FALSE(m_xChecker.Check("nobody", Vec3(46, 42, 0), Vec3()));
    EXPECT_TRUE(CheckHut(42, 42));
    EXPECT_TRUE(m_xForest.m_vxAsked.empty());
}

TEST_F(PlaceChecks, OddInputsAnswerSafely)
{
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    const float fInf = std::numeric_limits<float>::infinity();
    // 3e10 is finite, but 3e10 / 4 = 7.5e9 does not fit a 32-bit cell index, so it is refused like
    // the others.
    for (const Vec3& krvPos : {Vec3(fNaN, 0, 0), Vec3(0, fInf, 0), Vec3(-fInf, 0, 0), Vec3(3e10f, 0, 0)}) {
        EXPECT_FALSE(m_xChecker.Check("hut", krvPos, Vec3()));
    }
    // Far west: ring offsets wrap without going negative.
    for (int32_t i = 0; i < 40; ++i) {
        // Forty steps of one cell, from cell -25 to -64, go round a ring of 11 more than three
        // times.
        EXPECT_TRUE(CheckHut(-4.0f * static_cast<float>(i) - 100.0f, -50.0f));
    }
    // A smallest step of zero or less, or an infinite first step, yields size 0. Otherwise the
    // step halves as the search goes on: 4 + 2 = 6, then 6 + 1 = 7.
    EXPECT_EQ(m_xChecker.FindFreeSize(Vec3(42, 42, 0), 8, 0.0f, 4, 2), 0.0f);
    EXPECT_EQ(m_xChecker.FindFreeSize(Vec3(42, 42, 0), 8, -1.0f, 4, 2), 0.0f);
    EXPECT_EQ(m_xChecker.FindFreeSize(Vec3(42, 42, 0), 8, 0.5f, 4, fInf), 0.0f);
    // 4, 6 and 7 fit; 7.5 would take a step below the smallest.
    EXPECT_EQ(m_xChecker.FindFreeSize(Vec3(42, 42, 0), 8, 0.5f, 4, 2), 7.0f);
    EXPECT_EQ(m_xChecker.FindFreeSize(Vec3(42, 42, 0), 8, 0.5f, 8, 2), 8.0f);
    m_xChecker.m_vxObjects.push_back(CPlaceObj{Vec3(47, 42, 0), Quat(), 1, 1, nullptr, YStr()});
    EXPECT_EQ(m_xChecker.FindFreeSize(Vec3(42, 42, 0), 8, 0.5f, 4, 2), 4.0f);
}

TEST(PlaceSnap, SnapsByAQuarterOrThreeQuarters)
{
    // By default a coordinate goes up from three quarters of a cell: 6.9 / 8 = 0.86 gives 8, 5 / 8
    // = 0.625 gives 0. With the flag a quarter is enough, so 5 gives 8 as well. The height is
    // kept.
    EXPECT_TRUE(SamePlaceVec(CObjPlaceChecker::SnapToGrid(Vec3(6.9f, 5.0f, 3.0f), 8.0f), Vec3(8, 0, 3)));
    EXPECT_TRUE(SamePlaceVec(CObjPlaceChecker::SnapToGrid(Vec3(6.9f, 5.0f, 3.0f), 8.0f, true), Vec3(8, 8, 3)));
}

TEST_F(PlaceChecks, CoastalBuildingsSnapToTheShore)
{
    m_xTerrain.m_bCoast = true;
    m_xTerrain.m_fCoastY = 30.0f;
    // Land north of the coast line, water south of it.
    m_xTerrain.m_fnHeight = [](float, float p_fY) { return p_fY >= 30.0f ? 20.0f : 10.0f; };
    m_xTables.m_xHarbour.m_vxLinks = {{"Bl_1", Vec3(0, 3, 0)}, {"RE_1", Vec3(0, -3, 0)}};
    Vec3 vPos;
    Quat xRot;
    const bool bPlaced = m_xChecker.CheckGetCoastal("harbour", Vec3(42, 35, 0), vPos, xRot);
    EXPECT_TRUE(SamePlaceVec(vPos, Vec3(42, 30, 0)));
    Vec3 vLand(0, 3, 0);
    // Turns the Bl_1 offset by the returned rotation to see on which side of the shore it ended:
    // with y at or above 0 it is over the ground of height 20, otherwise over 10.
    xRot.VecRotateU(vLand);
    // Whichever way the turn goes, the answer follows the links.
    EXPECT_EQ(bPlaced, vLand.y >= 0.0f);

    // A coast that is not a number places nothing, even with the cell
    // classes in force.
    const std::vector<std::pair<YStr, Vec3>> kvxLinks = m_xTables.m_xHarbour.m_vxLinks;
    m_xTables.m_xHarbour.m_vxLinks = {{"Bl_1", Vec3(-1000, -1000, -1000)}, {"RE_1", Vec3(-1000, -1000, -1000)}};
    m_xTerrain.m_fCoastY = std::numeric_limits<float>::quiet_NaN();
    m_xChecker.SetForbiddenMask(0x2);  // the fake's cells are all class 0
    EXPECT_FALSE(m_xChecker.CheckGetCoastal("harbour", Vec3(42, 35, 0), vPos, xRot));
    // A refused coast hands back the asked position, not a NaN.
    EXPECT_TRUE(SamePlaceVec(vPos, Vec3(42, 35, 0)));
    m_xTerrain.m_fCoastY = 30.0f;
    m_xChecker.Invalidate();
    EXPECT_TRUE(m_xChecker.CheckGetCoastal("harbour", Vec3(42, 35, 0), vPos, xRot));  // links not tested
    m_xChecker.SetForbiddenMask(0x1);
    EXPECT_FALSE(m_xChecker.CheckGetCoastal("harbour", Vec3(42, 35, 0), vPos, xRot));
    m_xChecker.ClearCellClasses();
    m_xTables.m_xHarbour.m_vxLinks = kvxLinks;

    // A coast of no length is no coast: refused, the position stays.
    m_xTerrain.m_vCoastDir = Vec3(0, 0, 5);
    m_xChecker.Invalidate();
    // The direction has only a height part, so its length on the ground is zero.
    EXPECT_FALSE(m_xChecker.CheckGetCoastal("harbour", Vec3(42, 35, 0), vPos, xRot));
    EXPECT_TRUE(SamePlaceVec(vPos, Vec3(42, 35, 0)));
}

}  // namespace

// The placement checker asks the engine's forest data through CPlaceForest.
TEST(PlaceForest, AnswersFromTheForestData)
{
    Vesk::CForestMgr xForest;
    ASSERT_TRUE(xForest.Resize(2, 2));
    ASSERT_TRUE(xForest.AddCell(1, 0));
    Vesk::CForestCell* pxCell = xForest.GetCell(1, 0);
    // With the other entries cleared, the one set next is the only tree, which makes the counts of
    // 1 below exact.
    std::memset(pxCell->m_aiBytes, 0, sizeof(pxCell->m_aiBytes));
    pxCell->m_aiBytes[1] = 0x40 | 12;  // entry 0 standing, size 12
    const Vesk::SForestPattern& krPattern = xForest.GetPattern(1, 0);
    const Vec2 vTree(32.0f + krPattern.m_afX[0], krPattern.m_afY[0]);

    CPlaceFootprint xPrint;
    xPrint.m_vCentre = vTree;
    xPrint.m_vAxisU = Vec2(1.0f, 0.0f);
    xPrint.m_vAxisV = Vec2(0.0f, 1.0f);
    xPrint.m_fHalfU = 1.0f;
    xPrint.m_fHalfV = 1.0f;
    CPlaceForest xPlace;
    // Until SetForest is called the adapter finds no trees.
    EXPECT_FALSE(xPlace.HasTreeIn(xPrint));
    EXPECT_EQ(xPlace.CountTrees(vTree.x, vTree.y, 2.0f), 0);

    xPlace.SetForest(&xForest);
    EXPECT_TRUE(xPlace.HasTreeIn(xPrint));
    EXPECT_EQ(xPlace.CountTrees(vTree.x, vTree.y, 2.0f), 1);
    xPrint.m_vCentre = Vec2(vTree.x + 2.5f, vTree.y);
    EXPECT_FALSE(xPlace.HasTreeIn(xPrint));
    EXPECT_EQ(xPlace.CountTrees(vTree.x + 2.5f, vTree.y, 2.0f), 1);  // 2 r^2 reaches 2.8 units
    // The distance squared is 2.5 * 2.5 = 6.25: radius 2 reaches 2 * 4 = 8, radius 1 only 2.
    EXPECT_EQ(xPlace.CountTrees(vTree.x + 2.5f, vTree.y, 1.0f), 0);
}
