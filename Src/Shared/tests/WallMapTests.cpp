/*
 * Checks how CWallMap packs each tile into a 16-bit word and keeps those words right as pieces,
 * gates, terrain and obstacles come and go. A typical test builds a CWallWorld, changes its map
 * through SetTile, wall objects or raised terrain events, and compares the words with expected
 * bits; CRecordingWallMap also lists the tiles its callbacks were told about. The last tests fill
 * the wall class table from a byte payload built here. That table is reached through static
 * methods and outlives a single world, so a test has to clear or fill it before relying on it.
 */
#include "CmdGoldenSupport.h"
#include "WallMapTestSupport.h"
#include "testing/tlLogCapture.h"
#include "zem/zemCmdChannels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using namespace WallTest;

namespace {

constexpr float kfWallTestPi = 3.14159265f;

// The expected values show the word layout: owner in bits 0-3, race from bit 4, wall class in bits
// 7-8, gate bit 0x0200, tower class in bits 10-11, 0x1000 for a trap or blocked ground, 0xE000 for
// a group. Owner 3, race 1, gate of class 2 is 3 + 0x10 + 0x100 + 0x200 = 0x0313. Owner 15 with
// nothing else set is an empty tile.
TEST(WallMapTiles, WordsOfSetAndClear)
{
    CWallWorld xWorld(true);
    CWallMap& rxMap = xWorld.Map();
    EXPECT_EQ(rxMap.GetWidth(), 16);
    // The gate model is asked for once, a missing key created as 1.
    EXPECT_EQ(xWorld.m_sAskedKey, "Server/NewGates");
    EXPECT_EQ(xWorld.m_iAskedDefault, 1);
    const std::vector<uint16_t> viWords = xWorld.Words();
    EXPECT_TRUE(std::all_of(viWords.begin(), viWords.end(), [](uint16_t p_i) { return p_i == 15; }));

    struct CCase
    {
        const char* m_pkWhat;
        // Only the low two bits of a class reach the word: class 4 leaves no wall bits (4 & 3 =
        // 0), and tower class 6 is stored as 2, giving 2 << 10 = 0x0800.
        int32_t m_aiSet[4];    // owner, race, class, part
        // The piece goes only if the class matches; a matching race is enough even when the owner
        // differs. Clearing sets the owner to 15 but leaves the race and the gate bit, so 0x0313
        // becomes 0x021F, not 0x000F.
        int32_t m_aiClear[4];  // owner, race, class, part; owner -2: no clear
        uint16_t m_iAfterSet;
        uint16_t m_iAfterClear;
    };
    // clang-format off
    const CCase axCases[] = {
        {"gate of class 2",            {3, 1, 2, CWallMap::Gate},  {3, 1, 2, CWallMap::Gate},  0x0313, 0x021F},
        {"class 4 stamps no piece",    {3, 1, 4, CWallMap::Wall},  {-2, 0, 0, 0},              0x0013, 0x0013},
        {"race matches, owner not",    {3, 1, 1, CWallMap::Wall},  {5, 1, 1, CWallMap::Wall},  0x0093, 0x001F},
        {"neither matches",            {3, 1, 1, CWallMap::Wall},  {5, 2, 1, CWallMap::Wall},  0x0093, 0x0093},
        {"other class stays",          {3, 1, 1, CWallMap::Wall},  {3, 1, 2, CWallMap::Wall},  0x0093, 0x0093},
        {"tower of class 6 is 2",      {3, 0, 6, CWallMap::Tower}, {3, 0, 6, CWallMap::Tower}, 0x0803, 0x000F},
        {"trap",                       {3, 0, 1, CWallMap::Trap},  {3, 0, 1, CWallMap::Trap},  0x1003, 0x000F},
        {"group kind",                 {3, 0, 0, CWallMap::Group}, {3, 0, 0, CWallMap::Group}, 0xE003, 0x000F},
    };
    // clang-format on
    for (const CCase& krCase : axCases) {
        SCOPED_TRACE(krCase.m_pkWhat);
        // The previous case may have left race or gate bits at (4, 5), so each one starts from an
        // empty map.
        rxMap.Init();
        rxMap.SetTile(4, 5, krCase.m_aiSet[0], krCase.m_aiSet[1], krCase.m_aiSet[2], krCase.m_aiSet[3]);
        EXPECT_EQ(rxMap.GetWord(4, 5), krCase.m_iAfterSet);
        EXPECT_EQ(rxMap.GetTrapBit(4, 5), krCase.m_aiSet[3] == CWallMap::Trap);
        if (krCase.m_aiClear[0] != -2) {
            rxMap.ClearTile(4, 5, krCase.m_aiClear[0], krCase.m_aiClear[1], krCase.m_aiClear[2], krCase.m_aiClear[3]);
        }
        EXPECT_EQ(rxMap.GetWord(4, 5), krCase.m_iAfterClear);
        EXPECT_FALSE(rxMap.GetTrapBit(4, 5) && krCase.m_aiClear[3] == CWallMap::Trap);
    }
    EXPECT_FALSE(rxMap.IsWallTile(4, 5, 3, 1, CWallMap::Wall));
}

TEST(WallMapTiles, CoordinatesOutsideAndUndo)
{
    CWallWorld xWorld(true);
    CWallMap& rxMap = xWorld.Map();
    int32_t iCol = 9;
    int32_t iRow = 9;
    // Tiles are 8 units wide and the result is cut toward zero: -3 / 8 gives 0, where rounding
    // down would give -1.
    CWallMap::WorldToTile(-3.0f, 5.0f, iCol, iRow);
    EXPECT_EQ(iCol, 0);
    EXPECT_EQ(iRow, 0);
    // Neither value fits an int32_t, and converting such a float is undefined in C++. Both outputs
    // still hold 0 from the call before, which is inside the map, so leaving them untouched would
    // fail the check.
    CWallMap::WorldToTile(std::numeric_limits<float>::quiet_NaN(), 1e30f, iCol, iRow);
    EXPECT_FALSE(rxMap.IsInside(iCol, iRow));

    // Nothing outside the map is touched or found.
    rxMap.SetTile(-1, 0, 3, 0, 1, CWallMap::Wall);
    rxMap.SetTile(16, 3, 3, 0, 1, CWallMap::Trap);
    rxMap.SetBlocked(3, 16, true);
    EXPECT_EQ(rxMap.GetWord(-1, 0), 15);
    EXPECT_FALSE(rxMap.IsWallTile(16, 3, -1, -1, CWallMap::Trap));
    EXPECT_EQ(rxMap.GetTileKind(-8.0f, 4.0f), -1);
    EXPECT_EQ(rxMap.PartLevel(2, 2, -5), rxMap.PartLevel(2, 2, 3));

    // Directions are taken modulo 8.
    EXPECT_EQ(CWallMap::Dir(-1), 7);
    // -13 + 16 = 3. The % operator alone would give -5, so the wrap has to handle negative values.
    EXPECT_EQ(CWallMap::DirX(-13), CWallMap::DirX(3));

    // The tile is saved twice, first as 15 and then as a trap. RestoreTiles has to work from the
    // newest entry back, so that the oldest word is written last; the other order would leave the
    // trap standing.
    rxMap.SaveTile(2, 2);
    rxMap.SetTile(2, 2, 3, 0, 1, CWallMap::Trap);
    rxMap.SaveTile(2, 2);
    rxMap.SetTile(2, 2, 4, 0, 1, CWallMap::Wall);
    rxMap.SaveTile(-1, -1);
    EXPECT_EQ(rxMap.NumUndo(), 2);
    rxMap.RestoreTiles();
    EXPECT_EQ(rxMap.GetWord(2, 2), 15);
    EXPECT_FALSE(rxMap.GetTrapBit(2, 2));
    EXPECT_EQ(rxMap.NumUndo(), 0);
}

TEST(WallMapTiles, MapSizesOutsideTheLimitsGiveTheDefault)
{
    struct CCase
    {
        int32_t m_iUnits;
        int32_t m_iTiles;
        bool m_bLogged;
    };
    // The width is the unit count divided by 8, rounded up: 100 / 8 = 12.5 gives 13. 2048 tiles is
    // the largest size accepted; one unit more falls back to 640, as do 0 and negative counts.
    // -1000 is the one fallback here without a message. For 2147483647, adding 7 in 32 bits to
    // round up would overflow.
    const CCase axCases[] = {
        {100, 13, false},          {0, 640, true},          {-8, 640, true},    {2048 * 8, 2048, false},
        {2048 * 8 + 1, 640, true}, {2147483647, 640, true}, {-1000, 640, false}};
    for (const CCase& krCase : axCases) {
        SCOPED_TRACE(krCase.m_iUnits);
        // Opened before the world, so that messages written while the map is being built are
        // counted.
        tltest::CLogCapture xLog;
        CWallWorld xWorld(true, krCase.m_iUnits);
        EXPECT_EQ(xWorld.Map().GetWidth(), krCase.m_iTiles);
        EXPECT_EQ(xWorld.Map().GetHeight(), krCase.m_iTiles);
        EXPECT_EQ(xLog.Texts(kpkWallMapChannel).size(), krCase.m_bLogged ? 1u : 0u);
    }
}

TEST(WallMapTiles, GateDiagonalAndOddRotations)
{
    struct CCase
    {
        float m_fAngle;
        bool m_bDiagonal;
    };
    const CCase axCases[] = {{0.0f, false},
                             {kfWallTestPi / 4, true},
                             {-kfWallTestPi / 4, true},
                             {kfWallTestPi / 2, false},
                             {3 * kfWallTestPi / 4, true}};
    for (const CCase& krCase : axCases) {
        EXPECT_EQ(CWallMap::IsGateDiagonal(CWallObj("x", 0, 0, krCase.m_fAngle, 0)), krCase.m_bDiagonal)
            << krCase.m_fAngle;
    }
    tltest::CLogCapture xLog;
    CWallObj xOdd("gate0", 20.0f, 20.0f, 0.0f, 3);
    // A NaN rotation has no direction: the gate counts as not diagonal, and adding it leaves the
    // words alone. The capture spans both calls, hence two messages in total.
    xOdd.SetRot(std::numeric_limits<float>::quiet_NaN(), 0, 0, 1);
    EXPECT_FALSE(CWallMap::IsGateDiagonal(xOdd));
    CWallWorld xWorld(true);
    const std::vector<uint16_t> viBefore = xWorld.Words();
    xWorld.Map().AddWallObject(xOdd);
    EXPECT_EQ(xWorld.Words(), viBefore);
    EXPECT_EQ(xLog.Texts(kpkWallMapChannel).size(), 2u);
}

TEST(WallMapObjects, GatesStandOnTheirTiles)
{
    for (const bool bNewGates : {false, true}) {
        SCOPED_TRACE(bNewGates);
        CWallWorld xWorld(bNewGates);
        CWallMap& rxMap = xWorld.Map();
        // Facing direction 3 (angle 0), off a tile centre: two tiles.
        CWallObj xGate("gate0", 16.0f, 20.0f, 0.0f, 3);
        // x = 16 is the edge between column 1 (8 to 16) and column 2 (16 to 24), so the gate takes
        // (1, 2) and (2, 2). The probes at 12, 20 and 28 are the centres of columns 1 to 3.
        rxMap.AddWallObject(xGate);
        EXPECT_EQ(rxMap.GetTileKind(12.0f, 20.0f), 1);
        EXPECT_EQ(rxMap.GetTileKind(20.0f, 20.0f), 1);
        EXPECT_EQ(rxMap.GetTileKind(28.0f, 20.0f), -1);
        rxMap.RemoveWallObject(xGate);
        EXPECT_EQ(rxMap.GetTileKind(12.0f, 20.0f), -1);
        EXPECT_EQ(rxMap.GetTileKind(20.0f, 20.0f), -1);

        CWallObj xSnapped("gate0", 17.0f, 22.0f, 0.0f, 3);
        // For a gate facing 3, y goes to the centre of its row (22 is in row 2, centre 20) but x
        // goes to a tile edge: 17 is in column 2, centre 20, and half a tile more gives 24. The
        // gate then straddles columns 2 and 3.
        rxMap.SnapWallObject(xSnapped);
        EXPECT_FLOAT_EQ(xSnapped.GetPosX(), 24.0f);
        EXPECT_FLOAT_EQ(xSnapped.GetPosY(), 20.0f);
        EXPECT_FLOAT_EQ(xSnapped.GetPosZ(), 30.0f);
    }
}

TEST(WallMapObjects, CentredNewGatesBlockTheirSides)
{
    struct CCase
    {
        float m_fAngle;
        std::set<CTile> m_xSides;
    };
    // 44 is the centre of column and row 5, so the gate takes the single tile (5, 5). A straight
    // gate also blocks the two tiles beside its line, a diagonal one all four edge neighbours.
    // -1.2 * 45 = -54 degrees shows that a rotation need not be exact to count as diagonal.
    const CCase axCases[] = {
        {0.0f, {{5, 4}, {5, 6}}},                                      // straight, facing 3
        {-1.2f * kfWallTestPi / 4, {{5, 6}, {4, 5}, {5, 4}, {6, 5}}},  // diagonal, facing 4
    };
    for (const CCase& krCase : axCases) {
        CWallWorld xWorld(true);
        CWallMap& rxMap = xWorld.Map();
        CWallObj xGate("gate1", 44.0f, 44.0f, krCase.m_fAngle, 2);
        rxMap.AddWallObject(xGate);
        std::set<CTile> xBlocked;
        for (int32_t iRow = 0; iRow < 16; ++iRow) {
            for (int32_t iCol = 0; iCol < 16; ++iCol) {
                if ((rxMap.GetWord(iCol, iRow) & 0x1000) != 0) {
                    xBlocked.insert({iCol, iRow});
                }
            }
        }
        EXPECT_EQ(xBlocked, krCase.m_xSides);
        // Owner 2, race 1 as 0x10, class 1 as 0x80 and the gate bit 0x200 add up to 0x0292.
        EXPECT_EQ(rxMap.GetWord(5, 5), 0x0292);
        rxMap.RemoveWallObject(xGate);
        const std::vector<uint16_t> viWords = xWorld.Words();
        EXPECT_EQ(std::count(viWords.begin(), viWords.end(), uint16_t(15)), 16 * 16 - 1);
        EXPECT_EQ(rxMap.GetWord(5, 5), 0x021F);  // the gate bit stays, as ClearTile keeps it
    }
}

TEST(WallMapObjects, AddingThenRemovingRestoresTheWords)
{
    // wall0, gate0 and tower0 belong to race 0, so the race bits that ClearTile keeps are zero
    // here. A class of race 1 would leave 0x0010 behind and would need masking below, like the
    // gate bit.
    const char* const apkClasses[] = {"wall0", "gate0", "tower0", "trap0"};
    for (const bool bNewGates : {false, true}) {
        for (const char* pkClass : apkClasses) {
            for (const float fAngle : {0.0f, kfWallTestPi / 4, -kfWallTestPi / 2}) {
                SCOPED_TRACE(pkClass);
                CWallWorld xWorld(bNewGates);
                const std::vector<uint16_t> viBefore = xWorld.Words();
                CWallObj xObj(pkClass, 37.0f, 45.0f, fAngle, 4);
                xWorld.Map().AddWallObject(xObj);
                // Without this check the test would also pass if AddWallObject ignored the class
                // name and did nothing.
                EXPECT_NE(xWorld.Words(), viBefore);
                xWorld.Map().RemoveWallObject(xObj);
                std::vector<uint16_t> viAfter = xWorld.Words();
                // ClearTile leaves the gate bit by design; all else comes back.
                for (uint16_t& riWord : viAfter) {
                    riWord &= static_cast<uint16_t>(~0x0200);
                }
                EXPECT_EQ(viAfter, viBefore);
            }
        }
    }
}

TEST(WallMapObjects, ChangesReachTheNeighboursOfLikePieces)
{
    CWallWorld xWorld(true);
    CRecordingWallMap& rxMap = xWorld.Map();
    std::set<CTile> xExpected = {{5, 5}};
    for (int32_t iDir = 0; iDir < 8; ++iDir) {
        const int32_t iCol = 5 + CWallMap::DirX(iDir);
        const int32_t iRow = 5 + CWallMap::DirY(iDir);
        // One neighbour is another player's, one a tower: neither is told.
        rxMap.SetTile(iCol, iRow, iDir == 2 ? 6 : 3, 0, 1, iDir == 6 ? CWallMap::Tower : CWallMap::Wall);
        if (iDir != 2 && iDir != 6) {
            xExpected.insert({iCol, iRow});
        }
    }
    // Too far from (5, 5) to be told of the wall, but a diagonal neighbour of the tower placed at
    // (10, 10) further down, which must not tell it either.
    rxMap.SetTile(9, 9, 3, 0, 1, CWallMap::Wall);
    CWallObj xWall("wall0", 44.0f, 44.0f, 0.0f, 3);
    rxMap.AddWallObject(xWall);
    EXPECT_EQ(std::set<CTile>(rxMap.m_vxChanged.begin(), rxMap.m_vxChanged.end()), xExpected);
    // The set hides repeats, so equal sizes show that each tile is reported once. The list was not
    // cleared before this point, so the SetTile calls above must not report anything.
    EXPECT_EQ(rxMap.m_vxChanged.size(), xExpected.size());
    rxMap.m_vxChanged.clear();
    rxMap.RemoveWallObject(xWall);
    EXPECT_EQ(std::set<CTile>(rxMap.m_vxChanged.begin(), rxMap.m_vxChanged.end()), xExpected);

    // A tower hears what the change callback returned; its neighbours are not told.
    rxMap.m_vxChanged.clear();
    CWallObj xTower("tower0", 84.0f, 84.0f, 0.0f, 3);
    rxMap.AddWallObject(xTower);
    EXPECT_EQ(rxMap.m_iTowerValue, 7);
    EXPECT_EQ(rxMap.m_vxChanged, std::vector<CTile>{CTile(10, 10)});

    // Objects of other classes are left alone.
    const std::vector<uint16_t> viBefore = xWorld.Words();
    rxMap.AddWallObject(CWallObj("hut", 4.0f, 4.0f, 0.0f, 3));
    EXPECT_EQ(xWorld.Words(), viBefore);
}

TEST(WallMapTerrain, ChangesRevisitTheBlockAndItsBorder)
{
    CWallWorld xWorld(true);
    CRecordingWallMap& rxMap = xWorld.Map();
    // The map signs up for the terrain's events when it is built; the events raised below reach it
    // that way.
    EXPECT_EQ(xWorld.m_xTerrain.m_xEvents.NumSinks(), 1);
    const std::set<CTile> xEmpty = {{5, 6}, {4, 4}, {12, 12}};
    for (int32_t iRow = 0; iRow < 16; ++iRow) {
        for (int32_t iCol = 0; iCol < 16; ++iCol) {
            if (xEmpty.count({iCol, iRow}) == 0) {
                rxMap.SetTile(iCol, iRow, 1, 0, 1, CWallMap::Wall);
            }
        }
    }
    auto fnStamped = [&](int32_t p_iFirst, int32_t p_iLast) {
        std::set<CTile> xTiles;
        for (int32_t iRow = std::max(p_iFirst, 0); iRow <= p_iLast; ++iRow) {
            for (int32_t iCol = std::max(p_iFirst, 0); iCol <= p_iLast; ++iCol) {
                if (xEmpty.count({iCol, iRow}) == 0) {
                    xTiles.insert({iCol, iRow});
                }
            }
        }
        return xTiles;
    };
    // One change inside the block of tiles 4..7: tiles 3..8 are visited.
    xWorld.m_xTerrain.m_xEvents.Raise("TRRctLCh", {CTerrainRect{40.0f, 40.0f, 50.0f, 50.0f}});
    // Units 40 to 50 cover tiles 5 and 6. With its border the block is 6 x 6 = 36 tiles, less the
    // empty (5, 6) and (4, 4), so 34 visits are expected.
    const std::set<CTile> xExpected = fnStamped(3, 8);
    EXPECT_EQ(std::set<CTile>(rxMap.m_vxHeights.begin(), rxMap.m_vxHeights.end()), xExpected);
    EXPECT_EQ(rxMap.m_vxHeights.size(), xExpected.size());

    // Rectangles off the map are clamped to it; ones that are no number are skipped.
    rxMap.m_vxHeights.clear();
    tltest::CLogCapture xLog;
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    xWorld.m_xTerrain.m_xEvents.Raise(
        "TRRctLCh", {CTerrainRect{-1e30f, -1e30f, -1.0f, -1.0f}, CTerrainRect{fNaN, 0.0f, 8.0f, 8.0f}});
    // The far-off rectangle is cut to the corner block 0 to 3. Nothing lies below 0, so its border
    // only adds row and column 4: 25 tiles less the empty (4, 4) gives 24.
    EXPECT_EQ(rxMap.m_vxHeights.size(), fnStamped(-1, 4).size());  // the first block and its border
    EXPECT_EQ(xLog.Texts(kpkWallMapChannel).size(), 1u);

    xWorld.m_xTerrain.m_xEvents.Raise("TRNothing");
    EXPECT_NE(rxMap.GetWord(0, 0), 15);
    xWorld.m_xTerrain.m_xEvents.Raise("TRMapLoa");
    const std::vector<uint16_t> viWords = xWorld.Words();
    EXPECT_TRUE(std::all_of(viWords.begin(), viWords.end(), [](uint16_t p_i) { return p_i == 15; }));

    // Destroying the map has to take it off the event list, or the terrain would go on calling a
    // dead object. rxMap refers to that map and must not be used after this line.
    xWorld.m_pxMap.reset();
    EXPECT_EQ(xWorld.m_xTerrain.m_xEvents.NumSinks(), 0);
}

TEST(WallMapObstacles, TreesAndOtherObjectsBlockUntilRestored)
{
    CWallWorld xWorld(true);
    CWallMap& rxMap = xWorld.Map();
    CPlaceDesc xDesc;
    xDesc.m_xBounds = Vesk::CAABox(Vec3(-3, -3, 0), Vec3(6, 6, 10));
    // MarkObstacles passes over wall0 but not trap0 or the hut, which is why (6, 2) is missing
    // from the expected set.
    for (const char* pkClass : {"hut", "wall0", "trap0"}) {
        CPlaceObj xObj;
        xObj.m_pkDesc = &xDesc;
        xObj.m_sClass = pkClass;
        const float fCol = pkClass[0] == 'h' ? 2.0f : (pkClass[0] == 'w' ? 6.0f : 10.0f);
        xObj.m_vPos = Vec3(fCol * 8.0f + 4.0f, 20.0f, 0.0f);
        xWorld.m_xChecker.m_vxObjects.push_back(xObj);
    }
    xWorld.m_xForest.m_vxTrees = {Vec2(37.0f, 45.0f), Vec2(100.0f, 100.0f), Vec2(101.0f, 100.0f), Vec2(100.0f, 101.0f),
                                  Vec2(99.0f, 99.0f)};
    // An object footprint that is no number blocks nothing.
    CPlaceFootprint xOdd;
    xOdd.m_vCentre = Vec2(std::numeric_limits<float>::quiet_NaN(), 4.0f);
    rxMap.BlockFootprint(xOdd, true);
    const std::vector<uint16_t> viBefore = xWorld.Words();
    // The range is in tiles and runs past the 16 x 16 map on each side, so it has to be cut to the
    // map. The marks go on the undo list, which is what RestoreTiles uses below.
    rxMap.MarkObstacles(-5, -5, 40, 40, true);
    std::set<CTile> xBlocked;
    for (int32_t iRow = 0; iRow < 16; ++iRow) {
        for (int32_t iCol = 0; iCol < 16; ++iCol) {
            if ((rxMap.GetWord(iCol, iRow) & 0x1000) != 0) {
                xBlocked.insert({iCol, iRow});
            }
        }
    }
    // The hut and the trap, the tree near (4, 5) and the four trees near (12, 12).
    EXPECT_EQ(xBlocked, (std::set<CTile>{{2, 2}, {10, 2}, {4, 5}, {12, 12}}));
    rxMap.RestoreTiles();
    EXPECT_EQ(xWorld.Words(), viBefore);
}

// The command-27 payload: per race six classes of four names and four
// walkable bytes, then four highest indices.
CmdGolden::Bytes WallClassPayload(int32_t p_iRace, int32_t p_iClass, int32_t p_iPart, const char* p_pkName,
                                  int32_t p_iHighest)
{
    // A class with empty names takes 4 * 5 + 4 = 24 bytes and a race 6 * 24 + 16 = 160, so the
    // payload is 640 bytes plus the length of p_pkName.
    CmdGolden::Bytes viBytes;
    // Writes the value lowest byte first. Going through uint32_t turns -1 into four 0xFF bytes
    // without shifting a negative number.
    auto fnInt = [&](int32_t p_iValue) {
        for (int32_t i = 0; i < 4; ++i) {
            viBytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(p_iValue) >> (8 * i)));
        }
    };
    for (int32_t iRace = 0; iRace < 4; ++iRace) {
        for (int32_t iClass = 0; iClass < 6; ++iClass) {
            const bool bEntry = iRace == p_iRace && iClass == p_iClass;
            for (int32_t iPart = 0; iPart < 4; ++iPart) {
                const std::string sName = bEntry && iPart == p_iPart ? p_pkName : "";
                // The length counts the closing zero, so an empty name is sent as length 1
                // followed by one zero byte.
                fnInt(static_cast<int32_t>(sName.size()) + 1);
                viBytes.insert(viBytes.end(), sName.begin(), sName.end());
                viBytes.push_back(0);
            }
            for (int32_t iPart = 0; iPart < 4; ++iPart) {
                viBytes.push_back(bEntry && iPart == p_iPart ? 1 : 0);
            }
        }
        for (int32_t iPart = 0; iPart < 4; ++iPart) {
            fnInt(iRace == p_iRace && iPart == p_iPart ? p_iHighest : -1);
        }
    }
    return viBytes;
}

