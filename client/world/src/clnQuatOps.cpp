/*
 * Computes quaternion interpolation and converts rotations between quaternions and axis matrices.
 * Squad interpolation rests on the small functions: the control point of a key is built with
 * conjugate, log and exp, and the curve is then three nested slerps. Inputs are expected to be
 * unit quaternions, since nothing here normalises them and the conjugate equals the inverse only
 * at length 1. The functions share no state, so the call order is free, except that the control
 * points must exist before a segment is evaluated.
 */
#include "clnWorld/clnQuatOps.h"

#include "veskCore/veskGeometry.h"

#include <cmath>

namespace cln {

namespace {

constexpr float kfQuatEpsilon = 1.1920929e-7f;

Quat QuatScaleVec(const Quat& p_krQ, float p_fScale)
{
    return Quat(p_krQ.x * p_fScale, p_krQ.y * p_fScale, p_krQ.z * p_fScale, 0.0f);
}

}  // namespace

float QuatDot(const Quat& p_krA, const Quat& p_krB)
{
    return p_krA.x * p_krB.x + p_krA.y * p_krB.y + p_krA.z * p_krB.z + p_krA.w * p_krB.w;
}

Quat QuatConjugate(const Quat& p_krQ)
{
    return Quat(-p_krQ.x, -p_krQ.y, -p_krQ.z, p_krQ.w);
}

Quat QuatLog(const Quat& p_krQ)
{
    // The acos needs |w| below 1, and its angle lies in 0..pi, so the sine needs no fabs. Near the
    // identity theta/sin tends to 1, and the vector part is returned unscaled.
    if (std::fabs(p_krQ.w) < 1.0f) {
        const float fTheta = std::acos(p_krQ.w);
        const float fSin = std::sin(fTheta);
        if (fSin >= kfQuatEpsilon) {
            return QuatScaleVec(p_krQ, fTheta / fSin);
        }
    }
    return QuatScaleVec(p_krQ, 1.0f);
}

Quat QuatExp(const Quat& p_krQ)
{
    const float fTheta = std::sqrt(p_krQ.x * p_krQ.x + p_krQ.y * p_krQ.y + p_krQ.z * p_krQ.z);
    const float fSin = std::sin(fTheta);
    // A zero vector gives theta 0; the factor 1 avoids 0/0 and the result is the identity (0, 0,
    // 0, 1).
    Quat xResult = QuatScaleVec(p_krQ, std::fabs(fSin) >= kfQuatEpsilon ? fSin / fTheta : 1.0f);
    xResult.w = std::cos(fTheta);
    return xResult;
}

Quat QuatSlerp(const Quat& p_krFrom, const Quat& p_krTo, float p_fT)
{
    Quat xResult = p_krFrom;
    xResult.Slerp(p_krTo, p_fT);
    return xResult;
}

Quat QuatSquadControl(const Quat& p_krA, const Quat& p_krQ, const Quat& p_krB)
{
    const Quat xInv = QuatConjugate(p_krQ);
    const Quat xLogB = QuatLog(xInv * p_krB);
    const Quat xLogA = QuatLog(xInv * p_krA);
    const Quat xSum(xLogB.x + xLogA.x, xLogB.y + xLogA.y, xLogB.z + xLogA.z, 0.0f);
    return p_krQ * QuatExp(QuatScaleVec(xSum, -0.25f));
}

Quat QuatSquad(const Quat& p_krP0, const Quat& p_krP1, const Quat& p_krS0, const Quat& p_krS1, float p_fT)
{
    // The blend weight is 0 at both ends and 0.5 at t = 0.5, so the curve passes through P0 and P1
    // and only leans towards the control points between them.
    return QuatSlerp(QuatSlerp(p_krP0, p_krP1, p_fT), QuatSlerp(p_krS0, p_krS1, p_fT), 2.0f * p_fT * (1.0f - p_fT));
}

SRotMat3 QuatToMatrix(const Quat& p_krQ)
{
    const float x = p_krQ.x;
    const float y = p_krQ.y;
    const float z = p_krQ.z;
    const float w = p_krQ.w;
    SRotMat3 xM;
    xM.m_vRight = Vec3(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + z * w), 2.0f * (x * z - y * w));
    xM.m_vDir = Vec3(2.0f * (x * y - z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + x * w));
    xM.m_vUp = Vec3(2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y));
    return xM;
}

Quat QuatFromMatrix(const SRotMat3& p_krM)
{
    // Element (row r, column c); the columns are the three axes.
    const float m00 = p_krM.m_vRight.x;
    const float m11 = p_krM.m_vDir.y;
    const float m22 = p_krM.m_vUp.z;
    const float m01 = p_krM.m_vDir.x;
    const float m10 = p_krM.m_vRight.y;
    const float m02 = p_krM.m_vUp.x;
    const float m20 = p_krM.m_vRight.z;
    const float m12 = p_krM.m_vUp.y;
    const float m21 = p_krM.m_vDir.z;
    const float fTrace = m00 + m11 + m22;
    // With a positive trace w is large enough to divide by: the identity has trace 3, fS 0.25 and
    // w 1. Otherwise the largest diagonal element picks the component to divide by, which keeps
    // the root away from zero.
    if (fTrace > 0.0f) {
        const float fS = 0.5f / std::sqrt(fTrace + 1.0f);
        return Quat((m21 - m12) * fS, (m02 - m20) * fS, (m10 - m01) * fS, 0.25f / fS);
    }
    if (m00 > m11 && m00 > m22) {
        const float fS = 2.0f * std::sqrt(1.0f + m00 - m11 - m22);
        return Quat(0.25f * fS, (m01 + m10) / fS, (m02 + m20) / fS, (m21 - m12) / fS);
    }
    if (m11 > m22) {
        const float fS = 2.0f * std::sqrt(1.0f + m11 - m00 - m22);
        return Quat((m01 + m10) / fS, 0.25f * fS, (m12 + m21) / fS, (m02 - m20) / fS);
    }
    const float fS = 2.0f * std::sqrt(1.0f + m22 - m00 - m11);
    return Quat((m02 + m20) / fS, (m12 + m21) / fS, 0.25f * fS, (m10 - m01) / fS);
}

SRotMat3 BasisFromDirUp(const Vec3& p_krvDir, const Vec3& p_krvUp)
{
    SRotMat3 xM;
    xM.m_vDir = Vesk::Normalized(p_krvDir);
    xM.m_vRight = Vesk::Normalized(Vesk::Cross(xM.m_vDir, p_krvUp));
    // Right and dir are already perpendicular unit vectors, so this product needs no normalising.
    // The given up vector may be tilted, but must not be parallel to dir.
    xM.m_vUp = Vesk::Cross(xM.m_vRight, xM.m_vDir);
    return xM;
}

}  // namespace cln
