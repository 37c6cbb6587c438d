// The card pyramid through the Direct3D UI device: a generated background
// with two slotted cards, one selected, painted by the window manager and
// read back from the back buffer.
#include "../../../../Wefa/tests/WefaPlatformStandIn.h"
#include "../ClnGameVisTestSupport.h"
#include "clnGui/clnCard.h"
#include "clnGui/clnPyramid.h"
#include "testing/win/tlTestWindow.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskTextureMgr.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/win/weveDXGContext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {
constexpr uint32_t kiPyramidDXGWidth = 128;
constexpr uint32_t kiPyramidDXGHeight = 96;

// Every channel within 2 of the 4-bit colour widened.
bool PyramidDXGNear(uint32_t p_iPixel, uint16_t p_iColour)
{
    for (int32_t iChannel = 0; iChannel < 3; ++iChannel) {
        // One 4-bit digit times 17 gives the full byte: 0xA becomes 170, or 0xAA. The shift goes
        // through blue, green and red and leaves out alpha.
        const int32_t iWant = ((p_iColour >> (iChannel * 4)) & 0xF) * 17;
        const int32_t iGot = static_cast<int32_t>((p_iPixel >> (iChannel * 8)) & 0xFF);
        if (std::abs(iGot - iWant) > 2) {
            return false;
        }
    }
    return true;
}
}  // namespace

