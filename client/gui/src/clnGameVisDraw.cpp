// The game skins' frames, backgrounds and picture buttons.
#include "clnGui/clnGameVisualization.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaVisMetrics.h"

#include <algorithm>

namespace cln {

using namespace Weve;

namespace {
// A missing picture counts as 0 wide, so callers can do their layout without testing for null.
int32_t GameDrawWidth(const CBitmap* p_pxImage)
{
    return p_pxImage != nullptr ? p_pxImage->GetWidth() : 0;
}

int32_t GameDrawHeight(const CBitmap* p_pxImage)
{
    return p_pxImage != nullptr ? p_pxImage->GetHeight() : 0;
}

// The second argument is no area but four border widths. Insets of 3, 5, 12, 3 turn (10, 10) to
// (110, 60) into (13, 15) to (98, 57). Insets larger than the area give an inverted rectangle, as
// nothing is clamped.
YRct GameDrawInside(const YRct& p_krRect, const YRct& p_krInsets)
{
    return YRct(p_krRect.left + p_krInsets.left, p_krRect.top + p_krInsets.top, p_krRect.right - p_krInsets.right,
                p_krRect.bottom - p_krInsets.bottom);
}
}  // namespace

// Returns border widths in the four fields, not a position. The parts of a set count row by row
// through a grid of three by three, with 0 at the top left and 4 in the centre, so the edges are 3
// left, 1 top, 5 right and 7 bottom.
YRct CGameVisualization::GetFrameInsets(int32_t p_iFrameType) const
{
    if (p_iFrameType >= FT_BtnUp && p_iFrameType <= FT_BtnDown) {
        return YRct(0, 0, 0, 0);
    }
    if (p_iFrameType == FT_Custom5) {
        return YRct(3, 5, 12, 3);
    }
    // Tab frames measure their left, top and right borders on the corner pictures 0 and 2. Only
    // the bottom comes from an edge picture.
    if (p_iFrameType >= FT_TabCtrl && p_iFrameType <= FT_TabInactive) {
        const CBitmap* pxTopLeft = GetSetPart(p_iFrameType, 0);
        return YRct(GameDrawWidth(pxTopLeft), GameDrawHeight(pxTopLeft), GameDrawWidth(GetSetPart(p_iFrameType, 2)),
                    GameDrawHeight(GetSetPart(p_iFrameType, 7)));
    }
    if (p_iFrameType < 0 || p_iFrameType >= FT_NumFrameTypes) {
        return YRct(0, 0, 0, 0);
    }
    return YRct(GameDrawWidth(GetSetPart(p_iFrameType, 3)), GameDrawHeight(GetSetPart(p_iFrameType, 1)),
                GameDrawWidth(GetSetPart(p_iFrameType, 5)), GameDrawHeight(GetSetPart(p_iFrameType, 7)));
}

YPnt CGameVisualization::GetCaptionButtonPos(int32_t p_iWidth, int32_t, int32_t p_iButton) const
{
    // Slots count from the right edge, so button 0 is outermost, then 2, then 1. With a window
    // width of 200, buttons 16 by 16, a caption height of 20 and a right border of 3, iInset is 2
    // and the buttons start at 179, 163 and 147.
    static constexpr int32_t kaiSlots[3] = {1, 3, 2};
    if (p_iButton < 0 || p_iButton > 2) {
        return YPnt(0, 0);
    }
    const YRct xBox = GetFrameInsets(FT_TextBox);
    const int32_t iInset = (m_aiMetrics[VM_CaptionHeight] - m_aiMetrics[VM_CaptionButtonHeight]) / 2;
    return YPnt(p_iWidth - m_aiMetrics[VM_CaptionButtonWidth] * kaiSlots[p_iButton] - xBox.right - iInset,
                iInset + xBox.top);
}

void CGameVisualization::DrawSetFrame(CPaintContext& p_rxContext, const YRct& p_krRect, int32_t p_iSet) const
{
    const CBitmapPtr* pxSet = GetSet(p_iSet);
    if (pxSet != nullptr) {
        DrawImageFrame(p_rxContext, p_krRect, pxSet);
    }
}

void CGameVisualization::TileSetCentre(CPaintContext& p_rxContext, const YRct& p_krRect, int32_t p_iSet,
                                       bool p_bInside) const
{
    YRct xArea = p_krRect;
    // With p_bInside the tiles stay within the borders, measured on the edge pictures of the same
    // set. Otherwise they cover the whole rectangle.
    if (p_bInside) {
        xArea =
            GameDrawInside(p_krRect, YRct(GameDrawWidth(GetSetPart(p_iSet, 3)), GameDrawHeight(GetSetPart(p_iSet, 1)),
                                          GameDrawWidth(GetSetPart(p_iSet, 5)), GameDrawHeight(GetSetPart(p_iSet, 7))));
    }
    TileBitmap(p_rxContext, xArea, GetSetPart(p_iSet, 4));
}

void CGameVisualization::FillBackground(CPaintContext& p_rxContext, const YRct& p_krRect, int32_t p_iBackground) const
{
    // A square area does not count as wide and gets the vertical rail.
    const bool bWide = p_krRect.right - p_krRect.left > p_krRect.bottom - p_krRect.top;
    switch (p_iBackground) {
    case BG_Button:
        return;
    case BG_Window:
        return TileSetCentre(p_rxContext, p_krRect, FT_TextBox, false);
    case BG_DisabledEditable:
        return TileSetCentre(p_rxContext, p_krRect, SET_TextBoxDisabled, false);
    case BG_Selection:
    case BG_Hover:
        return p_rxContext.FillRect(
            p_krRect, GetColor(p_iBackground == BG_Selection ? COL_BackgroundSelection : COL_BackgroundHover), false);
    case BG_Scrollbar:
    case BG_ScrollbarClicked:
        return TileBitmap(p_rxContext, p_krRect, GetImage(bWide ? IM_RailH : IM_RailV));
    case BG_ToolTip:
        return TileSetCentre(p_rxContext, p_krRect, FT_ToolTip, false);
    case BG_TabCtrl:
        return TileSetCentre(p_rxContext, p_krRect, FT_TabCtrl, false);
    case BG_Custom1:
        return TileSetCentre(p_rxContext, p_krRect, FT_Custom1, true);
    case BG_Custom2:
        return TileSetCentre(p_rxContext, p_krRect, FT_Custom2, true);
    case BG_Custom4:
        return TileSetCentre(p_rxContext, p_krRect, FT_Custom4, true);
    // Every value not listed ends here, including BG_Normal, which the spin and caption buttons
    // pass.
    default:
        return TileSetCentre(p_rxContext, p_krRect, FT_WindowFixed, false);
    }
}

void CGameVisualization::DrawFrame(CPaintContext& p_rxContext, const YRct& p_krRect, int32_t p_iType,
                                   int32_t p_iDisabled) const
{
    if (p_iType < 0 || p_iType >= FT_NumFrameTypes) {
        return;
    }
    // A frame type doubles as the number of its picture set, and the branches redirect types that
    // borrow another set. The disabled test must come before the one for FT_BtnUpActive, or a
    // disabled active button would get the normal picture.
    int32_t iSet = p_iType;
    if (p_iType == FT_TextBox && p_iDisabled != 0) {
        iSet = SET_TextBoxDisabled;
    } else if ((p_iType == FT_BtnUp || p_iType == FT_BtnUpActive) && p_iDisabled != 0) {
        iSet = SET_ButtonDisabled;
    } else if (p_iType == FT_BtnUpActive) {
        iSet = FT_BtnUp;
    } else if (p_iType == FT_WindowSizable) {
        iSet = FT_WindowFixed;
    }
    DrawSetFrame(p_rxContext, p_krRect, iSet);
}

void CGameVisualization::DrawImage(CPaintContext& p_rxContext, const YPnt& p_krPnt, int32_t p_iImage) const
{
    DrawBitmap(p_rxContext, p_krPnt, GetImage(p_iImage), true);
}

void CGameVisualization::DrawCheckBox(CPaintContext& p_rxContext, const YPnt& p_krPnt, int32_t p_iMark,
                                      bool p_bDisabled, int32_t p_iPressed) const
{
    if (p_iMark != CB_Checked && p_iMark != CB_Unchecked) {
        return;
    }
    // The three pictures of a mark must follow each other as normal, pressed, disabled, since the
    // state is added as an offset. Pressed wins when both states are set.
    int32_t iImage = p_iMark == CB_Checked ? IM_CheckChecked : IM_CheckUnchecked;
    if (p_iPressed != 0) {
        iImage += 1;
    } else if (p_bDisabled) {
        iImage += 2;
    }
    DrawImage(p_rxContext, p_krPnt, iImage);
}

void CGameVisualization::DrawRadioButton(CPaintContext& p_rxContext, const YPnt& p_krPnt, bool p_bSelected,
                                         bool p_bPressed, int32_t p_iDisabled) const
{
    int32_t iImage = p_bSelected ? IM_RadioSelected : IM_RadioClear;
    // Pressed wins over disabled here too, but each state has its own constant, so the picture
    // order does not matter.
    if (p_bPressed) {
        iImage = p_bSelected ? IM_RadioSelectedPressed : IM_RadioClearPressed;
    } else if (p_iDisabled != 0) {
        iImage = p_bSelected ? IM_RadioSelectedDisabled : IM_RadioClearDisabled;
    }
    DrawImage(p_rxContext, p_krPnt, iImage);
}

void CGameVisualization::DrawScrollButton(CPaintContext& p_rxContext, const YPnt& p_krPnt, int32_t p_iArrow,
                                          int32_t p_iFrame) const
{
    // Up, down, left, right to the pictures' order up, down, right, left.
    static constexpr int32_t kaiImages[4] = {IM_ScrollUp, IM_ScrollDown, IM_ScrollLeft, IM_ScrollRight};
    // The arrow value indexes the table directly, so the range test must come first and the arrows
    // must run from 0 to 3.
    if (p_iArrow >= BT_UpArrow && p_iArrow <= BT_RightArrow) {
        // The pressed picture must directly follow the normal one of the same arrow.
        DrawImage(p_rxContext, p_krPnt, kaiImages[p_iArrow] + (p_iFrame == FT_BtnDown ? 1 : 0));
    }
}

void CGameVisualization::DrawSpinButton(CPaintContext& p_rxContext, const YPnt& p_krPnt, int32_t p_iArrow,
                                        int32_t p_iFrame) const
{
    static constexpr int32_t kaiImages[4] = {IM_SpinUp, IM_SpinDown, IM_SpinLeft, IM_SpinRight};
    if (p_iArrow < BT_UpArrow || p_iArrow > BT_RightArrow) {
        return;
    }
    // Up and down share one size, left and right the other. The height sits right behind the
    // width, as ReadMetrics stores them.
    const int32_t iMetric = p_iArrow <= BT_DownArrow ? VM_SpinWidth : VM_SpinAltWidth;
    const YRct xBox(p_krPnt.x, p_krPnt.y, p_krPnt.x + m_aiMetrics[iMetric], p_krPnt.y + m_aiMetrics[iMetric + 1]);
    DrawFrame(p_rxContext, xBox, p_iFrame, 0);
    // The filled area is inset by the text box borders, whichever frame type was drawn.
    FillBackground(p_rxContext, GameDrawInside(xBox, GetFrameInsets(FT_TextBox)), BG_Normal);
    DrawImage(p_rxContext, p_krPnt, kaiImages[p_iArrow]);
}

void CGameVisualization::DrawCaptionButton(CPaintContext& p_rxContext, const YPnt& p_krPnt, int32_t p_iButton,
                                           int32_t p_iFrame) const
{
    if (p_iButton < BT_Close || p_iButton > BT_RestoreSize) {
        return;
    }
    const YRct xBox(p_krPnt.x, p_krPnt.y, p_krPnt.x + m_aiMetrics[VM_CaptionButtonWidth],
                    p_krPnt.y + m_aiMetrics[VM_CaptionButtonHeight]);
    DrawFrame(p_rxContext, xBox, p_iFrame, 0);
    FillBackground(p_rxContext, GameDrawInside(xBox, GetFrameInsets(p_iFrame)), BG_Normal);
    const YRct xBorder = GetFrameInsets(FT_TextBox);
    // The button number is added to IM_Close, so the pictures must stand in the order of the
    // button values. The offset is the text box border, independent of p_iFrame.
    DrawImage(p_rxContext, YPnt(p_krPnt.x + xBorder.left, p_krPnt.y + xBorder.top), IM_Close + p_iButton);
}

void CGameVisualization::DrawDropButton(CPaintContext& p_rxContext, const YRct& p_krRect, int32_t p_iFrame) const
{
    // Only the top left corner of the rectangle is used. The picture keeps its own size.
    DrawImage(p_rxContext, YPnt(p_krRect.left, p_krRect.top), p_iFrame == FT_BtnDown ? IM_DropPressed : IM_Drop);
}

void CGameVisualization::DrawTreeExpander(CPaintContext& p_rxContext, const YPnt& p_krPnt, bool p_bCollapsed) const
{
    DrawImage(p_rxContext, p_krPnt, p_bCollapsed ? IM_TreePlus : IM_TreeMinus);
}

void CGameVisualization::DrawSubmenuArrow(CPaintContext& p_rxContext, const YRct& p_krRect) const
{
    const CBitmap* pxImage = GetImage(IM_ArrowRight);
    if (pxImage != nullptr) {
        DrawBitmap(p_rxContext,
                   YPnt(p_krRect.left + (p_krRect.right - p_krRect.left - pxImage->GetWidth()) / 2,
                        p_krRect.top + (p_krRect.bottom - p_krRect.top - pxImage->GetHeight()) / 2),
                   pxImage, true);
    }
}

void CGameVisualization::DrawScrollThumb(CPaintContext& p_rxContext, const YRct& p_krRect) const
{
    // The direction is judged from the thumb's own shape, so a square thumb gets the vertical set.
    const bool bWide = p_krRect.right - p_krRect.left > p_krRect.bottom - p_krRect.top;
    DrawSetFrame(p_rxContext, p_krRect, bWide ? SET_KnobH : SET_KnobV);
}

void CGameVisualization::DrawSliderThumb(CPaintContext& p_rxContext, const YPnt& p_krPnt, bool p_bVertical, int32_t,
                                         bool) const
{
    // A vertical slider has no thumb picture, which matches the zero size that ReadMetrics gives
    // it.
    if (!p_bVertical) {
        DrawImage(p_rxContext, p_krPnt, IM_SliderKnob);
    }
}

// Draws both end caps, then one bar from the left cap to the knob and another from the knob to the
// right cap. Vertical tracks draw nothing, and a missing picture just leaves its part out.
void CGameVisualization::DrawSliderTrack(CPaintContext& p_rxContext, const YRct& p_krRect, int32_t p_iKnobX,
                                         bool p_bVertical) const
{
    if (p_bVertical) {
        return;
    }
    const CBitmap* pxLeft = GetImage(IM_SliderLeft);
    const CBitmap* pxRight = GetImage(IM_SliderRight);
    DrawBitmap(p_rxContext, YPnt(p_krRect.left, p_krRect.top), pxLeft, true);
    const int32_t iRightCap = p_krRect.right - GameDrawWidth(pxRight);
    DrawBitmap(p_rxContext, YPnt(iRightCap, p_krRect.top), pxRight, true);
    const int32_t iStart = p_krRect.left + GameDrawWidth(pxLeft);
    // std::clamp needs its upper bound not below the lower one, which std::max ensures when the
    // track is narrower than its caps. On a track from 0 to 100 with caps 8 wide the bounds are 8
    // and 92, so a knob at 3 moves to 8 and one at 150 to 92.
    const int32_t iKnob = std::clamp(p_iKnobX, iStart, std::max(iStart, iRightCap));
    if (const CBitmap* pxBar = GetImage(IM_SliderBarLeft)) {
        const YRct xSpan(iStart, p_krRect.top, iKnob, p_krRect.top + pxBar->GetHeight());
        // The tiles start at the left cap. The last one may reach past the knob, so xSpan ends
        // there.
        for (int32_t iX = iStart; iX < iKnob; iX += pxBar->GetWidth()) {
            p_rxContext.DrawBitmap(YPnt(iX, p_krRect.top), *pxBar, xSpan, true);
        }
    }
    if (const CBitmap* pxBar = GetImage(IM_SliderBarRight)) {
        const YRct xSpan(iKnob, p_krRect.top, iRightCap, p_krRect.top + pxBar->GetHeight());
        // These tiles run backwards from the right cap, so the pattern stays joined to the cap and
        // the partial tile falls at the knob. With the cap at 92, the knob at 50 and a bar 20 wide
        // they start at 72, 52 and 32, and xSpan begins at 50.
        for (int32_t iEnd = iRightCap; iEnd > iKnob; iEnd -= pxBar->GetWidth()) {
            p_rxContext.DrawBitmap(YPnt(iEnd - pxBar->GetWidth(), p_krRect.top), *pxBar, xSpan, true);
        }
    }
}

}  // namespace cln
