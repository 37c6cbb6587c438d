// Height and material brush previews.
#include "veskGfx/objects/veskBrushPreviews.h"

#include "veskCore/veskDXGStream.h"
#include "veskGfx/objects/veskDebrisGround.h"
#include "veskGfx/landscape/veskScapeTextureTable.h"
#include "veskGfx/objects/veskDebrisVertex.h"
#include "veskGfx/veskTerrainBrush.h"

#include <algorithm>
#include <cmath>

namespace Vesk {

namespace {

bool BrushFinite(const float* p_pkfPos)
{
    return p_pkfPos != nullptr && std::isfinite(p_pkfPos[0]) && std::isfinite(p_pkfPos[1]) &&
           std::isfinite(p_pkfPos[2]);
}

// Two rows of p_iColumns points: j, j + 1, n + j and n + j, j + 1, n + j + 1.
void BrushRowIndices(uint16_t* po_piIndices, int32_t p_iBase, int32_t p_iColumns)
{
    // Three columns from base 0 give 0 1 3, 3 1 4, 1 2 4, 4 2 5: 6 x (columns - 1) indices, the
    // count the callers lock. The base shifts them to where the stream placed the vertices.
    for (int32_t j = 0; j + 1 < p_iColumns; ++j) {
        const int32_t iA = p_iBase + j;
        const int32_t aiTri[6] = {iA, iA + 1, iA + p_iColumns, iA + p_iColumns, iA + 1, iA + p_iColumns + 1};
        for (int32_t q = 0; q < 6; ++q) {
            *po_piIndices++ = static_cast<uint16_t>(aiTri[q]);
        }
    }
}

}  // namespace

uint32_t HeightBrushAlpha(uint32_t p_iAlpha, float p_fValue, float p_fStrength)
{
    // A strength of 0 makes this infinite or NaN, which the next test discards. The size limit
    // there keeps the conversion to int32_t defined.
    const float fAlpha = static_cast<float>(p_iAlpha) * (p_fValue / p_fStrength);
    if (p_fStrength == 0.0f || !std::isfinite(fAlpha) || std::fabs(fAlpha) >= 2147483648.0f) {
        return 0u;
    }
    // Low bits are kept, not clamped: alpha 128 with value 0.5 and strength 1 gives 64, but value
    // 3 gives 384, which wraps to 128.
    return static_cast<uint32_t>(static_cast<int32_t>(fAlpha)) & 0xFFu;
}

void WriteHeightBrush(CVStreamWriter& p_rxWriter, const float* p_pkfPos, const CTerrainBrush& p_krBrush,
                      uint32_t p_iColour, const CDebrisGround& p_krGround)
{
    const int32_t iW = p_krBrush.GetWidth();
    const int32_t iH = p_krBrush.GetHeight();
    // The loops read a weight for each sample, so a brush with fewer values than width x height
    // draws nothing.
    if (!BrushFinite(p_pkfPos) || p_krBrush.GetValues().size() < static_cast<size_t>(iW) * static_cast<size_t>(iH)) {
        return;
    }
    const float fX0 = p_pkfPos[0] - 0.5f * static_cast<float>(iW);
    const float fY0 = p_pkfPos[1] - 0.5f * static_cast<float>(iH);
    const uint32_t iAlpha = p_iColour >> 24;
    const uint32_t iRgb = p_iColour & 0xFFFFFFu;
    const float fStrength = p_krBrush.GetStrength();
    const int32_t iChunks = (iW + kiBrushChunkColumns - 1) / kiBrushChunkColumns;
    for (int32_t k = 0; k < iChunks; ++k) {
        const int32_t iFirst = kiBrushChunkColumns * k;
        // One column more than the chunk's step, so neighbouring chunks share a column and leave
        // no gap. A width of 4500 gives chunks starting at 0, 2000 and 4000 with 2001, 2001 and
        // 500 columns.
        const int32_t iM = std::min(iW - iFirst, kiBrushChunkColumns + 1);
        for (int32_t r = 0; r + 1 < iH; ++r) {
            void* pVertices = nullptr;
            uint16_t* piIndices = nullptr;
            int32_t iBase = 0;
            // Each row pair is a batch of its own, so inner rows are written twice. A failed lock
            // loses just this strip and the next is still tried.
            if (!p_rxWriter.Lock(static_cast<uint32_t>(2 * iM), static_cast<uint32_t>(6 * (iM - 1)), pVertices,
                                 piIndices, iBase)) {
                continue;
            }
            auto* pxV = static_cast<SDebrisVertex*>(pVertices);
            for (int32_t q = 0; q < 2; ++q) {
                for (int32_t j = 0; j < iM; ++j) {
                    // Positions and weights go by the column in the whole brush, so the shared
                    // column comes out the same in both chunks.
                    const int32_t g = iFirst + j;
                    const float fX = fX0 + 2.0f * static_cast<float>(g);
                    const float fY = fY0 + 2.0f * static_cast<float>(r + q);
                    const uint32_t iA = HeightBrushAlpha(iAlpha, p_krBrush.GetValue(g, r + q), fStrength);
                    // With no lift and a lower bound of minus infinity, Z answers the bare terrain
                    // height, or the brush position's height without terrain.
                    pxV[q * iM + j] = {
                        fX, fY, p_krGround.Z(fX, fY, 0.0f, -HUGE_VALF, p_pkfPos[2]), (iA << 24) | iRgb, 0.0f, 0.0f};
                }
            }
            BrushRowIndices(piIndices, iBase, iM);
        }
    }
}

uint16_t MaterialBrushKey(const CTerrainBrush& p_krBrush)
{
    // An empty brush counts as material 0, which avoids reading a first cell that is not there.
    const int32_t iFirst = p_krBrush.GetBytes().empty() ? 0 : p_krBrush.GetBytes()[0];
    return MakeTileWordCorners(iFirst, iFirst, iFirst, iFirst, 0);
}

// Draws width x height cells, which takes one more corner than cells each way. The cell bytes are
// not read here, so their number is not checked; the caller picks the rectangle for the one
// material shown.
void WriteMaterialBrush(CVStreamWriter& p_rxWriter, const float* p_pkfPos, const CTerrainBrush& p_krBrush,
                        uint8_t p_iAlpha, const SBrushTexRect& p_krRect, const CDebrisGround& p_krGround)
{
    const int32_t iW = p_krBrush.GetWidth();
    const int32_t iH = p_krBrush.GetHeight();
    const float fS = p_krBrush.GetFactor();
    if (!BrushFinite(p_pkfPos) || !std::isfinite(fS)) {
        return;
    }
    const uint32_t iColour = (static_cast<uint32_t>(p_iAlpha) << 24) | 0xFFFFFFu;
    // Centres the grid: 4 cells of scale 2 run from 4 units below the position to 4 above it, with
    // corners at five columns.
    const float fX0 = p_pkfPos[0] - static_cast<float>(iW) * fS * 0.5f;
    const float fY0 = p_pkfPos[1] - static_cast<float>(iH) * fS * 0.5f;
    const int32_t iN = iW + 1;
    for (int32_t r = 0; r < iH; ++r) {
        void* pVertices = nullptr;
        uint16_t* piIndices = nullptr;
        int32_t iBase = 0;
        if (!p_rxWriter.Lock(static_cast<uint32_t>(2 * iN), static_cast<uint32_t>(6 * iW), pVertices, piIndices,
                             iBase)) {
            continue;
        }
        auto* pxV = static_cast<SDebrisVertex*>(pVertices);
        for (int32_t q = 0; q < 2; ++q) {
            const int32_t iRow = r + q;
            // Corners alternate between the two edges of the rectangle, in v by row and in u by
            // column. Cell 0 runs from ub to ua and cell 1 back from ua to ub, so neighbours can
            // share corners without a seam.
            const float fV = iRow % 2 != 0 ? p_krRect.m_afRect[1] : p_krRect.m_afRect[3];
            for (int32_t c = 0; c < iN; ++c) {
                const float fX = fX0 + static_cast<float>(c) * fS;
                const float fY = fY0 + static_cast<float>(iRow) * fS;
                const float fU = c % 2 != 0 ? p_krRect.m_afRect[0] : p_krRect.m_afRect[2];
                pxV[q * iN + c] = {fX, fY, p_krGround.Z(fX, fY, 0.0f, -HUGE_VALF, p_pkfPos[2]), iColour, fU, fV};
            }
        }
        BrushRowIndices(piIndices, iBase, iN);
    }
}

}  // namespace Vesk
