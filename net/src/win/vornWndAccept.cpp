/*
 * Answers peers that ask for a WND link. The accept window gets a message carrying the asking
 * window's handle; AcceptPeer checks that window, has the manager approve a new connection and
 * lets it open its end. The handle of the connection's window goes back as the message result.
 * Poll has to be called regularly, as it pumps the window's messages.
 */
#include "net/vornConnMgr.h"
#include "win/vornWnd.h"

namespace {

class CWndAcceptWindow : public CMsgWindow
{
public:
    explicit CWndAcceptWindow(CAcceptMgrWnd& p_rxOwner) : m_rxOwner(p_rxOwner) {}
    LRESULT OnMessage(HWND p_hWnd, UINT p_iMsg, WPARAM p_iWParam, LPARAM p_iLParam) override
    {
        return m_rxOwner.AcceptWindowProc(p_hWnd, p_iMsg, p_iWParam, p_iLParam);
    }

private:
    CAcceptMgrWnd& m_rxOwner;
};

}  // namespace

bool CAcceptMgrWnd::StartAccept(const char* p_pkName)
{
    // An earlier window goes first, so a call with an empty name also ends accepting.
    StopAccept();
    if (p_pkName == nullptr || *p_pkName == '\0') {
        return false;
    }
    m_pxWindow = std::make_unique<CWndAcceptWindow>(*this);
    if (!m_pxWindow->Create(YStr(p_pkName))) {
        GetManager().GetEnv().Log(kiLogError, "WND: no accept window %s", p_pkName);
        m_pxWindow.reset();
        return false;
    }
    m_pxWindow->SetOwner(this);
    return true;
}

void CAcceptMgrWnd::StopAccept()
{
    if (m_pxWindow) {
        m_pxWindow->Destroy();
        m_pxWindow.reset();
    }
}

void CAcceptMgrWnd::Poll()
{
    if (m_pxWindow) {
        m_pxWindow->Pump(true);
    }
}

LRESULT CAcceptMgrWnd::AcceptWindowProc(HWND p_hWnd, UINT p_iMsg, WPARAM p_iWParam, LPARAM p_iLParam)
{
    if (p_iMsg == WM_COMMAND && p_iWParam == 0) {
        return AcceptPeer(reinterpret_cast<HWND>(p_iLParam));
    }
    // The qualified call skips virtual dispatch; a plain one would reach
    // CWndAcceptWindow::OnMessage and come straight back here without end.
    return m_pxWindow ? m_pxWindow->CMsgWindow::OnMessage(p_hWnd, p_iMsg, p_iWParam, p_iLParam)
                      : DefWindowProcA(p_hWnd, p_iMsg, p_iWParam, p_iLParam);
}

LRESULT CAcceptMgrWnd::AcceptPeer(HWND p_hAsking)
{
    // Only message-only windows of the transport's form may ask.
    const DWORD iProcess = CWndConnection::CheckPeerWindow(p_hAsking);
    if (iProcess == 0) {
        GetManager().GetEnv().Log(kiLogWarn, "WND: accept request from a foreign window refused");
        return 0;
    }
    CConnectionPtr xConnection(new CWndConnection(GetManager()));
    CWndConnection& rxWnd = static_cast<CWndConnection&>(*xConnection.Get());
    // The manager is asked before a window or mapping is created. The asking side is still waiting
    // in Connect, and a result of 0 tells it of the refusal.
    if (!GetManager().AcceptConnection(rxWnd) || !rxWnd.Accept(p_hAsking, iProcess)) {
        GetManager().GetEnv().Log(kiLogWarn, "WND: accept refused");
        rxWnd.Close();
        return 0;
    }
    AddToManager(&rxWnd);
    return reinterpret_cast<LRESULT>(rxWnd.GetWindowHandle());
}
