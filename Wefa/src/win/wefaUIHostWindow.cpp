/*
 * Ties a native window to a GDI device that the window manager draws into. Create makes the
 * window, then the device, and registers the device at the stored origin. Paint and sizing
 * messages end in a manager redraw, and OnMessage hands the other messages on as input with that
 * same origin.
 */
#include "wefa/win/wefaUIHostWindow.h"

#include "wefa/wefaWindowMgr.h"

namespace Weve {

CUIHostWindow::~CUIHostWindow()
{
    // The manager must not keep a device whose window is gone.
    if (m_pxDevice && CWindowMgr::Exists()) {
        CWindowMgr::Get().RemoveDevice(m_pxDevice.get());
    }
    Destroy();
}

YPnt CUIHostWindow::SetOrigin(int32_t p_iX, int32_t p_iY)
{
    // These are only stored here. Create reads them when it registers the device and OnMessage
    // reads them for each message, so set the origin before Create.
    m_iOriginX = p_iX;
    m_iOriginY = p_iY;
    return YPnt(m_iOriginX, m_iOriginY);
}

void CUIHostWindow::SetupClass()
{
    YWindow::SetupClass();
    // The cursor manager sets the pointer; the toolkit paints every pixel.
    m_xClass.hCursor = nullptr;
    m_xClass.hbrBackground = nullptr;
}

bool CUIHostWindow::Create(const char* p_pkTitle, int32_t p_iX, int32_t p_iY, int32_t p_iWidth, int32_t p_iHeight)
{
    if (!YWindow::Create(p_pkTitle, p_iX, p_iY, p_iWidth, p_iHeight)) {
        return false;
    }
    // On a repeated Create the old device must leave the manager before the assignment below
    // destroys it.
    if (m_pxDevice && CWindowMgr::Exists()) {
        CWindowMgr::Get().RemoveDevice(m_pxDevice.get());
    }
    m_pxDevice = std::make_unique<CGdiDevice>(m_pxWnd);
    RECT xClient{};
    GetClientRect(m_pxWnd, &xClient);
    CWindowMgr& rxMgr = CWindowMgr::Get();
    // Right and bottom are the origin plus the client size: origin 100,50 with an 800 by 600
    // client gives 100,50,900,650.
    rxMgr.AddDevice(m_pxDevice.get(), m_iOriginX, m_iOriginY, m_iOriginX + (xClient.right - xClient.left),
                    m_iOriginY + (xClient.bottom - xClient.top), nullptr);
    rxMgr.InvalidateDevice(m_pxDevice.get());
    return true;
}

LRESULT CUIHostWindow::WndProc(HWND p_pxWnd, UINT p_iMsg, WPARAM p_iWParam, LPARAM p_iLParam)
{
    if (p_iMsg == WM_SIZING || p_iMsg == WM_PAINT) {
        if (p_iMsg == WM_PAINT) {
            // Windows keeps sending WM_PAINT until the update region is validated.
            ValidateRect(p_pxWnd, nullptr);
        }
        CWindowMgr::Get().Redraw();
        return 1;
    }
    return YWindow::WndProc(p_pxWnd, p_iMsg, p_iWParam, p_iLParam);
}

bool CUIHostWindow::OnMessage(MSG& p_rxMsg)
{
    if (p_rxMsg.message != WM_PAINT) {
        CWindowMgr::Get().HandleInput(reinterpret_cast<uintptr_t>(p_rxMsg.hwnd), p_rxMsg.message, p_rxMsg.wParam,
                                      p_rxMsg.lParam, static_cast<int16_t>(m_iOriginX),
                                      static_cast<int16_t>(m_iOriginY));
    }
    return true;
}

}  // namespace Weve
