// Cursors, input translation, hover and tooltips against recording windows,
// a recording cursor backend and the test clock.
#include "WindowTestSupport.h"
#include "testing/tlLogCapture.h"
#include "wefa/wefaBitmap.h"
#include "wefa/wefaBitmapDevice.h"
#include "wefa/wefaCursorMgr.h"

#include <map>

using namespace Weve;
using namespace wefatest;

namespace {

// Cursor handles: standard kinds 1000 + kind, files 2000 + n; "bad" files fail.
class CRecCursorBackend : public CCursorBackend
{
public:
    // The name is recorded before it is judged, so a test can see what reached the backend even
    // when loading fails. 0 stands for failure and uses up no number: the first good file gets
    // 2001.
    uintptr_t LoadFromFile(const YStr& p_krFile) override
    {
        m_asFiles.push_back(p_krFile.c_str());
        if (p_krFile.Find("bad") >= 0) {
            return 0;
        }
        return 2000 + (++m_iFiles);
    }
    // Kind 7 shares the handle of kind 1, so both give 1001.
    uintptr_t LoadStandard(int32_t p_iKind) override
    {
        return 1000 + static_cast<uintptr_t>(p_iKind == 7 ? 1 : p_iKind);
    }
    void Show(uintptr_t p_iCursor) override { m_aiShown.push_back(p_iCursor); }

