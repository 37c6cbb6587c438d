// The toolkit's service classes as scripts call them: the window manager,
// bitmaps, layouts and accelerator tables, with the lives that keep their
// wrappers from reaching objects native code has destroyed.
#include "ScriptWindowSupport.h"
#include "testing/tlLogCapture.h"
#include "wefa/wefaBitmap.h"
#include "wefa/wefaBitmapDevice.h"
#include "wefa/wefaBoxLayout.h"
#include "wefa/wefaLocalizer.h"
#include "wefaToolkit.zslbind.h"
#include "zsl/zslBindCall.h"
#include "zsl/zslInstProcRef.h"
#include "zsl/zslInstValue.h"
#include "zsl/zslProcess.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"

#include <memory>
#include <string>

namespace {

using namespace Weve;
using wefatest::CRecWindow;
using wefatest::CScriptProbeTest;

// Exercises the script bindings of the toolkit's service classes from both sides, through script
// source compiled for the tests and through native calls to bound functions and wrapper slots. The
// script's Run does one numbered action a call and mostly leaves its result as the window text,
// which the tests read with Text(). Other script methods act as resize, timer and tooltip
// handlers. Further tests wrap native objects, end some of them and look at the error the virtual
// machine recorded. Cases 9 and 11 work on the layout that case 8 made, so case 8 has to run
// first.
const char* const kpkServiceClasses = R"(
class CTimerSink inherit CWindow
    export constructor()
    endconstructor
    export destructor()
    enddestructor
    export proc bool Elsewhere(int p_iID)
        SetText("sink " + p_iID.ToString());
        return true;
    endproc
endclass

class CMgrProbe inherit CWindow
    export var int m_iTimers;
    export var ^CBoxLayout m_pxLayout;
    export var ^CTimerSink m_pxSink;
    export constructor()
    endconstructor
    export destructor()
    enddestructor
    export proc bool OnResize()
        SetText("resized");
        return true;
    endproc
    export proc bool OnTimer(int p_iID)
        m_iTimers = m_iTimers + 1;
        SetText("timer " + m_iTimers.ToString());
        return true;
    endproc
    export proc bool Tip(string p_sTitle, string p_sText)
        SetText(p_sTitle + "|" + p_sText);
        return false;
    endproc
    proc string B(bool p_b)
        if (p_b) then
            return "1";
        endif
        return "0";
    endproc
    export proc bool Run(int p_iCase)
        var ^CWindow pxNone;
        var CBitmapPtr pA;
        var CBitmapPtr pB;
        if (p_iCase == 1) then
            SetText(CWindowMgr.Get().SetTimer(this, 50, false).ToString());
        endif
        if (p_iCase == 2) then
            SetText(B(CWindowMgr.Get().GetCurrentMessage().IsNotNull()));
        endif
        if (p_iCase == 3) then
            CWindowMgr.Get().EnableFocusShortcuts(true);
            SetText(B(CWindowMgr.Get().FocusShortcutsEnabled()) + B(CWindowMgr.Get().GetWindow(GetSHWND()) == this));
            CWindowMgr.Get().EnableFocusShortcuts(false);
        endif
        if (p_iCase == 4) then
            SetText(CWindowMgr.Get().SetTimer(pxNone, 50, false).ToString() + B(CWindowMgr.Get().GetModalWindow() == null));
            CWindowMgr.Get().SetModal(pxNone);
            CWindowMgr.Get().SetCapture(pxNone);
            CWindowMgr.Get().DeleteWindowDelayed(pxNone);
        endif
        if (p_iCase == 5) then
            CWindowMgr.Get().m_xOnToolTip = Tip;
        endif
        if (p_iCase == 6) then
            CWindowMgr.Get().ShutStatic();
        endif
        if (p_iCase == 7) then
            pA = CBitmapPtr.Create("");
            pB = CBitmapPtr.Create("");
            SetText(B(pA.IsNull()) + B(pA == pB));
        endif
        if (p_iCase == 8) then
            m_pxLayout = new CBoxLayout("root");
            m_pxLayout^.AddBox("root", 2, 1.0, "left");
            m_pxLayout^.AddBox("root", 2, 1.0, "right");
            m_pxLayout^.SetCellPadding(0, 0);
            SetLayoutMgr(m_pxLayout);
        endif
        if (p_iCase == 9) then
            m_pxLayout^.SetCellPadding(1, 1);
        endif
        if (p_iCase == 11) then
            delete m_pxLayout;
        endif
        if (p_iCase == 10) then
            m_pxSink = new CTimerSink();
            AddChild(m_pxSink);
            m_xOnTimer = m_pxSink^.Elsewhere;
        endif
        return true;
    endproc
endclass
)";

