// The drop button's mouse handling: opening, switching and closing menus,
// the hover timer of sub-lists.
#include "wefa/wefaDropButton.h"
#include "wefa/wefaMenuState.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"

namespace Weve {

// A press on the bar while a menu is open closes it, opens this button's list and arms
// m_bCloseAtRelease, so the release closes it again. Below the bar, a press opens a list that is
// not shown yet; otherwise it ends the whole menu.
void CDropButton::HandlePress()
{
    CMenuState& rxState = CMenuState::Get();
    if (m_bTopLevel) {
        rxState.m_bCloseAtRelease = false;
        if (rxState.m_bMenuMode) {
            rxState.CloseAll();
            rxState.m_bCloseAtRelease = true;
        }
        rxState.m_bMenuMode = true;
    }
    if (HasItems() && !m_xList.IsListShown()) {
        InvalidateWindow();
        ShowList();
        return;
    }
    // Looked up before CloseAll, so the frame can be taken off whatever CloseAll does to
    // m_iCurrentTop.
    CWindow* pxTop = CWindowMgr::Get().GetWindow(rxState.m_iCurrentTop);
    rxState.CloseAll();
    if (pxTop != nullptr) {
        pxTop->SetFrame(false);
    }
    rxState.m_iCurrentTop = 0;
}

void CDropButton::HandleRelease()
{
    CMenuState& rxState = CMenuState::Get();
    // HandlePress turned menu mode on, but a button without items has no list to keep it for.
    if (m_bTopLevel && !HasItems()) {
        rxState.m_bMenuMode = false;
    }
    if (rxState.m_bCloseAtRelease) {
        rxState.m_bCloseAtRelease = false;
        rxState.CloseAll();
    }
}

void CDropButton::HandleEnter()
{
    CMenuState& rxState = CMenuState::Get();
    m_bHighlighted = true;
    if (m_bTopLevel) {
        SetFrame(true);
        // With a menu open, moving along the bar switches to this button's menu without a click.
        if (rxState.m_iCurrentTop != GetHandle() && rxState.m_bListsShown) {
            rxState.CloseAll();
            if (HasItems()) {
                rxState.m_bMenuMode = true;
                ShowList();
            }
        }
        return;
    }
    CDropButtonList* pxParent = GetParentList();
    if (pxParent == nullptr) {
        return;
    }
    pxParent->SetHighlight(m_iRow, GetHandle());
    const CWindowHandle iParent = pxParent->GetHandle();
    // Closes the lists opened beyond the parent, such as a neighbour's sub-list. The parent is
    // then looked up by handle before it is used again.
    rxState.CloseAbove(iParent);
    CWindowMgr& rxMgr = CWindowMgr::Get();
    if (rxMgr.GetWindow(iParent) != nullptr) {
        rxMgr.BringWindowToTop(iParent, true);
    }
    if (HasItems() && !m_xList.IsListShown()) {
        // A restart is a new timer on this item: the running one may belong to another.
        rxState.StopHoverTimer();
        rxState.m_iHoverTimer = rxMgr.SetTimer(GetHandle(), CMenuState::kiHoverDelayMs, false);
    }
}

void CDropButton::HandleLeave()
{
    CMenuState& rxState = CMenuState::Get();
    m_bHighlighted = false;
    if (m_bTopLevel) {
        // In menu mode the frame stays, marking the button whose menu is in use.
        if (!rxState.m_bMenuMode) {
            SetFrame(false);
        }
        return;
    }
    if (!HasItems()) {
        return;
    }
    rxState.StopHoverTimer();
    if (m_xList.IsListShown()) {
        CWindowMgr& rxMgr = CWindowMgr::Get();
        // The timer goes to the list, whose OnCloseTimer does the closing. The earlier one is
        // unset first, since m_iCloseTimer can hold one timer at a time.
        rxMgr.UnsetTimer(rxState.m_iCloseTimer);
        rxState.m_iCloseTimer = rxMgr.SetTimer(m_xList.GetHandle(), CMenuState::kiCloseDelayMs, false);
    }
}

void CDropButton::OnHoverTimer()
{
    CMenuState::Get().m_iHoverTimer = -1;
    if (!HasItems()) {
        return;
    }
    // Lists beyond the parent go before this one is pushed, so the open lists form a single path
    // from the bar.
    if (const CDropButtonList* pkParent = GetParentList(); pkParent != nullptr) {
        CMenuState::Get().CloseAbove(pkParent->GetHandle());
    }
    ShowList();
}

bool CDropButton::DispatchMessage(const CEvtPointer& p_krMsg)
{
    if (!p_krMsg) {
        return false;
    }
    const CEvtClass xId = p_krMsg->GetClass();
    if (xId == UIMsg::sTimer) {
        // Timers are told apart by their id; one that is not the current hover timer goes to the
        // base class.
        if (WefaWordA(p_krMsg) == CMenuState::Get().m_iHoverTimer) {
            OnHoverTimer();
            return true;
        }
        return CBasicButton::DispatchMessage(p_krMsg);
    }
    // Keys are reported as unhandled here; the menu's keys are handled in CDropButtonList.
    if (xId == UIMsg::sCharKey || xId == UIMsg::sCtrlKey) {
        return false;
    }
    if (xId == UIMsg::sMLDown) {
        HandlePress();
    } else if (xId == UIMsg::sMLUp) {
        HandleRelease();
    } else if (xId == UIMsg::sMEnter) {
        HandleEnter();
    } else if (xId == UIMsg::sMLeave) {
        HandleLeave();
    }
    InvalidateWindow();
    return CBasicButton::DispatchMessage(p_krMsg);
}

}  // namespace Weve
