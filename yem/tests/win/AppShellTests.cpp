/*
 * Tests the window wrapper, the application loop, the critical section and the crash report
 * against the real Win32 API. HiddenWindow records the messages its window gets and ScriptedApp
 * the pass number of each idle call, so a loop test scripts the idle handler, calls Run and
 * compares the recorded lists. Windows messages belong to the thread, so the fixture drains the
 * queue after each test, and some tests that loop over cases drain it between rounds too. The
 * crash report is seen from outside: crashchild.exe runs once per case, and its log file and exit
 * code are compared.
 */
#include "yem/win/yCriticalSection.h"
#include "yem/yWindow.h"
#include "yem/yApp.h"
#include "testing/tlTempDir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

// DefWindowProc answers 0 to a message it does not know, so getting kiPong back shows that
// HiddenWindow::WndProc ran on the right object.
const UINT kiPing = WM_APP + 1;
const LRESULT kiPong = 0x5A5A;

// The windows of these tests are never shown.
class HiddenWindow : public YWindow
{
public:
    // The flag behind the pointer must outlive the window, because the destructor writes to it.
    explicit HiddenWindow(bool* po_pbDeleted = nullptr) : m_pbDeleted(po_pbDeleted) {}
    ~HiddenWindow() override
    {
        // Destroyed here and not left to the base class: while this body runs the object is still
        // a HiddenWindow, so messages and OnDestroying calls caused by the destruction reach the
        // overrides above. The flag is set only after that.
        Destroy();
        if (m_pbDeleted != nullptr) {
            *m_pbDeleted = true;
        }
    }

    bool Open(const char* p_pkTitle) { return Create(p_pkTitle, 10, 10, 320, 240); }

    // A new window draws a burst of system traffic that wakes waits for
    // messages; pass counts are only predictable once the thread is quiet.
    bool OpenQuiet(const char* p_pkTitle)
    {
        if (!Open(p_pkTitle)) {
            return false;
        }
        // Each round empties the queue and then waits. A wait in which nothing arrives means the
        // thread is quiet; after 100 rounds of new traffic the setup counts as failed.
        for (int iTry = 0; iTry < 100; ++iTry) {
            PumpMessages(true);
            MSG xMsg;
            // The null window handle also takes messages for other windows of the thread and
            // messages posted to the thread itself.
            while (PeekMessageA(&xMsg, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageA(&xMsg);
            }
            if (!WaitForMessages(100)) {
                return true;
            }
        }
        return false;
    }

    int GetShowCmd() const override { return SW_HIDE; }
    DWORD GetStyle() const override { return m_iStyle; }

    LRESULT WndProc(HWND p_pxWnd, UINT p_iMsg, WPARAM p_iWParam, LPARAM p_iLParam) override
    {
        // Recorded before any handling. Sent messages are counted as well as posted ones, since
        // both end up in this procedure.
        m_viDispatched.push_back(p_iMsg);
        // A timer from SetTimer repeats until it is killed. Killing it at its first message, whose
        // wParam is the timer's id, lets a test expect exactly one WM_TIMER.
        if (p_iMsg == WM_TIMER) {
            KillTimer(p_pxWnd, p_iWParam);
        }
        if (p_iMsg == kiPing) {
            return kiPong;
        }
        return YWindow::WndProc(p_pxWnd, p_iMsg, p_iWParam, p_iLParam);
    }
    // The first filter: when it answers false, the message reaches neither OnMessage nor WndProc.
    bool PreTranslateMessage(MSG&) override { return m_bPreTranslate; }
    bool OnMessage(MSG& p_rxMsg) override
    {
        // The second filter records the message before it answers, so a message it refuses shows
        // up in Filtered but not in Dispatched.
        m_vxFiltered.push_back(p_rxMsg);
        return m_bDispatch;
    }
    void OnCreated() override { ++m_iCreated; }
    void OnDestroying() override { ++m_iDestroying; }

    int Dispatched(UINT p_iMsg) const { return int(std::count(m_viDispatched.begin(), m_viDispatched.end(), p_iMsg)); }
    int Filtered(UINT p_iMsg) const
    {
        return int(std::count_if(m_vxFiltered.begin(), m_vxFiltered.end(),
                                 [p_iMsg](const MSG& p_krMsg) { return p_krMsg.message == p_iMsg; }));
    }

    // Must be set before Create to have an effect on the new window; WS_CHILD, for example, makes
    // the creation fail.
    DWORD m_iStyle = WS_OVERLAPPEDWINDOW;
    bool m_bPreTranslate = true;
    bool m_bDispatch = true;
    int m_iCreated = 0;
    int m_iDestroying = 0;
    std::vector<UINT> m_viDispatched;
    std::vector<MSG> m_vxFiltered;

private:
    bool* m_pbDeleted;
};

// An application whose idle handler is a script. Every test loop ends: a
// script that fails to quit is stopped after kiMaxPasses.
class ScriptedApp : public YApp
{
public:
    // Far above the longest script here, which ends in its fifth pass.
    static constexpr size_t kiMaxPasses = 200;

