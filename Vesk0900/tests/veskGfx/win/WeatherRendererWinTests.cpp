// The weather renderer on a real device: flakes of a cell above the clip
// height show, those of a cell below it do not, a disabled manager leaves
// the frame alone and a device reset brings the buffer back.
#include "VeskDeviceRig.h"
#include "VeskTestSupport.h"
#include "veskCore/veskCamParams.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskRenderMgr.h"
#include "veskCore/win/veskTextureMgr.h"
#include "veskGfx/effects/veskWeatherRenderer.h"

#include <gtest/gtest.h>

#include <d3d9.h>

#include <algorithm>
#include <vector>

using namespace Vesk;

namespace {

constexpr int32_t kiWeatherPicSize = 256;
// The clear adds an opaque alpha to this, while Lit compares with the bare value. The counts of 0
// below therefore rely on the target's Read giving pixels without alpha.
constexpr uint32_t kiWeatherClear = 0x000000u;

class WeatherRendererWinTest : public ::testing::Test
{
protected:
    // Stops early without a device, and both tests then skip. The weather manager is initialised
    // before the renderer that draws its cells.
    void SetUp() override
    {
        m_pxDevice = m_xRig.Start();
        if (m_pxDevice == nullptr) {
            return;
        }
        CModuleMgr& rxMgr = m_xRig.Mgr();
        rxMgr.AddModule(&m_xMaterials, true);
        rxMgr.AddModule(&m_xWeather, true);
        rxMgr.SetPassCount(1);
        rxMgr.AddModuleToPass(0, &m_xMatRenderer, true);
        rxMgr.AddModuleToPass(0, &m_xRenderMgr, true);
        rxMgr.AddModuleToPass(0, &m_xRenderer, true);
        CDefaultModuleParam xParam(&rxMgr, 0);
        m_xMaterials.OnInit(&xParam);
        m_xMatRenderer.OnInit(&xParam);
        m_xRenderMgr.OnInit(&xParam);
        m_xWeather.OnInit(&xParam);
        m_xRenderer.OnInit(&xParam);
        CCameraParams xCamera;
        // The eye is at height 30 and looks along +x, so the cell that OneCell puts at x = 60 is
        // straight ahead.
        xCamera.SetLookAt(Vec3(0.0f, 0.0f, 30.0f), Vec3(100.0f, 0.0f, 30.0f), Vec3(0.0f, 0.0f, 1.0f));
        xCamera.m_fFov = 1.2f;
        m_pxDevice->ApplyCamera(xCamera);
    }
    void TearDown() override
    {
        // The renderer is closed before the weather manager, the reverse of SetUp. These calls are
        // made even if SetUp stopped before any OnInit.
        m_xRenderer.OnDone();
        m_xWeather.OnDone();
        m_xTarget.Free();
    }

    // Block 0's first cell alone, live at the height given.
    void OneCell(float p_fZ)
    {
        // Freeing the cells of every block first leaves the one set up below as the only source of
        // flakes.
        for (SWeatherBlock& rxBlock : m_xWeather.Blocks()) {
            for (SWeatherCell& rxCell : rxBlock.m_vxCells) {
                rxCell.m_bFree = true;
            }
        }
        SWeatherBlock& rxBlock = m_xWeather.Blocks()[0];
        rxBlock.m_iTexture = -1;
        SWeatherCell& rxCell = rxBlock.m_vxCells[0];
        // Starting from a default cell clears whatever the manager or an earlier call left in it.
        rxCell = SWeatherCell{};
        rxCell.m_bFree = false;
        rxCell.m_vPos = Vec3(60.0f, 0.0f, p_fZ);
        // The cell draws flakes 4000 to 5999. First flake plus count must stay within the buffer's
        // 8000.
        rxCell.m_iFlakes = 2000;
        rxCell.m_iFirstFlake = 4000;
    }

