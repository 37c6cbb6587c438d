/*
 * Checks the conversion of raw counter values into timestamps, milliseconds and microseconds, and
 * the sine table with its angle lookup. Each YTimerClock is built from a frequency, a start count
 * and a start date, so the tests need no real timer and give the same results on every run. The
 * main concerns are long spans whose plain products pass 64 bits, the rounding of the divisor, and
 * angles that are negative or far beyond one turn.
 */
#include "ySinTable.h"
#include "yem/yTimer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// The LL suffix makes the product 64 bits wide; 17,000,000,000,000,000 would not fit in 32.
const int64_t kiStartDate = 1700000000LL * 10000000;
const int64_t kiSecondsPer30Days = 30LL * 24 * 3600;

TEST(TimerClock, OneSecondAfterTheStartAddsOneMillionToTheTimestamp)
{
    const int64_t s_viFrequencies[] = {3579545, 10000000, 1000000000, 3000000000LL};
    for (const int64_t kiFrequency : s_viFrequencies) {
        const int64_t kiStart = 123456789;
        const YTimerClock xClock(kiFrequency, kiStart, kiStartDate);
        EXPECT_EQ(kiStartDate, xClock.GetTimestamp(kiStart)) << kiFrequency;
        EXPECT_EQ(kiStartDate + 1000000, xClock.GetTimestamp(kiStart + kiFrequency)) << kiFrequency;
        EXPECT_EQ(1000, xClock.GetElapsedMs(kiStart + kiFrequency)) << kiFrequency;
        EXPECT_EQ(0, xClock.GetElapsedMs(kiStart)) << kiFrequency;
    }
}

TEST(TimerClock, ThirtyDaysAtThreeGigahertzDoNotOverflow)
{
    // The plain product (count - start) * 1,000,000 passes 2^63 after about
    // 51 minutes at this rate.
    const int64_t kiFrequency = 3000000000LL;
    const int64_t kiStart = 987654321;
    const YTimerClock xClock(kiFrequency, kiStart, kiStartDate);
    const int64_t kiLater = kiStart + kiFrequency * kiSecondsPer30Days;
    EXPECT_EQ(kiStartDate + kiSecondsPer30Days * 1000000, xClock.GetTimestamp(kiLater));
    EXPECT_EQ(kiSecondsPer30Days * 1000, xClock.GetElapsedMs(kiLater));
    // A further 1,000,000 counts at 3 GHz last 333.3 microseconds, and the fraction is dropped.
    EXPECT_EQ(kiStartDate + kiSecondsPer30Days * 1000000 + 333, xClock.GetTimestamp(kiLater + 1000000));
}

#if defined(__SIZEOF_INT128__)
// Needs a compiler with a 128-bit integer type, which serves as an exact reference for the 64-bit
// results.
TEST(TimerClock, AgreesWithWideArithmeticOverYearsOfCounts)
{
    const int64_t s_viFrequencies[] = {3579545, 10000000, 2399987654LL, 3000000000LL};
    // The last entry is about three years at 3 GHz, near 2.8e17 counts. Even multiplied by 100 it
    // passes the signed 64-bit range, so the millisecond formula is tested for overflow as well.
    const int64_t s_viDeltas[] = {0, 1, 49, 1234567, 999999999999LL, 3000000000LL * 3600 * 24 * 365 * 3 + 17};
    for (const int64_t kiFrequency : s_viFrequencies) {
        const YTimerClock xClock(kiFrequency, 0, kiStartDate);
        const __int128 iDivisor = (kiFrequency + 4) / 10;
        for (const int64_t kiDelta : s_viDeltas) {
            const __int128 iWide = kiDelta;
            EXPECT_EQ(static_cast<int64_t>(kiStartDate + iWide * 1000000 / kiFrequency), xClock.GetTimestamp(kiDelta));
            EXPECT_EQ(static_cast<int64_t>((iWide * 100 + 50) / iDivisor), xClock.GetElapsedMs(kiDelta));
            // The clock starts at count 0, so the absolute and the elapsed milliseconds must be
            // equal here.
            EXPECT_EQ(static_cast<int64_t>((iWide * 100 + 50) / iDivisor), xClock.GetTimeMs(kiDelta));
        }
    }
}
#endif

