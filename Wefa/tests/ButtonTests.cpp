// Push buttons as users meet them: input sequences through the window
// manager, auto-repeat on the test clock, the space key, sounds, state
// bitmaps, default roles and the skin frame by state.
#include "ControlTestSupport.h"
#include "wefa/wefaBitmapDevice.h"
#include "wefa/wefaButton.h"
#include "wefa/wefaVisMetrics.h"

using namespace Weve;
using namespace wefatest;

namespace {

// Counts the native handlers.
class CCountingButton : public CButton
{
public:
    bool OnClick() override
    {
        ++m_iClicks;
        return true;
    }
    int32_t m_iClicks = 0;
};

// A frame window that records its default buttons.
class CRecFrame : public CWindow, public IDefaultButtonHost
{
public:
    // Answering true is what lets a button below find this window as the host for its default
    // role.
    bool IsFrameWindow() const override { return true; }
    void SetDefaultOkButton(CWindowHandle p_iButton) override { m_iOk = p_iButton; }
    void SetDefaultCancelButton(CWindowHandle p_iButton) override { m_iCancel = p_iButton; }
    // Zero stands for no default button set yet.
    CWindowHandle m_iOk = 0;
    CWindowHandle m_iCancel = 0;
};

class Button : public CControlTest
{
protected:
    // 60 x 20 at (50, 50): the rectangle 50..109, 50..69.
    CCountingButton* MakeButton()
    {
        CCountingButton* pxButton = Add<CCountingButton>();
        pxButton->SetPos(50, 50);
        pxButton->SetSize(60, 20);
        Mgr().Tick();
        return pxButton;
    }
    // Keeps the logged events whose id was asked for, in their order and with repeats, so a
    // comparison also catches an event that came twice or out of turn.
    std::vector<std::string> Only(std::initializer_list<const char*> p_akIds) const
    {
        std::vector<std::string> asOut;
        for (const std::string& krId : Events()) {
            for (const char* pkId : p_akIds) {
                if (krId == pkId) {
                    asOut.push_back(krId);
                }
            }
        }
        return asOut;
    }
    using VS = std::vector<std::string>;
};

// One row of the input table: the steps to feed and the exact button events they must produce.
struct SSequenceCase
{
    const char* m_pkWhat;
    std::vector<SInputStep> m_axSteps;
    std::vector<std::string> m_asEvents;
};

}  // namespace

// The button's last pixel column is 109 and the press in the first two cases is at x 105. A
// release at 114, outside but 9 pixels from the press, still clicks; at 115, 10 pixels away, it
// does not. The third case lets go 50 pixels from its press but inside the rectangle, and clicks.
// In a double click the second press reports sBtnDClk in place of sBtnDown, and its release clicks
// again.
TEST_F(Button, InputSequences)
{
    // clang-format off
    const SSequenceCase axCases[] = {
        {"9 px out", {{kiInMove, 105, 60}, {kiInLDown, 105, 60}, {kiInMove, 114, 60}, {kiInLUp, 114, 60}},
         {"sBtnDown", "sBtnClik"}},
        {"10 px out", {{kiInMove, 105, 60}, {kiInLDown, 105, 60}, {kiInMove, 115, 60}, {kiInLUp, 115, 60}},
         {"sBtnDown"}},
        {"out and back", {{kiInMove, 55, 60}, {kiInLDown, 55, 60}, {kiInMove, 200, 60}, {kiInMove, 105, 65},
                          {kiInLUp, 105, 65}},
         {"sBtnDown", "sBtnClik"}},
        {"double click", {{kiInMove, 60, 60}, {kiInLDown, 60, 60}, {kiInLUp, 60, 60}, {kiInLDown, 60, 60, 100},
                          {kiInLUp, 60, 60}},
         {"sBtnDown", "sBtnClik", "sBtnDClk", "sBtnClik"}},
    };
    // clang-format on
    for (const SSequenceCase& krCase : axCases) {
        // Each case gets a button of its own, so pressed or hover state cannot pass from one to
        // the next.
        CCountingButton* pxButton = MakeButton();
        // Cleared after the button is made, so only events caused by the steps are compared.
        m_axLog.clear();
        for (const SInputStep& krStep : krCase.m_axSteps) {
            Feed({krStep});
        }
        EXPECT_EQ(Only({"sBtnDown", "sBtnClik", "sBtnDClk"}), krCase.m_asEvents) << krCase.m_pkWhat;
        // The capture must end with the release even when that release did not count as a click.
        EXPECT_FALSE(pxButton->IsMouseCaptured()) << krCase.m_pkWhat;
        // Takes the pointer off the button before it is deleted, so the next one does not start
        // under it.
        Feed({{kiInMove, 300, 200, 1000}});
        // The button is deleted here, so its handle, the last one added, must leave the list too.
        delete pxButton;
        m_aiControls.pop_back();
    }
}

