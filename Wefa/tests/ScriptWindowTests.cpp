// The "CWindow" script class: script classes deriving from it override the
// window's handlers, which reach them through the window's script object.
#include "ScriptWindowSupport.h"
#include "wefa/wefaWindowMsg.h"
#include "zsl/zslProcess.h"
#include "zsl/zslVMError.h"

namespace {

using namespace Weve;
using wefatest::CRecWindow;
using wefatest::CScriptWindowTest;

// The handlers answer through window attributes, so a test can read them natively: the tooltip
// holds what HandleMessage or OnTimer was given, and "pos_x" holds the activation count. CTestWin
// turns down just the message class "Refuse". CRefusingWin changes only the flag set by the
// inherited constructor, so its activations still run and count in CTestWin's OnActivate.
// CFailingWin calls through a pointer it never assigns, which makes the handler fail at run time,
// and CPlainWin overrides nothing.
const char* const kpkScriptWindowClasses = R"(
class CTestWin inherit CWindow
    export var int m_iActivations;
    export var bool m_bActivateAnswer;
    export constructor()
        m_iActivations = 0;
        m_bActivateAnswer = true;
    endconstructor
    export destructor()
    enddestructor
    export proc bool HandleMessage(CEvtPointer p_xEP)
        if (p_xEP.GetClass().ToString() == "Refuse") then
            return false;
        endif
        SetAttrib("tooltip", p_xEP.GetClass().ToString() + ":" + p_xEP.GetInt32A().ToString() + ":" + p_xEP.GetInt32B().ToString());
        return true;
    endproc
    export proc bool OnActivate()
        m_iActivations++;
        SetAttrib("pos_x", m_iActivations.ToString());
        return m_bActivateAnswer;
    endproc
    export proc bool OnTimer(int p_iTimer)
        SetAttrib("tooltip", "timer " + p_iTimer.ToString());
        return true;
    endproc
endclass

class CRefusingWin inherit CTestWin
    export constructor()
        m_bActivateAnswer = false;
    endconstructor
    export destructor()
    enddestructor
endclass

class CFailingWin inherit CWindow
    export constructor()
    endconstructor
    export destructor()
    enddestructor
    export proc bool HandleMessage(CEvtPointer p_xEP)
        var ^CTestWin pxNone;
        return pxNone^.OnActivate();
    endproc
endclass

class CPlainWin inherit CWindow
    export constructor()
    endconstructor
    export destructor()
    enddestructor
endclass
)";

// Compiles the classes above afresh for each test. The base SetUp has to run first, because it
// creates the script process and sets the compiler that Compile works with; an empty string from
// Compile means success.
class ScriptWindow : public CScriptWindowTest
{
protected:
    void SetUp() override
    {
        CScriptWindowTest::SetUp();
        ASSERT_EQ(Compile(kpkScriptWindowClasses), "");
    }
};

TEST_F(ScriptWindow, HandleMessageReceivesTheIdAndBothWordsIntact)
{
    CWindow* pxWindow = MakeScriptWindow("CTestWin");
    ASSERT_NE(pxWindow, nullptr);
    const CEvtClass xId("Custom");
    // A negative first word and the largest int32 as the second show that sign and high bits both
    // survive the trip into the script; 0x7FFFFFFF comes back as 2147483647.
    EXPECT_TRUE(pxWindow->DispatchMessage(WefaMakeMessage(xId, -123456789, 0x7FFFFFFF)));
    EXPECT_STREQ(pxWindow->GetToolTipText().c_str(), "Custom:-123456789:2147483647");
    // The description is the script class's own name, not that of the native window behind it.
    EXPECT_STREQ(pxWindow->GetClassDescription().c_str(), "CTestWin");
}

TEST_F(ScriptWindow, ARefusedMessageBubblesToTheParent)
{
    CRecWindow* pxParent = MakeRec("parent");
    CWindow* pxWindow = MakeScriptWindow("CTestWin");
    ASSERT_NE(pxWindow, nullptr);
    ASSERT_TRUE(pxParent->AddChild(pxWindow));
    // The script answers false here, so the parent gets the message. "Taken" is answered true and
    // stops at the child, which leaves its list empty.
    Mgr().SendMessage(WefaMakeMessage(CEvtClass("Refuse"), 1, 2), pxWindow->GetHandle());
    EXPECT_EQ(Who("Refuse"), std::vector<std::string>{"parent"});
    Mgr().SendMessage(WefaMakeMessage(CEvtClass("Taken"), 1, 2), pxWindow->GetHandle());
    EXPECT_TRUE(Who("Taken").empty());
}

