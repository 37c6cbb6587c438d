#include "veskCore/veskBox.h"
#include "veskCore/veskGeometry.h"
#include "veskCore/veskGeometryIntersect.h"
#include "veskCore/veskPlane.h"
#include "veskCore/veskSelection.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>

using namespace Vesk;

namespace {

constexpr float kfTol = 1e-4f;

void ExpectNear(const Vec3& p_krvExpected, const Vec3& p_krvActual, float p_fTol = kfTol)
{
    EXPECT_NEAR(p_krvExpected.x, p_krvActual.x, p_fTol);
    EXPECT_NEAR(p_krvExpected.y, p_krvActual.y, p_fTol);
    EXPECT_NEAR(p_krvExpected.z, p_krvActual.z, p_fTol);
}

// A unit cube at (1, 2, 3).
COBox UnitOBox()
{
    COBox xBox;
    xBox.Set(Vec3(1, 2, 3), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1));
    return xBox;
}

}  // namespace

TEST(FixUpVectorTest, MakesUpPerpendicularToTheViewDirection)
{
    struct Case
    {
        Vec3 m_vUp;
        Vec3 m_vExpected;
    };
    const Case axCases[] = {
        {Vec3(0, 0, 1), Vec3(0, 0, 1)},  {Vec3(1, 1, 1), Vec3(0, 0.707107f, 0.707107f)},
        {Vec3(0, 0, 5), Vec3(0, 0, 1)},  {Vec3(3, 0, 0), Vec3(0, 0, 0)},
        {Vec3(-2, 0, 0), Vec3(0, 0, 0)},
    };
    for (const Case& xCase : axCases) {
        ExpectNear(xCase.m_vExpected, FixUpVector(Vec3(0, 0, 0), Vec3(1, 0, 0), xCase.m_vUp), 1e-6f);
    }
}

TEST(AABoxTest, InvalidBoxBecomesTheFirstPointAdded)
{
    CAABox xBox;
    xBox.SetInvalid();
    uint32_t iBits = 0;
    std::memcpy(&iBits, &xBox.m_vOrigin.y, 4);
    EXPECT_EQ(0x4f3ac878u, iBits);
    std::memcpy(&iBits, &xBox.m_vSize.z, 4);
    EXPECT_EQ(0xcfbac878u, iBits);

    xBox.AddPoint(Vec3(-7.25f, 3.5f, 1000.0f));
    EXPECT_EQ(-7.25f, xBox.m_vOrigin.x);
    EXPECT_EQ(3.5f, xBox.m_vOrigin.y);
    EXPECT_EQ(1000.0f, xBox.m_vOrigin.z);
    EXPECT_EQ(0.0f, xBox.m_vSize.x);
    EXPECT_EQ(0.0f, xBox.m_vSize.y);
    EXPECT_EQ(0.0f, xBox.m_vSize.z);

    xBox.AddPoint(Vec3(-8, 5, 990));
    ExpectNear(Vec3(-8, 3.5f, 990), xBox.m_vOrigin);
    ExpectNear(Vec3(0.75f, 1.5f, 10), xBox.m_vSize);
}

TEST(AABoxTest, GrowsCornersAndInflation)
{
    CAABox xBox;
    xBox.SetFromCorners(Vec3(4, -1, 2), Vec3(1, 3, 2));
    ExpectNear(Vec3(1, -1, 2), xBox.m_vOrigin);
    ExpectNear(Vec3(3, 4, 0), xBox.m_vSize);
    ExpectNear(Vec3(4, 3, 2), xBox.GetCorner(3));
    ExpectNear(Vec3(1, -1, 2), xBox.GetCorner(4));
    ExpectNear(Vec3(2.5f, 1, 2), xBox.GetCenter());

    xBox.AddBox(CAABox(Vec3(0, 0, 0), Vec3(1, 1, 5)));
    ExpectNear(Vec3(0, -1, 0), xBox.m_vOrigin);
    ExpectNear(Vec3(4, 4, 5), xBox.m_vSize);

    xBox.InflateUniform(1.0f);
    ExpectNear(Vec3(-1, -2, -1), xBox.m_vOrigin);
    ExpectNear(Vec3(6, 6, 7), xBox.m_vSize);
}

