// The script side of windows made for script instances: the window is the
// plain native class and holds the adapter of its script object; native
// calls reach the script's overrides with their arguments.
#include "ScriptWindowSupport.h"
#include "wefa/wefaDragWindow.h"
#include "wefa/wefaPane.h"
#include "wefa/wefaStaticCtrl.h"

#include <string>
#include <typeinfo>

namespace {

using namespace Weve;
using wefatest::CScriptWindowTest;

// Script classes derived from native windows are compiled for each test, and the tests look at the
// pair of native window and script instance from both sides. CDropProbe serves as a recorder: its
// methods append their arguments to the window's own text, which the native side reads back as a
// trace. Calls go in through the window's script object, by slot or by method name, and the
// returned script value is checked along with the trace. The null branches make a missing window
// visible in the text.
const char* const kpkAdapterClasses = R"zsl(
class CPlainWin inherit CWindow
    export constructor()
    endconstructor
    export destructor()
    enddestructor
endclass
class CMyLabel inherit CStaticCtrl
    export constructor()
    endconstructor
    export destructor()
    enddestructor
endclass
class CMyPane inherit CPane
    export constructor()
    endconstructor
    export destructor()
    enddestructor
endclass
class CDropProbe inherit CWindow
    export constructor()
    endconstructor
    export destructor()
    enddestructor
    export proc bool AcceptDropWindow(^CDragWindow p_pxDragged, point p_xPos)
        if (p_pxDragged == null) then
            SetText(GetText() + "accept(null)");
            return false;
        endif
        SetText(GetText() + "accept(" + p_pxDragged^.GetText() + ")");
        return true;
    endproc
    export proc void DragEnd(bool p_bAccepted, ^CWindow p_pxTarget)
        var string sAccepted;
        sAccepted = "0";
        if (p_bAccepted) then
            sAccepted = "1";
        endif
        if (p_pxTarget == null) then
            SetText(GetText() + "end(" + sAccepted + ",null)");
            return;
        endif
        SetText(GetText() + "end(" + sAccepted + "," + p_pxTarget^.GetText() + ")");
    endproc
    export proc bool Probe(^CStaticCtrl p_pxLabel)
        if (p_pxLabel == null) then
            SetText(GetText() + "label(null)");
            return false;
        endif
        SetText(GetText() + "label(" + p_pxLabel^.GetText() + ")");
        return true;
    endproc
endclass
)zsl";

class ScriptAdapter : public CScriptWindowTest
{
protected:
    void SetUp() override
    {
        CScriptWindowTest::SetUp();
        // Compile returns its messages as text, so an empty string means success. A fatal failure
        // in SetUp keeps the test body from running without the classes.
        ASSERT_EQ(Compile(kpkAdapterClasses), "");
    }
};

TEST_F(ScriptAdapter, AScriptWindowIsItsNativeClassHoldingTheScriptObject)
{
    struct SRow
    {
        const char* m_pkClass;
        // A reference is enough, because type_info objects live until the program ends.
        const std::type_info& m_krNative;
    };
    const SRow axRows[] = {
        {"CPlainWin", typeid(CWindow)}, {"CMyLabel", typeid(CStaticCtrl)}, {"CMyPane", typeid(CPane)}};
    for (const SRow& krRow : axRows) {
        CWindow* pxWindow = MakeScriptWindow(krRow.m_pkClass);
        ASSERT_NE(pxWindow, nullptr) << krRow.m_pkClass;
        // typeid on the dereferenced pointer gives the dynamic type, and equality demands exactly
        // that class; a native subclass made for scripts would fail here.
        EXPECT_TRUE(typeid(*pxWindow) == krRow.m_krNative) << krRow.m_pkClass;
        CWindowScriptObject* pxScript = pxWindow->GetScriptObject();
        ASSERT_NE(pxScript, nullptr) << krRow.m_pkClass;
        ASSERT_NE(pxScript->GetScriptInstance(), nullptr) << krRow.m_pkClass;
        EXPECT_STREQ(pxScript->GetClassName().c_str(), krRow.m_pkClass);
        // Closes the circle: window to script object, to instance, and back to the same window.
        EXPECT_EQ(pxScript->GetScriptInstance()->GetNativePtr(), pxWindow) << krRow.m_pkClass;
    }
}

