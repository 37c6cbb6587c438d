/*
 * Collects coloured shapes and turns boxes into the triangles of stencil volumes. The queue
 * refuses boxes with non-finite values and files the rest by colour; the geometry functions are
 * separate from it and keep no state. A volume function takes a box, a near plane from
 * SStencilNearPlane::Make and a projector, gathers the points where the volume's edges cross that
 * plane, and has StencilCapFan order and send them before it sends the outer faces.
 */
#include "veskGfx/effects/veskStencilShapes.h"

#include "veskCore/veskSineTable.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>
#include <cmath>

namespace Vesk {

namespace {

constexpr float kfStencilCapSlack = 1.1920929e-7f;
constexpr int32_t kiStencilMaxSegments = 64;
// Corner pairs of the twelve box edges.
constexpr int32_t kaiStencilBoxEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                               {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
// The top, then the four sides.
constexpr int32_t kaiStencilBoxFaces[5][4] = {{4, 5, 7, 6}, {0, 1, 5, 4}, {2, 0, 4, 6}, {1, 3, 7, 5}, {3, 2, 6, 7}};
// Splits a quad into triangles 0-1-2 and 0-2-3, which works because each face row lists its
// corners in order round the edge.
constexpr uint16_t kaiStencilQuad[6] = {0, 1, 2, 0, 2, 3};

// Appends where the edge a-b crosses the plane, when one end is behind it
// and the other is not.
void StencilEdgeCrossing(const Vec3& p_krvA, float p_fA, const Vec3& p_krvB, float p_fB, std::vector<Vec3>& po_rvvOut)
{
    // Zero counts as in front, so an edge that touches the plane from the front adds nothing. Past
    // this test exactly one distance is negative, so the divisor below cannot be zero.
    if ((p_fA < 0.0f) == (p_fB < 0.0f)) {
        return;
    }
    // Share of the way from a to b: distances -1 and 3 give -1 / -4 = 0.25.
    const float fT = p_fA / (p_fA - p_fB);
    po_rvvOut.push_back(p_krvA + (p_krvB - p_krvA) * fT);
}

}  // namespace

bool CStencilShapeQueue::Add(uint32_t p_iColor, int32_t p_iKind, const float (&p_krafBox)[6])
{
    // Runs before the group lookup, so a refused box does not leave an empty colour group behind,
    // which would make IsEmpty() false.
    for (const float fValue : p_krafBox) {
        if (!std::isfinite(fValue)) {
            YLogHook::Log(kpkChannel, kiLogError, "AddShape: box of kind %d has a value that is not finite, dropped",
                          static_cast<int>(p_iKind));
            return false;
        }
    }
    auto itGroup = std::find_if(m_vxGroups.begin(), m_vxGroups.end(), [p_iColor](const SStencilColorGroup& p_krGroup) {
        return p_krGroup.m_iColor == p_iColor;
    });
    if (itGroup == m_vxGroups.end()) {
        m_vxGroups.push_back(SStencilColorGroup{p_iColor, {}});
        itGroup = m_vxGroups.end() - 1;
    }
    SStencilShape xShape;
    xShape.m_iKind = p_iKind;
    std::copy(std::begin(p_krafBox), std::end(p_krafBox), xShape.m_afBox);
    itGroup->m_vxShapes.push_back(xShape);
    return true;
}

// A x B works out as d scaled by the squared length of A, so the normal points along the view. Up
// must not be parallel to d: A would be zero and leave no direction to normalise.
SStencilNearPlane SStencilNearPlane::Make(const Vec3& p_krvCentre, const Vec3& p_krvCorner, const Vec3& p_krvLookAt,
                                          const Vec3& p_krvUp)
{
    SStencilNearPlane xPlane;
    xPlane.m_vCentre = p_krvCentre;
    xPlane.m_fHalfDiagonal = Length(p_krvCorner - p_krvCentre);
    const Vec3 vD = p_krvLookAt - p_krvCentre;
    const Vec3 vA = Cross(p_krvUp, vD);
    const Vec3 vB = Cross(vD, vA);
    xPlane.m_vNormal = Normalized(Cross(vA, vB));
    xPlane.m_fDistance = Dot(xPlane.m_vNormal, p_krvCentre);
    return xPlane;
}

int32_t StencilCylinderSegments(float p_fHalfX, float p_fHalfY)
{
    // Squared in double, where the square of a float cannot overflow. Half sizes 3 and 4 give a
    // radius of 5 and a log2 of 2.32, rounded to 2, so 8 segments; a radius of 1.2 rounds to 0 and
    // is clamped up to 1.
    const double fLog =
        std::log2(std::sqrt(static_cast<double>(p_fHalfX) * p_fHalfX + static_cast<double>(p_fHalfY) * p_fHalfY));
    // Finite boxes only reach here; a zero-sized one gives -inf.
    if (!(fLog > 0.0)) {
        return 1;
    }
    const double fSegments = 4.0 * std::round(fLog);
    return static_cast<int32_t>(std::clamp(fSegments, 1.0, static_cast<double>(kiStencilMaxSegments)));
}

Vec3 StencilBoxCorner(const float (&p_krafBox)[6], int32_t p_iCorner)
{
    // Corner 5 has bits 0 and 2 set: maximum x, minimum y, maximum z. The edge and face tables
    // rely on this numbering.
    return Vec3(p_krafBox[0] + ((p_iCorner & 1) != 0 ? p_krafBox[3] : 0.0f),
                p_krafBox[1] + ((p_iCorner & 2) != 0 ? p_krafBox[4] : 0.0f),
                p_krafBox[2] + ((p_iCorner & 4) != 0 ? p_krafBox[5] : 0.0f));
}

std::vector<Vec3> StencilBoxCapPoints(const float (&p_krafBox)[6], const SStencilNearPlane& p_krPlane)
{
    std::vector<Vec3> vvPoints;
    // The half-diagonal reaches the near rectangle's corners. With 2, a box from 0 to 10 on x lets
    // a centre at -1.5 through but not one at -2.5.
    const float fGrow = p_krPlane.m_fHalfDiagonal + kfStencilCapSlack;
    const float afCentre[3] = {p_krPlane.m_vCentre.x, p_krPlane.m_vCentre.y, p_krPlane.m_vCentre.z};
    for (int32_t i = 0; i < 3; ++i) {
        if (afCentre[i] < p_krafBox[i] - fGrow || afCentre[i] > p_krafBox[i] + p_krafBox[i + 3] + fGrow) {
            return vvPoints;
        }
    }
    for (const auto& kraiEdge : kaiStencilBoxEdges) {
        const Vec3 vA = StencilBoxCorner(p_krafBox, kraiEdge[0]);
        const Vec3 vB = StencilBoxCorner(p_krafBox, kraiEdge[1]);
        StencilEdgeCrossing(vA, p_krPlane.SignedDistance(vA), vB, p_krPlane.SignedDistance(vB), vvPoints);
    }
    return vvPoints;
}

void StencilCapFan(std::vector<Vec3> p_vvPoints, const StencilProjector& p_krProject, IStencilVolumeSink& p_rxSink)
{
    const int32_t iCount = static_cast<int32_t>(p_vvPoints.size());
    if (iCount < 3) {
        return;
    }
    Vec3 vCentroid;
    for (const Vec3& krvPoint : p_vvPoints) {
        vCentroid += krvPoint;
    }
    const Vec3 vCentre = p_krProject(vCentroid / static_cast<float>(iCount));
    std::vector<float> vfAngles;
    for (const Vec3& krvPoint : p_vvPoints) {
        const Vec3 vScreen = p_krProject(krvPoint);
        vfAngles.push_back(std::atan2(vScreen.x - vCentre.x, vScreen.y - vCentre.y));
    }
    for (int32_t i = 0; i < iCount; ++i) {
        for (int32_t j = i + 1; j < iCount; ++j) {
            // Angle and point swap together, so entry i of both arrays still belongs to the same
            // point.
            if (vfAngles[j] < vfAngles[i]) {
                std::swap(vfAngles[i], vfAngles[j]);
                std::swap(p_vvPoints[i], p_vvPoints[j]);
            }
        }
    }
    std::vector<uint16_t> viIndices;
    for (int32_t i = 2; i < iCount; ++i) {
        // Five points give 0-2-1, 0-3-2 and 0-4-3. One fan covers the cap because a plane cuts
        // these convex shapes in a convex outline.
        viIndices.insert(viIndices.end(), {0, static_cast<uint16_t>(i), static_cast<uint16_t>(i - 1)});
    }
    p_rxSink.AddPiece(p_vvPoints.data(), iCount, viIndices.data(), static_cast<int32_t>(viIndices.size()));
}

void StencilBoxVolume(const float (&p_krafBox)[6], const SStencilNearPlane& p_krPlane,
                      const StencilProjector& p_krProject, IStencilVolumeSink& p_rxSink)
{
    StencilCapFan(StencilBoxCapPoints(p_krafBox, p_krPlane), p_krProject, p_rxSink);
    Vec3 avFaces[20];
    uint16_t aiIndices[30];
    for (int32_t k = 0; k < 5; ++k) {
        for (int32_t c = 0; c < 4; ++c) {
            avFaces[4 * k + c] = StencilBoxCorner(p_krafBox, kaiStencilBoxFaces[k][c]);
        }
        for (int32_t i = 0; i < 6; ++i) {
            // Each face has its own four vertices: face 2 uses 8 to 11, with indices 8, 9, 10, 8,
            // 10, 11.
            aiIndices[6 * k + i] = static_cast<uint16_t>(4 * k + kaiStencilQuad[i]);
        }
    }
    p_rxSink.AddPiece(avFaces, 20, aiIndices, 30);
}

void StencilCylinderVolume(const float (&p_krafBox)[6], const SStencilNearPlane& p_krPlane,
                           const StencilProjector& p_krProject, IStencilVolumeSink& p_rxSink)
{
    const float fA = p_krafBox[3] * 0.5f;
    const float fB = p_krafBox[4] * 0.5f;
    const float fCX = p_krafBox[0] + fA;
    const float fCY = p_krafBox[1] + fB;
    const float fBottom = p_krafBox[2];
    const float fTop = p_krafBox[2] + p_krafBox[5];
    const int32_t iSegments = StencilCylinderSegments(fA, fB);
    const float fStep = 2.0f * kfMathPi / static_cast<float>(iSegments);
    std::vector<Vec3> vvBottom;
    std::vector<Vec3> vvTop;
    for (int32_t i = 0; i < iSegments; ++i) {
        const float fAngle = static_cast<float>(i) * fStep;
        const float fX = fCX + fA * TableCos(fAngle);
        const float fY = fCY + fB * TableSin(fAngle);
        vvBottom.emplace_back(fX, fY, fBottom);
        vvTop.emplace_back(fX, fY, fTop);
    }
    std::vector<Vec3> vvCap;
    for (int32_t i = 0; i < iSegments; ++i) {
        const int32_t iNext = (i + 1) % iSegments;
        const float fB0 = p_krPlane.SignedDistance(vvBottom[i]);
        const float fB1 = p_krPlane.SignedDistance(vvBottom[iNext]);
        const float fT0 = p_krPlane.SignedDistance(vvTop[i]);
        const float fT1 = p_krPlane.SignedDistance(vvTop[iNext]);
        // Takes the bottom rim, the upright at i and the top rim. The upright at iNext is left to
        // the next segment, so its crossing does not enter twice.
        StencilEdgeCrossing(vvBottom[i], fB0, vvBottom[iNext], fB1, vvCap);
        StencilEdgeCrossing(vvBottom[i], fB0, vvTop[i], fT0, vvCap);
        StencilEdgeCrossing(vvTop[i], fT0, vvTop[iNext], fT1, vvCap);
    }
    StencilCapFan(std::move(vvCap), p_krProject, p_rxSink);
    const Vec3 vTopCentre(fCX, fCY, fTop);
    for (int32_t i = 0; i < iSegments; ++i) {
        const int32_t iNext = (i + 1) % iSegments;
        const Vec3 avPiece[7] = {vvBottom[i], vvBottom[iNext], vvTop[iNext], vvTop[i],
                                 vvTop[i],    vvTop[iNext],    vTopCentre};
        // Vertices 0 to 3 form the side quad, 4 to 6 the top triangle with its own copies of the
        // rim points.
        const uint16_t aiPiece[9] = {0, 1, 2, 0, 2, 3, 4, 5, 6};
        p_rxSink.AddPiece(avPiece, 7, aiPiece, 9);
    }
}

}  // namespace Vesk