    bool InitInstance() override { return m_fnInit(); }
    bool OnIdle(uint32_t p_iPass) override
    {
        // Recorded before the script runs, so a script sees its own pass in the count:
        // m_viPasses.size() is 1 during the first pass, whose number is 0.
        m_viPasses.push_back(p_iPass);
        if (m_viPasses.size() >= kiMaxPasses) {
            ADD_FAILURE() << "the loop did not end";
            Quit();
            return false;
        }
        return m_fnIdle(p_iPass);
    }
    int32_t ExitInstance() override
    {
        ++m_iExits;
        // Looked up here because Run lets go of the main window before it returns; a test that
        // checked afterwards could not tell whether the window was still alive at this point.
        YWindow* pxWindow = GetMainWnd();
        m_bWindowAtExit = pxWindow != nullptr && IsWindow(pxWindow->GetHandle());
        // An arbitrary value that a test can recognise as the result of Run.
        return 7;
    }

    // Quits during the pass that has recorded p_iCount passes; answers p_bBusy.
    void QuitAfter(size_t p_iCount, bool p_bBusy = false)
    {
        // Compares with == and so quits in one pass only. QuitAfter(3) quits in the third pass,
        // which has number 2 if the count never restarted.
        m_fnIdle = [this, p_iCount, p_bBusy](uint32_t) {
            if (m_viPasses.size() == p_iCount) {
                Quit();
            }
            return p_bBusy;
        };
    }

