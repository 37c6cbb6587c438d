/*
 * Checks the sky manager's state without drawing anything: the time of day and what it moves,
 * colours read from a table of rows, colour files, and the simple clouds. Most tests use a bare
 * manager and fill its table directly, because the row count decides which row or fallback colour
 * a query returns. The fixture tests also call the start-up themselves and capture start-up errors
 * and log text. Query results are compared with exact colours, so the integer rounding of the
 * blend is part of what is fixed here.
 */
#include "veskGfx/effects/veskSkyMgr.h"

#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "yem/yImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

using namespace Vesk;

namespace {

// Global because the hook is a plain function pointer and cannot carry a test object; SetUp
// empties it so that no test sees an earlier one's reports.
std::vector<std::string> g_vsSkyStartup;

void SkyRecordStartup(const char*, int32_t, const char*, int32_t, const char* p_pkText)
{
    g_vsSkyStartup.push_back(p_pkText);
}

// One-sample rows 0xFF000000 + row number.
void SkyFillRows(CSkyMgr& p_rxSky, int32_t p_iRows)
{
    p_rxSky.ColorTable().Rows().clear();
    for (int32_t i = 0; i < p_iRows; ++i) {
        p_rxSky.ColorTable().Rows().push_back({0xFF000000u + static_cast<uint32_t>(i) * 0x10});
    }
}

// Must use the same formula as SkyFillRows: row 13 is 0xFF0000D0. The step of 0x10 keeps a blend
// that is off by one apart from a neighbouring row.
uint32_t SkyRow(int32_t p_iRow)
{
    return 0xFF000000u + static_cast<uint32_t>(p_iRow) * 0x10;
}

// Writes an image 3 wide and 2 high in one colour, so a table loaded from it has two rows of three
// samples.
bool SkyWriteImage(const std::string& p_krPath, int32_t p_iBits, uint32_t p_iColor)
{
    YImage xImage;
    if (!xImage.Create(3, 2, p_iBits)) {
        return false;
    }
    xImage.FillRect(YRct(0, 0, 3, 2), p_iColor);
    return xImage.SaveTGA(p_krPath.c_str());
}

class SkyMgrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_vsSkyStartup.clear();
        m_pfBefore = CModuleMgr::SetStartupErrorHook(&SkyRecordStartup);
    }
    void TearDown() override { CModuleMgr::SetStartupErrorHook(m_pfBefore); }

    CModuleMgr::StartupErrorHook m_pfBefore = nullptr;
    tltest::CLogCapture m_xLog;
};

TEST_F(SkyMgrTest, DayTimeMovesSunAndSprites)
{
    CSkyMgr xSky;
    CSkyMgrParam xParam(true);
    xSky.OnInit(&xParam);
    ASSERT_TRUE(xSky.HasSun() && xSky.HasMoon() && xSky.HasCloudLayer());
    EXPECT_EQ(xSky.GetSunSprite()->m_fSize, 100.0f);
    EXPECT_EQ(xSky.GetMoon()->m_fSize, 80.0f);

    // 43200 of 86400 seconds is fraction 0.5: the sun stands at its top elevation of 0.6 and the
    // moon exactly opposite at -0.6.
    xSky.SetDayTime(43200.0f, 0.0f);
    EXPECT_NEAR(xSky.GetDayFraction(), 0.5f, 1e-5f);
    EXPECT_NEAR(xSky.GetSun().m_fElevation, 0.6f, 1e-5f);
    EXPECT_NEAR(xSky.GetSunSprite()->m_fElevation, 0.6f, 1e-5f);
    EXPECT_NEAR(xSky.GetMoon()->m_fElevation, -0.6f, 1e-5f);
    const Vec3 vSun = xSky.GetSunDirection();
    EXPECT_NEAR(vSun.z, std::sin(0.6f), 1e-5f);

    xSky.ColorTable().Rows() = {{0xFF102030u, 0xFFFFFFFFu}};
    // A time before midnight stays negative, -21600 / 86400 = -0.25, and the row is then read at
    // its first sample.
    xSky.SetDayTime(-21600.0f, 0.0f);
    EXPECT_NEAR(xSky.GetDayFraction(), -0.25f, 1e-5f);
    EXPECT_EQ(xSky.GetRowColor(0), 0xFF102030u);
    EXPECT_NEAR(xSky.GetMoon()->m_fElevation, std::cos(-0.5f * std::numbers::pi_v<float>) * 0.6f, 1e-5f);

    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    xSky.SetDayTime(fNaN, 0.0f);
    // A bad step spoils the whole call: the valid 3600 is not taken either, so the fraction stays
    // at -0.25. Each refused call leaves one log line.
    xSky.SetDayTime(3600.0f, std::numeric_limits<float>::infinity());
    EXPECT_NEAR(xSky.GetDayFraction(), -0.25f, 1e-5f);
    EXPECT_EQ(m_xLog.Texts(CSkyMgr::kpkChannel).size(), 2u);
}

