#pragma once
// What the water renderer computes on the CPU: the texels of its five
// one-texel-high lookup textures and the timing of the shore wave strings.
#include "veskGfx/landscape/veskWaterPresets.h"

#include "yem/yRandom.h"

#include <cstdint>

namespace Vesk {

constexpr int32_t kiWaterLookupTextures = 5;
constexpr int32_t kiWaterLookupMaxWidth = 128;
constexpr int32_t kiShoreWaveStrings = 8;

// Texels of lookup texture p_iIndex: 0 the Fresnel curve of the preset,
// 1 the clamped square curve, 2 the falling ramp, 3 the four shore-wave
// pulses (one per channel), 4 the density texture with every texel on.
int32_t WaterLookupWidth(int32_t p_iIndex);
void WaterLookupTexels(int32_t p_iIndex, const CWaterPreset& p_krPreset, uint32_t* po_piTexels);
// The density texture: p percent of the 128 texels on, drawn from p_rxRandom.
void ShoreDensityTexels(int32_t p_iPercent, YRandom& p_rxRandom, uint32_t (&po_raiTexels)[kiWaterLookupMaxWidth]);

// One wave front running onto the coasts again and again.
class CShoreWaveString
{
public:
    // Whether the string draws this frame with the constants it now holds;
    // one that has not started yet draws nothing. Restarts take effect in
    // the frame after the phase wrapped.
    bool Step(double p_fTime, int32_t p_iIndex, int32_t p_iCount, const CWaterPreset& p_krPreset, YRandom& p_rxRandom);
    void Restart() { m_bRestart = true; }
    bool IsRestartPending() const { return m_bRestart; }
    double GetStartTime() const { return m_fStartTime; }
    const float (&GetC2() const)[4] { return m_afC2; }
    const float (&GetC3() const)[4] { return m_afC3; }

private:
    double m_fLastPhase = -3.4028234663852886e38;
    double m_fStartTime = 0.0;
    bool m_bRestart = true;
    float m_fOffsetU = 0.0f;
    float m_fOffsetV = 0.0f;
    float m_afC2[4] = {};
    float m_afC3[4] = {};
};

// The period of the preset's strings; 0 when it is not a finite positive
// time (no shore waves then).
double ShoreWavePeriod(const CWaterPreset& p_krPreset);

}  // namespace Vesk
