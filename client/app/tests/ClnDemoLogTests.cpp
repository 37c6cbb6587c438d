// The benchmark flight and its log: starting and stopping, the curve, the
// exact frame line, the batches and the macro camera's precedence.
#include "clnDemoLog.h"
#include "testing/tlTempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// The tests steer this host through its public fields between calls. It starts at five seconds of
// game time with the fog shown, and m_iFogSets counts the fog changes.
class CDemoTestHost final : public cln::IDemoHost
{
public:
    explicit CDemoTestHost(const tltest::CTempDir& p_krDir) : m_sTemp((p_krDir.Path().generic_string() + "/").c_str())
    {
    }

    int64_t m_iTimeUs = 5000000;
    bool m_bFog = true;
    float m_fWidth = 256.0f;
    float m_fHeight = 512.0f;
    bool m_bStats = true;
    bool m_bMacro = false;
    int32_t m_iFogSets = 0;

    int64_t GetGameTimeUs() override { return m_iTimeUs; }
    YStr GetTempFolder() override { return m_sTemp; }
    bool GetFogVisible() override { return m_bFog; }
    void SetFogVisible(bool p_bVisible) override
    {
        m_bFog = p_bVisible;
        ++m_iFogSets;
    }
    cln::SCameraWorld GetCameraWorld() override { return cln::SCameraWorld(); }
    void GetMapSize(float& po_rfWidth, float& po_rfHeight) override
    {
        po_rfWidth = m_fWidth;
        po_rfHeight = m_fHeight;
    }
    // The record is filled even when the result is false, so a log that ignored the return value
    // would still write a plausible frame line and fail the test.
    bool GetFrameStats(cln::SDemoFrameStats& po_rxStats) override
    {
        po_rxStats.m_fFps = 24.5f;
        for (int32_t i = 0; i < 5; ++i) {
            po_rxStats.m_aiLod[i] = i + 1;
        }
        po_rxStats.m_iScape = 77;
        return m_bStats;
    }
    bool GetMacroCamera(Vec3& po_rvEye, Vec3& po_rvLookAt) override
    {
        po_rvEye = Vec3(1.0f, 2.0f, 3.0f);
        po_rvLookAt = Vec3(4.0f, 5.0f, 6.0f);
        return m_bMacro;
    }
    YStr GetLocalTimeText() override { return "2026-12-15 23:00:00"; }

private:
    YStr m_sTemp;
};

// Opened as binary so that line ends are compared byte for byte. A file that does not open gives
// an empty string.
std::string ReadDemoFile(const std::string& p_krPath)
{
    std::ifstream xFile(p_krPath, std::ios::binary);
    std::stringstream xText;
    xText << xFile.rdbuf();
    return xText.str();
}

}  // namespace

TEST(DemoLog, TheCurveStaysInsideTheMap)
{
    float fU = 0.0f;
    float fV = 0.0f;
    cln::DemoPathPoint(0.0f, fU, fV);
    EXPECT_FLOAT_EQ(fU, 0.5f);
    EXPECT_FLOAT_EQ(fV, 0.84f);
    // The bounds lie 0.34 to either side of the middle, 0.5. The odd step takes about 540 samples,
    // and the tolerance absorbs float rounding.
    for (float fT = 0.0f; fT < 200.0f; fT += 0.37f) {
        cln::DemoPathPoint(fT, fU, fV);
        ASSERT_GE(fU, 0.16f - 1e-5f);
        ASSERT_LE(fU, 0.84f + 1e-5f);
        ASSERT_GE(fV, 0.16f - 1e-5f);
        ASSERT_LE(fV, 0.84f + 1e-5f);
    }
}

