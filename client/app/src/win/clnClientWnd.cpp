/*
 * Gives the main window its procedure, style and window class. WndProc() deals with sizing,
 * painting and a few keys and leaves the rest to YWindow, while OnMessage() hands messages to
 * CClientApp::HandleWindowMessage(). Both check GetClientApp(), as a window can get messages while
 * there is no app.
 */
#include "clnApp/win/clnClientWnd.h"

#include "clnApp/win/clnClientApp.h"

LRESULT CClientWnd::WndProc(HWND p_pxWnd, UINT p_iMsg, WPARAM p_iWParam, LPARAM p_iLParam)
{
    CClientApp* pxApp = GetClientApp();
    switch (p_iMsg) {
    case WM_WINDOWPOSCHANGED:
    case WM_WINDOWPOSCHANGING:
    case WM_SIZE:
    case WM_SIZING:
        if (pxApp != nullptr) {
            pxApp->FitDeviceToWindow();
        }
        break;
    case WM_PAINT: {
        PAINTSTRUCT xPaint;
        BeginPaint(p_pxWnd, &xPaint);
        // Marks the whole window as painted, or Windows would go on sending WM_PAINT. Nothing is
        // drawn here.
        ValidateRect(p_pxWnd, nullptr);
        EndPaint(p_pxWnd, &xPaint);
        return 0;
    }
    case WM_ERASEBKGND:
        return 0;
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of this wParam itself, so they are masked off: 0xF102
        // becomes 0xF100, SC_KEYMENU. Swallowing it keeps Alt from entering menu mode and stalling
        // the game.
        if ((p_iWParam & 0xFFF0) == SC_KEYMENU) {
            return 0;
        }
        break;
    case WM_KEYUP:
        // Windows reports Print Screen only as it comes up.
        if (p_iWParam == VK_SNAPSHOT && pxApp != nullptr) {
            pxApp->RequestScreenshot();
            return 0;
        }
        break;
    default:
        break;
    }
    return YWindow::WndProc(p_pxWnd, p_iMsg, p_iWParam, p_iLParam);
}

bool CClientWnd::OnMessage(MSG& p_rxMsg)
{
    if (GetClientApp() != nullptr) {
        GetClientApp()->HandleWindowMessage(p_rxMsg);
    }
    return true;
}

DWORD CClientWnd::GetStyle() const
{
    const CClientApp* pkApp = GetClientApp();
    return pkApp != nullptr && pkApp->IsFullScreen() ? kiFullScreenStyle : kiWindowedStyle;
}

void CClientWnd::SetupClass()
{
    // The base class goes first, so that the fields set below replace its values.
    YWindow::SetupClass();
    m_xClass.style = kiClassStyle;
    m_xClass.hIcon = LoadIconA(m_xClass.hInstance, MAKEINTRESOURCEA(kiIconResource));
    // With no class cursor, Windows does not put its own back at each mouse move.
    m_xClass.hCursor = nullptr;
    m_xClass.hbrBackground = nullptr;
    m_xClass.lpszMenuName = nullptr;
}
