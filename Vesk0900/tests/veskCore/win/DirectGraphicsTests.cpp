/*
 * Runs a Direct3D 9 device on a window through CDXGDevice and checks the results by reading back
 * pixels, device states and debugger lines. Each test gets a fixture of its own, whose SetUp
 * starts the device and then empties the log, so a test sees just the lines its own calls cause.
 * Frames are mostly made by ClearFrame, and pixels are read after EndScene and before Present.
 * Where the wrapper's own view is in question, a test goes past it to the raw IDirect3DDevice9 and
 * compares the two.
 */
#include "VeskDeviceRig.h"
#include "testing/tlLogCapture.h"
#include "veskCore/veskConfig.h"
#include "veskCore/veskDXResult.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"

#include "yem/yConfig.h"
#include "yem/yImage.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace Vesk;

namespace {

constexpr uint32_t kiDxgWindowSize = 160;

// A hidden window, a configuration of the test's own and a started device
// module with its device.
class DirectGraphicsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The client area is measured instead of assumed to be kiDxgWindowSize, because the back
        // buffer, the viewport and the screenshot are compared with the width the window really
        // has.
        RECT xClient;
        GetClientRect(m_xRig.Window(), &xClient);
        m_iClientWidth = static_cast<uint32_t>(xClient.right);
        m_pxDevice = m_xRig.Start();
        // Start-up may itself write debugger lines. They are dropped here, or the tests that
        // expect exactly one line or none would count them.
        m_xLog.Clear();
    }

    uint32_t ReadPixel(int32_t p_iX, int32_t p_iY) const { return m_xRig.ReadPixel(p_iX, p_iY); }

    // Clears in a scene of its own and does not present, so the colour can still be read from the
    // current render target afterwards. It works on whichever target is on top of the stack.
    void ClearFrame(D3DCOLOR p_iColour)
    {
        m_pxDevice->BeginScene(true);
        m_pxDevice->Clear(true, true, p_iColour, 1.0f, true, 0);
        m_pxDevice->EndScene();
    }

    vesktest::CDeviceRig m_xRig{"vesk_dxg_", kiDxgWindowSize, kiDxgWindowSize};
    // Stays null when the rig gives no device, so each test asserts it before the first use.
    CDXGDevice* m_pxDevice = nullptr;
    // The debugger lines of failed device calls.
    static std::vector<std::string> DebugLines() { return tltest::CLogCapture::Texts(YLogHook::kpkDebugger); }
    tltest::CLogCapture m_xLog;
    uint32_t m_iClientWidth = 0;
};

TEST_F(DirectGraphicsTest, DeviceIsCreatedWithTheFirstDepthFormatAndItsStatesCaptured)
{
    ASSERT_NE(m_pxDevice, nullptr);
    ASSERT_NE(m_pxDevice->GetD3DDevice(), nullptr);
    EXPECT_EQ(m_xRig.Module()->GetState(), CModule::kiStarted);
    EXPECT_EQ(m_pxDevice->GetPresentParams().AutoDepthStencilFormat, D3DFMT_D24S8);
    EXPECT_EQ(m_pxDevice->GetPresentParams().BackBufferFormat, D3DFMT_A8R8G8B8);
    EXPECT_TRUE(m_pxDevice->GetPresentParams().Windowed);
    EXPECT_EQ(m_pxDevice->GetViewport().Width, m_iClientWidth);
    EXPECT_GT(m_pxDevice->GetDefaultStates().GetValues().NumEntries(), 0);
    // Captured at creation: read from the cache without a device call.
    const int32_t iIndex = CRenderStateCache::RenderStateIndex(D3DRS_ALPHABLENDENABLE);
    // The cache has its own numbering, so a D3DRS value must go through RenderStateIndex first.
    // IsKnown is checked before GetEntry because an entry's value means something only when it is
    // known.
    EXPECT_TRUE(m_pxDevice->GetStateCache().IsKnown(iIndex));
    EXPECT_EQ(m_pxDevice->GetStateCache().GetEntry(iIndex), static_cast<uint32_t>(FALSE));
}

