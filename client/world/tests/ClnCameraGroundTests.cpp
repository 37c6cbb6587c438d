// The controller's ground queries on generated terrains, clamping to the
// world and the screen-border tests.
#include "ClnCameraTestSupport.h"
#include "clnObjects/clnScapeQuery.h"
#include "veskCore/veskGeometry.h"
#include "veskGfx/veskTerrain.h"

#include <gtest/gtest.h>

#include <cmath>

using cln::CCamera;
using cln::CCameraControllerBase;

namespace {

// A terrain of p_iSize x p_iSize units at p_fHeight, its query and a
// controller that reads it.
struct SGroundRig
{
    // The terrain must stay declared before the query, since members are built in this order and
    // the query is constructed from the terrain.
    Vesk::CTerrain m_xTerrain;
    cln::CScapeQuery m_xQuery{m_xTerrain};
    CCameraControllerBase m_xCtrl;

    SGroundRig(int32_t p_iSize, float p_fHeight)
    {
        // The query was built on the still empty terrain and sees the map made here. A constructor
        // cannot use ASSERT_TRUE, which needs a function returning void, hence the EXPECT.
        EXPECT_TRUE(m_xTerrain.InitMap(p_iSize, p_iSize, p_fHeight));
        cln::SCameraWorld xWorld;
        // Only the address of the query is passed on, so the query has to live as long as the
        // controller reads the ground.
        xWorld.m_pkScape = &m_xQuery;
        m_xCtrl.SetWorld(xWorld);
    }

    // Reads the maximum from the query, so tests can compare with the terrain's real block bounds
    // instead of working out what AddBlockHeight does to them.
    float BlockMax(int32_t p_iX, int32_t p_iY) const
    {
        float fMin = 0.0f;
        float fMax = 0.0f;
        m_xQuery.GetBlockBounds(p_iX, p_iY, fMin, fMax);
        return fMax;
    }
};

// Six different numbers, so that a swap of eye and look-at, or of two axes, would show in the
// checks.
class CFixedOverride : public cln::ICameraOverride
{
public:
    bool GetOverrideCamera(Vec3& po_rvEye, Vec3& po_rvLookAt) override
    {
        po_rvEye = Vec3(1.0f, 2.0f, 3.0f);
        po_rvLookAt = Vec3(4.0f, 5.0f, 6.0f);
        return true;
    }
};

}  // namespace

TEST(CameraGround, ClampToWorldKeepsTheLookAtInsideAndTheEyeOffset)
{
    SGroundRig xRig(1024, 10.0f);
    CCamera xCamera;
    auto* pxModule = new cameratest::CRecModule("M");
    // Ground following is off so that the heights checked below are not changed by the terrain.
    xRig.m_xCtrl.SetFollowGround(false);
    xRig.m_xCtrl.AddControllerModule(pxModule);
    xRig.m_xCtrl.SetCamera(&xCamera);
    xRig.m_xCtrl.SwitchToModule(YStr("M"));
    pxModule->m_vLookAt = Vec3(50.0f, 5000.0f, 0.0f);
    pxModule->m_vEye = Vec3(50.0f, 4900.0f, 100.0f);
    xRig.m_xCtrl.UpdateCamera();
    // The look-at stays 128 units away from the edges: x 50 rises to 128 and y 5000 drops to 1024
    // - 128 = 896. The eye keeps its offset of (0, -100, 100) and lands at (128, 796, 100),
    // although its own y was far outside too.
    EXPECT_FLOAT_EQ(xCamera.m_vLookAt.x, 128.0f);
    EXPECT_FLOAT_EQ(xCamera.m_vLookAt.y, 896.0f);
    EXPECT_FLOAT_EQ(xCamera.m_vEye.x, 128.0f);
    EXPECT_FLOAT_EQ(xCamera.m_vEye.y, 796.0f);
    EXPECT_FLOAT_EQ(xCamera.m_vEye.z, 100.0f);
}

TEST(CameraGround, WithoutAMapTheClampLeavesTheCameraAlone)
{
    CCameraControllerBase xCtrl;
    CCamera xCamera;
    auto* pxModule = new cameratest::CRecModule("M");
    xCtrl.SetFollowGround(false);
    xCtrl.AddControllerModule(pxModule);
    xCtrl.SetCamera(&xCamera);
    xCtrl.SwitchToModule(YStr("M"));
    pxModule->m_vLookAt = Vec3(256.0f, 256.0f, 18.0f);
    pxModule->m_vEye = Vec3(256.0f, 72.0f, 112.0f);
    xCtrl.UpdateCamera();
    // A map size of 0 would put the upper limit at 0 - 128 = -128, so the clamp has to be skipped
    // when there is no map.
    EXPECT_FLOAT_EQ(xCamera.m_vLookAt.x, 256.0f) << "not pulled to -128";
    EXPECT_FLOAT_EQ(xCamera.m_vLookAt.y, 256.0f);
    EXPECT_FLOAT_EQ(xCamera.m_vEye.y, 72.0f);
}

