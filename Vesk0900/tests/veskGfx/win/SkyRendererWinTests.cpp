// The sky renderer on a real device: the dome's gradient and its row
// limit, read back from a 256 x 256 target; the flipped dome of the water
// reflection in a 128 x 128 target.
#include "VeskDeviceRig.h"
#include "VeskTestSupport.h"
#include "VeskTextureFixtures.h"
#include "veskCore/veskCamParams.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskRenderMgr.h"
#include "veskCore/win/veskTextureMgr.h"
#include "veskGfx/effects/veskSkyMgr.h"
#include "veskGfx/effects/veskSkyRenderer.h"

#include <gtest/gtest.h>

#include <d3d9.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace Vesk;

namespace {

// Side of the main target in pixels. The device rig and the sky renderer are given the same size,
// so screen positions in the tests are pixels of this target.
constexpr int32_t kiSkyPicSize = 256;
constexpr int32_t kiSkyReflectionSize = 128;
// Pixels read back are compared with this colour masked to 24 bits, as its alpha is not part of
// the comparison.
constexpr uint32_t kiSkyClear = 0xFF102030u;

// Each test sets a camera with Look, draws with Render or RenderFlippedDome, and compares the
// pixels with colours worked out on the CPU from the same camera and the same colour rows.
class SkyRendererWinTest : public ::testing::Test
{
protected:
    // Without a device this returns early and leaves m_pxDevice null, which each test checks first
    // in order to skip. Otherwise the texture manager is started first, and the other modules are
    // all registered before the first of them is initialised.
    void SetUp() override
    {
        m_pxDevice = m_xRig.Start();
        if (m_pxDevice == nullptr) {
            return;
        }
        const std::filesystem::path xTex = m_xRig.Config().Dir() / "Tex";
        CModuleMgr& rxMgr = m_xRig.Mgr();
        rxMgr.AddModule(&m_xTextures, true);
        CTextureMgrParam xTexParam(&rxMgr);
        // The named string keeps the pointer from c_str valid until OnInit has run.
        const std::string sFolder = xTex.string();
        xTexParam.m_sFolder = sFolder.c_str();
        m_xTextures.OnInit(&xTexParam);
        rxMgr.AddModule(&m_xMaterials, true);
        rxMgr.AddModule(&m_xSky, true);
        // The pass has to exist before modules are added to pass 0.
        rxMgr.SetPassCount(1);
        rxMgr.AddModuleToPass(0, &m_xMatRenderer, true);
        rxMgr.AddModuleToPass(0, &m_xRenderMgr, true);
        rxMgr.AddModuleToPass(0, &m_xRenderer, true);
        CDefaultModuleParam xParam(&rxMgr, 0);
        m_xMaterials.OnInit(&xParam);
        m_xMatRenderer.OnInit(&xParam);
        m_xRenderMgr.OnInit(&xParam);
        CSkyMgrParam xSkyParam(true);
        m_xSky.OnInit(&xSkyParam);
        m_xRenderer.OnInit(&xParam);
        // The rows are filled last, after the sky manager's OnInit, so the tests work with these
        // values and not with what start-up left there.
        FillRows();
    }
    // This also runs after a skipped test. The target is freed here while the rig and its device
    // still exist.
    void TearDown() override
    {
        m_xRenderer.OnDone();
        m_xTarget.Free();
    }

    // Base colour alpha 0 (the gradient shows as it is), distinct gradient
    // rows 12..16.
    void FillRows()
    {
        // There are 17 rows with one colour each: row 0 is the base colour, rows 1 to 11 stay
        // grey, and index 12 + i takes gradient colour i, so the last one lands in row 16.
        std::vector<std::vector<uint32_t>>& rvvRows = m_xSky.ColorTable().Rows();
        rvvRows.assign(17, {0xFF808080u});
        rvvRows[0] = {0x00406080u};
        const uint32_t aiGradient[5] = {0xFFF0E0D0u, 0xFFC0B0A0u, 0xFF907060u, 0xFF604020u, 0xFF302010u};
        for (int32_t i = 0; i < 5; ++i) {
            rvvRows[static_cast<size_t>(12 + i)] = {aiGradient[i]};
        }
    }

    // The camera goes to the device at once, so this must come before the render call and before
    // any pick ray or projection is asked for.
    void Look(const Vec3& p_krvEye, const Vec3& p_krvAt)
    {
        CCameraParams xCamera;
        xCamera.SetLookAt(p_krvEye, p_krvAt, Vec3(0.0f, 0.0f, 1.0f));
        xCamera.m_fFov = 1.2f;
        m_pxDevice->ApplyCamera(xCamera);
    }

