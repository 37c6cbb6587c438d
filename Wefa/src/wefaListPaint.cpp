// The list box's layout (row height, bitmap column, item windows, content
// size, scrolling the current row into view) and its painting.
#include "wefa/wefaList.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaVisualization.h"
#include "wefa/wefaWindowMgr.h"

#include <algorithm>

namespace Weve {

namespace {
constexpr int32_t kiListTextLeft = 1;
constexpr int32_t kiListTextMargin = 5;
constexpr int32_t kiListMinScrollSpeed = 5;
}  // namespace

// Takes the basic row height from the text box font. Without a device or skin the previous height
// stays.
void CList::ReadRowHeight()
{
    CDevAbstraction* pxDevice = GetDevice();
    const CVisualization* pxSkin =
        pxDevice != nullptr ? CVisualizationMgr::Get().GetVisualization(pxDevice, GetVisualizationId()) : nullptr;
    if (pxSkin == nullptr) {
        return;
    }
    int32_t iCell = 0;
    int32_t iAscent = 0;
    int32_t iDescent = 0;
    pxSkin->GetFontMetrics(FONT_TextBox, iCell, iAscent, iDescent);
    // One tenth is added as line spacing and the fraction dropped: a cell of 15 gives rows of 16.
    m_iRowHeight = static_cast<int32_t>(iCell * 1.1);
}

// Answers 0 when there is no skin to measure with.
int32_t CList::MeasureText(const YStr& p_krText) const
{
    CDevAbstraction* pxDevice = GetDevice();
    const CVisualization* pxSkin =
        pxDevice != nullptr ? CVisualizationMgr::Get().GetVisualization(pxDevice, GetVisualizationId()) : nullptr;
    return pxSkin != nullptr ? pxSkin->GetTextWidth(pxDevice, FONT_TextBox, p_krText) : 0;
}

// A hidden bar counts as 0 even if its window exists, so callers can subtract the result without
// asking first.
int32_t CList::HorzBarHeight() const
{
    const CScrollBar* pxBar = GetScrollBar(SB_Horz);
    return IsBarShown(SB_Horz) && pxBar != nullptr ? pxBar->GetHeight() : 0;
}

int32_t CList::VertBarWidth() const
{
    const CScrollBar* pxBar = GetScrollBar(SB_Vert);
    return IsBarShown(SB_Vert) && pxBar != nullptr ? pxBar->GetWidth() : 0;
}

// Rebuilds the layout in a fixed order: row height, item windows, content size, then scrolling,
// since each step uses what the ones before it found.
void CList::OnUpdateContent()
{
    ReadRowHeight();
    // The layout flags are left set on this way out, so the requests wait for an update that has a
    // row height.
    if (m_iRowHeight <= 0) {
        return;
    }
    int64_t iTop = 0;
    for (const SItem& krItem : m_axItems) {
        if (const CBitmap* pxBitmap = krItem.m_axBitmaps[IB_Normal].GetBitmap(); pxBitmap != nullptr) {
            m_iBitmapColumn = std::max(m_iBitmapColumn, pxBitmap->GetWidth());
            // All rows share one height, that of the tallest content: a font row of 16 and a
            // bitmap of 24 make every row 24. As the height was read afresh from the font above,
            // it can also shrink again.
            m_iRowHeight = std::max(m_iRowHeight, pxBitmap->GetHeight());
        }
        // Rows keep a window's handle instead of a pointer, so a row whose window cannot be found
        // is simply passed over.
        if (CWindow* pxWindow = CWindowMgr::Get().GetWindow(krItem.m_iWindow); pxWindow != nullptr) {
            m_iRowHeight = std::max(m_iRowHeight, pxWindow->GetHeight());
            // Only the vertical position follows the row; the window keeps its own x.
            pxWindow->SetPos(pxWindow->GetStoredPos().x, static_cast<int32_t>(std::min<int64_t>(iTop, INT32_MAX)));
        }
        iTop += m_iRowHeight;
    }
    if ((m_iLayoutFlags & kiLayoutMeasure) != 0) {
        MeasureRows();
    }
    // One scroll step is one row, but at least 5 pixels.
    const int32_t iSpeed = std::max(m_iRowHeight, kiListMinScrollSpeed);
    for (int32_t eBar : {SB_Horz, SB_Vert}) {
        if (CScrollBar* pxBar = GetScrollBar(eBar); pxBar != nullptr) {
            pxBar->SetScrollSpeed(iSpeed);
        }
    }
    // Needs the final row height and the content size, and must run before the flags are cleared
    // because it reads them.
    ScrollCurrentIntoView();
    InvalidateWindow();
    m_iLayoutFlags = 0;
}

void CList::MeasureRows()
{
    // Starting from zero lets the content become narrower when the widest row has gone.
    m_iContentWidth = 0;
    for (SItem& rxItem : m_axItems) {
        const CBitmap* pxBitmap = rxItem.m_axBitmaps[IB_Normal].GetBitmap();
        rxItem.m_iContentWidth = pxBitmap != nullptr ? pxBitmap->GetWidth() : MeasureText(rxItem.m_sText);
        m_iContentWidth = std::max(m_iContentWidth, rxItem.m_iContentWidth);
    }
    // Multiplied in 64 bits and then capped, since many rows could overflow an int.
    const int64_t iHeight = static_cast<int64_t>(NumItems()) * m_iRowHeight;
    SetContentSize(m_iContentWidth, static_cast<int32_t>(std::min<int64_t>(iHeight, INT32_MAX)));
}

void CList::ScrollCurrentIntoView()
{
    // Scrolls only on request and only to an existing row; a plain layout pass leaves the position
    // alone.
    if (!IsBarShown(SB_Vert) || (m_iLayoutFlags & (kiLayoutShowCurrent | kiLayoutCurrentToTop)) == 0 ||
        !IsRow(m_iCurrent)) {
        return;
    }
    const int64_t iTop = static_cast<int64_t>(m_iCurrent) * m_iRowHeight;
    const int32_t iTarget = static_cast<int32_t>(std::min<int64_t>(iTop, INT32_MAX));
    // If both requests are set, moving the row to the top wins.
    if ((m_iLayoutFlags & kiLayoutCurrentToTop) != 0) {
        ScrollToV(iTarget);
        return;
    }
    const YRct xInsets = GetFrameSize();
    // The height really left for rows, without the frame and the horizontal bar.
    const int64_t iVisible = GetHeight() - xInsets.top - xInsets.bottom - HorzBarHeight();
    const int64_t iScrolled = -static_cast<int64_t>(GetClientOffset().y);
    if (iTop < iScrolled) {
        ScrollToV(iTarget);
    } else if (iTop + m_iRowHeight > iVisible + iScrolled) {
        // Scrolls just far enough for the row to end at the lower edge. With rows of 20 and 100
        // visible, row 7 ends at 160, so the target is 60. The clamp keeps the target from going
        // negative.
        ScrollToV(static_cast<int32_t>(std::clamp<int64_t>(iTop + m_iRowHeight - iVisible, 0, INT32_MAX)));
    }
}

bool CList::OnResize()
{
    const bool bResult = CScrollWindow2::OnResize();
    // Set before the content is invalidated, so the next layout pass also measures the rows again.
    m_iLayoutFlags |= kiLayoutMeasure;
    InvalidateContent();
    return bResult;
}

bool CList::UpdateVisualization()
{
    ReadRowHeight();
    OnResize();
    InvalidateWindow();
    return CScrollWindow2::UpdateVisualization();
}

void CList::Paint(CPaintContext& p_rxContext)
{
    CScrollWindow2::Paint(p_rxContext);
    const CVisualization* pxSkin =
        CVisualizationMgr::Get().GetVisualization(p_rxContext.GetDevice(), GetVisualizationId());
    // Reset before the early return, so a list that could not be painted reports no visible rows.
    m_iVisibleRows = 0;
    if (pxSkin == nullptr || m_iRowHeight <= 0) {
        return;
    }
    YRct xOldLocal;
    YRct xClip = ClipToInside(p_rxContext, xOldLocal);
    // The scroll bars' strips are taken out of the clip so that rows do not paint over them; the
    // maximum keeps the rectangle from turning inside out.
    xClip.right = std::max(xClip.left, xClip.right - VertBarWidth());
    xClip.bottom = std::max(xClip.top, xClip.bottom - HorzBarHeight());
    RestoreClip(p_rxContext, xClip);
    const YRct xInsets = GetFrameSize();
    const bool bDisabled = LooksDisabled();
    const bool bFocus = HasFocus();
    pxSkin->FillBackground(p_rxContext, xClip, bDisabled ? BG_DisabledEditable : BG_Window);
    // Painting starts at the first row in view and stops at the first one below the clip, so its
    // cost depends on the visible rows and not on the length of the list.
    m_iFirstVisible = std::max(0, -(GetClientOffset().y / m_iRowHeight));
    for (int32_t i = m_iFirstVisible; i < NumItems(); ++i) {
        const int64_t iTop = xInsets.top + static_cast<int64_t>(i) * m_iRowHeight;
        if (iTop >= xClip.bottom) {
            break;
        }
        ++m_iVisibleRows;
        const SItem& krItem = m_axItems[i];
        const YRct xRow(xClip.left, static_cast<int32_t>(iTop), xClip.right, static_cast<int32_t>(iTop) + m_iRowHeight);
        int32_t iBitmap = IB_Normal;
        int32_t iState = TP_Normal;
        // Selection goes before hover, so a row that is both is shown as selected. A disabled list
        // shows no selection.
        if (krItem.m_bSelected && !bDisabled) {
            pxSkin->FillBackground(p_rxContext, xRow, BG_Selection);
            iBitmap = IB_Selected;
            iState = TP_Selected;
        } else if (i == m_iHovered && bFocus) {
            pxSkin->FillBackground(p_rxContext, xRow, BG_Hover);
            iBitmap = IB_Hovered;
            iState = TP_Hovered;
        }
        if (bDisabled) {
            iState = TP_Disabled;
        }
        const CBitmap* pxBitmap = krItem.m_axBitmaps[iBitmap].GetBitmap();
        // A row without a bitmap for its state falls back to the normal one.
        if (pxBitmap == nullptr) {
            pxBitmap = krItem.m_axBitmaps[IB_Normal].GetBitmap();
        }
        if (pxBitmap != nullptr) {
            pxSkin->DrawBitmap(p_rxContext, YPnt(xInsets.left, xRow.top), pxBitmap, true);
        }
        // The text begins right of the bitmap column, which is common to all rows, so texts line
        // up even where a row has no bitmap: a frame of 2 and a column of 16 put it at 23.
        const int32_t iTextLeft = xInsets.left + m_iBitmapColumn + kiListTextMargin;
        // The rectangle is at least as wide as the measured content; what sticks out is cut by the
        // clip.
        const int32_t iTextRight = std::max(xClip.right - kiListTextMargin, iTextLeft + krItem.m_iContentWidth);
        pxSkin->DrawTextAligned(p_rxContext, FONT_TextBox, YRct(iTextLeft, xRow.top, iTextRight, xRow.bottom),
                                kiListTextLeft, krItem.m_sText, iState);
    }
    // Gives back the clip that ClipToInside stored, which whatever paints next in this context
    // relies on.
    RestoreClip(p_rxContext, xOldLocal);
}

}  // namespace Weve
