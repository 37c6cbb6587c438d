/*
 * Checks the value and colour blends, the periodic curve, the key track with its archive form, and
 * the colour gradients with their image form. Expected numbers are worked out by hand from small
 * inputs, and a good part of the tests feed empty, unordered, infinite, NaN or damaged input.
 * Small helpers build a track or a gradient row from a list, and the tests share no objects. Where
 * reading from an archive or an image fails, the object must keep what it held before.
 */
#include "veskCore/veskCurve.h"
#include "veskCore/veskGradient.h"
#include "veskCore/veskInterp.h"
#include "veskCore/veskKeyTrack.h"
#include "yem/yArc.h"

#include "testing/tlByteStream.h"
#include "testing/tlTempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

using namespace Vesk;

TEST(InterpolateTest, TwoValueBlendsMeetTheirEnds)
{
    EXPECT_FLOAT_EQ(2.0f, CosineInterpolate(0.0f, 2.0f, 6.0f));
    // Halfway, the cosine weight (1 - cos(pi * t)) / 2 is exactly one half, so the result is the
    // mean of the ends.
    EXPECT_FLOAT_EQ(4.0f, CosineInterpolate(0.5f, 2.0f, 6.0f));
    EXPECT_FLOAT_EQ(6.0f, CosineInterpolate(1.0f, 2.0f, 6.0f));
    EXPECT_FLOAT_EQ(4.0f, SmoothStepInterpolate(0.5f, 2.0f, 6.0f));
    // The smooth step weight is 3t^2 - 2t^3, at 0.2 that is 0.12 - 0.016 = 0.104.
    EXPECT_FLOAT_EQ(2.0f + 4.0f * 0.104f, SmoothStepInterpolate(0.2f, 2.0f, 6.0f));
    const Vec3 xMid = CosineInterpolateVec3(0.5f, Vec3(0, 2, 4), Vec3(2, 4, 8));
    EXPECT_FLOAT_EQ(1.0f, xMid.x);
    EXPECT_FLOAT_EQ(3.0f, xMid.y);
    EXPECT_FLOAT_EQ(6.0f, xMid.z);
    EXPECT_FLOAT_EQ(8.0f * 0.104f, SmoothStepVec3(0.2f, Vec3(), Vec3(0, 0, 8)).z);
}

// The second and third values are met at 0 and 1, the outer two only shape the curve. For values
// a, b, c, d it is P*t^3 + ((a - b) - P)*t^2 + (c - a)*t + b, and at 1 the terms add up to c.
TEST(InterpolateTest, CubicPassesThroughTheInnerValues)
{
    EXPECT_FLOAT_EQ(3.0f, CubicInterpolate(0.0f, 1.0f, 3.0f, 7.0f, 2.0f));
    EXPECT_FLOAT_EQ(7.0f, CubicInterpolate(1.0f, 1.0f, 3.0f, 7.0f, 2.0f));
    // P = (2 - 7) - (1 - 3) = -3: -3/8 + (-2 + 3)/4 + 6/2 + 3.
    EXPECT_FLOAT_EQ(5.875f, CubicInterpolate(0.5f, 1.0f, 3.0f, 7.0f, 2.0f));
}

TEST(InterpolateTest, BarycentricPointWeighsTheCorners)
{
    // The second and third corners weigh 0.25 and 0.5 and the first gets the remaining 0.25: x =
    // 0.25 * 4 = 1, y = 0.5 * 8 = 4.
    const Vec3 xP = BarycentricPoint(0.25f, 0.5f, Vec3(0, 0, 0), Vec3(4, 0, 0), Vec3(0, 8, 0));
    EXPECT_FLOAT_EQ(1.0f, xP.x);
    EXPECT_FLOAT_EQ(4.0f, xP.y);
}

