#pragma once
// The quaternion formulas of the script class Quat that the base library's
// quaternion does not have.
#include "yem/yMat.h"
#include "yem/yQuat.h"
#include "yem/yVec.h"

namespace zslquat {

Quat Scaled(const Quat& p_krxQ, float p_fFactor);
Quat Sum(const Quat& p_krxA, const Quat& p_krxB, float p_fSignB);
float Dot(const Quat& p_krxA, const Quat& p_krxB);
Quat Conjugate(const Quat& p_krxQ);
// The conjugate divided by the squared length.
Quat Inverse(const Quat& p_krxQ);
// Multiplied by 1 / squared length (not by 1 / length).
Quat Normalized(const Quat& p_krxQ);
Quat RotationX(float p_fAngle);
Quat RotationY(float p_fAngle);
Quat RotationZ(float p_fAngle);
// Towards p_krxTo the shorter way, not normalised.
Quat Lerp(const Quat& p_krxQ, const Quat& p_krxTo, float p_fT);
// Snaps x, y, z within 0.0001 of 0 or 1 onto it, in place.
void ToAxisAngle(Quat& p_rxQ, Vec3& po_rvAxis, float& po_rfAngle);
Mat4 ToMat4U(const Quat& p_krxQ);
// For any length: the diagonal from the squares.
Mat4 ToMat4(const Quat& p_krxQ);
// The row vector times the matrix of ToMat4U, z taken as 0.
Vec2 VecRotateU(const Quat& p_krxQ, const Vec2& p_krvPos);

}  // namespace zslquat
