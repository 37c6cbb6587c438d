/*
 * Checks how CGameClock turns real milliseconds into game seconds, and how CGameTimeSync brings
 * that clock towards a server time. The fixture stacks a hand-set timer source, a CClock that
 * reads it and a CGameClock that also drives the scale and freeze state of a CScaledClock. Real
 * time stands still until a test calls AdvanceMs or writes to the source, so the expected times
 * can be worked out by hand. In the sync tests SyncTo sets a target difference, Update moves an
 * offset towards it, and GetTime gives the combined time.
 */
#include "veskCore/veskClock.h"
#include "veskLogic/veskGameClock.h"
#include "veskLogic/veskGameTimeSync.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Vesk;

namespace {

// Real time in whole milliseconds, set by the test.
class CTimerSource : public IClockSource
{
public:
    int64_t ReadTimestampUs() override { return m_iStampUs; }
    uint32_t ReadTimeMs() override { return m_iMs; }
    uint64_t ReadCycles() override { return 0; }
    void SleepMs(uint32_t) override {}
    void Print(const char*) override {}

    // AdvanceMs leaves this stamp alone; the test without m_bMultiCoreSafe writes it directly.
    int64_t m_iStampUs = 1;
    uint32_t m_iMs = 0;
};

class GameClockTest : public ::testing::Test
{
protected:
    GameClockTest() : m_xClock(m_xSource, CClockSettings()), m_xGameClock(m_xClock, m_xEngineClock)
    {
        // Runs after the clocks are built, which saw the counter at 0. The tests then start at
        // 100000 ms, which is 100.0 s.
        m_xSource.m_iMs = 100000;
    }

    void AdvanceMs(uint32_t p_iMs) { m_xSource.m_iMs += p_iMs; }

    // Declaration order is construction order: each clock is built from the members above it, so
    // the source must come first and the game clock last.
    CTimerSource m_xSource;
    CClock m_xClock;
    CScaledClock m_xEngineClock;
    CGameClock m_xGameClock;
};

}  // namespace

TEST_F(GameClockTest, StartsAtRealTimeAndRateKeepsGameTimeContinuous)
{
    EXPECT_DOUBLE_EQ(100.0, m_xGameClock.GetTime());
    m_xGameClock.SetRate(2.0);
    EXPECT_DOUBLE_EQ(100.0, m_xGameClock.GetTime());
    // A rate above one speeds up game time only; the engine clock's scale stays at 1.0. Rates
    // below one do reach it, as the 0.5 further down shows.
    EXPECT_DOUBLE_EQ(1.0, m_xEngineClock.GetScale());
    AdvanceMs(1000);
    EXPECT_DOUBLE_EQ(102.0, m_xGameClock.GetTime());

    m_xGameClock.SetRate(0.5);
    EXPECT_DOUBLE_EQ(102.0, m_xGameClock.GetTime());
    EXPECT_DOUBLE_EQ(0.5, m_xEngineClock.GetScale());
    AdvanceMs(2000);
    // 102.0 plus 2 s of real time at rate 0.5 gives 103.0. Changing the rate never moves the
    // current time, only how it goes on.
    EXPECT_DOUBLE_EQ(103.0, m_xGameClock.GetTime());

    m_xGameClock.SetTime(50.0);
    EXPECT_DOUBLE_EQ(50.0, m_xGameClock.GetTime());
}

TEST_F(GameClockTest, PauseHoldsTheTimeAndResumeContinuesFromIt)
{
    AdvanceMs(500);
    m_xGameClock.Pause();
    EXPECT_FALSE(m_xGameClock.IsRunning());
    EXPECT_TRUE(m_xEngineClock.IsFrozen());
    AdvanceMs(30000);
    EXPECT_DOUBLE_EQ(100.5, m_xGameClock.GetTime());
    // Setting the time while paused replaces the held value, so Resume goes on from 70.0 and not
    // from 100.5.
    m_xGameClock.SetTime(70.0);
    EXPECT_DOUBLE_EQ(70.0, m_xGameClock.GetTime());

    m_xGameClock.Resume();
    EXPECT_TRUE(m_xGameClock.IsRunning());
    EXPECT_FALSE(m_xEngineClock.IsFrozen());
    EXPECT_DOUBLE_EQ(1.0, m_xGameClock.GetRate());
    AdvanceMs(250);
    EXPECT_DOUBLE_EQ(70.25, m_xGameClock.GetTime());
}