TEST(AABoxTest, ContainsIncludesTheFaces)
{
    const CAABox xBox(Vec3(0, 0, 0), Vec3(2, 2, 2));
    struct Case
    {
        Vec3 m_vPoint;
        bool m_b3D;
        bool m_b2D;
    };
    const Case axCases[] = {
        {Vec3(1, 1, 1), true, true},  {Vec3(0, 0, 0), true, true},        {Vec3(2, 2, 2), true, true},
        {Vec3(2, 1, 0), true, true},  {Vec3(2.001f, 1, 1), false, false}, {Vec3(1, -0.001f, 1), false, false},
        {Vec3(1, 1, 5), false, true}, {Vec3(1, 1, -5), false, true},
    };
    for (const Case& xCase : axCases) {
        EXPECT_EQ(xCase.m_b3D, xBox.Contains(xCase.m_vPoint)) << xCase.m_vPoint.ToYStr().c_str();
        EXPECT_EQ(xCase.m_b2D, xBox.Contains2D(xCase.m_vPoint)) << xCase.m_vPoint.ToYStr().c_str();
    }
}

TEST(AABoxTest, RandomPointsAreBuiltFromTwoDrawsPerAxisAndStayInside)
{
    const CAABox xBox(Vec3(10, -4, 0), Vec3(2, 8, 0.5f));
    YRandom xRandom;
    xRandom.Seed(77);
    YRandom xCheck;
    xCheck.Seed(77);
    for (int32_t i = 0; i < 200; ++i) {
        const Vec3 vPoint = xBox.GetRandomPoint(xRandom);
        float afUnit[3];
        for (float& fUnit : afUnit) {
            const uint32_t iR1 = xCheck.Rand() & 0x7FFF;
            const uint32_t iR2 = xCheck.Rand() & 0x7FFF;
            fUnit = std::bit_cast<float>(0x3FFFFFFFu ^ (iR2 << 8) ^ iR1) - 1.0f;
            ASSERT_GE(fUnit, 0.0f);
            ASSERT_LT(fUnit, 1.0f);
        }
        EXPECT_FLOAT_EQ(10.0f + afUnit[0] * 2.0f, vPoint.x);
        EXPECT_FLOAT_EQ(-4.0f + afUnit[1] * 8.0f, vPoint.y);
        EXPECT_FLOAT_EQ(afUnit[2] * 0.5f, vPoint.z);
        EXPECT_TRUE(xBox.Contains(vPoint));
    }
}

TEST(AABoxTest, FromOBoxHoldsTheRotatedCorners)
{
    COBox xBox;
    // A 2 x 2 x 1 box turned 45 degrees about z.
    const float fS = std::sqrt(2.0f);
    xBox.Set(Vec3(0, 0, 0), Vec3(fS, fS, 0), Vec3(-fS, fS, 0), Vec3(0, 0, 1));
    CAABox xAABox;
    xAABox.FromOBox(xBox);
    ExpectNear(Vec3(-fS, 0, 0), xAABox.m_vOrigin);
    ExpectNear(Vec3(2 * fS, 2 * fS, 1), xAABox.m_vSize);
}

TEST(OBoxTest, SetReportsSkewedAxesButKeepsThem)
{
    COBox xBox;
    EXPECT_TRUE(xBox.Set(Vec3(1, 1, 1), Vec3(2, 0, 0), Vec3(0, 3, 0), Vec3(0, 0, 4)));
    EXPECT_FALSE(xBox.Set(Vec3(5, 6, 7), Vec3(1, 0, 0), Vec3(0.01f, 1, 0), Vec3(0, 0, 1)));
    ExpectNear(Vec3(5, 6, 7), xBox.m_vOrigin);
    ExpectNear(Vec3(0.01f, 1, 0), xBox.m_avEdge[1]);
}