TEST_F(Button, EventsCarryTheSenderAndReachTheNativeHandler)
{
    CCountingButton* pxButton = MakeButton();
    Feed({{kiInMove, 60, 60}, {kiInLDown, 60, 60}, {kiInLUp, 60, 60}});
    // The click reaches the handler of the button itself as well as the parent's log.
    EXPECT_EQ(pxButton->m_iClicks, 1);
    int32_t iSeen = 0;
    for (const SReceived& krEntry : m_axLog) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        if (krEntry.m_sWindow == "parent" && krEntry.m_sId.rfind("sBtn", 0) == 0) {
            EXPECT_EQ(krEntry.m_iSender, pxButton->GetHandle()) << krEntry.m_sId;
            ++iSeen;
        }
    }
    EXPECT_EQ(iSeen, 3);  // enter, down, click
    // Exactly one enter event, although the press and release also happened over the button.
    EXPECT_EQ(Only({"sBtnMEnt"}), VS{"sBtnMEnt"});
    Feed({{kiInMove, 200, 200}});
    EXPECT_EQ(Only({"sBtnMLev"}), VS{"sBtnMLev"});
}

TEST_F(Button, AutoRepeatSpeedsUpToThirtyMilliseconds)
{
    CCountingButton* pxButton = MakeButton();
    pxButton->SetMouseAutoRepeat(true);
    std::vector<uint64_t> aiClicks;
    // Notes the test clock at each click the parent receives, which gives the gaps to be checked
    // below.
    m_pxParent->m_fnOnMessage = [&](const CEvtPointer& p_krMsg, bool&) {
        if (p_krMsg->HasTag(UIMsg::sBtnClik)) {
            aiClicks.push_back(m_xPlatform.m_iNow);
        }
        return false;
    };
    Feed({{kiInMove, 60, 60}, {kiInLDown, 60, 60}});
    const uint64_t iPressed = m_xPlatform.m_iNow;
    Advance(6000);
    // The gap reaches its floor of 30 at the 71st repeat, so more than 80 clicks also cover the
    // steady part. It also makes reading aiClicks[0] valid.
    ASSERT_GT(aiClicks.size(), 80u);
    EXPECT_EQ(aiClicks[0] - iPressed, 350u);
    for (size_t i = 1; i < aiClicks.size(); ++i) {
        // The first gap is 100 and each later one is 1 shorter: i = 2 gives 99, i = 71 gives 30,
        // and there it stays. The subtraction is signed because it drops below zero from i = 102,
        // where an unsigned value would wrap to a huge number and defeat the maximum.
        const uint64_t iExpected = static_cast<uint64_t>(std::max<int64_t>(100 - static_cast<int64_t>(i - 1), 30));
        ASSERT_EQ(aiClicks[i] - aiClicks[i - 1], iExpected) << i;
    }
    const size_t iHeld = aiClicks.size();
    Feed({{kiInLUp, 60, 60}});
    // Longer than the first delay of 350, so a repeat still running would show up as extra clicks.
    Advance(500);
    EXPECT_EQ(aiClicks.size(), iHeld + 1);  // the release clicks, the repeat stopped
}

TEST_F(Button, SpaceAndMouseTogether)
{
    CCountingButton* pxButton = MakeButton();
    Feed({{kiInMove, 60, 60}, {kiInLDown, 60, 60}});
    // The press moved the focus to the button, which the key steps below rely on.
    ASSERT_EQ(Mgr().GetFocusWindow(), pxButton);
    Feed({{kiInKeyDown, 60, 60, 0, 32}, {kiInKeyUp, 60, 60, 0, 32}});
    EXPECT_EQ(Only({"sBtnClik"}), VS{});  // the mouse still holds it
    Feed({{kiInLUp, 60, 60}});
    // One click for the whole sequence: it comes when the last of the two holds ends.
    EXPECT_EQ(Only({"sBtnClik"}), VS{"sBtnClik"});

    m_axLog.clear();
    // The same overlap the other way round: the mouse lets go first and the key last.
    Feed({{kiInLDown, 60, 60, 1000}, {kiInKeyDown, 60, 60, 0, 32}, {kiInLUp, 60, 60}});
    EXPECT_EQ(Only({"sBtnClik"}), VS{});  // space still holds it
    EXPECT_TRUE(pxButton->GetPressed());
    Feed({{kiInKeyUp, 60, 60, 0, 32}});
    EXPECT_EQ(Only({"sBtnClik"}), VS{"sBtnClik"});
    EXPECT_FALSE(pxButton->GetPressed());
}

