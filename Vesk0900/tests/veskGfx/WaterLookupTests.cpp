// The water renderer's CPU side: lookup texels, the shore wave strings and
// the density pattern.
#include "veskGfx/landscape/veskWaterLookup.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

using namespace Vesk;

namespace {

// The buffer is as wide as the lookup reports and starts at 0xDEADBEEF, so a texel that
// WaterLookupTexels leaves unwritten fails the comparison instead of passing as 0.
std::vector<uint32_t> WaterTexels(int32_t p_iIndex, const CWaterPreset& p_krPreset)
{
    std::vector<uint32_t> viTexels(static_cast<size_t>(WaterLookupWidth(p_iIndex)), 0xDEADBEEFu);
    WaterLookupTexels(p_iIndex, p_krPreset, viTexels.data());
    return viTexels;
}

// The multiplication copies one byte into all four channels: 19 (0x13) becomes 0x13131313. It
// holds for values up to 255; a larger one would carry into the next channel.
uint32_t WaterGreyOf(uint32_t p_iByte)
{
    return p_iByte * 0x01010101u;
}

}  // namespace

TEST(WaterLookup, CurvesAtTheirTexels)
{
    CWaterPreset xPreset;
    // Bias and scale add up to 1, so lookup 0 peaks at exactly 255 without clamping. Its last
    // texel, 39, stays close to the bias alone (0.15 * 255 = 38.25).
    xPreset.m_fFresnelBias = 0.15f;
    xPreset.m_fFresnelScale = 0.85f;
    struct SCase
    {
        int32_t m_iTexture;
        int32_t m_iTexel;
        uint32_t m_iByte;
    };
    const SCase axCases[] = {
        {0, 0, 255}, {0, 31, 39}, {2, 0, 255},  {2, 31, 0},   {1, 0, 0},
        {1, 8, 0},   {1, 12, 19}, {1, 24, 255}, {1, 31, 255},
    };
    for (const SCase& krCase : axCases) {
        // The trace number is texture * 100 + texel, so 131 means texture 1, texel 31.
        SCOPED_TRACE(krCase.m_iTexture * 100 + krCase.m_iTexel);
        const std::vector<uint32_t> viTexels = WaterTexels(krCase.m_iTexture, xPreset);
        ASSERT_EQ(viTexels.size(), 32u);
        EXPECT_EQ(viTexels[static_cast<size_t>(krCase.m_iTexel)], WaterGreyOf(krCase.m_iByte));
    }
    // A scale that pushes the curve past 1 is held to 255.
    xPreset.m_fFresnelBias = 0.5f;
    // 0.5 + 0.85 = 1.35 would be about 344, which no longer fits a byte and would spill into the
    // next channel.
    EXPECT_EQ(WaterTexels(0, xPreset)[0], 0xFFFFFFFFu);
    for (uint32_t iTexel : WaterTexels(4, xPreset)) {
        EXPECT_EQ(iTexel, 0xFFFFFFFFu);
    }
}

TEST(WaterLookup, FourPulsesOnePerChannelWrapping)
{
    const std::vector<uint32_t> viTexels = WaterTexels(3, CWaterPreset());
    ASSERT_EQ(viTexels.size(), 128u);
    struct SCase
    {
        int32_t m_iK;
        uint32_t m_iByte;
    };
    // m_iK counts from the channel's own start. The pulse is symmetric about 21: 1 and 41 both
    // give 19, 13 and 29 both give 255, and by 42 it is back to 0.
    const SCase axCases[] = {{0, 0}, {1, 19}, {13, 255}, {20, 255}, {28, 255}, {29, 255}, {41, 19}, {42, 0}, {127, 0}};
    for (int32_t j = 0; j < 4; ++j) {
        for (const SCase& krCase : axCases) {
            SCOPED_TRACE(j * 1000 + krCase.m_iK);
            // Channel j starts at texel 28 * j. For j = 3 and k = 127 the index is 211 % 128 = 83,
            // the texel just before the start.
            const uint32_t iTexel = viTexels[static_cast<size_t>((28 * j + krCase.m_iK) % 128)];
            // Only channel j's byte is compared, because the pulses are wider than their spacing
            // of 28 and neighbours overlap.
            EXPECT_EQ((iTexel >> (8 * j)) & 0xFFu, krCase.m_iByte);
        }
    }
    // Channel 3 (alpha) starts at 84; its tail wraps past 127 to texel 0.
    EXPECT_EQ(viTexels[97] >> 24, 255u);
    // Texel 125 is step 41 of the alpha pulse. Texel 0 is step 44, already past its end at 42.
    EXPECT_EQ(viTexels[125] >> 24, 19u);
    EXPECT_EQ(viTexels[0] >> 24, 0u);
    EXPECT_EQ(viTexels[0] & 0xFFu, 0u);
    EXPECT_EQ(viTexels[13] & 0xFFu, 255u);
}

