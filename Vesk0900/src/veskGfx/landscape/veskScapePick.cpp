/*
 * Answers questions about the landscape around the drawn blocks from the terrain's heights, and
 * fills arrays of the caller with grid and sea-floor meshes. Ray picking narrows in steps: the
 * ray's ground line selects blocks from the visible list, a box test discards those it passes over
 * or under, and the rest are tested triangle by triangle before the hits are sorted. The mesh
 * functions write through bare pointers without a size, so the caller must provide the room
 * beforehand. No state is kept here between calls.
 */
#include "veskGfx/landscape/veskScapePick.h"

#include "veskCore/veskBox.h"
#include "veskCore/veskGeometryIntersect.h"
#include "veskCore/veskWave.h"
#include "veskGfx/veskTerrain.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Vesk {

namespace {

constexpr float kfScapePickBlock = 32.0f;

// Both ends count, so a line running exactly along a shared edge selects the blocks on both sides.
bool ScapePickInSpan(float p_fValue)
{
    return p_fValue >= 0.0f && p_fValue <= kfScapePickBlock;
}

// Whether the ray's ground line crosses the block's square. A line along y
// (no x part) is tested by its x alone: the slope form would miss every
// block but the origin's row.
bool ScapePickCandidate(const CRay& p_krRay, float p_fX, float p_fY)
{
    const Vec3& vO = p_krRay.m_vOrigin;
    const Vec3& vD = p_krRay.m_vDir;
    // A ray straight up or down has a single point on the ground instead of a line, so its y must
    // then lie in the block as well.
    if (vD.x == 0.0f) {
        return ScapePickInSpan(vO.x - p_fX) && (vD.y != 0.0f || ScapePickInSpan(vO.y - p_fY));
    }
    const float fK = vD.y / vD.x;
    const float fU = p_fX - vO.x;
    // The line is cut with the square's two x edges, then with its two y edges. For origin (40,
    // 0), direction (1, 10) and the block at (32, 32), y is -80 at x = 32 and 240 at x = 64, both
    // outside 32 to 64. At y = 32, however, x is 43.2, so the block is taken.
    if (ScapePickInSpan(vO.y + fU * fK - p_fY) || ScapePickInSpan(vO.y + (fU + kfScapePickBlock) * fK - p_fY)) {
        return true;
    }
    // A line along x has one fixed y, which the test above has already judged; going on would
    // divide by zero.
    if (fK == 0.0f) {
        return false;
    }
    const float fC = 1.0f / fK;
    const float fW = p_fY - vO.y;
    return ScapePickInSpan(fW * fC + vO.x - p_fX) || ScapePickInSpan((fW + kfScapePickBlock) * fC + vO.x - p_fX);
}

// Samples lie 2 units apart, 16 to a block side: sample 17 is at 34, the second one of block 1.
Vec3 ScapePickSample(const CTerrain& p_krTerrain, int32_t p_iSampleX, int32_t p_iSampleY)
{
    const float fX = 2.0f * static_cast<float>(p_iSampleX);
    const float fY = 2.0f * static_cast<float>(p_iSampleY);
    return Vec3(fX, fY, p_krTerrain.GetHeight(fX, fY, false));
}

void ScapePickTriangle(const CRay& p_krRay, const Vec3& p_krvA, const Vec3& p_krvB, const Vec3& p_krvC,
                       std::vector<Vec3>& po_rvxHits)
{
    Vec3 vHit;
    // The candidate test works on the whole line, so blocks behind the origin get this far; the
    // dot product drops their hits and keeps one at the origin itself.
    if (IntersectRayTriangle(p_krRay, CTriangle(p_krvA, p_krvB, p_krvC), vHit) &&
        Dot(vHit - p_krRay.m_vOrigin, p_krRay.m_vDir) >= 0.0f) {
        po_rvxHits.push_back(vHit);
    }
}

void ScapePickBlock(const CTerrain& p_krTerrain, int32_t p_iBlockX, int32_t p_iBlockY, const CRay& p_krRay,
                    std::vector<Vec3>& po_rvxHits)
{
    // The block's quads reach the first samples of the +x and +y
    // neighbours, so their boxes count too; a flat block's box has no
    // height, hence the margin.
    float fLow = FLT_MAX;
    float fHigh = -FLT_MAX;
    for (int32_t i = 0; i < 4; ++i) {
        Vec3 vOrigin;
        Vec3 vSize;
        // The two bits of i pick the block: 0 is the block itself, 1 its +x neighbour, 2 its +y
        // neighbour and 3 the diagonal one.
        p_krTerrain.GetBlockBox(p_iBlockX + (i & 1), p_iBlockY + (i >> 1), vOrigin, vSize);
        fLow = std::min(fLow, vOrigin.z);
        fHigh = std::max(fHigh, vOrigin.z + vSize.z);
    }
    const CAABox xBox(Vec3(kfScapePickBlock * static_cast<float>(p_iBlockX),
                           kfScapePickBlock * static_cast<float>(p_iBlockY), fLow - 1.0f),
                      Vec3(kfScapePickBlock, kfScapePickBlock, fHigh - fLow + 2.0f));
    if (!IntersectRayAABox(p_krRay, xBox)) {
        return;
    }
    const int32_t iX0 = p_iBlockX * 16;
    const int32_t iY0 = p_iBlockY * 16;
    for (int32_t j = 0; j < 16; ++j) {
        for (int32_t i = 0; i < 16; ++i) {
            const Vec3 v00 = ScapePickSample(p_krTerrain, iX0 + i, iY0 + j);
            const Vec3 v10 = ScapePickSample(p_krTerrain, iX0 + i + 1, iY0 + j);
            const Vec3 v01 = ScapePickSample(p_krTerrain, iX0 + i, iY0 + j + 1);
            const Vec3 v11 = ScapePickSample(p_krTerrain, iX0 + i + 1, iY0 + j + 1);
            // The two triangles share the diagonal from v10 to v01. Hits are collected without
            // merging, so a point on a shared edge may appear more than once.
            ScapePickTriangle(p_krRay, v00, v10, v01, po_rvxHits);
            ScapePickTriangle(p_krRay, v10, v01, v11, po_rvxHits);
        }
    }
}

int32_t ScapeWaveAt(float p_fX, float p_fY)
{
    // The cast drops the fraction, so the index moves in whole steps: at (320, 0) the sum is 11.17
    // and the index 11.
    return static_cast<int32_t>(p_fX / 120.0f * 4.19f + p_fY / 120.0f * 3.49f);
}

float ScapeWaveValue(float p_fX, float p_fY)
{
    const float* pkfValue = GetWaveValue(ScapeWaveAt(p_fX, p_fY));
    return pkfValue != nullptr ? *pkfValue : 0.0f;
}

}  // namespace

