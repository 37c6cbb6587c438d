// The triangle tests of the picking: positions into the scratch, then each
// triangle facing the eye against the ray or the rectangle.
#include "veskCore/veskGeometryIntersect.h"
#include "veskGfx/objects/veskObjPick.h"
#include "veskGfx/veskObjRenderDevice.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Vesk {

namespace {

constexpr uint32_t kiPickHitColour = 0xFFFF0000u;

// The process's position and index scratch, grown to the largest sub-mesh.
std::vector<float>& PickPositions()
{
    static std::vector<float> s_vfPositions;
    return s_vfPositions;
}

std::vector<uint16_t>& PickIndices()
{
    static std::vector<uint16_t> s_viIndices;
    return s_viIndices;
}

// The ray's forward half meets the box (slab test); the box is widened a
// little so that decoded points on its faces stay inside.
bool PickRayMeetsBox(const CRay& p_krRay, Vec3 p_vMin, Vec3 p_vMax)
{
    const float afO[3] = {p_krRay.m_vOrigin.x, p_krRay.m_vOrigin.y, p_krRay.m_vOrigin.z};
    const float afD[3] = {p_krRay.m_vDir.x, p_krRay.m_vDir.y, p_krRay.m_vDir.z};
    const float afLo[3] = {p_vMin.x, p_vMin.y, p_vMin.z};
    const float afHi[3] = {p_vMax.x, p_vMax.y, p_vMax.z};
    float fNear = 0.0f;
    float fFar = FLT_MAX;
    for (int32_t c = 0; c < 3; ++c) {
        const float fPad = 1e-4f * (afHi[c] - afLo[c]) + 1e-4f * (1.0f + std::fabs(afLo[c]) + std::fabs(afHi[c]));
        const float fLo = afLo[c] - fPad;
        const float fHi = afHi[c] + fPad;
        if (std::fabs(afD[c]) < 1e-30f) {
            if (afO[c] < fLo || afO[c] > fHi) {
                return false;
            }
            continue;
        }
        float fA = (fLo - afO[c]) / afD[c];
        float fB = (fHi - afO[c]) / afD[c];
        if (fA > fB) {
            std::swap(fA, fB);
        }
        fNear = std::max(fNear, fA);
        fFar = std::min(fFar, fB);
        if (!(fNear <= fFar)) {
            return false;
        }
    }
    return true;
}

// A vertex below the height moves along an edge towards the first vertex
// above it, onto the plane z = h.
void PickLiftToPlane(Vec3 (&p_ravCorners)[3], float p_fHeight)
{
    const Vec3 avFrom[3] = {p_ravCorners[0], p_ravCorners[1], p_ravCorners[2]};
    for (int32_t i = 0; i < 3; ++i) {
        if (!(avFrom[i].z < p_fHeight)) {
            continue;
        }
        for (int32_t j = 0; j < 3; ++j) {
            if (j == i || avFrom[j].z < p_fHeight) {
                continue;
            }
            const float fT = (p_fHeight - avFrom[i].z) / (avFrom[j].z - avFrom[i].z);
            p_ravCorners[i] = avFrom[i] + (avFrom[j] - avFrom[i]) * fT;
            p_ravCorners[i].z = p_fHeight;
            break;
        }
    }
}

// A projected vertex strictly inside the rectangle, in front of the eye
// and before the far plane.
bool PickRectHit(const Vec3 (&p_kavCorners)[3], const SObjPickView& p_krView)
{
    const CIntRect& krRect = *p_krView.m_pkRect;
    const float fLeft = float(std::min(krRect.m_iLeft, krRect.m_iRight));
    const float fRight = float(std::max(krRect.m_iLeft, krRect.m_iRight));
    const float fTop = float(std::min(krRect.m_iTop, krRect.m_iBottom));
    const float fBottom = float(std::max(krRect.m_iTop, krRect.m_iBottom));
    for (const Vec3& krvCorner : p_kavCorners) {
        Vec3 vScreen;
        if (!p_krView.m_pxDevice->ProjectPoint(krvCorner, vScreen)) {
            return false;
        }
        if (fLeft < vScreen.x && vScreen.x < fRight && fTop < vScreen.y && vScreen.y < fBottom && vScreen.z >= 0.0f &&
            vScreen.z <= 1.0f) {
            return true;
        }
    }
    return false;
}

bool PickTriangle(const CTriangle& p_krTriangle, const SObjPickView& p_krView, bool p_bClip, float p_fHeight)
{
    if (p_krView.m_pkRect != nullptr) {
        Vec3 avCorners[3] = {p_krTriangle.m_avPoint[0], p_krTriangle.m_avPoint[1], p_krTriangle.m_avPoint[2]};
        if (p_bClip) {
            PickLiftToPlane(avCorners, p_fHeight);
        }
        return PickRectHit(avCorners, p_krView);
    }
    Vec3 vHit;
    // The intersection counts hits behind the ray's origin: under the
    // cursor means in front of it.
    return IntersectRayTriangle(p_krView.m_xRay, p_krTriangle, vHit) &&
           Dot(vHit - p_krView.m_xRay.m_vOrigin, p_krView.m_xRay.m_vDir) >= 0.0f && (!p_bClip || vHit.z >= p_fHeight);
}

// Where each vertex lies across the ray: two coordinates in a plane
// across its direction, from its origin. A triangle whose three lie on one
// side of either axis cannot meet the ray; the margin keeps triangles the
// exact test could still count (a hit on an edge).
struct SPickAcross
{
    std::vector<float> m_vfUV;
    float m_fMargin = 0.0f;
};

SPickAcross& PickAcross()
{
    static SPickAcross s_xAcross;
    return s_xAcross;
}

void PickProjectAcross(const float* p_pkPositions, int32_t p_iVertices, const CRay& p_krRay, SPickAcross& po_rxOut)
{
    const Vec3& krvD = p_krRay.m_vDir;
    const Vec3 vSide = Normalized(Cross(krvD, std::fabs(krvD.x) < 0.9f * Length(krvD) ? Vec3(1, 0, 0) : Vec3(0, 1, 0)));
    const Vec3 vUp = Normalized(Cross(krvD, vSide));
    po_rxOut.m_vfUV.resize(size_t(p_iVertices) * 2);
    float fLargest = 0.0f;
    for (int32_t k = 0; k < p_iVertices; ++k) {
        const float* pkP = p_pkPositions + 3 * size_t(k);
        const Vec3 vRel(pkP[0] - p_krRay.m_vOrigin.x, pkP[1] - p_krRay.m_vOrigin.y, pkP[2] - p_krRay.m_vOrigin.z);
        const float fU = Dot(vRel, vSide);
        const float fV = Dot(vRel, vUp);
        po_rxOut.m_vfUV[2 * size_t(k)] = fU;
        po_rxOut.m_vfUV[2 * size_t(k) + 1] = fV;
        fLargest = std::max(fLargest, std::fabs(fU) + std::fabs(fV));
    }
    po_rxOut.m_fMargin = 1e-4f * (1.0f + fLargest);
}

bool PickOneSide(float p_fA, float p_fB, float p_fC, float p_fMargin)
{
    return (p_fA > p_fMargin && p_fB > p_fMargin && p_fC > p_fMargin) ||
           (p_fA < -p_fMargin && p_fB < -p_fMargin && p_fC < -p_fMargin);
}

bool PickTriangles(const float* p_pkPositions, int32_t p_iVertices, const std::vector<uint16_t>& p_krviIndices,
                   const SObjPickView& p_krView, bool p_bClip, float p_fHeight)
{
    const bool bRay = p_krView.m_pkRect == nullptr;
    SPickAcross& rxAcross = PickAcross();
    if (bRay) {
        PickProjectAcross(p_pkPositions, p_iVertices, p_krView.m_xRay, rxAcross);
    }
    const float* pkUV = rxAcross.m_vfUV.data();
    const size_t iCount = p_krviIndices.size() / 3 * 3;
    for (size_t i = 0; i < iCount; i += 3) {
        const size_t iA = p_krviIndices[i], iB = p_krviIndices[i + 1], iC = p_krviIndices[i + 2];
        if (bRay && (PickOneSide(pkUV[2 * iA], pkUV[2 * iB], pkUV[2 * iC], rxAcross.m_fMargin) ||
                     PickOneSide(pkUV[2 * iA + 1], pkUV[2 * iB + 1], pkUV[2 * iC + 1], rxAcross.m_fMargin))) {
            continue;
        }
        const float* pkA = p_pkPositions + 3 * iA;
        const float* pkB = p_pkPositions + 3 * iB;
        const float* pkC = p_pkPositions + 3 * iC;
        if (p_bClip && pkA[2] < p_fHeight && pkB[2] < p_fHeight && pkC[2] < p_fHeight) {
            continue;
        }
        const CTriangle xTriangle(Vec3(pkA[0], pkA[1], pkA[2]), Vec3(pkB[0], pkB[1], pkB[2]),
                                  Vec3(pkC[0], pkC[1], pkC[2]));
        const Vec3 vNormal =
            Cross(xTriangle.m_avPoint[1] - xTriangle.m_avPoint[0], xTriangle.m_avPoint[2] - xTriangle.m_avPoint[0]);
        if (!(Dot(vNormal, xTriangle.m_avPoint[2] - p_krView.m_vEye) < 0.0f)) {
            continue;
        }
        if (!PickTriangle(xTriangle, p_krView, p_bClip, p_fHeight)) {
            continue;
        }
        IObjDebugDraw* pxDraw = p_krView.m_bDrawHit ? p_krView.m_pxDevice->GetDebugDraw() : nullptr;
        if (pxDraw != nullptr) {
            pxDraw->DrawTriangleNormal(xTriangle, kiPickHitColour);
        }
        return true;
    }
    return false;
}

// The scratch holding p_iVertices positions.
float* PickScratch(int32_t p_iVertices)
{
    std::vector<float>& rvfPositions = PickPositions();
    if (rvfPositions.size() < size_t(p_iVertices) * 3) {
        rvfPositions.resize(size_t(p_iVertices) * 3);
    }
    return rvfPositions.data();
}

// Each checked sub-mesh's triangles, its positions placed by p_rxPlace
// (scratch, sub-mesh) into the scratch; true at the first hit.
template <class TPlace>
bool PickSubMeshes(const uint8_t* p_pkComponent, const SObjPickView& p_krView, bool p_bClip, float p_fHeight,
                   const TPlace& p_rxPlace)
{
    std::vector<uint16_t>& rviIndices = PickIndices();
    const int32_t iSubs = GetSubMeshCount(p_pkComponent);
    for (int32_t iSub = 0; iSub < iSubs; ++iSub) {
        if (GetSubMeshIndices(p_pkComponent, rviIndices, iSub) == 0) {
            continue;
        }
        const int32_t iVertices = GetSubMeshVertexCount(p_pkComponent, iSub);
        float* pfPositions = PickScratch(iVertices);
        if (p_rxPlace(pfPositions, iSub) &&
            PickTriangles(pfPositions, iVertices, rviIndices, p_krView, p_bClip, p_fHeight)) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<SObjPose>& ObjPickPoses()
{
    static std::vector<SObjPose> s_vxPoses;
    return s_vxPoses;
}

bool PickStaticMesh(const uint8_t* p_pkComponent, const float p_afMatrix[16], const SObjPickView& p_krView,
                    bool p_bClip)
{
    Vec3 vMin, vMax;
    if (!SubMeshWorldBox(p_pkComponent, p_afMatrix, vMin, vMax)) {
        return false;
    }
    if (p_krView.m_pkRect == nullptr && !PickRayMeetsBox(p_krView.m_xRay, vMin, vMax)) {
        return false;
    }
    return PickSubMeshes(p_pkComponent, p_krView, p_bClip, p_afMatrix[14], [&](float* po_pfOut, int32_t p_iSub) {
        return DecodeSubMeshPositions(p_pkComponent, po_pfOut, p_afMatrix, p_iSub);
    });
}

bool PickSkinnedMesh(const uint8_t* p_pkComponent, const float p_afWorld[16], const SObjPickView& p_krView,
                     const SObjPose& p_krPose)
{
    const float afAdd[3] = {p_krPose.m_afRoot[0] + p_afWorld[12], p_krPose.m_afRoot[1] + p_afWorld[13],
                            p_krPose.m_afRoot[2] + p_afWorld[14]};
    return PickSubMeshes(p_pkComponent, p_krView, false, 0.0f, [&](float* po_pfOut, int32_t p_iSub) {
        return SkinSubMeshPositions(p_pkComponent, po_pfOut, p_krPose, afAdd, p_iSub);
    });
}

}  // namespace Vesk