TEST_F(SkyMgrTest, MissingModulesAreReportedAndStartUpGoesOn)
{
    CSkyMgr xSky;
    // Without a parameter there is no module manager to ask, so both needed modules are reported,
    // in this order, and no sun is made.
    xSky.OnInit(nullptr);
    EXPECT_EQ(xSky.GetState(), CModule::kiStarted);
    EXPECT_FALSE(xSky.HasSun());
    ASSERT_EQ(g_vsSkyStartup.size(), 2u);
    EXPECT_EQ(g_vsSkyStartup[0], "Vesk::CSkyMgr needs Vesk::CTextureMgr");
    EXPECT_EQ(g_vsSkyStartup[1], "Vesk::CSkyMgr needs Vesk::CMaterialMgr");
}

TEST(SkyMgrColors, SkyColorByTableSizeAndElevation)
{
    CSkyMgr xSky;
    const float fLow = -std::numbers::pi_v<float> / 8.0f;
    const float fHigh = std::numbers::pi_v<float> / 8.0f;
    EXPECT_EQ(xSky.GetSkyColor(0.3f), 0xFF607090u);
    SkyFillRows(xSky, 1);
    EXPECT_EQ(xSky.GetSkyColor(0.3f), SkyRow(0));
    SkyFillRows(xSky, 2);
    EXPECT_EQ(xSky.GetSkyColor(0.3f), SkyRow(1));
    SkyFillRows(xSky, 12);
    // Row 1 (0x10) moved 1/256 toward row 0: (0x10 * -1) >> 8 = -1.
    for (float fElevation : {fLow, 0.0f, fHigh}) {
        EXPECT_EQ(xSky.GetSkyColor(fElevation), SkyRow(1) - 1);
    }
    // With 15 rows the elevation matters, but only between -pi/8 and pi/8: -1.5 gives the same row
    // as -pi/8, and 1.5 the same as pi/8.
    SkyFillRows(xSky, 15);
    EXPECT_EQ(xSky.GetSkyColor(fLow), SkyRow(14));
    EXPECT_EQ(xSky.GetSkyColor(-1.5f), SkyRow(14));
    EXPECT_EQ(xSky.GetSkyColor(fHigh), SkyRow(13) - 1);
    EXPECT_EQ(xSky.GetSkyColor(1.5f), SkyRow(13) - 1);
}

TEST(SkyMgrColors, RowFallbacksOnShortTables)
{
    CSkyMgr xSky;
    // On an empty table the fog of war fallback has alpha 0, while the other fallback is the same
    // colour at full alpha.
    EXPECT_EQ(xSky.GetRowColor(CSkyMgr::kiRowFogOfWar), 0x00607090u);
    EXPECT_EQ(xSky.GetRowColor(CSkyMgr::kiRowAmbient), 0xFF607090u);
    SkyFillRows(xSky, 3);
    EXPECT_EQ(xSky.GetRowColor(CSkyMgr::kiRowFogOfWar), SkyRow(0));
    EXPECT_EQ(xSky.GetRowColor(2), SkyRow(2));
    xSky.ColorTable().Rows() = {{0xFF000000u, 0xFF0000FEu}};
    xSky.SetDayTime(21600.0f, 0.0f);              // a quarter of the day
    // The weight is 65 of 256, not 64: 254 x 65 = 16510, shifted down gives 64 (0x40), where 64
    // would have given 63.
    EXPECT_EQ(xSky.GetRowColor(0), 0xFF000040u);  // (254 x 65) >> 8
}