int32_t ScapeIntersectRayAll(const CTerrain& p_krTerrain, const std::vector<CVisibleBlock>& p_krvxVisible,
                             const CRay& p_krRay, std::vector<Vec3>& po_rvxHits)
{
    // Cleared before the early return, so that a ray which cannot hit leaves no results of an
    // earlier call.
    po_rvxHits.clear();
    if (LengthSq(p_krRay.m_vDir) == 0.0f || !p_krTerrain.HasMap()) {
        return 0;
    }
    std::vector<std::pair<int32_t, int32_t>> vxCandidates;
    for (const CVisibleBlock& rkBlock : p_krvxVisible) {
        const std::pair<int32_t, int32_t> xBlock(rkBlock.m_iX, rkBlock.m_iY);
        // A block listed twice is taken once; otherwise each of its hits would be reported again.
        if (ScapePickCandidate(p_krRay, kfScapePickBlock * static_cast<float>(rkBlock.m_iX),
                               kfScapePickBlock * static_cast<float>(rkBlock.m_iY)) &&
            std::find(vxCandidates.begin(), vxCandidates.end(), xBlock) == vxCandidates.end()) {
            vxCandidates.push_back(xBlock);
        }
    }
    for (const auto& rkBlock : vxCandidates) {
        ScapePickBlock(p_krTerrain, rkBlock.first, rkBlock.second, p_krRay, po_rvxHits);
    }
    const Vec3 vOrigin = p_krRay.m_vOrigin;
    // Squared distances give the same order as distances and need no square root.
    std::sort(po_rvxHits.begin(), po_rvxHits.end(), [&vOrigin](const Vec3& p_krvA, const Vec3& p_krvB) {
        return LengthSq(p_krvA - vOrigin) < LengthSq(p_krvB - vOrigin);
    });
    return static_cast<int32_t>(po_rvxHits.size());
}

