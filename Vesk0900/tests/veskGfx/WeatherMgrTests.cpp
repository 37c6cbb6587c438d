/*
 * Runs the weather manager against a recording device and checks its blocks, cells and flake
 * textures without a renderer. The fixture silences the start-up error hook, hands the manager a
 * CWeatherRecorder and initialises it; the recorder supplies one fixed camera view and numbers the
 * materials, and those numbers turn up again in the blocks. The tests set kind, intensity, wind or
 * the enabled state, advance time through OnBeginFrame or Simulate, and read the blocks back.
 * Candidate cells counted in one step are used in the next, so filling empty cells takes two
 * steps.
 */
#include "VeskTestSupport.h"
#include "veskCore/veskCamera.h"
#include "veskCore/veskCamParams.h"
#include "veskCore/veskConfig.h"
#include "veskCore/veskProjection.h"
#include "veskGfx/effects/veskWeatherMgr.h"

#include "testing/tlLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Vesk;

namespace {

// Does nothing, so start-up errors reported during a test do not reach the hook that was installed
// before.
void WeatherNoStartup(const char*, int32_t, const char*, int32_t, const char*) {}

// A level camera at (0, 0, 50) looking along +x; materials numbered by
// their file's place in the start-up order.
class CWeatherRecorder : public CWeatherMgrDevice
{
public:
    CWeatherRecorder()
    {
        CCameraParams xCamera;
        xCamera.SetLookAt(Vec3(0.0f, 0.0f, 50.0f), Vec3(100.0f, 0.0f, 50.0f), Vec3(0.0f, 0.0f, 1.0f));
        xCamera.m_fFov = 1.0f;
        // The same 800 x 600 as the viewport below, so the frustum rays agree with the projection.
        xCamera.m_fAspect = 800.0f / 600.0f;
        Mat4 xView;
        Mat4 xProjection;
        xCamera.GetMatrices(xView, xProjection);
        CCameraView xCameraView;
        xCameraView.SetEye(xCamera.m_vEye, xCamera.m_vLookAt);
        xCameraView.Update(MatIdentity(), xView, xProjection, CViewportArea{0.0f, 0.0f, 800.0f, 600.0f, 0.0f, 1.0f},
                           0.0f);
        m_xView.m_vEye = xCamera.m_vEye;
        m_xView.m_fNear = xCamera.m_fZNear;
        // Ray i and side normal i come from the same index of the camera view, so the two arrays
        // have to be filled together.
        for (int32_t i = 0; i < 4; ++i) {
            m_xView.m_avRays[i] = xCameraView.GetFrustumPoint(i);
            m_xView.m_avSideNormals[i] = xCameraView.GetSidePlaneNormal(i);
        }
    }
    void Bind(CModule*, int32_t) override {}
    void Unbind() override {}
    bool GetView(SWeatherView& po_rxView) const override
    {
        po_rxView = m_xView;
        return true;
    }
    int32_t FlakeMaterial(const char* p_pkFile) override
    {
        m_vsFiles.push_back(p_pkFile);
        // The file is stored before its number is formed, hence the - 1: the first file gets 100
        // and the ninth 108. A repeated file would get a new number.
        return 100 + static_cast<int32_t>(m_vsFiles.size()) - 1;
    }

    SWeatherView m_xView;
    std::vector<std::string> m_vsFiles;
};

class WeatherMgrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before Start, so that the hook already covers OnInit. The previous hook is kept for
        // TearDown to restore.
        m_pfBefore = CModuleMgr::SetStartupErrorHook(&WeatherNoStartup);
        Start();
    }
    void TearDown() override
    {
        // The manager shuts down while the silent hook is still in place. A test that calls OnDone
        // itself has to call OnInit again before it ends, as this call follows in any case.
        m_pxMgr->OnDone();
        CModuleMgr::SetStartupErrorHook(m_pfBefore);
    }
    void Start()
    {
        auto pxDevice = std::make_unique<CWeatherRecorder>();
        // The raw pointer has to be taken before the move, which leaves pxDevice empty. The
        // manager owns the device from then on.
        m_pxDevice = pxDevice.get();
        m_pxMgr = std::make_unique<CWeatherManager>(std::move(pxDevice));
        m_pxMgr->OnInit(nullptr);
    }
    // A block's live cells.
    int32_t Live(int32_t p_iBlock) const
    {
        const std::vector<SWeatherCell>& krvxCells = m_pxMgr->GetBlocks()[static_cast<size_t>(p_iBlock)].m_vxCells;
        return static_cast<int32_t>(
            std::count_if(krvxCells.begin(), krvxCells.end(), [](const SWeatherCell& c) { return !c.m_bFree; }));
    }

    // Declared before the manager, so it is built first and destroyed last, and the configuration
    // outlives the manager that uses it.
    vesktest::CEngineConfig m_xConfig{"weather"};
    CModuleMgr::StartupErrorHook m_pfBefore = nullptr;
    // Not owned; valid only as long as m_pxMgr holds the device.
    CWeatherRecorder* m_pxDevice = nullptr;
    std::unique_ptr<CWeatherManager> m_pxMgr;
};

}  // namespace