// Compiles the script classes and makes a CMgrProbe window for the test. Run goes through the
// script, while CallSlot calls a method of a wrapper by its slot number.
class ServiceBindScript : public CScriptProbeTest
{
protected:
    void SetUp() override
    {
        CScriptProbeTest::SetUp();
        // Stops the set-up if the probe could not be made, since the tests use it without asking.
        ASSERT_NO_FATAL_FAILURE(MakeProbe(kpkServiceClasses, "CMgrProbe"));
        // Lets a test carry on after a script error and read its code from m_iLastVMError.
        Process().GetMonitor().m_bExceptionsDisabled = true;
    }

    // True only if the script's Run returned true. The test that uses a dead layout pointer
    // ignores this result and looks at the recorded error.
    bool Run(int32_t p_iCase) { return CallRun(p_iCase, true) == kiScriptTrue; }
    int32_t TypeOf(const char* p_pkName) { return Process().GetTypeMgr().FindTypeByName(YStr(p_pkName)); }
    // Calls the slot of the instance with a result cell and the arguments
    // (first on top); the result cell.
    VMCell CallSlot(CClassInstance* p_pxSelf, int32_t p_iSlot, std::initializer_list<VMCell> p_xArgs)
    {
        CVMStack& rxStack = Process().GetDefCtx().m_xStack;
        const int32_t iTop = rxStack.GetTop();
        // The cell for the result goes in first, at index iTop, below the arguments.
        rxStack.PushDW(0);
        // Pushed from last to first: for the arguments a and b, b goes in before a, which leaves a
        // on top.
        for (auto it = std::rbegin(p_xArgs); it != std::rend(p_xArgs); ++it) {
            rxStack.PushDW(*it);
        }
        p_pxSelf->CallMethod(p_iSlot, &Process().GetDefCtx());
        const VMCell iResult = rxStack.GetAt(iTop);
        // Brings the stack back to its height on entry, whatever the call left on it, so the next
        // call starts level.
        rxStack.Drop(rxStack.GetTop() - iTop);
        return iResult;
    }
};

TEST_F(ServiceBindScript, AManagerTimerFiresTheScriptWindowsOnTimer)
{
    ASSERT_TRUE(Run(1));
    // The script wrote the timer's id as text; 0 or more means that the timer was made.
    EXPECT_GE(std::stoi(Text()), 0);
    EXPECT_EQ(Mgr().NumTimers(), 1);
    // The test moves the clock itself: 60 is past the timer's 50, and the tick then fires it.
    m_xPlatform.m_iNow += 60;
    Mgr().Tick();
    EXPECT_EQ(Text(), "timer 1");
    // Not repeating: it fired once.
    m_xPlatform.m_iNow += 60;
    Mgr().Tick();
    EXPECT_EQ(Text(), "timer 1");
}

TEST_F(ServiceBindScript, ManagerQueriesAndNullWindows)
{
    ASSERT_TRUE(Run(2));
    EXPECT_EQ(Text(), "0");  // no message outside the dispatch
    ASSERT_TRUE(Run(3));
    // Two answers in a row: the shortcuts read back as enabled, and the script window was found by
    // its own handle.
    EXPECT_EQ(Text(), "11");
    ASSERT_TRUE(Run(4));
    // This is \"-1\" followed by \"1\", not the number -11. SetTimer gives -1 for a null window,
    // and there is no modal window.
    EXPECT_EQ(Text(), "-11");
    EXPECT_EQ(Mgr().GetModalWindow(), nullptr);
    // Case 4 also passed null to SetModal and SetCapture, and neither left an entry behind.
    EXPECT_EQ(Mgr().NumCaptureEntries(), 0);
}

