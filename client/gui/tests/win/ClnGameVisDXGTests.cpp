// The "GAM2" skin painting through the Direct3D UI device: a fixed window
// frame with a button frame inside, from the fixture's pictures, read back
// from the back buffer.
#include "../ClnGameVisTestSupport.h"
#include "testing/win/tlTestWindow.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskTextureMgr.h"
#include "wefa/win/weveDXGContext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace Weve;
using gamevistest::CUIFolder;

namespace {
constexpr uint32_t kiGameDXGWidth = 128;
constexpr uint32_t kiGameDXGHeight = 96;

// Every channel within 2 of the 4-bit colour widened.
bool GameDXGNear(uint32_t p_iPixel, uint16_t p_iColour)
{
    for (int32_t iChannel = 0; iChannel < 3; ++iChannel) {
        // Multiplying by 17 repeats the 4-bit digit: 0xF becomes 255 and 0x8 becomes 136, or 0x88.
        // Channels 0 to 2 are blue, green and red; alpha is not compared.
        const int32_t iWant = ((p_iColour >> (iChannel * 4)) & 0xF) * 17;
        const int32_t iGot = static_cast<int32_t>((p_iPixel >> (iChannel * 8)) & 0xFF);
        if (std::abs(iGot - iWant) > 2) {
            return false;
        }
    }
    return true;
}
}  // namespace

TEST(GameVisDXG, Gam2FramesReachTheBackBufferInThePicturesColours)
{
    CUIFolder::Get().Write("gam2dxg.vis", "");
    gamevistest::CSources xSources("clngamedxg");
    xSources.Config().SetS("UI/VisDefs/GAM2", "/gam2dxg.vis");
    const std::string sTextures = (std::filesystem::temp_directory_path() / "clngui_dxg_textures").string();
    std::filesystem::create_directories(sTextures);
    tltest::CTestWindow xWindow(kiGameDXGWidth, kiGameDXGHeight);
    Vesk::CModuleMgr xMgr;
    Vesk::CDirectGraphics xGraphics;
    Vesk::CTextureMgr xTextures;
    Vesk::CMaterialMgr xMaterials;
    Vesk::CMaterialRenderer xRenderer;
    CDXGContext xContext(64, 64);
    xMgr.SetPassCount(1);
    // The device comes first, then textures and materials, and last the renderer and the UI
    // context, which run in pass 0. Each parameter object is handed to the manager and not deleted
    // here.
    xMgr.AddModule(&xGraphics, true);
    auto* pxDeviceParam = new Vesk::CDeviceModuleParam(&xMgr);
    pxDeviceParam->m_pWindow = xWindow.Get();
    xMgr.AddParam(pxDeviceParam);
    xMgr.AddModule(&xTextures, true);
    auto* pxTextureParam = new Vesk::CTextureMgrParam(&xMgr);
    pxTextureParam->m_sFolder = sTextures.c_str();
    xMgr.AddParam(pxTextureParam);
    xMgr.AddModule(&xMaterials, true);
    xMgr.AddModuleToPass(0, &xRenderer, true);
    xMgr.AddModuleToPass(0, &xContext, true);
    xMgr.StartModules();
    Vesk::CDXGDevice* pxDevice = xGraphics.GetDevice();
    // The device is there only once the modules have started; everything below needs it and the
    // context's canvas.
    ASSERT_NE(pxDevice, nullptr);
    ASSERT_TRUE(xContext.HasCanvas());
    {
        // The skin and the paint context are gone at the end of this block, before the scene is
        // drawn. What they painted waits in the UI context until Render2D.
        cln::CGameVisualization2 xSkin(&xContext);
        ASSERT_TRUE(xSkin.SetupGam2());
        ASSERT_TRUE(xContext.BeginPaint());
        CPaintContext xPaint(&xContext);
        xPaint.SetClip(YRct(0, 0, kiGameDXGWidth, kiGameDXGHeight));
        // Right and bottom are exclusive, so the frame's last pixels are at x 99 and y 79, where
        // the table below probes its far corners.
        xSkin.DrawFrame(xPaint, YRct(4, 4, 100, 80), FT_WindowFixed, 0);
        // Drawn second so that it lies on top of the window frame. It covers x 20 to 59, and its
        // three probes hit the left, centre and right pictures in the top row.
        xSkin.DrawFrame(xPaint, YRct(20, 30, 60, 50), FT_BtnUp, 0);
        xContext.EndPaint(true);
    }
    // Clears to black first, so a picture that was not drawn cannot pass by showing an older
    // frame. Render2D has to run between BeginScene and EndScene.
    pxDevice->Clear(true, true, 0x00000000u, 1.0f, false, 0);
    pxDevice->BeginScene(true);
    xContext.Render2D();
    pxDevice->EndScene();
    IDirect3DSurface9* pxTarget = nullptr;
    // The call hands out a reference to the surface, which the test has to give back.
    ASSERT_FALSE(pxDevice->GetRenderTarget(0, pxTarget).Failed());
    const auto fnPixel = [&](int32_t p_iX, int32_t p_iY) {
        return tltest::ReadSurfacePixel(pxDevice->GetD3DDevice(), pxTarget, p_iX, p_iY);
    };
    const CUIFolder& krFolder = CUIFolder::Get();
    const struct
    {
        int32_t m_iX;
        int32_t m_iY;
        const char* m_pkFile;
    } axCases[] = {
        {4, 4, "sysui/1024/outerframe_corner_topleft.tga"},
        {99, 4, "sysui/1024/outerframe_corner_topright.tga"},
        {4, 79, "sysui/1024/outerframe_corner_bottomleft.tga"},
        {99, 79, "sysui/1024/outerframe_corner_bottomright.tga"},
        {50, 4, "sysui/1024/outerframe_toptile.tga"},
        {4, 40, "sysui/1024/outerframe_lefttile.tga"},
        {99, 40, "sysui/1024/outerframe_righttile.tga"},
        {50, 79, "sysui/1024/outerframe_bottomtile.tga"},
        {20, 30, "sysui/1024/button_left.tga"},
        {40, 30, "sysui/1024/button_center.tga"},
        {59, 30, "sysui/1024/button_right.tga"},
    };
    for (const auto& xCase : axCases) {
        // The expected colour comes from the fixture under the picture's file name, so a piece
        // drawn from the wrong picture fails by name.
        const uint32_t iPixel = fnPixel(xCase.m_iX, xCase.m_iY);
        EXPECT_TRUE(GameDXGNear(iPixel, krFolder.ColourOf(xCase.m_pkFile)))
            << xCase.m_pkFile << " at " << xCase.m_iX << "," << xCase.m_iY << ": " << std::hex << iPixel;
    }
    // Released before Shutdown, because a surface still held would keep the Direct3D device alive.
    pxTarget->Release();
    xMgr.Shutdown();
}
