// The client sky manager: the sky clock, its guards, the script methods and
// the confined colour-set and cloud paths.
#include "clnObjects/clnSkyMgr.h"
#include "veskGfx/effects/veskSkyRenderer.h"

#include "veskCore/veskModule.h"
#include "veskCore/veskSkyModules.h"
#include "testing/tlLogCapture.h"

#include "yem/yLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// One clock case. The day and night starts are fractions of the virtual day, so with a length of
// 1000 a start of 0.25 means time 250.
struct SClockCase
{
    double m_fTime;
    double m_fLength;
    float m_fDay;
    float m_fNight;
    // Expected seconds since midnight, running on past 86400 during the night. The table of
    // refused cases fills in 0 and does not compare it.
    float m_fSeconds;
};

// Turns the cloud calls into text lines, so one comparison covers which calls came, in what order
// and with what arguments.
class CSkyCloudRecorder : public cln::ISkyCloudTarget
{
public:
    void DefineCloudTextures(const YStr& p_krCloudPath, const YStr& p_krCeilingPath) override
    {
        m_vsCalls.push_back(std::string("clouds ") + p_krCloudPath.c_str() + " " + p_krCeilingPath.c_str());
    }
    void SetCloudHeightOffset(float p_fOffset) override
    {
        // Cut to a whole number to keep float digits out of the expected text: 12.0 becomes
        // "offset 12".
        m_vsCalls.push_back("offset " + std::to_string(static_cast<int32_t>(p_fOffset)));
    }

    std::vector<std::string> m_vsCalls;
};

// Counts error lines on the sky channel alone. Warnings and lines from other channels do not add
// to it.
size_t SkyErrorLines()
{
    size_t iCount = 0;
    for (const tltest::CLogLine& krLine : tltest::CLogCapture::Records()) {
        iCount += (krLine.m_sChannel == cln::kpkSkyChannel && krLine.m_iLevel == kiLogError) ? 1 : 0;
    }
    return iCount;
}

}  // namespace

// With h the fraction of the virtual day, the day part maps onto 6 to 18 hours and the night part
// onto 18 to 30. For day 0.25 and night 0.75, h = 0 is (0 + 1 - 0.75) / (0.25 + 1 - 0.75) = 0.5 of
// the night, which is 18 + 6 = 24 hours or 86400 seconds. Time -750 has the floor fraction 0.25,
// the same as 250.
TEST(SkyClock, MapsTheVirtualDayOntoSixToThirtyHours)
{
    const SClockCase axCases[] = {
        // d <= n: night after midnight, morning, noon, evening.
        {0.0, 1000.0, 0.25f, 0.75f, 86400.0f},
        {250.0, 1000.0, 0.25f, 0.75f, 21600.0f},
        {500.0, 1000.0, 0.25f, 0.75f, 43200.0f},
        {750.0, 1000.0, 0.25f, 0.75f, 64800.0f},
        // Whole days and negative times take the floor fraction.
        {3250.0, 1000.0, 0.25f, 0.75f, 21600.0f},
        {-750.0, 1000.0, 0.25f, 0.75f, 21600.0f},
        {-500.0, 1000.0, 0.25f, 0.75f, 43200.0f},
        // d > n: the day crosses midnight (day 0.75 .. 0.25).
        {750.0, 1000.0, 0.75f, 0.25f, 21600.0f},
        {0.0, 1000.0, 0.75f, 0.25f, 43200.0f},
        {250.0, 1000.0, 0.75f, 0.25f, 64800.0f},
        {500.0, 1000.0, 0.75f, 0.25f, 86400.0f},
    };
    for (const SClockCase& krCase : axCases) {
        // -1 lies outside the clock's range, so an output that was not written cannot pass.
        float fSeconds = -1.0f;
        ASSERT_TRUE(cln::SkyClockSeconds(krCase.m_fTime, krCase.m_fLength, krCase.m_fDay, krCase.m_fNight, fSeconds))
            << krCase.m_fTime;
        EXPECT_NEAR(fSeconds, krCase.m_fSeconds, 0.5f) << krCase.m_fTime << " d " << krCase.m_fDay;
    }
}

