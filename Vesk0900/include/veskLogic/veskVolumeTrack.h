#pragma once
// One of the 3D sound manager's seven volume tracks: a configured volume and
// a ramped level, both percentages.
#include <cstdint>

namespace Vesk {

class CVolumeTrack
{
public:
    void SetRamp(int32_t p_iPercent, int32_t p_iMs);
    // Moves the ramp on by p_fSec seconds.
    void Advance(double p_fSec);
    // level x volume / 100.
    int32_t GetEffective() const { return m_iLevel * m_iVolume / 100; }

    int32_t m_iVolume = 100;
    int32_t m_iLevel = 100;
    float m_fCurrent = 1.0f;
    float m_fRate = 0.0f;
    float m_fTarget = 1.0f;
};

}  // namespace Vesk
