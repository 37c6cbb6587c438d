/*
 * Wraps an inner tree window in a scroll window and presents its nodes to callers as integer ids.
 * Register issues an id and ties an entry to the node through m_pItemData; NodeOf turns an id back
 * into a node and IdOf does the reverse. The two child windows are kept as handles and looked up
 * again on use, so lookups can fail and are checked. Ids must be released, and running walks
 * ended, before the nodes behind them are deleted.
 */
#include "wefa/wefaTreeCtrl.h"

#include "wefa/wefaItemData.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaVisualization.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"
#include "wefaControlAttrib.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

namespace Weve {

// Takes the data's life record along with the raw pointer, so that GetData can later tell whether
// the object still exists. Null data clears both.
void STreeItemEntry::SetData(CItemData* p_pxData)
{
    m_pxData = p_pxData;
    m_xDataLife = p_pxData != nullptr ? p_pxData->GetScriptLife() : nullptr;
}

// Consults the life record first and never dereferences m_pxData, which may point to an object
// that is already gone. Unset or dead data reads as null.
CItemData* STreeItemEntry::GetData() const
{
    return m_xDataLife != nullptr && m_xDataLife->m_bAlive ? m_pxData : nullptr;
}

CTreeCtrl::CTreeCtrl()
{
    Build();
}

CTreeCtrl::CTreeCtrl(const YPnt& p_krPos)
{
    Build();
    SetPos(p_krPos);
}

CTreeCtrl::~CTreeCtrl() = default;

// Nests the windows: the scroll window is this control's child and the tree is the scroll window's
// content. The tree receives this control as its constructor argument, and DispatchMessage later
// recognises its messages by its handle.
void CTreeCtrl::Build()
{
    auto* pxTree = new CBasicTreeCtrl(this);
    auto* pxScroll = new CScrollWindow(pxTree, YPnt(0, 0), ST_AUTO, ST_AUTO);
    m_iTree = pxTree->GetHandle();
    m_iScroll = pxScroll->GetHandle();
    CWindow::AddChild(pxScroll);
    SetFrame(true);
}

// The cast gives null when the handle leads to no window or to one of another type, so a caller
// checks the result unless NodeOf has already succeeded.
CBasicTreeCtrl* CTreeCtrl::GetBasicTree() const
{
    return dynamic_cast<CBasicTreeCtrl*>(CWindowMgr::Get().GetWindow(m_iTree));
}

CScrollWindow* CTreeCtrl::GetScrollWindow() const
{
    return dynamic_cast<CScrollWindow*>(CWindowMgr::Get().GetWindow(m_iScroll));
}

void CTreeCtrl::AttachScriptObject(CWindowScriptObject* p_pxObject)
{
    CWindow::AttachScriptObject(p_pxObject);
    m_xOnSelect.Bind(p_pxObject, "OnSelect");
    m_xOnExpand.Bind(p_pxObject, "OnExpand");
    m_xOnLBtnDblClick.Bind(p_pxObject, "OnLButtonDoubleClick");
    m_xOnRBtnDown.Bind(p_pxObject, "OnRButtonDown");
}

bool CTreeCtrl::SetAttrib(const YStr& p_krKey, const YStr& p_krValue)
{
    CBasicTreeCtrl* pxTree = GetBasicTree();
    return pxTree != nullptr && pxTree->SetAttrib(p_krKey, p_krValue);
}

bool CTreeCtrl::GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const
{
    const CBasicTreeCtrl* pxTree = GetBasicTree();
    return pxTree != nullptr && pxTree->GetAttrib(p_krKey, po_rsValue);
}

// Id 0 stands for the root, but only where the caller asks for it. Calls that change or select an
// item pass false, so 0 cannot delete, rename or select the root. A non-null result also proves
// that the inner tree exists, which is why callers then use GetBasicTree() without a check.
CTreeNode* CTreeCtrl::NodeOf(int32_t p_iItem, bool p_bRootForZero) const
{
    CBasicTreeCtrl* pxTree = GetBasicTree();
    if (pxTree == nullptr) {
        return nullptr;
    }
    if (p_iItem == 0) {
        return p_bRootForZero ? pxTree->GetRoot() : nullptr;
    }
    const uint32_t iId = static_cast<uint32_t>(p_iItem);
    // An id that is not currently issued stops here, before its slot is used as an index.
    if (!m_xIds.IsValid(iId)) {
        return nullptr;
    }
    const size_t iSlot = static_cast<size_t>(YIssuedHandles::SlotOf(iId));
    return iSlot < m_apxEntries.size() && m_apxEntries[iSlot] ? m_apxEntries[iSlot]->m_pxNode : nullptr;
}

// Reads the id from the entry hung on the node. A null node and a node without an entry both give
// 0; Register is called just for newly added nodes, so the root has no entry and also reads as 0.
int32_t CTreeCtrl::IdOf(const CTreeNode* p_pkNode) const
{
    const auto* pkEntry = p_pkNode != nullptr ? static_cast<const STreeItemEntry*>(p_pkNode->m_pItemData) : nullptr;
    return pkEntry != nullptr ? pkEntry->m_iId : 0;
}

// Links entry and node in both directions: NodeOf follows the entry to the node, IdOf the node to
// its entry. On 0 nothing has been linked, and the caller has to remove the node, since no id
// would ever reach it.
int32_t CTreeCtrl::Register(CTreeNode* p_pxNode, CItemData* p_pxData)
{
    const uint32_t iId = m_xIds.Add(0);
    if (iId == YHandleTable<int32_t>::kiNoHandle) {
        YLogHook::Log(kpkControlsLogChannel, kiLogError, "CTreeCtrl: no item id left");
        return 0;
    }
    const size_t iSlot = static_cast<size_t>(YIssuedHandles::SlotOf(iId));
    if (m_apxEntries.size() <= iSlot) {
        // The slot is used directly as the index. With 3 entries and slot 5 the vector grows to 6,
        // and places 3 and 4 stay empty, which NodeOf allows for.
        m_apxEntries.resize(iSlot + 1);
    }
    // Each entry is allocated on its own, so its address stays the same when the vector grows; the
    // node keeps that address in m_pItemData.
    m_apxEntries[iSlot] = std::make_unique<STreeItemEntry>();
    STreeItemEntry& rxEntry = *m_apxEntries[iSlot];
    rxEntry.m_iId = static_cast<int32_t>(iId);
    rxEntry.SetData(p_pxData);
    rxEntry.m_pxNode = p_pxNode;
    p_pxNode->m_pItemData = &rxEntry;
    return rxEntry.m_iId;
}

// Gives back the id and entry of the node and, on request, of its descendants. The nodes
// themselves stay in place, so this has to run while they still exist.
void CTreeCtrl::Release(CTreeNode* p_pxNode, bool p_bSubtree)
{
    auto fnRelease = [this](CTreeNode* p_pxOne) {
        const int32_t iId = IdOf(p_pxOne);
        // The id is read before this and the entry freed after it, so the node is never left
        // pointing at a freed entry.
        p_pxOne->m_pItemData = nullptr;
        const uint32_t iHandle = static_cast<uint32_t>(iId);
        // Id 0 means the node had no entry, so there is no slot to empty.
        if (iId != 0 && m_xIds.Release(iHandle)) {
            m_apxEntries[static_cast<size_t>(YIssuedHandles::SlotOf(iHandle))].reset();
        }
    };
    fnRelease(p_pxNode);
    if (p_bSubtree) {
        CTreeNodeIterator xWalk(p_pxNode);
        for (CTreeNode* pxNode = xWalk.Next(false); pxNode != nullptr; pxNode = xWalk.Next(false)) {
            fnRelease(pxNode);
        }
    }
}

// Creates the node in the inner tree first and then gives it an id. Parent 0 adds at the top
// level. The result is 0 if the parent is unknown, the tree refuses the node or the ids run out.
int32_t CTreeCtrl::AddItem(int32_t p_iParent, const YStr& p_krText, CItemData* p_pxData, const CBitmapPtr& p_krBitmap)
{
    CTreeNode* pxParent = NodeOf(p_iParent, true);
    if (pxParent == nullptr) {
        return 0;
    }
    CBasicTreeCtrl* pxTree = GetBasicTree();
    CTreeNode* pxNode = pxTree->AddItem(pxParent, p_krText, p_krBitmap);
    if (pxNode == nullptr) {
        return 0;
    }
    const int32_t iId = Register(pxNode, p_pxData);
    if (iId == 0) {
        // Without an id the node would be visible but out of the callers' reach, so it is taken
        // out again.
        pxTree->DeleteItem(pxNode, true);
    }
    return iId;
}

// When the children are not to be deleted, only the node's own id is released and theirs stay
// issued.
void CTreeCtrl::DeleteItem(int32_t p_iItem, bool p_bDeleteChildren)
{
    CTreeNode* pxNode = NodeOf(p_iItem, false);
    if (pxNode == nullptr) {
        return;
    }
    // The walks may be standing on a node that is about to go.
    EndWalks();
    Release(pxNode, p_bDeleteChildren);
    GetBasicTree()->DeleteItem(pxNode, p_bDeleteChildren);
}

// Releases every item's id before the inner tree drops the nodes. Ids handed out earlier are no
// longer accepted afterwards.
void CTreeCtrl::Clear()
{
    CBasicTreeCtrl* pxTree = GetBasicTree();
    if (pxTree == nullptr) {
        return;
    }
    CTreeNodeIterator xWalk(pxTree->GetRoot());
    for (CTreeNode* pxNode = xWalk.Next(false); pxNode != nullptr; pxNode = xWalk.Next(false)) {
        // The walk itself reaches the descendants, so each node is released alone. Release changes
        // only m_pItemData, which leaves the walk's path intact.
        Release(pxNode, false);
    }
    EndWalks();
    pxTree->Clear();
}

YStr CTreeCtrl::GetItemText(int32_t p_iItem) const
{
    const CTreeNode* pkNode = NodeOf(p_iItem, true);
    return pkNode != nullptr ? pkNode->m_sText : YStr();
}

CBitmapPtr CTreeCtrl::GetItemBitmap(int32_t p_iItem) const
{
    const CTreeNode* pkNode = NodeOf(p_iItem, true);
    return pkNode != nullptr ? pkNode->m_xBitmap : CBitmapPtr();
}

int32_t CTreeCtrl::ItemNumChildren(int32_t p_iItem) const
{
    const CTreeNode* pkNode = NodeOf(p_iItem, true);
    return pkNode != nullptr ? pkNode->NumChildren() : 0;
}

int32_t CTreeCtrl::GetChildItem(int32_t p_iItem, int32_t p_iChild) const
{
    const CTreeNode* pkNode = NodeOf(p_iItem, true);
    return pkNode != nullptr ? IdOf(pkNode->GetChild(p_iChild)) : 0;
}

// A top-level item answers 0 because the root has no entry. That 0 can be passed straight to
// GetChildItem or AddItem, where it means the root again.
int32_t CTreeCtrl::GetParentItem(int32_t p_iItem) const
{
    const CTreeNode* pkNode = NodeOf(p_iItem, false);
    return pkNode != nullptr ? IdOf(pkNode->m_pxParent) : 0;
}

bool CTreeCtrl::IsItemExpanded(int32_t p_iItem) const
{
    const CTreeNode* pkNode = NodeOf(p_iItem, true);
    return pkNode != nullptr && pkNode->m_bExpanded;
}

CItemData* CTreeCtrl::GetItemData(int32_t p_iItem) const
{
    const CTreeNode* pkNode = NodeOf(p_iItem, false);
    // The entry needs no null check: NodeOf found the node through that same entry, and Register
    // and Release set and clear the two together.
    return pkNode != nullptr ? static_cast<const STreeItemEntry*>(pkNode->m_pItemData)->GetData() : nullptr;
}

int32_t CTreeCtrl::SubTreeSize(int32_t p_iItem) const
{
    const CTreeNode* pkNode = NodeOf(p_iItem, true);
    return pkNode != nullptr ? pkNode->SubtreeSize() : 0;
}

int32_t CTreeCtrl::SubTreeNumLeaves(int32_t p_iItem) const
{
    const CTreeNode* pkNode = NodeOf(p_iItem, true);
    return pkNode != nullptr ? pkNode->LeafCount() : 0;
}

void CTreeCtrl::SetItemText(int32_t p_iItem, const YStr& p_krText)
{
    if (CTreeNode* pxNode = NodeOf(p_iItem, false); pxNode != nullptr) {
        GetBasicTree()->SetItemText(pxNode, p_krText);
    }
}

void CTreeCtrl::SetItemBitmap(int32_t p_iItem, const CBitmapPtr& p_krBitmap)
{
    if (CTreeNode* pxNode = NodeOf(p_iItem, false); pxNode != nullptr) {
        GetBasicTree()->SetItemBitmap(pxNode, p_krBitmap);
    }
}

void CTreeCtrl::SetItemData(int32_t p_iItem, CItemData* p_pxData)
{
    if (CTreeNode* pxNode = NodeOf(p_iItem, false); pxNode != nullptr) {
        static_cast<STreeItemEntry*>(pxNode->m_pItemData)->SetData(p_pxData);
    }
}

void CTreeCtrl::SetItemDisabled(int32_t p_iItem, bool p_bDisable, bool p_bRecursive)
{
    if (CTreeNode* pxNode = NodeOf(p_iItem, false); pxNode != nullptr) {
        GetBasicTree()->SetItemDisabled(pxNode, p_bDisable, p_bRecursive);
    }
}

int32_t CTreeCtrl::FindItem(int32_t p_iParent, const YStr& p_krText) const
{
    CTreeNode* pxParent = NodeOf(p_iParent, true);
    return pxParent != nullptr ? IdOf(GetBasicTree()->FindItem(pxParent, p_krText)) : 0;
}

int32_t CTreeCtrl::GetSelectedItem() const
{
    const CBasicTreeCtrl* pkTree = GetBasicTree();
    return pkTree != nullptr ? IdOf(pkTree->GetCurrentItem()) : 0;
}

YStr CTreeCtrl::GetSelectedItemAsString() const
{
    const CBasicTreeCtrl* pkTree = GetBasicTree();
    const CTreeNode* pkNode = pkTree != nullptr ? pkTree->GetCurrentItem() : nullptr;
    return pkNode != nullptr ? pkNode->m_sText : YStr();
}

void CTreeCtrl::Select(int32_t p_iItem)
{
    if (CTreeNode* pxNode = NodeOf(p_iItem, false); pxNode != nullptr) {
        GetBasicTree()->Select(pxNode);
    }
}

// Returns the number of selected items afterwards. An unknown id changes nothing and reports the
// present count, so the result alone does not show a failure.
int32_t CTreeCtrl::Select(int32_t p_iItem, bool p_bUnselectRest)
{
    CTreeNode* pxNode = NodeOf(p_iItem, false);
    return pxNode != nullptr ? GetBasicTree()->Select(pxNode, p_bUnselectRest) : GetNumberOfSelectedItems();
}

int32_t CTreeCtrl::UnSelect(int32_t p_iItem)
{
    CTreeNode* pxNode = NodeOf(p_iItem, false);
    return pxNode != nullptr ? GetBasicTree()->UnSelect(pxNode) : GetNumberOfSelectedItems();
}

void CTreeCtrl::RemoveSelection()
{
    if (CBasicTreeCtrl* pxTree = GetBasicTree(); pxTree != nullptr) {
        pxTree->RemoveSelection();
    }
}

int32_t CTreeCtrl::GetNumberOfSelectedItems() const
{
    const CBasicTreeCtrl* pkTree = GetBasicTree();
    return pkTree != nullptr ? pkTree->GetSelCount() : 0;
}

void CTreeCtrl::AllowMultiSelection(bool p_bAllow)
{
    if (CBasicTreeCtrl* pxTree = GetBasicTree(); pxTree != nullptr) {
        pxTree->SetMultiSelect(p_bAllow);
    }
}

bool CTreeCtrl::GetAllowMultiSelection() const
{
    const CBasicTreeCtrl* pkTree = GetBasicTree();
    return pkTree != nullptr && pkTree->GetMultiSelect();
}

void CTreeCtrl::SetShowNumChildren(bool p_bShow)
{
    if (CBasicTreeCtrl* pxTree = GetBasicTree(); pxTree != nullptr) {
        pxTree->SetShowNumChildren(p_bShow);
    }
}

bool CTreeCtrl::GetShowNumChildren() const
{
    const CBasicTreeCtrl* pkTree = GetBasicTree();
    return pkTree != nullptr && pkTree->GetShowNumChildren();
}

int32_t CTreeCtrl::GetLastExpandedItem() const
{
    const CBasicTreeCtrl* pkTree = GetBasicTree();
    return pkTree != nullptr ? IdOf(pkTree->GetLastExpanded()) : 0;
}

// Without a tree the walk starts on null, the same state EndWalks leaves, and Iterate has nothing
// to return.
void CTreeCtrl::StartIterate()
{
    const CBasicTreeCtrl* pkTree = GetBasicTree();
    m_xItemWalk.Start(pkTree != nullptr ? pkTree->GetRoot() : nullptr);
}

// Starts over the whole tree; IterateSelectedItems does the filtering step by step, so selection
// changes made during the walk affect the nodes still ahead.
void CTreeCtrl::StartIterateSelectedItems()
{
    const CBasicTreeCtrl* pkTree = GetBasicTree();
    m_xSelectionWalk.Start(pkTree != nullptr ? pkTree->GetRoot() : nullptr);
}

}  // namespace Weve
