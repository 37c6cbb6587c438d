#pragma once
// The text consoles: a title, a command edit that runs its last logical line
// on Enter, and a one-result output line. The UI toolkit's edit and static
// controls are not here yet, so the two text areas are plain texts for now.
#include "yem/yStr.h"

#include <cstdint>

class CClientConMgr;
class CShellBase;

namespace cln {

constexpr int32_t kiConsoleWidth = 400;
constexpr int32_t kiConsoleHeight = 400;
constexpr int32_t kiConsoleEnterKey = 260;

class CConsoleWnd;

class CConsoleEdit
{
public:
    explicit CConsoleEdit(CConsoleWnd& p_rxConsole) : m_rxConsole(p_rxConsole) {}

    // Appends typed text at the end, as the edit control would.
    void Type(const YStr& p_krText) { m_sText += p_krText; }
    // Enter adds a line break and runs the last logical line unless the
    // line ends in "\"; every key counts as handled.
    bool OnKey(int32_t p_iKey);
    bool OnDeactivate() const { return false; }
    const YStr& GetText() const { return m_sText; }

private:
    CConsoleWnd& m_rxConsole;
    YStr m_sText;
};

class CConsoleWnd
{
public:
    explicit CConsoleWnd(const char* p_pkName);
    virtual ~CConsoleWnd() = default;
    CConsoleWnd(const CConsoleWnd&) = delete;
    CConsoleWnd& operator=(const CConsoleWnd&) = delete;

    virtual void Execute(const YStr& p_krText);
    void PrintError(const YStr& p_krText) { m_sOutput = YStr("ERROR: ") + p_krText; }
    void SetOutput(const YStr& p_krText) { m_sOutput = p_krText; }

    const YStr& GetTitle() const { return m_sTitle; }
    const YStr& GetOutput() const { return m_sOutput; }
    CConsoleEdit& GetEdit() { return m_xEdit; }
    bool IsVisible() const { return m_bVisible; }
    void SetVisible(bool p_bVisible) { m_bVisible = p_bVisible; }

private:
    YStr m_sTitle;
    YStr m_sOutput;
    CConsoleEdit m_xEdit;
    bool m_bVisible = false;
};

// "Client": runs what is typed in the client shell.
class CClientConsole : public CConsoleWnd
{
public:
    CClientConsole() : CConsoleWnd("Client") {}
    void SetTarget(CShellBase* p_pxShell) { m_pxShell = p_pxShell; }
    void Execute(const YStr& p_krText) override;

private:
    CShellBase* m_pxShell = nullptr;
};

// "Server": sends what is typed to the game server; also shows the server's
// texts, as text only.
class CServerConsole : public CConsoleWnd
{
public:
    CServerConsole() : CConsoleWnd("Server") {}
    void SetTarget(CClientConMgr* p_pxConMgr) { m_pxConMgr = p_pxConMgr; }
    void Execute(const YStr& p_krText) override;

private:
    CClientConMgr* m_pxConMgr = nullptr;
};

}  // namespace cln
