// Buttons that keep a state: the check box's states, events, attributes,
// layout and picture; grouped toggle buttons; radio buttons within their
// parent; clicks and the space key through the window manager; sibling
// handlers that delete windows during the release walk.
#include "ControlTestSupport.h"
#include "wefa/wefaCheckBox.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaRadioButton.h"
#include "wefa/wefaToggleButton.h"
#include "wefa/wefaVisMetrics.h"

#include <functional>

using namespace Weve;
using namespace wefatest;

namespace {

// Id under which SetUp registers the recording skin. A test opts in by passing it to
// SetVisualization on the control it watches.
const CFourCC kxStateSkin("SBRC");

// One recorded draw call of either kind. Check boxes pass their values through as they are, while
// radio buttons have their bools turned into 0 or 1, so the tests can check both with the same
// fields.
struct SMarkCall
{
    int32_t m_iMark;
    bool m_bDisabled;
    int32_t m_iPressed;
};

// The default skin, with check-box and radio calls recorded, a 13-pixel
// radio mark and a recorded button frame.
class CStateSkin : public CDefaultVisualization
{
public:
    explicit CStateSkin(CDevAbstraction* p_pxDevice) : CDefaultVisualization(p_pxDevice)
    {
        // An odd width makes the rounding visible: RadioLayoutAndMark expects the caption at 13 *
        // 3 / 2, which integer division makes 19, and an automatic width of the caption plus 2 *
        // 13 = 26.
        m_aiMetrics[VM_RadioWidth] = 13;
        m_aiMetrics[VM_RadioHeight] = 13;
    }
    // Register takes the address of this function, so the tests never hold the skin object
    // themselves.
    static CVisualization* Create(CDevAbstraction* p_pxDevice) { return new CStateSkin(p_pxDevice); }
    void DrawCheckBox(CPaintContext& p_rxContext, const YPnt& p_krPnt, int32_t p_iMark, bool p_bDisabled,
                      int32_t p_iPressed) const override
    {
        // Recorded before the default skin gets the values, so the tests see what the control
        // asked for. The call is still forwarded because CheckBoxLayoutAndPicture compares the
        // pixels as well.
        ms_axCalls.push_back({p_iMark, p_bDisabled, p_iPressed});
        CDefaultVisualization::DrawCheckBox(p_rxContext, p_krPnt, p_iMark, p_bDisabled, p_iPressed);
    }
    void DrawRadioButton(CPaintContext& p_rxContext, const YPnt& p_krPnt, bool p_bSelected, bool p_bPressed,
                         int32_t p_iDisabled) const override
    {
        // The disabled argument is a number here; anything but 0 is recorded as disabled.
        ms_axCalls.push_back({p_bSelected ? 1 : 0, p_iDisabled != 0, p_bPressed ? 1 : 0});
        CDefaultVisualization::DrawRadioButton(p_rxContext, p_krPnt, p_bSelected, p_bPressed, p_iDisabled);
    }
    void DrawFrame(CPaintContext& p_rxContext, const YRct& p_krRect, int32_t p_iType, int32_t p_iState) const override
    {
        // Types are recorded unfiltered, so ToggledDrawsTheDownFrame has to pick out the button
        // frames itself.
        ms_aiFrames.push_back(p_iType);
        CDefaultVisualization::DrawFrame(p_rxContext, p_krRect, p_iType, p_iState);
    }
    // Static because the tests have no pointer to the skin and the draw methods are const. The
    // lists outlive a single test, which is why SetUp empties them.
    static inline std::vector<SMarkCall> ms_axCalls;
    static inline std::vector<int32_t> ms_aiFrames;
};

// Events are judged by what the parent window logs: Clear empties the log, the test acts, then
// Senders or Count reads it. Drawing is judged by the records in CStateSkin and by the pixels on
// the screen.
class StateButton : public CControlTest
{
protected:
    void SetUp() override
    {
        CControlTest::SetUp();
        // The skin is registered only when the lookup finds nothing, so a registration left by an
        // earlier test is not repeated.
        if (CVisualizationMgr::Get().GetVisualization(&m_xDevice, kxStateSkin) == nullptr) {
            CVisualizationMgr::Get().Register(&CStateSkin::Create, kxStateSkin);
        }
        CStateSkin::ms_axCalls.clear();
        CStateSkin::ms_aiFrames.clear();
    }
    // Messages of that id the parent received, by sender.
    std::vector<CWindowHandle> Senders(const char* p_pkId)
    {
        // Control events are posted, so they reach the log only once the manager has ticked.
        Mgr().Tick();
        std::vector<CWindowHandle> aiSenders;
        for (const SReceived& krEntry : m_axLog) {
            if (krEntry.m_sWindow == "parent" && krEntry.m_sId == p_pkId) {
                // Log order and repeats are kept, which lets a test check who reported first and
                // how often.
                aiSenders.push_back(krEntry.m_iSender);
            }
        }
        return aiSenders;
    }
    void FeedAll(const std::vector<SInputStep>& p_krSteps)
    {
        for (const SInputStep& krStep : p_krSteps) {
            Feed({krStep});
        }
    }
    // Delivers what is posted, then forgets it.
    void Clear()
    {
        // Without this tick, messages still queued from the setup would arrive after the clear and
        // be counted as results of the step under test.
        Mgr().Tick();
        m_axLog.clear();
    }
    int32_t Count(const char* p_pkId) { return static_cast<int32_t>(Senders(p_pkId).size()); }
    template <class T>
    T* Place(T* p_pxControl, int32_t p_iX, int32_t p_iY, int32_t p_iWidth, int32_t p_iHeight)
    {
        // The tick comes after both setters, so the control has its final rectangle when the
        // caller gets it back. The pointer is returned so that Add can be wrapped directly.
        p_pxControl->SetPos(p_iX, p_iY);
        p_pxControl->SetSize(p_iWidth, p_iHeight);
        Mgr().Tick();
        return p_pxControl;
    }
    // Whether any pixel of the window's rectangle has that colour.
    bool ShowsColour(const CWindow& p_krWindow, uint32_t p_iColour)
    {
        // Screen coordinates, with right and bottom exclusive. An empty rectangle gives false
        // without looking at a pixel.
        const YRct xRect = p_krWindow.GetAbsRect();
        for (int32_t y = xRect.top; y < xRect.bottom; ++y) {
            for (int32_t x = xRect.left; x < xRect.right; ++x) {
                if (Pixel(x, y).GetARGB() == p_iColour) {
                    return true;
                }
            }
        }
        return false;
    }
    // The screen red where the control appears: its caption must stand on
    // the control's background, not on what was drawn there before.
    void CaptionOnOwnBackground(CWindow& p_rxControl, const CWindow& p_krCaption)
    {
        m_pxParent->SetBackgroundType(BT_Color);
        m_pxParent->SetBackgroundColor(YColor(0xFFFF0000u));
        // Hidden for the first redraw, so the red parent also covers the area of the control. Any
        // red left after it is shown again means that its background was not painted under the
        // caption.
        p_rxControl.SetVisible(false);
        Redraw();
        p_rxControl.SetVisible(true);
        Mgr().Redraw();
        // A caption of no width would give ShowsColour nothing to scan, and the check below would
        // pass without testing anything.
        ASSERT_GT(p_krCaption.GetWidth(), 0);
        EXPECT_FALSE(ShowsColour(p_krCaption, 0xFFFF0000u));
        // Puts the parent back, so the red background does not reach the pixel comparisons that
        // follow in the calling test.
        m_pxParent->SetBackgroundType(BT_Normal);
    }
    using VH = std::vector<CWindowHandle>;
    using VS = std::vector<std::string>;
};

}  // namespace

