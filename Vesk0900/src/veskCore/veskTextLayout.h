#pragma once
// How a text texture's string is laid out on its 128 x 128 bitmap: one line
// when it fits, else broken by characters. Measuring and drawing go through
// ITextPainter, so the rules hold for any font (GDI in the program).
#include "yem/yStr.h"

#include <cstdint>

namespace Vesk {

class ITextPainter
{
public:
    // Pixel size of p_iCount characters from p_pkText.
    virtual void Measure(const char* p_pkText, int32_t p_iCount, int32_t& po_riWidth, int32_t& po_riHeight) = 0;
    virtual void Draw(int32_t p_iX, int32_t p_iY, const char* p_pkText, int32_t p_iCount) = 0;

protected:
    ~ITextPainter() = default;
};

struct STextLayout
{
    static constexpr int32_t kiPageSize = 128;

    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    int32_t m_iLines = 0;
};

// Draws the text and gives its size; false for an empty text, one taller
// than the page, or a font whose lines have no height.
bool LayoutText(ITextPainter& p_rxPainter, const YStr& p_krText, STextLayout& po_rxLayout);

}  // namespace Vesk
