/*
 * Shows a tree of text items as rows and keeps its parent informed of selection and expansion. The
 * row object m_xRows holds the nodes, the selection and the drawing flags, and does the layout and
 * painting. The control adds what needs a window: text measuring with the skin, repaint requests,
 * its own size and messages to the parent. It also holds raw pointers to the last expanded,
 * dragged, drop and highlighted nodes, and these must be dropped before a node is deleted.
 */
#include "wefa/wefaBasicTreeCtrl.h"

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
constexpr int32_t kiBasicTreeMargin = 5;
constexpr int32_t kiBasicTreeOriginX = -15;
}  // namespace

// The owner is kept as a handle, not a pointer, and is looked up again for each key, so its
// lifetime is not tied to the tree. 0 stands for no owner.
CBasicTreeCtrl::CBasicTreeCtrl(CWindow* p_pxOwner) : m_iOwner(p_pxOwner != nullptr ? p_pxOwner->GetHandle() : 0) {}

CBasicTreeCtrl::~CBasicTreeCtrl()
{
    CancelDragTimer();
}

bool CBasicTreeCtrl::SetAttrib(const YStr& p_krKey, const YStr& p_krValue)
{
    if (p_krKey == "drawlines") {
        m_xRows.m_bDrawLines = ControlAttribBool(p_krValue);
    } else if (p_krKey == "multiselect") {
        SetMultiSelect(ControlAttribBool(p_krValue));
    } else if (p_krKey == "shownumchildren") {
        m_xRows.m_bShowLeafCounts = ControlAttribBool(p_krValue);
        InvalidateWindow();
    } else {
        return CWindow::SetAttrib(p_krKey, p_krValue);
    }
    return true;
}

bool CBasicTreeCtrl::GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const
{
    // The pointer is set by every branch that reaches the read below; unknown names return through
    // the base class first.
    const bool* pkFlag = nullptr;
    if (p_krKey == "drawlines") {
        pkFlag = &m_xRows.m_bDrawLines;
    } else if (p_krKey == "multiselect") {
        pkFlag = &m_xRows.m_bMultiSelect;
    } else if (p_krKey == "shownumchildren") {
        pkFlag = &m_xRows.m_bShowLeafCounts;
    } else {
        return CWindow::GetAttrib(p_krKey, po_rsValue);
    }
    po_rsValue = *pkFlag ? "1" : "0";
    return true;
}

CTreeNode* CBasicTreeCtrl::AddItem(CTreeNode* p_pxParent, const YStr& p_krText, const CBitmapPtr& p_krBitmap)
{
    CTreeNode* pxNode = m_xRows.Add(p_pxParent, p_krText, p_krBitmap);
    if (pxNode == nullptr) {
        return nullptr;
    }
    CDevAbstraction* pxDevice = GetDevice();
    // Without a device or skin the width is not measured here; UpdateVisualization measures all
    // texts once a skin is available.
    if (const CVisualization* pxSkin =
            pxDevice != nullptr ? CVisualizationMgr::Get().GetVisualization(pxDevice, GetVisualizationId()) : nullptr) {
        pxNode->m_iTextWidth = pxSkin->GetTextWidth(pxDevice, FONT_TextBox, p_krText);
    }
    InvalidateWindow();
    RecalcLayout();
    return pxNode;
}

// Drops every held pointer that the coming delete would leave dangling. The subtree test follows
// parent links, so this must run while the node is still attached.
void CBasicTreeCtrl::ForgetNode(const CTreeNode* p_pkNode, bool p_bSubtree)
{
    m_xRows.ForgetRemoved(p_pkNode, p_bSubtree);
    for (CTreeNode** ppxHeld : {&m_pxLastExpanded, &m_pxDragged, &m_pxDropItem, &m_pxHighlighted}) {
        if (*ppxHeld != nullptr && (*ppxHeld == p_pkNode || (p_bSubtree && (*ppxHeld)->IsInSubtreeOf(p_pkNode)))) {
            *ppxHeld = nullptr;
        }
    }
}

void CBasicTreeCtrl::DeleteItem(CTreeNode* p_pxNode, bool p_bWithChildren)
{
    // The root cannot be deleted, and nodes that are not in this tree are refused.
    if (p_pxNode == nullptr || p_pxNode == GetRoot() || !IsInTree(p_pxNode)) {
        return;
    }
    ForgetNode(p_pxNode, p_bWithChildren);
    // Read before the delete, because the other branch still needs the parent afterwards.
    CTreeNode* pxParent = p_pxNode->m_pxParent;
    if (p_bWithChildren) {
        p_pxNode->TakeOut();
        delete p_pxNode;
    } else {
        p_pxNode->Detach();
        delete p_pxNode;
        // Setting the parent to its present state changes no flag, but it sends the expand notice
        // as long as the parent still has children.
        SetExpanded(pxParent, pxParent->m_bExpanded);
    }
    RecalcLayout();
    InvalidateWindow();
}

