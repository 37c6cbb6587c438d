// The client placement checker: the lock, the cached answer, the obstacle
// queries over the object grid and the grid of free cells.
#include "ClnOverlayTestSupport.h"
#include "clnObjects/clnObjPlaceCheckerCln.h"
#include "testing/tlLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

using ovltest::OverlayBench;

namespace {

// Ground without any features: high enough for Check to accept a place on it, one cell class
// everywhere and no coast. What remains to refuse a place is the lock and the obstacles.
class PlaceFlat : public ZEM::IPlaceTerrain
{
public:
    float GetHeight(float, float) const override { return 30.0f; }
    int32_t GetCellClass(int32_t, int32_t) const override { return 0; }
    bool FindCoast(const Vec3&, Vec3&, Vec3&, float&) const override { return false; }
};

// Every class is a 2 x 2 box.
class PlaceTables : public ZEM::IPlaceTables
{
public:
    // Origin and size, so the box reaches from -1 to 1 in x and y and from 0 to 2 in z.
    PlaceTables() { m_xDesc.m_xBounds = Vesk::CAABox(Vec3(-1.0f, -1.0f, 0.0f), Vec3(2.0f, 2.0f, 2.0f)); }
    bool FindClassGfx(const YStr& p_krsClass, YStr& po_rsGfx) const override
    {
        // The class name doubles as the graphic name and the lookup succeeds for any name, so a
        // refusal never comes from the tables.
        po_rsGfx = p_krsClass;
        return true;
    }
    // Hands out the address of the one member for every name, which lets a test compare pointers
    // to see where a description came from.
    const ZEM::CPlaceDesc* FindGfxDesc(const YStr&) const override { return &m_xDesc; }
    ZEM::CPlaceDesc m_xDesc;
};

// Connects the manager's own checker to the stub terrain and tables and to a clock that a test
// moves by hand.
struct PlaceBench : OverlayBench
{
    PlaceBench()
    {
        Checker().Init(&m_xTerrain, nullptr, &m_xTables);
        // The clock reads m_iNow through this bench at each call, so a test only assigns a new
        // time. The bench must stay at its address while the checker can ask.
        Checker().SetClock([this] { return m_iNow; });
    }
    cln::CObjPlaceCheckerCln& Checker() { return m_xMgr.GetObjPlaceChecker(); }
    CObj* AddObstacle(const Vec3& p_krvPos, bool p_bBlocks = true)
    {
        auto* pxObj = static_cast<objtest::TestObj*>(AddObj(objtest::TypeCode("BLDG"), p_krvPos));
        // An object without the flag still goes into the object grid. Tests use it to show that
        // obstacle queries skip it while the cached answer is dropped for it all the same.
        pxObj->SetFlagsRaw(p_bBlocks ? cln::CObjPlaceCheckerCln::kdwObstacleFlag : 0u);
        return pxObj;
    }

    PlaceFlat m_xTerrain;
    PlaceTables m_xTables;
    int64_t m_iNow = 1000;
};

}  // namespace

// The lock is set at 1000. At 1200 only 200 ms have passed and the check is refused; at 1600 it is
// 600 ms and the same check passes and lifts the lock.
TEST(ObjPlaceChecker, ALockRefusesWithoutCheckingFor500Milliseconds)
{
    PlaceBench xBench;
    EXPECT_EQ(xBench.Checker().GetGridSize(), 11);
    EXPECT_TRUE(xBench.Checker().Check(YStr("Hut"), Vec3(50.0f, 50.0f, 0.0f), Vec3(0.0f, 0.0f, 0.0f)));
    xBench.Checker().LockTimed();
    xBench.m_iNow = 1200;
    EXPECT_FALSE(xBench.Checker().Check(YStr("Hut"), Vec3(50.0f, 50.0f, 0.0f), Vec3(0.0f, 0.0f, 0.0f)));
    Vec3 vPos;
    Quat xRot;
    EXPECT_FALSE(xBench.Checker().CheckGetCoastal(YStr("Hut"), Vec3(50.0f, 50.0f, 0.0f), vPos, xRot));
    EXPECT_TRUE(xBench.Checker().IsLocked());
    xBench.m_iNow = 1600;
    EXPECT_TRUE(xBench.Checker().Check(YStr("Hut"), Vec3(50.0f, 50.0f, 0.0f), Vec3(0.0f, 0.0f, 0.0f)));
    EXPECT_FALSE(xBench.Checker().IsLocked());
    // A clock that went back counts by its distance.
    xBench.Checker().LockTimed();
    // Locked at 1600 and asked at 1100, the distance is 500 although the time is negative. The
    // refusal also shows that exactly 500 still counts as locked.
    xBench.m_iNow = 1100;
    EXPECT_FALSE(xBench.Checker().Check(YStr("Hut"), Vec3(50.0f, 50.0f, 0.0f), Vec3(0.0f, 0.0f, 0.0f)));
}

