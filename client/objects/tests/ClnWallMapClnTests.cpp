// The client wall map: component names and tables, the refresh of wall
// objects, gate side bits, and the wall tool's planning, preview and
// placement test, each of which leaves the tiles as it found them.
#include "ClnOverlayTestSupport.h"
#include "clnObjects/clnGhost.h"
#include "clnObjects/clnObjPlaceCheckerCln.h"
#include "clnObjects/clnWallClasses.h"
#include "clnWallMapCln.h"
#include "testing/tlLogCapture.h"
#include "zem/zemAddOnEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using cln::CWallMapCln;
using ovltest::OverlayBench;

namespace {

// Flat dry ground by default: every height query answers 30 and no coast is ever found. A test
// that needs other ground sets m_fnHeight, even after the bench has been built.
class WallFlat : public ZEM::IPlaceTerrain
{
public:
    float GetHeight(float p_fX, float p_fY) const override { return m_fnHeight ? m_fnHeight(p_fX, p_fY) : 30.0f; }
    int32_t GetCellClass(int32_t, int32_t) const override { return 0; }
    bool FindCoast(const Vec3&, Vec3&, Vec3&, float&) const override { return false; }
    std::function<float(float, float)> m_fnHeight;
};

// Answers every integer setting with m_iNewGates, whatever key or default is asked for, so a wall
// map constructed while this environment is set takes its gate model from here.
class WallGatesEnv : public ZEM::CAddOnEnv
{
public:
    int32_t GetSetI(const char*, int32_t) override { return m_iNewGates; }
    int32_t m_iNewGates = 1;
};

// The wall class map is static and outlives a bench. The constructor therefore fills it and the
// destructor empties it, so that the names of one test cannot change the result of the next.
struct WallBench : OverlayBench
{
    WallBench()
    {
        ZEM::CWallMap::ClearWallClassMap();
        ZEM::CWallMap::SetWallClassName(0, 1, ZEM::CWallMap::Wall, YStr("wall0"), 0);
        ZEM::CWallMap::SetWallClassName(0, 1, ZEM::CWallMap::Gate, YStr("gate0"), 0);
        ZEM::CWallMap::SetWallClassName(0, 1, ZEM::CWallMap::Tower, YStr("tower0"), 1);
        // Level 2 has a name entry that no graphics class in these tests carries, so its component
        // slots must answer -1.
        ZEM::CWallMap::SetWallClassName(0, 2, ZEM::CWallMap::Wall, YStr("****"), 0);
        // The checker gets the address of the terrain, so a height function swapped in later takes
        // effect on the next query.
        m_xMgr.GetObjPlaceChecker().Init(&m_xTerrain, nullptr, nullptr);
    }
    ~WallBench() { ZEM::CWallMap::ClearWallClassMap(); }
    CWallMapCln& Map() { return m_xMgr.GetObjPlaceChecker().GetWallMap(); }
    // One value per tile, row by row: the tile word in the low 16 bits and the trap bit above it
    // as 0x10000. Comparing two snapshots thus shows a change to either on any tile.
    std::vector<uint32_t> Snapshot()
    {
        std::vector<uint32_t> viTiles;
        for (int32_t iRow = 0; iRow < Map().GetHeight(); ++iRow) {
            for (int32_t iCol = 0; iCol < Map().GetWidth(); ++iCol) {
                viTiles.push_back(uint32_t{Map().GetWord(iCol, iRow)} | (Map().GetTrapBit(iCol, iRow) ? 0x10000u : 0u));
            }
        }
        return viTiles;
    }
    // A registered wall-class building at a position.
    CObj* AddWallObj(const char* p_pkClass, float p_fX, float p_fY, float p_fAngle = 0.0f)
    {
        // A class is registered on first use and its id reused afterwards, so several objects of
        // one name share one class.
        const int32_t iClass = m_xServices.m_xClasses.FindClassID(YStr(p_pkClass)) >= 0
                                   ? m_xServices.m_xClasses.FindClassID(YStr(p_pkClass))
                                   : m_xServices.AddClass(p_pkClass, "");
        auto* pxObj = new objtest::TestObj(objtest::TypeCode("BLDG"));
        pxObj->SetClassID(iClass);
        pxObj->SetPos(p_fX, p_fY, 0.0f);
        Quat xRot;
        xRot.SetRotationZ(p_fAngle);
        pxObj->SetRot(xRot.x, xRot.y, xRot.z, xRot.w);
        // Adding the object stamps it on the tiles, so class, position and rotation have to be set
        // before this call.
        m_xMgr.AddObj(pxObj);
        return pxObj;
    }

