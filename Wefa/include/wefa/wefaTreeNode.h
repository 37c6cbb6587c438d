#pragma once
// The item model the tree controls share: nodes that own their children,
// a pre-order walk over them, and the rows, selection, hit test and
// painting built on that walk. The windows around it decide the events.
#include "wefa/wefaBitmap.h"
#include "wefa/wefaScriptLife.h"
#include "yem/yRect.h"
#include "yem/yStr.h"
#include "zsl/zslBindCall.h"

#include <cstdint>
#include <vector>

namespace Weve {

class CPaintContext;
class CVisualization;
class CDevAbstraction;
class CTreeNodeIterator;

class CTreeNode
{
public:
    using CIterator = CTreeNodeIterator;
    // Deeper nodes are refused, so the recursive walks stay bounded.
    static constexpr int32_t kiMaxDepth = 256;

    CTreeNode() = default;
    ~CTreeNode();
    CTreeNode(const CTreeNode&) = delete;
    CTreeNode& operator=(const CTreeNode&) = delete;

    // A new empty child at the end; its index.
    int32_t AppendChild();
    // Leaves the parent; the children move, in order, to the parent's end.
    bool Detach();
    // Leaves the parent with the whole subtree, which the caller then owns.
    bool TakeOut();
    int32_t LeafCount() const;
    int32_t SubtreeSize() const;
    int32_t Depth() const;
    bool IsInSubtreeOf(const CTreeNode* p_pkAncestor) const;
    int32_t NumChildren() const { return static_cast<int32_t>(m_apxChildren.size()); }
    // Null outside 0 .. NumChildren() - 1.
    CTreeNode* GetChild(int32_t p_iIndex) const;
    // Script wrappers that borrow the node die with it.
    const CClassInstance::CLifePtr& GetScriptLife() const { return m_xScriptLife.Get(); }

    // The owner's: item data in the second tree, the item entry in the basic tree.
    void* m_pItemData = nullptr;
    // The second tree's item data may be deleted by its script: its life says so.
    CClassInstance::CLifePtr m_xDataLife;
    CBitmapPtr m_xBitmap;
    YStr m_sText;
    int32_t m_iTextWidth = 0;
    bool m_bExpanded = false;
    int32_t m_iRowHeight = 0;
    int32_t m_iBoxX = 0;
    int32_t m_iBitmapX = 0;
    int32_t m_iTextX = 0;
    int32_t m_iY = 0;
    bool m_bSelected = false;
    bool m_bDisabled = false;
    bool m_bDropTarget = false;
    CTreeNode* m_pxParent = nullptr;
    std::vector<CTreeNode*> m_apxChildren;

private:
    CScriptLife m_xScriptLife;
};

// Pre-order walk; the start node itself is never returned. The depth after
// a step is the returned node's (1 for the start's children).
class CTreeNodeIterator
{
public:
    explicit CTreeNodeIterator(CTreeNode* p_pxStart = nullptr) { Start(p_pxStart); }
    void Start(CTreeNode* p_pxStart);
    // With p_bSkipChildren the children of the node returned last are not entered.
    CTreeNode* Next(bool p_bSkipChildren);
    int32_t GetDepth() const { return static_cast<int32_t>(m_aiStack.size()); }

private:
    CTreeNode* m_pxNode = nullptr;
    int32_t m_iIndex = 0;
    std::vector<int32_t> m_aiStack;
};

// What a point hits in a row.
enum ETreeHitPart : int32_t
{
    THP_None = 0,
    THP_ExpandBox = 1,
    THP_Bitmap = 2,
    THP_Text = 3
};

struct STreeHit
{
    CTreeNode* m_pxNode = nullptr;
    int32_t m_iPart = THP_None;
};

// How the rows are laid out: the first box column sits at origin + 20 x depth.
struct STreeLayout
{
    int32_t m_iOriginX = 0;
    int32_t m_iTop = 0;
    int32_t m_iBoxWidth = 0;
    int32_t m_iRowHeight = 0;
};

// Root, selection and the flags both trees keep. Operations answer whether
// the owner has to notify; none invalidates.
class CTreeRows
{
public:
    static constexpr const char* kpkDefaultBitmap = "treedefaultimg.tga";

    CTreeRows();
    ~CTreeRows();
    CTreeRows(const CTreeRows&) = delete;
    CTreeRows& operator=(const CTreeRows&) = delete;

    CTreeNode* GetRoot() const { return m_pxRoot; }
    CTreeNode* GetCurrent() const { return m_pxCurrent; }
    int32_t GetSelCount() const { return m_iSelCount; }
    bool IsInTree(const CTreeNode* p_pkNode) const;

    // Null (with a log line) when the parent is at the depth bound.
    CTreeNode* Add(CTreeNode* p_pxParent, const YStr& p_krText, const CBitmapPtr& p_krBitmap);
    // Before the node (or its subtree) goes: a current item among them
    // leaves no selection count, other selected ones stop counting.
    void ForgetRemoved(const CTreeNode* p_pkNode, bool p_bSubtree);
    // Destroys every node below the root and clears the selection.
    void Clear();

    // Makes the node the only selected one (null: none); false for the root.
    bool Select(CTreeNode* p_pxNode);
    // Adds an unselected node in multi-selection; true when it changed.
    bool SelectAdd(CTreeNode* p_pxNode);
    // The trees' select-with-rest rule: the only selected one unless this is
    // an addition in multi-selection; true when it changed.
    bool SelectKeepingRest(CTreeNode* p_pxNode, bool p_bUnselectRest);
    // True when the owner has to notify.
    bool UnSelect(CTreeNode* p_pxNode);
    // True when something was selected.
    bool ClearSelection();

    CTreeNode* FirstSelected() const;
    // The visible row after or before the node (null at the ends).
    CTreeNode* RowAfter(const CTreeNode* p_pkNode) const;
    CTreeNode* RowBefore(const CTreeNode* p_pkNode) const;
    CTreeNode* LastRow() const;

    // Row geometry of every visible node; the widest right edge and the bottom.
    void Layout(const STreeLayout& p_krLayout, int32_t& po_riRight, int32_t& po_riBottom);
    STreeHit HitTest(const YPnt& p_krPoint) const;
    void MeasureTexts(CDevAbstraction* p_pxDevice, const CVisualization& p_krSkin);
    // Lines, expand boxes, bitmaps and texts of the rows inside the clip.
    void Paint(CPaintContext& p_rxContext, const CVisualization& p_krSkin, bool p_bDisabled) const;

    bool m_bMultiSelect = false;
    bool m_bDrawLines = true;
    bool m_bShowLeafCounts = false;
    int32_t m_iBoxWidth = 0;
    int32_t m_iBoxHeight = 0;

private:
    void PaintLines(CPaintContext& p_rxContext, const CTreeNode& p_krNode) const;
    void PaintRow(CPaintContext& p_rxContext, const CVisualization& p_krSkin, const CTreeNode& p_krNode,
                  bool p_bDisabled) const;

    CTreeNode* m_pxRoot;
    CTreeNode* m_pxCurrent = nullptr;
    int32_t m_iSelCount = 0;
};

}  // namespace Weve

// Script wrappers of a node die with it.
template <>
struct CZslNativeLife<Weve::CTreeNode>
{
    static CClassInstance::CLifePtr Of(const Weve::CTreeNode* p_pkNode) { return p_pkNode->GetScriptLife(); }
};
