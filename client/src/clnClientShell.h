#pragma once
// The client's script shell: its errors and prints go to the client console.
#include "clnConsoleWnd.h"
#include "zsl/zslShell.h"

namespace cln {

class CClientShell : public CShellBase
{
public:
    explicit CClientShell(CConsoleWnd& p_rxConsole) : m_rxConsole(p_rxConsole) {}

    void OnError(const YStr& p_krText) override { m_rxConsole.PrintError(p_krText); }
    void OnPrint(const YStr& p_krText) override { m_rxConsole.SetOutput(p_krText); }

private:
    CConsoleWnd& m_rxConsole;
};

}  // namespace cln