TEST_F(WeatherMgrTest, StartsDisabledWithSixteenBlocksOfFreeCellsAndTheTextureCycle)
{
    ASSERT_EQ(m_pxMgr->GetBlocks().size(), 16u);
    EXPECT_FALSE(m_pxMgr->IsEnabled());
    EXPECT_EQ(m_pxMgr->GetType(), WK_Snow);
    // Rain and snow files alternate, so rain gets the even numbers 100 to 106 and snow the odd
    // ones 101 to 107.
    EXPECT_EQ(m_pxDevice->m_vsFiles,
              (std::vector<std::string>{"Effects/rain_02.tga", "Effects/snow_02.tga", "Effects/rain_03.tga",
                                        "Effects/snow_03.tga", "Effects/rain_04.tga", "Effects/snow_04.tga",
                                        "Effects/rain_05.tga", "Effects/snow_05.tga"}));
    // Snow slots 0..3 are 101, 103, 105, 107: the first block takes slot 1.
    const int32_t aiSnow[4] = {101, 103, 105, 107};
    for (size_t i = 0; i < 16; ++i) {
        const SWeatherBlock& krBlock = m_pxMgr->GetBlocks()[i];
        EXPECT_EQ(krBlock.m_vxCells.size(), 48u);
        EXPECT_EQ(krBlock.m_iFlakesPerCell, 0);
        EXPECT_FLOAT_EQ(krBlock.m_vSize.x, 64.0f);
        // Block i takes slot (i + 1) % 4: block 0 has 103, and block 3 wraps round to slot 0 with
        // 101.
        EXPECT_EQ(krBlock.m_iTexture, aiSnow[(i + 1) % 4]) << i;
    }
    // A kind without precipitation has no texture.
    m_pxMgr->SetType(0);
    EXPECT_EQ(m_pxMgr->GetBlocks()[0].m_iTexture, -1);
}

TEST_F(WeatherMgrTest, FlakesPerCellAndFactorByKindAndIntensity)
{
    struct SCase
    {
        int32_t m_iKind;
        float m_fIntensity;
        int32_t m_iFlakes;
    };
    // Rain gives 600 flakes times the intensity and snow 400. Any intensity above 0 gives at least
    // one flake: snow at 0.001 comes to 0.4 and still yields 1. 5.0 is held to 1, but infinity
    // counts as 0, like NaN and negative values.
    const SCase axCases[] = {
        {WK_Rain, 0.0f, 0},
        {WK_Rain, 0.001f, 1},
        {WK_Rain, 0.5f, 300},
        {WK_Snow, 0.5f, 200},
        {WK_Snow, 0.001f, 1},
        {WK_Rain, 5.0f, 600},
        {WK_Rain, -1.0f, 0},
        {WK_Rain, std::numeric_limits<float>::quiet_NaN(), 0},
        {WK_Snow, std::numeric_limits<float>::infinity(), 0},
    };
    for (const SCase& krCase : axCases) {
        m_pxMgr->SetType(krCase.m_iKind);
        m_pxMgr->SetIntensity(krCase.m_fIntensity);
        // Read back rather than taken from the case, because the factor follows the corrected
        // intensity: for 5.0 it is based on 1, and for NaN on 0.
        const float fI = m_pxMgr->GetIntensity();
        for (const SWeatherBlock& krBlock : m_pxMgr->GetBlocks()) {
            EXPECT_EQ(krBlock.m_iFlakesPerCell, krCase.m_iFlakes) << krCase.m_fIntensity;
            if (krCase.m_iKind == WK_Rain) {
                EXPECT_FLOAT_EQ(krBlock.m_fFactor, 0.2f * fI);
            } else {
                // Snow blocks may differ within a band, at intensity 0.5 from 0.125 to 0.35,
                // whereas rain has one fixed factor.
                EXPECT_GE(krBlock.m_fFactor, 0.25f * fI);
                EXPECT_LE(krBlock.m_fFactor, 0.7f * fI);
            }
        }
    }
}