TEST(ObjPlaceChecker, GridAlphasFadeFromTheCentreAndTakenCellsAreClear)
{
    struct TCase
    {
        int32_t m_iRow;
        int32_t m_iCol;
        uint32_t m_dwAlpha;
    };
    // The alpha is the top byte over plain green. The fade is not symmetric: corner (0, 0) has 0
    // while the opposite corner (10, 10) keeps 64, so rows and columns cannot be mirrored freely.
    const TCase axCases[] = {{0, 0, 0}, {10, 10, 64}, {5, 5, 229}, {0, 5, 144}};
    for (const TCase& krCase : axCases) {
        EXPECT_EQ(cln::CObjPlaceCheckerCln::GridCellColor(krCase.m_iRow, krCase.m_iCol, 11),
                  krCase.m_dwAlpha << 24 | 0x0000FF00u)
            << krCase.m_iRow << "," << krCase.m_iCol;
    }

    PlaceBench xBench;
    // Cell (12, 12) is the centre; the obstacle covers cell (14, 12).
    xBench.AddObstacle(Vec3(58.0f, 50.0f, 0.0f));
    // The check comes first because it sets the centre cell around which the grid is drawn. Cells
    // are 4 units wide: 50 / 4 gives cell 12, and 58 / 4 gives cell 14.
    xBench.Checker().Check(YStr("Hut"), Vec3(50.0f, 50.0f, 0.0f), Vec3(0.0f, 0.0f, 0.0f));
    xBench.Checker().EnableGridRendering(true);
    xBench.Checker().RenderPlacementGrid();
    const std::vector<uint32_t>& krvColors = xBench.Checker().GetGridColors();
    ASSERT_EQ(krvColors.size(), 121u);
    EXPECT_EQ(krvColors[5 * 11 + 5], 229u << 24 | 0x0000FF00u);
    // Two columns right of the centre, 14 - 12 = 2, is the taken cell. It is 0 altogether, whereas
    // a free cell that has faded out, such as the corner below, keeps its green.
    EXPECT_EQ(krvColors[5 * 11 + 7], 0u);
    EXPECT_EQ(krvColors[0], 0x0000FF00u);
    EXPECT_EQ(xBench.Checker().GetGridCount(), 0);
    EXPECT_EQ(xBench.m_vsJournal, (std::vector<std::string>{"grid 11"}));
    xBench.Checker().EnableGridRendering(false);
    // Switched off, the call still reaches the renderer, now with a size of 0.
    xBench.Checker().RenderPlacementGrid();
    EXPECT_EQ(xBench.m_vsJournal.back(), "grid 0");
}

TEST(ObjPlaceChecker, ObjectsNearTheLastCheckDropTheCachedAnswer)
{
    struct TCase
    {
        float m_fX;
        bool m_bDropped;
    };
    // The last check's centre cell is (12, 12); n = 11. Positions beyond
    // any map (a server can send them) are far from every cell.
    const TCase axCases[] = {{62.0f, true},    {130.0f, false},   {94.0f, true},     {98.0f, false},
                             {1.7e29f, false}, {-1.7e29f, false}, {INFINITY, false}, {NAN, false}};
    for (const TCase& krCase : axCases) {
        PlaceBench xBench;
        xBench.Checker().Check(YStr("Hut"), Vec3(50.0f, 50.0f, 0.0f), Vec3(0.0f, 0.0f, 0.0f));
        ASSERT_EQ(xBench.Checker().GetCachedCellX(), 12);
        // Added without the obstacle flag on purpose: any object near the last check makes the
        // cached answer doubtful.
        xBench.AddObstacle(Vec3(krCase.m_fX, 50.0f, 0.0f), false);
        EXPECT_EQ(xBench.Checker().GetCachedCellX() != 12, krCase.m_bDropped) << krCase.m_fX;
    }
}

// Two flagged objects lie in the box, an unflagged one lies between them and a flagged one stands
// far outside, so each way of being left out is covered.
TEST(ObjPlaceChecker, ObstacleQueriesKeepFlaggedObjectsAndStopAtTheFirst)
{
    PlaceBench xBench;
    CObj* pxA = xBench.AddObstacle(Vec3(10.0f, 10.0f, 0.0f));
    xBench.AddObstacle(Vec3(11.0f, 10.0f, 0.0f), false);
    CObj* pxC = xBench.AddObstacle(Vec3(12.0f, 10.0f, 0.0f));
    xBench.AddObstacle(Vec3(90.0f, 90.0f, 0.0f));
    const Vesk::CAABox xBox(Vec3(0.0f, 0.0f, -10.0f), Vec3(20.0f, 20.0f, 20.0f));
    std::vector<CObj*> vpxAll;
    EXPECT_TRUE(xBench.Checker().CollectObstacles(xBox, false, vpxAll));
    ASSERT_EQ(vpxAll.size(), 2u);
    // The order in which the grid yields objects is not promised, so both are accepted.
    EXPECT_TRUE((vpxAll[0] == pxA && vpxAll[1] == pxC) || (vpxAll[0] == pxC && vpxAll[1] == pxA));
    std::vector<CObj*> vpxFirst;
    EXPECT_TRUE(xBench.Checker().CollectObstacles(xBox, true, vpxFirst));
    // Stopping at the first one answers only yes or no; the found object is not put in the list.
    EXPECT_TRUE(vpxFirst.empty());
    std::vector<ZEM::CPlaceObj> vxPlace;
    xBench.Checker().GetObjectsInBox(xBox, vxPlace);
    ASSERT_EQ(vxPlace.size(), 2u);
    EXPECT_EQ(vxPlace[0].m_pkDesc, &xBench.m_xTables.m_xDesc);
    EXPECT_FALSE(
        xBench.Checker().HasObjectInBox(Vesk::CAABox(Vec3(40.0f, 40.0f, -10.0f), Vec3(5.0f, 5.0f, 20.0f)), true));
}
