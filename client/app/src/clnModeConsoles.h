#pragma once
// A mode's two consoles and its client shell, created and deleted in the
// order the desktop and the shell's console need. The consoles are windows
// of the desktop's tree: they are reached by handle, since the desktop
// deletes its children when it goes first.
#include "clnClientShell.h"
#include "clnConsoleWnd.h"

#include <memory>

class CZSLSystem;

namespace cln {

class CModeConsoles
{
public:
    CModeConsoles() = default;
    CModeConsoles(const CModeConsoles&) = delete;
    CModeConsoles& operator=(const CModeConsoles&) = delete;
    ~CModeConsoles() { Destroy(); }

    // The shell writes its file into p_pkFolder; the desktop, when there is
    // one, takes both consoles as children.
    void Create(CZSLSystem& p_rxSystem, const char* p_pkFolder, Weve::CWindow* p_pxDesktop);
    // Client console, client shell, server console; the handles cleared.
    void Destroy();

    CClientConsole* GetClientConsole() const
    {
        return static_cast<CClientConsole*>(Weve::CWindowMgr::Get().GetWindow(m_iClient));
    }
    CServerConsole* GetServerConsole() const
    {
        return static_cast<CServerConsole*>(Weve::CWindowMgr::Get().GetWindow(m_iServer));
    }
    CClientShell* GetShell() { return m_pxShell.get(); }
    // Shows a hidden console (the other one hides first) on top with the
    // focus, or hides a shown one and gives the focus back to the window
    // that had it. False without that console.
    bool Switch(bool p_bClient);

private:
    static void DeleteConsole(Weve::CWindowHandle& p_riHandle);
    static bool HoldsFocus(const Weve::CWindow& p_krConsole);

    Weve::CWindowHandle m_iClient = 0;
    std::unique_ptr<CClientShell> m_pxShell;
    Weve::CWindowHandle m_iServer = 0;
    // The focus before each console was shown.
    Weve::CWindowHandle m_iClientFocus = 0;
    Weve::CWindowHandle m_iServerFocus = 0;
};

}  // namespace cln
