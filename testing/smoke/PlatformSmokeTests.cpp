/*
 * Checks that the platform offers what the client and the other tests build on: a Direct3D 9
 * device that draws, the D3DX library, named mutexes, the registry, the Tahoma font and a
 * DirectSound device. The tests share no state and can run in any order. They call the Windows API
 * directly, so a failure here points at the environment rather than at game code.
 */
#include "testing/win/tlTestWindow.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <d3d9.h>
#include <mmsystem.h>
#include <dsound.h>

#include <cstdint>
#include <cstring>

namespace {

// The member order must match the FVF set in the test, XYZRHW then DIFFUSE: four floats and a
// DWORD, 20 bytes, passed as the stride.
struct Vertex
{
    float x, y, z, rhw;
    DWORD color;
};

uint32_t ReadPixel(IDirect3DDevice9* p_pxDevice, int p_iX, int p_iY)
{
    IDirect3DSurface9* pxBack = nullptr;
    if (FAILED(p_pxDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pxBack))) {
        // This differs from both colours the test expects, so a missing back buffer fails the
        // comparison.
        return 0xDEADBEEF;
    }
    const uint32_t iPixel = tltest::ReadSurfacePixel(p_pxDevice, pxBack, p_iX, p_iY);
    pxBack->Release();
    return iPixel;
}

TEST(PlatformSmoke, Direct3D9DeviceClearsDrawsAndReadsBack)
{
    tltest::CTestDevice xDevice(64, 64);
    ASSERT_EQ(xDevice.Result(), D3D_OK);
    IDirect3DDevice9* pxDevice = xDevice.Get();

    ASSERT_EQ(pxDevice->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 255), 1.0f, 0), D3D_OK);
    // Positions with rhw are already in screen pixels, so no transforms are needed. At y = 40 the
    // triangle spans x from 14 to 50, which puts the probe at (32, 40) well inside.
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

    // Pixels are read before Present, which may leave the back buffer's contents undefined.
    EXPECT_EQ(ReadPixel(pxDevice, 32, 40), 0xFF0000u);  // inside the triangle
    EXPECT_EQ(ReadPixel(pxDevice, 2, 2), 0x0000FFu);    // outside: the clear colour
    EXPECT_EQ(pxDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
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
    // Windows drops a named mutex with its last handle, so after both closes the name must no
    // longer open.
    EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, pkName), nullptr);
}

TEST(PlatformSmoke, RegistryValueRoundTrips)
{
    const char* pkKey = "Software\\TLClientTests\\Smoke";
    HKEY hKey = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, pkKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
              ERROR_SUCCESS);
    const DWORD iWritten = 0x12345678;
    ASSERT_EQ(RegSetValueExA(hKey, "Value", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&iWritten), sizeof(iWritten)),
              ERROR_SUCCESS);
    DWORD iRead = 0;
    // The size goes in as the buffer's capacity and comes back as the number of bytes stored.
    DWORD iSize = sizeof(iRead);
    DWORD iType = 0;
    ASSERT_EQ(RegQueryValueExA(hKey, "Value", nullptr, &iType, reinterpret_cast<BYTE*>(&iRead), &iSize), ERROR_SUCCESS);
    EXPECT_EQ(iType, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(iRead, iWritten);
    RegCloseKey(hKey);
    RegDeleteKeyA(HKEY_CURRENT_USER, pkKey);
}

}  // namespace

// The Wine session puts Wine's own Tahoma into the prefix: the UI's main
// face must be the real one, not a fallback.
TEST(PlatformSmoke, TahomaFontReportsItsFace)
{
    LOGFONTA xLog = {};
    xLog.lfHeight = 16;
    std::strcpy(xLog.lfFaceName, "Tahoma");
    HFONT hFont = CreateFontIndirectA(&xLog);
    ASSERT_NE(hFont, nullptr);
    HDC hDC = CreateCompatibleDC(nullptr);
    HGDIOBJ hOld = SelectObject(hDC, hFont);
    char acFace[LF_FACESIZE] = {};
    // Asks the device context for the face that was really selected; the LOGFONT would just repeat
    // the requested name.
    GetTextFaceA(hDC, LF_FACESIZE, acFace);
    EXPECT_STREQ(acFace, "Tahoma");
    // The font must be out of the device context before it is deleted.
    SelectObject(hDC, hOld);
    DeleteDC(hDC);
    DeleteObject(hFont);
}

// The Wine session plays into a PulseAudio null sink; without a device
// DirectSound can't be had and the audio player tests could not run.
TEST(PlatformSmoke, DirectSoundCreate8FindsTheSessionsSink)
{
    IDirectSound8* pxSound = nullptr;
    // A null device GUID asks for the default playback device.
    ASSERT_EQ(DirectSoundCreate8(nullptr, &pxSound, nullptr), DS_OK);
    pxSound->Release();
}
