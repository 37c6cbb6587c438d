// The frame window as users meet it: style and attributes, caption
// buttons clicked through the window manager, moving by the caption,
// minimize, maximize and restore, closing, the default buttons on RETURN
// and ESC, the window settings, and the caption bar's colours.
#include "ControlTestSupport.h"
#include "wefa/wefaFrameWindow.h"
#include "wefa/wefaVisMetrics.h"

using namespace Weve;
using namespace wefatest;

namespace {

// A pair of numbers can be compared and printed by gtest, so a failed check shows both
// coordinates.
std::pair<int32_t, int32_t> FwPt(const YPnt& p_krPnt)
{
    return {p_krPnt.x, p_krPnt.y};
}

// Stands in for a real button and counts the clicks that reach it. It does not call the base
// OnClick.
class CCountingOkButton : public CButton
{
public:
    bool OnClick() override
    {
        ++m_iClicks;
        return true;
    }
    int32_t m_iClicks = 0;
};

class FrameWindow : public CControlTest
{
protected:
    // 200 x 150 at (20, 20) on the recording parent.
    CFrameWindow* MakeWindow(int32_t p_iStyle = CFrameWindow::WS_Default)
    {
        CFrameWindow* pxWindow = Add<CFrameWindow>(YPnt(20, 20), p_iStyle, YStr("Title"));
        pxWindow->SetSize(200, 150);
        Mgr().Tick();
        return pxWindow;
    }
    // The table belongs to the skin for this device, so tests compute the expected places from it
    // instead of writing them down. The cast is needed because the method is const while
    // GetVisualization takes a device that is not.
    const int32_t* Metrics() const
    {
        return CVisualizationMgr::Get()
            .GetVisualization(const_cast<CBlockFontDevice*>(&m_xDevice), CFourCC("PRAC"))
            ->GetMetrics();
    }
    void ClickAt(int32_t p_iX, int32_t p_iY)
    {
        // Apart from the last press: not a double click.
        Feed({{kiInMove, p_iX, p_iY, 400}, {kiInLDown, p_iX, p_iY}, {kiInLUp, p_iX, p_iY}});
    }
    // The button's rectangle is relative to the window, so the window's absolute position is added
    // to its centre. A button from x 160 to 180 in a window at 20 would be clicked at 20 + 170 =
    // 190.
    void ClickButton(CFrameWindow* p_pxWindow, int32_t p_iButton)
    {
        const YRct xRect = p_pxWindow->GetCaptionButtonRect(p_iButton);
        const YPnt xAbs = p_pxWindow->GetAbsPos();
        ClickAt(xAbs.x + (xRect.left + xRect.right) / 2, xAbs.y + (xRect.top + xRect.bottom) / 2);
    }
    // The pointer jumps to the target in a single move, then the button is released there. The
    // window sees no positions in between.
    void Drag(int32_t p_iFromX, int32_t p_iFromY, int32_t p_iToX, int32_t p_iToY)
    {
        Feed({{kiInMove, p_iFromX, p_iFromY, 400},
              {kiInLDown, p_iFromX, p_iFromY},
              {kiInMove, p_iToX, p_iToY},
              {kiInLUp, p_iToX, p_iToY}});
    }
    // Takes the window off the fixture's list when a test deletes it itself. Call it before
    // Delete, since it reads the handle from the window, and only for a window on the list, since
    // erase must not be given end().
    void Forget(const CWindow* p_pkWindow)
    {
        m_aiControls.erase(std::find(m_aiControls.begin(), m_aiControls.end(), p_pkWindow->GetHandle()));
    }
};

}  // namespace