TEST_F(ScriptAdapter, DeletingEitherSideDestroysTheWindowOnce)
{
    CWindow* pxByScript = MakeScriptWindow("CMyLabel");
    CWindow* pxByNative = MakeScriptWindow("CMyPane");
    ASSERT_NE(pxByScript, nullptr);
    ASSERT_NE(pxByNative, nullptr);
    // Handles are read while both windows exist, since the pointers are of no use after the
    // deletions.
    const CWindowHandle iByScript = pxByScript->GetHandle();
    const CWindowHandle iByNative = pxByNative->GetHandle();
    // Held separately so that the instance's alive flag can still be read after the instance is
    // gone.
    const CClassInstance::CLifePtr pxLife = pxByNative->GetScriptLife();
    // The first window is ended from the script side and the second by its native Delete; either
    // way the manager must no longer know the handle.
    ASSERT_TRUE(m_xSystem.DeleteInstance(pxByScript->GetScriptObject()->GetScriptInstance()));
    EXPECT_EQ(Mgr().GetWindow(iByScript), nullptr);
    pxByNative->Delete();
    EXPECT_EQ(Mgr().GetWindow(iByNative), nullptr);
    EXPECT_FALSE(pxLife->m_bAlive);
}

// Windows without script object go to the script as borrowed wrappers of
// the parameter's class, the drag's accepted flag as a bool.
TEST_F(ScriptAdapter, DragCallsReachTheScriptWithTheirArguments)
{
    CWindow* pxProbe = MakeScriptWindow("CDropProbe");
    ASSERT_NE(pxProbe, nullptr);
    // Created natively, so neither this window nor the target has a script object of its own.
    auto* pxDrag = new CDragWindow();
    pxDrag->SetText("drag");
    auto* pxTarget = new CWindow();
    pxTarget->SetText("target");
    CWindowScriptObject* pxScript = pxProbe->GetScriptObject();
    SScriptArgs xAccept;
    xAccept.m_pxWindow = pxDrag;
    xAccept.m_xPos = YPnt(12, 34);
    // The script's own return value comes back: a non-null dragged window makes AcceptDropWindow
    // return true.
    EXPECT_EQ(pxScript->CallSlot(kiSlotAcceptDropWindow, xAccept), kiScriptTrue);
    // Both turns append to the same text, so the order 0, 1 shows up in the trace below. DragEnd
    // returns nothing, and its result reads as kiScriptFalse whichever flag is passed.
    for (const int32_t iAccepted : {0, 1}) {
        SScriptArgs xEnd;
        xEnd.m_iValue = iAccepted;
        xEnd.m_pxWindow = pxTarget;
        EXPECT_EQ(pxScript->CallSlot(kiSlotDragEnd, xEnd), kiScriptFalse);
    }
    EXPECT_STREQ(pxProbe->GetText().c_str(), "accept(drag)end(0,target)end(1,target)");
    // A window of another native class than the parameter's is passed as null.
    pxProbe->SetText("");
    auto* pxLabel = new CStaticCtrl();
    pxLabel->SetText("label");
    SScriptArgs xProbe;
    xProbe.m_pxWindow = pxLabel;
    EXPECT_EQ(pxScript->CallMethod("Probe", xProbe), kiScriptTrue);
    // The target is a plain CWindow while Probe takes a CStaticCtrl, so the script sees null, adds
    // label(null) and returns false.
    xProbe.m_pxWindow = pxTarget;
    EXPECT_EQ(pxScript->CallMethod("Probe", xProbe), kiScriptFalse);
    EXPECT_STREQ(pxProbe->GetText().c_str(), "label(label)label(null)");
    // The script only borrowed these three windows, so the test still owns them and deletes them
    // itself.
    delete pxLabel;
    delete pxDrag;
    delete pxTarget;
}

}  // namespace
