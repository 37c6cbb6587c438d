// The frame tick's fixed-step timing of a captured or fixed-step sequence,
// over the test host's clocks.
#include "SeqFakeObjs.h"
#include "SeqTestSupport.h"
#include "clnSeq/clnSeqFixedStep.h"
#include "veskCore/veskClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace seqtest;

TEST(SeqFixedStep, WantedOnlyWhilePlayingUnpausedAndCapturingOrFixed)
{
    struct Case
    {
        bool m_bPlay;
        bool m_bPause;
        bool m_bFixed;
        bool m_bCapture;
        bool m_bWanted;
    };
    // The first two rows miss one condition each: fixed step without playing, and playing without
    // fixed step or capture. The fourth is paused, which overrules the fixed step.
    const Case axCases[] = {
        {false, false, true, false, false}, {true, false, false, false, false}, {true, false, true, false, true},
        {true, true, true, false, false},   {true, false, false, true, true},
    };
    for (const Case& krCase : axCases) {
        SeqBench xBench(100.0);
        CSequence& rxSeq = *xBench.m_pxSequence;
        rxSeq.SetLength(10.0);
        rxSeq.SetMarkOut(10.0);
        rxSeq.SetPlaySetFixTime(krCase.m_bFixed);
        // The capture case never calls Play, although a step is expected of it: CaptureStart sets
        // the sequence playing by itself.
        if (krCase.m_bCapture) {
            rxSeq.CaptureStart(YStr("shots"));
        } else if (krCase.m_bPlay) {
            rxSeq.Play();
        }
        if (krCase.m_bPause) {
            rxSeq.Pause();
        }
        EXPECT_EQ(cln::SeqWantsFixedStep(&rxSeq), krCase.m_bWanted)
            << krCase.m_bPlay << krCase.m_bPause << krCase.m_bFixed << krCase.m_bCapture;
    }
    // The frame tick may ask without having a sequence.
    EXPECT_FALSE(cln::SeqWantsFixedStep(nullptr));
}

TEST(SeqFixedStep, StepsExactlyOnePeriodAndGivesTheClocksBack)
{
    SeqBench xBench(100.0);
    CSequence& rxSeq = *xBench.m_pxSequence;
    rxSeq.SetLength(10.0);
    rxSeq.SetMarkOut(10.0);
    rxSeq.SetPlaySetFixTime(true);
    rxSeq.Play();
    const double fOffset = rxSeq.GetTimeOffset();

    Vesk::CScaledClock xGame;
    Vesk::CScaledClock xFrame;
    // One clock is frozen beforehand and the other runs, so the checks after the pause can tell
    // whether each gets its own earlier state back or both are simply released.
    xGame.SetFrozen(true);  // the game had paused its clock before
    const cln::SeqStepClocks xClocks{xGame, xFrame, &xBench.m_xHost.m_xSync};
    cln::CSeqFixedStepper xStepper;
    for (int32_t i = 0; i < 3; ++i) {
        // A rate of 25 makes a period of 0.04 s. Both clocks are held frozen between steps, so
        // time advances by whole periods and not by the real time that passes.
        ASSERT_TRUE(xStepper.Step(&rxSeq, 25.0, xClocks));
        EXPECT_TRUE(xGame.IsFrozen());
        EXPECT_TRUE(xFrame.IsFrozen());
    }
    EXPECT_NEAR(rxSeq.GetTimeOffset(), fOffset + 0.12, 1e-12);
    // The clocks count microseconds: three steps of 40000.
    EXPECT_EQ(xGame.GetTime(), 120000);
    EXPECT_EQ(xFrame.GetTime(), 120000);
    // The synchroniser (off) set the game clock to start + offset.
    EXPECT_NEAR(xBench.m_xHost.m_xGameClock.GetTime(), rxSeq.GetStartTime() + rxSeq.GetTimeOffset(), 1e-9);

    rxSeq.Pause();
    // A sequence that no longer wants fixed steps makes Step return false, and the same call hands
    // the clocks back: the game clock stays frozen as it was found, the frame clock runs again.
    EXPECT_FALSE(xStepper.Step(&rxSeq, 25.0, xClocks));
    EXPECT_TRUE(xGame.IsFrozen());
    EXPECT_FALSE(xFrame.IsFrozen());
    EXPECT_FALSE(xStepper.IsStepping());
}

TEST(SeqFixedStep, RateThatIsNoPositiveNumberStepsTheDefaultPeriod)
{
    // None of these can be turned into a usable period, and NaN fails every ordered comparison, so
    // the check has to catch it as well. The default period is 0.04 s, as at a rate of 25.
    for (const double fRate : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN()}) {
        SeqBench xBench(0.0);
        CSequence& rxSeq = *xBench.m_pxSequence;
        rxSeq.SetLength(10.0);
        rxSeq.SetMarkOut(10.0);
        rxSeq.SetPlaySetFixTime(true);
        rxSeq.Play();
        Vesk::CScaledClock xGame;
        Vesk::CScaledClock xFrame;
        cln::CSeqFixedStepper xStepper;
        // The synchroniser may be null; the two clocks are stepped all the same.
        ASSERT_TRUE(xStepper.Step(&rxSeq, fRate, cln::SeqStepClocks{xGame, xFrame, nullptr}));
        EXPECT_EQ(xFrame.GetTime(), 40000) << fRate;
    }
}
