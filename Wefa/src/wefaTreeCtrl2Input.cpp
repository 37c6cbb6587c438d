// The second tree's mouse: selection by click, expansion by the box or a
// double click, and the right press. Keys are swallowed.
#include "wefa/wefaTreeCtrl2.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"

namespace Weve {

namespace {
constexpr uint8_t kiTree2Shift = 1;
constexpr uint8_t kiTree2Control = 2;

// The position is packed into one message word, in screen coordinates, which ContentPoint
// converts.
YPnt Tree2MsgAbs(const CEvtPointer& p_krMsg)
{
    const int32_t iWord = WefaWordA(p_krMsg);
    return YPnt(WefaPosX(iWord), WefaPosY(iWord));
}

// True only on the bitmap or text, so the expand box and empty space do not select.
bool Tree2OnRow(const STreeHit& p_krHit)
{
    return p_krHit.m_pxNode != nullptr && (p_krHit.m_iPart == THP_Bitmap || p_krHit.m_iPart == THP_Text);
}
}  // namespace

// Returns true for the mouse and key messages it takes, which keeps them from the scroll window;
// the rest go to the base class.
bool CTreeCtrl2::DispatchMessage(const CEvtPointer& p_krMsg)
{
    if (!p_krMsg) {
        return CScrollWindow2::DispatchMessage(p_krMsg);
    }
    const CEvtClass xId = p_krMsg->GetClass();
    if (xId == UIMsg::sMLDown) {
        // Only the low byte of the second word holds the modifiers: 0x0102 gives 2, which is
        // Control.
        OnLButtonDown(Tree2MsgAbs(p_krMsg), static_cast<uint8_t>(WefaWordB(p_krMsg) & 0xFF));
        return true;
    }
    if (xId == UIMsg::sMRDown) {
        OnRightPress(Tree2MsgAbs(p_krMsg));
        return true;
    }
    if (xId == UIMsg::sMLDbl) {
        OnDoubleClick(Tree2MsgAbs(p_krMsg));
        return true;
    }
    if (xId == UIMsg::sKeyDown || xId == UIMsg::sKeyUp) {
        return true;
    }
    return CScrollWindow2::DispatchMessage(p_krMsg);
}

// Undoes the scrolling: window y 40 with offset -100 is content y 140, the system the rows are
// laid out in.
YPnt CTreeCtrl2::ContentPoint(const YPnt& p_krAbs) const
{
    const YPnt xWindow = ScreenToWindow(p_krAbs);
    const YPnt xOffset = GetClientOffset();
    return YPnt(xWindow.x - xOffset.x, xWindow.y - xOffset.y);
}

void CTreeCtrl2::ToggleExpanded(CNode* p_pxNode)
{
    SetExpanded(p_pxNode, !p_pxNode->m_bExpanded);
    RecalcLayout();
    InvalidateWindow();
}

// With multiple selection, Control on a selected row removes it, and Control or Shift on another
// row adds just that row. Shift selects no range. The removal test must come first, or Control
// could never deselect.
void CTreeCtrl2::OnLButtonDown(const YPnt& p_krAbs, uint8_t p_iMods)
{
    if (LooksDisabled()) {
        return;
    }
    const STreeHit xHit = m_xRows.HitTest(ContentPoint(p_krAbs));
    if (xHit.m_pxNode != nullptr && xHit.m_iPart == THP_ExpandBox) {
        ToggleExpanded(xHit.m_pxNode);
    } else if (Tree2OnRow(xHit)) {
        if (!m_xRows.m_bMultiSelect) {
            Select(xHit.m_pxNode);
        } else if ((p_iMods & kiTree2Control) != 0 && xHit.m_pxNode->m_bSelected) {
            UnSelect(xHit.m_pxNode);
        } else if ((p_iMods & (kiTree2Control | kiTree2Shift)) != 0) {
            Select(xHit.m_pxNode, false);
        } else {
            Select(xHit.m_pxNode);
        }
    }
}

void CTreeCtrl2::OnRightPress(const YPnt& p_krAbs)
{
    if (LooksDisabled()) {
        return;
    }
    const STreeHit xHit = m_xRows.HitTest(ContentPoint(p_krAbs));
    if (Tree2OnRow(xHit)) {
        // Selected before the right press is reported, so handlers already find the row under the
        // pointer selected.
        Select(xHit.m_pxNode);
    } else {
        if (m_xRows.ClearSelection()) {
            InvalidateWindow();
        }
        // Fires on a miss even if nothing was selected before.
        FireOnSelect();
    }
    CWindowMgr::Get().SendMessage(WefaMakeSenderMessage(UIMsg::sTRBDwn, GetHandle(), 0, 0), GetParentHandle());
    FireOnRButtonDown();
}

void CTreeCtrl2::OnDoubleClick(const YPnt& p_krAbs)
{
    if (LooksDisabled()) {
        return;
    }
    const STreeHit xHit = m_xRows.HitTest(ContentPoint(p_krAbs));
    if (!Tree2OnRow(xHit)) {
        return;
    }
    if (!xHit.m_pxNode->m_apxChildren.empty()) {
        ToggleExpanded(xHit.m_pxNode);
    }
    // Fires for leaves as well; for a node with children the toggle has already happened.
    FireOnLButtonDoubleClick();
}

}  // namespace Weve