    WallFlat m_xTerrain;
};

// Builds a wall description by hand, without the planner, so that a test can also pair a kind with
// a tile count the planner would not choose.
ZEM::CWallDesc WallRecord(uint8_t p_iValue, const std::vector<std::pair<int16_t, int16_t>>& p_krvTiles)
{
    ZEM::CWallDesc xWall;
    xWall.m_iValue = p_iValue;
    for (const auto& krTile : p_krvTiles) {
        ZEM::CWallPoint xPoint;
        xPoint.m_iX = krTile.first;
        xPoint.m_iY = krTile.second;
        xWall.m_vxPoints.AddEntry(xPoint);
    }
    return xWall;
}

// In a wall value the level starts at bit 3 and the kind at bit 6. A level 1 gate (kind 1) is 8 +
// 64 = 72, a level 1 tower (kind 2) 8 + 128 = 136.
constexpr uint8_t kiWallLevel1 = 1 << 3;

}  // namespace

// The wall part of a class name, as the sequencer asks it: the part the
// program's wall class map gives the name, -1 for other names.
TEST(WallMapCln, WallPartOfClassIsThePartOfTheNameInTheClassMap)
{
    ZEM::CWallMap::ClearWallClassMap();
    ZEM::CWallMap::SetWallClassName(0, 1, ZEM::CWallMap::Wall, YStr("wall0"), 0);
    ZEM::CWallMap::SetWallClassName(1, 1, ZEM::CWallMap::Gate, YStr("gate1"), 0);
    ZEM::CWallMap::SetWallClassName(0, 2, ZEM::CWallMap::Tower, YStr("tower0"), 1);
    ZEM::CWallMap::SetWallClassName(2, 0, ZEM::CWallMap::Trap, YStr("trap"), 0);
    struct SCase
    {
        const char* m_pkClass;
        int32_t m_iPart;
    };
    // "Wall0" differs from a registered name only in case and still gives -1, so the lookup is
    // case-sensitive.
    const SCase axCases[] = {{"wall0", ZEM::CWallMap::Wall},
                             {"gate1", ZEM::CWallMap::Gate},
                             {"tower0", ZEM::CWallMap::Tower},
                             {"trap", ZEM::CWallMap::Trap},
                             {"Wall0", -1},
                             {"hut", -1},
                             {"", -1}};
    for (const SCase& krCase : axCases) {
        EXPECT_EQ(cln::WallPartOfClass(YStr(krCase.m_pkClass)), krCase.m_iPart) << krCase.m_pkClass;
    }
    // The same name must fail once the map is empty, which shows that the answer comes from the
    // live map. It also leaves no names behind for other tests.
    ZEM::CWallMap::ClearWallClassMap();
    EXPECT_EQ(cln::WallPartOfClass(YStr("wall0")), -1) << "a cleared map";
}

