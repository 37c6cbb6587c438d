// Day-time and cut items at play: the time of day held, the weather set or
// switched off, and the cut's jump with its three refusals.
#include "SeqTestSupport.h"
#include "clnSeq/clnItemCut.h"
#include "clnSeq/clnItemDayTime.h"

#include <gtest/gtest.h>

#include <limits>

using namespace seqtest;

namespace {

// Start journals "weather off" and "weather intensity 0" in each case, weather or not. Only a
// weather other than 0 adds three more lines, for the flag, the type and the intensity, so weather
// 2 at intensity 40 gives five lines.
TEST(SeqDayTime, StartSetsTheTimeOfDayAndTheWeatherOrSwitchesItOff)
{
    struct Case
    {
        const char* m_pkName;
        int32_t m_iWeather;
        // The host's weather flag when the item captures it, not a value handed to the item by a
        // setter.
        bool m_bOn;
        std::vector<std::string> m_vsJournal;
    };
    const Case kaxCases[] = {
        {"no weather, flag on", 0, true, {"weather off", "weather intensity 0"}},
        {"no weather, flag off", 0, false, {"weather off", "weather intensity 0"}},
        {"rain",
         2,
         true,
         {"weather off", "weather intensity 0", "weather on", "weather type 2", "weather intensity 40"}},
        {"snow, flag off",
         1,
         false,
         {"weather off", "weather intensity 0", "weather off", "weather type 1", "weather intensity 40"}},
    };
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        SeqBench xBench;
        xBench.m_xHost.m_xWeather.m_bOn = true;
        CItemDayTime xItem;
        xItem.SetDayTime(7200.0f);
        xItem.SetWeather(krCase.m_iWeather);
        xItem.SetIntensity(40);
        // The item was made while the host's weather was on. To carry an off flag it must capture
        // again after the host is switched off, and the setters then run again so that the case's
        // values, not captured ones, reach Start.
        if (!krCase.m_bOn) {
            xBench.m_xHost.m_xWeather.m_bOn = false;
            xItem.Capture();
            xItem.SetDayTime(7200.0f);
            xItem.SetWeather(krCase.m_iWeather);
            xItem.SetIntensity(40);
        }
        // Drops whatever the setup wrote, so that the comparison sees the lines of Start alone.
        xBench.m_xHost.m_xJournal.m_vsLines.clear();
        xItem.Start(*xBench.m_pxSequence);
        EXPECT_EQ(xBench.m_xHost.m_xJournal.m_vsLines, krCase.m_vsJournal);
        EXPECT_FLOAT_EQ(xBench.m_xHost.m_xTime.GetVirtualTime(), 7200.0f);
    }
}

TEST(SeqDayTime, UpdateHoldsTheTimeOfDayWhichRunsOnAfterwards)
{
    SeqBench xBench;
    SeqTimeMgr& rxTime = xBench.m_xHost.m_xTime;
    CItemDayTime xItem;
    xItem.SetDayTime(5000.0f);
    xItem.Start(*xBench.m_pxSequence);
    // The clock alone would move the virtual time past 5000; the item's Update has to pull it
    // back.
    rxTime.m_fNow += 10.0;
    rxTime.Update();
    EXPECT_GT(rxTime.GetVirtualTime(), 5000.0f);
    xItem.Update(*xBench.m_pxSequence, 0.5f);
    EXPECT_FLOAT_EQ(rxTime.GetVirtualTime(), 5000.0f);
    // After its end the day runs on from the item's value.
    rxTime.m_fNow += 1.0;
    // One more second adds one default factor to 5000. The ten seconds before the item's Update no
    // longer count, so holding the time also restarts the day from there.
    rxTime.Update();
    EXPECT_FLOAT_EQ(rxTime.GetVirtualTime(), 5000.0f + static_cast<float>(ZEM::CTimeMgrBase::kfDefaultVirtualFactor));
}

TEST(SeqDayTime, MadeWithTheVirtualTimeNoWeatherAndOneSecondLong)
{
    SeqBench xBench;
    // Must come before the item is made, since the constructor reads the virtual time.
    xBench.m_xHost.m_xTime.SetVirtualTime(1234.0);
    CItemDayTime xItem;
    EXPECT_EQ(xItem.GetDayTime(), 1234.0f);
    EXPECT_EQ(xItem.GetWeather(), 0);
    EXPECT_EQ(xItem.GetIntensity(), 25);
    EXPECT_TRUE(xItem.IsWeatherOn());
    EXPECT_EQ(xItem.GetLength(), 1.0f);
}

