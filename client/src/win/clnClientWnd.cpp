#include "win/clnClientWnd.h"

#include "win/clnClientApp.h"

LRESULT CClientWnd::WndProc(HWND p_pxWnd, UINT p_iMsg, WPARAM p_iWParam, LPARAM p_iLParam)
{
    // Windows reports Print Screen only as it comes up.
    if (p_iMsg == WM_KEYUP && p_iWParam == VK_SNAPSHOT && GetClientApp() != nullptr) {
        GetClientApp()->RequestScreenshot();
        return 0;
    }
    return YWindow::WndProc(p_pxWnd, p_iMsg, p_iWParam, p_iLParam);
}