    // Draws one whole frame and returns its pixels. If the target can't be bound the result is
    // empty, which the callers notice by its size.
    std::vector<uint32_t> Render()
    {
        IDirect3DDevice9* pxD3D = m_pxDevice->GetD3DDevice();
        if (!m_xTarget.Bind(pxD3D)) {
            return {};
        }
        CUpdateContext xCtx;
        CRenderContext xRCtx;
        // The pre-render steps run before the scene is opened, and the material renderer's comes
        // first. Inside the scene the sky renderer's pass goes before the render manager's.
        m_xMatRenderer.OnPreRender(xCtx, xRCtx);
        m_xRenderMgr.OnPreRender(xCtx, xRCtx);
        m_xRenderer.OnPreRender(xCtx, xRCtx);
        m_pxDevice->BeginScene(true);
        m_pxDevice->Clear(true, true, kiSkyClear, 1.0f, false, 0);
        m_xRenderer.PresentPass(xCtx, xRCtx);
        m_xRenderMgr.PresentPass(xCtx, xRCtx);
        m_pxDevice->EndScene();
        // The target is unbound after the scene has ended and before its pixels are read.
        m_xTarget.Unbind(pxD3D);
        return m_xTarget.Read(pxD3D);
    }

    // The reflection filter's use: the flipped passes alone, into its own
    // smaller target.
    std::vector<uint32_t> RenderFlippedDome()
    {
        IDirect3DDevice9* pxD3D = m_pxDevice->GetD3DDevice();
        if (!m_xReflection.Bind(pxD3D)) {
            return {};
        }
        CUpdateContext xCtx;
        CRenderContext xRCtx;
        m_xMatRenderer.OnPreRender(xCtx, xRCtx);
        m_xRenderer.OnPreRender(xCtx, xRCtx);
        m_pxDevice->BeginScene(true);
        m_pxDevice->Clear(true, true, kiSkyClear, 1.0f, false, 0);
        // The scale is the reflection target's size over the renderer's own: 128 / 256 = 0.5 on
        // both axes.
        m_xRenderer.SetReflectionScale(0.5f, 0.5f);
        m_xRenderer.SetFlippedPass(true);
        m_xRenderer.DomePass();
        // The flag is put back so that a later normal pass of the same renderer is not drawn
        // flipped.
        m_xRenderer.SetFlippedPass(false);
        m_pxDevice->EndScene();
        m_xReflection.Unbind(pxD3D);
        std::vector<uint32_t> viPixels = m_xReflection.Read(pxD3D);
        // TearDown frees m_xTarget alone, so this target is freed where it was used.
        m_xReflection.Free();
        return viPixels;
    }

    // The gradient colour of the ray through screen point (x, y), its
    // height mirrored or not.
    uint32_t DomeColourAt(float p_fX, float p_fY, bool p_bMirrored)
    {
        Vec3 vRay = m_pxDevice->GetCameraView().GetPickRay(p_fX, p_fY).m_vDir;
        vRay.Normalize();
        // Mirroring turns the ray about the horizon: a direction with z 0.3 is looked up as one
        // with z -0.3, while x and y stay.
        if (p_bMirrored) {
            vRay.z = -vRay.z;
        }
        return m_xSky.GetSkyColor(SkyDomeSample(vRay).m_fGradient);
    }

    CTextureMgr m_xTextures;
    CMaterialMgr m_xMaterials;
    CMaterialRenderer m_xMatRenderer;
    CRenderMgr m_xRenderMgr;
    CSkyMgr m_xSky;
    CSkyRenderer m_xRenderer{static_cast<float>(kiSkyPicSize), static_cast<float>(kiSkyPicSize)};
    // Members are destroyed in reverse order: the two targets go first, then the rig with its
    // device and module manager, then the modules registered with that manager. Moving this line
    // would change that order.
    vesktest::CDeviceRig m_xRig{"vesk_skypic_", kiSkyPicSize, kiSkyPicSize};
    CDXGDevice* m_pxDevice = nullptr;
    vesktest::COffscreenTarget m_xTarget{kiSkyPicSize};
    vesktest::COffscreenTarget m_xReflection{kiSkyReflectionSize};
};

}  // namespace