// Refused are a length that is zero, negative or infinite, a time or start that is not finite, and
// starts that leave a phase with no length, where the division would have a zero below it. In the
// first such case h = 0.6 falls in a night of -0.5 + 1 - 0.5 = 0.
TEST(SkyClock, BadDaysLeaveTheTimeAndNeverGiveNaN)
{
    const double fNaN = std::numeric_limits<double>::quiet_NaN();
    const double fInf = std::numeric_limits<double>::infinity();
    const SClockCase axCases[] = {
        {100.0, 0.0, 0.25f, 0.75f, 0.0f},
        {100.0, -5.0, 0.25f, 0.75f, 0.0f},
        {fNaN, 1000.0, 0.25f, 0.75f, 0.0f},
        {fInf, 1000.0, 0.25f, 0.75f, 0.0f},
        {100.0, fInf, 0.25f, 0.75f, 0.0f},
        {100.0, 1000.0, static_cast<float>(fNaN), 0.75f, 0.0f},
        // d + 1 - n = 0 once offsets leave 0..1: d = -0.5, n = 0.5, h >= n.
        {600.0, 1000.0, -0.5f, 0.5f, 0.0f},
        // n + 1 - d = 0: d = 1.25, n = 0.25, h < n.
        {100.0, 1000.0, 1.25f, 0.25f, 0.0f},
    };
    for (const SClockCase& krCase : axCases) {
        float fSeconds = 1234.0f;
        EXPECT_FALSE(cln::SkyClockSeconds(krCase.m_fTime, krCase.m_fLength, krCase.m_fDay, krCase.m_fNight, fSeconds))
            << krCase.m_fTime << " " << krCase.m_fLength << " " << krCase.m_fDay;
        // The output is written on success alone, so a caller may pass in its current time and
        // keep it when the call fails.
        EXPECT_EQ(fSeconds, 1234.0f);
    }
}

TEST(SkyMgr, ScriptMethodsClampCloudsAndLeaveFogOutputs)
{
    cln::CSkyMgr xSky;
    // Both counts are clamped to the range 0 to 128 and not refused: -5 becomes 0 and 500 becomes
    // 128.
    xSky.SetNrOfClouds(-5, 500);
    EXPECT_EQ(xSky.GetSmallClouds(), 0);
    EXPECT_EQ(xSky.GetBigClouds(), 128);
    float fStart = 7.0f;
    float fEnd = 9.0f;
    // The manager has no fog distances to give and does not touch the arguments, so a caller has
    // to set them to something useful before the call.
    xSky.GetFogDistances(fStart, fEnd);
    EXPECT_EQ(fStart, 7.0f);
    EXPECT_EQ(fEnd, 9.0f);
    xSky.SetViewDepth(750.0f);
    EXPECT_EQ(xSky.GetViewDepth(), 750.0f);
    xSky.SetCloudSpeed(1.0f, 3.0f);
    EXPECT_EQ(xSky.m_afCloudSpeed[1], 3.0f);
}

TEST(SkyMgr, StartUpCloudLayers)
{
    cln::CSkyMgr xSky;
    xSky.SetDefaultCloudLayers();
    // One row for each layer, three values in a row. The loop below runs to kiCloudLayers, so a
    // change to that constant needs a matching row here or the loop reads past the table.
    const float aafExpected[4][3] = {
        {0.0f, 0.0f, 0.0f}, {90.0f, 4.0f, 0.1f}, {50.0f, 1.0f, 0.3f}, {50.0f, 0.0f, 0.25f}};
    for (int32_t i = 0; i < cln::CSkyMgr::kiCloudLayers; ++i) {
        float afValues[3] = {};
        ASSERT_TRUE(xSky.GetCloudLayer(i, afValues));
        for (int32_t k = 0; k < 3; ++k) {
            EXPECT_FLOAT_EQ(afValues[k], aafExpected[i][k]) << i << " " << k;
        }
    }
    float afValues[3] = {};
    // Index 4 is one past the last layer and -1 one before the first. Both the getter and the
    // setter report this by returning false.
    EXPECT_FALSE(xSky.GetCloudLayer(4, afValues));
    EXPECT_FALSE(xSky.SetCloudLayer(-1, 1.0f, 1.0f, 1.0f));
}

TEST(SkyMgr, MissingColourSetLogsOneErrorWithTheFullPath)
{
    // The capture has to exist before the load, because the counts below are taken from its
    // records.
    tltest::CLogCapture xLog;
    cln::CSkyMgr xSky;
    xSky.SetDataRoot(YStr("nowhere_sky_root"));
    EXPECT_FALSE(xSky.LoadSkyColors("x.tga"));
    // Exactly one line: the failure is reported a single time on this channel, with the data root,
    // the fixed texture folder and the name joined into one path.
    EXPECT_EQ(SkyErrorLines(), 1u);
    EXPECT_TRUE(tltest::CLogCapture::Has("Unable to load sky colors 'nowhere_sky_root/Data/Base/Texture/x.tga'"));
}

