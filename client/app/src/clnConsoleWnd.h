#pragma once
// The text consoles: a title, a command edit that runs its last logical line
// on Enter, and a one-result output line, as a hidden 400 x 400 window. The
// UI toolkit's edit and static controls are not here yet, so the title and
// the two text areas hold plain texts for now; the command edit is already
// a child window, so that the console can hand it the focus.
#include "wefa/wefaWindow.h"
#include "yem/yStr.h"

#include <cstdint>

class CClientConMgr;
class CShellBase;

namespace cln {

constexpr int32_t kiConsoleWidth = 400;
constexpr int32_t kiConsoleHeight = 400;
constexpr int32_t kiConsoleTitleHeight = 20;
constexpr int32_t kiConsoleEditHeight = 330;
constexpr int32_t kiConsoleEnterKey = 260;

class CConsoleWnd;

class CConsoleEdit : public Weve::CWindow
{
public:
    explicit CConsoleEdit(CConsoleWnd& p_rxConsole) : m_rxConsole(p_rxConsole) {}

    // Appends typed text at the end, as the edit control would.
    void Type(const YStr& p_krText) { m_sText += p_krText; }
    // Enter adds a line break and runs the last logical line unless the
    // line ends in "\"; every key counts as handled.
    bool OnKey(int32_t p_iKey);
    bool OnCharacterKey(int32_t p_iKey, uint8_t p_iMods) override;
    bool OnControlKey(int32_t p_iKey, uint8_t p_iMods) override;
    bool OnDeactivate() override { return false; }
    YStr GetClassDescription() const override { return YStr("CEdit Content = ") + m_sText; }
    const YStr& GetText() const { return m_sText; }

private:
    CConsoleWnd& m_rxConsole;
    YStr m_sText;
};

class CConsoleWnd : public Weve::CWindow
{
public:
    explicit CConsoleWnd(const char* p_pkName);

    // Gives the command edit the keyboard focus.
    bool OnActivate() override;
    virtual void Execute(const YStr& p_krText);
    void PrintError(const YStr& p_krText) { m_sOutput = YStr("ERROR: ") + p_krText; }
    void SetOutput(const YStr& p_krText) { m_sOutput = p_krText; }

    const YStr& GetTitle() const { return m_sTitle; }
    const YStr& GetOutput() const { return m_sOutput; }
    // The edit is a child: it lives as long as the console.
    CConsoleEdit& GetEdit() { return *m_pxEdit; }
    bool IsVisible() const { return HasFlag(Weve::WF_Visible); }

private:
    YStr m_sTitle;
    YStr m_sOutput;
    CConsoleEdit* m_pxEdit;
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
