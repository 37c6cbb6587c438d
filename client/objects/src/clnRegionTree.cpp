// The region manager's tree: nodes made, moved, renamed, sorted and freed,
// the change marks and their flush to the server.
#include "clnObjects/clnRegionMgr.h"

#include "zem/zemCmdWorld.h"

#include <clocale>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Climbs the parent links from the node, so the cost is its depth. A node counts as being at
// itself, and a null node or a null top gives false.
bool RegionTreeIsAtOrBelow(const CRegionMgrClient::TNode* p_pkNode, const CRegionMgrClient::TNode* p_pkTop)
{
    for (const CRegionMgrClient::TNode* pkNode = p_pkNode; pkNode != nullptr; pkNode = pkNode->m_pxParent) {
        if (pkNode == p_pkTop) {
            return true;
        }
    }
    return false;
}

void RegionTreeToMsg(const CRegionMgrClient::TNode& p_krNode, ZEM::CRegionTreeMsgNode& po_rxMsg, bool p_bChildren)
{
    po_rxMsg.m_sName = p_krNode.m_sName;
    po_rxMsg.m_xGuid = p_krNode.m_xGuid;
    po_rxMsg.m_vxRegions = p_krNode.m_axRegions;
    if (!p_bChildren) {
        return;
    }
    // The children are sized up front so that each recursive call fills its message in place, in
    // the same order as the tree.
    po_rxMsg.m_vxChildren.resize(static_cast<size_t>(p_krNode.m_apxChildren.NumEntries()));
    for (int32_t i = 0; i < p_krNode.m_apxChildren.NumEntries(); ++i) {
        RegionTreeToMsg(*p_krNode.m_apxChildren[i], po_rxMsg.m_vxChildren[static_cast<size_t>(i)], true);
    }
}

// Greater than zero when A sorts after B.
int RegionTreeCollate(const char* p_pkA, const char* p_pkB)
{
    // strcoll follows the collation locale currently set in the C library, so the order may differ
    // from plain byte order and from one locale to another.
    return std::strcoll(p_pkA, p_pkB);
}

// Equal names are in order in both directions. The sort loops depend on this: if equal neighbours
// were swapped, they would never finish.
bool RegionTreeOutOfOrder(int p_iCompare, bool p_bAscending)
{
    return p_bAscending ? p_iCompare > 0 : p_iCompare < 0;
}

}  // namespace

// ---- CNode ----

CRegionMgrClient::CNode::CNode(CRegionMgrClient& p_rxMgr, TNode* p_pxNode)
{
    // A node that is not in the table leaves the handle empty. Otherwise the handle remembers the
    // node's serial along with its address, and GetData checks both later.
    const auto itSerial = p_rxMgr.m_pxNodes->m_mapSerials.find(p_pxNode);
    if (itSerial != p_rxMgr.m_pxNodes->m_mapSerials.end()) {
        m_pxMgr = &p_rxMgr;
        m_pxNode = p_pxNode;
        m_iSerial = itSerial->second;
        m_pxTable = p_rxMgr.m_pxNodes;
    }
}

// Resolves the handle, or returns null if the table or the node is gone. The stored address serves
// only as a key until it is proven live. The serial catches reused memory: if a node with serial 5
// is freed and a new one with serial 9 lands at the same address, the old handle still carries 5
// and yields null.
CRegionMgrClient::TNode* CRegionMgrClient::CNode::GetData() const
{
    const std::shared_ptr<const TNodeTable> pxTable = m_pxTable.lock();
    if (pxTable == nullptr) {
        return nullptr;
    }
    const auto itSerial = pxTable->m_mapSerials.find(m_pxNode);
    return itSerial != pxTable->m_mapSerials.end() && itSerial->second == m_iSerial ? m_pxNode : nullptr;
}

// A stale handle reports zero children; FindChild and GetChild rely on that instead of testing for
// null themselves.
int32_t CRegionMgrClient::CNode::NumChildren() const
{
    const TNode* pkNode = GetData();
    return pkNode != nullptr ? pkNode->m_apxChildren.NumEntries() : 0;
}

CRegionMgrClient::CNode CRegionMgrClient::CNode::FindChild(const YStr& p_ksrName) const
{
    const TNode* pkNode = GetData();
    // With a stale handle the loop does not run, so pkNode is not dereferenced while null.
    for (int32_t i = 0; i < NumChildren(); ++i) {
        if (pkNode->m_apxChildren[i]->m_sName == p_ksrName) {
            return CNode(*m_pxMgr, pkNode->m_apxChildren[i]);
        }
    }
    return CNode();
}

