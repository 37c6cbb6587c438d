#include "yem/yRandom.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <vector>

namespace {

// The 624 state words of the 1998 seeding, written out independently.
std::vector<uint32_t> Seeded1998(uint32_t p_iSeed)
{
    std::vector<uint32_t> viState(624);
    for (uint32_t& riWord : viState) {
        uint32_t iHigh = p_iSeed & 0xFFFF0000u;
        p_iSeed = 69069u * p_iSeed + 1u;
        riWord = iHigh | (p_iSeed >> 16);
        p_iSeed = 69069u * p_iSeed + 1u;
    }
    return viState;
}

// The state words of the 2002 seeding (init_genrand), which std::mt19937 uses.
std::vector<uint32_t> Seeded2002(uint32_t p_iSeed)
{
    std::vector<uint32_t> viState(624);
    viState[0] = p_iSeed;
    for (uint32_t i = 1; i < 624; ++i) {
        viState[i] = 1812433253u * (viState[i - 1] ^ (viState[i - 1] >> 30)) + i;
    }
    return viState;
}

// A standard library generator whose state is exactly these words: the
// textual form of the engine is its state, and it regenerates before the
// first output, as YRandom does after Seed.
std::mt19937 ReferenceWith(const std::vector<uint32_t>& p_krviState)
{
    std::stringstream xText;
    for (uint32_t iWord : p_krviState) {
        xText << iWord << ' ';
    }
    std::mt19937 xEngine;
    xText >> xEngine;
    return xEngine;
}

TEST(Random, TheReferenceGeneratorTakesItsStateFromOutside)
{
    std::mt19937 xLoaded = ReferenceWith(Seeded2002(5489));
    std::mt19937 xDefault;
    EXPECT_EQ(xDefault, xLoaded);
    xLoaded.discard(9999);
    EXPECT_EQ(4123659995u, xLoaded());
}

TEST(Random, OutputsMatchAnIndependentGeneratorForTheSameSeed)
{
    for (uint32_t iSeed : {5489u, 4357u, 0u, 1u, 0xFFFFFFFFu}) {
        YRandom xRandom;
        xRandom.Seed(iSeed);
        std::mt19937 xReference = ReferenceWith(Seeded1998(iSeed));
        // Past the first regeneration, so both rounds of the state are checked.
        for (int32_t i = 0; i < 1500; ++i) {
            ASSERT_EQ(xReference(), xRandom.Rand()) << "seed " << iSeed << ", output " << i;
        }
    }
}

TEST(Random, AnUnseededGeneratorRunsAsSeededWith4357)
{
    YRandom xUnseeded;
    YRandom xSeeded;
    xSeeded.Seed(4357);
    for (int32_t i = 0; i < 1300; ++i) {
        ASSERT_EQ(xSeeded.Rand(), xUnseeded.Rand()) << i;
    }
}

TEST(Random, ReseedingRestartsTheSequence)
{
    YRandom xRandom;
    xRandom.Seed(77);
    std::vector<uint32_t> viFirst;
    for (int32_t i = 0; i < 700; ++i) {
        viFirst.push_back(xRandom.Rand());
    }
    xRandom.Seed(77);
    for (int32_t i = 0; i < 700; ++i) {
        ASSERT_EQ(viFirst[static_cast<size_t>(i)], xRandom.Rand()) << i;
    }
}

float FloatOf(uint32_t p_iBits)
{
    float fValue;
    std::memcpy(&fValue, &p_iBits, sizeof(fValue));
    return fValue;
}

TEST(Random, RandFBuildsAFloatFromFifteenBitsOfTwoOutputsInOrder)
{
    YRandom xFloats;
    YRandom xWords;
    xFloats.Seed(2024);
    xWords.Seed(2024);
    for (int32_t i = 0; i < 2000; ++i) {
        uint32_t iA = xWords.Rand() & 0x7FFF;
        uint32_t iB = xWords.Rand() & 0x7FFF;
        float fExpected = FloatOf(0x3FFFFFFFu ^ (iB << 8) ^ iA) - 1.0f;
        ASSERT_EQ(fExpected, xFloats.RandF()) << i;
    }
}

TEST(Random, RandFStaysInTheUnitIntervalAtItsExtremes)
{
    // All 15-bit pairs at the edges of the mantissa, including the largest
    // pattern the construction can make.
    for (uint32_t iA : {0u, 1u, 0xFFu, 0x7F00u, 0x7FFFu}) {
        for (uint32_t iB : {0u, 1u, 0x7FFFu}) {
            float fValue = FloatOf(0x3FFFFFFFu ^ (iB << 8) ^ iA) - 1.0f;
            EXPECT_GE(fValue, 0.0f) << iA << " " << iB;
            EXPECT_LT(fValue, 1.0f) << iA << " " << iB;
        }
    }
    YRandom xRandom;
    for (int32_t i = 0; i < 100000; ++i) {
        float fValue = xRandom.RandF();
        ASSERT_GE(fValue, 0.0f);
        ASSERT_LT(fValue, 1.0f);
    }
}

TEST(Random, TheProcessWideGeneratorIsSeededBeforeMain)
{
    YRandom xUnseeded;
    std::vector<uint32_t> viDefault;
    for (int32_t i = 0; i < 624; ++i) {
        viDefault.push_back(xUnseeded.Rand());
    }
    // Drawn from wherever other users left it: four outputs that all lie at
    // the same place of the default sequence would mean it was never seeded.
    YRandom xProbe = g_xRandom;
    uint32_t aiOutputs[4];
    for (uint32_t& riOutput : aiOutputs) {
        riOutput = xProbe.Rand();
    }
    bool bInDefault = false;
    for (size_t i = 0; i + 4 <= viDefault.size(); ++i) {
        bInDefault = bInDefault || std::memcmp(&viDefault[i], aiOutputs, sizeof(aiOutputs)) == 0;
    }
    EXPECT_FALSE(bInDefault);
}

}  // namespace
