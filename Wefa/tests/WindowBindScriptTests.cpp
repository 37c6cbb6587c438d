// CWindow's script methods as scripts call them: a probe window of a script
// class runs one case per call and leaves its answer in its own text.
#include "ScriptWindowSupport.h"
#include "testing/tlLogCapture.h"
#include "wefa/wefaBoxLayout.h"
#include "wefaToolkit.zslbind.h"
#include "zsl/zslBindCall.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslInstValue.h"
#include "zsl/zslProcess.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"

#include <memory>
#include <string>

namespace {

using namespace Weve;
using wefatest::CScriptProbeTest;

// Run compares p_iCase with each block in turn and leaves its findings in the probe's own text, so
// a C++ test reads one string per case. B turns a bool into one character, which lets several
// answers stand side by side: two successes read as "11". pxNone and hA are never assigned and
// serve as the null window and the unset handle. A number without a block changes no text and
// still returns true.
const char* const kpkProbeClasses = R"(
class CProbe inherit CWindow
    export constructor()
    endconstructor
    export destructor()
    enddestructor
    proc string B(bool p_b)
        if (p_b) then
            return "1";
        endif
        return "0";
    endproc
    export proc bool Run(int p_iCase)
        var ^CWindow pxNone;
        var ^CWindow pxChild;
        var SHWND hA;
        var SHWND hB;
        var string sInfo;
        if (p_iCase == 1) then
            SetText(GetFrameWidth().ToString() + "," + GetFrameHeight().ToString() + "," + GetWidth().ToString() + "," + GetHeight().ToString());
        endif
        if (p_iCase == 2) then
            SetText(B(GetBackground()));
        endif
        if (p_iCase == 3) then
            SetText(B(GetVisible()));
        endif
        if (p_iCase == 4) then
            SetWidth(70);
            SetText(GetWidth().ToString() + "," + GetHeight().ToString());
        endif
        if (p_iCase == 5) then
            SetText(B(FocusNext()) + B(FocusPrevious()));
        endif
        if (p_iCase == 6) then
            SetText("[" + GetAnAccerleratorFromCmd("nothing") + "]");
        endif
        if (p_iCase == 7) then
            SetText(B(SetLayotBoxProps("left", 0, 30.0)) + B(SetLayotBoxProps("nobox", 0, 30.0)));
        endif
        if (p_iCase == 9) then
            SetText(B(AddChild(pxNone)) + B(AddChildWithLayout(pxNone, "x")) + B(AddChild(pxNone, "n")));
            DeleteChild(pxNone);
            RemoveChild(pxNone);
        endif
        if (p_iCase == 10) then
            pxChild = GetChildWindow(5);
            if (pxChild == null) then
                SetText("null");
            endif
        endif
        if (p_iCase == 11) then
            hB = GetSHWND();
            SetText(B(hA == hB) + B(hB.ToInt() == 0));
            hB.SetInvalid();
            SetText(GetText() + B(hA == hB) + B(hA != hB) + hA.ToInt().ToString());
        endif
        if (p_iCase == 12) then
            SetToolTipText("Title", "Text");
            SetText(GetToolTipTitle() + "/" + GetToolTipText());
        endif
        if (p_iCase == 13) then
            pxChild = GetChildWindow(0);
            SetText(pxChild^.GetWidth().ToString() + B(pxChild^.GetVisible()));
        endif
        if (p_iCase == 14) then
            pxChild = GetChildWindow(0);
            SetText(pxChild^.GetText());
        endif
        if (p_iCase == 15) then
            pxChild = GetChildWindow(0);
            sInfo = pxChild^.GetWindowInfoString();
            SetText(sInfo);
        endif
        if (p_iCase == 16) then
            pxChild = GetChildWindow(0);
            SetText(GetText() + "a");
            SetText(pxChild^.GetText());
        endif
        if (p_iCase == 17) then
            pxChild = CWindowMgr.Get().GetDesktop(0);
            pxChild^.Delete();
            pxChild^.Destroy();
            CWindowMgr.Get().DeleteWindowDelayed(pxChild);
        endif
        if (p_iCase == 18) then
            pxChild = GetChildWindow(0);
            pxChild^.Delete();
        endif
        if (p_iCase == 19) then
            pxChild = GetChildWindow(0);
            CWindowMgr.Get().DeleteWindowDelayed(pxChild);
        endif
        return true;
    endproc
endclass
)";

