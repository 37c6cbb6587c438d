/*
 * Applies cameras to a device on a 200 x 100 window and checks the matrices, projected points,
 * pick rays and visibility answers that follow from them. SetUp starts the device module through a
 * module manager and TearDown shuts it down again, so each test has a fresh device. A test first
 * calls ApplyCamera, because the projection and visibility queries work from the camera the device
 * holds, not from one passed to them. Most expected values follow from simple geometry: the
 * looked-at point falls on the window's centre, and the 2:1 window fixes the aspect.
 */
#include "../VeskTestSupport.h"
#include "veskCore/veskCamParams.h"
#include "veskCore/veskGeometry.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"

#include "testing/win/tlTestWindow.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstring>
#include <memory>

using namespace Vesk;

namespace {

// The 2:1 shape matters, as the expected aspect of 2.0 and the centre at (100, 50) follow from it.
constexpr uint32_t kiWidth = 200;
constexpr uint32_t kiHeight = 100;

// Compares each component on its own; a tolerance of 0 demands equal values.
void ExpectNear(const Vec3& p_krvExpected, const Vec3& p_krvActual, float p_fTol)
{
    EXPECT_NEAR(p_krvExpected.x, p_krvActual.x, p_fTol);
    EXPECT_NEAR(p_krvExpected.y, p_krvActual.y, p_fTol);
    EXPECT_NEAR(p_krvExpected.z, p_krvActual.z, p_fTol);
}

// A started device module with its device on a hidden 200 x 100 window.
class ProjectionTest : public ::testing::Test
{
protected:
    // The manager gets raw pointers, and the device exists only after StartModules. A failed
    // assertion here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        m_pxModule = std::make_unique<CDirectGraphics>();
        auto* pxParam = new CDeviceModuleParam(&m_xMgr);
        pxParam->m_iAdapter = -1;
        pxParam->m_pWindow = m_xWindow.Get();
        m_xMgr.AddModule(m_pxModule.get(), true);
        m_xMgr.AddParam(pxParam);
        m_xMgr.StartModules();
        m_pxDevice = m_pxModule->GetDevice();
        ASSERT_NE(nullptr, m_pxDevice);
        ASSERT_NE(nullptr, m_pxDevice->GetD3DDevice());
    }

    void TearDown() override
    {
        // Shutdown comes before the reset because the manager still holds the raw module pointer.
        m_xMgr.Shutdown();
        m_pxModule.reset();
    }

    // Z is up. Near, far and aspect keep the defaults of CCameraParams unless the test sets them.
    static CCameraParams Camera(const Vec3& p_krvEye, const Vec3& p_krvLookAt)
    {
        CCameraParams xCamera;
        xCamera.SetLookAt(p_krvEye, p_krvLookAt, Vec3(0, 0, 1));
        xCamera.m_fFov = 0.8f;
        return xCamera;
    }

    // Members die in reverse order, so the configuration and the window outlast the manager and
    // the module that use them.
    vesktest::CEngineConfig m_xConfig{"vesk_proj_"};
    tltest::CTestWindow m_xWindow{kiWidth, kiHeight};
    CModuleMgr m_xMgr;
    std::unique_ptr<CDirectGraphics> m_pxModule;
    CDXGDevice* m_pxDevice = nullptr;
};

}  // namespace