TEST(OBoxTest, ContainsIncludesTheFacesAndAZeroEdgeContainsNothing)
{
    const COBox xBox = UnitOBox();
    EXPECT_TRUE(xBox.Contains(Vec3(1.5f, 2.5f, 3.5f)));
    EXPECT_TRUE(xBox.Contains(Vec3(1, 2, 3)));
    EXPECT_TRUE(xBox.Contains(Vec3(2, 3, 4)));
    EXPECT_FALSE(xBox.Contains(Vec3(2.01f, 2.5f, 3.5f)));
    EXPECT_FALSE(xBox.Contains(Vec3(1.5f, 2.5f, 2.99f)));

    COBox xFlat = xBox;
    xFlat.m_avEdge[2] = Vec3();
    EXPECT_FALSE(xFlat.Contains(Vec3(1.5f, 2.5f, 3)));
}

TEST(OBoxTest, AddPointGrowsAlongTheEdgesBothWays)
{
    struct Case
    {
        Vec3 m_vPoint;
        Vec3 m_vOrigin;
        Vec3 m_vSize;
    };
    const Case axCases[] = {
        {Vec3(1.5f, 2.5f, 3.5f), Vec3(1, 2, 3), Vec3(1, 1, 1)},
        {Vec3(4, 2.5f, 3.5f), Vec3(1, 2, 3), Vec3(3, 1, 1)},
        {Vec3(-1, 2.5f, 3.5f), Vec3(-1, 2, 3), Vec3(3, 1, 1)},
        {Vec3(-1, 5, 0), Vec3(-1, 2, 0), Vec3(3, 3, 4)},
    };
    for (const Case& xCase : axCases) {
        COBox xBox = UnitOBox();
        xBox.AddPoint(xCase.m_vPoint);
        ExpectNear(xCase.m_vOrigin, xBox.m_vOrigin);
        ExpectNear(xCase.m_vSize, Vec3(xBox.m_avEdge[0].x, xBox.m_avEdge[1].y, xBox.m_avEdge[2].z));
        EXPECT_TRUE(xBox.Contains(xCase.m_vPoint));
    }

    COBox xBox = UnitOBox();
    xBox.m_avEdge[1] = Vec3();
    xBox.AddPoint(Vec3(1.5f, 9, 3.5f));
    ExpectNear(Vec3(1, 2, 3), xBox.m_vOrigin);
    ExpectNear(Vec3(), xBox.m_avEdge[1]);

    COBox xUnion = UnitOBox();
    COBox xOther;
    xOther.Set(Vec3(3, 2, 3), Vec3(1, 0, 0), Vec3(0, 2, 0), Vec3(0, 0, 1));
    xUnion.AddOBox(xOther);
    ExpectNear(Vec3(1, 2, 3), xUnion.m_vOrigin);
    ExpectNear(Vec3(3, 2, 1), Vec3(xUnion.m_avEdge[0].x, xUnion.m_avEdge[1].y, xUnion.m_avEdge[2].z));
}

TEST(OBoxTest, RotateAndTransformMoveOriginAndEdges)
{
    COBox xBox = UnitOBox();
    // The quaternion of 90 degrees about z, applied as the transposed
    // matrix (as the base library's VecRotateU does): x goes to -y.
    const float fH = std::sqrt(0.5f);
    xBox.Rotate(Quat(0, 0, fH, fH));
    ExpectNear(Vec3(2, -1, 3), xBox.m_vOrigin);
    ExpectNear(Vec3(0, -1, 0), xBox.m_avEdge[0]);
    ExpectNear(Vec3(1, 0, 0), xBox.m_avEdge[1]);
    ExpectNear(Vec3(0, 0, 1), xBox.m_avEdge[2]);
    Vec3 vCheck(1, 2, 3);
    Quat(0, 0, fH, fH).VecRotateU(vCheck);
    ExpectNear(vCheck, xBox.m_vOrigin);

    COBox xMoved = UnitOBox();
    Mat4 xMatrix;
    xMatrix.SetIdentity();
    xMatrix.At(0, 0) = 2.0f;
    xMatrix.At(3, 0) = 10.0f;
    xMatrix.At(3, 2) = -1.0f;
    xMoved.Transform(xMatrix);
    ExpectNear(Vec3(12, 2, 2), xMoved.m_vOrigin);
    ExpectNear(Vec3(2, 0, 0), xMoved.m_avEdge[0]);
    ExpectNear(Vec3(0, 0, 1), xMoved.m_avEdge[2]);
}

