/*
 * Takes frustum planes from a projection matrix and tests boxes against them, one plane at a time.
 * A box is rejected when its corner furthest along a plane's inward normal is still behind that
 * plane; the opposite corner gives its depth at the near plane. The tests are conservative: a box
 * beyond an edge of the volume, yet not wholly behind one plane, counts as inside. The six-plane
 * set works likewise, but some of its planes face outward.
 */
#include "veskCore/veskFrustum.h"

namespace Vesk {

namespace {

// Column j of the matrix as plane coefficients (a, b, c, d).
CPlane Column(const Mat4& p_krxM, int32_t p_iCol)
{
    // A row vector times the matrix gives each clip coordinate as the dot product of the point
    // with one column, so a column can serve directly as a plane.
    return CPlane(Vec3(p_krxM.At(0, p_iCol), p_krxM.At(1, p_iCol), p_krxM.At(2, p_iCol)), p_krxM.At(3, p_iCol));
}

CPlane Combine(const CPlane& p_krA, const CPlane& p_krB, float p_fSign)
{
    return CPlane(p_krA.m_vNormal + p_krB.m_vNormal * p_fSign, p_krA.m_fD + p_krB.m_fD * p_fSign);
}

}  // namespace

CFrustum::CFrustum()
{
    for (int32_t i = 0; i < kiNumPlanes; ++i) {
        FillFlags(i);
    }
}

void CFrustum::SetFromMatrix(const Mat4& p_krxMatrix)
{
    const CPlane xC1 = Column(p_krxMatrix, 0);
    const CPlane xC2 = Column(p_krxMatrix, 1);
    const CPlane xC3 = Column(p_krxMatrix, 2);
    const CPlane xC4 = Column(p_krxMatrix, 3);
    // Inside means -w <= x <= w, which gives w + x >= 0 on the left and w - x >= 0 on the right.
    // Depth runs from 0 to w, so the near plane is the third column alone.
    SetPlane(kiLeft, Combine(xC4, xC1, 1.0f));
    SetPlane(kiRight, Combine(xC4, xC1, -1.0f));
    SetPlane(kiTop, Combine(xC4, xC2, -1.0f));
    SetPlane(kiBottom, Combine(xC4, xC2, 1.0f));
    SetPlane(kiNear, xC3);
    SetPlane(kiFar, Combine(xC4, xC3, -1.0f));
}

void CFrustum::SetPlane(int32_t p_iIndex, const CPlane& p_krPlane)
{
    m_axPlanes[p_iIndex] = p_krPlane;
    m_axPlanes[p_iIndex].Normalize();
    // The flags depend on the signs of the normal, so they must be refilled whenever a plane
    // changes.
    FillFlags(p_iIndex);
}

void CFrustum::FillFlags(int32_t p_iPlane)
{
    const Vec3& vN = m_axPlanes[p_iPlane].m_vNormal;
    const float afN[3] = {vN.x, vN.y, vN.z};
    for (int32_t i = 0; i < 3; ++i) {
        m_aiFlags[p_iPlane][i][0] = afN[i] > 0.0f ? 1 : 0;
        m_aiFlags[p_iPlane][i][1] = afN[i] <= 0.0f ? 1 : 0;
    }
}

float CFrustum::Evaluate(int32_t p_iPlane, const Vec3& p_krvPoint) const
{
    const CPlane& xPlane = m_axPlanes[p_iPlane];
    return Dot(xPlane.m_vNormal, p_krvPoint) + xPlane.m_fD;
}

bool CFrustum::ComputeCorners(Vec3 (&po_ravCorners)[8]) const
{
    // Bit 0 of the corner index selects right, bit 1 bottom and bit 2 far: corner 5 is right, top,
    // far.
    static constexpr int32_t kaaiTriples[8][3] = {
        {kiLeft, kiTop, kiNear}, {kiRight, kiTop, kiNear}, {kiLeft, kiBottom, kiNear}, {kiRight, kiBottom, kiNear},
        {kiLeft, kiTop, kiFar},  {kiRight, kiTop, kiFar},  {kiLeft, kiBottom, kiFar},  {kiRight, kiBottom, kiFar}};
    bool bAll = true;
    for (int32_t i = 0; i < 8; ++i) {
        const auto& aiT = kaaiTriples[i];
        if (!IntersectPlanes(po_ravCorners[i], m_axPlanes[aiT[0]], m_axPlanes[aiT[1]], m_axPlanes[aiT[2]])) {
            // A failed corner does not end the loop, so the others are still computed.
            po_ravCorners[i] = Vec3();
            bAll = false;
        }
    }
    return bAll;
}

float CFrustum::Depth(float p_fValue, int32_t p_iTested, float p_fMaxDistance)
{
    // A box reaching behind the near plane has depth 0, which keeps it apart from the -1 of a
    // rejected one.
    const float fDistance = p_fValue < 0.0f ? 0.0f : p_fValue;
    if (p_iTested == kiFar && fDistance > p_fMaxDistance) {
        return -1.0f;
    }
    return fDistance;
}

float CFrustum::TestOBox(const COBox& p_krBox, float p_fMaxDistance) const
{
    // A maximum of 0 or more yields kiFar as the count, so the loop stops before the far plane.
    // This relies on kiFar being the last plane in the enum.
    const int32_t iTested = TestedPlanes(p_fMaxDistance);
    for (int32_t i = 0; i < iTested; ++i) {
        if (Evaluate(i, p_krBox.GetPositiveVertex(m_axPlanes[i].m_vNormal)) < 0.0f) {
            return -1.0f;
        }
    }
    const Vec3 vNearest = p_krBox.GetNegativeVertex(m_axPlanes[kiNear].m_vNormal);
    return Depth(Evaluate(kiNear, vNearest), iTested, p_fMaxDistance);
}

Vec3 CFrustum::AABoxVertex(int32_t p_iPlane, const CAABox& p_krBox, int32_t p_iPick) const
{
    const auto& aaiFlags = m_aiFlags[p_iPlane];
    const Vec3& vSize = p_krBox.m_vSize;
    // Pick 0 is the corner furthest along the normal, pick 1 the opposite one. For normal (0.6,
    // -0.8, 0), origin (1, 2, 3) and size (4, 5, 6) they are (5, 2, 3) and (1, 7, 9).
    return p_krBox.m_vOrigin + Vec3(vSize.x * static_cast<float>(aaiFlags[0][p_iPick]),
                                    vSize.y * static_cast<float>(aaiFlags[1][p_iPick]),
                                    vSize.z * static_cast<float>(aaiFlags[2][p_iPick]));
}

float CFrustum::TestAABox(const CAABox& p_krBox, float p_fMaxDistance) const
{
    const int32_t iTested = TestedPlanes(p_fMaxDistance);
    for (int32_t i = 0; i < iTested; ++i) {
        if (Evaluate(i, AABoxVertex(i, p_krBox, 0)) < 0.0f) {
            return -1.0f;
        }
    }
    return Depth(Evaluate(kiNear, AABoxVertex(kiNear, p_krBox, 1)), iTested, p_fMaxDistance);
}

// The position of an argument fixes which way its plane is taken to face, so the planes cannot be
// passed in another order.
CPlaneSet6::CPlaneSet6(const CPlane& p_krP0, const CPlane& p_krP1, const CPlane& p_krP2, const CPlane& p_krP3,
                       const CPlane& p_krP4, const CPlane& p_krP5)
    : m_axPlanes{p_krP0, p_krP1, p_krP2, p_krP3, p_krP4, p_krP5}
{
}

int32_t CPlaneSet6::TestOBox(const COBox& p_krBox) const
{
    // The order affects just how soon a box is rejected, not the result.
    static constexpr int32_t kaiOrder[6] = {1, 0, 2, 4, 5, 3};
    for (int32_t iPlane : kaiOrder) {
        const CPlane& xPlane = m_axPlanes[iPlane];
        const bool bOutward = iPlane == 1 || iPlane == 2 || iPlane == 5;
        // For an outward plane the outside is in front, so the box is out when even its rearmost
        // corner lies there; for an inward plane both sides are reversed.
        const bool bOutside = bOutward
                                  ? xPlane.Classify(p_krBox.GetNegativeVertex(xPlane.m_vNormal)) == CPlane::kiFront
                                  : xPlane.Classify(p_krBox.GetPositiveVertex(xPlane.m_vNormal)) == CPlane::kiBehind;
        if (bOutside) {
            return kiOutside;
        }
    }
    return kiInside;
}

}  // namespace Vesk
