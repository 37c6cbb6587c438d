// The item property view: what each row kind builds and sends, where the
// rows go, and when the rows are built again.
#include "../src/clnPropFile.h"
#include "../src/clnPropGroups.h"
#include "../src/clnPropLink.h"
#include "../src/clnPropRows.h"
#include "SeqPropViewBench.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaStaticCtrl.h"
#include "wefa/wefaSysColor.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace propviewtest;

namespace {

// Shows rows in the item property view and checks the controls built, the texts sent, the layout
// and the time of a rebuild. The bench's Show hands the rows to a recording control, gives that to
// the view and ticks twice, since rows are built on a content update. An edit reaches the
// control's SetProperty as text; a true answer makes the view ask for its rows again on the next
// update, a false one leaves the controls as they are. Tests therefore watch both the sent texts
// and the count of rows asked for.
std::vector<std::string> Entries(const Weve::CDropList& p_krList)
{
    std::vector<std::string> vsEntries;
    for (int32_t i = 0; i < p_krList.NumItems(); ++i) {
        vsEntries.push_back(p_krList.GetItem(i).c_str());
    }
    return vsEntries;
}

using PropViewRows = PropViewBench;

}  // namespace

// Each case: one row, a check of what was built and the user's edit, and
// what the property control receives.
TEST_F(PropViewRows, EachKindBuildsItsControlAndSendsItsEdits)
{
    using Probe = std::function<void(PropViewRows&)>;
    // The row is shown first, then the probe checks and edits its control, and last the sent texts
    // are compared. Every case has a single row, so the texts start with "0:".
    struct Case
    {
        const char* m_pkName;
        PropRowDesc m_xRow;
        Probe m_fnProbe;
        std::vector<std::string> m_vsSent;
    };
    const Case axCases[] = {
        {"the option alone is one piece: a text field",
         Row(kiPropText, "", "&nosort"),
         [](PropViewRows& p_rxBench) {
             auto* pxEdit = p_rxBench.Find<CPropEdit>();
             ASSERT_NE(pxEdit, nullptr);
             EXPECT_EQ(std::string(pxEdit->GetText().c_str()), "&nosort");
             // The cursor of a newly filled field is at the front, so "x" lands before the text
             // and the whole new text is sent.
             pxEdit->InsertTextAtCursor("x");
         },
         {"0:x&nosort"}},
        {"the option and one entry: a list of that entry",
         Row(kiPropText, "", "&nosort\tA", "A"),
         [](PropViewRows& p_rxBench) {
             auto* pxList = p_rxBench.Find<CPropChoice>();
             ASSERT_NE(pxList, nullptr);
             // The option is removed from the entries but still counts as a piece, which is why
             // this row becomes a list and the one before it a text field.
             EXPECT_EQ(Entries(*pxList), std::vector<std::string>({"A"}));
         },
         {}},
        {"entries are sorted; a choice sends its text",
         Row(kiPropText, "mode:", "b\tc\ta", "c"),
         [](PropViewRows& p_rxBench) {
             auto* pxList = p_rxBench.Find<CPropChoice>();
             ASSERT_NE(pxList, nullptr);
             EXPECT_EQ(Entries(*pxList), std::vector<std::string>({"a", "b", "c"}));
             // The value is matched by text after sorting: "c" was second in the row and is now at
             // index 2.
             EXPECT_EQ(pxList->GetSelectedItem(), 2);
             pxList->Select(0);
             Tick();
         },
         {"0:a"}},
        {"\"&nosort\" keeps the order; other options are no entries",
         Row(kiPropText, "", "b\t&nosort\tc\t&other\ta", "a"),
         [](PropViewRows& p_rxBench) {
             auto* pxList = p_rxBench.Find<CPropChoice>();
             ASSERT_NE(pxList, nullptr);
             // Pieces that begin with "&" are left out wherever they stand, and the remaining ones
             // keep the row's order.
             EXPECT_EQ(Entries(*pxList), std::vector<std::string>({"b", "c", "a"}));
             EXPECT_EQ(std::string(pxList->GetEdit().GetText().c_str()), "a");
         },
         {}},
        {"an integer row shows its value and sends the raised one",
         Row(kiPropInt, "start:", "0\t200\t1", "150"),
         [](PropViewRows& p_rxBench) {
             auto* pxSpin = p_rxBench.Find<CPropSpin>();
             ASSERT_NE(pxSpin, nullptr);
             EXPECT_EQ(pxSpin->GetValue(), 150.0);
             // The three pieces are lowest, highest and step. A reset button needs a fourth.
             EXPECT_EQ(pxSpin->GetResetButton(), nullptr);
             pxSpin->StepUp();
         },
         {"0:151"}},
        {"an integer row clamps its value into the range",
         Row(kiPropInt, "n:", "0\t10\t1", "99"),
         [](PropViewRows& p_rxBench) { EXPECT_EQ(p_rxBench.Find<CPropSpin>()->GetValue(), 10.0); },
         {}},
        {"a decimal row sends two decimals",
         Row(kiPropReal, "speed:", "0\t10\t0.5", "1"),
         [](PropViewRows& p_rxBench) { p_rxBench.Find<CPropSpin>()->StepUp(); },
         {"0:1.50"}},
        {"a fourth range piece gives a reset button that sets and sends it",
         Row(kiPropReal, "scale:", "0\t10\t0.1\t0.5", "2"),
         [](PropViewRows& p_rxBench) {
             CPropResetButton* pxReset = p_rxBench.Find<CPropSpin>()->GetResetButton();
             ASSERT_NE(pxReset, nullptr);
             // The reset button is a child of the view, beside its spin control, so it counts as a
             // window of its own in Rows().
             EXPECT_EQ(pxReset->GetParentWindow(), p_rxBench.m_pxView);
             EXPECT_EQ(std::string(pxReset->GetCaption().c_str()), "Reset");
             // Goes from 2 to the fourth piece, 0.5, and sends it with two decimals. A second
             // click changes nothing, so one text is expected.
             pxReset->DoOnClick();
             // Already at the reset value: nothing more.
             pxReset->DoOnClick();
         },
         {"0:0.50"}},
        {"a check box sends its new state",
         Row(kiPropCheck, "loop", "true"),
         [](PropViewRows& p_rxBench) {
             auto* pxCheck = p_rxBench.Find<CPropCheck>();
             EXPECT_EQ(pxCheck->GetChecked(), Weve::CCheckBox::ST_Checked);
             EXPECT_EQ(std::string(pxCheck->GetCaption().c_str()), "loop");
             // Two clicks go from true to false and back, and both states are sent.
             pxCheck->DoOnClick();
             pxCheck->DoOnClick();
         },
         {"0:false", "0:true"}},
        {"a three-state box steps enabled, nochange, disabled",
         Row(kiPropTriState, "shadow", "enabled"),
         [](PropViewRows& p_rxBench) {
             auto* pxBox = p_rxBench.Find<CPropTriState>();
             EXPECT_EQ(pxBox->GetChecked(), Weve::CCheckBox::ST_Checked);
             // Starting from "enabled", the first click gives "nochange" and the second
             // "disabled". The row speaks in these words, not in true and false.
             pxBox->DoOnClick();
             pxBox->DoOnClick();
         },
         {"0:nochange", "0:disabled"}},
        {"a vector sends all three axes",
         Row(kiPropVector, "pos", "[1 2 3]"),
         [](PropViewRows& p_rxBench) {
             auto* pxVector = p_rxBench.Find<CPropVector>();
             EXPECT_EQ(pxVector->GetSpin(2)->GetValue(), 3.0);
             // Changing one axis sends the whole vector, with the other two axes as they stood.
             pxVector->GetSpin(0)->SetValue(1.5);
         },
         {"0:[1.5 2 3]"}},
        {"a time of day shows hours and minutes and sends seconds",
         Row(kiPropDayTime, "", "3723"),
         [](PropViewRows& p_rxBench) {
             auto* pxTime = p_rxBench.Find<CPropDayTime>();
             // 3723 s are 1 h, 2 min and 3 s; the fields show the first two.
             EXPECT_EQ(pxTime->GetHours()->GetValue(), 1.0);
             EXPECT_EQ(pxTime->GetMinutes()->GetValue(), 2.0);
             // 1 h and 3 min are 3600 + 180 = 3780 s. The odd 3 seconds of the original value are
             // lost with the first edit.
             pxTime->GetMinutes()->SetValue(3.0);
         },
         {"0:3780.00"}},
        {"a time beyond a day wraps its hours",
         Row(kiPropDayTime, "", "90000"),
         [](PropViewRows& p_rxBench) { EXPECT_EQ(p_rxBench.Find<CPropDayTime>()->GetHours()->GetValue(), 1.0); },
         {}},
        {"a separator sends nothing",
         Row(kiPropSeparator, "", ""),
         [](PropViewRows& p_rxBench) { EXPECT_NE(p_rxBench.Find<CPropSeparator>(), nullptr); },
         {}},
        {"a chosen file inside the sequences folder is sent relative to it",
         Row(kiPropFile, "", "C:/game/Data", "WAV Files,*.wav"),
         [](PropViewRows& p_rxBench) {
             auto* pxButton = p_rxBench.Find<CPropFileButton>();
             EXPECT_EQ(std::string(pxButton->GetCaption().c_str()), "...");
             // Calls the result handler directly, without opening a dialog. The first path is cut
             // after the sequences folder; the second lies elsewhere and is sent whole.
             pxButton->FileChosen("C:/game/Data/Base/Sequences/intro/a.seq");
             pxButton->FileChosen("C:/game/Data/Base/Audio/a.wav");
         },
         {"0:intro/a.seq", "0:C:/game/Data/Base/Audio/a.wav"}},
        {"a push button sends its caption",
         Row(kiPropButton, "Delete Key", ""),
         [](PropViewRows& p_rxBench) { p_rxBench.Find<CPropButton>()->DoOnClick(); },
         {"0:Delete Key"}},
        {"a toggle button sends its new state",
         Row(kiPropToggle, "play", "true"),
         [](PropViewRows& p_rxBench) {
             auto* pxToggle = p_rxBench.Find<CPropToggle>();
             EXPECT_TRUE(pxToggle->GetToggleButtonState());
             pxToggle->DoOnClick();
         },
         {"0:false"}},
        {"a colour shows red, green, blue and sends alpha 255",
         Row(kiPropColor, "tint", "10 20 30 40"),
         [](PropViewRows& p_rxBench) {
             auto* pxColour = p_rxBench.Find<CPropColor>();
             EXPECT_EQ(pxColour->GetSpin(0)->GetValue(), 10.0);
             EXPECT_EQ(pxColour->GetSpin(1)->GetValue(), 20.0);
             EXPECT_EQ(pxColour->GetSpin(2)->GetValue(), 30.0);
             // Until something is edited, the field keeps the row's alpha of 40, although no spin
             // control is checked for it.
             EXPECT_EQ(pxColour->GetField()->GetColor().GetARGB(), YColor(10, 20, 30, 40).GetARGB());
             pxColour->GetSpin(2)->StepUp();
             // The step turns blue from 30 to 31, and the edit also replaces alpha 40 with 255.
             // Editing any channel of a see-through colour would thus make it opaque if the others
             // behave like blue.
             EXPECT_EQ(pxColour->GetField()->GetColor().GetARGB(), YColor(10, 20, 31, 255).GetARGB());
         },
         {"0:10 20 31 255"}},
        {"a colour with missing numbers reads them as 0",
         Row(kiPropColor, "tint", "7"),
         [](PropViewRows& p_rxBench) {
             auto* pxColour = p_rxBench.Find<CPropColor>();
             // The missing numbers include alpha, which becomes 0 here and not 255.
             EXPECT_EQ(pxColour->GetField()->GetColor().GetARGB(), YColor(7, 0, 0, 0).GetARGB());
         },
         {}},
        {"a link row offers no change, clear and the current link",
         Row(kiPropLink, "hand", "sword", ""),
         [](PropViewRows& p_rxBench) {
             CPropLinkList* pxList = p_rxBench.Find<CPropLink>()->GetList();
             // The two fixed entries come first and the row's own link last, so index 1 is
             // "Clear".
             EXPECT_EQ(Entries(*pxList), std::vector<std::string>({"NoChange", "Clear", "sword"}));
             EXPECT_EQ(std::string(pxList->GetEdit().GetText().c_str()), "sword");
             pxList->Select(1);
             Tick();
         },
         {"0:Clear"}},
    };
    for (const Case& krCase : axCases) {
        SCOPED_TRACE(krCase.m_pkName);
        // The cases share one bench, so texts left by the last case must go before the new row is
        // shown.
        m_xCtrl.m_vsSent.clear();
        Show({krCase.m_xRow});
        // Filling a control must not look like a user's edit. The message reads front() only when
        // the check fails, and then the list is not empty.
        EXPECT_TRUE(m_xCtrl.m_vsSent.empty()) << "filling the rows sent " << m_xCtrl.m_vsSent.front();
        krCase.m_fnProbe(*this);
        // Gives edits that are reported on an update the chance to arrive before the comparison.
        Tick();
        EXPECT_EQ(m_xCtrl.m_vsSent, krCase.m_vsSent);
    }
}

