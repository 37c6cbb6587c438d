#pragma once
// Quaternion operations of the camera key paths: logarithm and exponential,
// the squad control point and blend, rotation matrices (columns: right,
// view direction, up; +y looks ahead, +z is up) and the basis from a view
// direction and an up vector.
#include "yem/yQuat.h"
#include "yem/yVec.h"

namespace cln {

struct SRotMat3
{
    Vec3 m_vRight{1.0f, 0.0f, 0.0f};
    Vec3 m_vDir{0.0f, 1.0f, 0.0f};
    Vec3 m_vUp{0.0f, 0.0f, 1.0f};
};

float QuatDot(const Quat& p_krA, const Quat& p_krB);
Quat QuatConjugate(const Quat& p_krQ);
Quat QuatLog(const Quat& p_krQ);
Quat QuatExp(const Quat& p_krQ);
// Spherical blend along the shorter arc.
Quat QuatSlerp(const Quat& p_krFrom, const Quat& p_krTo, float p_fT);
// q exp(-(log(q^-1 b) + log(q^-1 a)) / 4) for the key q between a and b.
Quat QuatSquadControl(const Quat& p_krA, const Quat& p_krQ, const Quat& p_krB);
Quat QuatSquad(const Quat& p_krP0, const Quat& p_krP1, const Quat& p_krS0, const Quat& p_krS1, float p_fT);

SRotMat3 QuatToMatrix(const Quat& p_krQ);
Quat QuatFromMatrix(const SRotMat3& p_krM);
// Direction normalised, right = normalised (direction x up), up = right x
// direction.
SRotMat3 BasisFromDirUp(const Vec3& p_krvDir, const Vec3& p_krvUp);

}  // namespace cln
