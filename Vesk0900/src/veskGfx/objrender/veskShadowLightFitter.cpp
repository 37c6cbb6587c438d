/*
 * Fits a light's view and projection matrices around the part of the scene box that a camera sees.
 * BuildBodyPoints clips the camera's view volume to the box and extends the result along the
 * light; FitUniform bounds those points with an orthographic projection, while FitPerspective
 * first warps them so that areas near the camera get more of the map, and falls back to FitUniform
 * where the warp does not work. The scene box has to be set before either fit. Both leave
 * m_vvPoints in the light's view space.
 */
#include "veskGfx/objrender/veskShadowLightFitter.h"

#include "veskCore/veskDebugShapes.h"
#include "veskCore/veskProjection.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

namespace Vesk {

namespace {

// Corner indices of the six faces of a corner box (bit 0 x, bit 1 y, bit 2 z).
constexpr int32_t kaaiFitterFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 2, 6, 4},
                                           {1, 5, 7, 3}, {4, 5, 1, 0}, {7, 6, 2, 3}};

bool FitterCoordMatches(float p_fQ, float p_fP)
{
    // The tolerance is 1% of the second value but at least 0.01: 2 at 200, and 0.01 at 0.5. The
    // equality test comes first because the difference of two equal infinities is NaN.
    return p_fQ == p_fP || std::fabs(p_fQ - p_fP) <= std::max(0.01f * std::fabs(p_fP), 0.01f);
}

bool FitterMatches(const Vec3& p_krvQ, const Vec3& p_krvP)
{
    return FitterCoordMatches(p_krvQ.x, p_krvP.x) && FitterCoordMatches(p_krvQ.y, p_krvP.y) &&
           FitterCoordMatches(p_krvQ.z, p_krvP.z);
}

// Chains the two-point cut lists end to end into one face; false when the
// cut gives no cap.
bool FitterChainCap(std::vector<CShadowLightFitter::CPolygon>& p_rxCuts, CShadowLightFitter::CPolygon& po_rxCap)
{
    if (p_rxCuts.size() < 3) {
        return false;
    }
    // The chain must start from a real edge, so trailing lists that are not pairs go first; those
    // further in are passed over by the search below.
    while (!p_rxCuts.empty() && p_rxCuts.back().size() != 2) {
        p_rxCuts.pop_back();
    }
    if (p_rxCuts.size() < 3) {
        return false;
    }
    po_rxCap = p_rxCuts.back();
    p_rxCuts.pop_back();
    while (!p_rxCuts.empty()) {
        for (size_t k = p_rxCuts.size(); k-- > 0;) {
            const CShadowLightFitter::CPolygon& krList = p_rxCuts[k];
            if (krList.size() != 2) {
                continue;
            }
            // Cut edges come in no fixed direction, so either end may meet the chain, and the
            // opposite end is appended. Edges AB, BC and CA start as C, A, then gain B and finally
            // C again.
            const int32_t iOther =
                FitterMatches(krList[0], po_rxCap.back()) ? 1 : (FitterMatches(krList[1], po_rxCap.back()) ? 0 : -1);
            if (iOther < 0) {
                continue;
            }
            // Moves the match to the back, where the pop below removes it. From here krList names
            // a different list, hence the read through back(). When nothing matches, the same pop
            // discards the last list, so the loop still ends.
            std::swap(p_rxCuts[k], p_rxCuts.back());
            po_rxCap.push_back(p_rxCuts.back()[static_cast<size_t>(iOther)]);
            break;
        }
        p_rxCuts.pop_back();
    }
    // The chain ends where it began.
    po_rxCap.pop_back();
    return po_rxCap.size() >= 3;
}

// The w of the transformed point before any divide; its sign tells on which side of the
// projection's eye plane the point lies.
float FitterTransformW(const Vec3& p_krvPoint, const Mat4& p_krxMatrix)
{
    return p_krvPoint.x * p_krxMatrix.At(0, 3) + p_krvPoint.y * p_krxMatrix.At(1, 3) +
           p_krvPoint.z * p_krxMatrix.At(2, 3) + p_krxMatrix.At(3, 3);
}

