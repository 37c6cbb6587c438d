// The shared menu state: closing all lists, or the lists above one.
#include "wefa/wefaMenuState.h"

#include "wefa/wefaDropButton.h"
#include "wefa/wefaWindowMgr.h"

#include <algorithm>

namespace Weve {

// The state is created on first use and owned by the window manager, so there is one per manager
// and CMenuState::Get returns that one.
CMenuState& CWindowMgr::GetMenuState()
{
    if (m_pxMenuState == nullptr) {
        m_pxMenuState = std::make_unique<CMenuState>();
    }
    return *m_pxMenuState;
}

CMenuState& CMenuState::Get()
{
    return CWindowMgr::Get().GetMenuState();
}

// -1 stands for no timer, so a repeated call does nothing.
void CMenuState::StopCloseTimer()
{
    if (m_iCloseTimer != -1) {
        CWindowMgr::Get().UnsetTimer(m_iCloseTimer);
        m_iCloseTimer = -1;
    }
}

void CMenuState::StopHoverTimer()
{
    if (m_iHoverTimer != -1) {
        CWindowMgr::Get().UnsetTimer(m_iHoverTimer);
        m_iHoverTimer = -1;
    }
}

bool CMenuState::IsOpen(CWindowHandle p_iList) const
{
    return std::find(m_aiOpen.begin(), m_aiOpen.end(), p_iList) != m_aiOpen.end();
}

// Closes lists from the top of the stack down until p_iKeep are left. Each handle is popped before
// ResetClosed runs, so IsOpen already answers false for a list while it is being reset.
void CMenuState::PopAbove(size_t p_iKeep)
{
    CWindowMgr& rxMgr = CWindowMgr::Get();
    while (m_aiOpen.size() > p_iKeep) {
        const CWindowHandle iList = m_aiOpen.back();
        m_aiOpen.pop_back();
        // Only lists are pushed, and a handle that resolves is the same window.
        if (CWindow* pxList = rxMgr.GetWindow(iList); pxList != nullptr) {
            static_cast<CDropButtonList*>(pxList)->ResetClosed();
        }
    }
}

void CMenuState::CloseAll()
{
    // With nothing open, the timer, the current top and the menu mode all stay as they are.
    if (m_aiOpen.empty()) {
        return;
    }
    StopCloseTimer();
    CWindow* pxTop = CWindowMgr::Get().GetWindow(m_iCurrentTop);
    // A highlighted button keeps its frame. This needs m_iCurrentTop, so it has to come before the
    // reset to 0 below.
    if (pxTop != nullptr && !static_cast<CDropButton*>(pxTop)->IsHighlighted()) {
        pxTop->SetFrame(false);
    }
    PopAbove(0);
    m_bListsShown = false;
    m_iCurrentTop = 0;
    m_bMenuMode = false;
}

void CMenuState::CloseAbove(CWindowHandle p_iList)
{
    const auto itList = std::find(m_aiOpen.begin(), m_aiOpen.end(), p_iList);
    if (itList == m_aiOpen.end()) {
        return;
    }
    StopCloseTimer();
    // The list itself stays, hence the + 1: at index 1 of four open lists, two are kept and two
    // closed.
    PopAbove(static_cast<size_t>(itList - m_aiOpen.begin()) + 1);
}

// Closes the given list along with those above it: at index 1 of four, only the first remains. An
// unknown list changes nothing, and the close timer is left alone.
void CMenuState::CloseFrom(CWindowHandle p_iList)
{
    const auto itList = std::find(m_aiOpen.begin(), m_aiOpen.end(), p_iList);
    if (itList != m_aiOpen.end()) {
        PopAbove(static_cast<size_t>(itList - m_aiOpen.begin()));
    }
}

}  // namespace Weve
