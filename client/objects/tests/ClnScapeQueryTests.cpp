// The client scape manager's query face: block coordinates, passability,
// the free-point bit map, picking through water, the grid handle and the
// feedback pings.
#include "clnObjects/clnScapeQuery.h"
#include "veskGfx/veskTerrain.h"
#include "testing/tlTempDir.h"
#include "zemCmdScape.h"
#include "zsl/zslScriptPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

using cln::CScapeQuery;

namespace {

// The renderer as the queries see it: one fixed hit for any ray.
class CScapeQueryViewStub : public cln::IScapeQueryView
{
public:
    bool m_bHit = true;
    Vec3 m_vHit{0.0f, 0.0f, 0.0f};
    Vesk::CRay m_xCursor;
    int32_t m_iGridMode = 0;
    uint32_t m_iGridColor = 0xFF7F7F7Fu;
    bool m_bWater = true;

    bool GetCursorRay(Vesk::CRay& po_rxRay) const override
    {
        po_rxRay = m_xCursor;
        return true;
    }
    bool IntersectRay(const Vesk::CRay&, Vec3& po_rvHit) override
    {
        if (m_bHit) {
            // The output is written on a hit and left alone on a miss, so the zero point that the
            // miss case of the pick test expects has to come from the query and not from this
            // stub.
            po_rvHit = m_vHit;
        }
        return m_bHit;
    }
    // Hands back the ground argument unchanged, which lets a test read from the result which
    // ground value the query passed on.
    float GetWaveSeaLevel(float, float, float, float p_fGround) const override { return p_fGround; }
    bool GetWaterDraw() const override { return m_bWater; }
    void SetWaterDraw(bool p_bEnable) override { m_bWater = p_bEnable; }
    int32_t GetGridMode() const override { return m_iGridMode; }
    void SetGridMode(int32_t p_iMode) override { m_iGridMode = p_iMode; }
    uint32_t GetGridColor() const override { return m_iGridColor; }
    void SetGridColor(uint32_t p_iColor) override { m_iGridColor = p_iColor; }
};

// One recorded AddGroundMark call. The members stand in the parameter order because the recorder
// fills them by brace initialisation, so reordering them would silently swap sizes, factors or
// colours.
struct SScapeQueryMark
{
    Vec3 m_vPos;
    float m_fSize;
    float m_fA, m_fB;
    uint32_t m_iColorA, m_iColorB;
};

// Keeps the marks in call order. The ping test picks them out by index, so the order in which
// pings draw within one update shows in its expectations.
class CScapeQueryMarks : public cln::IScapeGroundMarks
{
public:
    std::vector<SScapeQueryMark> m_vxMarks;

    void AddGroundMark(const Vec3& p_krvPos, float p_fSize, float p_fFactorA, float p_fFactorB, uint32_t p_iColorA,
                       uint32_t p_iColorB) override
    {
        m_vxMarks.push_back(SScapeQueryMark{p_krvPos, p_fSize, p_fFactorA, p_fFactorB, p_iColorA, p_iColorB});
    }
};

// Stands in for the server link and keeps the sent event pointers, so a test can decode a message
// after the call that sent it has returned.
class CScapeQuerySender : public cln::IScapeCmdSender
{
public:
    std::vector<CEvtPointer> m_vxSent;

    bool SendToServer(const CEvtPointer& p_krMsg) override
    {
        m_vxSent.push_back(p_krMsg);
        return true;
    }
};

// Sets the class of the 4 x 4 cell (p_iCellX, p_iCellY).
void ScapeQuerySetCell(Vesk::CTerrain& p_rxTerrain, int32_t p_iCellX, int32_t p_iCellY, uint8_t p_iClass)
{
    // Aims at the middle of the cell: cell (1, 1) covers 4 to 8 on both axes and is addressed as
    // (6, 6), well clear of rounding at the edges. A failed ASSERT here leaves this helper, while
    // the calling test runs on.
    ASSERT_TRUE(p_rxTerrain.SetCellClasses(4.0f * static_cast<float>(p_iCellX) + 2.0f,
                                           4.0f * static_cast<float>(p_iCellY) + 2.0f, &p_iClass, 1, 1));
}

}  // namespace

