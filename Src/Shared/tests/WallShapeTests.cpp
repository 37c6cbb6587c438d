/*
 * Checks the shape and placing rules of CWallMap, from sets of neighbour levels up to whole
 * planned walls. A neighbour set holds one level difference for each of eight directions; the
 * shape tests hand such sets straight to the classifying and naming code, or let the map build
 * them from stamped tiles. The placing tests ask where a piece may stand, for gates under both
 * gate models. The plan tests run PlanWall on a wall that the fixture keeps between calls, and
 * check that a failed plan leaves that wall and the map's words as they were.
 */
#include "WallMapTestSupport.h"
#include "testing/tlLogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

using namespace WallTest;

namespace {

constexpr int32_t kiNo = CWallMap::kiAbsent;

CWallMap::CNeighbourSet WallSet(const std::map<int32_t, int32_t>& p_krxValues)
{
    CWallMap::CNeighbourSet xSet;
    // A direction missing from p_krxValues has to read as absent and not as 0, because 0 means a
    // neighbour on the same level.
    xSet.fill(kiNo);
    for (const auto& [iDir, iValue] : p_krxValues) {
        xSet[static_cast<size_t>(iDir)] = iValue;
    }
    return xSet;
}

TEST(WallShapes, ClassifyingNeighbourSets)
{
    // Even directions are diagonals, odd ones share an edge. Diagonals 0 and 2 lie beside the
    // occupied edge 1, so both are dropped, whatever their level.
    CWallMap::CNeighbourSet xSet = WallSet({{0, 0}, {1, 0}, {2, 1}, {5, 0}});
    CWallMap::DropCornerDiagonals(xSet);
    EXPECT_EQ(xSet, WallSet({{1, 0}, {5, 0}}));

    struct CCase
    {
        std::map<int32_t, int32_t> m_xSet;
        // Two neighbours are told apart by the steps between their directions: 4 apart gives 1, 2
        // apart gives 2, 3 apart gives 4, and 1 apart is refused with -1. Three and four edge
        // neighbours give 3 and 5. A level difference of 2 is refused as well.
        int32_t m_iShape;
    };
    const CCase axCases[] = {
        {{}, 0},
        {{{3, 1}}, 0},
        {{{3, 0}, {7, 0}}, 1},
        {{{3, 0}, {5, 0}}, 2},
        {{{3, 0}, {4, 0}}, -1},
        {{{2, 0}, {5, 1}}, 4},
        {{{1, 0}, {3, 0}, {5, 0}}, 3},
        {{{1, 0}, {3, 0}, {5, 0}, {7, 0}}, 5},
        {{{3, 2}, {7, 0}}, -1},
        {{{3, -1}, {7, 1}}, 1},
    };
    for (const CCase& krCase : axCases) {
        EXPECT_EQ(CWallMap::ClassifyNeighbours(WallSet(krCase.m_xSet)), krCase.m_iShape) << krCase.m_xSet.size();
    }
}

TEST(WallShapes, CornerNames)
{
    struct CCase
    {
        std::map<int32_t, int32_t> m_xSet;
        // Each part is a direction and a letter: a, b and c for level differences -1, 0 and 1, d
        // for an open direction. {1: 0, 5: -1} thus reads 1b, 3d, 5a, 7d. No neighbour at all, or
        // a single one on the same level, uses e and f instead. An empty name means the set was
        // refused.
        const char* m_pkName;
    };
    const CCase axCases[] = {
        {{}, "x2.0f.1f.2f.3f.4f.5f.6f.7f"},
        {{{3, 0}}, "x2.0f.1f.2f.3e.4f.5f.6f.7f"},
        {{{3, 1}}, "x1.3c.5d.7d.1d"},
        {{{1, 0}, {4, 0}}, "x14.1b.4b"},
        {{{1, 0}, {5, -1}}, "x1.1b.3d.5a.7d"},
        {{{1, 0}, {2, 0}}, ""},
        {{{1, 0}, {3, 0}, {4, 0}}, "x2.0d.1b.2d.3b.4b.5d.6d.7d"},
        {{{0, 0}, {1, 0}, {3, 1}, {5, 0}}, ""},
        {{{3, 2}}, ""},
    };
    for (const CCase& krCase : axCases) {
        EXPECT_EQ(std::string(CWallMap::CornerName(WallSet(krCase.m_xSet)).c_str()), krCase.m_pkName);
    }
    tltest::CLogCapture xLog;
    CWallMap::CornerName(WallSet({{1, 0}, {2, 0}}));
    EXPECT_TRUE(xLog.Has("sharp corner"));
}

// A wall run from column 3 to 5 on row 5 and a lone piece at (10, 10).
class WallTiles : public ::testing::Test
{
protected:
    void Stamp(int32_t p_iCol, int32_t p_iRow, int32_t p_iPart = CWallMap::Wall, int32_t p_iOwner = 3)
    {
        Map().SetTile(p_iCol, p_iRow, p_iOwner, 0, 1, p_iPart);
    }
    CRecordingWallMap& Map() { return m_xWorld.Map(); }
    CWallWorld m_xWorld{true};
};

TEST_F(WallTiles, ShapeBitsGateDirectionAndLevels)
{
    for (int32_t iCol = 3; iCol <= 5; ++iCol) {
        Stamp(iCol, 5);
    }
    Stamp(10, 10);
    // Tile (4, 5) has neighbours in directions 3 and 7, the lone piece has none, and their bits
    // differ. Asked for owner 4, the map finds no piece of that owner and gives 0.
    EXPECT_EQ(Map().GetTileShapeBits(4, 5, 3, 0), 0x444);
    EXPECT_EQ(Map().GetTileShapeBits(10, 10, 3, 0), 0x600);
    EXPECT_EQ(Map().GetTileShapeBits(10, 10, 4, 0), 0);
    EXPECT_EQ(Map().FindGateDirection(4, 5), 3);
    EXPECT_EQ(Map().FindGateDirection(12, 12), -1);
    EXPECT_EQ(std::string(Map().GetCornerName(4, 5, 3, 0).c_str()), "x1.3b.5d.7b.1d");

    struct CCase
    {
        float m_fHeight;
        int32_t m_iLevel;
        bool m_bSet;
        bool m_bTower;
    };
    // A level is two height units, and a part-filled one counts here: 11.7 / 2 = 5.85 gives 6. The
    // wall is accepted from level 7 and the tower from level 8, so the three heights pass neither,
    // one and both.
    const CCase axCases[] = {{11.7f, 6, false, false}, {13.7f, 7, true, false}, {15.7f, 8, true, true}};
    for (const CCase& krCase : axCases) {
        m_xWorld.m_xTerrain.m_fnHeight = [fHeight = krCase.m_fHeight](float, float) { return fHeight; };
        EXPECT_EQ(Map().TileLevel(4, 5), krCase.m_iLevel);
        CWallMap::CNeighbourSet xSet;
        EXPECT_EQ(Map().BuildNeighbourSet(4, 5, 3, 0, CWallMap::Wall, xSet), krCase.m_bSet);
        EXPECT_EQ(Map().IsShapeValid(8, 8, 3, 0, CWallMap::Tower), krCase.m_bTower);
    }
    tltest::CLogCapture xLog;
    m_xWorld.m_xTerrain.m_fnHeight = [](float, float) { return 11.7f; };
    EXPECT_EQ(Map().GetTileShapeBits(4, 5, 3, 0), 0);
    // Without a height function the ground is legal again, so the single message expected below
    // comes from the call at 11.7.
    m_xWorld.m_xTerrain.m_fnHeight = nullptr;
    Map().GetTileShapeBits(4, 5, 3, 0);
    EXPECT_EQ(xLog.Texts(kpkWallMapChannel), std::vector<std::string>{"(4,5) tile not legal"});
}

TEST(WallPlacing, BlockedTilesForBothGateModels)
{
    struct CCase
    {
        const char* m_pkWhat;
        int32_t m_aiTile[3];  // owner, class, part stamped; owner -9: nothing
        bool m_bBlockBit;
        int32_t m_iPart;
        // Expected IsBlocked for a piece of owner 3. An old gate is refused on empty ground and
        // accepted on the owner's wall; the new model accepts both. A wall on the owner's own wall
        // is blocked only in the old model. Another player's trap does not block a trap.
        bool m_bOld;
        bool m_bNew;
    };
    // clang-format off
    const CCase axCases[] = {
        {"empty, wall",           {-9, 0, 0},                false, CWallMap::Wall,  false, false},
        {"empty, gate",           {-9, 0, 0},                false, CWallMap::Gate,  true,  false},
        {"blocked",               {-9, 0, 0},                true,  CWallMap::Wall,  true,  true},
        {"own wall, wall",        {3, 1, CWallMap::Wall},    false, CWallMap::Wall,  true,  false},
        {"own wall, gate",        {3, 1, CWallMap::Wall},    false, CWallMap::Gate,  false, false},
        {"other's wall, gate",    {4, 1, CWallMap::Wall},    false, CWallMap::Gate,  true,  true},
        {"own gate, gate",        {3, 1, CWallMap::Gate},    false, CWallMap::Gate,  true,  true},
        {"own gate, wall",        {3, 1, CWallMap::Gate},    false, CWallMap::Wall,  true,  true},
        {"own wall, tower",       {3, 1, CWallMap::Wall},    false, CWallMap::Tower, false, false},
        {"own tower, tower",      {3, 1, CWallMap::Tower},   false, CWallMap::Tower, true,  true},
        {"own trap, trap",        {3, 0, CWallMap::Trap},    false, CWallMap::Trap,  true,  true},
        {"other's trap, trap",    {4, 0, CWallMap::Trap},    false, CWallMap::Trap,  false, false},
        {"own wall, trap",        {3, 1, CWallMap::Wall},    false, CWallMap::Trap,  true,  true},
    };
    // clang-format on
    for (const bool bNew : {false, true}) {
        CWallWorld xWorld(bNew);
        CWallMap& rxMap = xWorld.Map();
        for (const CCase& krCase : axCases) {
            SCOPED_TRACE(krCase.m_pkWhat);
            rxMap.Init();
            if (krCase.m_aiTile[0] != -9) {
                rxMap.SetTile(5, 5, krCase.m_aiTile[0], 0, krCase.m_aiTile[1], krCase.m_aiTile[2]);
            }
            if (krCase.m_bBlockBit) {
                rxMap.SetBlocked(5, 5, true);
            }
            EXPECT_EQ(rxMap.IsBlocked(5, 5, 3, 0, krCase.m_iPart), bNew ? krCase.m_bNew : krCase.m_bOld) << bNew;
        }
        EXPECT_TRUE(rxMap.IsBlocked(-1, 5, 3, 0, CWallMap::Wall));
        EXPECT_TRUE(rxMap.IsBlocked(5, 16, 3, 0, CWallMap::Wall));
    }
}

TEST(WallPlacing, PiecesNeedGentleGroundAndFreeTiles)
{
    CWallWorld xWorld(true);
    CWallMap& rxMap = xWorld.Map();
    // A step of 6 height units at x = 48.
    xWorld.m_xTerrain.m_fnHeight = [](float p_fX, float) { return p_fX < 48.0f ? 30.0f : 36.0f; };
    // Heights 30 and 36 are levels 15 and 18. Tile (5, 5) would join this wall across a difference
    // of 3, more than the one level a neighbour may differ. (5, 9) lies at the same step but has
    // no neighbour, and (7, 5) is level with the wall.
    rxMap.SetTile(6, 5, 3, 0, 1, CWallMap::Wall);
    const std::vector<uint16_t> viBefore = xWorld.Words();
    EXPECT_FALSE(rxMap.CanPlaceAt(5, 5, 3, 0, 1, CWallMap::Wall));
    EXPECT_TRUE(rxMap.CanPlaceAt(5, 9, 3, 0, 1, CWallMap::Wall));
    EXPECT_TRUE(rxMap.CanPlaceAt(7, 5, 3, 0, 1, CWallMap::Wall));
    EXPECT_FALSE(rxMap.CanPlaceAt(16, 5, 3, 0, 1, CWallMap::Wall));
    xWorld.m_xChecker.BlockTileCells(2, 2);
    EXPECT_FALSE(rxMap.IsTileFree(2, 2));
    // A part point lies between tiles: it is blocked only when all of them are.
    EXPECT_TRUE(rxMap.IsPartFree(2, 2, 0));
    xWorld.m_xChecker.BlockTileCells(1, 1);
    xWorld.m_xChecker.BlockTileCells(1, 2);
    xWorld.m_xChecker.BlockTileCells(2, 1);
    // Part 0 is the corner shared by (1, 1), (1, 2), (2, 1) and (2, 2), all blocked by now. Part 4
    // is the opposite corner, where the other three tiles are still open.
    EXPECT_FALSE(rxMap.IsPartFree(2, 2, 0));
    EXPECT_TRUE(rxMap.IsPartFree(2, 2, 4));
    EXPECT_FALSE(rxMap.CanPlaceAt(2, 2, 3, 0, 1, CWallMap::Wall));
    EXPECT_EQ(xWorld.Words(), viBefore);
}

TEST(WallPlacing, GatesForBothModels)
{
    struct CCase
    {
        const char* m_pkWhat;
        int32_t m_iCol;
        // The -1 in the table wraps to 7, the reverse of 3: a gate may face either way along its
        // run.
        int32_t m_iDir;
        bool m_bOld;
        bool m_bNew;
    };
    // A straight run from column 2 to 8 on row 5; the new model's one-tile
    // gate gets a gap at 5.
    // clang-format off
    const CCase axCases[] = {
        {"along the run",      4, 3,  true,  false},
        {"across the run",     4, 1,  false, false},
        {"into the run's end", 8, 3,  false, false},
        {"in the gap",         5, 3,  true,  true},
        {"in the gap, back",   5, -1, true,  true},
        {"in the gap, across", 5, 5,  false, false},
    };
    // clang-format on
    for (const bool bNew : {false, true}) {
        CWallWorld xWorld(bNew);
        CWallMap& rxMap = xWorld.Map();
        for (int32_t iCol = 2; iCol <= 8; ++iCol) {
            // An old gate replaces a wall in an unbroken run, a new one fills a gap. The cases at
            // column 5 therefore ask about a wall tile in the old model and an empty tile in the
            // new one.
            if (iCol != 5 || !bNew) {
                rxMap.SetTile(iCol, 5, 3, 0, 1, CWallMap::Wall);
            }
        }
        for (const CCase& krCase : axCases) {
            SCOPED_TRACE(krCase.m_pkWhat);
            EXPECT_EQ(rxMap.CanPlaceGate(krCase.m_iCol, 5, krCase.m_iDir, 3, 0), bNew ? krCase.m_bNew : krCase.m_bOld)
                << bNew;
        }
        if (bNew) {
            rxMap.SetTile(5, 6, 4, 0, 1, CWallMap::Tower);
            // A new gate at (5, 5) facing 3 also blocks the tiles beside it, (5, 4) and (5, 6), so
            // another player's tower on one of them rules it out.
            EXPECT_FALSE(rxMap.CanPlaceGate(5, 5, 3, 3, 0));
        }
    }
}

class WallPlans : public ::testing::Test
{
protected:
    // p_iKeep is how many leading tiles of m_xWall stay; a successful plan adds its own after
    // them. With 0 it replaces the whole list.
    bool Plan(const char* p_pkClass, Vec3 p_vStart, Vec3 p_vEnd, int32_t p_iKeep = 0)
    {
        return Map().PlanWall(3, p_pkClass, p_vStart, p_vEnd, m_xWall, p_iKeep);
    }
    static Vec3 Centre(int32_t p_iCol, int32_t p_iRow, float p_fDX = 0.0f, float p_fDY = 0.0f)
    {
        return Vec3(static_cast<float>(p_iCol) * 8.0f + 4.0f + p_fDX, static_cast<float>(p_iRow) * 8.0f + 4.0f + p_fDY,
                    0.0f);
    }
    std::vector<CTile> Tiles() const
    {
        std::vector<CTile> vxTiles;
        for (const CWallPoint& krPoint : m_xWall.m_vxPoints) {
            vxTiles.emplace_back(krPoint.m_iX, krPoint.m_iY);
        }
        return vxTiles;
    }
    CRecordingWallMap& Map() { return m_xWorld.Map(); }

