/*
 * Measures the whole string, draws it as one line if it is narrow enough, and otherwise grows each
 * line a character at a time until it is too wide. LayoutText clears the result first, so a false
 * return leaves zero sizes, and it passes the measured height on as the line height for wrapping.
 */
#include "veskCore/veskTextLayout.h"

namespace Vesk {

namespace {

constexpr int32_t kiLayoutPage = STextLayout::kiPageSize;

// Breaks by characters; a character wider than the page is never drawn, and
// its lines stay empty until the page height is used up.
int32_t TextLayoutWrapped(ITextPainter& p_rxPainter, const char* p_pkText, int32_t p_iLength, int32_t p_iLineHeight)
{
    int32_t iStart = 0;
    int32_t iCount = 1;
    int32_t iLine = 0;
    while (iStart < p_iLength) {
        int32_t iWidth = 0;
        int32_t iHeight = 0;
        p_rxPainter.Measure(p_pkText + iStart, iCount, iWidth, iHeight);
        // The last character made the line too wide, so the line is drawn without it and the next
        // one starts with it.
        if (iWidth > kiLayoutPage) {
            p_rxPainter.Draw(0, iLine * p_iLineHeight, p_pkText + iStart, iCount - 1);
            ++iLine;
            iStart += iCount - 1;
            iCount = 1;
            if ((iLine + 1) * p_iLineHeight > kiLayoutPage) {
                break;
            }
        } else if (iStart + iCount >= p_iLength) {
            p_rxPainter.Draw(0, iLine * p_iLineHeight, p_pkText + iStart, iCount);
            ++iLine;
            break;
        } else {
            ++iCount;
        }
    }
    return iLine;
}

}  // namespace

bool LayoutText(ITextPainter& p_rxPainter, const YStr& p_krText, STextLayout& po_rxLayout)
{
    po_rxLayout = STextLayout();
    const int32_t iLength = p_krText.GetLength();
    if (iLength == 0) {
        return false;
    }
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    p_rxPainter.Measure(p_krText.c_str(), iLength, iWidth, iHeight);
    // The wrapping loop relies on a positive height: with 0, a character wider than the page would
    // keep it running forever.
    if (iHeight > kiLayoutPage || iHeight <= 0) {
        return false;
    }
    if (iWidth <= kiLayoutPage) {
        p_rxPainter.Draw(0, 0, p_krText.c_str(), iLength);
        po_rxLayout.m_iWidth = iWidth;
        po_rxLayout.m_iHeight = iHeight;
        po_rxLayout.m_iLines = 1;
        return true;
    }
    po_rxLayout.m_iLines = TextLayoutWrapped(p_rxPainter, p_krText.c_str(), iLength, iHeight);
    po_rxLayout.m_iWidth = kiLayoutPage;
    po_rxLayout.m_iHeight = po_rxLayout.m_iLines * iHeight;
    return true;
}

}  // namespace Vesk