TEST(OBoxTest, PositiveAndNegativeVerticesAreTheFarAndNearCorners)
{
    const COBox xBox = UnitOBox();
    ExpectNear(Vec3(2, 2, 4), xBox.GetPositiveVertex(Vec3(1, -1, 0.5f)));
    ExpectNear(Vec3(1, 3, 3), xBox.GetNegativeVertex(Vec3(1, -1, 0.5f)));
    ExpectNear(Vec3(2, 3, 4), xBox.GetCorner(7));
    ExpectNear(Vec3(1.5f, 2.5f, 3.5f), xBox.GetCenter());
}

TEST(PlaneTest, FromPointsSnapsNearZeroDistanceAndClassifies)
{
    CPlane xPlane;
    xPlane.SetFromPoints(Vec3(0, 0, 2), Vec3(1, 0, 2), Vec3(0, 1, 2));
    ExpectNear(Vec3(0, 0, 1), xPlane.m_vNormal);
    EXPECT_FLOAT_EQ(2.0f, xPlane.m_fD);
    EXPECT_EQ(CPlane::kiFront, xPlane.Classify(Vec3(5, 5, 3)));
    EXPECT_EQ(CPlane::kiBehind, xPlane.Classify(Vec3(5, 5, 1)));
    EXPECT_EQ(CPlane::kiOn, xPlane.Classify(Vec3(5, 5, 2)));

    xPlane.SetFromPoints(Vec3(0, 0, 0.00005f), Vec3(1, 0, 0.00005f), Vec3(0, 1, 0.00005f));
    EXPECT_EQ(0.0f, xPlane.m_fD);
    EXPECT_EQ(CPlane::kiOn, xPlane.Classify(Vec3(3, 3, 0)));

    xPlane.SetFromPoints(Vec3(0, 0, 0), Vec3(1, 1, 1), Vec3(2, 2, 2));
    ExpectNear(Vec3(), xPlane.m_vNormal);

    CPlane xScaled(Vec3(0, 3, 4), 10.0f);
    xScaled.Normalize();
    ExpectNear(Vec3(0, 0.6f, 0.8f), xScaled.m_vNormal);
    EXPECT_FLOAT_EQ(2.0f, xScaled.m_fD);
}

TEST(PlaneTest, ThreePlanesMeetInOnePointUnlessTwoAreParallel)
{
    // x - 1 = 0, y + 2 = 0, z - 3 = 0 in the "+ d" form.
    const CPlane xA(Vec3(1, 0, 0), -1);
    const CPlane xB(Vec3(0, 1, 0), 2);
    const CPlane xC(Vec3(0, 0, 1), -3);
    Vec3 vPoint(9, 9, 9);
    ASSERT_TRUE(IntersectPlanes(vPoint, xA, xB, xC));
    ExpectNear(Vec3(1, -2, 3), vPoint);

    vPoint = Vec3(9, 9, 9);
    EXPECT_FALSE(IntersectPlanes(vPoint, xA, CPlane(Vec3(2, 0, 0), 5), xC));
    ExpectNear(Vec3(9, 9, 9), vPoint);
}