    CWallWorld m_xWorld{true};
    CWallMap::CWall m_xWall;
};

TEST_F(WallPlans, ChecksBeforeSearching)
{
    // Column 13 has its centre at 13 * 8 + 4 = 108, past x = 100, so it lies on the 14.9 ground
    // that counts as under water.
    m_xWorld.m_xTerrain.m_fnHeight = [](float p_fX, float) { return p_fX > 100.0f ? 14.9f : 30.0f; };
    struct CCase
    {
        const char* m_pkClass;
        Vec3 m_vStart;
        Vec3 m_vEnd;
        const char* m_pkWarning;
    };
    const CCase axCases[] = {
        {"hut", Centre(2, 2), Centre(4, 2), "Given class (hut) not found as wall class"},
        {"wall0", Vec3(-9, 4, 0), Centre(4, 2), "start not on map"},
        {"wall0", Centre(13, 2), Centre(4, 2), "start under water"},
        {"wall0", Centre(2, 2), Vec3(4, 300, 0), "end not on map"},
        {"wall0", Centre(2, 2), Centre(13, 2), "end under water"},
    };
    // A marker value and one listed tile, so that a plan which changes the wall before it fails is
    // noticed.
    m_xWall.m_iValue = 0x55;
    CWallMap::AddWallTile(m_xWall, 1, 1, false);
    const std::vector<uint16_t> viBefore = m_xWorld.Words();
    for (const CCase& krCase : axCases) {
        tltest::CLogCapture xLog;
        EXPECT_FALSE(Plan(krCase.m_pkClass, krCase.m_vStart, krCase.m_vEnd, 1));
        EXPECT_TRUE(xLog.Has(krCase.m_pkWarning)) << krCase.m_pkWarning;
    }
    EXPECT_EQ(m_xWall.m_iValue, 0x55);
    EXPECT_EQ(Tiles(), std::vector<CTile>{CTile(1, 1)});
    EXPECT_EQ(m_xWorld.Words(), viBefore);
}

TEST_F(WallPlans, OneTileTowersAndGates)
{
    // Both points fall in tile (5, 5), so no path is needed. m_iValue packs race + (class << 3) +
    // (part << 6): a wall of class 1 is 0x08, a tower adds 2 << 6 for 0x88, a gate 1 << 6 for
    // 0x48.
    ASSERT_TRUE(Plan("wall0", Centre(5, 5), Centre(5, 5, 1.0f, 1.0f)));
    EXPECT_EQ(Tiles(), std::vector<CTile>{CTile(5, 5)});
    EXPECT_EQ(m_xWall.m_iValue, 0x08);
    EXPECT_EQ(m_xWall.m_vxPoints[0].m_iFlags, 0);

    // A tower takes the start tile and ignores the end point. The kept tile (5, 5) stays listed,
    // while m_iValue now describes the tower.
    ASSERT_TRUE(Plan("tower0", Centre(7, 7), Centre(9, 9), 1));
    EXPECT_EQ(Tiles(), (std::vector<CTile>{{5, 5}, {7, 7}}));
    EXPECT_EQ(m_xWall.m_iValue, 0x88);
    EXPECT_EQ(m_xWall.m_vxPoints[1].m_iFlags, 0);
    // No tower over a tower.
    Map().SetTile(7, 7, 3, 0, 1, CWallMap::Tower);
    EXPECT_FALSE(Plan("tower0", Centre(7, 7), Centre(9, 9), 1));

    // A gate between two wall tiles, facing where the start point lies.
    Map().SetTile(2, 10, 3, 0, 1, CWallMap::Wall);
    Map().SetTile(4, 10, 3, 0, 1, CWallMap::Wall);
    m_xWall = CWallMap::CWall();
    // The end point plays no part for a gate. The plan lists the gate's own tile first, then the
    // neighbour it faces.
    ASSERT_TRUE(Plan("gate0", Centre(3, 10, 3.9f), Vec3()));
    EXPECT_EQ(Tiles(), (std::vector<CTile>{{3, 10}, {4, 10}}));
    EXPECT_EQ(m_xWall.m_iValue, 0x48);
    EXPECT_EQ(CWallMap::GetWallClassNameOf(m_xWall), "gate0");
    m_xWall.m_iValue = 0xFF;  // a trap of class 7: no such entry
    EXPECT_TRUE(CWallMap::GetWallClassNameOf(m_xWall).IsEmpty());
}

TEST_F(WallPlans, AGateStartedOnALowerEdgeFacesIntoTheTile)
{
    // The offset from the start point to the tile's centre names the first
    // direction tried; either neighbour would take the gate.
    struct CCase
    {
        const char* m_pkWhat;
        CTile m_xBefore, m_xGate, m_xAfter;
        Vec3 m_vStart;
    };
    // Both starts lie on the edge where the tile begins: column 3 spans 24 to 32 with its centre
    // at 28, an offset of +4. The map is not cleared between the cases, so their tiles must stay
    // apart.
    const CCase axCases[] = {
        {"lower x edge", {2, 10}, {3, 10}, {4, 10}, Vec3(24.0f, 84.0f, 0.0f)},
        {"lower y edge", {8, 3}, {8, 4}, {8, 5}, Vec3(68.0f, 32.0f, 0.0f)},
    };
    for (const CCase& krCase : axCases) {
        SCOPED_TRACE(krCase.m_pkWhat);
        Map().SetTile(krCase.m_xBefore.first, krCase.m_xBefore.second, 3, 0, 1, CWallMap::Wall);
        Map().SetTile(krCase.m_xAfter.first, krCase.m_xAfter.second, 3, 0, 1, CWallMap::Wall);
        m_xWall = CWallMap::CWall();
        ASSERT_TRUE(Plan("gate0", krCase.m_vStart, Vec3()));
        EXPECT_EQ(Tiles(), (std::vector<CTile>{krCase.m_xGate, krCase.m_xAfter}));
    }
}

TEST_F(WallPlans, PathsGoAroundBlockedTiles)
{
    std::set<CTile> xBlocked;
    for (int32_t iRow = 3; iRow <= 7; ++iRow) {
        m_xWorld.m_xChecker.BlockTileCells(6, iRow);
        xBlocked.insert({6, iRow});
    }
    Map().SetTile(9, 5, 3, 0, 1, CWallMap::Wall);
    const std::vector<uint16_t> viBefore = m_xWorld.Words();
    ASSERT_TRUE(Plan("wall0", Centre(3, 5), Centre(9, 5)));
    const std::vector<CTile> vxTiles = Tiles();
    ASSERT_GE(vxTiles.size(), 7u);
    EXPECT_EQ(vxTiles.front(), CTile(3, 5));
    EXPECT_EQ(vxTiles.back(), CTile(9, 5));
    for (size_t i = 0; i < vxTiles.size(); ++i) {
        EXPECT_EQ(xBlocked.count(vxTiles[i]), 0u);
        // Flag 1 marks a tile that already carries the owner's piece, here only the stamped (9,
        // 5); the others are still to be built.
        EXPECT_EQ(m_xWall.m_vxPoints[static_cast<int32_t>(i)].m_iFlags, vxTiles[i] == CTile(9, 5) ? 1 : 0);
        if (i > 0) {
            EXPECT_LE(std::abs(vxTiles[i].first - vxTiles[i - 1].first), 1);
            EXPECT_LE(std::abs(vxTiles[i].second - vxTiles[i - 1].second), 1);
        }
    }
    EXPECT_EQ(m_xWorld.Words(), viBefore);
    // An entry left on the undo list would be written back by the next RestoreTiles, over whatever
    // had changed since.
    EXPECT_EQ(Map().NumUndo(), 0);
}

TEST_F(WallPlans, FailedPlansChangeNothing)
{
    // The end tile walled in by blocked ground: the search runs out of tiles.
    for (int32_t iRow = 7; iRow <= 11; ++iRow) {
        for (int32_t iCol = 7; iCol <= 11; ++iCol) {
            // Tiles two away from (9, 9) on either axis form a closed ring from 7 to 11 that
            // diagonal steps cannot slip through.
            if (std::abs(iRow - 9) == 2 || std::abs(iCol - 9) == 2) {
                m_xWorld.m_xChecker.BlockTileCells(iCol, iRow);
            }
        }
    }
    // 36 = 4 * 8 + 4, the centre of tile (4, 4), which the plan further down tries to use.
    m_xWorld.m_xForest.m_vxTrees.push_back(Vec2(36.0f, 36.0f));
    m_xWall.m_iValue = 0x11;
    CWallMap::AddWallTile(m_xWall, 1, 1, false);
    const std::vector<uint16_t> viBefore = m_xWorld.Words();
    EXPECT_FALSE(Plan("wall0", Centre(1, 1), Centre(9, 9), 1));
    EXPECT_EQ(m_xWorld.Words(), viBefore);
    EXPECT_EQ(m_xWall.m_iValue, 0x11);
    EXPECT_EQ(Tiles(), std::vector<CTile>{CTile(1, 1)});

    // A kept tile that can no longer be placed.
    CWallMap::AddWallTile(m_xWall, 7, 7, false);
    tltest::CLogCapture xLog;
    // (7, 7) lies on the blocked ring, so the plan fails on a kept tile although the new stretch
    // on row 2 is open.
    EXPECT_FALSE(Plan("wall0", Centre(2, 2), Centre(4, 2), 2));
    EXPECT_TRUE(xLog.Has("can't place here (7,7)"));
    EXPECT_EQ(m_xWorld.Words(), viBefore);
    EXPECT_EQ(Tiles(), (std::vector<CTile>{{1, 1}, {7, 7}}));

    // A tree at the tile's centre blocks it for the planner only.
    EXPECT_FALSE(Plan("wall0", Centre(4, 4), Centre(4, 4)));
    EXPECT_EQ(m_xWorld.Words(), viBefore);
    EXPECT_TRUE(Plan("wall0", Centre(3, 3), Centre(3, 3)));

    // Listing a tile again updates its built flag.
    CWallMap::AddWallTile(m_xWall, 3, 3, true);
    EXPECT_EQ(Tiles(), std::vector<CTile>{CTile(3, 3)});
    EXPECT_EQ(m_xWall.m_vxPoints[0].m_iFlags, 1);
    // Asking for more tiles than are listed empties the list instead of running past its start.
    CWallMap::ClearLastTiles(m_xWall, 5);
    EXPECT_EQ(m_xWall.m_vxPoints.NumEntries(), 0);
}

TEST(WallPlanBudget, ASearchThatSpendsItsPassesChangesNothing)
{
    // 56 x 56 tiles; the end is walled in, so the search keeps opening tiles
    // until its 2,500 passes are spent.
    CWallWorld xWorld(true, 56 * 8);
    for (int32_t iRow = 50; iRow <= 55; ++iRow) {
        for (int32_t iCol = 50; iCol <= 55; ++iCol) {
            // The ring spans 51 to 55. Of 56 * 56 = 3,136 tiles, 16 are in the ring and 9 inside
            // it, which leaves 3,111 to open, more than the passes allow. On a 16 x 16 map the
            // tiles would run out first.
            if (std::max(std::abs(iRow - 53), std::abs(iCol - 53)) == 2) {
                xWorld.m_xChecker.BlockTileCells(iCol, iRow);
            }
        }
    }
    xWorld.Map().SetTile(30, 30, 3, 0, 1, CWallMap::Wall);
    const std::vector<uint16_t> viBefore = xWorld.Words();
    // Three entries are put in beforehand to show that a failed search empties the list.
    std::vector<CWallPoint> vxTiles(3);
    EXPECT_FALSE(xWorld.Map().FindPath(2, 2, 53, 53, 3, 0, 1, CWallMap::Wall, vxTiles));
    EXPECT_TRUE(vxTiles.empty());
    EXPECT_EQ(xWorld.Words(), viBefore);
    EXPECT_EQ(xWorld.Map().NumUndo(), 0);
}

}  // namespace