// Each row runs on a fresh check box and names the final state and the number of change messages.
// Setup inside a row counts too: in "click on checked", SetChecked(1) posts one message and the
// click back to 0 posts the second, so 2 are expected.
TEST_F(StateButton, CheckBoxStates)
{
    struct SRow
    {
        const char* m_pkWhat;
        bool m_bTristate;
        std::function<void(CCheckBox&)> m_fnDo;
        int32_t m_iState;
        int32_t m_iEvents;
    };
    // clang-format off
    const SRow axRows[] = {
        {"2 without tri-state", false, [](CCheckBox& r) { EXPECT_EQ(r.SetChecked(2), 1); }, 1, 1},
        {"click on checked", false, [](CCheckBox& r) { r.SetChecked(1); r.DoOnClick(); }, 0, 2},
        {"three clicks tri-state", true, [](CCheckBox& r) { r.DoOnClick(); EXPECT_EQ(r.GetChecked(), 1);
                                                           // With tri-state on, the clicks go 0, 1, 2 and back
                                                           // to 0, with one message for each step.
                                                           r.DoOnClick(); EXPECT_EQ(r.GetChecked(), 2);
                                                           r.DoOnClick(); }, 0, 3},
        {"same state again", false, [](CCheckBox& r) { r.SetChecked(1); r.SetChecked(1); }, 1, 1},
        {"state default, no tri-state", false, [](CCheckBox& r) { EXPECT_TRUE(r.SetAttrib("state", "default")); }, 1, 1},
        {"state default, tri-state", true, [](CCheckBox& r) { r.SetAttrib("state", "default"); }, 2, 1},
        {"state unchanged", false, [](CCheckBox& r) { r.SetAttrib("state", "unchecked"); }, 0, 0},
        {"7 is stored", false, [](CCheckBox& r) { EXPECT_EQ(r.SetChecked(7), 7); }, 7, 1},
        {"click after 7", false, [](CCheckBox& r) { r.SetChecked(7); r.DoOnClick(); }, 0, 2},
        {"tri-state off in 2", true, [](CCheckBox& r) { r.SetChecked(2); r.SetTristate(false); }, 0, 2},
        {"tri-state off in 1", true, [](CCheckBox& r) { r.SetChecked(1); r.SetTristate(false); }, 1, 1},
        {"tristate attribute", false, [](CCheckBox& r) { r.SetAttrib("tristate", "1"); r.SetChecked(2); }, 2, 1},
    };
    // clang-format on
    for (const SRow& krRow : axRows) {
        Clear();
        CCheckBox* pxBox = Add<CCheckBox>(YPnt(10, 10), krRow.m_bTristate, YStr("Box"));
        krRow.m_fnDo(*pxBox);
        EXPECT_EQ(pxBox->GetChecked(), krRow.m_iState) << krRow.m_pkWhat;
        // Parentheses matter here: VH(3, handle) is three copies of the handle, while braces would
        // make a list of two values. A count of 0 gives an empty list.
        EXPECT_EQ(Senders("sCkBxChn"), VH(krRow.m_iEvents, pxBox->GetHandle())) << krRow.m_pkWhat;
        pxBox->Delete();
        // Drops the last entry, so no other control may be added between Add and this line.
        m_aiControls.pop_back();
    }
}