// A controller made by script code has no override of its own: the tick
// takes the application's, its own one wins, and without either the
// module's camera stays.
TEST(CameraGround, TheTickTakesTheApplicationsOverrideCamera)
{
    // The application override is static and would outlast this test with a pointer to the local
    // xApp. The destructor clears it however the test ends, so later tests start without one.
    struct SAppOverrideReset
    {
        ~SAppOverrideReset() { CCameraControllerBase::SetAppOverride(nullptr); }
    } xReset;
    class CAppOverride : public cln::ICameraOverride
    {
    public:
        bool m_bOn = true;
        bool GetOverrideCamera(Vec3& po_rvEye, Vec3& po_rvLookAt) override
        {
            // Both vectors are written even when m_bOn is false, which lets the last step show
            // that the controller ignores them after a false result.
            po_rvEye = Vec3(300.0f, 200.0f, 50.0f);
            po_rvLookAt = Vec3(250.0f, 245.0f, 40.0f);
            return m_bOn;
        }
    } xApp;
    CCameraControllerBase xCtrl;
    CCamera xCamera;
    auto* pxModule = new cameratest::CRecModule("M");
    xCtrl.AddControllerModule(pxModule);
    xCtrl.SetCamera(&xCamera);
    xCtrl.SwitchToModule(YStr("M"));
    pxModule->m_vEye = Vec3(256.0f, 72.0f, 112.0f);
    pxModule->m_vLookAt = Vec3(256.0f, 256.0f, 18.0f);

    xCtrl.HandleMsg(cln::MT_Tick, 0, 0, 0, 0);
    EXPECT_FLOAT_EQ(xCamera.m_vEye.y, 72.0f) << "no override yet";

    CCameraControllerBase::SetAppOverride(&xApp);
    xCtrl.HandleMsg(cln::MT_Tick, 0, 0, 0, 0);
    EXPECT_FLOAT_EQ(xCamera.m_vEye.x, 300.0f);
    EXPECT_FLOAT_EQ(xCamera.m_vEye.z, 50.0f);
    EXPECT_FLOAT_EQ(xCamera.m_vLookAt.y, 245.0f);
    EXPECT_FLOAT_EQ(pxModule->m_vLookAt.z, 40.0f) << "the module follows, so the view stays when it ends";

    CFixedOverride xOwn;
    // The application's override is still set and active here, so reading 1 instead of 300 proves
    // that the controller's own one takes precedence.
    xCtrl.SetOverride(&xOwn);
    xCtrl.HandleMsg(cln::MT_Tick, 0, 0, 0, 0);
    EXPECT_FLOAT_EQ(xCamera.m_vEye.x, 1.0f);

    // With its own override gone, the controller asks the application's, which answers false. The
    // module had taken over the last override camera, so x stays 1 and returns neither to the
    // module's first 256 nor to the rejected 300.
    xCtrl.SetOverride(nullptr);
    xApp.m_bOn = false;
    xCtrl.HandleMsg(cln::MT_Tick, 0, 0, 0, 0);
    EXPECT_FLOAT_EQ(xCamera.m_vEye.x, 1.0f) << "the last override camera stays";
}

TEST(CameraGround, SnappingOnAFlatMapPutsTheLookAtAboveTheFloor)
{
    SGroundRig xRig(256, 10.0f);
    Vec3 vEye(100.0f, 40.0f, 60.0f);
    Vec3 vLookAt(100.0f, 100.0f, -5.0f);
    EXPECT_TRUE(xRig.m_xCtrl.SnapOnGround(vEye, vLookAt));
    // The floor of 10 lies below the minimum of 16, so the look-at goes to 16 + 2.4 = 18.4. The
    // eye started 60 - (-5) = 65 above it and ends at 83.4.
    EXPECT_FLOAT_EQ(vLookAt.z, 18.4f) << "16 at least, plus 2.4";
    EXPECT_FLOAT_EQ(vEye.z, 18.4f + 65.0f) << "the eye keeps its offset";

    xRig.m_xCtrl.SetSnapOffset(Vec3(0.0f, 0.0f, 1.0f));
    // Both coordinates lie outside the map: x is raised to 32 and y is cut to 256, the map's size.
    // The snap offset of 1 then lifts the height from 18.4 to 19.4.
    vLookAt = Vec3(-40.0f, 9999.0f, 0.0f);
    vEye = Vec3(vLookAt.x, vLookAt.y, 10.0f);
    EXPECT_TRUE(xRig.m_xCtrl.SnapOnGround(vEye, vLookAt));
    EXPECT_FLOAT_EQ(vLookAt.x, 32.0f);
    EXPECT_FLOAT_EQ(vLookAt.y, 256.0f);
    EXPECT_FLOAT_EQ(vLookAt.z, 19.4f);

    // An override camera is taken at once and the snap reports false.
    CFixedOverride xOverride;
    CCamera xCamera;
    xRig.m_xCtrl.SetCamera(&xCamera);
    xRig.m_xCtrl.SetOverride(&xOverride);
    EXPECT_FALSE(xRig.m_xCtrl.SnapOnGround(vEye, vLookAt));
    EXPECT_FLOAT_EQ(xCamera.m_vEye.y, 2.0f);
    EXPECT_FLOAT_EQ(xCamera.m_vLookAt.z, 6.0f);
    EXPECT_FALSE(xRig.m_xCtrl.IsTargetMoveActive());
}