TEST(WallMapCln, ComponentNamesGiveTheirTableIndex)
{
    struct TCase
    {
        const char* m_pkName;
        int32_t m_iIndex;
    };
    // A plain name is digit 0-7, letter a-h, letter A-P, and its index is digit * 128 + small
    // letter * 16 + capital: "7hP" is 896 + 112 + 15 = 1023. The x names follow from 1024 in
    // groups of sixteen, the capital again counting 0 to 15, so "x03C" is 1024 + 48 + 2. One step
    // past a range (8, i, Q), an empty name or a character too many gives -1.
    const TCase axCases[] = {{"0aA", 0},     {"7hP", 1023},  {"x03C", 1074}, {"x03C", 1024 + 3 * 16 + 2},
                             {"x0A ", 1024}, {"x47P", 1199}, {"8aA", -1},    {"0iA", -1},
                             {"0aQ", -1},    {"x9A", -1},    {"", -1},       {"x03CD", -1}};
    for (const TCase& krCase : axCases) {
        EXPECT_EQ(CWallMapCln::ComponentIndex(krCase.m_pkName), krCase.m_iIndex) << krCase.m_pkName;
    }
    // The round trip over all indices also proves that no two components share a name, since one
    // of them would then come back with the wrong index.
    for (int32_t i = 0; i < CWallMapCln::kiComponents; ++i) {
        ASSERT_EQ(CWallMapCln::ComponentIndex(CWallMapCln::ComponentName(i).c_str()), i) << i;
    }
}

TEST(WallMapCln, TablesTakeTheGraphicsComponentsAndEmptySlotsGiveNone)
{
    WallBench xBench;
    // Before the tables are built a lookup must already answer -1.
    EXPECT_EQ(xBench.Map().GetComponent(0, 1, 0, 0), -1);
    xBench.m_xServices.LoadGfx({"wall0_gfx"});
    xBench.m_xServices.AddClass("wall0", "wall0_gfx");
    auto pxDesc = std::make_unique<ovltest::NamedPartsDesc>();
    // The table stores the position of a part in this list, not its component index: "x03C" is
    // component 1074 but part 1. The trailing space of a three-character name does not matter for
    // the match.
    pxDesc->m_vsParts = {"0aA ", "x03C", "7hP "};
    xBench.m_xServices.m_xDescs.m_xDescs[100] = std::move(pxDesc);
    // The tables are filled from the class, its graphic and the part names, so all three must be
    // in place before this call.
    xBench.Map().BuildComponentTables();
    EXPECT_EQ(xBench.Map().GetComponent(0, 1, 0, 0), 0);
    EXPECT_EQ(xBench.Map().GetComponent(0, 1, 0, 1074), 1);
    EXPECT_EQ(xBench.Map().GetComponent(0, 1, 0, 1023), 2);
    EXPECT_EQ(xBench.Map().GetComponent(0, 1, 0, 5), -1);
    for (int32_t i : {0, 1074, 1023}) {
        EXPECT_EQ(xBench.Map().GetComponent(0, 2, 0, i), -1) << i;
    }
    // Race 4 has no class names at all, and 1200 is one past 1199, the index of "x47P". Both must
    // be answered with -1 and not read outside the tables.
    EXPECT_EQ(xBench.Map().GetComponent(4, 1, 0, 0), -1);
    EXPECT_EQ(xBench.Map().GetComponent(0, 1, 0, 1200), -1);
}