// Bounds of the transformed points; an axis of (nearly) no extent is
// widened so that the orthographic fit stays finite.
void FitterBounds(const std::vector<Vec3>& p_krvPoints, const Mat4& p_krxMatrix, Vec3& po_rvMin, Vec3& po_rvMax)
{
    po_rvMin = Vec3(FLT_MAX, FLT_MAX, FLT_MAX);
    po_rvMax = Vec3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (const Vec3& krvPoint : p_krvPoints) {
        const Vec3 vOut = TransformCoord(krvPoint, p_krxMatrix);
        po_rvMin = Vec3(std::min(po_rvMin.x, vOut.x), std::min(po_rvMin.y, vOut.y), std::min(po_rvMin.z, vOut.z));
        po_rvMax = Vec3(std::max(po_rvMax.x, vOut.x), std::max(po_rvMax.y, vOut.y), std::max(po_rvMax.z, vOut.z));
    }
    for (float* pfMin : {&po_rvMin.x, &po_rvMin.y, &po_rvMin.z}) {
        // Applies the axis offset found in the minimum to the maximum, which relies on Vec3
        // holding x, y and z next to each other in that order.
        float* pfMax = &po_rvMax.x + (pfMin - &po_rvMin.x);
        const float fCentre = (*pfMin + *pfMax) * 0.5f;
        // The half width grows with the coordinate, as 1e-4 would vanish in float rounding at
        // 10000; there it becomes 0.1.
        const float fHalf = std::max(1e-4f, std::fabs(fCentre) * 1e-5f);
        if (!(*pfMax - *pfMin >= 2.0f * fHalf)) {
            *pfMin = fCentre - fHalf;
            *pfMax = fCentre + fHalf;
        }
    }
}

bool FitterFinite(const Mat4& p_krxMatrix)
{
    return std::all_of(std::begin(p_krxMatrix.m), std::end(p_krxMatrix.m), [](float f) { return std::isfinite(f); });
}

// The view direction as up unless it is (nearly) parallel to the light:
// then the axis the light leans on least.
Vec3 FitterUp(const Vec3& p_krvLightDir, const Vec3& p_krvViewDir)
{
    // Both vectors are normalised, so this is the squared sine of their angle, and the limit is
    // about 0.0001 radians.
    if (LengthSq(Cross(Normalized(p_krvViewDir), Normalized(p_krvLightDir))) > 1e-8f) {
        return p_krvViewDir;
    }
    const Vec3 vAbs(std::fabs(p_krvLightDir.x), std::fabs(p_krvLightDir.y), std::fabs(p_krvLightDir.z));
    if (vAbs.x <= vAbs.y && vAbs.x <= vAbs.z) {
        return Vec3(1.0f, 0.0f, 0.0f);
    }
    return vAbs.y <= vAbs.z ? Vec3(0.0f, 1.0f, 0.0f) : Vec3(0.0f, 0.0f, 1.0f);
}

}  // namespace

// Builds a view matrix for row vectors. The third column is the negated direction, so points ahead
// of the eye get negative z: from the origin along +z with +y up, (1, 2, 3) becomes (1, 2, -3).
// The up vector must not be parallel to the direction, or the first cross product is zero;
// FitterUp sees to that for FitUniform.
Mat4 CShadowLightFitter::LookAt(const Vec3& p_krvEye, const Vec3& p_krvDir, const Vec3& p_krvUp)
{
    const Vec3 vR = Normalized(Cross(p_krvUp, p_krvDir));
    const Vec3 vS = Normalized(Cross(p_krvDir, vR));
    const Vec3 vD = Normalized(p_krvDir);
    Mat4 xM;
    const Vec3* apkvColumns[3] = {&vR, &vS, &vD};
    for (int32_t j = 0; j < 3; ++j) {
        const float fSign = j == 2 ? -1.0f : 1.0f;
        xM.At(0, j) = fSign * apkvColumns[j]->x;
        xM.At(1, j) = fSign * apkvColumns[j]->y;
        xM.At(2, j) = fSign * apkvColumns[j]->z;
        xM.At(3, j) = -fSign * Dot(*apkvColumns[j], p_krvEye);
    }
    xM.At(3, 3) = 1.0f;
    return xM;
}