TEST(DemoLog, StartAndStopFrameTheLogAndRestoreTheFog)
{
    tltest::CTempDir xDir("demolog");
    CDemoTestHost xHost(xDir);
    const std::string sPath = (xDir / "demolog.txt").generic_string();
    {
        // The log lives in an inner scope because its destructor has to put the fog back and write
        // the closing line; no Stop() follows Start() here.
        cln::CDemoLog xLog(xHost);
        xLog.Stop();
        EXPECT_FALSE(std::ifstream(sPath).good()) << "a stop without a start writes nothing";
        // The old text must be missing from the final comparison, which shows that Start()
        // replaces the file instead of appending to it.
        ASSERT_TRUE(xDir.Write("demolog.txt", "old run\n"));
        xLog.Start();
        EXPECT_FALSE(xHost.m_bFog);
        xHost.m_iTimeUs += 1000000;
        xLog.Start();
        EXPECT_EQ(xLog.NumWaitingLines(), 1) << "a second start changes nothing";
        xHost.m_bStats = false;
        Vec3 vEye;
        Vec3 vLookAt;
        // Missing statistics cost only the line: the camera is still delivered.
        EXPECT_TRUE(xLog.GetDemoCamera(vEye, vLookAt));
        EXPECT_EQ(xLog.NumWaitingLines(), 1) << "no frame statistics, no frame line";
    }
    EXPECT_TRUE(xHost.m_bFog) << "restored when the log goes";
    EXPECT_EQ(ReadDemoFile(sPath), "Demo log started on 2026-12-15 23:00:00\nDemoLog finished\n\n");
}

TEST(DemoLog, AFrameLineReportsTheFlightsCamera)
{
    tltest::CTempDir xDir("demolog");
    CDemoTestHost xHost(xDir);
    cln::CDemoLog xLog(xHost);
    Vec3 vEye;
    Vec3 vLookAt;
    EXPECT_FALSE(xLog.GetDemoCamera(vEye, vLookAt)) << "not running";
    xLog.Start();
    // The clock has not moved since Start(), so this call queues frame 1 at 0.000 seconds.
    ASSERT_TRUE(xLog.GetDemoCamera(vEye, vLookAt));
    // t = 0: P = (0.5, 0.84) of the map, the look-at at the lowest height.
    EXPECT_FLOAT_EQ(vLookAt.x, 128.0f);
    EXPECT_NEAR(vLookAt.y, 0.84f * 512.0f, 1e-3f);
    EXPECT_FLOAT_EQ(vLookAt.z, 18.0f);
    // With these numbers the eye stands at 18 + 30 + 16.25 = 64.25.
    EXPECT_NEAR(vEye.z, 18.0f + 30.0f + 0.25f * 65.0f, 1e-3f);
    xLog.Write();
    // The eye and look-at texts come from the vectors just returned, so the line must report the
    // very camera that was handed out.
    const std::string sExpected =
        std::string(YStr::Create("Frame %20d @ %10.3f secs; FPS: %6.2f Eye: %-20s Lookat: "
                                 "%-20s LOD: %4d %4d %4d %4d %4d Scape: %4d",
                                 1, 0.0, 24.5, vEye.ToYStr().c_str(), vLookAt.ToYStr().c_str(), 1, 2, 3, 4, 5, 77)
                        .c_str());
    const std::string sText = ReadDemoFile((xDir / "demolog.txt").generic_string());
    EXPECT_NE(sText.find("\n" + sExpected + "\n"), std::string::npos) << sText;
    // Checks the column widths as literal text; rfind from position 0 matches only at the
    // beginning.
    EXPECT_EQ(sExpected.rfind("Frame                    1 @      0.000 secs; FPS:  24.50 Eye: [", 0), 0u);

    // More than 100 waiting lines are written.
    for (int32_t i = 0; i < 100; ++i) {
        xLog.GetDemoCamera(vEye, vLookAt);
    }
    // Write() had emptied the queue, so 100 calls leave exactly 100 lines; the next one crosses
    // the limit and flushes them all.
    EXPECT_EQ(xLog.NumWaitingLines(), 100);
    xLog.GetDemoCamera(vEye, vLookAt);
    EXPECT_EQ(xLog.NumWaitingLines(), 0);

    // Without a map the direction would be 0/0: no camera.
    xHost.m_fWidth = 0.0f;
    // The height is still 512: one zero side is enough.
    EXPECT_FALSE(xLog.GetDemoCamera(vEye, vLookAt));
    // The macro's camera comes first.
    xHost.m_bMacro = true;
    // The width is still zero, so the macro's camera does not depend on a map.
    ASSERT_TRUE(xLog.GetDemoCamera(vEye, vLookAt));
    EXPECT_EQ(vEye.z, 3.0f);
    EXPECT_EQ(vLookAt.x, 4.0f);
}
