/*
 * Checks CCameraView, which turns a camera's matrices and viewport into screen projection, pick
 * rays, frustum corners and visibility tests, and CDragBox, which selects boxes through such a
 * view. The fixture's Apply fills the camera, builds its matrices and updates the view, and the
 * tests then query that view. Many expected values come from ApplyStraight, where the edges of the
 * view are simple ratios of the distance along x. UnappliedOrDegenerateViewsStayFinite queries the
 * view before its first Apply on purpose.
 */
#include "veskCore/veskCamParams.h"
#include "veskCore/veskCamera.h"
#include "veskCore/veskProjection.h"
#include "veskCore/veskSelection.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Vesk;

namespace {

// The expected value comes first here, and the tolerance applies to each component by itself, not
// to the distance between the points.
void ExpectNear(const Vec3& p_krvExpected, const Vec3& p_krvActual, float p_fTol)
{
    EXPECT_NEAR(p_krvExpected.x, p_krvActual.x, p_fTol);
    EXPECT_NEAR(p_krvExpected.y, p_krvActual.y, p_fTol);
    EXPECT_NEAR(p_krvExpected.z, p_krvActual.z, p_fTol);
}

// A camera view over a 200 x 100 viewport with depth range 0..1.
class CameraViewTest : public ::testing::Test
{
protected:
    // Takes the aspect from m_xViewport and passes that same viewport to Update, so a test that
    // changes the viewport must do so before calling this. Up is always +z, which leaves the view
    // undefined when eye and look-at coincide; one test uses exactly that.
    void Apply(const Vec3& p_krvEye, const Vec3& p_krvLookAt, float p_fFov, float p_fMargin = 0.0f)
    {
        m_xCamera.SetLookAt(p_krvEye, p_krvLookAt, Vec3(0, 0, 1));
        m_xCamera.m_fFov = p_fFov;
        m_xCamera.m_fAspect = m_xViewport.m_fWidth / m_xViewport.m_fHeight;
        m_xCamera.m_fZNear = 1.0f;
        m_xCamera.m_fZFar = 1000.0f;
        Mat4 xView;
        Mat4 xProjection;
        m_xCamera.GetMatrices(xView, xProjection);
        // The view gets eye and look-at separately, since Update receives them only as part of the
        // matrices.
        m_xView.SetEye(p_krvEye, p_krvLookAt);
        m_xView.Update(MatIdentity(), xView, xProjection, m_xViewport, p_fMargin);
    }

    // Looking along +x from the origin with 90 degrees vertically: the
    // viewport spans |z| <= x and |y| <= 2 x.
    void ApplyStraight(float p_fMargin = 0.0f) { Apply(Vec3(0, 0, 0), Vec3(1, 0, 0), 1.5707964f, p_fMargin); }

    CViewportArea m_xViewport{0.0f, 0.0f, 200.0f, 100.0f, 0.0f, 1.0f};
    CCameraParams m_xCamera;
    CCameraView m_xView;
};

}  // namespace

TEST_F(CameraViewTest, ProjectAndUnprojectAreInverse)
{
    Apply(Vec3(-30, -40, 50), Vec3(10, 5, 0), 0.8f);
    // These points lie between the near and far planes, which is why their depths must fall
    // strictly between 0 and 1.
    const Vec3 avPoints[] = {Vec3(10, 5, 0), Vec3(0, 0, 0), Vec3(25, -3, 7), Vec3(-10, 20, 30)};
    for (const Vec3& vPoint : avPoints) {
        const Vec3 vScreen = m_xView.ProjectPoint(vPoint);
        EXPECT_GT(vScreen.z, 0.0f);
        EXPECT_LT(vScreen.z, 1.0f);
        // Depth crowds towards 1 with distance. The look-at point, about 78 units away, has depth
        // 0.988, where the smallest float step already moves the unprojected point by some 0.0004
        // units; hence the loose tolerance.
        ExpectNear(vPoint, m_xView.UnprojectPoint(vScreen), 2e-3f);
    }
    // The look-at point lands in the middle of the viewport.
    ExpectNear(Vec3(100, 50, m_xView.ProjectPoint(Vec3(10, 5, 0)).z), m_xView.ProjectPoint(Vec3(10, 5, 0)), 1e-3f);
}

