/*
 * Gives Direct3D 9 tests a hidden window, a device drawing to it and a way to read back one pixel
 * of a surface. The device object owns its window as a member, so the window is there before the
 * device is created and goes after the device is released. Failures do not throw; callers have to
 * check the handles and results.
 */
#include "testing/win/tlTestWindow.h"

#include <cstring>

namespace tltest {

namespace {

const char* const kpkClassName = "TLTestWindow";

// Registered once; a second registration would only fail.
void RegisterTestClass()
{
    static const bool s_bRegistered = [] {
        WNDCLASSA xClass = {};
        xClass.lpfnWndProc = DefWindowProcA;
        xClass.hInstance = GetModuleHandleA(nullptr);
        xClass.lpszClassName = kpkClassName;
        return RegisterClassA(&xClass) != 0;
    }();
    (void)s_bRegistered;
}

}  // namespace

CTestWindow::CTestWindow(uint32_t p_iClientWidth, uint32_t p_iClientHeight)
{
    RegisterTestClass();
    // The requested size is that of the client area, and AdjustWindowRect adds the frame around
    // it. With a frame of 8 on each side, a width of 640 becomes -8 to 648, so the window is 656
    // wide.
    RECT xRect = {0, 0, static_cast<LONG>(p_iClientWidth), static_cast<LONG>(p_iClientHeight)};
    AdjustWindowRect(&xRect, WS_OVERLAPPEDWINDOW, FALSE);
    m_hWnd = CreateWindowA(kpkClassName, "test", WS_OVERLAPPEDWINDOW, 0, 0, xRect.right - xRect.left,
                           xRect.bottom - xRect.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

CTestWindow::~CTestWindow()
{
    if (m_hWnd != nullptr) {
        DestroyWindow(m_hWnd);
    }
}

CTestDevice::CTestDevice(uint32_t p_iWidth, uint32_t p_iHeight) : m_xWindow(p_iWidth, p_iHeight)
{
    m_pxD3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (m_xWindow.Get() == nullptr || m_pxD3D == nullptr) {
        return;
    }
    D3DPRESENT_PARAMETERS xParams = {};
    xParams.Windowed = TRUE;
    xParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
    xParams.BackBufferFormat = D3DFMT_X8R8G8B8;
    xParams.BackBufferWidth = p_iWidth;
    xParams.BackBufferHeight = p_iHeight;
    xParams.hDeviceWindow = m_xWindow.Get();
    m_hResult = m_pxD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_xWindow.Get(),
                                      D3DCREATE_SOFTWARE_VERTEXPROCESSING, &xParams, &m_pxDevice);
}

CTestDevice::~CTestDevice()
{
    if (m_pxDevice != nullptr) {
        m_pxDevice->Release();
    }
    if (m_pxD3D != nullptr) {
        m_pxD3D->Release();
    }
}

// Returns the low 24 bits of the pixel, or 0xDEADBEEF when a step fails; a pixel that was read has
// a zero top byte, so the two cannot be confused. The position must lie inside the surface and the
// format must use four bytes per pixel.
uint32_t ReadSurfacePixel(IDirect3DDevice9* p_pxDevice, IDirect3DSurface9* p_pxSurface, int32_t p_iX, int32_t p_iY)
{
    uint32_t iPixel = 0xDEADBEEF;
    D3DSURFACE_DESC xDesc;
    if (FAILED(p_pxSurface->GetDesc(&xDesc))) {
        return iPixel;
    }
    // GetRenderTargetData copies only into a system memory surface of the same size and format.
    IDirect3DSurface9* pxCopy = nullptr;
    if (SUCCEEDED(p_pxDevice->CreateOffscreenPlainSurface(xDesc.Width, xDesc.Height, xDesc.Format, D3DPOOL_SYSTEMMEM,
                                                          &pxCopy, nullptr)) &&
        SUCCEEDED(p_pxDevice->GetRenderTargetData(p_pxSurface, pxCopy))) {
        D3DLOCKED_RECT xLock;
        if (SUCCEEDED(pxCopy->LockRect(&xLock, nullptr, D3DLOCK_READONLY))) {
            // Rows are Pitch bytes apart, which may be more than width * 4. With a pitch of 256,
            // pixel (3, 2) starts at byte 2 * 256 + 3 * 4 = 524.
            const auto* pkRow = static_cast<const uint8_t*>(xLock.pBits) + p_iY * xLock.Pitch;
            std::memcpy(&iPixel, pkRow + p_iX * 4, 4);
            iPixel &= 0x00FFFFFF;
            pxCopy->UnlockRect();
        }
    }
    if (pxCopy != nullptr) {
        pxCopy->Release();
    }
    return iPixel;
}

}  // namespace tltest
