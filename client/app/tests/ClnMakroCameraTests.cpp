// The macro player's camera: cuts, moves with their profile, the F10
// switch, following objects, and the capture mode's lines.
#include "ClnMakroTestHost.h"
#include "macro/clnMakroPlayer.h"
#include "macro/clnMakroStep.h"
#include "zem/zemCmdObj.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Goes into script text as well as into the CGuid constructor, so its spelling has to be readable
// by both.
const char* const kpkCamGuid = "00112233445566778899AABBCCDDEEFF";

// Each test gets its own host with a fake clock, key set, object list and camera. Start builds a
// player on that host, and StepAt then drives it one frame at a time. The player keeps using the
// host after construction, so it must not outlive the fixture; a local unique_ptr in the test body
// ensures that.
class MakroCameraTest : public ::testing::Test
{
protected:
    // The debug level and the script file are in place before the player is built. An empty script
    // writes no file, which suits tests that only press keys. The camera begins at eye (0, 0, 100)
    // and look-at (0, 10, 0), the start values behind the expected numbers of the moves.
    std::unique_ptr<cln::CMakroPlayer> Start(const std::string& p_krScript, int32_t p_iDebug = 0)
    {
        m_xHost.GetConfig().SetI("Global/MarkoScriptDebug", p_iDebug);
        if (!p_krScript.empty()) {
            EXPECT_TRUE(m_xHost.WriteMakro("autostart.txt", p_krScript));
        }
        m_xHost.m_xAppCamera.Set(Vec3(0.0f, 0.0f, 100.0f), Vec3(0.0f, 10.0f, 0.0f));
        auto pxPlayer = std::make_unique<cln::CMakroPlayer>(m_xHost);
        // Two earlier frames: the record follows the camera, at rest.
        pxPlayer->OverrideCamera(m_xHost.m_xAppCamera);
        pxPlayer->OverrideCamera(m_xHost.m_xAppCamera);
        return pxPlayer;
    }
    // A frame at the time: the step, then the application's camera update.
    bool StepAt(cln::CMakroPlayer& p_rxPlayer, double p_fTime, std::set<int32_t> p_xKeys = {})
    {
        m_xHost.m_fTime = p_fTime;
        m_xHost.m_xPressed = std::move(p_xKeys);
        p_rxPlayer.Step();
        m_xHost.m_xPressed.clear();
        return p_rxPlayer.OverrideCamera(m_xHost.m_xAppCamera);
    }

    tltest::CMakroTestHost m_xHost;
};

// Compares per component with EXPECT, so one failure still reports the other axes and lets the
// test go on.
void ExpectVec(const Vec3& p_krvActual, const Vec3& p_krvExpected, const char* p_pkWhat)
{
    EXPECT_NEAR(p_krvActual.x, p_krvExpected.x, 1e-3f) << p_pkWhat;
    EXPECT_NEAR(p_krvActual.y, p_krvExpected.y, 1e-3f) << p_pkWhat;
    EXPECT_NEAR(p_krvActual.z, p_krvExpected.z, 1e-3f) << p_pkWhat;
}

}  // namespace

TEST_F(MakroCameraTest, ACutIsHandedOutInTheSameFrameWithZUp)
{
    auto pxPlayer = Start("cameramove eye \"10 0 50\" lookat \"20 0 0\" time 0\n");
    m_xHost.m_xAppCamera.m_vUp = Vec3(1.0f, 0.0f, 0.0f);
    EXPECT_FALSE(pxPlayer->OverrideCamera(m_xHost.m_xAppCamera)) << "nothing before the script runs";
    ASSERT_TRUE(StepAt(*pxPlayer, 1.0));
    ExpectVec(m_xHost.m_xAppCamera.m_vEye, Vec3(10.0f, 0.0f, 50.0f), "eye");
    ExpectVec(m_xHost.m_xAppCamera.m_vLookAt, Vec3(20.0f, 0.0f, 0.0f), "look-at");
    const Vec3& rkUp = m_xHost.m_xAppCamera.m_vUp;
    // Look-at minus eye. Making (0, 0, 1) orthogonal to this and normalizing it gives about
    // (0.981, 0, 0.196), hence the positive z and the zero y below.
    const Vec3 vView(10.0f, 0.0f, -50.0f);
    EXPECT_NEAR(rkUp.x * vView.x + rkUp.y * vView.y + rkUp.z * vView.z, 0.0f, 1e-4f) << "orthogonal to the view";
    EXPECT_GT(rkUp.z, 0.0f) << "from (0, 0, 1), not from the camera's old up";
    EXPECT_NEAR(rkUp.y, 0.0f, 1e-6f);
    EXPECT_NEAR(rkUp.x * rkUp.x + rkUp.y * rkUp.y + rkUp.z * rkUp.z, 1.0f, 1e-4f);
}

