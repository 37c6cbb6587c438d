/*
 * Computes the vertices and indices of one 32-unit water block from the sea level, the terrain
 * heights and the block's grid position. The shader and reflection builders lay out 9 x 9 points
 * and copy their indices from one shared pattern, while the simple builder writes four corners and
 * six indices of its own. Ground height becomes a depth factor in the shader colour or, through
 * WaterCornerAlpha, the corner alpha of the simple quad. Each builder adds p_iBase to its indices,
 * so several blocks can share one buffer. Only the index pattern outlives a call, so blocks can be
 * built in any order.
 */
#include "veskGfx/landscape/veskWaterTiles.h"

#include "veskGfx/landscape/veskScapeBlocks.h"
#include "veskGfx/landscape/veskScapePick.h"
#include "veskGfx/veskTerrain.h"

#include <algorithm>
#include <cmath>

namespace Vesk {

namespace {

// These values depend on each other: 8 squares of 4 units span the 32-unit block and need 9 points
// a side. That gives the 81 vertices and 8 x 8 x 6 = 384 indices of the header, so a change to one
// means changing the others.
constexpr float kfWaterBlock = 32.0f;
constexpr int32_t kiWaterBlockUnits = 32;
constexpr int32_t kiWaterGridUnits = 4;
constexpr float kfWaterGridStep = 4.0f;
constexpr int32_t kiWaterGridSide = 9;
constexpr float kfWaterTwoPi = 6.2831853f;

struct SWaterGridIndexTable
{
    uint16_t m_aiShader[kiWaterGridIndices];
    uint16_t m_aiReflect[kiWaterGridIndices];
};

// Two triangles per square of the 9 x 9 grid, from the square's corner a;
// the reflection's are turned over. Made once: every block adds its base.
SWaterGridIndexTable MakeWaterGridIndices()
{
    SWaterGridIndexTable xTable{};
    int32_t n = 0;
    for (int32_t iRow = 0; iRow < kiWaterGridSide - 1; ++iRow) {
        for (int32_t iCol = 0; iCol < kiWaterGridSide - 1; ++iCol) {
            const int32_t a = iRow * kiWaterGridSide + iCol;
            // For row 1, column 2, a is 11 and the shader triangles are 11, 12, 21 and 11, 21, 20.
            // The offsets 9 and 10 are one row down and one row down plus one column, so they hold
            // only for a side of 9. The reflection runs the other way round and splits the square
            // along the other diagonal.
            const int32_t aiShader[6] = {a, a + 1, a + 10, a, a + 10, a + 9};
            const int32_t aiReflect[6] = {a, a + 9, a + 1, a + 1, a + 9, a + 10};
            for (int32_t i = 0; i < 6; ++i, ++n) {
                xTable.m_aiShader[n] = static_cast<uint16_t>(aiShader[i]);
                xTable.m_aiReflect[n] = static_cast<uint16_t>(aiReflect[i]);
            }
        }
    }
    return xTable;
}

void WaterGridIndices(uint16_t p_iBase, bool p_bReflect, uint16_t* po_piIndices)
{
    static const SWaterGridIndexTable s_xTable = MakeWaterGridIndices();
    const uint16_t* pkiFrom = p_bReflect ? s_xTable.m_aiReflect : s_xTable.m_aiShader;
    for (int32_t i = 0; i < kiWaterGridIndices; ++i) {
        // The sum is cut to 16 bits, so a grid's base may be at most 65455 (65535 - 80) before
        // indices wrap to the buffer's start.
        po_piIndices[i] = static_cast<uint16_t>(p_iBase + pkiFrom[i]);
    }
}

// Shifts the water coordinates by two sine waves of the world position alone, so blocks that share
// a corner get the same shift there and the texture does not tear. The first two coordinates move
// by at most 0.4, the third by at most 0.7.
void WaterPerturb(float p_fX, float p_fY, float (&p_rafWater)[3])
{
    // The sines add up to -4..4 here and -6..6 below. Adding two pi first keeps the value
    // positive, so fmod returns an angle from 0 up to two pi.
    const float fA =
        std::fmod(2.0f * (std::sin(0.0093f * p_fX) + std::sin(0.00912f * p_fY)) + kfWaterTwoPi, kfWaterTwoPi);
    const float fB = std::fmod(3.0f * (std::sin(0.31f * p_fX) + std::sin(0.27f * p_fY)) + kfWaterTwoPi, kfWaterTwoPi);
    p_rafWater[0] += 0.3f * std::sin(fA) + 0.1f * std::sin(fB);
    p_rafWater[1] += 0.3f * std::cos(fA) + 0.1f * std::cos(fB);
    p_rafWater[2] += 0.7f * std::sin(1.2f * fB);
}

// The ground under a water grid point or corner (always on a height
// sample). Points on or beyond the map's edges are outside: the terrain's
// flat index would read another block row's samples there, and the water
// beyond the east and north edges would look as shallow as the island.
float WaterGround(const CTerrain& p_krTerrain, int32_t p_iX, int32_t p_iY)
{
    return p_krTerrain.GetMapSampleHeight(p_iX, p_iY);
}

}  // namespace

bool WaterBlockWanted(const CVisibleBlock& p_krBlock, bool p_bInMap)
{
    return p_krBlock.m_iTouchesWater != 0 && (!p_bInMap || p_krBlock.m_iWithinRange != 0);
}

// Alpha grows with the fourth power of the relative depth. With sea level 20, ground 15 and alphas
// 0 to 127, the depth is 0.25, the factor 16 x 0.25^4 = 0.0625, and 7.94 is cut to 7. Ground at or
// above the sea gives the minimum.
uint32_t WaterCornerAlpha(float p_fSeaLevel, float p_fGround, int32_t p_iMinAlpha, int32_t p_iMaxSurfaceAlpha)
{
    // A sea level at or below 0 has no depth to divide by.
    float fDepth = p_fSeaLevel > 0.0f ? std::max(p_fSeaLevel - p_fGround, 0.0f) / p_fSeaLevel : 0.0f;
    // An infinite or NaN ground height ends here as depth 0; converting NaN to an integer below
    // would be undefined.
    if (!std::isfinite(fDepth)) {
        fDepth = 0.0f;
    }
    const float fSquare = fDepth * fDepth;
    // 16 d^4 reaches 1 at half depth; deeper corners stay at the maximum.
    const float fF = std::min(16.0f * fSquare * fSquare, 1.0f);
    const int64_t iAlpha =
        p_iMinAlpha + static_cast<int64_t>(static_cast<float>(p_iMaxSurfaceAlpha - p_iMinAlpha) * fF);
    // The result must fit one byte, because the caller shifts it into the top 8 bits of the
    // colour.
    return static_cast<uint32_t>(std::clamp<int64_t>(iAlpha, 0, 255));
}

// The clip position is the row vector (x, y, z, 1) times the matrix, built up in steps: the z and
// translation rows once per tile, the y row once per grid row, and the x row per vertex.
void BuildWaterShaderTile(const CTerrain& p_krTerrain, int32_t p_iBlockX, int32_t p_iBlockY,
                          const SWaterShaderTile& p_krTile, uint16_t p_iBase, SWaterShaderVertex* po_pxVertices,
                          uint16_t* po_piIndices)
{
    const int32_t iX0 = kiWaterBlockUnits * p_iBlockX;
    const int32_t iY0 = kiWaterBlockUnits * p_iBlockY;
    const float fH = p_krTile.m_fSeaLevel;
    const Mat4& krVP = p_krTile.m_xViewProj;
    // The clip position's part that holds for the whole tile, then per row.
    float afTile[4];
    for (int32_t j = 0; j < 4; ++j) {
        afTile[j] = fH * krVP.At(2, j) + krVP.At(3, j);
    }
    for (int32_t iRow = 0; iRow < kiWaterGridSide; ++iRow) {
        const int32_t iY = iY0 + kiWaterGridUnits * iRow;
        float afRow[4];
        for (int32_t j = 0; j < 4; ++j) {
            afRow[j] = static_cast<float>(iY) * krVP.At(1, j) + afTile[j];
        }
        for (int32_t iCol = 0; iCol < kiWaterGridSide; ++iCol) {
            SWaterShaderVertex& rxV = po_pxVertices[iRow * kiWaterGridSide + iCol];
            const int32_t iX = iX0 + kiWaterGridUnits * iCol;
            rxV.m_fX = static_cast<float>(iX);
            rxV.m_fY = static_cast<float>(iY);
            rxV.m_fZ = fH;
            // Water above the ground times the depth scale, held to 0..1. Depth 2 at scale 0.375
            // gives 0.75, then 191, stored as 0x00BF0000; dry ground gives 0.
            const float fQ = std::clamp((fH - WaterGround(p_krTerrain, iX, iY)) * p_krTile.m_fDepthScale, 0.0f, 1.0f);
            rxV.m_iColor = static_cast<uint32_t>(fQ * 255.0f) << 16;
            for (int32_t j = 0; j < 4; ++j) {
                rxV.m_afClip[j] = rxV.m_fX * krVP.At(0, j) + afRow[j];
            }
        }
    }
    WaterGridIndices(p_iBase, false, po_piIndices);
}

void BuildWaterSimpleTile(const CTerrain& p_krTerrain, int32_t p_iBlockX, int32_t p_iBlockY,
                          const SWaterSimpleTile& p_krTile, uint16_t p_iBase, SWaterSimpleVertex* po_pxVertices,
                          uint16_t* po_piIndices)
{
    const float fX0 = kfWaterBlock * static_cast<float>(p_iBlockX);
    const float fY0 = kfWaterBlock * static_cast<float>(p_iBlockY);
    const float fH = p_krTile.m_fSeaLevel;
    // Texture repeats per unit: a scale of 1 lays the texture once across a block.
    const float fK = p_krTile.m_fTextureScale / kfWaterBlock;
    const double fW = p_krTile.m_fTime * p_krTile.m_fTimeFactor;
    // Only the fraction of the scaled time is used: 10.5 s at factor 1.2 is 12.6, giving 0.6. The
    // product stays in double until then, so long game times keep their smooth steps; a value that
    // is not finite gives 0.
    const float fFrac = std::isfinite(fW) ? static_cast<float>(fW - std::floor(fW)) : 0.0f;
    const uint32_t iSky = p_krTile.m_iSkyColor & 0x00FFFFFFu;
    for (int32_t i = 0; i < 4; ++i) {
        SWaterSimpleVertex& rxV = po_pxVertices[i];
        // Bit 0 of i picks the far x side and bit 1 the far y side, which makes the corners 0 and
        // 1 near, 2 and 3 far in y. The quad indices below rely on this order.
        rxV.m_fX = fX0 + ((i & 1) != 0 ? kfWaterBlock : 0.0f);
        rxV.m_fY = fY0 + ((i & 2) != 0 ? kfWaterBlock : 0.0f);
        rxV.m_fZ = fH;
        rxV.m_fNX = rxV.m_fNY = 0.0f;
        rxV.m_fNZ = 1.0f;
        const float fGround = WaterGround(p_krTerrain, kiWaterBlockUnits * (p_iBlockX + (i & 1)),
                                          kiWaterBlockUnits * (p_iBlockY + (i >> 1)));
        rxV.m_iColor = WaterCornerAlpha(fH, fGround, p_krTile.m_iMinAlpha, p_krTile.m_iMaxSurfaceAlpha) << 24 | iSky;
        const SScapeWaterVertex xSky = MakeScapeWaterVertex(Vec3(rxV.m_fX, rxV.m_fY, fH), p_krTile.m_vEye, 0u, fH);
        rxV.m_afSky[0] = xSky.m_fU;
        rxV.m_afSky[1] = xSky.m_fV;
        rxV.m_afSky[2] = 0.0f;
        // Takes off the whole repeats at the block's origin. Block 100 at scale 1 then runs from 0
        // to 1 instead of 100 to 101, which looks the same on a repeating texture and keeps float
        // precision.
        rxV.m_afWater[0] = rxV.m_fX * fK - std::floor(fX0 * fK);
        rxV.m_afWater[1] = rxV.m_fY * fK - std::floor(fY0 * fK);
        rxV.m_afWater[2] = fFrac;
        if (p_krTile.m_bPerturb) {
            WaterPerturb(rxV.m_fX, rxV.m_fY, rxV.m_afWater);
        }
    }
    const uint16_t aiQuad[6] = {0, 1, 2, 1, 3, 2};
    for (int32_t i = 0; i < 6; ++i) {
        po_piIndices[i] = static_cast<uint16_t>(p_iBase + aiQuad[i]);
    }
}

void BuildWaterReflectTile(int32_t p_iBlockX, int32_t p_iBlockY, float p_fSeaLevel, WaterProjectFn p_pfProject,
                           const void* p_pkUser, float p_fWidth, float p_fHeight, uint16_t p_iBase,
                           SWaterReflectVertex* po_pxVertices, uint16_t* po_piIndices)
{
    const float fX0 = kfWaterBlock * static_cast<float>(p_iBlockX);
    const float fY0 = kfWaterBlock * static_cast<float>(p_iBlockY);
    // A size of zero or less gives coordinates of 0 instead of a division by zero. At width 1024,
    // pixel 256 becomes 0.25.
    const float fInvW = p_fWidth > 0.0f ? 1.0f / p_fWidth : 0.0f;
    const float fInvH = p_fHeight > 0.0f ? 1.0f / p_fHeight : 0.0f;
    for (int32_t iRow = 0; iRow < kiWaterGridSide; ++iRow) {
        for (int32_t iCol = 0; iCol < kiWaterGridSide; ++iCol) {
            SWaterReflectVertex& rxV = po_pxVertices[iRow * kiWaterGridSide + iCol];
            rxV.m_fX = fX0 + kfWaterGridStep * static_cast<float>(iCol);
            rxV.m_fY = fY0 + kfWaterGridStep * static_cast<float>(iRow);
            // Lifted a little above the sea level the other two builders use, so the overlay does
            // not lie in the same plane as the water.
            rxV.m_fZ = p_fSeaLevel + 0.1f;
            rxV.m_iColor = 0xFFFFFFFFu;
            const Vec3 vScreen = p_pfProject(Vec3(rxV.m_fX, rxV.m_fY, rxV.m_fZ), p_pkUser);
            rxV.m_fU = vScreen.x * fInvW;
            rxV.m_fV = vScreen.y * fInvH;
        }
    }
    WaterGridIndices(p_iBase, true, po_piIndices);
}

}  // namespace Vesk
