// The edit control driven through the window manager as a host window
// would: typing and scrolling, Return, the file-name-safe mode, focus loss,
// mouse placement and selection, the caret blink, the control keys, the
// clipboard commands, and painting on the bitmap device.
#include "ControlTestSupport.h"
#include "wefa/wefaEdit.h"
#include "wefa/wefaVisualization.h"

using namespace Weve;
using namespace wefatest;

namespace {

// The numbers are those of the Windows character message and virtual keys. The tests feed further
// keys as plain numbers: 35 is End, 36 Home, 37 Left, 8 Backspace and 46 Delete.
constexpr uint32_t kiEditInChar = 258;
constexpr uintptr_t kiEditVkReturn = 13;
constexpr uintptr_t kiEditVkInsert = 45;
constexpr uintptr_t kiEditVkUp = 38;
constexpr uintptr_t kiEditVkDown = 40;

// Input goes through the window manager, not straight to the edit, so focus, capture and the
// messages to the parent are tested along with it. The helpers below feed one gesture each; the
// parent's log and the painted pixels show the outcome.
class Edit : public CControlTest
{
protected:
    // An edit at (10, 10), a later one 80 pixels below, with the focus.
    CEdit* MakeEdit(bool p_bMultiLine, int32_t p_iWidth = 100, int32_t p_iHeight = 25)
    {
        // The count is taken before Add, so the first edit lands at y = 10 and the second at y =
        // 90.
        const int32_t iY = 10 + 80 * static_cast<int32_t>(m_aiControls.size());
        CEdit* pxEdit = Add<CEdit>(YPnt(10, iY), YStr(), p_bMultiLine);
        pxEdit->SetSize(p_iWidth, p_iHeight);
        Click(12, iY + 2);
        EXPECT_EQ(Mgr().GetFocusWindow(), pxEdit);
        // Clearing the log here drops what creation and the focus click caused. Events counted
        // later belong to the newest edit's part of the test.
        m_axLog.clear();
        return pxEdit;
    }
    // Only the move carries the waiting time; press and release follow it in the same batch at the
    // same place.
    void Click(int32_t p_iX, int32_t p_iY, uint64_t p_iAfterMs = 1000)
    {
        Feed({{kiInMove, p_iX, p_iY, p_iAfterMs}, {kiInLDown, p_iX, p_iY}, {kiInLUp, p_iX, p_iY}});
    }
    void Type(const char* p_pkText)
    {
        for (const char* p = p_pkText; *p != 0; ++p) {
            // One message goes out per byte. The cast keeps a byte above 127 from being
            // sign-extended into a huge value when it is widened.
            Feed({{kiEditInChar, 0, 0, 0, static_cast<uint8_t>(*p)}});
        }
    }
    // The modifiers are held by the platform, not by the message, and are reset so that later
    // input comes without them. No character message is sent, so Key('X') alone types nothing.
    void Key(uintptr_t p_iVirtualKey, uint8_t p_iMods = 0)
    {
        m_xPlatform.m_iModifiers = p_iMods;
        Feed({{kiInKeyDown, 0, 0, 0, p_iVirtualKey}, {kiInKeyUp, 0, 0, 0, p_iVirtualKey}});
        m_xPlatform.m_iModifiers = 0;
    }
    std::vector<std::string> EditEvents() const
    {
        std::vector<std::string> asEvents;
        for (const SReceived& krEntry : m_axLog) {
            // The log also holds entries of other windows; only the parent's count. rfind with
            // position 0 matches at the start alone, which makes it a prefix test.
            if (krEntry.m_sWindow == "parent" && krEntry.m_sId.rfind("sEdit", 0) == 0) {
                asEvents.push_back(krEntry.m_sId);
            }
        }
        return asEvents;
    }
    int32_t CountOf(const char* p_pkId) const
    {
        const std::vector<std::string> asEvents = EditEvents();
        return static_cast<int32_t>(std::count(asEvents.begin(), asEvents.end(), p_pkId));
    }
    // The bitmap device keeps four bits a channel.
    static bool SameShade(const YColor& p_krA, const YColor& p_krB)
    {
        // The mask drops the low four bits of each channel: 0x1F equals 0x10 here, but not 0x20.
        return (p_krA.GetARGB() & 0xF0F0F0F0u) == (p_krB.GetARGB() & 0xF0F0F0F0u);
    }
    CVisualization& Skin()
    {
        return *CVisualizationMgr::Get().GetVisualization(&m_xDevice, m_pxParent->GetVisualizationId());
    }
    // The caret's x inside a single-line edit as painting places it.
    int32_t CaretX(CEdit* p_pxEdit)
    {
        // GetScrollX is 0 or negative, so adding it moves the caret left: at cursor 10 with
        // 6-pixel characters and a scroll of -25 the caret is 35 pixels right of frame and margin.
        // The result is relative to the edit, so a test that reads pixels adds the edit's own x.
        return CBlockFontDevice::kiAdvance * p_pxEdit->GetCursorIndex() + p_pxEdit->GetFrameSize().left +
               p_pxEdit->GetScrollX() + CEdit::kiTextMargin;
    }
};

}  // namespace

