#include "clnApp/clnSeqBlockingWindow.h"

#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"

namespace cln {

CSeqBlockingWindow::CSeqBlockingWindow(std::function<void()> p_fnSkip) : m_fnSkip(std::move(p_fnSkip))
{
    SetCanReceiveFocus(true);
}

bool CSeqBlockingWindow::DispatchMessage(const CEvtPointer& p_krMsg)
{
    if (!p_krMsg || !(p_krMsg->HasTag(Weve::UIMsg::sCtrlKey) || p_krMsg->HasTag(Weve::UIMsg::sCharKey) ||
                      p_krMsg->HasTag(Weve::UIMsg::sKeyDown) || p_krMsg->HasTag(Weve::UIMsg::sKeyUp))) {
        return CWindow::DispatchMessage(p_krMsg);
    }
    // Every key stops here: the Escape's own key-down, which follows once
    // the skip has released the modal stack, must not reach the game.
    if (p_krMsg->HasTag(Weve::UIMsg::sCtrlKey) && Weve::WefaWordA(p_krMsg) == kiEscapeKey && m_fnSkip) {
        // The skip may destroy this window; nothing of it is touched afterwards.
        const std::function<void()> fnSkip = m_fnSkip;
        fnSkip();
    }
    return true;
}

Weve::CWindowHandle CSeqBlockingWindow::Create(Weve::CWindow* p_pxDesktop, std::function<void()> p_fnSkip)
{
    if (p_pxDesktop == nullptr) {
        return 0;
    }
    auto* pxWindow = new CSeqBlockingWindow(std::move(p_fnSkip));
    pxWindow->SetVisible(false);
    if (!p_pxDesktop->AddChild(pxWindow)) {
        delete pxWindow;
        return 0;
    }
    Weve::CWindowMgr::Get().SetModal(pxWindow);
    return pxWindow->GetHandle();
}

void CSeqBlockingWindow::Destroy(Weve::CWindowHandle p_iHandle)
{
    Weve::CWindowMgr& rxMgr = Weve::CWindowMgr::Get();
    Weve::CWindow* pxWindow = p_iHandle != 0 ? rxMgr.GetWindow(p_iHandle) : nullptr;
    if (pxWindow == nullptr) {
        return;
    }
    rxMgr.ReleaseModal(pxWindow);
    pxWindow->Destroy();
}

void SetSeqDesktopCapture(Weve::CWindow* p_pxDesktop, bool p_bOn)
{
    if (p_pxDesktop == nullptr) {
        return;
    }
    if (p_bOn) {
        Weve::CWindowMgr::Get().SetCapture(p_pxDesktop);
    } else {
        Weve::CWindowMgr::Get().ReleaseCapture(p_pxDesktop);
    }
}

}  // namespace cln