CRegionMgrClient::CNode CRegionMgrClient::CNode::GetChild(int32_t p_iIdx) const
{
    if (p_iIdx < 0 || p_iIdx >= NumChildren()) {
        return CNode();
    }
    // m_pxNode can be used directly because an index that passed the range check means NumChildren
    // has just resolved the handle.
    return CNode(*m_pxMgr, m_pxNode->m_apxChildren[p_iIdx]);
}

// Built from the node upwards, each name put in front. The root's own name is included, so B below
// A below a root named "Root" gives "/Root/A/B". A stale handle gives an empty path.
YStr CRegionMgrClient::CNode::GetFullPath() const
{
    YStr sPath;
    for (const TNode* pkNode = GetData(); pkNode != nullptr; pkNode = pkNode->m_pxParent) {
        sPath = YStr("/") + pkNode->m_sName + sPath;
    }
    return sPath;
}

// The root has no parent and returns an empty handle, just as a stale handle does.
CRegionMgrClient::CNode CRegionMgrClient::CNode::GetParent() const
{
    const TNode* pkNode = GetData();
    return pkNode != nullptr && pkNode->m_pxParent != nullptr ? CNode(*m_pxMgr, pkNode->m_pxParent) : CNode();
}

void CRegionMgrClient::CNode::SortChildren(bool p_bAscending, bool p_bRecursive)
{
    if (TNode* pxNode = GetData()) {
        m_pxMgr->SortNode(*pxNode, p_bAscending, p_bRecursive);
    }
}

// ---- the tree ----

CRegionMgrClient::TNode* CRegionMgrClient::NewChild(TNode& p_rxParent, const YStr& p_krName, const CGuid& p_krGuid)
{
    TNode* pxNode = new TNode();
    pxNode->m_sName = p_krName;
    pxNode->m_xGuid = p_krGuid;
    pxNode->m_pxParent = &p_rxParent;
    p_rxParent.m_apxChildren.AddEntry(pxNode);
    // Without the table entry no CNode could refer to the new node.
    AddToTable(pxNode);
    return pxNode;
}

// The serial only counts up, so an address that is used again gets a number no older handle
// carries.
void CRegionMgrClient::AddToTable(const TNode* p_pkNode)
{
    m_pxNodes->m_mapSerials[p_pkNode] = m_pxNodes->m_iNextSerial++;
}

// Detaches the node from its parent without freeing it. The node's own children stay attached, and
// for a node without a parent nothing happens.
void CRegionMgrClient::Unlink(TNode& p_rxNode)
{
    TNode* pxParent = p_rxNode.m_pxParent;
    if (pxParent == nullptr) {
        return;
    }
    const int32_t iIdx = pxParent->m_apxChildren.FindEntry(&p_rxNode);
    if (iIdx >= 0) {
        pxParent->m_apxChildren.DeleteEntry(iIdx);
    }
    p_rxNode.m_pxParent = nullptr;
}

// Frees the node and everything below it, but does not touch the parent's child list. Callers must
// Unlink the top node first, or the parent would keep a dangling pointer.
void CRegionMgrClient::FreeSubtree(TNode* p_pxNode)
{
    for (TNode* pxChild : p_pxNode->m_apxChildren) {
        // The recursion frees the child without removing it from the list being walked; the list
        // is emptied after the loop.
        pxChild->m_pxParent = nullptr;
        FreeSubtree(pxChild);
    }
    p_pxNode->m_apxChildren.Clear();
    // A freed node must not be sent by the next Flush.
    for (DynArray<TNode*>* papxList : {&m_apxChangedNodes, &m_apxChangedSubtrees}) {
        const int32_t iIdx = papxList->FindEntry(p_pxNode);
        // One removal per list is enough, since the mark methods do not enter a node twice.
        if (iIdx >= 0) {
            papxList->DeleteEntry(iIdx);
        }
    }
    // From here on, handles to this node resolve to null.
    m_pxNodes->m_mapSerials.erase(p_pxNode);
    delete p_pxNode;
}