// Some camera fields are taken over and others overruled: eye and field of view come from the
// argument, the far plane from the device's camera, the near plane from SetNearPlane and the
// aspect from the viewport.
TEST_F(ProjectionTest, ApplyCameraKeepsTheDevicesFarPlaneAndSetsNearAndAspect)
{
    m_pxDevice->GetCamera().m_fZFar = 250.0f;
    m_pxDevice->SetNearPlane(2.5f);
    CCameraParams xCamera = Camera(Vec3(-30, -40, 50), Vec3(10, 5, 0));
    // These three values differ from the expected 2.5, 250 and 200 / 100 = 2, so copying them
    // through would be noticed.
    xCamera.m_fZNear = 5.0f;
    xCamera.m_fZFar = 100.0f;
    xCamera.m_fAspect = 0.3f;
    m_pxDevice->ApplyCamera(xCamera);

    const CCameraParams& krApplied = m_pxDevice->GetCamera();
    EXPECT_EQ(250.0f, krApplied.m_fZFar);
    EXPECT_EQ(2.5f, krApplied.m_fZNear);
    EXPECT_FLOAT_EQ(2.0f, krApplied.m_fAspect);
    ExpectNear(Vec3(-30, -40, 50), krApplied.m_vEye, 0.0f);
    EXPECT_EQ(0.8f, krApplied.m_fFov);

    // The projection sent is the device camera's, far plane included.
    Mat4 xView;
    Mat4 xProjection;
    krApplied.GetMatrices(xView, xProjection);
    D3DMATRIX xSent;
    ASSERT_TRUE(m_pxDevice->GetTransform(D3DTS_PROJECTION, xSent).Succeeded());
    // A bytewise comparison: the matrix sent must be the very one GetMatrices computes, not just a
    // close one.
    EXPECT_EQ(0, std::memcmp(&xSent, xProjection.m, sizeof(xSent)));
    D3DMATRIX xDevice;
    ASSERT_EQ(D3D_OK, m_pxDevice->GetD3DDevice()->GetTransform(D3DTS_VIEW, &xDevice));
    EXPECT_EQ(0, std::memcmp(&xDevice, xView.m, sizeof(xDevice)));
    // A point at the far distance along the view lies on the far plane.
    const Vec3 vDir = Normalized(Vec3(40, 45, -50));
    EXPECT_NEAR(1.0f, m_pxDevice->ProjectPoint(Vec3(-30, -40, 50) + vDir * 250.0f).z, 1e-4f);
    float afPlanes[24];
    m_pxDevice->GetViewPlanes(afPlanes);
    // Each plane takes four floats, with its distance last. The values -2.5 and 250 are measured
    // from the eye, although the eye is far from the world's origin.
    EXPECT_EQ(-2.5f, afPlanes[3]);
    EXPECT_EQ(250.0f, afPlanes[7]);
}

// The projected z must keep the depth, since UnprojectPoint gets nothing but the screen point to
// find its way back.
TEST_F(ProjectionTest, ProjectThenUnprojectReturnsThePoint)
{
    m_pxDevice->ApplyCamera(Camera(Vec3(-30, -40, 50), Vec3(10, 5, 0)));
    for (const Vec3& vPoint : {Vec3(10, 5, 0), Vec3(0, 0, 0), Vec3(25, -3, 7), Vec3(-12, 18, 30)}) {
        const Vec3 vScreen = m_pxDevice->ProjectPoint(vPoint);
        ExpectNear(vPoint, m_pxDevice->UnprojectPoint(vScreen), 2e-3f);
    }
    const Vec3 vCentre = m_pxDevice->ProjectPoint(Vec3(10, 5, 0));
    EXPECT_NEAR(kiWidth / 2.0f, vCentre.x, 1e-3f);
    EXPECT_NEAR(kiHeight / 2.0f, vCentre.y, 1e-3f);

    const CRay xRay = m_pxDevice->GetPickRay(static_cast<int32_t>(kiWidth / 2), static_cast<int32_t>(kiHeight / 2));
    ExpectNear(Normalized(Vec3(40, 45, -50)), Normalized(xRay.m_vDir), 1e-4f);

    // The corner rays go through the viewport's corners.
    const Vec3 vCorner = m_pxDevice->ProjectPoint(Vec3(-30, -40, 50) + m_pxDevice->GetFrustumPoint(3) * 20.0f);
    EXPECT_NEAR(static_cast<float>(kiWidth), vCorner.x, 1e-2f);
    EXPECT_NEAR(static_cast<float>(kiHeight), vCorner.y, 1e-2f);
}

// The first call has two points that differ in height alone and a zero delta, which must give no
// movement. The second has both at height 3, so their height difference is 0; the result must stay
// finite and level.
TEST_F(ProjectionTest, ScreenDeltaOnALevelLineDoesNotDivideByZero)
{
    m_pxDevice->ApplyCamera(Camera(Vec3(-30, -40, 50), Vec3(10, 5, 0)));
    const Vec3 vPoint(12, 4, 3);
    ExpectNear(Vec3(), m_pxDevice->ScreenDeltaToWorld(vPoint, Vec3(12, 4, -10), 0.0f, 0.0f), 1e-3f);
    const Vec3 vLevel = m_pxDevice->ScreenDeltaToWorld(vPoint, Vec3(30, 4, 3), 5.0f, 5.0f);
    EXPECT_TRUE(std::isfinite(vLevel.x));
    EXPECT_TRUE(std::isfinite(vLevel.y));
    EXPECT_EQ(0.0f, vLevel.z);
}