TEST(WallMapCln, CalcWallRefusesStartAndEndPointsThatAreNoPlace)
{
    const float kfNaN = std::numeric_limits<float>::quiet_NaN();
    struct TCase
    {
        Vec3 m_vStart;
        Vec3 m_vEnd;
        const char* m_pkLine;
    };
    // Tiles are 8 units wide, so x = 1.0 and x = 0.5 lie in the outermost column, which is refused
    // for a wall's start and end alike. NaN needs cases of its own: every ordered comparison with
    // it is false, so a check that only asks for "too small" or "too large" would let it through.
    const TCase axCases[] = {
        {Vec3(1.0f, 20.0f, 0.0f), Vec3(60.0f, 20.0f, 0.0f), "CalcWall Start Point invalid"},
        {Vec3(kfNaN, 20.0f, 0.0f), Vec3(60.0f, 20.0f, 0.0f), "CalcWall Start Point invalid"},
        {Vec3(20.0f, kfNaN, 0.0f), Vec3(60.0f, 20.0f, 0.0f), "CalcWall Start Point invalid"},
        {Vec3(20.0f, 20.0f, 0.0f), Vec3(0.5f, 20.0f, 0.0f), "CalcWall End Point invalid"},
        {Vec3(20.0f, 20.0f, 0.0f), Vec3(kfNaN, 20.0f, 0.0f), "CalcWall End Point invalid"},
    };
    for (const TCase& krCase : axCases) {
        WallBench xBench;
        tltest::CLogCapture xLog;
        ZEM::CWallDesc xWall;
        EXPECT_FALSE(xBench.Map().CalcWall(0, YStr("wall0"), krCase.m_vStart, krCase.m_vEnd, xWall, 0));
        EXPECT_TRUE(xLog.Has(krCase.m_pkLine)) << krCase.m_pkLine;
        // A refused plan must leave the caller's record without points.
        EXPECT_EQ(xWall.m_vxPoints.NumEntries(), 0);
    }
    WallBench xNoMode;
    // Both points are valid here, so the absent game mode is the only reason left for the refusal.
    xNoMode.m_xServices.m_bHasMode = false;
    tltest::CLogCapture xLog;
    ZEM::CWallDesc xWall;
    EXPECT_FALSE(
        xNoMode.Map().CalcWall(0, YStr("wall0"), Vec3(20.0f, 20.0f, 0.0f), Vec3(60.0f, 20.0f, 0.0f), xWall, 0));
    EXPECT_TRUE(xLog.Has("no client present"));
}

TEST(WallMapCln, CalcWallKeepsTheSharedFlagsOfShortWallsAndTheTiles)
{
    WallBench xBench;
    const std::vector<uint32_t> viBefore = xBench.Snapshot();
    ZEM::CWallDesc xShort;
    // From x = 20 to x = 28 is tile 2 to tile 3, hence exactly two points.
    ASSERT_TRUE(xBench.Map().CalcWall(0, YStr("wall0"), Vec3(20.0f, 20.0f, 0.0f), Vec3(28.0f, 20.0f, 0.0f), xShort, 0));
    ASSERT_EQ(xShort.m_vxPoints.NumEntries(), 2);
    ZEM::CWallDesc xShared;
    // PlanWall is the reference for the flags. It is followed by RestoreTiles to take the plan off
    // the tiles again, while CalcWall must do that by itself, as the snapshot comparison checks.
    ASSERT_TRUE(
        xBench.Map().PlanWall(0, YStr("wall0"), Vec3(20.0f, 20.0f, 0.0f), Vec3(28.0f, 20.0f, 0.0f), xShared, 0));
    xBench.Map().RestoreTiles();
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(xShort.m_vxPoints[i].m_iFlags, xShared.m_vxPoints[i].m_iFlags) << i;
    }
    EXPECT_EQ(xBench.Snapshot(), viBefore);

    ZEM::CWallDesc xLong;
    ASSERT_TRUE(xBench.Map().CalcWall(0, YStr("wall0"), Vec3(20.0f, 20.0f, 0.0f), Vec3(100.0f, 20.0f, 0.0f), xLong, 0));
    const int32_t iCount = xLong.m_vxPoints.NumEntries();
    ASSERT_GT(iCount, 2);
    ZEM::CWallDesc xLongShared;
    ASSERT_TRUE(
        xBench.Map().PlanWall(0, YStr("wall0"), Vec3(20.0f, 20.0f, 0.0f), Vec3(100.0f, 20.0f, 0.0f), xLongShared, 0));
    xBench.Map().RestoreTiles();
    // For a longer wall only the two end points are held to the planner's flags; the test makes no
    // demand on the points between them.
    EXPECT_EQ(xLong.m_vxPoints[0].m_iFlags, xLongShared.m_vxPoints[0].m_iFlags);
    EXPECT_EQ(xLong.m_vxPoints[iCount - 1].m_iFlags, xLongShared.m_vxPoints[iCount - 1].m_iFlags);
    EXPECT_EQ(xBench.Snapshot(), viBefore);
}

