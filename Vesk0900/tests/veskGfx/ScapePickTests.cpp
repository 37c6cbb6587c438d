// The terrain renderer's device-free services: ray picking over the visible
// blocks, the grid and sea-floor meshes, the wave sea level and the water
// vertex.
#include "veskCore/veskWave.h"
#include "veskGfx/landscape/veskScapePick.h"
#include "veskGfx/veskTerrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

using namespace Vesk;

namespace {

std::vector<CVisibleBlock> ScapePickVisible(std::initializer_list<std::pair<int32_t, int32_t>> p_xBlocks)
{
    std::vector<CVisibleBlock> vxResult;
    for (const auto& rkBlock : p_xBlocks) {
        CVisibleBlock xBlock{};
        xBlock.m_iX = static_cast<int16_t>(rkBlock.first);
        xBlock.m_iY = static_cast<int16_t>(rkBlock.second);
        vxResult.push_back(xBlock);
    }
    return vxResult;
}

// A 4 x 4-block map at height 10 with block (1, 1) raised to 30.
void ScapePickTerrain(CTerrain& po_rxTerrain)
{
    ASSERT_TRUE(po_rxTerrain.InitMap(128, 128, 10.0f));
    for (int32_t j = 0; j < 16; ++j) {
        for (int32_t i = 0; i < 16; ++i) {
            po_rxTerrain.SetSampleHeight(1, 1, i, j, 30.0f);
        }
    }
    po_rxTerrain.ResetBlockHeightCaches();
}

}  // namespace

TEST(ScapePick, StraightDownHitsTheSurfaceBelowTheOrigin)
{
    CTerrain xTerrain;
    ScapePickTerrain(xTerrain);
    const auto vxVisible = ScapePickVisible({{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 2}});
    std::vector<Vec3> vxHits;
    // Points inside a block, on a quad edge and on a block corner.
    const Vec3 avOrigins[] = {Vec3(5.3f, 7.1f, 100.0f), Vec3(40.0f, 41.0f, 100.0f), Vec3(64.0f, 64.0f, 50.0f)};
    const float afGround[] = {10.0f, 30.0f, 10.0f};
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_GE(ScapeIntersectRayAll(xTerrain, vxVisible, CRay(avOrigins[i], Vec3(0, 0, -1)), vxHits), 1);
        EXPECT_NEAR(vxHits[0].x, avOrigins[i].x, 1e-3f);
        EXPECT_NEAR(vxHits[0].y, avOrigins[i].y, 1e-3f);
        EXPECT_NEAR(vxHits[0].z, afGround[i], 1e-3f);
    }
}

TEST(ScapePick, OnlyHitsInFrontOfTheOriginAndOnlyOnVisibleBlocks)
{
    CTerrain xTerrain;
    ScapePickTerrain(xTerrain);
    std::vector<Vec3> vxHits;
    const auto vxVisible = ScapePickVisible({{0, 0}});
    // Below the surface looking up: the surface above, never the one behind.
    ASSERT_EQ(ScapeIntersectRayAll(xTerrain, vxVisible, CRay(Vec3(8.3f, 7.1f, 5), Vec3(0, 0, 1)), vxHits), 1);
    EXPECT_NEAR(vxHits[0].z, 10.0f, 1e-3f);
    EXPECT_EQ(ScapeIntersectRayAll(xTerrain, vxVisible, CRay(Vec3(8, 8, 5), Vec3(0, 0, -1)), vxHits), 0);
    // The terrain is there but the block is not in view.
    EXPECT_EQ(ScapeIntersectRayAll(xTerrain, vxVisible, CRay(Vec3(72, 8, 100), Vec3(0, 0, -1)), vxHits), 0);
    // A zero direction picks nothing.
    EXPECT_EQ(ScapeIntersectRayAll(xTerrain, vxVisible, CRay(Vec3(8, 8, 100), Vec3(0, 0, 0)), vxHits), 0);
}