TEST(ScapeQuery, BlockCoordsTruncateTowardZeroAndStayInsideTheIntRange)
{
    struct SCase
    {
        Vec3 m_vPos;
        int32_t m_iX, m_iY;
    };
    const SCase vxCases[] = {
        {Vec3(-0.5f, 33.0f, 0.0f), 0, 1},
        {Vec3(-40.0f, 0.0f, 0.0f), -1, 0},
        {Vec3(31.9f, 64.0f, 5.0f), 0, 2},
        {Vec3(-64.5f, -31.0f, 0.0f), -2, 0},
        // Not finite: no block; past the int range: its ends.
        {Vec3(std::nanf(""), INFINITY, 0.0f), -1, -1},
        {Vec3(1.0e30f, -1.0e30f, 0.0f), 2147483647, -2147483647 - 1},
    };
    for (const SCase& rkCase : vxCases) {
        // 99 is not an expected result in the table, so an output that was left unwritten fails
        // the comparison.
        int32_t iX = 99;
        int32_t iY = 99;
        CScapeQuery::GetBlockCoords(rkCase.m_vPos, iX, iY);
        EXPECT_EQ(iX, rkCase.m_iX) << rkCase.m_vPos.x;
        EXPECT_EQ(iY, rkCase.m_iY) << rkCase.m_vPos.y;
    }
}

// Passability is read at the point shifted by (+2, +2): (2.5, 2.5) lies in cell (0, 0), but the
// class that decides is the one at (4.5, 4.5), in cell (1, 1). Cell (0, 0) holds the blocking
// class 4 throughout, so a lookup without the shift would fail for the passable classes.
TEST(ScapeQuery, PassabilityTestsTheCellTwoUnitsOnAgainstTheClassMask)
{
    Vesk::CTerrain xTerrain;
    ASSERT_TRUE(xTerrain.InitMap(64, 64, 20.0f));
    CScapeQuery xQuery(xTerrain);
    // The point's own cell is impassable; only the cell at (+2, +2) counts.
    ScapeQuerySetCell(xTerrain, 0, 0, 4);
    // Indexed by class: 4 and 7 block, the other six let units pass.
    const bool vbPassable[8] = {true, true, true, true, false, true, true, false};
    for (uint8_t iClass = 0; iClass < 8; ++iClass) {
        ScapeQuerySetCell(xTerrain, 1, 1, iClass);
        // GetMaterial looks at the point itself. The shift belongs to GetMatPassability alone, and
        // these two lines keep the difference fixed.
        EXPECT_EQ(xQuery.GetMaterial(2.5f, 2.5f), 4);
        EXPECT_EQ(xQuery.GetMaterial(4.5f, 4.5f), iClass);
        EXPECT_EQ(xQuery.GetMatPassability(2.5f, 2.5f), vbPassable[iClass]) << int(iClass);
    }
    // Outside the map the class is 2: passable.
    EXPECT_TRUE(xQuery.GetMatPassability(-50.0f, 500.0f));
}

// A bit covers 2 x 2 units and its index is (y / 2) * width + x / 2. Point (4, 2) on the map of
// width 3 gives 1 * 3 + 2 = 5, which is set in 0x22 and therefore taken; (4, 0) gives bit 2 and is
// free. Points outside the map, negative ones included, count as free.
TEST(ScapeQuery, FreePointMapBoundsAndRefusals)
{
    Vesk::CTerrain xTerrain;
    CScapeQuery xQuery(xTerrain);
    // 3 x 2 bits: bit 1 (x 2..3, y 0..1) and bit 5 (x 4..5, y 2..3) taken.
    ASSERT_TRUE(xQuery.SetFreePointMap(3, 2, {0x22}));
    struct SCase
    {
        int32_t m_iX, m_iY;
        bool m_bFree;
    };
    const SCase vxCases[] = {
        {-1, 5, true}, {0, 0, true}, {2, 0, false}, {3, 1, false}, {4, 2, false},
        {5, 3, false}, {4, 0, true}, {6, 0, true},  {0, 4, true},  {100000, 100000, true},
    };
    for (const SCase& rkCase : vxCases) {
        EXPECT_EQ(xQuery.IsFreePointFixLand(rkCase.m_iX, rkCase.m_iY), rkCase.m_bFree)
            << rkCase.m_iX << "," << rkCase.m_iY;
    }
    // Too few bytes for the size, or a negative size: refused, old map kept.
    EXPECT_FALSE(xQuery.SetFreePointMap(9, 9, {0xFF}));
    // The call above needs 9 * 9 = 81 bits, so 11 bytes, and brings one. Here the byte count
    // cannot be weighed against the size at all, because the width is negative.
    EXPECT_FALSE(xQuery.SetFreePointMap(-8, 1, {0xFF}));
    EXPECT_FALSE(xQuery.IsFreePointFixLand(2, 0));
    // Bit 0 is clear in 0x22 but set in 0xFF, so this point would turn taken if a refused call had
    // stored its bytes.
    EXPECT_TRUE(xQuery.IsFreePointFixLand(0, 0));
}

