// Evaluating the camera key tracks: the blend of each interpolation kind.
#include "clnWorld/clnCameraPath.h"
#include "clnWorld/clnQuatOps.h"
#include "veskCore/veskGeometry.h"

#include <algorithm>
#include <cmath>

namespace cln {

using Vesk::operator+;
using Vesk::operator-;
using Vesk::operator*;

namespace {

// The four neighbours of key i: Pm = i-2 (at least 0), P0 = i-1, P1 = i,
// P2 = i+1 (at most the last).
template <class K>
struct SCamNeighbours
{
    const K& m_krM;
    const K& m_kr0;
    // Not const, because CamSplineScale may write the scale into the key. All four are references
    // into the track and hold only while it is not changed.
    K& m_r1;
    const K& m_kr2;
};

// The index must be at least 1, as i-1 is read without a limit; the evaluators return earlier for
// key 0. With four keys, index 1 gives keys 0, 0, 1, 2 and index 3 gives 1, 2, 3, 3.
template <class K>
SCamNeighbours<K> CamNeighbours(std::vector<K>& p_rvKeys, int32_t p_iIndex)
{
    const int32_t iLast = static_cast<int32_t>(p_rvKeys.size()) - 1;
    return SCamNeighbours<K>{p_rvKeys[static_cast<size_t>(std::max(p_iIndex - 2, 0))],
                             p_rvKeys[static_cast<size_t>(p_iIndex - 1)], p_rvKeys[static_cast<size_t>(p_iIndex)],
                             p_rvKeys[static_cast<size_t>(std::min(p_iIndex + 1, iLast))]};
}

// The curve passes through P0 at 0 and P1 at 1, with T0 and T1 as its tangents there. At 0.5 the
// weights are 0.5, 0.5, 0.125 and -0.125.
template <class T>
T CamHermite(const T& p_krP0, const T& p_krP1, const T& p_krT0, const T& p_krT1, float p_fS)
{
    const float fS2 = p_fS * p_fS;
    const float fS3 = fS2 * p_fS;
    return (2.0f * fS3 - 3.0f * fS2 + 1.0f) * p_krP0 + (3.0f * fS2 - 2.0f * fS3) * p_krP1 +
           (fS3 - 2.0f * fS2 + p_fS) * p_krT0 + (fS3 - fS2) * p_krT1;
}

// Positions and scalars share every kind but the Bezier one.
template <class T>
bool CamBlendPlain(int32_t p_iKind, float p_fK, const T& p_krM, const T& p_krP0, const T& p_krP1, const T& p_krP2,
                   float p_fS, T& po_rxOut)
{
    switch (p_iKind) {
    case keCamInterpLinear:
        po_rxOut = p_krP0 + p_fS * (p_krP1 - p_krP0);
        return true;
    case keCamInterpCosine:
        // Both eases start and end at rest but differ slightly between: at 0.25 this one gives
        // 0.146 and the cubic one 0.156.
        po_rxOut = p_krP0 + (1.0f - std::cos(kfMathPi * p_fS)) * 0.5f * (p_krP1 - p_krP0);
        return true;
    case keCamInterpCubic:
        po_rxOut = p_krP0 + (3.0f * p_fS * p_fS - 2.0f * p_fS * p_fS * p_fS) * (p_krP1 - p_krP0);
        return true;
    case keCamInterpSplineCR:
    case keCamInterpSplineCar: {
        // With scale 0.5 each tangent is half the way between the key's two neighbours. Values 0,
        // 10, 30, 40 give tangents 15 and 15, and 20 at the middle. Where a neighbour is repeated
        // at the end of the track, its part is zero.
        const T xT0 = p_fK * (p_krP0 - p_krM) + p_fK * (p_krP1 - p_krP0);
        const T xT1 = p_fK * (p_krP1 - p_krP0) + p_fK * (p_krP2 - p_krP1);
        po_rxOut = CamHermite(p_krP0, p_krP1, xT0, xT1, p_fS);
        return true;
    }
    // The output is not written here; callers fall back to the value of key i.
    default:
        return false;
    }
}

// The spline kinds read key i's in-scale, which SplineCR first sets to 0.5.
float CamSplineScale(SCamKeyHead& p_rxKey)
{
    // This changes the stored key, so drawing and saving see 0.5 afterwards as well.
    if (p_rxKey.m_iKind == keCamInterpSplineCR) {
        p_rxKey.m_fA = 0.5f;
    }
    return p_rxKey.m_fA;
}

// Blends the direction and up vectors of the four rotations like positions. The blended vectors
// need be neither of unit length nor perpendicular, so a proper basis is rebuilt before converting
// back. The fixed kind is one CamBlendPlain handles, so its result needs no check.
Quat CamRotSpline(const SCamNeighbours<SCamRotKey>& p_krN, float p_fK, float p_fS)
{
    const SRotMat3 xM = QuatToMatrix(p_krN.m_krM.m_xValue);
    const SRotMat3 x0 = QuatToMatrix(p_krN.m_kr0.m_xValue);
    const SRotMat3 x1 = QuatToMatrix(p_krN.m_r1.m_xValue);
    const SRotMat3 x2 = QuatToMatrix(p_krN.m_kr2.m_xValue);
    Vec3 vDir;
    Vec3 vUp;
    CamBlendPlain(keCamInterpSplineCar, p_fK, xM.m_vDir, x0.m_vDir, x1.m_vDir, x2.m_vDir, p_fS, vDir);
    CamBlendPlain(keCamInterpSplineCar, p_fK, xM.m_vUp, x0.m_vUp, x1.m_vUp, x2.m_vUp, p_fS, vUp);
    return QuatFromMatrix(BasisFromDirUp(vDir, vUp));
}

Quat CamRotLinear(const Quat& p_krP0, Quat p_xP1, float p_fS)
{
    // q and -q are the same rotation; flipping the sign makes the blend take the shorter way. The
    // parameter is a copy, so the key stays as it is.
    if (QuatDot(p_krP0, p_xP1) < 0.0f) {
        p_xP1 = Quat(-p_xP1.x, -p_xP1.y, -p_xP1.z, -p_xP1.w);
    }
    const float fA = 1.0f - p_fS;
    return Quat(p_krP0.x * fA + p_xP1.x * p_fS, p_krP0.y * fA + p_xP1.y * p_fS, p_krP0.z * fA + p_xP1.z * p_fS,
                p_krP0.w * fA + p_xP1.w * p_fS);
}

}  // namespace

// Returns false and leaves the output alone before the start, after the last key and on an empty
// track. The kind of the key at the end of an interval decides how the whole interval is blended.
bool CCameraPath::EvalPos(double p_dTime, Vec3& po_rvPos)
{
    const int32_t iKey = FindPosKey(p_dTime);
    // Key 0 has nothing before it to blend from, so its value holds from the start time up to its
    // own time.
    if (iKey <= 0) {
        if (iKey == 0) {
            po_rvPos = m_vxPos[0].m_vValue;
        }
        return iKey == 0;
    }
    const auto fS = static_cast<float>(Fraction(0, p_dTime));
    const SCamNeighbours<SCamPosKey> xN = CamNeighbours(m_vxPos, iKey);
    const Vec3& rkvM = xN.m_krM.m_vValue;
    const Vec3& rkv0 = xN.m_kr0.m_vValue;
    const Vec3& rkv1 = xN.m_r1.m_vValue;
    const Vec3& rkv2 = xN.m_kr2.m_vValue;
    const int32_t iKind = xN.m_r1.m_iKind;
    if (iKind == keCamInterpSplineBez) {
        // The start tangent belongs to the previous key. If that key is not a Bezier one, its
        // outgoing side counts as scale 0.5 and weight 1.
        const bool bBez = xN.m_kr0.m_iKind == keCamInterpSplineBez;
        const float fA = bBez ? xN.m_kr0.m_fB : 0.5f;
        const float fE = bBez ? xN.m_kr0.m_fE : 1.0f;
        const float fK = xN.m_r1.m_fA;
        const float fD = xN.m_r1.m_fD;
        // The weights scale only the far side of each tangent. With scales 0.5 and weights 1, as
        // ChangeKind sets them, this is the same curve as SplineCR.
        const Vec3 vT0 = fA * fE * (rkv0 - rkvM) + fA * (rkv1 - rkv0);
        const Vec3 vT1 = fK * (rkv1 - rkv0) + fK * fD * (rkv2 - rkv1);
        po_rvPos = CamHermite(rkv0, rkv1, vT0, vT1, fS);
        return true;
    }
    const float fK = CamSplineScale(xN.m_r1);
    if (!CamBlendPlain(iKind, fK, rkvM, rkv0, rkv1, rkv2, fS, po_rvPos)) {
        po_rvPos = rkv1;
    }
    return true;
}

bool CCameraPath::EvalValue(double p_dTime, float& po_rfValue)
{
    const int32_t iKey = FindValueKey(p_dTime);
    if (iKey <= 0) {
        if (iKey == 0) {
            po_rfValue = m_vxValues[0].m_fValue;
        }
        return iKey == 0;
    }
    const auto fS = static_cast<float>(Fraction(2, p_dTime));
    const SCamNeighbours<SCamValueKey> xN = CamNeighbours(m_vxValues, iKey);
    const float fK = CamSplineScale(xN.m_r1);
    // Bezier, Slerp and Squad are not blended for scalars; such a key shows its own value
    // throughout its interval.
    if (!CamBlendPlain(xN.m_r1.m_iKind, fK, xN.m_krM.m_fValue, xN.m_kr0.m_fValue, xN.m_r1.m_fValue, xN.m_kr2.m_fValue,
                       fS, po_rfValue)) {
        po_rfValue = xN.m_r1.m_fValue;
    }
    return true;
}

bool CCameraPath::EvalRot(double p_dTime, Quat& po_rxRot)
{
    const int32_t iKey = FindRotKey(p_dTime);
    if (iKey <= 0) {
        if (iKey == 0) {
            po_rxRot = m_vxRot[0].m_xValue;
        }
        return iKey == 0;
    }
    const auto fS = static_cast<float>(Fraction(1, p_dTime));
    const SCamNeighbours<SCamRotKey> xN = CamNeighbours(m_vxRot, iKey);
    const Quat& rkx0 = xN.m_kr0.m_xValue;
    const Quat& rkx1 = xN.m_r1.m_xValue;
    switch (xN.m_r1.m_iKind) {
    case keCamInterpLinear:
        po_rxRot = CamRotLinear(rkx0, rkx1, fS);
        break;
    case keCamInterpSlerp:
        po_rxRot = QuatSlerp(rkx0, rkx1, fS);
        break;
    case keCamInterpSquad: {
        // Each end of the interval gets a control rotation from itself and its two neighbours. At
        // the ends of the track the key stands in for its absent neighbour.
        const Quat xS0 = QuatSquadControl(xN.m_krM.m_xValue, rkx0, rkx1);
        const Quat xS1 = QuatSquadControl(rkx0, rkx1, xN.m_kr2.m_xValue);
        po_rxRot = QuatSquad(rkx0, rkx1, xS0, xS1, fS);
        break;
    }
    case keCamInterpSplineCR:
    case keCamInterpSplineCar:
        po_rxRot = CamRotSpline(xN, CamSplineScale(xN.m_r1), fS);
        break;
    // The remaining kinds, such as Cosine or SplineBez, jump to the rotation of key i as soon as
    // its interval begins.
    default:
        po_rxRot = rkx1;
        break;
    }
    return true;
}

}  // namespace cln
