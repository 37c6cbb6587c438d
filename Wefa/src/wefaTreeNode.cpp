/*
 * Keeps a tree of heap-allocated nodes plus the selection, row order, pixel layout and hit testing
 * of a tree control built on it. Parents own their children through raw pointers, and a root node
 * that is not itself a row holds the top-level nodes. The pre-order iterator drives most walks:
 * passing "skip children" for collapsed nodes yields the visible rows, passing false yields hidden
 * ones too. Layout stores coordinates in the nodes, and HitTest reads them back, so it has to run
 * after any change to rows or expansion. The current node and the selection count mirror the
 * nodes' selected flags and have to change together with them.
 */
#include "wefa/wefaTreeNode.h"

#include "wefaControlAttrib.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>

namespace Weve {

// Deletes the whole subtree recursively but does not unlink the node from its parent. A node that
// still has a parent must be taken out of the parent's list first, or the list keeps a dangling
// pointer.
CTreeNode::~CTreeNode()
{
    for (CTreeNode* pxChild : m_apxChildren) {
        delete pxChild;
    }
}

int32_t CTreeNode::AppendChild()
{
    auto* pxChild = new CTreeNode();
    pxChild->m_pxParent = this;
    m_apxChildren.push_back(pxChild);
    // The result is the index of the new child, which Add feeds straight into GetChild.
    return NumChildren() - 1;
}

// Unlinks the node together with its subtree and keeps the order of the remaining siblings.
// Afterwards no child list holds the node, so the caller has to delete it or link it again. False
// means it had no parent.
bool CTreeNode::TakeOut()
{
    if (m_pxParent == nullptr) {
        return false;
    }
    auto& rapxSiblings = m_pxParent->m_apxChildren;
    rapxSiblings.erase(std::remove(rapxSiblings.begin(), rapxSiblings.end(), this), rapxSiblings.end());
    m_pxParent = nullptr;
    return true;
}

bool CTreeNode::Detach()
{
    // Read the parent before TakeOut, which resets m_pxParent to null.
    CTreeNode* pxParent = m_pxParent;
    if (!TakeOut()) {
        return false;
    }
    // The children move to the end of the parent's list, not into the old place: with siblings A,
    // B, C and X below B, detaching B leaves A, C, X.
    for (CTreeNode* pxChild : m_apxChildren) {
        pxChild->m_pxParent = pxParent;
        pxParent->m_apxChildren.push_back(pxChild);
    }
    // Without this, deleting the detached node would also delete the children that now belong to
    // the parent.
    m_apxChildren.clear();
    return true;
}

// A childless node counts itself as 1, an inner node adds nothing for itself: two leaves beside a
// child with three leaves give 5.
int32_t CTreeNode::LeafCount() const
{
    if (m_apxChildren.empty()) {
        return 1;
    }
    int32_t iCount = 0;
    for (const CTreeNode* pxChild : m_apxChildren) {
        iCount += pxChild->LeafCount();
    }
    return iCount;
}

int32_t CTreeNode::SubtreeSize() const
{
    int32_t iCount = 1;
    for (const CTreeNode* pxChild : m_apxChildren) {
        iCount += pxChild->SubtreeSize();
    }
    return iCount;
}

// Counts the links up to the root, so the root is 0 and a top-level node is 1.
int32_t CTreeNode::Depth() const
{
    int32_t iDepth = 0;
    for (const CTreeNode* pxNode = m_pxParent; pxNode != nullptr; pxNode = pxNode->m_pxParent) {
        ++iDepth;
    }
    return iDepth;
}

// Climbs the parent links, starting with the node itself, so a node lies in its own subtree. A
// null ancestor gives false because the loop ends before null is compared.
bool CTreeNode::IsInSubtreeOf(const CTreeNode* p_pkAncestor) const
{
    for (const CTreeNode* pxNode = this; pxNode != nullptr; pxNode = pxNode->m_pxParent) {
        if (pxNode == p_pkAncestor) {
            return true;
        }
    }
    return false;
}

CTreeNode* CTreeNode::GetChild(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < NumChildren() ? m_apxChildren[static_cast<size_t>(p_iIndex)] : nullptr;
}

void CTreeNodeIterator::Start(CTreeNode* p_pxStart)
{
    m_pxNode = p_pxStart;
    m_iIndex = 0;
    m_aiStack.clear();
}

// Pre-order walk without recursion. m_iIndex is the next child of m_pxNode to visit, and the stack
// holds the index at which each ancestor resumes. For a root with A (child A1) and B, the calls
// return A with stack [1], A1 with [1, 1], then climb twice and return B with [2]. The start node
// itself is not returned.
CTreeNode* CTreeNodeIterator::Next(bool p_bSkipChildren)
{
    while (m_pxNode != nullptr) {
        if (!p_bSkipChildren && m_iIndex < m_pxNode->NumChildren()) {
            CTreeNode* pxChild = m_pxNode->m_apxChildren[static_cast<size_t>(m_iIndex)];
            m_aiStack.push_back(m_iIndex + 1);
            m_pxNode = pxChild;
            m_iIndex = 0;
            return pxChild;
        }
        // An empty stack means the walk is back at its start node, so it ends there instead of
        // climbing on into that node's siblings. Later calls keep returning null.
        if (m_aiStack.empty()) {
            m_pxNode = nullptr;
            return nullptr;
        }
        // Climbing relies on the parent link and the saved index, so nodes must not be moved or
        // deleted in the middle of a walk.
        m_pxNode = m_pxNode->m_pxParent;
        m_iIndex = m_aiStack.back();
        m_aiStack.pop_back();
        // The skip applies to the node returned last. Left set, it would also suppress the
        // siblings still waiting further up and end the walk early.
        p_bSkipChildren = false;
    }
    return nullptr;
}

CTreeRows::CTreeRows() : m_pxRoot(new CTreeNode())
{
    m_pxRoot->m_bExpanded = true;
}

CTreeRows::~CTreeRows()
{
    delete m_pxRoot;
}

bool CTreeRows::IsInTree(const CTreeNode* p_pkNode) const
{
    return p_pkNode != nullptr && p_pkNode->IsInSubtreeOf(m_pxRoot);
}

// A null parent means top level. The new node takes over the parent's disabled flag once, at
// creation. Returns null if the parent is already at the maximum depth, so callers have to check.
CTreeNode* CTreeRows::Add(CTreeNode* p_pxParent, const YStr& p_krText, const CBitmapPtr& p_krBitmap)
{
    CTreeNode* pxParent = p_pxParent != nullptr ? p_pxParent : m_pxRoot;
    if (pxParent->Depth() >= CTreeNode::kiMaxDepth) {
        YLogHook::LogAt(kpkControlsLogChannel, kiLogError, {__FILE__, __LINE__}, "tree: item %d levels deep refused",
                        CTreeNode::kiMaxDepth + 1);
        return nullptr;
    }
    CTreeNode* pxNode = pxParent->GetChild(pxParent->AppendChild());
    pxNode->m_sText = p_krText;
    pxNode->m_bDisabled = pxParent->m_bDisabled;
    pxNode->m_xBitmap = p_krBitmap;
    if (pxNode->m_xBitmap.IsNull()) {
        pxNode->m_xBitmap.CreateNoErrors(kpkDefaultBitmap);
    }
    return pxNode;
}

// Corrects the selection for a node that is being removed, with its descendants if p_bSubtree is
// set. It reads the node and its links, so it has to run before the node is deleted.
void CTreeRows::ForgetRemoved(const CTreeNode* p_pkNode, bool p_bSubtree)
{
    if (m_pxCurrent != nullptr && (m_pxCurrent == p_pkNode || (p_bSubtree && m_pxCurrent->IsInSubtreeOf(p_pkNode)))) {
        m_pxCurrent = nullptr;
        m_iSelCount = 0;
        return;
    }
    // The iterator leaves out its start node, so the node's own flag is counted here. With the
    // node and two descendants selected, 3 is taken off the count.
    int32_t iGone = p_pkNode->m_bSelected ? 1 : 0;
    if (p_bSubtree) {
        CTreeNodeIterator xWalk(const_cast<CTreeNode*>(p_pkNode));
        for (const CTreeNode* pxNode = xWalk.Next(false); pxNode != nullptr; pxNode = xWalk.Next(false)) {
            iGone += pxNode->m_bSelected ? 1 : 0;
        }
    }
    m_iSelCount = std::max(0, m_iSelCount - iGone);
}

void CTreeRows::Clear()
{
    while (!m_pxRoot->m_apxChildren.empty()) {
        CTreeNode* pxLast = m_pxRoot->m_apxChildren.back();
        // Popped before the delete, so that the root's list does not hold a deleted node at any
        // moment.
        m_pxRoot->m_apxChildren.pop_back();
        delete pxLast;
    }
    m_pxCurrent = nullptr;
    m_iSelCount = 0;
}

// Makes the node the sole selection. Null is allowed and just clears it, still returning true; the
// root is refused because it is not a row.
bool CTreeRows::Select(CTreeNode* p_pxNode)
{
    if (p_pxNode == m_pxRoot) {
        return false;
    }
    // Clearing has to come first: done later, it would wipe the flag and the count set below.
    ClearSelection();
    m_pxCurrent = p_pxNode;
    if (p_pxNode != nullptr) {
        p_pxNode->m_bSelected = true;
    }
    m_iSelCount = p_pxNode != nullptr ? 1 : 0;
    return true;
}

// Adds to the selection and makes the node current. A node already selected gives false and leaves
// the current node as it was, which keeps the count from rising twice for one node.
bool CTreeRows::SelectAdd(CTreeNode* p_pxNode)
{
    if (p_pxNode == nullptr || p_pxNode == m_pxRoot || p_pxNode->m_bSelected) {
        return false;
    }
    p_pxNode->m_bSelected = true;
    ++m_iSelCount;
    m_pxCurrent = p_pxNode;
    return true;
}

bool CTreeRows::SelectKeepingRest(CTreeNode* p_pxNode, bool p_bUnselectRest)
{
    if (p_bUnselectRest || !m_bMultiSelect || p_pxNode == nullptr) {
        return Select(p_pxNode);
    }
    return SelectAdd(p_pxNode);
}

bool CTreeRows::UnSelect(CTreeNode* p_pxNode)
{
    if (p_pxNode == nullptr) {
        return false;
    }
    if (!m_bMultiSelect) {
        // With single selection the current node is the one that is selected, so any other node
        // gives false.
        return p_pxNode == m_pxCurrent && m_iSelCount > 0 && ClearSelection();
    }
    if (!p_pxNode->m_bSelected) {
        return false;
    }
    p_pxNode->m_bSelected = false;
    --m_iSelCount;
    if (p_pxNode == m_pxCurrent) {
        // The current node moves to the first node still selected in tree order, or to null if
        // none is left.
        m_pxCurrent = FirstSelected();
    }
    return true;
}

bool CTreeRows::ClearSelection()
{
    if (m_iSelCount == 0) {
        return false;
    }
    // Multiple selection has to visit every node, collapsed branches included; single selection
    // has one flag to reset, that of the current node.
    if (m_bMultiSelect) {
        CTreeNodeIterator xWalk(m_pxRoot);
        for (CTreeNode* pxNode = xWalk.Next(false); pxNode != nullptr; pxNode = xWalk.Next(false)) {
            pxNode->m_bSelected = false;
        }
    } else if (m_pxCurrent != nullptr) {
        m_pxCurrent->m_bSelected = false;
    }
    m_pxCurrent = nullptr;
    m_iSelCount = 0;
    return true;
}

// Searches collapsed branches as well, so the result may be a node that is not visible as a row.
CTreeNode* CTreeRows::FirstSelected() const
{
    CTreeNodeIterator xWalk(m_pxRoot);
    for (CTreeNode* pxNode = xWalk.Next(false); pxNode != nullptr; pxNode = xWalk.Next(false)) {
        if (pxNode->m_bSelected) {
            return pxNode;
        }
    }
    return nullptr;
}

// Walks the visible rows up to the node and then one step further. An expanded node is followed by
// its first child, a collapsed one by the next row outside its subtree. Null comes back for the
// last row and for a node hidden in a collapsed branch.
CTreeNode* CTreeRows::RowAfter(const CTreeNode* p_pkNode) const
{
    CTreeNodeIterator xWalk(m_pxRoot);
    CTreeNode* pxNode = xWalk.Next(false);
    while (pxNode != nullptr && pxNode != p_pkNode) {
        pxNode = xWalk.Next(!pxNode->m_bExpanded);
    }
    return pxNode != nullptr ? xWalk.Next(!pxNode->m_bExpanded) : nullptr;
}

CTreeNode* CTreeRows::RowBefore(const CTreeNode* p_pkNode) const
{
    CTreeNodeIterator xWalk(m_pxRoot);
    CTreeNode* pxPrevious = nullptr;
    for (CTreeNode* pxNode = xWalk.Next(false); pxNode != nullptr; pxNode = xWalk.Next(!pxNode->m_bExpanded)) {
        if (pxNode == p_pkNode) {
            return pxPrevious;
        }
        pxPrevious = pxNode;
    }
    return nullptr;
}

// Follows the last child down as long as nodes are expanded, which reaches the bottom row without
// walking all the others.
CTreeNode* CTreeRows::LastRow() const
{
    CTreeNode* pxNode = m_pxRoot->m_apxChildren.empty() ? nullptr : m_pxRoot->m_apxChildren.back();
    while (pxNode != nullptr && pxNode->m_bExpanded && !pxNode->m_apxChildren.empty()) {
        pxNode = pxNode->m_apxChildren.back();
    }
    return pxNode;
}

// Assigns positions to the visible rows from top to bottom and reports the right and bottom edges.
// It reads m_iTextWidth, so MeasureTexts has to run first. Nodes in collapsed branches keep their
// old coordinates. An empty tree gives a right edge of 0 and a bottom equal to the top.
void CTreeRows::Layout(const STreeLayout& p_krLayout, int32_t& po_riRight, int32_t& po_riBottom)
{
    const int32_t iBox = p_krLayout.m_iBoxWidth;
    int32_t iY = p_krLayout.m_iTop;
    int32_t iRight = 0;
    CTreeNodeIterator xWalk(m_pxRoot);
    for (CTreeNode* pxNode = xWalk.Next(false); pxNode != nullptr; pxNode = xWalk.Next(!pxNode->m_bExpanded)) {
        const int32_t iBitmapWidth = pxNode->m_xBitmap.IsNull() ? 0 : pxNode->m_xBitmap->GetWidth();
        const int32_t iBitmapHeight = pxNode->m_xBitmap.IsNull() ? 0 : pxNode->m_xBitmap->GetHeight();
        pxNode->m_iRowHeight = std::max(p_krLayout.m_iRowHeight, iBitmapHeight);
        pxNode->m_iBoxX = p_krLayout.m_iOriginX + 20 * xWalk.GetDepth();
        pxNode->m_iY = iY;
        // Halves round down: a box at x 20 with width 9 puts the bitmap at 20 + 9 + 4 = 33, and a
        // bitmap 16 wide puts the text at 33 + 4 + 16 = 53.
        pxNode->m_iBitmapX = pxNode->m_iBoxX + iBox + iBox / 2;
        pxNode->m_iTextX = pxNode->m_iBitmapX + iBox / 2 + iBitmapWidth;
        iRight = std::max(iRight, pxNode->m_iTextX + pxNode->m_iTextWidth);
        iY += pxNode->m_iRowHeight;
    }
    po_riRight = iRight;
    po_riBottom = iY;
}

STreeHit CTreeRows::HitTest(const YPnt& p_krPoint) const
{
    STreeHit xHit;
    CTreeNodeIterator xWalk(m_pxRoot);
    for (CTreeNode* pxNode = xWalk.Next(false); pxNode != nullptr; pxNode = xWalk.Next(!pxNode->m_bExpanded)) {
        // Rows adjoin without gaps, so the first one whose bottom lies below the point is the hit.
        // The bottom edge is exclusive: a row at y 0 with height 16 ends at 15, and y 16 belongs
        // to the next.
        if (pxNode->m_iY + pxNode->m_iRowHeight <= p_krPoint.y) {
            continue;
        }
        const int32_t iX = p_krPoint.x;
        const int32_t iBitmapWidth = pxNode->m_xBitmap.IsNull() ? 0 : pxNode->m_xBitmap->GetWidth();
        // Set before the parts are tested, so a point beside the box, bitmap and text still
        // reports its row, with m_iPart left at its default.
        xHit.m_pxNode = pxNode;
        // This uses the member width while Layout uses the one in its argument; the two must agree
        // for the box to be hit where it was laid out.
        if (iX >= pxNode->m_iBoxX && iX < pxNode->m_iBoxX + m_iBoxWidth) {
            xHit.m_iPart = THP_ExpandBox;
        } else if (iX >= pxNode->m_iBitmapX && iX < pxNode->m_iBitmapX + iBitmapWidth) {
            xHit.m_iPart = THP_Bitmap;
        } else if (iX >= pxNode->m_iTextX && iX < pxNode->m_iTextX + pxNode->m_iTextWidth) {
            xHit.m_iPart = THP_Text;
        }
        return xHit;
    }
    return xHit;
}

}  // namespace Weve