class WindowBindScript : public CScriptProbeTest
{
protected:
    void SetUp() override
    {
        CScriptProbeTest::SetUp();
        // A fatal assertion inside MakeProbe only leaves MakeProbe itself; the wrapper passes the
        // failure on, so no test body runs without a probe.
        ASSERT_NO_FATAL_FAILURE(MakeProbe(kpkProbeClasses, "CProbe"));
    }

    int32_t TypeOf(const char* p_pkName) { return Process().GetTypeMgr().FindTypeByName(YStr(p_pkName)); }
    // Calls a slot of the instance with the arguments (first on top); the
    // result cell.
    VMCell CallSlot(CClassInstance* p_pxSelf, int32_t p_iSlot, std::initializer_list<VMCell> p_xArgs, bool* po_pbOk)
    {
        CVMStack& rxStack = Process().GetDefCtx().m_xStack;
        const int32_t iTop = rxStack.GetTop();
        // The result cell goes in first, at index iTop, below the arguments. These are pushed last
        // to first, which leaves the first one on top: for two arguments a and b the stack from
        // iTop up reads result, b, a.
        rxStack.PushDW(0);
        for (auto it = std::rbegin(p_xArgs); it != std::rend(p_xArgs); ++it) {
            rxStack.PushDW(*it);
        }
        *po_pbOk = p_pxSelf->CallMethod(p_iSlot, &Process().GetDefCtx());
        const VMCell iResult = rxStack.GetAt(iTop);
        // The height is measured after the call, so the stack returns to its old level whether or
        // not the callee took its arguments off.
        rxStack.Drop(rxStack.GetTop() - iTop);
        return iResult;
    }
};

TEST_F(WindowBindScript, FrameSizesNeverGoBelowZeroAndCountOnlyWithAFrame)
{
    // With the frame off, the inner size is the whole size, 50 by 40. With it on, both sides are
    // taken off: 40 - 5 - 5 = 30 for the height, while 50 - 30 - 30 = -10 for the width is held at
    // 0.
    m_pxProbe->SetSize(50, 40);
    m_pxProbe->SetFrameSize(30, 5, 30, 5);
    m_pxProbe->SetFrame(false);
    EXPECT_EQ(Run(1), "50,40,50,40");
    m_pxProbe->SetFrame(true);
    EXPECT_EQ(Run(1), "0,30,50,40");
}

TEST_F(WindowBindScript, StateReadersFollowTheWindowsFlagsAndTypes)
{
    const struct
    {
        int32_t m_iType;
        const char* m_pkBackground;
    } kaxRows[] = {{BT_Normal, "1"}, {BT_Color, "1"}, {BT_None, "0"}};
    for (const auto& krRow : kaxRows) {
        m_pxProbe->SetBackgroundType(krRow.m_iType);
        EXPECT_EQ(Run(2), krRow.m_pkBackground) << krRow.m_iType;
    }
    m_pxProbe->SetVisible(true);
    EXPECT_EQ(Run(3), "1");
    // Visible itself, but under a hidden parent.
    wefatest::CRecWindow* pxParent = MakeRec("parent");
    ASSERT_TRUE(pxParent->AddChild(m_pxProbe));
    pxParent->SetVisible(false);
    EXPECT_EQ(Run(3), "0");
    m_pxProbe->SetSize(40, 33);
    EXPECT_EQ(Run(4), "70,33");
    EXPECT_EQ(Run(5), "11");
    EXPECT_EQ(Run(6), "[]");
    EXPECT_EQ(Run(12), "Title/Text");
    EXPECT_EQ(Run(12), "Title/Text");
}