TEST_F(Edit, TypingPastTheWidthScrollsInQuarterSteps)
{
    CEdit* pxEdit = MakeEdit(false);
    // Forty characters of 6 pixels make 240, well past the edit's width of 100, so several scroll
    // steps are needed.
    for (int32_t i = 0; i < 40; ++i) {
        Type("w");
        Redraw();
        const int32_t iX = CaretX(pxEdit);
        EXPECT_GE(iX, CEdit::kiTextMargin) << i;
        EXPECT_LT(iX, pxEdit->GetWidth() - CEdit::kiTextMargin) << i;
        // A quarter of the width is 25 pixels. The remainder is 0 for negative multiples too, such
        // as -50.
        EXPECT_EQ(pxEdit->GetScrollX() % (pxEdit->GetWidth() / 4), 0);
    }
    EXPECT_LT(pxEdit->GetScrollX(), 0);
    EXPECT_EQ(pxEdit->GetText().GetLength(), 40);
    // Home brings the text back into view.
    Key(36);
    Redraw();
    EXPECT_EQ(pxEdit->GetScrollX(), 0);
}

TEST_F(Edit, ReturnUpdatesASingleLineAndBreaksAMultiLine)
{
    CEdit* pxSingle = MakeEdit(false);
    Type("ab");
    Key(kiEditVkReturn);
    EXPECT_STREQ(pxSingle->GetText().c_str(), "ab");
    EXPECT_EQ(CountOf("sEditUpd"), 1);
    // Not consumed: the parent sees the key too.
    EXPECT_EQ(m_pxParent->m_aiControlKeys, std::vector<int32_t>{260});

    CEdit* pxMulti = MakeEdit(true, 100, 60);
    Type("ab");
    // Left moves the cursor from 2 to 1, so Return splits the text between "a" and "b".
    Key(37);
    Key(kiEditVkReturn);
    EXPECT_STREQ(pxMulti->GetText().c_str(), "a\nb");
    // Each line has its start, and the text length closes the list: lines at 0 and 2, end at 3.
    EXPECT_EQ(pxMulti->GetLineStarts(), (std::vector<int32_t>{0, 2, 3}));
    // The single-line edit's update is not counted here, because the second MakeEdit cleared the
    // log.
    EXPECT_EQ(CountOf("sEditUpd"), 0);
}

TEST_F(Edit, FileNameSafeDropsEveryChangeThatIsNoFileName)
{
    CEdit* pxEdit = MakeEdit(false);
    pxEdit->SetFileSysSafe(true);
    // Each character is judged by the text it would give: "a:" and "a\" are refused, the letters
    // pass.
    Type("a:\\b");
    EXPECT_STREQ(pxEdit->GetText().c_str(), "ab");
    // A paste is dropped whole rather than filtered, so neither x nor y arrives, although
    // PasteText still returns true.
    m_xPlatform.m_sClipboard = "x:y";
    EXPECT_TRUE(pxEdit->PasteText());
    pxEdit->InsertTextAtCursor("c\\d");
    EXPECT_STREQ(pxEdit->GetText().c_str(), "ab");
    m_xPlatform.m_sClipboard = "xy";
    pxEdit->PasteText();
    EXPECT_STREQ(pxEdit->GetText().c_str(), "abxy");
}

