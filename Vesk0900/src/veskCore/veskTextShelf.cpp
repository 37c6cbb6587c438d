/*
 * Packs rectangles into a 128 x 128 page in rows from left to right, and copies a text's pixels to
 * a position the caller gives. Start resets the cursor for a fresh page and Place moves it on for
 * each further text. A row's top stays fixed while its bottom grows with the tallest text in it.
 */
#include "veskCore/veskTextShelf.h"

namespace Vesk {

namespace {

bool ShelfSizeFits(int32_t p_iWidth, int32_t p_iHeight)
{
    return p_iWidth >= 0 && p_iHeight >= 0 && p_iWidth <= CTextShelf::kiPageSize && p_iHeight <= CTextShelf::kiPageSize;
}

}  // namespace

bool CTextShelf::Start(int32_t p_iWidth, int32_t p_iHeight)
{
    if (!ShelfSizeFits(p_iWidth, p_iHeight)) {
        return false;
    }
    m_iX = p_iWidth;
    m_iRowTop = 0;
    m_iRowBottom = p_iHeight;
    return true;
}

bool CTextShelf::Place(int32_t p_iWidth, int32_t p_iHeight, int32_t& po_riX, int32_t& po_riY)
{
    if (!ShelfSizeFits(p_iWidth, p_iHeight)) {
        return false;
    }
    // The height is tested against the page bottom, not the row bottom, because the last row can
    // still grow.
    if (kiPageSize - m_iX >= p_iWidth && kiPageSize - m_iRowTop >= p_iHeight) {
        po_riX = m_iX;
        po_riY = m_iRowTop;
        m_iX += p_iWidth;
        if (m_iRowBottom - m_iRowTop < p_iHeight) {
            m_iRowBottom = m_iRowTop + p_iHeight;
        }
        return true;
    }
    // A new row opens below the current one. After a first text of 100 x 20, one of 40 x 30 finds
    // only 28 pixels left, goes to (0, 20) and makes the row 20..50.
    if (kiPageSize - m_iRowBottom < p_iHeight) {
        return false;
    }
    po_riX = 0;
    po_riY = m_iRowBottom;
    m_iX = p_iWidth;
    m_iRowTop = m_iRowBottom;
    m_iRowBottom = m_iRowTop + p_iHeight;
    return true;
}

void BlitTextPixels(const uint8_t* p_pkBitmap, int32_t p_iWidth, int32_t p_iHeight, uint8_t* p_pTarget,
                    int32_t p_iPitch, int32_t p_iX, int32_t p_iY)
{
    for (int32_t iRow = 0; iRow < p_iHeight; ++iRow) {
        const uint8_t* pkSource = p_pkBitmap + iRow * CTextShelf::kiBitmapPitch;
        uint8_t* pTarget = p_pTarget + (p_iY + iRow) * p_iPitch + p_iX * 4;
        for (int32_t iColumn = 0; iColumn < p_iWidth; ++iColumn, pkSource += 3, pTarget += 4) {
            pTarget[0] = pkSource[2];
            pTarget[1] = pkSource[1];
            pTarget[2] = pkSource[0];
            pTarget[3] = (pkSource[0] | pkSource[1] | pkSource[2]) != 0 ? 255 : 0;
        }
    }
}

}  // namespace Vesk