// Maps x and y of the box to -1..1 and z to 0..1. An x range of 2 to 6 gives a scale of 0.5 and a
// shift of -2, so 2 lands on -1 and 6 on 1. No extent may be zero, which the widening in
// FitterBounds provides for.
Mat4 CShadowLightFitter::OrthoFromBox(const Vec3& p_krvMin, const Vec3& p_krvMax)
{
    Mat4 xM;
    xM.At(0, 0) = 2.0f / (p_krvMax.x - p_krvMin.x);
    xM.At(1, 1) = 2.0f / (p_krvMax.y - p_krvMin.y);
    xM.At(2, 2) = 1.0f / (p_krvMax.z - p_krvMin.z);
    xM.At(3, 0) = -(p_krvMin.x + p_krvMax.x) / (p_krvMax.x - p_krvMin.x);
    xM.At(3, 1) = -(p_krvMin.y + p_krvMax.y) / (p_krvMax.y - p_krvMin.y);
    xM.At(3, 2) = -p_krvMin.z / (p_krvMax.z - p_krvMin.z);
    xM.At(3, 3) = 1.0f;
    return xM;
}

bool CShadowLightFitter::SegmentPlaneIntersect(const CPlane& p_krPlane, const Vec3& p_krvA, const Vec3& p_krvB,
                                               Vec3& po_rvPoint)
{
    const Vec3 vEdge = p_krvB - p_krvA;
    const float fDenom = Dot(p_krPlane.m_vNormal, vEdge);
    if (fDenom == 0.0f) {
        return false;
    }
    // The plane is the set of points whose dot product with the normal equals m_fD. For y = 5 and
    // a segment from y = 2 to y = 8, this gives 3 / 6 = 0.5. Both ends count as hits, and the
    // output stays untouched on failure.
    const float fT = (p_krPlane.m_fD - Dot(p_krPlane.m_vNormal, p_krvA)) / fDenom;
    if (!(fT >= 0.0f && fT <= 1.0f)) {
        return false;
    }
    po_rvPoint = p_krvA + vEdge * fT;
    return true;
}

void CShadowLightFitter::ClipPolygonByPlane(const CPolygon& p_krPolygon, const CPlane& p_krPlane, CPolygon& po_rxOut,
                                            CPolygon& po_rxCut)
{
    const size_t iCount = p_krPolygon.size();
    if (iCount < 3) {
        return;
    }
    std::vector<bool> vbOutside(iCount);
    for (size_t i = 0; i < iCount; ++i) {
        // The kept side is distance 0 or less, so a corner lying on the plane is inside.
        vbOutside[i] = p_krPlane.Distance(p_krPolygon[i]) > 0.0f;
    }
    for (size_t i = 0; i < iCount; ++i) {
        const size_t j = (i + 1) % iCount;
        Vec3 vCut;
        // The cut point goes in before the edge's end corner, which preserves the winding. A
        // triangle with one corner outside comes out with four corners, and the two cut points
        // become one edge of the cap.
        if (vbOutside[i] != vbOutside[j] && SegmentPlaneIntersect(p_krPlane, p_krPolygon[i], p_krPolygon[j], vCut)) {
            po_rxOut.push_back(vCut);
            po_rxCut.push_back(vCut);
        }
        if (!vbOutside[j]) {
            po_rxOut.push_back(p_krPolygon[j]);
        }
    }
}

void CShadowLightFitter::ClipBodyByPlane(CBody& p_rxBody, const CPlane& p_krPlane)
{
    CBody xKept;
    std::vector<CPolygon> vxCuts;
    for (const CPolygon& krFace : p_rxBody) {
        CPolygon xFace;
        CPolygon xCut;
        ClipPolygonByPlane(krFace, p_krPlane, xFace, xCut);
        if (!xFace.empty()) {
            xKept.push_back(std::move(xFace));
            // A face that the plane misses still adds an empty cut list here, which FitterChainCap
            // has to skip.
            vxCuts.push_back(std::move(xCut));
        }
    }
    p_rxBody = std::move(xKept);
    CPolygon xCap;
    // The cap closes the hole left by the cut, so that the next plane again meets a closed body.
    if (FitterChainCap(vxCuts, xCap)) {
        p_rxBody.push_back(std::move(xCap));
    }
}