TEST_F(StateButton, CheckBoxAttributes)
{
    CCheckBox* pxBox = Add<CCheckBox>();
    YStr sValue;
    const struct
    {
        // The states 7 and -1 are stored but have no name: GetAttrib then returns false and still
        // writes "invalid" into the value.
        int32_t m_iState;
        const char* m_pkText;
        bool m_bKnown;
    } axRows[] = {{0, "unchecked", true}, {1, "checked", true}, {7, "invalid", false}, {-1, "invalid", false}};
    for (const auto& krRow : axRows) {
        pxBox->SetTristate(true);
        pxBox->SetChecked(krRow.m_iState);
        EXPECT_EQ(pxBox->GetAttrib("state", sValue), krRow.m_bKnown) << krRow.m_iState;
        EXPECT_STREQ(sValue.c_str(), krRow.m_pkText) << krRow.m_iState;
    }
    // State 2 reads as "default" and does not count as a check mark, although it is not 0.
    pxBox->SetChecked(2);
    EXPECT_TRUE(pxBox->GetAttrib("state", sValue));
    EXPECT_STREQ(sValue.c_str(), "default");
    EXPECT_FALSE(pxBox->GetCheckMark());
    EXPECT_TRUE(pxBox->SetAttrib("caption", "Sound"));
    EXPECT_TRUE(pxBox->GetAttrib("caption", sValue));
    EXPECT_STREQ(sValue.c_str(), "Sound");
    EXPECT_STREQ(pxBox->GetClassDescription().c_str(), "CCheckBox Label = Sound");
    EXPECT_TRUE(pxBox->GetAttrib("tristate", sValue));
    EXPECT_STREQ(sValue.c_str(), "1");
    // Other state texts and keys go on to the button and the window.
    EXPECT_TRUE(pxBox->SetAttrib("width", "77"));
    EXPECT_EQ(pxBox->GetWidth(), 77);
    pxBox->SetAttrib("state", "checked");
    // An unknown state text must leave the box as it was, so it is set to "checked" first to make
    // a fall back to 0 show up.
    pxBox->SetAttrib("state", "maybe");
    EXPECT_EQ(pxBox->GetChecked(), 1);
}