TEST_F(WeatherMgrTest, EnableFollowsDrawAndARestartComesBackDisabled)
{
    m_pxMgr->Enable(true);
    EXPECT_TRUE(m_pxMgr->IsEnabled());
    CVeskConfig::SetInt("Config/WeatherManager", "Draw", 0);
    // With "Draw" at 0 even Enable(true) switches a running manager off. The setting is read in
    // this call, so changing it needs another Enable to take effect.
    m_pxMgr->Enable(true);
    EXPECT_FALSE(m_pxMgr->IsEnabled());
    CVeskConfig::SetInt("Config/WeatherManager", "Draw", 1);
    m_pxMgr->Enable(true);
    // Stored as "Enable" 1 at shutdown; the next start still begins off.
    m_pxMgr->OnDone();
    // The fallback of -1 tells a missing key from a stored 0.
    EXPECT_EQ(CVeskConfig::QueryInt("Config/WeatherManager", "Enable", -1), 1);
    m_pxMgr->OnInit(nullptr);
    EXPECT_FALSE(m_pxMgr->IsEnabled());
}

TEST_F(WeatherMgrTest, FlakeTexturesByKindWithTheIndexClamped)
{
    // Index 7 is held to the last slot, 3. The start-up files used 100 to 107, so the new material
    // is 108.
    m_pxMgr->SetFlakeTexture(WK_Snow, 7, "a.tga");
    EXPECT_EQ(m_pxMgr->GetFlakeTexture(3), 108);
    m_pxMgr->SetFlakeTexture(WK_Rain, -2, "b.tga");
    // Snow occupies slots 0 to 3 and rain begins at 4, so rain index -2, held to 0, lands in slot
    // 4.
    EXPECT_EQ(m_pxMgr->GetFlakeTexture(4), 109);
    m_pxMgr->SetFlakeTexture(0, 1, "c.tga");
    // Kind 0 has no slots: the count stays at the eight start-up files plus two, and slot 1 keeps
    // 103.
    EXPECT_EQ(m_pxDevice->m_vsFiles.size(), 10u);
    EXPECT_EQ(m_pxMgr->GetFlakeTexture(1), 103);
    // Blocks keep theirs until the next Apply.
    EXPECT_NE(m_pxMgr->GetBlocks()[2].m_iTexture, 108);
    // The kind is already snow; setting it again still applies the new textures to the blocks.
    m_pxMgr->SetType(WK_Snow);
    EXPECT_EQ(m_pxMgr->GetBlocks()[2].m_iTexture, 108);
}

TEST_F(WeatherMgrTest, TheFirstFrameMovesNothing)
{
    m_pxMgr->SetIntensity(0.5f);
    m_pxMgr->Enable(true);
    CUpdateContext xCtx;
    m_pxMgr->OnBeginFrame(xCtx);
    for (const SWeatherBlock& krBlock : m_pxMgr->GetBlocks()) {
        EXPECT_FLOAT_EQ(krBlock.m_vOffset.z, 0.0f);
    }
    // Disabled, nothing is simulated at all.
    m_pxMgr->Enable(false);
    // A non-zero offset is planted, so that both movement and a reset to 0 would be noticed.
    m_pxMgr->Blocks()[0].m_vOffset.z = 3.0f;
    m_pxMgr->OnBeginFrame(xCtx);
    EXPECT_FLOAT_EQ(m_pxMgr->GetBlocks()[0].m_vOffset.z, 3.0f);
}

