// The grass renderer's frame: fades, sway, the cells in view and the
// geometry of blades, flowers and stones.
#include "veskGfx/landscape/veskGrassDraw.h"

#include "veskCore/veskDXGStream.h"
#include "veskCore/veskGeometry.h"
#include "veskCore/veskSineTable.h"
#include "veskGfx/landscape/veskScapeBlocks.h"
#include "veskGfx/landscape/veskScapeTextureTable.h"
#include "veskGfx/veskForestMgr.h"
#include "veskGfx/veskTerrain.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Vesk {

namespace {

int GrassRuntimeRand()
{
    return std::rand();
}

// Height is left out, so distance fades are measured on the ground plane; BeginFrame fades by
// height separately.
float GrassHorizontalDistance(const Vec3& p_krvEye, float p_fX, float p_fY)
{
    return std::hypot(p_fX - p_krvEye.x, p_fY - p_krvEye.y);
}

// A count from the pattern table held to the entries a pattern has.
int32_t GrassPatternCount(const SForestPattern& p_krPattern)
{
    return std::clamp(p_krPattern.m_iCount, 0, SForestPattern::kiEntries);
}

// Samples lie 2 units apart. With blocks of 32 units, x = 70 falls in block 2 at sample 3, and x =
// 32 is sample 0 of block 1.
float GrassSampleHeightAt(const CTerrain& p_krTerrain, int32_t p_iX, int32_t p_iY)
{
    return p_krTerrain.GetSampleHeight(p_iX / CTerrain::kiBlockUnits, p_iY / CTerrain::kiBlockUnits,
                                       (p_iX % CTerrain::kiBlockUnits) / 2, (p_iY % CTerrain::kiBlockUnits) / 2);
}

}  // namespace

// One set of switches, made on first use and handed out by reference, so a change shows at the
// next read.
SGrassSwitches& GrassSwitches()
{
    static SGrassSwitches s_xSwitches;
    return s_xSwitches;
}

CGrassDraw::CGrassDraw()
{
    BuildScatter(g_xRandom, &GrassRuntimeRand);
}

void CGrassDraw::BuildScatter(YRandom& p_rxRandom, int (*p_pfRand)())
{
    BuildGrassScatter(p_rxRandom, p_pfRand, m_axScatter);
}

// Sets the per-frame values that the cell and render methods read, so it has to return true before
// they run. On false these values may be partly new and partly left from an earlier frame.
bool CGrassDraw::BeginFrame(const CTerrain& p_krTerrain, const SGrassFrameInput& p_krIn)
{
    const float fAbove = p_krIn.m_vEye.z - p_krTerrain.GetHeight(p_krIn.m_vEye.x, p_krIn.m_vEye.y, false);
    // Written as a negation so that a height of NaN is refused as well.
    if (!(fAbove <= m_xSettings.m_fPenUmbraHeight)) {
        return false;
    }
    m_fHeightFade = GrassFade(fAbove, m_xSettings.m_fUmbraHeight, m_xSettings.m_fPenUmbraHeight);
    if (m_fHeightFade < 0.1f) {
        return false;
    }
    const float fDX = p_krIn.m_vLookAt.x - p_krIn.m_vEye.x;
    const float fDY = p_krIn.m_vLookAt.y - p_krIn.m_vEye.y;
    // The side vector is the horizontal look direction turned a quarter and given length 2: a look
    // of (3, 4) has length 5 and gives (-1.6, 1.2, 0).
    const float fLength = std::hypot(fDX, fDY);
    // Looking straight down has no horizontal direction: blades then face y
    // rather than taking a vector of NaNs.
    m_vSide = fLength > 0.0f ? Vec3(-fDY / fLength * 2.0f, fDX / fLength * 2.0f, 0.0f) : Vec3(2.0f, 0.0f, 0.0f);
    for (int32_t i = 0; i < kiSwayEntries; ++i) {
        // Each entry has its own phase and a slightly higher rate than the one before, so the
        // entries drift apart: entry 5 at time 10 takes the sine of 5 + 10 x 1.05 = 15.5.
        const double fAngle = i + p_krIn.m_fTime * (1.0 + 0.01 * i);
        m_afSway[i] = 0.5f * TableSin(static_cast<float>(fAngle));
    }
    m_fWaterHeight = p_krIn.m_fWaterHeight;
    m_vEye = Vec3(p_krIn.m_vEye.x, p_krIn.m_vEye.y, 0.0f);
    return true;
}

