#pragma once
// The text consoles: a title, a command edit that runs its last logical line
// on Enter, and a one-result output line, as a hidden 400 x 400 window.
#include "wefa/wefaEdit.h"
#include "wefa/wefaStaticCtrl.h"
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
constexpr int32_t kiConsoleOutputHeight = 50;
constexpr int32_t kiConsoleEnterKey = 260;

class CConsoleWnd;

class CConsoleEdit : public Weve::CEdit
{
public:
    explicit CConsoleEdit(CConsoleWnd& p_rxConsole);

    // After the edit's own handling, Enter runs the last logical line unless
    // the text ends in "\" and a line break; every key counts as handled.
    bool OnControlKey(int32_t p_iKey, uint8_t p_iMods) override;
    bool OnDeactivate() override;

private:
    CConsoleWnd& m_rxConsole;
};

class CConsoleWnd : public Weve::CWindow
{
public:
    explicit CConsoleWnd(const char* p_pkName);

    // Gives the command edit the keyboard focus.
    bool OnActivate() override;
    virtual void Execute(const YStr& p_krText);
    void PrintError(const YStr& p_krText) { m_pxOutput->SetText(YStr("ERROR: ") + p_krText); }
    void SetOutput(const YStr& p_krText) { m_pxOutput->SetText(p_krText); }

    const YStr& GetTitle() const { return m_pxTitle->GetText(); }
    const YStr& GetOutput() const { return m_pxOutput->GetText(); }
    // The children live as long as the console.
    CConsoleEdit& GetEdit() { return *m_pxEdit; }
    Weve::CStaticCtrl& GetTitleLabel() { return *m_pxTitle; }
    Weve::CEdit& GetOutputLine() { return *m_pxOutput; }
    bool IsVisible() const { return HasFlag(Weve::WF_Visible); }

private:
    Weve::CStaticCtrl* m_pxTitle;
    CConsoleEdit* m_pxEdit;
    Weve::CEdit* m_pxOutput;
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
