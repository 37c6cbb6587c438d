#pragma once
// The one menu state of the program: the stack of open drop-down lists,
// the hover and close timers, and the menu-mode flags. It holds handles
// only and lives in the window manager, so it goes with the manager.
#include "wefa/wefaWindow.h"

#include <cstdint>
#include <vector>

namespace Weve {

class CMenuState
{
public:
    static constexpr int32_t kiCloseDelayMs = 400;
    static constexpr int32_t kiHoverDelayMs = 600;

    static CMenuState& Get();

    void CloseAll();
    // Closes the lists opened after the given one; nothing when it is not open.
    void CloseAbove(CWindowHandle p_iList);
    // Closes the list and those opened after it.
    void CloseFrom(CWindowHandle p_iList);
    bool IsOpen(CWindowHandle p_iList) const;
    void Push(CWindowHandle p_iList) { m_aiOpen.push_back(p_iList); }
    CWindowHandle Top() const { return m_aiOpen.empty() ? 0 : m_aiOpen.back(); }
    int32_t NumOpen() const { return static_cast<int32_t>(m_aiOpen.size()); }
    const std::vector<CWindowHandle>& Open() const { return m_aiOpen; }
    void StopCloseTimer();
    void StopHoverTimer();

    int32_t m_iCloseTimer = -1;
    int32_t m_iHoverTimer = -1;
    CWindowHandle m_iCurrentTop = 0;
    bool m_bListsShown = false;
    bool m_bMenuMode = false;
    bool m_bCloseAtRelease = false;

private:
    void PopAbove(size_t p_iKeep);

    std::vector<CWindowHandle> m_aiOpen;
};

}  // namespace Weve
