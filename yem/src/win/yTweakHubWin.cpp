/*
 * Runs the tweak hub's window on a thread of its own. Start launches the thread, Run creates the
 * window and polls for messages until m_bQuit is set, and Stop sets that flag and waits for
 * m_bRunning to clear. Messages taken from the queue for the hub go to HandleMessage, which
 * paints, passes on mouse input or asks the hub to quit; those Windows sends straight to the
 * window arrive in HubWndProc. The window's placement is loaded before the window is made and
 * saved after the loop.
 */
#include "yem/yTweakHub.h"

#include "yem/yPlatform.h"
#include "yem/yPropDB.h"

#include <windows.h>
#include <windowsx.h>

#include <process.h>

namespace {

constexpr const char* kpkClassName = "YTweakHubWndClass";
constexpr UINT_PTR kiTimerId = 1;
constexpr UINT kiRepaintMs = 100;
constexpr uint32_t kiLongestIdleSleepMs = 25;

HFONT g_hFont = nullptr;

COLORREF ToColorRef(const YTweakHub::CColour& p_krColour)
{
    return RGB(p_krColour.m_iRed, p_krColour.m_iGreen, p_krColour.m_iBlue);
}

LRESULT CALLBACK HubWndProc(HWND p_hWnd, UINT p_iMsg, WPARAM p_iWParam, LPARAM p_iLParam)
{
    // Null until CreateHubWindow stores the hub, so the messages sent during CreateWindowExA find
    // no hub here.
    auto* pxHub = reinterpret_cast<YTweakHub*>(GetWindowLongPtrA(p_hWnd, GWLP_USERDATA));
    // The close box only asks the thread to end: the window stays until the
    // thread has saved its placement.
    if (p_iMsg == WM_SYSCOMMAND && (p_iWParam & 0xFFF0) == SC_CLOSE) {
        if (pxHub != nullptr) {
            pxHub->RequestQuit();
        }
        return 0;
    }
    return DefWindowProcA(p_hWnd, p_iMsg, p_iWParam, p_iLParam);
}

void Paint(YTweakHub& p_rxHub, HWND p_hWnd)
{
    // BeginPaint also validates the window; without it the same WM_PAINT would come back at each
    // peek.
    PAINTSTRUCT xPaint;
    HDC hDC = BeginPaint(p_hWnd, &xPaint);
    RECT xClient;
    GetClientRect(p_hWnd, &xClient);
    HGDIOBJ hOldFont = SelectObject(hDC, g_hFont);
    {
        // Held from building the screen to the last row, so no other holder of the lock can change
        // the rows half-way through a repaint.
        std::lock_guard<std::recursive_mutex> xGuard(p_rxHub.Lock());
        p_rxHub.BuildScreen();
        for (int32_t iRow = 0; iRow < YTweakHub::kiRows; ++iRow) {
            const YTweakHub::CRowColours xColours = p_rxHub.RowColours(iRow);
            SetTextColor(hDC, ToColorRef(xColours.m_xText));
            SetBkColor(hDC, ToColorRef(xColours.m_xBack));
            const RECT xRow{0, iRow * YTweakHub::kiRowHeight, xClient.right, (iRow + 1) * YTweakHub::kiRowHeight};
            // ETO_OPAQUE fills the whole row rectangle with the back colour, so the part right of
            // the text is cleared too.
            ExtTextOutA(hDC, 0, xRow.top, ETO_OPAQUE | ETO_CLIPPED, &xRow, p_rxHub.Row(iRow), YTweakHub::kiColumns,
                        nullptr);
        }
    }
    // A font still selected into a device context can't be deleted, and Run deletes g_hFont at its
    // end.
    SelectObject(hDC, hOldFont);
    EndPaint(p_hWnd, &xPaint);
}

void HandleButton(YTweakHub& p_rxHub, HWND p_hWnd, const MSG& p_krMsg)
{
    const int32_t iButton = (p_krMsg.message == WM_RBUTTONDOWN || p_krMsg.message == WM_RBUTTONUP) ? 1 : 0;
    const bool bDown = p_krMsg.message == WM_LBUTTONDOWN || p_krMsg.message == WM_RBUTTONDOWN;
    const bool bControl = (p_krMsg.wParam & MK_CONTROL) != 0;
    const YTweakHub::EMouseAction eAction =
        p_rxHub.OnButton(iButton, bDown, GET_X_LPARAM(p_krMsg.lParam), GET_Y_LPARAM(p_krMsg.lParam), bControl);
    // With the mouse captured, moves and the button's release still reach the hub when the pointer
    // has left the window.
    if (eAction == YTweakHub::kMouseCapture) {
        SetCapture(p_hWnd);
    } else if (eAction == YTweakHub::kMouseRelease) {
        ReleaseCapture();
    }
    InvalidateRect(p_hWnd, nullptr, FALSE);
}

void HandleMessage(YTweakHub& p_rxHub, HWND p_hWnd, MSG& p_rxMsg)
{
    switch (p_rxMsg.message) {
    case WM_PAINT:
        Paint(p_rxHub, p_hWnd);
        break;
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of wParam itself, so they are masked off: 0xF063 still
        // counts as SC_CLOSE, 0xF060.
        if ((p_rxMsg.wParam & 0xFFF0) == SC_CLOSE) {
            p_rxHub.RequestQuit();
        }
        break;
    case WM_DESTROY:
    case WM_QUIT:
        p_rxHub.RequestQuit();
        break;
    case WM_TIMER:
        InvalidateRect(p_hWnd, nullptr, FALSE);
        break;
    case WM_MOUSEMOVE:
        p_rxHub.OnMouseMove(GET_X_LPARAM(p_rxMsg.lParam), GET_Y_LPARAM(p_rxMsg.lParam),
                            (p_rxMsg.wParam & MK_LBUTTON) != 0, (p_rxMsg.wParam & MK_RBUTTON) != 0,
                            (p_rxMsg.wParam & MK_CONTROL) != 0);
        InvalidateRect(p_hWnd, nullptr, FALSE);
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        HandleButton(p_rxHub, p_hWnd, p_rxMsg);
        break;
    default:
        TranslateMessage(&p_rxMsg);
        DispatchMessageA(&p_rxMsg);
        break;
    }
}

HWND CreateHubWindow(YTweakHub& p_rxHub, const YTweakHub::CPlacement& p_krPlace)
{
    WNDCLASSA xClass = {};
    xClass.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    xClass.lpfnWndProc = &HubWndProc;
    xClass.hInstance = GetModuleHandleA(nullptr);
    xClass.hIcon = LoadIcon(nullptr, IDI_INFORMATION);
    xClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    xClass.lpszClassName = kpkClassName;
    // A class left registered under this name is good enough to create the window from.
    if (RegisterClassA(&xClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        DebugPrintf("YTweakHub: window class not registered, error %lu\n", GetLastError());
        return nullptr;
    }
    HWND hWnd = CreateWindowExA(0, kpkClassName, "YTweakHub", WS_OVERLAPPEDWINDOW, p_krPlace.m_iX, p_krPlace.m_iY,
                                p_krPlace.m_iW, p_krPlace.m_iH, nullptr, nullptr, xClass.hInstance, nullptr);
    if (hWnd == nullptr) {
        DebugPrintf("YTweakHub: window not created, error %lu\n", GetLastError());
        return nullptr;
    }
    SetWindowLongPtrA(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&p_rxHub));
    // Shown without activation, so the window in use keeps the keyboard focus.
    ShowWindow(hWnd, SW_SHOWNOACTIVATE);
    SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    // Each WM_TIMER invalidates the window, so changed values show up about ten times a second
    // without any input.
    SetTimer(hWnd, kiTimerId, kiRepaintMs, nullptr);
    return hWnd;
}

}  // namespace

