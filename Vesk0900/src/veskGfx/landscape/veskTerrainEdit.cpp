// Height brushes of the level editor: read, apply, smooth and noise.
#include "veskCore/veskNoise.h"
#include "veskGfx/veskTerrain.h"

#include <algorithm>
#include <cmath>

namespace Vesk {

namespace {

// The sample holding a unit position, rounded down also below 0.
int32_t EditSampleOf(float p_fUnits)
{
    // The clamp keeps the conversion to int32 in range.
    const int32_t iUnit = static_cast<int32_t>(std::clamp(p_fUnits, -1.0e8f, 1.0e8f));
    // Plain division would round a negative unit toward zero; this form takes units -1 and -2 to
    // sample -1, and -3 to sample -2.
    return iUnit >= 0 ? iUnit / 2 : -((1 - iUnit) / 2);
}

// The brush's first cell, in units.
float EditFirstCell(float p_fAt, int32_t p_iCells)
{
    // A brush cell is one sample, 2 units wide. Five cells at position 40 start at 36.5, which is
    // sample 18, so the middle cell falls on sample 20, exactly at 40.
    return p_fAt - static_cast<float>(p_iCells - 1) + 0.5f;
}

}  // namespace

// Returns the number of brush cells, including those outside the map, which receive
// kfOutsideHeight.
int32_t CTerrain::ReadHeights(float p_fX, float p_fY, CTerrainBrush& po_rxBrush) const
{
    const int32_t iW = po_rxBrush.GetWidth();
    const int32_t iH = po_rxBrush.GetHeight();
    const int32_t iSX = EditSampleOf(EditFirstCell(p_fX, iW));
    const int32_t iSY = EditSampleOf(EditFirstCell(p_fY, iH));
    for (int32_t i = 0; i < iH; ++i) {
        for (int32_t j = 0; j < iW; ++j) {
            const int32_t iX = iSX + j;
            const int32_t iY = iSY + i;
            const bool bInside = iX >= 0 && iX < 16 * m_iWidthBlocks && iY >= 0 && iY < 16 * m_iHeightBlocks;
            po_rxBrush.SetValue(j, i, bInside ? GetSampleHeight(iX >> 4, iY >> 4, iX & 15, iY & 15) : kfOutsideHeight);
        }
    }
    return iW * iH;
}

// Blends each sample toward a target by the cell's weight. With height 10, value 4 and weight 0.5,
// the additive form aims at 14 and gives 12; the absolute form aims at 4 and gives 7.
void CTerrain::ApplyHeightBrush(float p_fX, float p_fY, const CTerrainBrush& p_krBrush, bool p_bAdditive)
{
    const int32_t iW = p_krBrush.GetWidth();
    const int32_t iH = p_krBrush.GetHeight();
    CTerrainBrush xCurrent(iW, iH);
    // Read at the same position and size, so cell (j, i) here is the very sample written below.
    ReadHeights(p_fX, p_fY, xCurrent);
    const float fX0 = EditFirstCell(p_fX, iW);
    const float fY0 = EditFirstCell(p_fY, iH);
    const int32_t iSX = EditSampleOf(fX0);
    const int32_t iSY = EditSampleOf(fY0);
    for (int32_t i = 0; i < iH; ++i) {
        for (int32_t j = 0; j < iW; ++j) {
            const int32_t iX = iSX + j;
            const int32_t iY = iSY + i;
            // Skipping these cells also keeps kfOutsideHeight out of the blend.
            if (iX < 0 || iX >= 16 * m_iWidthBlocks || iY < 0 || iY >= 16 * m_iHeightBlocks) {
                continue;
            }
            const float fZ = xCurrent.GetValue(j, i);
            const float fT = p_krBrush.GetValue(j, i) + (p_bAdditive ? fZ : 0.0f);
            const float fK = p_krBrush.GetWeight(j, i);
            SetSampleHeight(iX >> 4, iY >> 4, iX & 15, iY & 15, (1.0f - fK) * fZ + fK * fT);
        }
    }
    const int32_t iLeft = static_cast<int32_t>(std::clamp(fX0, -1.0e8f, 1.0e8f));
    const int32_t iTop = static_cast<int32_t>(std::clamp(fY0, -1.0e8f, 1.0e8f));
    // Two units per cell. OnEndFrame later uses this rectangle to renew the normals and announce
    // the change, so neither happens here.
    m_xDirty.AddDirty(iLeft, iTop, iLeft + 2 * iW, iTop + 2 * iH);
    m_bChanged = true;
}

// po_rxOut must not be the input grid, since later cells still read the unsmoothed values of their
// neighbours.
void CTerrain::SmoothGrid(const CTerrainBrush& p_krGrid, const CTerrainBrush& p_krWeights, CTerrainBrush& po_rxOut)
{
    const int32_t iW = p_krGrid.GetWidth();
    const int32_t iH = p_krGrid.GetHeight();
    const float fStrength = p_krWeights.GetStrength();
    // A strength of 0 counts as full strength, not as no smoothing.
    const float fA = fStrength == 0.0f ? 1.0f : std::clamp(fStrength, 0.0f, 1.0f);
    const auto xAt = [&](int32_t p_iJ, int32_t p_iI) {
        // Neighbours beyond the border repeat the nearest edge value, so the kernel weights still
        // add up to 16.
        return p_krGrid.GetValue(std::clamp(p_iJ, 0, iW - 1), std::clamp(p_iI, 0, iH - 1));
    };
    for (int32_t i = 0; i < iH; ++i) {
        for (int32_t j = 0; j < iW; ++j) {
            const float fCentre = xAt(j, i);
            const float fSum = 4.0f * fCentre + 2.0f * (xAt(j, i - 1) + xAt(j, i + 1) + xAt(j + 1, i) + xAt(j - 1, i)) +
                               xAt(j - 1, i - 1) + xAt(j + 1, i - 1) + xAt(j - 1, i + 1) + xAt(j + 1, i + 1);
            const bool bWeighted = j < p_krWeights.GetWidth() && i < p_krWeights.GetHeight();
            const float fB = bWeighted ? p_krWeights.GetValue(j, i) : 0.0f;
            // The brush value controls the mix, and at full strength 0.2 is already enough for
            // complete smoothing.
            const float fV = std::clamp(fA * fB * 5.0f, 0.0f, 1.0f);
            // Centre 10 among neighbours of 2 has the sum 64 and the average 4; with a mix of 0.5
            // the result is 7.
            po_rxOut.SetValue(j, i, (1.0f - fV) * fCentre + fV * fSum / 16.0f);
        }
    }
}

// Every tool ends in ApplyHeightBrush, which writes the samples and the dirty rectangle. An
// unknown tool number changes nothing.
void CTerrain::ApplyBrushTool(int32_t p_iTool, float p_fX, float p_fY)
{
    const CTerrainBrush& krBrush = m_xHeightBrush;
    const int32_t iW = krBrush.GetWidth();
    const int32_t iH = krBrush.GetHeight();
    switch (p_iTool) {
    case 0:
    case 6:
        ApplyHeightBrush(p_fX, p_fY, krBrush, true);
        break;
    case 1:
    case 4:
        ApplyHeightBrush(p_fX, p_fY, krBrush, false);
        break;
    case 2: {
        CTerrainBrush xGrid(iW, iH);
        ReadHeights(p_fX, p_fY, xGrid);
        CTerrainBrush xSmooth(iW, iH);
        // The brush's values and strength take effect here. The blend that follows uses the
        // weights of xSmooth, not those of m_xHeightBrush.
        SmoothGrid(xGrid, krBrush, xSmooth);
        ApplyHeightBrush(p_fX, p_fY, xSmooth, false);
        break;
    }
    case 3: {
        CTerrainBrush xNoise(iW, iH);
        // Replacing 0 by 1 also keeps the division below defined.
        const float fStrength = krBrush.GetStrength() == 0.0f ? 1.0f : krBrush.GetStrength();
        for (int32_t i = 0; i < iH; ++i) {
            for (int32_t j = 0; j < iW; ++j) {
                // Sampled by the cell's place in the brush, not on the map, so the pattern travels
                // with the brush.
                const float fN = PerlinNoise2D(static_cast<float>(j), static_cast<float>(i), 3, 1.0f);
                // Value 5 at strength 0.5 gives a share of 1, which is the noise alone.
                const float fD = krBrush.GetValue(j, i) * 0.1f / fStrength;
                xNoise.SetValue(j, i, fN * fD + xNoise.GetValue(j, i) * (1.0f - fD));
            }
        }
        // Additive, so the grid holds offsets to the present heights.
        ApplyHeightBrush(p_fX, p_fY, xNoise, true);
        break;
    }
    default:
        break;
    }
}

}  // namespace Vesk