TEST(IntersectTest, RayTriangleCountsBothFacesAndHitsBehindTheOrigin)
{
    const CTriangle xTri(Vec3(0, 0, 0), Vec3(4, 0, 0), Vec3(0, 4, 0));
    struct Case
    {
        CRay m_xRay;
        bool m_bHit;
        Vec3 m_vPoint;
    };
    const Case axCases[] = {
        {CRay(Vec3(1, 1, 5), Vec3(0, 0, -1)), true, Vec3(1, 1, 0)},
        {CRay(Vec3(1, 1, -5), Vec3(0, 0, 1)), true, Vec3(1, 1, 0)},
        // Pointing away: the triangle lies behind the origin and still counts.
        {CRay(Vec3(1, 2, 5), Vec3(0, 0, 2)), true, Vec3(1, 2, 0)},
        {CRay(Vec3(3, 3, 5), Vec3(0, 0, -1)), false, Vec3()},
        {CRay(Vec3(-0.1f, 1, 5), Vec3(0, 0, -1)), false, Vec3()},
        {CRay(Vec3(1, 1, 5), Vec3(1, 0, 0)), false, Vec3()},
    };
    for (const Case& xCase : axCases) {
        Vec3 vPoint(7, 7, 7);
        EXPECT_EQ(xCase.m_bHit, IntersectRayTriangle(xCase.m_xRay, xTri, vPoint));
        ExpectNear(xCase.m_bHit ? xCase.m_vPoint : Vec3(7, 7, 7), vPoint);
    }
}

TEST(IntersectTest, LineTriangleAcceptsEdgesAndPointsBehind)
{
    const CTriangle xTri(Vec3(0, 0, 1), Vec3(4, 0, 1), Vec3(0, 4, 1));
    Vec3 vPoint;
    EXPECT_TRUE(IntersectLineTriangle(CRay(Vec3(1, 1, 5), Vec3(0, 0, 1)), xTri, vPoint));
    ExpectNear(Vec3(1, 1, 1), vPoint);
    EXPECT_TRUE(IntersectLineTriangle(CRay(Vec3(2, 2, 0), Vec3(0, 0, 1)), xTri, vPoint));
    ExpectNear(Vec3(2, 2, 1), vPoint);
    EXPECT_FALSE(IntersectLineTriangle(CRay(Vec3(2.1f, 2.1f, 0), Vec3(0, 0, 1)), xTri, vPoint));
    EXPECT_FALSE(IntersectLineTriangle(CRay(Vec3(1, 1, 0), Vec3(1, 0, 0)), xTri, vPoint));
}

TEST(IntersectTest, RayPlaneRejectsParallelAndBehindWhileLinePlaneTakesBehind)
{
    const CPlane xPlane(Vec3(0, 0, 1), 2);
    struct Case
    {
        CRay m_xRay;
        bool m_bRay;
        bool m_bLine;
        Vec3 m_vPoint;
    };
    const Case axCases[] = {
        {CRay(Vec3(1, 1, 5), Vec3(0, 0, -1)), true, true, Vec3(1, 1, 2)},
        {CRay(Vec3(1, 1, 5), Vec3(0, 0, 3)), false, true, Vec3(1, 1, 2)},
        {CRay(Vec3(1, 1, 5), Vec3(1, 0, 0.00005f)), false, false, Vec3()},
        {CRay(Vec3(1, 1, 2), Vec3(0, 1, -1)), true, true, Vec3(1, 1, 2)},
    };
    for (const Case& xCase : axCases) {
        Vec3 vPoint;
        EXPECT_EQ(xCase.m_bRay, IntersectRayPlane(xCase.m_xRay, xPlane, vPoint));
        Vec3 vLine;
        EXPECT_EQ(xCase.m_bLine, IntersectLinePlane(xCase.m_xRay, xPlane, vLine));
        if (xCase.m_bLine) {
            ExpectNear(xCase.m_vPoint, vLine);
        }
    }
}

TEST(IntersectTest, RayOBoxReportsTwoFaceHitsOrOneAsFalse)
{
    const COBox xBox = UnitOBox();
    Vec3 vFirst;
    Vec3 vSecond;
    ASSERT_TRUE(IntersectRayOBox(CRay(Vec3(1.3f, 2.6f, 10), Vec3(0, 0, -1)), xBox, vFirst, vSecond));
    // The bottom face comes first in the test order.
    ExpectNear(Vec3(1.3f, 2.6f, 3), vFirst);
    ExpectNear(Vec3(1.3f, 2.6f, 4), vSecond);

    // Through the diagonal that the bottom face's two triangles share: the
    // same point twice.
    ASSERT_TRUE(IntersectRayOBox(CRay(Vec3(1.5f, 2.5f, 10), Vec3(0, 0, -1)), xBox, vFirst, vSecond));
    ExpectNear(Vec3(1.5f, 2.5f, 3), vFirst);
    ExpectNear(Vec3(1.5f, 2.5f, 3), vSecond);

    vFirst = Vec3(9, 9, 9);
    EXPECT_FALSE(IntersectRayOBox(CRay(Vec3(5, 2.5f, 10), Vec3(0, 0, -1)), xBox, vFirst, vSecond));
    ExpectNear(Vec3(9, 9, 9), vFirst);
}