// The renderer reports a hit on the ground under the sea. Mode kind 0 returns that hit, while mode
// kind 1 moves it back along the ray to the sea level of 16.
TEST(ScapeQuery, PickGoesThroughWaterOnlyInTheEditor)
{
    Vesk::CTerrain xTerrain;
    ASSERT_TRUE(xTerrain.InitMap(64, 64, 10.0f));
    CScapeQuery xQuery(xTerrain);
    CScapeQueryViewStub xView;
    xView.m_xCursor = Vesk::CRay(Vec3(0.0f, 0.0f, 50.0f), Vec3(1.0f, 0.0f, -1.0f));
    xView.m_vHit = Vec3(40.0f, 0.0f, 10.0f);
    // Nothing to pick with before the renderer is there.
    Vec3 vNone = xQuery.GetPickPoint();
    // With no view set the pick falls back to the zero point instead of calling into a renderer.
    EXPECT_EQ(vNone.x, 0.0f);
    xQuery.SetView(&xView);

    xQuery.SetModeKind(0);
    const Vec3 vFloor = xQuery.GetPickPoint();
    EXPECT_FLOAT_EQ(vFloor.x, 40.0f);
    EXPECT_FLOAT_EQ(vFloor.z, 10.0f);

    // The ray starts at z = 50 and drops one unit for each unit of x. It reaches 16 after 34
    // steps, so the point on the water is (34, 0, 16) and not the floor hit at x = 40.
    xQuery.SetModeKind(1);
    const Vec3 vWater = xQuery.GetPickPoint();
    EXPECT_FLOAT_EQ(vWater.x, 34.0f);
    EXPECT_FLOAT_EQ(vWater.z, 16.0f);

    // Ground above the sea is hit as it is.
    xView.m_vHit = Vec3(12.0f, 3.0f, 20.0f);
    Vec3 vPoint;
    // Mode kind 1 is still set here. A hit at z = 20 lies above 16, so the water step leaves it
    // alone.
    EXPECT_TRUE(xQuery.Pick(xView.m_xCursor, vPoint));
    EXPECT_FLOAT_EQ(vPoint.z, 20.0f);

    xView.m_bHit = false;
    // Filled with fives first, so the zeros below prove that a miss clears the output and does not
    // just leave it as it was.
    vPoint = Vec3(5.0f, 5.0f, 5.0f);
    EXPECT_FALSE(xQuery.Pick(xView.m_xCursor, vPoint));
    EXPECT_EQ(vPoint.x, 0.0f);
    EXPECT_EQ(vPoint.y, 0.0f);
    EXPECT_EQ(vPoint.z, 0.0f);
}

