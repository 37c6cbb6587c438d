/*
 * Builds, normalises and queries planes. The methods take d as in n . p - d = 0, whereas
 * IntersectPlanes adds d, so a plane from SetFromPoints needs its d negated before it goes there.
 */
#include "veskCore/veskPlane.h"

namespace Vesk {

namespace {

// A plane through the origin within this distance is taken as exactly
// through it, so that points on it classify as on the plane.
constexpr float kfZeroD = 0.0001f;

}  // namespace

void CPlane::Set(const Vec3& p_krvNormal, float p_fD)
{
    m_vNormal = p_krvNormal;
    m_fD = p_fD;
}

void CPlane::SetFromPoints(const Vec3& p_krvA, const Vec3& p_krvB, const Vec3& p_krvC)
{
    m_vNormal = Normalized(Cross(p_krvB - p_krvA, p_krvC - p_krvA));
    m_fD = Dot(m_vNormal, p_krvA);
    if (std::fabs(m_fD) < kfZeroD) {
        m_fD = 0.0f;
    }
}

void CPlane::Normalize()
{
    const float fLength = Length(m_vNormal);
    // Negated so that a NaN length returns here too.
    if (!(fLength > 0.0f)) {
        return;
    }
    m_fD /= fLength;
    m_vNormal.Normalize();
}

int32_t CPlane::Classify(const Vec3& p_krvPoint) const
{
    const float fDistance = Distance(p_krvPoint);
    // The test is exact, without a tolerance; a NaN distance ends as kiBehind.
    if (fDistance == 0.0f) {
        return kiOn;
    }
    return fDistance > 0.0f ? kiFront : kiBehind;
}

bool IntersectPlanes(Vec3& po_rvPoint, const CPlane& p_krA, const CPlane& p_krB, const CPlane& p_krC)
{
    const Vec3 vBC = Cross(p_krB.m_vNormal, p_krC.m_vNormal);
    const float fDenominator = Dot(p_krA.m_vNormal, vBC);
    if (fDenominator == 0.0f) {
        return false;
    }
    // Cramer's rule: x - 2 = 0, y - 3 = 0 and z - 4 = 0 give denominator 1 and sum (-2, -3, -4),
    // hence the point (2, 3, 4).
    const Vec3 vSum = vBC * p_krA.m_fD + Cross(p_krC.m_vNormal, p_krA.m_vNormal) * p_krB.m_fD +
                      Cross(p_krA.m_vNormal, p_krB.m_vNormal) * p_krC.m_fD;
    po_rvPoint = -vSum / fDenominator;
    return true;
}

}  // namespace Vesk
