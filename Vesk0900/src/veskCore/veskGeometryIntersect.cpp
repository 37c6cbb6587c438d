/*
 * Tests rays, lines and segments against triangles, planes, boxes and spheres, and two flat
 * rectangles against each other. Plane tests share one helper that solves for the crossing
 * parameter and refuses near-parallel input; the ray form also refuses crossings behind the
 * origin. The line-triangle and axis-aligned box tests build planes and go through those, while
 * one oriented box test runs the ray-triangle test over the box's faces. Nothing is kept between
 * calls.
 */
#include "veskCore/veskGeometryIntersect.h"

#include "veskCore/veskInterp.h"

#include <algorithm>
#include <cfloat>
#include <utility>

namespace Vesk {

namespace {

// Determinants and denominators closer to 0 than this mean "parallel".
constexpr float kfParallel = 0.0001f;

bool WithinRange(float p_fValue, float p_fLow, float p_fHigh)
{
    return p_fLow <= p_fValue && p_fValue <= p_fHigh;
}

bool NearZero(float p_fValue)
{
    return -kfParallel < p_fValue && p_fValue < kfParallel;
}

// The ray parameter of the plane crossing; false when near-parallel.
bool PlaneParam(const CRay& p_krRay, const CPlane& p_krPlane, float& po_rfT)
{
    // Negated because a ray approaching from the front runs against the normal: 5 units in front
    // and moving 1 unit per step against a unit normal gives 5 / 1, so t is 5.
    const float fDenominator = -Dot(p_krPlane.m_vNormal, p_krRay.m_vDir);
    if (NearZero(fDenominator)) {
        return false;
    }
    po_rfT = p_krPlane.Distance(p_krRay.m_vOrigin) / fDenominator;
    return true;
}

// The face of the box, given by three corner numbers, meets the ray at a
// point within the extent along the two other axes p_iA and p_iB (0 x,
// 1 y, 2 z).
bool HitsFace(const CRay& p_krRay, const CAABox& p_krBox, int32_t p_iC0, int32_t p_iC1, int32_t p_iC2, int32_t p_iA,
              int32_t p_iB)
{
    CPlane xFace;
    xFace.SetFromPoints(p_krBox.GetCorner(p_iC0), p_krBox.GetCorner(p_iC1), p_krBox.GetCorner(p_iC2));
    Vec3 vHit;
    if (!IntersectRayPlane(p_krRay, xFace, vHit)) {
        return false;
    }
    const Vec3 vLocal = vHit - p_krBox.m_vOrigin;
    const float afLocal[3] = {vLocal.x, vLocal.y, vLocal.z};
    const float afSize[3] = {p_krBox.m_vSize.x, p_krBox.m_vSize.y, p_krBox.m_vSize.z};
    return WithinRange(afLocal[p_iA], 0.0f, afSize[p_iA]) && WithinRange(afLocal[p_iB], 0.0f, afSize[p_iB]);
}

float Abs2(const Vec2& p_krvA, const Vec2& p_krvB)
{
    return std::fabs(p_krvA.x * p_krvB.x + p_krvA.y * p_krvB.y);
}

// Half the width of the rectangle's shadow on the axis.
float Reach(const Vec2& p_krvAxis, const COBox2D& p_krBox)
{
    return Abs2(p_krvAxis, p_krBox.m_vAxisU) * p_krBox.m_fHalfU + Abs2(p_krvAxis, p_krBox.m_vAxisV) * p_krBox.m_fHalfV;
}

// The projections of the two rectangles on the axis do not overlap.
bool Separates(const Vec2& p_krvAxis, const Vec2& p_krvD, const COBox2D& p_krA, const COBox2D& p_krB)
{
    // The axis need not have unit length, as its scale multiplies both sides alike. Touching
    // rectangles are not separated: half widths 1 and 1 with centres 2 apart give 2 > 2, which is
    // false.
    return Abs2(p_krvAxis, p_krvD) > Reach(p_krvAxis, p_krA) + Reach(p_krvAxis, p_krB);
}

}  // namespace

bool IntersectRayTriangle(const CRay& p_krRay, const CTriangle& p_krTriangle, Vec3& po_rvPoint)
{
    const Vec3& vP0 = p_krTriangle.m_avPoint[0];
    const Vec3 vE1 = p_krTriangle.m_avPoint[1] - vP0;
    const Vec3 vE2 = p_krTriangle.m_avPoint[2] - vP0;
    const Vec3 vH = Cross(p_krRay.m_vDir, vE2);
    const float fDet = Dot(vE1, vH);
    if (NearZero(fDet)) {
        return false;
    }
    const Vec3 vS = p_krRay.m_vOrigin - vP0;
    // The determinant's sign depends on which side the ray comes from; dividing by it cancels that
    // sign, so one range test serves both sides.
    const float fU = Dot(vS, vH) / fDet;
    if (!WithinRange(fU, 0.0f, 1.0f)) {
        return false;
    }
    const float fV = Dot(p_krRay.m_vDir, Cross(vS, vE1)) / fDet;
    // u and v may each be in range while the point is past the far edge: 0.7 and 0.4 sum to 1.1.
    // The negated form also rejects NaN.
    if (!(fV >= 0.0f && fU + fV <= 1.0f)) {
        return false;
    }
    po_rvPoint = BarycentricPoint(fU, fV, vP0, p_krTriangle.m_avPoint[1], p_krTriangle.m_avPoint[2]);
    return true;
}

bool IntersectLineTriangle(const CRay& p_krRay, const CTriangle& p_krTriangle, Vec3& po_rvPoint)
{
    const Vec3& vA = p_krTriangle.m_avPoint[0];
    const Vec3& vB = p_krTriangle.m_avPoint[1];
    const Vec3& vC = p_krTriangle.m_avPoint[2];
    CPlane xPlane;
    xPlane.SetFromPoints(vA, vB, vC);
    Vec3 vHit;
    if (!IntersectLinePlane(p_krRay, xPlane, vHit)) {
        return false;
    }
    const Vec3& vN = xPlane.m_vNormal;
    CPlane axEdges[3];
    // Each plane stands upright on one edge, holding the edge and the normal's direction. This
    // point order turns its front away from the triangle for either winding, because the normal
    // flips along with the winding.
    axEdges[0].SetFromPoints(vB, vB + vN, vA);
    axEdges[1].SetFromPoints(vC, vC + vN, vB);
    axEdges[2].SetFromPoints(vA, vA + vN, vC);
    for (const CPlane& xEdge : axEdges) {
        if (xEdge.Classify(vHit) == CPlane::kiFront) {
            return false;
        }
    }
    po_rvPoint = vHit;
    return true;
}

bool IntersectRayPlane(const CRay& p_krRay, const CPlane& p_krPlane, Vec3& po_rvPoint)
{
    float fT = 0.0f;
    if (!PlaneParam(p_krRay, p_krPlane, fT) || fT < 0.0f) {
        return false;
    }
    po_rvPoint = p_krRay.m_vOrigin + p_krRay.m_vDir * fT;
    return true;
}

bool IntersectLinePlane(const CRay& p_krRay, const CPlane& p_krPlane, Vec3& po_rvPoint)
{
    float fT = 0.0f;
    if (!PlaneParam(p_krRay, p_krPlane, fT)) {
        return false;
    }
    po_rvPoint = p_krRay.m_vOrigin + p_krRay.m_vDir * fT;
    return true;
}

bool IntersectRayOBox(const CRay& p_krRay, const COBox& p_krBox, Vec3& po_rvFirst, Vec3& po_rvSecond)
{
    static constexpr int32_t kaaiFaces[12][3] = {{0, 1, 2}, {1, 2, 3}, {4, 5, 6}, {5, 6, 7}, {0, 1, 4}, {1, 4, 5},
                                                 {1, 3, 5}, {3, 5, 7}, {0, 2, 4}, {2, 4, 6}, {2, 3, 6}, {3, 6, 7}};
    bool bFirst = false;
    for (const auto& aiFace : kaaiFaces) {
        const CTriangle xTriangle(p_krBox.GetCorner(aiFace[0]), p_krBox.GetCorner(aiFace[1]),
                                  p_krBox.GetCorner(aiFace[2]));
        Vec3 vHit;
        if (!IntersectRayTriangle(p_krRay, xTriangle, vHit)) {
            continue;
        }
        if (bFirst) {
            po_rvSecond = vHit;
            return true;
        }
        po_rvFirst = vHit;
        bFirst = true;
    }
    return false;
}

bool IntersectRayOBoxSlab(const CRay& p_krRay, const COBox& p_krBox)
{
    const Vec3 vToCentre = p_krBox.GetCenter() - p_krRay.m_vOrigin;
    // Starting a hair below zero instead of at minus infinity limits the interval to the part of
    // the ray ahead of its origin.
    float fEntry = -FLT_MIN;
    float fExit = FLT_MAX;
    for (const Vec3& vEdge : p_krBox.m_avEdge) {
        const Vec3 vAxis = Normalized(vEdge);
        const float fHalf = Length(vEdge) * 0.5f;
        const float fE = Dot(vAxis, p_krRay.m_vDir);
        const float fF = Dot(vAxis, vToCentre);
        if (std::fabs(fE) <= kfParallel) {
            // Parallel to this slab: the origin must already lie within it.
            if (std::fabs(fF) > fHalf) {
                return false;
            }
            continue;
        }
        // Where the ray crosses the two slab planes. With the centre 5 ahead, half size 1 and fE 1
        // these are 6 and 4, swapped so that entry is 4 and exit 6; a negative fE already yields
        // them in order.
        float fT1 = (fF + fHalf) / fE;
        float fT2 = (fF - fHalf) / fE;
        if (fT1 > fT2) {
            std::swap(fT1, fT2);
        }
        fEntry = std::max(fEntry, fT1);
        fExit = std::min(fExit, fT2);
        if (fEntry > fExit || fExit < 0.0f) {
            return false;
        }
    }
    return true;
}

bool IntersectRayAABox(const CRay& p_krRay, const CAABox& p_krBox)
{
    const Vec3& vO = p_krRay.m_vOrigin;
    const Vec3 vMin = p_krBox.m_vOrigin;
    const Vec3 vMax = p_krBox.GetMax();
    if (p_krBox.Contains(vO)) {
        return true;
    }
    // From outside, a ray can enter only through a face whose outer side the origin is on, so at
    // most one face per axis is tried. The trailing 1, 2 are y and z, the axes spanning an x face.
    if (vO.x < vMin.x ? HitsFace(p_krRay, p_krBox, 0, 4, 2, 1, 2)
                      : vO.x > vMax.x && HitsFace(p_krRay, p_krBox, 1, 3, 5, 1, 2)) {
        return true;
    }
    if (vO.y < vMin.y ? HitsFace(p_krRay, p_krBox, 0, 1, 4, 0, 2)
                      : vO.y > vMax.y && HitsFace(p_krRay, p_krBox, 2, 3, 6, 0, 2)) {
        return true;
    }
    return vO.z < vMin.z ? HitsFace(p_krRay, p_krBox, 0, 1, 2, 0, 1)
                         : vO.z > vMax.z && HitsFace(p_krRay, p_krBox, 4, 5, 6, 0, 1);
}

bool IntersectRaySphere(const CSegment& p_krSegment, const CSphere& p_krSphere, float* po_pfT)
{
    const Vec3 vM = p_krSegment.m_vOrigin - p_krSphere.m_vCentre;
    const float fA = Dot(p_krSegment.m_vDir, p_krSegment.m_vDir);
    if (!(fA > 0.0f)) {
        return false;
    }
    const float fB = Dot(p_krSegment.m_vDir, vM);
    // A quarter of the usual discriminant, since fB leaves out the factor 2. An origin 3 from the
    // centre, radius 1 and a direction of length 4 straight at it give fA 16, fB -12 and 144 - 128
    // = 16, so t is (12 - 4) / 16 = 0.5.
    const float fDisc = fB * fB - (Dot(vM, vM) - p_krSphere.m_fRadiusSq) * fA;
    if (fDisc < 0.0f) {
        return false;
    }
    const float fRoot = std::sqrt(fDisc);
    const float fT = std::min((-fB + fRoot) / fA, (-fB - fRoot) / fA);
    if (!WithinRange(fT, 0.0f, 1.0f)) {
        return false;
    }
    if (po_pfT != nullptr) {
        *po_pfT = fT;
    }
    return true;
}

bool IntersectOBox2D(const COBox2D& p_krA, const COBox2D& p_krB)
{
    const Vec2 vD(p_krB.m_vCentre.x - p_krA.m_vCentre.x, p_krB.m_vCentre.y - p_krA.m_vCentre.y);
    // Two rectangles that do not overlap have a gap along one of their own side directions, so
    // four axes settle it.
    return !(Separates(p_krA.m_vAxisU, vD, p_krA, p_krB) || Separates(p_krA.m_vAxisV, vD, p_krA, p_krB) ||
             Separates(p_krB.m_vAxisU, vD, p_krA, p_krB) || Separates(p_krB.m_vAxisV, vD, p_krA, p_krB));
}

}  // namespace Vesk