TEST_F(ScriptWindow, ScriptOnActivateOverridesAndFalseLetsTheParentActivate)
{
    CRecWindow* pxParent = MakeRec("parent");
    CWindow* pxTaking = MakeScriptWindow("CTestWin");
    CWindow* pxRefusing = MakeScriptWindow("CRefusingWin");
    ASSERT_NE(pxTaking, nullptr);
    ASSERT_NE(pxRefusing, nullptr);
    ASSERT_TRUE(pxParent->AddChild(pxTaking));
    ASSERT_TRUE(pxParent->AddChild(pxRefusing));
    Mgr().SendMessage(WefaMakeMessage(UIMsg::sWAct, 0, 0), pxTaking->GetHandle());
    // An x of 1 means the script handler ran exactly once, as it writes its counter there.
    EXPECT_EQ(pxTaking->GetStoredPos().x, 1);
    EXPECT_EQ(pxParent->m_iActivations, 0);
    Mgr().SendMessage(WefaMakeMessage(UIMsg::sWAct, 0, 0), pxRefusing->GetHandle());
    // The refusing window counted its activation too: its handler runs first, and the false answer
    // then passes the activation on to the parent.
    EXPECT_EQ(pxRefusing->GetStoredPos().x, 1);
    EXPECT_EQ(pxParent->m_iActivations, 1);
}

TEST_F(ScriptWindow, ScriptOnTimerGetsTheTimerId)
{
    CWindow* pxWindow = MakeScriptWindow("CTestWin");
    ASSERT_NE(pxWindow, nullptr);
    const int32_t iTimer = pxWindow->SetTimer(100, false);
    // 150 ms is past the 100 ms period but short of a second one. The expected text uses the id
    // SetTimer returned, so no fixed number is assumed.
    m_xPlatform.m_iNow += 150;
    Mgr().Tick();
    EXPECT_EQ(std::string(pxWindow->GetToolTipText().c_str()), "timer " + std::to_string(iTimer));
}

TEST_F(ScriptWindow, MethodsTheScriptDoesNotOverrideStayNative)
{
    CWindow* pxWindow = MakeScriptWindow("CPlainWin");
    ASSERT_NE(pxWindow, nullptr);
    auto* pxScript = pxWindow->GetScriptObject();
    ASSERT_NE(pxScript, nullptr);
    // An inherited native handler and an unknown name give the same answer. It isn't an error:
    // dispatch falls back to the native handling, and the error hook stays silent.
    EXPECT_EQ(pxScript->CallMethod("HandleMessage", SScriptArgs()), kiScriptNoMethod);
    EXPECT_EQ(pxScript->CallMethod("NoSuchMethod", SScriptArgs()), kiScriptNoMethod);
    EXPECT_FALSE(pxWindow->DispatchMessage(WefaMakeMessage(CEvtClass("Custom"), 0, 0)));
    EXPECT_EQ(m_iScriptErrors, 0);
}

TEST_F(ScriptWindow, AFailingHandlerAnswersFalseAndCallsTheErrorHookOnce)
{
    CWindow* pxWindow = MakeScriptWindow("CFailingWin");
    ASSERT_NE(pxWindow, nullptr);
    // The VM's report would end the program; here it returns.
    m_xSystem.GetProcess()->GetMonitor().m_xHooks.m_pfnTerminate = [](int32_t) {};
    // A failed call counts as an unhandled message, not as a taken one.
    EXPECT_FALSE(pxWindow->DispatchMessage(WefaMakeMessage(CEvtClass("Custom"), 0, 0)));
    EXPECT_EQ(m_iScriptErrors, 1);
}

TEST_F(ScriptWindow, DeletingTheWindowDeletesItsScriptObjectAndChildren)
{
    CWindow* pxParent = MakeScriptWindow("CTestWin");
    CWindow* pxChild = MakeScriptWindow("CPlainWin");
    ASSERT_NE(pxParent, nullptr);
    ASSERT_NE(pxChild, nullptr);
    // The handles are read before Delete, since the pointers can't be used afterwards. TearDown
    // looks windows up by handle as well, so it skips those already gone.
    const CWindowHandle iParent = pxParent->GetHandle();
    const CWindowHandle iChild = pxChild->GetHandle();
    ASSERT_TRUE(pxParent->AddChild(pxChild));
    pxParent->Delete();
    EXPECT_EQ(Mgr().GetWindow(iParent), nullptr);
    EXPECT_EQ(Mgr().GetWindow(iChild), nullptr);
}

TEST_F(ScriptWindow, OnlyWindowClassesMakeWindows)
{
    // Without "inherit CWindow" the class still compiles and FindClass finds it; the refusal comes
    // only from CreateWindowInstance, as a null pointer. The type -1, which no class was found
    // for, gets the same answer.
    ASSERT_EQ(Compile("class CNotAWindow\n    export constructor()\n    endconstructor\nendclass\n"), "");
    int32_t iType = -1;
    ASSERT_TRUE(m_xZslScripts.FindClass("CNotAWindow", iType));
    EXPECT_EQ(m_xZslScripts.CreateWindowInstance(iType), nullptr);
    EXPECT_EQ(m_xZslScripts.CreateWindowInstance(-1), nullptr);
}

}  // namespace