// Collects the cells that get grass this frame and leaves pointers to them in m_vpxSorted, which
// the render methods walk. Null hooks are allowed: then nothing is culled by visibility or drawn
// for debugging.
void CGrassDraw::BuildVisibleCells(CTerrain& p_rxTerrain, const std::vector<CVisibleBlock>& p_krvxBlocks,
                                   IGrassFrameHooks* p_pxHooks)
{
    m_vxCells.clear();
    const float fPen = m_xSettings.m_fPenUmbraDistance;
    for (const CVisibleBlock& krBlock : p_krvxBlocks) {
        if (krBlock.m_iWithinRange == 0) {
            continue;
        }
        const float fX0 = 32.0f * static_cast<float>(krBlock.m_iX);
        const float fY0 = 32.0f * static_cast<float>(krBlock.m_iY);
        const float afCorners[4] = {GrassHorizontalDistance(m_vEye, fX0, fY0),
                                    GrassHorizontalDistance(m_vEye, fX0 + 32.0f, fY0),
                                    GrassHorizontalDistance(m_vEye, fX0, fY0 + 32.0f),
                                    GrassHorizontalDistance(m_vEye, fX0 + 32.0f, fY0 + 32.0f)};
        // A block is dropped here only when all four corners are too far; otherwise AddCell judges
        // its 64 cells one by one.
        if (std::all_of(std::begin(afCorners), std::end(afCorners), [fPen](float p_fD) { return p_fD >= fPen; })) {
            continue;
        }
        for (int32_t iCY = 0; iCY < 8; ++iCY) {
            for (int32_t iCX = 0; iCX < 8; ++iCX) {
                AddCell(p_rxTerrain, krBlock.m_iX, krBlock.m_iY, iCX, iCY, afCorners, p_pxHooks);
            }
        }
    }
    // Pointers are taken only once m_vxCells has stopped growing, since an append may move its
    // elements. They stay good until the next call clears it.
    m_vpxSorted.clear();
    for (SGrassCell& rxCell : m_vxCells) {
        m_vpxSorted.push_back(&rxCell);
    }
    GrassSortFarToNear(m_vpxSorted);
}

