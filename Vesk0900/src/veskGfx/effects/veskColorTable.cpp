/*
 * Looks up colours in rows of samples by a position from 0 to 1, and reads and writes those rows
 * as images. Lookups pass through HasRow first, so a missing or empty row gives colour 0. Rows may
 * differ in length, since each lookup scales the position by its own row's size.
 */
#include "veskGfx/effects/veskColorTable.h"

#include "veskCore/veskInterp.h"

#include "yem/yImage.h"
#include "yem/yRandom.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace Vesk {

namespace {

float ColTabClampT(float p_fT)
{
    // Written so that a NaN fails the first comparison and becomes 0, which keeps the index
    // conversions below in range.
    return p_fT > 0.0f ? (p_fT < 1.0f ? p_fT : 1.0f) : 0.0f;
}

}  // namespace

bool CColorTable::HasRow(int32_t p_iRow) const
{
    return p_iRow >= 0 && p_iRow < NumRows() && !m_vviRows[static_cast<size_t>(p_iRow)].empty();
}

uint32_t CColorTable::GetColor(int32_t p_iRow, float p_fT) const
{
    if (!HasRow(p_iRow)) {
        return 0;
    }
    const std::vector<uint32_t>& rviRow = m_vviRows[static_cast<size_t>(p_iRow)];
    const int32_t iCount = static_cast<int32_t>(rviRow.size());
    // With 5 samples, t = 0.3 gives position 1.2: the colour lies 0.2 of the way from sample 1 to
    // sample 2. At t = 1 the index is the last one, which has no right neighbour and is returned
    // directly.
    const float fPos = static_cast<float>(iCount - 1) * ColTabClampT(p_fT);
    const int32_t iIndex = std::min(static_cast<int32_t>(fPos), iCount - 1);
    if (iIndex == iCount - 1) {
        return rviRow[static_cast<size_t>(iIndex)];
    }
    return LerpColor(ColTabClampT(fPos - static_cast<float>(iIndex)), rviRow[static_cast<size_t>(iIndex)],
                     rviRow[static_cast<size_t>(iIndex) + 1]);
}

int32_t CColorTable::NearestIndex(int32_t p_iRow, float p_fT) const
{
    const int32_t iCount = static_cast<int32_t>(m_vviRows[static_cast<size_t>(p_iRow)].size());
    return std::min(static_cast<int32_t>(static_cast<float>(iCount - 1) * ColTabClampT(p_fT)), iCount - 1);
}

uint32_t CColorTable::GetNearestColor(int32_t p_iRow, float p_fT) const
{
    if (!HasRow(p_iRow)) {
        return 0;
    }
    return m_vviRows[static_cast<size_t>(p_iRow)][static_cast<size_t>(NearestIndex(p_iRow, p_fT))];
}

void CColorTable::SetNearestColor(int32_t p_iRow, float p_fT, uint32_t p_iColor)
{
    if (HasRow(p_iRow)) {
        m_vviRows[static_cast<size_t>(p_iRow)][static_cast<size_t>(NearestIndex(p_iRow, p_fT))] = p_iColor;
    }
}

bool CColorTable::Load(const char* p_pkFileName)
{
    YImage xImage;
    if (!xImage.Load(p_pkFileName) || xImage.GetBytesPerPixel() != 4 || xImage.GetWidth() <= 0 ||
        xImage.GetHeight() <= 0) {
        return false;
    }
    // Built aside and moved in at the end, so the old table stays whole until the new one is
    // complete.
    std::vector<std::vector<uint32_t>> vviRows(static_cast<size_t>(xImage.GetHeight()));
    for (int32_t y = 0; y < xImage.GetHeight(); ++y) {
        std::vector<uint32_t>& rviRow = vviRows[static_cast<size_t>(y)];
        rviRow.resize(static_cast<size_t>(xImage.GetWidth()));
        for (int32_t x = 0; x < xImage.GetWidth(); ++x) {
            rviRow[static_cast<size_t>(x)] = xImage.GetPixel(x, y).GetARGB();
        }
    }
    m_vviRows = std::move(vviRows);
    return true;
}

bool CColorTable::Save(const char* p_pkFileName) const
{
    // The image is as wide as the longest row; shorter rows fill only their left part.
    size_t iWidth = 0;
    for (const std::vector<uint32_t>& rviRow : m_vviRows) {
        iWidth = std::max(iWidth, rviRow.size());
    }
    YImage xImage;
    if (iWidth == 0 || !xImage.Create(static_cast<int32_t>(iWidth), NumRows(), 32)) {
        return false;
    }
    for (size_t y = 0; y < m_vviRows.size(); ++y) {
        if (!m_vviRows[y].empty()) {
            std::memcpy(xImage.GetPixels() + y * iWidth * 4, m_vviRows[y].data(), m_vviRows[y].size() * 4);
        }
    }
    return xImage.SaveTGA(p_pkFileName);
}

float UnitRandom()
{
    const uint32_t iR1 = g_xRandom.Rand() & 0x7FFFu;
    const uint32_t iR2 = g_xRandom.Rand() & 0x7FFFu;
    // The bits form a float in [1, 2), so the result can be 0 but never 1. Two draws of 0 give
    // 0x3FFFFFFF, just under 2, and a result just under 1.
    const uint32_t iBits = 0x3F800000u | (0x7FFFFFu ^ (iR2 << 8) ^ iR1);
    return std::bit_cast<float>(iBits) - 1.0f;
}

}  // namespace Vesk