bool ReadWallClassPayload(const CmdGolden::Bytes& p_kviPayload, size_t p_iKeep)
{
    // A p_iKeep below the payload's size gives a message cut short. The temporary block lives
    // until the call has returned, so the pointer from Get() stays valid throughout.
    return CWallMap::ReadWallClassMap(
        CmdGolden::CHeapBlock(GetCmdChannelTag(ECmdChannel::SGameCmd), 27, p_kviPayload, p_iKeep).Get());
}

TEST(WallClassMap, TheServersTableIsFoundInNestingOrder)
{
    struct CCase
    {
        int32_t m_aiEntry[3];  // race, class, part
        // The search stops at this index, so class 2 is not found when it is 1. The reader clamps
        // it to -1..5: 99 becomes 5 and class 5 is found, while -7 becomes -1, meaning no classes.
        int32_t m_iHighest;
        bool m_bFound;
        // A trap's class number comes back in the race slot with class 0: the one stored at race
        // 2, class 3 is found as {3, 0}, and GetWallClassName takes that same form.
        int32_t m_aiFound[3];
    };
    // clang-format off
    const CCase axCases[] = {
        {{1, 2, CWallMap::Tower}, 2,  true,  {1, 2, CWallMap::Tower}},
        {{3, 5, CWallMap::Gate},  5,  true,  {3, 5, CWallMap::Gate}},
        {{2, 3, CWallMap::Trap},  3,  true,  {3, 0, CWallMap::Trap}},
        {{1, 2, CWallMap::Tower}, 1,  false, {}},  // above the highest index
        {{1, 5, CWallMap::Wall},  99, true,  {1, 5, CWallMap::Wall}},  // clamped to 5
        {{1, 0, CWallMap::Wall},  -7, false, {}},  // clamped to -1
    };
    // clang-format on
    for (const CCase& krCase : axCases) {
        SCOPED_TRACE(krCase.m_iHighest);
        CWallMap::ClearWallClassMap();
        const CmdGolden::Bytes viPayload =
            WallClassPayload(krCase.m_aiEntry[0], krCase.m_aiEntry[1], krCase.m_aiEntry[2], "tw", krCase.m_iHighest);
        ASSERT_TRUE(ReadWallClassPayload(viPayload, viPayload.size()));
        int32_t aiFound[3] = {-5, -5, -5};
        EXPECT_EQ(CWallMap::FindWallClass("tw", aiFound[0], aiFound[1], aiFound[2]), krCase.m_bFound);
        if (krCase.m_bFound) {
            EXPECT_EQ(std::vector<int32_t>(aiFound, aiFound + 3),
                      std::vector<int32_t>(krCase.m_aiFound, krCase.m_aiFound + 3));
            EXPECT_EQ(CWallMap::GetWallClassName(aiFound[0], aiFound[1], aiFound[2]), "tw");
        }
        EXPECT_LE(CWallMap::GetHighestClass(krCase.m_aiEntry[0], krCase.m_aiEntry[2]), 5);
        EXPECT_GE(CWallMap::GetHighestClass(krCase.m_aiEntry[0], krCase.m_aiEntry[2]), -1);
    }
    // This reads the table left by the last case, so adding a case after it can change the result.
    // The walkable byte is kept although that case's highest index was clamped to -1.
    EXPECT_EQ(CWallMap::IsWalkable(1, 0, CWallMap::Wall), 1);

    // A damaged payload leaves the table as it was.
    const CmdGolden::Bytes viGood = WallClassPayload(1, 2, CWallMap::Tower, "tw", 2);
    ASSERT_TRUE(ReadWallClassPayload(viGood, viGood.size()));
    const CmdGolden::Bytes viOther = WallClassPayload(0, 0, CWallMap::Wall, "other", 0);
    tltest::CLogCapture xLog;
    // The missing byte belongs to the very last highest index, long after the name "other" has
    // been read. The reader must therefore take nothing over until the whole payload has been
    // read.
    EXPECT_FALSE(ReadWallClassPayload(viOther, viOther.size() - 1));
    int32_t iRace = 0;
    int32_t iClass = 0;
    int32_t iPart = 0;
    EXPECT_FALSE(CWallMap::FindWallClass("other", iRace, iClass, iPart));
    EXPECT_TRUE(CWallMap::FindWallClass("tw", iRace, iClass, iPart));
    EXPECT_TRUE(xLog.Has("damaged wall class map ignored"));
}