TEST(LerpColorTest, StepsInTwoHundredFiftySixthsAndIsOpaque)
{
    // At 0, k = 1: a channel that falls shifts a negative product, one less.
    EXPECT_EQ(0xFF10202Fu, LerpColor(0.0f, 0x00102030u, 0x80FF2000u));
    // At 1, 254.5 rounds to the even 254: k = 255, one short of b.
    EXPECT_EQ(0xFFFE1F00u, LerpColor(1.0f, 0x00000000u, 0x00FF2001u));
    // Here k = 128, and 255 * 128 / 256 = 127.5 is shifted down to 127, which is 0x7F.
    EXPECT_EQ(0xFF7F0000u, LerpColor(0.5f, 0x00000000u, 0x00FF0000u));
}

TEST(LerpColorTest, FactorsFarOffTheScaleStayInsideTheChannels)
{
    // Only the shape of the result matters here: no overflow on the way.
    for (float fT : {1e30f, -1e30f, std::numeric_limits<float>::infinity()}) {
        EXPECT_EQ(0xFF000000u, LerpColor(fT, 0x00102030u, 0x00F0E0D0u) & 0xFF000000u) << fT;
        // The result is dropped on purpose; the call only has to get through such a factor.
        LerpColorARGB(fT, 0x00102030u, 0x00F0E0D0u);
    }
    // Both ends are the same colour, so each channel difference is 0 and the result does not
    // depend on the factor made from NaN.
    EXPECT_EQ(0xFF102030u, LerpColor(std::numeric_limits<float>::quiet_NaN(), 0x00102030u, 0x00102030u));
    // This blend answers NaN with its first colour, alpha included.
    EXPECT_EQ(0x00102030u, LerpColorARGB(std::numeric_limits<float>::quiet_NaN(), 0x00102030u, 0x00F0E0D0u));
}

TEST(LerpColorTest, ArgbBlendTruncatesEveryChannelTowardZero)
{
    // 127.5 becomes 0x7F in alpha and 16.5 becomes 0x10 in blue. Unlike LerpColor, alpha is
    // blended like the other channels.
    EXPECT_EQ(0x7F402010u, LerpColorARGB(0.5f, 0x00000000u, 0xFF804021u));
    // Falling channels truncate toward zero too: 0x21 - 16.5 -> 0x21 - 16.
    EXPECT_EQ(0x80402011u, LerpColorARGB(0.5f, 0xFF804021u, 0x00000000u));
}

TEST(CurveTest, WrapsByThePeriodAndBlendsByCosine)
{
    CCurve xCurve;
    // A curve without keys reads as 0.
    EXPECT_FLOAT_EQ(0.0f, xCurve.Evaluate(1.0f));
    // Keys are added out of order on purpose. In time order they are (0, 2), (2, 6) and (4, 8).
    xCurve.AddKey(4.0f, 8.0f);
    xCurve.AddKey(0.0f, 2.0f);
    xCurve.AddKey(2.0f, 6.0f);
    // No period was given, so it is the largest key time, although that key was added first.
    EXPECT_FLOAT_EQ(4.0f, xCurve.GetPeriod());
    EXPECT_FLOAT_EQ(2.0f, xCurve.Evaluate(0.0f));
    EXPECT_FLOAT_EQ(6.0f, xCurve.Evaluate(2.0f));
    EXPECT_FLOAT_EQ(4.0f, xCurve.Evaluate(1.0f));
    // The period's end reads the start, and time wraps both ways.
    EXPECT_FLOAT_EQ(2.0f, xCurve.Evaluate(4.0f));
    // 10 wraps to 10 - 2 * 4 = 2, and -2 wraps to -2 + 4 = 2, so both read the middle key.
    EXPECT_FLOAT_EQ(6.0f, xCurve.Evaluate(10.0f));
    EXPECT_FLOAT_EQ(6.0f, xCurve.Evaluate(-2.0f));
    EXPECT_FLOAT_EQ(7.0f, xCurve.Evaluate(3.0f));
}