TEST_F(MakroCameraTest, MovesAccelerateCruiseAndBrake)
{
    // Times count from the frame at 10.0 in which the move starts.
    struct Case
    {
        const char* m_pkLine;
        double m_fProbe;
        float m_fProbeY;  // look-at y at the probe time after the start
        double m_fEnd;
        float m_fEndY;
    };
    // From rest, look-at y 10 to 80: R = T / 3 (at most 2), M = T - 2R.
    const Case kaxCases[] = {
        {"cameramove lookat \"0 80 0\" time 9", 2.0, 20.0f, 9.0, 80.0f},
        {"cameramove lookat \"0 80 0\" time 3", 1.0, 18.75f, 3.0, 45.0f},
        {"cameramove lookat \"0 80 0\" time -1", 0.0, 80.0f, 0.0, 80.0f},
    };
    for (const Case& krCase : kaxCases) {
        auto pxPlayer = Start(std::string(krCase.m_pkLine) + "\n");
        StepAt(*pxPlayer, 10.0);
        StepAt(*pxPlayer, 10.0 + krCase.m_fProbe);
        EXPECT_NEAR(pxPlayer->GetCurrentMove().m_vLookAt.y, krCase.m_fProbeY, 1e-3f) << krCase.m_pkLine;
        ExpectVec(pxPlayer->GetCurrentMove().m_vEye, Vec3(0.0f, 0.0f, 100.0f), "the eye stays");
        StepAt(*pxPlayer, 10.0 + krCase.m_fEnd);
        // Long after the end, the look-at must still be where the move left it.
        StepAt(*pxPlayer, 30.0);
        EXPECT_NEAR(m_xHost.m_xAppCamera.m_vLookAt.y, krCase.m_fEndY, 1e-3f) << krCase.m_pkLine;
        // The cases share one host, so the camera a case leaves behind is dropped before the next
        // Start.
        m_xHost.m_xAppCamera = Vesk::CCameraParams();
    }
}

TEST_F(MakroCameraTest, F10HandsTheCameraBackAndTakesItAgainWhereTheMoveIs)
{
    auto pxPlayer = Start("cameramove lookat \"0 80 0\" time 9\n");
    EXPECT_FALSE(StepAt(*pxPlayer, 10.0)) << "the move starts with the next frame";
    ASSERT_TRUE(StepAt(*pxPlayer, 11.0));
    // The press takes effect in its own frame: the override is already off when the step returns.
    EXPECT_FALSE(StepAt(*pxPlayer, 12.0, {cln::CMakroPlayer::kiKeyF10}));
    m_xHost.m_xAppCamera.m_vLookAt = Vec3(5.0f, 5.0f, 5.0f);
    EXPECT_FALSE(StepAt(*pxPlayer, 13.0)) << "moved by hand";
    ExpectVec(m_xHost.m_xAppCamera.m_vLookAt, Vec3(5.0f, 5.0f, 5.0f), "the hand's camera stays");
    // The move's clock ran on while the camera was in manual use. At 4 s the look-at is 10 (start)
    // + 10 (ramp) + 2 * 10 (cruise) = 40, not the 20 it had reached at the time of the switch.
    ASSERT_TRUE(StepAt(*pxPlayer, 14.0, {cln::CMakroPlayer::kiKeyF10}));
    EXPECT_NEAR(m_xHost.m_xAppCamera.m_vLookAt.y, pxPlayer->GetCurrentMove().m_vLookAt.y, 1e-4f);
    EXPECT_NEAR(m_xHost.m_xAppCamera.m_vLookAt.y, 40.0f, 1e-3f) << "2 s of acceleration, 2 s of cruise";
}

TEST_F(MakroCameraTest, FollowingAimsAboveTheObjectsAndEndsWithoutThem)
{
    cln::SMakroObj xObj;
    xObj.m_xGuid = CGuid(kpkCamGuid);
    xObj.m_vPos = Vec3(100.0f, 100.0f, 0.0f);
    xObj.m_fBoxMaxZ = 4.0f;
    m_xHost.m_vxObjects.push_back(xObj);
    // The long wait keeps the sequence in the list through all three frames; front() below needs
    // it there.
    auto pxPlayer = Start(std::string("camerafollow obj ") + kpkCamGuid + " mode 1\nwaittime time 100\n");
    StepAt(*pxPlayer, 1.0);
    // Sets a known camera after the first follow frame, so the next one blends from exactly these
    // values.
    m_xHost.m_xAppCamera.Set(Vec3(0.0f, 0.0f, 100.0f), Vec3(100.0f, 120.0f, 0.0f));
    ASSERT_TRUE(StepAt(*pxPlayer, 2.0));
    // The object's centre is (100, 100, 2), with z at half the box height of 4. The goal lies 50
    // further in y and 40 above it. One frame takes the eye from (0, 0, 100) to (5, 7.5, 97.1) and
    // the look-at to (100, 119, 0.1).
    const Vec3 vGoal(100.0f, 150.0f, 42.0f);
    ExpectVec(m_xHost.m_xAppCamera.m_vEye, Vec3(0.05f * vGoal.x, 0.05f * vGoal.y, 0.95f * 100.0f + 0.05f * vGoal.z),
              "5 % towards the goal");
    ExpectVec(m_xHost.m_xAppCamera.m_vLookAt, Vec3(100.0f, 0.95f * 120.0f + 0.05f * 100.0f, 0.05f * 2.0f),
              "5 % towards the centre");

    m_xHost.m_vxObjects.clear();
    // With no object left to follow, the sequence falls back to follow mode 0 in the next step.
    StepAt(*pxPlayer, 3.0);
    EXPECT_EQ(pxPlayer->GetSequences().front()->m_iFollowMode, 0);
}

