// The track control's tracks: a tree node, a head window in the tree and
// a bar in the bar view whose row follows the head.
#include "wefa/wefaTrackBar.h"
#include "wefa/wefaTrackCtrl.h"
#include "wefa/wefaTrackTree.h"
#include "wefa/wefaWindowMgr.h"

#include <algorithm>

namespace Weve {

STrackNode* CTrackCtrl::AddTrack(STrackNode* p_pxParent, CWindow* p_pxHead, CTrackBar* p_pxBar, bool p_bExpanded)
{
    CTrackTree* pxTree = GetTree();
    CTrackCtrlView* pxView = GetView();
    if (pxTree == nullptr || pxView == nullptr || p_pxHead == nullptr || p_pxBar == nullptr) {
        return nullptr;
    }
    STrackNode* pxNode = pxTree->AddNode(p_pxParent, p_pxHead->GetHandle(), p_bExpanded);
    if (pxNode == nullptr) {
        return nullptr;
    }
    pxView->AddBar(p_pxBar);
    pxTree->AddChild(p_pxHead);
    pxTree->Layout();
    m_axTracks.push_back({pxNode, p_pxHead->GetHandle(), p_pxBar->GetHandle()});
    InvalidateContent();
    return pxNode;
}

STrackNode* CTrackCtrl::AddTrack(STrackNode* p_pxParent, CWindow* p_pxHead, bool p_bExpanded)
{
    auto* pxBar = new CTrackBar(this);
    STrackNode* pxNode = AddTrack(p_pxParent, p_pxHead, pxBar, p_bExpanded);
    if (pxNode == nullptr) {
        delete pxBar;
    }
    return pxNode;
}

const STrackEntry* CTrackCtrl::GetTrack(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < NumTracks() ? &m_axTracks[p_iIndex] : nullptr;
}

void CTrackCtrl::RemoveTrackEntry(const STrackNode* p_pxNode)
{
    const auto it = std::find_if(m_axTracks.begin(), m_axTracks.end(),
                                 [p_pxNode](const STrackEntry& krEntry) { return krEntry.m_pxNode == p_pxNode; });
    if (it == m_axTracks.end()) {
        return;
    }
    const STrackEntry xEntry = *it;
    m_axTracks.erase(it);
    CWindowMgr& rxMgr = CWindowMgr::Get();
    if (CTrackCtrlView* pxView = GetView(); pxView != nullptr) {
        pxView->RemoveBar(rxMgr.GetWindow(xEntry.m_iBar));
    }
    if (CWindow* pxHead = rxMgr.GetWindow(xEntry.m_iHead); pxHead != nullptr) {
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
    if (pxTree == nullptr || p_pxNode == nullptr || p_pxNode == pxTree->GetRoot()) {
        return;
    }
    STrackNode* pxParent = p_pxNode->m_pxParent;
    DeleteTrackTree(p_pxNode);
    if (pxParent != nullptr) {
        pxTree->SetExpanded(pxParent, pxParent->m_bExpanded);
    }
    pxTree->Layout();
    SyncBars();
    if (CTrackCtrlView* pxView = GetView(); pxView != nullptr) {
        pxView->ScrollToH(0);
        pxView->ScrollToV(0);
    }
}

void CTrackCtrl::SetTrackVisible(STrackNode* p_pxNode, bool p_bVisible)
{
    CTrackTree* pxTree = GetTree();
    if (pxTree == nullptr || p_pxNode == nullptr) {
        return;
    }
    p_pxNode->m_bVisible = p_bVisible;
    pxTree->Layout();
    InvalidateContent();
}

void CTrackCtrl::Reset()
{
    if (CTrackTree* pxTree = GetTree(); pxTree != nullptr) {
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
    for (const STrackEntry& krEntry : m_axTracks) {
        CWindow* pxHead = rxMgr.GetWindow(krEntry.m_iHead);
        CWindow* pxBar = rxMgr.GetWindow(krEntry.m_iBar);
        if (pxHead == nullptr || pxBar == nullptr) {
            continue;
        }
        const CWindow* pxHeadParent = pxHead->GetParentWindow();
        pxBar->SetVisible(pxHead->HasFlag(WF_Visible) && pxHeadParent != nullptr && pxHeadParent->HasFlag(WF_Visible));
        pxBar->SetPos(0, pxHead->GetStoredPos().y);
        pxBar->SetSize(pxBar->GetWidth(), pxHead->GetHeight());
    }
    if (CTrackCtrlView* pxView = GetView(); pxView != nullptr) {
        pxView->LayoutBars();
    }
}

}  // namespace Weve
