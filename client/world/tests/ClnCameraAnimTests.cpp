// Camera animations: the look-ups of Init and the checks of SetUpCamera,
// with a recording stand-in for the object-description layer.
#include "clnWorld/clnCameraAnim.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "zem/zemGfxMgrBase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

using cln::CCameraAnim;

namespace {

// Stands in for the animation layer. Only evaluations are recorded, so an empty list shows that
// SetUpCamera gave up before it reached that step.
class CAnimDataRec : public cln::ICameraAnimData
{
public:
    bool m_bReady = true;
    bool m_bHasData = true;
    std::vector<std::string> m_vsCalls;

    // The entry is ignored: "fly" is index 3 in whichever entry is asked, and other names are not
    // found.
    int32_t FindAnim(const ZEM::CGfxSetEntry&, const YStr& p_krName) override { return p_krName == "fly" ? 3 : -1; }
    bool IsEntryReady(int32_t) override { return m_bReady; }
    bool AnimHasData(int32_t, int32_t) override { return m_bHasData; }
    bool EvaluateCameraAnim(int32_t p_iEntryId, int32_t p_iAnim, cln::CCamera& p_rxCamera, float p_fTime,
                            const Vec3& p_krvOffset) override
    {
        m_vsCalls.push_back(std::to_string(p_iEntryId) + "/" + std::to_string(p_iAnim));
        // Time goes into x and the offset's y into y, so the test can read from the camera that
        // both arguments arrived unchanged.
        p_rxCamera.m_vEye = Vec3(p_fTime, p_krvOffset.y, 0.0f);
        return true;
    }
};

// One set file "GSF/a.gsf" with the plain entries "crane" and "ship".
void AnimWriteSets(const std::filesystem::path& p_krRoot)
{
    std::vector<uint8_t> viBytes;
    auto xI32 = [&viBytes](int32_t p_iValue) {
        uint8_t aiBytes[4];
        std::memcpy(aiBytes, &p_iValue, 4);
        viBytes.insert(viBytes.end(), aiBytes, aiBytes + 4);
    };
    auto xStr = [&](const std::string& p_krText) {
        // The length counts the closing zero byte: "ship" is written as 5, then four letters and
        // the zero.
        xI32(static_cast<int32_t>(p_krText.size() + 1));
        viBytes.insert(viBytes.end(), p_krText.begin(), p_krText.end());
        viBytes.push_back(0);
    };
    xI32(7);
    xI32(8);
    xI32(0);
    xStr("SetA");
    xI32(2);
    // The order matters: "ship" comes second, and the test below expects entry id 1 for it.
    for (const char* pkAlias : {"crane", "ship"}) {
        xStr(pkAlias);
        xI32(-1);
        xI32(0);
        xI32(0);
    }
    for (int32_t i = 0; i < 4; ++i) {
        xI32(0);
    }
    // An ofstream does not create missing folders; without this step both writes would fail
    // silently and the sets could not be loaded.
    std::filesystem::create_directories(p_krRoot / "GSF");
    // The stream is a temporary, so it is flushed and closed at the end of the statement, before a
    // test loads the file.
    std::ofstream(p_krRoot / "GSF" / "a.gsf", std::ios::binary)
        .write(reinterpret_cast<const char*>(viBytes.data()), static_cast<std::streamsize>(viBytes.size()));
    std::ofstream(p_krRoot / "GSF" / "_gsfs.txt") << "a.gsf\n";
}

}  // namespace

TEST(CameraAnim, InitLooksUpTheEntryAndTheAnimation)
{
    tltest::CTempDir xDir("camera-anim");
    AnimWriteSets(xDir.Path());
    ZEM::CGfxMgrBase xGfx;
    xGfx.SetGfxRoot(YStr((xDir.Path().generic_string() + "/").c_str()));
    ASSERT_TRUE(xGfx.LoadGraphicSets());
    CAnimDataRec xData;
    CCameraAnim xAnim(&xGfx, &xData);
    tltest::CLogCapture xLog;
    EXPECT_FALSE(xAnim.Init(YStr("boat"), YStr("fly")));
    EXPECT_TRUE(xLog.Has("Graphicset Entry 'boat' not found!"));
    EXPECT_FALSE(xAnim.Init(YStr("ship"), YStr("swim")));
    EXPECT_TRUE(xLog.Has("Anim: 'swim' in Graphicset Entry 'ship' not found!"));
    // The second Init did find "ship", yet the missing animation leaves the id at -1: a failed
    // Init keeps no half result.
    EXPECT_EQ(xAnim.GetEntryId(), -1);
    ASSERT_TRUE(xAnim.Init(YStr("ship"), YStr("fly")));
    EXPECT_EQ(xAnim.GetEntryId(), 1);
    EXPECT_EQ(xAnim.GetAnimIndex(), 3);

    struct SCase
    {
        bool m_bReady, m_bHasData;
        const char* m_pkLine;
    };
    // Each case switches off one condition and leaves the other on, so the expected line can only
    // come from the check it names.
    const SCase axCases[] = {{false, true, "Camera Anim: graphicsets are not ready!"},
                             {true, false, "Camera Anim: anim is empty!"}};
    cln::CCamera xCamera;
    for (const SCase& rkCase : axCases) {
        xData.m_bReady = rkCase.m_bReady;
        xData.m_bHasData = rkCase.m_bHasData;
        EXPECT_FALSE(xAnim.SetUpCamera(xCamera, 1.0f, Vec3()));
        EXPECT_TRUE(xLog.Has(rkCase.m_pkLine));
    }
    xData.m_bReady = xData.m_bHasData = true;
    EXPECT_TRUE(xAnim.SetUpCamera(xCamera, 2.5f, Vec3(0.0f, 7.0f, 0.0f)));
    // A single record proves that the two failed calls above never reached the evaluation. "1/3"
    // is entry 1 with animation 3, the pair that Init looked up.
    EXPECT_EQ(xData.m_vsCalls, std::vector<std::string>{"1/3"});
    EXPECT_EQ(xCamera.m_vEye.x, 2.5f);
    EXPECT_EQ(xCamera.m_vEye.y, 7.0f);
}

TEST(CameraAnim, SetUpBeforeInitOrWithoutAnimationDataFails)
{
    ZEM::CGfxMgrBase xGfx;
    CAnimDataRec xData;
    CCameraAnim xAnim(&xGfx, &xData);
    cln::CCamera xCamera;
    // Values other than the defaults, so that a camera overwritten by the failing call would show.
    xCamera.m_vEye = Vec3(1.0f, 2.0f, 3.0f);
    tltest::CLogCapture xLog;
    EXPECT_FALSE(xAnim.SetUpCamera(xCamera, 1.0f, Vec3()));
    EXPECT_TRUE(xLog.Has("Camera Anim must be initialized !"));
    EXPECT_EQ(xCamera.m_vEye.y, 2.0f);
    EXPECT_TRUE(xData.m_vsCalls.empty());
    // One line in this channel means that the call stops at its first failed check and does not go
    // on to report the later ones.
    EXPECT_EQ(xLog.Texts("Zem.Client.Camera").size(), 1u);

    // With neither a graphics manager nor animation data, Init has to return false instead of
    // using the null pointers.
    CCameraAnim xNoGfx(nullptr, nullptr);
    EXPECT_FALSE(xNoGfx.Init(YStr("ship"), YStr("fly")));
}
