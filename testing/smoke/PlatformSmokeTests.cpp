#include <gtest/gtest.h>

#include <windows.h>
#include <d3d9.h>

#include <cstdint>
#include <cstring>

namespace {

// Hidden window that a device can be created on.
class HiddenWindow {
public:
    HiddenWindow()
    {
        WNDCLASSA xClass = {};
        xClass.lpfnWndProc = DefWindowProcA;
        xClass.hInstance = GetModuleHandleA(nullptr);
        xClass.lpszClassName = "TLSmokeWindow";
        RegisterClassA(&xClass);
        m_hWnd = CreateWindowA("TLSmokeWindow", "smoke", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64,
                               nullptr, nullptr, xClass.hInstance, nullptr);
    }
    ~HiddenWindow() { DestroyWindow(m_hWnd); }
    HWND Get() const { return m_hWnd; }

private:
    HWND m_hWnd = nullptr;
};

template <typename T>
void SafeRelease(T*& p_rpxObj)
{
    if (p_rpxObj) {
        p_rpxObj->Release();
        p_rpxObj = nullptr;
    }
}

struct Vertex {
    float x, y, z, rhw;
    DWORD color;
};

uint32_t ReadPixel(IDirect3DDevice9* p_pxDevice, int p_iX, int p_iY)
{
    IDirect3DSurface9* pxBack = nullptr;
    IDirect3DSurface9* pxCopy = nullptr;
    uint32_t iPixel = 0xDEADBEEF;
    D3DSURFACE_DESC xDesc;
    if (FAILED(p_pxDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pxBack))) {
        return iPixel;
    }
    pxBack->GetDesc(&xDesc);
    if (SUCCEEDED(p_pxDevice->CreateOffscreenPlainSurface(xDesc.Width, xDesc.Height, xDesc.Format,
                                                          D3DPOOL_SYSTEMMEM, &pxCopy, nullptr)) &&
        SUCCEEDED(p_pxDevice->GetRenderTargetData(pxBack, pxCopy))) {
        D3DLOCKED_RECT xLock;
        if (SUCCEEDED(pxCopy->LockRect(&xLock, nullptr, D3DLOCK_READONLY))) {
            const auto* pkRow = static_cast<const uint8_t*>(xLock.pBits) + p_iY * xLock.Pitch;
            std::memcpy(&iPixel, pkRow + p_iX * 4, 4);
            pxCopy->UnlockRect();
        }
    }
    SafeRelease(pxCopy);
    SafeRelease(pxBack);
    return iPixel & 0x00FFFFFF;
}

TEST(PlatformSmoke, Direct3D9DeviceClearsDrawsAndReadsBack)
{
    HiddenWindow xWnd;
    ASSERT_NE(xWnd.Get(), nullptr);
    IDirect3D9* pxD3D = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(pxD3D, nullptr);

    D3DPRESENT_PARAMETERS xParams = {};
    xParams.Windowed = TRUE;
    xParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
    xParams.BackBufferFormat = D3DFMT_X8R8G8B8;
    xParams.BackBufferWidth = 64;
    xParams.BackBufferHeight = 64;
    xParams.hDeviceWindow = xWnd.Get();
    IDirect3DDevice9* pxDevice = nullptr;
    HRESULT hr = pxD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, xWnd.Get(),
                                     D3DCREATE_SOFTWARE_VERTEXPROCESSING, &xParams, &pxDevice);
    ASSERT_EQ(hr, D3D_OK);

    ASSERT_EQ(pxDevice->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 255), 1.0f, 0), D3D_OK);
    const Vertex axTriangle[3] = {
        {32.0f, 4.0f, 0.5f, 1.0f, D3DCOLOR_XRGB(255, 0, 0)},
        {60.0f, 60.0f, 0.5f, 1.0f, D3DCOLOR_XRGB(255, 0, 0)},
        {4.0f, 60.0f, 0.5f, 1.0f, D3DCOLOR_XRGB(255, 0, 0)},
    };
    ASSERT_EQ(pxDevice->BeginScene(), D3D_OK);
    pxDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    pxDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    pxDevice->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    ASSERT_EQ(pxDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, axTriangle, sizeof(Vertex)), D3D_OK);
    pxDevice->EndScene();

    EXPECT_EQ(ReadPixel(pxDevice, 32, 40), 0xFF0000u);  // inside the triangle
    EXPECT_EQ(ReadPixel(pxDevice, 2, 2), 0x0000FFu);    // outside: the clear colour
    EXPECT_EQ(pxDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    SafeRelease(pxDevice);
    SafeRelease(pxD3D);
}

TEST(PlatformSmoke, D3DX28LoadsAndAssembleShaderResolves)
{
    HMODULE hD3DX = LoadLibraryA("d3dx9_28.dll");
    ASSERT_NE(hD3DX, nullptr);
    EXPECT_NE(GetProcAddress(hD3DX, "D3DXAssembleShader"), nullptr);
    FreeLibrary(hD3DX);
}

TEST(PlatformSmoke, NamedMutexIsSeenByName)
{
    const char* pkName = "TL_Smoke_Mutex";
    HANDLE hMutex = CreateMutexA(nullptr, FALSE, pkName);
    ASSERT_NE(hMutex, nullptr);
    HANDLE hOpen = OpenMutexA(SYNCHRONIZE, FALSE, pkName);
    EXPECT_NE(hOpen, nullptr);
    CloseHandle(hOpen);
    CloseHandle(hMutex);
    EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, pkName), nullptr);
}

TEST(PlatformSmoke, RegistryValueRoundTrips)
{
    const char* pkKey = "Software\\TLClientTests\\Smoke";
    HKEY hKey = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, pkKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey,
                              nullptr),
              ERROR_SUCCESS);
    const DWORD iWritten = 0x12345678;
    ASSERT_EQ(RegSetValueExA(hKey, "Value", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&iWritten),
                             sizeof(iWritten)),
              ERROR_SUCCESS);
    DWORD iRead = 0;
    DWORD iSize = sizeof(iRead);
    DWORD iType = 0;
    ASSERT_EQ(RegQueryValueExA(hKey, "Value", nullptr, &iType, reinterpret_cast<BYTE*>(&iRead), &iSize),
              ERROR_SUCCESS);
    EXPECT_EQ(iType, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(iRead, iWritten);
    RegCloseKey(hKey);
    RegDeleteKeyA(HKEY_CURRENT_USER, pkKey);
}

}