TEST_F(GameClockTest, RateAtOrBelowZeroPausesWithoutRunningTheEngineClockBackwards)
{
    // A negative rate acts as a pause: the scale becomes 0.0, not -2.0, and the time holds at
    // 100.0.
    m_xGameClock.SetRate(-2.0);
    EXPECT_FALSE(m_xGameClock.IsRunning());
    EXPECT_DOUBLE_EQ(0.0, m_xEngineClock.GetScale());
    AdvanceMs(1000);
    EXPECT_DOUBLE_EQ(100.0, m_xGameClock.GetTime());
    // A positive rate while paused runs on from the frozen time.
    m_xGameClock.SetRate(3.0);
    AdvanceMs(1000);
    EXPECT_DOUBLE_EQ(103.0, m_xGameClock.GetTime());

    m_xGameClock.SetRate(0.0);
    AdvanceMs(1000);
    // Resume returns to rate 1.0, not to the earlier 3.0, so the next second adds exactly one:
    // 103.0 to 104.0.
    m_xGameClock.Resume();
    EXPECT_DOUBLE_EQ(103.0, m_xGameClock.GetTime());
    AdvanceMs(1000);
    EXPECT_DOUBLE_EQ(104.0, m_xGameClock.GetTime());
    EXPECT_DOUBLE_EQ(1.0, m_xEngineClock.GetScale());

    // NaN is neither above nor below zero, so it needs a case of its own; the rate still reads 1.0
    // after it.
    m_xGameClock.SetRate(std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(1.0, m_xGameClock.GetRate());
}

TEST_F(GameClockTest, RealTimeFollowsTheEngineClockWhenNotMultiCoreSafe)
{
    CClockSettings xSettings;
    xSettings.m_bMultiCoreSafe = false;
    xSettings.m_fTimeFactor = 2.0;
    CClock xClock(m_xSource, xSettings);
    CGameClock xGameClock(xClock, m_xEngineClock);
    // 3000000 us is 3 s, and the time factor 2.0 makes it 6.0. The millisecond counter, still at
    // 100000, plays no part here.
    m_xSource.m_iStampUs = 3000000;
    EXPECT_DOUBLE_EQ(6.0, xGameClock.GetRealTime());
}

TEST_F(GameClockTest, SmallDifferencesAreAbsorbedTenPercentPerUpdate)
{
    CGameTimeSync xSync(&m_xGameClock);
    xSync.SetEnabled(true);
    xSync.SyncTo(100.3);
    EXPECT_NEAR(0.3, xSync.GetTarget(), 1e-7);
    EXPECT_EQ(0.0, xSync.GetOffset());
    // The clock itself keeps its time; the offset carries the difference.
    EXPECT_DOUBLE_EQ(100.0, m_xGameClock.GetTime());
    EXPECT_DOUBLE_EQ(100.0, xSync.GetTime());

    xSync.Update();
    EXPECT_NEAR(0.03, xSync.GetOffset(), 1e-6);
    xSync.Update();
    // Each step closes a tenth of what is left: 0.03 + 0.1 * (0.3 - 0.03) = 0.057.
    EXPECT_NEAR(0.057, xSync.GetOffset(), 1e-6);
    // The time trails the offset by one update: it is 100.0 plus the 0.03 from before this step,
    // not plus 0.057.
    EXPECT_NEAR(100.03, xSync.GetTime(), 1e-6);
}

TEST_F(GameClockTest, LongGapsBetweenUpdatesTakeSeveralSteps)
{
    CGameTimeSync xSync(&m_xGameClock);
    xSync.SetEnabled(true);
    xSync.SyncTo(100.4);
    xSync.Update();
    const double fAfterOne = xSync.GetOffset();
    AdvanceMs(80000);
    xSync.Update();
    // The 80 s gap counts as two steps, so 0.9 * 0.9 = 0.81 of the remaining difference is kept:
    // 0.19 * 0.4 + 0.81 * 0.04 = 0.1084. The factor starts as a float because a double 0.9 would
    // miss the 1e-9 tolerance.
    const double fKeep = std::pow(static_cast<double>(0.9f), 2.0);
    EXPECT_NEAR((1.0 - fKeep) * xSync.GetTarget() + fKeep * fAfterOne, xSync.GetOffset(), 1e-9);
}

TEST_F(GameClockTest, DifferencesBeyondHalfASecondMakeTheClockJump)
{
    struct CCase
    {
        double m_fServer;
        bool m_bJump;
    };
    // Exactly half a second either way is still absorbed; anything beyond it jumps.
    const CCase vxCases[] = {{100.5, false}, {99.5, false}, {100.5000001, true}, {99.4, true}, {160.0, true}};
    for (const CCase& krCase : vxCases) {
        // Earlier cases may have moved the shared clock, so each one starts again from 100.0 with
        // a new sync object.
        m_xGameClock.SetTime(100.0);
        CGameTimeSync xSync(&m_xGameClock);
        xSync.SetEnabled(true);
        xSync.SyncTo(krCase.m_fServer);
        EXPECT_EQ(0.0, xSync.GetOffset()) << krCase.m_fServer;
        if (krCase.m_bJump) {
            EXPECT_EQ(0.0, xSync.GetTarget()) << krCase.m_fServer;
            EXPECT_NEAR(krCase.m_fServer, m_xGameClock.GetTime(), 1e-9) << krCase.m_fServer;
            EXPECT_EQ(krCase.m_fServer, xSync.GetTime());
        } else {
            EXPECT_EQ(krCase.m_fServer - 100.0, xSync.GetTarget()) << krCase.m_fServer;
            EXPECT_EQ(100.0, m_xGameClock.GetTime()) << krCase.m_fServer;
        }
    }
}

TEST_F(GameClockTest, DisabledSyncSetsTheClockToTheServerTime)
{
    CGameTimeSync xSync(&m_xGameClock);
    // Sync is off until SetEnabled(true). Even 0.2 s, which an enabled sync would absorb, goes
    // straight to the clock and leaves no target.
    xSync.SyncTo(100.2);
    EXPECT_NEAR(100.2, m_xGameClock.GetTime(), 1e-9);
    EXPECT_EQ(0.0, xSync.GetTarget());
    xSync.SyncTo(42.0);
    EXPECT_NEAR(42.0, m_xGameClock.GetTime(), 1e-9);
    EXPECT_EQ(42.0, xSync.GetTime());
}

TEST_F(GameClockTest, ServerTimesThatAreNotNumbersAreIgnored)
{
    CGameTimeSync xSync(&m_xGameClock);
    xSync.SetEnabled(true);
    xSync.SyncTo(100.1);
    const double fTarget = xSync.GetTarget();
    for (double fBad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        // The earlier target of about 0.1 must survive, and the clock must not jump to infinity.
        xSync.SyncTo(fBad);
        EXPECT_EQ(fTarget, xSync.GetTarget());
        EXPECT_DOUBLE_EQ(100.0, m_xGameClock.GetTime());
    }
    CGameTimeSync xWithoutClock(nullptr);
    // Without a clock, Update and SyncTo do nothing and the time reads 0.0.
    xWithoutClock.Update();
    xWithoutClock.SyncTo(5.0);
    EXPECT_EQ(0.0, xWithoutClock.GetTime());
}

TEST(GameTimeTest, ComparesExactlyAndNaNIsOnlyUnequal)
{
    const CGameTime xA(1.0);
    const CGameTime xB(2.0);
    EXPECT_TRUE(xA < xB && xA <= xB && xB > xA && xB >= xA && xA != xB);
    EXPECT_TRUE(xA == CGameTime(1.0) && xA <= CGameTime(1.0) && xA >= CGameTime(1.0));
    // 1e-15 is larger than the spacing of doubles at 1.0, so the two values really differ and no
    // tolerance may hide it.
    EXPECT_FALSE(CGameTime(1.0) == CGameTime(1.0 + 1e-15));

    const CGameTime xNaN(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(xNaN != xNaN);
    EXPECT_FALSE(xNaN == xNaN);
    EXPECT_FALSE(xNaN < xA || xNaN <= xA || xNaN > xA || xNaN >= xA);
}
