// The message box: buttons and results by style, translated captions,
// layout, the icon by style, the shared last result, the native callback,
// modality and the box's end after a click.
#include "ControlTestSupport.h"
#include "testing/tlTempDir.h"
#include "wefa/wefaLocalizer.h"
#include "wefa/wefaMessageBox.h"

using namespace Weve;
using namespace wefatest;

namespace {

using MB = CMessageBox;

// Boxes are opened through the window manager and answered with fed mouse input. Open builds a
// box, notes its handle and ticks the manager, after which the tests read geometry, captions and
// icon. ClickButton turns a button's position into input, and the answer is then read from the
// static GetLastResult. Because that result and the localizer are shared beyond one box, the order
// of opening, clicking and tearing down matters. A pointer to a box is good only until a click
// answers it, so later checks go through the handle.
class MessageBox : public CControlTest
{
protected:
    void TearDown() override
    {
        // The localizer is static, so a language chosen by one test is shut down here, before the
        // base fixture goes, and cannot translate the captions another test expects.
        CLocalizer::ShutStatic();
        CControlTest::TearDown();
    }
    CMessageBox* Open(const char* p_pkText, int32_t p_iStyle)
    {
        auto* pxBox = new CMessageBox(YStr("Caption"), YStr(p_pkText), p_iStyle);
        // The handle is stored, not the pointer, because a click ends the box while a handle can
        // still be looked up and simply gives null.
        m_aiControls.push_back(pxBox->GetHandle());
        Mgr().Tick();
        return pxBox;
    }
    void ClickButton(const CMessageBox* p_pkBox, int32_t p_iButton)
    {
        const YRct xRect = p_pkBox->GetButton(p_iButton)->GetAbsRect();
        // Aims at the middle in absolute coordinates. A button 80 by 25 with its corner at 100,200
        // is hit at 140,212, since the halves are rounded down.
        const int32_t iX = (xRect.left + xRect.right) / 2;
        const int32_t iY = (xRect.top + xRect.bottom) / 2;
        Feed({{kiInMove, iX, iY, 400}, {kiInLDown, iX, iY}, {kiInLUp, iX, iY}});
    }
    const CBitmap* Image(int32_t p_iImage)
    {
        // Hands out the visualization's own bitmap, so the tests can compare pointers: a box must
        // show this very object, not a picture that looks like it.
        return CVisualizationMgr::Get()
            .GetVisualization(&m_xDevice, CFourCC("PRAC"))
            ->GetMessageBoxImage(p_iImage)
            .Get();
    }
};

}  // namespace

TEST_F(MessageBox, ButtonsResultsAndIconsByStyle)
{
    struct SCase
    {
        const char* m_pkWhat;
        int32_t m_iStyle;
        std::vector<std::string> m_asCaptions;
        int32_t m_iClick;
        int32_t m_iResult;
        int32_t m_iImage;
    };
    // A style with no button set, or with two, falls back to a single OK button whose result is
    // SID_ERROR, not SID_OK. Without an icon flag the info image is used, and info also wins over
    // warning when both are given. In the three-button row Ignore comes last, so click index 2
    // yields SID_IGNORE although the style's name puts it second.
    const SCase axCases[] = {
        {"the two-argument style", MB::SMB_OK | MB::SMB_ICONINFO, {"OK"}, 0, MB::SID_OK, MBI_Info},
        {"an icon only", MB::SMB_ICONWARNING, {"OK"}, 0, MB::SID_ERROR, MBI_Warning},
        {"two button sets", MB::SMB_YESNO | MB::SMB_OKCANCEL, {"OK"}, 0, MB::SID_ERROR, MBI_Info},
        {"ok-cancel", MB::SMB_OKCANCEL | MB::SMB_ICONEXCLAMATION, {"OK", "Cancel"}, 1, MB::SID_CANCEL, MBI_Exclamation},
        {"yes-no", MB::SMB_YESNO | MB::SMB_ICONQUESTION, {"Yes", "No"}, 1, MB::SID_NO, MBI_Question},
        {"retry-cancel", MB::SMB_RETRYCANCEL, {"Retry", "Cancel"}, 0, MB::SID_RETRY, MBI_Info},
        {"retry-ignore-cancel, two icons",
         MB::SMB_RETRYIGNORECANCEL | MB::SMB_ICONINFO | MB::SMB_ICONWARNING,
         {"Retry", "Cancel", "Ignore"},
         2,
         MB::SID_IGNORE,
         MBI_Info},
    };
    for (const SCase& krCase : axCases) {
        SCOPED_TRACE(krCase.m_pkWhat);
        CMessageBox* pxBox = Open("Text", krCase.m_iStyle);
        std::vector<std::string> asCaptions;
        for (int32_t i = 0; i < pxBox->NumButtons(); ++i) {
            asCaptions.push_back(pxBox->GetButton(i)->GetCaption().c_str());
        }
        EXPECT_EQ(asCaptions, krCase.m_asCaptions);
        // Needed before the comparison below: if the image were missing, a box without an icon
        // would match it, null against null.
        ASSERT_NE(Image(krCase.m_iImage), nullptr);
        EXPECT_EQ(pxBox->GetIcon().Get(), Image(krCase.m_iImage));
        // Taken before the click, because pxBox must not be used once the box has been answered.
        const CWindowHandle iBox = pxBox->GetHandle();
        ClickButton(pxBox, krCase.m_iClick);
        EXPECT_EQ(CMessageBox::GetLastResult(), krCase.m_iResult);
        EXPECT_EQ(Mgr().GetWindow(iBox), nullptr) << "gone after the manager's tick";
        EXPECT_EQ(Mgr().GetModalWindow(), nullptr);
    }
}

