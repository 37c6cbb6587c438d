// The water planes of one block written into memory: depth factors, corner
// alphas, water coordinates, clip positions and the index order.
#include "veskGfx/landscape/veskScapeBlocks.h"
#include "veskGfx/landscape/veskWaterTiles.h"
#include "veskGfx/veskTerrain.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace Vesk;

namespace {

// A 4 x 4-block map at height 4 with block (1, 0) raised to 30 and block
// (2, 0) sunk to 0.
void WaterTileTerrain(CTerrain& po_rxTerrain)
{
    ASSERT_TRUE(po_rxTerrain.InitMap(128, 128, 4.0f));
    for (int32_t j = 0; j <= 16; ++j) {
        for (int32_t i = 0; i <= 16; ++i) {
            po_rxTerrain.SetSampleHeight(1, 0, std::min(i, 15), std::min(j, 15), 30.0f);
            po_rxTerrain.SetSampleHeight(2, 0, std::min(i, 15), std::min(j, 15), 0.0f);
        }
    }
    po_rxTerrain.ResetBlockHeightCaches();
}

Vec3 WaterTileProject(const Vec3& p_krvPoint, const void*)
{
    return Vec3(2.0f * p_krvPoint.x, 3.0f * p_krvPoint.y, 0.0f);
}

}  // namespace

TEST(WaterTiles, ShaderGridDepthClipAndIndices)
{
    CTerrain xTerrain;
    WaterTileTerrain(xTerrain);
    SWaterShaderTile xTile{16.0f, 0.375f, Mat4()};
    xTile.m_xViewProj.SetIdentity();
    xTile.m_xViewProj.At(3, 0) = 5.0f;  // a translation shows the row-vector product
    xTile.m_xViewProj.At(2, 3) = 0.5f;
    std::array<SWaterShaderVertex, kiWaterGridVertices> axVertices{};
    std::array<uint16_t, kiWaterGridIndices> aiIndices{};
    // Block (1, 0) lies above the sea: depth factor 0.
    BuildWaterShaderTile(xTerrain, 1, 0, xTile, 100, axVertices.data(), aiIndices.data());
    EXPECT_EQ(axVertices[40].m_iColor, 0u);
    // Block (0, 0): 12 units deep, deeper than 1 / 0.375: 255 in red.
    BuildWaterShaderTile(xTerrain, 0, 0, xTile, 100, axVertices.data(), aiIndices.data());
    EXPECT_EQ(axVertices[40].m_iColor, 255u << 16);
    const SWaterShaderVertex& krV = axVertices[10];  // row 1, column 1
    EXPECT_FLOAT_EQ(krV.m_fX, 4.0f);
    EXPECT_FLOAT_EQ(krV.m_fY, 4.0f);
    EXPECT_FLOAT_EQ(krV.m_fZ, 16.0f);
    EXPECT_FLOAT_EQ(krV.m_afClip[0], 9.0f);
    EXPECT_FLOAT_EQ(krV.m_afClip[1], 4.0f);
    EXPECT_FLOAT_EQ(krV.m_afClip[2], 16.0f);
    EXPECT_FLOAT_EQ(krV.m_afClip[3], 9.0f);
    EXPECT_FLOAT_EQ(axVertices[80].m_fX, 32.0f);
    EXPECT_FLOAT_EQ(axVertices[80].m_fY, 32.0f);
    const std::array<uint16_t, 6> aiFirst = {100, 101, 110, 100, 110, 109};
    EXPECT_TRUE(std::equal(aiFirst.begin(), aiFirst.end(), aiIndices.begin()));
    // The last square's corner is grid point 7 x 9 + 7 = 70.
    const std::array<uint16_t, 6> aiLast = {170, 171, 180, 170, 180, 179};
    EXPECT_TRUE(std::equal(aiLast.begin(), aiLast.end(), aiIndices.end() - 6));

    // Shallow water between the two: a partial depth factor.
    xTile.m_fSeaLevel = 5.0f;
    BuildWaterShaderTile(xTerrain, 0, 0, xTile, 0, axVertices.data(), aiIndices.data());
    EXPECT_EQ(axVertices[40].m_iColor, static_cast<uint32_t>(0.375f * 255.0f) << 16);
}