TEST_F(PropViewRows, RowsStackWithTheirGapsAndTheContentCoversThem)
{
    Show({Row(kiPropText, "name:", "hero"), Row(kiPropSeparator, "", ""), Row(kiPropInt, "n:", "0\t9\t1\t5", "2"),
          Row(kiPropText, "", "a\tb", "a"), Row(99, "unknown", ""), Row(kiPropColor, "tint", "1 2 3 4")});
    auto* pxSpin = Find<CPropSpin>();
    ASSERT_NE(pxSpin, nullptr);
    // The spin control sets its own height, so the places below it are worked out from the real
    // one.
    const int32_t iSpinHeight = pxSpin->GetHeight();
    // The separator ends at 40 and the next row starts 3 lower, at 43. The list follows the spin
    // control with the same gap of 3.
    const int32_t iListTop = 43 + iSpinHeight + 3;
    // The list is 20 high and followed by a gap of 10, like the first row. The row of unknown kind
    // between list and colour takes no space.
    const int32_t iColourTop = iListTop + 30;
    struct Place
    {
        Weve::CWindow* m_pxWindow;
        YRct m_xRect;
    };
    // A labelled control starts at x 70, after its label; the list has no label and starts at 0.
    // The reset button adjoins the spin control's right edge at 150 and shares its height.
    const Place axPlaces[] = {
        {Find<Weve::CStaticCtrl>(0), YRct(0, 0, 70, 20)},
        {Find<CPropEdit>(), YRct(70, 0, 190, 20)},
        {Find<CPropSeparator>(), YRct(0, 30, 120, 40)},
        {Find<Weve::CStaticCtrl>(1), YRct(0, 43, 70, 63)},
        {pxSpin, YRct(70, 43, 150, 43 + iSpinHeight)},
        {pxSpin->GetResetButton(), YRct(150, 43, 180, 43 + iSpinHeight)},
        {Find<CPropChoice>(), YRct(0, iListTop, 150, iListTop + 20)},
        {Find<CPropColor>(), YRct(0, iColourTop, 185, iColourTop + 45)},
    };
    for (const Place& krPlace : axPlaces) {
        ASSERT_NE(krPlace.m_pxWindow, nullptr);
        SCOPED_TRACE(krPlace.m_pxWindow->GetClassDescription().c_str());
        const YPnt xPos = krPlace.m_pxWindow->GetStoredPos();
        EXPECT_EQ(
            YRct(xPos.x, xPos.y, xPos.x + krPlace.m_pxWindow->GetWidth(), xPos.y + krPlace.m_pxWindow->GetHeight()),
            krPlace.m_xRect);
    }
    // Two labels, the edit field, separator, spin control, reset button, list and colour make
    // eight. The unknown kind 99 adds none.
    EXPECT_EQ(Rows().size(), 8u);
    // The width comes from the widest row, the edit field that ends at 190, not from the last one;
    // the height comes from the bottom of the colour row.
    EXPECT_EQ(Xy(m_pxView->GetTrueClientSize()), std::make_pair(190, iColourTop + 45));
}