TEST_F(Button, Sounds)
{
    CCountingButton* pxButton = MakeButton();
    Feed({{kiInMove, 60, 60}, {kiInLDown, 60, 60}, {kiInLUp, 60, 60}});
    // A full press and release plays a single sound, and the name is recorded with its "ui/"
    // folder.
    EXPECT_EQ(m_asPlayed, VS{"ui/05_ui/ui_click_success.wav"});

    m_asPlayed.clear();
    m_axLog.clear();
    pxButton->SetDisabled(true);
    // The pointer still rests on the button. A press on a disabled button plays the failure sound
    // but sends no button event, and the count stays at the 1 from the first click.
    Feed({{kiInLDown, 60, 60, 1000}, {kiInLUp, 60, 60}});
    EXPECT_EQ(m_asPlayed, VS{"ui/05_ui/ui_click_fail.wav"});
    EXPECT_EQ(Only({"sBtnDown", "sBtnClik"}), VS{});
    EXPECT_EQ(pxButton->m_iClicks, 1);

    pxButton->SetDisabled(false);
    pxButton->SetAttrib("sound", "None");
    EXPECT_TRUE(pxButton->GetSoundDisabled());
    m_asPlayed.clear();
    // DoOnClick plays the click sound by itself, so the rest of the test needs no mouse input.
    pxButton->DoOnClick();
    EXPECT_EQ(m_asPlayed, VS{});
    EXPECT_TRUE(pxButton->SetSound("other.wav"));
    // Setting a sound that loads also lifts the earlier "None".
    EXPECT_FALSE(pxButton->GetSoundDisabled());
    EXPECT_STREQ(pxButton->GetSoundName().c_str(), "other.wav");
    pxButton->DoOnClick();
    EXPECT_EQ(m_asPlayed, VS{"ui/other.wav"});
    EXPECT_FALSE(pxButton->SetSound("bad.wav"));
    // After a failed SetSound the name falls back to "None"; the previous "other.wav" is not kept.
    EXPECT_STREQ(pxButton->GetSoundName().c_str(), "None");
}

TEST_F(Button, AFailureSoundThatDoesNotLoadLeavesSoundsOff)
{
    // Installed before the button is made, because the constructor already chooses the sounds.
    // This recorder refuses the failure sound only, so the success name is still there while
    // sounds are off.
    CUISoundMgr::Get().SetSoundSystem(new CRecSound(&m_asPlayed, "click_fail"), "ui_refusing");
    CButton xButton;
    EXPECT_TRUE(xButton.GetSoundDisabled());
    EXPECT_STREQ(xButton.GetSoundName().c_str(), "05_ui/ui_click_success.wav");
}

TEST_F(Button, StateBitmaps)
{
    CBitmapPtr xNormal(new CBitmap(8, 8, true));
    CBitmapPtr xDown(new CBitmap(8, 8, true));
    CCountingButton* pxButton = MakeButton();
    pxButton->SetBitmap(xNormal);
    // Refreshes the label for the present state and returns the raw pointer, so the test compares
    // which bitmap is shown and not what it contains.
    const auto fnShown = [pxButton] {
        pxButton->UpdateBitmap();
        return pxButton->GetStaticCtrl()->GetBitmap().Get();
    };
    EXPECT_EQ(fnShown(), xNormal.Get());
    // With only a normal bitmap set, the pressed, hovered and disabled states below all fall back
    // to it.
    pxButton->SetPressed(true);
    EXPECT_EQ(fnShown(), xNormal.Get());
    pxButton->SetPressed(false);
    // Sending the message directly brings on the hover state without moving the pointer.
    pxButton->DispatchMessage(WefaMakeMessage(UIMsg::sMEnter, 0, 0));
    EXPECT_EQ(fnShown(), xNormal.Get());
    pxButton->SetDisabled(true);
    EXPECT_EQ(fnShown(), xNormal.Get());
    pxButton->SetDisabled(false);
    // Ends the hover state, which would otherwise carry over into the checks that follow.
    pxButton->DispatchMessage(WefaMakeMessage(UIMsg::sMLeave, 0, 0));

    pxButton->SetBitmap(xNormal, xDown, CBitmapPtr(), CBitmapPtr());
    // Swaps the two pictures: the button now shows the down bitmap at rest and the normal one
    // while pressed.
    pxButton->SetAttrib("togglebitmap", "1");
    EXPECT_EQ(fnShown(), xDown.Get());
    pxButton->SetPressed(true);
    EXPECT_EQ(fnShown(), xNormal.Get());
    pxButton->SetPressed(false);
    EXPECT_EQ(pxButton->GetBitmapWidth(), 8);

    pxButton->SetCaption("Go");  // a caption releases the bitmaps
    EXPECT_EQ(pxButton->GetBitmapWidth(), 0);
    EXPECT_EQ(fnShown(), nullptr);
}