void CGrassDraw::AddCell(CTerrain& p_rxTerrain, int32_t p_iBlockX, int32_t p_iBlockY, int32_t p_iCellX,
                         int32_t p_iCellY, const float p_kafCorners[4], IGrassFrameHooks* p_pxHooks)
{
    if (p_rxTerrain.GetClass2Weight(p_iBlockX, p_iBlockY, p_iCellX, p_iCellY) == 0) {
        return;
    }
    // The distance at the cell's low corner is interpolated from the block's corners, not
    // measured. Corners of 100, 120, 110 and 130 give cell (4, 2) the edge values 110 and 120, and
    // so 110 + 10 x 2 / 8 = 112.5.
    const float fFX = static_cast<float>(p_iCellX) / 8.0f;
    const float fA = p_kafCorners[0] + (p_kafCorners[1] - p_kafCorners[0]) * fFX;
    const float fB = p_kafCorners[2] + (p_kafCorners[3] - p_kafCorners[2]) * fFX;
    const float fS = fA + (fB - fA) * static_cast<float>(p_iCellY) / 8.0f;
    if (fS > m_xSettings.m_fPenUmbraDistance) {
        return;
    }
    float fV = 0.0f;
    float fW = 0.0f;
    GrassCellFades(fS, m_xSettings.m_fUmbraDistance, m_xSettings.m_fPenUmbraDistance, fV, fW);
    // Blades use the first fade, flowers and stones the second. With both below 0.1 each render
    // method would skip the cell, so it is not stored.
    if (fV < 0.1f && fW < 0.1f) {
        return;
    }
    const int32_t iX = 32 * p_iBlockX + 4 * p_iCellX;
    const int32_t iY = 32 * p_iBlockY + 4 * p_iCellY;
    // The box starts at the lower of two opposite corner heights and reaches 2 units over the
    // higher: heights 10 and 12.5 give a box 4.5 tall, from 10 up.
    const float fH1 = GrassSampleHeightAt(p_rxTerrain, iX, iY);
    const float fH2 = GrassSampleHeightAt(p_rxTerrain, iX + 4, iY + 4);
    const float fLow = std::min(fH1, fH2);
    const CAABox xBox(Vec3(static_cast<float>(iX), static_cast<float>(iY), fLow),
                      Vec3(4.0f, 4.0f, std::max(fH1, fH2) + 2.0f - fLow));
    const SGrassSwitches& krSwitches = GrassSwitches();
    // Drawn before the visibility test, so culled cells show their box too.
    if (p_pxHooks != nullptr && krSwitches.m_bRenderDebugVolumes) {
        p_pxHooks->DrawBox(xBox);
    }
    if (p_pxHooks != nullptr && krSwitches.m_bCulling && !p_pxHooks->IsBoxVisible(xBox)) {
        return;
    }
    SGrassCell xCell;
    xCell.m_iBlockX = p_iBlockX;
    xCell.m_iBlockY = p_iBlockY;
    xCell.m_iCellX = p_iCellX;
    xCell.m_iCellY = p_iCellY;
    xCell.m_fV = fV;
    xCell.m_fW = fW;
    xCell.m_fS = fS;
    xCell.m_vNormal = p_rxTerrain.GetNormal(iX, iY);
    m_vxCells.push_back(xCell);
    if (p_pxHooks != nullptr && krSwitches.m_bRenderNormals) {
        const Vec3 vGround(static_cast<float>(iX), static_cast<float>(iY),
                           p_rxTerrain.GetHeight(static_cast<float>(iX), static_cast<float>(iY), false));
        p_pxHooks->DrawLine(vGround, vGround + xCell.m_vNormal);
    }
}

// Takes a point in units within the 4-unit cell. False means the plant is left out, either by the
// tile's corners or because the ground is under water; ground exactly at the water height is kept.
// When the corners reject the point, the position is not written.
bool CGrassDraw::CellPoint(CTerrain& p_rxTerrain, const SGrassCell& p_krCell, const int32_t p_kaiFlags[4], float p_fPX,
                           float p_fPY, Vec3& po_rvPos) const
{
    if (GrassCornerDrops(p_kaiFlags, p_fPX / 4.0f, p_fPY / 4.0f)) {
        return false;
    }
    const float fX = static_cast<float>(32 * p_krCell.m_iBlockX + 4 * p_krCell.m_iCellX) + p_fPX;
    const float fY = static_cast<float>(32 * p_krCell.m_iBlockY + 4 * p_krCell.m_iCellY) + p_fPY;
    po_rvPos = Vec3(fX, fY, p_rxTerrain.GetHeight(fX, fY, false));
    return !(po_rvPos.z < m_fWaterHeight);
}