TEST_F(PropViewRows, DisabledRowsDisableTheirControlsButNotEveryLabel)
{
    // The integer row has a fourth piece and so a reset button to check; the decimal row has none.
    Show({Row(kiPropText, "name:", "hero", "", false), Row(kiPropInt, "n:", "0\t9\t1\t5", "2", false),
          Row(kiPropReal, "f:", "0\t9\t1", "2", false)});
    auto* pxSpin = Find<CPropSpin>(0);
    EXPECT_TRUE(Find<Weve::CStaticCtrl>(0)->IsEnabled());
    EXPECT_FALSE(Find<CPropEdit>()->IsEnabled());
    EXPECT_TRUE(Find<Weve::CStaticCtrl>(1)->IsEnabled());
    EXPECT_FALSE(pxSpin->IsEnabled());
    // The reset button is a separate window, so disabling the spin control alone would leave it
    // clickable.
    EXPECT_FALSE(pxSpin->GetResetButton()->IsEnabled());
    // The decimal row disables its label too, while the text and integer rows above leave theirs
    // enabled.
    EXPECT_FALSE(Find<Weve::CStaticCtrl>(2)->IsEnabled());
    EXPECT_FALSE(Find<CPropSpin>(1)->IsEnabled());
}

TEST_F(PropViewRows, TheBackgroundIsTheMenuColour)
{
    EXPECT_EQ(m_pxView->GetBackgroundType(), Weve::BT_Color);
    EXPECT_EQ(m_pxView->GetBackgroundColor().GetARGB(), Weve::WefaSysColor(Weve::kiSysColorMenu).GetARGB());
    // The menu colour has to arrive opaque.
    EXPECT_EQ(m_pxView->GetBackgroundColor().GetAlpha(), 255);
}

