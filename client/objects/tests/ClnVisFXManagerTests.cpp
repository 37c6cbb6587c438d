// The visual-effects settings: clamps and conversions on the way to the
// engine modules, the wind turned by compass angle, and calls without
// targets.
#include "clnObjects/clnVisFXManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Fake engine side that stores what each setter receives and gives it back from the getters. The
// tests can therefore check both the converted value that arrives and the value the manager reads
// back.
struct VisFXTargets : cln::IVisFXTargets
{
    // Stores the flag and returns it too, so with this fake Enable(true) reports true.
    bool EnableBloom(bool p_bEnable) override { return m_bBloom = p_bEnable; }
    // Keeps every call and not just the last, so a whole row of clamped inputs can be compared in
    // order.
    void SetBloomBlurRange(int32_t p_iRange) override { m_viRanges.push_back(p_iRange); }
    void GetBloomValues(uint32_t& po_rdwDot3, uint32_t& po_rdwBlend, float& po_rfFactor) override
    {
        po_rdwDot3 = m_dwDot3;
        po_rdwBlend = m_dwBlend;
        po_rfFactor = m_fFactor;
    }
    void SetBloomValues(uint32_t p_dwDot3, uint32_t p_dwBlend, float p_fFactor) override
    {
        m_dwDot3 = p_dwDot3;
        m_dwBlend = p_dwBlend;
        m_fFactor = p_fFactor;
    }
    void EnableWeather(bool p_bEnable) override { m_bWeather = p_bEnable; }
    bool IsWeatherEnabled() override { return m_bWeather; }
    void SetWeatherType(int32_t p_iType) override { m_iType = p_iType; }
    int32_t GetWeatherType() override { return m_iType; }
    void SetWeatherIntensity(float p_fIntensity) override { m_fIntensity = p_fIntensity; }
    float GetWeatherIntensity() override { return m_fIntensity; }
    void SetWind(const Vec3& p_krvWind) override { m_vWind = p_krvWind; }
    Vec3 GetWind() override { return m_vWind; }
    void SetFlakeTexture(int32_t p_iKind, int32_t p_iSlot, const YStr& p_krName) override
    {
        // Written as kind:slot=name, so an empty name for kind 2, slot 1 becomes "2:1=" and
        // remains visible as a call.
        m_vsTextures.push_back(std::to_string(p_iKind) + ":" + std::to_string(p_iSlot) + "=" + p_krName.c_str());
    }
    void SetLavaGlow(bool p_bEnable) override { m_bLava = p_bEnable; }
    bool GetLavaGlow() override { return m_bLava; }

    bool m_bBloom = false;
    std::vector<int32_t> m_viRanges;
    uint32_t m_dwDot3 = 0;
    uint32_t m_dwBlend = 0;
    float m_fFactor = 0.0f;
    bool m_bWeather = false;
    int32_t m_iType = 0;
    float m_fIntensity = 0.0f;
    Vec3 m_vWind;
    std::vector<std::string> m_vsTextures;
    bool m_bLava = false;
};

// The manager keeps its targets in static state, so the fixture sets them before each test and
// clears them afterwards; otherwise a later test could reach the destroyed m_xTargets.
class VisFXTest : public testing::Test
{
protected:
    void SetUp() override { CVisFXManager::SetTargets(&m_xTargets); }
    void TearDown() override { CVisFXManager::SetTargets(nullptr); }

    VisFXTargets m_xTargets;
};

TEST_F(VisFXTest, BlurRangeIsClampedAndIntensityKeptInPercent)
{
    // 0 and -5 are raised to 1, 100 is lowered to 32, and 1, 17 and 32 pass unchanged, both limits
    // included.
    for (int32_t iRange : {0, -5, 1, 17, 32, 100}) {
        CVisFXManager::FXBlooming::SetBlurValues(iRange);
    }
    EXPECT_EQ(m_xTargets.m_viRanges, (std::vector<int32_t>{1, 1, 1, 17, 32, 32}));
    EXPECT_TRUE(CVisFXManager::FXBlooming::Enable(true));
    CVisFXManager::FXBlooming::SetCurrentValues(0x11223344u, 0x55667788u, 0.25f);
    uint32_t dwDot3 = 0;
    uint32_t dwBlend = 0;
    float fFactor = 0.0f;
    CVisFXManager::FXBlooming::GetCurrentValues(dwDot3, dwBlend, fFactor);
    EXPECT_TRUE(dwDot3 == 0x11223344u && dwBlend == 0x55667788u && fFactor == 0.25f);

    // Scripts use whole percent and the engine a fraction: 50 arrives as 0.5 and is read back as
    // 50.
    CVisFXManager::FXWeather::SetIntensity(50);
    EXPECT_FLOAT_EQ(m_xTargets.m_fIntensity, 0.5f);
    EXPECT_EQ(CVisFXManager::FXWeather::GetIntensity(), 50);
    CVisFXManager::FXWeather::SetType(CVisFXManager::kiRain);
    CVisFXManager::FXWeather::Enable(true);
    EXPECT_TRUE(CVisFXManager::FXWeather::IsEnabled() && CVisFXManager::FXWeather::GetType() == 2);
    CVisFXManager::FXLavaGlow::Enable(true);
    EXPECT_TRUE(m_xTargets.m_bLava && CVisFXManager::FXLavaGlow::IsEnabled());
}