TEST_F(StateButton, CheckBoxLayoutAndPicture)
{
    CCheckBox* pxBox = Place(Add<CCheckBox>(YPnt(0, 0), false, YStr("Sound")), 20, 30, 120, 30);
    pxBox->SetVisualization(kxStateSkin);
    Mgr().Tick();
    const YPnt xBox = pxBox->GetBoxSize();
    // With an empty box the pixel comparison below would loop over nothing and succeed.
    ASSERT_GT(xBox.x, 0);
    CStaticCtrl* pxCaption = pxBox->GetStaticCtrl();
    // The caption starts one and a half box widths from the left edge, rounded down, and is
    // centred in the height of 30.
    EXPECT_EQ(pxCaption->GetStoredPos().x, xBox.x * 3 / 2);
    EXPECT_EQ(pxCaption->GetStoredPos().y, (30 - pxCaption->GetHeight()) / 2);
    EXPECT_GE(pxBox->GetMinSize().y, std::max(xBox.y, pxCaption->GetHeight()));
    CaptionOnOwnBackground(*pxBox, *pxCaption);

    // The box region holds what the default skin draws for the shown state.
    const auto fnReference = [&](int32_t p_iMark) {
        // A second device of the same size, so that one index addresses the same pixel in both
        // stores.
        CBlockFontDevice xRef(kiScreenWidth, kiScreenHeight);
        CDefaultVisualization xSkin(&xRef);
        CPaintContext xContext(&xRef);
        xContext.SetClip(YRct(0, 0, kiScreenWidth, kiScreenHeight));
        // Drawn unpressed in each case, so the pressed row below also expects the default skin to
        // show the same picture. The position is the control's own place, with the box centred in
        // its height.
        xSkin.DrawCheckBox(xContext, YPnt(20, 30 + (30 - xBox.y) / 2), p_iMark, false, 0);
        return xRef.m_aiStore;
    };
    const auto fnSame = [&](const std::vector<uint16_t>& p_krRef) {
        // Only the box is compared. The caption and the background around it are missing in the
        // reference and would differ.
        const int32_t iTop = 30 + (30 - xBox.y) / 2;
        for (int32_t y = iTop; y < iTop + xBox.y; ++y) {
            for (int32_t x = 20; x < 20 + xBox.x; ++x) {
                if (m_xDevice.m_aiStore[static_cast<size_t>(y * kiScreenWidth + x)] !=
                    p_krRef[static_cast<size_t>(y * kiScreenWidth + x)]) {
                    return false;
                }
            }
        }
        return true;
    };
    const struct
    {
        int32_t m_iState;
        bool m_bPressed;
        // The mark handed to the skin: an unnamed state such as 7 is drawn as 0, though GetChecked
        // still returns it.
        int32_t m_iShown;
    } axRows[] = {{0, false, 0}, {1, false, 1}, {2, false, 2}, {7, false, 0}, {1, true, 1}};
    // Needed for the row with state 2, which would be stored as 1 without tri-state.
    pxBox->SetTristate(true);
    for (const auto& krRow : axRows) {
        pxBox->SetChecked(krRow.m_iState);
        pxBox->SetPressed(krRow.m_bPressed);
        // Emptied after the setters, so the records checked below come from the full redraw.
        CStateSkin::ms_axCalls.clear();
        Redraw();
        ASSERT_FALSE(CStateSkin::ms_axCalls.empty()) << krRow.m_iState;
        // One redraw may paint the box more than once, and each of those calls has to carry the
        // same values.
        for (const SMarkCall& krCall : CStateSkin::ms_axCalls) {
            EXPECT_EQ(krCall.m_iMark, krRow.m_iShown) << krRow.m_iState;
            EXPECT_EQ(krCall.m_iPressed, krRow.m_bPressed ? 1 : 0) << krRow.m_iState;
            EXPECT_FALSE(krCall.m_bDisabled);
        }
        EXPECT_TRUE(fnSame(fnReference(krRow.m_iShown))) << krRow.m_iState;
    }
    pxBox->SetPressed(false);
    // The parent is disabled, not the box, so this checks that the box takes its drawn state from
    // the window above it.
    m_pxParent->SetDisabled(true);
    CStateSkin::ms_axCalls.clear();
    Redraw();
    ASSERT_FALSE(CStateSkin::ms_axCalls.empty());
    EXPECT_TRUE(CStateSkin::ms_axCalls.back().m_bDisabled);
}

