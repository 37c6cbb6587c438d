/*
 * Passes user input and frame ticks from the window system to the mode's desktop controller and to
 * the sequence editor's item window. A controller with a script instance is called through the
 * host, another one through its native methods. Related windows are remembered by handle and
 * looked up at each use, so one that has gone resolves to null instead of leaving a stale pointer.
 * The desktop also hides and restores its children and steers keyboard focus to a chosen child.
 */
#include "clnApp/clnDesktop.h"
#include "clnDesktopWindow.h"

#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"
#include "zsl/zslInstance.h"

#include <iterator>

namespace ZEM {

namespace {

// The UI event ids by input event number; 13 is the frame notification.
const CEvtClass* const kapkDesktopEventIds[] = {&Weve::UIMsg::sMMove,  &Weve::UIMsg::sMLDown,
                                                &Weve::UIMsg::sMRDown, &Weve::UIMsg::sMLUp,
                                                &Weve::UIMsg::sMRUp,   &Weve::UIMsg::sMLDbl,
                                                &Weve::UIMsg::sMRDbl,  &Weve::UIMsg::sKeyDown,
                                                &Weve::UIMsg::sKeyUp,  &Weve::UIMsg::sMWheel,
                                                &Weve::UIMsg::sMMDown, &Weve::UIMsg::sMMUp,
                                                &Weve::UIMsg::sMMDbl,  nullptr,
                                                &Weve::UIMsg::sAAct,   &Weve::UIMsg::sADeAct};

// Handle 0 stands for "no window" throughout this code and is not looked up.
Weve::CWindow* DesktopResolve(Weve::CWindowHandle p_iHandle)
{
    return p_iHandle != 0 ? Weve::CWindowMgr::Get().GetWindow(p_iHandle) : nullptr;
}

}  // namespace

CDesktop* CreateNativeDesktop(IDesktopHost& p_rxHost)
{
    return new CDesktop(p_rxHost);
}

Weve::CWindow* WindowOfDesktop(CDesktop* p_pxDesktop)
{
    return p_pxDesktop;
}

int32_t DesktopInputEvent(const CEvtClass& p_krId)
{
    // The position in the table is the event number passed to controllers and scripts, so entries
    // must keep their order. The null entry is skipped, which means no window message maps to 13.
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kapkDesktopEventIds)); ++i) {
        if (kapkDesktopEventIds[i] != nullptr && *kapkDesktopEventIds[i] == p_krId) {
            return i;
        }
    }
    return -1;
}

void CDesktopInputController::OnInput(int32_t, int32_t, int32_t, int32_t, int32_t) {}

void CDesktopInputController::OnFrame() {}

CDesktop::CDesktop(IDesktopHost& p_rxHost) : Weve::CPane(YPnt(0, 0), YPnt(100, 100), YColor(0u)), m_rxHost(p_rxHost)
{
    SetPos(0, 0);
}

CDesktop::~CDesktop()
{
    // Children stay as they are: the desktop goes with the mode.
    m_axHidden.clear();
}

bool CDesktop::DispatchMessage(const CEvtPointer& p_krMsg)
{
    // Without a controller the event stays -1, and the sequence editor's item window gets no input
    // either.
    const int32_t iEvent = m_pxController != nullptr ? DesktopInputEvent(p_krMsg->GetClass()) : -1;
    if (iEvent >= 0) {
        const int32_t iPos = Weve::WefaWordA(p_krMsg);
        m_iLastInputFlags = Weve::WefaWordB(p_krMsg) & 0xFF;
        SendInput(iEvent, m_iLastInputFlags, iPos, Weve::WefaPosX(iPos), Weve::WefaPosY(iPos));
    }
    // The message goes on to the normal window handling even after the controller has seen it.
    return CWindow::DispatchMessage(p_krMsg);
}

void CDesktop::SendInput(int32_t p_iEvent, int32_t p_iFlags, int32_t p_iPos, int32_t p_iX, int32_t p_iY)
{
    // The controller is used without a check: DispatchMessage calls this only when one is set.
    if (CClassInstance* pxScript = m_pxController->GetScriptInstance()) {
        m_rxHost.CallScriptMethod(pxScript, kiDesktopInputMethod, {p_iEvent, p_iFlags, p_iPos, p_iX, p_iY});
    } else {
        m_pxController->OnInput(p_iEvent, p_iFlags, p_iPos, p_iX, p_iY);
    }
    // Looked up after the controller's call, so a change that call made to the item window is
    // taken into account.
    if (IDesktopSeqEdItemCtrl* pxSeqEdItem = GetSeqEdItemCtrl()) {
        pxSeqEdItem->OnInput(p_iEvent, p_iFlags, p_iPos, p_iX, p_iY);
    }
}