int32_t ScapeGridSquares(int32_t p_iMode)
{
    switch (p_iMode) {
    case 0:
        return 0;
    case 1:
        return 8;
    case 2:
        return 16;
    default:
        return 1;
    }
}

// p_iSquares must be at least 1, so the caller has to leave out grid mode 0. With 16 squares a
// block takes 289 vertices and 2048 indices; 226 such blocks (65314 vertices) fit the 16-bit index
// range, and beyond it the cast would silently wrap the indices.
void BuildScapeGridBlock(const CTerrain& p_krTerrain, int32_t p_iBlockX, int32_t p_iBlockY, int32_t p_iSquares,
                         uint32_t p_iColor, SScapeGridVertex* po_pxVertices, uint16_t* po_piIndices, int32_t p_iBase)
{
    const int32_t n = p_iSquares;
    const float fStep = n == 1 ? 1.0f : kfScapePickBlock / static_cast<float>(n);
    const float fX0 = kfScapePickBlock * static_cast<float>(p_iBlockX);
    const float fY0 = kfScapePickBlock * static_cast<float>(p_iBlockY);
    for (int32_t j = 0; j <= n; ++j) {
        for (int32_t i = 0; i <= n; ++i) {
            SScapeGridVertex& rxVertex = po_pxVertices[j * (n + 1) + i];
            rxVertex.m_fX = fX0 + static_cast<float>(i) * fStep;
            rxVertex.m_fY = fY0 + static_cast<float>(j) * fStep;
            // The small lift keeps the lines from coinciding with the surface.
            rxVertex.m_fZ = p_krTerrain.GetHeight(rxVertex.m_fX, rxVertex.m_fY, false) + 0.1f;
            rxVertex.m_iColor = p_iColor;
        }
    }
    uint16_t* piOut = po_piIndices;
    for (int32_t j = 0; j < n; ++j) {
        for (int32_t i = 0; i < n; ++i) {
            const int32_t v = p_iBase + j * (n + 1) + i;
            // Four lines per square, two from corner v and two from the opposite corner v + n + 2.
            // An edge between two squares is written by both.
            const int32_t aiLines[8] = {v, v + 1, v, v + n + 1, v + n + 2, v + n + 1, v + n + 2, v + 1};
            for (int32_t iIndex : aiLines) {
                *piOut++ = static_cast<uint16_t>(iIndex);
            }
        }
    }
}

bool BuildScapeSeaFloor(int32_t p_iWidthBlocks, int32_t p_iHeightBlocks, uint32_t p_iColor,
                        SScapeFloorVertex* po_pxVertices, uint16_t* po_piIndices)
{
    if (p_iWidthBlocks < 1 || p_iHeightBlocks < 1) {
        return false;
    }
    const float fB = kfScapePickBlock * static_cast<float>(p_iWidthBlocks);
    const float fG = kfScapePickBlock * static_cast<float>(p_iHeightBlocks);
    for (int32_t r = 0; r < 10; ++r) {
        for (int32_t k = 0; k < 10; ++k) {
            // Columns run from -fB to 2 fB in steps of a third of the map. For 4 blocks fB is 128,
            // so column 3 lies at 0 and column 6 at 128, on the map's edges.
            po_pxVertices[r * 10 + k] = {static_cast<float>(k) * fB / 3.0f - fB,
                                         static_cast<float>(r) * fG / 3.0f - fG,
                                         -0.1f,
                                         0.0f,
                                         0.0f,
                                         1.0f,
                                         p_iColor};
        }
    }
    uint16_t* piOut = po_piIndices;
    for (int32_t j = 0; j < 9; ++j) {
        for (int32_t k = 0; k < 9; ++k) {
            const int32_t g = 10 * j + k;
            // Both triangles turn the same way round; 81 quads of 6 indices make up
            // kiScapeFloorIndices.
            const int32_t aiTriangles[6] = {g, g + 1, g + 10, g + 1, g + 11, g + 10};
            for (int32_t iIndex : aiTriangles) {
                *piOut++ = static_cast<uint16_t>(iIndex);
            }
        }
    }
    return true;
}

