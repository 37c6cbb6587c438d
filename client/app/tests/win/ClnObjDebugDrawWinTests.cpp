// The frame of the overlays' oriented circles: its plane lies across the
// normal, whatever the normal's direction or length.
#include "clnApp/win/clnObjDebugDrawWin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Reads the circle's matrix row by row and checks it as a coordinate frame: rows 0 and 1 span the
// circle's plane, row 2 is the normal and row 3 the centre. The checks use dot products, so they
// fix the plane and the side it faces but leave open how far the two plane axes are turned about
// the normal.
Vec3 Row(const Mat4& p_krxFrame, int32_t p_iRow)
{
    return Vec3(p_krxFrame.At(p_iRow, 0), p_krxFrame.At(p_iRow, 1), p_krxFrame.At(p_iRow, 2));
}

float Dot(const Vec3& p_krvA, const Vec3& p_krvB)
{
    return p_krvA.x * p_krvB.x + p_krvA.y * p_krvB.y + p_krvA.z * p_krvB.z;
}

}  // namespace

TEST(ObjDebugDrawWin, TheCircleFrameSpansThePlaneAcrossTheNormal)
{
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        Vec3 m_vNormal;
        Vec3 m_vUnit;  // the normal as the frame should hold it
    };
    // Lengths are divided out: (0, 0, -4) becomes (0, 0, -1), and (0, 1, 1) with length sqrt(2)
    // becomes sqrt(0.5) in y and z. A normal without a usable direction, zero or with a NaN in it,
    // falls back to +Z.
    const Case axCases[] = {
        {Vec3(0, 0, 1), Vec3(0, 0, 1)}, {Vec3(0, 0, -4), Vec3(0, 0, -1)},
        {Vec3(3, 0, 0), Vec3(1, 0, 0)}, {Vec3(0, 1, 1), Vec3(0, std::sqrt(0.5f), std::sqrt(0.5f))},
        {Vec3(0, 0, 0), Vec3(0, 0, 1)}, {Vec3(fNaN, 0, 1), Vec3(0, 0, 1)},
    };
    const Vec3 vCentre(5, 6, 7);
    for (const Case& krCase : axCases) {
        const Mat4 xFrame = cln::OrientedCircleFrame(vCentre, krCase.m_vNormal);
        const Vec3 vU = Row(xFrame, 0);
        const Vec3 vV = Row(xFrame, 1);
        const Vec3 vN = Row(xFrame, 2);
        SCOPED_TRACE(testing::Message() << krCase.m_vNormal.x << "," << krCase.m_vNormal.y << ","
                                        << krCase.m_vNormal.z);
        EXPECT_NEAR(Dot(vU, vU), 1.0f, 1e-5f);
        EXPECT_NEAR(Dot(vV, vV), 1.0f, 1e-5f);
        EXPECT_NEAR(Dot(vU, vV), 0.0f, 1e-5f);
        EXPECT_NEAR(Dot(vU, krCase.m_vUnit), 0.0f, 1e-5f);
        EXPECT_NEAR(Dot(vV, krCase.m_vUnit), 0.0f, 1e-5f);
        // A flipped normal would give -1 here, while the two plane checks above would still pass.
        EXPECT_NEAR(Dot(vN, krCase.m_vUnit), 1.0f, 1e-5f);
        EXPECT_EQ(Row(xFrame, 3).x, 5.0f);
        EXPECT_EQ(Row(xFrame, 3).z, 7.0f);
        EXPECT_EQ(xFrame.At(3, 3), 1.0f);
    }
}