// The same calls are made before and after SetView. Without a view the query answers with fixed
// defaults; with one, the grid and water settings land in the renderer's state.
TEST(ScapeQuery, RendererFacesWithAndWithoutTheRenderer)
{
    Vesk::CTerrain xTerrain;
    ASSERT_TRUE(xTerrain.InitMap(96, 64, 10.0f));
    CScapeQuery xQuery(xTerrain);
    EXPECT_EQ(xQuery.GetGrid().GetGridType(), 0);
    // Setting a grid type with no renderer behind the handle has to be harmless.
    xQuery.GetGrid().SetGridType(2);
    EXPECT_FALSE(xQuery.GetWaterDraw());
    // The fallback is the sea level of 16, not the terrain height of 10 at that point.
    EXPECT_EQ(xQuery.GetWaveSeaLevel(5.0f, 5.0f, 1.0f), 16.0f);

    CScapeQueryViewStub xView;
    xQuery.SetView(&xView);
    cln::CScapeGrid xGrid = xQuery.GetGrid();
    xGrid.SetGridType(2);
    xGrid.SetColor(0xFF102030u);
    EXPECT_EQ(xView.m_iGridMode, 2);
    // Read through a fresh handle, so the colour cannot be living in xGrid alone. A handle is a
    // way to the setting, not its owner.
    EXPECT_EQ(xQuery.GetGrid().GetColor(), 0xFF102030u);
    xQuery.SetWaterDraw(false);
    EXPECT_FALSE(xView.m_bWater);
    // The ground is left for the renderer to look up.
    EXPECT_EQ(xQuery.GetWaveSeaLevel(5.0f, 5.0f, 1.0f), CScapeQuery::kfNoGround);

    // The map is flat at 10, so there is no coast to take a normal from and the direction falls
    // back to +x.
    const Vec3 vShore = xQuery.GetShoreDir(40.0f, 40.0f);
    EXPECT_EQ(vShore.x, 1.0f);
    EXPECT_EQ(vShore.y, 0.0f);
    EXPECT_EQ(vShore.z, 0.0f);
    // Width in blocks is 96 / 32 = 3, while GetMapHeight answers in units. The rectangle's right
    // edge equals the block count, one past the last block index 2.
    EXPECT_EQ(xQuery.GetWidthInBlocks(), 3);
    EXPECT_EQ(xQuery.GetMapHeight(), 64);
    EXPECT_EQ(xQuery.GetMapRectInBlocks().right, 3);
}

TEST(ScapeQuery, PingSitsOnTheGroundOrTheSea)
{
    Vesk::CTerrain xTerrain;
    ASSERT_TRUE(xTerrain.InitMap(64, 64, 10.0f));
    // Lifts block (1, 1) alone, 16 x 16 samples placed 2 units apart, so x and y from 32 to 62
    // stand at 30 and the rest of the map stays at 10.
    for (int32_t j = 0; j < 16; ++j) {
        for (int32_t i = 0; i < 16; ++i) {
            xTerrain.SetSampleHeight(1, 1, i, j, 30.0f);
        }
    }
    CScapeQuery xQuery(xTerrain);
    // The z passed in does not matter: 99 and 0 are both replaced. Ground at 10 lies under the
    // sea, so the first ping is put at 16. The second falls on sample 8 of the raised block and
    // ends at 28.5, which is 1.5 below the samples.
    xQuery.AddScapeFeedbackPing(Vec3(8.0f, 8.0f, 99.0f));
    xQuery.AddScapeFeedbackPing(Vec3(48.0f, 48.0f, 0.0f));
    ASSERT_EQ(xQuery.GetPings().GetPings().size(), 2u);
    EXPECT_FLOAT_EQ(xQuery.GetPings().GetPings()[0].m_vPos.z, 16.0f);
    EXPECT_FLOAT_EQ(xQuery.GetPings().GetPings()[1].m_vPos.z, 28.5f);
}