TEST_F(StateButton, GroupedToggleButtons)
{
    CToggleButton* apxButtons[3];
    for (int32_t i = 0; i < 3; ++i) {
        // The buttons start at x 10, 80 and 150 and are 60 wide, so they do not overlap.
        apxButtons[i] = Place(Add<CToggleButton>(YPnt(0, 0), YStr("T")), 10 + 70 * i, 10, 60, 20);
        apxButtons[i]->SetGrouped(true);
    }
    apxButtons[0]->DoOnClick();
    // Forgets the messages of the first click; only those of the second button's click are
    // compared.
    Clear();
    apxButtons[1]->DoOnClick();
    EXPECT_FALSE(apxButtons[0]->GetToggleButtonState());
    EXPECT_TRUE(apxButtons[1]->GetToggleButtonState());
    EXPECT_FALSE(apxButtons[2]->GetToggleButtonState());
    const CWindowHandle iFirst = apxButtons[0]->GetHandle();
    const CWindowHandle iSecond = apxButtons[1]->GetHandle();
    // The released button reports before the clicked one, and the clicked one reports twice for a
    // single click. The count of 2 further down is this same pair.
    EXPECT_EQ(Senders("sTBtnChn"), (VH{iFirst, iSecond, iSecond}));
    EXPECT_EQ(Senders("sBtnClik"), VH{iSecond});

    // An ungrouped button ignores the release but takes the message.
    apxButtons[2]->SetGrouped(false);
    // Toggled on after leaving the group, so a release that was wrongly obeyed would be seen in
    // the state.
    apxButtons[2]->SetToggleButtonState(true);
    EXPECT_TRUE(apxButtons[2]->DispatchMessage(WefaMakeSenderMessage(UIMsg::sTBtnClr, iFirst, 0, 0)));
    EXPECT_TRUE(apxButtons[2]->GetToggleButtonState());
    // A second click releases a toggled button.
    Clear();
    // Being grouped does not hold a button down: the click releases it and no other button takes
    // its place.
    apxButtons[1]->DoOnClick();
    EXPECT_FALSE(apxButtons[1]->GetToggleButtonState());
    EXPECT_EQ(Count("sTBtnChn"), 2);
    EXPECT_STREQ(apxButtons[1]->GetClassDescription().c_str(), "CToggleButton Label = T");
}

