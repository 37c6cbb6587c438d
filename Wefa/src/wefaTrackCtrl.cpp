/*
 * Builds the track control's box layout, keeps the list of its elements and decides which one is
 * selected. Child windows are held by handle and looked up when needed, so one that has gone shows
 * up as null. Messages drive the updates: the fold button changes a box and messages the control,
 * which lays itself out again, while a tree message brings the bars in line. Selection goes to the
 * script object first and falls back to SelectElement.
 */
#include "wefa/wefaTrackCtrl.h"

#include "wefa/wefaBoxLayout.h"
#include "wefa/wefaTrackElement.h"
#include "wefa/wefaTrackTree.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"
#include "wefaControlAttrib.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Weve {

namespace {
// One row for each box below the root. Every parent is "main" or a name from an earlier row, and
// BuildLayout adds the rows in this order, so a new row belongs below its parent.
struct STrackBox
{
    const char* m_pkName;
    const char* m_pkParent;
    int32_t m_iStyle;
    float m_fSize;
};

// clang-format off
constexpr STrackBox kaxTrackBoxes[] = {
    {"top", "main", BT_Fixed, CTrackCtrlFoldButton::kfTopHeight},
    {"separator", "main", BT_Fixed, 10.0f},
    {"bottom", "main", BT_Fill, 1.0f},
    {"top_helper", "top", BT_Fill, 1.0f},
    {"top_header", "top_helper", BT_Prop, 0.22f},
    {"top_content", "top_helper", BT_Fill, 1.0f},
    {"left_top", "top_content", BT_Fixed, 140.0f},
    {"right_top", "top_content", BT_Fill, 1.0f},
    {"bottom_helper", "bottom", BT_Fill, 1.0f},
    {"bottom_header", "bottom_helper", BT_Fixed, 20.0f},
    {"bottom_content", "bottom_helper", BT_Fill, 1.0f},
    {"tree", "bottom_content", BT_Fixed, 140.0f},
    {"view", "bottom_content", BT_Fill, 1.0f},
};
// clang-format on

// The root box stacks its boxes top to bottom.
constexpr int32_t kiTrackLayoutVertical = 1;
}  // namespace

// The layout is kept as a plain pointer and used on a click without a check, so it must outlive
// the button. The control is kept by handle.
CTrackCtrlFoldButton::CTrackCtrlFoldButton(CBoxLayout* p_pxLayout, CWindowHandle p_iCtrl)
    : m_pxLayout(p_pxLayout), m_iCtrl(p_iCtrl)
{
    SetCaption("");
}

bool CTrackCtrlFoldButton::DoOnClick()
{
    CLayoutBox* pxTop = m_pxLayout->FindBox("top");
    if (pxTop == nullptr) {
        return true;
    }
    // Unfolding restores the same height the layout table starts with.
    pxTop->m_fScale = pxTop->m_fScale > 0.0f ? 0.0f : kfTopHeight;
    // CTrackCtrl::DispatchMessage answers this message with Relayout; until then only the box's
    // scale has changed.
    CWindowMgr::Get().SendMessage(WefaMakeSenderMessage(UIMsg::sChWSize, GetHandle(), 0, 0), m_iCtrl);
    return true;
}

CTrackCtrl::CTrackCtrl()
{
    SetColor(YColor(0xFFFF0000u));
    SetSize(500, 300);
    BuildLayout();
}

void CTrackCtrl::BuildLayout()
{
    auto* pxLayout = new CBoxLayout("main", kiTrackLayoutVertical);
    for (const STrackBox& krBox : kaxTrackBoxes) {
        pxLayout->AddBox(krBox.m_pkParent, krBox.m_iStyle, krBox.m_fSize, krBox.m_pkName);
    }
    // The layout manager is set before any child is added, because AddChildWithLayout places
    // children by box name.
    SetLayoutMgr(pxLayout);
    AddContainer("top_header_container", "top_header");
    AddContainer("bottom_header_container", "bottom_header");
    auto* pxTree = new CTrackTree();
    m_iTree = pxTree->GetHandle();
    AddChildWithLayout(m_iTree, "tree", "tree");
    auto* pxFold = new CTrackCtrlFoldButton(pxLayout, GetHandle());
    m_iFold = pxFold->GetHandle();
    AddChildWithLayout(m_iFold, "separator", "fold");
    auto* pxView = new CTrackCtrlView(this);
    m_iView = pxView->GetHandle();
    AddChildWithLayout(m_iView, "view", "view");
    AddContainer("left_top_container", "left_top");
    AddContainer("right_top_container", "right_top");
}

void CTrackCtrl::AddContainer(const char* p_pkName, const char* p_pkBox)
{
    auto* pxContainer = new CWindow();
    AddChildWithLayout(pxContainer->GetHandle(), p_pkBox, p_pkName);
}

CTrackCtrl::~CTrackCtrl()
{
    CWindowMgr& rxMgr = CWindowMgr::Get();
    // Elements drop their reference to this control before the bars that hold them are removed, so
    // none still points here while the control goes down.
    for (const CWindowHandle iElement : m_aiElements) {
        if (auto* pxElement = dynamic_cast<CTrackElement*>(rxMgr.GetWindow(iElement)); pxElement != nullptr) {
            pxElement->SetTrackCtrl(nullptr);
        }
    }
    m_aiElements.clear();
    if (CTrackCtrlView* pxView = GetView(); pxView != nullptr) {
        pxView->RemoveAllBars();
    }
    // Delete, not delete: a head a script made goes with its script object.
    for (const std::unique_ptr<STrackEntry>& krEntry : m_axTracks) {
        if (CWindow* pxHead = rxMgr.GetWindow(krEntry->m_iHead); pxHead != nullptr) {
            pxHead->Delete();
        }
    }
    m_axTracks.clear();
}