void CShadowLightFitter::ClipBodyByBox(CBody& p_rxBody, const CAABox& p_krBox)
{
    const Vec3& krvM = p_krBox.m_vOrigin;
    const Vec3 vMax = p_krBox.GetMax();
    // The normals point out of the box, so its inside has a distance of 0 or less to all six
    // planes. The minimum sides negate both normal and offset: y >= m becomes -y <= -m.
    const CPlane axPlanes[6] = {
        CPlane(Vec3(0.0f, -1.0f, 0.0f), -krvM.y), CPlane(Vec3(0.0f, 1.0f, 0.0f), vMax.y),
        CPlane(Vec3(-1.0f, 0.0f, 0.0f), -krvM.x), CPlane(Vec3(1.0f, 0.0f, 0.0f), vMax.x),
        CPlane(Vec3(0.0f, 0.0f, -1.0f), -krvM.z), CPlane(Vec3(0.0f, 0.0f, 1.0f), vMax.z),
    };
    for (const CPlane& krPlane : axPlanes) {
        ClipBodyByPlane(p_rxBody, krPlane);
    }
}

// Narrows the ray to the interval inside all slabs: negative p raises the entry, positive p lowers
// the exit. In a box from 0 to 10, a ray from (5, 5, 5) along (0, 0, -1) exits at t = 5, at (5, 5,
// 0). The entry starts at 0, so a box behind the origin is a miss. The direction need not be of
// unit length.
bool CShadowLightFitter::RayExitFromBox(const Vec3& p_krvOrigin, const Vec3& p_krvDir, const CAABox& p_krBox,
                                        Vec3& po_rvExit)
{
    const Vec3 vMax = p_krBox.GetMax();
    // Slabs -z, +z, -y, +y, -x, +x: (p, q) per side.
    const float aafSlabs[6][2] = {
        {-p_krvDir.z, p_krvOrigin.z - p_krBox.m_vOrigin.z}, {p_krvDir.z, vMax.z - p_krvOrigin.z},
        {-p_krvDir.y, p_krvOrigin.y - p_krBox.m_vOrigin.y}, {p_krvDir.y, vMax.y - p_krvOrigin.y},
        {-p_krvDir.x, p_krvOrigin.x - p_krBox.m_vOrigin.x}, {p_krvDir.x, vMax.x - p_krvOrigin.x},
    };
    float fT0 = 0.0f;
    float fT1 = FLT_MAX;
    for (const auto& krafSlab : aafSlabs) {
        const float fP = krafSlab[0];
        const float fQ = krafSlab[1];
        if (fP < 0.0f) {
            const float fR = fQ / fP;
            if (fR > fT1) {
                return false;
            }
            fT0 = std::max(fT0, fR);
        } else if (fP > 0.0f) {
            const float fR = fQ / fP;
            if (fR < fT0) {
                return false;
            }
            fT1 = std::min(fT1, fR);
        } else if (fQ < 0.0f) {
            return false;
        }
    }
    po_rvExit = p_krvOrigin + p_krvDir * fT1;
    return true;
}

CShadowLightFitter::CBody CShadowLightFitter::ViewVolumeBody(const Mat4& p_krxInverseViewProjection)
{
    Vec3 avCorners[8];
    for (int32_t i = 0; i < 8; ++i) {
        // Clip depth runs from 0 to 1, unlike x and y. The bits follow the numbering of the face
        // table: corner 5 is (1, -1, 1).
        const Vec3 vClip((i & 1) != 0 ? 1.0f : -1.0f, (i & 2) != 0 ? 1.0f : -1.0f, (i & 4) != 0 ? 1.0f : 0.0f);
        avCorners[i] = TransformCoord(vClip, p_krxInverseViewProjection);
    }
    CBody xBody;
    for (const auto& kraiFace : kaaiFitterFaces) {
        xBody.push_back(
            {avCorners[kraiFace[0]], avCorners[kraiFace[1]], avCorners[kraiFace[2]], avCorners[kraiFace[3]]});
    }
    return xBody;
}