// The camera looks along x at its own height, so the horizon crosses the middle of the picture and
// the lower part lies beyond the dome's last drawn row.
TEST_F(SkyRendererWinTest, ALevelCameraSeesTheGradientAboveTheRowLimitOnly)
{
    if (m_pxDevice == nullptr) {
        GTEST_SKIP() << "no Direct3D device";
    }
    m_xRenderer.SetSpritesHidden(true);
    Look(Vec3(0.0f, 0.0f, 20.0f), Vec3(100.0f, 0.0f, 20.0f));
    const std::vector<uint32_t> viPixels = Render();
    ASSERT_EQ(viPixels.size(), static_cast<size_t>(kiSkyPicSize * kiSkyPicSize));

    // The top band: the gradient colour at the angle of the ray through it.
    Vec3 vRay = m_pxDevice->GetCameraView().GetPickRay(128.0f, 4.0f).m_vDir;
    vRay.Normalize();
    const uint32_t iExpected = m_xSky.GetSkyColor(SkyDomeSample(vRay).m_fGradient);
    // The window covers x 124 to 131 and y 0 to 7, so the ray through (128, 4) passes its centre.
    // The slack of 8 allows for the gradient changing inside the window.
    const std::array<int32_t, 3> aiTop = vesktest::MeanRgb8x8(viPixels, kiSkyPicSize, 124, 0);
    EXPECT_NEAR(aiTop[0], static_cast<int32_t>((iExpected >> 16) & 0xFF), 8);
    EXPECT_NEAR(aiTop[1], static_cast<int32_t>((iExpected >> 8) & 0xFF), 8);
    EXPECT_NEAR(aiTop[2], static_cast<int32_t>(iExpected & 0xFF), 8);

    // Below the last drawn quad row the clear colour stays exactly.
    const int32_t iRows = m_xRenderer.GetRowLimit();
    ASSERT_GT(iRows, 0);
    // With 20 rows nothing would be left to check. With 19 the first clear line is ceil(244.15) +
    // 1 = 246, still inside the picture.
    ASSERT_LT(iRows, 20);
    // A quad row is a twentieth of 257 pixels high, that is 12.85. With 11 rows the dome ends at
    // 141.35, which rounds up to 142, and one more pixel for the edge makes 143.
    const int32_t iFirstClear = static_cast<int32_t>(std::ceil(static_cast<float>(iRows) * 257.0f * 0.05f)) + 1;
    for (int32_t y = iFirstClear; y < kiSkyPicSize; ++y) {
        // Every line is checked, but just each fifth pixel along it.
        for (int32_t x = 0; x < kiSkyPicSize; x += 5) {
            ASSERT_EQ(viPixels[static_cast<size_t>(y * kiSkyPicSize + x)], kiSkyClear & 0xFFFFFFu) << x << "," << y;
        }
    }
}

TEST_F(SkyRendererWinTest, TheFlippedDomeFillsTheReflectionTargetWithTheRowsMirrored)
{
    if (m_pxDevice == nullptr) {
        GTEST_SKIP() << "no Direct3D device";
    }
    m_xRenderer.SetSpritesHidden(true);
    Look(Vec3(0.0f, 0.0f, 20.0f), Vec3(100.0f, 0.0f, 20.0f));
    const std::vector<uint32_t> viPixels = RenderFlippedDome();
    ASSERT_EQ(viPixels.size(), static_cast<size_t>(kiSkyReflectionSize * kiSkyReflectionSize));

    // Down the target each band has the colour of the mirrored ray through
    // it, which differs from the unmirrored one at the top.
    for (const int32_t y : {0, 40, 80, 116}) {
        SCOPED_TRACE(y);
        // The window starts at (60, y), so its centre is (64, y + 4). The last band starts at 116
        // and ends at 123, inside the 128 lines.
        const uint32_t iExpected = DomeColourAt(64.0f, static_cast<float>(y) + 4.0f, true);
        const std::array<int32_t, 3> aiBand = vesktest::MeanRgb8x8(viPixels, kiSkyReflectionSize, 60, y);
        EXPECT_NEAR(aiBand[0], static_cast<int32_t>((iExpected >> 16) & 0xFF), 8);
        EXPECT_NEAR(aiBand[1], static_cast<int32_t>((iExpected >> 8) & 0xFF), 8);
        EXPECT_NEAR(aiBand[2], static_cast<int32_t>(iExpected & 0xFF), 8);
    }
    const uint32_t iUnmirrored = DomeColourAt(64.0f, 4.0f, false);
    const std::array<int32_t, 3> aiTop = vesktest::MeanRgb8x8(viPixels, kiSkyReflectionSize, 60, 0);
    // A match within 8 per channel could differ by at most 16 over red and blue together, so a sum
    // above 48 rules out that the unmirrored dome was drawn.
    EXPECT_GT(std::abs(aiTop[0] - static_cast<int32_t>((iUnmirrored >> 16) & 0xFF)) +
                  std::abs(aiTop[2] - static_cast<int32_t>(iUnmirrored & 0xFF)),
              48);
    // No row limit: the flipped dome covers the whole target.
    for (const size_t i : {size_t{0}, viPixels.size() - 1, viPixels.size() / 2}) {
        EXPECT_NE(viPixels[i], kiSkyClear & 0xFFFFFFu) << i;
    }
}

