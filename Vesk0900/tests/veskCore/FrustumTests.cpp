#include "veskCore/veskCamParams.h"
#include "veskCore/veskCamera.h"
#include "veskCore/veskFrustum.h"
#include "veskCore/veskProjection.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Vesk;

namespace {

// Eye at the origin looking along +x, z up, 90 degrees each way, near 1 and
// far 100: inside means 1 <= x <= 100, |y| <= x and |z| <= x. Screen right
// is +y, screen top +z.
class FrustumTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CCameraParams xCamera;
        xCamera.SetLookAt(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 0, 1));
        xCamera.m_fFov = 1.5707964f;
        xCamera.m_fAspect = 1.0f;
        xCamera.m_fZNear = 1.0f;
        xCamera.m_fZFar = 100.0f;
        Mat4 xView;
        Mat4 xProjection;
        xCamera.GetMatrices(xView, xProjection);
        CViewportArea xViewport;
        xViewport.m_fWidth = 200.0f;
        xViewport.m_fHeight = 200.0f;
        m_xView.SetEye(xCamera.m_vEye, xCamera.m_vLookAt);
        m_xView.Update(MatIdentity(), xView, xProjection, xViewport, 0.0f);
    }

    const CFrustum& Frustum() const { return m_xView.GetFrustum(); }

    CCameraView m_xView;
};

void ExpectFrustumNear(const Vec3& p_krvExpected, const Vec3& p_krvActual, float p_fTol)
{
    EXPECT_NEAR(p_krvExpected.x, p_krvActual.x, p_fTol);
    EXPECT_NEAR(p_krvExpected.y, p_krvActual.y, p_fTol);
    EXPECT_NEAR(p_krvExpected.z, p_krvActual.z, p_fTol);
}

}  // namespace

TEST_F(FrustumTest, PlanesAreUnitAndFaceInwards)
{
    const Vec3 vInside(50, 10, -20);
    for (int32_t i = 0; i < CFrustum::kiNumPlanes; ++i) {
        EXPECT_NEAR(1.0f, Length(Frustum().GetPlane(i).m_vNormal), 1e-5f) << i;
        EXPECT_GT(Frustum().Evaluate(i, vInside), 0.0f) << i;
    }
    const float fS = std::sqrt(0.5f);
    ExpectFrustumNear(Vec3(fS, fS, 0), Frustum().GetPlane(CFrustum::kiLeft).m_vNormal, 1e-5f);
    ExpectFrustumNear(Vec3(fS, 0, -fS), Frustum().GetPlane(CFrustum::kiTop).m_vNormal, 1e-5f);
    EXPECT_NEAR(-1.0f, Frustum().GetPlane(CFrustum::kiNear).m_fD, 1e-4f);
    EXPECT_NEAR(100.0f, Frustum().GetPlane(CFrustum::kiFar).m_fD, 1e-2f);
}

TEST_F(FrustumTest, CornersAreWhereThePlaneTriplesMeet)
{
    Vec3 avCorners[8];
    ASSERT_TRUE(Frustum().ComputeCorners(avCorners));
    const Vec3 avExpected[8] = {Vec3(1, -1, 1),       Vec3(1, 1, 1),       Vec3(1, -1, -1),       Vec3(1, 1, -1),
                                Vec3(100, -100, 100), Vec3(100, 100, 100), Vec3(100, -100, -100), Vec3(100, 100, -100)};
    for (int32_t i = 0; i < 4; ++i) {
        ExpectFrustumNear(avExpected[i], avCorners[i], 1e-3f);
        ExpectFrustumNear(avExpected[i + 4], avCorners[i + 4], 0.05f);
    }

    // Planes of nothing have no corners at all.
    CFrustum xEmpty;
    avCorners[0] = Vec3(5, 5, 5);
    EXPECT_FALSE(xEmpty.ComputeCorners(avCorners));
    ExpectFrustumNear(Vec3(), avCorners[0], 0.0f);
}

TEST_F(FrustumTest, BoxesAndSpheresAgainstEachPlane)
{
    struct Case
    {
        const char* m_pkWhat;
        Vec3 m_vOrigin;
        Vec3 m_vSize;
        float m_fMaxDistance;
        float m_fBox;  // -1 or the nearest corner's depth beyond the near plane
    };
    const Case axCases[] = {
        {"inside", Vec3(10, -1, -1), Vec3(2, 2, 2), 100, 9},
        {"left of it", Vec3(10, -30, -1), Vec3(2, 2, 2), 100, -1},
        {"across left", Vec3(10, -11, -1), Vec3(2, 2, 2), 100, 9},
        {"right of it", Vec3(10, 28, -1), Vec3(2, 2, 2), 100, -1},
        {"across right", Vec3(10, 9, -1), Vec3(2, 2, 2), 100, 9},
        {"above it", Vec3(10, -1, 28), Vec3(2, 2, 2), 100, -1},
        {"across top", Vec3(10, -1, 9), Vec3(2, 2, 2), 100, 9},
        {"below it", Vec3(10, -1, -30), Vec3(2, 2, 2), 100, -1},
        {"across bottom", Vec3(10, -1, -11), Vec3(2, 2, 2), 100, 9},
        {"before near", Vec3(0.2f, -0.1f, -0.1f), Vec3(0.5f, 0.2f, 0.2f), 100, -1},
        {"across near", Vec3(0.5f, -0.1f, -0.1f), Vec3(1, 0.2f, 0.2f), 100, 0},
        {"behind the eye", Vec3(-12, -1, -1), Vec3(2, 2, 2), 100, -1},
        {"across far", Vec3(98, -1, -1), Vec3(4, 2, 2), -1, 97},
        {"beyond far", Vec3(150, -1, -1), Vec3(2, 2, 2), -1, -1},
        {"beyond the distance", Vec3(151, -1, -1), Vec3(2, 2, 2), 100, -1},
        {"beyond far, within distance", Vec3(151, -1, -1), Vec3(2, 2, 2), 200, 150},
        {"across the distance", Vec3(99, -1, -1), Vec3(4, 2, 2), 98, 98},
        {"just past the distance", Vec3(99, -1, -1), Vec3(4, 2, 2), 97.9f, -1},
    };
    for (const Case& xCase : axCases) {
        const CAABox xBox(xCase.m_vOrigin, xCase.m_vSize);
        COBox xOBox;
        xOBox.SetFromAABox(xBox);
        EXPECT_NEAR(xCase.m_fBox, m_xView.TestAABoxVisible(xBox, xCase.m_fMaxDistance), 2e-3f) << xCase.m_pkWhat;
        EXPECT_NEAR(xCase.m_fBox, m_xView.TestOBoxVisible(xOBox, xCase.m_fMaxDistance), 2e-3f) << xCase.m_pkWhat;
    }
}