    int32_t m_iFiles = 0;
    std::vector<uintptr_t> m_aiShown;
    std::vector<std::string> m_asFiles;
};

class Cursors : public ::testing::Test
{
protected:
    void SetUp() override { CCursorMgr::SetBackend(&m_xBackend); }
    // The manager's state is static while the backend is a member of the fixture, so the pointer
    // is taken back before the fixture goes away.
    void TearDown() override { CCursorMgr::SetBackend(nullptr); }
    CRecCursorBackend m_xBackend;
    tltest::CLogCapture m_xLog;
};

TEST_F(Cursors, StandardSlotAndFileCursors)
{
    CCursorMgr::SetCursor(7);
    EXPECT_EQ(m_xBackend.m_aiShown.back(), 1001u);  // the arrow
    CCursorMgr::SetCursor(1);
    ASSERT_TRUE(CCursorMgr::LoadSlotCursor(1, "one.cur"));
    EXPECT_EQ(m_xBackend.m_aiShown.back(), 2001u);  // current slot shown at once
    const size_t iShown = m_xBackend.m_aiShown.size();
    ASSERT_TRUE(CCursorMgr::LoadSlotCursor(2, "two.cur"));
    EXPECT_EQ(m_xBackend.m_aiShown.size(), iShown);  // another slot: nothing on screen
    // Slots run from 0 to 19. The number 20 is the first index that AddFileCursor hands out, so it
    // is no slot.
    EXPECT_FALSE(CCursorMgr::LoadSlotCursor(20, "x.cur"));
    EXPECT_FALSE(CCursorMgr::LoadSlotCursor(-1, "x.cur"));

    EXPECT_EQ(CCursorMgr::AddFileCursor("file.cur"), 20);
    CCursorMgr::SetCursor(20);
    CCursorMgr::SetCursor(20);
    EXPECT_EQ(m_xBackend.m_aiShown.size(), iShown + 1);  // the same cursor reaches Windows once
    // Only index 20 was added, so 21 is past the end. The call is logged and the current cursor
    // stays.
    CCursorMgr::SetCursor(21);
    EXPECT_TRUE(tltest::CLogCapture::Has("iIndex>=m_sahCursors.NumEntries() in SetCursor"));
    EXPECT_EQ(CCursorMgr::GetCurrentIndex(), 20);
    CCursorMgr::SetCursor(0);  // no standard cursor, empty slot
    CCursorMgr::SetCursor(-3);
    EXPECT_EQ(CCursorMgr::GetCurrentIndex(), 20);
}

TEST_F(Cursors, BadFilesLeaveSlotsAndResetBringsStandardBack)
{
    ASSERT_TRUE(CCursorMgr::LoadSlotCursor(3, "good.cur"));
    // A failed load leaves the slot's earlier cursor in place, which is why 2001 is still shown
    // below.
    EXPECT_FALSE(CCursorMgr::LoadSlotCursor(3, "bad.cur"));
    EXPECT_TRUE(tltest::CLogCapture::Has("Could not load cursor! bad.cur"));
    // 0 means failure and cannot be mistaken for a file cursor, as those begin at 20.
    EXPECT_EQ(CCursorMgr::AddFileCursor("bad.cur"), 0);
    CCursorMgr::SetCursor(3);
    EXPECT_EQ(CCursorMgr::GetCurrentCursor(), 2001u);
    EXPECT_TRUE(CCursorMgr::ResetSlot(3));
    EXPECT_EQ(CCursorMgr::GetCurrentCursor(), 1003u);
    EXPECT_FALSE(CCursorMgr::ResetSlot(20));
}

TEST_F(Cursors, FileNamesStayInsideTheCursorFolder)
{
    CCursorMgr::SetCursorFolder("Data/Cursors");
    // The folder is put in front and the backslash becomes a slash before the backend sees the
    // name.
    ASSERT_TRUE(CCursorMgr::LoadSlotCursor(4, "arrows\\big.cur"));
    // A step up that stays inside the folder is allowed and folded away: "sub/../hand.cur" becomes
    // "hand.cur".
    EXPECT_EQ(CCursorMgr::AddFileCursor("sub/../hand.cur"), 20);
    // These names climb out of the folder, are absolute, carry a drive, are empty, name a Windows
    // device or hold a wildcard. Both ways of loading must refuse them.
    const char* const apkHostile[] = {
        "../secret.cur", "arrows/../../secret.cur", "/etc/passwd", "C:\\x.cur", "", "con.cur", "a/b?.cur"};
    for (const char* pkName : apkHostile) {
        // The log is emptied for each name, so the message found below belongs to this name and
        // not to an earlier one.
        tltest::CLogCapture::Clear();
        EXPECT_FALSE(CCursorMgr::LoadSlotCursor(4, pkName)) << pkName;
        EXPECT_EQ(CCursorMgr::AddFileCursor(pkName), 0) << pkName;
        EXPECT_TRUE(tltest::CLogCapture::Has(std::string("Could not load cursor! ") + pkName)) << pkName;
    }
    CCursorMgr::SetCursorFolder("");
    // Just the two good names are in the list, so the refused ones were turned down before the
    // backend was asked.
    EXPECT_EQ(m_xBackend.m_asFiles, std::vector<std::string>({"Data/Cursors/arrows/big.cur", "Data/Cursors/hand.cur"}));
    CCursorMgr::SetCursor(4);
    EXPECT_EQ(CCursorMgr::GetCurrentCursor(), 2001u);  // the refused names left the slot
}

// A desktop of 200 x 200 on a bitmap device, with recording windows.
class Input : public CWindowTest
{
protected:
    // The device lies at (0, 0) with the desktop's window on it, so the positions in the messages
    // are also positions on the desktop.
    void SetUp() override
    {
        CWindowTest::SetUp();
        CCursorMgr::SetBackend(&m_xCursors);
        m_pxDesktop = MakeRec("desk");
        Mgr().AddDevice(&m_xDevice, 0, 0, 200, 200, m_pxDesktop);
    }
    // The device is removed while the desktop window still exists, and the cursor backend is taken
    // off last.
    void TearDown() override
    {
        Mgr().RemoveDevice(&m_xDevice);
        CWindowTest::TearDown();
        CCursorMgr::SetBackend(nullptr);
    }
    CRecWindow* Child(const char* p_pkName, int32_t p_iX, int32_t p_iY, int32_t p_iW, int32_t p_iH)
    {
        CRecWindow* pxWindow = MakeRec(p_pkName);
        // Handled here: nothing bubbles to the recording desktop.
        pxWindow->m_fnOnMessage = [](const CEvtPointer&, bool& po_rbResult) {
            po_rbResult = true;
            return true;
        };
        pxWindow->SetPos(p_iX, p_iY);
        pxWindow->SetSize(p_iW, p_iH);
        m_pxDesktop->AddChild(pxWindow);
        return pxWindow;
    }
    // Packs a position as Windows mouse messages carry it, y in the upper 16 bits and x in the
    // lower. (10, 20) becomes 0x0014000A. The mask keeps a negative x from spilling into y.
    static intptr_t Pos(int32_t p_iX, int32_t p_iY)
    {
        return static_cast<intptr_t>((static_cast<uint32_t>(p_iY) << 16) | (static_cast<uint32_t>(p_iX) & 0xFFFF));
    }
    void Msg(uint32_t p_iMsg, uintptr_t p_iW, intptr_t p_iL) { Mgr().HandleInput(0, p_iMsg, p_iW, p_iL, 0, 0); }
    // The message numbers are those of Windows: 512 is a move, 513 and 514 are the left button
    // going down and up, and 516 and 517 the right one.
    void Move(int32_t p_iX, int32_t p_iY) { Msg(512, 0, Pos(p_iX, p_iY)); }
    void Click(int32_t p_iX, int32_t p_iY)
    {
        Msg(513, 0, Pos(p_iX, p_iY));
        Msg(514, 0, Pos(p_iX, p_iY));
    }
    // Keeps the order of the log across all windows, so a test can compare sequences. Who received
    // an entry is left out.
    std::vector<std::string> Only(const std::vector<std::string>& p_krIds) const
    {
        std::vector<std::string> asOut;
        for (const SReceived& rxEntry : m_axLog) {
            for (const std::string& rsId : p_krIds) {
                if (rxEntry.m_sId == rsId) {
                    asOut.push_back(rxEntry.m_sId);
                }
            }
        }
        return asOut;
    }

