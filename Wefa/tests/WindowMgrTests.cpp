/*
 * Checks the window manager's bookkeeping: handles, timers, the message queue, modal windows,
 * mouse capture, focus, devices with their desktops, and the text dump. Tests change the window
 * tree or the platform's clock, let Tick do the delayed work, and compare the log and the
 * manager's getters. Posted messages, due timers, content updates and delayed deletions wait for
 * Tick, while SendMessage acts at once. The manager finds windows by handle, so one that is gone
 * is simply not found. A device on the stack has to be removed from the manager before its test
 * ends.
 */
#include "WindowTestSupport.h"

#include "testing/tlLogCapture.h"
#include "wefa/wefaBitmap.h"
#include "wefa/wefaBitmapDevice.h"
#include "wefa/wefaPane.h"

#include <memory>

using namespace Weve;
using namespace wefatest;

namespace {

class WindowMgr : public CWindowTest
{};

TEST_F(WindowMgr, HandlesCarryGenerations)
{
    CRecWindow* pxFirst = MakeRec("first");
    const CWindowHandle iFirst = pxFirst->GetHandle();
    // The low 16 bits are the slot and the high 16 the generation: slot 0, generation 1. When the
    // slot is used again the generation has moved on to 3, so the old handle cannot reach the new
    // window.
    EXPECT_EQ(iFirst, 0x00010000u);
    delete pxFirst;
    EXPECT_EQ(Mgr().GetWindow(iFirst), nullptr);
    CRecWindow* pxReuse = MakeRec("reuse");
    EXPECT_EQ(pxReuse->GetHandle(), 0x00030000u);
    EXPECT_EQ(Mgr().GetWindow(iFirst), nullptr);
    EXPECT_EQ(Mgr().GetWindow(pxReuse->GetHandle()), pxReuse);
    EXPECT_EQ(Mgr().GetWindow(0xFFFFFFFFu), nullptr);
    // Slot 0x50 (80) with the generation of a first use, but this test created no window there.
    EXPECT_EQ(Mgr().GetWindow(0x00010050u), nullptr);
}

TEST_F(WindowMgr, StaleHandlesAreIgnored)
{
    CRecWindow* pxGone = MakeRec("gone");
    const CWindowHandle iGone = pxGone->GetHandle();
    delete pxGone;
    Mgr().PostMessage(WefaMakeMessage(UIMsg::sBtnClik, 0, 0), iGone);
    Mgr().SendMessage(WefaMakeMessage(UIMsg::sBtnClik, 0, 0), iGone);
    Mgr().BringWindowToTop(iGone, true);
    // A timer for a dead window is refused with -1, and passing that -1 or an unknown number to
    // UnsetTimer does nothing.
    EXPECT_EQ(Mgr().SetTimer(iGone, 10, true), -1);
    Mgr().UnsetTimer(-1);
    Mgr().UnsetTimer(0x12345);
    Mgr().Tick();
    EXPECT_TRUE(m_axLog.empty());
}

// A window asked for a content update many times between two passes is
// laid out once (a list adding 100,000 rows asked 100,000 times).
TEST_F(WindowMgr, ContentUpdatesRunOncePerWindowAndPass)
{
    struct CCountUpdates : CWindow
    {
        void OnUpdateContent() override { ++m_iUpdates; }
        int32_t m_iUpdates = 0;
    };
    CCountUpdates xFirst;
    CCountUpdates xSecond;
    // The two windows take turns, so dropping a request that equals the one just before it would
    // not be enough.
    for (int32_t i = 0; i < 1000; ++i) {
        xFirst.InvalidateContent();
        xSecond.InvalidateContent();
    }
    Mgr().Tick();
    EXPECT_EQ(xFirst.m_iUpdates, 1);
    EXPECT_EQ(xSecond.m_iUpdates, 1);
    xFirst.InvalidateContent();
    Mgr().Tick();
    EXPECT_EQ(xFirst.m_iUpdates, 2);
    EXPECT_EQ(xSecond.m_iUpdates, 1);
}

TEST_F(WindowMgr, WindowsPastTheLimitGetNoHandle)
{
    tltest::CLogCapture xLog;
    std::vector<std::unique_ptr<CWindow>> axWindows;
    for (int32_t i = 0; i < 70000; ++i) {
        axWindows.push_back(std::make_unique<CWindow>());
    }
    EXPECT_EQ(Mgr().NumLiveWindows(), CWindowMgr::kiMaxWindows);
    CWindow* pxRefused = axWindows.back().get();
    // A window past the limit exists as an object but has handle 0, which finds nothing, and it
    // cannot be added as a child. Each such window logs one line on the window channel; the failed
    // AddChild adds none there.
    EXPECT_EQ(pxRefused->GetHandle(), 0u);
    EXPECT_EQ(Mgr().GetWindow(0), nullptr);
    EXPECT_FALSE(axWindows.front()->AddChild(pxRefused));
    EXPECT_EQ(xLog.Texts(CWindow::kpkLogChannel).size(), 70000u - CWindowMgr::kiMaxWindows);
    axWindows.clear();
    // Destroying refused windows must not lower the count, or it would end below zero. All slots
    // are free again, so the next window gets slot 0.
    EXPECT_EQ(Mgr().NumLiveWindows(), 0);
    EXPECT_EQ(MakeRec("again")->GetHandle() & 0xFFFFu, 0u);
}

TEST_F(WindowMgr, LateRepeatingTimerFiresOnceAndRestartsFromNow)
{
    CRecWindow* pxWindow = MakeRec("w");
    const int32_t iTimer = pxWindow->SetTimer(100, true);
    // Four periods have passed at 450, but the timer fires once and is due next at 550. Kept to
    // its old schedule it would be due at 500 and fire at 549, which the next check rules out.
    m_xPlatform.m_iNow += 450;
    Mgr().Tick();
    EXPECT_EQ(pxWindow->m_aiTimers, std::vector<int32_t>{iTimer});
    m_xPlatform.m_iNow += 99;
    Mgr().Tick();
    EXPECT_EQ(pxWindow->m_aiTimers.size(), 1u);
    m_xPlatform.m_iNow += 1;
    Mgr().Tick();
    EXPECT_EQ(pxWindow->m_aiTimers.size(), 2u);
}

TEST_F(WindowMgr, ZeroAndNegativeIntervalsFireOnce)
{
    CRecWindow* pxWindow = MakeRec("w");
    // Asking for a repeat has no effect without a positive interval; a timer that is due again
    // immediately would otherwise fire in every tick.
    pxWindow->SetTimer(0, true);
    pxWindow->SetTimer(-50, true);
    Mgr().Tick();
    Mgr().Tick();
    EXPECT_EQ(pxWindow->m_aiTimers.size(), 2u);
    EXPECT_EQ(Mgr().NumTimers(), 0);
    // A due time past the clock's end saturates instead of wrapping into the past.
    m_xPlatform.m_iNow = UINT64_MAX - 10;
    // Wrapped around, the sum would be 2147483636, far below the clock, and the timer would fire
    // at once.
    pxWindow->SetTimer(INT32_MAX, true);
    Mgr().Tick();
    EXPECT_EQ(pxWindow->m_aiTimers.size(), 2u);
}

TEST_F(WindowMgr, UnsetTimerInsideTheHandler)
{
    CRecWindow* pxWindow = MakeRec("w");
    const int32_t iFirst = pxWindow->SetTimer(10, true);
    const int32_t iSecond = pxWindow->SetTimer(10, true);
    // Both timers are due in this tick. Removing the second from within the first's handler does
    // not take back its call, but neither is started again, so the next 10 bring nothing.
    pxWindow->m_fnOnTimer = [&](int32_t p_iTimer) {
        if (p_iTimer == iFirst) {
            Mgr().UnsetTimer(iFirst);
            Mgr().UnsetTimer(iSecond);
        }
    };
    m_xPlatform.m_iNow += 10;
    Mgr().Tick();
    EXPECT_EQ(pxWindow->m_aiTimers, (std::vector<int32_t>{iFirst, iSecond}));
    m_xPlatform.m_iNow += 10;
    Mgr().Tick();
    EXPECT_EQ(pxWindow->m_aiTimers.size(), 2u);
    EXPECT_EQ(Mgr().NumTimers(), 0);
}

TEST_F(WindowMgr, PostWhileDrainingArrivesNextTick)
{
    CRecWindow* pxWindow = MakeRec("w");
    pxWindow->m_fnOnMessage = [&](const CEvtPointer& p_krMsg, bool& po_rbResult) {
        if (p_krMsg->HasTag(UIMsg::sBtnClik)) {
            // If Tick also drained messages posted during the drain, a handler that posts in
            // answer to each message would keep it from ever returning.
            Mgr().PostMessage(WefaMakeMessage(UIMsg::sBtnDown, 0, 0), pxWindow->GetHandle());
        }
        po_rbResult = true;
        return true;
    };
    Mgr().PostMessage(WefaMakeMessage(UIMsg::sBtnClik, 0, 0), pxWindow->GetHandle());
    Mgr().Tick();
    EXPECT_EQ(Ids(), std::vector<std::string>{"sBtnClik"});
    Mgr().Tick();
    EXPECT_EQ(Ids(), (std::vector<std::string>{"sBtnClik", "sBtnDown"}));
}

TEST_F(WindowMgr, UnhandledMessageStopsAtTheModalDialog)
{
    CRecWindow* pxRoot = MakeRec("root");
    CRecWindow* pxDialog = MakeRec("dialog");
    CRecWindow* pxControl = MakeRec("control");
    pxRoot->AddChild(pxDialog);
    pxDialog->AddChild(pxControl);
    Mgr().SetModal(pxDialog);
    m_axLog.clear();
    Mgr().SendMessage(WefaMakeMessage(UIMsg::sBtnClik, 0, 0), pxControl->GetHandle());
    EXPECT_EQ(Who("sBtnClik"), (std::vector<std::string>{"control", "dialog"}));
    m_axLog.clear();
    Mgr().PostMessage(WefaMakeMessage(UIMsg::sBtnClik, 0, 0), pxControl->GetHandle());
    Mgr().Tick();
    EXPECT_EQ(Who("sBtnClik"), (std::vector<std::string>{"control", "dialog"}));
    Mgr().ReleaseModal(pxDialog);
    m_axLog.clear();
    Mgr().SendMessage(WefaMakeMessage(UIMsg::sBtnClik, 0, 0), pxControl->GetHandle());
    EXPECT_EQ(Who("sBtnClik"), (std::vector<std::string>{"control", "dialog", "root"}));
}

TEST_F(WindowMgr, CaptureListGetsMouseMessagesTopFirst)
{
    CRecWindow* pxBottom = MakeRec("bottom");
    CRecWindow* pxTop = MakeRec("top");
    CRecWindow* pxOther = MakeRec("other");
    for (CRecWindow* pxWindow : {pxBottom, pxTop, pxOther}) {
        pxWindow->m_fnOnMessage = [](const CEvtPointer&, bool& po_rbResult) {
            po_rbResult = true;
            return true;
        };
    }
    Mgr().SetCapture(pxBottom);
    Mgr().SetCaptureAutoRelease(pxTop);
    Mgr().SendMessage(WefaMakeMessage(UIMsg::sMMove, WefaPackPos(3, 4), 0), pxOther->GetHandle());
    // Each captured window gets the mouse message, the newest first, even though top has already
    // answered it; the addressed window gets nothing.
    EXPECT_EQ(Who("sMMove"), (std::vector<std::string>{"top", "bottom"}));
    EXPECT_EQ(Mgr().GetMousePos().y, 4);
    // Capture concerns mouse messages only, so this one goes to its addressee.
    Mgr().SendMessage(WefaMakeMessage(UIMsg::sBtnClik, 0, 0), pxOther->GetHandle());
    EXPECT_EQ(Who("sBtnClik"), std::vector<std::string>{"other"});
    // This message removes the entry made with SetCaptureAutoRelease and leaves the plain one, so
    // bottom alone gets the next mouse message.
    Mgr().SendMessage(WefaMakeMessage(UIMsg::sMLUp, 0, 0), pxOther->GetHandle());
    EXPECT_EQ(Mgr().NumCaptureEntries(), 1);
    Mgr().PostMessage(WefaMakeMessage(UIMsg::sMLDown, 0, 0), pxOther->GetHandle());
    Mgr().Tick();
    EXPECT_EQ(Who("sMLDown"), std::vector<std::string>{"bottom"});
}

class CSystemModal : public CRecWindow
{
public:
    CSystemModal() : CRecWindow("system") {}
    bool IsSystemModal() const override { return true; }
};

TEST_F(WindowMgr, SystemModalStaysOnTop)
{
    CRecWindow* pxRoot = MakeRec("root");
    CSystemModal* pxSystem = Make<CSystemModal>();
    CRecWindow* pxDialog = MakeRec("dialog");
    pxRoot->AddChild(pxSystem);
    pxRoot->AddChild(pxDialog);
    Mgr().SetModal(pxSystem);
    // The later dialog does not displace the system modal but is kept beneath it, and takes over
    // when that one is released.
    Mgr().SetModal(pxDialog);
    EXPECT_EQ(Mgr().GetModalWindow(), pxSystem);
    EXPECT_EQ(Mgr().GetFocusWindow(), pxSystem);
    Mgr().ReleaseModal(pxSystem);
    EXPECT_EQ(Mgr().GetModalWindow(), pxDialog);
}

TEST_F(WindowMgr, DeletingTheFocusMovesItToParentOrModal)
{
    CRecWindow* pxRoot = MakeRec("root");
    CRecWindow* pxChild = MakeRec("child");
    pxRoot->AddChild(pxChild);
    Mgr().BringWindowToTop(pxChild->GetHandle(), true);
    delete pxChild;
    EXPECT_EQ(Mgr().GetFocusWindow(), pxRoot);

    // A window outside the modal dialog that ignores modals: its parent is not where the focus goes.
    CRecWindow* pxDialog = MakeRec("dialog");
    CRecWindow* pxOutside = MakeRec("outside");
    pxRoot->AddChild(pxDialog);
    pxRoot->AddChild(pxOutside);
    pxOutside->SetIgnoreModals(true);
    Mgr().SetModal(pxDialog);
    // Works only because pxOutside ignores modals; the assertion makes sure that the focus was
    // really outside before the deletion.
    Mgr().BringWindowToTop(pxOutside->GetHandle(), true);
    ASSERT_EQ(Mgr().GetFocusWindow(), pxOutside);
    delete pxOutside;
    EXPECT_EQ(Mgr().GetFocusWindow(), pxDialog);
}

TEST_F(WindowMgr, DeviceWithoutDesktopGetsAPane)
{
    CBitmap xBitmap(16, 16, true);
    CBitmapDevice xDevice(xBitmap);
    const int32_t iBefore = Mgr().NumLiveWindows();
    // The four numbers are edges, not a position and a size: 650 - 10 = 640 is the width. With no
    // desktop given, the manager makes a pane of its own.
    Mgr().AddDevice(&xDevice, 10, 20, 650, 500, nullptr);
    CWindow* pxPane = Mgr().GetDesktop(0);
    ASSERT_NE(pxPane, nullptr);
    EXPECT_EQ(pxPane->GetClassDescription(), "CPane");
    EXPECT_TRUE(pxPane->HasFlag(WF_Desktop));
    EXPECT_EQ(pxPane->GetBackgroundType(), BT_Color);
    EXPECT_EQ(pxPane->GetSize().x, 640);
    EXPECT_EQ(pxPane->GetAbsPos().y, 20);
    EXPECT_EQ(Mgr().GetFocusWindow(), pxPane);
    const CWindowHandle iPane = pxPane->GetHandle();
    CRecWindow* pxDesktop = MakeRec("desk");
    Mgr().SetDesktop(pxDesktop, 0);
    EXPECT_EQ(Mgr().GetWindow(iPane), nullptr);
    EXPECT_EQ(Mgr().GetDesktop(0), pxDesktop);
    EXPECT_EQ(pxDesktop->GetDevice(), &xDevice);
    // The pane made by the manager was deleted when it was replaced, so only pxDesktop has been
    // added since iBefore.
    EXPECT_EQ(Mgr().NumLiveWindows(), iBefore + 1);

    // A top-level window follows the device its position lies in.
    CRecWindow* pxTop = MakeRec("top");
    pxTop->SetPos(110, 120);
    Mgr().AddTopLevelWindow(pxTop->GetHandle());
    EXPECT_EQ(pxTop->GetParentWindow(), pxDesktop);
    // The stored position is relative to the desktop, 110 - 10 = 100, while GetPos still gives the
    // 110 that was set.
    EXPECT_EQ(pxTop->GetStoredPos().x, 100);
    EXPECT_EQ(pxTop->GetPos().x, 110);
    EXPECT_EQ(Mgr().GetWindowFromPoint(YPnt(115, 125)), pxTop);
    Mgr().RemoveDevice(&xDevice);
    EXPECT_EQ(pxDesktop->GetDevice(), nullptr);
    EXPECT_EQ(pxTop->GetDevice(), nullptr);
}

TEST_F(WindowMgr, DumpListsTheTreeAndEachOrphanOnce)
{
    CBitmap xBitmap(16, 16, true);
    CBitmapDevice xDevice(xBitmap);
    CRecWindow* pxDesktop = MakeRec("Desk");
    Mgr().AddDevice(&xDevice, 0, 0, 100, 100, pxDesktop);
    CRecWindow* pxChild = MakeRec("Child");
    pxChild->SetFlag(WF_AlwaysOnTop, true);
    pxDesktop->AddChild(pxChild);
    CRecWindow* pxGrand = MakeRec("Grand");
    pxGrand->SetDisabled(true);
    pxGrand->SetVisible(false);
    pxChild->AddChild(pxGrand);
    CRecWindow* pxOrphan = MakeRec("Orphan");
    pxOrphan->SetTransparent(true);
    pxOrphan->AddChild(MakeRec("Kid"));
    // Each level is indented by four more blanks, and flags follow the name. Kid shows only
    // beneath Orphan because it has a parent, and the total of 5 counts both trees.
    EXPECT_EQ(std::string(Mgr().DumpText().c_str()), "Wefa Dump\n\n"
                                                     "Device 0: \n\n"
                                                     "  Desk DESKTOP\n"
                                                     "      Child ALWAYSONTOP\n"
                                                     "          Grand DISABLED INVISIBLE\n"
                                                     "\n\nOrphaned Windows: \n\n"
                                                     "  Orphan TRANSPARENT\n"
                                                     "      Kid\n"
                                                     "\n\n"
                                                     "\n\nTotal Number of Windows: 5 \n\n");
    Mgr().RemoveDevice(&xDevice);
}

TEST_F(WindowMgr, HandlerMayDeleteItsOwnWindowMidBubble)
{
    CRecWindow* pxRoot = MakeRec("root");
    CRecWindow* pxMid = MakeRec("mid");
    CRecWindow* pxLeaf = MakeRec("leaf");
    pxRoot->AddChild(pxMid);
    pxMid->AddChild(pxLeaf);
    // Deleting mid takes leaf along, the window the message was sent to. The answer is false,
    // which would normally pass the message on to root, but the bubble ends with the deleted
    // window.
    pxMid->m_fnOnMessage = [&](const CEvtPointer&, bool& po_rbResult) {
        pxRoot->DeleteChild(pxMid->GetHandle());
        po_rbResult = false;
        return true;
    };
    Mgr().SendMessage(WefaMakeMessage(UIMsg::sBtnClik, 0, 0), pxLeaf->GetHandle());
    EXPECT_EQ(Who("sBtnClik"), (std::vector<std::string>{"leaf", "mid"}));
    EXPECT_EQ(pxRoot->NumChildWindows(), 0);

    CRecWindow* pxSelf = MakeRec("self");
    pxRoot->AddChild(pxSelf);
    pxSelf->m_fnOnMessage = [&](const CEvtPointer&, bool& po_rbResult) {
        pxSelf->Delete();
        po_rbResult = false;
        return true;
    };
    Mgr().PostMessage(WefaMakeMessage(UIMsg::sBtnClik, 0, 0), pxSelf->GetHandle());
    // Queued while the window still exists; by the time it is delivered the first message has
    // deleted it, and the handle finds nothing.
    Mgr().PostMessage(WefaMakeMessage(UIMsg::sBtnDown, 0, 0), pxSelf->GetHandle());
    Mgr().Tick();
    EXPECT_EQ(Who("sBtnClik").back(), "self");
    EXPECT_TRUE(Who("sBtnDown").empty());
}

TEST_F(WindowMgr, DestroyDeletesAtTheNextTick)
{
    CRecWindow* pxWindow = MakeRec("w");
    const CWindowHandle iHandle = pxWindow->GetHandle();
    pxWindow->Destroy();
    // Destroy hides the window at once, but the pointer and the handle stay good until the tick.
    EXPECT_FALSE(pxWindow->IsShown());
    EXPECT_EQ(Mgr().GetWindow(iHandle), pxWindow);
    Mgr().Tick();
    EXPECT_EQ(Mgr().GetWindow(iHandle), nullptr);
}

TEST_F(WindowMgr, ActivationMessagesFollowTheFocus)
{
    CRecWindow* pxRoot = MakeRec("root");
    CRecWindow* pxGroup = MakeRec("group");
    CRecWindow* pxA = MakeRec("a");
    CRecWindow* pxB = MakeRec("b");
    pxRoot->AddChild(pxGroup);
    pxGroup->AddChild(pxA);
    pxRoot->AddChild(pxB);
    // With this on, group hears through separate message kinds when a window beneath it gains or
    // loses activation.
    pxGroup->SetIndirectActivationMessages(true);
    m_axLog.clear();
    Mgr().BringWindowToTop(pxA->GetHandle(), true);
    Mgr().Tick();
    EXPECT_EQ(Ids("a"), std::vector<std::string>{"sWAct"});
    EXPECT_EQ(Ids("group"), std::vector<std::string>{"sWActI"});
    m_axLog.clear();
    Mgr().BringWindowToTop(pxB->GetHandle(), true);
    Mgr().Tick();
    EXPECT_EQ(Ids("a"), std::vector<std::string>{"sWDeAct"});
    EXPECT_EQ(Ids("group"), std::vector<std::string>{"sWDeActI"});
    EXPECT_EQ(pxRoot->GetChildEntry(1)->m_iHandle, pxB->GetHandle());
}

TEST_F(WindowMgr, ScriptErrorsGoThroughTheHook)
{
    CRecWindow* pxWindow = MakeRec("w");
    CTestScript xScript;
    xScript.m_xAnswers["HandleMessage"] = kiScriptFailed;
    pxWindow->AttachScriptObject(&xScript);
    Mgr().SendMessage(WefaMakeMessage(UIMsg::sBtnClik, 0, 0), pxWindow->GetHandle());
    EXPECT_EQ(m_iScriptErrors, 1);
    EXPECT_EQ(m_xPlatform.m_iMessageBoxes, 0);
    // Until here the fixture's hook only counted errors; this call puts in one that shows a
    // message box through the platform.
    Mgr().InstallScriptErrorBox();
    Mgr().ShowScriptError();
    EXPECT_EQ(m_xPlatform.m_iMessageBoxes, 1);
}

TEST_F(WindowMgr, ClipboardAndSettings)
{
    EXPECT_TRUE(Mgr().SetClipboardText("Grüße"));
    EXPECT_EQ(Mgr().GetClipboardText(), "Grüße");
    // An empty name gives null even with creation asked for. With false, a lookup finds an
    // existing node but makes none.
    EXPECT_EQ(Mgr().GetWindowSettings("", true), nullptr);
    CPropDB::CNode* pxNode = Mgr().GetWindowSettings("Main", true);
    ASSERT_NE(pxNode, nullptr);
    EXPECT_EQ(Mgr().GetWindowSettings("Main", false), pxNode);
    EXPECT_EQ(Mgr().GetWindowSettings("Other", false), nullptr);
    EXPECT_EQ(CWindowMgr::NormaliseFolder("a\\b"), "a/b/");
}

}  // namespace

