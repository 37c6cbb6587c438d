#pragma once
// 32 animated wave values in -1..1, each the mean of five sines of random
// frequency, advanced with game time once per frame.
#include <cstdint>

class YRandom;

namespace Vesk {

class CWaveTable
{
public:
    static constexpr int32_t kiWaves = 32;
    static constexpr int32_t kiSinesPerWave = 5;

    // Wave time 0; every frequency low + r (high - low), r in [0, 1).
    void Init(YRandom& p_rxRandom, float p_fLow, float p_fHigh);
    // Advances the wave time by the game time since the last update (the
    // first update only takes the time); a frozen game clock stops the waves.
    void Update(int64_t p_iGameTimeUs);
    // Value n modulo 32, for any n.
    float* GetValue(int32_t p_iN);

    float GetWaveTime() const { return m_fWaveTime; }

private:
    float m_fWaveTime = 0.0f;
    float m_vfFrequencies[kiWaves * kiSinesPerWave] = {};
    float m_vfValues[kiWaves] = {};
    int64_t m_iLastUs = 0;
    bool m_bHaveLast = false;
};

// A value in [0, 1) from two draws, 15 bits each, placed in the mantissa
// of a float in 1..2.
float RandomUnit(YRandom& p_rxRandom);

// The process's wave table, over the global random generator and the game
// clock.
void InitRandomWaveTable(float p_fLow, float p_fHigh);
void UpdateWaveTable();
float* GetWaveValue(int32_t p_iN);

}  // namespace Vesk
