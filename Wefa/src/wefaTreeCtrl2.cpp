/*
 * Shows a tree directly inside a scrolling window and hands out node pointers instead of ids.
 * m_xRows holds the nodes, the selection and the row geometry, while this class checks the
 * arguments and turns changes into repaints, layout passes and callbacks. Adding or deleting a
 * node needs a new layout; a selection change needs only a repaint and FireOnSelect. A node
 * pointer held by a caller is dead once DeleteItem has freed it.
 */
#include "wefa/wefaTreeCtrl2.h"

#include "wefa/wefaItemData.h"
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

CTreeCtrl2::CTreeCtrl2()
{
    SetFrame(true);
}

CTreeCtrl2::~CTreeCtrl2() = default;

void CTreeCtrl2::AttachScriptObject(CWindowScriptObject* p_pxObject)
{
    CScrollWindow2::AttachScriptObject(p_pxObject);
    m_xOnSelect.Bind(p_pxObject, "OnSelect");
    m_xOnLBtnDblClick.Bind(p_pxObject, "OnLButtonDoubleClick");
    m_xOnRButtonDown.Bind(p_pxObject, "OnRButtonDown");
}

// A null parent is passed on to m_xRows, but any other parent must belong to this tree; otherwise
// the call is logged and gives null.
CTreeCtrl2::CNode* CTreeCtrl2::AddItem(CNode* p_pxParent, const YStr& p_krText, CItemData* p_pxData,
                                       const CBitmapPtr& p_krBitmap)
{
    if (p_pxParent != nullptr && !IsInTree(p_pxParent)) {
        YLogHook::Log(kpkControlsLogChannel, kiLogError, "CTreeCtrl2: parent node is not in this tree");
        return nullptr;
    }
    CNode* pxNode = m_xRows.Add(p_pxParent, p_krText, p_krBitmap);
    if (pxNode == nullptr) {
        return nullptr;
    }
    pxNode->m_pItemData = p_pxData;
    // GetItemData relies on this life record to avoid returning data that has since died.
    pxNode->m_xDataLife = p_pxData != nullptr ? p_pxData->GetScriptLife() : nullptr;
    CDevAbstraction* pxDevice = GetDevice();
    // The width can be measured only with a device and a skin. A node added before they exist gets
    // its width later, when UpdateVisualization measures all texts.
    if (const CVisualization* pxSkin =
            pxDevice != nullptr ? CVisualizationMgr::Get().GetVisualization(pxDevice, GetVisualizationId()) : nullptr) {
        pxNode->m_iTextWidth = pxSkin->GetTextWidth(pxDevice, FONT_TextBox, p_krText);
    }
    InvalidateWindow();
    RecalcLayout();
    return pxNode;
}

// Null is ignored silently, while the root and nodes of another tree are refused with a log entry.
void CTreeCtrl2::DeleteItem(CNode* p_pxNode)
{
    if (p_pxNode == nullptr) {
        return;
    }
    if (p_pxNode == GetRoot() || !IsInTree(p_pxNode)) {
        YLogHook::Log(kpkControlsLogChannel, kiLogError,
                      "CTreeCtrl2: DeleteItem of the root or a foreign node refused");
        return;
    }
    m_xRows.ForgetRemoved(p_pxNode, false);
    if (m_pxLastExpanded == p_pxNode) {
        m_pxLastExpanded = nullptr;
    }
    // Taken out of its parent first, so that no child list still holds the node when it is freed.
    p_pxNode->Detach();
    delete p_pxNode;
    InvalidateWindow();
    RecalcLayout();
}

CItemData* CTreeCtrl2::GetItemData(const CNode* p_pkNode)
{
    const bool bAlive = p_pkNode != nullptr && p_pkNode->m_xDataLife != nullptr && p_pkNode->m_xDataLife->m_bAlive;
    return bAlive ? static_cast<CItemData*>(p_pkNode->m_pItemData) : nullptr;
}