void CGrassDraw::RenderBlades(CTerrain& p_rxTerrain, const CForestMgr& p_krForest, CVStreamWriter& p_rxWriter) const
{
    const SGrassSwitches& krSwitches = GrassSwitches();
    // Used below as a divisor and a loop step, so it must be at least 1.
    const int32_t iSkip = BladeSkip();
    for (const SGrassCell* pkCell : m_vpxSorted) {
        if (pkCell->m_fV < 0.1f) {
            continue;
        }
        // Grass cells are numbered like forest cells, with 8 to a block side: cell 3 of block 2
        // asks for column 19.
        const SForestPattern& krPattern =
            p_krForest.GetPattern(pkCell->m_iCellX + 8 * pkCell->m_iBlockX, pkCell->m_iCellY + 8 * pkCell->m_iBlockY);
        int32_t aiFlags[4];
        GrassCornerFlags(p_rxTerrain.GetTile(pkCell->m_iBlockX, pkCell->m_iBlockY, pkCell->m_iCellX, pkCell->m_iCellY),
                         aiFlags);
        const float fFade = m_fHeightFade * pkCell->m_fV;
        const float fHeightScale = krSwitches.m_fVScale * (krSwitches.m_bDistanceScale ? fFade : 1.0f);
        SGrassBladeInput xBlade;
        xBlade.m_vNormal = pkCell->m_vNormal;
        xBlade.m_fAlpha = krSwitches.m_bDistanceAlpha ? fFade : 1.0f;
        xBlade.m_fSwayScale = krSwitches.m_fHScale;
        const int32_t iCount = GrassPatternCount(krPattern);
        // Room for every blade of the cell at once; what the corners and
        // the water drop is given back.
        const uint32_t iMost = static_cast<uint32_t>((iCount + iSkip - 1) / iSkip);
        void* pVertices = nullptr;
        uint16_t* piIndices = nullptr;
        int32_t iBase = 0;
        // The room is the count divided by the step, rounded up: 10 entries at step 3 give 4
        // blades, for k = 0, 3, 6 and 9. A failed lock skips only this cell.
        if (iMost == 0 || !p_rxWriter.Lock(4 * iMost, 6 * iMost, pVertices, piIndices, iBase)) {
            continue;
        }
        auto* pxVertex = static_cast<SGrassVertex*>(pVertices);
        uint32_t iWritten = 0;
        for (int32_t k = 0; k < iCount; k += iSkip) {
            // The offsets are laid out for a 32-unit forest cell; dividing by 8 fits them to 4
            // units.
            const float fPX = krPattern.m_afX[k] / 8.0f;
            const float fPY = krPattern.m_afY[k] / 8.0f;
            if (!CellPoint(p_rxTerrain, *pkCell, aiFlags, fPX, fPY, xBlade.m_vPos)) {
                continue;
            }
            const int32_t iWeight = GrassWeight(aiFlags, fPX / 4.0f, fPY / 4.0f);
            // The side vector's z carries the blade height: weight 255 gives the full height
            // scale, weight 51 a fifth of it.
            xBlade.m_vSide = Vec3(m_vSide.x, m_vSide.y, static_cast<float>(iWeight) * fHeightScale / 255.0f);
            // Counted in steps rather than entries, so the eight variants come in turn whatever
            // the step; at step 3, k = 9 gives variant 3.
            xBlade.m_iVariant = (k / iSkip) & 7;
            xBlade.m_fSway = m_afSway[k & (kiSwayEntries - 1)];
            // Placed by the number written, not by k, so dropped blades leave no gaps in the
            // locked room.
            BuildGrassBlade(xBlade, pxVertex + 4 * iWritten, piIndices + 6 * iWritten,
                            static_cast<uint16_t>(iBase + static_cast<int32_t>(4 * iWritten)));
            ++iWritten;
        }
        p_rxWriter.Advance(4 * (iMost - iWritten), 6 * (iMost - iWritten));
    }
}

