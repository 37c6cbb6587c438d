#pragma once
// The quaternion formulas of the script class Quat that the base library's
// Quat does not have. Arguments of acos and asin are clamped to [-1, 1], so
// a unit quaternion that rounding carried just past 1 gives no NaN.
#include "yem/yMat.h"
#include "yem/yQuat.h"
#include "yem/yVec.h"

namespace zslquat {

Quat Rotation(int p_iAxis, float p_fAngle);  // 0 x, 1 y, 2 z
float Dot(const Quat& p_krA, const Quat& p_krB);
Quat Scaled(const Quat& p_krQ, float p_fFactor);
Quat Sum(const Quat& p_krA, const Quat& p_krB, float p_fSign);
Quat Conjugate(const Quat& p_krQ);
// The conjugate divided by the squared length.
Quat Inverse(const Quat& p_krQ);
// Multiplied by 1 / the squared length (not the length).
Quat Normalised(const Quat& p_krQ);
Quat Lerp(const Quat& p_krFrom, const Quat& p_krTo, float p_fT);
Quat ScaleAngle(const Quat& p_krQ, float p_fFactor);
Quat FromDir(const Vec3& p_krDir);
// Snaps x, y and z within 0.0001 of 0 or 1 onto it (in p_rxQ itself).
void ToAxisAngle(Quat& p_rxQ, Vec3& po_rvAxis, float& po_rfAngle);
// The unit form, or the form for any length (diagonal from the squares).
Mat4 ToMat4(const Quat& p_krQ, bool p_bUnit);
Vec2 RotateU(const Quat& p_krQ, const Vec2& p_krV);
float ClampUnit(float p_fValue);

}  // namespace zslquat
