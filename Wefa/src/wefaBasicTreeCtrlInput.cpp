// The basic tree's input: clicks, the held press that starts a drag, the
// drop onto another item, and the keys the owner leaves to the tree.
#include "wefa/wefaBasicTreeCtrl.h"
#include "wefa/wefaStaticCtrl.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"

#include <cctype>

namespace Weve {

namespace {
// Modifier bits from the low byte of word B. They can be combined, so they are tested with a mask
// and not compared.
constexpr uint8_t kiBasicTreeShift = 1;
constexpr uint8_t kiBasicTreeControl = 2;
constexpr int32_t kiBasicTreeLabelHeight = 20;
constexpr int32_t kiBasicTreeLabelCharWidth = 8;

// clang-format off
enum EBasicTreeKey : int32_t
{
    BTK_End   = 270,
    BTK_Home  = 271,
    BTK_Left  = 272,
    BTK_Up    = 273,
    BTK_Right = 274,
    BTK_Down  = 275
};
// clang-format on

YPnt BasicTreeMsgAbs(const CEvtPointer& p_krMsg)
{
    const int32_t iWord = WefaWordA(p_krMsg);
    return YPnt(WefaPosX(iWord), WefaPosY(iWord));
}

bool BasicTreeOnRow(const STreeHit& p_krHit)
{
    // The expand box and empty space do not count as the row, so clicking them selects nothing.
    return p_krHit.m_pxNode != nullptr && (p_krHit.m_iPart == THP_Bitmap || p_krHit.m_iPart == THP_Text);
}

int32_t BasicTreeUpper(int32_t p_iChar)
{
    // toupper is defined only for unsigned char values and EOF, so anything outside 0 to 255 is
    // passed through unchanged.
    return p_iChar >= 0 && p_iChar < 256 ? std::toupper(p_iChar) : p_iChar;
}
}  // namespace

// Key-down and key-up messages are consumed here without effect; the tree acts on keys in
// OnCharacterKey and OnControlKey. A timer message is taken only if it carries the pending drag
// timer's id, and the rest goes to the base class.
bool CBasicTreeCtrl::DispatchMessage(const CEvtPointer& p_krMsg)
{
    if (!p_krMsg) {
        return CWindow::DispatchMessage(p_krMsg);
    }
    const CEvtClass xId = p_krMsg->GetClass();
    const uint8_t iMods = static_cast<uint8_t>(WefaWordB(p_krMsg) & 0xFF);
    // clang-format off
    if      (xId == UIMsg::sMLDown) { OnLButtonDown(BasicTreeMsgAbs(p_krMsg), iMods); }
    else if (xId == UIMsg::sMRDown) { OnRButtonDown(BasicTreeMsgAbs(p_krMsg), iMods); }
    else if (xId == UIMsg::sMLDbl)  { OnLButtonDblClk(BasicTreeMsgAbs(p_krMsg), iMods); }
    else if (xId == UIMsg::sMLUp)   { OnLButtonUp(BasicTreeMsgAbs(p_krMsg), iMods); }
    else if (xId == UIMsg::sMMove)  { OnMouseMove(BasicTreeMsgAbs(p_krMsg)); }
    else if (xId == UIMsg::sKeyDown || xId == UIMsg::sKeyUp) {}
    else if (xId == UIMsg::sTimer && m_iDragTimer >= 0 && WefaWordA(p_krMsg) == m_iDragTimer) { OnDragTimer(); }
    else { return CWindow::DispatchMessage(p_krMsg); }
    // clang-format on
    return true;
}

STreeHit CBasicTreeCtrl::HitAt(const YPnt& p_krAbs) const
{
    return m_xRows.HitTest(ScreenToWindow(p_krAbs));
}

void CBasicTreeCtrl::ToggleExpanded(CTreeNode* p_pxNode)
{
    // Expanding changes which rows are visible, so positions are recalculated before the repaint.
    SetExpanded(p_pxNode, !p_pxNode->m_bExpanded);
    RecalcLayout();
    InvalidateWindow();
}

void CBasicTreeCtrl::OnLButtonDown(const YPnt& p_krAbs, uint8_t p_iMods)
{
    if (LooksDisabled()) {
        return;
    }
    const STreeHit xHit = HitAt(p_krAbs);
    if (xHit.m_pxNode != nullptr && xHit.m_iPart == THP_ExpandBox) {
        ToggleExpanded(xHit.m_pxNode);
    } else if (BasicTreeOnRow(xHit)) {
        // Modifiers matter only with multiple selection on. Control on a selected row removes it,
        // Control or Shift otherwise adds the row, and a plain click selects it through the
        // single-item overload. For a selected row, modifier 2 calls UnSelect, while modifier 1
        // calls Select with false.
        const bool bAdds = m_xRows.m_bMultiSelect && (p_iMods & (kiBasicTreeControl | kiBasicTreeShift)) != 0;
        if (bAdds && (p_iMods & kiBasicTreeControl) != 0 && xHit.m_pxNode->m_bSelected) {
            UnSelect(xHit.m_pxNode);
        } else if (bAdds) {
            Select(xHit.m_pxNode, false);
        } else {
            Select(xHit.m_pxNode);
        }
    }
    m_bPressed = true;
    CWindowMgr::Get().SetCapture(this);
    // An older timer is cancelled first, since overwriting its id would leave no way to stop it.
    CancelDragTimer();
    m_iDragTimer = SetTimer(kiDragDelayMs, false);
}

void CBasicTreeCtrl::OnRButtonDown(const YPnt& p_krAbs, uint8_t)
{
    if (LooksDisabled()) {
        return;
    }
    const STreeHit xHit = HitAt(p_krAbs);
    if (BasicTreeOnRow(xHit)) {
        Select(xHit.m_pxNode);
    } else {
        // A right click off the rows empties the selection. The select notice is sent even if
        // there was nothing to clear, and sTRBDwn follows once the selection is settled.
        if (m_xRows.ClearSelection()) {
            InvalidateWindow();
        }
        NotifySelect();
    }
    Send(UIMsg::sTRBDwn);
}

void CBasicTreeCtrl::OnLButtonDblClk(const YPnt& p_krAbs, uint8_t)
{
    // Cancelled before the disabled test, so a timer left from the first press cannot start a
    // drag.
    CancelDragTimer();
    if (LooksDisabled()) {
        return;
    }
    const STreeHit xHit = HitAt(p_krAbs);
    if (!BasicTreeOnRow(xHit)) {
        return;
    }
    // Items without children have nothing to toggle, but the parent still receives the
    // double-click message.
    if (!xHit.m_pxNode->m_apxChildren.empty()) {
        ToggleExpanded(xHit.m_pxNode);
    }
    Send(UIMsg::sTLBDClk);
}

void CBasicTreeCtrl::CancelDragTimer()
{
    // -1 means no timer here, so 0 counts as a real id.
    if (m_iDragTimer >= 0) {
        UnsetTimer(m_iDragTimer);
        m_iDragTimer = -1;
    }
}

CWindow* CBasicTreeCtrl::GetDragLabel() const
{
    // Looking the label up by handle avoids keeping a raw pointer to a child window.
    return m_iDragLabel != 0 ? CWindowMgr::Get().GetWindow(m_iDragLabel) : nullptr;
}

void CBasicTreeCtrl::OnDragTimer()
{
    m_iDragTimer = -1;
    m_pxDragged = GetCurrentItem();
    // No current item means nothing to drag, and an existing label is not joined by a second one.
    if (m_pxDragged == nullptr || m_iDragLabel != 0) {
        return;
    }
    const YPnt xAt = ScreenToWindow(CWindowMgr::Get().GetMousePos());
    auto* pxLabel = new CStaticCtrl(xAt, m_pxDragged->m_sText, 0);
    // The width is an estimate of 8 per character and not a measurement: a text of length 5 gives
    // a label of 40 by 20.
    pxLabel->SetSize(kiBasicTreeLabelCharWidth * m_pxDragged->m_sText.GetLength(), kiBasicTreeLabelHeight);
    m_iDragLabel = pxLabel->GetHandle();
    AddChild(pxLabel);
}

void CBasicTreeCtrl::SetHighlight(CTreeNode* p_pxNode)
{
    // Mouse moves within one row end here and cause no repaint.
    if (p_pxNode == m_pxHighlighted) {
        return;
    }
    if (m_pxHighlighted != nullptr) {
        m_pxHighlighted->m_bDropTarget = false;
    }
    m_pxHighlighted = p_pxNode;
    if (m_pxHighlighted != nullptr) {
        m_pxHighlighted->m_bDropTarget = true;
    }
    InvalidateWindow();
}

void CBasicTreeCtrl::OnMouseMove(const YPnt& p_krAbs)
{
    // Any move before the delay is over cancels the timer, so a drag starts only when the press is
    // held still for kiDragDelayMs.
    CancelDragTimer();
    if (!m_bPressed) {
        return;
    }
    SetHighlight(HitAt(p_krAbs).m_pxNode);
    if (CWindow* pxLabel = GetDragLabel(); pxLabel != nullptr) {
        pxLabel->SetPos(ScreenToWindow(p_krAbs));
    }
}

void CBasicTreeCtrl::EndDrag(const YPnt& p_krAbs)
{
    if (m_pxDragged != nullptr) {
        m_pxDropItem = HitAt(p_krAbs).m_pxNode;
        // A node dropped inside its own subtree would become its own ancestor, so that drop is
        // discarded, as is one on empty space. For a valid drop nothing is moved here: the dragged
        // and drop nodes stay set while sTChgNd goes to the parent.
        if (m_pxDropItem != nullptr && !m_pxDropItem->IsInSubtreeOf(m_pxDragged)) {
            Send(UIMsg::sTChgNd);
        } else {
            ClearPendingMove();
        }
    }
    if (m_pxHighlighted != nullptr) {
        m_pxHighlighted->m_bDropTarget = false;
    }
    if (CWindow* pxLabel = GetDragLabel(); pxLabel != nullptr) {
        // The handle is cleared before the delete, so GetDragLabel cannot return the label while
        // it is being destroyed.
        m_iDragLabel = 0;
        delete pxLabel;
    }
}

void CBasicTreeCtrl::OnLButtonUp(const YPnt& p_krAbs, uint8_t)
{
    CancelDragTimer();
    EndDrag(p_krAbs);
    if (m_bPressed) {
        m_bPressed = false;
        CWindowMgr::Get().ReleaseCapture(this);
        InvalidateWindow();
    }
}

bool CBasicTreeCtrl::OnCharacterKey(int32_t p_iKey, uint8_t p_iMods)
{
    // The owner gets the key first. A missing owner, or one that does not implement ITreeKeyOwner,
    // yields null and the tree handles the key itself.
    auto* pxOwner = dynamic_cast<ITreeKeyOwner*>(CWindowMgr::Get().GetWindow(m_iOwner));
    if (pxOwner != nullptr && pxOwner->FireOnCharacterKey(p_iKey, p_iMods)) {
        return true;
    }
    SelectByInitial(p_iKey);
    return true;
}

// Picks the next visible item after the current one that starts with the character, or wraps to
// the first match. With Apple, Bear and Avocado and Apple current, "a" selects Avocado, and a
// second "a" goes back to Apple.
void CBasicTreeCtrl::SelectByInitial(int32_t p_iChar)
{
    const int32_t iWanted = BasicTreeUpper(p_iChar);
    CTreeNode* pxFirst = nullptr;
    bool bPastCurrent = GetCurrentItem() == nullptr;
    CTreeNodeIterator xWalk(GetRoot());
    for (CTreeNode* pxNode = xWalk.Next(false); pxNode != nullptr; pxNode = xWalk.Next(!pxNode->m_bExpanded)) {
        // Items without text never match. The cast keeps bytes above 127 from turning negative.
        const bool bMatch = !pxNode->m_sText.IsEmpty() &&
                            BasicTreeUpper(static_cast<unsigned char>(pxNode->m_sText.c_str()[0])) == iWanted;
        if (bMatch && bPastCurrent) {
            Select(pxNode);
            return;
        }
        if (bMatch && pxFirst == nullptr) {
            pxFirst = pxNode;
        }
        // Updated after the match test, so the current item is not chosen as its own successor.
        bPastCurrent = bPastCurrent || pxNode == GetCurrentItem();
    }
    if (pxFirst != nullptr) {
        Select(pxFirst);
    }
}

bool CBasicTreeCtrl::OnControlKey(int32_t p_iKey, uint8_t p_iMods)
{
    auto* pxOwner = dynamic_cast<ITreeKeyOwner*>(CWindowMgr::Get().GetWindow(m_iOwner));
    if (pxOwner != nullptr && pxOwner->FireOnControlKey(p_iKey, p_iMods)) {
        return true;
    }
    return OnNavigationKey(p_iKey);
}

bool CBasicTreeCtrl::OnNavigationKey(int32_t p_iKey)
{
    CTreeNode* pxCurrent = GetCurrentItem();
    // True only with a current item, so the Left and Right cases can use pxCurrent without another
    // null test.
    const bool bFolder = pxCurrent != nullptr && !pxCurrent->m_apxChildren.empty();
    switch (p_iKey) {
    case BTK_End:
        if (CTreeNode* pxLast = m_xRows.LastRow(); pxLast != nullptr) {
            Select(pxLast);
        }
        return true;
    case BTK_Home:
        if (CTreeNode* pxFirst = GetRoot()->GetChild(0); pxFirst != nullptr) {
            Select(pxFirst);
        }
        return true;
    // Left closes an open folder first; the next press moves to the parent. Top-level items stop
    // there, because the root is not selected.
    case BTK_Left:
        if (bFolder && pxCurrent->m_bExpanded) {
            ToggleExpanded(pxCurrent);
        } else if (pxCurrent != nullptr && pxCurrent->m_pxParent != GetRoot()) {
            Select(pxCurrent->m_pxParent);
        }
        return true;
    // Right opens a closed folder, and a second press enters its first child. On an item without
    // children it does nothing.
    case BTK_Right:
        if (bFolder && !pxCurrent->m_bExpanded) {
            ToggleExpanded(pxCurrent);
        } else if (bFolder) {
            Select(pxCurrent->GetChild(0));
        }
        return true;
    case BTK_Up:
    case BTK_Down:
        // Without a current item Up and Down do nothing, and when there is no further row the
        // selection stays where it is.
        if (pxCurrent != nullptr) {
            CTreeNode* pxNext = p_iKey == BTK_Up ? m_xRows.RowBefore(pxCurrent) : m_xRows.RowAfter(pxCurrent);
            if (pxNext != nullptr) {
                Select(pxNext);
            }
        }
        return true;
    default:
        // False reports to the caller of OnControlKey that neither the owner nor the tree used the
        // key.
        return false;
    }
}

}  // namespace Weve
