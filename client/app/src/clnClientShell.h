#pragma once
// The client's script shell: its errors and prints go to the client console.
// The console is a window of the desktop's tree, reached by its handle, so
// a console already gone takes nothing.
#include "clnConsoleWnd.h"
#include "wefa/wefaWindowMgr.h"
#include "zsl/zslShell.h"

namespace cln {

class CClientShell : public CShellBase
{
public:
    explicit CClientShell(CConsoleWnd& p_rxConsole) : m_iConsole(p_rxConsole.GetHandle()) {}

    void OnError(const YStr& p_krText) override
    {
        if (CConsoleWnd* pxConsole = GetConsole()) {
            pxConsole->PrintError(p_krText);
        }
    }
    void OnPrint(const YStr& p_krText) override
    {
        if (CConsoleWnd* pxConsole = GetConsole()) {
            pxConsole->SetOutput(p_krText);
        }
    }

private:
    CConsoleWnd* GetConsole() const { return static_cast<CConsoleWnd*>(Weve::CWindowMgr::Get().GetWindow(m_iConsole)); }

    Weve::CWindowHandle m_iConsole;
};

}  // namespace cln
