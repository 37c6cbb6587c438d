/*
 * Takes typed text to where it runs: Enter picks the last logical line out of the edit and passes
 * it to the console's Execute. The base Execute empties the output, so the derived ones call it
 * first and then let a result or an error fill it.
 */
#include "clnConsoleWnd.h"

#include "clnAppMessages.h"
#include "clnClientConMgr.h"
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
    // Stopping above 0 keeps i - 1 in range; with no earlier break the whole text runs. The break
    // found is passed along: "a\nb\n" runs "\nb\n".
    for (int32_t i = iLength - 2; i > 0; --i) {
        if (m_sText.GetAt(i) == '\n' && m_sText.GetAt(i - 1) != '\\') {
            iStart = i;
            break;
        }
    }
    m_rxConsole.Execute(m_sText.Mid(iStart, iLength - iStart));
    return true;
}

CConsoleWnd::CConsoleWnd(const char* p_pkName) : m_xEdit(*this)
{
    m_sTitle.Format("<< %s >>", p_pkName);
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