    // By default the start succeeds and the idle handler has nothing to do; tests replace either
    // one before calling Run.
    std::function<bool()> m_fnInit = [] { return true; };
    std::function<bool(uint32_t)> m_fnIdle = [](uint32_t) { return false; };
    std::vector<uint32_t> m_viPasses;
    int m_iExits = 0;
    bool m_bWindowAtExit = false;
};

using Passes = std::vector<uint32_t>;

// Leaves no message, and no quit request, to the next test on this thread.
class AppShell : public testing::Test
{
protected:
    void TearDown() override
    {
        MSG xMsg;
        // PeekMessage returns nonzero for WM_QUIT too, unlike GetMessage, so the loop carries on
        // past a quit request and removes it. Nothing is dispatched, so no window reacts to the
        // leftovers.
        while (PeekMessageA(&xMsg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
};

// With a main window and an idle handler that answers false, the loop waits after each pass. No
// message comes, so each 20 ms wait times out and the count goes on: 0, 1, 2.
TEST_F(AppShell, IdleAnsweringFalseSeesPassCountsOfTimedOutWaits)
{
    ScriptedApp xApp;
    HiddenWindow xWindow;
    ASSERT_TRUE(xWindow.OpenQuiet("Loop"));
    // Not owned: the window is a local object that the application must not delete.
    xApp.SetMainWnd(&xWindow, false);
    xApp.SetIdleWait(20);
    xApp.QuitAfter(3);
    EXPECT_EQ(7, xApp.Run());
    EXPECT_EQ(Passes({0, 1, 2}), xApp.m_viPasses);
    EXPECT_EQ(1, xApp.m_iExits);
}

// Pass 0 times out after 20 ms. Pass 1 starts a 50 ms timer and asks for a 10 s wait; the timer
// message ends that wait and the count starts again at 0. Passes 1 and 2 follow after short waits,
// and the fifth recorded pass quits.
TEST_F(AppShell, MessageArrivingDuringTheWaitRestartsThePassCount)
{
    ScriptedApp xApp;
    HiddenWindow xWindow;
    ASSERT_TRUE(xWindow.OpenQuiet("Loop"));
    xApp.SetMainWnd(&xWindow, false);
    xApp.SetIdleWait(20);
    const DWORD kiStart = GetTickCount();
    xApp.m_fnIdle = [&](uint32_t) {
        if (xApp.m_viPasses.size() == 2) {
            // The timer message ends this long wait early.
            SetTimer(xWindow.GetHandle(), 1, 50, nullptr);
            xApp.SetIdleWait(10000);
        } else {
            // Goes back to the short wait in the third pass; otherwise the passes after the timer
            // would wait 10 s each.
            xApp.SetIdleWait(20);
        }
        if (xApp.m_viPasses.size() == 5) {
            xApp.Quit();
        }
        return false;
    };
    xApp.Run();
    EXPECT_EQ(Passes({0, 1, 0, 1, 2}), xApp.m_viPasses);
    EXPECT_EQ(1, xWindow.Dispatched(WM_TIMER));
    // The unsigned difference stays right even when the tick counter wraps to 0 in between. The
    // limit lies well below the 10 s wait, so it fails if the timer did not cut that wait short.
    EXPECT_LT(GetTickCount() - kiStart, 5000u);
}

// A busy idle handler keeps the count rising although a message is waiting after each pass; with
// an answer of false such a message would restart it.
TEST_F(AppShell, IdleAnsweringTrueCountsEveryPassWithoutWaiting)
{
    ScriptedApp xApp;
    HiddenWindow xWindow;
    ASSERT_TRUE(xWindow.OpenQuiet("Loop"));
    xApp.SetMainWnd(&xWindow, false);
    xApp.SetIdleWait(10000);
    const DWORD kiStart = GetTickCount();
    xApp.m_fnIdle = [&](uint32_t) {
        // Posted in all five passes but dispatched four times: the fifth pass also quits, and the
        // loop ends before it gets to that message.
        PostMessageA(xWindow.GetHandle(), WM_APP, 0, 0);
        if (xApp.m_viPasses.size() == 5) {
            xApp.Quit();
        }
        return true;
    };
    xApp.Run();
    EXPECT_EQ(Passes({0, 1, 2, 3, 4}), xApp.m_viPasses);
    EXPECT_EQ(4, xWindow.Dispatched(WM_APP));
    EXPECT_LT(GetTickCount() - kiStart, 5000u);
}

// Without a main window a message does not restart the count, even though the idle handler answers
// false. That is why the plain Open is enough here: the window's own start-up traffic cannot
// disturb the pass numbers. Four messages are posted and three dispatched, as the fourth pass
// quits.
TEST_F(AppShell, WithoutMainWindowEveryPassCountsAndMessagesAreDispatched)
{
    ScriptedApp xApp;
    HiddenWindow xOther;
    ASSERT_TRUE(xOther.Open("Other"));
    xApp.SetIdleWait(1);
    xApp.m_fnIdle = [&](uint32_t) {
        PostMessageA(xOther.GetHandle(), WM_APP, 0, 0);
        if (xApp.m_viPasses.size() == 4) {
            xApp.Quit();
        }
        return false;
    };
    xApp.Run();
    EXPECT_EQ(Passes({0, 1, 2, 3}), xApp.m_viPasses);
    EXPECT_EQ(3, xOther.Dispatched(WM_APP));
    EXPECT_EQ(1, xApp.m_iExits);
}

// Both ways of not starting the loop must still call ExitInstance once and release the owned
// window.
TEST_F(AppShell, FailedInitOrEarlyQuitSkipsTheLoopButNotExitInstance)
{
    struct Case
    {
        const char* pkName;
        std::function<bool(ScriptedApp&)> fnInit;
    };
    // In the second case Quit answers 0, so the init function returns true and the quit request
    // alone keeps the loop from running a pass.
    const Case vxCases[] = {
        {"InitInstance false", [](ScriptedApp&) { return false; }},
        {"Quit in InitInstance", [](ScriptedApp& p_rxApp) { return p_rxApp.Quit() == 0; }},
    };
    for (const Case& krCase : vxCases) {
        ScriptedApp xApp;
        bool bDeleted = false;
        HiddenWindow* pxWindow = new HiddenWindow(&bDeleted);
        ASSERT_TRUE(pxWindow->Open("Init"));
        xApp.SetMainWnd(pxWindow, true);
        // The case takes the application as a parameter because each round makes a new one.
        // Capturing by reference is fine, as Run ends within the round.
        xApp.m_fnInit = [&] { return krCase.fnInit(xApp); };
        xApp.Run();
        EXPECT_TRUE(xApp.m_viPasses.empty()) << krCase.pkName;
        EXPECT_EQ(1, xApp.m_iExits) << krCase.pkName;
        // Checked while the application still exists, so it is Run that deletes the window and not
        // the application's destructor.
        EXPECT_TRUE(bDeleted) << krCase.pkName;
        EXPECT_EQ(nullptr, xApp.GetMainWnd()) << krCase.pkName;
        // All rounds share one thread queue; a quit request left over from this round could end
        // the next one early.
        TearDown();
    }
}

// The close command is posted during pass 0 and ends both the wait and the loop, so no second idle
// pass is recorded. ExitInstance still finds the window; after it an owned window is deleted,
// while one that is not owned is merely forgotten by the application.
TEST_F(AppShell, CloseBoxEndsTheLoopWithTheWindowStillThereUntilItsDeletion)
{
    for (bool bOwned : {true, false}) {
        ScriptedApp xApp;
        bool bDeleted = false;
        HiddenWindow* pxWindow = new HiddenWindow(&bDeleted);
        ASSERT_TRUE(pxWindow->Open("Close"));
        xApp.SetMainWnd(pxWindow, bOwned);
        xApp.SetIdleWait(2000);
        xApp.m_fnIdle = [&](uint32_t) {
            PostMessageA(pxWindow->GetHandle(), WM_SYSCOMMAND, SC_CLOSE, 0);
            return false;
        };
        xApp.Run();
        EXPECT_EQ(Passes({0}), xApp.m_viPasses) << bOwned;
        EXPECT_TRUE(xApp.IsQuitting()) << bOwned;
        EXPECT_TRUE(xApp.m_bWindowAtExit) << bOwned;
        EXPECT_EQ(bOwned, bDeleted) << bOwned;
        EXPECT_EQ(nullptr, xApp.GetMainWnd()) << bOwned;
        // Closing only sets a request. The window that is not owned still has a valid handle after
        // Run, and the test has to delete it.
        if (!bOwned) {
            EXPECT_TRUE(pxWindow->IsCloseRequested());
            EXPECT_TRUE(IsWindow(pxWindow->GetHandle()));
            delete pxWindow;
        }
        TearDown();
    }
}

TEST_F(AppShell, OnlyTheExactCloseCommandRequestsClose)
{
    // Commands that the default processing leaves alone on a hidden window.
    for (WPARAM iCommand : {WPARAM(SC_ARRANGE), WPARAM(SC_NEXTWINDOW), WPARAM(SC_PREVWINDOW)}) {
        HiddenWindow xWindow;
        ASSERT_TRUE(xWindow.Open("Sys"));
        // Sent and not posted, so the command has been handled by the time the flag is checked.
        SendMessageA(xWindow.GetHandle(), WM_SYSCOMMAND, iCommand, 0);
        EXPECT_FALSE(xWindow.IsCloseRequested()) << std::hex << iCommand;
        EXPECT_TRUE(xWindow.PumpMessages(true)) << std::hex << iCommand;
    }
    // Calls the base procedure directly, so no real destruction takes place and even WM_QUIT,
    // which DispatchMessage never hands to a window, can be tried. The wParam SC_CLOSE matters for
    // WM_SYSCOMMAND alone.
    for (UINT iMsg : {UINT(WM_SYSCOMMAND), UINT(WM_DESTROY), UINT(WM_QUIT)}) {
        HiddenWindow xWindow;
        ASSERT_TRUE(xWindow.Open("Sys"));
        EXPECT_EQ(0, xWindow.YWindow::WndProc(xWindow.GetHandle(), iMsg, SC_CLOSE, 0)) << iMsg;
        EXPECT_TRUE(xWindow.IsCloseRequested()) << iMsg;
        // PumpMessages answers false once a close is requested, which is how a caller learns of
        // it; the window itself stays.
        EXPECT_FALSE(xWindow.PumpMessages(true)) << iMsg;
        EXPECT_TRUE(IsWindow(xWindow.GetHandle())) << iMsg;
    }
}

TEST_F(AppShell, ActivationSetsTheFlagAndReachesOnMessage)
{
    HiddenWindow xWindow;
    ASSERT_TRUE(xWindow.Open("Act"));
    const HWND kpxWnd = xWindow.GetHandle();
    // Marks the message sent by the test, to tell it from activation messages that the system
    // adds.
    const LPARAM kiMarker = 0x1234;
    // The inactive state stands between two active ones, so the flag has to change in both
    // directions: true, false, true.
    for (WORD iState : {WORD(WA_ACTIVE), WORD(WA_INACTIVE), WORD(WA_CLICKACTIVE)}) {
        xWindow.m_vxFiltered.clear();
        SendMessageA(kpxWnd, WM_ACTIVATE, MAKEWPARAM(iState, 0), kiMarker);
        EXPECT_EQ(iState != WA_INACTIVE, xWindow.IsActive()) << iState;
        // The default processing may activate the window for real, which
        // adds messages of its own; the sent one must be among them.
        const bool kbSeen = std::any_of(xWindow.m_vxFiltered.begin(), xWindow.m_vxFiltered.end(), [&](const MSG& x) {
            return x.hwnd == kpxWnd && x.message == WM_ACTIVATE && x.wParam == iState && x.lParam == kiMarker;
        });
        EXPECT_TRUE(kbSeen) << iState;
    }
}

// The counters only ever grow, so each expected number includes the earlier steps. Three messages
// are posted: PumpMessages(false) takes one, PumpMessages(true) the other two.
TEST_F(AppShell, PumpDispatchesOneOrAllMessagesAsTheFiltersAllow)
{
    HiddenWindow xWindow;
    ASSERT_TRUE(xWindow.Open("Pump"));
    const HWND kpxWnd = xWindow.GetHandle();
    for (int i = 0; i < 3; ++i) {
        PostMessageA(kpxWnd, WM_APP, 0, 0);
    }
    EXPECT_TRUE(xWindow.PumpMessages(false));
    EXPECT_EQ(1, xWindow.Dispatched(WM_APP));
    EXPECT_TRUE(xWindow.PumpMessages(true));
    EXPECT_EQ(3, xWindow.Dispatched(WM_APP));

    // OnMessage now sees the fourth message and refuses it: Filtered rises to 4, Dispatched stays
    // at 3.
    xWindow.m_bDispatch = false;
    PostMessageA(kpxWnd, WM_APP, 0, 0);
    xWindow.PumpMessages(true);
    EXPECT_EQ(4, xWindow.Filtered(WM_APP));
    EXPECT_EQ(3, xWindow.Dispatched(WM_APP));

    // Now the message is stopped before OnMessage, so neither counter moves. The peek below, which
    // removes nothing, shows that the pump still took it out of the queue.
    xWindow.m_bPreTranslate = false;
    PostMessageA(kpxWnd, WM_APP, 0, 0);
    xWindow.PumpMessages(true);
    EXPECT_EQ(4, xWindow.Filtered(WM_APP));
    EXPECT_EQ(3, xWindow.Dispatched(WM_APP));
    MSG xMsg;
    EXPECT_FALSE(PeekMessageA(&xMsg, kpxWnd, WM_APP, WM_APP, PM_NOREMOVE)) << "a filtered message stays queued";
}

bool ClassExists(const char* p_pkName)
{
    WNDCLASSA xClass;
    // Only the return value counts; the filled structure is ignored. The lookup uses the
    // executable's own module handle, since window classes are registered per module.
    return GetClassInfoA(GetModuleHandleA(nullptr), p_pkName, &xClass) != 0;
}

std::string WindowText(HWND p_pxWnd)
{
    // Zeroed, so a window without text, or a failed call, gives an empty string. Titles longer
    // than 63 characters would be cut.
    char vcText[64] = {};
    GetWindowTextA(p_pxWnd, vcText, sizeof(vcText));
    return vcText;
}

// Create derives the class name by adding "WinClass" to the title, or to the current class name if
// the title is null. A second Create first destroys the old window and unregisters its class, so
// one object never leaves two classes behind.
TEST_F(AppShell, CreateRegistersTitleWinClassAndDestroyUnregistersIt)
{
    HiddenWindow xWindow;
    ASSERT_TRUE(xWindow.Create("Demo", 0, 0, 200, 100));
    EXPECT_EQ(1, xWindow.m_iCreated);
    EXPECT_STREQ("DemoWinClass", xWindow.GetWndClassName().c_str());
    WNDCLASSA xClass;
    ASSERT_TRUE(GetClassInfoA(GetModuleHandleA(nullptr), "DemoWinClass", &xClass));
    EXPECT_EQ(UINT(CS_VREDRAW | CS_HREDRAW | CS_OWNDC), xClass.style);
    // Windows calls a plain function, so the class gets the static procedure; it finds the object
    // through the pointer kept in the window's user data.
    EXPECT_EQ(&YWindow::StaticWndProc, xClass.lpfnWndProc);
    EXPECT_EQ("Demo", WindowText(xWindow.GetHandle()));
    EXPECT_FALSE(IsWindowVisible(xWindow.GetHandle()));

    // Without a title the class name grows and the title stays.
    ASSERT_TRUE(xWindow.Create(nullptr, 0, 0, 200, 100));
    EXPECT_EQ(1, xWindow.m_iDestroying);
    EXPECT_STREQ("DemoWinClassWinClass", xWindow.GetWndClassName().c_str());
    EXPECT_FALSE(ClassExists("DemoWinClass"));
    EXPECT_TRUE(ClassExists("DemoWinClassWinClass"));
    EXPECT_EQ("Demo", WindowText(xWindow.GetHandle()));
    EXPECT_FALSE(xWindow.IsCloseRequested()) << "a new window starts without a close request";

    xWindow.Destroy();
    EXPECT_EQ(2, xWindow.m_iDestroying);
    EXPECT_EQ(nullptr, xWindow.GetHandle());
    EXPECT_FALSE(ClassExists("DemoWinClassWinClass"));
}

// Registering the class comes before creating the window, so a refused window leaves the class
// registered. Neither OnCreated nor OnDestroying is called, as there was never a window, but
// Destroy still has to remove the class.
TEST_F(AppShell, FailedCreateKeepsItsClassUntilDestroy)
{
    HiddenWindow xWindow;
    xWindow.m_iStyle = WS_CHILD;  // a child without a parent is refused
    EXPECT_FALSE(xWindow.Create("Orphan", 0, 0, 10, 10));
    EXPECT_EQ(nullptr, xWindow.GetHandle());
    EXPECT_EQ(0, xWindow.m_iCreated);
    EXPECT_TRUE(ClassExists("OrphanWinClass"));
    xWindow.Destroy();
    EXPECT_EQ(0, xWindow.m_iDestroying);
    EXPECT_FALSE(ClassExists("OrphanWinClass"));
}

// The default answer to WM_CLOSE destroys the window behind the wrapper's back. The wrapper must
// then drop its handle, because Windows may reuse the value for another window. The later Destroy
// finds no window, so it skips OnDestroying and just unregisters the class.
TEST_F(AppShell, WindowDestroyedByDefaultProcessingLeavesNoStaleHandle)
{
    HiddenWindow xWindow;
    ASSERT_TRUE(xWindow.Open("Gone"));
    const HWND kpxWnd = xWindow.GetHandle();
    SendMessageA(kpxWnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(kpxWnd));
    EXPECT_TRUE(xWindow.IsCloseRequested());
    EXPECT_EQ(nullptr, xWindow.GetHandle());
    xWindow.Destroy();
    EXPECT_EQ(0, xWindow.m_iDestroying);
    EXPECT_FALSE(ClassExists("GoneWinClass"));
}

// The window's user data holds the address of its wrapper. If that address were squeezed into 32
// bits, the upper half would be lost and messages would go to a wrong object; this shows only with
// an object placed above 4 GB.
TEST_F(AppShell, WrapperAboveFourGigabytesReceivesItsMessages)
{
    // Top-down placement gives a 64-bit process an address above 4 GB.
    void* pMemory =
        VirtualAlloc(nullptr, sizeof(HiddenWindow), MEM_RESERVE | MEM_COMMIT | MEM_TOP_DOWN, PAGE_READWRITE);
    ASSERT_NE(nullptr, pMemory);
    if (sizeof(void*) == 8) {
        EXPECT_GT(reinterpret_cast<uintptr_t>(pMemory), uintptr_t(0xFFFFFFFFu));
    }
    // Built in memory that did not come from operator new, so the destructor is called by hand,
    // and before the memory is released. VirtualFree requires size 0 together with MEM_RELEASE.
    HiddenWindow* pxWindow = new (pMemory) HiddenWindow();
    ASSERT_TRUE(pxWindow->Open("High"));
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(pxWindow), GetWindowLongPtrA(pxWindow->GetHandle(), GWLP_USERDATA));
    EXPECT_EQ(kiPong, SendMessageA(pxWindow->GetHandle(), kiPing, 0, 0));
    pxWindow->~HiddenWindow();
    VirtualFree(pMemory, 0, MEM_RELEASE);
}

RECT ClientOnScreen(HWND p_pxWnd)
{
    RECT xRect;
    GetClientRect(p_pxWnd, &xRect);
    // Treats the rectangle as two points, top left and bottom right, and moves both from client to
    // screen coordinates; the null target stands for the screen.
    MapWindowPoints(p_pxWnd, nullptr, reinterpret_cast<POINT*>(&xRect), 2);
    return xRect;
}

// The sizes given are those of the client area, with the frame added around it. SetClientRect also
// fixes the position on the screen, while SetClientSize keeps the outer top left corner and moves
// only the right and bottom edges.
TEST_F(AppShell, ClientRectAndClientSizeAreMet)
{
    HiddenWindow xWindow;
    ASSERT_TRUE(xWindow.Open("Geo"));
    const HWND kpxWnd = xWindow.GetHandle();
    xWindow.SetClientRect(RECT{100, 120, 500, 420});
    RECT xClient = ClientOnScreen(kpxWnd);
    EXPECT_EQ(100, xClient.left);
    EXPECT_EQ(120, xClient.top);
    EXPECT_EQ(500, xClient.right);
    EXPECT_EQ(420, xClient.bottom);

    RECT xBefore;
    GetWindowRect(kpxWnd, &xBefore);
    xWindow.SetClientSize(256, 128);
    RECT xAfter;
    GetWindowRect(kpxWnd, &xAfter);
    EXPECT_EQ(xBefore.left, xAfter.left);
    EXPECT_EQ(xBefore.top, xAfter.top);
    xClient = ClientOnScreen(kpxWnd);
    EXPECT_EQ(256, xClient.right - xClient.left);
    EXPECT_EQ(128, xClient.bottom - xClient.top);
}

// Get answers null before and after the object's life, so this test needs every earlier test to
// have destroyed its application.
TEST_F(AppShell, SingletonFollowsTheObjectsLifetime)
{
    EXPECT_EQ(nullptr, YApp::Get());
    YApp* pxApp = new YApp();
    EXPECT_EQ(pxApp, YApp::Get());
    EXPECT_EQ(GetModuleHandleA(nullptr), pxApp->GetInstance());
    EXPECT_EQ(1000u, pxApp->GetIdleWait());
    EXPECT_TRUE(pxApp->GetCrashInfo().IsEmpty());
    // The handle is just a number to compare; nothing is loaded from it.
    pxApp->SetStartup(reinterpret_cast<HINSTANCE>(0x400000), "-window -log", 3);
    EXPECT_EQ(reinterpret_cast<HINSTANCE>(0x400000), pxApp->GetInstance());
    EXPECT_STREQ("-window -log", pxApp->GetCmdLine().c_str());
    EXPECT_EQ(3, pxApp->GetStartupShowCmd());
    delete pxApp;
    EXPECT_EQ(nullptr, YApp::Get());
}

TEST(YCriticalSectionTest, FlagFollowsTheHolderAndThreadsExcludeEachOther)
{
    YCriticalSection xLock;
    EXPECT_FALSE(xLock.IsLocked());
    // Plain variables are enough, as both threads touch them only while holding the lock, and the
    // checks run after the join.
    int iCount = 0;
    bool bFlagHeld = true;
    auto fnWork = [&] {
        for (int i = 0; i < 20000; ++i) {
            xLock.Enter();
            bFlagHeld = bFlagHeld && xLock.IsLocked();
            // A torn update shows when a second thread gets in between.
            const int iSeen = iCount;
            // Gives up the processor between reading and writing the counter. If the lock let the
            // other thread in here, one of the two increments would be lost and the total would
            // fall short of 2 * 20000 = 40000.
            if (i % 64 == 0) {
                std::this_thread::yield();
            }
            iCount = iSeen + 1;
            xLock.Leave();
        }
    };
    std::thread xOther(fnWork);
    fnWork();
    xOther.join();
    EXPECT_EQ(40000, iCount);
    EXPECT_TRUE(bFlagHeld);
    EXPECT_FALSE(xLock.IsLocked());
}

// --- Crash report, seen from a child process that faults in its loop.

struct ChildRun
{
    // Differs from every expected exit code, so a child that never started cannot pass for a good
    // run, not even in the case that expects no output.
    DWORD iExit = 0xFFFFFFFF;
    std::vector<std::string> vsLines;
};

std::string ChildPath()
{
    char vcPath[MAX_PATH];
    const DWORD kiLen = GetModuleFileNameA(nullptr, vcPath, MAX_PATH);
    std::string sPath(vcPath, kiLen);
    // Keeps everything up to and including the last separator. With no separator, npos + 1 wraps
    // to 0 and the bare file name remains.
    return sPath.substr(0, sPath.find_last_of("\\/") + 1) + "crashchild.exe";
}

std::vector<std::string> SplitLines(const std::string& p_krText)
{
    std::vector<std::string> vsLines;
    size_t iStart = 0;
    // Accepts both line endings: "a\r\nb\n" gives "a" and "b". A newline at the end adds no empty
    // line, but empty lines in between are kept.
    while (iStart < p_krText.size()) {
        size_t iEnd = p_krText.find('\n', iStart);
        if (iEnd == std::string::npos) {
            iEnd = p_krText.size();
        }
        std::string sLine = p_krText.substr(iStart, iEnd - iStart);
        if (!sLine.empty() && sLine.back() == '\r') {
            sLine.pop_back();
        }
        vsLines.push_back(sLine);
        iStart = iEnd + 1;
    }
    return vsLines;
}

std::string ReadWhole(const std::filesystem::path& p_krFile)
{
    // Binary mode keeps the carriage returns, which SplitLines removes. A file that cannot be
    // opened reads as an empty string.
    std::ifstream xIn(p_krFile, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(xIn), std::istreambuf_iterator<char>());
}

// Runs the child with p_pkMode, its output going to a log file, and reads
// that file once the child has ended; a child that does not end in time is
// terminated.
ChildRun RunCrashChild(const char* p_pkMode)
{
    ChildRun xRun;
    // Lives until the function returns, so the log has to be read before that.
    const tltest::CTempDir xDir("crashchild");
    const std::filesystem::path xLog = xDir / "child.log";
    // The child can write to the log only if the handle is marked inheritable here and
    // CreateProcess is told to pass handles on; both TRUE values are needed.
    SECURITY_ATTRIBUTES xInherit = {sizeof(xInherit), nullptr, TRUE};
    HANDLE pxLog = CreateFileW(xLog.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &xInherit,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (pxLog == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "no log file";
        return xRun;
    }
    STARTUPINFOA xStartup = {};
    xStartup.cb = sizeof(xStartup);
    xStartup.dwFlags = STARTF_USESTDHANDLES;
    xStartup.hStdOutput = pxLog;
    xStartup.hStdError = pxLog;
    // The quotes keep a path with spaces together as one argument. CreateProcess wants a writable
    // buffer, hence the string of its own.
    std::string sCommand = "\"" + ChildPath() + "\" " + p_pkMode;
    PROCESS_INFORMATION xProcess = {};
    const BOOL kbStarted = CreateProcessA(nullptr, sCommand.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                          nullptr, &xStartup, &xProcess);
    // The child holds its own inherited handle, so this copy can go whether or not the start
    // succeeded.
    CloseHandle(pxLog);
    if (!kbStarted) {
        ADD_FAILURE() << "cannot start " << sCommand;
        return xRun;
    }
    if (WaitForSingleObject(xProcess.hProcess, 30000) != WAIT_OBJECT_0) {
        ADD_FAILURE() << p_pkMode << ": the child did not end";
        TerminateProcess(xProcess.hProcess, 99);
        // TerminateProcess returns before the process is gone. Waiting makes sure that the exit
        // code, now 99, is final and that the log is no longer being written.
        WaitForSingleObject(xProcess.hProcess, 5000);
    }
    GetExitCodeProcess(xProcess.hProcess, &xRun.iExit);
    CloseHandle(xProcess.hThread);
    CloseHandle(xProcess.hProcess);
    xRun.vsLines = SplitLines(ReadWhole(xLog));
    return xRun;
}

// The expected line in the form it has after MaskCodeAddress.
const char kViolationLine[] = "Win32Exception at <address>: EXCEPTION_ACCESS_VIOLATION: The thread tried to read "
                              "from or write to a virtual address for which it does not have the appropriate "
                              "access.";

// The code address varies from build to build: it is checked for its form
// (at least eight hex digits) and replaced by "<address>".
void MaskCodeAddress(std::vector<std::string>& p_rvsLines)
{
    const std::string ksPrefix = "Win32Exception at ";
    for (std::string& rsLine : p_rvsLines) {
        // Searching backwards from position 0 can match only there, so this is a test for the
        // prefix.
        if (rsLine.rfind(ksPrefix, 0) != 0) {
            continue;
        }
        const size_t kiColon = rsLine.find(':', ksPrefix.size());
        const std::string ksDigits = rsLine.substr(ksPrefix.size(), kiColon - ksPrefix.size());
        // "Win32Exception at 00401a2b: ..." is masked. A shorter address, capital digits or a
        // missing colon leave the line as it is, and the comparison with kViolationLine then
        // fails.
        if (kiColon != std::string::npos && ksDigits.size() >= 8 &&
            ksDigits.find_first_not_of("0123456789abcdef") == std::string::npos) {
            rsLine = ksPrefix + "<address>" + rsLine.substr(kiColon);
        }
    }
}

// Each mode makes the child fail in another way. The "outer" line shows the exception code and
// access address that reached the handler beyond the report, so it must appear even when the
// report breaks off; an exception of another kind passes through with no report at all.
TEST_F(AppShell, CrashReportCoversAccessViolationsOnlyReachesTheLogFileAndPassesThemOn)
{
    const std::string kHeader = "Exception information -----------------";
    struct Case
    {
        const char* pkMode;
        std::vector<std::string> vsExpected;
        DWORD iExit;
    };
    const Case vxCases[] = {
        {"read", {kHeader, kViolationLine, "Invalid read access to 0x00001230", "outer c0000005 1230"}, 3},
        {"write", {kHeader, kViolationLine, "Invalid write access to 0x00004560", "outer c0000005 4560"}, 3},
        {"info",
         {kHeader, kViolationLine, "Info: script line 7", "Invalid read access to 0x00001230", "outer c0000005 1230"},
         3},
        // A fault while asking for the information ends the report; the
        // original violation still reaches the outer handler.
        {"info-fault", {kHeader, kViolationLine, "outer c0000005 1230"}, 3},
        {"info-throw", {kHeader, kViolationLine, "outer c0000005 1230"}, 3},
        // A raised violation without parameters names no access address.
        {"bare", {kHeader, kViolationLine, "outer c0000005 0"}, 3},
        {"other", {"outer e0001234 0"}, 3},
        // The process ends without flushing C streams, as after a crash or
        // a kill: what was printed must be in the log file already.
        {"kill", {"last line before the kill"}, 4},
        {"none", {}, 0},
    };
    for (const Case& krCase : vxCases) {
        ChildRun xRun = RunCrashChild(krCase.pkMode);
        MaskCodeAddress(xRun.vsLines);
        EXPECT_EQ(krCase.vsExpected, xRun.vsLines) << krCase.pkMode;
        EXPECT_EQ(krCase.iExit, xRun.iExit) << krCase.pkMode;
    }
}

}  // namespace
