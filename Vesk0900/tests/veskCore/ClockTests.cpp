/*
 * Drives the clocks, the frame limiter and the cycle timer from fake counters, so the expected
 * times are exact and no test really sleeps. Tests set the counters of CFakeSource, CClock turns
 * them into steady time, and CScaledClock and CFrameLimiter build on that. Sleeps and pulses of
 * the fake frame timer feed back into the same source, which is what lets waiting loops reach
 * their deadline. The game clock getters work on one global clock, so that test measures from a
 * start value and puts the scale back.
 */
#include "VeskTestSupport.h"
#include "veskCore/veskClock.h"
#include "veskCore/veskCycleTimer.h"
#include "veskCore/veskFrameLimiter.h"
#include "yem/yConfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace Vesk;

namespace {

// Counters under the test's control. Sleeping moves every counter on, and
// each time-stamp read may advance by a step, so waits always end.
class CFakeSource : public IClockSource
{
public:
    int64_t ReadTimestampUs() override
    {
        // The old value is returned and the step applied afterwards, so the first read gives
        // exactly what the test has set. With a step of 0 the stamp stands still between reads.
        const int64_t iValue = m_iStampUs;
        m_iStampUs += m_iStepUs;
        return iValue;
    }
    uint32_t ReadTimeMs() override { return m_iMs; }
    uint64_t ReadCycles() override { return m_iCycles; }
    void SleepMs(uint32_t p_iMs) override
    {
        // One millisecond is 1000 stamp units, so the counters stay in step whichever of them the
        // clock reads. The millisecond counter is 32 bits wide and wraps like the real timer.
        m_iStampUs += static_cast<int64_t>(p_iMs) * 1000;
        m_iMs += p_iMs;
        m_iCycles += static_cast<uint64_t>(p_iMs) * m_iCyclesPerMs;
    }
    void Print(const char* p_pkLine) override { m_vsLines.emplace_back(p_pkLine); }

    int64_t m_iStampUs = 1000;
    int64_t m_iStepUs = 0;
    uint32_t m_iMs = 0;
    uint64_t m_iCycles = 0;
    // Stays 0 except in the calibration test, so sleeping leaves the cycle counter alone
    // elsewhere.
    uint64_t m_iCyclesPerMs = 0;
    std::vector<std::string> m_vsLines;
};

CClockSettings Settings(bool p_bMultiCoreSafe, double p_fFactor = 1.0)
{
    CClockSettings xSettings;
    xSettings.m_bMultiCoreSafe = p_bMultiCoreSafe;
    xSettings.m_fTimeFactor = p_fFactor;
    return xSettings;
}

}  // namespace

// Time must keep rising when the stamp falls. A stamp of 1500 after 2000 yields 2001, so the
// offset becomes 2001 - 1500 = 501, and the later stamp of 1600 reads as 2101.
TEST(ClockCounterTest, StepBackGivesLastPlusOneAndMovesTheOffset)
{
    CFakeSource xSource;
    CClock xClock(xSource, Settings(false));
    xSource.m_iStampUs = 1000;
    EXPECT_EQ(1000u, xClock.ReadSystemUs());
    xSource.m_iStampUs = 2000;
    EXPECT_EQ(2000u, xClock.ReadSystemUs());
    xSource.m_iStampUs = 1500;
    EXPECT_EQ(2001u, xClock.ReadSystemUs());
    ASSERT_EQ(1u, xSource.m_vsLines.size());
    // The line gives the new stamp and the last time in brackets, then the offset before and
    // after.
    EXPECT_EQ("Clock correction down (1500/2000) 0 -> 501", xSource.m_vsLines[0]);
    // The counter goes on from its new level: no further correction.
    xSource.m_iStampUs = 1600;
    EXPECT_EQ(2101u, xClock.ReadSystemUs());
    EXPECT_EQ(1u, xSource.m_vsLines.size());
}