TEST(IntersectTest, RayOBoxSlabMissesBoxesBesideAParallelRay)
{
    const COBox xBox = UnitOBox();
    struct Case
    {
        CRay m_xRay;
        bool m_bHit;
    };
    const Case axCases[] = {
        {CRay(Vec3(1.5f, 2.5f, 10), Vec3(0, 0, -1)), true},
        {CRay(Vec3(1.5f, 2.5f, 3.5f), Vec3(0, 0, -1)), true},
        {CRay(Vec3(1.5f, 2.5f, 0), Vec3(0, 0, -1)), false},
        {CRay(Vec3(-5, -5, 3.5f), Vec3(6.5f, 7.5f, 0)), true},
        {CRay(Vec3(-5, -5, 3.5f), Vec3(7.5f, 6.5f, 0.5f)), false},
        // Straight down beside the box: parallel to two slabs, outside one.
        {CRay(Vec3(7, 2.5f, 10), Vec3(0, 0, -1)), false},
        {CRay(Vec3(1.5f, 9, 10), Vec3(0, 0, -1)), false},
    };
    for (const Case& xCase : axCases) {
        EXPECT_EQ(xCase.m_bHit, IntersectRayOBoxSlab(xCase.m_xRay, xBox))
            << xCase.m_xRay.m_vOrigin.ToYStr().c_str() << xCase.m_xRay.m_vDir.ToYStr().c_str();
    }
}

TEST(IntersectTest, RayAABoxFromInsideAndThroughEachFace)
{
    const CAABox xBox(Vec3(0, 0, 0), Vec3(2, 2, 2));
    struct Case
    {
        CRay m_xRay;
        bool m_bHit;
    };
    const Case axCases[] = {
        {CRay(Vec3(1, 1, 1), Vec3(1, 0, 0)), true},     {CRay(Vec3(-3, 1, 1), Vec3(1, 0, 0)), true},
        {CRay(Vec3(5, 1, 1), Vec3(-1, 0.1f, 0)), true}, {CRay(Vec3(1, -3, 1), Vec3(0, 1, 0)), true},
        {CRay(Vec3(1, 6, 1), Vec3(0, -1, 0)), true},    {CRay(Vec3(1, 1, -3), Vec3(0, 0, 1)), true},
        {CRay(Vec3(1, 1, 9), Vec3(0, 0, -1)), true},    {CRay(Vec3(-3, 1, 1), Vec3(-1, 0, 0)), false},
        {CRay(Vec3(-3, 5, 1), Vec3(1, 0, 0)), false},   {CRay(Vec3(1, 1, 9), Vec3(0, 1, -0.1f)), false},
    };
    for (const Case& xCase : axCases) {
        EXPECT_EQ(xCase.m_bHit, IntersectRayAABox(xCase.m_xRay, xBox))
            << xCase.m_xRay.m_vOrigin.ToYStr().c_str() << xCase.m_xRay.m_vDir.ToYStr().c_str();
    }
}