TEST(WallMapCln, PreviewColoursTheFirstTilesAAndTheRestB)
{
    WallBench xBench;
    const std::vector<uint32_t> viBefore = xBench.Snapshot();
    const ZEM::CWallDesc xWall = WallRecord(kiWallLevel1, {{3, 4}, {4, 4}, {5, 4}, {6, 4}});
    // The class name passed in is unknown on purpose: the ghosts must still come out as "wall0",
    // the class that the map gives for the record's value. The count of 2 splits the four tiles
    // into two of the first colour and two of the second.
    CGhost* pxLast = xBench.Map().PreviewWall(xWall, YStr("nothere"), 0xFF00FF00u, 2, 0xFF000000u);
    ASSERT_EQ(xBench.m_xMgr.NumGhosts(), 4);
    EXPECT_EQ(pxLast, xBench.m_xMgr.GetGhostIndex(3));
    const uint32_t adwColors[] = {0xFF00FF00u, 0xFF00FF00u, 0xFF000000u, 0xFF000000u};
    for (int32_t i = 0; i < 4; ++i) {
        CGhost* pxGhost = xBench.m_xMgr.GetGhostIndex(i);
        EXPECT_EQ(pxGhost->GetColor(), adwColors[i]) << i;
        EXPECT_TRUE(pxGhost->IsColored()) << i;
        EXPECT_EQ(pxGhost->GetGhostClass(), "wall0");
        // A ghost stands at the centre of its tile: 28 for column 3, up to 52 for column 6. These
        // values are exact in a float, so a plain comparison will do.
        EXPECT_EQ(pxGhost->GetPos().x, 8.0f * (3 + i) + 4.0f);
    }
    EXPECT_EQ(xBench.Snapshot(), viBefore);
}

TEST(WallMapCln, PreviewRefusesGatesAndTowersOfTheWrongLengthAndRestoresTiles)
{
    struct TCase
    {
        uint8_t m_iKind;
        int32_t m_iTiles;
        const char* m_pkLine;
    };
    // A gate needs exactly 2 tiles and a tower exactly 1, so each case is one tile too long.
    const TCase axCases[] = {{1, 3, "gate subclass but not 2 tiles"}, {2, 2, "tower subclass but not 1 tiles"}};
    for (const TCase& krCase : axCases) {
        WallBench xBench;
        // One ghost exists beforehand, so the count of 1 after the refusal shows that the preview
        // failed before it changed the number of ghosts.
        xBench.m_xMgr.CreateGhost(YStr("old"));
        std::vector<std::pair<int16_t, int16_t>> vxTiles;
        for (int16_t i = 0; i < krCase.m_iTiles; ++i) {
            vxTiles.push_back({static_cast<int16_t>(3 + i), 4});
        }
        tltest::CLogCapture xLog;
        const std::vector<uint32_t> viBefore = xBench.Snapshot();
        EXPECT_EQ(
            xBench.Map().PreviewWall(WallRecord(static_cast<uint8_t>(kiWallLevel1 | krCase.m_iKind << 6), vxTiles),
                                     YStr("g"), 0xFFFF0000u, 100, 0xFF000000u),
            nullptr);
        EXPECT_TRUE(xLog.Has(krCase.m_pkLine));
        EXPECT_EQ(xBench.m_xMgr.NumGhosts(), 1);
        EXPECT_EQ(xBench.Snapshot(), viBefore);
    }
}