CTrackTree* CTrackCtrl::GetTree() const
{
    return dynamic_cast<CTrackTree*>(CWindowMgr::Get().GetWindow(m_iTree));
}

CTrackCtrlView* CTrackCtrl::GetView() const
{
    return dynamic_cast<CTrackCtrlView*>(CWindowMgr::Get().GetWindow(m_iView));
}

CWindow* CTrackCtrl::GetFoldButton() const
{
    return CWindowMgr::Get().GetWindow(m_iFold);
}

bool CTrackCtrl::DispatchMessage(const CEvtPointer& p_krMsg)
{
    if (p_krMsg && p_krMsg->GetClass() == UIMsg::sTreeExp) {
        SyncBars();
        return true;
    }
    if (p_krMsg && p_krMsg->GetClass() == UIMsg::sChWSize) {
        Relayout();
        return true;
    }
    // The base class handles the message, but it counts as handled whatever the base returns.
    if (p_krMsg && p_krMsg->GetClass() == UIMsg::sSBChang) {
        CPane::DispatchMessage(p_krMsg);
        return true;
    }
    return CPane::DispatchMessage(p_krMsg);
}

CTrackElement* CTrackCtrl::GetTrackElement(int32_t p_iIndex) const
{
    if (p_iIndex < 0 || p_iIndex >= NumTrackElements()) {
        return nullptr;
    }
    return dynamic_cast<CTrackElement*>(CWindowMgr::Get().GetWindow(m_aiElements[p_iIndex]));
}

bool CTrackCtrl::SetFrameScale(float p_fScale)
{
    // This is the same rounding as in CTrackBar::SnapToFrame: 0.5 rounds to 1 and is accepted,
    // while 0.4 and NaN are refused. The scale is stored unrounded.
    const double dStep = std::isfinite(p_fScale) ? std::round(static_cast<double>(p_fScale)) : 0.0;
    if (dStep < 1.0 || dStep > static_cast<double>(INT32_MAX)) {
        YLogHook::LogAt(kpkControlsLogChannel, kiLogError, {__FILE__, __LINE__},
                        "frame scale %g gives no pixel step: kept %g", static_cast<double>(p_fScale),
                        static_cast<double>(m_fFrameScale));
        return false;
    }
    m_fFrameScale = p_fScale;
    return true;
}

void CTrackCtrl::AddElement(CTrackElement* p_pxElement)
{
    if (p_pxElement == nullptr) {
        return;
    }
    const CWindowHandle iElement = p_pxElement->GetHandle();
    // Adding an element twice keeps one entry, but its track control is set again.
    if (std::find(m_aiElements.begin(), m_aiElements.end(), iElement) == m_aiElements.end()) {
        m_aiElements.push_back(iElement);
    }
    p_pxElement->SetTrackCtrl(this);
}

void CTrackCtrl::RemoveElement(CTrackElement* p_pxElement)
{
    if (p_pxElement == nullptr) {
        return;
    }
    const auto it = std::find(m_aiElements.begin(), m_aiElements.end(), p_pxElement->GetHandle());
    if (it == m_aiElements.end()) {
        return;
    }
    // The entry goes first, so the clearing that follows visits only the remaining elements.
    m_aiElements.erase(it);
    if (p_pxElement->IsSelected()) {
        FireOnSelectElement(nullptr);
    }
}

void CTrackCtrl::FireOnSelectElement(CTrackElement* p_pxElement)
{
    CWindowScriptObject* pxScript = GetScriptObject();
    if (pxScript != nullptr && CWindowMgr::Get().ScriptSystemRunning()) {
        SScriptArgs xArgs;
        xArgs.m_pxWindow = p_pxElement;
        const int32_t iAnswer = pxScript->CallMethod("OnSelectElement", xArgs);
        if (iAnswer == kiScriptFailed) {
            CWindowMgr::Get().ShowScriptError();
        }
        // Only a missing method leads on to the native selection. A script that ran or failed has
        // the last word, and after a failure the selection stays as the script left it.
        if (iAnswer != kiScriptNoMethod) {
            return;
        }
    }
    SelectElement(p_pxElement);
}

void CTrackCtrl::SelectElement(CTrackElement* p_pxElement)
{
    if (p_pxElement == nullptr) {
        for (int32_t i = 0; i < NumTrackElements(); ++i) {
            if (CTrackElement* pxElement = GetTrackElement(i); pxElement != nullptr) {
                pxElement->SetSelected(false);
            }
        }
        return;
    }
    // The handle is taken before the script hears of the clearing, since the script may delete or
    // remove the element. It is selected only if its window still exists and it is still listed.
    const CWindowHandle iElement = p_pxElement->GetHandle();
    FireOnSelectElement(nullptr);
    auto* pxElement = dynamic_cast<CTrackElement*>(CWindowMgr::Get().GetWindow(iElement));
    if (pxElement != nullptr && std::find(m_aiElements.begin(), m_aiElements.end(), iElement) != m_aiElements.end()) {
        pxElement->SetSelected(true);
    }
}

}  // namespace Weve