TEST(ShoreWaveStrings, DensityPatternFollowsThePercentage)
{
    YRandom xRandom;
    uint32_t aiTexels[kiWaterLookupMaxWidth];
    // A draw modulo 100 lies in 0..99, so 0 percent can switch no texel on and 100 percent none
    // off, whatever the generator returns.
    ShoreDensityTexels(0, xRandom, aiTexels);
    for (uint32_t iTexel : aiTexels) {
        EXPECT_EQ(iTexel, 0u);
    }
    ShoreDensityTexels(100, xRandom, aiTexels);
    for (uint32_t iTexel : aiTexels) {
        EXPECT_EQ(iTexel, 0xFFFFFFFFu);
    }
    // The shared generator's sequence from its seed gives a fixed pattern.
    xRandom.Seed(4357);
    ShoreDensityTexels(35, xRandom, aiTexels);
    // A second generator with the same seed replays the draws. The patterns match only while the
    // function makes one draw per texel, in texel order.
    YRandom xCheck;
    xCheck.Seed(4357);
    int32_t iOn = 0;
    for (uint32_t iTexel : aiTexels) {
        const bool bOn = static_cast<int32_t>((xCheck.Rand() & 0x7FFFu) % 100u) < 35;
        EXPECT_EQ(iTexel, bOn ? 0xFFFFFFFFu : 0u);
        iOn += bOn ? 1 : 0;
    }
    // The loop above would also accept a generator stuck on one value; these bounds require a real
    // mix of on and off.
    EXPECT_GT(iOn, 20);
    EXPECT_LT(iOn, 70);
}

TEST(ShoreWaveStrings, PeriodPhaseAndStaggeredStarts)
{
    const CWaterPreset xPreset = CWaterPreset::Fallback();
    ASSERT_DOUBLE_EQ(ShoreWavePeriod(xPreset), 6.0);
    YRandom xRandom;
    CShoreWaveString xString;
    // 600 is exactly 100 periods of 6, so string 0 begins its cycle at this very time.
    ASSERT_TRUE(xString.Step(600.0, 0, 6, xPreset, xRandom));
    EXPECT_DOUBLE_EQ(xString.GetStartTime(), 600.0);
    EXPECT_FLOAT_EQ(xString.GetC2()[0], 2.0f);
    EXPECT_FLOAT_EQ(xString.GetC3()[0], -2.0f);
    EXPECT_FLOAT_EQ(xString.GetC3()[2], 8.0f / (32.0f * 32.0f));
    ASSERT_TRUE(xString.Step(605.999, 0, 6, xPreset, xRandom));
    // C3[0] runs from -2 to 1 over the period, 0.5 per second: after 5.999 s it is 0.9995.
    EXPECT_NEAR(xString.GetC3()[0], 1.0f, 1e-3f);
    EXPECT_FALSE(xString.IsRestartPending());

    // Six strings start a sixth of the period apart; one not yet started
    // draws nothing.
    for (int32_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        CShoreWaveString xOther;
        // At 601.5 the strings due at 600 and 601 draw, while string 2 waits for 602. Its start
        // time is set even though Step returns false.
        EXPECT_EQ(xOther.Step(601.5, i, 6, xPreset, xRandom), i <= 1);
        EXPECT_DOUBLE_EQ(xOther.GetStartTime(), 600.0 + i);
    }

    // Hostile timing values draw no waves.
    CWaterPreset xBroken = xPreset;
    xBroken.m_fWaveSpeed = 0.0f;
    EXPECT_DOUBLE_EQ(ShoreWavePeriod(xBroken), 0.0);
    CShoreWaveString xStill;
    EXPECT_FALSE(xStill.Step(600.0, 0, 6, xBroken, xRandom));
    // The preset is the good one again, so only the NaN time can cause the refusal.
    EXPECT_FALSE(xStill.Step(std::nan(""), 0, 6, xPreset, xRandom));
}

TEST(ShoreWaveStrings, RestartTakesEffectTheFrameAfterTheWrap)
{
    const CWaterPreset xPreset = CWaterPreset::Fallback();
    YRandom xRandom;
    CShoreWaveString xString;
    ASSERT_TRUE(xString.Step(600.0, 0, 4, xPreset, xRandom));
    const float fOldU = xString.GetC3()[1];
    const float fOldV = xString.GetC3()[3];
    ASSERT_TRUE(xString.Step(605.5, 0, 4, xPreset, xRandom));
    // Frame f: the phase wrapped; the old offsets still draw.
    ASSERT_TRUE(xString.Step(606.5, 0, 4, xPreset, xRandom));
    EXPECT_TRUE(xString.IsRestartPending());
    // 606.5 is 0.5 s into the new cycle, so the phase is already -1.75 while the offsets are still
    // those of the old one.
    EXPECT_NEAR(xString.GetC3()[0], -2.0f + 0.5f * 0.5f, 1e-4f);
    EXPECT_EQ(xString.GetC3()[1], fOldU);
    EXPECT_EQ(xString.GetC3()[3], fOldV);
    // Frame f + 1: the new cycle with fresh offsets.
    ASSERT_TRUE(xString.Step(606.6, 0, 4, xPreset, xRandom));
    EXPECT_FALSE(xString.IsRestartPending());
    // The start is the moment of the wrap, not the frame that noticed it, so late frames don't
    // shift the string against the others.
    EXPECT_DOUBLE_EQ(xString.GetStartTime(), 606.0);
    // One changed offset is enough, since a fresh draw may repeat a single value.
    EXPECT_TRUE(xString.GetC3()[1] != fOldU || xString.GetC3()[3] != fOldV);
}