TEST_F(CameraViewTest, ScreenPixelsRunRightAndDownFromTheViewportsCorner)
{
    // Set before ApplyStraight, because the view takes its viewport from there. The width and
    // height stay the same, so the aspect is still 2.
    m_xViewport.m_fX = 40.0f;
    m_xViewport.m_fY = 30.0f;
    m_xViewport.m_fMinZ = 0.25f;
    m_xViewport.m_fMaxZ = 0.75f;
    ApplyStraight();
    // Screen right is +y, screen up +z; the viewport's own offset is not
    // added: pixels count from its corner.
    const Vec3 vTopLeft = m_xView.ProjectPoint(Vec3(10, -20, 10));
    EXPECT_NEAR(0.0f, vTopLeft.x, 1e-3f);
    EXPECT_NEAR(0.0f, vTopLeft.y, 1e-3f);
    const Vec3 vBottomRight = m_xView.ProjectPoint(Vec3(10, 20, -10));
    EXPECT_NEAR(200.0f, vBottomRight.x, 1e-3f);
    EXPECT_NEAR(100.0f, vBottomRight.y, 1e-3f);
    // Distance 1 is the near plane and 1000 the far plane, so they map to the ends of the
    // viewport's depth range, 0.25 and 0.75, instead of 0 and 1.
    EXPECT_NEAR(0.25f, m_xView.ProjectPoint(Vec3(1, 0, 0)).z, 1e-5f);
    EXPECT_NEAR(0.75f, m_xView.ProjectPoint(Vec3(1000, 0, 0)).z, 1e-4f);
}

TEST_F(CameraViewTest, CornerRaysGoThroughTheCornersOrMarginInside)
{
    for (float fMargin : {0.0f, 20.0f}) {
        ApplyStraight(fMargin);
        // Corner order is top left, top right, bottom left, bottom right. The margin is in pixels:
        // with 20, corner 0 goes through pixel (20, 20), which is the direction (1, -1.6, 0.6)
        // before normalizing.
        const Vec3 avPixels[4] = {Vec3(fMargin, fMargin, 0), Vec3(200 - fMargin, fMargin, 0),
                                  Vec3(fMargin, 100 - fMargin, 0), Vec3(200 - fMargin, 100 - fMargin, 0)};
        for (int32_t i = 0; i < 4; ++i) {
            const Vec3& vRay = m_xView.GetFrustumPoint(i);
            EXPECT_NEAR(1.0f, Length(vRay), 1e-5f);
            // The eye is at the origin, so a scaled ray is already a world point. The length 50 is
            // arbitrary within the depth range, as all points of a ray share one pixel.
            const Vec3 vScreen = m_xView.ProjectPoint(vRay * 50.0f);
            EXPECT_NEAR(avPixels[i].x, vScreen.x, 1e-2f) << i << " margin " << fMargin;
            EXPECT_NEAR(avPixels[i].y, vScreen.y, 1e-2f) << i << " margin " << fMargin;
        }
    }
    ApplyStraight();
    ExpectNear(Normalized(Vec3(1, -2, 1)), m_xView.GetFrustumPoint(0), 1e-5f);
    ExpectNear(Normalized(Vec3(1, 2, -1)), m_xView.GetFrustumPoint(3), 1e-5f);
}

TEST_F(CameraViewTest, SidePlaneNormalsPointOutOfTheView)
{
    Apply(Vec3(5, 5, 20), Vec3(30, 40, 0), 0.9f);
    // The side planes pass through the eye, so the sign of the dot product with a vector from the
    // eye is enough to tell inside from outside.
    const Vec3 vInside = Vec3(30, 40, 0) - Vec3(5, 5, 20);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_LT(Dot(vInside, m_xView.GetSidePlaneNormal(i)), 0.0f) << i;
    }
    ApplyStraight();
    // Plane order is left, right, top, bottom, which differs from the order of the corners.
    EXPECT_LT(m_xView.GetSidePlaneNormal(0).y, 0.0f);
    EXPECT_GT(m_xView.GetSidePlaneNormal(1).y, 0.0f);
    EXPECT_GT(m_xView.GetSidePlaneNormal(2).z, 0.0f);
    EXPECT_LT(m_xView.GetSidePlaneNormal(3).z, 0.0f);

    // Six planes of four floats: an outward normal, then its dot product with a point on the
    // plane. The near plane at 2 has normal z = -1 and thus -2, the far plane at 500 has +1 and
    // 500.
    float afPlanes[24];
    m_xView.GetViewPlanes(afPlanes, 2.0f, 500.0f);
    const float afFixed[8] = {0, 0, -1, -2, 0, 0, 1, 500};
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(afFixed[i], afPlanes[i]);
    }
    // Skips the two fixed planes, then two side planes, and takes the z of side plane 2. Index 23
    // below is the last value of side plane 3, zero because that plane goes through the eye at the
    // origin.
    EXPECT_EQ(m_xView.GetSidePlaneNormal(2).z, afPlanes[8 + 4 * 2 + 2]);
    EXPECT_EQ(0.0f, afPlanes[23]);
}

