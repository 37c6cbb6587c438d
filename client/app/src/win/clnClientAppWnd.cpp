// CClientApp's side of the main window: its messages, activation and the
// mouse speed.
#include "clnAppLog.h"
#include "clnApp/win/clnClientApp.h"
#include "wefa/wefaWindowMgr.h"
#include "yem/yConfig.h"
#include "yem/yLog.h"
#include "yem/yWindow.h"
#include "zem/zemLog.h"

namespace {

// SPI_SETMOUSESPEED takes the speed itself in the pointer argument, not the address of a variable,
// hence the double cast.
void ClientWndSetSystemSpeed(int32_t p_iSpeed)
{
    // This run only: no SPIF_UPDATEINIFILE, the stored user setting stays.
    SystemParametersInfoA(SPI_SETMOUSESPEED, 0, reinterpret_cast<PVOID>(static_cast<intptr_t>(p_iSpeed)), 0);
}

// Double clicks and the wheel are not counted as buttons, so they skip the game's mouse and go on
// to the filter and the UI.
bool ClientWndIsButton(UINT p_iMsg)
{
    switch (p_iMsg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        return true;
    default:
        return false;
    }
}

}  // namespace

// Called from CClientWnd::WndProc, HandleWindowMessage() and Activate(). Size messages can arrive
// while the window is still being made, so nothing is done until the device has started and a main
// window exists. m_pxDevice must already be set.
void CClientApp::FitDeviceToWindow()
{
    if (m_pxDevice->GetState() == Vesk::CModule::kiStarted && GetMainWnd() != nullptr) {
        m_pxDevice->FitWindowToMonitor(GetMainWnd()->GetHandle());
    }
}

void CClientApp::ToggleFullScreen()
{
    m_bFullScreen = !m_bFullScreen;
    ZEM::LogPrint(cln::kpkAppChannel, kiLogInfo, "full screen %s: the device's switch is absent",
                  m_bFullScreen ? "on" : "off");
}

// Game first, UI last: the switch updates the device, the mouse and the activation state, then the
// command sender may hold the message back, and what is left goes to the UI. A message held back
// has therefore already reached m_xMouse. Both exits return true, so the result does not tell
// whether the UI got the message.
bool CClientApp::HandleWindowMessage(const MSG& p_krMsg)
{
    POINT xCursor{};
    switch (p_krMsg.message) {
    case WM_WINDOWPOSCHANGED:
    case WM_WINDOWPOSCHANGING:
    case WM_SIZE:
        FitDeviceToWindow();
        break;
    case WM_SYSCHAR:
        if (cln::IsFullScreenToggle(static_cast<uint32_t>(p_krMsg.wParam), static_cast<uint32_t>(p_krMsg.lParam),
                                    m_bSizeFitsDesktop)) {
            ToggleFullScreen();
        }
        break;
    case WM_MOUSEMOVE:
        // The position is read in screen coordinates; the message's lParam would give it relative
        // to the client area.
        GetCursorPos(&xCursor);
        m_xMouse.OnMouseMove(xCursor.x, xCursor.y);
        break;
    case WM_ACTIVATE:
        if (p_krMsg.wParam != 0) {
            Activate();
        } else {
            Deactivate();
        }
        break;
    default:
        if (ClientWndIsButton(p_krMsg.message)) {
            m_xMouseSys.SetWindow(p_krMsg.hwnd);
            GetCursorPos(&xCursor);
            // For button messages wParam holds the keys and buttons that are down, not the one
            // that changed. Letting go of the left button while the right is held passes 2
            // (MK_RBUTTON).
            m_xMouse.OnButton(static_cast<uint32_t>(p_krMsg.wParam), xCursor.x, xCursor.y);
        }
        break;
    }
    // The command sender's screen regions may keep mouse input from the UI.
    if (CUTCmdSender* pxSender = m_xRouter.GetUTCmdSender();
        pxSender != nullptr && pxSender->FilterMouseInput(p_krMsg.message, p_krMsg.lParam)) {
        return true;
    }
    // The UI's screen starts at the client area's corner.
    if (Weve::CWindowMgr::Exists()) {
        Weve::CWindowMgr::Get().HandleInput(reinterpret_cast<uintptr_t>(p_krMsg.hwnd), p_krMsg.message,
                                            static_cast<uintptr_t>(p_krMsg.wParam),
                                            static_cast<intptr_t>(p_krMsg.lParam), 0, 0);
    }
    return true;
}

// Counterpart of Deactivate(). The mouse speed is a setting for the whole desktop, so the game's
// value is put in only while the window is active.
void CClientApp::Activate()
{
    ClientWndSetSystemSpeed(m_iGameMouseSpeed);
    // True only if the two speeds differ: with 10 for both, Windows runs at the game's speed but
    // nothing counts as changed.
    m_bMouseSpeedChanged = m_iGameMouseSpeed != m_iSystemMouseSpeed;
    PauseSound(false);
    FitDeviceToWindow();
}

// Gives the user's own mouse speed back to the desktop before another program is used, and pauses
// the sound that Activate() resumes.
void CClientApp::Deactivate()
{
    ClientWndSetSystemSpeed(m_iSystemMouseSpeed);
    m_bMouseSpeedChanged = false;
    PauseSound(true);
}

void CClientApp::SetMouseSpeed(int32_t p_iSpeed)
{
    const int32_t iSpeed = cln::NextMouseSpeed(m_iGameMouseSpeed, p_iSpeed);
    // The configuration is written only on a real change; asking for the speed already in use
    // leaves it alone.
    if (iSpeed != m_iGameMouseSpeed) {
        m_iGameMouseSpeed = iSpeed;
        YConfig::GetGlobal().SetI("Game/Mouse/Speed", iSpeed);
    }
    ClientWndSetSystemSpeed(m_iSystemMouseSpeed);
    m_bMouseSpeedChanged = false;
}