TEST(CurveTest, DegenerateCurvesAndTimesNeverReadBeyondTheKeys)
{
    // Both keys lie at time 0, so they span no length that a time could be wrapped by.
    CCurve xFlat;
    xFlat.AddKey(0.0f, 5.0f);
    xFlat.AddKey(0.0f, 9.0f);
    // An equal time goes in front of the key already there.
    EXPECT_FLOAT_EQ(9.0f, xFlat.Evaluate(3.0f));

    // The given period of 10 reaches past the last key at 5. A time of 7 has no key after it and
    // holds the last value, and so do times that cannot be wrapped.
    CCurve xLong(10.0f);
    xLong.AddKey(0.0f, 1.0f);
    xLong.AddKey(5.0f, 3.0f);
    EXPECT_FLOAT_EQ(3.0f, xLong.Evaluate(7.0f));
    EXPECT_FLOAT_EQ(3.0f, xLong.Evaluate(std::numeric_limits<float>::infinity()));
    EXPECT_FLOAT_EQ(3.0f, xLong.Evaluate(std::numeric_limits<float>::quiet_NaN()));
}

namespace {

// Keys go in one by one in the listed order, so a test can pass them unsorted.
CKeyTrack Track(int32_t p_iMode, std::initializer_list<std::pair<float, float>> p_xKeys)
{
    CKeyTrack xTrack;
    xTrack.SetMode(p_iMode);
    for (const auto& krKey : p_xKeys) {
        xTrack.AddKey(krKey.first, krKey.second);
    }
    return xTrack;
}

}  // namespace

TEST(KeyTrackTest, SingleKeyGivesItsValueEverywhereInEveryMode)
{
    for (int32_t iMode = 0; iMode <= 4; ++iMode) {
        const CKeyTrack xTrack = Track(iMode, {{2.0f, 7.5f}});
        // Times before, on and after the only key, where no second key exists to blend with.
        for (float fTime : {-100.0f, 0.0f, 2.0f, 2.5f, 1e6f}) {
            EXPECT_FLOAT_EQ(7.5f, xTrack.Evaluate(fTime)) << "mode " << iMode << " time " << fTime;
        }
    }
}

TEST(KeyTrackTest, HoldsTheEndValuesOutsideTheKeysInEveryMode)
{
    for (int32_t iMode = 0; iMode <= 4; ++iMode) {
        const CKeyTrack xTrack = Track(iMode, {{1.0f, 2.0f}, {2.0f, 5.0f}, {4.0f, -1.0f}});
        EXPECT_FLOAT_EQ(2.0f, xTrack.Evaluate(0.0f)) << iMode;
        EXPECT_FLOAT_EQ(-1.0f, xTrack.Evaluate(9.0f)) << iMode;
        // Exactly on an inner key every mode must give that key's value, whatever tangents or
        // neighbours it uses.
        EXPECT_FLOAT_EQ(5.0f, xTrack.Evaluate(2.0f)) << iMode;
    }
}