TEST(ScapePick, AllHitsAreSortedNearestFirstAlongEveryDirection)
{
    CTerrain xTerrain;
    ScapePickTerrain(xTerrain);
    std::vector<CVisibleBlock> vxVisible;
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            vxVisible.push_back(ScapePickVisible({{x, y}})[0]);
        }
    }
    // Flat rays at height 20 cross the raised block's walls twice; the one
    // along y has no x part, the one along x no y part.
    struct SCase
    {
        Vec3 m_vOrigin;
        Vec3 m_vDir;
    };
    const SCase axCases[] = {{Vec3(48, 2, 20), Vec3(0, 1, 0)},
                             {Vec3(2, 48, 20), Vec3(1, 0, 0)},
                             {Vec3(120, 120, 20), Vec3(-1, -1, 0)},
                             {Vec3(2, 40, 20), Vec3(3, 1, 0)}};
    std::vector<Vec3> vxHits;
    for (const SCase& rkCase : axCases) {
        SCOPED_TRACE(rkCase.m_vOrigin.ToYStr().c_str());
        ASSERT_GE(ScapeIntersectRayAll(xTerrain, vxVisible, CRay(rkCase.m_vOrigin, rkCase.m_vDir), vxHits), 2);
        for (size_t i = 1; i < vxHits.size(); ++i) {
            EXPECT_LE(LengthSq(vxHits[i - 1] - rkCase.m_vOrigin), LengthSq(vxHits[i] - rkCase.m_vOrigin));
        }
        // The first hit lies on the raised block's near wall.
        EXPECT_TRUE(vxHits[0].x >= 30.0f && vxHits[0].x <= 66.0f && vxHits[0].y >= 30.0f && vxHits[0].y <= 66.0f);
    }
}

TEST(ScapePick, GridModesGiveTheirVertexAndIndexCounts)
{
    CTerrain xTerrain;
    ScapePickTerrain(xTerrain);
    struct SCase
    {
        int32_t m_iMode;
        int32_t m_iVertices;
        int32_t m_iIndices;
    };
    const SCase axCases[] = {{1, 81, 512}, {2, 289, 2048}, {5, 4, 8}};
    EXPECT_EQ(ScapeGridSquares(0), 0);
    for (const SCase& rkCase : axCases) {
        const int32_t n = ScapeGridSquares(rkCase.m_iMode);
        EXPECT_EQ((n + 1) * (n + 1), rkCase.m_iVertices);
        EXPECT_EQ(8 * n * n, rkCase.m_iIndices);
        std::vector<SScapeGridVertex> vxVertices(rkCase.m_iVertices);
        std::vector<uint16_t> viIndices(rkCase.m_iIndices);
        BuildScapeGridBlock(xTerrain, 1, 1, n, kiScapeGridColor, vxVertices.data(), viIndices.data(), 100);
        for (uint16_t iIndex : viIndices) {
            ASSERT_GE(iIndex, 100);
            ASSERT_LT(iIndex, 100 + rkCase.m_iVertices);
        }
        EXPECT_FLOAT_EQ(vxVertices[0].m_fX, 32.0f);
        EXPECT_FLOAT_EQ(vxVertices[0].m_fZ, 30.1f);
        EXPECT_EQ(vxVertices.back().m_iColor, kiScapeGridColor);
    }
    // Mode 1's last vertex is the first sample of the next block.
    std::vector<SScapeGridVertex> vxVertices(81);
    std::vector<uint16_t> viIndices(512);
    BuildScapeGridBlock(xTerrain, 0, 0, 8, kiScapeGridColor, vxVertices.data(), viIndices.data(), 0);
    EXPECT_FLOAT_EQ(vxVertices[80].m_fX, 32.0f);
    EXPECT_FLOAT_EQ(vxVertices[80].m_fY, 32.0f);
    EXPECT_FLOAT_EQ(vxVertices[80].m_fZ, 30.1f);
    // The first square's four segments.
    const uint16_t aiFirst[8] = {0, 1, 0, 9, 10, 9, 10, 1};
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(viIndices[i], aiFirst[i]);
    }
}

TEST(ScapePick, TheSeaFloorSpansThreeMapSizesAndNeedsASize)
{
    SScapeFloorVertex axVertices[kiScapeFloorVertices] = {};
    uint16_t aiIndices[kiScapeFloorIndices] = {};
    ASSERT_TRUE(BuildScapeSeaFloor(8, 8, 0xFF102030u, axVertices, aiIndices));
    EXPECT_FLOAT_EQ(axVertices[0].m_fX, -256.0f);
    EXPECT_FLOAT_EQ(axVertices[0].m_fY, -256.0f);
    EXPECT_FLOAT_EQ(axVertices[99].m_fX, 512.0f);
    EXPECT_FLOAT_EQ(axVertices[99].m_fY, 512.0f);
    for (const SScapeFloorVertex& rkVertex : axVertices) {
        ASSERT_FLOAT_EQ(rkVertex.m_fZ, -0.1f);
        ASSERT_FLOAT_EQ(rkVertex.m_fNZ, 1.0f);
        ASSERT_EQ(rkVertex.m_iColor, 0xFF102030u);
    }
    for (uint16_t iIndex : aiIndices) {
        ASSERT_LT(iIndex, kiScapeFloorVertices);
    }
    EXPECT_EQ(aiIndices[480], 88);
    EXPECT_EQ(aiIndices[485], 98);
    // Every quad's two triangles face up.
    for (int32_t i = 0; i < kiScapeFloorIndices; i += 3) {
        const SScapeFloorVertex& a = axVertices[aiIndices[i]];
        const SScapeFloorVertex& b = axVertices[aiIndices[i + 1]];
        const SScapeFloorVertex& c = axVertices[aiIndices[i + 2]];
        ASSERT_GT((b.m_fX - a.m_fX) * (c.m_fY - a.m_fY) - (b.m_fY - a.m_fY) * (c.m_fX - a.m_fX), 0.0f);
    }
    const SScapeFloorVertex xUntouched = axVertices[5];
    EXPECT_FALSE(BuildScapeSeaFloor(0, 8, 1u, axVertices, aiIndices));
    EXPECT_FALSE(BuildScapeSeaFloor(8, 0, 1u, axVertices, aiIndices));
    EXPECT_EQ(axVertices[5].m_iColor, xUntouched.m_iColor);
}

