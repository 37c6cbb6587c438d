/*
 * Checks how the sun's position becomes a light direction that points downwards, and how one frame
 * carries the sky's colours and that direction into the light renderer. The direction is first
 * tested as a plain function, on fixed vectors and over a whole day. A complete module run then
 * starts the modules, fills the colour table, drives one frame and compares the lights with the
 * result of the same function.
 */
#include "veskCore/veskLightRenderer.h"
#include "veskGfx/effects/veskSkyLightRenderer.h"
#include "veskGfx/effects/veskSkyMgr.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Vesk;

namespace {

void SkyLightNoStartupReport(const char*, int32_t, const char*, int32_t, const char*) {}

// Rows base, ambient, sun light with one sample each.
void SkyLightFillRows(CSkyMgr& p_rxSky)
{
    p_rxSky.ColorTable().Rows() = {{0xFF5080C0u}, {0xFF6E6E6Eu}, {0xFFE6DCC8u}};
}

float SkyLightLength(const Vec3& p_krv)
{
    return std::sqrt(p_krv.x * p_krv.x + p_krv.y * p_krv.y + p_krv.z * p_krv.z);
}

// The start-up error hook is static state of the module manager, so the fixture puts the previous
// one back after each test; otherwise later tests would report into the silent hook.
class SkyLightRendererTest : public ::testing::Test
{
protected:
    void SetUp() override { m_pfBefore = CModuleMgr::SetStartupErrorHook(&SkyLightNoStartupReport); }
    void TearDown() override { CModuleMgr::SetStartupErrorHook(m_pfBefore); }

    CModuleMgr::StartupErrorHook m_pfBefore = nullptr;
};

}  // namespace

TEST(SkySunLightDirection, PointsDownAndAwayFromTheSun)
{
    struct SCase
    {
        Vec3 m_vSun;
        Vec3 m_vExpected;
    };
    // Scales (-1, 0, -0.9) to unit length: 1 / sqrt(1 + 0.81) is about 0.743.
    const float kfFlat = 1.0f / std::sqrt(1.0f + 0.81f);
    const SCase axCases[] = {
        // Overhead: straight down.
        {Vec3(0.0f, 0.0f, 1.0f), Vec3(0.0f, 0.0f, -1.0f)},
        // High enough: only negated.
        {Vec3(0.0f, 0.6f, 0.8f), Vec3(0.0f, -0.6f, -0.8f)},
        // On the horizon: z 0 becomes -((0 + 0.3) * 2) - 0.3 = -0.9.
        {Vec3(1.0f, 0.0f, 0.0f), Vec3(-kfFlat, 0.0f, -0.9f * kfFlat)},
        // Below it: z 0.5 becomes -((0.5 + 0.3) * 2) - 0.3 = -1.9, from above.
        {Vec3(0.0f, 1.0f, -0.5f), Vec3(0.0f, -1.0f / std::sqrt(4.61f), -1.9f / std::sqrt(4.61f))},
    };
    for (const SCase& krCase : axCases) {
        const Vec3 vDir = SkySunLightDirection(krCase.m_vSun);
        EXPECT_NEAR(vDir.x, krCase.m_vExpected.x, 1e-5f);
        EXPECT_NEAR(vDir.y, krCase.m_vExpected.y, 1e-5f);
        EXPECT_NEAR(vDir.z, krCase.m_vExpected.z, 1e-5f);
    }
}

TEST(SkySunLightDirection, LightsUpwardFacingGroundAtEveryHour)
{
    CSkyMgr xSky;
    for (int32_t iHour = 0; iHour < 24; ++iHour) {
        xSky.SetDayTime(static_cast<float>(iHour) * 3600.0f, 0.0f);
        const Vec3 vDir = SkySunLightDirection(xSky.GetSunDirection());
        EXPECT_NEAR(SkyLightLength(vDir), 1.0f, 1e-5f) << iHour;
        // Ground with normal (0, 0, 1) gets -dir.z of the light.
        EXPECT_LT(vDir.z, -0.25f) << iHour;
    }
}

TEST_F(SkyLightRendererTest, AFrameLightsTheSceneFromTheSky)
{
    CModuleMgr xMgr;
    xMgr.SetPassCount(1);
    CSkyMgr xSky;
    CSkyLightRenderer xRenderer;
    CLightRenderer xLights;
    ASSERT_TRUE(xMgr.AddModule(&xSky, true));
    ASSERT_TRUE(xMgr.AddModuleToPass(0, &xRenderer, true));
    ASSERT_TRUE(xMgr.AddModuleToPass(0, &xLights, true));
    xMgr.StartModules();
    // Filled after the start so that these rows are the ones the frame reads. With one sample, a
    // row gives the same colour at noon as at any other hour.
    SkyLightFillRows(xSky);
    xSky.SetDayTime(12.0f * 3600.0f, 0.0f);
    // Before the frame: the light renderer's own sun shines from below.
    EXPECT_GT(xLights.m_xSun.m_vDirection.z, 0.0f);

    CUpdateContext* pxCtx = xMgr.BeginUpdate();
    xMgr.BeginFrame(pxCtx);
    xMgr.EndRender(pxCtx, xMgr.BeginRender());
    xMgr.EndUpdate(pxCtx);

    EXPECT_EQ(xLights.m_iAmbientColor, 0xFF6E6E6Eu);
    EXPECT_EQ(xLights.m_xSun.m_iAmbient, 0xFF6E6E6Eu);
    EXPECT_EQ(xLights.m_xSun.m_iDiffuse, 0xFFE6DCC8u);
    const Vec3 vExpected = SkySunLightDirection(xSky.GetSunDirection());
    EXPECT_FLOAT_EQ(xLights.m_xSun.m_vDirection.x, vExpected.x);
    EXPECT_FLOAT_EQ(xLights.m_xSun.m_vDirection.y, vExpected.y);
    EXPECT_FLOAT_EQ(xLights.m_xSun.m_vDirection.z, vExpected.z);
    // The modules are declared after xMgr and so are destroyed before it; it has to let go of them
    // here.
    xMgr.Shutdown();
}

TEST_F(SkyLightRendererTest, LeavesALightRendererThatHasNotStarted)
{
    CSkyMgr xSky;
    SkyLightFillRows(xSky);
    CLightRenderer xLights;
    // Called without any module start: the light renderer must keep its default colours although
    // the sky has rows to offer.
    CSkyLightRenderer::LightFromSky(xSky, xLights);
    EXPECT_EQ(xLights.m_iAmbientColor, 0xFF0F0F0Fu);
    EXPECT_EQ(xLights.m_xSun.m_iDiffuse, 0xFFBEBEBEu);
}