TEST_F(DirectGraphicsTest, ClearedFrameReadsBackAndPresents)
{
    ASSERT_NE(m_pxDevice, nullptr);
    ClearFrame(D3DCOLOR_XRGB(0, 0, 255));
    // D3DCOLOR_XRGB sets alpha to 0xFF, yet the expected value has no alpha: ReadPixel gives red,
    // green and blue only, here 0x0000FF for blue.
    EXPECT_EQ(ReadPixel(5, 5), 0x0000FFu);
    m_pxDevice->Present();
    EXPECT_TRUE(m_pxDevice->GetLastResult().Succeeded());
    EXPECT_EQ(m_pxDevice->GetFrameCounter(), 1u);
    EXPECT_FALSE(m_pxDevice->IsDeviceLost());
}

TEST_F(DirectGraphicsTest, StatesSetThroughTheCacheReachTheDevice)
{
    ASSERT_NE(m_pxDevice, nullptr);
    struct Vertex
    {
        // The field order must match D3DFVF_XYZRHW | D3DFVF_DIFFUSE: four floats, then the colour,
        // 20 bytes in all. The positions are already in pixels, so no transform has to be set.
        float m_fX, m_fY, m_fZ, m_fRhw;
        DWORD m_iColour;
    };
    const Vertex axTriangle[3] = {
        {32.0f, 4.0f, 0.5f, 1.0f, D3DCOLOR_XRGB(255, 0, 0)},
        {60.0f, 60.0f, 0.5f, 1.0f, D3DCOLOR_XRGB(255, 0, 0)},
        {4.0f, 60.0f, 0.5f, 1.0f, D3DCOLOR_XRGB(255, 0, 0)},
    };
    m_pxDevice->BeginScene(true);
    m_pxDevice->Clear(true, true, D3DCOLOR_XRGB(0, 255, 0), 1.0f, false, 0);
    EXPECT_TRUE(m_pxDevice->SetRenderState(D3DRS_LIGHTING, FALSE).Succeeded());
    EXPECT_TRUE(m_pxDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE).Succeeded());
    IDirect3DDevice9* pxDevice = m_pxDevice->GetD3DDevice();
    pxDevice->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    pxDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, axTriangle, sizeof(Vertex));
    m_pxDevice->EndScene();
    // At row 40 the triangle spans x = 14 to 50: it widens by 28 pixels to each side over 56 rows,
    // so by 18 after 36 rows. Pixel (32, 40) is therefore inside, while (2, 2) lies above the apex
    // at y = 4 and keeps the clear colour.
    EXPECT_EQ(ReadPixel(32, 40), 0xFF0000u);
    EXPECT_EQ(ReadPixel(2, 2), 0x00FF00u);
    DWORD iCull = 0;
    // Asked of the device itself, since the cache would return the value even if it had not been
    // passed on.
    pxDevice->GetRenderState(D3DRS_CULLMODE, &iCull);
    EXPECT_EQ(iCull, static_cast<DWORD>(D3DCULL_NONE));
}

