/*
 * Checks ComputeCullRect, which turns an eye point and four corner rays into a rectangle of ground
 * cells. For ordinary cameras the expected rectangle is worked out separately, by cutting the rays
 * with two heights, and must match exactly. Further tests pin down the view distance, nearly level
 * rays and the lowest height that counts. The last one spoils a good camera one field at a time
 * and expects the empty rectangle.
 */
#include "veskCore/veskCullingRect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Vesk;

namespace {

// Directions are given by their slope, with z at -1 or 1, and brought to unit length here.
Vec3 CullTestDir(float p_fX, float p_fY, float p_fZ)
{
    Vec3 v(p_fX, p_fY, p_fZ);
    v.Normalize();
    return v;
}

// The rectangle of the ground points between heights -25 and 200 on the
// four rays, one cell wider on every side, clipped to 160 x 160 cells.
YRct CullTestGroundRect(const Vec3& p_krvEye, const Vec3 (&p_kravDirs)[4])
{
    double dMinX = 1e30, dMinY = 1e30, dMaxX = -1e30, dMaxY = -1e30;
    for (const Vec3& krvDir : p_kravDirs) {
        // The second camera stands at 150, below the upper height, so its point there lies behind
        // the eye. It is off by 0.9 x 50 = 45, well inside the 157.5 reached at -25, and so does
        // not widen the rectangle.
        for (const double dHeight : {-25.0, 200.0}) {
            // The ray parameter at which the height is reached. It needs a ray with a z other than
            // 0, and for a ray that points up from above both heights it would be negative, which
            // is why that camera has a fixed result.
            const double dT = (dHeight - p_krvEye.z) / krvDir.z;
            dMinX = std::min(dMinX, p_krvEye.x + dT * krvDir.x);
            dMaxX = std::max(dMaxX, p_krvEye.x + dT * krvDir.x);
            dMinY = std::min(dMinY, p_krvEye.y + dT * krvDir.y);
            dMaxY = std::max(dMaxY, p_krvEye.y + dT * krvDir.y);
        }
    }
    // A cell is 32 units wide, and the widening is added before the fraction is cut. For the first
    // camera, x runs from 1902.5 to 2097.5, so the left edge is 59.45 - 1, cut to 58, and the
    // right edge is 65.55 + 1, cut to 66.
    const auto xCell = [](double p_dValue, int32_t p_iWiden) {
        return std::clamp(static_cast<int32_t>(std::trunc(p_dValue / 32.0 + p_iWiden)), 0, 160);
    };
    return YRct(xCell(dMinX, -1), xCell(dMinY, -1), xCell(dMaxX, 1), xCell(dMaxY, 1));
}

struct CCullCase
{
    const char* m_pkName;
    Vec3 m_vEye;
    Vec3 m_avDirs[4];
    // Set: the expected rectangle; else it is the ground rectangle.
    bool m_bFixed;
    // Left empty where m_bFixed is false, as it is not read then.
    YRct m_xExpected;
};

TEST(CullingRectTest, CamerasGiveTheirGroundRectangles)
{
    const float kfTilt = 0.3f;
    const CCullCase axCases[] = {
        {"straight down",
         Vec3(2000, 2500, 300),
         {CullTestDir(-kfTilt, -kfTilt, -1), CullTestDir(kfTilt, -kfTilt, -1), CullTestDir(-kfTilt, kfTilt, -1),
          CullTestDir(kfTilt, kfTilt, -1)},
         false,
         {}},
        {"straight down, steep wide rays",
         Vec3(2600, 2000, 150),
         {CullTestDir(-0.9f, -0.5f, -1), CullTestDir(0.9f, -0.5f, -1), CullTestDir(-0.9f, 0.5f, -1),
          CullTestDir(0.9f, 0.5f, -1)},
         false,
         {}},
        {"near the low edge clamps at 0",
         Vec3(10, 20, 300),
         {CullTestDir(-kfTilt, -kfTilt, -1), CullTestDir(kfTilt, -kfTilt, -1), CullTestDir(-kfTilt, kfTilt, -1),
          CullTestDir(kfTilt, kfTilt, -1)},
         false,
         {}},
        {"past the high edge clamps at 160",
         Vec3(5100, 5110, 300),
         {CullTestDir(-kfTilt, -kfTilt, -1), CullTestDir(kfTilt, -kfTilt, -1), CullTestDir(-kfTilt, kfTilt, -1),
          CullTestDir(kfTilt, kfTilt, -1)},
         false,
         {}},
        {"looking up",
         Vec3(2000, 2000, 250),
         {CullTestDir(-kfTilt, -kfTilt, 1), CullTestDir(kfTilt, -kfTilt, 1), CullTestDir(-kfTilt, kfTilt, 1),
          CullTestDir(kfTilt, kfTilt, 1)},
         true,
         YRct(0, 0, 0, 0)},
    };
    for (const CCullCase& krCase : axCases) {
        CCullInput xIn;
        xIn.m_vEye = krCase.m_vEye;
        // Only the eye and the rays are set. The field of view, depth and height step keep their
        // defaults.
        std::copy(std::begin(krCase.m_avDirs), std::end(krCase.m_avDirs), xIn.m_avCorners);
        CCullResult xOut;
        ComputeCullRect(xIn, xOut);
        const YRct xWant = krCase.m_bFixed ? krCase.m_xExpected : CullTestGroundRect(krCase.m_vEye, krCase.m_avDirs);
        EXPECT_EQ(xOut.m_xRect, xWant) << krCase.m_pkName << ": " << xOut.m_xRect.left << "," << xOut.m_xRect.top << ","
                                       << xOut.m_xRect.right << "," << xOut.m_xRect.bottom;
        EXPECT_GE(xOut.m_xRect.left, 0) << krCase.m_pkName;
        EXPECT_LE(xOut.m_xRect.right, 160) << krCase.m_pkName;
        EXPECT_LE(xOut.m_xRect.bottom, 160) << krCase.m_pkName;
    }
}

TEST(CullingRectTest, ViewDistanceUsesTheTableCosine)
{
    // Index round(fov * 256 / 2pi); the cosine is the entry 64 further on.
    for (const float fFov : {0.785398f, 0.5f, 1.2f, 0.01f}) {
        const long long iIndex = std::llrint(fFov * 40.74366543152252);
        // A sine 64 entries on, a quarter of the 256, is the cosine, and the mask wraps the index
        // round the table. For 0.5 the index is round(20.37) = 20, so the result is the cosine of
        // 0.4909, about 0.8819 instead of 0.8776.
        const float fWant = static_cast<float>(std::sin(((iIndex + 64) & 255) * 2.0 * 3.14159265358979323846 / 256.0));
        EXPECT_EQ(CullTableCos(fFov), fWant) << fFov;
        EXPECT_NE(CullTableCos(fFov), std::cos(fFov)) << "a table step, not the exact cosine, for " << fFov;
    }
    CCullInput xIn;
    xIn.m_vEye = Vec3(100, 100, 40);
    xIn.m_fViewDepth = 300.0f;
    for (Vec3& rvDir : xIn.m_avCorners) {
        rvDir = CullTestDir(0.1f, 0.1f, -1);
    }
    CCullResult xOut;
    ComputeCullRect(xIn, xOut);
    // The distance is the depth over the cosine plus three times the eye height, here 3 x 40 =
    // 120.
    EXPECT_FLOAT_EQ(xOut.m_fViewDistance, 300.0f / CullTableCos(xIn.m_fFov) + 120.0f);
}

TEST(CullingRectTest, NearlyLevelRayReachesTheFullViewDistance)
{
    CCullInput xIn;
    xIn.m_vEye = Vec3(100, 2000, 100);
    // The three steep rays stay within about 25 units of the eye, so the fourth alone decides the
    // largest x.
    xIn.m_avCorners[0] = CullTestDir(-0.2f, -0.2f, -1);
    xIn.m_avCorners[1] = CullTestDir(-0.2f, 0.2f, -1);
    xIn.m_avCorners[2] = CullTestDir(0.2f, -0.2f, -1);
    // |z| below 2 x step / distance: the point at the full distance counts.
    xIn.m_avCorners[3] = Vec3(1, 0, 0.001f);
    CCullResult xOut;
    ComputeCullRect(xIn, xOut);
    const float fDist = 500.0f / CullTableCos(xIn.m_fFov) + 300.0f;
    EXPECT_FLOAT_EQ(xOut.m_fViewDistance, fDist);
    // The points come back in the order of the rays, so index 3 belongs to the nearly level one.
    EXPECT_NEAR(xOut.m_avCornerPoints[3].x, 100.0f + fDist, 1e-2f);
    EXPECT_FLOAT_EQ(xOut.m_fMaxX, xOut.m_avCornerPoints[3].x);
    EXPECT_EQ(xOut.m_xRect.right, static_cast<int32_t>(xOut.m_fMaxX / 32.0f + 1.0f));
}

TEST(CullingRectTest, SamplesBelowTheFloorNeverWiden)
{
    // A flat ray: each step down moves the sample 100 units further out.
    CCullInput xIn;
    xIn.m_vEye = Vec3(2000, 2000, 20);
    // The other rays point straight down and stay at x = 2000, which leaves the largest x to the
    // flat one.
    for (Vec3& rvDir : xIn.m_avCorners) {
        rvDir = CullTestDir(0, 0, -1);
    }
    xIn.m_avCorners[0] = CullTestDir(4, 0, -1);
    CCullResult xOut;
    ComputeCullRect(xIn, xOut);
    // The farthest sample that counts is at height -25: t = 45 along z.
    EXPECT_NEAR(xOut.m_fMaxX, 2000.0f + 4 * 45.0f, 0.05f);
    // 2180 / 32 + 1 is 69.125, so the right edge is 69.
    EXPECT_EQ(xOut.m_xRect.right, static_cast<int32_t>((2000.0f + 4 * 45.0f) / 32.0f + 1.0f));
}

TEST(CullingRectTest, UnusableCamerasGiveTheEmptyRectangle)
{
    struct CBad
    {
        const char* m_pkName;
        void (*m_pfSpoil)(CCullInput&);
    };
    // A quarter turn is table index 64. A field of view of 1.7 lands on 69, where the cosine is
    // below 0 and the view distance would turn negative. The huge eye is itself finite, but three
    // times its height no longer fits a float.
    const CBad axBad[] = {
        {"fov past a quarter turn (cosine below 0)", [](CCullInput& r) { r.m_fFov = 1.7f; }},
        {"fov half a turn", [](CCullInput& r) { r.m_fFov = 3.1415927f; }},
        {"fov not finite", [](CCullInput& r) { r.m_fFov = std::numeric_limits<float>::infinity(); }},
        {"eye not finite", [](CCullInput& r) { r.m_vEye.x = std::numeric_limits<float>::quiet_NaN(); }},
        {"corner not finite", [](CCullInput& r) { r.m_avCorners[2].z = -std::numeric_limits<float>::infinity(); }},
        {"depth not finite", [](CCullInput& r) { r.m_fViewDepth = std::numeric_limits<float>::infinity(); }},
        {"height step 0", [](CCullInput& r) { r.m_fHeightStep = 0.0f; }},
        {"huge eye", [](CCullInput& r) { r.m_vEye.z = 3.0e38f; }},
    };
    for (const CBad& krBad : axBad) {
        CCullInput xIn;
        xIn.m_vEye = Vec3(2000, 2000, 300);
        for (Vec3& rvDir : xIn.m_avCorners) {
            rvDir = CullTestDir(0.1f, 0.1f, -1);
        }
        // Exactly one field is changed in an otherwise good camera, so an empty result can be put
        // down to that field.
        krBad.m_pfSpoil(xIn);
        CCullResult xOut;
        // Filled with other values first, to prove that the empty rectangle is written and not
        // just left over.
        xOut.m_xRect = YRct(1, 2, 3, 4);
        ComputeCullRect(xIn, xOut);
        EXPECT_EQ(xOut.m_xRect, YRct(0, 0, 0, 0)) << krBad.m_pkName;
    }
}

}  // namespace
