/*
 * Builds the console windows and turns typed text into commands. The command edit picks out the
 * last logical line when Enter is pressed and hands it to its console's Execute, which clears the
 * old result. The client console then runs the text in its shell, while the server console wraps
 * it in a message for the connection manager. Shell and connection are set from outside through
 * SetTarget and may be null.
 */
#include "clnConsoleWnd.h"

#include "clnAppMessages.h"
#include "clnApp/clnClientConMgr.h"
#include "wefa/wefaWindowMgr.h"
#include "zsl/zslShell.h"

namespace cln {

CConsoleEdit::CConsoleEdit(CConsoleWnd& p_rxConsole)
    : CEdit(YPnt(0, kiConsoleTitleHeight), YStr(), true), m_rxConsole(p_rxConsole)
{
    SetForceFixedFont(true);
    SetSize(kiConsoleWidth, kiConsoleEditHeight);
}

bool CConsoleEdit::OnControlKey(int32_t p_iKey, uint8_t p_iMods)
{
    // The base edit goes first because the code below expects the text to end in the new line
    // break, with the last typed character at iLength - 2.
    CEdit::OnControlKey(p_iKey, p_iMods);
    const YStr& krText = GetText();
    const int32_t iLength = krText.GetLength();
    if (p_iKey != kiConsoleEnterKey || (iLength > 1 && krText.GetAt(iLength - 2) == '\\')) {
        return true;
    }
    // Back from before the last break to the last break that does not
    // continue a line.
    int32_t iStart = 0;
    // A break after a backslash joins two lines and is passed over. For "a", break, "b", break the
    // scan stops at index 1 and runs the text from that break on; with a backslash before the
    // first break it finds no stop, and iStart stays 0.
    for (int32_t i = iLength - 2; i > 0; --i) {
        if (krText.GetAt(i) == '\n' && krText.GetAt(i - 1) != '\\') {
            iStart = i;
            break;
        }
    }
    m_rxConsole.Execute(krText.Mid(iStart, iLength - iStart));
    return true;
}

bool CConsoleEdit::OnDeactivate()
{
    CEdit::OnDeactivate();
    return false;
}

CConsoleWnd::CConsoleWnd(const char* p_pkName)
    : m_pxTitle(new Weve::CStaticCtrl()), m_pxEdit(new CConsoleEdit(*this)), m_pxOutput(new Weve::CEdit())
{
    SetSize(kiConsoleWidth, kiConsoleHeight);
    SetVisible(false);
    // Owned by the window tree from here on: the console deletes them.
    m_pxTitle->SetPos(0, 0);
    m_pxTitle->SetText(YStr::Create("<< %s >>", p_pkName));
    m_pxTitle->SetSize(kiConsoleWidth, kiConsoleTitleHeight);
    m_pxTitle->SetBackgroundType(Weve::BT_None);
    m_pxTitle->RestoreDefaultTextColor();
    AddChild(m_pxTitle);
    AddChild(m_pxEdit);
    m_pxOutput->SetPos(0, kiConsoleTitleHeight + kiConsoleEditHeight);
    m_pxOutput->SetMultiLine(true);
    m_pxOutput->SetReadOnly(true);
    m_pxOutput->SetForceFixedFont(true);
    m_pxOutput->SetSize(kiConsoleWidth, kiConsoleOutputHeight);
    AddChild(m_pxOutput);
}

bool CConsoleWnd::OnActivate()
{
    // The handle of the edit is raised, not the console's, so typing lands in the command edit.
    Weve::CWindowMgr::Get().BringWindowToTop(m_pxEdit->GetHandle(), true);
    return true;
}

void CConsoleWnd::Execute(const YStr&)
{
    // Clears the previous result; the overrides call this first so that an old error does not
    // outlast a new command.
    m_pxOutput->SetText(YStr());
}

void CClientConsole::Execute(const YStr& p_krText)
{
    CConsoleWnd::Execute(p_krText);
    if (m_pxShell != nullptr) {
        m_pxShell->Execute(p_krText);
    }
}

void CServerConsole::Execute(const YStr& p_krText)
{
    CConsoleWnd::Execute(p_krText);
    // The manager, its server link and an assigned client ID are all needed; -1 counts as no ID.
    if (m_pxConMgr == nullptr || !m_pxConMgr->GetServerLink() || m_pxConMgr->GetClientID() == -1) {
        PrintError(YStr("server not present"));
        return;
    }
    CEvtPointer xMsg;
    // Nothing is sent when the message cannot be built from the text.
    if (BuildSGameCmd31(xMsg, p_krText)) {
        m_pxConMgr->SendToServer(xMsg);
    }
}

}  // namespace cln
