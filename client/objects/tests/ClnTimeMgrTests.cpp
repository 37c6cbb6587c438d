// The client time manager: script timers on game time (creation, firing
// order and repetition, deletion and handle generations, callbacks that
// delete timers) and the time requests to the server.
#include "clnObjects/clnTimeMgr.h"
#include "testing/tlLogCapture.h"
#include "veskCore/veskClock.h"
#include "yem/yLog.h"
#include "veskLogic/veskGameClock.h"
#include "veskLogic/veskGameTimeSync.h"
#include "zem/zemCmdGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <vector>

namespace {

// Each reading is a constant, so the clocks built on this source never move forward by themselves.
// The time that makes timers due comes from TestTimeMgr::m_fNow instead.
class TimeClockSource : public Vesk::IClockSource
{
public:
    int64_t ReadTimestampUs() override { return 1; }
    uint32_t ReadTimeMs() override { return 100000; }
    uint64_t ReadCycles() override { return 0; }
    void SleepMs(uint32_t) override {}
    void Print(const char*) override {}
};

// Stands between the manager and the scripts or server: it records each fired handle and each sent
// message, and can run an action for a handle to imitate a script callback that calls back into
// the manager.
class TimeHost : public cln::ITimeHost
{
public:
    bool HasMode() override { return m_bHasMode; }
    void CallTimer(const CProcRef&, int32_t p_iHandle) override
    {
        // Recorded before the action runs, so a timer that deletes itself in its callback still
        // shows up in the list.
        m_viFired.push_back(p_iHandle);
        // Looked up with find and not operator[], which would insert an empty std::function for
        // handles without an action; calling that throws.
        if (auto xAt = m_xActions.find(p_iHandle); xAt != m_xActions.end()) {
            xAt->second();
        }
    }
    bool SendToServer(const CEvtPointer& p_krMsg) override
    {
        m_vxSent.push_back(p_krMsg);
        return true;
    }

    bool m_bHasMode = true;
    std::vector<int32_t> m_viFired;
    std::map<int32_t, std::function<void()>> m_xActions;
    std::vector<CEvtPointer> m_vxSent;
};

// The game time is the test's.
class TestTimeMgr : public CTimeMgr
{
public:
    using CTimeMgr::CTimeMgr;
    double GetTime() const override { return m_fNow; }
    // Starts at 100, so a timer of 1 second made in a fresh bench is due at 101.
    double m_fNow = 100.0;
};

// Members are built in declaration order and each uses earlier ones: source, clock, game clock,
// sync, host, manager. Moving one above what it refers to would hand over an object that is not
// yet constructed.
struct TimeBench
{
    TimeClockSource m_xSource;
    Vesk::CClock m_xClock{m_xSource, Vesk::CClockSettings()};
    Vesk::CScaledClock m_xEngineClock;
    Vesk::CGameClock m_xGameClock{m_xClock, m_xEngineClock};
    Vesk::CGameTimeSync m_xSync{&m_xGameClock};
    TimeHost m_xHost;
    TestTimeMgr m_xMgr{m_xGameClock, m_xSync, m_xHost};

