// The game skins' texts, title bar, separator and group box.
#include "clnGui/clnGameVisualization.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaVisMetrics.h"

#include <algorithm>

namespace cln {

using namespace Weve;

namespace {
// Paints the skin's text, title bar, text cursor, menu separator and group box from colours,
// fonts, metrics and pictures that the skin already holds. DrawTextAligned turns a rectangle into
// a baseline point and hands it to DrawText, which picks the colour and any highlight behind the
// text. DrawGroupBox takes that same path for its caption, while DrawCaption sends its text
// straight to the paint context. The methods are const and read the metrics as they stand, so the
// skin has to be set up before anything is painted.
int32_t GameTextFontColor(int32_t p_iFont)
{
    switch (p_iFont) {
    case FONT_TextBox:
        return COL_TextBoxText;
    case FONT_Button:
        return COL_ButtonText;
    case FONT_ToolTip:
        return COL_ToolTipText;
    case FONT_Group:
        return COL_GroupText;
    case FONT_Title:
        return COL_TitleBarText;
    case FONT_SubTitle:
        return COL_SubTitleText;
    default:
        return COL_Text;
    }
}
}  // namespace

// The point is the left end of the text's baseline, not its top left corner.
void CGameVisualization::DrawText(CPaintContext& p_rxContext, int32_t p_iFont, const YPnt& p_krPnt,
                                  const YStr& p_krText, int32_t p_iFlags) const
{
    // A colour override replaces only the font's own colour. The state flags come after it and
    // win, disabled before selected before hovered.
    YColor xColor = m_bTextColorOverride ? m_xTextColorOverride : GetColor(GameTextFontColor(p_iFont));
    if ((p_iFlags & TP_Disabled) != 0) {
        xColor = GetColor(COL_TextDisabled);
    } else if ((p_iFlags & TP_Selected) != 0) {
        xColor = GetColor(COL_TextSelected);
    } else if ((p_iFlags & TP_Hovered) != 0) {
        xColor = GetColor(COL_TextHovered);
    }
    // Tested apart from the colour choice: text that is both disabled and selected keeps the
    // disabled colour but still gets the selection background.
    if ((p_iFlags & (TP_Selected | TP_Hovered)) != 0) {
        int32_t iCell, iAscent, iDescent;
        GetFontMetrics(p_iFont, iCell, iAscent, iDescent);
        const int32_t iWidth = GetTextWidth(p_rxContext.GetDevice(), p_iFont, p_krText);
        // The band spans the font's ascent and descent around the baseline: with y 100, ascent 12
        // and descent 3 it runs from 88 to 103. It has to be filled before the text is drawn, or
        // it would cover it.
        FillBackground(p_rxContext, YRct(p_krPnt.x, p_krPnt.y - iAscent, p_krPnt.x + iWidth, p_krPnt.y + iDescent),
                       (p_iFlags & TP_Selected) != 0 ? BG_Selection : BG_Hover);
    }
    p_rxContext.DrawText(GetFont(p_iFont), p_krPnt.x, p_krPnt.y, p_krText, xColor);
}

// Alignment 1 is left and 2 is right; other values centre the text.
void CGameVisualization::DrawTextAligned(CPaintContext& p_rxContext, int32_t p_iFont, const YRct& p_krRect,
                                         int32_t p_iAlign, const YStr& p_krText, int32_t p_iFlags) const
{
    CDevAbstraction* pxDevice = p_rxContext.GetDevice();
    int32_t iX = p_krRect.left;
    if (p_iAlign == 2) {
        // The extra space is only measured, not drawn, and keeps the text one space away from the
        // right edge.
        iX = p_krRect.right - GetTextWidth(pxDevice, p_iFont, p_krText + " ");
    } else if (p_iAlign != 1) {
        // Text 40 wide in a rectangle from 0 to 100 starts at 30. Text wider than the rectangle
        // gives a negative offset and starts left of it.
        iX = p_krRect.left + (p_krRect.right - p_krRect.left - GetTextWidth(pxDevice, p_iFont, p_krText)) / 2;
    }
    // The normal font places every font's baseline.
    int32_t iCell, iAscent, iDescent;
    GetFontMetrics(FONT_Normal, iCell, iAscent, iDescent);
    // Centres ascent plus descent in the height, then steps down to the baseline: height 20,
    // ascent 11 and descent 3 give (20 - 14) / 2 + 11 = 14 below the top.
    const int32_t iY = p_krRect.top + (p_krRect.bottom - p_krRect.top - iAscent - iDescent) / 2 + iAscent;
    DrawText(p_rxContext, p_iFont, YPnt(iX, iY), p_krText, p_iFlags);
}

void CGameVisualization::DrawCaption(CPaintContext& p_rxContext, const YPnt& p_krPnt, int32_t p_iWidth,
                                     const YStr& p_krText, bool) const
{
    TileBitmap(p_rxContext, YRct(p_krPnt.x, p_krPnt.y, p_krPnt.x + p_iWidth, p_krPnt.y + m_aiMetrics[VM_CaptionHeight]),
               GetImage(IM_TitleBar));
    SetupTextShadow(p_rxContext, FONT_Title);
    int32_t iCell, iAscent, iDescent;
    GetFontMetrics(FONT_Normal, iCell, iAscent, iDescent);
    const int32_t iY = (GetFrameInsets(FT_WindowFixed).top - iCell) / 2 + iAscent + 1;
    p_rxContext.DrawText(GetFont(FONT_Title), p_krPnt.x - 3, iY, p_krText, GetColor(COL_TitleBarText));
}

void CGameVisualization::DrawTextCursor(CPaintContext& p_rxContext, int32_t p_iFont, const YPnt& p_krPnt) const
{
    int32_t iCell, iAscent, iDescent;
    GetFontMetrics(p_iFont, iCell, iAscent, iDescent);
    p_rxContext.DrawLine(p_krPnt, YPnt(p_krPnt.x, p_krPnt.y - iCell), GetColor(COL_Line));
}

void CGameVisualization::DrawMenuSeparator(CPaintContext& p_rxContext, const YRct& p_krRect) const
{
    const YRct xBox = GetFrameInsets(FT_TextBox);
    const int32_t iMid = (p_krRect.top + p_krRect.bottom) / 2;
    const int32_t iLeft = p_krRect.left + m_aiMetrics[VM_MenuMargin0] + xBox.left;
    const YColor xLine = GetColor(COL_Line);
    // Two neighbouring rows form one line two pixels thick, the upper ending one pixel earlier on
    // the right. A rectangle from 10 to 20 has its middle at 15 and gets rows 14 and 15.
    p_rxContext.DrawLine(YPnt(iLeft, iMid - 1), YPnt(p_krRect.right - xBox.right - 3, iMid - 1), xLine);
    p_rxContext.DrawLine(YPnt(iLeft, iMid), YPnt(p_krRect.right - xBox.right - 2, iMid), xLine);
}

void CGameVisualization::DrawGroupBox(CPaintContext& p_rxContext, const YRct& p_krRect, const YStr& p_krCaption) const
{
    const YRct xBorder = GetFrameInsets(FT_GroupBox);
    YRct xBand(p_krRect.left + xBorder.left, p_krRect.top + xBorder.top, std::min(p_krRect.right - xBorder.right, 200),
               0);
    const CBitmap* pxCentre = GetSetPart(SET_GroupTitle, 1);
    // The band is as high as the title's centre picture but stops at the box's inner bottom edge:
    // top 4 and height 18 give 22, or 20 if the box's inside ends there. Without a usable picture
    // the height added is 0.
    xBand.bottom =
        std::min(p_krRect.bottom - xBorder.bottom, xBand.top + (pxCentre != nullptr ? pxCentre->GetHeight() : 0));
    DrawImageFrame(p_rxContext, xBand, GetSet(SET_GroupTitle));
    const CBitmap* pxLeft = GetSetPart(SET_GroupTitle, 0);
    const CBitmap* pxRight = GetSetPart(SET_GroupTitle, 2);
    // The caption lies between the title's end pieces, and a missing piece takes no width. Top and
    // bottom both move down by 2, so the height used for centring stays the same.
    const YRct xText(xBand.left + (pxLeft != nullptr ? pxLeft->GetWidth() : 0), xBand.top + 2,
                     xBand.right - (pxRight != nullptr ? pxRight->GetWidth() : 0), xBand.bottom + 2);
    DrawTextAligned(p_rxContext, FONT_Group, xText, 1, p_krCaption, 0);
    // Drawn last, so the box's frame lies over the title band where the two overlap.
    DrawImageFrame(p_rxContext, p_krRect, GetSet(FT_GroupBox));
}

}  // namespace cln