TEST(TimerClock, MillisecondsCountWholeTenthsOfTheFrequency)
{
    // Divisor (10,000,000 + 4) / 10: 10,000 counts make a millisecond.
    const YTimerClock xClock(10000000, 1000, 0);
    EXPECT_EQ(1000000, xClock.GetDivisor());
    // 9999 x 100 + 50 = 999,950 is still below the divisor and gives 0; one count more makes
    // 1,000,050 and gives 1.
    EXPECT_EQ(0, xClock.GetElapsedMs(1000 + 9999));
    EXPECT_EQ(1, xClock.GetElapsedMs(1000 + 10000));
    EXPECT_EQ(1, xClock.GetTimeMs(10000));
    // 3,579,545 Hz: divisor 357,954, one second still 1000 ms.
    const YTimerClock xOdd(3579545, 0, 0);
    EXPECT_EQ(357954, xOdd.GetDivisor());
    EXPECT_EQ(1000, xOdd.GetElapsedMs(3579545));
}

TEST(TimerClock, AMissingFrequencyDividesByNoZero)
{
    const YTimerClock xClock(0, 0, 0);
    // (0 + 4) / 10 would be 0, so the divisor is held at 1 or more. The timestamp then behaves as
    // if the counter ran at 10 Hz: 100 counts are 10 seconds.
    EXPECT_EQ(1, xClock.GetDivisor());
    EXPECT_EQ(10 * 1000000, xClock.GetTimestamp(100));
}

TEST(CycleTime, DividesCyclesByTheClockAndGivesZeroWithoutOne)
{
    EXPECT_EQ(0u, YTimer::CyclesToUs(123456789, 0));
    // 123456789 / 3000 is 41152.26, and the fraction is dropped.
    EXPECT_EQ(41152u, YTimer::CyclesToUs(123456789, 3000));
    EXPECT_EQ(UINT64_MAX / 2, YTimer::CyclesToUs(UINT64_MAX, 2));
}

TEST(SinTable, HoldsOneTurnInBothPrecisions)
{
    const YSinTable& krTable = YSinTable::Get();
    EXPECT_EQ(&krTable, &YSinTable::Get());
    EXPECT_DOUBLE_EQ(40.74366543152252, krTable.m_dScale);
    EXPECT_NEAR(256 / (2 * std::numbers::pi), krTable.m_dScale, 1e-11);
    for (int32_t i = 0; i < YSinTable::kiEntries; ++i) {
        // An exact comparison, so the table has to be computed in double with the same order of
        // operations as here.
        EXPECT_EQ(std::sin(i * 2.0 * std::numbers::pi / 256), krTable.m_vdSin[i]) << i;
        EXPECT_EQ(static_cast<float>(krTable.m_vdSin[i]), krTable.m_vfSin[i]) << i;
    }
}

TEST(SinTable, LooksUpTheNearestEntryForAnyAngle)
{
    const YSinTable& krTable = YSinTable::Get();
    const float kfStep = static_cast<float>(2 * std::numbers::pi / 256);
    // Angles go to the nearest of 256 steps and wrap: 0.6 of a step gives 1, minus one step gives
    // 255, and 1000 steps give 232. An index of -1 marks angles too large for a meaningful entry,
    // where only the range is checked.
    const struct
    {
        float m_fAngle;
        int32_t m_iIndex;
    } s_vxCases[] = {
        {0.0f, 0},           {kfStep * 0.4f, 0}, {kfStep * 0.6f, 1},          {kfStep * 64, 64}, {-kfStep, 255},
        {-kfStep * 64, 192}, {kfStep * 256, 0},  {kfStep * 1000, 1000 & 255}, {1.0e30f, -1},     {-1.0e30f, -1},
    };
    for (const auto& krCase : s_vxCases) {
        const int32_t iIndex = YSinTable::IndexOf(krCase.m_fAngle);
        EXPECT_GE(iIndex, 0) << krCase.m_fAngle;
        EXPECT_LT(iIndex, YSinTable::kiEntries) << krCase.m_fAngle;
        if (krCase.m_iIndex >= 0) {
            EXPECT_EQ(krCase.m_iIndex, iIndex) << krCase.m_fAngle;
        }
    }
    EXPECT_FLOAT_EQ(1.0f, krTable.Sin(static_cast<float>(std::numbers::pi / 2)));
    EXPECT_FLOAT_EQ(1.0f, krTable.Cos(0.0f));
    EXPECT_FLOAT_EQ(-1.0f, krTable.Cos(static_cast<float>(std::numbers::pi)));
    // The nearest entry is at most half a step away, pi / 256 or about 0.0123, and a sine changes
    // no faster than its angle, so 0.013 covers the error.
    EXPECT_NEAR(std::sin(1.0f), krTable.Sin(1.0f), 0.013f);
    EXPECT_NEAR(std::cos(-2.5f), krTable.Cos(-2.5f), 0.013f);
}

}  // namespace
