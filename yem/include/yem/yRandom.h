#pragma once
// The MT19937 generator of Matsumoto and Nishimura (1998), seeded by the
// initialisation published with it.
#include <cstdint>

class YRandom
{
public:
    static constexpr int32_t kiStateWords = 624;

    // Not seeded: the first Rand seeds with 4357.
    constexpr YRandom() = default;

    // Fills the state from the seed; the next Rand regenerates it.
    void Seed(uint32_t p_iSeed);
    // The next 32-bit output.
    uint32_t Rand();
    // A float in [0, 1) made from two outputs, 15 bits each.
    float RandF();

private:
    static constexpr int32_t kiUnseeded = kiStateWords + 1;
    static constexpr uint32_t kiDefaultSeed = 4357;

    void Regenerate();

    uint32_t m_aiState[kiStateWords] = {};
    int32_t m_iIndex = kiUnseeded;
};

// The process-wide generator, seeded from the tick count before main runs.
// Shared without a lock.
extern YRandom g_xRandom;