TEST_F(MakroCameraTest, CaptureKeysPrintScriptLines)
{
    auto pxPlayer = Start("", 1);
    pxPlayer->SetMode(cln::CMakroPlayer::keCapture, true);
    m_xHost.m_xAppCamera.Set(Vec3(1.5f, 2.0f, 30.0f), Vec3(4.0f, 5.0f, 6.0f));
    // Both keys in one frame give two lines, the camera first. Nothing is selected, so the group's
    // object list is empty.
    StepAt(*pxPlayer, 1.0, {'C', 'S'});
    ASSERT_EQ(m_xHost.m_vsDebug.size(), 2u);
    EXPECT_EQ(m_xHost.m_vsDebug[0], "CAMERAMOVE EYE \"[1.5 2 30]\" LOOKAT \"[4 5 6]\" TIME \"0\"");
    EXPECT_EQ(m_xHost.m_vsDebug[1], "GROUP NAME \"name\" OBJ \"\"");

    // The captured camera line cuts back to the same view.
    std::vector<cln::CMakroStep> vxSteps;
    const std::string sLine = m_xHost.m_vsDebug[0];
    ASSERT_TRUE(cln::ParseMakroScript(sLine.data(), sLine.size(), vxSteps, [](const YStr&, int32_t) {}));
    ASSERT_EQ(vxSteps.size(), 1u);
    // Time 0 makes the parsed step a cut rather than a move.
    EXPECT_EQ(vxSteps[0].m_fNumberA, 0.0f);
    ExpectVec(vxSteps[0].m_vPos, Vec3(1.5f, 2.0f, 30.0f), "eye");
    ExpectVec(vxSteps[0].m_vLookAt, Vec3(4.0f, 5.0f, 6.0f), "look-at");

    // "E" twice: only the next command is captured, once.
    StepAt(*pxPlayer, 2.0, {'E'});
    StepAt(*pxPlayer, 3.0, {'E'});
    CEvtPointer xMsg;
    ASSERT_TRUE(
        ZEM::BuildSGObjCmd17(xMsg, CGuid(kpkCamGuid), "Attack", Vec3(1.0f, 2.0f, 3.0f), CGuid(kpkCamGuid), "p q"));
    // The return value is true whether or not the command was captured; only the count of debug
    // lines, 2 before and 3 after both sends, tells the two calls apart.
    EXPECT_TRUE(pxPlayer->OnSendToServer(xMsg));
    EXPECT_TRUE(pxPlayer->OnSendToServer(xMsg));
    ASSERT_EQ(m_xHost.m_vsDebug.size(), 3u);
    // The expected text uses CGuid's own formatting, which need not match the spelling of the
    // constant.
    const std::string sGuid = CGuid(kpkCamGuid).ToString().c_str();
    EXPECT_EQ(m_xHost.m_vsDebug[2], "COMMAND ACTION \"Attack\" OBJ \"" + sGuid +
                                        "\" POS \"[1 2 3]\" PARAMS \"p q\" SUBJECTS \"" + sGuid + "\"");

    // A mode switch clears the request: a command in mode 3 is not captured.
    StepAt(*pxPlayer, 4.0, {'E'});
    pxPlayer->SetMode(cln::CMakroPlayer::keRun, true);
    EXPECT_TRUE(pxPlayer->OnSendToServer(xMsg));
    EXPECT_EQ(m_xHost.m_vsDebug.size(), 3u);
}

TEST_F(MakroCameraTest, CaptureAtTheDefaultLevelPrintsNothing)
{
    auto pxPlayer = Start("", -1);
    pxPlayer->SetMode(cln::CMakroPlayer::keCapture, true);
    // At level 1 the same C and S presses each print a line, so the level alone silences them
    // here.
    StepAt(*pxPlayer, 1.0, {'H', 'C', 'M', 'S'});
    EXPECT_TRUE(m_xHost.m_vsDebug.empty());
    EXPECT_TRUE(pxPlayer->GetMessages().empty());
}
