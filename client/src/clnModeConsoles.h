#pragma once
// A mode's two consoles and its client shell, created and deleted in the
// order the desktop and the shell's console pointer need.
#include "clnClientShell.h"
#include "clnConsoleWnd.h"

#include <memory>

class CZSLSystem;

namespace cln {

class CModeConsoles
{
public:
    ~CModeConsoles() { Destroy(); }

    // The shell writes its file into p_pkFolder.
    void Create(CZSLSystem& p_rxSystem, const char* p_pkFolder);
    // Client console, client shell, server console; the pointers cleared.
    void Destroy();

    CClientConsole* GetClientConsole() { return m_pxClient.get(); }
    CServerConsole* GetServerConsole() { return m_pxServer.get(); }
    CClientShell* GetShell() { return m_pxShell.get(); }

private:
    std::unique_ptr<CClientConsole> m_pxClient;
    std::unique_ptr<CClientShell> m_pxShell;
    std::unique_ptr<CServerConsole> m_pxServer;
};

}  // namespace cln