TEST_F(FrameWindow, StyleAndAttributes)
{
    CFrameWindow xNew;
    EXPECT_EQ(xNew.GetStyle(), 31);
    EXPECT_EQ(FwPt(xNew.GetSize()), FwPt(YPnt(200, 200)));
    EXPECT_TRUE(xNew.IsFrameWindow());
    EXPECT_EQ(xNew.GetClassDescription(), YStr("CFrame"));
    YStr sValue;
    ASSERT_TRUE(xNew.GetAttrib("style", sValue));
    // The combined name "default" is written first, followed by the single flags it contains.
    EXPECT_EQ(sValue, YStr("default|caption|resize|closebutton|minbutton|maxbutton"));

    struct SCase
    {
        const char* m_pkSet;
        int32_t m_iStyle;
        const char* m_pkReads;
    };
    // The default style is 31, so adding fixedpos, 32, gives 63, and caption with border gives 1 +
    // 64 = 65. Reading back uses an order of its own: border comes before caption, whatever was
    // set. Unknown words and empty parts are skipped, and "resize " with its trailing blank does
    // not match, which leaves just 1 in the third case.
    const SCase axCases[] = {
        {"caption|border", 65, "|border|caption"},
        {"default|fixedpos", 63, "default|caption|resize|closebutton|minbutton|maxbutton|fixedpos"},
        {"caption|nonsense||resize ", 1, "|caption"},
        {"", 0, ""},
    };
    // The same window goes through all the cases, so these also show that a new value replaces the
    // old style. After 63 the third case reads 1.
    for (const SCase& krCase : axCases) {
        EXPECT_TRUE(xNew.SetAttrib("style", krCase.m_pkSet));
        EXPECT_EQ(xNew.GetStyle(), krCase.m_iStyle) << krCase.m_pkSet;
        EXPECT_TRUE(xNew.GetAttrib("style", sValue));
        EXPECT_EQ(sValue, YStr(krCase.m_pkReads)) << krCase.m_pkSet;
    }
    EXPECT_FALSE(xNew.GetSizable()) << "the last style has no WS_Resize";

    // Both maximum-height keys.
    EXPECT_TRUE(xNew.SetAttrib("height_max", "400"));
    // Each spelling is written once and read back through the other one, which shows that both
    // reach the same value.
    EXPECT_TRUE(xNew.GetAttrib("heght_max", sValue));
    EXPECT_EQ(sValue, YStr("400"));
    EXPECT_TRUE(xNew.SetAttrib("heght_max", "300"));
    EXPECT_TRUE(xNew.GetAttrib("height_max", sValue));
    EXPECT_EQ(sValue, YStr("300"));
    EXPECT_TRUE(xNew.SetAttrib("caption", "Hello"));
    EXPECT_EQ(xNew.GetCaption(), YStr("Hello"));
    EXPECT_TRUE(xNew.SetAttrib("def_cancel_close", "1")) << "accepted, changes nothing";
}

TEST_F(FrameWindow, CaptionLayoutAndLimits)
{
    CFrameWindow* pxWindow = MakeWindow();
    const int32_t* pkMetrics = Metrics();
    const int32_t iW = pkMetrics[VM_CaptionButtonWidth];
    const int32_t iH = pkMetrics[VM_CaptionButtonHeight];
    const int32_t iCaption = pkMetrics[VM_CaptionHeight];
    // The default skin's window frames are 2 wide on every side.
    const YRct xFrame = pxWindow->GetFrameSize();
    // The order is left, top, right, bottom. The caption's height is added to the top alone.
    EXPECT_EQ(xFrame, YRct(2, 2 + iCaption, 2, 2));
    // The close button ends at the inside of the right frame and is centred in the caption's
    // height, moved down by the 2 of the top frame. With a button of 16 x 14 and a caption of 20
    // it would span x 182 to 198 and y 5 to 19.
    const YRct xClose(200 - iW - 2, (iCaption - iH) / 2 + 2, 200 - 2, (iCaption - iH) / 2 + 2 + iH);
    EXPECT_EQ(pxWindow->GetCaptionButtonRect(CFrameWindow::CB_Close), xClose);
    // The other buttons follow to the left, with a gap of 2 between neighbours.
    EXPECT_EQ(pxWindow->GetCaptionButtonRect(CFrameWindow::CB_Maximize).left, xClose.left - iW - 2);
    EXPECT_EQ(pxWindow->GetCaptionButtonRect(CFrameWindow::CB_Minimize).left, xClose.left - 2 * (iW + 2));
    // The smallest height is the caption plus the frames above and below it, so a minimized window
    // still shows its whole caption.
    EXPECT_EQ(FwPt(pxWindow->GetMinSize()), FwPt(YPnt(150, iCaption + 4)));
    EXPECT_EQ(FwPt(pxWindow->GetMaxSize()), FwPt(YPnt(kiScreenWidth, kiScreenHeight)));

    pxWindow->SetStyle(CFrameWindow::WS_Border);
    EXPECT_EQ(pxWindow->GetFrameSize(), YRct(2, 2, 2, 2)) << "no caption area";
}