TEST(KeyTrackTest, InterpolatesBetweenKeysByMode)
{
    struct CCase
    {
        int32_t m_iMode;
        float m_fTime;
        float m_fExpected;
    };
    // Keys (0, 0), (1, 4), (2, 8), (3, 0).
    const CCase vxCases[] = {
        {CKeyTrack::kiLinear, 1.25f, 5.0f},
        {CKeyTrack::kiCosine, 1.5f, 6.0f},
        // A = 0, B = 4, C = 8, D = 0: P = -8 - (-4) = -4.
        {CKeyTrack::kiCubic, 1.5f, -4.0f * 0.125f + 0.0f * 0.25f + 8.0f * 0.5f + 4.0f},
        // Start tangent 0; end tangent clamp(8 + 4, 0, 8) - 8 = 0.
        {CKeyTrack::kiClampedHermite, 1.5f, 0.5f * 4.0f + 0.5f * 8.0f},
        // TS = (8 - 0) / 2 = 4, TE = (0 - 4) / 2 = -2.
        {CKeyTrack::kiHermite, 1.5f, 0.5f * 4.0f + 0.5f * 8.0f + 0.125f * 4.0f - 0.125f * -2.0f},
        {7, 1.5f, 0.0f},
    };
    // A time of 1.5 is halfway from the second key to the third, where the Hermite weights are 0.5
    // and 0.5 for the values and 0.125 and -0.125 for the tangents. The linear case reads 4 + 0.25
    // * (8 - 4) = 5. The last entry's mode is none of the known ones and must give 0.
    for (const CCase& krCase : vxCases) {
        const CKeyTrack xTrack = Track(krCase.m_iMode, {{0.0f, 0.0f}, {1.0f, 4.0f}, {2.0f, 8.0f}, {3.0f, 0.0f}});
        EXPECT_FLOAT_EQ(krCase.m_fExpected, xTrack.Evaluate(krCase.m_fTime)) << "mode " << krCase.m_iMode;
    }
    EXPECT_FLOAT_EQ(0.0f, CKeyTrack().Evaluate(1.0f));
}

// Two keys at one time make an interval of length 0, which would turn a plain division by it into
// 0 / 0. Time 1 falls on that interval, and 1.5 lies in the next one, whose start tangent can draw
// on it.
TEST(KeyTrackTest, KeysAtOneTimeGiveNoNaNInTheHermiteModes)
{
    for (int32_t iMode : {CKeyTrack::kiClampedHermite, CKeyTrack::kiHermite}) {
        const CKeyTrack xTrack = Track(iMode, {{1.0f, 3.0f}, {1.0f, 6.0f}, {2.0f, 6.0f}});
        EXPECT_FALSE(std::isnan(xTrack.Evaluate(1.0f))) << iMode;
        EXPECT_FALSE(std::isnan(xTrack.Evaluate(1.5f))) << iMode;
    }
}

TEST(KeyTrackTest, KeysAddedOutOfOrderAreStoredInTimeOrder)
{
    // The two keys at time 1 keep the order in which they were added, 10 before 11; CCurve does
    // the opposite and puts the later one in front.
    CKeyTrack xTrack = Track(0, {{3.0f, 30.0f}, {1.0f, 10.0f}, {2.0f, 20.0f}, {1.0f, 11.0f}});
    ASSERT_EQ(4, xTrack.GetKeyCount());
    const float vfTimes[] = {1.0f, 1.0f, 2.0f, 3.0f};
    const float vfValues[] = {10.0f, 11.0f, 20.0f, 30.0f};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(vfTimes[i], xTrack.GetKey(i).m_fTime);
        EXPECT_FLOAT_EQ(vfValues[i], xTrack.GetKey(i).m_fValue);
    }
    xTrack.OffsetTimes(0.5f);
    EXPECT_FLOAT_EQ(1.5f, xTrack.GetKey(0).m_fTime);
    xTrack.Clear();
    EXPECT_EQ(0, xTrack.GetKeyCount());
}