TEST(ScapeQuery, PingLivesFortyOneUpdatesAndFades)
{
    // The terrain gets no InitMap, so this also shows that a ping can be placed while there is no
    // map.
    Vesk::CTerrain xTerrain;
    CScapeQuery xQuery(xTerrain);
    CScapeQueryMarks xMarks;
    xQuery.SetGroundMarks(&xMarks);
    xQuery.AddScapeFeedbackPing(Vec3(3.0f, 4.0f, 0.0f));
    // The ring grows by about 0.05 an update. Forty steps end a hair under 2, so the ping is still
    // listed after this loop and draws once more in its 41st update before it goes.
    for (int32_t i = 0; i < 40; ++i) {
        xQuery.UpdatePings();
    }
    ASSERT_EQ(xQuery.GetPings().GetPings().size(), 1u);
    // A second ping behind the first moves into its place when it goes.
    xQuery.AddScapeFeedbackPing(Vec3(7.0f, 7.0f, 0.0f));
    xQuery.UpdatePings();
    ASSERT_EQ(xQuery.GetPings().GetPings().size(), 1u);
    EXPECT_EQ(xQuery.GetPings().GetPings()[0].m_vPos.x, 7.0f);
    // 41 marks come from the first ping and one from the second. In the shared update the older
    // ping draws first, so index 40 is its last ring and index 41 is the newcomer's first.
    ASSERT_EQ(xMarks.m_vxMarks.size(), 42u);

    const SScapeQueryMark& rkFirst = xMarks.m_vxMarks.front();
    EXPECT_EQ(rkFirst.m_fSize, 0.0f);
    // The top byte is alpha. A ring starts white at 0xFA = 250 and ends black at 0x32 = 50, with
    // both colour arguments equal at the start.
    EXPECT_EQ(rkFirst.m_iColorA, 0xFAFFFFFFu);
    EXPECT_EQ(rkFirst.m_iColorB, rkFirst.m_iColorA);
    EXPECT_FLOAT_EQ(rkFirst.m_fA, 0.2f);
    EXPECT_FLOAT_EQ(rkFirst.m_fB, 0.2f);
    // The first ping's last ring: age just under 2, black at alpha 50.
    const SScapeQueryMark& rkLast = xMarks.m_vxMarks[40];
    EXPECT_EQ(rkLast.m_vPos.x, 3.0f);
    EXPECT_GT(rkLast.m_fSize, 1.999f);
    EXPECT_LT(rkLast.m_fSize, 2.0f);
    EXPECT_EQ(rkLast.m_iColorA, 0x32000000u);

    // Without ground marks the pings still age out.
    xQuery.SetGroundMarks(nullptr);
    // The second ping has had one update, so forty more bring it to the same 41 and the list is
    // empty right after this loop.
    for (int32_t i = 0; i < 40; ++i) {
        xQuery.UpdatePings();
    }
    EXPECT_TRUE(xQuery.GetPings().GetPings().empty());
}

// A raise changes the local terrain and sends one message with the block and the amount. The
// arguments are checked before either happens, so a refused call leaves both the terrain and the
// send list alone.
TEST(ScapeQuery, RaiseBlockChangesTheBlockAndTellsTheServer)
{
    Vesk::CTerrain xTerrain;
    ASSERT_TRUE(xTerrain.InitMap(64, 64, 10.0f));
    CScapeQuery xQuery(xTerrain);
    CScapeQuerySender xSender;
    xQuery.SetSender(&xSender);
    ASSERT_TRUE(xQuery.RaiseBlock(1, 0, 3.0f));
    // Opposite corners of the block go from 10 to 13, and the neighbouring block's last sample
    // stays at 10, so the raise stops at the block edge.
    EXPECT_FLOAT_EQ(xTerrain.GetSampleHeight(1, 0, 0, 0), 13.0f);
    EXPECT_FLOAT_EQ(xTerrain.GetSampleHeight(1, 0, 15, 15), 13.0f);
    EXPECT_FLOAT_EQ(xTerrain.GetSampleHeight(0, 0, 15, 15), 10.0f);
    ASSERT_EQ(xSender.m_vxSent.size(), 1u);
    int32_t iX = -1;
    int32_t iY = -1;
    int32_t iAmount = 0;
    // Decodes the sent event again. The height step 3.0 travels as the whole number 3.
    ASSERT_TRUE(ZEM::ReadSScapCmd13(*xSender.m_vxSent[0], iX, iY, iAmount));
    EXPECT_EQ(iX, 1);
    EXPECT_EQ(iY, 0);
    EXPECT_EQ(iAmount, 3);

    // Outside the map or not a number: nothing changes, nothing is sent.
    EXPECT_FALSE(xQuery.RaiseBlock(2, 0, 1.0f));
    // The map is two blocks wide, so index 2 above is the first one past the end and -1 the first
    // one before the start.
    EXPECT_FALSE(xQuery.RaiseBlock(-1, 0, 1.0f));
    EXPECT_FALSE(xQuery.RaiseBlock(0, 0, std::nanf("")));
    // The amount is finite, but it is far beyond what the 32-bit integer in the message can hold.
    EXPECT_FALSE(xQuery.RaiseBlock(0, 0, 1.0e30f));
    EXPECT_FLOAT_EQ(xTerrain.GetSampleHeight(0, 0, 3, 3), 10.0f);
    EXPECT_EQ(xSender.m_vxSent.size(), 1u);
}

