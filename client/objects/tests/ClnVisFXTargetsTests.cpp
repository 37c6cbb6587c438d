// The effect scripts reach the engine's weather and sky managers.
#include "clnObjects/clnVisFXTargets.h"
#include "veskCore/veskModule.h"
#include "veskGfx/effects/veskFXBloomMirage.h"
#include "veskGfx/effects/veskSkyMgr.h"
#include "veskGfx/effects/veskWeatherMgr.h"
#include "testing/tlLogCapture.h"

#include <gtest/gtest.h>

namespace {

// Does nothing with a module startup report. The tests install it while they build engine modules
// by hand, outside a normal startup.
void VisFXTargetsNoStartup(const char*, int32_t, const char*, int32_t, const char*) {}

}  // namespace

TEST(VisFXEngineTargets, ScriptWeatherAndBloomColoursReachTheManagers)
{
    tltest::CLogCapture xLog;
    // The hook is shared static state, so the previous one is kept and put back at the end for the
    // tests that follow.
    const Vesk::CModuleMgr::StartupErrorHook pfBefore = Vesk::CModuleMgr::SetStartupErrorHook(&VisFXTargetsNoStartup);
    Vesk::CWeatherManager xWeather;
    xWeather.OnInit(nullptr);
    Vesk::CSkyMgr xSky;
    xSky.ColorTable().Rows().assign(6, {0xFF000000u});
    // Only weather and sky are handed over. Bloom and lava glow stay unset, which the skipped
    // bloom call below relies on.
    cln::CVisFXEngineTargets xTargets(&xWeather, &xSky);
    CVisFXManager::SetTargets(&xTargets);

    CVisFXManager::FXWeather::SetType(CVisFXManager::kiRain);
    CVisFXManager::FXWeather::SetIntensity(50);
    CVisFXManager::FXWeather::Enable(true);
    CVisFXManager::FXWeather::SetWind(3.0f, -4.0f);
    EXPECT_EQ(xWeather.GetType(), 2);
    EXPECT_FLOAT_EQ(xWeather.GetIntensity(), 0.5f);
    EXPECT_EQ(xWeather.GetBlocks()[0].m_iFlakesPerCell, 300);
    EXPECT_TRUE(CVisFXManager::FXWeather::IsEnabled());
    EXPECT_EQ(CVisFXManager::FXWeather::GetIntensity(), 50);
    EXPECT_FLOAT_EQ(xWeather.GetWind().x, 3.0f);
    EXPECT_FLOAT_EQ(xWeather.GetWind().y, -4.0f);

    CVisFXManager::FXBlooming::SetCurrentValues(0xFF102030u, 0xFF405060u, 0.25f);
    uint32_t iDot3 = 0;
    uint32_t iBlend = 0;
    float fFactor = 0.0f;
    // Read from the sky manager itself and not through the script class, which proves that the
    // values arrived in the engine object.
    xSky.GetBloomValues(iDot3, iBlend, fFactor);
    EXPECT_EQ(iDot3, 0xFF102030u);
    EXPECT_EQ(iBlend, 0xFF405060u);
    // The tolerance is wider than 1/255 (about 0.004), so a factor rounded to eight bits would
    // still pass.
    EXPECT_NEAR(fFactor, 0.25f, 0.01f);

    // Modules that do not exist yet: skipped with a line, reads false.
    EXPECT_FALSE(CVisFXManager::FXBlooming::Enable(true));
    // Works because the log capture at the top of the test is still alive at this point.
    EXPECT_TRUE(tltest::CLogCapture::Has("absent: bloom, call skipped"));

    // Targets are cleared first, so that scripts can no longer reach the weather manager when
    // OnDone shuts it down.
    CVisFXManager::SetTargets(nullptr);
    xWeather.OnDone();
    Vesk::CModuleMgr::SetStartupErrorHook(pfBefore);
}

TEST(VisFXEngineTargets, ScriptBloomSwitchesTheModuleAndItsBlurRange)
{
    const Vesk::CModuleMgr::StartupErrorHook pfBefore = Vesk::CModuleMgr::SetStartupErrorHook(&VisFXTargetsNoStartup);
    // Declared before the bloom module, which is configured with it, so the chain is destroyed
    // after the module.
    Vesk::CFXPostEffects xChain;
    Vesk::FXBlooming xBloom;
    xBloom.Configure(nullptr, xChain);
    // The reverse of the test above: weather and sky are null and only bloom is present, which is
    // enough for the bloom calls.
    cln::CVisFXEngineTargets xTargets(nullptr, nullptr, &xBloom);
    CVisFXManager::SetTargets(&xTargets);

    EXPECT_TRUE(CVisFXManager::FXBlooming::Enable(true));
    EXPECT_TRUE(xBloom.IsEnabled());
    EXPECT_TRUE(xBloom.GetOverlay()->IsEnabled());
    // The script's range is kept within 1..32 on the way.
    CVisFXManager::FXBlooming::SetBlurValues(50);
    // 50 is cut to 32 on the script side, and the same value must reach both the module and its
    // blur pass.
    EXPECT_EQ(xBloom.GetBlurRange(), 32);
    EXPECT_EQ(xBloom.GetBlur(false)->GetBlurRange(), 32);
    // Switching off also returns true, so the result tells that the call reached the module, not
    // whether bloom is now on.
    EXPECT_TRUE(CVisFXManager::FXBlooming::Enable(false));
    EXPECT_FALSE(xBloom.GetCapture()->IsEnabled());

    CVisFXManager::SetTargets(nullptr);
    Vesk::CModuleMgr::SetStartupErrorHook(pfBefore);
}

TEST(VisFXEngineTargets, LavaGlowReachesTheSwitchOnceATerrainRendererIsBound)
{
    // A switch that can refuse: while m_bBound is false it leaves m_bOn alone and returns false,
    // as if no terrain renderer were there yet.
    struct LavaGlow : cln::ILavaGlowSwitch
    {
        bool SetLavaGlow(bool p_bEnable) override
        {
            if (m_bBound) {
                m_bOn = p_bEnable;
            }
            // This result is what separates a handled call from one that is logged as absent.
            return m_bBound;
        }
        bool GetLavaGlow() const override { return m_bOn; }
        bool m_bBound = false;
        bool m_bOn = false;
    } xSwitch;
    tltest::CLogCapture xLog;
    cln::CVisFXEngineTargets xTargets(nullptr, nullptr, nullptr, &xSwitch);
    CVisFXManager::SetTargets(&xTargets);

    CVisFXManager::FXLavaGlow::Enable(true);
    // The switch object exists, but the refused call left m_bOn at false.
    EXPECT_FALSE(CVisFXManager::FXLavaGlow::IsEnabled());
    EXPECT_TRUE(tltest::CLogCapture::Has("absent: lava glow, call skipped"));

    // The same targets object goes on being used, so binding is looked at on each call, and a
    // renderer bound later needs no new SetTargets.
    xSwitch.m_bBound = true;
    CVisFXManager::FXLavaGlow::Enable(true);
    EXPECT_TRUE(CVisFXManager::FXLavaGlow::IsEnabled());
    CVisFXManager::FXLavaGlow::Enable(false);
    // Looks at the switch directly, because IsEnabled would also read false if there were no
    // targets at all.
    EXPECT_FALSE(xSwitch.m_bOn);

    // xTargets and xSwitch are locals, so the static pointer must let go of them before they are
    // destroyed.
    CVisFXManager::SetTargets(nullptr);
}