// The same view is drawn without and with sprites, and the pixels that differ give the sun's box,
// whose centre is compared with the projected sun direction.
TEST_F(SkyRendererWinTest, TheSunSpriteIsCentredOnItsProjection)
{
    if (m_pxDevice == nullptr) {
        GTEST_SKIP() << "no Direct3D device";
    }
    const std::filesystem::path xSun = m_xRig.Config().Dir() / "Tex" / "Effects" / "sun.tga";
    // The picture has to be on disk before GetMaterial asks for it by its path below the Tex
    // folder.
    ASSERT_TRUE(vesktest::WriteBytes(xSun.string(), vesktest::MakeTopLeftTga(32, 32, 0xFFFFFFFFu)));
    SSkySprite* pxSun = m_xSky.GetSunSprite();
    SSkySprite* pxMoon = m_xSky.GetMoon();
    ASSERT_NE(pxSun, nullptr);
    ASSERT_NE(pxMoon, nullptr);
    pxSun->m_iTexture = pxSun->m_iTextureCopy = m_xMaterials.GetMaterial("Effects/sun.tga", 0x302, 0, true, 0);
    ASSERT_GE(pxSun->m_iTexture, 0);
    pxSun->m_fAzimuth = 0.1f;
    pxSun->m_fElevation = 0.3f;
    pxSun->m_vDir.z = -10.0f;
    // The box below takes in every changed pixel, so a moon on screen would widen it. The negative
    // elevation keeps the moon below the horizon, away from the raised view.
    pxMoon->m_fElevation = -1.0f;
    pxMoon->m_vDir.z = -10.0f;
    const Vec3 vEye(0.0f, 0.0f, 20.0f);
    // The view rises by atan(25 / 100), about 0.245, close to the sun's elevation of 0.3, which
    // leaves room around the sprite.
    Look(vEye, Vec3(100.0f, 0.0f, 45.0f));

    m_xRenderer.SetSpritesHidden(true);
    const std::vector<uint32_t> viSky = Render();
    m_xRenderer.SetSpritesHidden(false);
    const std::vector<uint32_t> viSun = Render();
    ASSERT_EQ(viSky.size(), static_cast<size_t>(kiSkyPicSize * kiSkyPicSize));
    ASSERT_EQ(viSun.size(), viSky.size());
    // The sun's quad: the box of the pixels it changed, wholly on screen.
    int32_t aiBox[4] = {kiSkyPicSize, kiSkyPicSize, -1, -1};
    // The box starts inside out, with its minima at 256 and its maxima at -1. If no pixel changed
    // it stays so, and the width check fails with -1 - 256 = -257.
    for (int32_t y = 0; y < kiSkyPicSize; ++y) {
        for (int32_t x = 0; x < kiSkyPicSize; ++x) {
            const size_t i = static_cast<size_t>(y * kiSkyPicSize + x);
            if (viSun[i] != viSky[i]) {
                aiBox[0] = std::min(aiBox[0], x);
                aiBox[1] = std::min(aiBox[1], y);
                aiBox[2] = std::max(aiBox[2], x);
                aiBox[3] = std::max(aiBox[3], y);
            }
        }
    }
    // A changed pixel on the picture's edge could mean a clipped quad, whose visible centre is no
    // longer its real one.
    ASSERT_GT(aiBox[0], 0);
    ASSERT_GT(aiBox[1], 0);
    ASSERT_LT(aiBox[2], kiSkyPicSize - 1);
    ASSERT_LT(aiBox[3], kiSkyPicSize - 1);
    // A quad, not a stray pixel.
    EXPECT_GT(aiBox[2] - aiBox[0], 32);
    EXPECT_GT(aiBox[3] - aiBox[1], 32);
    const Vec3& krvDir = pxSun->GetDirection();
    const Vec3 vAt = m_pxDevice->ProjectPoint(Vec3(vEye.x + krvDir.x, vEye.y + krvDir.y, vEye.z + krvDir.z));
    // The + 1 is there because a pixel covers a whole unit: columns 100 to 139 span 100 to 140,
    // and their centre is 0.5 * (100 + 139 + 1) = 120.
    EXPECT_NEAR(0.5f * static_cast<float>(aiBox[0] + aiBox[2] + 1), vAt.x, 1.0f);
    EXPECT_NEAR(0.5f * static_cast<float>(aiBox[1] + aiBox[3] + 1), vAt.y, 1.0f);
    EXPECT_TRUE(m_xRenderer.IsSunVisible());
}