void CShadowLightFitter::Store(const Vec3& p_krvEye, const Vec3& p_krvViewDir, const Vec3& p_krvLightDir)
{
    m_vEye = p_krvEye;
    m_vViewDir = p_krvViewDir;
    m_vLightDir = p_krvLightDir;
}

void CShadowLightFitter::BuildBodyPoints(const Mat4& p_krxViewProjection, const Vec3& p_krvLightDir, bool p_bRecord)
{
    Mat4 xInverse;
    // A singular matrix gives the identity: the clip box itself.
    p_krxViewProjection.Invert(xInverse);
    CBody xBody = ViewVolumeBody(xInverse);
    // Recording serves DrawDebugBodies; a fit without it leaves the previously recorded bodies in
    // place.
    if (p_bRecord) {
        m_xBodyUnclipped = xBody;
    }
    ClipBodyByBox(xBody, m_xSceneBox);
    if (p_bRecord) {
        m_xBodyClipped = xBody;
    }
    m_vvPoints.clear();
    for (const CPolygon& krFace : xBody) {
        m_vvPoints.insert(m_vvPoints.end(), krFace.begin(), krFace.end());
    }
    // The count is taken before the loop because exit points are appended to the same vector; they
    // must not cast rays themselves. Corners shared between faces occur several times, which does
    // not alter the bounds.
    const size_t iCorners = m_vvPoints.size();
    for (size_t i = 0; i < iCorners; ++i) {
        Vec3 vExit;
        if (RayExitFromBox(m_vvPoints[i], p_krvLightDir, m_xSceneBox, vExit)) {
            m_vvPoints.push_back(vExit);
        }
    }
    // Nothing of the view lies in the scene: cover the whole scene.
    if (m_vvPoints.empty()) {
        for (int32_t i = 0; i < 8; ++i) {
            m_vvPoints.push_back(m_xSceneBox.GetCorner(i));
        }
    }
}

Mat4 CShadowLightFitter::FitUniform(Mat4& po_rxView, Mat4& po_rxProjection, const Mat4& p_krxViewProjection,
                                    const Vec3& p_krvEye, const Vec3& p_krvViewDir, const Vec3& p_krvLightDir,
                                    uint32_t p_iFlags)
{
    Store(p_krvEye, p_krvViewDir, p_krvLightDir);
    // Only the low byte of the flags is looked at, to switch recording on.
    BuildBodyPoints(p_krxViewProjection, p_krvLightDir, (p_iFlags & 0xFF) != 0);
    po_rxView = LookAt(p_krvEye, p_krvLightDir, FitterUp(p_krvLightDir, p_krvViewDir));
    for (Vec3& rvPoint : m_vvPoints) {
        rvPoint = TransformCoord(rvPoint, po_rxView);
    }
    Vec3 vMin;
    Vec3 vMax;
    // The points are already in light view space, so the bounds are taken under the identity.
    FitterBounds(m_vvPoints, MatIdentity(), vMin, vMax);
    po_rxProjection = OrthoFromBox(vMin, vMax);
    return po_rxProjection;
}