TEST_F(ProjectionTest, VisibilityFollowsTheAppliedCameraAndItsViewport)
{
    // Looking along +x from the origin makes distances readable: the box ahead spans x from 20 to
    // 22, and the one behind mirrors it from -22 to -20.
    m_pxDevice->ApplyCamera(Camera(Vec3(0, 0, 0), Vec3(1, 0, 0)));
    const CAABox xAhead(Vec3(20, -1, -1), Vec3(2, 2, 2));
    const CAABox xBehind(Vec3(-22, -1, -1), Vec3(2, 2, 2));
    EXPECT_GT(m_pxDevice->TestAABoxVisible(xAhead, 100.0f), 0.0f);
    // -1 means not visible; otherwise the visibility tests return a distance.
    EXPECT_EQ(-1.0f, m_pxDevice->TestAABoxVisible(xBehind, 100.0f));
    COBox xOBox;
    xOBox.SetFromAABox(xAhead);
    EXPECT_FLOAT_EQ(m_pxDevice->TestAABoxVisible(xAhead, 100.0f), m_pxDevice->TestOBoxVisible(xOBox, 100.0f));
    // The distance is that of the sphere's centre, 21, not of its near surface at 20.
    EXPECT_FLOAT_EQ(21.0f, m_pxDevice->TestSphereVisible(Vec3(21, 0, 0), 1.0f, 100.0f));
    EXPECT_EQ(-1.0f, m_pxDevice->TestSphereVisible(Vec3(-21, 0, 0), 1.0f, 100.0f));
    EXPECT_FLOAT_EQ(20.0f, m_pxDevice->GetViewDistance(xAhead, 100.0f));
    EXPECT_TRUE(m_pxDevice->IsAABoxInViewport(xAhead, 0.0f));
    // At 20 ahead and 200 to the side the box lies about 84 degrees off the view direction.
    EXPECT_FALSE(m_pxDevice->IsAABoxInViewport(CAABox(Vec3(20, 200, -1), Vec3(2, 2, 2)), 0.0f));
}

// While the flag is set, ApplyCamera must not touch the stored view matrix.
TEST_F(ProjectionTest, SkippedRenderStatesLeaveTheTransformSlots)
{
    D3DMATRIX xBefore;
    m_pxDevice->GetTransform(D3DTS_VIEW, xBefore);
    const uint32_t iBefore = m_pxDevice->GetFrameStats().GetWord(CFrameStats::kiTransformsSet);
    m_pxDevice->SetSkipFlags(CDXGDevice::kiSkipRenderStates);
    m_pxDevice->ApplyCamera(Camera(Vec3(-30, -40, 50), Vec3(10, 5, 0)));
    m_pxDevice->SetSkipFlags(0);
    D3DMATRIX xAfter;
    m_pxDevice->GetTransform(D3DTS_VIEW, xAfter);
    EXPECT_EQ(0, std::memcmp(&xBefore, &xAfter, sizeof(xAfter)));
    // The counter still rises by 6, so it includes sets that the flag held back.
    EXPECT_EQ(iBefore + 6, m_pxDevice->GetFrameStats().GetWord(CFrameStats::kiTransformsSet));
}

TEST_F(ProjectionTest, CursorRayScalesTheClientAreaToTheViewport)
{
    m_pxDevice->ApplyCamera(Camera(Vec3(-30, -40, 50), Vec3(10, 5, 0)));
    // SetCursorPos works in screen coordinates, hence the conversion from the client area's
    // centre.
    POINT xPoint = {static_cast<LONG>(kiWidth / 2), static_cast<LONG>(kiHeight / 2)};
    ClientToScreen(m_xWindow.Get(), &xPoint);
    if (!SetCursorPos(xPoint.x, xPoint.y)) {
        GTEST_SKIP() << "no cursor to move";
    }
    // The call can succeed without the cursor ending up there, for instance when it is confined to
    // a region, so the position is read back before the ray is judged.
    POINT xNow;
    GetCursorPos(&xNow);
    if (xNow.x != xPoint.x || xNow.y != xPoint.y) {
        GTEST_SKIP() << "the cursor did not move";
    }
    const CRay xRay = m_pxDevice->GetCursorRay();
    ExpectNear(Normalized(Vec3(40, 45, -50)), Normalized(xRay.m_vDir), 1e-3f);
}