TEST_F(Edit, LosingTheFocusUpdatesOnlyAfterAChange)
{
    CEdit* pxEdit = MakeEdit(false);
    CRecWindow* pxOther = Add<CRecWindow>("other");
    pxOther->SetPos(200, 200);
    pxOther->SetSize(20, 20);
    // The edit gained the focus in MakeEdit and loses it here with nothing typed, so no update may
    // be sent.
    Click(205, 205);
    EXPECT_EQ(CountOf("sEditUpd"), 0);

    Click(12, 12);
    Type("x");
    Click(205, 205);
    // The click at (12, 12) gave the focus back; of the two losses only the one after typing sends
    // an update.
    EXPECT_EQ(CountOf("sEditUpd"), 1);
    EXPECT_EQ(CountOf("sEditChn"), 1);
    EXPECT_FALSE(pxEdit->GetModel().HasSelection());
}

TEST_F(Edit, MousePlacesSelectsAndDoubleClickTakesTheWord)
{
    CEdit* pxEdit = MakeEdit(false, 200);
    pxEdit->SetText("one two three");
    const int32_t iLeft = 10 + pxEdit->GetFrameSize().left + CEdit::kiTextMargin;
    // Characters are 6 wide: a press inside the fifth character's cell puts the cursor before it.
    Feed({{kiInMove, iLeft + 4 * 6 + 3, 15}, {kiInLDown, iLeft + 4 * 6 + 3, 15}});
    EXPECT_EQ(pxEdit->GetCursorIndex(), 4) << iLeft;
    // Dragging to pixel 42, the left edge of cell 7, selects 4 up to 7. The release must also give
    // up the mouse capture.
    Feed({{kiInMove, iLeft + 7 * 6, 15}, {kiInLUp, iLeft + 7 * 6, 15}});
    EXPECT_EQ(pxEdit->GetModel().GetSelStart(), 4);
    EXPECT_EQ(pxEdit->GetModel().GetSelLength(), 3);
    EXPECT_EQ(Mgr().GetCaptureWindow(), nullptr);
    // Beyond the text: the end.
    Click(205, 15);
    EXPECT_EQ(pxEdit->GetCursorIndex(), 13);

    pxEdit->SetCursorIndex(5);
    // The pixel lies in the cell of character 5, the "w", and the whole word "two" from 4 to 7 is
    // taken.
    Feed({{kiInLDbl, iLeft + 5 * 6 + 1, 15}});
    EXPECT_EQ(pxEdit->GetModel().GetSelStart(), 4);
    EXPECT_EQ(pxEdit->GetModel().GetSelLength(), 3);
}

TEST_F(Edit, TheCaretBlinksEveryHalfSecond)
{
    CEdit* pxEdit = MakeEdit(false);
    const YColor xLine = Skin().GetColor(COL_Line);
    // The edit stands at x = 10 and the cursor at 0; the probed pixel is at half height, where the
    // caret line must pass.
    const int32_t iX = 10 + CaretX(pxEdit);
    const int32_t iY = 10 + 25 / 2;
    Redraw();
    EXPECT_TRUE(SameShade(Pixel(iX, iY), xLine));
    Advance(500);
    Redraw();
    EXPECT_FALSE(pxEdit->IsCaretShown());
    EXPECT_FALSE(SameShade(Pixel(iX, iY), xLine));
    Advance(500);
    Redraw();
    EXPECT_TRUE(SameShade(Pixel(iX, iY), xLine));
    // A key restarts the blink: shown for another full period.
    Advance(400);
    Type("a");
    // This is 800 ms after the caret came back, past the half second at which it would have gone,
    // but only 400 ms after the key.
    Advance(400);
    EXPECT_TRUE(pxEdit->IsCaretShown());
}

