// The spin control's frame: buttons, edit field, layout, keys and events.
#include "wefa/wefaSpinCtrl.h"

#include "wefa/wefaPaintContext.h"
#include "wefa/wefaVisMetrics.h"
#include "wefa/wefaVisualization.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"

#include <algorithm>

namespace Weve {

CSpinButton::CSpinButton(int32_t p_iDirection) : m_iDirection(p_iDirection)
{
    SetSound(CButton::kpkClickSound);
    SetSoundFailed(CButton::kpkFailSound);
}

void CSpinButton::Paint(CPaintContext& p_rxContext)
{
    const CVisualization* pxSkin =
        CVisualizationMgr::Get().GetVisualization(p_rxContext.GetDevice(), GetVisualizationId());
    if (pxSkin != nullptr) {
        // A disabled button is drawn up even while it is pressed or holds the capture.
        const bool bDown = IsEnabled() && (GetPressed() || IsMouseCaptured());
        pxSkin->DrawSpinButton(p_rxContext, YPnt(0, 0), m_iDirection, bDown ? FT_BtnDown : FT_BtnUp);
    }
}

bool CSpinButton::DoOnClick()
{
    // The sound starts before the base class handles the click, whatever that handling returns.
    PlayClickSound();
    return CBasicButton::DoOnClick();
}

// Draws a text box frame over the window's full size, in its disabled look if the window is
// disabled. Without a skin nothing is drawn.
void PaintTextBoxFrame(const CWindow& p_krWindow, CPaintContext& p_rxContext)
{
    const CVisualization* pxSkin =
        CVisualizationMgr::Get().GetVisualization(p_rxContext.GetDevice(), p_krWindow.GetVisualizationId());
    if (pxSkin != nullptr) {
        pxSkin->DrawFrame(p_rxContext, YRct(0, 0, p_krWindow.GetWidth(), p_krWindow.GetHeight()), FT_TextBox,
                          p_krWindow.IsEnabled() ? 0 : TP_Disabled);
    }
}

CSpinCtrl::CSpinCtrl()
{
    Build();
}

CSpinCtrl::CSpinCtrl(const YPnt& p_krPos)
{
    Build();
    SetPos(p_krPos);
}

// Common to both constructors. The edit field gives up its own frame and tab stop because the
// control takes over both: it paints the frame around all parts and passes activation on to the
// field.
void CSpinCtrl::Build()
{
    m_xEdit.SetFrame(false);
    m_xEdit.SetTabStop(false);
    AddChild(m_xFirst.GetHandle(), YStr());
    AddChild(m_xSecond.GetHandle(), YStr());
    AddChild(m_xEdit.GetHandle(), YStr());
    SetTabStop(true);
    SetFrame(true);
    // SetStyle sets the arrow directions and loads the metrics through UpdateVisualization, so the
    // size set next is computed with them if a skin is at hand.
    SetStyle(0);
    SetSize(100, 100);
}

CSpinCtrl::~CSpinCtrl()
{
    // The three children are members of this object, so they are taken out of the child list
    // before their own destructors run.
    RemoveChild(m_xEdit.GetHandle());
    RemoveChild(m_xSecond.GetHandle());
    RemoveChild(m_xFirst.GetHandle());
}

void CSpinCtrl::AttachScriptObject(CWindowScriptObject* p_pxObject)
{
    CWindow::AttachScriptObject(p_pxObject);
    m_xOnChange.BindSlot(p_pxObject, kiSlotOnChange);
}

bool CSpinCtrl::FireOnChange()
{
    return FireControlEvent(*this, UIMsg::sSpinChn, m_xOnChange, [this] { return OnChange(); });
}

// A non-zero style puts the buttons on either side of the field with right and left arrows; zero
// stacks them with up and down arrows. In both, the first button steps up and the second down.
void CSpinCtrl::SetStyle(int32_t p_iStyle)
{
    m_iStyle = p_iStyle;
    m_xFirst.SetDirection(p_iStyle != 0 ? BT_RightArrow : BT_UpArrow);
    m_xSecond.SetDirection(p_iStyle != 0 ? BT_LeftArrow : BT_DownArrow);
    UpdateVisualization();
}

// The requested height is ignored, since the buttons decide it. With insets of 2 above and below
// and a button height of 9, the stacked style gives 2 + 2 + 18 = 22 and the side-by-side style 13.
// The sum is 64-bit and capped at INT32_MAX.
void CSpinCtrl::SetSize(int32_t p_iWidth, int32_t)
{
    const YRct xInsets = GetFrameSize();
    const int64_t iHeight = static_cast<int64_t>(xInsets.top) + xInsets.bottom +
                            static_cast<int64_t>(m_iButtonHeight) * (m_iStyle != 0 ? 1 : 2);
    CWindow::SetSize(p_iWidth, static_cast<int32_t>(std::min<int64_t>(iHeight, INT32_MAX)));
}

bool CSpinCtrl::OnResize()
{
    const YRct xInsets = GetFrameSize();
    const int32_t iHeight = GetHeight() - xInsets.top - xInsets.bottom;
    const int32_t iWidth = GetWidth() - xInsets.left - xInsets.right;
    // For an inner width of 80 and buttons 15 wide, the stacked style gives the field 65 and puts
    // both buttons at x = 65. Otherwise the field gets 50 and starts at 15, with the second button
    // at 0 and the first at 65.
    if (m_iStyle == 0) {
        const int32_t iEdit = iWidth - m_iButtonWidth;
        m_xEdit.SetSize(iEdit, iHeight);
        m_xEdit.SetPos(0, 0);
        m_xFirst.SetPos(iEdit, 0);
        m_xSecond.SetPos(iEdit, m_iButtonHeight);
    } else {
        const int32_t iEdit = iWidth - 2 * m_iButtonWidth;
        m_xEdit.SetSize(iEdit, iHeight);
        m_xEdit.SetPos(m_iButtonWidth, 0);
        m_xSecond.SetPos(0, 0);
        m_xFirst.SetPos(iEdit + m_iButtonWidth, 0);
    }
    return true;
}

bool CSpinCtrl::UpdateVisualization()
{
    CWindow::UpdateVisualization();
    CDevAbstraction* pxDevice = GetDevice();
    const CVisualization* pxSkin =
        pxDevice != nullptr ? CVisualizationMgr::Get().GetVisualization(pxDevice, GetVisualizationId()) : nullptr;
    if (pxSkin != nullptr) {
        // Each style has its own pair of metrics, with the height directly after the width.
        const int32_t iFirst = m_iStyle == 0 ? VM_SpinWidth : VM_SpinAltWidth;
        m_iButtonWidth = pxSkin->GetMetrics()[iFirst];
        m_iButtonHeight = pxSkin->GetMetrics()[iFirst + 1];
        m_xFirst.SetSize(m_iButtonWidth, m_iButtonHeight);
        m_xSecond.SetSize(m_iButtonWidth, m_iButtonHeight);
        const YRct xInsets = pxSkin->GetFrameInsets(FT_TextBox);
        // The frame size must be set before SetSize, which adds the insets to the button heights.
        SetFrameSize(xInsets.left, xInsets.top, xInsets.right, xInsets.bottom);
        SetSize(GetWidth(), GetHeight());
    }
    // Runs even without a skin or a change of size, because a new style alone already moves the
    // children.
    OnResize();
    return true;
}

bool CSpinCtrl::OnActivate()
{
    // The control holds the tab stop, but typing belongs in the edit field, so activation is
    // handed on to it.
    CWindowMgr::Get().BringWindowToTop(m_xEdit.GetHandle(), true);
    return true;
}

bool CSpinCtrl::DispatchMessage(const CEvtPointer& p_krMsg)
{
    // The step is taken when a button goes down, not on the finished click. The message is
    // consumed whoever sent it.
    if (p_krMsg && p_krMsg->GetClass() == UIMsg::sBtnDown) {
        const uint32_t iSender = WefaSender(p_krMsg);
        if (iSender == m_xFirst.GetHandle()) {
            StepUp();
        } else if (iSender == m_xSecond.GetHandle()) {
            StepDown();
        }
        return true;
    }
    if (p_krMsg && p_krMsg->GetClass() == UIMsg::sCtrlKey) {
        return OnCtrlKey(WefaWordA(p_krMsg));
    }
    return CWindow::DispatchMessage(p_krMsg);
}

bool CSpinCtrl::OnCtrlKey(int32_t p_iKey)
{
    // A disabled control swallows the key by returning true. When enabled, it returns false for
    // keys other than up and down, marking them as unhandled.
    if (!IsEnabled()) {
        return true;
    }
    if (p_iKey == kiKeyUp) {
        StepUp();
        return true;
    }
    if (p_iKey == kiKeyDown) {
        StepDown();
        return true;
    }
    return false;
}

void CSpinCtrl::Paint(CPaintContext& p_rxContext)
{
    PaintTextBoxFrame(*this, p_rxContext);
}

}  // namespace Weve