TEST(WallMapCln, ShowPlacementOverDeepWaterSetsNoFlags)
{
    WallBench xBench;
    const ZEM::CWallDesc xWall = WallRecord(kiWallLevel1, {{5, 5}});
    xBench.Map().ShowPlacement(xWall, Vec3(44.0f, 44.0f, 0.0f));
    // The first call on dry ground has to set at least one flag. Otherwise the check for cleared
    // flags further down would pass without showing anything.
    int32_t iFree = 0;
    for (int32_t iDY = -1; iDY <= 1; ++iDY) {
        for (int32_t iDX = -1; iDX <= 1; ++iDX) {
            iFree += xBench.Map().GetPlacement(iDX, iDY) ? 1 : 0;
        }
    }
    EXPECT_GT(iFree, 0);
    const std::vector<uint32_t> viBefore = xBench.Snapshot();
    xBench.m_xTerrain.m_fnHeight = [](float, float) { return 14.0f; };
    tltest::CLogCapture xLog;
    // Same wall and position as before, only the ground is lower. The flags of the earlier call
    // must be cleared and not left standing when the test gives up early.
    xBench.Map().ShowPlacement(xWall, Vec3(44.0f, 44.0f, 0.0f));
    EXPECT_TRUE(xLog.Has("pos under water"));
    for (int32_t iDY = -1; iDY <= 1; ++iDY) {
        for (int32_t iDX = -1; iDX <= 1; ++iDX) {
            EXPECT_FALSE(xBench.Map().GetPlacement(iDX, iDY));
        }
    }
    xBench.Map().ShowPlacement(xWall, Vec3(-20.0f, 44.0f, 0.0f));
    EXPECT_TRUE(xLog.Has("pos not on map"));
    EXPECT_EQ(xBench.Snapshot(), viBefore);
}

TEST(WallMapCln, GetWallObjFindsTheWallWithinHalfAUnitAndRefreshesIt)
{
    WallBench xBench;
    xBench.Map().SetTile(5, 5, 0, 0, 1, ZEM::CWallMap::Wall);
    struct TCase
    {
        float m_fX;
        bool m_bFound;
    };
    // The centre of tile 5, 5 is 44, 44. An offset of 0.5 on both axes is still found although the
    // straight distance is about 0.71, so the limit applies to each axis and includes 0.5 itself;
    // 0.6 on x is too far.
    const TCase axCases[] = {{44.5f, true}, {44.6f, false}};
    for (const TCase& krCase : axCases) {
        CObj* pxWall = xBench.AddWallObj("wall0", krCase.m_fX, 44.5f);
        tltest::CLogCapture xLog;
        EXPECT_EQ(xBench.Map().GetWallObj(5, 5, 0) == pxWall, krCase.m_bFound) << krCase.m_fX;
        // The log line is written by the component refresh, so it must appear exactly when the
        // wall was found.
        EXPECT_EQ(xLog.Has("Component 5 5 -> "), krCase.m_bFound) << krCase.m_fX;
        // The wall of this case has to go before the next one, or the second search would still
        // find the first wall.
        xBench.m_xMgr.RemoveObj(pxWall->GetHandle());
        pxWall->Destroy();
    }
    // A tile of race 5 has no tables: nothing is refreshed (the object is
    // no wall piece, so adding it stamped nothing).
    CObj* pxOther = xBench.AddWallObj("hut", 68.0f, 68.0f);
    xBench.Map().SetTile(8, 8, 0, 5, 1, ZEM::CWallMap::Wall);
    tltest::CLogCapture xLog;
    xBench.Map().RefreshComponents(8, 8, *pxOther);
    EXPECT_FALSE(xLog.Has("Component"));
    EXPECT_FALSE(pxOther->HasPartMask());
}