void CGrassDraw::RenderFlowers(CTerrain& p_rxTerrain, const CForestMgr& p_krForest, CVStreamWriter& p_rxWriter) const
{
    const SGrassSwitches& krSwitches = GrassSwitches();
    for (const SGrassCell* pkCell : m_vpxSorted) {
        if (pkCell->m_fW < 0.1f) {
            continue;
        }
        const SForestPattern& krPattern =
            p_krForest.GetPattern(pkCell->m_iCellX + 8 * pkCell->m_iBlockX, pkCell->m_iCellY + 8 * pkCell->m_iBlockY);
        int32_t aiFlags[4];
        GrassCornerFlags(p_rxTerrain.GetTile(pkCell->m_iBlockX, pkCell->m_iBlockY, pkCell->m_iCellX, pkCell->m_iCellY),
                         aiFlags);
        SGrassFlowerInput xFlower;
        xFlower.m_vNormal = pkCell->m_vNormal;
        xFlower.m_fAlpha = krSwitches.m_bDistanceAlpha ? m_fHeightFade * pkCell->m_fW : 1.0f;
        xFlower.m_fFlowerScale = m_xSettings.m_fFlowerScale;
        xFlower.m_fHeightScale = krSwitches.m_bDistanceScale ? m_fHeightFade : 1.0f;
        const int32_t iCount = GrassPatternCount(krPattern);
        // At most three flowers a cell, from the last numbers of the count: 20 entries give k =
        // 17, 18 and 19, which GrassFlowerEntry turns into pattern entries.
        const int32_t iFirst = std::max(iCount - 3, 0);
        const uint32_t iMost = static_cast<uint32_t>(iCount - iFirst);
        void* pVertices = nullptr;
        uint16_t* piIndices = nullptr;
        int32_t iBase = 0;
        if (iMost == 0 || !p_rxWriter.Lock(8 * iMost, 12 * iMost, pVertices, piIndices, iBase)) {
            continue;
        }
        auto* pxVertex = static_cast<SGrassVertex*>(pVertices);
        uint32_t iWritten = 0;
        for (int32_t k = iFirst; k < iCount; ++k) {
            const int32_t iEntry =
                GrassFlowerEntry(pkCell->m_iCellX, pkCell->m_iCellY, pkCell->m_iBlockX, pkCell->m_iBlockY, k, iCount);
            if (!CellPoint(p_rxTerrain, *pkCell, aiFlags, krPattern.m_afX[iEntry] / 8.0f,
                           krPattern.m_afY[iEntry] / 8.0f, xFlower.m_vPos)) {
                continue;
            }
            // Distance lowers a flower into the ground instead of shrinking it. This comes after
            // CellPoint, so the water test sees the real ground. A fade of 0.5 lowers it by (1 -
            // 0.25) x 3 = 2.25 units, a fade of 1 not at all.
            if (krSwitches.m_bDistanceScale) {
                xFlower.m_vPos.z -= (1.0f - pkCell->m_fW * pkCell->m_fW) * 3.0f;
            }
            xFlower.m_iVariant = iEntry % 16;
            xFlower.m_fSway = m_afSway[iEntry & (kiSwayEntries - 1)];
            BuildGrassFlower(xFlower, pxVertex + 8 * iWritten, piIndices + 12 * iWritten,
                             static_cast<uint16_t>(iBase + static_cast<int32_t>(8 * iWritten)));
            ++iWritten;
        }
        p_rxWriter.Advance(8 * (iMost - iWritten), 12 * (iMost - iWritten));
    }
}

void CGrassDraw::RenderStones(CTerrain& p_rxTerrain, CVStreamWriter& p_rxWriter) const
{
    // The limit of 0.05 is reached at a dirt scale of about 0.42; from there down no stones are
    // drawn.
    const float fScale = m_xSettings.m_fDirtScale * 0.12f;
    if (!GrassSwitches().m_bRenderStone || fScale <= 0.05f) {
        return;
    }
    for (const SGrassCell* pkCell : m_vpxSorted) {
        if (pkCell->m_fW >= 0.2f) {
            WriteStones(p_rxTerrain, *pkCell, fScale, p_rxWriter);
        }
    }
}