TEST_F(FrameWindow, CaptionButtonsMaximizeMinimizeRestoreAndClose)
{
    CFrameWindow* pxWindow = MakeWindow();
    ClickButton(pxWindow, CFrameWindow::CB_Maximize);
    EXPECT_EQ(FwPt(pxWindow->GetPos()), FwPt(YPnt(0, 0)));
    EXPECT_EQ(FwPt(pxWindow->GetSize()), FwPt(YPnt(kiScreenWidth, kiScreenHeight)));
    // The press and release must leave no mouse capture behind, or later input would still go to
    // this window.
    EXPECT_EQ(Mgr().NumCaptureEntries(), 0);
    ClickButton(pxWindow, CFrameWindow::CB_Maximize);
    EXPECT_EQ(FwPt(pxWindow->GetPos()), FwPt(YPnt(20, 20))) << "the second click restores";
    EXPECT_EQ(FwPt(pxWindow->GetSize()), FwPt(YPnt(200, 150)));

    // Minimizing keeps the top left corner and shrinks the window to its minimum size. A second
    // click brings the old size back.
    ClickButton(pxWindow, CFrameWindow::CB_Minimize);
    EXPECT_EQ(FwPt(pxWindow->GetSize()), FwPt(pxWindow->GetMinSize()));
    EXPECT_EQ(FwPt(pxWindow->GetPos()), FwPt(YPnt(20, 20)));
    ClickButton(pxWindow, CFrameWindow::CB_Minimize);
    EXPECT_EQ(FwPt(pxWindow->GetSize()), FwPt(YPnt(200, 150)));

    // Pressed, then released off the button: nothing happens.
    const YRct xMax = pxWindow->GetCaptionButtonRect(CFrameWindow::CB_Maximize);
    // The press lands 2 pixels inside the maximize button, where 20 is the window's own position.
    // The release at (100, 100) is off the button.
    Drag(20 + xMax.left + 2, 20 + xMax.top + 2, 100, 100);
    EXPECT_EQ(FwPt(pxWindow->GetSize()), FwPt(YPnt(200, 150)));

    // The handle is kept because the pointer must not be used once the window is destroyed.
    // Looking the handle up then gives null.
    const CWindowHandle iWindow = pxWindow->GetHandle();
    ClickButton(pxWindow, CFrameWindow::CB_Close);
    Mgr().Tick();
    EXPECT_EQ(Mgr().GetWindow(iWindow), nullptr) << "the native OnClose destroys the window";
}

TEST_F(FrameWindow, MovingByTheCaptionAndFixedPosition)
{
    CFrameWindow* pxWindow = MakeWindow();
    // The pointer travels 30 right and 20 down, and so does the window, from (20, 20) to (50, 40).
    Drag(60, 25, 90, 45);
    EXPECT_EQ(FwPt(pxWindow->GetPos()), FwPt(YPnt(50, 40)));
    // The window does not go as far as it can towards the pointer; it stays where it was.
    Drag(60 + 30, 45, 400, 45);
    EXPECT_EQ(FwPt(pxWindow->GetPos()), FwPt(YPnt(50, 40))) << "a pointer outside the parent is ignored";

    pxWindow->SetStyle(CFrameWindow::WS_Default | CFrameWindow::WS_FixedPos);
    // Below the top edge's grip, in the caption bar.
    Drag(90, 55, 120, 75);
    EXPECT_EQ(FwPt(pxWindow->GetPos()), FwPt(YPnt(50, 40))) << "no moving";
    ClickButton(pxWindow, CFrameWindow::CB_Maximize);
    EXPECT_EQ(FwPt(pxWindow->GetSize()), FwPt(YPnt(200, 150))) << "no caption buttons";
    // The window now spans x 50 to 250. The press at 248 takes the right edge 2 pixels inside, and
    // the pointer ends at 278, so the width becomes 278 - 50 = 228. The distance to the edge at
    // the press is not kept, or it would be 230.
    Drag(50 + 198, 40 + 100, 50 + 228, 40 + 100);
    EXPECT_EQ(pxWindow->GetWidth(), 228) << "the edges still size: the right edge goes to the pointer";
}

TEST_F(FrameWindow, ReturnAndEscapeClickTheDefaultButtons)
{
    CFrameWindow* pxWindow = MakeWindow();
    Mgr().AddTopLevelWindow(pxWindow->GetHandle());
    auto* pxOk = new CCountingOkButton();
    auto* pxCancel = new CCountingOkButton();
    pxWindow->AddChild(pxOk);
    pxWindow->AddChild(pxCancel);
    pxOk->SetToDefaultButtonOk();
    pxCancel->SetToDefaultButtonCancel();
    // The OK button is brought to the top for the keyboard input. ESC must still click the other
    // button, so the key decides and not the focus.
    Mgr().BringWindowToTop(pxOk->GetHandle(), true);
    // 13 and 27 are the virtual key codes of RETURN and ESC.
    Feed({{kiInKeyDown, 0, 0, 0, 13}});
    EXPECT_EQ(pxOk->m_iClicks, 1);
    Feed({{kiInKeyDown, 0, 0, 0, 27}});
    EXPECT_EQ(pxCancel->m_iClicks, 1);
    EXPECT_EQ(pxOk->m_iClicks, 1);
}