YStr CTreeCtrl2::GetItemText(const CNode* p_pkNode)
{
    return p_pkNode != nullptr ? p_pkNode->m_sText : YStr();
}

// When m_xRows reports false, there is neither a repaint nor an event.
void CTreeCtrl2::Select(CNode* p_pxNode)
{
    if (!m_xRows.Select(p_pxNode)) {
        return;
    }
    InvalidateWindow();
    FireOnSelect();
}

int32_t CTreeCtrl2::Select(CNode* p_pxNode, bool p_bUnselectRest)
{
    if (m_xRows.SelectKeepingRest(p_pxNode, p_bUnselectRest)) {
        InvalidateWindow();
        FireOnSelect();
    }
    return m_xRows.GetSelCount();
}

int32_t CTreeCtrl2::UnSelect(CNode* p_pxNode)
{
    if (m_xRows.UnSelect(p_pxNode)) {
        InvalidateWindow();
        FireOnSelect();
    }
    return m_xRows.GetSelCount();
}

void CTreeCtrl2::EnsureVisible(CNode* p_pxNode)
{
    if (p_pxNode == nullptr || !IsInTree(p_pxNode)) {
        return;
    }
    // Opens the node itself and every ancestor up to the root. The flags are set directly, so no
    // expand event is fired and the last expanded node stays as it was.
    for (CNode* pxNode = p_pxNode; pxNode != nullptr; pxNode = pxNode->m_pxParent) {
        pxNode->m_bExpanded = true;
    }
    // Has to come before m_iY is read, because opening ancestors moves rows.
    RecalcLayout();
    InvalidateWindow();
    // Adding the client offset turns a content position into a window position. A row at 300 with
    // offset -250 lies at 50; 16 high, it ends at 66 and fits a visible height of 200, so nothing
    // scrolls. With offset 0 it ends at 316, and the view scrolls to 300.
    const int32_t iTop = p_pxNode->m_iY + GetClientOffset().y;
    const int32_t iVisible =
        GetHeight() -
        (IsBarShown(SB_Horz) && GetScrollBar(SB_Horz) != nullptr ? GetScrollBar(SB_Horz)->GetHeight() : 0);
    if (iTop < 0 || iTop + p_pxNode->m_iRowHeight > iVisible) {
        ScrollToV(p_pxNode->m_iY);
    }
}

// Ignores nodes without children. It only sets the flag and reports it; ToggleExpanded adds the
// layout and repaint. m_pxLastExpanded is updated on collapsing too, and the event fires even if
// the state was already the same.
void CTreeCtrl2::SetExpanded(CNode* p_pxNode, bool p_bExpanded)
{
    if (p_pxNode == nullptr || p_pxNode->m_apxChildren.empty()) {
        return;
    }
    p_pxNode->m_bExpanded = p_bExpanded;
    m_pxLastExpanded = p_pxNode;
    FireOnExpand();
}

void CTreeCtrl2::AllowMultiSelection(bool p_bAllow)
{
    if (m_xRows.m_bMultiSelect != p_bAllow) {
        m_xRows.m_bMultiSelect = p_bAllow;
        InvalidateWindow();
    }
}

void CTreeCtrl2::SetDrawLines(bool p_bOn)
{
    if (m_xRows.m_bDrawLines != p_bOn) {
        m_xRows.m_bDrawLines = p_bOn;
        InvalidateWindow();
    }
}

void CTreeCtrl2::SetShowNumChildren(bool p_bOn)
{
    if (m_xRows.m_bShowLeafCounts != p_bOn) {
        m_xRows.m_bShowLeafCounts = p_bOn;
        InvalidateWindow();
    }
}

// A script handler takes the place of the virtual OnSelect, which runs only if the script has no
// such method.
void CTreeCtrl2::FireOnSelect()
{
    if (CallControlCallback(m_xOnSelect) == kiScriptNoMethod) {
        OnSelect();
    }
}