TEST(WallMapCln, GateSideBitsFollowTheDirectionAndTheGateModel)
{
    struct TCase
    {
        int32_t m_iNewGates;
        float m_fAngle;
        bool m_bBitsSet;
    };
    // Heading 0 is direction 3, a diagonal gate (odd); -pi/4 direction 4, a
    // straight one. Old gates clear a bit only beside an own wall.
    const float kfPi = 3.14159265f;
    const TCase axCases[] = {{1, 0.0f, true}, {1, -kfPi / 4.0f, false}, {0, -kfPi / 4.0f, true}, {0, 0.0f, true}};
    for (const TCase& krCase : axCases) {
        WallGatesEnv xEnv;
        xEnv.m_iNewGates = krCase.m_iNewGates;
        // The wall map takes the gate setting when it is constructed, so the environment is only
        // needed until then. The old one is put back at once because xEnv ends with this pass of
        // the loop.
        ZEM::CAddOnEnv* pxOld = ZEM::CAddOnEnv::Set(&xEnv);
        WallBench xBench;
        CWallMapCln xMap(xBench.m_xMgr);
        ZEM::CAddOnEnv::Set(pxOld);
        xMap.Attach(&xBench.m_xMgr.GetObjPlaceChecker(), &xBench.m_xTerrain);
        ASSERT_EQ(xMap.GetNewGates(), krCase.m_iNewGates != 0);
        CObj* pxGate = xBench.AddWallObj("gate0", 44.0f, 44.0f, krCase.m_fAngle);
        // The bits start as the opposite of what is expected: 0x880 ^ 0x880 = 0 where they must
        // end up set, 0x880 where they must end up clear. A call that does nothing therefore fails
        // every case.
        pxGate->SetRndInvMask(0x880u ^ (krCase.m_bBitsSet ? 0x880u : 0u));
        xMap.SetGateBits(*pxGate, 5, 5);
        EXPECT_EQ(pxGate->GetRndInvMask() & 0x880u, krCase.m_bBitsSet ? 0x880u : 0u)
            << krCase.m_iNewGates << " " << krCase.m_fAngle;
    }
    WallBench xBench;
    CObj* pxGate = xBench.AddWallObj("gate0", 44.0f, 44.0f, 0.0f);
    // A rotation with NaN in it has no direction: GateDirection answers -1 and SetGateBits must
    // leave the mask as it was.
    Quat xBad(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f, 1.0f);
    pxGate->SetRot(xBad.x, xBad.y, xBad.z, xBad.w);
    pxGate->SetRndInvMask(0x880u);
    xBench.Map().SetGateBits(*pxGate, 5, 5);
    EXPECT_EQ(pxGate->GetRndInvMask(), 0x880u);
    EXPECT_EQ(CWallMapCln::GateDirection(*pxGate), -1);
}

TEST(WallMapCln, ABuildingLeavesTheTilesItWasStampedOnEvenAfterItMoved)
{
    WallBench xBench;
    CObj* pxWall = xBench.AddWallObj("wall0", 44.0f, 44.0f);
    CObj* pxPerson = xBench.AddWallObj("wall0", 84.0f, 84.0f);
    // It was added as a building and is only now given another type, so its stamp and its place in
    // the building count remain until the next update.
    pxPerson->SetType(objtest::TypeCode("CHTR"));
    EXPECT_NE(xBench.Map().GetWord(5, 5) & 0x180, 0);
    EXPECT_EQ(xBench.m_xMgr.GetObjPlaceChecker().NumBuildings(), 2);
    // Moved without a stamp of its own (positions are no placement update).
    pxWall->ZEM::CObjBase::SetPos(68.0f, 68.0f, 0.0f);
    xBench.m_xMgr.RemoveObj(pxWall->GetHandle());
    // Removal has to clear the tile that was stamped and not the one under the present position.
    // The low four bits of a tile without a stamp read 15, not 0.
    EXPECT_EQ(xBench.Map().GetWord(5, 5) & 0x1D80, 0);
    EXPECT_EQ(xBench.Map().GetWord(5, 5) & 0xF, 15);
    pxWall->Destroy();
    // An update of what is no building any more removes its stamp only.
    xBench.m_xMgr.GetObjPlaceChecker().UpdateBuilding(*pxPerson);
    // Position 84 lies in tile 10, since 84 / 8 = 10.5. The update clears the stamp there and
    // takes the object off the building count.
    EXPECT_EQ(xBench.Map().GetWord(10, 10) & 0x1D80, 0);
    EXPECT_EQ(xBench.m_xMgr.GetObjPlaceChecker().NumBuildings(), 0);
}
