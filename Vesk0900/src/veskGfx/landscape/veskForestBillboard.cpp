// The cross-hatch billboards of far trees: two crossing side views that
// fade out as the camera looks down, and a top view that fades in.
#include "veskGfx/landscape/veskForestDraw.h"

#include "veskCore/veskDXGStream.h"

#include <cmath>

namespace Vesk {

namespace {

constexpr float kfForestImage = 0.25f;
constexpr uint16_t kaiForestSideIndices[6] = {1, 3, 0, 3, 2, 0};

struct SForestImage
{
    float m_fU;
    float m_fV;
};

// Image n of the 4 x 4 atlas.
SForestImage ForestImage(int32_t p_iImage)
{
    return {kfForestImage * static_cast<float>(p_iImage % 4), kfForestImage * static_cast<float>((p_iImage / 4) % 4)};
}

// |a| x 255 to the nearest integer, a within 0..1.
uint32_t ForestWhite(float p_fAlpha)
{
    const float fAlpha = std::fmin(std::fabs(p_fAlpha), 1.0f) * 255.0f;
    return (static_cast<uint32_t>(fAlpha + 0.5f) << 24) | 0x00FFFFFFu;
}

// A side quad: corners P -/+ (w / 2) v, then raised by h.
void ForestSideQuad(SForestVertex* po_pxOut, const Vec3& p_krvPos, const Vec2& p_krvSide, const Vec2& p_krvAlong,
                    float p_fHalfWidth, float p_fHeight, int32_t p_iImage, uint32_t p_iColor)
{
    const SForestImage xImage = ForestImage(p_iImage);
    // 0.8 x normalise(+-S.x, +-S.y, up) for a unit or zero S: the lower
    // corners keep S, the upper ones lean up by 45 degrees.
    const bool bSide = p_krvSide.x != 0.0f || p_krvSide.y != 0.0f;
    const float afScale[2] = {bSide ? 0.8f : 0.0f, bSide ? 0.8f * 0.70710678f : 0.8f};
    for (int32_t i = 0; i < 4; ++i) {
        const float fSign = (i & 1) != 0 ? 1.0f : -1.0f;
        const float fUp = static_cast<float>(i / 2);
        SForestVertex& rxV = po_pxOut[i];
        rxV.m_fX = p_krvPos.x + fSign * p_fHalfWidth * p_krvAlong.x;
        rxV.m_fY = p_krvPos.y + fSign * p_fHalfWidth * p_krvAlong.y;
        rxV.m_fZ = p_krvPos.z + fUp * p_fHeight;
        const float fScale = afScale[i / 2];
        rxV.m_fNX = fSign * p_krvSide.x * fScale;
        rxV.m_fNY = fSign * p_krvSide.y * fScale;
        rxV.m_fNZ = fUp * fScale;
        rxV.m_iColor = p_iColor;
        rxV.m_fU = xImage.m_fU + kfForestImage * static_cast<float>(i & 1);
        rxV.m_fV = xImage.m_fV + kfForestImage * (1.0f - fUp);
    }
}

// The top view: a level quad at 0.66 h with half sizes hx, hy.
void ForestTopQuad(SForestVertex* po_pxOut, const Vec3& p_krvPos, float p_fHalfX, float p_fHalfY, float p_fHeight,
                   int32_t p_iImage)
{
    const SForestImage xImage = ForestImage(p_iImage);
    for (int32_t i = 0; i < 4; ++i) {
        const float fSX = (i & 1) != 0 ? 1.0f : -1.0f;
        const float fSY = (i / 2) != 0 ? 1.0f : -1.0f;
        SForestVertex& rxV = po_pxOut[i];
        rxV.m_fX = p_krvPos.x + fSX * p_fHalfX;
        rxV.m_fY = p_krvPos.y + fSY * p_fHalfY;
        rxV.m_fZ = p_krvPos.z + 0.66f * p_fHeight;
        rxV.m_fNX = 0.5f * fSX;
        rxV.m_fNY = 0.5f * fSY;
        rxV.m_fNZ = 0.707f;
        rxV.m_iColor = 0xFFFFFFFFu;
        rxV.m_fU = xImage.m_fU + kfForestImage * static_cast<float>(i & 1);
        rxV.m_fV = xImage.m_fV + kfForestImage * static_cast<float>(1 - i / 2);
    }
}

void ForestQuadIndices(uint16_t* po_piOut, int32_t p_iFirst, int32_t p_iBase)
{
    for (int32_t i = 0; i < 6; ++i) {
        po_piOut[i] = static_cast<uint16_t>(p_iBase + p_iFirst + kaiForestSideIndices[i]);
    }
}

}  // namespace

bool CForestDraw::AddFakeTree(CVStreamWriter& p_rxWriter, bool p_bState1, int32_t p_iKind, const Vec3& p_krvPos,
                              const Vec3& p_krvView, float p_fScaleWidth, float p_fScaleHeight) const
{
    if (p_bState1) {
        return false;
    }
    const int32_t iKind = p_iKind < 0 || p_iKind >= kiTreeKinds ? 0 : p_iKind;
    const SForestKind& krKind = m_axTrees[iKind];
    // Normalised here, as the vector types do it, without their calls: a
    // frame holds about a thousand billboards.
    const float fLength = std::sqrt(p_krvView.x * p_krvView.x + p_krvView.y * p_krvView.y + p_krvView.z * p_krvView.z);
    const float fT = fLength > 0.0f ? -(p_krvView.z / fLength) : 0.0f;
    const float fLevel = std::sqrt(p_krvView.y * p_krvView.y + p_krvView.x * p_krvView.x);
    const Vec2 vSide = fLevel > 0.0f ? Vec2(p_krvView.y / fLevel, -p_krvView.x / fLevel) : Vec2();
    const float fW1 = krKind.m_fWidth * p_fScaleWidth * 0.15f;
    const float fW2 = krKind.m_fDepth * p_fScaleWidth * 0.15f;
    const float fH = krKind.m_fHeight * p_fScaleHeight * 0.2f;
    const float fTop = TopFade(fT);
    const bool bFade = m_xSettings.m_bFadeBillboards;
    const uint32_t iVertices = bFade ? kiFadeVertices : kiPlainVertices;
    const uint32_t iIndices = bFade ? kiFadeIndices : kiPlainIndices;
    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    int32_t iBase = 0;
    if (!p_rxWriter.Lock(iVertices, iIndices, pVertices, piIndices, iBase)) {
        return false;
    }
    auto* pxOut = static_cast<SForestVertex*>(pVertices);
    const int32_t iFirstImage = 3 * iKind;
    if (bFade) {
        const float fSide = SideFade(fT);
        const Vec2 vAlong(fSide * vSide.x, fSide * vSide.y);
        ForestSideQuad(pxOut, p_krvPos, vSide, vAlong, fW1 * 0.5f, fH, iFirstImage, ForestWhite(vAlong.x));
        ForestSideQuad(pxOut + 4, p_krvPos, vSide, vAlong, fW1 * 0.5f, fH, iFirstImage + 1, ForestWhite(vAlong.y));
        ForestQuadIndices(piIndices + 6, 4, iBase);
    } else {
        // One view per tree, chosen by its position.
        const int64_t iParity =
            std::llround(static_cast<double>(p_krvPos.x) * 31337.0 + static_cast<double>(p_krvPos.y) * 19562.0);
        ForestSideQuad(pxOut, p_krvPos, vSide, vSide, fW1 * 0.5f, fH, iFirstImage + ((iParity & 1) != 0 ? 1 : 0),
                       0xFFFFFFFFu);
    }
    ForestQuadIndices(piIndices, 0, iBase);
    const int32_t iTop = bFade ? 8 : 4;
    ForestTopQuad(pxOut + iTop, p_krvPos, fTop * fW1 * 0.5f, fTop * fW2 * 0.5f, fH, iFirstImage + 2);
    ForestQuadIndices(piIndices + (bFade ? 12 : 6), iTop, iBase);
    return true;
}

}  // namespace Vesk