TEST_F(WeatherMgrTest, RainFallsAtSixteenTimesFactorTimesGravityAndCellsAreFreedAndRefilled)
{
    m_pxMgr->SetType(WK_Rain);
    m_pxMgr->SetIntensity(0.5f);
    // The rain factor is 0.2 * 0.5 = 0.1 and gravity is 8, which makes 12.8 units per second.
    const float fFall = 16.0f * 0.1f * 8.0f;
    EXPECT_FLOAT_EQ(m_pxMgr->GetBlocks()[0].m_vVelocity.z, -fFall);

    // The first frame counts the candidates, the second stores and uses them.
    m_pxMgr->Simulate(0.0f);
    // A step of 0 keeps the blocks in place while the candidates are gathered, so both steps see
    // the same positions.
    EXPECT_EQ(Live(0), 0);
    EXPECT_GT(m_pxMgr->GetBlocks()[0].m_iFound, 1);
    m_pxMgr->Simulate(0.0f);
    const SWeatherBlock& krBlock = m_pxMgr->GetBlocks()[0];
    ASSERT_GT(krBlock.m_iStored, 1);
    // Candidates are sorted by squared distance, nearest first, with equal distances allowed.
    for (int32_t i = 1; i < krBlock.m_iStored; ++i) {
        EXPECT_LE(krBlock.m_vxCandidates[i - 1].m_fDist2, krBlock.m_vxCandidates[i].m_fDist2);
    }
    // Cells in order take the candidates from the second one on.
    const int32_t iLive = Live(0);
    // The nearest candidate is skipped, which leaves one fewer than stored, and a block has only
    // 48 cells to fill.
    EXPECT_EQ(iLive, std::min(48, krBlock.m_iStored - 1));
    for (int32_t i = 0; i < iLive; ++i) {
        const SWeatherCell& krCell = krBlock.m_vxCells[static_cast<size_t>(i)];
        EXPECT_FLOAT_EQ(krCell.m_vPos.x, krBlock.m_vxCandidates[static_cast<size_t>(i + 1)].m_vPos.x);
        EXPECT_FLOAT_EQ(krCell.m_vPos.z, krBlock.m_vxCandidates[static_cast<size_t>(i + 1)].m_vPos.z);
        EXPECT_EQ(krCell.m_iFlakes, 300);
        EXPECT_GE(krCell.m_iFirstFlake, 0);
        // (7999 - 600) * 0.1 is cut to 739, so the first flake is at most 1039.
        EXPECT_LE(krCell.m_iFirstFlake, static_cast<int32_t>((7999 - 600) * 0.1f) + 300);
    }

    // A live cell in view falls; low, far and unseen (high above) cells
    // are freed.
    SWeatherBlock& rxBlock = m_pxMgr->Blocks()[1];
    // All cells are freed first, so that the four placed below are the only live ones in this
    // block.
    for (SWeatherCell& rxCell : rxBlock.m_vxCells) {
        rxCell.m_bFree = true;
    }
    // Without found or stored candidates the next step has nothing to refill with. Otherwise a
    // cell it frees could be live again by the time it is checked.
    rxBlock.m_iFound = 0;
    rxBlock.m_vxCandidates.clear();
    // In order: in view ahead, 115 below the camera, 300 ahead, and 200 above the level camera at
    // only 60 ahead.
    const Vec3 avPos[4] = {Vec3(100.0f, 0.0f, 60.0f), Vec3(100.0f, 0.0f, -65.0f), Vec3(300.0f, 0.0f, 50.0f),
                           Vec3(60.0f, 0.0f, 250.0f)};
    for (int32_t i = 0; i < 4; ++i) {
        rxBlock.m_vxCells[static_cast<size_t>(i)].m_vPos = avPos[i];
        rxBlock.m_vxCells[static_cast<size_t>(i)].m_bFree = false;
    }
    m_pxMgr->Simulate(0.5f);
    EXPECT_FALSE(rxBlock.m_vxCells[0].m_bFree);
    // Half a second of falling is 6.4 units, from 60 to 53.6. No wind is set, so x stays at 100.
    EXPECT_FLOAT_EQ(rxBlock.m_vxCells[0].m_vPos.z, 60.0f - 0.5f * fFall);
    EXPECT_FLOAT_EQ(rxBlock.m_vxCells[0].m_vPos.x, 100.0f);
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_TRUE(rxBlock.m_vxCells[i].m_bFree) << i;
    }
    // The offset falls from 0 to -6.4 and wraps by the block size of 64 to 57.6.
    EXPECT_NEAR(rxBlock.m_vOffset.z, 64.0f - 0.5f * fFall, 1e-4f);
}

TEST_F(WeatherMgrTest, AHugeStepEndsAtOnceAndABadWindIsIgnored)
{
    tltest::CLogCapture xLog;
    m_pxMgr->SetIntensity(0.5f);
    // Taken as it stands, this wind moves a block 1e26 units in the step below. At that size
    // subtracting 64 does not change a float, so wrapping by repeated subtraction would never end.
    m_pxMgr->SetWind(Vec3(1e20f, -1e20f, 0.0f));
    m_pxMgr->Simulate(1e6f);
    for (const SWeatherBlock& krBlock : m_pxMgr->GetBlocks()) {
        for (const float fAxis : {krBlock.m_vOffset.x, krBlock.m_vOffset.y, krBlock.m_vOffset.z}) {
            EXPECT_GE(fAxis, 0.0f);
            // 64 itself is allowed, since a tiny negative remainder plus 64 rounds to 64 in float.
            EXPECT_LE(fAxis, 64.0f);
        }
    }
    m_pxMgr->SetWind(Vec3(1.0f, 2.0f, 0.0f));
    m_pxMgr->SetWind(Vec3(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f));
    // One NaN component rejects the whole vector and the earlier wind stays. A NaN let through
    // would spread into the offsets and remain there.
    EXPECT_FLOAT_EQ(m_pxMgr->GetWind().x, 1.0f);
    EXPECT_TRUE(tltest::CLogCapture::Has("wind"));
}
