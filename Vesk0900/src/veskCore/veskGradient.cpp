/*
 * Looks up ARGB colours by factor in rows of entries, and moves whole sets of rows to and from
 * 32-bit images. Reading and writing go through the same factor-to-entry mapping, so Set changes
 * exactly the entry Sample returns; a set finds its row first and then hands over to it. Saving
 * and loading copy the colour words as raw bytes, one image row per gradient row.
 */
#include "veskCore/veskGradient.h"

#include "veskCore/veskInterp.h"
#include "yem/yImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Vesk {

namespace {

constexpr int32_t kiImageBits = 32;
constexpr uint32_t kiPixelBytes = 4;

float ClampFactor(float p_fFactor)
{
    // NaN would pass through std::clamp, and the later cast to an integer is undefined for it.
    return std::isnan(p_fFactor) ? 0.0f : std::clamp(p_fFactor, 0.0f, 1.0f);
}

}  // namespace

int32_t CColorGradient::EntryOf(float p_fFactor, float& po_rfPosition) const
{
    // Callers must rule out an empty row first. Truncation picks the entry at or below the
    // position: with 5 entries, 0.6 gives position 2.4 and entry 2, and the last entry is reached
    // just at the top of the range.
    po_rfPosition = static_cast<float>(m_viColors.NumEntries() - 1) * ClampFactor(p_fFactor);
    return static_cast<int32_t>(po_rfPosition);
}

uint32_t CColorGradient::Sample(float p_fFactor) const
{
    if (m_viColors.NumEntries() == 0) {
        return 0;
    }
    float fPosition = 0.0f;
    return m_viColors[EntryOf(p_fFactor, fPosition)];
}

uint32_t CColorGradient::SampleLerp(float p_fFactor) const
{
    const int32_t iCount = m_viColors.NumEntries();
    if (iCount == 0) {
        return 0;
    }
    float fPosition = 0.0f;
    const int32_t iEntry = EntryOf(p_fFactor, fPosition);
    // The last entry has no neighbour to blend with.
    if (iEntry >= iCount - 1) {
        return m_viColors[iCount - 1];
    }
    // With 5 entries and factor 0.6, position 2.4 blends entries 2 and 3 by 0.4.
    const float fBlend = std::min(fPosition - static_cast<float>(iEntry), 1.0f);
    return LerpColorARGB(fBlend, m_viColors[iEntry], m_viColors[iEntry + 1]);
}

void CColorGradient::Set(float p_fFactor, uint32_t p_iColor)
{
    if (m_viColors.NumEntries() > 0) {
        float fPosition = 0.0f;
        m_viColors[EntryOf(p_fFactor, fPosition)] = p_iColor;
    }
}

const CColorGradient* CColorGradientSet::RowAt(int32_t p_iRow) const
{
    return p_iRow >= 0 && p_iRow < m_vxRows.NumEntries() ? &m_vxRows[p_iRow] : nullptr;
}

uint32_t CColorGradientSet::Sample(int32_t p_iRow, float p_fFactor) const
{
    const CColorGradient* pkRow = RowAt(p_iRow);
    return pkRow != nullptr ? pkRow->Sample(p_fFactor) : 0;
}

uint32_t CColorGradientSet::SampleLerp(int32_t p_iRow, float p_fFactor) const
{
    const CColorGradient* pkRow = RowAt(p_iRow);
    return pkRow != nullptr ? pkRow->SampleLerp(p_fFactor) : 0;
}

bool CColorGradientSet::Set(int32_t p_iRow, float p_fFactor, uint32_t p_iColor)
{
    // RowAt returns a const row, so it serves here only as the range check.
    if (RowAt(p_iRow) == nullptr) {
        return false;
    }
    m_vxRows[p_iRow].Set(p_fFactor, p_iColor);
    return true;
}

bool CColorGradientSet::SaveImage(const char* p_pkPath) const
{
    const int32_t iHeight = m_vxRows.NumEntries();
    if (iHeight == 0) {
        return false;
    }
    const int32_t iWidth = m_vxRows[0].GetColors().NumEntries();
    YImage xImage;
    if (iWidth == 0 || !xImage.Create(iWidth, iHeight, kiImageBits) || xImage.GetPixels() == nullptr) {
        return false;
    }
    for (int32_t iRow = 0; iRow < iHeight; ++iRow) {
        // Little-endian ARGB words are the image's B, G, R, A bytes.
        uint8_t* pRow = xImage.GetPixels() + static_cast<size_t>(iRow) * iWidth * kiPixelBytes;
        const DynArray<uint32_t>& krColors = m_vxRows[iRow].GetColors();
        // The first row sets the width, so a longer row loses the entries past it.
        const int32_t iCopy = std::min(iWidth, krColors.NumEntries());
        std::memset(pRow, 0, static_cast<size_t>(iWidth) * kiPixelBytes);
        if (iCopy > 0) {
            std::memcpy(pRow, krColors.GetData(), static_cast<size_t>(iCopy) * kiPixelBytes);
        }
    }
    return xImage.SaveTGA(p_pkPath);
}

bool CColorGradientSet::LoadImage(const char* p_pkPath)
{
    YImage xImage;
    if (!xImage.Load(p_pkPath) || xImage.GetBytesPerPixel() != kiPixelBytes || xImage.GetPixels() == nullptr) {
        return false;
    }
    const int32_t iWidth = xImage.GetWidth();
    const int32_t iHeight = xImage.GetHeight();
    // Rows are built aside and assigned at the end, replacing the old set as a whole.
    DynArray<CColorGradient> vxRows;
    vxRows.SetArraySize(iHeight);
    for (int32_t iRow = 0; iRow < iHeight; ++iRow) {
        DynArray<uint32_t>& rxColors = vxRows[iRow].GetColors();
        if (rxColors.SetArraySize(iWidth) > 0) {
            std::memcpy(rxColors.GetData(), xImage.GetPixels() + static_cast<size_t>(iRow) * iWidth * kiPixelBytes,
                        static_cast<size_t>(iWidth) * kiPixelBytes);
        }
    }
    m_vxRows = vxRows;
    return true;
}

}  // namespace Vesk