TEST_F(StateButton, ToggledDrawsTheDownFrame)
{
    CToggleButton* pxButton = Place(Add<CToggleButton>(YPnt(0, 0), YStr("T")), 10, 10, 60, 20);
    pxButton->SetVisualization(kxStateSkin);
    Mgr().Tick();
    const struct
    {
        bool m_bToggled;
        bool m_bFrame;
        // Expected button frames after filtering. Without a frame the list is empty, even for a
        // toggled button.
        std::vector<int32_t> m_aiFrames;
    } axRows[] = {{false, true, {FT_BtnUp}}, {true, true, {FT_BtnDown}}, {true, false, {}}};
    for (const auto& krRow : axRows) {
        pxButton->SetToggleButtonState(krRow.m_bToggled);
        pxButton->SetFrame(krRow.m_bFrame);
        Redraw();
        // Each pass that repaints the button draws the same frame.
        std::vector<int32_t> aiOwn;
        for (int32_t iFrame : CStateSkin::ms_aiFrames) {
            // Keeps the types from FT_BtnUp to FT_BtnDown and folds neighbouring repeats. Up, up
            // gives one entry, while up, down, up would stay three and fail.
            if (iFrame >= FT_BtnUp && iFrame <= FT_BtnDown && (aiOwn.empty() || aiOwn.back() != iFrame)) {
                aiOwn.push_back(iFrame);
            }
        }
        EXPECT_EQ(aiOwn, krRow.m_aiFrames) << krRow.m_bToggled << krRow.m_bFrame;
        // Emptied after the check, so the next row starts without the frames of this one.
        CStateSkin::ms_aiFrames.clear();
    }
}

TEST_F(StateButton, RadioButtonsWithinTheirParent)
{
    CRadioButton* apxRadios[3];
    for (int32_t i = 0; i < 3; ++i) {
        apxRadios[i] = Place(Add<CRadioButton>(YPnt(0, 0), YStr("R")), 10, 10 + 25 * i, 100, 20);
    }
    // Under another parent.
    auto* pxOther = Make<CWindow>();
    m_pxDesktop->AddChild(pxOther);
    auto* pxElsewhere = new CRadioButton(YPnt(0, 0), YStr("E"));
    pxOther->AddChild(pxElsewhere);
    // Selected in advance to prove that choosing a button under the first parent leaves this one
    // alone.
    pxElsewhere->SetSelected(true);

    apxRadios[0]->SetSelected(true);
    Clear();
    apxRadios[1]->DoOnClick();
    const CWindowHandle iFirst = apxRadios[0]->GetHandle();
    const CWindowHandle iSecond = apxRadios[1]->GetHandle();
    // The clicked button reports first, then the released one, then the clicked one again. Grouped
    // toggle buttons differ: there the release comes first.
    EXPECT_EQ(Senders("sRBtnChn"), (VH{iSecond, iFirst, iSecond}));
    EXPECT_FALSE(apxRadios[0]->GetSelected());
    EXPECT_TRUE(apxRadios[1]->GetSelected());
    EXPECT_TRUE(pxElsewhere->GetSelected());

    // A selected one clicked again changes and posts nothing of its own.
    Clear();
    apxRadios[1]->DoOnClick();
    EXPECT_EQ(Count("sRBtnChn"), 0);
    EXPECT_TRUE(apxRadios[1]->GetSelected());
    // "selected" "0" on an unselected button does nothing.
    EXPECT_TRUE(apxRadios[2]->SetAttrib("selected", "0"));
    EXPECT_EQ(Count("sRBtnChn"), 0);
    YStr sValue;
    EXPECT_TRUE(apxRadios[1]->GetAttrib("selected", sValue));
    EXPECT_STREQ(sValue.c_str(), "1");
    // The text need not be "1": "12" selects as well, and selecting by attribute releases the
    // sibling just as a click does.
    EXPECT_TRUE(apxRadios[2]->SetAttrib("selected", "12"));
    EXPECT_TRUE(apxRadios[2]->GetSelected());
    EXPECT_FALSE(apxRadios[1]->GetSelected());
    EXPECT_STREQ(apxRadios[2]->GetClassDescription().c_str(), "CRadioButton Label = R");
}