TEST_F(Button, DefaultRolesGoToTheFrameWindowAbove)
{
    // A top-level frame window, a plain window in it, the button in that.
    CRecFrame* pxFrame = new CRecFrame();
    m_aiControls.push_back(pxFrame->GetHandle());
    m_pxDesktop->AddChild(pxFrame);
    // A plain window in between, so the role has to pass over a parent that is no frame window.
    CWindow* pxInner = Make<CWindow>();
    pxFrame->AddChild(pxInner);
    CButton* pxButton = Make<CButton>();
    pxInner->AddChild(pxButton);
    pxButton->SetAttrib("def_ok", "1");
    pxButton->SetAttrib("def_cancel", "2");  // only "1" counts
    EXPECT_EQ(pxFrame->m_iOk, pxButton->GetHandle());
    EXPECT_EQ(pxFrame->m_iCancel, 0u);
    // The direct call sets the role that the attribute value "2" did not.
    pxButton->SetToDefaultButtonCancel();
    EXPECT_EQ(pxFrame->m_iCancel, pxButton->GetHandle());

    CButton* pxLoose = Add<CButton>();  // the parent is no frame window
    pxLoose->SetToDefaultButtonOk();
    // The loose button is not below the frame, so the frame keeps its earlier button.
    EXPECT_EQ(pxFrame->m_iOk, pxButton->GetHandle());
}

TEST_F(Button, ConstructionAndAttributes)
{
    CButton* pxButton = Add<CButton>();
    EXPECT_STREQ(pxButton->GetCaption().c_str(), "Button");
    EXPECT_TRUE(pxButton->HasFlag(WF_Frame));
    EXPECT_TRUE(pxButton->HasFlag(WF_TabStop));
    EXPECT_NE(Mgr().GetWindowFlags(pxButton->GetHandle()) & CWindowMgr::kiRecordEnterLeave, 0u);
    EXPECT_EQ(pxButton->GetStaticCtrl()->GetFont(), FONT_Button);
    EXPECT_FALSE(pxButton->GetStaticCtrl()->HasFlag(WF_MsgHitTest));
    pxButton->SetAttrib("caption", "Okay");
    YStr sValue;
    ASSERT_TRUE(pxButton->GetAttrib("caption", sValue));
    EXPECT_STREQ(sValue.c_str(), "Okay");
    // The description includes the caption as last set, not the one from construction.
    EXPECT_STREQ(pxButton->GetClassDescription().c_str(), "CButton Label = Okay");
    pxButton->SetAttrib("textalign", "0");
    EXPECT_EQ(pxButton->GetTextAlign(), CStaticCtrl::TA_Left);
    // The constructor with a position leaves WF_MsgHitTest set on the label, while the default
    // constructor above clears it.
    CButton xPositioned(YPnt(3, 4), "Here");
    EXPECT_STREQ(xPositioned.GetCaption().c_str(), "Here");
    EXPECT_TRUE(xPositioned.GetStaticCtrl()->HasFlag(WF_MsgHitTest));
}