TEST(ScapePick, WavesVanishOnTheShoreAndFarOutside)
{
    InitRandomWaveTable(1.0f, 2.0f);
    for (int32_t i = 0; i < 32; ++i) {
        *GetWaveValue(i) = (i % 2 == 0) ? 1.0f : -0.5f;
    }
    CTerrain xTerrain;
    ASSERT_TRUE(xTerrain.InitMap(128, 128, 0.0f));
    const float fSea = 16.0f;
    // Ground at or above the sea, given or taken from the terrain.
    EXPECT_EQ(ScapeWaveSeaLevel(xTerrain, fSea, 40.0f, 40.0f, 16.0f), fSea);
    EXPECT_EQ(ScapeWaveSeaLevel(xTerrain, fSea, 40.0f, 40.0f, 25.0f), fSea);
    // Outside by more than 120 units, or not a position at all.
    const float afFar[][2] = {{-121.0f, 0.0f},         {0.0f, -121.0f}, {128.0f + 121.0f, 5.0f},
                              {5.0f, 128.0f + 121.0f}, {NAN, 0.0f},     {0.0f, INFINITY}};
    for (const auto& rkPoint : afFar) {
        EXPECT_EQ(ScapeWaveSeaLevel(xTerrain, fSea, rkPoint[0], rkPoint[1], -16.0f), fSea);
    }
    // Deep water: 16 units deep gives at most 0.512 of wave.
    const float fDeep = ScapeWaveSeaLevel(xTerrain, fSea, 40.0f, 40.0f, -16.0f);
    EXPECT_NE(fDeep, fSea);
    EXPECT_LE(std::fabs(fDeep - fSea), 0.512f + 1e-4f);
    // At a block corner the corner's wave value alone counts.
    const float fWave = *GetWaveValue(static_cast<int32_t>(32.0f / 120.0f * 4.19f + 64.0f / 120.0f * 3.49f));
    EXPECT_NEAR(ScapeWaveSeaLevel(xTerrain, fSea, 32.0f, 64.0f, 6.0f), fSea + fWave * 0.2f, 1e-5f);
    // A NaN ground counts as no depth.
    EXPECT_EQ(ScapeWaveSeaLevel(xTerrain, fSea, 40.0f, 40.0f, NAN), fSea);
}

TEST(ScapePick, WaterVertexSitsAtTheSeaLevelWithClampedCoordinates)
{
    const SScapeWaterVertex xBelow = MakeScapeWaterVertex(Vec3(10, 20, 3), Vec3(10, 20, 50), 0xFF00FF00u, 16.0f);
    EXPECT_FLOAT_EQ(xBelow.m_fZ, 16.0f);
    EXPECT_FLOAT_EQ(xBelow.m_fU, 0.5f);
    EXPECT_FLOAT_EQ(xBelow.m_fV, 0.5f);
    EXPECT_EQ(xBelow.m_iColor, 0xFF00FF00u);
    EXPECT_EQ(xBelow.m_iSpare, 0u);
    // Looking along +x at eye height: u at its least.
    const SScapeWaterVertex xFar = MakeScapeWaterVertex(Vec3(1000, 0, 16), Vec3(0, 0, 16), 0u, 16.0f);
    EXPECT_FLOAT_EQ(xFar.m_fU, 0.1f);
    const SScapeWaterVertex xBack = MakeScapeWaterVertex(Vec3(-1000, -1000, 16), Vec3(0, 0, 16), 0u, 16.0f);
    EXPECT_NEAR(xBack.m_fU, 0.5f + 0.4f * std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(xBack.m_fV, 0.5f + 0.4f * std::sqrt(0.5f), 1e-5f);
}
