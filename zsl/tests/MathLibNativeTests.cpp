// The Math and Random natives below the script layer: the exact float
// constants and the twister's unit draw, compared bit for bit with the
// standard library's MT19937 holding the same state.
#include "yem/yRandom.h"
#include "zslMathLib.zslbind.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <sstream>

namespace {

// The words YRandom::Seed writes, loaded into a standard engine through its
// textual state, which regenerates before its first output as YRandom does.
std::mt19937 MathLibReference(uint32_t p_iSeed)
{
    std::ostringstream xText;
    for (int32_t i = 0; i < 624; ++i) {
        const uint32_t iHigh = p_iSeed & 0xFFFF0000u;
        p_iSeed = 69069u * p_iSeed + 1u;
        xText << (iHigh | (p_iSeed >> 16)) << ' ';
        p_iSeed = 69069u * p_iSeed + 1u;
    }
    xText << 624;
    std::mt19937 xEngine;
    std::istringstream xIn(xText.str());
    xIn >> xEngine;
    return xEngine;
}

}  // namespace

TEST(MathLibNative, ConstantsAreTheNearestFloats)
{
    EXPECT_EQ(std::bit_cast<uint32_t>(ZslNative_Math_Pi()), 0x40490FDBu);
    EXPECT_EQ(std::bit_cast<uint32_t>(ZslNative_Math_Pihalf()), 0x3FC90FDBu);
}

TEST(MathLibNative, UnitDrawMatchesTheReferenceAndStaysBelowOne)
{
    g_xRandom.Seed(5489);
    std::mt19937 xReference = MathLibReference(5489);
    for (int32_t i = 0; i < 1000000; ++i) {
        const uint32_t iA = xReference() & 0x7FFFu;
        const uint32_t iB = xReference() & 0x7FFFu;
        const float fExpected = std::bit_cast<float>(0x3F800000u | (0x7FFFFFu ^ (iB << 8) ^ iA)) - 1.0f;
        const float fDrawn = ZslNative_Random_MTRandF();
        ASSERT_EQ(std::bit_cast<uint32_t>(fDrawn), std::bit_cast<uint32_t>(fExpected)) << "draw " << i;
        ASSERT_LT(fDrawn, 1.0f);
    }
}