void CBasicTreeCtrl::Clear()
{
    m_xRows.Clear();
    // The held pointers are cleared before NotifySelect, so a handler cannot meet nodes that the
    // clear has removed. The notice goes out even if nothing was selected.
    m_pxLastExpanded = nullptr;
    m_pxDragged = nullptr;
    m_pxDropItem = nullptr;
    m_pxHighlighted = nullptr;
    NotifySelect();
    RecalcLayout();
    InvalidateWindow();
}

CTreeNode* CBasicTreeCtrl::FindItem(CTreeNode* p_pxStart, const YStr& p_krText) const
{
    // A null start searches from the root. The comparison is on the whole text, and the first
    // match in walk order wins.
    CTreeNodeIterator xWalk(p_pxStart != nullptr ? p_pxStart : GetRoot());
    for (CTreeNode* pxNode = xWalk.Next(false); pxNode != nullptr; pxNode = xWalk.Next(false)) {
        if (pxNode->m_sText == p_krText) {
            return pxNode;
        }
    }
    return nullptr;
}

void CBasicTreeCtrl::ExpandPath(CTreeNode* p_pxNode)
{
    // Opens the node itself as well as its ancestors. The flags are set directly, so unlike
    // SetExpanded this sends no expand message.
    for (CTreeNode* pxNode = p_pxNode; pxNode != nullptr; pxNode = pxNode->m_pxParent) {
        pxNode->m_bExpanded = true;
    }
    InvalidateWindow();
}

void CBasicTreeCtrl::SetItemBitmap(CTreeNode* p_pxNode, const CBitmapPtr& p_krBitmap)
{
    // A null bitmap is ignored, so this call can replace a bitmap but not remove one.
    if (p_pxNode != nullptr && p_krBitmap.IsNotNull()) {
        p_pxNode->m_xBitmap = p_krBitmap;
        RecalcLayout();
        InvalidateWindow();
    }
}

void CBasicTreeCtrl::SetItemDisabled(CTreeNode* p_pxNode, bool p_bDisabled, bool p_bRecursive)
{
    if (p_pxNode == nullptr) {
        return;
    }
    p_pxNode->m_bDisabled = p_bDisabled;
    if (p_bRecursive) {
        CTreeNodeIterator xWalk(p_pxNode);
        for (CTreeNode* pxNode = xWalk.Next(false); pxNode != nullptr; pxNode = xWalk.Next(false)) {
            pxNode->m_bDisabled = p_bDisabled;
        }
    }
    InvalidateWindow();
}

void CBasicTreeCtrl::SetItemText(CTreeNode* p_pxNode, const YStr& p_krText)
{
    if (p_pxNode == nullptr) {
        return;
    }
    p_pxNode->m_sText = p_krText;
    CDevAbstraction* pxDevice = GetDevice();
    // The width is measured before RecalcLayout, so the layout works with the new text.
    if (const CVisualization* pxSkin =
            pxDevice != nullptr ? CVisualizationMgr::Get().GetVisualization(pxDevice, GetVisualizationId()) : nullptr) {
        p_pxNode->m_iTextWidth = pxSkin->GetTextWidth(pxDevice, FONT_TextBox, p_krText);
    }
    RecalcLayout();
    InvalidateWindow();
}

YRct CBasicTreeCtrl::GetCurrentItemRect() const
{
    const CTreeNode* pkCurrent = GetCurrentItem();
    // The rectangle spans the whole control width: a row at y 40 with height 18 runs from 40 to
    // 58. Without a current item it is default-constructed.
    return pkCurrent != nullptr ? YRct(0, pkCurrent->m_iY, GetWidth(), pkCurrent->m_iY + pkCurrent->m_iRowHeight)
                                : YRct();
}

void CBasicTreeCtrl::SetMultiSelect(bool p_bOn)
{
    if (m_xRows.m_bMultiSelect != p_bOn) {
        m_xRows.m_bMultiSelect = p_bOn;
        InvalidateWindow();
    }
}

void CBasicTreeCtrl::SetShowNumChildren(bool p_bOn)
{
    m_xRows.m_bShowLeafCounts = p_bOn;
    InvalidateWindow();
}

void CBasicTreeCtrl::ClearPendingMove()
{
    m_pxDragged = nullptr;
    m_pxDropItem = nullptr;
    m_pxHighlighted = nullptr;
}

void CBasicTreeCtrl::Select(CTreeNode* p_pxNode)
{
    // A false answer from the rows ends the call, with no repaint and no message to the parent.
    if (!m_xRows.Select(p_pxNode)) {
        return;
    }
    InvalidateWindow();
    NotifySelect();
}