TEST(PyramidDXG, SlottedCardsAndTheSelectionFrameReachTheBackBuffer)
{
    gamevistest::CUIFolder& rxFolder = gamevistest::CUIFolder::Get();
    // The slot picture has a colour that the table below never expects, so it would show up if a
    // card failed to cover its slot.
    rxFolder.SavePicture("pyr/dxg_slot.tga", 20, 16, 0xF0AA);
    const std::string sTextures = (std::filesystem::temp_directory_path() / "clngui_pyr_textures").string();
    std::filesystem::create_directories(sTextures);
    tltest::CTestWindow xWindow(kiPyramidDXGWidth, kiPyramidDXGHeight);
    Vesk::CModuleMgr xMgr;
    Vesk::CDirectGraphics xGraphics;
    Vesk::CTextureMgr xTextures;
    Vesk::CMaterialMgr xMaterials;
    Vesk::CMaterialRenderer xRenderer;
    Weve::CDXGContext xContext(64, 64);
    xMgr.SetPassCount(1);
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
    // Modules are started after all of them and their parameters are in place; the device and the
    // canvas are asked for only afterwards.
    xMgr.StartModules();
    Vesk::CDXGDevice* pxDevice = xGraphics.GetDevice();
    ASSERT_NE(pxDevice, nullptr);
    ASSERT_TRUE(xContext.HasCanvas());

    wefatest::CTestUIPlatform xPlatform;
    // The order matters: an existing window manager is shut down, the test platform is set, and
    // only then does Get make a manager that uses it.
    Weve::CWindowMgr::ShutStatic();
    Weve::CWindowMgr::SetNextPlatform(&xPlatform);
    Weve::CWindowMgr& rxUI = Weve::CWindowMgr::Get();
    auto* pxDesktop = new Weve::CWindow();
    pxDesktop->SetBackgroundType(Weve::BT_Color);
    pxDesktop->SetBackgroundColor(YColor(0xFF000000u));
    // The desktop covers the whole 128 x 96 device, so the strip beyond the 120 x 90 pyramid shows
    // its black.
    rxUI.AddDevice(&xContext, 0, 0, kiPyramidDXGWidth, kiPyramidDXGHeight, pxDesktop);
    {
        // A 100 x 80 background centred in 120 x 90 (offset 10, 5); one row
        // of two 20 x 16 slots at x 10 and 70, y 10.
        auto* pxPyramid = new cln::CPyramid();
        // Adding the offset (10, 5) to the slot places puts the cards at (20, 15) and (80, 15).
        // With 20 x 16 pixels they reach to (39, 30) and (99, 30), the far corners in the table.
        pxDesktop->AddChild(pxPyramid);
        pxPyramid->SetSize(120, 90);
        pxPyramid->BeginLayoutDefinition(gamevistest::Picture(100, 80, 0xF642), 10, 70, 50);
        pxPyramid->LayoutAddRow("pyr/dxg_slot.tga", 80, 2, 4, -1);
        pxPyramid->EndLayoutDefinition();
        auto* pxPlain = new cln::CCard(YStr("unit"));
        auto* pxSelected = new cln::CCard(YStr("unit"));
        pxDesktop->AddChild(pxPlain);
        pxDesktop->AddChild(pxSelected);
        pxPlain->SetBitmap(gamevistest::Picture(20, 16, 0xF0F0));
        pxSelected->SetBitmap(gamevistest::Picture(20, 16, 0xF00F));
        // The selection frame is 3 pixels thick and lies inside the card: x 80 to 82 is frame and
        // 83 is card, and on the far side 96 is the last card column before the frame from 97 to
        // 99.
        pxSelected->SetSelected(true);
        // The cards start as children of the desktop, and both moves must succeed before painting,
        // or the probes would look in the wrong places.
        ASSERT_TRUE(pxPyramid->MoveToSlot(pxPlain, 0, 0));
        ASSERT_TRUE(pxPyramid->MoveToSlot(pxSelected, 0, 1));
        // Marks the whole area for painting, so that Redraw covers the background and desktop as
        // well as the cards. This fills the context; the back buffer gets it only through
        // Render2D.
        xContext.InvalidateAll();
        rxUI.Redraw();
    }
    pxDevice->Clear(true, true, 0x00000000u, 1.0f, false, 0);
    pxDevice->BeginScene(true);
    xContext.Render2D();
    pxDevice->EndScene();
    IDirect3DSurface9* pxTarget = nullptr;
    // Takes a reference to the surface, given back after the last probe.
    ASSERT_FALSE(pxDevice->GetRenderTarget(0, pxTarget).Failed());
    // clang-format off
    const struct { int32_t m_iX; int32_t m_iY; uint16_t m_iColour; const char* m_pkWhat; } axCases[] = {
        {20, 15, 0xF0F0, "plain card's corner"},       {39, 30, 0xF0F0, "plain card's far corner"},
        {80, 15, 0xFF00, "frame's outer corner"},      {82, 17, 0xFF00, "frame's inner corner"},
        {99, 30, 0xFF00, "frame's far corner"},         {83, 18, 0xF00F, "selected card inside the frame"},
        {96, 27, 0xF00F, "selected card's far inside"}, {60, 60, 0xF642, "background"},
        {40, 15, 0xF642, "background right of the first slot"}, {124, 93, 0xF000, "desktop"},
    };
    // clang-format on
    for (const auto& krCase : axCases) {
        // Reads the finished back buffer, so one pixel checks the whole way from window painting
        // to the Direct3D scene.
        const uint32_t iPixel = tltest::ReadSurfacePixel(pxDevice->GetD3DDevice(), pxTarget, krCase.m_iX, krCase.m_iY);
        EXPECT_TRUE(PyramidDXGNear(iPixel, krCase.m_iColour))
            << krCase.m_pkWhat << " at " << krCase.m_iX << "," << krCase.m_iY << ": " << std::hex << iPixel;
    }
    pxTarget->Release();
    // Taken apart in the reverse order: the device leaves the window manager before the desktop it
    // showed is deleted, and the manager is shut down while xPlatform, a local of this test, still
    // exists.
    rxUI.RemoveDevice(&xContext);
    delete pxDesktop;
    Weve::CWindowMgr::ShutStatic();
    // Clears the pointer to that local, so a manager made by a later test does not pick it up. The
    // graphics modules go last, after their last user.
    Weve::CWindowMgr::SetNextPlatform(nullptr);
    xMgr.Shutdown();
}