TEST(ClockCounterTest, ForwardJumpIsCorrectedOnlyBeyondSixtySeconds)
{
    struct CCase
    {
        int64_t m_iJump;
        bool m_bCorrected;
    };
    // Exactly 60 seconds still passes as real time, and one microsecond more counts as a fault of
    // the counter.
    const CCase vxCases[] = {{60000000, false}, {60000001, true}, {1, false}};
    for (const CCase& krCase : vxCases) {
        // Every case gets a new source and clock, since a correction leaves an offset and a
        // printed line behind.
        CFakeSource xSource;
        CClock xClock(xSource, Settings(false));
        xSource.m_iStampUs = 5000;
        ASSERT_EQ(5000u, xClock.ReadSystemUs());
        xSource.m_iStampUs = 5000 + krCase.m_iJump;
        // A corrected jump gives the last time plus one, just like a step back: 5001, with an
        // offset of 5001 - 60005001 = -60000000.
        const uint64_t iExpected = krCase.m_bCorrected ? 5001u : static_cast<uint64_t>(5000 + krCase.m_iJump);
        EXPECT_EQ(iExpected, xClock.ReadSystemUs()) << krCase.m_iJump;
        EXPECT_EQ(krCase.m_bCorrected ? 1u : 0u, xSource.m_vsLines.size()) << krCase.m_iJump;
        if (krCase.m_bCorrected) {
            EXPECT_EQ("Clock correction up (60005001/5000) 0 -> -60000000", xSource.m_vsLines[0]);
            EXPECT_EQ(-60000000, xClock.GetOffset());
        }
    }
}

TEST(ClockCounterTest, MultiCoreSafeModeCountsWholeMilliseconds)
{
    CFakeSource xSource;
    CClock xClock(xSource, Settings(true));
    // This mode reads the millisecond timer instead of the stamp, so readings are multiples of
    // 1000 microseconds.
    xSource.m_iMs = 1234;
    EXPECT_EQ(1234000u, xClock.ReadSystemUs());
    xSource.m_iMs = 1300;
    EXPECT_EQ(1300000u, xClock.ReadSystemUs());
    EXPECT_DOUBLE_EQ(1.3, xClock.ReadRealTimeSec());
}

TEST(ClockCounterTest, TimerWrapAfterFortyNineDaysKeepsCounting)
{
    CFakeSource xSource;
    CClock xClock(xSource, Settings(true));
    xSource.m_iMs = 0xFFFFFF00u;
    const uint64_t iBefore = xClock.ReadSystemUs();
    xSource.m_iMs = 0x100u;
    // From 0xFFFFFF00 to the wrap is 0x100 ms and from there to 0x100 another 0x100, together
    // 0x200. A plain comparison of the two readings would take this for a step back.
    EXPECT_EQ(iBefore + 0x200u * 1000u, xClock.ReadSystemUs());
    // A reading behind the last one holds the time instead of falling.
    xSource.m_iMs = 0x80u;
    // As an unsigned difference, 0x80 - 0x100 is 0xFFFFFF80 ms, or nearly 49.7 days. The clock
    // therefore has to tell a small step back from a wrap.
    EXPECT_EQ(iBefore + 0x200u * 1000u, xClock.ReadSystemUs());
}

TEST(ClockCounterTest, TimerWrapDoesNotMoveGameTimeBackwards)
{
    CFakeSource xSource;
    CClock xClock(xSource, Settings(true));
    CScaledClock xGame;
    xSource.m_iMs = 0xFFFFFFF0u;
    // The first update only sets the point from which later ones measure.
    xGame.Update(xClock);
    const int64_t iStart = xGame.GetTime();
    xSource.m_iMs = 0x10u;
    xGame.Update(xClock);
    // 16 ms before the wrap and 16 ms after it make 32 ms.
    EXPECT_EQ(iStart + 32000, xGame.GetTime());
}

TEST(ClockCounterTest, TimeFactorScalesEveryReading)
{
    CFakeSource xSource;
    CClock xClock(xSource, Settings(true, 2.0));
    xSource.m_iMs = 1500;
    // The factor of 2 turns 1500 ms into 3 seconds in each of the three units.
    EXPECT_EQ(3000000, xClock.ReadTimeUs());
    EXPECT_EQ(3000, xClock.ReadTimeMsInt());
    EXPECT_DOUBLE_EQ(3.0, xClock.ReadTimeSec());
    // The game clock's real time is the timer itself, unscaled.
    EXPECT_DOUBLE_EQ(1.5, xClock.ReadRealTimeSec());
}