// Beyond the map's east edge the terrain's flat index reads the next block
// row: on a 2 x 2-block map whose lower row is land, the water east of the
// upper row would come out as shallow as that land. Points on or beyond the
// edge are outside ground instead, in both ways of drawing.
TEST(WaterTiles, WaterBeyondTheMapIsDeep)
{
    CTerrain xTerrain;
    ASSERT_TRUE(xTerrain.InitMap(64, 64, 4.0f));
    for (int32_t bx = 0; bx < 2; ++bx) {
        xTerrain.AddBlockHeight(bx, 1, 26.0f);
    }
    ASSERT_EQ(xTerrain.GetHeight(70.0f, 4.0f, false), 30.0f);  // the flat index's reading
    SWaterShaderTile xTile{16.0f, 0.375f, Mat4()};
    xTile.m_xViewProj.SetIdentity();
    std::array<SWaterShaderVertex, kiWaterGridVertices> axVertices{};
    std::array<uint16_t, kiWaterGridIndices> aiIndices{};
    struct SCase
    {
        int32_t m_iBlockX, m_iBlockY;
    };
    // East of the upper row, the upper row's east column, north, west.
    const SCase kaxCases[] = {{2, 0}, {1, 0}, {1, -1}, {-1, 0}};
    for (const SCase& krCase : kaxCases) {
        SCOPED_TRACE(testing::Message() << krCase.m_iBlockX << "," << krCase.m_iBlockY);
        BuildWaterShaderTile(xTerrain, krCase.m_iBlockX, krCase.m_iBlockY, xTile, 0, axVertices.data(),
                             aiIndices.data());
        for (int32_t iRow = 0; iRow < 8; ++iRow) {
            EXPECT_EQ(axVertices[iRow * 9 + 8].m_iColor, 255u << 16) << iRow;
        }
        const SWaterSimpleTile xSimple{16.0f, 100, 200, 0, Vec3(0, 0, 100), 0.0, 0.0f, 1.0f, false};
        std::array<SWaterSimpleVertex, 4> axCorners{};
        BuildWaterSimpleTile(xTerrain, krCase.m_iBlockX, krCase.m_iBlockY, xSimple, 0, axCorners.data(),
                             aiIndices.data());
        EXPECT_EQ(axCorners[1].m_iColor >> 24, 200u);  // the north-east corner
    }
    // Inside, the grid points still read the terrain: the land row is dry.
    BuildWaterShaderTile(xTerrain, 0, 1, xTile, 0, axVertices.data(), aiIndices.data());
    EXPECT_EQ(axVertices[40].m_iColor, 0u);
}