void CGrassDraw::WriteStones(CTerrain& p_rxTerrain, const SGrassCell& p_krCell, float p_fScale,
                             CVStreamWriter& p_rxWriter) const
{
    // At most 128 of the 256 scatter entries are used, so no entry comes twice in a cell.
    const int32_t iStones = std::clamp(GrassSwitches().m_iStoneCnt, 0, 128);
    int32_t aiClasses[4];
    TileWordCorners(p_rxTerrain.GetTile(p_krCell.m_iBlockX, p_krCell.m_iBlockY, p_krCell.m_iCellX, p_krCell.m_iCellY),
                    aiClasses);
    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    int32_t iBase = 0;
    const uint32_t iRoom = static_cast<uint32_t>(3 * iStones);
    if (!p_rxWriter.Lock(iRoom, iRoom, pVertices, piIndices, iBase)) {
        return;
    }
    auto* pxVertex = static_cast<SGrassVertex*>(pVertices);
    // The start in the scatter table depends only on the cell's place, so a cell keeps its stones
    // from frame to frame. Cell (1, 2) of block (3, 4) gives 14 + 40 + 123 + 268 = 445, masked to
    // 189.
    const int32_t iStart =
        14 * p_krCell.m_iCellX + 20 * p_krCell.m_iCellY + 41 * p_krCell.m_iBlockX + 67 * p_krCell.m_iBlockY;
    const float fSink = (1.0f - p_krCell.m_fW * p_krCell.m_fW) * 3.0f;
    uint32_t iWritten = 0;
    for (int32_t j = 0; j < iStones; ++j) {
        const SGrassScatter& krE = m_axScatter[(iStart + j) & 255];
        const float fX = static_cast<float>(32 * p_krCell.m_iBlockX + 4 * p_krCell.m_iCellX) + krE.m_fX;
        const float fY = static_cast<float>(32 * p_krCell.m_iBlockY + 4 * p_krCell.m_iCellY) + krE.m_fY;
        const float fZ = p_rxTerrain.GetHeight(fX, fY, false);
        // Tested on the ground itself, before the sinking is taken off.
        if (fZ < m_fWaterHeight) {
            continue;
        }
        const Vec3 vPos(fX, fY, fZ - fSink);
        // m_vSide has length 2, so this half vector is as long as scale times size, and the base
        // comes out twice as wide as the stone is tall.
        const Vec3 vHalf = m_vSide * (0.5f * p_fScale * krE.m_fSize);
        // Texture places lie in steps of 1/16. The corner's class picks the row from 0.5 on and
        // the type picks the column: class 3 gives 0.6875, and type 37 gives 5 / 2 = 2, or 0.125.
        const float fA = static_cast<float>(aiClasses[krE.m_iCorner & 3]) / 16.0f + 0.5f;
        const float fB = static_cast<float>((krE.m_iType % 32) / 2) / 16.0f;
        // The type's lowest bit chooses the third texture corner, and with it which of the tile's
        // two triangles is shown.
        const bool bEven = (krE.m_iType & 1) == 0;
        SGrassVertex* pxOut = pxVertex + iWritten;
        pxOut[0] = {vPos - vHalf, p_krCell.m_vNormal, 0xFFFFFFFFu, fB, fA + 1.0f / 16.0f};
        pxOut[1] = {vPos + vHalf, p_krCell.m_vNormal, 0xFFFFFFFFu, fB + 1.0f / 16.0f, fA};
        pxOut[2] = {vPos + Vec3(0.0f, 0.0f, p_fScale * krE.m_fSize), p_krCell.m_vNormal, 0xFFFFFFFFu,
                    bEven ? fB : fB + 1.0f / 16.0f, bEven ? fA : fA + 1.0f / 16.0f};
        for (uint32_t v = 0; v < 3; ++v) {
            piIndices[iWritten + v] = static_cast<uint16_t>(iBase + static_cast<int32_t>(iWritten + v));
        }
        iWritten += 3;
    }
    // A stone takes three vertices and three indices and shares none, so one count serves for
    // both.
    p_rxWriter.Advance(iRoom - iWritten, iRoom - iWritten);
}

}  // namespace Vesk