float ScapeWaveSeaLevel(const CTerrain& p_krTerrain, float p_fSeaLevel, float p_fX, float p_fY, float p_fGround)
{
    const float fRight = kfScapePickBlock * static_cast<float>(p_krTerrain.GetWidthBlocks()) + 120.0f;
    const float fTop = kfScapePickBlock * static_cast<float>(p_krTerrain.GetHeightBlocks()) + 120.0f;
    // Waves reach 120 units past the map. The finite test is needed because the comparisons are
    // false for NaN and would let it through.
    if (!std::isfinite(p_fX) || !std::isfinite(p_fY) || p_fX < -120.0f || p_fX > fRight || p_fY < -120.0f ||
        p_fY > fTop) {
        return p_fSeaLevel;
    }
    const float fX0 = kfScapePickBlock * std::trunc(p_fX / kfScapePickBlock);
    const float fY0 = kfScapePickBlock * std::trunc(p_fY / kfScapePickBlock);
    const float fW00 = ScapeWaveValue(fX0, fY0);
    const float fW10 = ScapeWaveValue(fX0 + kfScapePickBlock, fY0);
    const float fW01 = ScapeWaveValue(fX0, fY0 + kfScapePickBlock);
    const float fW11 = ScapeWaveValue(fX0 + kfScapePickBlock, fY0 + kfScapePickBlock);
    const float fFx = (p_fX - fX0) / kfScapePickBlock;
    const float fFy = (p_fY - fY0) / kfScapePickBlock;
    const float fA = fW00 + fFx * (fW01 - fW00);
    const float fB = fW10 + fFx * (fW11 - fW10);
    const float fWave = fA + fFy * (fB - fA);
    const float fGround = p_fGround == -16.0f ? p_krTerrain.GetHeight(p_fX, p_fY, false) : p_fGround;
    const float fDepth = std::max(p_fSeaLevel - fGround, 0.0f);
    // The negated comparison also catches a NaN depth, which std::max passes on when it is the
    // first argument.
    if (!(fDepth > 0.0f)) {
        return p_fSeaLevel;
    }
    // The wave grows with the square of the depth: its factor is 0.2 at depth 10 and 0.8 at depth
    // 20, and it fades out towards the shore.
    const float fScaled = 0.1f * fDepth;
    return p_fSeaLevel + fWave * fScaled * fScaled * 0.2f;
}

SScapeWaterVertex MakeScapeWaterVertex(const Vec3& p_krvPoint, const Vec3& p_krvEye, uint32_t p_iColor,
                                       float p_fSeaLevel)
{
    // Stretching z by 28 keeps the coordinates near the middle unless the view is very flat. For a
    // point 28 units along x and 1 below the eye, the direction's x is 0.707 and u becomes 0.217.
    const Vec3 vDir =
        Normalized(Vec3(p_krvPoint.x - p_krvEye.x, p_krvPoint.y - p_krvEye.y, 28.0f * (p_krvPoint.z - p_krvEye.z)));
    const float fU = std::clamp(0.5f - 0.4f * vDir.x, 0.01f, 0.99f);
    const float fV = std::clamp(0.5f - 0.4f * vDir.y, 0.01f, 0.99f);
    // The height is the given sea level; the point's own z has served only for the direction.
    return SScapeWaterVertex{p_krvPoint.x, p_krvPoint.y, p_fSeaLevel, p_iColor, fU, fV, 0u};
}

}  // namespace Vesk