TEST(KeyTrackTest, ArchiveFormIsModeCountAndKeys)
{
    CKeyTrack xTrack = Track(CKeyTrack::kiHermite, {{0.5f, 1.0f}, {1.5f, -2.0f}});
    tltest::ByteStream xStream;
    YArc xOut;
    ASSERT_TRUE(xOut.OpenWrite(&xStream));
    xTrack.Serialize(xOut);
    ASSERT_TRUE(xOut.IsOpen());
    xOut.Close();

    // Four bytes of mode, four of count and two keys of eight bytes each: 4 + 4 + 2 * 8 = 24.
    ASSERT_EQ(24u, xStream.m_viBytes.size());
    int32_t viHead[2];
    std::memcpy(viHead, xStream.m_viBytes.data(), sizeof viHead);
    EXPECT_EQ(4, viHead[0]);
    EXPECT_EQ(2, viHead[1]);
    float vfKeys[4];
    // Each key is stored as its time followed by its value, so element 0 is the first time and
    // element 3 the last value. The copy avoids reading floats through a byte pointer.
    std::memcpy(vfKeys, xStream.m_viBytes.data() + 8, sizeof vfKeys);
    EXPECT_EQ(0.5f, vfKeys[0]);
    EXPECT_EQ(-2.0f, vfKeys[3]);

    CKeyTrack xRead;
    YArc xIn;
    ASSERT_TRUE(xIn.OpenRead(&xStream));
    xRead.DoYArc(xIn);
    EXPECT_TRUE(xIn.IsOpen());
    EXPECT_EQ(CKeyTrack::kiHermite, xRead.GetMode());
    ASSERT_EQ(2, xRead.GetKeyCount());
    EXPECT_EQ(1.5f, xRead.GetKey(1).m_fTime);
}

