// Painting of top-level drop buttons, menu items and drop-down lists.
#include "wefa/wefaDropButton.h"
#include "wefa/wefaMenuState.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaVisMetrics.h"

namespace Weve {

// The skin is looked up for the device being painted on, and without one nothing is drawn.
void CDropButton::Paint(CPaintContext& p_rxContext)
{
    const CVisualization* pkSkin =
        CVisualizationMgr::Get().GetVisualization(p_rxContext.GetDevice(), GetVisualizationId());
    if (pkSkin == nullptr) {
        return;
    }
    if (m_bTopLevel) {
        PaintTopLevel(p_rxContext, *pkSkin);
    } else {
        PaintItem(p_rxContext, *pkSkin);
    }
}

void CDropButton::PaintTopLevel(CPaintContext& p_rxContext, const CVisualization& p_krSkin)
{
    const YRct xRect(0, 0, GetWidth(), GetHeight());
    const int32_t iState = IsEnabled() ? TP_Normal : TP_Disabled;
    p_krSkin.FillBackground(p_rxContext, xRect, BG_Normal);
    // HandleEnter turns the frame on, and HandleLeave turns it off outside menu mode. Its style
    // shows whether menu mode is on.
    if (HasFlag(WF_Frame)) {
        p_krSkin.DrawFrame(p_rxContext, xRect, CMenuState::Get().m_bMenuMode ? FT_TextBox : FT_BtnUp, iState);
    }
    p_krSkin.DrawTextAligned(p_rxContext, FONT_Normal, xRect, 0, m_sCaption, iState);
}

// The column widths come from the list, not from this item's own texts, so captions and shortcuts
// line up from row to row. Without a parent list there are no widths and nothing is painted.
void CDropButton::PaintItem(CPaintContext& p_rxContext, const CVisualization& p_krSkin)
{
    const CDropButtonList* pkList = GetParentList();
    if (pkList == nullptr) {
        return;
    }
    const int32_t* pkMetrics = p_krSkin.GetMetrics();
    const int32_t iState = IsEnabled() ? TP_Normal : TP_Disabled;
    const int32_t iWidth = GetWidth();
    const int32_t iHeight = GetHeight();
    p_krSkin.FillBackground(p_rxContext, YRct(0, 0, iWidth, iHeight), m_bHighlighted ? BG_Selection : BG_Normal);
    if (m_xBitmap.Get() != nullptr) {
        p_krSkin.DrawBitmap(p_rxContext, YPnt(1, 1), m_xBitmap.Get(), true);
    }
    // With margins 0, 2 and 3 of 4, 6 and 12, a caption column of 80 and a shortcut column of 40,
    // the caption runs from 10 to 90 and the shortcut from 102 to 142.
    const int32_t iCaptionLeft = pkMetrics[VM_MenuMargin0] + pkMetrics[VM_MenuMargin2];
    const YRct xCaption(iCaptionLeft, 1, iCaptionLeft + pkList->GetCaptionWidth(), iHeight - 1);
    p_krSkin.DrawTextAligned(p_rxContext, FONT_Normal, xCaption, 1, m_sCaption, iState);
    const int32_t iShortCutLeft = xCaption.right + pkMetrics[VM_MenuMargin3];
    const YRct xShortCut(iShortCutLeft, 1, iShortCutLeft + pkList->GetShortCutWidth(), iHeight - 1);
    p_krSkin.DrawTextAligned(p_rxContext, FONT_Normal, xShortCut, 2, m_sShortCut, iState);
    if (HasItems()) {
        // The arrow is placed from the right edge: for a width of 180, a right frame of 2 and a
        // margin 1 of 10 it runs from 167 to 177.
        const int32_t iRight = iWidth - GetFrameSize().right - 1;
        p_krSkin.DrawSubmenuArrow(p_rxContext, YRct(iRight - pkMetrics[VM_MenuMargin1], 1, iRight, iHeight - 1));
    }
}

void CDropButtonList::Paint(CPaintContext& p_rxContext)
{
    const CVisualization* pkSkin =
        CVisualizationMgr::Get().GetVisualization(p_rxContext.GetDevice(), GetVisualizationId());
    if (pkSkin == nullptr) {
        return;
    }
    const YRct xRect(0, 0, GetWidth(), GetHeight());
    const YRct xInsets = GetInsets();
    pkSkin->FillBackground(p_rxContext, xRect, BG_Normal);
    for (int32_t iAfter : m_aiSeparators) {
        // A separator before the first item sits at the top inset.
        int32_t iY = xInsets.top;
        if (const CDropButton* pkItem = GetItem(iAfter - 1); pkItem != nullptr) {
            // Must agree with the item positions set in UpdateVisualization. After item 2, with an
            // inset of 2, rows of 22 and no earlier line, the separator starts at 2 + 66 = 68;
            // being 6 high it ends at 74, where the next item begins.
            iY = xInsets.top + (pkItem->GetRow() + 1) * m_iItemHeight + pkItem->GetLinesBefore() * m_iSeparatorHeight;
        }
        const YRct xLine(xInsets.left + 1, iY, GetWidth() - xInsets.right - 1, iY + m_iSeparatorHeight);
        // Separators wholly above or below the window are skipped; ShowList caps the height, so
        // the content can be taller than the list.
        if (xLine.bottom > 0 && xLine.top < GetHeight()) {
            pkSkin->DrawMenuSeparator(p_rxContext, xLine);
        }
    }
    // Drawn last, so that the background fill does not cover the frame.
    pkSkin->DrawFrame(p_rxContext, xRect, FT_WindowFixed, IsEnabled() ? 0 : 1);
}

}  // namespace Weve