TEST_F(WindowBindScript, LayoutBoxPropsNeedALayoutAndReLayOut)
{
    // Both calls fail while the probe has no layout, even the one naming a box that is added
    // further down.
    EXPECT_EQ(Run(7), "00");
    auto* pxLayout = new CBoxLayout("root");
    ASSERT_NE(pxLayout->AddBox("root", BT_Fill, 1.0f, "left"), nullptr);
    ASSERT_NE(pxLayout->AddBox("root", BT_Fill, 1.0f, "right"), nullptr);
    m_pxProbe->SetLayoutMgr(pxLayout);
    m_pxProbe->SetSize(100, 20);
    wefatest::CRecWindow* pxLeft = MakeRec("left");
    ASSERT_TRUE(m_pxProbe->AddChildWithLayout(pxLeft->GetHandle(), "left", "left"));
    EXPECT_EQ(pxLeft->GetWidth(), 50);
    // "left" is found and "nobox" is not, hence one success and one failure. The width goes from
    // an even share of 50 to the new 30 right after the call, with no Tick in between.
    EXPECT_EQ(Run(7), "10");
    EXPECT_EQ(pxLeft->GetWidth(), 30);
}

TEST_F(WindowBindScript, ChildrenWithoutScriptObjectsAndNullChildren)
{
    wefatest::CRecWindow* pxChild = MakeRec("child");
    ASSERT_TRUE(m_pxProbe->AddChild(pxChild));
    pxChild->SetSize(17, 9);
    // Its info names no script class.
    std::unique_ptr<CClassInstance> pxShown(ZslNewReferenceWrapper(&Process(), TypeOf("CWindow"), pxChild));
    bool bOk = false;
    // Slot 65 hands back the window's info as a string object in the result cell. The test takes
    // ownership of it, so it is deleted when the test ends.
    const std::unique_ptr<CInstString> pxInfo(PointerFromCell<CInstString>(CallSlot(pxShown.get(), 65, {}, &bOk)));
    const std::string sInfo = pxInfo->GetValue()->c_str();
    const std::string sHandle = YStr::Create("%lx", static_cast<unsigned long>(pxChild->GetHandle())).c_str();
    // rfind with start position 0 can match at the very beginning only, which makes this a
    // starts-with check.
    EXPECT_EQ(sInfo.rfind(sHandle + " (<unknown>) ", 0), 0u) << sInfo;
    Process().GetDefCtx().ReleaseTemporaries();
    EXPECT_EQ(Run(13), "171");
    // All three ways of adding a null child answer false, and the DeleteChild and RemoveChild that
    // follow in the same case must leave the real child in place.
    EXPECT_EQ(Run(9), "000");
    EXPECT_EQ(m_pxProbe->NumChildWindows(), 1);
    EXPECT_EQ(Run(10), "null");
}

// The wrapper GetChildWindow hands out goes when Run's frame closes, also
// where no statement released temporaries, and stays usable until then.
TEST_F(WindowBindScript, BorrowedChildWrappersGoWithTheFrame)
{
    wefatest::CRecWindow* pxChild = MakeRec("child");
    ASSERT_TRUE(m_pxProbe->AddChild(pxChild));
    pxChild->SetText("abc");
    const std::string sHandle = YStr::Create("%lx", static_cast<unsigned long>(pxChild->GetHandle())).c_str();
    const struct
    {
        int32_t m_iCase;
        std::string m_sStart;
    } kaxCases[] = {{14, "abc"}, {15, sHandle + " "}, {16, "abc"}};
    // Case 16 changes the probe's text between fetching the wrapper and using it, so the wrapper
    // has to outlive a whole statement in between. Only beginnings are compared, because the info
    // string of case 15 goes on after the handle.
    for (const auto& rkCase : kaxCases) {
        const int32_t iCase = rkCase.m_iCase;
        EXPECT_EQ(Run(iCase).rfind(rkCase.m_sStart, 0), 0u) << iCase;
        // The list may not exist at all, so null counts as empty. Looking after each case ties a
        // leftover wrapper to the case that left it.
        const CVMContext::CTempList* pkTemps = Process().GetDefCtx().m_pxTemps;
        EXPECT_TRUE(pkTemps == nullptr || pkTemps->NumEntries() == 0) << iCase;
    }
}

