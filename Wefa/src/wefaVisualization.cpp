// The skin base: colours, text colours by state, insets and backgrounds.
#include "wefa/wefaBmpFont.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaVisualization.h"

namespace Weve {

namespace {
// Used both for a colour slot that nothing has set yet and for an index outside the table, so a
// caller of GetColor cannot tell the two cases apart.
constexpr uint32_t kiVisOpaqueBlack = 0xFF000000u;

// Maps a background kind to its slot in the colour table. A kind without a case here takes
// COL_Background. BG_TabCtrl would land there too, but FillBackground deals with it first, because
// it is painted from a picture and not from a colour.
int32_t VisBackgroundColor(int32_t p_iBackground)
{
    switch (p_iBackground) {
    case BG_Window:
        return COL_Window;
    case BG_DisabledEditable:
        return COL_BackgroundDisabledEditable;
    case BG_Selection:
        return COL_BackgroundSelection;
    case BG_Scrollbar:
        return COL_BackgroundScrollBar;
    case BG_ScrollbarClicked:
        return COL_BackgroundScrollBarClicked;
    case BG_ToolTip:
        return COL_BackgroundToolTip;
    case BG_Hover:
        return COL_BackgroundHover;
    default:
        return COL_Background;
    }
}
}  // namespace

// The whole table is filled before a skin sets its own colours, so a slot the skin leaves out
// still draws in a defined colour.
CVisualization::CVisualization(CDevAbstraction* p_pxDevice) : m_pxDevice(p_pxDevice)
{
    for (YColor& xColor : m_axColors) {
        xColor = YColor(kiVisOpaqueBlack);
    }
}

YColor CVisualization::GetColor(int32_t p_iColor) const
{
    return p_iColor >= 0 && p_iColor < COL_NumColors ? m_axColors[p_iColor] : YColor(kiVisOpaqueBlack);
}

void CVisualization::SetColor(int32_t p_iColor, const YColor& p_krColor)
{
    // An index outside m_axColors is dropped without a message.
    if (p_iColor >= 0 && p_iColor < COL_NumColors) {
        m_axColors[p_iColor] = p_krColor;
    }
}

// The result is a reference, so an index out of range needs an object that outlives the call: the
// static empty pointer. Callers have to reckon with an empty result.
const CBitmapPtr& CVisualization::GetMessageBoxImage(int32_t p_iImage) const
{
    static const CBitmapPtr s_xNone;
    return p_iImage >= 0 && p_iImage < MBI_Count ? m_axIcons[p_iImage] : s_xNone;
}

YRct CVisualization::GetFrameInsets(int32_t p_iFrameType) const
{
    // Tab frames take their insets from their image sets.
    if (p_iFrameType == FT_TabCtrl || p_iFrameType == FT_TabActive || p_iFrameType == FT_TabInactive) {
        // Left and top come from piece 0, right from the width of piece 2 and bottom from the
        // height of piece 7. With piece 0 at 4 by 5, piece 2 6 wide and piece 7 3 high, the insets
        // are (4, 5, 6, 3). A piece that is not there counts as 0.
        const CBitmapPtr* pxSet = m_axFrameSets[p_iFrameType];
        return YRct(pxSet[0] ? pxSet[0]->GetWidth() : 0, pxSet[0] ? pxSet[0]->GetHeight() : 0,
                    pxSet[2] ? pxSet[2]->GetWidth() : 0, pxSet[7] ? pxSet[7]->GetHeight() : 0);
    }
    return YRct(2, 2, 2, 2);
}

// A state without a case of its own gets the disabled colour. The colour kept by
// SetTextColorOverride is not looked at here.
YColor CVisualization::GetTextColor(int32_t p_iState) const
{
    switch (p_iState) {
    case TP_Normal:
        return GetColor(COL_Text);
    case TP_Selected:
        return GetColor(COL_TextSelected);
    case TP_Hovered:
        return GetColor(COL_TextHovered);
    default:
        return GetColor(COL_TextDisabled);
    }
}

void CVisualization::FillBackground(CPaintContext& p_rxContext, const YRct& p_krRect, int32_t p_iBackground) const
{
    // This test has to come before the colour lookup, which would give the tab control the plain
    // background colour. Piece 4 of its frame set is tiled over the area instead.
    if (p_iBackground == BG_TabCtrl) {
        TileBitmap(p_rxContext, p_krRect, m_axFrameSets[FT_TabCtrl][4].Get());
        return;
    }
    p_rxContext.FillRect(p_krRect, GetColor(VisBackgroundColor(p_iBackground)), false);
}

CFont* CVisualization::GetFont(int32_t p_iFont) const
{
    return p_iFont >= 0 && p_iFont < FONT_NumFonts ? m_apxFonts[p_iFont] : nullptr;
}

// Cleared first, so an unknown font, or one that is not a bitmap font, reports 0 for all three
// values. DrawGroupBox relies on this: a cell below 1 makes it leave the caption out.
void CVisualization::GetFontMetrics(int32_t p_iFont, int32_t& po_riCell, int32_t& po_riAscent,
                                    int32_t& po_riDescent) const
{
    po_riCell = po_riAscent = po_riDescent = 0;
    const CFont* pxFont = GetFont(p_iFont);
    // The kind has to be tested before the static_cast, which checks nothing at run time.
    if (pxFont != nullptr && pxFont->GetKind() == kiFontKindBmp) {
        const CBmpFont* pxBmp = static_cast<const CBmpFont*>(pxFont);
        po_riCell = pxBmp->GetCellHeight();
        po_riAscent = pxBmp->GetAscent();
        po_riDescent = pxBmp->GetDescent();
    }
}

// The width is measured by the device, so it belongs to that device. Without one the text counts
// as 0 wide.
int32_t CVisualization::GetTextWidth(CDevAbstraction* p_pxDevice, int32_t p_iFont, const YStr& p_krText) const
{
    return p_pxDevice != nullptr ? p_pxDevice->GetTextWidth(GetFont(p_iFont), p_krText) : 0;
}

void CVisualization::SetupTextShadow(CPaintContext& p_rxContext, int32_t p_iFont) const
{
    CDevAbstraction* pxDevice = p_rxContext.GetDevice();
    const CFont* pxFont = GetFont(p_iFont);
    if (pxDevice == nullptr) {
        return;
    }
    // The shadow is a setting of the device and outlasts this call. A font without shadow data has
    // to switch it off, or its text would inherit the shadow of the font used before.
    if (pxFont == nullptr || pxFont->GetKind() != kiFontKindBmp) {
        pxDevice->SetAutoShadow(false);
        return;
    }
    const SFontSpec& krSpec = static_cast<const CBmpFont*>(pxFont)->GetSpec();
    pxDevice->SetAutoShadow(krSpec.m_bAutoShadow);
    // Colours and limits are passed on only when the shadow is on; otherwise the device keeps the
    // old ones, which do not matter while it is off.
    if (krSpec.m_bAutoShadow) {
        pxDevice->SetShadowColors(krSpec.m_xBrightShadow, krSpec.m_xDarkShadow);
        pxDevice->SetShadowLimits(krSpec.m_iBrightLimit, krSpec.m_iDarkLimit);
    }
}

void CVisualization::DrawTextAligned(CPaintContext& p_rxContext, int32_t p_iFont, const YRct& p_krRect,
                                     int32_t p_iAlign, const YStr& p_krText, int32_t p_iFlags) const
{
    int32_t iCell, iAscent, iDescent;
    GetFontMetrics(p_iFont, iCell, iAscent, iDescent);
    const int32_t iWidth = GetTextWidth(p_rxContext.GetDevice(), p_iFont, p_krText);
    // The cell is centred in the rectangle, then the ascent leads down to the baseline. For top
    // 10, bottom 40, cell 20 and ascent 15 this gives 10 + 5 + 15 = 30.
    const int32_t iY = p_krRect.top + (p_krRect.bottom - p_krRect.top - iCell) / 2 + iAscent;
    // Centred unless p_iAlign is 1 (left) or 2 (right). Text wider than the rectangle sticks out
    // on both sides: 80 in a rectangle from 0 to 50 starts at -15.
    int32_t iX = p_krRect.left + (p_krRect.right - p_krRect.left - iWidth) / 2;
    if (p_iAlign == 1) {
        iX = p_krRect.left;
    } else if (p_iAlign == 2) {
        iX = p_krRect.right - iWidth;
    }
    DrawText(p_rxContext, p_iFont, YPnt(iX, iY), p_krText, p_iFlags);
}

// The point is the lower end: two lines side by side run up from it by one cell height, which
// makes a cursor two pixels wide. A font without metrics has cell 0, so the lines get no height.
void CVisualization::DrawTextCursor(CPaintContext& p_rxContext, int32_t p_iFont, const YPnt& p_krPnt) const
{
    int32_t iCell, iAscent, iDescent;
    GetFontMetrics(p_iFont, iCell, iAscent, iDescent);
    const YColor xLine = GetColor(COL_Line);
    p_rxContext.DrawLine(p_krPnt, YPnt(p_krPnt.x, p_krPnt.y - iCell), xLine);
    p_rxContext.DrawLine(YPnt(p_krPnt.x + 1, p_krPnt.y), YPnt(p_krPnt.x + 1, p_krPnt.y - iCell), xLine);
}

void CVisualization::DrawBitmap(CPaintContext& p_rxContext, const YPnt& p_krPnt, const CBitmap* p_pxBitmap,
                                bool p_bBlend) const
{
    // The null test has to come first, as the bitmap is dereferenced both here and in the call
    // below.
    if (p_pxBitmap != nullptr && p_pxBitmap->GetWidth() > 0) {
        p_rxContext.DrawBitmapAt(p_krPnt, *p_pxBitmap, p_bBlend);
    }
}

void CVisualization::SetTextColorOverride(const YColor& p_krColor)
{
    m_xTextColorOverride = p_krColor;
    // The flag tells an override apart from none, since the colour value alone could not show it.
    m_bTextColorOverride = true;
}

}  // namespace Weve