TEST(ClockSettingsTest, ReadsAndCreatesBothSettingsAndRefusesABadFactor)
{
    vesktest::CTempConfig xTemp("vesk_clock_");
    YConfig& xConfig = *xTemp.Get();
    // Starts as true so that the check below proves Read clears the flag when the factor is good.
    bool bRefused = true;
    CClockSettings xSettings = CClockSettings::Read(&xConfig, bRefused);
    EXPECT_TRUE(xSettings.m_bMultiCoreSafe);
    EXPECT_DOUBLE_EQ(1.0, xSettings.m_fTimeFactor);
    EXPECT_FALSE(bRefused);
    EXPECT_TRUE(xConfig.Exists("Global/MultiCoreSafeTimer"));
    EXPECT_TRUE(xConfig.Exists("Vesk/Clock/TimeFactor"));

    xConfig.SetS("Vesk/Clock/TimeFactor", "2.5");
    xConfig.SetS("Global/MultiCoreSafeTimer", "0");
    xSettings = CClockSettings::Read(&xConfig, bRefused);
    EXPECT_FALSE(xSettings.m_bMultiCoreSafe);
    EXPECT_DOUBLE_EQ(2.5, xSettings.m_fTimeFactor);

    // Zero would stop time and a negative factor would run it backwards. NaN needs care because
    // every ordered comparison with it is false, so a test for values at or below 0 lets it
    // through. A refused factor falls back to 1.0.
    for (const char* pkBad : {"0", "-1", "nan"}) {
        xConfig.SetS("Vesk/Clock/TimeFactor", pkBad);
        xSettings = CClockSettings::Read(&xConfig, bRefused);
        EXPECT_TRUE(bRefused) << pkBad;
        EXPECT_DOUBLE_EQ(1.0, xSettings.m_fTimeFactor) << pkBad;
    }
}

TEST(ScaledClockTest, FrozenClockKeepsItsTimeAndUnfreezingSkipsTheFrozenSpell)
{
    CFakeSource xSource;
    CClock xClock(xSource, Settings(true));
    CScaledClock xGame;
    xSource.m_iMs = 100;
    xGame.Update(xClock);
    xSource.m_iMs = 150;
    xGame.Update(xClock);
    // The first update at 100 ms set the base, so only the 50 ms up to the second count.
    EXPECT_EQ(50000, xGame.GetTime());

    xGame.SetFrozen(true);
    xSource.m_iMs = 5000;
    // A frozen update leaves the game time alone but still has to move the base to 5000 ms.
    // Otherwise the first update after unfreezing would add the whole frozen spell instead of 10
    // ms.
    xGame.Update(xClock);
    EXPECT_EQ(50000, xGame.GetTime());

    xGame.SetFrozen(false);
    xSource.m_iMs = 5010;
    xGame.Update(xClock);
    EXPECT_EQ(60000, xGame.GetTime());
    EXPECT_DOUBLE_EQ(60000.0, xGame.GetTimeDouble());
}

