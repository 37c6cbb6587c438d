/*
 * Checks the line lists made for debug circles, spheres and cones. A shape is a flat list of
 * points in which two neighbours form one segment, so the expected sizes are twice the number of
 * lines. The segment count depends on radius and detail, and the circle, sphere and cone tests
 * rely on the counts fixed in the first test. Bad sizes or angles must add no points at all.
 */
#include "veskCore/veskDebugShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Vesk;

namespace {

TEST(DebugShapesTest, CircleSegmentCountsAreBounded)
{
    const float kfInf = std::numeric_limits<float>::infinity();
    const float kfNaN = std::numeric_limits<float>::quiet_NaN();
    // Counts lie between 16 and 4096, and 0 means the input was refused. Radius 10 gives 62, the
    // circumference of 62.8 cut down. Detail 2 doubles that to 124, whereas cutting 125.66 would
    // give 125. A radius of 0 is still valid and gets the minimum, but a detail of 0 is not.
    const struct
    {
        float m_fRadius, m_fDetail;
        int32_t m_iWant;
    } axCases[] = {
        {1.0f, 1.0f, 16},   {10.0f, 1.0f, 62},  {10.0f, 2.0f, 124}, {0.0f, 1.0f, 16},
        {1e9f, 1.0f, 4096}, {1.0f, 1e9f, 4096}, {kfInf, 1.0f, 0},   {kfNaN, 1.0f, 0},
        {-1.0f, 1.0f, 0},   {1.0f, -2.0f, 0},   {1.0f, kfNaN, 0},   {1.0f, 0.0f, 0},
    };
    for (const auto& krCase : axCases) {
        EXPECT_EQ(DebugCircleSegments(krCase.m_fRadius, krCase.m_fDetail), krCase.m_iWant)
            << krCase.m_fRadius << " detail " << krCase.m_fDetail;
    }
}

TEST(DebugShapesTest, CircleIsHorizontalAroundItsCentreAndClosed)
{
    std::vector<Vec3> vxPoints;
    const Vec3 vCentre(5.0f, -3.0f, 7.0f);
    DebugCircleLines(vCentre, 10.0f, 2.0f, vxPoints);
    // Has to stop the test on failure, because front and back below need a list with points in it.
    ASSERT_EQ(vxPoints.size(), static_cast<size_t>(2 * 124));
    for (const Vec3& krv : vxPoints) {
        EXPECT_FLOAT_EQ(krv.z, 7.0f);
        EXPECT_NEAR(std::hypot(krv.x - vCentre.x, krv.y - vCentre.y), 10.0f, 1e-3f);
    }
    EXPECT_NEAR(vxPoints.back().x, vxPoints.front().x, 1e-3f) << "the last segment ends where the first began";
    EXPECT_NEAR(vxPoints.back().y, vxPoints.front().y, 1e-3f);
    vxPoints.clear();
    DebugCircleLines(vCentre, std::numeric_limits<float>::quiet_NaN(), 1.0f, vxPoints);
    DebugCircleLines(vCentre, -1.0f, 1.0f, vxPoints);
    EXPECT_TRUE(vxPoints.empty());
}

TEST(DebugShapesTest, SphereIsThreeCirclesAndThreeDiameters)
{
    std::vector<Vec3> vxPoints;
    DebugSphereLines(10.0f, 1.0f, vxPoints);
    // Three circles of 62 segments and three diameters make 189 lines, or 378 points.
    ASSERT_EQ(vxPoints.size(), static_cast<size_t>(2 * (3 * 62 + 3)));
    // The x-y circle starts at (0, r, 0); every point lies on the sphere.
    EXPECT_NEAR(vxPoints[0].y, 10.0f, 1e-5f);
    // The ends of the diameters lie on the sphere as well, so one check fits the whole list.
    for (const Vec3& krv : vxPoints) {
        const float fLen = std::sqrt(krv.x * krv.x + krv.y * krv.y + krv.z * krv.z);
        EXPECT_NEAR(fLen, 10.0f, 1e-3f);
    }
    vxPoints.clear();
    DebugSphereLines(-1.0f, 1.0f, vxPoints);
    DebugSphereLines(std::numeric_limits<float>::infinity(), 1.0f, vxPoints);
    EXPECT_TRUE(vxPoints.empty());

    Mat4 xFrame;
    xFrame.SetIdentity();
    // Row 3 holds the translation, so points are multiplied as row vectors: x becomes 1 x 2 + 5 =
    // 7.
    xFrame.At(3, 0) = 5.0f;
    xFrame.At(0, 0) = 2.0f;
    const Vec3 v = DebugTransform(xFrame, Vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(v.x, 7.0f);
    EXPECT_FLOAT_EQ(v.y, 2.0f);
    EXPECT_FLOAT_EQ(v.z, 3.0f);
}

TEST(DebugShapesTest, ConeRimAndItsUnsafeAngles)
{
    std::vector<Vec3> vxPoints;
    const Vec3 vApex(1, 2, 3);
    // A quarter turn about z: local +x becomes +y.
    const float kfHalf = 0.70710678f;
    // The angle is the full opening, so the rim radius is 10 x tan(45 degrees) = 10, which gives
    // the 62 rim segments. Five more lines come on top.
    DebugConeLines(vApex, Quat(0, 0, kfHalf, kfHalf), 1.5707964f, 10.0f, vxPoints);
    ASSERT_EQ(vxPoints.size(), static_cast<size_t>(2 * (5 + 62)));
    // The first line runs from the apex along the turned axis, so its end is (1, 2 + 10, 3).
    EXPECT_NEAR(vxPoints[1].x, 1.0f, 1e-4f);
    EXPECT_NEAR(vxPoints[1].y, 12.0f, 1e-4f);
    // Past half a turn the cone opens to the other side.
    vxPoints.clear();
    DebugConeLines(Vec3(0, 0, 0), Quat(), 4.0f, 10.0f, vxPoints);
    ASSERT_FALSE(vxPoints.empty());
    EXPECT_FLOAT_EQ(vxPoints[1].x, -10.0f);
    // At half a turn, the tangent of half the angle grows without bound, so there is no rim to
    // draw.
    for (const float fAngle : {3.14159265359f, 3.1415927f, std::numeric_limits<float>::quiet_NaN()}) {
        vxPoints.clear();
        DebugConeLines(vApex, Quat(), fAngle, 10.0f, vxPoints);
        EXPECT_TRUE(vxPoints.empty()) << fAngle;
    }
    // An infinite length would put infinite points in the list, and a negative one is refused even
    // though an angle past half a turn may flip the cone.
    for (const float fLength : {-1.0f, std::numeric_limits<float>::infinity()}) {
        vxPoints.clear();
        DebugConeLines(vApex, Quat(), 1.0f, fLength, vxPoints);
        EXPECT_TRUE(vxPoints.empty()) << fLength;
    }
}

}  // namespace