TEST_F(CameraViewTest, PickRayAtTheCentreRunsAlongTheViewDirection)
{
    Apply(Vec3(-30, -40, 50), Vec3(10, 5, 0), 0.8f);
    const CRay xRay = m_xView.GetPickRay(100.0f, 50.0f);
    // Both directions are normalized first, so the length of the pick ray's direction is left
    // open.
    ExpectNear(Normalized(Vec3(10, 5, 0) - Vec3(-30, -40, 50)), Normalized(xRay.m_vDir), 1e-4f);
    // The origin lies on the line through the eye and the look-at point.
    float fT = 0.0f;
    // The second argument of this ray is a direction, look-at minus eye. fT then tells where along
    // it the pick origin lies, and a positive value means in front of the eye.
    EXPECT_LT(CRay(Vec3(-30, -40, 50), Vec3(40, 45, -50)).ClosestPointParam(xRay.m_vOrigin, fT), 1e-4f);
    EXPECT_GT(fT, 0.0f);
}

TEST_F(CameraViewTest, ScreenDeltaStaysAtThePointsHeight)
{
    Apply(Vec3(-30, -40, 50), Vec3(10, 5, 0), 0.8f);
    const Vec3 vPoint(12, 4, 3);
    // Without a screen movement the offset must be zero, whatever line is given; this one is
    // vertical.
    ExpectNear(Vec3(), m_xView.ScreenDeltaToWorld(vPoint, Vec3(12, 4, -10), 0.0f, 0.0f), 1e-3f);

    // Along the line towards the eye a point keeps its place on screen, so
    // the offset found for a small delta lands that many pixels away.
    const Vec3 vEye(-30, -40, 50);
    // The delta is in pixels with y running down, so -4 moves up on the screen. Seen from above,
    // that is away from the eye at the same height.
    const Vec3 vOffset = m_xView.ScreenDeltaToWorld(vPoint, vEye, 6.0f, -4.0f);
    EXPECT_EQ(0.0f, vOffset.z);
    const Vec3 vBefore = m_xView.ProjectPoint(vPoint);
    const Vec3 vAfter = m_xView.ProjectPoint(vPoint + vOffset);
    EXPECT_NEAR(6.0f, vAfter.x - vBefore.x, 0.5f);
    EXPECT_NEAR(-4.0f, vAfter.y - vBefore.y, 0.5f);

    // A level line cannot change height: no division by zero, a level offset.
    const Vec3 vLevel = m_xView.ScreenDeltaToWorld(vPoint, Vec3(20, 4, 3), 6.0f, -4.0f);
    EXPECT_TRUE(std::isfinite(vLevel.x) && std::isfinite(vLevel.y));
    EXPECT_EQ(0.0f, vLevel.z);
    EXPECT_GT(Length(vLevel), 0.0f);
}

TEST_F(CameraViewTest, ViewDistanceOfBoxes)
{
    ApplyStraight();
    struct Case
    {
        const char* m_pkWhat;
        Vec3 m_vOrigin;
        Vec3 m_vSize;
        float m_fMaxDistance;
        // The distance is depth along the view, not the straight-line distance: the box ahead
        // gives 10, although its nearest corner is about 10.1 away. -1 means the box is not
        // visible.
        float m_fExpected;
    };
    // The second vector is a size. The box reaching into the distance covers x from 90 to 110 and
    // counts with its near side, while the one starting at 150 lies wholly past the limit of 100.
    const Case axCases[] = {
        {"eye inside", Vec3(-1, -1, -1), Vec3(2, 2, 2), 100, 0},
        {"eye on a face", Vec3(0, -1, -1), Vec3(2, 2, 2), 100, 0},
        // Visible at its first corner: the depth seen so far.
        {"ahead", Vec3(10, -1, -1), Vec3(2, 2, 2), 100, 10},
        {"all left of it", Vec3(10, -60, -1), Vec3(2, 2, 2), 100, -1},
        {"all above it", Vec3(10, -1, 30), Vec3(2, 2, 2), 100, -1},
        {"all beyond the distance", Vec3(150, -1, -1), Vec3(2, 2, 2), 100, -1},
        {"reaching into the distance", Vec3(90, -1, -1), Vec3(20, 2, 2), 100, 90},
    };
    for (const Case& xCase : axCases) {
        EXPECT_NEAR(xCase.m_fExpected,
                    m_xView.GetViewDistance(CAABox(xCase.m_vOrigin, xCase.m_vSize), xCase.m_fMaxDistance), 1e-4f)
            << xCase.m_pkWhat;
    }
}