TEST(ScaledClockTest, ScaleAppliesToUpdatesAndFixedSteps)
{
    CFakeSource xSource;
    CClock xClock(xSource, Settings(true));
    CScaledClock xGame;
    xSource.m_iMs = 10;
    xGame.Update(xClock);
    xGame.SetScale(0.5);
    xSource.m_iMs = 30;
    xGame.Update(xClock);
    // 20 ms of real time at half speed add 10 ms.
    EXPECT_EQ(10000, xGame.GetTime());

    // A fixed step moves the last time by the unscaled step.
    xGame.Advance(40000);
    // The step of 40000 is scaled to 20000 for the game time, while the last time goes from 30000
    // to 70000. The next update thus does not count the same real time again.
    EXPECT_EQ(30000, xGame.GetTime());
    EXPECT_EQ(70000, xGame.GetLast());

    // A NaN scale would spoil the game time for good, so the old scale stays in force.
    xGame.SetScale(std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(0.5, xGame.GetScale());
}

TEST(GameClockGettersTest, ReadTheGlobalGameClockOnly)
{
    // This clock is shared by the whole process. The test therefore compares against iStart, not
    // 0, and restores the scale it found, though the time it adds stays.
    CScaledClock& rxGame = GetGameClock();
    const double fScale = rxGame.GetScale();
    SetGameClockScale(1.0);
    const int64_t iStart = GetGameTimeUs();
    // The step is 2^32 + 2500, so the time no longer fits 32 bits. The microsecond getter drops
    // the 2^32 part, while the millisecond getter must divide the 64-bit time before it narrows
    // the result.
    rxGame.Advance(4294967296LL + 2500);
    EXPECT_EQ(iStart + 4294967296LL + 2500, GetGameTimeUs());
    EXPECT_EQ(static_cast<uint32_t>(iStart + 2500), GetGameTimeUsInt());
    EXPECT_EQ((iStart + 4294967296LL + 2500) / 1000, GetGameTimeMsInt());
    EXPECT_DOUBLE_EQ(static_cast<double>(iStart + 4294967296LL + 2500) * 1e-6, GetGameTimeSec());

    FreezeGameClock();
    EXPECT_TRUE(rxGame.IsFrozen());
    UnfreezeGameClock();
    EXPECT_FALSE(rxGame.IsFrozen());
    SetGameClockScale(fScale);
}

namespace {

// Records the limiter's calls in separate lists, so a test can tell a wait on the pulse from a
// plain sleep. Both also move the source on, without which the limiter would see no time pass. The
// source is held by reference and must outlive the timer.
class CFakeFrameTimer : public IFrameTimer
{
public:
    explicit CFakeFrameTimer(CFakeSource& p_rxSource) : m_rxSource(p_rxSource) {}

    uint32_t StartPeriodic(uint32_t p_iMs) override
    {
        m_viStarted.push_back(p_iMs);
        // A fixed, non-zero id that the tests look for again in m_viKilled.
        return 7;
    }
    void Kill(uint32_t p_iTimerId) override { m_viKilled.push_back(p_iTimerId); }
    void WaitPulse(uint32_t p_iMs) override
    {
        m_viWaits.push_back(p_iMs);
        m_rxSource.SleepMs(p_iMs);
    }
    void SleepMs(uint32_t p_iMs) override
    {
        m_viSleeps.push_back(p_iMs);
        m_rxSource.SleepMs(p_iMs);
    }
    int32_t GetGranularityMs() override { return 16; }
    void Close() override { m_bClosed = true; }

    CFakeSource& m_rxSource;
    std::vector<uint32_t> m_viStarted;
    std::vector<uint32_t> m_viKilled;
    std::vector<uint32_t> m_viWaits;
    std::vector<uint32_t> m_viSleeps;
    bool m_bClosed = false;
};

// Joins a source, a clock and a limiter with a fake timer. The member order matters: the clock is
// built on the source and the limiter on the clock, and destruction runs the other way round.
struct CLimiterRig
{
    explicit CLimiterRig(bool p_bMultiCoreSafe) : m_xClock(m_xSource, Settings(p_bMultiCoreSafe))
    {
        // Both counters stand at one second before the limiter is built, so its first frame starts
        // at 1000000 us in either mode.
        m_xSource.m_iMs = 1000;
        m_xSource.m_iStampUs = 1000000;
        auto pxTimer = std::make_unique<CFakeFrameTimer>(m_xSource);
        // The limiter takes ownership in the next step, so the plain pointer is fetched first. It
        // is valid for as long as the limiter keeps the timer.
        m_pxTimer = pxTimer.get();
        m_pxLimiter = std::make_unique<CFrameLimiter>(m_xClock, std::move(pxTimer));
    }

    CFakeSource m_xSource;
    CClock m_xClock;
    CFakeFrameTimer* m_pxTimer = nullptr;
    std::unique_ptr<CFrameLimiter> m_pxLimiter;
};

}  // namespace

TEST(FrameLimiterTest, PeriodicTimerRunsOnlyForWholeMillisecondPeriods)
{
    CLimiterRig xRig(true);
    // The constructor sets 25 frames per second: a 40 ms timer.
    ASSERT_EQ(std::vector<uint32_t>{40}, xRig.m_pxTimer->m_viStarted);
    EXPECT_EQ(7u, xRig.m_pxLimiter->GetTimerId());
    EXPECT_EQ(40000, xRig.m_pxLimiter->GetPeriodUs());
    EXPECT_DOUBLE_EQ(25.0, xRig.m_pxLimiter->GetRate());

    struct CCase
    {
        double m_fRate;
        uint32_t m_iTimerMs;  // 0: none
        int64_t m_iPeriodUs;
    };
    // Periods are cut to whole microseconds: 30 per second gives 33333 and 600 gives 1666. Neither
    // is a multiple of 1000, so no timer is started, while 20 per second gives exactly 50 ms.
    const CCase vxCases[] = {{30.0, 0, 33333}, {600.0, 0, 1666}, {20.0, 50, 50000}, {25.0, 40, 40000}};
    // Just two of the four changes find a timer running: the first, which ends the 40 ms timer of
    // the constructor, and the last, which ends the 50 ms one. The list of kills is not cleared
    // between cases, so it holds both at the end.
    for (const CCase& krCase : vxCases) {
        xRig.m_pxTimer->m_viStarted.clear();
        EXPECT_TRUE(xRig.m_pxLimiter->SetTargetRate(krCase.m_fRate));
        const std::vector<uint32_t> viExpected =
            krCase.m_iTimerMs != 0 ? std::vector<uint32_t>{krCase.m_iTimerMs} : std::vector<uint32_t>{};
        EXPECT_EQ(viExpected, xRig.m_pxTimer->m_viStarted) << krCase.m_fRate;
        EXPECT_EQ(krCase.m_iPeriodUs, xRig.m_pxLimiter->GetPeriodUs()) << krCase.m_fRate;
    }
    // Every rate change killed the running timer first.
    EXPECT_EQ((std::vector<uint32_t>{7, 7}), xRig.m_pxTimer->m_viKilled);
}

TEST(FrameLimiterTest, RefusesRatesThatAreNotPositiveNumbers)
{
    CLimiterRig xRig(true);
    for (double fRate :
         {0.0, -5.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        // A refused rate must leave the 40 ms period of the constructor in place.
        EXPECT_FALSE(xRig.m_pxLimiter->SetTargetRate(fRate)) << fRate;
        EXPECT_EQ(40000, xRig.m_pxLimiter->GetPeriodUs());
    }
}

TEST(FrameLimiterTest, WaitsOnTheTimerPulseInMultiCoreSafeMode)
{
    CLimiterRig xRig(true);
    // Stands for 10 ms of work in a frame of 40 ms, hence the load of 0.25.
    xRig.m_xSource.m_iMs += 10;
    xRig.m_pxLimiter->WaitFrame();
    // 30 ms left: the wait ends a millisecond early on the pulse.
    EXPECT_EQ(std::vector<uint32_t>{29}, xRig.m_pxTimer->m_viWaits);
    EXPECT_DOUBLE_EQ(0.25, xRig.m_pxLimiter->GetLoad());
    EXPECT_DOUBLE_EQ(0.25, xRig.m_pxLimiter->GetSmoothedLoad());
    // The new frame starts when the wait ended, 1000000 + 10000 + 29000, not at the deadline of
    // 1040000.
    EXPECT_EQ(1039000, xRig.m_pxLimiter->GetFrameStart());
}

TEST(FrameLimiterTest, SleepsAndSpinsToTheDeadlineWithoutATimer)
{
    CLimiterRig xRig(false);
    // Each read moves the stamp by 100 us, so the final spin comes to an end without sleeping.
    xRig.m_xSource.m_iStepUs = 100;
    // A period of 33333 us drops the periodic timer, which leaves sleeping as the way to wait.
    xRig.m_pxLimiter->SetTargetRate(30.0);
    // Starts a new frame without waiting, so the deadline below is counted from a known point.
    xRig.m_pxLimiter->EndFrame();
    const int64_t iDeadline = xRig.m_pxLimiter->GetFrameStart() + xRig.m_pxLimiter->GetPeriodUs();
    xRig.m_pxLimiter->WaitFrame();
    const std::vector<uint32_t>& krSleeps = xRig.m_pxTimer->m_viSleeps;
    ASSERT_FALSE(krSleeps.empty());
    // Whole multiples of the granularity first, then short sleeps.
    EXPECT_EQ(32u, krSleeps.front());
    EXPECT_GE(xRig.m_pxLimiter->GetFrameStart(), iDeadline);
    // The frame may start late, but by less than one millisecond.
    EXPECT_LT(xRig.m_pxLimiter->GetFrameStart(), iDeadline + 1000);
    EXPECT_TRUE(xRig.m_pxTimer->m_viWaits.empty());
}

TEST(FrameLimiterTest, EndFrameMeasuresTheLoadAndSmoothsIt)
{
    CLimiterRig xRig(true);
    xRig.m_xSource.m_iMs += 20;
    xRig.m_pxLimiter->EndFrame();
    EXPECT_DOUBLE_EQ(0.5, xRig.m_pxLimiter->GetLoad());
    // The first measured load is taken over as it is, with no earlier value to smooth against.
    EXPECT_DOUBLE_EQ(0.5, xRig.m_pxLimiter->GetSmoothedLoad());
    xRig.m_xSource.m_iMs += 40;
    xRig.m_pxLimiter->EndFrame();
    EXPECT_DOUBLE_EQ(1.0, xRig.m_pxLimiter->GetLoad());
    // The new load counts for a tenth: 0.9 x 0.5 + 0.1 x 1.0 = 0.55.
    EXPECT_DOUBLE_EQ(0.55, xRig.m_pxLimiter->GetSmoothedLoad());
    EXPECT_TRUE(xRig.m_pxTimer->m_viWaits.empty());
}

TEST(FrameLimiterTest, OverrunFrameWaitsOnlyTheMinimum)
{
    CLimiterRig xRig(true);
    xRig.m_pxLimiter->SetMinimumWait(3);
    xRig.m_xSource.m_iMs += 100;
    xRig.m_pxLimiter->WaitFrame();
    // 100 ms in a frame of 40 ms. The load is not capped at 1.
    EXPECT_DOUBLE_EQ(2.5, xRig.m_pxLimiter->GetLoad());
    // The minimum of 3 ms is also cut by one for the pulse, as 30 became 29 above.
    EXPECT_EQ(std::vector<uint32_t>{2}, xRig.m_pxTimer->m_viWaits);
}

TEST(FrameLimiterTest, CloseKillsTheTimerAndClosesTheEvent)
{
    CLimiterRig xRig(true);
    xRig.m_pxLimiter->Close();
    // Read through the plain pointer after Close, so Close must not destroy the timer object.
    EXPECT_TRUE(xRig.m_pxTimer->m_bClosed);
    EXPECT_EQ(std::vector<uint32_t>{7}, xRig.m_pxTimer->m_viKilled);
    EXPECT_EQ(0u, xRig.m_pxLimiter->GetTimerId());
}

TEST(CycleTimerTest, CalibratesCyclesPerMillisecondOverTheSleep)
{
    CFakeSource xSource;
    // The timer stands 64 ms before its wrap, so a calibration sleep of that length or longer
    // crosses it, and the elapsed time must be an unsigned difference.
    xSource.m_iMs = 0xFFFFFFC0u;
    xSource.m_iCyclesPerMs = 3000000;
    const CCycleTimer xTimer(xSource);
    EXPECT_EQ(3000000, xTimer.GetTicksPerMs());

    // With sleeps that move nothing, the elapsed time is 0 ms. The timer must then report 0 ticks
    // instead of dividing by it.
    struct CNoTime : CFakeSource
    {
        void SleepMs(uint32_t) override {}
    } xNoTime;
    EXPECT_EQ(0, CCycleTimer(xNoTime).GetTicksPerMs());
}
