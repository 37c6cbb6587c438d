/*
 * Keeps a table of wave values, of which the free functions share one global instance. Init draws
 * the frequencies, Update turns elapsed time into new values, and GetValue hands out pointers into
 * the table. The values are 0 until the first Update.
 */
#include "veskCore/veskWave.h"

#include "veskCore/veskClock.h"
#include "yem/yRandom.h"

#include <bit>
#include <cmath>

namespace Vesk {

namespace {

constexpr float kfWaveWeight = 0.2f;

CWaveTable& Global()
{
    static CWaveTable s_xTable;
    return s_xTable;
}

}  // namespace

float RandomUnit(YRandom& p_rxRandom)
{
    // Two statements fix the order of the draws, so the same generator state gives the same value.
    const uint32_t iFirst = p_rxRandom.Rand();
    const uint32_t iSecond = p_rxRandom.Rand();
    // Both draws touch only the 23 mantissa bits, so the exponent stays that of 1..2; two zero
    // draws give 0x3FFFFFFF, just under 2.
    const uint32_t iBits = 0x3FFFFFFFu ^ ((iSecond & 0x7FFFu) << 8) ^ (iFirst & 0x7FFFu);
    return std::bit_cast<float>(iBits) - 1.0f;
}

void CWaveTable::Init(YRandom& p_rxRandom, float p_fLow, float p_fHigh)
{
    m_fWaveTime = 0.0f;
    for (float& rfFrequency : m_vfFrequencies) {
        rfFrequency = p_fLow + RandomUnit(p_rxRandom) * (p_fHigh - p_fLow);
    }
}

void CWaveTable::Update(int64_t p_iGameTimeUs)
{
    if (!m_bHaveLast) {
        m_bHaveLast = true;
        m_iLastUs = p_iGameTimeUs;
    }
    m_fWaveTime += static_cast<float>(static_cast<double>(p_iGameTimeUs - m_iLastUs) * 1e-6);
    m_iLastUs = p_iGameTimeUs;
    for (int32_t iWave = 0; iWave < kiWaves; ++iWave) {
        float fSum = 0.0f;
        for (int32_t k = 0; k < kiSinesPerWave; ++k) {
            fSum += std::sin(m_fWaveTime * m_vfFrequencies[iWave * kiSinesPerWave + k]);
        }
        m_vfValues[iWave] = kfWaveWeight * fSum;
    }
}

float* CWaveTable::GetValue(int32_t p_iN)
{
    // The unsigned cast makes a negative n wrap as well: -1 gives 31. The pointer stays good
    // across updates, which write in place.
    return &m_vfValues[static_cast<uint32_t>(p_iN) % kiWaves];
}

void InitRandomWaveTable(float p_fLow, float p_fHigh)
{
    Global().Init(g_xRandom, p_fLow, p_fHigh);
}

void UpdateWaveTable()
{
    Global().Update(GetGameTimeUs());
}

float* GetWaveValue(int32_t p_iN)
{
    return Global().GetValue(p_iN);
}

}  // namespace Vesk
