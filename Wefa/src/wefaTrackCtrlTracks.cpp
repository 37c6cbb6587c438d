// The track control's tracks: a tree node, a head window in the tree and
// a bar in the bar view whose row follows the head.
#include "wefa/wefaTrackBar.h"
#include "wefa/wefaTrackCtrl.h"
#include "wefa/wefaTrackTree.h"
#include "wefa/wefaWindowMgr.h"
#include "wefaControlAttrib.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>
#include <memory>

namespace Weve {

// Nothing is attached until all checks have passed and the node exists, so a null result means
// that neither the head nor the bar was handed over and both are still the caller's. The entry
// keeps window handles rather than pointers, which lets SyncBars and RemoveTrackEntry look the
// windows up afresh and cope with one that is gone.
STrackNode* CTrackCtrl::AddTrack(STrackNode* p_pxParent, CWindow* p_pxHead, CTrackBar* p_pxBar, bool p_bExpanded)
{
    CTrackTree* pxTree = GetTree();
    CTrackCtrlView* pxView = GetView();
    if (pxTree == nullptr || pxView == nullptr || p_pxHead == nullptr || p_pxBar == nullptr ||
        !InTree(p_pxParent, "AddTrack")) {
        return nullptr;
    }
    // The node comes first because AddNode can still refuse a parent that sits at the depth limit.
    // Attaching the bar or head before this would leave them in the views without a track.
    STrackNode* pxNode = pxTree->AddNode(p_pxParent, p_pxHead->GetHandle(), p_bExpanded);
    if (pxNode == nullptr) {
        return nullptr;
    }
    pxView->AddBar(p_pxBar);
    pxTree->AddChild(p_pxHead);
    pxTree->Layout();
    auto pxEntry = std::make_unique<STrackEntry>();
    pxEntry->m_pxNode = pxNode;
    pxEntry->m_iHead = p_pxHead->GetHandle();
    pxEntry->m_iBar = p_pxBar->GetHandle();
    m_axTracks.push_back(std::move(pxEntry));
    InvalidateContent();
    return pxNode;
}

STrackNode* CTrackCtrl::AddTrack(STrackNode* p_pxParent, CWindow* p_pxHead, bool p_bExpanded)
{
    auto* pxBar = new CTrackBar(this);
    STrackNode* pxNode = AddTrack(p_pxParent, p_pxHead, pxBar, p_bExpanded);
    // The other overload returns null only before it reaches AddBar, so at this point the new bar
    // belongs to nobody else and has to be freed here.
    if (pxNode == nullptr) {
        delete pxBar;
    }
    return pxNode;
}

STrackEntry* CTrackCtrl::GetTrack(int32_t p_iIndex) const
{
    // The entry stays owned by m_axTracks, so the pointer is good until that track is removed or
    // the control is reset.
    return p_iIndex >= 0 && p_iIndex < NumTracks() ? m_axTracks[p_iIndex].get() : nullptr;
}

// A node a script made itself, or one of another control's tree, would be
// freed twice or leave tracks pointing at a freed node: such nodes are
// refused. Null stands for the root.
bool CTrackCtrl::InTree(const STrackNode* p_pkNode, const char* p_pkMethod) const
{
    const CTrackTree* pkTree = GetTree();
    // Holds follows the parent pointers, so a non-null node must still be alive. Without a tree
    // any non-null node is refused.
    if (p_pkNode == nullptr || (pkTree != nullptr && pkTree->Holds(p_pkNode))) {
        return true;
    }
    YLogHook::LogAt(kpkControlsLogChannel, kiLogError, {__FILE__, __LINE__},
                    "track control %s: the node is not one of its tracks", p_pkMethod);
    return false;
}

void CTrackCtrl::RemoveTrackEntry(const STrackNode* p_pxNode)
{
    const auto it =
        std::find_if(m_axTracks.begin(), m_axTracks.end(),
                     [p_pxNode](const std::unique_ptr<STrackEntry>& krEntry) { return krEntry->m_pxNode == p_pxNode; });
    if (it == m_axTracks.end()) {
        return;
    }
    // Both handles are copied out first, since erasing the entry frees it. The entry is gone
    // before the windows are touched, so a SyncBars run in between would not meet a half-removed
    // track.
    const CWindowHandle iBar = (*it)->m_iBar;
    const CWindowHandle iHead = (*it)->m_iHead;
    m_axTracks.erase(it);
    CWindowMgr& rxMgr = CWindowMgr::Get();
    if (CTrackCtrlView* pxView = GetView(); pxView != nullptr) {
        pxView->RemoveBar(rxMgr.GetWindow(iBar));
    }
    if (CWindow* pxHead = rxMgr.GetWindow(iHead); pxHead != nullptr) {
        pxHead->Destroy();
    }
}

void CTrackCtrl::DeleteTrackTree(STrackNode* p_pxNode)
{
    // Children first, first child first; depth is bounded by the tree.
    while (!p_pxNode->m_apxChildren.empty()) {
        STrackNode* pxChild = p_pxNode->m_apxChildren.front();
        DeleteTrackTree(pxChild);
    }
    RemoveTrackEntry(p_pxNode);
    if (CTrackTree* pxTree = GetTree(); pxTree != nullptr) {
        pxTree->DeleteNode(p_pxNode);
    }
}

void CTrackCtrl::DeleteTrack(STrackNode* p_pxNode)
{
    CTrackTree* pxTree = GetTree();
    // InTree accepts null as the root, so null has to be ruled out separately here. The root
    // itself can't be deleted, only replaced through Reset.
    if (pxTree == nullptr || p_pxNode == nullptr || p_pxNode == pxTree->GetRoot() || !InTree(p_pxNode, "DeleteTrack")) {
        return;
    }
    // Read before the deletion, which frees the node and its link to the parent.
    STrackNode* pxParent = p_pxNode->m_pxParent;
    DeleteTrackTree(p_pxNode);
    if (pxParent != nullptr) {
        // The state doesn't change; the call is made for its side effects, the layout and the
        // message to the tree's parent window. If the parent has no children left SetExpanded
        // returns at once, which is why Layout is called again below.
        pxTree->SetExpanded(pxParent, pxParent->m_bExpanded);
    }
    pxTree->Layout();
    // Bars copy their rows from the heads, so this must follow Layout.
    SyncBars();
    if (CTrackCtrlView* pxView = GetView(); pxView != nullptr) {
        pxView->ScrollToH(0);
        pxView->ScrollToV(0);
    }
}

void CTrackCtrl::SetTrackVisible(STrackNode* p_pxNode, bool p_bVisible)
{
    CTrackTree* pxTree = GetTree();
    if (pxTree == nullptr || p_pxNode == nullptr || !InTree(p_pxNode, "SetTrackVisible")) {
        return;
    }
    // Only the node's own flag is stored. Layout reads it and hides the heads of the whole
    // subtree, while the flags of the nodes below stay as they were.
    p_pxNode->m_bVisible = p_bVisible;
    pxTree->Layout();
    InvalidateContent();
}

void CTrackCtrl::Reset()
{
    if (CTrackTree* pxTree = GetTree(); pxTree != nullptr) {
        // This frees the nodes, so until m_axTracks is cleared below the entries point at freed
        // ones. Nothing between the two steps may follow m_pxNode.
        pxTree->ResetRoot();
        pxTree->DeleteAllChildren();
    }
    if (CTrackCtrlView* pxView = GetView(); pxView != nullptr) {
        pxView->RemoveAllBars();
    }
    m_aiElements.clear();
    m_axTracks.clear();
}

void CTrackCtrl::OnUpdateContent()
{
    SyncBars();
}

void CTrackCtrl::SyncBars()
{
    CWindowMgr& rxMgr = CWindowMgr::Get();
    for (const std::unique_ptr<STrackEntry>& krEntry : m_axTracks) {
        CWindow* pxHead = rxMgr.GetWindow(krEntry->m_iHead);
        CWindow* pxBar = rxMgr.GetWindow(krEntry->m_iBar);
        if (pxHead == nullptr || pxBar == nullptr) {
            continue;
        }
        const CWindow* pxHeadParent = pxHead->GetParentWindow();
        // A head counts as shown only if its parent window is shown too.
        pxBar->SetVisible(pxHead->HasFlag(WF_Visible) && pxHeadParent != nullptr && pxHeadParent->HasFlag(WF_Visible));
        // The stored position is the one Layout set, and the bar keeps its own width. A head at y
        // 40 with height 20 puts its bar at (0, 40), also 20 high.
        pxBar->SetPos(0, pxHead->GetStoredPos().y);
        pxBar->SetSize(pxBar->GetWidth(), pxHead->GetHeight());
    }
    if (CTrackCtrlView* pxView = GetView(); pxView != nullptr) {
        pxView->LayoutBars();
    }
}

}  // namespace Weve
