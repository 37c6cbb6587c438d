/*
 * Computes lookup texels and shore wave timing from a water preset. The texel functions fill a
 * buffer of the caller's, which must hold WaterLookupWidth texels. A wave string keeps its start
 * time, offsets and last phase between frames; Step turns them into shader constants and notices
 * when a run has ended.
 */
#include "veskGfx/landscape/veskWaterLookup.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Vesk {

namespace {

// Spreads 32 texels over 0 to 1, with texel 31 at the end.
constexpr float kfWaterLookupStep = 1.0f / 31.0f;

// Repeats one byte in all four channels: 0.5 gives 127, so 0x7F7F7F7F.
uint32_t WaterGrey(float p_fValue)
{
    const uint32_t iByte = static_cast<uint32_t>(std::clamp(p_fValue, 0.0f, 1.0f) * 255.0f);
    return iByte * 0x01010101u;
}

// The pulse of one channel, k texels after its start.
uint32_t ShorePulseByte(int32_t p_iK)
{
    // Rises over texels 0 to 13, holds until 28 and falls to 1/13 at 41; beyond that it is 0.
    // Texel 6 gives 6/13, or 117.
    float fValue = 0.0f;
    if (p_iK < 14) {
        fValue = static_cast<float>(p_iK) / 13.0f;
    } else if (p_iK <= 28) {
        fValue = 1.0f;
    } else if (p_iK <= 41) {
        fValue = static_cast<float>(42 - p_iK) / 13.0f;
    }
    return static_cast<uint32_t>(std::min(fValue, 1.0f) * 255.0f);
}

}  // namespace

int32_t WaterLookupWidth(int32_t p_iIndex)
{
    return p_iIndex >= 3 ? kiWaterLookupMaxWidth : 32;
}

void WaterLookupTexels(int32_t p_iIndex, const CWaterPreset& p_krPreset, uint32_t* po_piTexels)
{
    const int32_t iWidth = WaterLookupWidth(p_iIndex);
    if (p_iIndex == 3) {
        std::fill(po_piTexels, po_piTexels + iWidth, 0u);
        for (int32_t j = 0; j < 4; ++j) {
            for (int32_t k = 0; k < iWidth; ++k) {
                // Pulses start 28 texels apart and overlap, each in its own byte, hence the OR
                // onto a cleared buffer. At texel 41 channel 0 is down to 1/13 while channel 1
                // reaches full.
                po_piTexels[(28 * j + k) % iWidth] |= ShorePulseByte(k) << (8 * j);
            }
        }
        return;
    }
    for (int32_t c = 0; c < iWidth; ++c) {
        const float fC = static_cast<float>(c) * kfWaterLookupStep;
        switch (p_iIndex) {
        case 0:
            po_piTexels[c] =
                WaterGrey(p_krPreset.m_fFresnelBias + p_krPreset.m_fFresnelScale / std::pow(1.0f + fC, 8.0f));
            break;
        case 1: {
            const float fRamp = std::clamp(2.0f * fC - 0.5f, 0.0f, 1.0f);
            po_piTexels[c] = WaterGrey(fRamp * fRamp);
            break;
        }
        case 2:
            po_piTexels[c] = WaterGrey(1.0f - fC);
            break;
        default:
            po_piTexels[c] = 0xFFFFFFFFu;
            break;
        }
    }
}

void ShoreDensityTexels(int32_t p_iPercent, YRandom& p_rxRandom, uint32_t (&po_raiTexels)[kiWaterLookupMaxWidth])
{
    for (uint32_t& riTexel : po_raiTexels) {
        // Draws lie in 0 to 99, so 0 percent lights no texel and 100 lights all; in between the
        // share varies from call to call.
        const int32_t iDraw = static_cast<int32_t>((p_rxRandom.Rand() & 0x7FFFu) % 100u);
        riTexel = iDraw < p_iPercent ? 0xFFFFFFFFu : 0u;
    }
}

double ShoreWavePeriod(const CWaterPreset& p_krPreset)
{
    const double fPeriod =
        (static_cast<double>(p_krPreset.m_fStringDepth) + p_krPreset.m_fShoreDepth) / p_krPreset.m_fWaveSpeed;
    return std::isfinite(fPeriod) && fPeriod > 0.0 ? fPeriod : 0.0;
}

bool CShoreWaveString::Step(double p_fTime, int32_t p_iIndex, int32_t p_iCount, const CWaterPreset& p_krPreset,
                            YRandom& p_rxRandom)
{
    const double fPeriod = ShoreWavePeriod(p_krPreset);
    if (fPeriod <= 0.0 || p_iCount <= 0 || !std::isfinite(p_fTime)) {
        return false;
    }
    if (m_bRestart) {
        // Strings are staggered within a period. With period 10, 4 strings and time 23, string 1
        // starts at 22.5, while string 2 waits until 25.
        m_fStartTime = std::trunc(p_fTime / fPeriod) * fPeriod + p_iIndex * fPeriod / p_iCount;
        m_fOffsetU = static_cast<float>(p_rxRandom.Rand() & 255u) / 256.0f;
        m_fOffsetV = static_cast<float>(p_rxRandom.Rand() & 255u) / 256.0f;
        m_bRestart = false;
        m_fLastPhase = -FLT_MAX;
    }
    if (p_fTime < m_fStartTime) {
        return false;
    }
    const double fSD = p_krPreset.m_fStringDepth;
    const double fND = p_krPreset.m_fShoreDepth;
    const double fK = fND / fSD;
    // The phase climbs from -fK to 1 in one period. With string depth 2, shore depth 4 and speed
    // 1, fK is 2 and the period 6; 3 seconds after the start the phase is -0.5.
    const double fPhase = std::fmod((p_fTime - m_fStartTime) / fND * p_krPreset.m_fWaveSpeed * fK, fK + 1.0) - fK;
    if (!std::isfinite(fPhase)) {
        return false;
    }
    m_afC2[0] = static_cast<float>(fK);
    m_afC2[1] = m_afC2[2] = m_afC2[3] = 1.0f;
    m_afC3[0] = static_cast<float>(fPhase);
    m_afC3[1] = m_fOffsetU;
    m_afC3[2] = static_cast<float>(fSD / (32.0 * p_krPreset.m_fMinStringWidth));
    m_afC3[3] = m_fOffsetV;
    // A falling phase means the run has wrapped. The restart sets m_fLastPhase to -FLT_MAX, so the
    // first frame of a run cannot count as a wrap.
    if (fPhase < m_fLastPhase) {
        m_bRestart = true;
    } else {
        m_fLastPhase = fPhase;
    }
    return true;
}

}  // namespace Vesk
