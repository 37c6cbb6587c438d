/*
 * Creates a message-only window, routes its messages to the owning object and removes both window
 * and class again. Create stores the object's pointer in the window, WindowProc reads it back and
 * calls OnMessage, and Pump fetches the waiting messages. A close request merely sets m_bClosed,
 * which Pump reports; the owner has to call Destroy.
 */
#include "win/vornMsgWindow.h"

#include "vornWndForm.h"

// Virtual calls stop at this class by now, so a derived window that needs its OnDestroying must
// call Destroy from its own destructor.
CMsgWindow::~CMsgWindow()
{
    // A derived window has run its own part of Destroy already.
    CMsgWindow::Destroy();
}

LRESULT CMsgWindow::OnMessage(HWND p_hWnd, UINT p_iMsg, WPARAM p_iWParam, LPARAM p_iLParam)
{
    if (p_iMsg == WM_ACTIVATE) {
        m_bActive = LOWORD(p_iWParam) != 0;
    }
    // The system uses the low four bits of a WM_SYSCOMMAND parameter itself, so they are masked
    // off: 0xF063 becomes 0xF060, which is SC_CLOSE.
    if (p_iMsg == WM_DESTROY || p_iMsg == WM_QUIT || (p_iMsg == WM_SYSCOMMAND && (p_iWParam & 0xFFF0) == SC_CLOSE)) {
        m_bClosed = true;
        return 0;
    }
    return DefWindowProcA(p_hWnd, p_iMsg, p_iWParam, p_iLParam);
}

bool CMsgWindow::Create(const YStr& p_krName)
{
    Destroy();
    m_sName = p_krName;
    m_sClass = p_krName + kpkWndClassSuffix;
    // Must follow Destroy, since destroying an old window sends WM_DESTROY, which sets the flag.
    m_bClosed = false;
    WNDCLASSA xClass = {};
    xClass.lpfnWndProc = &CMsgWindow::WindowProc;
    xClass.hInstance = GetModuleHandleA(nullptr);
    xClass.lpszClassName = m_sClass.c_str();
    // A failure does not stop here, as the class may already exist in this process. The flag makes
    // Destroy unregister just what this object registered.
    m_bRegistered = RegisterClassA(&xClass) != 0;
    m_hWnd = CreateWindowExA(0, m_sClass.c_str(), m_sName.c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             xClass.hInstance, nullptr);
    if (m_hWnd == nullptr) {
        Destroy();
        return false;
    }
    // Messages sent during CreateWindowExA come before this and go to DefWindowProcA, so setup
    // belongs in OnCreated.
    SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    OnCreated();
    return true;
}

void CMsgWindow::Destroy()
{
    if (m_hWnd != nullptr) {
        OnDestroying();
        DestroyWindow(m_hWnd);
        m_hWnd = nullptr;
    }
    // Comes after DestroyWindow, because a class cannot be unregistered while a window of it
    // exists.
    if (m_bRegistered) {
        UnregisterClassA(m_sClass.c_str(), GetModuleHandleA(nullptr));
        m_bRegistered = false;
    }
    m_xShared.Close();
}

bool CMsgWindow::CreateShared(const YStr& p_krName, void* p_pOwner)
{
    // Create has to run first, as it sets the m_sClass that names the mapping.
    if (!Create(p_krName) ||
        !m_xShared.Create(nullptr, kiWndSharedBytes, m_sClass.c_str(), YMappedFile::kiDeleteOnClose)) {
        Destroy();
        return false;
    }
    m_pOwner = p_pOwner;
    return true;
}

bool CMsgWindow::Pump(bool p_bAll)
{
    if (m_hWnd == nullptr) {
        return !m_bClosed;
    }
    MSG xMsg;
    // A handler may destroy the window, so the handle is tested again on each round; with a null
    // handle PeekMessageA would take messages of the whole thread.
    while (m_hWnd != nullptr && PeekMessageA(&xMsg, m_hWnd, 0, 0, PM_REMOVE)) {
        if (PreTranslate(xMsg)) {
            DispatchMessageA(&xMsg);
        }
        if (!p_bAll) {
            break;
        }
    }
    return !m_bClosed;
}

LRESULT CALLBACK CMsgWindow::WindowProc(HWND p_hWnd, UINT p_iMsg, WPARAM p_iWParam, LPARAM p_iLParam)
{
    CMsgWindow* pxWindow = reinterpret_cast<CMsgWindow*>(GetWindowLongPtrA(p_hWnd, GWLP_USERDATA));
    if (p_iMsg == WM_NCDESTROY) {
        // The object may go away before the handle is reused.
        SetWindowLongPtrA(p_hWnd, GWLP_USERDATA, 0);
    }
    return pxWindow != nullptr ? pxWindow->OnMessage(p_hWnd, p_iMsg, p_iWParam, p_iLParam)
                               : DefWindowProcA(p_hWnd, p_iMsg, p_iWParam, p_iLParam);
}
