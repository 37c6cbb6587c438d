#pragma once
// The shelf packer of a 128 x 128 text page and the copy of a text bitmap
// into the page's pixels. New texts go behind the last one of the last row;
// space of removed texts is not reused.
#include <cstdint>

namespace Vesk {

class CTextShelf
{
public:
    static constexpr int32_t kiPageSize = 128;
    // The text bitmap: 128 pixels of 3 bytes (blue, green, red) a row.
    static constexpr int32_t kiBitmapPitch = kiPageSize * 3;

    // The first text of a fresh page, at (0, 0).
    bool Start(int32_t p_iWidth, int32_t p_iHeight);
    // The position of the next text; false (cursor unchanged) when the page
    // is full or the size is not one of a text bitmap.
    bool Place(int32_t p_iWidth, int32_t p_iHeight, int32_t& po_riX, int32_t& po_riY);

    int32_t GetX() const { return m_iX; }
    int32_t GetRowTop() const { return m_iRowTop; }
    int32_t GetRowBottom() const { return m_iRowBottom; }

private:
    int32_t m_iX = 0;
    int32_t m_iRowTop = 0;
    int32_t m_iRowBottom = 0;
};

// Copies the top-left p_iWidth x p_iHeight pixels of the bitmap to (p_iX,
// p_iY) of 32-bit page pixels: colour bytes in the bitmap's order, alpha 255
// where a pixel is not black and 0 where it is. The caller keeps the
// rectangle inside both.
void BlitTextPixels(const uint8_t* p_pkBitmap, int32_t p_iWidth, int32_t p_iHeight, uint8_t* p_pTarget,
                    int32_t p_iPitch, int32_t p_iX, int32_t p_iY);

}  // namespace Vesk