TEST_F(FrustumTest, OrientedBoxesUseTheirOwnCorners)
{
    // A long thin box turned 45 degrees about z whose bounding box reaches
    // into the view while the box itself stays left of it.
    COBox xBox;
    xBox.Set(Vec3(10, -12, 0), Vec3(8, -8, 0), Vec3(-0.5f, -0.5f, 0), Vec3(0, 0, 1));
    CAABox xAABox;
    xAABox.FromOBox(xBox);
    EXPECT_EQ(-1.0f, Frustum().TestOBox(xBox, 100));
    EXPECT_GE(Frustum().TestAABox(xAABox, 100), 0.0f);
}

TEST_F(FrustumTest, SpheresAgainstSidesDepthAndTheEye)
{
    struct Case
    {
        const char* m_pkWhat;
        Vec3 m_vCentre;
        float m_fRadius;
        float m_fMaxDistance;
        float m_fExpected;  // -1 or the distance from the eye
    };
    const Case axCases[] = {
        {"ahead", Vec3(11, 0, 0), 1, 100, 11},
        {"across left", Vec3(10, -10.5f, 0), 1, 100, std::sqrt(100.0f + 110.25f)},
        {"left of it", Vec3(10, -30, 0), 1, 100, -1},
        {"right of it", Vec3(10, 30, 0), 1, 100, -1},
        {"above it", Vec3(10, 0, 30), 1, 100, -1},
        {"below it", Vec3(10, 0, -30), 1, 100, -1},
        {"around the eye", Vec3(-0.5f, 0, 0), 1, 100, 0.5f},
        {"behind the eye", Vec3(-5, 0, 0), 1, 100, -1},
        {"huge but behind", Vec3(-50, 0, 0), 40, 100, -1},
        {"beyond the distance", Vec3(150, 0, 0), 10, 100, -1},
    };
    for (const Case& xCase : axCases) {
        const float fResult = m_xView.TestSphereVisible(xCase.m_vCentre, xCase.m_fRadius, xCase.m_fMaxDistance);
        EXPECT_NEAR(xCase.m_fExpected, fResult, 1e-3f) << xCase.m_pkWhat;
    }
}

TEST(PlaneSet6Test, OutwardAndInwardPlanesUseOppositeCorners)
{
    // The unit cube as a volume: planes 0, 3, 4 face in, 1, 2, 5 face out.
    const CPlaneSet6 xSet(CPlane(Vec3(1, 0, 0), 0), CPlane(Vec3(1, 0, 0), 1), CPlane(Vec3(0, 1, 0), 1),
                          CPlane(Vec3(0, 1, 0), 0), CPlane(Vec3(0, 0, 1), 0), CPlane(Vec3(0, 0, 1), 1));
    struct Case
    {
        Vec3 m_vOrigin;
        int32_t m_iExpected;
    };
    const Case axCases[] = {
        {Vec3(0.25f, 0.25f, 0.25f), CPlaneSet6::kiInside},
        {Vec3(0.8f, 0.8f, 0.8f), CPlaneSet6::kiInside},
        {Vec3(1.5f, 0.25f, 0.25f), CPlaneSet6::kiOutside},
        {Vec3(-1, 0.25f, 0.25f), CPlaneSet6::kiOutside},
        {Vec3(0.25f, 1.5f, 0.25f), CPlaneSet6::kiOutside},
        {Vec3(0.25f, -1, 0.25f), CPlaneSet6::kiOutside},
        {Vec3(0.25f, 0.25f, 1.5f), CPlaneSet6::kiOutside},
        {Vec3(0.25f, 0.25f, -1), CPlaneSet6::kiOutside},
        // Touching a face from outside is not outside.
        {Vec3(1, 0.25f, 0.25f), CPlaneSet6::kiInside},
    };
    for (const Case& xCase : axCases) {
        COBox xBox;
        xBox.Set(xCase.m_vOrigin, Vec3(0.5f, 0, 0), Vec3(0, 0.5f, 0), Vec3(0, 0, 0.5f));
        EXPECT_EQ(xCase.m_iExpected, xSet.TestOBox(xBox)) << xCase.m_vOrigin.ToYStr().c_str();
    }
}