TEST(SkyMgr, NamesThatLeaveTheTextureFolderAreRefused)
{
    tltest::CLogCapture xLog;
    cln::CSkyMgr xSky;
    CSkyCloudRecorder xClouds;
    Vesk::CModuleMgr xMgr;
    // Init needs a pass to put the renderer in. With a fresh module manager and no pass count it
    // returns false, as the registration test shows.
    xMgr.SetPassCount(1);
    ASSERT_TRUE(xSky.Init(xMgr, 0.0f, 800.0f, 600.0f));
    // Init brings a renderer that takes cloud calls itself. Setting the recorder afterwards
    // directs those calls here.
    xSky.SetCloudTarget(&xClouds);
    xSky.SetDataRoot(YStr("root"));
    // Four ways out of the folder: a direct climb, a climb hidden behind a folder (one down, two
    // up), a drive letter and an absolute path.
    for (const char* pkName : {"../x.tga", "a/../../x.tga", "c:/x.tga", "/x.tga"}) {
        EXPECT_FALSE(xSky.LoadSkyColors(pkName)) << pkName;
        EXPECT_FALSE(xSky.SaveSkyColors(pkName)) << pkName;
        EXPECT_FALSE(xSky.LoadSkyClouds(pkName)) << pkName;
    }
    EXPECT_TRUE(xClouds.m_vsCalls.empty());
    // A failed load logs a line starting with "Unable to". Its absence shows that the names are
    // turned down before a file is tried.
    EXPECT_FALSE(tltest::CLogCapture::Has("Unable to"));
    EXPECT_TRUE(xSky.LoadSkyClouds("scape/Northland/skymask01.tga"));
    xSky.SetCloudHeightOffset(12.0f);
    ASSERT_EQ(xClouds.m_vsCalls.size(), 2u);
    // The mask follows the name passed in, while the second texture is a fixed one under the same
    // texture folder.
    EXPECT_EQ(xClouds.m_vsCalls[0], "clouds root/Data/Base/Texture/scape/Northland/skymask01.tga "
                                    "root/Data/Base/Texture/Scape/reflection_clouds.tga");
    EXPECT_EQ(xClouds.m_vsCalls[1], "offset 12");
    // Shut down while the sky manager and the recorder, both locals of this test, still exist.
    xMgr.Shutdown();
}

TEST(SkyMgr, InitRegistersBothModulesWithTheStartParameter)
{
    cln::CSkyMgr xSky;
    Vesk::CModuleMgr xMgr;
    xMgr.SetPassCount(1);
    ASSERT_TRUE(xSky.Init(xMgr, 5.0f, 1024.0f, 768.0f));
    // The manager registers itself under pass -1 and its renderer under pass 0, and a lookup gives
    // back the very same objects.
    EXPECT_EQ(xMgr.FindModuleByID(Vesk::CSkyMgr::ModuleID(), -1), &xSky);
    ASSERT_NE(xSky.GetRenderer(), nullptr);
    EXPECT_EQ(xMgr.FindModuleByID(Vesk::CSkyRenderer::ModuleID(), 0), xSky.GetRenderer());
    // The default renderer takes the cloud calls and the screen size.
    EXPECT_NE(dynamic_cast<cln::CSkyRendererCln*>(xSky.GetRenderer()), nullptr);
    EXPECT_FLOAT_EQ(xSky.GetRenderer()->GetWidth(), 1024.0f);
    EXPECT_FLOAT_EQ(xSky.GetRenderer()->GetHeight(), 768.0f);
    // The start parameter handed to Init takes effect when the modules start, so the sun is asked
    // for after this call.
    xMgr.StartModules();
    // The parameter asked for the sprites.
    EXPECT_TRUE(xSky.HasSun());
    xMgr.Shutdown();

    // No SetPassCount here: with no pass for the renderer, Init reports failure.
    cln::CSkyMgr xNoPass;
    Vesk::CModuleMgr xEmpty;
    EXPECT_FALSE(xNoPass.Init(xEmpty, 0.0f, 800.0f, 600.0f));
}

namespace {

// A sky renderer that takes the cloud calls, as the world-effects one will.
class CSkyRendererRecorder : public Vesk::CSkyRenderer, public CSkyCloudRecorder
{
public:
    // The second base is what makes this renderer a cloud target. The manager finds that interface
    // on the renderer it was given, so the test makes no SetCloudTarget call.
    CSkyRendererRecorder(float p_fWidth, float p_fHeight) : Vesk::CSkyRenderer(p_fWidth, p_fHeight) {}
};

}  // namespace

