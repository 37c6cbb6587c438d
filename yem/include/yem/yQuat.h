#pragma once
// Rotation quaternion (x, y, z, w); angles in radians. Products are Hamilton
// products.
#include "yem/yMat.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

struct Quat
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    Quat() = default;
    Quat(float p_fX, float p_fY, float p_fZ, float p_fW) : x(p_fX), y(p_fY), z(p_fZ), w(p_fW) {}

    Quat operator*(const Quat& p_krOther) const;

    void SetRotationX(float p_fAngle);
    void SetRotationZ(float p_fAngle);

    // The axis is taken as given: callers pass unit axes.
    void FromAxisAngle(const Vec3& p_krvAxis, float p_fAngle);
    // Rx(a) * Ry(b) * Rz(c).
    void FromEuler(float p_fA, float p_fB, float p_fC);
    // Rotation of the upper-left 3x3 part.
    void FromMat4(const Mat4& p_krxMatrix);
    // Rx(-asin(n.z)) * Rz(atan2(n.x, n.y)) of the normalised direction n.
    void FromDir(const Vec3& p_krvDir);
    // Heading of a 2-D direction, measured from +y towards +x.
    void FromXYDir(float p_fX, float p_fY);

    // this = this * Rz(a).
    void RotateZ(float p_fAngle);

    // Spherical interpolation towards p_krxTo along the shorter arc; the
    // result is not renormalised.
    void Slerp(const Quat& p_krxTo, float p_fT);

    // The same rotation with its angle times p_fT (spherical from the
    // identity), in place; w is made non-negative first.
    void Scale(float p_fT);

    // Angles (x, y, z) of Rz(z) * Ry(y) * Rx(x).
    Vec3 ToVec3() const;

    // Rotates the vector by the conjugate of this unit quaternion (the vector
    // times the rotation matrix, as a row).
    void VecRotateU(Vec3& p_rvVec) const;

    // "[%.4g %.4g %.4g %.4g]".
    YStr ToString() const;
};

static_assert(sizeof(Quat) == 16, "a quaternion is four packed floats");

// Inline: the skeleton blend chains several products per bone and layer.
inline Quat Quat::operator*(const Quat& p_krQ) const
{
    return Quat(
        w * p_krQ.x + x * p_krQ.w + y * p_krQ.z - z * p_krQ.y, w * p_krQ.y - x * p_krQ.z + y * p_krQ.w + z * p_krQ.x,
        w * p_krQ.z + x * p_krQ.y - y * p_krQ.x + z * p_krQ.w, w * p_krQ.w - x * p_krQ.x - y * p_krQ.y - z * p_krQ.z);
}