TEST_F(PropViewRows, EditsWhileTheRowsAreBuiltSendNothing)
{
    // The control itself reports while it is asked for its rows.
    m_xCtrl.m_fnOnAsk = [this](int32_t p_iRow) { m_pxView->Report(p_iRow, "during"); };
    // With a true answer, a report that slipped through would also cause a rebuild, which the
    // count of asked rows below would reveal.
    m_xCtrl.m_bAnswer = true;
    // Kinds whose controls are given a value, a selection or a state while being filled, and might
    // report that as an edit.
    Show({Row(kiPropText, "", "a\tb\tc", "b"), Row(kiPropText, "", "x"), Row(kiPropInt, "", "0\t9\t1\t3", "4"),
          Row(kiPropCheck, "c", "true"), Row(kiPropColor, "", "1 2 3 4"), Row(kiPropLink, "l", "Clear")});
    m_xCtrl.m_fnOnAsk = nullptr;
    // Taken once building is over. The ticks that follow give late notices time to arrive, and the
    // count must stay the same.
    const int32_t iAsked = m_xCtrl.m_iAsked;
    for (int32_t i = 0; i < 3; ++i) {
        Tick();
    }
    EXPECT_TRUE(m_xCtrl.m_vsSent.empty());
    // Nothing was sent, so nothing is built again.
    EXPECT_EQ(m_xCtrl.m_iAsked, iAsked);
    EXPECT_TRUE(m_pxView->IsReady());
}

