#include "clnConsoleWnd.h"

#include "clnAppMessages.h"
#include "clnApp/clnClientConMgr.h"
#include "wefa/wefaWindowMgr.h"
#include "zsl/zslShell.h"

namespace cln {

bool CConsoleEdit::OnKey(int32_t p_iKey)
{
    if (p_iKey != kiConsoleEnterKey) {
        return true;
    }
    m_sText += '\n';
    const int32_t iLength = m_sText.GetLength();
    if (iLength > 1 && m_sText.GetAt(iLength - 2) == '\\') {
        return true;
    }
    // Back from before the new break to the last break that does not
    // continue a line.
    int32_t iStart = 0;
    for (int32_t i = iLength - 2; i > 0; --i) {
        if (m_sText.GetAt(i) == '\n' && m_sText.GetAt(i - 1) != '\\') {
            iStart = i;
            break;
        }
    }
    m_rxConsole.Execute(m_sText.Mid(iStart, iLength - iStart));
    return true;
}

bool CConsoleEdit::OnCharacterKey(int32_t p_iKey, uint8_t)
{
    if (p_iKey > 0 && p_iKey < 256) {
        m_sText += static_cast<char>(p_iKey);
    }
    return true;
}

bool CConsoleEdit::OnControlKey(int32_t p_iKey, uint8_t)
{
    return OnKey(p_iKey);
}

CConsoleWnd::CConsoleWnd(const char* p_pkName) : m_pxEdit(new CConsoleEdit(*this))
{
    m_sTitle.Format("<< %s >>", p_pkName);
    SetSize(kiConsoleWidth, kiConsoleHeight);
    SetVisible(false);
    // Owned by the window tree from here on: the console deletes it.
    m_pxEdit->SetPos(0, kiConsoleTitleHeight);
    m_pxEdit->SetSize(kiConsoleWidth, kiConsoleEditHeight);
    AddChild(m_pxEdit);
}

bool CConsoleWnd::OnActivate()
{
    Weve::CWindowMgr::Get().BringWindowToTop(m_pxEdit->GetHandle(), true);
    return true;
}

void CConsoleWnd::Execute(const YStr&)
{
    m_sOutput = YStr();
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
    if (m_pxConMgr == nullptr || !m_pxConMgr->GetServerLink() || m_pxConMgr->GetClientID() == -1) {
        PrintError(YStr("server not present"));
        return;
    }
    CEvtPointer xMsg;
    if (BuildSGameCmd31(xMsg, p_krText)) {
        m_pxConMgr->SendToServer(xMsg);
    }
}

}  // namespace cln