CRegionMgrClient::CNode CRegionMgrClient::CreateNewNode(const CNode& p_krxParent, const YStr& p_ksrName)
{
    TNode* pxParent = p_krxParent.GetData();
    if (pxParent == nullptr) {
        return CNode();
    }
    TNode* pxNode = NewChild(*pxParent, p_ksrName, ZEM::CRegionBase().GetGUID());
    MarkSubtree(pxNode);
    return CNode(*this, pxNode);
}

void CRegionMgrClient::DeleteNode(const CNode& p_krxNode)
{
    TNode* pxNode = p_krxNode.GetData();
    if (pxNode == nullptr || pxNode->m_pxParent == nullptr) {
        return;
    }
    // The parent is read before Unlink, which clears the link. The root, having no parent, was
    // turned away above and cannot be deleted.
    TNode* pxParent = pxNode->m_pxParent;
    Unlink(*pxNode);
    FreeSubtree(pxNode);
    // The deletion has no message of its own; the server learns of it from the parent's subtree,
    // sent without the node.
    MarkSubtree(pxParent);
}

CRegionMgrClient::CNode CRegionMgrClient::FindNodeByGuid(const CGuid& p_krxGuid)
{
    std::vector<TNode*> vpxStack{m_pxRoot.get()};
    while (!vpxStack.empty()) {
        TNode* pxNode = vpxStack.back();
        vpxStack.pop_back();
        if (pxNode->m_xGuid == p_krxGuid) {
            return CNode(*this, pxNode);
        }
        // Pushed in reverse so that nodes are visited in tree order; if a GUID occurred twice, the
        // first node in that order would be returned.
        for (int32_t i = pxNode->m_apxChildren.NumEntries() - 1; i >= 0; --i) {
            vpxStack.push_back(pxNode->m_apxChildren[i]);
        }
    }
    return CNode();
}

// Walks down part by part and stays where it is when a part matches no child; the comparison at
// the end decides. With a root named "Root", "/Root/A" first yields an empty part and then "Root",
// neither of which normally matches a child, and then finds A.
CRegionMgrClient::CNode CRegionMgrClient::FindNodeByPath(const YStr& p_krsPath)
{
    CNode xNode = GetHierarchyRoot();
    const char* pkPart = p_krsPath.c_str();
    bool bFirst = true;
    while (true) {
        const char* pkEnd = std::strchr(pkPart, '/');
        const std::string sText =
            pkEnd != nullptr ? std::string(pkPart, static_cast<size_t>(pkEnd - pkPart)) : std::string(pkPart);
        const YStr sPart(sText.c_str());
        if (!(bFirst && sPart == "Root")) {
            const CNode xChild = xNode.FindChild(sPart);
            if (xChild.IsValid()) {
                xNode = xChild;
            }
        }
        bFirst = false;
        if (pkEnd == nullptr) {
            break;
        }
        pkPart = pkEnd + 1;
    }
    // Rejects walks that skipped a part: "/Root/X/B" may end at a B directly below the root, but
    // that node's path is "/Root/B". A path without the leading slash, such as "Root/A", fails
    // here too.
    return xNode.GetFullPath() == p_krsPath ? xNode : CNode();
}

YStr CRegionMgrClient::GetNodeName(const CNode& p_xNode) const
{
    return p_xNode.IsValid() ? p_xNode.GetData()->m_sName : YStr();
}

// A stale handle turns into null, which both mark methods ignore.
void CRegionMgrClient::InvalidateNode(const CNode& p_xNode, bool p_bSubtree)
{
    if (p_bSubtree) {
        MarkSubtree(p_xNode.GetData());
    } else {
        MarkNode(p_xNode.GetData());
    }
}

// The copies keep names, GUIDs and region lists but are new nodes with new serials, so handles to
// the originals do not carry over.
void CRegionMgrClient::CopyBelow(const TNode& p_krFrom, TNode& p_rxParent)
{
    TNode* pxCopy = NewChild(p_rxParent, p_krFrom.m_sName, p_krFrom.m_xGuid);
    pxCopy->m_axRegions = p_krFrom.m_axRegions;
    for (const TNode* pkChild : p_krFrom.m_apxChildren) {
        CopyBelow(*pkChild, *pxCopy);
    }
}

