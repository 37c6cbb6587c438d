// The spin controls: the frame's height rule, layouts, buttons and keys,
// the painting of frame and buttons by pixel;
// the number control's clamping, text, typed values, attributes and
// hostile reals; the text control's list, steps and letter search.
#include "ControlTestSupport.h"
#include "wefa/wefaSpinCtrlNumber.h"
#include "wefa/wefaSpinCtrlText.h"
#include "wefa/wefaVisMetrics.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Weve;
using namespace wefatest;

namespace {

// The key under which SetUp() registers the skin and Spin() selects it.
const CFourCC kxSpinSkin("SPRC");

// Spin buttons of 12 x 10 for style 0 and 14 x 20 for the other.
class CSpinSkin : public CDefaultVisualization
{
public:
    // The base constructor fills the metrics first; these four then replace its values. Widths and
    // heights all differ, so a layout that mixes them up shows in the expected rectangles.
    explicit CSpinSkin(CDevAbstraction* p_pxDevice) : CDefaultVisualization(p_pxDevice)
    {
        m_aiMetrics[VM_SpinWidth] = 12;
        m_aiMetrics[VM_SpinHeight] = 10;
        m_aiMetrics[VM_SpinAltWidth] = 14;
        m_aiMetrics[VM_SpinAltHeight] = 20;
    }
    // The factory handed to the visualization manager; it makes a new skin for the device it is
    // given.
    static CVisualization* Create(CDevAbstraction* p_pxDevice) { return new CSpinSkin(p_pxDevice); }
};

// Replaces both steps by counters, so a test sees how often buttons and keys reach them without
// any value or limit getting in the way.
class CCountedSpin : public CSpinCtrl
{
public:
    void StepUp() override { ++m_iUps; }
    void StepDown() override { ++m_iDowns; }
    int32_t m_iUps = 0;
    int32_t m_iDowns = 0;
};

// Writes a window's place and size as "x,y WxH", so that one comparison covers four numbers and a
// failure shows them together. The position is the stored one, relative to the parent: the edit of
// a spin control at 10,10 reads "0,0".
std::string SpinRect(const CWindow& p_krWindow)
{
    const YPnt xPos = p_krWindow.GetStoredPos();
    return std::to_string(xPos.x) + "," + std::to_string(xPos.y) + " " + std::to_string(p_krWindow.GetWidth()) + "x" +
           std::to_string(p_krWindow.GetHeight());
}

// Spin() makes a control with the test skin, Press() and Key() operate it, and Changes() reads
// what the parent was told.
class SpinCtrlTest : public CControlTest
{
protected:
    // The base SetUp() runs first, as the lookup uses the fixture's device. The manager is reached
    // through Get() and may know the skin from an earlier test, so it is registered only when the
    // lookup finds nothing.
    void SetUp() override
    {
        CControlTest::SetUp();
        if (CVisualizationMgr::Get().GetVisualization(&m_xDevice, kxSpinSkin) == nullptr) {
            CVisualizationMgr::Get().Register(&CSpinSkin::Create, kxSpinSkin);
        }
    }
    // The skin is set before the size, because the height follows from its buttons; the 0 passed
    // as height is replaced. The tick and the emptied log drop what the set-up announced, and with
    // it anything still logged for a control made earlier in the same test.
    template <class T>
    T* Spin()
    {
        T* pxSpin = Add<T>();
        pxSpin->SetPos(10, 10);
        pxSpin->SetVisualization(kxSpinSkin);
        pxSpin->SetSize(100, 0);
        Mgr().Tick();
        m_axLog.clear();
        return pxSpin;
    }
    // Delivers queued messages, counts the parent's spin announcements since the log was last
    // emptied, and empties it. Some tests call it just to discard what their preparation caused.
    int32_t Changes()
    {
        Mgr().Tick();
        const std::vector<std::string> asIds = Ids("parent");
        const auto iCount = static_cast<int32_t>(std::count(asIds.begin(), asIds.end(), "sSpinChn"));
        m_axLog.clear();
        return iCount;
    }
    // Clicks 3 pixels inside the button's corner, through the window manager. The button must
    // therefore be the topmost window at that point; controls that overlap would take each other's
    // clicks.
    void Press(CWindow& p_rxButton)
    {
        const YPnt xAt = p_rxButton.GetAbsPos();
        // Apart in time, so that no press counts as a double click.
        Feed({{kiInMove, xAt.x + 3, xAt.y + 3, 1000},
              {kiInLDown, xAt.x + 3, xAt.y + 3},
              {kiInLUp, xAt.x + 3, xAt.y + 3}});
    }
    // Hands the key message straight to the control, so no keyboard focus is needed.
    static void Key(CSpinCtrl& p_rxSpin, int32_t p_iKey)
    {
        p_rxSpin.DispatchMessage(WefaMakeMessage(UIMsg::sCtrlKey, p_iKey, 0));
    }
};

TEST_F(SpinCtrlTest, HeightRuleAndBothLayouts)
{
    CSpinCtrl* pxSpin = Spin<CSpinCtrl>();
    // Insets 2 each: two button heights plus 4.
    EXPECT_EQ(SpinRect(*pxSpin), "10,10 100x24");
    // Inside the insets 96 x 20 remain. The button column takes 12 of the width, which leaves 84
    // for the edit, and the two buttons of 10 stand one above the other.
    EXPECT_EQ(SpinRect(pxSpin->GetEdit()), "0,0 84x20");
    EXPECT_EQ(SpinRect(pxSpin->GetButton(0)), "84,0 12x10");
    EXPECT_EQ(SpinRect(pxSpin->GetButton(1)), "84,10 12x10");
    EXPECT_EQ(pxSpin->GetButton(0).GetDirection(), BT_UpArrow);
    EXPECT_FALSE(pxSpin->GetEdit().HasFlag(WF_Frame));
    // The tab stop belongs to the control as a whole; the edit inside must not be a second one.
    EXPECT_FALSE(pxSpin->GetEdit().HasFlag(WF_TabStop));
    EXPECT_TRUE(pxSpin->HasFlag(WF_TabStop));

    pxSpin->SetStyle(1);
    // The height of 500 is ignored: buttons side by side need one height of 20 plus the insets of
    // 4. Of the 96 inside, two buttons of 14 leave 68 for the edit, so the right button starts at
    // 14 + 68 = 82.
    pxSpin->SetSize(100, 500);
    EXPECT_EQ(SpinRect(*pxSpin), "10,10 100x24");
    EXPECT_EQ(SpinRect(pxSpin->GetEdit()), "14,0 68x20");
    EXPECT_EQ(SpinRect(pxSpin->GetButton(1)), "0,0 14x20");
    EXPECT_EQ(SpinRect(pxSpin->GetButton(0)), "82,0 14x20");
    EXPECT_EQ(pxSpin->GetButton(0).GetDirection(), BT_RightArrow);
    EXPECT_EQ(pxSpin->GetButton(1).GetDirection(), BT_LeftArrow);
}

TEST_F(SpinCtrlTest, FrameAndButtonsByPixel)
{
    constexpr uint32_t kiLine = 0xFF0000CCu, kiLight = 0xFFEEEEEEu;
    constexpr uint32_t kiMedium = 0xFFAAAAAAu, kiShadow = 0xFF666666u, kiDark = 0xFF222222u;
    SetSkinColours({{COL_Line, kiLine},
                    {COL_FrameLight, kiLight},
                    {COL_FrameMedium, kiMedium},
                    {COL_FrameShadow, kiShadow},
                    {COL_FrameDark, kiDark}});
    // On the default skin, whose buttons the images fill inside the frame.
    // A button held down with the mouse paints pressed, also once the
    // pointer has left it (it keeps the capture), but not when disabled.
    const struct
    {
        // The columns are the style, the index of the button held down or -1 for none, whether the
        // pointer then leaves, and whether the control is disabled during the press.
        int32_t m_iStyle;
        int32_t m_iHeld;
        bool m_bLeave;
        bool m_bDisable;
    } axCases[] = {{0, -1, false, false}, {0, 0, false, false}, {1, 1, false, false},
                   {0, 1, true, false},   {1, 0, true, false},  {0, 0, false, true}};
    // Indexed by GetDirection(), so the order must be that of the BT_ values.
    const char* const apkImages[] = {"spinbtnup.tga", "spinbtndown.tga", "spinbtnleft.tga", "spinbtnright.tga"};
    for (const auto& krCase : axCases) {
        SCOPED_TRACE(testing::Message() << "style " << krCase.m_iStyle << " held " << krCase.m_iHeld << " leave "
                                        << krCase.m_bLeave << " disable " << krCase.m_bDisable);
        CSpinCtrl* pxSpin = Add<CSpinCtrl>(YPnt(10, 10));
        pxSpin->SetStyle(krCase.m_iStyle);
        pxSpin->SetSize(100, 0);
        if (krCase.m_iHeld >= 0) {
            const YPnt xAt = pxSpin->GetButton(krCase.m_iHeld).GetAbsPos();
            // The button goes down without coming up, so it is still held when the picture is
            // drawn.
            Feed({{kiInMove, xAt.x + 3, xAt.y + 3, 1000}, {kiInLDown, xAt.x + 3, xAt.y + 3}});
            if (krCase.m_bLeave) {
                Feed({{kiInMove, 5, 200}});
            }
        }
        // Disabling comes after the press, so the last case has a button that is held and disabled
        // at once, and must look released.
        pxSpin->SetDisabled(krCase.m_bDisable);
        Redraw();

        const YPnt xSpin = pxSpin->GetAbsPos();
        const int32_t iW = pxSpin->GetWidth(), iH = pxSpin->GetHeight();
        // The frame is sunken and two pixels wide: shadow and dark from the outside at the top
        // left, light and medium from the outside at the bottom right.
        EXPECT_EQ(Pixel(xSpin.x, xSpin.y).GetARGB(), kiShadow);
        EXPECT_EQ(Pixel(xSpin.x + 1, xSpin.y + 1).GetARGB(), kiDark);
        EXPECT_EQ(Pixel(xSpin.x + iW - 2, xSpin.y + iH - 2).GetARGB(), kiMedium);
        EXPECT_EQ(Pixel(xSpin.x + iW - 1, xSpin.y + iH - 1).GetARGB(), kiLight);
        for (int32_t i = 0; i < 2; ++i) {
            const CSpinButton& krButton = pxSpin->GetButton(i);
            // Only the held button may look pressed; the other one is checked in the same picture.
            const bool bDown = i == krCase.m_iHeld && !krCase.m_bDisable;
            const YPnt xAt = krButton.GetAbsPos();
            const int32_t iBW = krButton.GetWidth(), iBH = krButton.GetHeight();
            SCOPED_TRACE(testing::Message() << "button " << i);
            EXPECT_EQ(Pixel(xAt.x, xAt.y).GetARGB(), bDown ? kiLine : kiLight);
            EXPECT_EQ(Pixel(xAt.x + 1, xAt.y + 1).GetARGB(), bDown ? kiShadow : kiMedium);
            EXPECT_EQ(Pixel(xAt.x + iBW - 1, xAt.y + iBH - 1).GetARGB(), bDown ? kiLine : kiDark);
            // Button pixel 3,3 shows image pixel 1,1, so the image starts at 2,2, just inside the
            // button's frame. The expectation is the same for both states: a press does not shift
            // the image.
            EXPECT_EQ(Pixel(xAt.x + 3, xAt.y + 3).GetARGB(), ImagePixel(apkImages[krButton.GetDirection()], 1, 1));
        }
        // The control is enabled again before the release is fed, so that the press ends normally
        // and the next case doesn't start with a button held by a deleted control.
        if (krCase.m_iHeld >= 0) {
            pxSpin->SetDisabled(false);
            Feed({{kiInLUp, 5, 200}});
        }
        delete pxSpin;
    }
}

TEST_F(SpinCtrlTest, ButtonsAndKeysStepUnlessDisabled)
{
    CCountedSpin* pxSpin = Spin<CCountedSpin>();
    Press(pxSpin->GetButton(0));
    Press(pxSpin->GetButton(1));
    Press(pxSpin->GetButton(1));
    EXPECT_EQ(pxSpin->m_iUps, 1);
    EXPECT_EQ(pxSpin->m_iDowns, 2);
    // The keys use the same two steps as the buttons, so the counts simply go on.
    Key(*pxSpin, CSpinCtrl::kiKeyUp);
    Key(*pxSpin, CSpinCtrl::kiKeyDown);
    EXPECT_EQ(pxSpin->m_iUps, 2);
    EXPECT_EQ(pxSpin->m_iDowns, 3);
    // False means that the key is not one of the control's own.
    EXPECT_FALSE(pxSpin->OnCtrlKey(272));
    pxSpin->SetDisabled(true);
    // A disabled control still reports its own key as handled, but does not step.
    EXPECT_TRUE(pxSpin->OnCtrlKey(CSpinCtrl::kiKeyUp));
    Key(*pxSpin, CSpinCtrl::kiKeyDown);
    EXPECT_EQ(pxSpin->m_iUps, 2);
    EXPECT_EQ(pxSpin->m_iDowns, 3);

    // The plain control's steps do nothing.
    CSpinCtrl* pxPlain = Spin<CSpinCtrl>();
    // Moved away from the first control, which sits at 10,10 and would otherwise share the place
    // that Press() clicks.
    pxPlain->SetPos(10, 60);
    Press(pxPlain->GetButton(0));
    Key(*pxPlain, CSpinCtrl::kiKeyDown);
    EXPECT_EQ(Changes(), 0);
}

TEST_F(SpinCtrlTest, NumberClampsShowsAndAnnouncesOnce)
{
    CSpinCtrlNumber* pxSpin = Spin<CSpinCtrlNumber>();
    EXPECT_EQ(pxSpin->GetEdit().GetText(), YStr("0"));
    // Before SetLimits() the maximum is 1, so 5 is held there.
    pxSpin->SetValue(5.0);
    EXPECT_EQ(pxSpin->GetValue(), 1.0);
    EXPECT_EQ(pxSpin->GetEdit().GetText(), YStr("1"));
    pxSpin->SetDecimals(2);
    EXPECT_EQ(pxSpin->GetEdit().GetText(), YStr("1.00"));
    // One announcement for both calls: the value went from 0 to 1, while new decimals only rewrite
    // the text.
    EXPECT_EQ(Changes(), 1);
    // At the maximum the up button changes nothing.
    Press(pxSpin->GetButton(0));
    EXPECT_EQ(Changes(), 0);
    Press(pxSpin->GetButton(1));
    EXPECT_EQ(pxSpin->GetValue(), 0.0);
    EXPECT_EQ(Changes(), 1);

    pxSpin->SetLimits(0, 10, 1);
    pxSpin->SetValue(3.0);
    // With the minimum above the maximum, the minimum wins: the maximum is raised to 10, and the
    // value of 3 follows to stay within the limits.
    pxSpin->SetLimits(10.0, 5.0, 1.0);
    EXPECT_EQ(pxSpin->GetMax(), 10.0);
    EXPECT_EQ(pxSpin->GetValue(), 10.0);
    // The int and the real form leave the same value.
    pxSpin->SetLimits(0, 10, 1);
    pxSpin->SetValue(3);
    const double fInt = pxSpin->GetValue();
    pxSpin->SetValue(3.0f);
    EXPECT_EQ(pxSpin->GetValue(), fInt);
}

TEST_F(SpinCtrlTest, TypedTextIsReadAndRewritten)
{
    CSpinCtrlNumber* pxSpin = Spin<CSpinCtrlNumber>();
    pxSpin->SetLimits(0.0, 2.0, 0.5);
    pxSpin->SetDecimals(1);
    // Discards whatever the new limits and decimals announced, so that the counts below belong to
    // the typed text.
    Changes();
    pxSpin->GetEdit().SetText("2.5abc");
    // This key makes the control take over the typed text, and the tick delivers the message.
    // Reading stops at the first character that is not part of the number: "2.5abc" gives 2.5,
    // which the maximum then holds at 2.
    pxSpin->GetEdit().OnControlKey(260, 0);
    Mgr().Tick();
    EXPECT_EQ(pxSpin->GetValue(), 2.0);
    EXPECT_EQ(pxSpin->GetEdit().GetText(), YStr("2.0"));
    EXPECT_EQ(Changes(), 1);
    // No change: the text is still rewritten.
    pxSpin->GetEdit().SetText("2");
    pxSpin->GetEdit().OnControlKey(260, 0);
    Mgr().Tick();
    EXPECT_EQ(pxSpin->GetEdit().GetText(), YStr("2.0"));
    EXPECT_EQ(Changes(), 0);
    // Not a finite number: refused, the value stays.
    pxSpin->GetEdit().SetText("1e999");
    pxSpin->GetEdit().OnControlKey(260, 0);
    Mgr().Tick();
    // The text goes back to the kept value as well, so edit and value don't drift apart.
    EXPECT_EQ(pxSpin->GetValue(), 2.0);
    EXPECT_EQ(pxSpin->GetEdit().GetText(), YStr("2.0"));
}

TEST_F(SpinCtrlTest, NumberAttributes)
{
    CSpinCtrlNumber* pxSpin = Spin<CSpinCtrlNumber>();
    EXPECT_TRUE(pxSpin->SetAttrib("max", "0.1"));
    // Limits given as attributes pass through float, so 0.1 arrives as the float nearest to it,
    // which is not the double 0.1.
    EXPECT_EQ(pxSpin->GetMax(), static_cast<double>(0.1f));
    EXPECT_NE(pxSpin->GetMax(), 0.1);
    struct SRow
    {
        const char* m_pkKey;
        const char* m_pkValue;
        const char* m_pkBack;
    };
    // The rows run in order on one control and build on each other: the maximum of 10 must come
    // first, or 2.345 would be held at 0.1. Trailing letters are dropped, text without a number
    // counts as 0, and decimals are held between 0 and 20.
    const SRow axRows[] = {{"max", "10", "10.00"},   {"value", "2.345", "2.35"}, {"min", "-1.5x", "-1.50"},
                           {"step", "0.25", "0.25"}, {"decimals", "3", "3"},     {"decimals", "1000000", "20"},
                           {"decimals", "-5", "0"},  {"value", "abc", "0.00"}};
    YStr sValue;
    for (const SRow& krRow : axRows) {
        EXPECT_TRUE(pxSpin->SetAttrib(krRow.m_pkKey, krRow.m_pkValue));
        EXPECT_TRUE(pxSpin->GetAttrib(krRow.m_pkKey, sValue));
        EXPECT_STREQ(sValue.c_str(), krRow.m_pkBack) << krRow.m_pkKey << "=" << krRow.m_pkValue;
    }
    // Reals read back as attributes have two digits whatever the decimals are; the edit follows
    // the decimals, by now 0, and shows "0" for the same value.
    EXPECT_EQ(pxSpin->GetEdit().GetText(), YStr("0"));
}

TEST_F(SpinCtrlTest, HostileRealsAreRefused)
{
    CSpinCtrlNumber* pxSpin = Spin<CSpinCtrlNumber>();
    pxSpin->SetLimits(-5.0, 5.0, 1.0);
    pxSpin->SetValue(2.0);
    Changes();
    const double kfNan = std::numeric_limits<double>::quiet_NaN();
    const double kfInf = std::numeric_limits<double>::infinity();
    for (double fValue : {kfNan, kfInf, -kfInf}) {
        // Cleared in each round, so the three entries expected below are one for each refused
        // call.
        m_xLog.Clear();
        pxSpin->SetValue(fValue);
        // One bad number refuses the whole call. The limits checked further down are still -5, 5
        // and 1, although the other two arguments were good.
        pxSpin->SetLimits(fValue, 5.0, 1.0);
        pxSpin->SetLimits(-5.0, 5.0, fValue);
        EXPECT_EQ(m_xLog.Texts("Wefa.Controls").size(), 3u);
    }
    // Beyond the double range the text reads as an infinity; beyond the
    // float range a limit can't be passed on.
    for (const char* pkKey : {"value", "min", "max", "step"}) {
        for (const char* pkText : {"1e999", "-1e999", "1e39"}) {
            // True means that the attribute is known, even when its number is refused.
            EXPECT_TRUE(pxSpin->SetAttrib(pkKey, pkText)) << pkKey << "=" << pkText;
        }
    }
    // 1e39 as a value is finite: it is held at the maximum.
    EXPECT_EQ(pxSpin->GetValue(), 5.0);
    EXPECT_EQ(pxSpin->GetMin(), -5.0);
    // The largest float is about 3.4e38, so 1e39 is refused as a limit although a double can hold
    // it.
    EXPECT_EQ(pxSpin->GetMax(), 5.0);
    EXPECT_EQ(pxSpin->GetStep(), 1.0);
    // Of the twelve attributes set, just the value of 1e39 had an effect, moving the value from 2
    // to 5.
    EXPECT_EQ(Changes(), 1);

    // Steps beyond the double range stay at the limits.
    pxSpin->SetLimits(-1.7e308, 1.7e308, 1.7e308);
    pxSpin->SetDecimals(1000000);
    // The first step goes from 5 to 1.7e308, where the 5 is lost in rounding. The second would
    // reach 3.4e308, above the largest double of about 1.8e308, and must leave the value at the
    // maximum.
    pxSpin->StepUp();
    pxSpin->StepUp();
    EXPECT_EQ(pxSpin->GetValue(), 1.7e308);
    EXPECT_EQ(pxSpin->GetDecimals(), 20);
    // A value outside int32 is held at its limits, since converting it directly would be undefined
    // in C++.
    EXPECT_EQ(pxSpin->GetValueInt(), 2147483647);
    pxSpin->SetValue(-1.7e308);
    EXPECT_EQ(pxSpin->GetValueInt(), -2147483647 - 1);
    pxSpin->SetValue(-2.7);
    // The fraction is cut towards zero, so -2.7 gives -2 and not -3.
    EXPECT_EQ(pxSpin->GetValueInt(), -2);
    EXPECT_EQ(CSpinCtrlNumber::ToInt(2.7), 2);
}

TEST_F(SpinCtrlTest, TextStepsThroughTheList)
{
    CSpinCtrlText* pxSpin = Spin<CSpinCtrlText>();
    // Read-only concerns the user's typing; SetText() from code still works, which the next test
    // relies on.
    EXPECT_TRUE(pxSpin->GetEdit().GetReadOnly());
    EXPECT_EQ(pxSpin->AddItem("Alpha"), 0);
    EXPECT_EQ(pxSpin->AddItem("beta"), 1);
    EXPECT_EQ(pxSpin->AddItem("Gamma"), 2);
    // With the edit still empty, the first item added becomes the selected one, without an
    // announcement.
    EXPECT_EQ(pxSpin->GetSelectedItem(), 0);
    EXPECT_EQ(pxSpin->GetText(), YStr("Alpha"));
    EXPECT_EQ(Changes(), 0);
    // Down means towards the end of the list, so the index grows.
    pxSpin->StepDown();
    pxSpin->StepDown();
    EXPECT_EQ(pxSpin->GetText(), YStr("Gamma"));
    pxSpin->StepDown();
    EXPECT_EQ(pxSpin->GetSelectedItem(), 2);
    // The third step found no further item and left the index at 2, yet it was announced like the
    // other two.
    EXPECT_EQ(Changes(), 3);
    // Select() holds the index within the list, returns the one it chose, and tells the parent
    // nothing.
    EXPECT_EQ(pxSpin->Select(-7), 0);
    EXPECT_EQ(pxSpin->Select(99), 2);
    EXPECT_EQ(Changes(), 0);

    // Deleting the selected text keeps index and text.
    EXPECT_EQ(pxSpin->DeleteItem(2), 2);
    EXPECT_EQ(pxSpin->GetSelectedItem(), 2);
    EXPECT_EQ(pxSpin->GetText(), YStr("Gamma"));
    // An index outside the list deletes nothing, and reading one gives an empty string.
    EXPECT_EQ(pxSpin->DeleteItem(5), 2);
    EXPECT_EQ(pxSpin->GetItem(2), YStr());
    EXPECT_EQ(pxSpin->GetItem(-1), YStr());
}

TEST_F(SpinCtrlTest, TextWithNothingSelectedAndTheLetterSearch)
{
    CSpinCtrlText* pxDown = Spin<CSpinCtrlText>();
    CSpinCtrlText* pxUp = Spin<CSpinCtrlText>();
    for (CSpinCtrlText* pxSpin : {pxDown, pxUp}) {
        // Text already in the edit keeps the first AddItem() from selecting its item, so the index
        // stays at -1.
        pxSpin->GetEdit().SetText("typed");
        pxSpin->AddItem("one");
        pxSpin->AddItem("two");
        pxSpin->AddItem("three");
        EXPECT_EQ(pxSpin->GetSelectedItem(), -1);
    }
    // With nothing selected, a step down goes to the last item and a step up to the first. Plain
    // counting from -1 would take the step down to index 0 instead.
    pxDown->StepDown();
    EXPECT_EQ(pxDown->GetText(), YStr("three"));
    pxUp->StepUp();
    EXPECT_EQ(pxUp->GetText(), YStr("one"));

    // FindItem() compares letter case, while the search by first letter ignores it.
    EXPECT_EQ(pxUp->FindItem("two"), 1);
    EXPECT_EQ(pxUp->FindItem("TWO"), -1);
    // The search starts behind the selected item and wraps round: from "one" at 0 it finds "two"
    // at 1, then "three" at 2, then "two" again.
    EXPECT_TRUE(pxUp->SelectNextItemBeginningWithChar('T'));
    EXPECT_EQ(pxUp->GetSelectedItem(), 1);
    EXPECT_TRUE(pxUp->SelectNextItemBeginningWithChar('t'));
    EXPECT_EQ(pxUp->GetSelectedItem(), 2);
    EXPECT_TRUE(pxUp->SelectNextItemBeginningWithChar('t'));
    EXPECT_EQ(pxUp->GetSelectedItem(), 1);
    // The selected text as the only match.
    EXPECT_TRUE(pxUp->SelectNextItemBeginningWithChar('o'));
    // "one" is selected by now and is the only item with this letter, so there is nothing to move
    // to and the result is false.
    EXPECT_FALSE(pxUp->SelectNextItemBeginningWithChar('O'));
    EXPECT_FALSE(pxUp->SelectNextItemBeginningWithChar(0));
    // The highest Unicode code point matches no item; like the 0 before it, it leaves the
    // selection where it was.
    EXPECT_FALSE(pxUp->SelectNextItemBeginningWithChar(0x10FFFF));
    EXPECT_EQ(pxUp->GetSelectedItem(), 0);

    // A typed text that is no item selects nothing.
    pxUp->GetEdit().SetText("four");
    // The index is checked after the tick, once the edit's new text has been processed.
    Mgr().Tick();
    EXPECT_EQ(pxUp->GetSelectedItem(), -1);
}

}  // namespace