TEST(SkyMgrColors, BloomValuesNeedSixRows)
{
    CSkyMgr xSky;
    SkyFillRows(xSky, 5);
    // A copy of the whole table, to prove that a refused call writes none of its three values.
    const auto viBefore = xSky.ColorTable().Rows();
    xSky.SetBloomValues(0xFF112233u, 0xFF445566u, 0.5f);
    EXPECT_EQ(xSky.ColorTable().Rows(), viBefore);

    SkyFillRows(xSky, 6);
    // The factor is clamped to 0..1 before it goes into the table; 1.0 is stored as 255 in bits 16
    // to 23 of row 5.
    xSky.SetBloomValues(0xFF112233u, 0xFF445566u, 1.5f);
    uint32_t iColor = 0;
    uint32_t iBlend = 0;
    float fFactor = 0.0f;
    xSky.GetBloomValues(iColor, iBlend, fFactor);
    EXPECT_EQ(iColor, 0xFF112233u);
    EXPECT_EQ(iBlend, 0xFF445566u);
    EXPECT_EQ(fFactor, 1.0f);
    EXPECT_EQ((xSky.ColorTable().Rows()[5][0] >> 16) & 0xFF, 255u);
    xSky.SetBloomValues(0, 0, -2.0f);
    xSky.GetBloomValues(iColor, iBlend, fFactor);
    EXPECT_EQ(fFactor, 0.0f);
}

TEST(SkyMgrColors, ColorFilesLoadSaveAndRefuse)
{
    tltest::CTempDir xDir("skycolors");
    const std::string sPlain = (xDir / "Sky.tga").string();
    const std::string sDay = (xDir / "Sky_day.tga").string();
    const std::string sFlat = (xDir / "flat.tga").string();
    ASSERT_TRUE(SkyWriteImage(sPlain, 32, 0xFF102030u));
    ASSERT_TRUE(SkyWriteImage(sDay, 32, 0xFFA0B0C0u));
    ASSERT_TRUE(SkyWriteImage(sFlat, 24, 0xFF405060u));

    CSkyMgr xSky;
    ASSERT_TRUE(xSky.LoadSkyColors(sPlain.c_str()));
    ASSERT_EQ(xSky.ColorTable().NumRows(), 2);
    EXPECT_EQ(xSky.ColorTable().Rows()[1], std::vector<uint32_t>(3, 0xFF102030u));
    // A failed load must leave the table as it was, both for an image that is not 32 bit and for a
    // missing file.
    const auto viLoaded = xSky.ColorTable().Rows();
    EXPECT_FALSE(xSky.LoadSkyColors(sFlat.c_str()));
    EXPECT_FALSE(xSky.LoadSkyColors((xDir / "missing.tga").string().c_str()));
    EXPECT_EQ(xSky.ColorTable().Rows(), viLoaded);

    xSky.m_bAlternativeGradient = true;
    // With the flag on, the name leads to Sky_day.tga instead; the upper-case ending must not stop
    // the suffix from going in before it.
    ASSERT_TRUE(xSky.LoadSkyColors((xDir / "Sky.TGA").string().c_str()));
    EXPECT_EQ(xSky.ColorTable().Rows()[0][0], 0xFFA0B0C0u);
    xSky.m_bAlternativeGradient = false;

    // Small values with alpha 0 show that all 32 bits survive saving and loading, and three rows
    // of two show that width and height are not swapped.
    xSky.ColorTable().Rows() = {{1u, 2u}, {3u, 4u}, {5u, 6u}};
    const std::string sSaved = (xDir / "saved.tga").string();
    ASSERT_TRUE(xSky.SaveSkyColors(sSaved.c_str()));
    CSkyMgr xOther;
    ASSERT_TRUE(xOther.LoadSkyColors(sSaved.c_str()));
    EXPECT_EQ(xOther.ColorTable().Rows(), xSky.ColorTable().Rows());

    // Rows without samples make an image of width 0 and no rows one of height 0; neither can be
    // saved.
    xSky.ColorTable().Rows() = {{}, {}};
    EXPECT_FALSE(xSky.SaveSkyColors((xDir / "empty.tga").string().c_str()));
    xSky.ColorTable().Rows().clear();
    EXPECT_FALSE(xSky.SaveSkyColors((xDir / "empty.tga").string().c_str()));
}