TEST_F(WindowBindScript, HandlesCompareAndTheirPrefixIsDemanded)
{
    // Traced: an unset handle differs from the window's own (0), whose number is not zero (0).
    // After SetInvalid the two are equal (1), not unequal (0), and the unset one reads as number
    // 0.
    EXPECT_EQ(Run(11), "00100");
    // Compile answers with the error text, empty on success. The probe class compiles with SHWND
    // variables named hA and hB, so the name xBad, without the h, is what fails here.
    EXPECT_NE(
        Compile(
            "class CBadHwnd\n    export proc int F()\n        var SHWND xBad;\n        return 0;\n    endproc\nendclass\n"),
        "");
}

TEST_F(WindowBindScript, WindowsHandedOutFollowTheResultRule)
{
    wefatest::CRecWindow* pxNative = MakeRec("native");
    ASSERT_TRUE(m_pxProbe->AddChild(pxNative));
    CWindow* pxScripted = MakeScriptWindow("CProbe");
    ASSERT_NE(pxScripted, nullptr);
    ASSERT_TRUE(m_pxProbe->AddChild(pxScripted));
    std::unique_ptr<CClassInstance> pxSelf(ZslNewReferenceWrapper(&Process(), TypeOf("CWindow"), m_pxProbe));
    bool bOk = false;
    // Slot 37 takes a child index. The native child was added first and has index 0, the scripted
    // one index 1. Asking twice for index 0 gives two separate wrappers around one window.
    auto* pxFirst = PointerFromCell<CClassInstance>(CallSlot(pxSelf.get(), 37, {CellFromInt(0)}, &bOk));
    auto* pxSecond = PointerFromCell<CClassInstance>(CallSlot(pxSelf.get(), 37, {CellFromInt(0)}, &bOk));
    ASSERT_NE(pxFirst, nullptr);
    ASSERT_NE(pxSecond, nullptr);
    EXPECT_NE(pxFirst, pxSecond);
    EXPECT_EQ(pxFirst->GetNativePtr(), static_cast<CWindow*>(pxNative));
    // Typed CWindow, whatever the native class: no cast to a control.
    EXPECT_EQ(pxFirst->m_iTypeId, TypeOf("CWindow"));
    const CTypeMgr& krTypes = Process().GetTypeMgr();
    EXPECT_FALSE(IsDerivedFrom(krTypes.GetClassDesc(pxFirst->m_iTypeId), krTypes.GetClassDesc(TypeOf("CButton"))));
    // A window with a script object comes back as that object.
    auto* pxScript = PointerFromCell<CClassInstance>(CallSlot(pxSelf.get(), 37, {CellFromInt(1)}, &bOk));
    ASSERT_NE(pxScript, nullptr);
    EXPECT_EQ(pxScript->m_iTypeId, TypeOf("CProbe"));
    EXPECT_EQ(pxScript->GetNativePtr(), static_cast<CWindow*>(pxScripted));
    // Deleted by native code: the borrowed wrapper reports error 4 and calls nothing.
    pxNative->Delete();
    // With exceptions disabled the error stays in the monitor to be read. Clearing m_iLastVMError
    // first makes sure that the 4 comes from this call and not from an earlier one.
    Process().GetMonitor().m_bExceptionsDisabled = true;
    Process().GetMonitor().m_iLastVMError = kiVMErrNone;
    CallSlot(pxFirst, 64, {}, &bOk);
    EXPECT_EQ(Process().GetMonitor().m_iLastVMError, 4);
    // The test does not delete the borrowed wrappers itself. They are released last because
    // pxFirst is still needed for the call on the deleted window.
    Process().GetDefCtx().ReleaseTemporaries();
}