int32_t CBasicTreeCtrl::Select(CTreeNode* p_pxNode, bool p_bUnselectRest)
{
    if (m_xRows.SelectKeepingRest(p_pxNode, p_bUnselectRest)) {
        InvalidateWindow();
        NotifySelect();
    }
    return m_xRows.GetSelCount();
}

int32_t CBasicTreeCtrl::UnSelect(CTreeNode* p_pxNode)
{
    if (m_xRows.UnSelect(p_pxNode)) {
        InvalidateWindow();
        NotifySelect();
    }
    return m_xRows.GetSelCount();
}

int32_t CBasicTreeCtrl::RemoveSelection()
{
    if (!m_xRows.ClearSelection()) {
        return 0;
    }
    InvalidateWindow();
    NotifySelect();
    return m_xRows.GetSelCount();
}

void CBasicTreeCtrl::SetExpanded(CTreeNode* p_pxNode, bool p_bExpanded)
{
    // Nodes without children are skipped and cause no notice. Layout and repaint are left to the
    // callers: ToggleExpanded and DeleteItem do both afterwards.
    if (p_pxNode == nullptr || p_pxNode->m_apxChildren.empty()) {
        return;
    }
    p_pxNode->m_bExpanded = p_bExpanded;
    m_pxLastExpanded = p_pxNode;
    NotifyExpand();
}

void CBasicTreeCtrl::Send(const CEvtClass& p_krId)
{
    // The tree's handle travels as the sender, so the parent can tell which control the message
    // came from.
    CWindowMgr::Get().SendMessage(WefaMakeSenderMessage(p_krId, GetHandle(), 0, 0), GetParentHandle());
}

void CBasicTreeCtrl::NotifySelect()
{
    // The control's own hook runs before the parent hears of the change.
    OnItemSelected();
    Send(UIMsg::sTreeSel);
}

void CBasicTreeCtrl::NotifyExpand()
{
    OnItemExpanded();
    Send(UIMsg::sTreeExp);
}

void CBasicTreeCtrl::RecalcLayout()
{
    // An empty tree has no rows to measure, so the control keeps its present size.
    if (GetRoot()->m_apxChildren.empty()) {
        return;
    }
    const STreeLayout xLayout{kiBasicTreeOriginX, kiBasicTreeMargin, m_xRows.m_iBoxWidth, m_iMinRowHeight};
    int32_t iRight = 0;
    int32_t iBottom = 0;
    m_xRows.Layout(xLayout, iRight, iBottom);
    // Rows that reach 200 across and 90 down give a control of 205 by 95.
    SetSize(iRight + kiBasicTreeMargin, iBottom + kiBasicTreeMargin);
}

bool CBasicTreeCtrl::UpdateVisualization()
{
    CDevAbstraction* pxDevice = GetDevice();
    const CVisualization* pxSkin =
        pxDevice != nullptr ? CVisualizationMgr::Get().GetVisualization(pxDevice, GetVisualizationId()) : nullptr;
    // Metrics must be taken before RecalcLayout, which uses the box width and the minimum row
    // height. That height is the larger of font and box: 14 and 9 give 14. Without a skin the
    // earlier values stay in use.
    if (pxSkin != nullptr) {
        int32_t iAscent = 0;
        int32_t iDescent = 0;
        pxSkin->GetFontMetrics(FONT_TextBox, m_iFontHeight, iAscent, iDescent);
        m_xRows.m_iBoxWidth = pxSkin->GetMetrics()[VM_ExpandBoxWidth];
        m_xRows.m_iBoxHeight = pxSkin->GetMetrics()[VM_ExpandBoxHeight];
        m_iMinRowHeight = std::max(m_iFontHeight, m_xRows.m_iBoxHeight);
        m_xRows.MeasureTexts(pxDevice, *pxSkin);
    }
    OnResize();
    RecalcLayout();
    return CWindow::UpdateVisualization();
}

bool CBasicTreeCtrl::LooksDisabled() const
{
    // A disabled parent makes the tree look disabled too; the mouse handlers refuse presses on the
    // same test.
    const CWindow* pxParent = GetParentWindow();
    return !IsEnabled() || (pxParent != nullptr && !pxParent->IsEnabled());
}

void CBasicTreeCtrl::Paint(CPaintContext& p_rxContext)
{
    const CVisualization* pxSkin =
        CVisualizationMgr::Get().GetVisualization(p_rxContext.GetDevice(), GetVisualizationId());
    if (pxSkin == nullptr) {
        return;
    }
    pxSkin->FillBackground(p_rxContext, GetRect(), LooksDisabled() ? BG_DisabledEditable : BG_Window);
    m_xRows.Paint(p_rxContext, *pxSkin, LooksDisabled());
}

}  // namespace Weve