// A move is a copy below the new parent followed by freeing the original. Handles and pointers to
// the moved nodes are dead afterwards; find them again by GUID, which the copy keeps.
void CRegionMgrClient::MoveNode(const CNode& p_xNode, const CNode& p_xNewParent)
{
    TNode* pxNode = p_xNode.GetData();
    TNode* pxNewParent = p_xNewParent.GetData();
    if (pxNode == nullptr || pxNewParent == nullptr || pxNode->m_pxParent == nullptr) {
        return;
    }
    // Into itself the copy would never end and the new parent be freed.
    if (RegionTreeIsAtOrBelow(pxNewParent, pxNode)) {
        return;
    }
    // The copy has to come first, as the next two calls destroy its source. It is appended as the
    // new parent's last child.
    CopyBelow(*pxNode, *pxNewParent);
    Unlink(*pxNode);
    FreeSubtree(pxNode);
    // Both the old and the new place have changed, so the whole tree is marked instead of the two
    // branches.
    MarkSubtree(m_pxRoot.get());
}

void CRegionMgrClient::RenameNode(const CNode& p_xNode, const YStr& p_ksrNewName)
{
    if (TNode* pxNode = p_xNode.GetData()) {
        pxNode->m_sName = p_ksrNewName;
        MarkSubtree(pxNode);
    }
}

// Bubble sort: neighbours are swapped until a pass makes no swap, which leaves equal names in
// their former order. Child nodes and region GUIDs are sorted separately. Sorting sets no change
// mark, so by itself it sends nothing.
void CRegionMgrClient::SortNode(TNode& p_rxNode, bool p_bAscending, bool p_bRecursive)
{
    DynArray<TNode*>& rapxChildren = p_rxNode.m_apxChildren;
    for (bool bSwapped = true; bSwapped;) {
        bSwapped = false;
        for (int32_t i = 0; i + 1 < rapxChildren.NumEntries(); ++i) {
            const int iCmp = RegionTreeCollate(rapxChildren[i]->m_sName.c_str(), rapxChildren[i + 1]->m_sName.c_str());
            if (RegionTreeOutOfOrder(iCmp, p_bAscending)) {
                std::swap(rapxChildren[i], rapxChildren[i + 1]);
                bSwapped = true;
            }
        }
    }
    DynArray<CGuid>& raxRegions = p_rxNode.m_axRegions;
    for (bool bSwapped = true; bSwapped;) {
        bSwapped = false;
        for (int32_t i = 0; i + 1 < raxRegions.NumEntries(); ++i) {
            const ZEM::CRegionBase* pkA = GetRegion(raxRegions[i]);
            const ZEM::CRegionBase* pkB = GetRegion(raxRegions[i + 1]);
            // A GUID whose region is not known here has no name to compare and is never swapped.
            // It acts as a divider: the entries before and after it are sorted on their own.
            if (pkA != nullptr && pkB != nullptr &&
                RegionTreeOutOfOrder(RegionTreeCollate(pkA->GetName(), pkB->GetName()), p_bAscending)) {
                std::swap(raxRegions[i], raxRegions[i + 1]);
                bSwapped = true;
            }
        }
    }
    if (p_bRecursive) {
        for (TNode* pxChild : rapxChildren) {
            SortNode(*pxChild, p_bAscending, true);
        }
    }
}

// ---- change marks ----

void CRegionMgrClient::MarkNode(TNode* p_pxNode)
{
    if (p_pxNode != nullptr && m_apxChangedNodes.FindEntry(p_pxNode) < 0) {
        m_apxChangedNodes.AddEntry(p_pxNode);
    }
}

// Keeps the list free of needless entries. If the node or one of its ancestors is listed, nothing
// is added; if a listed node lies below it, the node takes over that entry. With A listed, marking
// its parent Root turns the entry into Root, and marking Root's other child B then adds nothing.
void CRegionMgrClient::MarkSubtree(TNode* p_pxNode)
{
    if (p_pxNode == nullptr) {
        return;
    }
    for (TNode*& rpxListed : m_apxChangedSubtrees) {
        if (RegionTreeIsAtOrBelow(p_pxNode, rpxListed)) {
            return;
        }
        if (RegionTreeIsAtOrBelow(rpxListed, p_pxNode)) {
            rpxListed = p_pxNode;
            return;
        }
    }
    m_apxChangedSubtrees.AddEntry(p_pxNode);
}

// ---- the server's tree and the flush ----

