#include "yem/yRandom.h"

#include <chrono>
#include <cstring>

namespace {

const int32_t kiOffset = 397;
const uint32_t kiMatrixA = 0x9908B0DF;
const uint32_t kiUpperMask = 0x80000000;
const uint32_t kiLowerMask = 0x7FFFFFFF;

uint32_t Twisted(uint32_t p_iUpper, uint32_t p_iLower, uint32_t p_iFar)
{
    uint32_t iY = (p_iUpper & kiUpperMask) | (p_iLower & kiLowerMask);
    return p_iFar ^ (iY >> 1) ^ ((iY & 1) != 0 ? kiMatrixA : 0);
}

// Milliseconds of a steady clock, as the system tick count gives them.
uint32_t TickCount()
{
    auto xSinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(xSinceStart).count());
}

}  // namespace

// g_xRandom is constant-initialised, so static initialisers that draw numbers
// before this one runs meet an unseeded generator, not an unconstructed one.
constinit YRandom g_xRandom;

namespace {
const bool kbSeeded = (g_xRandom.Seed(TickCount()), true);
}

void YRandom::Seed(uint32_t p_iSeed)
{
    for (uint32_t& riWord : m_aiState) {
        riWord = p_iSeed & 0xFFFF0000;
        p_iSeed = 69069 * p_iSeed + 1;
        riWord |= p_iSeed >> 16;
        p_iSeed = 69069 * p_iSeed + 1;
    }
    m_iIndex = kiStateWords;
}

void YRandom::Regenerate()
{
    int32_t i = 0;
    for (; i < kiStateWords - kiOffset; ++i) {
        m_aiState[i] = Twisted(m_aiState[i], m_aiState[i + 1], m_aiState[i + kiOffset]);
    }
    for (; i < kiStateWords - 1; ++i) {
        m_aiState[i] = Twisted(m_aiState[i], m_aiState[i + 1], m_aiState[i + kiOffset - kiStateWords]);
    }
    m_aiState[i] = Twisted(m_aiState[i], m_aiState[0], m_aiState[kiOffset - 1]);
    m_iIndex = 0;
}

uint32_t YRandom::Rand()
{
    if (m_iIndex >= kiStateWords) {
        if (m_iIndex == kiUnseeded) {
            Seed(kiDefaultSeed);
        }
        Regenerate();
    }
    uint32_t iY = m_aiState[m_iIndex++];
    iY ^= iY >> 11;
    iY ^= (iY << 7) & 0x9D2C5680;
    iY ^= (iY << 15) & 0xEFC60000;
    iY ^= iY >> 18;
    return iY;
}

float YRandom::RandF()
{
    uint32_t iA = Rand() & 0x7FFF;
    uint32_t iB = Rand() & 0x7FFF;
    // Only mantissa bits change: the exponent stays that of [1, 2).
    uint32_t iBits = 0x3FFFFFFF ^ (iB << 8) ^ iA;
    float fValue;
    std::memcpy(&fValue, &iBits, sizeof(fValue));
    return fValue - 1.0f;
}