TEST_F(ServiceBindScript, TheToolTipMemberFeedsTheManagersCallback)
{
    ASSERT_TRUE(Run(5));
    // Assigning the script method to the member sets the manager's native callback.
    ASSERT_FALSE(Mgr().ToolTipProc().IsNull());
    CBitmap xBitmap(200, 200, true);
    CBitmapDevice xDevice(xBitmap);
    CRecWindow* pxDesktop = MakeRec("desk");
    Mgr().AddDevice(&xDevice, 0, 0, 200, 200, pxDesktop);
    CRecWindow* pxSource = MakeRec("src");
    pxSource->SetSize(50, 50);
    pxDesktop->AddChild(pxSource);
    pxSource->SetToolTipText("Text", "Title");
    Mgr().SetToolTipDelay(100);
    // The position is packed into one number, y in the upper 16 bits and x in the lower: (10, 10),
    // which is inside the 50 x 50 source window.
    Mgr().HandleInput(0, 512, 0, (10 << 16) | 10, 0, 0);
    Mgr().Tick();
    // Well past the delay of 100, so the next tick asks for the tooltip.
    m_xPlatform.m_iNow += 500;
    Mgr().Tick();
    // The callback gets the title first, although SetToolTipText takes the text first.
    EXPECT_EQ(Text(), "Title|Text");
    // The script said no: no tooltip window.
    EXPECT_EQ(Mgr().GetToolTipWindow(), nullptr);
    // The device is a local of this test, so the manager has to let go of it before it goes out of
    // scope.
    Mgr().RemoveDevice(&xDevice);
}

TEST_F(ServiceBindScript, ShutStaticIsRefusedInsideTheDispatch)
{
    const tltest::CLogCapture xLog;
    CWindowMgr* pxBefore = &Mgr();
    // Run from a timer handler: the manager is ticking.
    bool bRan = false;
    CRecWindow* pxHost = MakeRec("rec");
    // The handler runs during the Tick below and writes to bRan by reference, so both have to be
    // over before this function returns.
    pxHost->m_fnOnTimer = [&](int32_t) { bRan = Run(6); };
    const int32_t iTimer = Mgr().SetTimer(pxHost->GetHandle(), 10, false);
    ASSERT_GE(iTimer, 0);
    m_xPlatform.m_iNow += 20;
    Mgr().Tick();
    // The refusal does not stop the script: Run went on to its end and returned true.
    EXPECT_TRUE(bRan);
    EXPECT_TRUE(CWindowMgr::Exists());
    // The same address as before, so the manager was not shut down and made anew.
    EXPECT_EQ(&Mgr(), pxBefore);
    EXPECT_TRUE(xLog.Has("CWindowMgr.ShutStatic refused inside the dispatch"));
    // The localizer's shutdown is bound to the same rule, although it is another object: it too is
    // refused while the manager is ticking.
    pxHost->m_fnOnTimer = [&](int32_t) { ZslNative_CLocalizer_ShutStatic(); };
    ASSERT_GE(Mgr().SetTimer(pxHost->GetHandle(), 10, false), 0);
    m_xPlatform.m_iNow += 20;
    Mgr().Tick();
    EXPECT_TRUE(xLog.Has("CLocalizer.ShutStatic refused inside the window manager's dispatch"));
}

TEST_F(ServiceBindScript, DumpNamesOutsideTheScriptRootsAreRefused)
{
    // Three ways out of the script folders: up through parents, by a drive path and by a network
    // share.
    for (const char* pkName : {"../../x.txt", "C:/Windows/x.txt", "\\\\host\\share\\x.txt"}) {
        // A new capture for every name, so a refusal logged for an earlier one does not count.
        const tltest::CLogCapture xLog;
        ZslNative_CWindowMgr_Dump_2(&Mgr(), pkName);
        EXPECT_TRUE(xLog.Has("Dump: '" + std::string(pkName) + "' refused")) << pkName;
    }
    // The loaders also refuse \"x:y\", where a colon is enough without any folder in the name.
    for (const char* pkName : {"../x", "C:/Windows/x", "\\\\host\\share\\x", "x:y"}) {
        const tltest::CLogCapture xLog;
        EXPECT_FALSE(ZslNative_CAcceleratorTable_LoadAcceleratorsFromResFile(nullptr, "Main", pkName)) << pkName;
        // The log line ties the false result to the name, which matters here because the table
        // passed is null.
        EXPECT_TRUE(xLog.Has("LoadAcceleratorsFromResFile: '" + std::string(pkName) + "' refused")) << pkName;
        CAcceleratorTable xTable;
        EXPECT_FALSE(ZslNative_CAcceleratorTable_LoadAcceleratorsFromFile(&xTable, "Main", pkName)) << pkName;
    }
}

