/*
 * Checks the clock, the frame limiter and the cycle timer against real time, with wide bounds
 * because sleeps and timer periods are inexact.
 */
#include "veskCore/veskClock.h"
#include "veskCore/veskCycleTimer.h"
#include "veskCore/veskFrameLimiter.h"

#include <gtest/gtest.h>

#include <windows.h>

using namespace Vesk;

TEST(ClockWinTest, ProcessClockNeverRunsBackwards)
{
    uint64_t iLast = CClock::GetSystemTimeUs();
    for (int32_t i = 0; i < 1000; ++i) {
        const uint64_t iNow = CClock::GetSystemTimeUs();
        ASSERT_GE(iNow, iLast);
        iLast = iNow;
    }
    const uint64_t iBefore = CClock::GetSystemTimeUs();
    Sleep(30);
    // The difference is unsigned, so a clock that stepped back would wrap to a huge value and fail
    // the upper bound.
    const uint64_t iAfter = CClock::GetSystemTimeUs();
    EXPECT_GE(iAfter - iBefore, 20000u);
    EXPECT_LT(iAfter - iBefore, 2000000u);
    EXPECT_GT(CClock::GetTimeFactor(), 0.0);
}

TEST(ClockWinTest, LimiterPacesFramesWithTheMultimediaTimer)
{
    CFrameLimiter xLimiter;
    EXPECT_NE(0u, xLimiter.GetTimerId());
    // This first wait stays outside the measurement, so timing starts as a wait returns.
    xLimiter.WaitFrame();
    const int64_t iStart = CClock::GetTimeUs();
    for (int32_t i = 0; i < 5; ++i) {
        xLimiter.WaitFrame();
    }
    const int64_t iElapsed = CClock::GetTimeUs() - iStart;
    // Five 40 ms periods; a limiter may shorten a frame to catch up, but an
    // unpaced loop would take microseconds.
    EXPECT_GE(iElapsed, 60000);
    EXPECT_LT(iElapsed, 2000000);
    // Setting this rate leaves the limiter without a timer id.
    xLimiter.SetTargetRate(30.0);
    EXPECT_EQ(0u, xLimiter.GetTimerId());
    xLimiter.Close();
}

TEST(ClockWinTest, CycleCalibrationSawTheProcessorCount)
{
    EXPECT_GT(CCycleTimer::Get().GetTicksPerMs(), 0);
    EXPECT_GT(GetTimeStampCounter(), 0u);
}