TEST_F(Edit, ControlKeys)
{
    CEdit* pxMulti = MakeEdit(true, 100, 60);
    // The lines start at 0, 4 and 10 and the text ends at 12, so cursor 6 is column 2 of "defgh".
    pxMulti->SetText("abc\ndefgh\nij");
    pxMulti->SetCursorIndex(6);
    Key(kiEditVkUp);
    EXPECT_EQ(pxMulti->GetCursorIndex(), 2);
    Key(kiEditVkDown);
    EXPECT_EQ(pxMulti->GetCursorIndex(), 6);
    Key(kiEditVkDown);
    EXPECT_EQ(pxMulti->GetCursorIndex(), 12);  // the shorter last line's end
    pxMulti->SetCursorIndex(4);
    Key(kiEditVkUp);
    EXPECT_EQ(pxMulti->GetCursorIndex(), 0);  // from a line start to the start above
    Key(kiEditVkUp);
    EXPECT_EQ(pxMulti->GetCursorIndex(), 0);
    Key(35);  // END: before the line feed
    EXPECT_EQ(pxMulti->GetCursorIndex(), 3);
    Key(35, kiKeyModControl);
    EXPECT_EQ(pxMulti->GetCursorIndex(), 12);
    Key(36, kiKeyModShift);
    // Shift+Home selects from the end at 12 back to the start of the last line at 10.
    EXPECT_EQ(pxMulti->GetModel().GetSelStart(), 10);
    EXPECT_EQ(pxMulti->GetModel().GetSelLength(), 2);

    CEdit* pxSingle = MakeEdit(false);
    pxSingle->SetText("abc");
    pxSingle->SetCursorIndex(1);
    // MakeEdit clears only m_axLog, so keys the parent recorded earlier have to be removed by
    // hand.
    m_pxParent->m_aiControlKeys.clear();
    Key(kiEditVkUp);
    // A single line has nowhere to go up to, so the key passes on to the parent.
    EXPECT_EQ(m_pxParent->m_aiControlKeys, std::vector<int32_t>{273});
    // The Insert key toggles the mode: X replaces "b" and moves the cursor to 2, then, after the
    // second toggle, Y is put in front of "c".
    Key(kiEditVkInsert);
    Type("X");
    EXPECT_STREQ(pxSingle->GetText().c_str(), "aXc");
    Key(kiEditVkInsert);
    Type("Y");
    EXPECT_STREQ(pxSingle->GetText().c_str(), "aXYc");
    Key(8);
    // Backspace has removed the Y before the cursor; Delete now removes the "c" behind it.
    Key(46);
    EXPECT_STREQ(pxSingle->GetText().c_str(), "aX");
    // Control characters are not text.
    Type("\x01\x1b\t");
    EXPECT_STREQ(pxSingle->GetText().c_str(), "aX");
}

TEST_F(Edit, ClipboardCommandsAndReadOnly)
{
    CEdit* pxEdit = MakeEdit(false);
    pxEdit->SetText("hello");
    pxEdit->SetSelection(1, 3);
    pxEdit->SetReadOnly(true);
    Key('X', kiKeyModControl);
    EXPECT_STREQ(pxEdit->GetText().c_str(), "hello");
    // A refused cut must not copy either: the clipboard stays empty until the copy command, which
    // read-only allows.
    EXPECT_STREQ(m_xPlatform.m_sClipboard.c_str(), "");
    Key('C', kiKeyModControl);
    EXPECT_STREQ(m_xPlatform.m_sClipboard.c_str(), "ell");
    Type("z");
    Key(8);
    EXPECT_STREQ(pxEdit->GetText().c_str(), "hello");

    pxEdit->SetReadOnly(false);
    pxEdit->SetSelection(1, 3);
    Key('X', kiKeyModControl);
    EXPECT_STREQ(pxEdit->GetText().c_str(), "ho");
    Key('V', kiKeyModControl);
    EXPECT_STREQ(pxEdit->GetText().c_str(), "hello");
    // The three pasted characters go in at 1, where the cut left the cursor, so it ends at 4.
    EXPECT_EQ(pxEdit->GetCursorIndex(), 4);
}

TEST_F(Edit, HostileInputStaysBounded)
{
    CEdit* pxEdit = MakeEdit(false);
    m_xPlatform.m_sClipboard = YStr(std::string(1 << 20, 'p').c_str());
    pxEdit->PasteText();
    // The clipboard offers 1048576 characters; the paste takes as many as the limit allows.
    EXPECT_EQ(pxEdit->GetText().GetLength(), CEdit::kiDefaultLimit);
    Redraw();
    pxEdit->SetSelection(-5, INT32_MAX);
    // A negative start empties the selection instead of being moved up to 0.
    EXPECT_FALSE(pxEdit->GetModel().HasSelection());
    pxEdit->SetTextLimit(-3);
    EXPECT_EQ(pxEdit->GetTextLimit(), 0);
    EXPECT_STREQ(pxEdit->GetText().c_str(), "");
    Redraw();
}