void CShadowLightFitter::FitPerspective(Mat4& po_rxView, Mat4& po_rxProjection, const Mat4& p_krxViewProjection,
                                        const Vec3& p_krvEye, const Vec3& p_krvViewDir, const Vec3& p_krvLightDir,
                                        uint32_t p_iFlags)
{
    const float fCos = Dot(p_krvLightDir, p_krvViewDir);
    // Holds for unit vectors only; the max keeps rounding from putting a negative number under the
    // root.
    const float fSin = std::sqrt(std::max(0.0f, 1.0f - fCos * fCos));
    // With the view nearly along the light, fG below would grow without limit. The negated test
    // sends a NaN to the uniform fit as well.
    if (!(fSin >= kfMinSinGamma)) {
        FitUniform(po_rxView, po_rxProjection, p_krxViewProjection, p_krvEye, p_krvViewDir, p_krvLightDir, p_iFlags);
        return;
    }
    Store(p_krvEye, p_krvViewDir, p_krvLightDir);
    BuildBodyPoints(p_krxViewProjection, p_krvLightDir, (p_iFlags & 0xFF) != 0);
    const std::vector<Vec3> vvWorld = m_vvPoints;
    // The part of the view direction perpendicular to the light. It becomes the light view's y
    // axis, along which the warp works.
    const Vec3 vUp = Normalized(Cross(p_krvLightDir, Cross(p_krvViewDir, p_krvLightDir)));
    Vec3 vMin;
    Vec3 vMax;
    FitterBounds(vvWorld, LookAt(p_krvEye, p_krvLightDir, vUp), vMin, vMax);
    const float fExtent = std::fabs(vMax.y - vMin.y);
    const float fG = 1.0f / fSin;
    // A larger near distance weakens the warp. With an extent of 8, a sine of 1 gives near 4 and
    // far 12, while a sine of 0.5 gives a near of about 10.9.
    const float fNear = fG * (fG + std::sqrt(fG * (fG + fExtent * fSin)));
    const float fFar = fNear + fExtent;
    // Moves the eye back against the up vector, so that the camera's eye ends at y = near - 1,
    // which is 3 for a near of 4.
    const Mat4 xView = LookAt(p_krvEye - vUp * (fNear - 1.0f), p_krvLightDir, vUp);
    // A perspective along y: w becomes y, so x and z shrink with distance from the warp's eye.
    // With near 4 and far 12, y = 4 maps to -1 and y = 12 to 1.
    Mat4 xWarp;
    xWarp.At(0, 0) = 1.0f;
    xWarp.At(1, 1) = (fFar + fNear) / (fFar - fNear);
    xWarp.At(1, 3) = 1.0f;
    xWarp.At(2, 2) = 1.0f;
    xWarp.At(3, 1) = -2.0f * fFar * fNear / (fFar - fNear);
    const Mat4 xLight = MatMultiply(xView, xWarp);
    // A point on or behind the warp's eye plane has no place in the warped
    // space: such a body gets the uniform fit.
    const bool bInFront = std::all_of(vvWorld.begin(), vvWorld.end(),
                                      [&](const Vec3& krvPoint) { return FitterTransformW(krvPoint, xLight) > 0.0f; });
    // The bounds are taken after the warp's divide, so the orthographic step that follows fits the
    // warped shape.
    FitterBounds(vvWorld, xLight, vMin, vMax);
    const Mat4 xProjection = MatMultiply(xWarp, OrthoFromBox(vMin, vMax));
    // Results stay in locals until this test has passed. The fallback builds its points afresh and
    // writes both outputs itself.
    if (!bInFront || !FitterFinite(xView) || !FitterFinite(xProjection)) {
        FitUniform(po_rxView, po_rxProjection, p_krxViewProjection, p_krvEye, p_krvViewDir, p_krvLightDir, p_iFlags);
        return;
    }
    po_rxView = xView;
    po_rxProjection = xProjection;
    for (Vec3& rvPoint : m_vvPoints) {
        rvPoint = TransformCoord(rvPoint, xView);
    }
}

// Draws the bodies last recorded by a fit whose flags had a non-zero low byte. The modulo closes
// each face's outline, and an edge shared by two faces is drawn twice.
void CShadowLightFitter::DrawDebugBodies(IDebugLines& p_rxLines) const
{
    const std::pair<const CBody*, uint32_t> axBodies[2] = {{&m_xBodyClipped, kiClippedColour},
                                                           {&m_xBodyUnclipped, kiUnclippedColour}};
    for (const auto& krxBody : axBodies) {
        for (const CPolygon& krFace : *krxBody.first) {
            for (size_t i = 0; i < krFace.size(); ++i) {
                p_rxLines.DrawGradientLine(krFace[i], krFace[(i + 1) % krFace.size()], krxBody.second, krxBody.second);
            }
        }
    }
}

}  // namespace Vesk
