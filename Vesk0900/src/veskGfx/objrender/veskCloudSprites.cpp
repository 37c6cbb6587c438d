/*
 * Turns the cloud layer into screen-space quads and appends them to pooled vertex streams. Gather
 * rebuilds the entry list from the layer's banks, culling and then sorting it; Render walks that
 * list in order and hands the entries to DrawSprite, which finds a stream by material and writes
 * four vertices and six indices. Gather has to run before Render for a view, because Render takes
 * the list as it stands. Release drops the entries and the host, after which these three methods
 * return without effect.
 */
#include "veskGfx/objrender/veskCloudSprites.h"

#include "veskCore/veskDXGStream.h"
#include "veskCore/veskGeometry.h"
#include "veskCore/veskRenderSection.h"
#include "veskGfx/objrender/veskCloudLayer.h"

#include "yem/yRefPtr.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace Vesk {

void CCloudSpriteList::Gather()
{
    CCloudLayer* pxLayer = m_pxHost != nullptr ? m_pxHost->GetSpriteLayer() : nullptr;
    if (pxLayer == nullptr) {
        return;
    }
    // Swapping with an empty temporary also gives the old storage back, where clear() would keep
    // the capacity.
    std::vector<SCloudSprite>().swap(m_vxEntries);
    float fWidth = 0.0f;
    float fHeight = 0.0f;
    Vec3 vEye;
    Vec3 vTarget;
    m_pxHost->GetSpriteView(fWidth, fHeight, vEye, vTarget);
    // 0.00125 is 1/800, so a cloud of size 40 reaches 40 pixels from its centre at a width of 800
    // and 80 pixels at 1600.
    const float fScale = fWidth * 0.00125f;
    const Vec3 vDir = Normalized(vTarget - vEye);
    const float fCell = CCloudLayer::kfCellSize;
    for (const SCloudBank& krBank : pxLayer->Banks()) {
        for (const SCloud& krCloud : krBank.m_vxClouds) {
            // Bank offsets are added to the eye in x and y, so the layer travels with the camera;
            // the height is absolute.
            const Vec3 vWorld(vEye.x + krBank.m_fX + fCell * krCloud.m_fX, vEye.y + krBank.m_fY + fCell * krCloud.m_fY,
                              krBank.m_fHeight + fCell * krCloud.m_fZ);
            // Measured along the view direction, not as a radius. It has to come before the
            // projection, which gives no usable pixel for a point behind the eye.
            if (Dot(vWorld - vEye, vDir) < 0.1f) {
                continue;
            }
            const Vec3 vScreen = m_pxHost->ProjectSpritePoint(vWorld);
            const float fSize = fScale * krCloud.m_fSize;
            // The corners lie exactly fSize from the centre at any rotation, so this unrotated
            // square encloses the quad.
            if (vScreen.x - fSize < fWidth && vScreen.x + fSize > 0.0f && vScreen.y - fSize < fHeight &&
                vScreen.y + fSize > 0.0f) {
                m_vxEntries.push_back({vScreen.x, vScreen.y, vScreen.z, fSize, krCloud.m_fRotation, krCloud.m_fAlpha,
                                       krCloud.m_iMaterial});
            }
        }
    }
    Sort(0, static_cast<int32_t>(m_vxEntries.size()) - 1);
}

// Returns the pivot's final index, with strictly smaller depths before it and equal or larger ones
// after it. Depths {0.9, 0.2, 0.5} take 0.2 as pivot, become {0.2, 0.5, 0.9} and return 0. Entries
// of equal depth may change their order.
int32_t CCloudSpriteList::Partition(int32_t p_iLo, int32_t p_iHi)
{
    // The middle entry as pivot, parked at hi while the rest is split.
    std::swap(m_vxEntries[static_cast<size_t>(p_iLo + (p_iHi - p_iLo) / 2)], m_vxEntries[static_cast<size_t>(p_iHi)]);
    const float fPivot = m_vxEntries[static_cast<size_t>(p_iHi)].m_fDepth;
    int32_t iStore = p_iLo;
    for (int32_t i = p_iLo; i < p_iHi; ++i) {
        if (m_vxEntries[static_cast<size_t>(i)].m_fDepth < fPivot) {
            std::swap(m_vxEntries[static_cast<size_t>(i)], m_vxEntries[static_cast<size_t>(iStore)]);
            ++iStore;
        }
    }
    std::swap(m_vxEntries[static_cast<size_t>(iStore)], m_vxEntries[static_cast<size_t>(p_iHi)]);
    return iStore;
}

void CCloudSpriteList::Sort(int32_t p_iLo, int32_t p_iHi)
{
    // The clamp accepts out-of-range bounds; an empty list makes hi -1, so the loop does not run.
    p_iLo = std::max(p_iLo, 0);
    p_iHi = std::min(p_iHi, static_cast<int32_t>(m_vxEntries.size()) - 1);
    // Recursing into the smaller part only keeps the depth logarithmic.
    while (p_iLo < p_iHi) {
        const int32_t iPivot = Partition(p_iLo, p_iHi);
        if (iPivot - p_iLo < p_iHi - iPivot) {
            Sort(p_iLo, iPivot - 1);
            p_iLo = iPivot + 1;
        } else {
            Sort(iPivot + 1, p_iHi);
            p_iHi = iPivot - 1;
        }
    }
}