TEST_F(Edit, CommandsAndAttributes)
{
    CEdit* pxEdit = MakeEdit(false);
    EXPECT_FALSE(pxEdit->SetCmd("", static_cast<FCommandHandler>(nullptr)));
    EXPECT_TRUE(m_xLog.Has("CEdit::SetCmd: empty command cannot have a function."));
    EXPECT_TRUE(pxEdit->InvokeCmd("ChangeWordWrap", nullptr));
    EXPECT_FALSE(pxEdit->GetWordWrap());

    // clang-format off
    const struct { const char* m_pkKey; const char* m_pkSet; const char* m_pkGet; } axCases[] = {
        {"text", "abc", "abc"}, {"readonly", "7", "1"}, {"multiline", "1", "1"},
        {"hidenonprintables", "0", "0"}, {"textlimit", "2", "2"}, {"multiline", "0", "0"},
    };
    // clang-format on
    for (const auto& krCase : axCases) {
        EXPECT_TRUE(pxEdit->SetAttrib(krCase.m_pkKey, krCase.m_pkSet));
        YStr sValue;
        EXPECT_TRUE(pxEdit->GetAttrib(krCase.m_pkKey, sValue));
        EXPECT_STREQ(sValue.c_str(), krCase.m_pkGet) << krCase.m_pkKey;
    }
    EXPECT_STREQ(pxEdit->GetText().c_str(), "ab");
    EXPECT_TRUE(pxEdit->SetAttrib("filesyssafe", "1"));
    EXPECT_TRUE(pxEdit->GetFileSysSafe());
    EXPECT_STREQ(pxEdit->GetClassDescription().c_str(), "CEdit Content = ab");
}

TEST_F(Edit, PaintsTheSelectionAndTheDisabledLook)
{
    CEdit* pxEdit = MakeEdit(false, 120);
    pxEdit->SetText("abcdefgh");
    // Start 2 and length 3 cover cells 2 to 4, so cell 3 lies inside the selection and cells 0 and
    // 6 outside.
    pxEdit->SetSelection(2, 3);
    Redraw();
    const int32_t iLeft = 10 + pxEdit->GetFrameSize().left + CEdit::kiTextMargin;
    const int32_t iInner = 25 - pxEdit->GetFrameSize().top - pxEdit->GetFrameSize().bottom;
    // The 10-pixel text line is centred in the height inside the frame, with its baseline 8 below
    // its top. With frame sides of 2, for example, the inner height is 21 and the baseline 10 + 2
    // + 5 + 8 = 25.
    const int32_t iBaseline = 10 + pxEdit->GetFrameSize().top + (iInner - 10) / 2 + 8;
    // Columns 0 and 5 of each 6-pixel cell are blank: the background shows.
    const auto fnBlank = [&](int32_t p_iCell) { return Pixel(iLeft + p_iCell * 6 + 5, iBaseline - 1); };
    const auto fnGlyph = [&](int32_t p_iCell) { return Pixel(iLeft + p_iCell * 6 + 2, iBaseline - 1); };
    EXPECT_TRUE(SameShade(fnBlank(3), Skin().GetColor(COL_BackgroundSelection)));
    EXPECT_TRUE(SameShade(fnGlyph(3), Skin().GetColor(COL_TextSelected)));
    EXPECT_TRUE(SameShade(fnBlank(0), Skin().GetColor(COL_Window)));
    EXPECT_TRUE(SameShade(fnGlyph(6), Skin().GetColor(COL_Text)));

    pxEdit->SetDisabled(true);
    Redraw();
    // Cell 3 is still within the range selected above, yet the disabled look replaces both
    // selection colours.
    EXPECT_TRUE(SameShade(fnBlank(3), Skin().GetColor(COL_BackgroundDisabledEditable)));
    EXPECT_TRUE(SameShade(fnGlyph(3), Skin().GetColor(COL_TextDisabled)));
}