TEST(IntersectTest, SegmentSphereNeedsTheEntryWithinTheSegment)
{
    const CSphere xSphere(Vec3(10, 0, 0), 2.0f);
    struct Case
    {
        CSegment m_xSegment;
        bool m_bHit;
        float m_fT;
    };
    const Case axCases[] = {
        {CSegment(Vec3(0, 0, 0), Vec3(20, 0, 0)), true, 0.4f},
        // Ends before the sphere although the line would hit it.
        {CSegment(Vec3(0, 0, 0), Vec3(7, 0, 0)), false, 0},
        {CSegment(Vec3(10, 0, 0), Vec3(20, 0, 0)), false, 0},
        {CSegment(Vec3(0, 3, 0), Vec3(20, 0, 0)), false, 0},
        {CSegment(Vec3(0, 0, 0), Vec3(0, 0, 0)), false, 0},
    };
    for (const Case& xCase : axCases) {
        float fT = -5.0f;
        EXPECT_EQ(xCase.m_bHit, IntersectRaySphere(xCase.m_xSegment, xSphere, &fT));
        EXPECT_FLOAT_EQ(xCase.m_bHit ? xCase.m_fT : -5.0f, fT);
    }
    EXPECT_TRUE(IntersectRaySphere(CSegment(Vec3(0, 0, 0), Vec3(20, 0, 0)), xSphere));
}

TEST(IntersectTest, OrientedRectanglesOverlapUnlessAnAxisSeparatesThem)
{
    const float fH = std::sqrt(0.5f);
    auto Make = [](float p_fX, float p_fY, Vec2 p_vU, float p_fHalfU, float p_fHalfV) {
        COBox2D xBox;
        xBox.m_vCentre = Vec2(p_fX, p_fY);
        xBox.m_vAxisU = p_vU;
        xBox.m_vAxisV = Vec2(-p_vU.y, p_vU.x);
        xBox.m_fHalfU = p_fHalfU;
        xBox.m_fHalfV = p_fHalfV;
        return xBox;
    };
    const COBox2D xA = Make(0, 0, Vec2(1, 0), 2, 1);
    struct Case
    {
        COBox2D m_xB;
        bool m_bOverlap;
    };
    const Case axCases[] = {
        {Make(3.5f, 0, Vec2(1, 0), 2, 1), true},
        {Make(4.5f, 0, Vec2(1, 0), 2, 1), false},
        {Make(0, 2.5f, Vec2(1, 0), 2, 1), false},
        // Turned 45 degrees: near the corner only B's own axes separate.
        {Make(3.3f, 2.3f, Vec2(fH, fH), 1, 1), false},
        {Make(2.5f, 1.5f, Vec2(fH, fH), 1, 1), true},
    };
    for (const Case& xCase : axCases) {
        EXPECT_EQ(xCase.m_bOverlap, IntersectOBox2D(xA, xCase.m_xB)) << xCase.m_xB.m_vCentre.x;
        EXPECT_EQ(xCase.m_bOverlap, IntersectOBox2D(xCase.m_xB, xA)) << xCase.m_xB.m_vCentre.x;
    }
}

TEST(IntersectTest, PointDistancesFromRayAndSegment)
{
    const CSegment xSegment(Vec3(0, 0, 0), Vec3(10, 0, 0));
    struct Case
    {
        Vec3 m_vPoint;
        float m_fRayDistSq;
        float m_fRayT;
        float m_fSegDistSq;
        float m_fSegT;
    };
    const Case axCases[] = {
        {Vec3(5, 3, 0), 9, 0.5f, 9, 0.5f},
        {Vec3(-4, 3, 0), 9, -0.4f, 25, 0},
        {Vec3(14, 0, 3), 9, 1.4f, 25, 1},
    };
    for (const Case& xCase : axCases) {
        float fT = 0.0f;
        EXPECT_FLOAT_EQ(xCase.m_fRayDistSq, xSegment.ClosestPointParam(xCase.m_vPoint, fT));
        EXPECT_FLOAT_EQ(xCase.m_fRayT, fT);
        EXPECT_FLOAT_EQ(xCase.m_fSegDistSq, xSegment.DistanceSq(xCase.m_vPoint, fT));
        EXPECT_FLOAT_EQ(xCase.m_fSegT, fT);
    }
    float fT = 5.0f;
    EXPECT_FLOAT_EQ(25.0f, CRay(Vec3(1, 1, 1), Vec3(0.01f, 0, 0)).ClosestPointParam(Vec3(1, 4, 5), fT));
    EXPECT_EQ(0.0f, fT);
}

