/*
 * Quaternion arithmetic on floats, with w as the scalar part and angles in radians. Small helpers
 * for scaling, summing and the dot product carry the larger operations. The conversions to a
 * matrix share one builder and differ only in the diagonal they pass, which decides how input that
 * isn't of unit length comes out.
 */
#include "zslQuatMath.h"

#include <algorithm>
#include <cmath>

namespace zslquat {

namespace {

// Rounding of a unit quaternion can step past 1: acos/asin would give NaN.
float QuatClampUnit(float p_fValue)
{
    return std::clamp(p_fValue, -1.0f, 1.0f);
}

}  // namespace

Quat Scaled(const Quat& p_krxQ, float p_fFactor)
{
    return Quat(p_krxQ.x * p_fFactor, p_krxQ.y * p_fFactor, p_krxQ.z * p_fFactor, p_krxQ.w * p_fFactor);
}

Quat Sum(const Quat& p_krxA, const Quat& p_krxB, float p_fSignB)
{
    return Quat(p_krxA.x + p_fSignB * p_krxB.x, p_krxA.y + p_fSignB * p_krxB.y, p_krxA.z + p_fSignB * p_krxB.z,
                p_krxA.w + p_fSignB * p_krxB.w);
}

float Dot(const Quat& p_krxA, const Quat& p_krxB)
{
    return p_krxA.x * p_krxB.x + p_krxA.y * p_krxB.y + p_krxA.z * p_krxB.z + p_krxA.w * p_krxB.w;
}

Quat Conjugate(const Quat& p_krxQ)
{
    return Quat(-p_krxQ.x, -p_krxQ.y, -p_krxQ.z, p_krxQ.w);
}

// The conjugate divided by the squared length, so input of other than unit length works too: (0,
// 0, 0, 2) gives (0, 0, 0, 0.5). A zero quaternion has no inverse and yields NaN.
Quat Inverse(const Quat& p_krxQ)
{
    return Scaled(Conjugate(p_krxQ), 1.0f / Dot(p_krxQ, p_krxQ));
}

Quat Normalized(const Quat& p_krxQ)
{
    return Scaled(p_krxQ, 1.0f / Dot(p_krxQ, p_krxQ));
}

// A unit quaternion holds the sine and cosine of half the angle, hence the division by 2.
Quat RotationX(float p_fAngle)
{
    return Quat(std::sin(p_fAngle / 2.0f), 0.0f, 0.0f, std::cos(p_fAngle / 2.0f));
}

Quat RotationY(float p_fAngle)
{
    return Quat(0.0f, std::sin(p_fAngle / 2.0f), 0.0f, std::cos(p_fAngle / 2.0f));
}

Quat RotationZ(float p_fAngle)
{
    return Quat(0.0f, 0.0f, std::sin(p_fAngle / 2.0f), std::cos(p_fAngle / 2.0f));
}

Quat Lerp(const Quat& p_krxQ, const Quat& p_krxTo, float p_fT)
{
    // q and -q are the same rotation. Flipping the target when the dot product is negative blends
    // along the shorter way.
    const Quat xTo = Dot(p_krxQ, p_krxTo) < 0.0f ? Scaled(p_krxTo, -1.0f) : p_krxTo;
    // The blend is linear and isn't brought back to unit length, so between two different
    // rotations the result is shorter than 1.
    return Sum(Scaled(p_krxQ, 1.0f - p_fT), Scaled(xTo, p_fT), 1.0f);
}

namespace {

// Pulls values within 0.0001 of 0 or 1 onto them: 0.00005 becomes 0 and 0.99995 becomes 1.
float QuatSnap(float p_fValue)
{
    if (std::fabs(p_fValue) <= 0.0001f) {
        return 0.0f;
    }
    return std::fabs(p_fValue - 1.0f) <= 0.0001f ? 1.0f : p_fValue;
}

}  // namespace

// Changes its input: x, y and z stay snapped in the caller's quaternion. The angle is twice the
// arc cosine of w, so w = 0.5 gives about 2.094. Without a usable axis, the x axis stands in to
// avoid a division by zero.
void ToAxisAngle(Quat& p_rxQ, Vec3& po_rvAxis, float& po_rfAngle)
{
    p_rxQ.x = QuatSnap(p_rxQ.x);
    p_rxQ.y = QuatSnap(p_rxQ.y);
    p_rxQ.z = QuatSnap(p_rxQ.z);
    const float fTheta = std::acos(QuatClampUnit(p_rxQ.w));
    const float fSin = std::sin(fTheta);
    const bool bAxis = p_rxQ.x != 0.0f || p_rxQ.y != 0.0f || p_rxQ.z != 0.0f;
    if (fSin != 0.0f && bAxis) {
        po_rvAxis = Vec3(p_rxQ.x / fSin, p_rxQ.y / fSin, p_rxQ.z / fSin);
    } else {
        po_rvAxis = Vec3(1.0f, 0.0f, 0.0f);
    }
    po_rfAngle = fSin != 0.0f ? 2.0f * fTheta : 0.0f;
}

namespace {

// The caller supplies the diagonal. A quarter turn about z has z = w = 0.7071, which puts -1 at
// index 1 and 1 at index 4.
Mat4 QuatMatrix(const Quat& p_krxQ, float p_fD0, float p_fD1, float p_fD2)
{
    const float x = p_krxQ.x;
    const float y = p_krxQ.y;
    const float z = p_krxQ.z;
    const float w = p_krxQ.w;
    Mat4 xM;
    // clang-format off
    const float afRows[16] = {
        p_fD0,                 2.0f * (x * y - w * z), 2.0f * (x * z + w * y), 0.0f,
        2.0f * (x * y + w * z), p_fD1,                 2.0f * (y * z - w * x), 0.0f,
        2.0f * (x * z - w * y), 2.0f * (y * z + w * x), p_fD2,                 0.0f,
        0.0f,                  0.0f,                  0.0f,                  1.0f};
    // clang-format on
    for (int32_t i = 0; i < 16; ++i) {
        xM.m[i] = afRows[i];
    }
    return xM;
}

}  // namespace

// Needs a unit quaternion, since the 1 in each diagonal term stands for the squared length.
Mat4 ToMat4U(const Quat& p_krxQ)
{
    const float x = p_krxQ.x;
    const float y = p_krxQ.y;
    const float z = p_krxQ.z;
    return QuatMatrix(p_krxQ, 1.0f - 2.0f * (y * y + z * z), 1.0f - 2.0f * (x * x + z * z),
                      1.0f - 2.0f * (x * x + y * y));
}

// For unit input this equals ToMat4U. Otherwise the upper 3x3 part is the rotation times the
// squared length: doubling the quaternion makes it 4 times as large.
Mat4 ToMat4(const Quat& p_krxQ)
{
    const float fXX = p_krxQ.x * p_krxQ.x;
    const float fYY = p_krxQ.y * p_krxQ.y;
    const float fZZ = p_krxQ.z * p_krxQ.z;
    const float fWW = p_krxQ.w * p_krxQ.w;
    return QuatMatrix(p_krxQ, fWW + fXX - fYY - fZZ, fWW - fXX + fYY - fZZ, fWW - fXX - fYY + fZZ);
}

Vec2 VecRotateU(const Quat& p_krxQ, const Vec2& p_krvPos)
{
    const Mat4 xM = ToMat4U(p_krxQ);
    return Vec2(p_krvPos.x * xM.At(0, 0) + p_krvPos.y * xM.At(1, 0),
                p_krvPos.x * xM.At(0, 1) + p_krvPos.y * xM.At(1, 1));
}

}  // namespace zslquat