TEST_F(StateButton, RadioLayoutAndMark)
{
    CRadioButton* pxRadio = Place(Add<CRadioButton>(YPnt(0, 0), YStr("Radio")), 20, 30, 150, 30);
    pxRadio->SetVisualization(kxStateSkin);
    Mgr().Tick();
    EXPECT_EQ(pxRadio->GetMarkSize().x, 13);
    // 13 * 3 / 2 = 19, the same one and a half widths as for the check box.
    EXPECT_EQ(pxRadio->GetStaticCtrl()->GetStoredPos().x, 19);
    CaptionOnOwnBackground(*pxRadio, *pxRadio->GetStaticCtrl());
    pxRadio->AutoSize(true);
    EXPECT_EQ(pxRadio->GetWidth(), pxRadio->GetStaticCtrl()->GetWidth() + 26);
    pxRadio->SetSelected(true);
    pxRadio->SetPressed(true);
    Redraw();
    ASSERT_FALSE(CStateSkin::ms_axCalls.empty());
    // Only the last call is looked at, because the list still holds those from the redraws before
    // the button was selected and pressed.
    EXPECT_EQ(CStateSkin::ms_axCalls.back().m_iMark, 1);
    EXPECT_EQ(CStateSkin::ms_axCalls.back().m_iPressed, 1);
}

TEST_F(StateButton, ClicksAndSpaceThroughTheManager)
{
    struct SRow
    {
        const char* m_pkWhat;
        bool m_bDisabled;
        // The steps aim at (30, 40), inside both the check box and the radio button placed at (20,
        // 30) with a size of 100 by 20. Key 32 is the space character; it follows a click on the
        // same control.
        std::vector<SInputStep> m_axSteps;
        // Counted for the check box. The space row expects 2, since the click checks the box and
        // the key unchecks it again.
        int32_t m_iChanges;
        std::vector<std::string> m_asSounds;
    };
    // clang-format off
    const SRow axRows[] = {
        {"click", false, {{kiInMove, 30, 40}, {kiInLDown, 30, 40}, {kiInLUp, 30, 40}}, 1,
         {"ui/05_ui/ui_click_success.wav"}},
        {"space", false, {{kiInMove, 30, 40}, {kiInLDown, 30, 40}, {kiInLUp, 30, 40},
                          {kiInKeyDown, 30, 40, 1000, 32}, {kiInKeyUp, 30, 40, 0, 32}}, 2,
         {"ui/05_ui/ui_click_success.wav", "ui/05_ui/ui_click_success.wav"}},
        {"disabled", true, {{kiInMove, 30, 40}, {kiInLDown, 30, 40}, {kiInLUp, 30, 40}}, 0,
         {"ui/05_ui/ui_click_fail.wav"}},
    };
    // clang-format on
    for (const SRow& krRow : axRows) {
        Clear();
        m_asPlayed.clear();
        CCheckBox* pxBox = Place(Add<CCheckBox>(), 20, 30, 100, 20);
        pxBox->SetDisabled(krRow.m_bDisabled);
        FeedAll(krRow.m_axSteps);
        EXPECT_EQ(Count("sCkBxChn"), krRow.m_iChanges) << krRow.m_pkWhat;
        EXPECT_EQ(m_asPlayed, krRow.m_asSounds) << krRow.m_pkWhat;
        // Moves the pointer off the control before it is deleted, so the next control does not
        // start out under it.
        Feed({{kiInMove, 300, 200, 1000}});
        pxBox->Delete();
        m_aiControls.pop_back();

        // A radio button changes once; space on a selected one changes nothing.
        Clear();
        m_asPlayed.clear();
        CRadioButton* pxRadio = Place(Add<CRadioButton>(), 20, 30, 100, 20);
        pxRadio->SetDisabled(krRow.m_bDisabled);
        FeedAll(krRow.m_axSteps);
        // A selecting click posts two messages, as in RadioButtonsWithinTheirParent. The space row
        // also stays at 2, because the button is already selected when the key arrives.
        EXPECT_EQ(Count("sRBtnChn"), krRow.m_iChanges == 0 ? 0 : 2) << krRow.m_pkWhat;
        // Takes just the first sound of the row, so space on a selected radio button must be
        // silent. Each row needs at least one sound for this range to be valid.
        EXPECT_EQ(m_asPlayed, VS(krRow.m_asSounds.begin(), krRow.m_asSounds.begin() + 1)) << krRow.m_pkWhat;
        Feed({{kiInMove, 300, 200, 1000}});
        pxRadio->Delete();
        m_aiControls.pop_back();
    }
}