TEST(SkyMgrColors, NamesFromOutsideStayInTheirFolder)
{
    tltest::CLogCapture xLog;
    tltest::CTempDir xDir("skyconfine");
    const std::string sFolder = (xDir / "Sky").string();
    std::filesystem::create_directories(xDir / "Sky" / "Day");
    ASSERT_TRUE(SkyWriteImage((xDir / "Sky" / "Day" / "a.tga").string(), 32, 0xFF102030u));
    // This file really exists, so a refusal of the two relative names that reach it cannot come
    // from a missing file.
    ASSERT_TRUE(SkyWriteImage((xDir / "outside.tga").string(), 32, 0xFF405060u));

    CSkyMgr xSky;
    ASSERT_TRUE(xSky.LoadSkyColorsIn(sFolder.c_str(), "Day/a.tga"));
    const auto viLoaded = xSky.ColorTable().Rows();
    // Out of the folder directly, out through a subfolder, with a drive, from the root, and empty.
    // The table holds colours here, so saving is not refused for lack of them.
    for (const char* pkName : {"../outside.tga", "Day/../../outside.tga", "C:/outside.tga", "/outside.tga", ""}) {
        SCOPED_TRACE(pkName);
        EXPECT_FALSE(xSky.LoadSkyColorsIn(sFolder.c_str(), pkName));
        EXPECT_FALSE(xSky.SaveSkyColorsIn(sFolder.c_str(), pkName));
        EXPECT_EQ(xSky.ColorTable().Rows(), viLoaded);
    }
    EXPECT_FALSE(xSky.LoadSkyColorsIn(sFolder.c_str(), nullptr));
    EXPECT_TRUE(xLog.Has("sky colour file \"../outside.tga\" refused: it leaves its folder"));
    ASSERT_TRUE(xSky.SaveSkyColorsIn(sFolder.c_str(), "Day/saved.tga"));
    EXPECT_TRUE(std::filesystem::exists(xDir / "Sky" / "Day" / "saved.tga"));
}

TEST(SkyMgrClouds, CountsClampAndCloudsFollowTheirRanges)
{
    CSkyMgr xSky;
    xSky.SetNrOfClouds(500, -3);
    EXPECT_EQ(xSky.GetSmallClouds(), 128);
    EXPECT_EQ(xSky.GetBigClouds(), 0);
    xSky.SetNrOfClouds(3, 2);
    xSky.CreateSimpleClouds();
    ASSERT_EQ(xSky.GetSimpleClouds().size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        const SSimpleCloud& rxCloud = xSky.GetSimpleClouds()[i];
        // Small clouds come first, then the big ones: with 3 and 2, indices 3 and 4 are big.
        // Positions are drawn at random, hence ranges instead of values.
        const bool bBig = i >= 3;
        EXPECT_EQ(rxCloud.m_iAlpha, 255);
        EXPECT_GE(rxCloud.m_fHeight, bBig ? -50.0f : -100.0f);
        EXPECT_LE(rxCloud.m_fHeight, bBig ? 50.0f : -30.0f);
        EXPECT_GE(rxCloud.m_fSize, bBig ? 300.0f : 150.0f);
        EXPECT_GE(rxCloud.m_iTexture, bBig ? 0 : 6);
        EXPECT_LE(rxCloud.m_iTexture, bBig ? 5 : 13);
        EXPECT_TRUE(rxCloud.m_iState >= 0 && rxCloud.m_iState < 4);
    }
    // With simple clouds on, time moves the clouds through their states.
    xSky.m_bSimpleClouds = true;
    xSky.SetDayTime(0.0f, 0.0f);
    // A very long step must still leave the angle wrapped into one turn and the alpha within a
    // byte.
    xSky.SetDayTime(0.0f, 100000.0f);
    for (const SSimpleCloud& rxCloud : xSky.GetSimpleClouds()) {
        EXPECT_TRUE(rxCloud.m_fAngle >= 0.0f && rxCloud.m_fAngle < 2.0f * std::numbers::pi_v<float>);
        EXPECT_TRUE(rxCloud.m_iAlpha >= 0 && rxCloud.m_iAlpha <= 255);
    }
}

TEST(SkyModulesTest, SkyColourFollowsTheTableSize)
{
    CSkyMgr xSky;
    EXPECT_EQ(xSky.GetReflectionColor(false), 0xFF607090u);
    for (uint32_t i = 0; i < 5; ++i) {
        xSky.ColorTable().Rows().push_back({0xFF000000u + i});
    }
    EXPECT_EQ(xSky.GetReflectionColor(true), 0xFF000000u);
    for (uint32_t i = 5; i < 12; ++i) {
        xSky.ColorTable().Rows().push_back({0xFF000000u + i});
    }
    EXPECT_EQ(xSky.GetReflectionColor(false), 0xFF00000Au);
    // Each row holds its own number, so the last digit names the row: with twelve rows the two
    // answers are rows 10 and 11, with five rows the flag gives row 0.
    EXPECT_EQ(xSky.GetReflectionColor(true), 0xFF00000Bu);
}

}  // namespace