TEST(CameraGround, ARidgeBetweenEyeAndLookAtLiftsBoth)
{
    SGroundRig xRig(512, 10.0f);
    // Blocks are 32 units wide, so column 6 covers x from 192 to 224 over the whole depth of the
    // map. The sight line from x 320 to x 80 has to cross it.
    for (int32_t iY = 0; iY < 16; ++iY) {
        xRig.m_xTerrain.AddBlockHeight(6, iY, 80.0f);
    }
    const Vec3 vEye(320.0f, 176.0f, 40.0f);
    const Vec3 vLookAt(80.0f, 176.0f, 20.0f);
    Vec3 vNewEye;
    Vec3 vNewLookAt;
    xRig.m_xCtrl.CalcFreeCameraPoints(vEye, vLookAt, vNewEye, vNewLookAt);
    const float fLift = vNewLookAt.z - vLookAt.z;
    EXPECT_GT(fLift, 20.0f);
    // Both points rise by the same amount, which keeps the viewing direction and the distance.
    EXPECT_FLOAT_EQ(vNewEye.z - vEye.z, fLift);
    // Past the first fifth of the sight line it clears the ridge everywhere.
    const Vec3 vD = Vesk::operator-(vNewEye, vNewLookAt);
    // fS runs from the look-at at 0 to the eye at 1. The check starts at 0.2, which is x = 80 +
    // 0.2 * 240 = 128, and the small tolerance absorbs rounding.
    for (float fS = 0.2f; fS <= 1.0f; fS += 0.01f) {
        const Vec3 vP = Vesk::operator+(vNewLookAt, Vesk::operator*(fS, vD));
        EXPECT_GE(vP.z + 1e-3f, xRig.m_xCtrl.GetInterpolatedBoundingHeight(vP.x, vP.y)) << fS;
    }
    // Without a ridge nothing moves; an eye under the sea rises to it.
    SGroundRig xFlat(512, 10.0f);
    xFlat.m_xCtrl.CalcFreeCameraPoints(vEye, vLookAt, vNewEye, vNewLookAt);
    EXPECT_EQ(vNewLookAt.z, vLookAt.z);
    xFlat.m_xCtrl.CalcFreeCameraPoints(Vec3(100.0f, 100.0f, 5.0f), Vec3(90.0f, 100.0f, 0.0f), vNewEye, vNewLookAt);
    // The eye at 5 rises by 11 to the minimum of 16, and the look-at follows from 0 to 11.
    EXPECT_FLOAT_EQ(vNewEye.z, 16.0f);
    EXPECT_FLOAT_EQ(vNewLookAt.z, 11.0f);
    // A zero-length or far sight line neither divides by zero nor stalls.
    xFlat.m_xCtrl.CalcFreeCameraPoints(vLookAt, vLookAt, vNewEye, vNewLookAt);
    EXPECT_TRUE(std::isfinite(vNewEye.z));
    // At this distance, a walk along the line in fixed steps would practically never end; the call
    // must return with finite heights.
    xFlat.m_xCtrl.CalcFreeCameraPoints(Vec3(1e30f, 0.0f, 50.0f), vLookAt, vNewEye, vNewLookAt);
    EXPECT_TRUE(std::isfinite(vNewLookAt.z));
}