TEST(WallClassMap, HostileIndicesGiveNothing)
{
    FillWallClasses();
    // Each row has one index out of range. The last two are traps, where the first index carries
    // the trap's class, so 7 and -3 are the bad values.
    const int32_t aiBad[][3] = {{4, 1, 0}, {-1, 1, 0}, {0, 6, 0}, {0, -1, 0},
                                {0, 1, 5}, {0, 1, -1}, {7, 0, 3}, {-3, 0, 3}};
    for (const auto& krBad : aiBad) {
        EXPECT_TRUE(CWallMap::GetWallClassName(krBad[0], krBad[1], krBad[2]).IsEmpty());
        EXPECT_EQ(CWallMap::IsWalkable(krBad[0], krBad[1], krBad[2]), 0);
        // The write must be dropped: below, "bad" is not found and "trap1" is still in its place.
        CWallMap::SetWallClassName(krBad[0], krBad[1], krBad[2], "bad", 1);
    }
    int32_t iRace = 0;
    int32_t iClass = 0;
    int32_t iPart = 0;
    EXPECT_FALSE(CWallMap::FindWallClass("bad", iRace, iClass, iPart));
    EXPECT_EQ(CWallMap::GetWallClassName(1, 0, CWallMap::Trap), "trap1");
    EXPECT_EQ(CWallMap::GetHighestClass(9, 0), -1);

    tltest::CLogCapture xLog;
    EXPECT_FALSE(CWallMap::LoadWallClassMap("no/such/wall_classes.txt"));
    EXPECT_TRUE(xLog.Has("Can't read file 'no/such/wall_classes.txt' for wall class map config"));
    EXPECT_EQ(CWallMap::GetWallClassName(0, 1, CWallMap::Wall), "wall0");
}

}  // namespace
