// The tooltip: shown after the source's delay, following a change of
// source or text, hidden as soon as nothing with a tooltip is hovered and
// destroyed one delay later.
#include "wefa/wefaToolTip.h"
#include "wefa/wefaWindowMgr.h"

namespace Weve {

namespace {
// A window without text and title takes the tooltip of its nearest ancestor that has one, so
// children need none of their own.
CWindow* ToolTipSourceFrom(CWindow* p_pxWindow)
{
    for (int32_t iGuard = 0; p_pxWindow != nullptr && iGuard <= CWindow::kiMaxTreeDepth; ++iGuard) {
        if (!p_pxWindow->GetToolTipText().IsEmpty() || !p_pxWindow->GetToolTipTitle().IsEmpty()) {
            return p_pxWindow;
        }
        p_pxWindow = p_pxWindow->GetParentWindow();
    }
    return nullptr;
}
}  // namespace

// The native callback goes before the script and decides alone. With neither, the answer is yes; a
// script that fails counts as no.
bool CWindowMgr::AskToolTip(const YStr& p_krTitle, const YStr& p_krText)
{
    if (m_fnOnToolTip) {
        return m_fnOnToolTip(p_krTitle, p_krText);
    }
    if (m_xOnToolTip.IsNull() || !ScriptSystemRunning()) {
        return true;
    }
    SScriptArgs xArgs;
    xArgs.m_sText = p_krTitle;
    xArgs.m_sText2 = p_krText;
    const int32_t iAnswer = m_pxScriptSystem->CallProc(m_xOnToolTip, xArgs);
    if (iAnswer == kiScriptFailed) {
        ShowScriptError();
    }
    return iAnswer != kiScriptFalse && iAnswer != kiScriptFailed;
}

// Works in two steps over several updates. With a delay of 500 and a first call at 2000 the window
// is hidden at once and destroyed by the first call from 2500 on; a source hovered in between
// clears m_iToolTipHideTime, and the same window can be shown again.
void CWindowMgr::HideToolTip(uint64_t p_iNow)
{
    CWindow* pxToolTip = GetWindow(m_iToolTip);
    if (m_iToolTipHideTime == kiTimeUnset) {
        m_iToolTipHideTime = p_iNow;
        pxToolTip->SetVisible(false);
        m_iToolTipShowTime = kiTimeUnset;
        m_iToolTipOwner = 0;
    } else if (p_iNow >= m_iToolTipHideTime + static_cast<uint64_t>(m_iTooltipDelay)) {
        // Cleared before Destroy, so that code run by it no longer finds a tooltip.
        m_iToolTip = 0;
        m_iToolTipHideTime = kiTimeUnset;
        pxToolTip->Destroy();
    }
}

void CWindowMgr::PlaceToolTip(CWindow* p_pxSource)
{
    CWindow* pxToolTip = GetWindow(m_iToolTip);
    if (pxToolTip == nullptr) {
        return;
    }
    m_iToolTipOwner = p_pxSource->GetHandle();
    pxToolTip->SetText(p_pxSource->GetToolTipText());
    const YPnt xPos = p_pxSource->GetToolTipPos();
    // -1, -1 asks for a place by the pointer, one tooltip height below it.
    if (xPos.x == -1 && xPos.y == -1) {
        pxToolTip->SetPos(m_xMousePos.x, m_xMousePos.y + pxToolTip->GetHeight());
    } else {
        pxToolTip->SetPos(xPos);
    }
}

void CWindowMgr::ShowToolTipFor(CWindow* p_pxSource, uint64_t p_iNow)
{
    if (m_iToolTipShowTime == kiTimeUnset) {
        m_iToolTipShowTime = p_iNow;
    }
    m_iToolTipOwner = p_pxSource->GetHandle();
    const int32_t iDelay = p_pxSource->GetToolTipDelay();
    // A negative delay means the manager's own: first seen at 1000 with a default of 500, the
    // tooltip comes at 1500 at the earliest.
    const uint64_t iWait = static_cast<uint64_t>(iDelay < 0 ? m_iTooltipDelay : iDelay);
    // AskToolTip stands last, so the callback is not asked before the wait is over.
    if (p_iNow < m_iToolTipShowTime + iWait || !m_bShowTooltips ||
        !AskToolTip(p_pxSource->GetToolTipTitle(), p_pxSource->GetToolTipText())) {
        return;
    }
    const CWindowHandle iSource = p_pxSource->GetHandle();
    CToolTip* pxToolTip = new CToolTip();
    m_iToolTip = pxToolTip->GetHandle();
    AddTopLevelWindow(m_iToolTip);
    if (CWindow* pxSource = GetWindow(iSource); pxSource != nullptr) {
        PlaceToolTip(pxSource);
    }
}

void CWindowMgr::UpdateToolTip()
{
    const uint64_t iNow = GetTimeMs();
    CWindow* pxSource = ToolTipSourceFrom(GetWindowFromPoint(m_xMousePos));
    if (pxSource == nullptr) {
        if (GetWindow(m_iToolTip) == nullptr) {
            // Nothing came up: the next source waits its whole delay.
            m_iToolTipShowTime = kiTimeUnset;
        } else if (AskToolTip(YStr(), YStr())) {
            HideToolTip(iNow);
        }
        return;
    }
    m_iToolTipHideTime = kiTimeUnset;
    CWindow* pxToolTip = GetWindow(m_iToolTip);
    if (pxToolTip == nullptr) {
        ShowToolTipFor(pxSource, iNow);
        return;
    }
    const CWindowHandle iSource = pxSource->GetHandle();
    // The callback may delete windows, so both are found again by handle. A refusal leaves the
    // tooltip as it stands.
    if (!AskToolTip(pxSource->GetToolTipTitle(), pxSource->GetToolTipText()) ||
        (pxSource = GetWindow(iSource)) == nullptr || (pxToolTip = GetWindow(m_iToolTip)) == nullptr) {
        return;
    }
    if (!pxToolTip->HasFlag(WF_Visible)) {
        pxToolTip->SetVisible(true);
    }
    const YPnt xPos = pxSource->GetToolTipPos();
    const YPnt xAt = pxToolTip->GetPos();
    // Only a source with a fixed position can count as moved; a tooltip placed by the pointer
    // stays put until the source or the text changes.
    const bool bMoved = !(xPos.x == -1 && xPos.y == -1) && (xPos.x != xAt.x || xPos.y != xAt.y);
    if (iSource != m_iToolTipOwner || pxToolTip->GetText() != pxSource->GetToolTipText() || bMoved) {
        PlaceToolTip(pxSource);
    }
}

}  // namespace Weve