TEST_F(WindowBindScript, AcceleratorFilesOutsideTheScriptRootsAreRefused)
{
    // The four names cover climbing out with dots, a drive letter, and a network path in both
    // slash styles. Each gets its own capture, so a message logged for one name cannot satisfy the
    // check for the next.
    for (const char* pkName : {"../../x.acc", "C:/Windows/x.acc", "\\\\host\\share\\x.acc", "//host/share/x.acc"}) {
        const tltest::CLogCapture xLog;
        EXPECT_FALSE(ZslNative_CWindow_LoadAcceleratorTable(m_pxProbe, "Main", pkName)) << pkName;
        EXPECT_TRUE(xLog.Has("LoadAcceleratorTable: '" + std::string(pkName) + "' refused")) << pkName;
    }
}

TEST_F(WindowBindScript, AScriptWindowsHandleResolvesToNullOnceDeleted)
{
    CWindow* pxWindow = MakeScriptWindow("CProbe");
    ASSERT_NE(pxWindow, nullptr);
    // Deleting the script instance takes the window with it, so the handle has to be read while
    // pxWindow still exists.
    const CWindowHandle iHandle = pxWindow->GetHandle();
    CClassInstance* pxScript = pxWindow->GetScriptObject()->GetScriptInstance();
    ASSERT_TRUE(Process().DeleteInstance(pxScript));
    EXPECT_EQ(Mgr().GetWindow(iHandle), nullptr);
}

// The device still holds its desktop after a script tried every way of
// deleting it; ordinary windows still go.
TEST_F(WindowBindScript, AScriptCannotDeleteADesktop)
{
    StartDesktop();
    const CWindowHandle iDesktop = m_pxDesktop->GetHandle();
    {
        const tltest::CLogCapture xLog;
        Run(17);
        // Delayed deletions are carried out at a tick, so without this one a desktop marked for
        // deletion would still look alive.
        Mgr().Tick();
        for (const char* pkMethod : {"Delete", "Destroy", "DeleteWindowDelayed"}) {
            EXPECT_TRUE(xLog.Has(std::string(pkMethod) + ": window")) << pkMethod;
        }
    }
    EXPECT_EQ(Mgr().GetWindow(iDesktop), m_pxDesktop);
    EXPECT_EQ(Mgr().GetDesktop(0), m_pxDesktop);
    // An ordinary child does get deleted: in case 18 by Delete, in case 19 by DeleteWindowDelayed.
    // Only the handle is used afterwards, as pxChild dangles by then.
    for (int32_t iCase : {18, 19}) {
        wefatest::CRecWindow* pxChild = MakeRec("child");
        const CWindowHandle iChild = pxChild->GetHandle();
        ASSERT_TRUE(m_pxProbe->AddChild(pxChild));
        Run(iCase);
        Mgr().Tick();
        EXPECT_EQ(Mgr().GetWindow(iChild), nullptr) << iCase;
    }
}

TEST_F(WindowBindScript, SlotsCWindowDoesNotHaveAreRefused)
{
    std::unique_ptr<CClassInstance> pxSelf(ZslNewReferenceWrapper(&Process(), TypeOf("CWindow"), m_pxProbe));
    for (int32_t iSlot : {2, 130}) {
        bool bOk = true;
        CallSlot(pxSelf.get(), iSlot, {}, &bOk);
        EXPECT_FALSE(bOk) << iSlot;
    }
}

}  // namespace