// A radio button whose release handler deletes a window first.
class CDeletingRadio : public CRadioButton
{
public:
    bool DispatchMessage(const CEvtPointer& p_krMsg) override
    {
        if (p_krMsg && p_krMsg->HasTag(UIMsg::sRBtnClr) && m_iVictim != 0) {
            // Both handles are copied to locals because the delete below may destroy this object,
            // after which its members must not be read.
            const CWindowHandle iVictim = m_iVictim;
            const CWindowHandle iSelf = GetHandle();
            // Cleared before the delete, so a release message arriving during or after it does not
            // delete again.
            m_iVictim = 0;
            delete CWindowMgr::Get().GetWindow(iVictim);
            // Deleting the parent took this button with it.
            if (CWindowMgr::Get().GetWindow(iSelf) != this) {
                return true;
            }
        }
        return CRadioButton::DispatchMessage(p_krMsg);
    }
    // 0 means there is nothing to delete, and the button then behaves like a plain radio button.
    CWindowHandle m_iVictim = 0;
};

TEST_F(StateButton, ReleaseHandlersThatDeleteWindows)
{
    auto* pxGroup = new CWindow();
    m_pxDesktop->AddChild(pxGroup);
    pxGroup->SetSize(200, 200);
    const CWindowHandle iGroup = pxGroup->GetHandle();
    std::vector<CDeletingRadio*> apxRadios;
    for (int32_t i = 0; i < 4; ++i) {
        apxRadios.push_back(new CDeletingRadio());
        pxGroup->AddChild(apxRadios.back());
        apxRadios.back()->SetSelected(i != 0);
    }
    // The second deletes the third; the fourth is still reached.
    apxRadios[1]->m_iVictim = apxRadios[2]->GetHandle();
    // Selecting the first walks over its siblings. The second deletes the third in the middle of
    // that walk, so the walk must not rely on a child list or pointers taken beforehand.
    apxRadios[0]->SetSelected(true);
    EXPECT_FALSE(apxRadios[1]->GetSelected());
    EXPECT_FALSE(apxRadios[3]->GetSelected());
    // Four less the deleted one. apxRadios[2] dangles from here on and must not be used.
    EXPECT_EQ(pxGroup->NumChildWindows(), 3);

    // A sibling deletes the parent, and with it the clicked button, during a click.
    apxRadios[3]->m_iVictim = iGroup;
    apxRadios[1]->SetPos(100, 100);
    apxRadios[1]->SetSize(50, 20);
    Mgr().Tick();
    // The point (110, 105) lies in the second button at (100, 100). Its click sends the release to
    // the fourth, which deletes the whole group while the click is still being handled.
    Feed({{kiInMove, 110, 105}, {kiInLDown, 110, 105}, {kiInLUp, 110, 105}});
    // Looked up by the saved handle, since pxGroup and the pointers in apxRadios are no longer
    // valid.
    EXPECT_EQ(Mgr().GetWindow(iGroup), nullptr);
    // One more move runs the manager's input handling again after the clicked button has gone.
    Feed({{kiInMove, 300, 200, 1000}});
}