TEST_F(MessageBox, TheTwoArgumentFormAndTheFrameStyle)
{
    CMessageBox* pxBox = CMessageBox::MsgBox("Note", "Saved");
    m_aiControls.push_back(pxBox->GetHandle());
    // The literal pins the numeric value, 256 + 2, so a renumbered style flag would fail here even
    // if the names still agreed with each other.
    EXPECT_EQ(pxBox->GetBoxStyle(), 258);
    EXPECT_EQ(pxBox->GetStyle(), CFrameWindow::WS_Caption | CFrameWindow::WS_Border);
    // The first argument is the caption, which the window keeps as its own text; the message
    // itself belongs to the text control.
    EXPECT_EQ(pxBox->GetText(), YStr("Note"));
    EXPECT_TRUE(pxBox->GetAlwaysOnTop());
    EXPECT_EQ(Mgr().GetModalWindow(), pxBox);
    EXPECT_TRUE(pxBox->GetIsTopLevelWindow());
    EXPECT_EQ(pxBox->GetClassDescription(), YStr("CMessageBox"));
}

TEST_F(MessageBox, CaptionsAreTranslated)
{
    tltest::CTempDir xDir("wefa_mb_");
    ASSERT_TRUE(xDir.Write("master.csv", "Wefa Localization Master File;a;b;c\nYes;Yes;3;x\nNo;No;2;x\n"));
    ASSERT_TRUE(xDir.Write("de.csv", "Wefa Localization File;de ASCII\nYes;Ja\nNo;Nein\n"));
    CLocalizer& rxLoc = CLocalizer::Get();
    // The master file goes in first, then the translation, then the language is chosen, and only
    // after that is the box opened. Each step is asserted, so a failed load is not mistaken for a
    // missing translation.
    ASSERT_TRUE(rxLoc.LoadMasterFile((xDir / "master.csv").string().c_str()));
    ASSERT_TRUE(rxLoc.LoadTranslationFile((xDir / "de.csv").string().c_str()));
    ASSERT_TRUE(rxLoc.SetLanguage("de"));
    CMessageBox* pxBox = Open("Sure?", MB::SMB_YESNO);
    EXPECT_EQ(pxBox->GetButton(0)->GetCaption(), YStr("Ja"));
    EXPECT_EQ(pxBox->GetButton(1)->GetCaption(), YStr("Nein"));
}

TEST_F(MessageBox, Layout)
{
    struct SCase
    {
        const char* m_pkText;
        int32_t m_iStyle;
        int32_t m_iInnerWidth;
        int32_t m_iFirstButtonX;
    };
    // The first button's x centres the whole row of 80-pixel buttons with gaps of 10. One button
    // in 250 starts at (250 - 80) / 2 = 85, three need 260 of 270 and start at 5, two need 170 of
    // 290 and start at 60.
    const SCase axCases[] = {
        {"Short", MB::SMB_OK, 250, 85},
        {"Short", MB::SMB_RETRYIGNORECANCEL, 270, 5},
        // 40 characters of 6 pixels: 50 + 240 wide.
        {"0123456789012345678901234567890123456789", MB::SMB_OKCANCEL, 290, 60},
    };
    for (const SCase& krCase : axCases) {
        SCOPED_TRACE(krCase.m_pkText);
        CMessageBox* pxBox = Open(krCase.m_pkText, krCase.m_iStyle);
        const YRct xFrame = pxBox->GetFrameSize();
        const CStaticCtrlEx* pkText = pxBox->GetTextCtrl();
        const int32_t iTextHeight = pkText->GetHeight();
        // The text area is never lower than 50, so a one-line box is as high as one whose text
        // just fills that area. The buttons start right at its lower edge.
        const int32_t iArea = std::max(iTextHeight, 50);
        // The frame rectangle holds border thicknesses, not positions, so left and right are both
        // subtracted to get the client width.
        EXPECT_EQ(pxBox->GetWidth() - xFrame.left - xFrame.right, krCase.m_iInnerWidth);
        // Below the area lie 35 pixels: the 25 of the button and 10 left under it.
        EXPECT_EQ(pxBox->GetHeight() - xFrame.top - xFrame.bottom, iArea + 35);
        EXPECT_EQ(pxBox->GetButton(0)->GetPos().x, krCase.m_iFirstButtonX);
        EXPECT_EQ(pxBox->GetButton(0)->GetPos().y, iArea);
        EXPECT_EQ(pxBox->GetButton(0)->GetWidth(), 80);
        EXPECT_EQ(pxBox->GetButton(0)->GetHeight(), 25);
        // The text is centred but kept out of the first 50 pixels. A text 240 wide in 290 would
        // start at 25, so 50 applies.
        EXPECT_EQ(pkText->GetPos().x, std::max((krCase.m_iInnerWidth - pkText->GetWidth()) / 2, 50));
        // The height is centred within 35, not within the area of at least 50, so a short text
        // sits above the area's middle.
        EXPECT_EQ(pkText->GetPos().y, (35 - iTextHeight) / 2);
        EXPECT_EQ(pxBox->GetPos().x, (kiScreenWidth - pxBox->GetWidth()) / 2) << "centred on the desktop";
        EXPECT_EQ(pxBox->GetPos().y, (kiScreenHeight - pxBox->GetHeight()) / 2);
    }
}