    // The bitmap must stay above the device, which is built on it: members are initialised in the
    // order they are declared.
    CBitmap m_xBitmap{200, 200, true};
    CBitmapDevice m_xDevice{m_xBitmap};
    CRecCursorBackend m_xCursors;
    CRecWindow* m_pxDesktop = nullptr;
};

TEST_F(Input, DoubleClickTiming)
{
    Child("w", 10, 10, 100, 100);
    Move(50, 50);
    Click(50, 50);
    m_xPlatform.m_iNow += 250;
    Click(52, 53);  // word A is the click's own position
    m_xPlatform.m_iNow += 40;
    Click(50, 50);
    m_xPlatform.m_iNow += 100;
    Click(50, 50);
    m_xPlatform.m_iNow += 350;
    Click(50, 50);
    // Counted from the first click, the presses come at 0, 250, 290, 390 and 740 ms. The one at
    // 390 is single although it follows the last by 100, which fits a limit measured from the last
    // single press. The one at 740 is 350 after that press and is single too.
    EXPECT_EQ(Only({"sMLDown", "sMLDbl"}),
              (std::vector<std::string>{"sMLDown", "sMLDbl", "sMLDbl", "sMLDown", "sMLDown"}));
    int32_t iDblWord = 0;
    for (const SReceived& rxEntry : m_axLog) {
        if (rxEntry.m_sId == "sMLDbl") {
            iDblWord = rxEntry.m_iWordA;
            break;
        }
    }
    EXPECT_EQ(WefaPosX(iDblWord), 52);
    EXPECT_EQ(WefaPosY(iDblWord), 53);
}

TEST_F(Input, HostPointerIsReleasedWhenTheLastButtonGoesUp)
{
    // The left button goes down first and takes the host's pointer. The right one follows, and
    // then the left is let go.
    Msg(513, 0, Pos(10, 10));
    EXPECT_TRUE(m_xPlatform.m_bHostCaptured);
    Msg(516, 0, Pos(10, 10));
    Msg(514, 0, Pos(10, 10));
    EXPECT_TRUE(m_xPlatform.m_bHostCaptured);  // the right button is still down
    Msg(517, 0, Pos(10, 10));
    EXPECT_FALSE(m_xPlatform.m_bHostCaptured);
}

TEST_F(Input, DoubleClickDistanceUsesStoredPointer)
{
    Child("w", 0, 0, 200, 200);
    Move(50, 50);
    Click(50, 50);
    m_xPlatform.m_iNow += 100;
    // The click's own position is far, but no move was reported: still a double click.
    Click(150, 150);
    Move(60, 50);
    // Now 500 ms after the first click, the next one is single because of the time. The last click
    // comes soon enough, but the stored pointer has moved 5 pixels, which is too far.
    m_xPlatform.m_iNow += 400;
    Click(60, 50);
    m_xPlatform.m_iNow += 100;
    Move(65, 50);
    Click(65, 50);
    EXPECT_EQ(Only({"sMLDown", "sMLDbl"}), (std::vector<std::string>{"sMLDown", "sMLDbl", "sMLDown", "sMLDown"}));
}

TEST_F(Input, MovesAtTheStoredPositionSendNothing)
{
    Child("w", 0, 0, 200, 200);
    Move(30, 40);
    Move(30, 40);
    // This changes the stored position without a message, so the move to the same point that
    // follows has nothing to report.
    Mgr().SetMousePosNoMMove(70, 80);
    Move(70, 80);
    EXPECT_EQ(Only({"sMMove"}).size(), 1u);
}

TEST_F(Input, KeysAndCharacters)
{
    struct SCase
    {
        uint8_t m_iMods;
        uint32_t m_iMsg;
        uintptr_t m_iKey;
        std::vector<std::string> m_asIds;
        int32_t m_iFirstA;
    };
    // Keys with a code of their own send sCtrlKey before sKeyDown, and so does a letter with
    // Control or Alt, but not with Shift. The function and number pad keys listed lie 190 above
    // their virtual key: 112 becomes 302. A character passes with Control and Alt together, as
    // AltGr types it, but not with one of them alone.
    const SCase axCases[] = {
        {kiModControl, 256, 'A', {"sCtrlKey", "sKeyDown"}, 'A'},
        {kiModShift, 256, 'A', {"sKeyDown"}, 'A'},
        {kiModControl, 256, 17, {"sKeyDown"}, 17},
        {kiModAlt, 260, 'X', {"sCtrlKey", "sKeyDown"}, 'X'},
        {0, 256, 112, {"sCtrlKey", "sKeyDown"}, 302},          // VK_F1
        {0, 256, 96, {"sCtrlKey", "sKeyDown"}, 286},           // VK_NUMPAD0
        {0, 256, 108, {"sCtrlKey", "sKeyDown"}, 298},          // VK_SEPARATOR
        {kiModShift, 256, 13, {"sCtrlKey", "sKeyDown"}, 260},  // VK_RETURN
        {0, 256, 41, {"sKeyDown"}, 41},                        // no code
        {kiModControl | kiModAlt, 258, 0x40, {"sCharKey"}, 0x40},
        {kiModShift, 258, 'A', {"sCharKey"}, 'A'},
        {kiModAlt, 258, 'a', {}, 0},
        {kiModControl, 258, 1, {}, 0},
        {kiModControl, 257, 'A', {"sKeyUp"}, 'A'},
    };
    for (const SCase& rxCase : axCases) {
        m_axLog.clear();
        // The modifiers are read from the platform and are not part of the message.
        m_xPlatform.m_iModifiers = rxCase.m_iMods;
        Msg(rxCase.m_iMsg, rxCase.m_iKey, 0);
        EXPECT_EQ(Ids("desk"), rxCase.m_asIds) << rxCase.m_iKey;
        // Cases that expect no message leave the log empty, and front() must not be called then.
        if (!m_axLog.empty()) {
            EXPECT_EQ(m_axLog.front().m_iWordA, rxCase.m_iFirstA) << rxCase.m_iKey;
        }
    }
    // 123, F12, is the last function key with a code: 123 + 190 = 313. The next key gives 0.
    EXPECT_EQ(CWindowMgr::KeyCodeOf(123), 313);
    EXPECT_EQ(CWindowMgr::KeyCodeOf(124), 0);
}

TEST_F(Input, WheelGoesToTheFocusWindow)
{
    CRecWindow* pxFocus = Child("focus", 0, 0, 50, 50);
    Child("under", 100, 100, 50, 50);
    Mgr().BringWindowToTop(pxFocus->GetHandle(), true);
    Move(120, 120);
    m_axLog.clear();
    // The upper word holds the wheel's turn, here -120 as a signed 16-bit number. It arrives as
    // 0xFF88, without its sign extended.
    Msg(522, static_cast<uintptr_t>(0xFF880000u), Pos(120, 120));
    ASSERT_EQ(Who("sMWheel"), std::vector<std::string>{"focus"});
    EXPECT_EQ(m_axLog.back().m_iWordA, 0xFF88);
}

TEST_F(Input, ModalWindowRefusesOutsideClicks)
{
    Child("outside", 0, 0, 50, 50);
    CRecWindow* pxModal = Child("modal", 100, 100, 50, 50);
    Move(120, 120);
    Mgr().SetModal(pxModal);
    m_axLog.clear();
    Msg(513, 0, Pos(10, 10));
    Msg(514, 0, Pos(10, 10));
    EXPECT_TRUE(Who("sMLDown").empty());
    // The pointer is over "outside", yet the modal window makes the desktop count as hovered.
    EXPECT_EQ(Mgr().GetHoveredWindow(), m_pxDesktop);
    // The clock moves on so that the press inside the modal window cannot be taken for a double
    // click.
    m_xPlatform.m_iNow += 1000;
    Msg(513, 0, Pos(120, 120));
    EXPECT_EQ(Who("sMLDown"), std::vector<std::string>{"modal"});
    Mgr().ReleaseModal(pxModal);
}

TEST_F(Input, HoverShapeEnterLeaveAndCapture)
{
    CRecWindow* pxA = Child("a", 0, 0, 50, 50);
    CRecWindow* pxB = Child("b", 100, 0, 50, 50);
    pxA->SetCursor(9);
    Mgr().SetWindowFlags(pxA->GetHandle(), CWindowMgr::kiRecordEnterLeave, true);
    Mgr().SetWindowFlags(pxB->GetHandle(), CWindowMgr::kiRecordEnterLeave, true);
    Move(10, 10);
    EXPECT_EQ(CCursorMgr::GetCurrentIndex(), 9);
    Move(110, 10);
    // The window b was given no cursor, so index 1 comes back.
    EXPECT_EQ(CCursorMgr::GetCurrentIndex(), 1);
    // The window a is entered and left, and then b is entered; the leave comes before the new
    // enter.
    EXPECT_EQ(Only({"sMEnter", "sMLeave"}), (std::vector<std::string>{"sMEnter", "sMLeave", "sMEnter"}));
    EXPECT_EQ(Who("sMLeave"), std::vector<std::string>{"a"});
    // While b captures the mouse, moving over a changes neither shape nor enter/leave.
    Mgr().SetCapture(pxB);
    m_axLog.clear();
    Move(10, 10);
    EXPECT_EQ(CCursorMgr::GetCurrentIndex(), 1);
    EXPECT_TRUE(Only({"sMEnter", "sMLeave"}).empty());
    EXPECT_EQ(Who("sMMove"), std::vector<std::string>{"b"});
    Mgr().ReleaseCapture(pxB);
}

// There are no expectations here: the test passes if the calls return. They use extreme
// coordinates, unknown message numbers, offsets at both ends of the int range, and input without a
// device.
TEST_F(Input, HostileInputIsIgnored)
{
    Child("w", 0, 0, 200, 200);
    Msg(512, 0, Pos(-32768, 32767));
    Msg(513, 0, static_cast<intptr_t>(-1));
    Msg(514, 0, static_cast<intptr_t>(-1));
    Msg(0x7FFF, ~uintptr_t{0}, static_cast<intptr_t>(-1));
    Msg(0, 0, 0);
    Mgr().HandleInput(0, 512, 0, Pos(10, 10), INT32_MAX, INT32_MIN);
    Mgr().RemoveDevice(&m_xDevice);
    Move(5, 5);
    Msg(256, 'A', 0);
    Mgr().Tick();
    // The device is put back because TearDown removes it again.
    Mgr().AddDevice(&m_xDevice, 0, 0, 200, 200, m_pxDesktop);
}

// Tooltips: a source with a 100 ms delay on the default 1000.
class ToolTips : public Input
{
protected:
    void SetUp() override
    {
        Input::SetUp();
        Mgr().SetToolTipDelay(100);
        m_pxA = Child("a", 0, 0, 50, 50);
        m_pxB = Child("b", 100, 0, 50, 50);
        m_pxA->SetToolTipText("tip a");
        m_pxB->SetToolTipText("tip b");
    }
    // Takes the time since the start of the test, not a step. A Move between two calls therefore
    // happens at the time of the earlier one.
    void At(uint64_t p_iMs)
    {
        m_xPlatform.m_iNow = 1000 + p_iMs;
        Mgr().Tick();
    }
    CRecWindow* m_pxA = nullptr;
    CRecWindow* m_pxB = nullptr;
};

TEST_F(ToolTips, DelaySwitchHideAndDestroy)
{
    Move(10, 10);
    At(0);
    At(99);
    EXPECT_EQ(Mgr().GetToolTipWindow(), nullptr);
    Move(110, 10);  // a new source before the first delay ran out
    // The pointer reached b at 99 ms, yet its tip is up at 100. Changing the source does not start
    // the delay again.
    At(100);
    CWindow* pxTip = Mgr().GetToolTipWindow();
    ASSERT_NE(pxTip, nullptr);
    EXPECT_EQ(pxTip->GetText(), "tip b");
    EXPECT_EQ(pxTip->GetPos().x, 110);
    // The tip stands below the pointer by its own height.
    EXPECT_EQ(pxTip->GetPos().y, 10 + pxTip->GetHeight());
    Move(10, 10);
    // While a tip is showing, the next source's text appears at the next pass, without a new
    // delay.
    At(110);
    EXPECT_EQ(Mgr().GetToolTipWindow()->GetText(), "tip a");
    Move(80, 150);
    At(120);
    // Off both sources the tip is hidden at 120 but its window is kept. It is destroyed one delay
    // later, so it still exists at 219 and is gone at 220.
    ASSERT_NE(Mgr().GetToolTipWindow(), nullptr);
    EXPECT_FALSE(Mgr().GetToolTipWindow()->HasFlag(WF_Visible));
    At(219);
    EXPECT_NE(Mgr().GetToolTipWindow(), nullptr);
    At(220);
    EXPECT_EQ(Mgr().GetToolTipWindow(), nullptr);
}

TEST_F(ToolTips, CallbackAnsweringFalseChangesNothing)
{
    bool bAnswer = false;
    std::vector<std::string> asAsked;
    Mgr().SetToolTipCallback([&](const YStr&, const YStr& p_krText) {
        asAsked.push_back(p_krText.c_str());
        return bAnswer;
    });
    Move(10, 10);
    At(0);
    At(500);
    EXPECT_EQ(Mgr().GetToolTipWindow(), nullptr);
    EXPECT_FALSE(asAsked.empty());
    bAnswer = true;
    // The delay ran out long ago, so the tip comes up at the first pass on which the callback
    // agrees.
    At(501);
    ASSERT_NE(Mgr().GetToolTipWindow(), nullptr);
    bAnswer = false;
    Move(110, 10);
    At(600);
    // A refusal keeps the tip as it was, even though the pointer is now over b.
    EXPECT_EQ(Mgr().GetToolTipWindow()->GetText(), "tip a");
    Move(80, 150);
    At(700);
    // Hiding is refused in the same way, so the tip stays visible with the pointer off both
    // sources.
    EXPECT_TRUE(Mgr().GetToolTipWindow()->HasFlag(WF_Visible));
}

}  // namespace