// Lets the hub's default placement go to CreateWindowExA unconverted, which takes this value as
// leave to choose the position or size.
static_assert(YTweakHub::kiDefaultPlacement == static_cast<int32_t>(CW_USEDEFAULT));

void YTweakHub::Start()
{
    if (m_bRunning) {
        return;
    }
    m_bQuit = false;
    // Set here too, so a Stop right after Start waits for the thread.
    m_bRunning = true;
    const uintptr_t iThread = _beginthreadex(nullptr, 0, &YTweakHub::ThreadMain, this, 0, nullptr);
    if (iThread == 0) {
        m_bRunning = false;
        return;
    }
    // Closing the handle doesn't end the thread; its end is seen through m_bRunning instead.
    CloseHandle(reinterpret_cast<HANDLE>(iThread));
}

void YTweakHub::Stop()
{
    if (!m_bRunning) {
        return;
    }
    m_bQuit = true;
    // Only returns once Run has finished, so a call from the hub's own thread would wait for
    // itself.
    while (m_bRunning) {
        YSleep(10);
    }
}

unsigned __stdcall YTweakHub::ThreadMain(void* p_pHub)
{
    static_cast<YTweakHub*>(p_pHub)->Run();
    return 0;
}

void YTweakHub::Run()
{
    m_bRunning = true;
    CPropDB xDB;
    xDB.Load(RegistrySource());
    HWND hWnd = CreateHubWindow(*this, ReadPlacement(xDB));
    ResetView();
    // The negative height asks for 12 units of character height without the internal leading. The
    // font is made before the loop, since Paint needs it from the first WM_PAINT on.
    g_hFont = CreateFontA(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, "FixedSys");
    uint32_t iIdleMs = 2;
    while (!m_bQuit && hWnd != nullptr) {
        MSG xMsg;
        // Every message of the thread, not only the hub's: Windows may give
        // the thread windows of its own, whose posted messages must not pile up.
        if (PeekMessageA(&xMsg, nullptr, 0, 0, PM_REMOVE)) {
            if (xMsg.hwnd == hWnd || xMsg.hwnd == nullptr) {
                HandleMessage(*this, hWnd, xMsg);
            } else {
                TranslateMessage(&xMsg);
                DispatchMessageA(&xMsg);
            }
            iIdleMs = 2;
            YSleep(1);
        } else {
            YSleep(iIdleMs);
            // Empty polls sleep 2, 3, 4 and so on up to 25 ms; a message sets the sleep back to 2,
            // so the hub answers quickly while in use and costs little when idle.
            iIdleMs = iIdleMs < kiLongestIdleSleepMs ? iIdleMs + 1 : kiLongestIdleSleepMs;
        }
    }
    RECT xRect;
    if (hWnd != nullptr && GetWindowRect(hWnd, &xRect) && xRect.right > xRect.left && xRect.bottom > xRect.top) {
        // Must come before DestroyWindow, while the handle still has a rectangle. Edges become a
        // size: left 100 and right 740 are stored as x 100 and width 640.
        WritePlacement(xDB, {xRect.left, xRect.top, xRect.right - xRect.left, xRect.bottom - xRect.top});
        xDB.Save(RegistrySource());
    }
    DeleteObject(g_hFont);
    g_hFont = nullptr;
    if (hWnd != nullptr) {
        DestroyWindow(hWnd);
    }
    // Here rather than in Stop: the close box ends the thread without Stop.
    UnregisterClassA(kpkClassName, GetModuleHandleA(nullptr));
    m_bQuit = false;
    // Last, since Stop returns as soon as it sees this and the caller may then do away with the
    // hub.
    m_bRunning = false;
}