    std::vector<uint32_t> Render(bool p_bWeather)
    {
        IDirect3DDevice9* pxD3D = m_pxDevice->GetD3DDevice();
        if (!m_xTarget.Bind(pxD3D)) {
            return {};
        }
        CUpdateContext xCtx;
        CRenderContext xRCtx;
        m_xMatRenderer.OnPreRender(xCtx, xRCtx);
        m_xRenderMgr.OnPreRender(xCtx, xRCtx);
        m_pxDevice->BeginScene(true);
        m_pxDevice->Clear(true, true, 0xFF000000u | kiWeatherClear, 1.0f, false, 0);
        // Direct3D 9 has lighting on by default and this fixture sets no light, so it is turned
        // off to let the flakes keep their own colour.
        pxD3D->SetRenderState(D3DRS_LIGHTING, FALSE);
        if (p_bWeather) {
            // The only step that differs between the two kinds of frame, so comparing them shows
            // just what the weather renderer adds.
            m_xRenderer.PresentPass(xCtx, xRCtx);
        }
        m_pxDevice->EndScene();
        m_xTarget.Unbind(pxD3D);
        return m_xTarget.Read(pxD3D);
    }

    // An empty picture counts as 0 lit pixels, so a check for 0 means something only once a frame
    // is known to have been read.
    static int32_t Lit(const std::vector<uint32_t>& p_krviPixels)
    {
        return static_cast<int32_t>(std::count_if(p_krviPixels.begin(), p_krviPixels.end(),
                                                  [](uint32_t p_iPixel) { return p_iPixel != kiWeatherClear; }));
    }

    CMaterialMgr m_xMaterials;
    CMaterialRenderer m_xMatRenderer;
    CRenderMgr m_xRenderMgr;
    CWeatherManager m_xWeather;
    CWeatherRenderer m_xRenderer;
    vesktest::CDeviceRig m_xRig{"vesk_weatherpic_", kiWeatherPicSize, kiWeatherPicSize};
    CDXGDevice* m_pxDevice = nullptr;
    vesktest::COffscreenTarget m_xTarget{kiWeatherPicSize};
};

}  // namespace

TEST_F(WeatherRendererWinTest, FlakesShowAboveTheClipHeightOnlyAndNotWhileDisabled)
{
    if (m_pxDevice == nullptr) {
        GTEST_SKIP() << "no Direct3D device";
    }
    ASSERT_EQ(m_xRenderer.GetFlakeCount(), 8000);
    m_xWeather.Enable(true);
    ASSERT_TRUE(m_xWeather.IsEnabled());
    OneCell(60.0f);
    const std::vector<uint32_t> viAbove = Render(true);
    ASSERT_EQ(viAbove.size(), static_cast<size_t>(kiWeatherPicSize * kiWeatherPicSize));
    // A loose lower bound: the test asks that the flakes show, not how many pixels they cover.
    EXPECT_GT(Lit(viAbove), 50);
    // In view but wholly below the reflection height 16 (z -52..12): every
    // flake is cut.
    OneCell(-20.0f);
    EXPECT_EQ(Lit(Render(true)), 0);

    // Disabled: the frame is the one without the renderer, bit for bit.
    OneCell(60.0f);
    // The live cell stays above the clip height, so only the switch can keep its flakes out of the
    // frame.
    m_xWeather.Enable(false);
    EXPECT_EQ(Render(true), Render(false));
}

TEST_F(WeatherRendererWinTest, AfterADeviceResetTheBufferIsBackAndDrawingResumes)
{
    if (m_pxDevice == nullptr) {
        GTEST_SKIP() << "no Direct3D device";
    }
    m_xWeather.Enable(true);
    OneCell(60.0f);
    // The reset hooks are called directly and the device itself is not reset. Drawing between the
    // two calls must simply show nothing, although the manager is enabled and the cell is live.
    m_xRenderer.OnResetReleaseRessources();
    EXPECT_EQ(Lit(Render(true)), 0);
    m_xRenderer.OnResetRecreateRessources();
    EXPECT_EQ(m_xRenderer.GetFlakeCount(), 8000);
    // The cell was not set up again: its flakes 4000 to 5999 show because the buffer is back at
    // full size.
    EXPECT_GT(Lit(Render(true)), 50);
}
