// The tree control's events from its basic tree's messages, the node move a
// drop asks for, iteration, scrolling items into view, and its frame.
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaTreeCtrl.h"
#include "wefa/wefaVisualization.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"
#include "wefaControlAttrib.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>

namespace Weve {

namespace {
// Levels of the subtree below the node, the node itself counting 1.
int32_t TreeCtrlSubtreeHeight(CTreeNode* p_pxNode)
{
    int32_t iHeight = 0;
    CTreeNodeIterator xWalk(p_pxNode);
    for (CTreeNode* pxNode = xWalk.Next(false); pxNode != nullptr; pxNode = xWalk.Next(false)) {
        iHeight = std::max(iHeight, xWalk.GetDepth());
    }
    // Adds the node itself: a leaf walks no nodes and gives 1, and a deepest step of 2 gives 3.
    return iHeight + 1;
}
}  // namespace

// Moves one node on per call. The return value marks the end of the walk, and the item is then set
// to kiNoItem.
bool CTreeCtrl::Iterate(int32_t& po_riItem)
{
    const CTreeNode* pkNode = m_xItemWalk.Next(false);
    po_riItem = pkNode != nullptr ? IdOf(pkNode) : kiNoItem;
    return pkNode != nullptr;
}

bool CTreeCtrl::IterateSelectedItems(int32_t& po_riItem)
{
    const CTreeNode* pkNode = m_xSelectionWalk.Next(false);
    // Skips unselected nodes, testing the selection as it is at the time of this call.
    while (pkNode != nullptr && !pkNode->m_bSelected) {
        pkNode = m_xSelectionWalk.Next(false);
    }
    po_riItem = pkNode != nullptr ? IdOf(pkNode) : kiNoItem;
    return pkNode != nullptr;
}

// Restarts both iterators on null so that they keep no pointer to a node being deleted. A caller
// that deletes an item while iterating finds its walk over and has to start it again.
void CTreeCtrl::EndWalks()
{
    m_xItemWalk.Start(nullptr);
    m_xSelectionWalk.Start(nullptr);
}

void CTreeCtrl::FireOnSelect()
{
    // The virtual is passed as a function, so FireControlEvent decides whether it runs alongside
    // the message and the script binding.
    FireControlEvent(*this, UIMsg::sTreeSel, m_xOnSelect, [this] { return OnSelect(); });
}

void CTreeCtrl::FireOnExpand()
{
    FireControlEvent(*this, UIMsg::sTreeExp, m_xOnExpand, [this] { return OnExpand(); });
}

void CTreeCtrl::FireOnLButtonDoubleClick()
{
    FireControlEvent(*this, UIMsg::sTLBDClk, m_xOnLBtnDblClick, [this] { return OnLButtonDoubleClick(); });
}

void CTreeCtrl::FireOnRButtonDown()
{
    FireControlEvent(*this, UIMsg::sTRBDwn, m_xOnRBtnDown, [this] { return OnRButtonDown(); });
}

// Puts a key to the script. Without a script object or a running script system the answer is
// kiScriptNoMethod, the same as for a missing method, so the callers need only one fallback.
int32_t CTreeCtrl::CallKeyQuery(const char* p_pkMethod, int32_t p_iKey, uint8_t p_iMods)
{
    CWindowScriptObject* pxScript = GetScriptObject();
    if (pxScript == nullptr || !CWindowMgr::Get().ScriptSystemRunning()) {
        return kiScriptNoMethod;
    }
    SScriptArgs xArgs;
    xArgs.m_iValue = p_iKey;
    xArgs.m_iValue2 = p_iMods;
    xArgs.m_bHasValue2 = true;
    const int32_t iAnswer = pxScript->CallMethod(p_pkMethod, xArgs);
    if (iAnswer == kiScriptFailed) {
        CWindowMgr::Get().ShowScriptError();
    }
    return iAnswer;
}

// The virtual decides only if the script has no method. Otherwise just kiScriptTrue counts as
// handled, so a failed script call means false.
bool CTreeCtrl::FireOnCharacterKey(int32_t p_iKey, uint8_t p_iMods)
{
    const int32_t iAnswer = CallKeyQuery("OnCharacterKey", p_iKey, p_iMods);
    return iAnswer == kiScriptNoMethod ? OnCharacterKey(p_iKey, p_iMods) : iAnswer == kiScriptTrue;
}

bool CTreeCtrl::FireOnControlKey(int32_t p_iKey, uint8_t p_iMods)
{
    const int32_t iAnswer = CallKeyQuery("OnControlKey", p_iKey, p_iMods);
    return iAnswer == kiScriptNoMethod ? OnControlKey(p_iKey, p_iMods) : iAnswer == kiScriptTrue;
}

// Acts only on messages sent by the inner tree and turns them into this control's own events.
// Other senders and other message types go to the base class.
bool CTreeCtrl::DispatchMessage(const CEvtPointer& p_krMsg)
{
    CBasicTreeCtrl* pxTree = GetBasicTree();
    if (!p_krMsg || pxTree == nullptr || WefaSender(p_krMsg) != pxTree->GetHandle()) {
        return CWindow::DispatchMessage(p_krMsg);
    }
    const CEvtClass xId = p_krMsg->GetClass();
    if (xId == UIMsg::sTreeSel) {
        FireOnSelect();
        // Scrolls after the event, because the handler may change the selection; the current item
        // is looked up afresh there.
        ScrollSelectionIntoView();
    } else if (xId == UIMsg::sTreeExp) {
        FireOnExpand();
    } else if (xId == UIMsg::sTLBDClk) {
        FireOnLButtonDoubleClick();
    } else if (xId == UIMsg::sTRBDwn) {
        FireOnRButtonDown();
    } else if (xId == UIMsg::sTChgNd) {
        if (pxTree->HasPendingMove()) {
            // Both ends are read before the pending move is cleared, and kept as ids, which
            // MoveNode can check again after a script has run.
            const int32_t iSource = IdOf(pxTree->GetDraggedItem());
            const int32_t iTarget = IdOf(pxTree->GetDropItem());
            pxTree->ClearPendingMove();
            MoveNode(iSource, iTarget);
        }
    } else {
        return CWindow::DispatchMessage(p_krMsg);
    }
    return true;
}

void CTreeCtrl::ScrollSelectionIntoView()
{
    const CBasicTreeCtrl* pkTree = GetBasicTree();
    CScrollWindow* pxScroll = GetScrollWindow();
    if (pkTree == nullptr || pxScroll == nullptr || pkTree->GetCurrentItem() == nullptr) {
        return;
    }
    const YRct xRow = pkTree->GetCurrentItemRect();
    const int32_t iPos = pxScroll->GetVScrollPos();
    const int32_t iVisible = pxScroll->GetVisibleVSize();
    // Scrolls by the least amount needed. With position 100 and 200 visible, a row from 310 to 326
    // ends beyond 300 and moves the position to 126, while a row starting at 80 moves it to 80.
    // The sum is taken in 64 bits so it cannot overflow.
    if (xRow.top < iPos) {
        pxScroll->SetVScrollPos(xRow.top);
    } else if (static_cast<int64_t>(xRow.bottom) > static_cast<int64_t>(iPos) + iVisible) {
        pxScroll->SetVScrollPos(xRow.bottom - iVisible);
    }
}

void CTreeCtrl::EnsureVisible(int32_t p_iItem)
{
    CTreeNode* pxNode = NodeOf(p_iItem, false);
    CScrollWindow* pxScroll = GetScrollWindow();
    if (pxNode == nullptr || pxScroll == nullptr) {
        return;
    }
    CBasicTreeCtrl* pxTree = GetBasicTree();
    // The order matters: opening the path changes the layout, the layout sets m_iY and the tree's
    // size, and the scroll window has to take in that size before its position is read.
    pxTree->ExpandPath(pxNode);
    pxTree->RecalcLayout();
    pxScroll->OnResize();
    const int32_t iPos = pxScroll->GetVScrollPos();
    const int32_t iVisible = pxScroll->GetVisibleVSize();
    const int32_t iBottom = pxNode->m_iY + pxNode->m_iRowHeight;
    if (pxNode->m_iY < iPos) {
        pxScroll->SetVScrollPos(pxNode->m_iY);
    } else if (static_cast<int64_t>(iBottom) > static_cast<int64_t>(iPos) + iVisible) {
        pxScroll->SetVScrollPos(iBottom - iVisible);
    }
}

// Without a bound handler the move is allowed. Only an explicit false forbids it; a missing method
// or a failed call lets it go ahead, unlike the key queries, where failure counts as no.
bool CTreeCtrl::AskMoveNode(int32_t p_iSource, int32_t p_iTarget)
{
    if (!m_xOnMoveNode.IsBound()) {
        return true;
    }
    SScriptArgs xArgs;
    xArgs.m_iValue = p_iSource;
    xArgs.m_iValue2 = p_iTarget;
    xArgs.m_bHasValue2 = true;
    const int32_t iAnswer = m_xOnMoveNode.Call(xArgs);
    if (iAnswer == kiScriptFailed) {
        CWindowMgr::Get().ShowScriptError();
    }
    return iAnswer != kiScriptFalse;
}

// Copies a node and its descendants below the target, parent before children. The copies get new
// ids, and expansion and selection are not carried over. The target must lie outside the source's
// subtree, or the copy would add to the very lists it is reading.
bool CTreeCtrl::CopyBelow(const CTreeNode& p_krSource, CTreeNode* p_pxTarget)
{
    CBasicTreeCtrl* pxTree = GetBasicTree();
    CTreeNode* pxCopy = pxTree->AddItem(p_pxTarget, p_krSource.m_sText, p_krSource.m_xBitmap);
    if (pxCopy == nullptr) {
        return false;
    }
    pxCopy->m_bDisabled = p_krSource.m_bDisabled;
    const auto* pkEntry = static_cast<const STreeItemEntry*>(p_krSource.m_pItemData);
    // The copy refers to the same data object as the source, or to none if that object has died.
    if (Register(pxCopy, pkEntry != nullptr ? pkEntry->GetData() : nullptr) == 0) {
        pxTree->DeleteItem(pxCopy, true);
        return false;
    }
    for (const CTreeNode* pxChild : p_krSource.m_apxChildren) {
        if (!CopyBelow(*pxChild, pxCopy)) {
            return false;
        }
    }
    return true;
}

// Moves by copying the subtree and then deleting the original, so the moved items have new ids and
// the old ones stop working. Id 0 is refused at both ends, so nothing can be dropped onto the root
// by this way.
void CTreeCtrl::MoveNode(int32_t p_iSource, int32_t p_iTarget)
{
    if (!m_bAllowDragging || NodeOf(p_iSource, false) == nullptr || NodeOf(p_iTarget, false) == nullptr) {
        return;
    }
    if (!AskMoveNode(p_iSource, p_iTarget)) {
        return;
    }
    // The handler may have changed the tree: both ends are checked again.
    CTreeNode* pxSource = NodeOf(p_iSource, false);
    CTreeNode* pxTarget = NodeOf(p_iTarget, false);
    // A target inside the source would be deleted together with it.
    if (pxSource == nullptr || pxTarget == nullptr || pxTarget->IsInSubtreeOf(pxSource)) {
        YLogHook::Log(kpkControlsLogChannel, kiLogWarn, "CTreeCtrl: node move %d onto %d refused", p_iSource,
                      p_iTarget);
        return;
    }
    // Checked before copying, so that a subtree that is too tall is refused whole. A target at
    // depth 3 and a subtree of 2 levels need 5.
    if (pxTarget->Depth() + TreeCtrlSubtreeHeight(pxSource) > CTreeNode::kiMaxDepth) {
        YLogHook::Log(kpkControlsLogChannel, kiLogWarn, "CTreeCtrl: node move %d would nest too deep", p_iSource);
        return;
    }
    CopyBelow(*pxSource, pxTarget);
    // Must follow the copy, which reads the source's nodes and entries. It also ends any running
    // walk.
    DeleteItem(p_iSource, true);
    if (m_xOnPostMoveNode.IsBound()) {
        CallControlCallback(m_xOnPostMoveNode);
    }
}

bool CTreeCtrl::OnResize()
{
    CScrollWindow* pxScroll = GetScrollWindow();
    if (pxScroll != nullptr) {
        const YRct xFrame = GetFrameSize();
        pxScroll->SetPos(0, 0);
        // The scroll window gets what the frame leaves: a width of 100 with insets of 2 on each
        // side gives 96.
        pxScroll->SetSize(GetWidth() - xFrame.left - xFrame.right, GetHeight() - xFrame.top - xFrame.bottom);
        pxScroll->OnResize();
    }
    return true;
}

bool CTreeCtrl::UpdateVisualization()
{
    CDevAbstraction* pxDevice = GetDevice();
    const CVisualization* pxSkin =
        pxDevice != nullptr ? CVisualizationMgr::Get().GetVisualization(pxDevice, GetVisualizationId()) : nullptr;
    CScrollWindow* pxScroll = GetScrollWindow();
    if (pxSkin != nullptr) {
        const YRct xInsets = pxSkin->GetFrameInsets(FT_TextBox);
        SetFrameSize(xInsets.left, xInsets.top, xInsets.right, xInsets.bottom);
        int32_t iCell = 0;
        int32_t iAscent = 0;
        int32_t iDescent = 0;
        pxSkin->GetFontMetrics(0, iCell, iAscent, iDescent);
        // One scroll step is one font cell high. A cell height of 0 is not passed on, and the
        // previous speed stays.
        if (pxScroll != nullptr && iCell > 0) {
            pxScroll->SetScrollSpeed(iCell);
        }
    }
    // Needed after the insets are set, because the scroll window's size depends on them; it runs
    // without a skin too.
    OnResize();
    return CWindow::UpdateVisualization();
}

// Draws the frame only, and nothing at all without the frame flag; the rows belong to the inner
// tree window.
void CTreeCtrl::Paint(CPaintContext& p_rxContext)
{
    if (!HasFlag(WF_Frame)) {
        return;
    }
    const CVisualization* pxSkin =
        CVisualizationMgr::Get().GetVisualization(p_rxContext.GetDevice(), GetVisualizationId());
    if (pxSkin == nullptr) {
        return;
    }
    const CWindow* pxParent = GetParentWindow();
    // A disabled direct parent also gives the disabled frame; windows further up are not asked.
    const bool bDisabled = !IsEnabled() || (pxParent != nullptr && !pxParent->IsEnabled());
    pxSkin->DrawFrame(p_rxContext, GetRect(), FT_TextBox, bDisabled ? 1 : 0);
}

}  // namespace Weve