void CDesktop::DropWindow(Weve::CWindow* p_pxDragged, const YPnt& p_krMouse)
{
    // The desktop does not take drops itself; without a living parent the drop is ignored.
    if (Weve::CWindow* pxParent = DesktopResolve(GetParentHandle())) {
        pxParent->DropWindow(p_pxDragged, p_krMouse);
    }
}

void CDesktop::NotifyFrame()
{
    if (m_pxController != nullptr) {
        // A frame is reported twice, first through the frame method and then as an input event
        // with zero arguments, on the script path and the native path alike.
        if (CClassInstance* pxScript = m_pxController->GetScriptInstance()) {
            m_rxHost.CallScriptMethod(pxScript, kiDesktopFrameMethod, {});
            m_rxHost.CallScriptMethod(pxScript, kiDesktopInputMethod, {kiDesktopFrameEvent, 0, 0, 0, 0});
        } else {
            m_pxController->OnFrame();
            m_pxController->OnInput(kiDesktopFrameEvent, 0, 0, 0, 0);
        }
    }
    // Unlike input, frames reach the item window even when no controller is set.
    if (IDesktopSeqEdItemCtrl* pxSeqEdItem = GetSeqEdItemCtrl()) {
        pxSeqEdItem->OnFrame(m_rxHost.GetDebugHelper());
    }
}

void CDesktop::SetSeqEdItemCtrl(IDesktopSeqEdItemCtrl* p_pxSeqEdItemCtrl)
{
    // The interface pointer is turned into a window to get its handle. Null, or an object that is
    // not a window, gives 0 and so clears the entry.
    const auto* pkWindow = dynamic_cast<const Weve::CWindow*>(p_pxSeqEdItemCtrl);
    m_iSeqEdItem = pkWindow != nullptr ? pkWindow->GetHandle() : 0;
}

IDesktopSeqEdItemCtrl* CDesktop::GetSeqEdItemCtrl() const
{
    return dynamic_cast<IDesktopSeqEdItemCtrl*>(DesktopResolve(m_iSeqEdItem));
}

void CDesktop::KeepFocus()
{
    if (!m_rxHost.HasMode()) {
        return;
    }
    Weve::CWindowMgr& rxMgr = Weve::CWindowMgr::Get();
    Weve::CWindow* pxFocus = rxMgr.GetFocusWindow();
    // Remembers the last focused window other than the desktop itself.
    if (pxFocus != nullptr && pxFocus != this) {
        m_iLastFocus = pxFocus->GetHandle();
    }
    // Focus that rests on the active desktop moves on to the activation child; focus held by
    // another window is left alone.
    if (GetActive() && pxFocus == this && DesktopResolve(m_iActivationChild) != nullptr) {
        rxMgr.BringWindowToTop(m_iActivationChild, true);
    }
}

void CDesktop::ChildWindowsHide()
{
    for (int32_t i = 0; i < NumChildWindows(); ++i) {
        if (Weve::CWindow* pxChild = GetChildWindow(i)) {
            // The shown state is recorded before the child is hidden, so children that were hidden
            // already stay hidden after the restore.
            m_axHidden.push_back({pxChild->GetHandle(), pxChild->IsShown()});
            pxChild->SetVisible(false);
        }
    }
}

void CDesktop::ChildWindowsUnhide()
{
    for (const SHiddenChild& krEntry : m_axHidden) {
        // A child destroyed in the meantime no longer resolves and is skipped.
        if (Weve::CWindow* pxChild = DesktopResolve(krEntry.m_iHandle)) {
            pxChild->SetVisible(krEntry.m_bShown);
        }
    }
    m_axHidden.clear();
    // Comes after the restore because the ingame screen is shown whatever state was recorded for
    // it.
    if (Weve::CWindow* pxScreen = DesktopResolve(m_iIngameScreen)) {
        pxScreen->SetVisible(true);
    }
}

Weve::CWindow* CDesktop::GetIngameScreen() const
{
    return DesktopResolve(m_iIngameScreen);
}

Weve::CWindow* CDesktop::GetStandardActivationChild()
{
    Weve::CWindow* pxChild = DesktopResolve(m_iActivationChild);
    // A handle whose window has gone is reset here, so later calls skip the lookup.
    if (pxChild == nullptr) {
        m_iActivationChild = 0;
    }
    return pxChild;
}

void CDesktop::SetIngameScreen(Weve::CWindow* p_pxIngameScreen)
{
    m_iIngameScreen = p_pxIngameScreen != nullptr ? p_pxIngameScreen->GetHandle() : 0;
}

void CDesktop::SetStandardActivationChild(Weve::CWindow* p_pxWnd)
{
    m_iActivationChild = p_pxWnd != nullptr ? p_pxWnd->GetHandle() : 0;
}

}  // namespace ZEM