TEST(WaterTiles, ReflectionGridScreenCoordinatesAndIndices)
{
    std::array<SWaterReflectVertex, kiWaterGridVertices> axVertices{};
    std::array<uint16_t, kiWaterGridIndices> aiIndices{};
    BuildWaterReflectTile(1, 2, 16.0f, WaterTileProject, nullptr, 256.0f, 512.0f, 7, axVertices.data(),
                          aiIndices.data());
    EXPECT_FLOAT_EQ(axVertices[0].m_fX, 32.0f);
    EXPECT_FLOAT_EQ(axVertices[0].m_fY, 64.0f);
    EXPECT_FLOAT_EQ(axVertices[0].m_fZ, 16.1f);
    EXPECT_EQ(axVertices[0].m_iColor, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(axVertices[0].m_fU, 64.0f / 256.0f);
    EXPECT_FLOAT_EQ(axVertices[0].m_fV, 192.0f / 512.0f);
    const std::array<uint16_t, 6> aiFirst = {7, 16, 8, 8, 16, 17};
    EXPECT_TRUE(std::equal(aiFirst.begin(), aiFirst.end(), aiIndices.begin()));
}

TEST(WaterTiles, CornerAlphasStayBetweenTheirBounds)
{
    struct SCase
    {
        float m_fSea;
        float m_fGround;
        uint32_t m_iAlpha;
    };
    // Min 100, max 200: at or above the sea exactly the minimum, at half
    // depth the maximum, deeper no more; no depth without a positive sea.
    const SCase axCases[] = {
        {16.0f, 20.0f, 100}, {16.0f, 16.0f, 100},  {16.0f, 8.0f, 200},  {16.0f, 12.0f, 106},
        {16.0f, 0.0f, 200},  {16.0f, -50.0f, 200}, {0.0f, -10.0f, 100}, {-5.0f, -10.0f, 100},
    };
    for (const SCase& krCase : axCases) {
        SCOPED_TRACE(krCase.m_fGround);
        EXPECT_EQ(WaterCornerAlpha(krCase.m_fSea, krCase.m_fGround, 100, 200), krCase.m_iAlpha);
    }
    // Settings past a byte are held to 0..255.
    EXPECT_EQ(WaterCornerAlpha(16.0f, 0.0f, 100, 900), 255u);
    EXPECT_EQ(WaterCornerAlpha(16.0f, 20.0f, -20, 100), 0u);
}

TEST(WaterTiles, SimpleQuadCornersAndWaterCoordinates)
{
    CTerrain xTerrain;
    WaterTileTerrain(xTerrain);
    SWaterSimpleTile xTile{};
    xTile.m_fSeaLevel = 16.0f;
    xTile.m_iMinAlpha = 100;
    xTile.m_iMaxSurfaceAlpha = 200;
    xTile.m_iSkyColor = 0x12345678u;
    xTile.m_vEye = Vec3(64.0f, 64.0f, 200.0f);
    xTile.m_fTime = 10.25;
    xTile.m_fTimeFactor = 2.0f;
    xTile.m_fTextureScale = 2.0f;
    xTile.m_bPerturb = false;
    std::array<SWaterSimpleVertex, 4> axVertices{};
    std::array<uint16_t, 6> aiIndices{};
    BuildWaterSimpleTile(xTerrain, 1, 1, xTile, 40, axVertices.data(), aiIndices.data());
    const float afX[4] = {32.0f, 64.0f, 32.0f, 64.0f};
    const float afY[4] = {32.0f, 32.0f, 64.0f, 64.0f};
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const SWaterSimpleVertex& krV = axVertices[static_cast<size_t>(i)];
        EXPECT_FLOAT_EQ(krV.m_fX, afX[i]);
        EXPECT_FLOAT_EQ(krV.m_fY, afY[i]);
        EXPECT_FLOAT_EQ(krV.m_fNZ, 1.0f);
        EXPECT_EQ(krV.m_iColor & 0x00FFFFFFu, 0x345678u);
        // Plain scaled positions: 1/16 per unit less the block's whole part.
        EXPECT_FLOAT_EQ(krV.m_afWater[0], afX[i] / 16.0f - 2.0f);
        EXPECT_FLOAT_EQ(krV.m_afWater[1], afY[i] / 16.0f - 2.0f);
        EXPECT_FLOAT_EQ(krV.m_afWater[2], 0.5f);
        EXPECT_GT(krV.m_afSky[0], 0.0f);
        EXPECT_LT(krV.m_afSky[0], 1.0f);
    }
    const std::array<uint16_t, 6> aiQuad = {40, 41, 42, 41, 43, 42};
    EXPECT_EQ(aiIndices, aiQuad);
    // Block (1, 0) lies above the sea, block (2, 0) on ground 0 (deep).
    BuildWaterSimpleTile(xTerrain, 1, 0, xTile, 0, axVertices.data(), aiIndices.data());
    EXPECT_EQ(axVertices[0].m_iColor >> 24, 100u);
    BuildWaterSimpleTile(xTerrain, 2, 0, xTile, 0, axVertices.data(), aiIndices.data());
    EXPECT_EQ(axVertices[3].m_iColor >> 24, 200u);

    // Perturbed coordinates move, and w differs between the corners.
    xTile.m_bPerturb = true;
    BuildWaterSimpleTile(xTerrain, 1, 1, xTile, 0, axVertices.data(), aiIndices.data());
    EXPECT_NE(axVertices[0].m_afWater[2], axVertices[3].m_afWater[2]);
}

TEST(WaterTiles, RecordsThatGetWater)
{
    struct SCase
    {
        uint8_t m_iTouches;
        uint8_t m_iWithin;
        bool m_bInMap;
        bool m_bWanted;
    };
    const SCase axCases[] = {
        {1, 1, true, true},  {1, 0, true, false},  {0, 1, true, false},
        {1, 0, false, true}, {0, 1, false, false}, {1, 1, false, true},
    };
    for (const SCase& krCase : axCases) {
        CVisibleBlock xBlock{};
        xBlock.m_iTouchesWater = krCase.m_iTouches;
        xBlock.m_iWithinRange = krCase.m_iWithin;
        EXPECT_EQ(WaterBlockWanted(xBlock, krCase.m_bInMap), krCase.m_bWanted)
            << int(krCase.m_iTouches) << int(krCase.m_iWithin) << krCase.m_bInMap;
    }
}
