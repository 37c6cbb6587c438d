// The default skin's drawing: frames, nine-slice images, texts, caption
// bar and the image buttons.
#include "wefa/wefaDevAbstraction.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaVisMetrics.h"
#include "wefa/wefaVisualization.h"

#include <algorithm>

namespace Weve {

namespace {
// Four edges: outer top-left, inner top-left, inner bottom-right, outer bottom-right.
void DefDrawBevel(CPaintContext& p_rxContext, const YRct& p_krRect, const YColor& p_krOuterTL,
                  const YColor& p_krInnerTL, const YColor& p_krInnerBR, const YColor& p_krOuterBR)
{
    // Right and bottom are exclusive, so the last pixels lie at R - 1 and B - 1. For a rectangle
    // 0, 0, 10, 8 the outer lines run at x 0 and 9 and y 0 and 7, the inner ones at x 1 and 8 and
    // y 1 and 6. The bottom-right lines come last and so take the corners they share with the
    // top-left ones.
    const int32_t L = p_krRect.left, T = p_krRect.top, R = p_krRect.right, B = p_krRect.bottom;
    p_rxContext.DrawLine(YPnt(L, T), YPnt(L, B - 1), p_krOuterTL);
    p_rxContext.DrawLine(YPnt(L, T), YPnt(R - 1, T), p_krOuterTL);
    p_rxContext.DrawLine(YPnt(L + 1, T + 1), YPnt(L + 1, B - 2), p_krInnerTL);
    p_rxContext.DrawLine(YPnt(L + 1, T + 1), YPnt(R - 2, T + 1), p_krInnerTL);
    p_rxContext.DrawLine(YPnt(R - 2, T + 1), YPnt(R - 2, B - 2), p_krInnerBR);
    p_rxContext.DrawLine(YPnt(L + 1, B - 2), YPnt(R - 2, B - 2), p_krInnerBR);
    p_rxContext.DrawLine(YPnt(R - 1, T), YPnt(R - 1, B - 1), p_krOuterBR);
    p_rxContext.DrawLine(YPnt(L, B - 1), YPnt(R - 1, B - 1), p_krOuterBR);
}

// Treats an empty bitmap like a missing one. The tiling loops advance by the image's size, so a
// part of width or height 0 would keep them running forever. The index is not checked against the
// set.
const CBitmap* DefDrawPart(const CBitmapPtr* p_pxSet, int32_t p_iPart)
{
    const CBitmap* pxImage = p_pxSet[p_iPart].Get();
    return pxImage != nullptr && pxImage->GetWidth() > 0 && pxImage->GetHeight() > 0 ? pxImage : nullptr;
}

// A missing part counts as 0 wide, so the strip beside a missing corner reaches to the edge of the
// rectangle.
int32_t DefDrawWidth(const CBitmap* p_pxImage)
{
    return p_pxImage != nullptr ? p_pxImage->GetWidth() : 0;
}

int32_t DefDrawHeight(const CBitmap* p_pxImage)
{
    return p_pxImage != nullptr ? p_pxImage->GetHeight() : 0;
}

// One channel of base + step, clamped.
uint32_t DefDrawDitherColor(uint32_t p_iBase, int32_t p_iStep)
{
    uint32_t iResult = 0;
    for (int32_t iShift = 0; iShift < 32; iShift += 8) {
        // The clamp keeps a channel from carrying into the next one: 250 + 11 gives 255, not 261.
        // The sum is unsigned, so the step must not be negative: 2 - 3 would wrap around and clamp
        // to 255. Alpha is raised like the colours.
        const uint32_t iChannel = std::min<uint32_t>(((p_iBase >> iShift) & 0xFF) + p_iStep, 255u);
        iResult |= iChannel << iShift;
    }
    return iResult;
}

uint32_t DefDrawMix(uint32_t p_iLeft, uint32_t p_iRight, uint32_t p_iWeight)
{
    uint32_t iResult = 0;
    for (int32_t iShift = 0; iShift < 32; iShift += 8) {
        const uint32_t iL = (p_iLeft >> iShift) & 0xFF, iR = (p_iRight >> iShift) & 0xFF;
        // Weight 0 gives the left colour and 256 the right one; a larger weight would wrap 256 -
        // p_iWeight. With left 0, right 200 and weight 128 the channel becomes 128 * 200 / 256 =
        // 100. All four channels, alpha included, are mixed this way.
        iResult |= ((p_iWeight * iR + (256 - p_iWeight) * iL) / 256) << iShift;
    }
    return iResult;
}
}  // namespace

void CVisualization::TileBitmap(CPaintContext& p_rxContext, const YRct& p_krRect, const CBitmap* p_pxBitmap) const
{
    // A bitmap without extent would never move the loops below forward.
    if (p_pxBitmap == nullptr || p_pxBitmap->GetWidth() <= 0 || p_pxBitmap->GetHeight() <= 0) {
        return;
    }
    for (int32_t iY = p_krRect.top; iY < p_krRect.bottom; iY += p_pxBitmap->GetHeight()) {
        for (int32_t iX = p_krRect.left; iX < p_krRect.right; iX += p_pxBitmap->GetWidth()) {
            // Tiles start at the top-left corner, and the last ones may reach past the rectangle,
            // which is why it is passed along. Across 100 pixels a bitmap 30 wide is placed at 0,
            // 30, 60 and 90.
            p_rxContext.DrawBitmap(YPnt(iX, iY), *p_pxBitmap, p_krRect, true);
        }
    }
}

// The set holds nine parts row by row, from 0 at the top left to 8 at the bottom right. Part 4,
// the centre, is not drawn, so the interior is left to the caller. Corners are drawn once, edges
// are repeated between them, and any part may be missing.
void CVisualization::DrawImageFrame(CPaintContext& p_rxContext, const YRct& p_krRect, const CBitmapPtr* p_pxSet) const
{
    const int32_t L = p_krRect.left, T = p_krRect.top, R = p_krRect.right, B = p_krRect.bottom;
    const CBitmap* pxTL = DefDrawPart(p_pxSet, 0);
    const CBitmap* pxTop = DefDrawPart(p_pxSet, 1);
    const CBitmap* pxTR = DefDrawPart(p_pxSet, 2);
    const CBitmap* pxLeft = DefDrawPart(p_pxSet, 3);
    const CBitmap* pxRight = DefDrawPart(p_pxSet, 5);
    const CBitmap* pxBL = DefDrawPart(p_pxSet, 6);
    const CBitmap* pxBottom = DefDrawPart(p_pxSet, 7);
    const CBitmap* pxBR = DefDrawPart(p_pxSet, 8);
    if (pxTL != nullptr) {
        p_rxContext.DrawBitmapAt(YPnt(L, T), *pxTL, true);
    }
    if (pxTR != nullptr) {
        p_rxContext.DrawBitmapAt(YPnt(R - pxTR->GetWidth(), T), *pxTR, true);
    }
    if (pxTop != nullptr) {
        // The strip ends where the right corner begins, while the loop starts behind the left
        // corner. With a rectangle 100 wide, corners of 10 and an edge image of 30, tiles go to
        // 10, 40 and 70, and the strip ends at 90.
        const YRct xStrip(L, T, R - DefDrawWidth(pxTR), T + pxTop->GetHeight());
        for (int32_t iX = L + DefDrawWidth(pxTL); iX < xStrip.right; iX += pxTop->GetWidth()) {
            p_rxContext.DrawBitmap(YPnt(iX, T), *pxTop, xStrip, true);
        }
    }
    if (pxBL != nullptr) {
        p_rxContext.DrawBitmapAt(YPnt(L, B - pxBL->GetHeight()), *pxBL, true);
    }
    if (pxBR != nullptr) {
        p_rxContext.DrawBitmapAt(YPnt(R - pxBR->GetWidth(), B - pxBR->GetHeight()), *pxBR, true);
    }
    if (pxBottom != nullptr) {
        // The bottom edge is placed by its own height, so it sits on the lower border even when
        // the corners are taller.
        const int32_t iY = B - pxBottom->GetHeight();
        const YRct xStrip(L, iY, R - DefDrawWidth(pxBR), B);
        for (int32_t iX = L + DefDrawWidth(pxBL); iX < xStrip.right; iX += pxBottom->GetWidth()) {
            p_rxContext.DrawBitmap(YPnt(iX, iY), *pxBottom, xStrip, true);
        }
    }
    if (pxLeft != nullptr) {
        // The side strips are shortened by the heights of the corners, not by those of the top and
        // bottom edges.
        const YRct xStrip(L, T, L + pxLeft->GetWidth(), B - DefDrawHeight(pxBL));
        for (int32_t iY = T + DefDrawHeight(pxTL); iY < xStrip.bottom; iY += pxLeft->GetHeight()) {
            p_rxContext.DrawBitmap(YPnt(L, iY), *pxLeft, xStrip, true);
        }
    }
    if (pxRight != nullptr) {
        // Placed by its own width from the right, so it may be narrower than the corners above and
        // below it.
        const int32_t iX = R - pxRight->GetWidth();
        const YRct xStrip(iX, T, R, B - DefDrawHeight(pxBR));
        for (int32_t iY = T + DefDrawHeight(pxTR); iY < xStrip.bottom; iY += pxRight->GetHeight()) {
            p_rxContext.DrawBitmap(YPnt(iX, iY), *pxRight, xStrip, true);
        }
    }
}

// Draws only the border; the inside is filled separately, with the insets of the same frame type.
// A type without a case draws nothing, and the last parameter is ignored.
void CDefaultVisualization::DrawFrame(CPaintContext& p_rxContext, const YRct& p_krRect, int32_t p_iType, int32_t) const
{
    const int32_t L = p_krRect.left, T = p_krRect.top, R = p_krRect.right, B = p_krRect.bottom;
    const YColor xLight = GetColor(COL_FrameLight), xMedium = GetColor(COL_FrameMedium);
    const YColor xShadow = GetColor(COL_FrameShadow), xDark = GetColor(COL_FrameDark);
    switch (p_iType) {
    case FT_ToolTip:
        p_rxContext.DrawRect(p_krRect, GetColor(COL_Line));
        break;
    case FT_TextBox:
        // Dark edges at the top left and light ones at the bottom right make the box look sunken;
        // the raised frames below pass the four colours in the opposite order.
        DefDrawBevel(p_rxContext, p_krRect, xShadow, xDark, xMedium, xLight);
        break;
    case FT_BtnUp:
    case FT_BtnUpHovered:
    case FT_WindowSizable:
    case FT_WindowFixed:
        DefDrawBevel(p_rxContext, p_krRect, xLight, xMedium, xShadow, xDark);
        break;
    case FT_BtnUpActive:
        // A plain outline takes the outer pixel, so the bevel has only the inner one left: light
        // at the top left, shadow at the bottom right.
        p_rxContext.DrawRect(p_krRect, GetColor(COL_Line));
        p_rxContext.DrawLine(YPnt(L + 1, T + 1), YPnt(L + 1, B - 2), xLight);
        p_rxContext.DrawLine(YPnt(L + 1, T + 1), YPnt(R - 2, T + 1), xLight);
        p_rxContext.DrawLine(YPnt(R - 2, T + 1), YPnt(R - 2, B - 2), xShadow);
        p_rxContext.DrawLine(YPnt(L + 1, B - 2), YPnt(R - 2, B - 2), xShadow);
        break;
    case FT_BtnDown:
        p_rxContext.DrawRect(p_krRect, GetColor(COL_Line));
        // The shadow runs all round the inner pixel with no light side, which makes the button
        // look pressed.
        p_rxContext.DrawRect(YRct(L + 1, T + 1, R - 1, B - 1), xShadow);
        break;
    case FT_TabCtrl:
    case FT_TabActive:
    case FT_TabInactive:
    case FT_TabEmpty:
        // The frame type itself is the index into the image sets, so changing the numbering of the
        // types also changes which set a tab gets.
        DrawImageFrame(p_rxContext, p_krRect, m_axFrameSets[p_iType]);
        break;
    case FT_GroupBox:
        // The dark rectangle leaves the last column and row free for the outer light lines. The
        // inner light lines stop at R - 3 and B - 3, short of the dark right and bottom sides,
        // which gives an engraved look.
        p_rxContext.DrawRect(YRct(L, T, R - 1, B - 1), xDark);
        p_rxContext.DrawLine(YPnt(L + 1, T + 1), YPnt(R - 3, T + 1), xLight);
        p_rxContext.DrawLine(YPnt(L + 1, T + 1), YPnt(L + 1, B - 3), xLight);
        p_rxContext.DrawLine(YPnt(R - 1, T), YPnt(R - 1, B - 1), xLight);
        p_rxContext.DrawLine(YPnt(L, B - 1), YPnt(R - 1, B - 1), xLight);
        break;
    default:
        break;
    }
}

// The point is the left end of the text's baseline, not its top corner. For the colour, disabled
// wins over selected and selected over hovered; the override colour applies only when none of the
// three flags is set.
void CDefaultVisualization::DrawText(CPaintContext& p_rxContext, int32_t p_iFont, const YPnt& p_krPnt,
                                     const YStr& p_krText, int32_t p_iFlags) const
{
    SetupTextShadow(p_rxContext, p_iFont);
    YColor xColor = m_bTextColorOverride ? m_xTextColorOverride : GetColor(COL_Text);
    if ((p_iFlags & TP_Disabled) != 0) {
        xColor = GetColor(COL_TextDisabled);
    } else if ((p_iFlags & TP_Selected) != 0) {
        xColor = GetColor(COL_TextSelected);
    } else if ((p_iFlags & TP_Hovered) != 0) {
        xColor = GetColor(COL_TextHovered);
    }
    // Tested apart from the disabled flag, so text that is both disabled and selected still gets
    // the selection bar. The bar has to be filled before the text is drawn, or it would cover it.
    if ((p_iFlags & (TP_Selected | TP_Hovered)) != 0) {
        int32_t iCell, iAscent, iDescent;
        GetFontMetrics(p_iFont, iCell, iAscent, iDescent);
        const int32_t iWidth = GetTextWidth(p_rxContext.GetDevice(), p_iFont, p_krText);
        // The area extends from the baseline up by the ascent and down by the descent: with y 20,
        // ascent 12 and descent 4 it spans 8 to 24.
        const YRct xArea(p_krPnt.x, p_krPnt.y - iAscent, p_krPnt.x + iWidth, p_krPnt.y + iDescent);
        FillBackground(p_rxContext, xArea, (p_iFlags & TP_Selected) != 0 ? BG_Selection : BG_Hover);
    }
    p_rxContext.DrawText(GetFont(p_iFont), p_krPnt.x, p_krPnt.y, p_krText, xColor);
}

void CDefaultVisualization::DrawCaption(CPaintContext& p_rxContext, const YPnt& p_krPnt, int32_t p_iWidth,
                                        const YStr& p_krText, bool p_bActive) const
{
    const YColor xLeft = GetColor(p_bActive ? COL_TitleBar : COL_TitleBarInactive);
    const YColor xRight = GetColor(p_bActive ? COL_TitleBarRight : COL_TitleBarInactiveRight);
    const int32_t iHeight = m_aiMetrics[VM_CaptionHeight];
    // Narrow bars get one flat colour. The limit also keeps the division by p_iWidth below away
    // from 0.
    if (p_iWidth > 19) {
        for (int32_t iCol = 0; iCol < p_iWidth; ++iCol) {
            // The weight starts at 0, the pure left colour, and stays below 255, so the right
            // colour is approached but not quite reached: with a width of 100 the last column gets
            // 99 * 255 / 100 = 252.
            const uint32_t iWeight = static_cast<uint32_t>(iCol * 255 / p_iWidth);
            const uint32_t iBase = DefDrawMix(xLeft.GetARGB(), xRight.GetARGB(), iWeight);
            // Four shades per column, the mixed colour plus 0, 3, 7 and 11, computed once and
            // reused for all its rows.
            const YColor axDither[4] = {YColor(iBase), YColor(DefDrawDitherColor(iBase, 3)),
                                        YColor(DefDrawDitherColor(iBase, 7)), YColor(DefDrawDitherColor(iBase, 11))};
            const int32_t iX = p_krPnt.x + iCol;
            for (int32_t iRow = p_krPnt.y; iRow < p_krPnt.y + iHeight; ++iRow) {
                // Picking the shade by the sum of x and y shifts it by one from row to row, giving
                // diagonal stripes that break up visible bands in the gradient. The mask yields 0
                // to 3 for negative coordinates too.
                p_rxContext.SetPixel(YPnt(iX, iRow), axDither[(iX + iRow) & 3]);
            }
        }
    } else {
        p_rxContext.FillRect(YRct(p_krPnt.x, p_krPnt.y, p_krPnt.x + p_iWidth, p_krPnt.y + iHeight), xLeft, false);
    }
    int32_t iCell, iAscent, iDescent;
    GetFontMetrics(FONT_Normal, iCell, iAscent, iDescent);
    // Half the spare height gives the top of the text cell, and the ascent leads from there to the
    // baseline. With height 20, cell 14 and ascent 11 the baseline is 3 + 11 + 1 = 15.
    p_rxContext.DrawText(GetFont(FONT_Normal), 10, (iHeight - iCell) / 2 + iAscent + 1, p_krText,
                         GetColor(p_bActive ? COL_TitleBarText : COL_TitleBarTextInactive));
}

void CDefaultVisualization::DrawButtonFace(CPaintContext& p_rxContext, const YRct& p_krBox, int32_t p_iFrame) const
{
    DrawFrame(p_rxContext, p_krBox, p_iFrame, 0);
    // The insets must come from the frame type just drawn, since the fill is kept inside them to
    // leave the border standing.
    const YRct xInsets = GetFrameInsets(p_iFrame);
    FillBackground(p_rxContext,
                   YRct(p_krBox.left + xInsets.left, p_krBox.top + xInsets.top, p_krBox.right - xInsets.right,
                        p_krBox.bottom - xInsets.bottom),
                   BG_Normal);
}

void CDefaultVisualization::DrawImageButton(CPaintContext& p_rxContext, const YRct& p_krBox, int32_t p_iFrame,
                                            const CBitmap* p_pxImage) const
{
    DrawButtonFace(p_rxContext, p_krBox, p_iFrame);
    // The offset of 2 is the same for all frame types, so the image doesn't move when the button
    // goes down. The arrow and caption buttons pass a null image for an index outside 0 to 3, and
    // it is handed on unchanged.
    DrawBitmap(p_rxContext, YPnt(p_krBox.left + 2, p_krBox.top + 2), p_pxImage, true);
}

void CDefaultVisualization::DrawCheckBox(CPaintContext& p_rxContext, const YPnt& p_krPnt, int32_t p_iMark,
                                         bool p_bDisabled, int32_t) const
{
    // The caller gives only the corner; the size comes from the skin's metrics.
    const YRct xBox(p_krPnt.x, p_krPnt.y, p_krPnt.x + m_aiMetrics[VM_CheckBoxWidth],
                    p_krPnt.y + m_aiMetrics[VM_CheckBoxHeight]);
    DrawFrame(p_rxContext, xBox, FT_TextBox, 0);
    const YRct xInsets = GetFrameInsets(FT_TextBox);
    const YRct xInner(xBox.left + xInsets.left, xBox.top + xInsets.top, xBox.right - xInsets.right,
                      xBox.bottom - xInsets.bottom);
    FillBackground(p_rxContext, xInner, p_bDisabled ? BG_DisabledEditable : BG_Window);
    // Other marks leave the box empty. The image starts at the inner corner and is not centred, so
    // its size should suit the box.
    if (p_iMark == CB_Checked || p_iMark == CB_Default) {
        DrawBitmap(p_rxContext, YPnt(xInner.left, xInner.top),
                   GetImage(p_iMark == CB_Checked ? IMG_Check : IMG_Default), true);
    }
}

void CDefaultVisualization::DrawRadioButton(CPaintContext& p_rxContext, const YPnt& p_krPnt, bool p_bSelected,
                                            bool p_bPressed, int32_t) const
{
    // Cleared first, because the image of the former state could otherwise show through around the
    // new one.
    FillBackground(
        p_rxContext,
        YRct(p_krPnt.x, p_krPnt.y, p_krPnt.x + m_aiMetrics[VM_RadioWidth], p_krPnt.y + m_aiMetrics[VM_RadioHeight]),
        BG_Normal);
    // Selected and pressed are independent, which makes four images.
    int32_t iImage = p_bPressed ? IMG_RadioClearDown : IMG_RadioClear;
    if (p_bSelected) {
        iImage = p_bPressed ? IMG_RadioSelectedDown : IMG_RadioSelected;
    }
    DrawBitmap(p_rxContext, p_krPnt, GetImage(iImage), true);
}

void CDefaultVisualization::DrawScrollButton(CPaintContext& p_rxContext, const YPnt& p_krPnt, int32_t p_iArrow,
                                             int32_t p_iFrame) const
{
    // The order has to follow the arrow codes: up 0, down 1, left 2, right 3. The range test below
    // guards the lookup.
    static constexpr int32_t kaiImages[4] = {IMG_BtnUp, IMG_BtnDown, IMG_BtnLeft, IMG_BtnRight};
    const YRct xBox(p_krPnt.x, p_krPnt.y, p_krPnt.x + m_aiMetrics[VM_ScrollBarWidth],
                    p_krPnt.y + m_aiMetrics[VM_ScrollBarHeight]);
    DrawImageButton(p_rxContext, xBox, p_iFrame,
                    p_iArrow >= 0 && p_iArrow < 4 ? GetImage(kaiImages[p_iArrow]) : nullptr);
}

void CDefaultVisualization::DrawSpinButton(CPaintContext& p_rxContext, const YPnt& p_krPnt, int32_t p_iArrow,
                                           int32_t p_iFrame) const
{
    static constexpr int32_t kaiImages[4] = {IMG_SpinUp, IMG_SpinDown, IMG_SpinLeft, IMG_SpinRight};
    // Left and right arrows have a size of their own. The height is read at iMetric + 1, so each
    // height metric must directly follow its width in the list of metrics.
    const int32_t iMetric = p_iArrow == BT_LeftArrow || p_iArrow == BT_RightArrow ? VM_SpinAltWidth : VM_SpinWidth;
    const YRct xBox(p_krPnt.x, p_krPnt.y, p_krPnt.x + m_aiMetrics[iMetric], p_krPnt.y + m_aiMetrics[iMetric + 1]);
    DrawImageButton(p_rxContext, xBox, p_iFrame,
                    p_iArrow >= 0 && p_iArrow < 4 ? GetImage(kaiImages[p_iArrow]) : nullptr);
}

void CDefaultVisualization::DrawCaptionButton(CPaintContext& p_rxContext, const YPnt& p_krPnt, int32_t p_iButton,
                                              int32_t p_iFrame) const
{
    const YRct xBox(p_krPnt.x, p_krPnt.y, p_krPnt.x + m_aiMetrics[VM_CaptionButtonWidth],
                    p_krPnt.y + m_aiMetrics[VM_CaptionButtonHeight]);
    DrawImageButton(p_rxContext, xBox, p_iFrame,
                    p_iButton >= 0 && p_iButton < 4 ? GetImage(IMG_Close + p_iButton) : nullptr);
}

void CDefaultVisualization::DrawDropButton(CPaintContext& p_rxContext, const YRct& p_krRect, int32_t p_iFrame) const
{
    DrawButtonFace(p_rxContext, p_krRect, p_iFrame);
    const CBitmap* pxImage = GetImage(IMG_BtnDown);
    // Tested here because the image's size is needed to place it; without an image only the face
    // is drawn.
    if (pxImage != nullptr) {
        DrawBitmap(p_rxContext,
                   YPnt((p_krRect.right - pxImage->GetWidth()) / 2, (p_krRect.bottom - pxImage->GetHeight()) / 2),
                   pxImage, true);
    }
}

void CDefaultVisualization::DrawTreeExpander(CPaintContext& p_rxContext, const YPnt& p_krPnt, bool p_bCollapsed) const
{
    // The plus stands for a collapsed node, one that can be opened.
    DrawBitmap(p_rxContext, p_krPnt, GetImage(p_bCollapsed ? IMG_TreePlus : IMG_TreeMinus), true);
}

void CDefaultVisualization::DrawPanel(CPaintContext& p_rxContext, const YRct& p_krRect, int32_t) const
{
    // Gives the same result as DrawButtonFace with FT_BtnUp: a raised frame with the normal
    // background inside.
    DrawFrame(p_rxContext, p_krRect, FT_BtnUp, 0);
    const YRct xInsets = GetFrameInsets(FT_BtnUp);
    FillBackground(p_rxContext,
                   YRct(p_krRect.left + xInsets.left, p_krRect.top + xInsets.top, p_krRect.right - xInsets.right,
                        p_krRect.bottom - xInsets.bottom),
                   BG_Normal);
}

void CDefaultVisualization::DrawSubmenuArrow(CPaintContext& p_rxContext, const YRct& p_krRect) const
{
    const CBitmap* pxImage = GetImage(IMG_BtnRight);
    if (pxImage != nullptr) {
        // Centres the image on the rectangle, halving both sizes separately with integer division.
        // For a rectangle from 10 to 30 and an image 7 wide, x is 10 + 10 - 3 = 17.
        DrawBitmap(p_rxContext,
                   YPnt((p_krRect.right - p_krRect.left) / 2 + p_krRect.left - pxImage->GetWidth() / 2,
                        (p_krRect.bottom - p_krRect.top) / 2 + p_krRect.top - pxImage->GetHeight() / 2),
                   pxImage, true);
    }
}

void CDefaultVisualization::DrawSliderThumb(CPaintContext& p_rxContext, const YPnt& p_krPnt, bool p_bVertical, int32_t,
                                            bool p_bPressed) const
{
    // As with the spin buttons, the matching height has to be the next metric after the chosen
    // width.
    const int32_t iMetric = p_bVertical ? VM_SliderThumbWidthV : VM_SliderThumbWidthH;
    const YRct xBox(p_krPnt.x, p_krPnt.y, p_krPnt.x + m_aiMetrics[iMetric], p_krPnt.y + m_aiMetrics[iMetric + 1]);
    DrawFrame(p_rxContext, xBox, FT_BtnUp, 0);
    const YRct xInsets = GetFrameInsets(FT_BtnUp);
    // A pressed thumb keeps its raised frame; only the fill changes.
    FillBackground(p_rxContext,
                   YRct(xBox.left + xInsets.left, xBox.top + xInsets.top, xBox.right - xInsets.right,
                        xBox.bottom - xInsets.bottom),
                   p_bPressed ? BG_Scrollbar : BG_Normal);
}

}  // namespace Weve