TEST(CameraGround, BoundingHeightBlendsBlockMaximaAndObjects)
{
    SGroundRig xRig(512, 10.0f);
    xRig.m_xTerrain.AddBlockHeight(3, 3, 40.0f);
    xRig.m_xTerrain.AddBlockHeight(4, 3, 20.0f);
    const float fMax33 = xRig.BlockMax(3, 3);
    const float fMax43 = xRig.BlockMax(4, 3);
    EXPECT_GT(fMax33, fMax43);
    // The point 3 * 32 + 16 = 112 is the centre of block 3 on both axes, where its neighbours have
    // no weight. At x 128, the border to block 4, each of the two counts half.
    EXPECT_FLOAT_EQ(xRig.m_xCtrl.GetInterpolatedBoundingHeight(112.0f, 112.0f), fMax33) << "block centre";
    EXPECT_FLOAT_EQ(xRig.m_xCtrl.GetInterpolatedBoundingHeight(128.0f, 112.0f), 0.5f * (fMax33 + fMax43));
    // Outside the map the edge blocks stand in; no map at all gives 0.
    EXPECT_FLOAT_EQ(xRig.m_xCtrl.GetInterpolatedBoundingHeight(-500.0f, 5000.0f), xRig.BlockMax(0, 15));
    // NaN fails every ordered comparison, so clamping by comparisons alone may let it through to
    // the block index; the expected answer is 0.
    EXPECT_EQ(xRig.m_xCtrl.GetInterpolatedBoundingHeight(NAN, 0.0f), 0.0f);
    CCameraControllerBase xNoMap;
    EXPECT_EQ(xNoMap.GetInterpolatedBoundingHeight(100.0f, 100.0f), 0.0f);
    EXPECT_EQ(xNoMap.GetSmoothHeight(100.0f, 100.0f), 0.0f);

    // A camera blocker raises the height, not the base.
    cln::SCameraWorld xWorld;
    xWorld.m_pkScape = &xRig.m_xQuery;
    // The object height applies only right of x 200. At 240 it exceeds the terrain and wins; at
    // 112 it is 0 and the block maximum stays, so the result is the greater of the two.
    xWorld.m_xObjectHeight = [](float p_fX, float) { return p_fX > 200.0f ? 99.0f : 0.0f; };
    xRig.m_xCtrl.SetWorld(xWorld);
    EXPECT_EQ(xRig.m_xCtrl.GetInterpolatedBoundingHeight(240.0f, 100.0f), 99.0f);
    EXPECT_FLOAT_EQ(xRig.m_xCtrl.GetInterpolatedBoundingHeight(112.0f, 112.0f), fMax33);
    EXPECT_LT(xRig.m_xCtrl.GetInterpolatedBoundingBase(240.0f, 100.0f), 99.0f);

    SGroundRig xFlat(256, 12.0f);
    EXPECT_FLOAT_EQ(xFlat.m_xCtrl.GetSmoothHeight(100.0f, 80.0f), xFlat.m_xQuery.GetHeight(100.0f, 80.0f));
}

TEST(CameraGround, ScreenBorders)
{
    cameratest::CTestHost xHost;
    CCameraControllerBase xCtrl(nullptr, &xHost);
    struct SCase
    {
        int32_t m_iX, m_iY;
        uint32_t m_dwFlags;
    };
    // The flags are bits: 1 for low x, 2 for high x, 4 for low y and 8 for high y, so a corner
    // sets two of them. The last two cases pin the limits: 10 and 590 are still inside, 9 and 591
    // give 1 + 8 = 9.
    const SCase axCases[] = {{0, 0, 5}, {795, 595, 10}, {400, 300, 0}, {10, 590, 0}, {9, 591, 9}};
    for (const SCase& rkCase : axCases) {
        // A start value that no case expects shows that the flags are written even when no border
        // is touched.
        uint32_t dwFlags = 99;
        xCtrl.CheckScreenBorders(rkCase.m_iX, rkCase.m_iY, dwFlags);
        EXPECT_EQ(dwFlags, rkCase.m_dwFlags) << rkCase.m_iX << "," << rkCase.m_iY;
    }
    uint32_t dwFlags = 99;
    EXPECT_EQ(xCtrl.CheckScreenBordersLoose(0, 300, dwFlags), 0.0f) << "windowed";
    EXPECT_EQ(dwFlags, 0u);
    xHost.m_bFullScreen = true;
    EXPECT_FLOAT_EQ(xCtrl.CheckScreenBordersLoose(0, 300, dwFlags), 2.0f);
    EXPECT_EQ(dwFlags, 1u);
    // The further the mouse goes beyond the border, the larger the result: 2 at x 0, but 3 here.
    // The flags are 2 + 8, as both x and y are at their high border.
    EXPECT_FLOAT_EQ(xCtrl.CheckScreenBordersLoose(805, 598, dwFlags), 3.0f);
    EXPECT_EQ(dwFlags, 10u);
    // A margin of 0 would divide by zero.
    xCtrl.SetScreenBorderMargin(0);
    EXPECT_EQ(xCtrl.CheckScreenBordersLoose(-50, 300, dwFlags), 0.0f);
    EXPECT_EQ(dwFlags, 0u);
    xCtrl.EnableMouseWrapAutoReset();
    EXPECT_EQ(xHost.m_iWraps, 1);
}