TEST_F(ServiceBindScript, ManagerAndLocalizerWrappersDieWithThem)
{
    std::unique_ptr<CClassInstance> pxMgr(ZslNewReferenceWrapper(&Process(), TypeOf("CWindowMgr"), &Mgr()));
    // The wrapper only refers to the object. Tying it to the object's script life is what lets the
    // wrapper know when the object is gone.
    pxMgr->TieDataLife(Mgr().GetScriptLife());
    auto* pxLoc = new CLocalizer();
    std::unique_ptr<CClassInstance> pxLocWrapper(ZslNewReferenceWrapper(&Process(), TypeOf("CLocalizer"), pxLoc));
    pxLocWrapper->TieDataLife(pxLoc->GetScriptLife());
    // The native object goes first, while its wrapper is still held by the test.
    delete pxLoc;
    CallSlot(pxLocWrapper.get(), 11, {});
    // The call ends in an error instead of reaching the deleted localizer.
    EXPECT_EQ(Process().GetMonitor().m_iLastVMError, kiVMErrInvalidPointer);
    // Cleared so that the check on the manager's wrapper does not see the localizer's error.
    Process().GetMonitor().m_iLastVMError = kiVMErrNone;
    EXPECT_EQ(CallSlot(pxMgr.get(), 13, {}), 0u);
    // The manager is still alive, so the same kind of wrapper keeps working.
    EXPECT_EQ(Process().GetMonitor().m_iLastVMError, kiVMErrNone);
}

TEST_F(ServiceBindScript, BitmapPointersMakeABitmapEachAndItsWrappersDieWithIt)
{
    ASSERT_TRUE(Run(7));
    EXPECT_EQ(Text(), "11");  // an empty name makes no bitmap
    const auto xFirst = ZslNative_CBitmapPtr_Create("a.tga");
    const auto xSecond = ZslNative_CBitmapPtr_Create("a.tga");
    ASSERT_TRUE(xFirst.IsNotNull());
    // Two calls with the same name give two bitmaps, so changing one cannot show in the other. A
    // count of 1 says that the handle is the only holder.
    EXPECT_NE(xFirst.Get(), xSecond.Get());
    EXPECT_EQ(xFirst->GetRefCount(), 1);
    auto xHeld = ZslNative_CBitmapPtr_CreateNoErrors("b.tga");
    std::unique_ptr<CClassInstance> pxBitmap(ZslNewReferenceWrapper(&Process(), TypeOf("CBitmap"), xHeld.Get()));
    pxBitmap->TieDataLife(xHeld->GetScriptLife());
    EXPECT_EQ(CallSlot(pxBitmap.get(), 7, {}), 0u);
    EXPECT_EQ(Process().GetMonitor().m_iLastVMError, kiVMErrNone);
    // This lets go of the last reference. The wrapper holds none of its own, so the bitmap goes
    // and the call below fails where the same call worked before.
    xHeld.Release();
    CallSlot(pxBitmap.get(), 7, {});
    EXPECT_EQ(Process().GetMonitor().m_iLastVMError, kiVMErrInvalidPointer);
}