TEST_F(DirectGraphicsTest, DirectStencilAndClipSetsDoNotLeaveTheCacheStale)
{
    ASSERT_NE(m_pxDevice, nullptr);
    IDirect3DDevice9* pxDevice = m_pxDevice->GetD3DDevice();
    EXPECT_TRUE(m_pxDevice->SetRenderState(D3DRS_STENCILMASK, 0x0F).Succeeded());
    EXPECT_TRUE(m_pxDevice->SetRenderState(D3DRS_CLIPPLANEENABLE, 0).Succeeded());
    // This and SetClipPlane0 change states that the cache has just recorded. If it still believed
    // 0x0F and 0, the repeated sets below would be dropped as redundant and the device would keep
    // the other values.
    m_pxDevice->SetStencilMasks(0xF0, 0xFF);
    const float afPlane[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    m_pxDevice->SetClipPlane0(afPlane);

    // The same values again through the cache must reach the device.
    EXPECT_TRUE(m_pxDevice->SetRenderState(D3DRS_STENCILMASK, 0x0F).Succeeded());
    EXPECT_TRUE(m_pxDevice->SetRenderState(D3DRS_CLIPPLANEENABLE, 0).Succeeded());
    DWORD iMask = 0;
    // Both variables start with values other than the expected ones, so a GetRenderState that
    // writes nothing cannot pass the checks.
    DWORD iClip = 1;
    pxDevice->GetRenderState(D3DRS_STENCILMASK, &iMask);
    pxDevice->GetRenderState(D3DRS_CLIPPLANEENABLE, &iClip);
    EXPECT_EQ(iMask, 0x0Fu);
    EXPECT_EQ(iClip, 0u);
}

TEST_F(DirectGraphicsTest, SkippedClearLeavesTheTarget)
{
    ASSERT_NE(m_pxDevice, nullptr);
    ClearFrame(D3DCOLOR_XRGB(0, 0, 255));
    m_pxDevice->SetSkipFlags(CDXGDevice::kiSkipClear);
    ClearFrame(D3DCOLOR_XRGB(255, 0, 0));
    // Still the blue of the first frame: the red clear was skipped, although its scene was opened
    // and closed as usual.
    EXPECT_EQ(ReadPixel(5, 5), 0x0000FFu);
    m_pxDevice->SetSkipFlags(0);
}

TEST_F(DirectGraphicsTest, FailingCallIsReportedWithItsSource)
{
    ASSERT_NE(m_pxDevice, nullptr);
    // No scene is open.
    m_pxDevice->EndScene();
    EXPECT_TRUE(m_pxDevice->GetLastResult().Failed());
    // Exactly one line is expected, which relies on SetUp having emptied the log. The assert also
    // guards the access to element 0 below.
    ASSERT_EQ(DebugLines().size(), 1u);
    const std::string krLine = DebugLines()[0];
    // rfind with position 0 can match only at the start of the string, so this is a prefix test.
    EXPECT_EQ(krLine.rfind("DxErr: ", 0), 0u) << krLine;
    EXPECT_NE(krLine.find(" @ veskDXGDevice,"), std::string::npos) << krLine;
}

TEST_F(DirectGraphicsTest, GammaIsClampedAndKept)
{
    ASSERT_NE(m_pxDevice, nullptr);
    // The accepted range is 0.1 to 10: 0.05 is raised to 0.1 and 20 is lowered to 10, while 1
    // passes unchanged.
    m_pxDevice->SetGamma(0.05f);
    EXPECT_FLOAT_EQ(m_pxDevice->GetGamma(), 0.1f);
    m_pxDevice->SetGamma(20.0f);
    EXPECT_FLOAT_EQ(m_pxDevice->GetGamma(), 10.0f);
    m_pxDevice->SetGamma(1.0f);
    EXPECT_FLOAT_EQ(m_pxDevice->GetGamma(), 1.0f);
}

TEST_F(DirectGraphicsTest, TransformsAreKeptPerSlotAndSlotsAreBounded)
{
    ASSERT_NE(m_pxDevice, nullptr);
    D3DMATRIX xMatrix = {};
    EXPECT_TRUE(m_pxDevice->GetTransform(0, xMatrix).Succeeded());
    // xMatrix was all zero before the call, so the 1 in _11 comes from the slot: one that was not
    // set yet reads as a matrix with a 1 there, not as zeros.
    EXPECT_FLOAT_EQ(xMatrix._11, 1.0f);
    // Direct3D numbers its world matrices from 256, so this is world matrix 31. The slots have to
    // reach at least this far.
    EXPECT_TRUE(m_pxDevice->GetTransform(256 + 31, xMatrix).Succeeded());
    xMatrix._43 = 7.0f;
    EXPECT_TRUE(m_pxDevice->SetTransform(D3DTS_VIEW, xMatrix).Succeeded());
    D3DMATRIX xRead = {};
    m_pxDevice->GetTransform(D3DTS_VIEW, xRead);
    EXPECT_FLOAT_EQ(xRead._43, 7.0f);
    // Valid slots run from 0 to kiTransformSlots - 1, so the count itself is the first index
    // refused at the upper end and -1 the first at the lower.
    EXPECT_TRUE(m_pxDevice->SetTransform(CDXGDevice::kiTransformSlots, xMatrix).Failed());
    EXPECT_TRUE(m_pxDevice->GetTransform(-1, xRead).Failed());
}

TEST_F(DirectGraphicsTest, RenderTargetStackRestoresTheBackBuffer)
{
    ASSERT_NE(m_pxDevice, nullptr);
    // A pop without a push must leave the depth at 0 and not take it to -1.
    m_pxDevice->PopRenderTarget();
    EXPECT_EQ(m_pxDevice->GetRenderTargetDepth(), 0);
    ClearFrame(D3DCOLOR_XRGB(0, 0, 255));

    IDirect3DSurface9* pxTarget = nullptr;
    ASSERT_EQ(m_pxDevice->GetD3DDevice()->CreateRenderTarget(16, 16, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE,
                                                             &pxTarget, nullptr),
              D3D_OK);
    // From here on ClearFrame, ReadPixel and GetRenderTargetSize refer to the 16 x 16 surface and
    // no longer to the back buffer.
    m_pxDevice->PushRenderTargetSurfaces(pxTarget, nullptr);
    EXPECT_EQ(m_pxDevice->GetRenderTargetDepth(), 1);
    uint32_t iWidth = 0;
    uint32_t iHeight = 0;
    m_pxDevice->GetRenderTargetSize(iWidth, iHeight);
    EXPECT_EQ(iWidth, 16u);
    ClearFrame(D3DCOLOR_XRGB(255, 0, 0));
    EXPECT_EQ(ReadPixel(1, 1), 0xFF0000u);
    m_pxDevice->PopRenderTarget();
    EXPECT_EQ(m_pxDevice->GetRenderTargetDepth(), 0);
    m_pxDevice->GetRenderTargetSize(iWidth, iHeight);
    EXPECT_EQ(iWidth, m_iClientWidth);
    // The back buffer still holds the blue from before the push, so the red clear went to the
    // pushed surface alone.
    EXPECT_EQ(ReadPixel(1, 1), 0x0000FFu);
    // Gives back the reference that CreateRenderTarget handed to the test, after the pop has taken
    // the surface out of use.
    pxTarget->Release();
}

TEST_F(DirectGraphicsTest, ResetWithAnotherBackBufferSizeRunsTheModuleProtocol)
{
    ASSERT_NE(m_pxDevice, nullptr);
    ClearFrame(D3DCOLOR_XRGB(0, 0, 255));
    m_pxDevice->Present();
    uint32_t iBefore = 0;
    // Reading the state makes the cache know it. Without this, the IsKnown check after the reset
    // could pass for a state that had not been known in the first place.
    ASSERT_EQ(m_pxDevice->GetStateCache().GetRenderState(D3DRS_LIGHTING, iBefore).Succeeded(), true);

    // A reference to the device's own parameters, not a copy: the size written here is what the
    // reset below uses.
    D3DPRESENT_PARAMETERS& rxParams = m_pxDevice->GetPresentParams();
    rxParams.BackBufferWidth = 32;
    rxParams.BackBufferHeight = 24;
    m_xRig.Mgr().ResetDevice();

    // The reset keeps the same CDXGDevice object, so pointers held to it stay valid. Its frame
    // counter goes from 1 back to 0.
    EXPECT_EQ(m_xRig.Module()->GetDevice(), m_pxDevice);
    EXPECT_TRUE(m_pxDevice->GetLastResult().Succeeded());
    EXPECT_EQ(m_pxDevice->GetFrameCounter(), 0u);
    uint32_t iWidth = 0;
    uint32_t iHeight = 0;
    m_pxDevice->GetRenderTargetSize(iWidth, iHeight);
    EXPECT_EQ(iWidth, 32u);
    EXPECT_EQ(iHeight, 24u);
    EXPECT_EQ(m_pxDevice->GetViewport().Width, 32u);
    // The device's states were reset with it: the cache knows none.
    EXPECT_FALSE(m_pxDevice->GetStateCache().IsKnown(CRenderStateCache::RenderStateIndex(D3DRS_LIGHTING)));

    ClearFrame(D3DCOLOR_XRGB(255, 255, 0));
    // Close to the far corner of the new 32 x 24 back buffer, so the clear must cover the new
    // size.
    EXPECT_EQ(ReadPixel(30, 20), 0xFFFF00u);
    m_pxDevice->Present();
    EXPECT_TRUE(m_pxDevice->GetLastResult().Succeeded());
}

TEST_F(DirectGraphicsTest, ResetRefusedWhileADefaultPoolResourceLivesAndRetriedLater)
{
    ASSERT_NE(m_pxDevice, nullptr);
    IDirect3DSurface9* pxTarget = nullptr;
    ASSERT_EQ(m_pxDevice->GetD3DDevice()->CreateRenderTarget(16, 16, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE,
                                                             &pxTarget, nullptr),
              D3D_OK);
    // Direct3D 9 refuses a reset while resources of the default pool exist, and a surface from
    // CreateRenderTarget is one. Once it is released the same call succeeds and the device can
    // draw again.
    EXPECT_FALSE(m_pxDevice->Reset());
    EXPECT_FALSE(DebugLines().empty());
    pxTarget->Release();
    EXPECT_TRUE(m_pxDevice->Reset());
    ClearFrame(D3DCOLOR_XRGB(0, 255, 0));
    EXPECT_EQ(ReadPixel(5, 5), 0x00FF00u);
}

TEST_F(DirectGraphicsTest, ClearTextureWithNothingBoundDoesNothing)
{
    ASSERT_NE(m_pxDevice, nullptr);
    m_pxDevice->ClearTexture(0);
    EXPECT_TRUE(DebugLines().empty());
    EXPECT_EQ(m_pxDevice->GetBoundTexture(0), nullptr);
}

TEST_F(DirectGraphicsTest, ReleasedDeviceRefusesCallsQuietly)
{
    ASSERT_NE(m_pxDevice, nullptr);
    m_pxDevice->ReleaseDevice();
    EXPECT_EQ(m_pxDevice->GetD3DDevice(), nullptr);
    // BeginScene and Present return nothing to check. The point is that they get through without a
    // Direct3D device, while the calls with a result report failure.
    m_pxDevice->BeginScene(true);
    m_pxDevice->Present();
    EXPECT_FALSE(m_pxDevice->Reset());
    EXPECT_TRUE(m_pxDevice->SetMaterial(D3DMATERIAL9{}).Failed());
    EXPECT_FALSE(m_xRig.Module()->TestCooperativeLevel());
}

}  // namespace