    void TickAt(double p_fNow)
    {
        // The time must be set before the tick, which decides from it which timers are due.
        m_xMgr.m_fNow = p_fNow;
        m_xMgr.Tick();
    }
};

TEST(TimeMgr, IntervalsThatAreNotFiniteNumbersAboveZeroGiveNoTimer)
{
    TimeBench xBench;
    {
        // The capture ends with this block, so the count of one log line covers just the zero
        // interval and not the refusals further down.
        tltest::CLogCapture xLog;
        EXPECT_EQ(xBench.m_xMgr.CreateTimer(0.0f, false), nullptr);
        const std::vector<tltest::CLogLine> vxLines = tltest::CLogCapture::Records();
        // Stops the test here when there is no line, because the checks below index element 0.
        ASSERT_EQ(vxLines.size(), 1u);
        EXPECT_EQ(vxLines[0].m_sChannel, "Zem.Client.TimeMgrCln");
        EXPECT_EQ(vxLines[0].m_iLevel, kiLogWarn);
        EXPECT_EQ(vxLines[0].m_sText, "Timer interval must be > 0 (was: 0.000000)\n");
    }
    // NaN makes every ordered comparison false, so a plain "interval <= 0" check would let it
    // pass, and infinity really is above zero. Both need a check for finite numbers.
    const double kfNaN = std::numeric_limits<double>::quiet_NaN();
    const double kfInf = std::numeric_limits<double>::infinity();
    for (double fInterval : {-1.0, kfNaN, kfInf}) {
        EXPECT_EQ(xBench.m_xMgr.CreateTimer(Vesk::CGameTime(fInterval), true), nullptr) << fInterval;
    }
    // The interval is valid here; the infinite third argument alone is enough for a refusal.
    EXPECT_EQ(xBench.m_xMgr.CreateTimer(Vesk::CGameTime(1.0), true, Vesk::CGameTime(kfInf)), nullptr);
    EXPECT_EQ(xBench.m_xMgr.NumTimers(), 0);
}

TEST(TimeMgr, AOneShotFiresOnceStrictlyAfterItsDueTimeAndKeepsItsHandle)
{
    TimeBench xBench;
    CTimerObj* pxTimer = xBench.m_xMgr.CreateTimer(1.0f, false);
    ASSERT_NE(pxTimer, nullptr);
    const int32_t iHandle = pxTimer->GetHndl();
    // The upper 16 bits hold the generation, here 1, and the lower 16 bits the slot, here 0.
    EXPECT_EQ(iHandle, 0x00010000);
    EXPECT_EQ(pxTimer->GetDue(), 101.0);
    // 101.0 is exactly the due time and nothing fires yet: the time must have gone past it.
    xBench.TickAt(101.0);
    EXPECT_TRUE(xBench.m_xHost.m_viFired.empty());
    xBench.TickAt(101.5);
    xBench.TickAt(105.0);
    EXPECT_EQ(xBench.m_xHost.m_viFired, std::vector<int32_t>{iHandle});
    // A fired one-shot is not removed; it stays reachable by its handle, silent, until something
    // deletes it.
    EXPECT_EQ(xBench.m_xMgr.GetTimer(iHandle), pxTimer);
}

TEST(TimeMgr, DeletingTwiceDoesNothingAndTheSlotsNextTimerHasTheNextGeneration)
{
    TimeBench xBench;
    const int32_t iFirst = xBench.m_xMgr.CreateTimer(1.0f, true)->GetHndl();
    xBench.m_xMgr.DeleteTimer(iFirst);
    xBench.m_xMgr.DeleteTimer(iFirst);
    // None of these names a living timer: a negative value, slot 5 that was never used, and slot 0
    // with a generation it has not reached.
    for (int32_t iHandle : {-1, 0x00010005, 0x7FFF0000}) {
        xBench.m_xMgr.DeleteTimer(iHandle);
    }
    xBench.m_xMgr.DeleteTimer(static_cast<CTimerObj*>(nullptr));
    EXPECT_EQ(xBench.m_xMgr.NumTimers(), 0);
    EXPECT_EQ(xBench.m_xMgr.GetTimer(iFirst), nullptr);
    CTimerObj* pxNext = xBench.m_xMgr.CreateTimer(1.0f, true);
    // Slot 0 is used again, but its generation has gone from 1 to 3, so the old handle 0x00010000
    // cannot reach the new timer.
    EXPECT_EQ(pxNext->GetHndl(), 0x00030000);
    xBench.TickAt(200.0);
    EXPECT_EQ(xBench.m_xHost.m_viFired, std::vector<int32_t>{0x00030000});
}

TEST(TimeMgr, RepeatsFireOncePerTickAndDueTimersFireTogetherInDueOrder)
{
    TimeBench xBench;
    const int32_t iFast = xBench.m_xMgr.CreateTimer(0.1f, true)->GetHndl();
    const int32_t iLate = xBench.m_xMgr.CreateTimer(0.3f, false)->GetHndl();
    const int32_t iEarly = xBench.m_xMgr.CreateTimer(0.05f, false)->GetHndl();
    const int32_t iSame = xBench.m_xMgr.CreateTimer(0.3f, false)->GetHndl();
    // All four are due by now, at 100.05, 100.1, 100.3 and 100.3. The repeating timer has let
    // several periods pass and still fires once, which makes four calls.
    xBench.TickAt(100.5);
    ASSERT_EQ(xBench.m_xHost.m_viFired.size(), 4u);
    EXPECT_EQ(xBench.m_xHost.m_viFired[0], iEarly);
    EXPECT_EQ(xBench.m_xHost.m_viFired[1], iFast);
    // iLate and iSame have the same due time, so only their number of calls is checked, not which
    // of them goes first.
    EXPECT_EQ(std::count(xBench.m_xHost.m_viFired.begin(), xBench.m_xHost.m_viFired.end(), iLate), 1);
    EXPECT_EQ(std::count(xBench.m_xHost.m_viFired.begin(), xBench.m_xHost.m_viFired.end(), iSame), 1);
    // Missed periods are not made up: next due at now + interval.
    EXPECT_NEAR(xBench.m_xMgr.GetTimer(iFast)->GetDue(), 100.6, 1e-6);
    // The repeating timer is due at 100.6, fires at 101.0, is then due at 101.1 and fires again at
    // 101.5. With the one-shots silent, the total goes from 4 to 6.
    xBench.TickAt(101.0);
    xBench.TickAt(101.5);
    EXPECT_EQ(xBench.m_xHost.m_viFired.size(), 6u);
}

TEST(TimeMgr, NothingFiresWithoutAModeOrWhileTheClockStands)
{
    TimeBench xBench;
    xBench.m_xMgr.CreateTimer(1.0f, true);
    xBench.m_xHost.m_bHasMode = false;
    xBench.TickAt(150.0);
    EXPECT_TRUE(xBench.m_xHost.m_viFired.empty());
    xBench.m_xHost.m_bHasMode = true;
    // The test's time stays at 150, well past the due time of 101, so only the stopped rate can
    // hold the timer back in Update.
    xBench.m_xGameClock.SetRate(0.0);
    xBench.m_xMgr.Update();
    EXPECT_TRUE(xBench.m_xHost.m_viFired.empty());
    xBench.m_xGameClock.SetRate(1.0);
    xBench.m_xMgr.Update();
    // The held-back timer was not lost, and the long wait gives one call, not one per missed
    // second.
    EXPECT_EQ(xBench.m_xHost.m_viFired.size(), 1u);
}

TEST(TimeMgr, ACallbackMayDeleteItselfAnotherDueTimerAndCreateNewOnes)
{
    TimeBench xBench;
    CTimeMgr& rxMgr = xBench.m_xMgr;
    const int32_t iFirst = rxMgr.CreateTimer(0.1f, true)->GetHndl();
    const int32_t iSecond = rxMgr.CreateTimer(0.2f, true)->GetHndl();
    int32_t iMade = -1;
    // Runs inside the tick, while the manager is still working through its due timers, so deletion
    // and creation must not upset that pass.
    xBench.m_xHost.m_xActions[iFirst] = [&] {
        rxMgr.DeleteTimer(iFirst);
        rxMgr.DeleteTimer(iSecond);
        iMade = rxMgr.CreateTimer(0.01f, false)->GetHndl();
    };
    // Both timers are due, at 100.1 and 100.2. The first deletes the second before its turn, so
    // the second must stay silent; the new timer is due at 101.01 and has to wait for a later
    // tick.
    xBench.TickAt(101.0);
    EXPECT_EQ(xBench.m_xHost.m_viFired, std::vector<int32_t>{iFirst});
    EXPECT_EQ(rxMgr.NumTimers(), 1);
    xBench.TickAt(102.0);
    EXPECT_EQ(xBench.m_xHost.m_viFired, (std::vector<int32_t>{iFirst, iMade}));
}

TEST(TimeMgr, RequestsSendTheChangedStateAndLeaveTheLocalClockAlone)
{
    TimeBench xBench;
    // Kept for comparison: a request only sends a message, and the local factor and zero time must
    // still equal these values afterwards.
    const float fFactor = xBench.m_xMgr.GetFactor();
    const double fZero = xBench.m_xMgr.GetVirtualZeroTime();
    ASSERT_TRUE(xBench.m_xMgr.RequestFactor(4.0));
    ASSERT_TRUE(xBench.m_xMgr.RequestVirtualTime(144.0 * 10.0));
    // The NaN request is refused before anything is sent, so the host still holds two messages.
    EXPECT_FALSE(xBench.m_xMgr.RequestFactor(std::nan("")));
    ASSERT_EQ(xBench.m_xHost.m_vxSent.size(), 2u);
    EXPECT_EQ(xBench.m_xMgr.GetFactor(), fFactor);
    EXPECT_EQ(xBench.m_xMgr.GetVirtualZeroTime(), fZero);

    ZEM::CTimeStateMsg xFactor;
    ASSERT_TRUE(ZEM::ReadSGameCmd9(*xBench.m_xHost.m_vxSent[0], xFactor));
    EXPECT_TRUE(xFactor.m_bFull);
    EXPECT_EQ(xFactor.m_fRate, 4.0);
    ZEM::CTimeStateMsg xVirtual;
    ASSERT_TRUE(ZEM::ReadSGameCmd9(*xBench.m_xHost.m_vxSent[1], xVirtual));
    EXPECT_TRUE(xVirtual.m_bFull);
    EXPECT_EQ(xVirtual.m_fTime, 100.0);
    // 1440 virtual units at 144 per second are 10 seconds, so at time 100 the virtual zero lies at
    // 100 - 10 = 90.
    EXPECT_DOUBLE_EQ(xVirtual.m_fVirtualZeroTime, 90.0);
    // Still 1 and not the 4 requested just before: each message starts from the local state, which
    // the first request left unchanged.
    EXPECT_EQ(xVirtual.m_fRate, 1.0);
}

}  // namespace