TEST(SkyMgr, ARendererWithCloudsTakesTheSettingsSkyAndTheHeightOffset)
{
    tltest::CLogCapture xLog;
    cln::CSkyMgr xSky;
    CSkyRendererRecorder* pxRecorder = nullptr;
    // Has to be set before Init, which is where the renderer is made.
    xSky.SetRendererMaker([&pxRecorder](float p_fWidth, float p_fHeight) {
        auto pxMade = std::make_unique<CSkyRendererRecorder>(p_fWidth, p_fHeight);
        // The raw pointer is taken before the move below hands ownership over. It is a borrowed
        // view of the renderer, and the test reads it before the module manager shuts down.
        pxRecorder = pxMade.get();
        return std::unique_ptr<Vesk::CSkyRenderer>(std::move(pxMade));
    });
    Vesk::CModuleMgr xMgr;
    xMgr.SetPassCount(1);
    ASSERT_TRUE(xSky.Init(xMgr, 0.0f, 800.0f, 600.0f));
    ASSERT_NE(pxRecorder, nullptr);
    EXPECT_EQ(xMgr.FindModuleByID(Vesk::CSkyRenderer::ModuleID(), 0), pxRecorder);
    xSky.SetDataRoot(YStr("root"));

    // The terrain-setting step: the colour set (missing here) and the mask.
    xSky.LoadSettingSky(YStr("scape/Savanna/"));
    xSky.SetCloudHeightOffset(-3.0f);
    EXPECT_TRUE(
        tltest::CLogCapture::Has("Unable to load sky colors 'root/Data/Base/Texture/scape/Savanna/skygradient.tga'"));
    // The colour set is missing, yet the mask is still passed on, so the one failure does not stop
    // the other step. Both file names are appended straight to the folder, which is why it ends in
    // a slash.
    EXPECT_EQ(pxRecorder->m_vsCalls,
              (std::vector<std::string>{"clouds root/Data/Base/Texture/scape/Savanna/skymask01.tga "
                                        "root/Data/Base/Texture/Scape/reflection_clouds.tga",
                                        "offset -3"}));
    xMgr.Shutdown();
}

TEST(SkyMgr, ThePlainEngineRendererSkipsCloudCallsWithALogLine)
{
    tltest::CLogCapture xLog;
    cln::CSkyMgr xSky;
    // Makes the engine's base renderer, which does not carry the cloud interface, so the manager
    // has nowhere to send cloud calls.
    xSky.SetRendererMaker(
        [](float p_fWidth, float p_fHeight) { return std::make_unique<Vesk::CSkyRenderer>(p_fWidth, p_fHeight); });
    Vesk::CModuleMgr xMgr;
    xMgr.SetPassCount(1);
    ASSERT_TRUE(xSky.Init(xMgr, 0.0f, 800.0f, 600.0f));
    xSky.SetDataRoot(YStr("root"));
    EXPECT_FALSE(xSky.LoadSkyClouds("scape/Savanna/skymask01.tga"));
    // This call has no result to check, so the log line is the sole sign that the offset was
    // dropped. The load above also reports it by returning false.
    xSky.SetCloudHeightOffset(4.0f);
    EXPECT_TRUE(tltest::CLogCapture::Has("no sky cloud renderer, clouds"));
    EXPECT_TRUE(tltest::CLogCapture::Has("no sky cloud renderer, height offset not set"));
    xMgr.Shutdown();
}

// The manager holds a value of its own and an optional pointer to the application's. While bound,
// reads and writes go through the pointer and its own value rests: 600 lands in fApplication, and
// after unbinding the old 320 is back.
TEST(SkyMgr, ViewDepthIsTheApplicationsValueOnceBound)
{
    cln::CSkyMgr xSky;
    xSky.SetViewDepth(320.0f);
    EXPECT_FLOAT_EQ(xSky.GetViewDepth(), 320.0f);
    float fApplication = 150.0f;
    // The address is borrowed, so the variable has to outlive the binding.
    xSky.BindViewDepth(&fApplication);
    EXPECT_FLOAT_EQ(xSky.GetViewDepth(), 150.0f);
    xSky.SetViewDepth(600.0f);
    EXPECT_FLOAT_EQ(fApplication, 600.0f);
    xSky.BindViewDepth(nullptr);
    EXPECT_FLOAT_EQ(xSky.GetViewDepth(), 320.0f);
}
