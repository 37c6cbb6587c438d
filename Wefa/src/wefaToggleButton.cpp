// The toggle button: its state, the group release and its look.
#include "wefa/wefaToggleButton.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaVisualization.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"

namespace Weve {

CToggleButton::CToggleButton()
{
    SetTabStop(true);
}

CToggleButton::CToggleButton(const YPnt& p_krPos, const YStr& p_krText) : CButton(p_krPos, p_krText)
{
    SetTabStop(true);
}

YStr CToggleButton::GetClassDescription() const
{
    return YStr("CToggleButton Label = ") + GetCaption();
}

void CToggleButton::SetToggleButtonState(bool p_bToggled)
{
    // Setting the same state again sends nothing. This also ends the group release, as siblings
    // already off do not react.
    if (m_bToggled == p_bToggled) {
        return;
    }
    m_bToggled = p_bToggled;
    UpdateBitmap();
    const CWindowHandle iSelf = GetHandle();
    const CWindowHandle iParent = GetParentHandle();
    // Only switching on releases the siblings; a button switched off by them sends no release of
    // its own.
    if (m_bGrouped && m_bToggled && iParent != 0) {
        SendToSiblings(iParent, iSelf, UIMsg::sTBtnClr);
        // A sibling's handler may have deleted this button.
        if (CWindowMgr::Get().GetWindow(iSelf) != this) {
            return;
        }
    }
    PostControlEvent(*this, UIMsg::sTBtnChn);
    InvalidateWindow();
}

bool CToggleButton::DoOnClick()
{
    // Taken before the state changes, because handlers run in between may delete this button;
    // afterwards only the handle can tell, and no member may be touched.
    const CWindowHandle iSelf = GetHandle();
    SetToggleButtonState(!m_bToggled);
    if (CWindowMgr::Get().GetWindow(iSelf) != this) {
        return false;
    }
    PostControlEvent(*this, UIMsg::sTBtnChn);
    return CButton::DoOnClick();
}

bool CToggleButton::DispatchMessage(const CEvtPointer& p_krMsg)
{
    if (p_krMsg && p_krMsg->HasTag(UIMsg::sTBtnClr)) {
        if (m_bGrouped) {
            SetToggleButtonState(false);
        }
        // The release message counts as handled even when the button is not grouped and ignores
        // it.
        return true;
    }
    return CButton::DispatchMessage(p_krMsg);
}

void CToggleButton::UpdateBitmap()
{
    // A button that is toggled on looks the same as one held down.
    ShowStateBitmap(GetPressed() || m_bToggled);
}

void CToggleButton::Paint(CPaintContext& p_rxContext)
{
    // Refreshed on each paint, since the pressed state can change without passing through
    // SetToggleButtonState.
    UpdateBitmap();
    // Calls CWindow's paint directly, passing over CButton's; the frame is chosen below with the
    // toggle state in mind.
    CWindow::Paint(p_rxContext);
    if (!HasFlag(WF_Frame)) {
        return;
    }
    const CVisualization* pxSkin =
        CVisualizationMgr::Get().GetVisualization(p_rxContext.GetDevice(), GetVisualizationId());
    if (pxSkin == nullptr) {
        return;
    }
    int32_t iFrame = FT_BtnUp;
    // Down is tested first, so a toggled button keeps its down frame even while it is active.
    if (GetPressed() || m_bToggled) {
        iFrame = FT_BtnDown;
    } else if (GetActive() && IsEnabled()) {
        iFrame = FT_BtnUpActive;
    }
    pxSkin->DrawFrame(p_rxContext, YRct(0, 0, GetWidth(), GetHeight()), iFrame, IsEnabled() ? 0 : 1);
}

}  // namespace Weve