TEST_F(PropViewRows, ATrueAnswerRebuildsOnTheNextUpdateNotInsideTheReport)
{
    m_xCtrl.m_bAnswer = true;
    Show({Row(kiPropInt, "n:", "0\t9\t1", "2"), Row(kiPropText, "", "x")});
    const int32_t iAsked = m_xCtrl.m_iAsked;
    auto* pxSpin = Find<CPropSpin>();
    const Weve::CWindowHandle iSpin = pxSpin->GetHandle();
    // Changes the second row behind the view's back, so that a rebuild can be told from the old
    // controls: a check box replaces the text field.
    m_xCtrl.m_vxRows[1] = Row(kiPropCheck, "new", "false");
    pxSpin->StepUp();
    // The text is sent within StepUp itself, before a tick.
    EXPECT_EQ(m_xCtrl.m_vsSent, std::vector<std::string>({"0:3"}));
    EXPECT_EQ(m_xCtrl.m_iAsked, iAsked);
    // The report comes from inside the spin control's own call. If the view rebuilt at once, that
    // call would return into a destroyed window.
    EXPECT_EQ(Weve::CWindowMgr::Get().GetWindow(iSpin), pxSpin);
    Tick();
    // A rebuild asks for each of the two rows once. The old spin control is destroyed with it, so
    // its handle no longer finds a window.
    EXPECT_EQ(m_xCtrl.m_iAsked, iAsked + 2);
    EXPECT_EQ(Weve::CWindowMgr::Get().GetWindow(iSpin), nullptr);
    EXPECT_NE(Find<CPropCheck>(), nullptr);
    EXPECT_EQ(Find<CPropEdit>(), nullptr);
}

