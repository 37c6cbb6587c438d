// Skin drawing built only from lines and fills: dividers, menu separator,
// group box and slider track.
#include "wefa/wefaFont.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaVisMetrics.h"
#include "wefa/wefaVisualization.h"

#include <algorithm>

namespace Weve {

// The line runs through the middle of the rectangle. Right and bottom lie just outside it, hence
// the -1 at the far end: (0, 0, 100, 9) gives a horizontal line at y 4 from x 0 to 99.
void CVisualization::DrawDivider(CPaintContext& p_rxContext, const YRct& p_krRect, const YColor& p_krColor,
                                 bool p_bVertical) const
{
    if (p_bVertical) {
        const int32_t iX = (p_krRect.left + p_krRect.right) / 2;
        p_rxContext.DrawLine(YPnt(iX, p_krRect.top), YPnt(iX, p_krRect.bottom - 1), p_krColor);
    } else {
        const int32_t iY = (p_krRect.top + p_krRect.bottom) / 2;
        p_rxContext.DrawLine(YPnt(p_krRect.left, iY), YPnt(p_krRect.right - 1, iY), p_krColor);
    }
}

void CVisualization::DrawMenuSeparator(CPaintContext& p_rxContext, const YRct& p_krRect) const
{
    // A dark line directly above a light one looks like a groove. With top 0 and bottom 8 they lie
    // at y 3 and 4. The left end leaves room for the menu margin, and the dark line stops one
    // pixel before the light one.
    const int32_t iMid = (p_krRect.top + p_krRect.bottom) / 2;
    const int32_t iLeft = p_krRect.left + 2 + m_aiMetrics[VM_MenuMargin0];
    p_rxContext.DrawLine(YPnt(iLeft, iMid - 1), YPnt(p_krRect.right - 2 - 3, iMid - 1), GetColor(COL_FrameDark));
    p_rxContext.DrawLine(YPnt(iLeft, iMid), YPnt(p_krRect.right - 2 - 2, iMid), GetColor(COL_FrameLight));
}

void CVisualization::DrawGroupBox(CPaintContext& p_rxContext, const YRct& p_krRect, const YStr& p_krCaption) const
{
    FillBackground(p_rxContext, p_krRect, BG_Normal);
    int32_t iCell, iAscent, iDescent;
    GetFontMetrics(FONT_Group, iCell, iAscent, iDescent);
    // The frame starts half a cell below the top edge, so its upper line runs at mid-height of the
    // caption. Without font metrics iCell is 0 and the frame starts at the top edge.
    const int32_t L = p_krRect.left, R = p_krRect.right, B = p_krRect.bottom, T = p_krRect.top + iCell / 2;
    const YColor xDark = GetColor(COL_FrameDark), xLight = GetColor(COL_FrameLight);
    p_rxContext.DrawLine(YPnt(L, T), YPnt(R - 2, T), xDark);
    p_rxContext.DrawLine(YPnt(L, T), YPnt(L, B - 2), xDark);
    p_rxContext.DrawLine(YPnt(R - 2, T), YPnt(R - 2, B - 2), xDark);
    p_rxContext.DrawLine(YPnt(L, B - 2), YPnt(R - 2, B - 2), xDark);
    // The light lines repeat the dark rectangle one pixel further right and down, which makes the
    // frame look engraved. At the left and top they fall inside the dark lines, at the right and
    // bottom outside.
    p_rxContext.DrawLine(YPnt(L + 1, T + 1), YPnt(R - 3, T + 1), xLight);
    p_rxContext.DrawLine(YPnt(L + 1, T + 1), YPnt(L + 1, B - 3), xLight);
    p_rxContext.DrawLine(YPnt(R - 1, T + 1), YPnt(R - 1, B - 1), xLight);
    p_rxContext.DrawLine(YPnt(L + 1, B - 1), YPnt(R - 1, B - 1), xLight);
    // The caption sits at the context's origin, whatever the box's position.
    const int32_t iEnd = std::min(GetTextWidth(p_rxContext.GetDevice(), FONT_Group, p_krCaption) + 10, R - 10);
    // The caption starts at x 10 and ends 10 before the right edge at the latest: a text 60 wide
    // with R at 50 gets min(70, 40) = 40. An end of 10 or less means an empty text or a box too
    // narrow for one.
    if (iCell < 1 || iEnd <= 10) {
        return;
    }
    const YRct xArea(10, 0, iEnd, iCell);
    // Has to follow the frame lines: it wipes out the stretch of them that lies behind the
    // caption.
    FillBackground(p_rxContext, xArea, BG_Normal);
    DrawTextAligned(p_rxContext, FONT_Group, xArea, 1, p_krCaption, 0);
}

// Centres a strip of the skin's track thickness across the slider and keeps the full length along
// it. For a height of 20 and a thickness of 4 the strip runs from top + 8 to top + 12. The unnamed
// argument has no effect.
void CVisualization::DrawSliderTrack(CPaintContext& p_rxContext, const YRct& p_krRect, int32_t, bool p_bVertical) const
{
    const int32_t iThick = m_aiMetrics[VM_SliderTrack];
    YRct xStrip = p_krRect;
    if (p_bVertical) {
        xStrip.left = p_krRect.left + (p_krRect.right - p_krRect.left - iThick) / 2;
        xStrip.right = xStrip.left + iThick;
    } else {
        xStrip.top = p_krRect.top + (p_krRect.bottom - p_krRect.top - iThick) / 2;
        xStrip.bottom = xStrip.top + iThick;
    }
    DrawFrame(p_rxContext, xStrip, FT_TextBox, 0);
}

int32_t CVisualization::GetKerning(int32_t p_iFont, uint32_t p_iFirst, uint32_t p_iSecond) const
{
    const CFont* pxFont = GetFont(p_iFont);
    // Without a font the pair gets no correction.
    return pxFont != nullptr ? pxFont->GetKerning(p_iFirst, p_iSecond) : 0;
}

}  // namespace Weve