// Unlike the other events this one asks no script binding: the virtual runs first, then the parent
// window gets a message.
void CTreeCtrl2::FireOnExpand()
{
    OnExpand();
    CWindowMgr::Get().SendMessage(WefaMakeSenderMessage(UIMsg::sTreeExp, GetHandle(), 0, 0), GetParentHandle());
}

void CTreeCtrl2::FireOnLButtonDoubleClick()
{
    if (CallControlCallback(m_xOnLBtnDblClick) == kiScriptNoMethod) {
        OnLButtonDoubleClick();
    }
}

void CTreeCtrl2::FireOnRButtonDown()
{
    if (CallControlCallback(m_xOnRButtonDown) == kiScriptNoMethod) {
        OnRButtonDown();
    }
}

void CTreeCtrl2::RecalcLayout()
{
    if (GetRoot()->m_apxChildren.empty()) {
        return;
    }
    const YRct xInsets = GetFrameSize();
    // The left start is the inset less 20, so it can be negative: an inset of 2 gives -18.
    const STreeLayout xLayout{xInsets.left - 20, xInsets.top, m_xRows.m_iBoxWidth, m_iRowHeight};
    int32_t iRight = 0;
    int32_t iBottom = 0;
    m_xRows.Layout(xLayout, iRight, iBottom);
    // Layout returns the extent of the rows, and the insets of both sides are added. Insets of 2
    // all round and rows of 150 by 80 give 154 by 84.
    SetContentSize(xInsets.left + xInsets.right + iRight, xInsets.top + xInsets.bottom + iBottom);
}

bool CTreeCtrl2::UpdateVisualization()
{
    const bool bResult = CScrollWindow2::UpdateVisualization();
    CDevAbstraction* pxDevice = GetDevice();
    const CVisualization* pxSkin =
        pxDevice != nullptr ? CVisualizationMgr::Get().GetVisualization(pxDevice, GetVisualizationId()) : nullptr;
    if (pxSkin == nullptr) {
        return bResult;
    }
    int32_t iAscent = 0;
    int32_t iDescent = 0;
    pxSkin->GetFontMetrics(FONT_TextBox, m_iFontHeight, iAscent, iDescent);
    m_xRows.m_iBoxWidth = pxSkin->GetMetrics()[VM_ExpandBoxWidth];
    m_xRows.m_iBoxHeight = pxSkin->GetMetrics()[VM_ExpandBoxHeight];
    // A row must hold both the text and the expand box: a font height of 13 and a box of 9 give
    // 13.
    m_iRowHeight = std::max(m_iFontHeight, m_xRows.m_iBoxHeight);
    m_xRows.MeasureTexts(pxDevice, *pxSkin);
    OnResize();
    // Comes last because it uses the box width, row height and text widths set above.
    RecalcLayout();
    return bResult;
}

// Looks at this window and its direct parent only. The mouse handlers use the same test, so a tree
// that looks disabled also ignores clicks.
bool CTreeCtrl2::LooksDisabled() const
{
    const CWindow* pxParent = GetParentWindow();
    return !IsEnabled() || (pxParent != nullptr && !pxParent->IsEnabled());
}

void CTreeCtrl2::Paint(CPaintContext& p_rxContext)
{
    CScrollWindow2::Paint(p_rxContext);
    const CVisualization* pxSkin =
        CVisualizationMgr::Get().GetVisualization(p_rxContext.GetDevice(), GetVisualizationId());
    if (pxSkin == nullptr) {
        return;
    }
    YRct xOldLocal;
    // Narrows the clip so that rows cannot paint over the frame. The old one has to be restored at
    // the end; the early return above happens before anything was changed.
    const YRct xClip = ClipToInside(p_rxContext, xOldLocal);
    pxSkin->FillBackground(p_rxContext, xClip, LooksDisabled() ? BG_DisabledEditable : BG_Window);
    m_xRows.Paint(p_rxContext, *pxSkin, LooksDisabled());
    RestoreClip(p_rxContext, xOldLocal);
}

}  // namespace Weve
