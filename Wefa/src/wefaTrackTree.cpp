/*
 * Keeps the tracks as a tree of nodes, places their head windows in rows and draws the expand
 * boxes and connecting lines. The tree owns its nodes through an unseen root, and a node refers to
 * its head by window handle. Layout walks the nodes and sets the position and visibility of the
 * heads; FindBox and PaintNode then work from those positions, so a change to nodes, flags or
 * metrics needs a new Layout before they are right. A click on an expand box goes through FindBox
 * to SetExpanded, which lays out again and informs the parent window.
 */
#include "wefa/wefaTrackTree.h"

#include "wefa/wefaPaintContext.h"
#include "wefa/wefaVisMetrics.h"
#include "wefa/wefaVisualization.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"
#include "wefaControlAttrib.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>

namespace Weve {

namespace {
constexpr uint32_t kiTreeLineColor = 0xFF000000u;

YPnt TreeMsgPos(const CEvtPointer& p_krMsg)
{
    const int32_t iWord = WefaWordA(p_krMsg);
    return YPnt(WefaPosX(iWord), WefaPosY(iWord));
}
}  // namespace

STrackNode::~STrackNode()
{
    // Deleting a node frees its whole subtree, but doesn't take the node out of its own parent's
    // list. DeleteNode does that first.
    for (STrackNode* pxChild : m_apxChildren) {
        delete pxChild;
    }
}

int32_t STrackNode::Depth() const
{
    // The root has depth 0 and its direct children depth 1.
    int32_t iDepth = 0;
    for (const STrackNode* pxNode = m_pxParent; pxNode != nullptr; pxNode = pxNode->m_pxParent) {
        ++iDepth;
    }
    return iDepth;
}

const STrackNode* STrackNode::Root() const
{
    const STrackNode* pxRoot = this;
    while (pxRoot->m_pxParent != nullptr) {
        pxRoot = pxRoot->m_pxParent;
    }
    return pxRoot;
}

CTrackTree::CTrackTree() : m_pxRoot(new STrackNode())
{
    SetScrollType(SB_Horz, ST_AUTO);
    // Vertical scrolling comes from the bar view, which sets this tree's offset in
    // CTrackCtrlView::OnScroll.
    SetScrollType(SB_Vert, ST_NEVER);
}

CTrackTree::~CTrackTree()
{
    delete m_pxRoot;
}

CWindow* CTrackTree::Head(const STrackNode& p_krNode) const
{
    return CWindowMgr::Get().GetWindow(p_krNode.m_iHead);
}

STrackNode* CTrackTree::AddNode(STrackNode* p_pxParent, CWindowHandle p_iHead, bool p_bExpanded)
{
    STrackNode* pxParent = p_pxParent != nullptr ? p_pxParent : m_pxRoot;
    // The new node would be one level below its parent, so a parent already at the limit is
    // refused. The limit also bounds the recursion in the destructor, layout, hit test and
    // painting.
    if (pxParent->Depth() >= kiMaxNodeDepth) {
        YLogHook::LogAt(kpkControlsLogChannel, kiLogError, {__FILE__, __LINE__},
                        "track tree: node %d levels deep refused", kiMaxNodeDepth + 1);
        return nullptr;
    }
    auto* pxNode = new STrackNode();
    pxNode->m_iHead = p_iHead;
    pxNode->m_bExpanded = p_bExpanded;
    pxNode->m_pxParent = pxParent;
    pxParent->m_apxChildren.push_back(pxNode);
    return pxNode;
}

bool CTrackTree::Holds(const STrackNode* p_pkNode) const
{
    // A node that was never added to a tree is its own root and so fails the test, as does one
    // from another tree. The node must be alive for the walk.
    return p_pkNode != nullptr && p_pkNode->Root() == m_pxRoot;
}

void CTrackTree::DeleteNode(STrackNode* p_pxNode)
{
    if (p_pxNode == nullptr || p_pxNode == m_pxRoot) {
        return;
    }
    if (STrackNode* pxParent = p_pxNode->m_pxParent; pxParent != nullptr) {
        auto& rapxSiblings = pxParent->m_apxChildren;
        // The parent must forget the node before it is freed, or its destructor would free it a
        // second time.
        rapxSiblings.erase(std::remove(rapxSiblings.begin(), rapxSiblings.end(), p_pxNode), rapxSiblings.end());
    }
    delete p_pxNode;
}

void CTrackTree::ResetRoot()
{
    // All node pointers handed out earlier are invalid after this. The head windows are not
    // touched; CTrackCtrl::Reset deletes them separately.
    delete m_pxRoot;
    m_pxRoot = new STrackNode();
}

void CTrackTree::Layout()
{
    int32_t iY = kiMargin;
    int32_t iRight = 0;
    LayoutNode(*m_pxRoot, kiMargin, iY, iRight);
    // After the walk iY lies just below the last head and its gap, and iRight is the furthest
    // right edge of a placed head. These give the scrollable size.
    SetContentSize(iRight, iY);
}

void CTrackTree::LayoutNode(const STrackNode& p_krNode, int32_t p_iX, int32_t& p_riY, int32_t& p_riRight)
{
    // A node whose handle leads to no window, such as the root, takes up no row, but its children
    // are still placed.
    if (CWindow* pxHead = Head(p_krNode); pxHead != nullptr) {
        pxHead->SetPos(p_iX, p_riY);
        // One pixel is left between rows: with heads 20 high, a head at y 10 is followed by one at
        // y 31.
        p_riY += pxHead->GetHeight() + 1;
        p_riRight = std::max(p_riRight, p_iX + pxHead->GetWidth());
    }
    for (const STrackNode* pxChild : p_krNode.m_apxChildren) {
        // A collapsed node hides all its children, an expanded one just those flagged invisible.
        // Hidden heads don't advance the row, so the rows below close up.
        if (!p_krNode.m_bExpanded || !pxChild->m_bVisible) {
            HideSubtree(*pxChild);
            continue;
        }
        if (CWindow* pxHead = Head(*pxChild); pxHead != nullptr) {
            pxHead->SetVisible(true);
        }
        // Only a child with children of its own is indented, which makes room for its expand box
        // on the left. With a parent at x 4 and an indent of 16, a leaf stays at 4 while a branch
        // goes to 20, its box covering 4 to 20.
        LayoutNode(*pxChild, pxChild->m_apxChildren.empty() ? p_iX : p_iX + m_iIndent, p_riY, p_riRight);
    }
}

void CTrackTree::HideSubtree(const STrackNode& p_krNode)
{
    if (CWindow* pxHead = Head(p_krNode); pxHead != nullptr) {
        // Only the window is hidden. m_bVisible and m_bExpanded stay untouched, so opening the
        // parent again restores the subtree as it was.
        pxHead->SetVisible(false);
    }
    for (const STrackNode* pxChild : p_krNode.m_apxChildren) {
        HideSubtree(*pxChild);
    }
}

void CTrackTree::SetExpanded(STrackNode* p_pxNode, bool p_bExpanded)
{
    if (p_pxNode == nullptr || p_pxNode->m_apxChildren.empty()) {
        return;
    }
    // An unchanged value isn't filtered out; DeleteTrack relies on this to trigger a layout and
    // the message.
    p_pxNode->m_bExpanded = p_bExpanded;
    FireOnExpand();
}

void CTrackTree::FireOnExpand()
{
    OnExpand();
    // Laid out before the message goes to the parent window, so that a handler which aligns bars
    // with heads finds the new rows.
    Layout();
    CWindowMgr::Get().SendMessage(WefaMakeSenderMessage(UIMsg::sTreeExp, GetHandle(), 0, 0), GetParentHandle());
    InvalidateWindow();
}

STrackNode* CTrackTree::FindBox(STrackNode& p_rxNode, const YPnt& p_krAbs)
{
    if (!p_rxNode.m_bVisible) {
        return nullptr;
    }
    const CWindow* pxHead = Head(p_rxNode);
    // Leaves have no expand box and can't be hit.
    if (pxHead != nullptr && !p_rxNode.m_apxChildren.empty()) {
        const YPnt xAt = pxHead->GetAbsPos();
        // The click is in screen coordinates, hence the absolute head position. The box lies left
        // of the head and its edges count: for a head at (120, 50) with indent and box height 16
        // it spans x 104 to 120 and y 50 to 66.
        if (p_krAbs.x >= xAt.x - m_iIndent && p_krAbs.x <= xAt.x && p_krAbs.y >= xAt.y &&
            p_krAbs.y <= xAt.y + m_iBoxHeight) {
            return &p_rxNode;
        }
    }
    // The heads below a collapsed node are hidden but keep old positions, so searching them could
    // hit a box that isn't shown.
    if (!p_rxNode.m_bExpanded) {
        return nullptr;
    }
    for (STrackNode* pxChild : p_rxNode.m_apxChildren) {
        if (STrackNode* pxHit = FindBox(*pxChild, p_krAbs); pxHit != nullptr) {
            return pxHit;
        }
    }
    return nullptr;
}

bool CTrackTree::OnLButtonDown(const YPnt& p_krPos, uint8_t)
{
    if (!IsEnabled()) {
        return true;
    }
    if (STrackNode* pxNode = FindBox(*m_pxRoot, p_krPos); pxNode != nullptr) {
        SetExpanded(pxNode, !pxNode->m_bExpanded);
    }
    return true;
}

bool CTrackTree::DispatchMessage(const CEvtPointer& p_krMsg)
{
    if (p_krMsg && p_krMsg->GetClass() == UIMsg::sMLDown) {
        return OnLButtonDown(TreeMsgPos(p_krMsg), static_cast<uint8_t>(WefaWordB(p_krMsg) & 0xFF));
    }
    return CScrollWindow2::DispatchMessage(p_krMsg);
}

bool CTrackTree::UpdateVisualization()
{
    CDevAbstraction* pxDevice = GetDevice();
    const CVisualization* pxSkin =
        pxDevice != nullptr ? CVisualizationMgr::Get().GetVisualization(pxDevice, GetVisualizationId()) : nullptr;
    if (pxSkin != nullptr) {
        // The expand box's width also serves as the indent. Layout must run after this, as it uses
        // the indent to place the heads.
        m_iIndent = pxSkin->GetMetrics()[VM_ExpandBoxWidth];
        m_iBoxHeight = pxSkin->GetMetrics()[VM_ExpandBoxHeight];
    }
    FireResize();
    Layout();
    return CScrollWindow2::UpdateVisualization();
}

bool CTrackTree::LooksDisabled() const
{
    const CWindow* pxParent = GetParentWindow();
    return !IsEnabled() || (pxParent != nullptr && !pxParent->IsEnabled());
}

void CTrackTree::Paint(CPaintContext& p_rxContext)
{
    const CVisualization* pxSkin =
        CVisualizationMgr::Get().GetVisualization(p_rxContext.GetDevice(), GetVisualizationId());
    if (pxSkin == nullptr) {
        return;
    }
    // The order matters: the background goes first, then boxes and lines, and the frame last so
    // that it stays on top.
    pxSkin->FillBackground(p_rxContext, p_rxContext.GetClipRect(), LooksDisabled() ? BG_Window : BG_Normal);
    PaintNode(p_rxContext, *pxSkin, *m_pxRoot);
    pxSkin->DrawFrame(p_rxContext, GetRect(), FT_BtnDown, LooksDisabled() ? 1 : 0);
}

void CTrackTree::PaintNode(CPaintContext& p_rxContext, const CVisualization& p_krSkin, const STrackNode& p_krNode)
{
    const CWindow* pxHead = Head(p_krNode);
    if (pxHead != nullptr && !p_krNode.m_apxChildren.empty()) {
        const YPnt xAt = pxHead->GetStoredPos();
        p_krSkin.DrawTreeExpander(p_rxContext, YPnt(xAt.x - m_iIndent, xAt.y), !p_krNode.m_bExpanded);
        if (p_krNode.m_bExpanded) {
            // The horizontal middle of this node's expand box, where the connecting line runs
            // down. For a head at x 40 and an indent of 16 it is 32.
            const int32_t iMid = xAt.x - m_iIndent + m_iIndent / 2;
            for (const STrackNode* pxChild : p_krNode.m_apxChildren) {
                const CWindow* pxChildHead = Head(*pxChild);
                // Lines lead to expand boxes, so children without one are passed over.
                if (!pxChild->m_bVisible || pxChild->m_apxChildren.empty() || pxChildHead == nullptr) {
                    continue;
                }
                // Half way down the child's box. With the numbers above the horizontal piece runs
                // from 32 to 40, which is where the box of an indented child starts.
                const int32_t iRow = pxChildHead->GetStoredPos().y + m_iBoxHeight / 2;
                p_rxContext.DrawLine(YPnt(iMid, xAt.y + m_iBoxHeight), YPnt(iMid, iRow), YColor(kiTreeLineColor));
                p_rxContext.DrawLine(YPnt(iMid, iRow), YPnt(iMid + m_iIndent / 2, iRow), YColor(kiTreeLineColor));
            }
        }
    }
    // The test for a head lets the walk go on below the root, which has none.
    if (pxHead != nullptr && !p_krNode.m_bExpanded) {
        return;
    }
    for (const STrackNode* pxChild : p_krNode.m_apxChildren) {
        if (pxChild->m_bVisible) {
            PaintNode(p_rxContext, p_krSkin, *pxChild);
        }
    }
}

void CTrackTree::PaintOverlay(CPaintContext& p_rxContext)
{
    CScrollWindow2::PaintOverlay(p_rxContext);
    TrackPaintViewFrame(p_rxContext, *this, GetRect());
}

void TrackPaintViewFrame(CPaintContext& p_rxContext, const CScrollWindow2& p_krWindow, const YRct& p_krRect)
{
    const CVisualization* pxSkin =
        CVisualizationMgr::Get().GetVisualization(p_rxContext.GetDevice(), p_krWindow.GetVisualizationId());
    if (pxSkin == nullptr) {
        return;
    }
    const YPnt xOffset = p_krWindow.GetClientOffset();
    const CWindow* pxParent = p_krWindow.GetParentWindow();
    const bool bDisabled = !p_krWindow.IsEnabled() || (pxParent != nullptr && !pxParent->IsEnabled());
    // Subtracting the client offset cancels the scrolling, so the frame stays at the window's edge
    // while the content moves. With an offset of (0, -30) a top edge of 0 becomes 30.
    const YRct xRect(p_krRect.left - xOffset.x, p_krRect.top - xOffset.y, p_krRect.right - xOffset.x,
                     p_krRect.bottom - xOffset.y);
    pxSkin->DrawFrame(p_rxContext, xRect, FT_BtnDown, bDisabled ? 1 : 0);
}

}  // namespace Weve
