/*
 * Tests boxes and spheres against what the camera sees. TestOBoxVisible and TestAABoxVisible ask
 * the frustum object, the sphere test and GetViewDistance use the eye, view direction and side
 * normals, and the viewport test projects the corners. The sphere test and GetViewDistance return
 * -1 for out of sight. The methods only read the view's stored values, so the view must be updated
 * first after the camera moves.
 */
#include "veskCore/veskCamera.h"

#include <algorithm>

namespace Vesk {

namespace {

// Sits one bit above the side bits, which take bits 0 to kiCorners - 1.
constexpr uint32_t kiDistanceBit = 1u << CCameraView::kiCorners;
constexpr uint32_t kiAllBits = kiDistanceBit | ((1u << CCameraView::kiCorners) - 1);

// Outcode bits of a projected point against the bounds.
uint32_t OutCode(const Vec3& p_krvPoint, const Vec3& p_krvLow, const Vec3& p_krvHigh)
{
    // Each bound has its own bit and 0 means inside; a point exactly on a bound counts as inside.
    uint32_t iCode = 0;
    iCode |= p_krvPoint.x < p_krvLow.x ? 1u : 0u;
    iCode |= p_krvPoint.x > p_krvHigh.x ? 2u : 0u;
    iCode |= p_krvPoint.y < p_krvLow.y ? 4u : 0u;
    iCode |= p_krvPoint.y > p_krvHigh.y ? 8u : 0u;
    iCode |= p_krvPoint.z < p_krvLow.z ? 16u : 0u;
    iCode |= p_krvPoint.z > p_krvHigh.z ? 32u : 0u;
    return iCode;
}

}  // namespace

float CCameraView::TestOBoxVisible(const COBox& p_krBox, float p_fMaxDistance) const
{
    return m_xFrustum.TestOBox(p_krBox, p_fMaxDistance);
}

float CCameraView::TestAABoxVisible(const CAABox& p_krBox, float p_fMaxDistance) const
{
    return m_xFrustum.TestAABox(p_krBox, p_fMaxDistance);
}

float CCameraView::TestSphereVisible(const Vec3& p_krvCentre, float p_fRadius, float p_fMaxDistance) const
{
    const Vec3 vOffset = p_krvCentre - m_vEye;
    const float fAlong = Dot(vOffset, m_vViewDir);
    if (fAlong < -p_fRadius || fAlong > p_fMaxDistance) {
        return -1.0f;
    }
    // The side normals are not of unit length; the test is loose by their
    // length, never too strict.
    for (const Vec3& vNormal : m_avSideNormals) {
        if (Dot(vOffset, vNormal) >= p_fRadius) {
            return -1.0f;
        }
    }
    return Length(vOffset);
}

float CCameraView::GetViewDistance(const CAABox& p_krBox, float p_fMaxDistance) const
{
    if (p_krBox.Contains(m_vEye)) {
        return 0.0f;
    }
    float fResult = p_fMaxDistance;
    // A set bit means that no corner so far lay inside that side plane, or within the distance.
    // Different corners may clear different bits, so a box can pass although no single corner is
    // in view.
    uint32_t iMask = kiAllBits;
    for (int32_t i = 0; i < 8; ++i) {
        const Vec3 vOffset = p_krBox.GetCorner(i) - m_vEye;
        const float fDepth = std::fabs(Dot(vOffset, m_vViewDir));
        fResult = std::min(fResult, fDepth);
        for (int32_t k = 0; k < kiCorners; ++k) {
            if (Dot(vOffset, m_avSideNormals[k]) < 0.0f) {
                iMask &= ~(1u << k);
            }
        }
        if (iMask == 0) {
            // The smallest depth among the corners visited so far, capped at the maximum distance.
            return fResult;
        }
        if (fDepth <= p_fMaxDistance) {
            iMask &= ~kiDistanceBit;
        }
        if (iMask == 0) {
            return fResult;
        }
    }
    return -1.0f;
}

bool CCameraView::IsAABoxInViewport(const CAABox& p_krBox, float p_fMargin, const CViewportArea& p_krViewport) const
{
    const Vec3 vLow(p_fMargin, p_fMargin, p_krViewport.m_fMinZ);
    const Vec3 vHigh(p_krViewport.m_fWidth - p_fMargin, p_krViewport.m_fHeight - p_fMargin, p_krViewport.m_fMaxZ);
    uint32_t iAll = ~0u;
    for (int32_t i = 0; i < 8; ++i) {
        const uint32_t iCode = OutCode(ProjectPoint(p_krBox.GetCorner(i)), vLow, vHigh);
        if (iCode == 0) {
            return true;
        }
        // Keeps only the bounds that every corner violates. Codes 1 and 2 leave 0, so a box
        // reaching across the screen passes; codes 1 and 5 leave 1 and fail.
        iAll &= iCode;
    }
    return iAll == 0;
}

}  // namespace Vesk
