/*
 * Keeps the editor's height and material cells in row-major grids and edits them by rectangle, by
 * cell or as a whole. Sizes pass ScapeBrushSizeOk before a grid is allocated, and rectangles are
 * clipped before a loop writes cells, so the index arithmetic stays inside the arrays. The height
 * brush also carries a weight grid, which a resize discards and cell edits leave alone.
 */
#include "zemScapeBrush.h"

#include "yem/yLog.h"
#include "zem/zemLog.h"

#include <algorithm>

namespace ZEM {

namespace {

constexpr const char* kpkScapeBrushChannel = "Zem.Shared.ScapeBrush";

struct CScapeBrushSpan
{
    int32_t m_iX0, m_iY0, m_iX1, m_iY1;
};

// The rectangle clipped to a width x height grid; empty spans stay empty.
CScapeBrushSpan ScapeBrushClip(int32_t p_iX0, int32_t p_iY0, int32_t p_iX1, int32_t p_iY1, int32_t p_iWidth,
                               int32_t p_iHeight)
{
    // On a 10 x 10 grid, (-3, 2, 4, 12) becomes (0, 2, 4, 10). A rectangle wholly to the right, x
    // 12 to 15, becomes 12 to 10, and the callers' loops then run zero times.
    return {std::max(p_iX0, 0), std::max(p_iY0, 0), std::min(p_iX1, p_iWidth), std::min(p_iY1, p_iHeight)};
}

}  // namespace

bool ScapeBrushSizeOk(int32_t p_iWidth, int32_t p_iHeight)
{
    return p_iWidth >= 0 && p_iHeight >= 0 && p_iWidth <= kiScapeBrushMaxSide && p_iHeight <= kiScapeBrushMaxSide;
}

bool CScapeHeightBrush::Resize(int32_t p_iWidth, int32_t p_iHeight)
{
    if (!ScapeBrushSizeOk(p_iWidth, p_iHeight)) {
        LogPrint(kpkScapeBrushChannel, kiLogError, "CScapeHeightBrush: size %d x %d refused", p_iWidth, p_iHeight);
        return false;
    }
    const int64_t iCells = int64_t(p_iWidth) * p_iHeight;
    // The narrowing is lossless because the size check caps the count at 4096 * 4096 = 16777216.
    m_vfData.SetArraySize(static_cast<int32_t>(iCells));
    std::fill(m_vfData.begin(), m_vfData.end(), 0.0f);
    m_iWidth = p_iWidth;
    m_iHeight = p_iHeight;
    // An empty weight array is how RebuildWeightsIfAny recognises a brush without weights.
    m_vfWeights.Clear();
    return true;
}

void CScapeHeightBrush::FillRect(int32_t p_iX0, int32_t p_iY0, int32_t p_iX1, int32_t p_iY1, float p_fValue)
{
    const CScapeBrushSpan kxSpan = ScapeBrushClip(p_iX0, p_iY0, p_iX1, p_iY1, m_iWidth, m_iHeight);
    for (int32_t iY = kxSpan.m_iY0; iY < kxSpan.m_iY1; ++iY) {
        for (int32_t iX = kxSpan.m_iX0; iX < kxSpan.m_iX1; ++iX) {
            m_vfData[iY * m_iWidth + iX] = p_fValue;
        }
    }
}

float CScapeHeightBrush::GetMinimum() const
{
    float fMin = kfMinimumStart;
    for (float fValue : m_vfData) {
        fMin = std::min(fMin, fValue);
    }
    // Without cells this is still kfMinimumStart, so callers must expect 10000000 from an empty
    // brush.
    return fMin;
}

float CScapeHeightBrush::GetMaximum() const
{
    float fMax = kfMaximumStart;
    for (float fValue : m_vfData) {
        fMax = std::max(fMax, fValue);
    }
    return fMax;
}

void CScapeHeightBrush::ScaleData(float p_fFactor, float p_fBase)
{
    for (float& rfValue : m_vfData) {
        // With factor 0.5 and base 10, a height of 30 becomes 20; factor 0 flattens the grid to
        // the base.
        rfValue = p_fBase + p_fFactor * (rfValue - p_fBase);
    }
}

float CScapeHeightBrush::Get(int32_t p_iX, int32_t p_iY) const
{
    return Inside(p_iX, p_iY) ? m_vfData[p_iY * m_iWidth + p_iX] : 0.0f;
}

void CScapeHeightBrush::Set(int32_t p_iX, int32_t p_iY, float p_fValue)
{
    if (Inside(p_iX, p_iY)) {
        m_vfData[p_iY * m_iWidth + p_iX] = p_fValue;
    }
}

CScapeMaterialBrush::CScapeMaterialBrush(int32_t p_iResolution, int32_t p_iWidth, int32_t p_iHeight)
{
    const int32_t iResolution = std::clamp(p_iResolution, 0, 3);
    // Resolution 0 gives 4 << 3 = 32 and resolution 3 gives 4. The clamp also keeps the shift
    // count from going negative.
    m_xGrid.SetCellSize(static_cast<float>(4 << (3 - iResolution)));
    if (!ScapeBrushSizeOk(p_iWidth, p_iHeight)) {
        LogPrint(kpkScapeBrushChannel, kiLogError, "CScapeMaterialBrush: size %d x %d refused", p_iWidth, p_iHeight);
        return;
    }
    m_xGrid.Init(p_iWidth, p_iHeight);
}

void CScapeMaterialBrush::FillRect(int32_t p_iX0, int32_t p_iY0, int32_t p_iX1, int32_t p_iY1, uint8_t p_iValue)
{
    const CScapeBrushSpan kxSpan = ScapeBrushClip(p_iX0, p_iY0, p_iX1, p_iY1, m_xGrid.GetWidth(), m_xGrid.GetHeight());
    for (int32_t iY = kxSpan.m_iY0; iY < kxSpan.m_iY1; ++iY) {
        for (int32_t iX = kxSpan.m_iX0; iX < kxSpan.m_iX1; ++iX) {
            m_xGrid.Set(iX, iY, p_iValue);
        }
    }
}

}  // namespace ZEM