void CCloudSpriteList::Render()
{
    if (m_pxHost == nullptr) {
        return;
    }
    static CRenderSection s_xSection("Clouds", m_pxHost->GetSpriteStats());
    s_xSection.Begin();
    const uint32_t iColour = m_pxHost->GetSpriteCloudColour();
    for (const SCloudSprite& krSprite : m_vxEntries) {
        DrawSprite(krSprite.m_iMaterial, krSprite.m_fX, krSprite.m_fY, krSprite.m_fDepth, krSprite.m_fSize,
                   krSprite.m_fRotation, krSprite.m_fAlpha, krSprite.m_fDepth > kfFarDepth ? iColour : kiNearColour);
    }
    s_xSection.End();
}

namespace {

// Averages the colour with a grey that falls from 255 at p_fDY = -size through 157 at the centre
// to 30 at +size. A channel of 175 becomes 215 at the first and 102 at the last. Two bytes sum to
// at most 510, so after halving no channel spills into its neighbour.
uint32_t CloudShade(uint32_t p_iColour, float p_fDY, float p_fSize, uint32_t p_iAlpha)
{
    const float fRatio = p_fSize > 0.0f ? p_fDY / p_fSize : 0.0f;
    const uint32_t iM = static_cast<uint32_t>(std::min(255.0f, std::trunc(157.0f - 127.0f * fRatio)));
    const uint32_t iR = (p_iColour >> 16) & 0xFF;
    const uint32_t iG = (p_iColour >> 8) & 0xFF;
    const uint32_t iB = p_iColour & 0xFF;
    return p_iAlpha << 24 | ((iR + iM) >> 1) << 16 | ((iG + iM) >> 1) << 8 | ((iB + iM) >> 1);
}

}  // namespace

void CCloudSpriteList::DrawSprite(int32_t p_iMaterial, float p_fX, float p_fY, float p_fZ, float p_fSize,
                                  float p_fAngle, float p_fAlpha, uint32_t p_iColour)
{
    // The negated test also rejects a NaN alpha; an alpha of 0 passes.
    if (!(p_fAlpha >= 0.0f) || m_pxHost == nullptr) {
        return;
    }
    const YRefPtr<CDXGVStream> xStream(m_pxHost->FindSpriteStream(p_iMaterial));
    if (xStream.Get() == nullptr) {
        return;
    }
    // Indices count from the start of the stream, so they are offset by the vertices already in
    // it, read before this sprite's are added.
    const uint32_t iBase = xStream->GetWrittenVertices();
    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    if (!xStream->Lock(4, 6, pVertices, piIndices)) {
        return;
    }
    // The size is half the diagonal: at angle 0 the quad stands on a corner, and at 45 degrees its
    // sides are parallel to the screen's.
    const float fS = std::sin(p_fAngle) * p_fSize;
    const float fC = std::cos(p_fAngle) * p_fSize;
    const uint32_t iAlpha = static_cast<uint32_t>(std::min(p_fAlpha, 1.0f) * 255.0f);
    const float aafCorners[4][4] = {
        {-fS, -fC, 0.0f, 0.0f}, {fC, -fS, 1.0f, 0.0f}, {-fC, fS, 0.0f, 1.0f}, {fS, fC, 1.0f, 1.0f}};
    SCloudVertex axVertices[4];
    for (int32_t i = 0; i < 4; ++i) {
        const float* pkfCorner = aafCorners[i];
        axVertices[i] = {p_fX + pkfCorner[0],
                         p_fY + pkfCorner[1],
                         p_fZ,
                         1.0f / p_fZ,
                         CloudShade(p_iColour, pkfCorner[1], p_fSize, iAlpha),
                         0xFFFFFFFFu,
                         pkfCorner[2],
                         pkfCorner[3]};
    }
    std::memcpy(pVertices, axVertices, sizeof(axVertices));
    const uint16_t iB = static_cast<uint16_t>(iBase);
    // Triangles 0-3-2 and 0-1-3 share the diagonal 0-3 and wind the same way.
    const uint16_t aiIndices[6] = {iB, static_cast<uint16_t>(iB + 3), static_cast<uint16_t>(iB + 2),
                                   iB, static_cast<uint16_t>(iB + 1), static_cast<uint16_t>(iB + 3)};
    std::memcpy(piIndices, aiIndices, sizeof(aiIndices));
    xStream->Unlock(0, 0);
}

void CCloudSpriteList::Release()
{
    std::vector<SCloudSprite>().swap(m_vxEntries);
    m_pxHost = nullptr;
}

}  // namespace Vesk
