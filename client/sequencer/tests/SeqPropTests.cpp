// The property protocol: the empty row beyond the count, the two base rows
// of every item, and the day-time item's rows.
#include "SeqTestSupport.h"
#include "clnSeq/clnItemCut.h"
#include "clnSeq/clnItemDayTime.h"
#include "clnSeq/clnPropCtrl.h"

#include <gtest/gtest.h>

using namespace seqtest;

namespace {

// Checks property controls by calling them directly, without a view. A control describes its rows
// as label, choices and value, and takes an edit as text for a row number. The tests put an item
// into a sequence, create its control, compare rows with a RowText, send texts and read the item
// back. Times are seconds in the item and frames in the start row, at 25 frames a second.
struct RowText
{
    int32_t m_iKind;
    const char* m_pkLabel;
    const char* m_pkChoices;
    const char* m_pkValue;
};

// Compares the strings by content. It also demands an enabled row, so it does not suit rows that
// are meant to be disabled.
void ExpectRow(const PropRowDesc& p_krRow, const RowText& p_krExpected)
{
    EXPECT_EQ(p_krRow.m_iKind, p_krExpected.m_iKind);
    EXPECT_STREQ(p_krRow.m_sLabel.c_str(), p_krExpected.m_pkLabel);
    EXPECT_STREQ(p_krRow.m_sChoices.c_str(), p_krExpected.m_pkChoices);
    EXPECT_STREQ(p_krRow.m_sValue.c_str(), p_krExpected.m_pkValue);
    EXPECT_TRUE(p_krRow.m_bEnabled);
}

// A cut at 1 s in the bench's 25 s sequence, with its control.
struct PropBench : SeqBench
{
    PropBench()
    {
        auto pxCut = std::make_unique<CItemCut>();
        // Taken before the move, since the sequence owns the cut afterwards. The control is a
        // member of the derived bench and so is destroyed before the base's sequence and the cut
        // in it.
        m_pxCut = pxCut.get();
        m_pxSequence->GetGlobalItems().Insert(std::move(pxCut));
        m_pxCut->SetStart(1.0f, false);
        m_pxCtrl = m_pxCut->NewPropCtrl(nullptr);
    }
    CItemCut* m_pxCut;
    std::unique_ptr<CItemPropCtrl> m_pxCtrl;
};

TEST(PropCtrl, ItemsAnswerTheStartFrameAndASeparatorFirstAndEmptyRowsBeyondTheCount)
{
    PropBench xBench;
    CItemPropCtrl& rxCtrl = *xBench.m_pxCtrl;
    EXPECT_EQ(rxCtrl.GetNumProperties(), 2);
    // The choices hold lowest, highest and step: 25 s at 25 frames give 625. The cut's start at 1
    // s reads as frame 25.
    ExpectRow(rxCtrl.GetProperty(0), {kiPropInt, "start:", "0\t625\t1", "25"});
    ExpectRow(rxCtrl.GetProperty(1), {kiPropSeparator, "", "", ""});
    // Row 2 is the first one past the count, the place where an error by one would show.
    for (int32_t iRow : {2, 3, 100}) {
        SCOPED_TRACE(iRow);
        ExpectRow(rxCtrl.GetProperty(iRow), {kiPropText, "", "", ""});
        EXPECT_FALSE(rxCtrl.SetProperty(iRow, YStr("7")));
    }
    // A copy shares the strings.
    const PropRowDesc xRow = rxCtrl.GetProperty(0);
    const PropRowDesc xCopy = xRow;
    // Compares addresses, not text: the copied row must point at the same characters.
    EXPECT_EQ(xCopy.m_sChoices.c_str(), xRow.m_sChoices.c_str());
}

TEST(PropCtrl, TheStartRowSetsFramesWithoutClampingAndTextThatIsNoNumberReadsZero)
{
    PropBench xBench;
    CItemPropCtrl& rxCtrl = *xBench.m_pxCtrl;
    EXPECT_TRUE(rxCtrl.SetProperty(0, YStr("30")));
    // 30 frames / 25 = 1.2 s.
    EXPECT_FLOAT_EQ(xBench.m_pxCut->GetStart(), 1.2f);
    EXPECT_STREQ(rxCtrl.GetProperty(0).m_sValue.c_str(), "30");
    // Beyond the sequence's end: no clamp.
    EXPECT_TRUE(rxCtrl.SetProperty(0, YStr("1000")));
    // 1000 / 25 = 40 s, well past the end at 25 s. It also leaves a start other than zero, so the
    // next edit visibly resets it.
    EXPECT_FLOAT_EQ(xBench.m_pxCut->GetStart(), 40.0f);
    EXPECT_TRUE(rxCtrl.SetProperty(0, YStr("many")));
    EXPECT_EQ(xBench.m_pxCut->GetStart(), 0.0f);
    // A frame beyond a day is refused; a huge one does not overflow.
    EXPECT_TRUE(rxCtrl.SetProperty(0, YStr("99999999999999")));
    EXPECT_EQ(xBench.m_pxCut->GetStart(), 0.0f);
    // The separator answers true to any text, unlike rows beyond the count, which answer false.
    EXPECT_TRUE(rxCtrl.SetProperty(1, YStr("anything")));
}

TEST(PropCtrl, DayTimeRowsShowAndSetTimeWeatherAndIntensity)
{
    SeqBench xBench;
    auto pxItem = std::make_unique<CItemDayTime>();
    CItemDayTime& rxItem = *pxItem;
    xBench.m_pxSequence->GetGlobalItems().Insert(std::move(pxItem));
    rxItem.SetDayTime(3723.0f);
    std::unique_ptr<CItemPropCtrl> pxCtrl = rxItem.NewPropCtrl(nullptr);
    EXPECT_EQ(pxCtrl->GetNumProperties(), 5);
    // This row carries its time in the choices and leaves the value empty, the reverse of what the
    // start row does with its number.
    ExpectRow(pxCtrl->GetProperty(2), {kiPropDayTime, "Day Time: ", "3723.00", ""});
    // "Normal" is the value although the choices do not list it. The cases below show that
    // "Normal" and "Disabled" both set weather 0.
    ExpectRow(pxCtrl->GetProperty(3), {kiPropText, "Weather: ", "Disabled\tSnow\tRain", "Normal"});
    ExpectRow(pxCtrl->GetProperty(4), {kiPropInt, "Intensity: ", "0\t100\t1", "25"});
    EXPECT_FALSE(pxCtrl->SetProperty(5, YStr("1")));

    struct Case
    {
        int32_t m_iRow;
        const char* m_pkText;
        int32_t m_iWeather;
        int32_t m_iIntensity;
        float m_fDayTime;
    };
    // The cases build on each other: an intensity of 70 stays for the ones after it, and the last
    // expects the 3780 set just before. "1e999" is too large for a float, so the time is kept, yet
    // the answer is still true.
    const Case kaxCases[] = {
        {3, "Rain", 2, 25, 3723.0f},     {3, "Snow", 1, 25, 3723.0f}, {3, "Normal", 0, 25, 3723.0f},
        {3, "Disabled", 0, 25, 3723.0f}, {4, "70", 0, 70, 3723.0f},   {2, "3780.00", 0, 70, 3780.0f},
        {2, "1e999", 0, 70, 3780.0f},
    };
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkText);
        xBench.m_pxSequence->ClearDirty();
        EXPECT_TRUE(pxCtrl->SetProperty(krCase.m_iRow, YStr(krCase.m_pkText)));
        EXPECT_EQ(rxItem.GetWeather(), krCase.m_iWeather);
        EXPECT_EQ(rxItem.GetIntensity(), krCase.m_iIntensity);
        EXPECT_EQ(rxItem.GetDayTime(), krCase.m_fDayTime);
    }
    EXPECT_TRUE(pxCtrl->SetProperty(3, YStr("Rain")));
    EXPECT_TRUE(xBench.m_pxSequence->IsDirty());
    EXPECT_STREQ(pxCtrl->GetProperty(3).m_sValue.c_str(), "Rain");
}

}  // namespace