TEST_F(ServiceBindScript, AScriptLayoutServesOneWindowAndGoesOnce)
{
    ASSERT_TRUE(Run(8));
    // The layout the script made with new is a real CBoxLayout, so its boxes can be looked up
    // natively.
    auto* pxLayout = dynamic_cast<CBoxLayout*>(m_pxProbe->GetLayoutMgr());
    ASSERT_NE(pxLayout, nullptr);
    EXPECT_EQ(pxLayout->GetOwnerWindow(), m_pxProbe->GetHandle());
    EXPECT_NE(pxLayout->GetScriptObject(), nullptr);
    ASSERT_NE(pxLayout->FindBox("left"), nullptr);
    // Another window cannot take it: it would be let go twice.
    {
        const tltest::CLogCapture xLog;
        CRecWindow* pxOther = MakeRec("other");
        pxOther->SetLayoutMgr(pxLayout);
        // The refused window is left with no layout at all, and the owner keeps its own.
        EXPECT_EQ(pxOther->GetLayoutMgr(), nullptr);
        EXPECT_TRUE(xLog.Has("SetLayoutMgr: the layout belongs to another window"));
    }
    // Replaced, it goes with its script object: the script's pointer reports error 4.
    m_pxProbe->SetLayoutMgr(new CBoxLayout("other"));
    // The script still holds its pointer to the replaced layout and calls a method through it.
    Run(9);
    EXPECT_EQ(Process().GetMonitor().m_iLastVMError, kiVMErrInvalidPointer);
    // Deleted by its script, it leaves the window without a layout.
    ASSERT_TRUE(Run(8));
    ASSERT_NE(m_pxProbe->GetLayoutMgr(), nullptr);
    ASSERT_TRUE(Run(11));
    EXPECT_EQ(m_pxProbe->GetLayoutMgr(), nullptr);
    // Sizing the window once more shows that nothing still reaches for the deleted layout.
    m_pxProbe->SetSize(90, 40);
}

TEST_F(ServiceBindScript, OverridesRunByTheirSlotAndTimerCallbacksGoWhereTheyPoint)
{
    // OnResize (slot 86) is the script class's own.
    EXPECT_TRUE(m_pxProbe->FireResize());
    EXPECT_EQ(Text(), "resized");
    // The timer callback of a script window is bound from the start, without the script assigning
    // it.
    ASSERT_TRUE(m_pxProbe->m_xOnTimer.IsBound());
    EXPECT_TRUE(m_pxProbe->FireTimer(3));
    EXPECT_EQ(Text(), "timer 1");
    // Re-pointed at another object's method, the timer goes there.
    ASSERT_TRUE(Run(10));
    ASSERT_EQ(m_pxProbe->NumChildWindows(), 1);
    CWindow* pxSink = m_pxProbe->GetChildWindow(0);
    EXPECT_TRUE(m_pxProbe->FireTimer(7));
    // Still the old text: the probe's own OnTimer did not run, and the sink got the id 7 instead.
    EXPECT_EQ(Text(), "timer 1");
    EXPECT_STREQ(pxSink->GetText().c_str(), "sink 7");
    // Cleared, the native handler answers.
    m_pxProbe->m_xOnTimer.Clear();
    EXPECT_TRUE(m_pxProbe->FireTimer(8));
    // True came from the native handler, so the script's counter did not move on.
    EXPECT_EQ(Text(), "timer 1");
    // Windows without a script class get no callback at all.
    CRecWindow* pxPlain = MakeRec("plain");
    EXPECT_FALSE(pxPlain->m_xOnTimer.IsBound());
    EXPECT_TRUE(pxPlain->FireTimer(9));
    // The plain window's own native handler received the id, with no callback in between.
    EXPECT_EQ(pxPlain->m_aiTimers, std::vector<int32_t>({9}));
}

TEST_F(ServiceBindScript, CallbackMemberHoldersReachTheWindowsOwnMembers)
{
    std::unique_ptr<CClassInstance> pxWrapper(ZslNewReferenceWrapper(&Process(), TypeOf("CWindow"), m_pxProbe));
    // The wrapper has holders for the indexes 0 to 2; index 3 is past the end and gives null.
    for (int32_t iIndex = 0; iIndex < 3; ++iIndex) {
        EXPECT_NE(pxWrapper->GetMemberHolder(iIndex, &Process()), nullptr) << iIndex;
    }
    EXPECT_EQ(pxWrapper->GetMemberHolder(3, &Process()), nullptr);
    auto* pxTimer = static_cast<CProcRef*>(pxWrapper->GetMemberHolder(2, &Process())->GetLiveData());
    // The holder points at the window's own callback, not at a copy, so what a script assigns
    // there is what the timer uses.
    EXPECT_EQ(pxTimer, &m_pxProbe->m_xOnTimer.GetProc());
}

}  // namespace
