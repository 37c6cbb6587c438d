#pragma once
#include <windows.h>
#include <d3d9.h>

#include <cstdint>

namespace tltest {

// A hidden window whose client area has the given size; it goes away with
// the object.
class CTestWindow
{
public:
    CTestWindow(uint32_t p_iClientWidth, uint32_t p_iClientHeight);
    ~CTestWindow();
    CTestWindow(const CTestWindow&) = delete;
    CTestWindow& operator=(const CTestWindow&) = delete;

    HWND Get() const { return m_hWnd; }

private:
    HWND m_hWnd = nullptr;
};

// A raw Direct3D 9 HAL device on a hidden window of the given client size:
// windowed, X8R8G8B8 back buffer of that size, software vertex processing.
// Get() is null when none could be made; Result() tells why.
class CTestDevice
{
public:
    CTestDevice(uint32_t p_iWidth, uint32_t p_iHeight);
    ~CTestDevice();
    CTestDevice(const CTestDevice&) = delete;
    CTestDevice& operator=(const CTestDevice&) = delete;

    IDirect3DDevice9* Get() const { return m_pxDevice; }
    HRESULT Result() const { return m_hResult; }
    HWND Window() const { return m_xWindow.Get(); }

private:
    CTestWindow m_xWindow;
    IDirect3D9* m_pxD3D = nullptr;
    IDirect3DDevice9* m_pxDevice = nullptr;
    HRESULT m_hResult = E_FAIL;
};

// The pixel of a 32-bit surface of the device, alpha dropped, read through a
// system-memory copy; 0xDEADBEEF when it cannot be read.
uint32_t ReadSurfacePixel(IDirect3DDevice9* p_pxDevice, IDirect3DSurface9* p_pxSurface, int32_t p_iX, int32_t p_iY);

}  // namespace tltest