TEST_F(CameraViewTest, BoxInViewportUnlessAllCornersPassOneBound)
{
    ApplyStraight();
    struct Case
    {
        const char* m_pkWhat;
        Vec3 m_vOrigin;
        Vec3 m_vSize;
        float m_fMargin;
        bool m_bExpected;
    };
    // The margin moves the bounds inwards. The box at the edge covers pixels from about 182 to
    // 197.5 across, so it passes the full width of 200 but lies completely beyond 180 once 20
    // pixels are taken off.
    const Case axCases[] = {
        {"on screen", Vec3(10, -1, -1), Vec3(2, 2, 2), 0, true},
        {"left of it", Vec3(10, -60, -1), Vec3(2, 2, 2), 0, false},
        {"below it", Vec3(10, -1, -40), Vec3(2, 2, 2), 0, false},
        // No corner on screen, but the box spans it.
        {"straddling", Vec3(10, -100, -100), Vec3(1, 200, 200), 0, true},
        {"at the edge", Vec3(10, 18, -1), Vec3(1, 1.5f, 2), 0, true},
        {"at the edge with a margin", Vec3(10, 18, -1), Vec3(1, 1.5f, 2), 20, false},
        {"beyond the depth range", Vec3(2000, -1, -1), Vec3(2, 2, 2), 0, false},
    };
    for (const Case& xCase : axCases) {
        EXPECT_EQ(xCase.m_bExpected,
                  m_xView.IsAABoxInViewport(CAABox(xCase.m_vOrigin, xCase.m_vSize), xCase.m_fMargin, m_xViewport))
            << xCase.m_pkWhat;
    }
}

TEST_F(CameraViewTest, UnappliedOrDegenerateViewsStayFinite)
{
    // No Apply has run yet, so this exercises the state a new view starts in.
    const Vec3 vScreen = m_xView.UnprojectPoint(Vec3(10, 10, 0.5f));
    EXPECT_TRUE(std::isfinite(vScreen.x) && std::isfinite(vScreen.y) && std::isfinite(vScreen.z));

    // Eye on the look-at point: a singular screen matrix, inverted to the
    // identity.
    Apply(Vec3(3, 3, 3), Vec3(3, 3, 3), 0.8f);
    // With the identity as inverse the pixel position comes back untouched, so the tolerance can
    // be zero.
    ExpectNear(Vec3(7, 8, 0.5f), m_xView.UnprojectPoint(Vec3(7, 8, 0.5f)), 0.0f);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(std::isfinite(Length(m_xView.GetFrustumPoint(i))));
    }
}

TEST_F(CameraViewTest, DragBoxSelectsByRayOrByVolume)
{
    Apply(Vec3(-30, 0, 30), Vec3(0, 0, 0), 0.9f);
    COBox xAtCentre;
    // An origin corner and three edge vectors, so this box reaches from -1 to 1 on each axis.
    xAtCentre.Set(Vec3(-1, -1, -1), Vec3(2, 0, 0), Vec3(0, 2, 0), Vec3(0, 0, 2));
    COBox xAside;
    xAside.Set(Vec3(-1, 25, -1), Vec3(2, 0, 0), Vec3(0, 2, 0), Vec3(0, 0, 2));
    COBox xBehind;
    // Not entirely behind the eye, which touches its face at x = -30: the deepest corner lies
    // about 0.7 along the view, still short of the near plane at 1.
    xBehind.Set(Vec3(-32, -1, 29), Vec3(2, 0, 0), Vec3(0, 2, 0), Vec3(0, 0, 2));
    const Vec3 vCentre = m_xView.ProjectPoint(Vec3(0, 0, 0));
    const Vec3 vAside = m_xView.ProjectPoint(Vec3(0, 26, 0));
    const YPnt xCentre(static_cast<int32_t>(vCentre.x), static_cast<int32_t>(vCentre.y));

    CDragBox xClick;
    // Starting and ending on the same pixel gives a box without area, the case that is tested with
    // a ray.
    xClick.DragBegin(xCentre);
    xClick.DragEnd(xCentre);
    EXPECT_FALSE(xClick.IsOutside(m_xView, xAtCentre));
    EXPECT_TRUE(xClick.IsOutside(m_xView, xAside));

    CDragBox xRect;
    // Dragged from bottom right to top left, so the corners arrive in reverse and must be put in
    // order. It spans 30 pixels around the centre, while the side box sits near x = 163.
    xRect.DragBegin(YPnt(xCentre.x + 15, xCentre.y + 15));
    xRect.DragEnd(YPnt(xCentre.x - 15, xCentre.y - 15));
    EXPECT_FALSE(xRect.IsOutside(m_xView, xAtCentre));
    EXPECT_TRUE(xRect.IsOutside(m_xView, xAside));
    EXPECT_TRUE(xRect.IsOutside(m_xView, xBehind));

    // A rectangle around the side box only.
    CDragBox xSide;
    xSide.DragBegin(YPnt(static_cast<int32_t>(vAside.x) - 10, static_cast<int32_t>(vAside.y) - 10));
    xSide.DragEnd(YPnt(static_cast<int32_t>(vAside.x) + 10, static_cast<int32_t>(vAside.y) + 10));
    EXPECT_FALSE(xSide.IsOutside(m_xView, xAside));
    EXPECT_TRUE(xSide.IsOutside(m_xView, xAtCentre));
}