void CRegionMgrClient::ReadTreeInto(const ZEM::CRegionTreeMsgNode& p_krFrom, TNode& p_rxTo)
{
    // The target node itself is overwritten, and only its children are created. That lets SetTree
    // reuse the existing root.
    p_rxTo.m_sName = p_krFrom.m_sName;
    p_rxTo.m_xGuid = p_krFrom.m_xGuid;
    p_rxTo.m_axRegions = p_krFrom.m_vxRegions;
    for (const ZEM::CRegionTreeMsgNode& krxChild : p_krFrom.m_vxChildren) {
        ReadTreeInto(krxChild, *NewChild(p_rxTo, krxChild.m_sName, krxChild.m_xGuid));
    }
}

// Just the nodes below the root are replaced. The root object stays, so handles to it remain valid
// while those to other nodes go stale.
void CRegionMgrClient::SetTree(const ZEM::CRegionTreeMsgNode& p_krRoot)
{
    while (m_pxRoot->m_apxChildren.NumEntries() > 0) {
        TNode* pxChild = m_pxRoot->m_apxChildren[0];
        Unlink(*pxChild);
        FreeSubtree(pxChild);
    }
    ReadTreeInto(p_krRoot, *m_pxRoot);
    // The tree may name regions that have not arrived yet, so the event is left to FlushTreeEvent.
    m_bWaitingForRegions = true;
}

void CRegionMgrClient::Clear()
{
    m_axMusicRegions.Clear();
    m_vpxRegions.clear();
    while (m_pxRoot->m_apxChildren.NumEntries() > 0) {
        TNode* pxChild = m_pxRoot->m_apxChildren[0];
        Unlink(*pxChild);
        FreeSubtree(pxChild);
    }
    // This is the name FindNodeByPath passes over when it is the first part of a path.
    m_pxRoot->m_sName = "Root";
    m_pxRoot->m_xGuid = ZEM::CRegionBase().GetGUID();
    m_pxRoot->m_axRegions.Clear();
}

// Holds the tree event back until as many regions are present as the tree lists. If two nodes list
// 2 and 3 regions, 5 are expected: with 4 present the method returns, and the first Flush with 5
// or more raises the event.
void CRegionMgrClient::FlushTreeEvent()
{
    if (!m_bWaitingForRegions) {
        return;
    }
    // -1 means not counted yet. The count is kept between calls, so the tree is walked once per
    // wait and not every frame.
    if (m_iExpectedRegions == -1) {
        int32_t iCount = 0;
        std::vector<const TNode*> vpkStack{m_pxRoot.get()};
        while (!vpkStack.empty()) {
            const TNode* pkNode = vpkStack.back();
            vpkStack.pop_back();
            iCount += pkNode->m_axRegions.NumEntries();
            for (const TNode* pkChild : pkNode->m_apxChildren) {
                vpkStack.push_back(pkChild);
            }
        }
        m_iExpectedRegions = iCount;
    }
    if (NumRegions() < m_iExpectedRegions) {
        return;
    }
    if (IEvtInterface* pxEvents = m_rxHost.GetEvtInterface()) {
        pxEvents->Evt_OnUpdateRegionTree();
    }
    m_bWaitingForRegions = false;
    m_iExpectedRegions = -1;
}

void CRegionMgrClient::FlushTree()
{
    for (TNode* pxTop : m_apxChangedSubtrees) {
        // A node below pxTop is already part of the subtree message and needs none of its own. The
        // loop runs backwards so that deleting an entry does not make it skip one still to be
        // checked.
        for (int32_t i = m_apxChangedNodes.NumEntries() - 1; i >= 0; --i) {
            if (m_apxChangedNodes[i] != pxTop && RegionTreeIsAtOrBelow(m_apxChangedNodes[i], pxTop)) {
                m_apxChangedNodes.DeleteEntry(i);
            }
        }
        ZEM::CRegionTreeMsgNode xMsgNode;
        RegionTreeToMsg(*pxTop, xMsgNode, true);
        CEvtPointer xMsg;
        if (ZEM::BuildSRegions3(xMsg, xMsgNode)) {
            Send(xMsg);
        }
    }
    m_apxChangedSubtrees.Clear();
    for (TNode* pxNode : m_apxChangedNodes) {
        ZEM::CRegionTreeMsgNode xMsgNode;
        // No children are included: this message covers the node's own name, GUID and region list.
        RegionTreeToMsg(*pxNode, xMsgNode, false);
        CEvtPointer xMsg;
        if (ZEM::BuildSRegions4(xMsg, xMsgNode)) {
            Send(xMsg);
        }
    }
    m_apxChangedNodes.Clear();
}