TEST(FormPreviewTest, NineteenSubjectsFormFiveColumnsAndFourRows)
{
    CFormPreview xPreview;
    EXPECT_EQ(19, xPreview.GetSubjectCount());
    EXPECT_EQ(19, xPreview.NumPositions());
    xPreview.SetOrigin(Vec3(100, 50, 3));
    xPreview.SetTarget(Vec3(100, 60, 3));
    // Direction +y, spacing 5, columns across along +y x z = +x.
    ExpectNear(Vec3(0, 1, 0), xPreview.GetDirection());
    EXPECT_FLOAT_EQ(5.0f, xPreview.GetSpacing());
    ExpectNear(Vec3(100, 70, 3), xPreview.GetTarget());
    ASSERT_EQ(19, xPreview.NumPositions());
    for (int32_t i = 0; i < 19; ++i) {
        const int32_t iRow = i / 5;
        const int32_t iColumn = i % 5;
        const Vec3 vExpected(100.0f + 5.0f * static_cast<float>(iColumn) - 10.0f,
                             50.0f + 5.0f * static_cast<float>(iRow) - 7.5f, 3.0f);
        ExpectNear(vExpected, xPreview.GetSubjectPos(i));
    }
    // The last row holds four.
    ExpectNear(Vec3(105, 57.5f, 3), xPreview.GetSubjectPos(18));
    ExpectNear(Vec3(), xPreview.GetSubjectPos(19));
    ExpectNear(Vec3(), xPreview.GetSubjectPos(-1));
}

TEST(FormPreviewTest, CountTakesEffectAtTheNextLayoutAndIsBounded)
{
    CFormPreview xPreview;
    xPreview.SetSubjectCount(4);
    EXPECT_EQ(19, xPreview.NumPositions());
    xPreview.SetOrigin(Vec3(0, 0, 0));
    ASSERT_EQ(4, xPreview.NumPositions());
    EXPECT_TRUE(xPreview.SetSubjectPos(3, Vec3(1, 2, 3)));
    ExpectNear(Vec3(1, 2, 3), xPreview.GetSubjectPos(3));
    EXPECT_FALSE(xPreview.SetSubjectPos(4, Vec3(1, 2, 3)));

    for (int32_t iCount : {0, -3}) {
        xPreview.SetSubjectCount(iCount);
        xPreview.SetTarget(Vec3(5, 5, 0));
        EXPECT_EQ(0, xPreview.GetSubjectCount());
        EXPECT_EQ(0, xPreview.NumPositions());
    }
    xPreview.SetSubjectCount(2000000000);
    xPreview.SetTarget(Vec3(5, 5, 0));
    EXPECT_EQ(CFormPreview::kiMaxSubjects, xPreview.NumPositions());

    // Target on the origin: no direction, every subject at the origin.
    CFormPreview xStill;
    xStill.SetOrigin(Vec3(1, 1, 1));
    xStill.SetTarget(Vec3(1, 1, 1));
    for (int32_t i = 0; i < xStill.NumPositions(); ++i) {
        ExpectNear(Vec3(1, 1, 1), xStill.GetSubjectPos(i));
    }
}

TEST(DragBoxTest, CornersOrderTheDragWhicheverWayItWent)
{
    CDragBox xBox;
    xBox.DragBegin(YPnt(80, 10));
    EXPECT_TRUE(xBox.IsActive());
    xBox.DragUpdate(YPnt(50, 40));
    xBox.DragEnd(YPnt(20, 30));
    EXPECT_FALSE(xBox.IsActive());
    EXPECT_EQ(80, xBox.GetStart().x);
    EXPECT_EQ(20, xBox.GetEnd().x);
    ExpectNear(Vec3(20, 10, 0.5f), xBox.GetCorner(0));
    ExpectNear(Vec3(80, 10, 0.5f), xBox.GetCorner(1));
    ExpectNear(Vec3(20, 30, 0.5f), xBox.GetCorner(2));
    ExpectNear(Vec3(80, 30, 0.5f), xBox.GetCorner(3));
}
