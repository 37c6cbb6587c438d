/*
 * Builds an up vector square to the view direction and measures squared distance from a point to a
 * ray's line or to a segment. The segment test takes the line's answer and redoes it at an end
 * when the parameter falls outside 0..1.
 */
#include "veskCore/veskGeometry.h"

namespace Vesk {

namespace {

// Below this squared length a ray's direction counts as none.
constexpr float kfMinDirSq = 0.001f;

}  // namespace

Vec3 FixUpVector(const Vec3& p_krvEye, const Vec3& p_krvLookAt, const Vec3& p_krvUp)
{
    const Vec3 vDir = p_krvLookAt - p_krvEye;
    // The double cross product removes the part of up that runs along the view.
    return Normalized(Cross(Cross(vDir, p_krvUp), vDir));
}

float CRay::ClosestPointParam(const Vec3& p_krvPoint, float& po_rfT) const
{
    const Vec3 vOffset = p_krvPoint - m_vOrigin;
    const float fA = LengthSq(m_vDir);
    if (fA < kfMinDirSq) {
        po_rfT = 0.0f;
        return LengthSq(vOffset);
    }
    po_rfT = Dot(m_vDir, vOffset) / fA;
    return LengthSq(vOffset - m_vDir * po_rfT);
}

float CSegment::DistanceSq(const Vec3& p_krvPoint, float& po_rfT) const
{
    const float fDistSq = ClosestPointParam(p_krvPoint, po_rfT);
    if (po_rfT < 0.0f) {
        po_rfT = 0.0f;
        return LengthSq(m_vOrigin - p_krvPoint);
    }
    if (po_rfT > 1.0f) {
        po_rfT = 1.0f;
        return LengthSq(m_vOrigin + m_vDir - p_krvPoint);
    }
    return fDistSq;
}

}  // namespace Vesk