TEST_F(PropViewRows, AFalseAnswerKeepsWhatTheUserEntered)
{
    Show({Row(kiPropInt, "n:", "0\t9\t1", "2")});
    const int32_t iAsked = m_xCtrl.m_iAsked;
    Find<CPropSpin>()->StepUp();
    Tick();
    EXPECT_EQ(m_xCtrl.m_iAsked, iAsked);
    // The control's row still says 2, so a rebuild would have put 2 back. The 3 shows that the
    // user's entry stayed.
    EXPECT_EQ(Find<CPropSpin>()->GetValue(), 3.0);
}

TEST_F(PropViewRows, NoControlOrAGoneOneLeavesTheViewEmpty)
{
    Show({Row(kiPropText, "", "x")});
    m_pxView->Init(nullptr);
    Tick();
    EXPECT_TRUE(Rows().empty());
    // The content size must shrink with the rows, or the view would keep room for rows that are
    // gone.
    EXPECT_EQ(Xy(m_pxView->GetTrueClientSize()), std::make_pair(0, 0));

    // Held separately from the bench's control so that it can be deleted while the view still
    // shows its rows. The view does not own what Init receives.
    auto pxGone = std::make_unique<RowsCtrl>();
    pxGone->m_vxRows = {Row(kiPropInt, "n:", "0\t9\t1", "2")};
    m_pxView->Init(pxGone.get());
    Tick();
    CPropSpin* pxSpin = Find<CPropSpin>();
    ASSERT_NE(pxSpin, nullptr);
    pxGone.reset();
    // The owner deleted the control while it was shown.
    EXPECT_EQ(m_pxView->GetPropCtrl(), nullptr);
    // The spin control outlives its property control until the next rebuild, so an edit in between
    // has to find no receiver and do nothing.
    pxSpin->StepUp();
    // Asks for a rebuild, which now finds no control and leaves no rows.
    m_pxView->InvalidateContent();
    Tick();
    EXPECT_TRUE(Rows().empty());
}

// Paints the separator on a bitmap of its own, without a desktop or view. It still needs a window
// manager, which is set up around an inner scope so that the control and the paint objects go
// first.
TEST(PropViewPaint, TheSeparatorDrawsABlackLineAtHalfItsHeight)
{
    Weve::CWindowMgr::ShutStatic();
    wefatest::CTestUIPlatform xPlatform;
    Weve::CWindowMgr::SetNextPlatform(&xPlatform);
    {
        CPropSeparator xSeparator;
        xSeparator.SetSize(120, 10);
        xSeparator.SetBackgroundType(Weve::BT_Color);
        // A white ground makes both the black line and the untouched pixels beside it
        // recognizable.
        xSeparator.SetBackgroundColor(YColor(0xFFFFFFFFu));
        Weve::CBitmap xBitmap(120, 10, true);
        Weve::CBitmapDevice xDevice(xBitmap);
        Weve::CPaintContext xContext(&xDevice);
        xContext.SetClip(YRct(0, 0, 120, 10));
        xDevice.BeginPaint();
        xSeparator.Paint(xContext);
        xDevice.EndPaint(true);
        // The columns 0 and 119 are the edges, so the line must span the full width.
        for (int32_t iX : {0, 60, 119}) {
            // Half of the height 10 is row 5. Rows 4 and 6 stay white, so the line is one pixel
            // thick.
            EXPECT_EQ(xDevice.GetPixel(iX, 5).GetARGB(), 0xFF000000u) << iX;
            EXPECT_EQ(xDevice.GetPixel(iX, 4).GetARGB(), 0xFFFFFFFFu) << iX;
            EXPECT_EQ(xDevice.GetPixel(iX, 6).GetARGB(), 0xFFFFFFFFu) << iX;
        }
    }
    Weve::CWindowMgr::ShutStatic();
    Weve::CWindowMgr::SetNextPlatform(nullptr);
}