TEST(KeyTrackTest, DamagedArchiveLeavesTheTrackAsItWas)
{
    const std::vector<std::vector<uint8_t>> vvCases = {
        // A count far beyond the bytes that follow.
        {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0x80, 0x3F},
        // A negative count.
        {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
        // Cut inside the mode.
        {1, 0},
    };
    for (const std::vector<uint8_t>& krBytes : vvCases) {
        CKeyTrack xTrack = Track(CKeyTrack::kiCosine, {{1.0f, 2.0f}});
        tltest::ByteStream xStream(krBytes);
        YArc xIn;
        ASSERT_TRUE(xIn.OpenRead(&xStream));
        xTrack.DoYArc(xIn);
        // A failed read has no return value to report it; the closed archive is the sign a caller
        // can check.
        EXPECT_FALSE(xIn.IsOpen());
        // Mode, count and key must all be the old ones, so nothing may be stored in the track
        // until the whole input has proved good.
        EXPECT_EQ(CKeyTrack::kiCosine, xTrack.GetMode());
        ASSERT_EQ(1, xTrack.GetKeyCount());
        EXPECT_EQ(2.0f, xTrack.GetKey(0).m_fValue);
    }
}

TEST(KeyTrackTest, StoredKeysOutOfOrderAreSortedOnReading)
{
    const float vfBody[] = {3.0f, 30.0f, 1.0f, 10.0f};
    // Mode 0 and a count of 2, lowest byte first, followed by the raw floats of the two keys.
    std::vector<uint8_t> viBytes = {0, 0, 0, 0, 2, 0, 0, 0};
    const uint8_t* pkBody = reinterpret_cast<const uint8_t*>(vfBody);
    viBytes.insert(viBytes.end(), pkBody, pkBody + sizeof vfBody);
    tltest::ByteStream xStream(viBytes);
    YArc xIn;
    ASSERT_TRUE(xIn.OpenRead(&xStream));
    CKeyTrack xTrack;
    xTrack.DoYArc(xIn);
    ASSERT_EQ(2, xTrack.GetKeyCount());
    EXPECT_EQ(1.0f, xTrack.GetKey(0).m_fTime);
    // Time 2 is halfway between the sorted keys (1, 10) and (3, 30), which gives 20.
    EXPECT_FLOAT_EQ(20.0f, xTrack.Evaluate(2.0f));
}

namespace {

// Colours are appended in the listed order, and an entry's index sets its place along the row.
CColorGradient Row(std::initializer_list<uint32_t> p_xColors)
{
    CColorGradient xRow;
    for (uint32_t iColor : p_xColors) {
        xRow.GetColors().AddEntry(iColor);
    }
    return xRow;
}

}  // namespace

TEST(GradientTest, SamplesByTruncatedPositionAndBlendsNeighbours)
{
    const CColorGradient xRow = Row({0xFF000000u, 0xFF0000FFu, 0xFFFF0000u});
    // The position is the factor times the last index, cut to a whole number: 0.49 * 2 = 0.98
    // reads entry 0 and 0.5 * 2 = 1 reads entry 1. Factors above 1 stop at the last entry, and NaN
    // reads the first.
    EXPECT_EQ(0xFF000000u, xRow.Sample(0.49f));
    EXPECT_EQ(0xFF0000FFu, xRow.Sample(0.5f));
    EXPECT_EQ(0xFFFF0000u, xRow.Sample(7.0f));
    EXPECT_EQ(0xFF000000u, xRow.Sample(std::numeric_limits<float>::quiet_NaN()));
    // 0.25 * 2 = 0.5 lies halfway between entries 0 and 1, so blue is 127.5 cut to 0x7F.
    EXPECT_EQ(0xFF00007Fu, xRow.SampleLerp(0.25f));
    EXPECT_EQ(0xFFFF0000u, xRow.SampleLerp(1.0f));
    EXPECT_EQ(0u, CColorGradient().Sample(0.5f));
    EXPECT_EQ(0u, CColorGradient().SampleLerp(0.5f));
}

TEST(GradientTest, SetTouchesTheSampledEntryAndRefusesMissingRows)
{
    CColorGradientSet xSet;
    xSet.GetRows().AddEntry(Row({1, 2, 3}));
    // 0.6 * 2 = 1.2 is cut to entry 1, the same one that 0.5 reads below.
    EXPECT_TRUE(xSet.Set(0, 0.6f, 9));
    EXPECT_EQ(9u, xSet.Sample(0, 0.5f));
    EXPECT_FALSE(xSet.Set(1, 0.5f, 9));
    EXPECT_FALSE(xSet.Set(-1, 0.5f, 9));
    // Sampling a row that does not exist gives 0, whether the index is too high or negative.
    EXPECT_EQ(0u, xSet.Sample(5, 0.5f));
    EXPECT_EQ(0u, xSet.SampleLerp(-1, 0.5f));
}

TEST(GradientTest, ImageRoundTripKeepsRowsAndColours)
{
    const tltest::CTempDir xDir("vesk_gradient_");
    const std::filesystem::path xFile = xDir / "gradient.tga";
    CColorGradientSet xSet;
    // A set without rows has no image size, so saving it is refused.
    EXPECT_FALSE(xSet.SaveImage(xFile.string().c_str()));
    // The rows differ in length and the alphas differ too, so the padding and the alpha channel
    // are both put to the test.
    xSet.GetRows().AddEntry(Row({0x80112233u, 0xFF445566u, 0x00778899u}));
    xSet.GetRows().AddEntry(Row({0x01020304u}));
    ASSERT_TRUE(xSet.SaveImage(xFile.string().c_str()));

    CColorGradientSet xLoaded;
    ASSERT_TRUE(xLoaded.LoadImage(xFile.string().c_str()));
    ASSERT_EQ(2, xLoaded.GetRows().NumEntries());
    const DynArray<uint32_t>& krFirst = xLoaded.GetRows()[0].GetColors();
    ASSERT_EQ(3, krFirst.NumEntries());
    EXPECT_EQ(0x80112233u, krFirst[0]);
    EXPECT_EQ(0x00778899u, krFirst[2]);
    // The shorter row is padded to the image's width.
    const DynArray<uint32_t>& krSecond = xLoaded.GetRows()[1].GetColors();
    ASSERT_EQ(3, krSecond.NumEntries());
    EXPECT_EQ(0x01020304u, krSecond[0]);
    EXPECT_EQ(0u, krSecond[1]);
    // With the file gone the next load must fail, and the two rows loaded before must survive it.
    std::filesystem::remove(xFile);

    EXPECT_FALSE(xLoaded.LoadImage(xFile.string().c_str()));
    EXPECT_EQ(2, xLoaded.GetRows().NumEntries());
}
