#include "yem/yWindow.h"

namespace {

HINSTANCE ModuleInstance()
{
    return GetModuleHandleA(nullptr);
}

}  // namespace

YWindow::YWindow() = default;

YWindow::~YWindow()
{
    Destroy();
}

LRESULT YWindow::WndProc(HWND p_pxWnd, UINT p_iMsg, WPARAM p_iWParam, LPARAM p_iLParam)
{
    switch (p_iMsg) {
    case WM_ACTIVATE: {
        m_bActive = LOWORD(p_iWParam) != 0;
        MSG xMsg = {};
        xMsg.hwnd = p_pxWnd;
        xMsg.message = p_iMsg;
        xMsg.wParam = p_iWParam;
        xMsg.lParam = p_iLParam;
        OnMessage(xMsg);
        break;
    }
    case WM_SYSCOMMAND:
        // Only the close command exactly; every other value, close with
        // system bits in its low nibble included, gets the default processing.
        if (p_iWParam != SC_CLOSE) {
            break;
        }
        [[fallthrough]];
    case WM_DESTROY:
    case WM_QUIT:
        // The window stays; the loop ends at its next pass.
        m_bCloseRequested = true;
        return 0;
    default:
        break;
    }
    return DefWindowProcA(p_pxWnd, p_iMsg, p_iWParam, p_iLParam);
}

bool YWindow::PreTranslateMessage(MSG&)
{
    return true;
}

bool YWindow::OnMessage(MSG&)
{
    return true;
}

bool YWindow::Create(const char* p_pkTitle, int32_t p_iX, int32_t p_iY, int32_t p_iWidth, int32_t p_iHeight)
{
    Destroy();
    if (p_pkTitle != nullptr) {
        m_sClassName = p_pkTitle;
        m_sTitle = p_pkTitle;
    }
    m_sClassName.Append("WinClass");
    SetupClass();
    m_iAtom = RegisterClassA(&m_xClass);
    m_pxWnd = CreateWindowExA(GetExStyle(), m_sClassName.c_str(), m_sTitle.c_str(), GetStyle(), p_iX, p_iY, p_iWidth,
                              p_iHeight, nullptr, nullptr, ModuleInstance(), nullptr);
    if (m_pxWnd == nullptr) {
        return false;
    }
    m_bCloseRequested = false;
    ShowWindow(m_pxWnd, GetShowCmd());
    SetWindowPos(m_pxWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    // Pointer-sized: the wrapper may live above 4 GB.
    SetWindowLongPtrA(m_pxWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    OnCreated();
    return true;
}

void YWindow::Destroy()
{
    if (m_pxWnd != nullptr) {
        OnDestroying();
        DestroyWindow(m_pxWnd);
        m_pxWnd = nullptr;
    }
    // Only a class this wrapper registered, also when its window was never
    // created; a class of the same name registered elsewhere is not ours.
    if (m_iAtom != 0) {
        UnregisterClassA(m_sClassName.c_str(), ModuleInstance());
        m_iAtom = 0;
    }
}

DWORD YWindow::GetStyle() const
{
    return WS_OVERLAPPEDWINDOW;
}

DWORD YWindow::GetExStyle() const
{
    return 0;
}

int YWindow::GetShowCmd() const
{
    return SW_SHOWNORMAL;
}

void YWindow::SetupClass()
{
    m_xClass = {};
    m_xClass.style = CS_VREDRAW | CS_HREDRAW | CS_OWNDC;
    m_xClass.lpfnWndProc = &YWindow::StaticWndProc;
    m_xClass.hInstance = ModuleInstance();
    m_xClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    m_xClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    m_xClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(1));
    m_xClass.lpszClassName = m_sClassName.c_str();
}

void YWindow::OnCreated() {}

void YWindow::OnDestroying() {}

bool YWindow::PumpMessages(bool p_bAll)
{
    MSG xMsg;
    // Removing in one step: a peek followed by GetMessage could block when
    // the peeked message is one GetMessage does not hand out for a window.
    // The handle is tested each time, since a dispatched message may have
    // destroyed the window, and a null filter would take the thread's
    // messages.
    while (m_pxWnd != nullptr && PeekMessageA(&xMsg, m_pxWnd, 0, 0, PM_REMOVE)) {
        if (xMsg.message != WM_QUIT && PreTranslateMessage(xMsg)) {
            TranslateMessage(&xMsg);
            if (OnMessage(xMsg)) {
                DispatchMessageA(&xMsg);
            }
        }
        if (!p_bAll) {
            break;
        }
    }
    return !m_bCloseRequested;
}

bool YWindow::WaitForMessages(uint32_t p_iMilliseconds)
{
    return MsgWaitForMultipleObjects(0, nullptr, FALSE, p_iMilliseconds, QS_ALLEVENTS) != WAIT_TIMEOUT;
}

void YWindow::SetClientRect(const RECT& p_krRect)
{
    MoveClientArea(p_krRect.left, p_krRect.top, p_krRect.right - p_krRect.left, p_krRect.bottom - p_krRect.top);
}

void YWindow::SetClientSize(int32_t p_iWidth, int32_t p_iHeight)
{
    if (m_pxWnd == nullptr) {
        return;
    }
    // The client origin keeps its offset to the top-left corner.
    POINT xOrigin = {0, 0};
    ClientToScreen(m_pxWnd, &xOrigin);
    MoveClientArea(xOrigin.x, xOrigin.y, p_iWidth, p_iHeight);
}

void YWindow::MoveClientArea(int32_t p_iLeft, int32_t p_iTop, int32_t p_iWidth, int32_t p_iHeight)
{
    RECT xWindow;
    RECT xClient;
    if (m_pxWnd == nullptr || !GetWindowRect(m_pxWnd, &xWindow) || !GetClientRect(m_pxWnd, &xClient)) {
        return;
    }
    POINT xOrigin = {0, 0};
    ClientToScreen(m_pxWnd, &xOrigin);
    const int32_t iFrameWidth = (xWindow.right - xWindow.left) - xClient.right;
    const int32_t iFrameHeight = (xWindow.bottom - xWindow.top) - xClient.bottom;
    SetWindowPos(m_pxWnd, nullptr, xWindow.left + p_iLeft - xOrigin.x, xWindow.top + p_iTop - xOrigin.y,
                 p_iWidth + iFrameWidth, p_iHeight + iFrameHeight, SWP_NOACTIVATE | SWP_NOZORDER);
}

LRESULT CALLBACK YWindow::StaticWndProc(HWND p_pxWnd, UINT p_iMsg, WPARAM p_iWParam, LPARAM p_iLParam)
{
    YWindow* pxWindow = reinterpret_cast<YWindow*>(GetWindowLongPtrA(p_pxWnd, GWLP_USERDATA));
    if (pxWindow == nullptr) {
        return DefWindowProcA(p_pxWnd, p_iMsg, p_iWParam, p_iLParam);
    }
    const LRESULT iResult = pxWindow->WndProc(p_pxWnd, p_iMsg, p_iWParam, p_iLParam);
    if (p_iMsg == WM_NCDESTROY) {
        // The window is gone, also when default processing destroyed it: the
        // wrapper must not keep a handle the system may give to another window.
        SetWindowLongPtrA(p_pxWnd, GWLP_USERDATA, 0);
        pxWindow->m_pxWnd = nullptr;
    }
    return iResult;
}