TEST(ScapeQuery, ShoreDirIsTheCoastNormalAndEastElsewhere)
{
    // Rising east by 0.5 per unit through the sea level at x = 80.3.
    Vesk::CTerrain xTerrain;
    ASSERT_TRUE(xTerrain.InitMap(128, 64, 0.0f));
    for (int32_t iBlock = 0; iBlock < 8; ++iBlock) {
        for (int32_t i = 0; i < 256; ++i) {
            // Blocks 0 to 7 form four columns and two rows, and i walks the 16 x 16 samples of a
            // block row by row. Block 2 with sample 8 gives x = 64 + 16 = 80, height 15.85; the
            // next sample at 82 has 16.85, so the coast runs between them.
            const float fX = static_cast<float>(32 * (iBlock % 4) + 2 * (i % 16));
            xTerrain.SetSampleHeight(iBlock % 4, iBlock / 4, i % 16, i / 16,
                                     std::max(1.0f, std::min(60.0f, 16.0f + 0.5f * (fX - 80.3f))));
        }
    }
    xTerrain.ResetBlockHeightCaches();
    // Build works from the terrain's heights, so it has to come after the last sample is set.
    xTerrain.GetShoreMap().Build(xTerrain);
    CScapeQuery xQuery(xTerrain);
    const Vec3 vCoast = xQuery.GetShoreDir(81.0f, 40.0f);
    // Compared with a tolerance because the normal is computed from the height samples. It points
    // up the slope, from the water to the land.
    EXPECT_NEAR(vCoast.x, 1.0f, 0.01f);
    EXPECT_NEAR(vCoast.y, 0.0f, 0.05f);
    EXPECT_EQ(vCoast.z, 0.0f);
    // A point on the sea floor clamped to height 1, one well inland and one off the map. The
    // fallback direction is exact, so it is compared without tolerance.
    for (const Vec3& krvAway : {Vec3(10.0f, 10.0f, 0.0f), Vec3(120.0f, 50.0f, 0.0f), Vec3(-50.0f, 10.0f, 0.0f)}) {
        const Vec3 vDir = xQuery.GetShoreDir(krvAway.x, krvAway.y);
        EXPECT_EQ(vDir.x, 1.0f) << krvAway.x;
        EXPECT_EQ(vDir.y, 0.0f) << krvAway.x;
    }
}

TEST(ScapeQuery, ExportOBJWritesOnlyWhereScriptsMayWrite)
{
    tltest::CTempDir xDir("tl_scape_export_");
    std::filesystem::create_directories(xDir / "data");
    std::filesystem::create_directories(xDir / "tmp");
    const std::string sData = (xDir / "data").string();
    const std::string sTemp = (xDir / "tmp").string();
    // The roots are static and shared by the whole process. The first argument is the data root
    // and the fourth the temporary one; the two between stay unset.
    CZslScriptPaths::SetRoots(sData.c_str(), nullptr, nullptr, sTemp.c_str());
    Vesk::CTerrain xTerrain;
    ASSERT_TRUE(xTerrain.InitMap(32, 32, 1.0f));
    cln::CScapeQuery xQuery(xTerrain);
    EXPECT_TRUE(xQuery.ExportOBJ(YStr((xDir / "tmp" / "scape.obj").string().c_str())));
    EXPECT_TRUE(std::filesystem::exists(xDir / "tmp" / "scape.obj"));
    // The data root is read-only to scripts; names leaving the roots are refused.
    for (const char* pkName : {"scape.obj", "../scape.obj", "NUL"}) {
        // A bare name is looked up under the data root, the second name climbs out of it, and NUL
        // is a device name on Windows.
        EXPECT_FALSE(xQuery.ExportOBJ(YStr(pkName))) << pkName;
    }
    // These are the two places where the relative names would have landed, so a refusal must also
    // leave no file behind.
    EXPECT_FALSE(std::filesystem::exists(xDir / "data" / "scape.obj"));
    EXPECT_FALSE(std::filesystem::exists(xDir / "scape.obj"));
    // Clears the shared roots so that tests running later in this process do not inherit paths
    // into this temporary folder.
    CZslScriptPaths::SetRoots(nullptr, nullptr, nullptr, nullptr);
}