TEST_F(MessageBox, TheTextSitsInTheMiddleOfItsAreaOrAboveIt)
{
    // With the 10-pixel block font natively, three lines are 30 high and
    // sit at y 2; a text taller than 35 starts above the client area.
    const char* const apkTexts[] = {"one", "one\ntwo", "one\ntwo\nthree", "1\n2\n3\n4\n5"};
    for (const char* pkText : apkTexts) {
        CMessageBox* pxBox = Open(pkText, MB::SMB_OK);
        const CStaticCtrlEx* pkCtrl = pxBox->GetTextCtrl();
        // Integer division cuts towards zero: a height of 30 gives 5 / 2 = 2, and a height of 50
        // gives -15 / 2 = -7.
        EXPECT_EQ(pkCtrl->GetPos().y, (35 - pkCtrl->GetHeight()) / 2) << pkText;
        // The fixed position is checked only for a height of 30, so a font with other line heights
        // still passes through the general formula above.
        if (pkCtrl->GetHeight() == 30) {
            EXPECT_EQ(pkCtrl->GetPos().y, 2);
        }
    }
    // The last handle stored belongs to the five-line box. It is still open because nothing
    // clicked it, so its first child can be read through the manager.
    EXPECT_LT(Mgr().GetWindow(m_aiControls.back())->GetChildWindow(0)->GetPos().y, 0) << "five lines";
}

TEST_F(MessageBox, TheLastResultIsSharedAndTheNativeCallbackGetsItsData)
{
    // The result outlives the boxes, so an answer left over from an earlier test would show up
    // here.
    EXPECT_EQ(CMessageBox::GetLastResult(), MB::SID_ERROR) << "before any answer";
    int32_t iData = 7;
    std::vector<std::pair<void*, int32_t>> axCalls;
    // The extra first argument is an opaque pointer that the box hands back to the callback; the
    // test compares its address and never reads through it.
    auto* pxBox = new CMessageBox(&iData, YStr("Q"), YStr("Go?"), MB::SMB_YESNO);
    m_aiControls.push_back(pxBox->GetHandle());
    // Set before the click, as the answer triggers the call. The lambda holds axCalls by
    // reference, so the vector has to outlive the box.
    pxBox->SetNativeCallback([&axCalls](void* p_pxData, int32_t p_iResult) {
        axCalls.push_back({p_pxData, p_iResult});
    });
    Mgr().Tick();
    ClickButton(pxBox, 0);
    // Proves that one click makes exactly one call, and guards the indexing that follows.
    ASSERT_EQ(axCalls.size(), 1u);
    EXPECT_EQ(axCalls[0].first, &iData);
    EXPECT_EQ(axCalls[0].second, MB::SID_YES);

    CMessageBox* pxOther = Open("Still open", MB::SMB_OKCANCEL);
    EXPECT_EQ(CMessageBox::GetLastResult(), MB::SID_YES) << "kept until the next answer of any box";
    ClickButton(pxOther, 1);
    EXPECT_EQ(CMessageBox::GetLastResult(), MB::SID_CANCEL);
}

TEST_F(MessageBox, AClickOutsideReachesNobodyWhileItIsOpen)
{
    CMessageBox* pxBox = Open("Modal", MB::SMB_OK);
    // Drops what was logged while the box opened, so that only messages caused by the outside
    // click are counted.
    m_axLog.clear();
    Feed({{kiInMove, 5, 5, 400}, {kiInLDown, 5, 5}, {kiInLUp, 5, 5}});
    EXPECT_TRUE(Who("sMLDown").empty());
    EXPECT_TRUE(Who("sMLUp").empty());
    // The box is also not dismissed by the click: its handle still leads to the same window.
    EXPECT_EQ(Mgr().GetWindow(pxBox->GetHandle()), pxBox);
}