namespace {

TEST_F(DirectGraphicsTest, ScreenshotIsTgaForTgaNamesAndJpegOtherwise)
{
    ASSERT_NE(m_pxDevice, nullptr);
    ClearFrame(D3DCOLOR_XRGB(255, 0, 0));
    const std::string sTga = (m_xRig.Config().Dir() / "shot.TGA").string();
    const std::string sJpeg = (m_xRig.Config().Dir() / "shot").string();
    // The name decides the format: the upper-case .TGA must be recognised too, and a name without
    // an extension gives a JPEG.
    ASSERT_TRUE(m_pxDevice->CaptureScreen(sTga.c_str()));
    ASSERT_TRUE(m_pxDevice->CaptureScreen(sJpeg.c_str()));

    YImage xTga;
    FILE* pxFile = std::fopen(sTga.c_str(), "rb");
    ASSERT_NE(pxFile, nullptr);
    EXPECT_TRUE(xTga.ReadTGA(pxFile));
    std::fclose(pxFile);
    EXPECT_EQ(static_cast<uint32_t>(xTga.GetWidth()), m_iClientWidth);
    EXPECT_EQ(xTga.GetPixel(3, 3).GetARGB() & 0x00FFFFFFu, 0xFF0000u);
    // Opaque, whatever the back buffer's unused byte held.
    EXPECT_EQ(xTga.GetPixel(3, 3).GetARGB() >> 24, 0xFFu);

    pxFile = std::fopen(sJpeg.c_str(), "rb");
    ASSERT_NE(pxFile, nullptr);
    unsigned char viMagic[2] = {};
    EXPECT_EQ(std::fread(viMagic, 1, 2, pxFile), 2u);
    std::fclose(pxFile);
    // A JPEG file starts with the bytes FF D8.
    EXPECT_EQ(viMagic[0], 0xFF);
    EXPECT_EQ(viMagic[1], 0xD8);
    EXPECT_FALSE(m_pxDevice->CaptureScreen(nullptr));
}

}  // namespace