TEST_F(FrameWindow, SettingsAreLoadedHeldAndSaved)
{
    CFrameWindow* pxWindow = MakeWindow();
    pxWindow->SetUniqueSettingName("NoSuchDialog");
    EXPECT_EQ(FwPt(pxWindow->GetPos()), FwPt(YPnt(20, 20))) << "a missing node changes nothing";
    EXPECT_EQ(FwPt(pxWindow->GetSize()), FwPt(YPnt(200, 150)));
    EXPECT_EQ(Mgr().GetWindowSettings("NoSuchDialog", false), nullptr) << "and makes none";

    struct SCase
    {
        const char* m_pkX;
        const char* m_pkY;
        const char* m_pkWidth;
        const char* m_pkHeight;
        YPnt m_xPos;
        YPnt m_xSize;
    };
    // The second case holds numbers too large for 32 bits. They must end at a limit and not wrap
    // round: the position at 32767 and -32767, the width at 320 and the height at 21.
    const SCase axCases[] = {
        {"30", "40", "180", "120", {30, 40}, {180, 120}},
        {"99999999999", "-99999999999", "99999999999", "-99999999999", {32767, -32767}, {320, 21}},
    };
    // The node is filled first, because setting the name is what loads it. The second round sets
    // the same name again and expects the new numbers, so loading must not depend on the name
    // having changed.
    for (const SCase& krCase : axCases) {
        CPropDB::CNode* pxNode = Mgr().GetWindowSettings("Dlg", true);
        pxNode->SetValueS("pos_x", krCase.m_pkX);
        pxNode->SetValueS("pos_y", krCase.m_pkY);
        pxNode->SetValueS("width", krCase.m_pkWidth);
        pxNode->SetValueS("height", krCase.m_pkHeight);
        pxWindow->SetUniqueSettingName("Dlg");
        EXPECT_EQ(FwPt(pxWindow->GetPos()), FwPt(krCase.m_xPos)) << krCase.m_pkX;
        EXPECT_EQ(FwPt(pxWindow->GetSize()), FwPt(krCase.m_xSize)) << krCase.m_pkWidth;
    }

    pxWindow->SetPos(11, 12);
    pxWindow->SetSize(170, 130);
    // The list must lose the window before Delete, which ends it and writes its position and size
    // to the node.
    Forget(pxWindow);
    pxWindow->Delete();
    const CPropDB::CNode* pkNode = Mgr().GetWindowSettings("Dlg", false);
    ASSERT_NE(pkNode, nullptr);
    // The values start at 0, which none of the expected numbers is, so a key that was not read
    // cannot pass for a saved one.
    int32_t aiValues[4] = {};
    const char* const apkKeys[4] = {"pos_x", "pos_y", "width", "height"};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(pkNode->GetValue(apkKeys[i], aiValues[i]));
    }
    EXPECT_EQ(aiValues[0], 11);
    EXPECT_EQ(aiValues[1], 12);
    EXPECT_EQ(aiValues[2], 170);
    EXPECT_EQ(aiValues[3], 130);
}

TEST_F(FrameWindow, TheCaptionBarShowsWhetherTheWindowIsActive)
{
    CFrameWindow* pxWindow = MakeWindow();
    const CVisualization* pkSkin = CVisualizationMgr::Get().GetVisualization(&m_xDevice, CFourCC("PRAC"));
    // The first column of the bar, at a row where the dither adds nothing.
    const auto fnBar = [&] {
        Redraw();
        // The window stands at 20 and its frame is 2 wide, so this is the first pixel inside the
        // frame.
        return Pixel(20 + 2, 20 + 2);
    };
    // Drops alpha and the lower four bits of each channel, so a small dither difference does not
    // count. 0x83 and 0x87 both become 0x80.
    const auto fnHigh = [](const YColor& p_krColor) { return p_krColor.GetARGB() & 0x00F0F0F0u; };
    Mgr().BringWindowToTop(pxWindow->GetHandle(), true);
    Mgr().Tick();
    ASSERT_TRUE(pxWindow->GetActive());
    const YColor xActive = fnBar();
    // Bringing the parent to the top takes the active state away from the frame window.
    Mgr().BringWindowToTop(m_pxParent->GetHandle(), true);
    Mgr().Tick();
    ASSERT_FALSE(pxWindow->GetActive());
    const YColor xInactive = fnBar();
    EXPECT_EQ(fnHigh(xActive), fnHigh(pkSkin->GetColor(COL_TitleBar)));
    EXPECT_EQ(fnHigh(xInactive), fnHigh(pkSkin->GetColor(COL_TitleBarInactive)));
    // The full values are compared here, since the masked checks would also pass if the skin had
    // the same colour for both states.
    EXPECT_NE(xActive.GetARGB(), xInactive.GetARGB());
}