struct CutBench : SeqBench
{
    CutBench() : SeqBench(100.0)
    {
        auto pxCut = std::make_unique<CItemCut>();
        // Taken before the move, which leaves pxCut null. The list owns the cut and this pointer
        // only observes it.
        m_pxCut = pxCut.get();
        m_pxSequence->GetGlobalItems().Insert(std::move(pxCut));
        m_pxCut->SetStart(5.0f, false);
        m_pxCut->SetLength(3.0f, false);
        // Offset 5 and game time 105 both stand at the cut's start, 100 apart.
        m_pxSequence->SetTimeOffset(5.0);
        m_xHost.m_xTime.m_fNow = 105.0;
    }
    CItemCut* m_pxCut;
};

// With length 3 the offset goes from 5 to 8 and the game time from 105 to 108, so the two stay 100
// apart.
TEST(SeqCut, AJumpMovesTheTimeOffsetAndTheGameTimeByItsLength)
{
    CutBench xBench;
    xBench.m_pxCut->Start(*xBench.m_pxSequence);
    EXPECT_EQ(xBench.m_pxSequence->GetTimeOffset(), 8.0);
    EXPECT_EQ(xBench.m_xHost.m_xTime.m_fNow, 108.0);
}

TEST(SeqCut, NoJumpInEditModeWhileSeekingOrWithoutALength)
{
    struct Case
    {
        const char* m_pkName;
        bool m_bEditMode;
        bool m_bStepFlag;
        float m_fLength;
    };
    // Each row breaks one condition and leaves the other two fit for a jump, so each refusal is
    // proved by itself.
    const Case kaxCases[] = {
        {"edit mode", true, false, 3.0f},
        {"seeking", false, true, 3.0f},
        {"length 0", false, false, 0.0f},
    };
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        CutBench xBench;
        SeqEditor xEditor;
        xEditor.m_pxSequence = xBench.m_pxSequence.get();
        xEditor.m_bEditMode = krCase.m_bEditMode;
        xBench.m_pxSequence->SetEditor(&xEditor);
        xBench.m_pxSequence->GetGlobalItems().SetStepFlag(krCase.m_bStepFlag);
        xBench.m_pxCut->SetLength(krCase.m_fLength, false);
        xBench.m_pxCut->Start(*xBench.m_pxSequence);
        EXPECT_EQ(xBench.m_pxSequence->GetTimeOffset(), 5.0);
        EXPECT_EQ(xBench.m_xHost.m_xTime.m_fNow, 105.0);
        // Setting the time to the same 105 would pass the check above; the count shows that it was
        // not set at all.
        EXPECT_EQ(xBench.m_xHost.m_xTime.m_iSetTimes, 0);
        // The editor is destroyed before the bench, and a cut being deleted refreshes its
        // sequence's editor, so the sequence must let go of it first.
        xBench.m_pxSequence->SetEditor(nullptr);
    }
}

TEST(SeqCut, ChangesAndDeletionRefreshTheEditorAndDeletionLeavesTheList)
{
    CutBench xBench;
    SeqEditor xEditor;
    xEditor.m_pxSequence = xBench.m_pxSequence.get();
    xBench.m_pxSequence->SetEditor(&xEditor);
    // The bench already gave the cut length 3; an unchanged value causes no refresh.
    xBench.m_pxCut->SetLength(3.0f, false);
    EXPECT_EQ(xEditor.m_iRefreshes, 0);
    xBench.m_pxCut->SetLength(2.0f, false);
    xBench.m_pxCut->SetStart(6.0f, false);
    EXPECT_EQ(xEditor.m_iRefreshes, 2);
    // The cut takes itself out of the owning list, so the sequence does not delete it a second
    // time. The bench's pointer dangles from here on.
    delete xBench.m_pxCut;
    EXPECT_EQ(xEditor.m_iRefreshes, 3);
    EXPECT_EQ(xBench.m_pxSequence->GetGlobalItems().NumItems(), 0);
    xBench.m_pxSequence->SetEditor(nullptr);
}

}  // namespace
