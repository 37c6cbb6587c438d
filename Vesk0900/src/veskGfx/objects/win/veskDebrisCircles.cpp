// Selection circles of the debris renderer: plain rings and merged outlines.
#include "veskCore/veskBox.h"
#include "veskCore/veskRenderJobStream.h"
#include "veskCore/veskRenderSection.h"
#include "veskCore/veskVertexFormats.h"
#include "veskGfx/objects/win/veskDebrisRenderer.h"
#include "veskGfx/objects/veskDebrisVertex.h"
#include "veskGfx/veskTerrain.h"

#include "yem/yTweakHub.h"

#include <cmath>

namespace Vesk {

namespace {

// Draws selection circles on the terrain as thin textured bands. Circles are either drawn at once
// by RenderObjectCircle or queued and drawn by RenderSelectionSpans, which renders separate rings
// or outlines built from the whole queue, depending on the UseSpans switch. Both forms write pairs
// of vertices into a job stream, take their height from GroundZ and pick their colour through the
// texture's U coordinate. They need a started terrain, and the queue is emptied by each
// RenderSelectionSpans call.
constexpr float kfCircleTwoPi = 6.2831855f;
// Passed to GroundZ: ground at 20 puts a vertex at 20.25, while ground at 10 gives 10.25 and is
// raised to the floor of 16.1.
constexpr float kfCircleLift = 0.25f;
constexpr float kfCircleFloor = 16.1f;

// One NaN or infinity here would spread into every vertex of the ring.
bool CircleFinite(const Vec3& p_krvPos, float p_fValue)
{
    return std::isfinite(p_krvPos.x) && std::isfinite(p_krvPos.y) && std::isfinite(p_krvPos.z) &&
           std::isfinite(p_fValue);
}

}  // namespace

// Returns a reference to a function-local static, so the tweak in RenderSelectionSpans can hold
// its address for the life of the program.
bool& CDebrisRenderer::UseSpans()
{
    static bool s_bUseSpans = true;
    return s_bUseSpans;
}

void CDebrisRenderer::QueueObjectCircle(const COBox& p_krBox, int32_t p_iColour, const Vec3& p_krvPos)
{
    QueueCircle(p_krvPos, SelectionRadius(p_krBox.m_avEdge[0], p_krBox.m_avEdge[1]), p_iColour);
}

// Nothing is drawn until RenderSelectionSpans runs.
void CDebrisRenderer::QueueCircle(const Vec3& p_krvPos, float p_fRadius, int32_t p_iColour)
{
    QueueSelectionCircle(m_vxCircles, p_krvPos, p_fRadius, p_iColour);
}

// The unnamed float is ignored. Width and texture coordinates equal those of the queued rings, so
// both look alike.
void CDebrisRenderer::RenderObjectCircle(const COBox& p_krBox, int32_t p_iColour, float, const Vec3& p_krvPos)
{
    const float fU = SelectionColumnU(p_iColour);
    RenderSelectionRing(p_krvPos, SelectionRadius(p_krBox.m_avEdge[0], p_krBox.m_avEdge[1]), 2.0f, fU, 1.0f / 128.0f,
                        fU, 13.0f / 128.0f);
}

// Builds a closed band centred on the radius: radius 10 and width 2 give edges at 9 and 11. Vertex
// 2i is the inner and 2i+1 the outer one; angle 0 points along +y because x uses the sine.
void CDebrisRenderer::RenderSelectionRing(const Vec3& p_krvCentre, float p_fRadius, float p_fWidth, float p_fInnerU,
                                          float p_fInnerV, float p_fOuterU, float p_fOuterV)
{
    CSectionScope xScope(*this, kiSecSelCircle);
    // The terrain test must come first, since GroundZ uses the terrain without checking it.
    if (!FollowsTerrain() || m_pxJobStream == nullptr || !CircleFinite(p_krvCentre, p_fRadius) ||
        !std::isfinite(p_fWidth)) {
        return;
    }
    const int32_t iSegments = SelectionRingSegments(p_fRadius);
    const uint32_t iCount = static_cast<uint32_t>(iSegments);
    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    int32_t iBase = 0;
    // Two vertices per segment are enough, because the last segment reuses the first pair. This
    // needs texture coordinates that stay the same around the ring.
    if (!m_pxJobStream->BeginJob(kVF_PDUV1, D3DPrimitive::kiTriangleList, m_aiMaterials[kiSelection], 0, 0, 2 * iCount,
                                 6 * iCount, pVertices, piIndices, iBase)) {
        return;
    }
    auto* pxV = static_cast<SDebrisVertex*>(pVertices);
    const float fStep = kfCircleTwoPi / static_cast<float>(iSegments);
    const float afRadius[2] = {p_fRadius - p_fWidth * 0.5f, p_fRadius + p_fWidth * 0.5f};
    const float afU[2] = {p_fInnerU, p_fOuterU};
    const float afV[2] = {p_fInnerV, p_fOuterV};
    for (int32_t i = 0; i < iSegments; ++i) {
        const float fAngle = static_cast<float>(i) * fStep;
        for (int32_t k = 0; k < 2; ++k) {
            SDebrisVertex& rxV = pxV[2 * i + k];
            rxV.m_fX = p_krvCentre.x + afRadius[k] * std::sin(fAngle);
            rxV.m_fY = p_krvCentre.y + afRadius[k] * std::cos(fAngle);
            rxV.m_fZ = GroundZ(rxV.m_fX, rxV.m_fY, kfCircleLift, kfCircleFloor);
            rxV.m_iColour = 0xFFFFFFFFu;
            rxV.m_fU = afU[k];
            rxV.m_fV = afV[k];
        }
        // Wraps the last segment to the start: with 16 segments, i = 15 gives j = 0 and indices
        // 1,31,30,30,1,0. The two triangles wind in opposite directions, so culling by winding
        // would drop one of them.
        const int32_t j = (i + 1) % iSegments;
        const int32_t aiTri[6] = {2 * j + 1, 2 * i + 1, 2 * i, 2 * i, 2 * j + 1, 2 * j};
        for (int32_t q = 0; q < 6; ++q) {
            piIndices[6 * i + q] = static_cast<uint16_t>(iBase + aiTri[q]);
        }
    }
    m_pxJobStream->Commit(0, 0);
}

// Without terrain the queued circles are discarded rather than kept, so they don't pile up until
// one exists.
void CDebrisRenderer::RenderSelectionSpans()
{
    CSectionScope xScope(*this, kiSecSelCircle);
    if (!FollowsTerrain()) {
        m_vxCircles.clear();
        return;
    }
    if (m_vxCircles.empty()) {
        return;
    }
    // Registered on the first call that has circles to draw, and tied to the flag tested next.
    static YTweakBool s_xUseSpans("SelectionRender", "UseSpans", &UseSpans());
    if (!UseSpans()) {
        const std::vector<SSelectionCircle> vxCircles = m_vxCircles;
        for (const SSelectionCircle& krC : vxCircles) {
            const float fU = SelectionColumnU(krC.m_iColour);
            RenderSelectionRing(krC.m_vPos, krC.m_fRadius, 2.0f, fU, 1.0f / 128.0f, fU, 13.0f / 128.0f);
        }
    } else {
        for (const SSelectionSpan& krSpan : BuildSelectionSpans(m_vxCircles)) {
            DrawSpan(krSpan);
        }
    }
    m_vxCircles.clear();
}

// Draws an open strip: n points give 2n vertices and n-1 quads, hence 6n-6 indices. No quad joins
// the last point to the first, so a closed outline has to repeat its first point.
void CDebrisRenderer::DrawSpan(const SSelectionSpan& p_krSpan)
{
    const std::vector<Vec2>& krvxP = p_krSpan.m_vxPoints;
    const size_t iCount = krvxP.size();
    if (iCount <= 2 || m_pxJobStream == nullptr) {
        return;
    }
    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    int32_t iBase = 0;
    const uint32_t iM = static_cast<uint32_t>(iCount);
    if (!m_pxJobStream->BeginJob(kVF_PDUV1, D3DPrimitive::kiTriangleList, m_aiMaterials[kiSelection], 0, 0, 2 * iM,
                                 6 * iM - 6, pVertices, piIndices, iBase)) {
        return;
    }
    auto* pxV = static_cast<SDebrisVertex*>(pVertices);
    const float fU = SelectionColumnU(p_krSpan.m_iColour);
    for (size_t k = 0; k < iCount; ++k) {
        // The direction at a point runs from its predecessor to its successor; the end points use
        // their single neighbour. Turning it by 90 degrees gives the normal: from (0,0) to (2,0)
        // it is (0,-1), so the pair lies one unit to each side, as wide as a ring.
        const Vec2& krA = k == 0 ? krvxP[0] : (k + 1 == iCount ? krvxP[iCount - 2] : krvxP[k - 1]);
        const Vec2& krB = k == 0 ? krvxP[1] : (k + 1 == iCount ? krvxP[iCount - 1] : krvxP[k + 1]);
        Vec2 xNormal(krB.y - krA.y, -(krB.x - krA.x));
        xNormal.Normalize();
        for (int32_t s = 0; s < 2; ++s) {
            const float fSign = s == 0 ? 1.0f : -1.0f;
            SDebrisVertex& rxV = pxV[2 * k + static_cast<size_t>(s)];
            rxV.m_fX = krvxP[k].x + fSign * xNormal.x;
            rxV.m_fY = krvxP[k].y + fSign * xNormal.y;
            rxV.m_fZ = GroundZ(rxV.m_fX, rxV.m_fY, kfCircleLift, kfCircleFloor);
            rxV.m_iColour = 0xAFFFFFFFu;
            rxV.m_fU = fU;
            rxV.m_fV = s == 0 ? 1.0f / 128.0f : 13.0f / 128.0f;
        }
    }
    for (size_t k = 0; k + 1 < iCount; ++k) {
        const int32_t i = static_cast<int32_t>(k);
        // The modulo has no effect here, since k + 1 stays below iCount.
        const int32_t j = static_cast<int32_t>((k + 1) % iCount);
        const int32_t aiTri[6] = {2 * j + 1, 2 * i + 1, 2 * i, 2 * i, 2 * j + 1, 2 * j};
        for (int32_t q = 0; q < 6; ++q) {
            piIndices[6 * k + static_cast<size_t>(q)] = static_cast<uint16_t>(iBase + aiTri[q]);
        }
    }
    m_pxJobStream->Commit(0, 0);
}

}  // namespace Vesk