// A mode that ends takes its desktop away: the device then has none, and
// input, painting and top-level windows find no window there.
TEST_F(WindowMgr, ANullDesktopLeavesTheDeviceWithoutOne)
{
    struct CCountPaints : CRecWindow
    {
        using CRecWindow::CRecWindow;
        void Paint(CPaintContext& p_rxContext) override
        {
            ++m_iPaints;
            CRecWindow::Paint(p_rxContext);
        }
        int32_t m_iPaints = 0;
    };
    CBitmap xBitmap(64, 64, true);
    CBitmapDevice xDevice(xBitmap);
    auto* pxDesktop = Make<CCountPaints>("desk", &m_axLog);
    Mgr().AddDevice(&xDevice, 0, 0, 64, 64, pxDesktop);
    CRecWindow* pxChild = MakeRec("child");
    pxChild->SetSize(20, 20);
    pxDesktop->AddChild(pxChild);
    // Focus and capture are given to the child first, so that their loss below can be seen.
    Mgr().BringWindowToTop(pxChild->GetHandle(), true);
    Mgr().SetCapture(pxChild);
    Mgr().Tick();
    ASSERT_GT(pxDesktop->m_iPaints, 0);

    // The former desktop is taken off the device but not deleted, and its child loses the device,
    // the focus and the capture with it.
    Mgr().SetDesktop(nullptr, 0);
    EXPECT_EQ(Mgr().GetDesktop(0), nullptr);
    EXPECT_FALSE(pxDesktop->HasFlag(WF_Desktop));
    EXPECT_EQ(pxDesktop->GetDevice(), nullptr);
    EXPECT_EQ(pxChild->GetDevice(), nullptr);
    EXPECT_EQ(Mgr().GetFocusWindow(), nullptr);
    EXPECT_EQ(Mgr().GetCaptureWindow(), nullptr);
    EXPECT_EQ(Mgr().GetWindowFromPoint(YPnt(5, 5)), nullptr);
    m_axLog.clear();
    const int32_t iPaints = pxDesktop->m_iPaints;
    // Both halves hold 5, the point (5, 5) inside the child's 20 by 20 area, where the input would
    // land if the desktop were still there.
    Mgr().HandleInput(0, 512, 0, (5 << 16) | 5, 0, 0);
    Mgr().HandleInput(0, 513, 1, (5 << 16) | 5, 0, 0);
    Mgr().HandleInput(0, 514, 0, (5 << 16) | 5, 0, 0);
    Mgr().HandleInput(0, 256, 0x41, 0, 0, 0);
    Mgr().HandleInput(0, 258, 'a', 0, 0, 0);
    // Marks the device as needing paint, so an unchanged count means that nothing could paint and
    // not that nothing was due.
    Mgr().InvalidateDevice(&xDevice);
    Mgr().Tick();
    EXPECT_EQ(Ids(), std::vector<std::string>{});
    EXPECT_TRUE(pxChild->m_aiCharacters.empty());
    EXPECT_EQ(pxDesktop->m_iPaints, iPaints);
    CRecWindow* pxTop = MakeRec("top");
    Mgr().AddTopLevelWindow(pxTop->GetHandle());
    EXPECT_EQ(pxTop->GetParentWindow(), nullptr);

    // A desktop set again is laid out on the device and painted.
    pxDesktop->SetSize(10, 10);
    Mgr().SetDesktop(pxDesktop, 0);
    EXPECT_EQ(Mgr().GetDesktop(0), pxDesktop);
    // The size was set to 10 just before, so the 64 can only come from a fresh layout on the
    // device.
    EXPECT_EQ(pxDesktop->GetSize().x, 64);
    EXPECT_EQ(pxChild->GetDevice(), &xDevice);
    Mgr().InvalidateDevice(&xDevice);
    Mgr().Redraw();
    EXPECT_GT(pxDesktop->m_iPaints, iPaints);
    Mgr().RemoveDevice(&xDevice);
}

TEST_F(WindowMgr, ANullDesktopDeletesThePaneTheManagerMade)
{
    CBitmap xBitmap(16, 16, true);
    CBitmapDevice xDevice(xBitmap);
    Mgr().AddDevice(&xDevice, 0, 0, 16, 16, nullptr);
    const CWindowHandle iPane = Mgr().GetDesktop(0)->GetHandle();
    const int32_t iLive = Mgr().NumLiveWindows();
    Mgr().SetDesktop(nullptr, 0);
    // Neither a second null for device 0 nor one for index 1, where this test added no device,
    // does anything: the live count falls by the pane alone.
    Mgr().SetDesktop(nullptr, 0);
    Mgr().SetDesktop(nullptr, 1);
    EXPECT_EQ(Mgr().GetWindow(iPane), nullptr);
    EXPECT_EQ(Mgr().NumLiveWindows(), iLive - 1);
    Mgr().RemoveDevice(&xDevice);
}
