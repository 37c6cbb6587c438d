// Floating icon rows: drift, colour over time, expiry and their quads.
#include "veskGfx/objects/veskFloatIcons.h"

#include "veskCore/veskDXGStream.h"
#include "veskCore/veskGeometry.h"
#include "veskGfx/objects/veskDebrisVertex.h"

#include <algorithm>
#include <cmath>

namespace Vesk {

namespace {

// Icons with this time to live or more are not expired by DrawPass and stay until Remove.
constexpr float kfIconUnlimited = 1000.0f;
// The icon texture is a grid of 8 x 8 cells.
constexpr float kfIconCell = 0.125f;
// A 32nd of a cell, taken off cell edges so that filtering does not pick up the neighbouring icon.
constexpr float kfIconInset = 1.0f / 256.0f;

bool IconFinite(const SFloatIcon& p_krIcon)
{
    return std::isfinite(p_krIcon.m_afPos[0]) && std::isfinite(p_krIcon.m_afPos[1]) &&
           std::isfinite(p_krIcon.m_afPos[2]) && std::isfinite(p_krIcon.m_fWidth) &&
           std::isfinite(p_krIcon.m_fHeight) && std::isfinite(p_krIcon.m_fSpacing);
}

// (a * w + b * (256 - w)) >> 8 per channel, held to 0..255.
uint32_t IconMix(uint32_t p_iA, uint32_t p_iB, int64_t p_iWeight)
{
    uint32_t iResult = 0;
    for (int32_t iShift = 0; iShift < 32; iShift += 8) {
        const int64_t iA = (p_iA >> iShift) & 0xFFu;
        const int64_t iB = (p_iB >> iShift) & 0xFFu;
        // Weights outside 0..256 are allowed and extrapolate, which is why the sum is signed and
        // 64 bits wide: at the age limit of 1e6 the weight is about 510 million, and times 255
        // that overflows 32 bits.
        const int64_t iMix = (iA * p_iWeight + iB * (256 - p_iWeight)) >> 8;
        iResult |= static_cast<uint32_t>(std::clamp<int64_t>(iMix, 0, 255)) << iShift;
    }
    return iResult;
}

}  // namespace

// Fades from colour 0 through colour 1 at half the life to colour 2 at its end. Age 0.25 gives
// weight 127, about half of each; at 0.5 the second branch starts with weight 0, exactly colour 1.
// Past age 1, which icons without expiry can reach, the change runs on until the channels hit 0 or
// 255.
uint32_t FloatIconColour(const SFloatIcon& p_krIcon, float p_fAge)
{
    // Far past its end every channel has long reached its bound.
    const double fAge = std::clamp(static_cast<double>(p_fAge), -1e6, 1e6);
    if (fAge < 0.5) {
        return IconMix(p_krIcon.m_aiColour[1], p_krIcon.m_aiColour[0], static_cast<int64_t>(510.0 * fAge));
    }
    return IconMix(p_krIcon.m_aiColour[2], p_krIcon.m_aiColour[1], static_cast<int64_t>(510.0 * (fAge - 0.5)));
}

// Advances by the time since the last call, so a second call with the same time changes nothing.
// Spacing is a share of the width, and takes the size growth on top of its own.
void AnimateFloatIcon(SFloatIcon& p_rxIcon, float p_fNow)
{
    const float fDt = p_fNow - p_rxIcon.m_fLastUpdate;
    p_rxIcon.m_fLastUpdate = p_fNow;
    const float fGrow = fDt * p_rxIcon.m_fSizeGrowth;
    p_rxIcon.m_fWidth += fGrow;
    p_rxIcon.m_fHeight += fGrow;
    p_rxIcon.m_fSpacing += fGrow + fDt * p_rxIcon.m_fSpacingGrowth;
    p_rxIcon.m_afPos[2] += fDt * p_rxIcon.m_fRise;
}

// The list owns the icon. The pointer survives later additions, since the vector holds pointers,
// but ends with Remove or expiry in DrawPass. Nothing is drawn until the caller fills m_viIcons.
SFloatIcon* CFloatIconList::Add(float p_fX, float p_fY, float p_fZ, float p_fTimeToLive, float p_fNow)
{
    auto pxIcon = std::make_unique<SFloatIcon>();
    pxIcon->m_afPos[0] = p_fX;
    pxIcon->m_afPos[1] = p_fY;
    pxIcon->m_afPos[2] = p_fZ;
    pxIcon->m_fLastUpdate = p_fNow;
    pxIcon->m_fCreated = p_fNow;
    pxIcon->m_fTimeToLive = p_fTimeToLive;
    m_vpxIcons.push_back(std::move(pxIcon));
    return m_vpxIcons.back().get();
}

// Answers the icon itself, not a position, or null when it is not listed. Only addresses are
// compared, so the argument is not dereferenced.
SFloatIcon* CFloatIconList::IndexOf(const SFloatIcon* p_pkIcon) const
{
    for (const std::unique_ptr<SFloatIcon>& krpxIcon : m_vpxIcons) {
        if (krpxIcon.get() == p_pkIcon) {
            return krpxIcon.get();
        }
    }
    return nullptr;
}

void CFloatIconList::Remove(const SFloatIcon* p_pkIcon)
{
    const auto xAt =
        std::find_if(m_vpxIcons.begin(), m_vpxIcons.end(),
                     [p_pkIcon](const std::unique_ptr<SFloatIcon>& p_krpx) { return p_krpx.get() == p_pkIcon; });
    if (xAt != m_vpxIcons.end()) {
        m_vpxIcons.erase(xAt);
    }
}

// Handles the icons of one blend kind, and animation and expiry happen here as well. Icons of the
// other kind therefore stand still and do not expire until their own pass runs.
void CFloatIconList::DrawPass(CVStreamWriter& p_rxWriter, bool p_bAdditive, const Vec3& p_krvEye, float p_fNow)
{
    size_t i = 0;
    while (i < m_vpxIcons.size()) {
        SFloatIcon& rxIcon = *m_vpxIcons[i];
        if (rxIcon.m_bAdditive != p_bAdditive) {
            ++i;
            continue;
        }
        AnimateFloatIcon(rxIcon, p_fNow);
        // An icon created at 10 with 2 to live is still drawn at 12 and goes on the first pass
        // after that.
        if (rxIcon.m_fTimeToLive < kfIconUnlimited && rxIcon.m_fCreated + rxIcon.m_fTimeToLive < p_fNow) {
            // The index stays put, because the next icon moves into this place.
            m_vpxIcons.erase(m_vpxIcons.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        WriteRow(p_rxWriter, rxIcon, p_krvEye, p_fNow);
        ++i;
    }
}

void CFloatIconList::WriteRow(CVStreamWriter& p_rxWriter, const SFloatIcon& p_krIcon, const Vec3& p_krvEye,
                              float p_fNow) const
{
    const float fAge = (p_fNow - p_krIcon.m_fCreated) / p_krIcon.m_fTimeToLive;
    // A time to live of 0 makes the age infinite or NaN, so such a row is skipped here instead of
    // reaching the colour conversion.
    if (!IconFinite(p_krIcon) || !std::isfinite(fAge) || p_krIcon.m_viIcons.empty()) {
        return;
    }
    const uint32_t iColour = FloatIconColour(p_krIcon, fAge);
    const Vec3 vPos(p_krIcon.m_afPos[0], p_krIcon.m_afPos[1], p_krIcon.m_afPos[2]);
    const float fEye = Length(vPos - p_krvEye);
    // Level and at right angles to the line from eye to icon, so the row turns with the viewer but
    // stays upright.
    Vec3 vRight(-(vPos.y - p_krvEye.y), vPos.x - p_krvEye.x, 0.0f);
    vRight.Normalize();
    const Vec3 vUp(0.0f, 0.0f, 1.0f);
    float fScale = 1.0f;
    // Mode 1 grows in step with distance, which holds the size on screen: scale 1 at 50 units, 2
    // at 100. Other non-zero modes grow more slowly: 1 at 50, 1.5 at 100.
    if (p_krIcon.m_iScaleMode == 1) {
        fScale = fEye * 0.02f;
    } else if (p_krIcon.m_iScaleMode != 0) {
        fScale = fEye * 0.01f + 0.5f;
    }
    const float fA = p_krIcon.m_fWidth * fScale;
    const float fGap = p_krIcon.m_fWidth * p_krIcon.m_fSpacing * fScale;
    const float fB = p_krIcon.m_fHeight * fScale;
    const float fCount = static_cast<float>(p_krIcon.m_viIcons.size());
    // Centres the row: three icons 2 wide with gaps of 0.5 cover 7 units, so it starts 3.5 before
    // the position.
    Vec3 vStart = vPos - vRight * (((fCount - 1.0f) * fGap + fCount * fA) * 0.5f);
    static constexpr uint16_t kaiQuad[6] = {0, 1, 3, 0, 3, 2};
    for (const int32_t iIcon : p_krIcon.m_viIcons) {
        void* pVertices = nullptr;
        uint16_t* piIndices = nullptr;
        int32_t iBase = 0;
        // When the lock fails the start still moves on below, so the other icons keep their
        // places.
        if (p_rxWriter.Lock(4, 6, pVertices, piIndices, iBase)) {
            // Icon 10 is column 2, row 1, so its cell starts at u 0.25, v 0.125.
            const float fU = static_cast<float>(iIcon % 8) * kfIconCell;
            const float fV = static_cast<float>(iIcon / 8) * kfIconCell;
            const float fU1 = fU + kfIconCell - kfIconInset;
            const Vec3 avAt[4] = {vStart, vStart + vRight * fA, vStart + vUp * fB, vStart + vRight * fA + vUp * fB};
            const float afU[4] = {fU, fU1, fU, fU1};
            const float afV[4] = {fV + kfIconCell - kfIconInset, fV + kfIconCell - kfIconInset, fV + kfIconInset,
                                  fV + kfIconInset};
            auto* pxV = static_cast<SDebrisVertex*>(pVertices);
            for (int32_t v = 0; v < 4; ++v) {
                pxV[v] = {avAt[v].x, avAt[v].y, avAt[v].z, iColour, afU[v], afV[v]};
            }
            for (int32_t n = 0; n < 6; ++n) {
                piIndices[n] = static_cast<uint16_t>(iBase + kaiQuad[n]);
            }
        }
        vStart = vStart + vRight * (fA + fGap);
    }
}

}  // namespace Vesk