TEST_F(Button, FrameByStateAndPressedOffset)
{
    CCountingButton* pxButton = MakeButton();
    CVisualization* pxSkin = CVisualizationMgr::Get().GetVisualization(&m_xDevice, Mgr().GetDefaultVisualization());
    ASSERT_NE(pxSkin, nullptr);
    // The frame the skin draws for a type, on a bitmap of the button's size.
    const auto fnReference = [pxSkin](int32_t p_iFrame) {
        // Same size as the button, so both sides yield the same number of samples.
        CBitmap xBitmap(60, 20, true);
        CBitmapDevice xDevice(xBitmap);
        CPaintContext xContext(&xDevice);
        xContext.SetClip(YRct(0, 0, 60, 20));
        xDevice.BeginPaint();
        pxSkin->DrawFrame(xContext, YRct(0, 0, 60, 20), p_iFrame, 0);
        xDevice.EndPaint(true);
        // Takes the top and bottom rows, 120 values in all. The sides and the caption area stay
        // out of the comparison, so the text cannot disturb it.
        std::vector<uint32_t> aiRing;
        for (int32_t x = 0; x < 60; ++x) {
            aiRing.push_back(xDevice.GetPixel(x, 0).GetARGB());
            aiRing.push_back(xDevice.GetPixel(x, 19).GetARGB());
        }
        return aiRing;
    };
    const auto fnScreen = [this] {
        Redraw();
        std::vector<uint32_t> aiRing;
        // Samples in the same order as the reference: rows 50 and 69 on the screen match rows 0
        // and 19 of the bitmap.
        for (int32_t x = 0; x < 60; ++x) {
            aiRing.push_back(Pixel(50 + x, 50).GetARGB());
            aiRing.push_back(Pixel(50 + x, 69).GetARGB());
        }
        return aiRing;
    };
    // If the raised and pressed frames looked alike, the comparisons below could not tell the
    // states apart.
    ASSERT_NE(fnReference(FT_BtnUp), fnReference(FT_BtnDown));
    // The default skin draws the hovered frame as the raised one.
    EXPECT_EQ(fnScreen(), fnReference(FT_BtnUp));
    Feed({{kiInMove, 60, 60}});
    EXPECT_EQ(fnScreen(), fnReference(FT_BtnUpHovered));
    // The resting position, read before the press, to measure the shift and the return against.
    const YPnt xCaption = pxButton->GetStaticCtrl()->GetStoredPos();
    Feed({{kiInLDown, 60, 60}});
    EXPECT_EQ(fnScreen(), fnReference(FT_BtnDown));
    const int32_t* pkMetrics = pxSkin->GetMetrics();
    EXPECT_EQ(PntText(pxButton->GetPressedOffset()),
              PntText(YPnt(pkMetrics[VM_ButtonPressedX], pkMetrics[VM_ButtonPressedY])));
    // The press moves the label itself by the skin's offset; the release below must bring it back
    // exactly.
    EXPECT_EQ(PntText(pxButton->GetStaticCtrl()->GetStoredPos()),
              PntText(YPnt(xCaption.x + pkMetrics[VM_ButtonPressedX], xCaption.y + pkMetrics[VM_ButtonPressedY])));
    Feed({{kiInLUp, 60, 60}});
    EXPECT_EQ(PntText(pxButton->GetStaticCtrl()->GetStoredPos()), PntText(xCaption));
}

TEST_F(Button, CaptionPixelsMoveByThePressedOffset)
{
    CCountingButton* pxButton = MakeButton();
    pxButton->SetCaption("I");
    CVisualization* pxSkin = CVisualizationMgr::Get().GetVisualization(&m_xDevice, Mgr().GetDefaultVisualization());
    ASSERT_NE(pxSkin, nullptr);
    // The skin's colour is taken down to 4 bits a channel and widened again, so that it can equal
    // a glyph pixel that went through the same loss. The unrounded colour might match nothing.
    const uint32_t iText = WidenPixel4444(NarrowColor4444(pxSkin->GetColor(COL_Text))).GetARGB();
    // The top-left pixel of the caption's glyph, inside the frame.
    const auto fnGlyph = [&] {
        Redraw();
        // The scan stays 3 pixels inside the button on each side, x 53 to 106 and y 53 to 66, so a
        // frame pixel of the same colour is not taken for text.
        for (int32_t y = 53; y < 67; ++y) {
            for (int32_t x = 53; x < 107; ++x) {
                if (Pixel(x, y).GetARGB() == iText) {
                    return YPnt(x, y);
                }
            }
        }
        return YPnt(-1, -1);
    };
    const YPnt xUp = fnGlyph();
    // Without a glyph found here, the comparison after the press would have no starting point.
    ASSERT_NE(xUp.x, -1);
    Feed({{kiInMove, 60, 60}, {kiInLDown, 60, 60}});
    const int32_t* pkMetrics = pxSkin->GetMetrics();
    // The scan runs row by row, so it finds the same glyph pixel both times and the difference is
    // the shift of the drawn text.
    EXPECT_EQ(PntText(fnGlyph()),
              PntText(YPnt(xUp.x + pkMetrics[VM_ButtonPressedX], xUp.y + pkMetrics[VM_ButtonPressedY])));
}