TEST_F(VisFXTest, WindTurnsByCompassAngleKeepingItsStrength)
{
    // One turn of the wind: the wind before the call, the compass angle, and the x and y expected
    // afterwards.
    struct Case
    {
        Vec3 m_vBefore;
        float m_fAngle;
        float m_fX, m_fY;
    };
    // About 0.7071, the x and y size of a diagonal vector of length 1.
    const float kfHalf = std::sqrt(0.5f);
    // In these cases the wind points 315 minus the angle, counted from +x towards +y: 315 gives 0
    // degrees (+x), 270 gives 45 degrees, 45 gives 270 degrees (-y) and 360 gives -45 degrees.
    // Strengths 2 and 3 are kept, while a zero wind and the weak 0.2 come out with length 1.
    for (const Case& krxCase :
         {Case{Vec3(), 315.0f, 1.0f, 0.0f}, Case{Vec3(0.0f, 3.0f, 0.0f), 315.0f, 3.0f, 0.0f},
          Case{Vec3(0.2f, 0.0f, 0.0f), 45.0f, 0.0f, -1.0f},
          Case{Vec3(2.0f, 0.0f, 0.0f), 270.0f, 2.0f * kfHalf, 2.0f * kfHalf}, Case{Vec3(), 360.0f, kfHalf, -kfHalf}}) {
        m_xTargets.m_vWind = krxCase.m_vBefore;
        CVisFXManager::FXWeather::SetWindDir(krxCase.m_fAngle);
        EXPECT_NEAR(m_xTargets.m_vWind.x, krxCase.m_fX, 1e-4f) << krxCase.m_fAngle;
        EXPECT_NEAR(m_xTargets.m_vWind.y, krxCase.m_fY, 1e-4f) << krxCase.m_fAngle;
    }
    // Above 315 degrees the index is negative: it wraps into the table.
    m_xTargets.m_vWind = Vec3();
    // 315 - 350 is -35 degrees, so x must be positive and y negative. Only the signs and the
    // length are checked, which leaves the exact table entry open.
    CVisFXManager::FXWeather::SetWindDir(350.0f);
    const float fLength = std::hypot(m_xTargets.m_vWind.x, m_xTargets.m_vWind.y);
    EXPECT_NEAR(fLength, 1.0f, 1e-4f);
    EXPECT_GT(m_xTargets.m_vWind.x, 0.0f);
    EXPECT_LT(m_xTargets.m_vWind.y, 0.0f);

    CVisFXManager::FXWeather::SetWind(3.0f, 4.0f);
    // The wind (3, 4) has length 5; strength 10 doubles both parts to (6, 8) and leaves the
    // direction alone.
    CVisFXManager::FXWeather::SetWindStrength(10.0f);
    float fX = 0.0f;
    float fY = 0.0f;
    CVisFXManager::FXWeather::GetWind(fX, fY);
    EXPECT_NEAR(fX, 6.0f, 1e-4f);
    EXPECT_NEAR(fY, 8.0f, 1e-4f);
}

TEST_F(VisFXTest, FlakeTexturesGoToTheirKindInSlotOrderEmptyNamesToo)
{
    // Rain arrives as kind 2 and snow as kind 1, with the argument position as the slot. An empty
    // name is passed on too, so the names after it keep their slots.
    CVisFXManager::FXWeather::SetRainTextures(YStr("r0"), YStr(""), YStr("r2"), YStr("r3"));
    CVisFXManager::FXWeather::SetSnowTextures(YStr("s0"), YStr("s1"), YStr("s2"), YStr(""));
    EXPECT_EQ(m_xTargets.m_vsTextures,
              (std::vector<std::string>{"2:0=r0", "2:1=", "2:2=r2", "2:3=r3", "1:0=s0", "1:1=s1", "1:2=s2", "1:3="}));
}

TEST(VisFXAbsent, CallsWithoutTargetsAreSkippedAndReadZero)
{
    // Needs no fixture, since the state under test is the one without targets; it is set here so
    // that the result does not depend on earlier tests.
    CVisFXManager::SetTargets(nullptr);
    CVisFXManager::FXWeather::SetWindDir(10.0f);
    CVisFXManager::FXBlooming::SetBlurValues(4);
    EXPECT_FALSE(CVisFXManager::FXBlooming::Enable(true));
    EXPECT_EQ(CVisFXManager::FXWeather::GetIntensity(), 0);
    EXPECT_FALSE(CVisFXManager::FXLavaGlow::IsEnabled());
    // Starts at 1 so that the zeros checked below must have been written by GetWind and are not
    // just the initial values.
    float fX = 1.0f;
    float fY = 1.0f;
    CVisFXManager::FXWeather::GetWind(fX, fY);
    EXPECT_TRUE(fX == 0.0f && fY == 0.0f);
}

}  // namespace
