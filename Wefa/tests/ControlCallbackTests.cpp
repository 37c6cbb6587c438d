// Callback members with the script runtime: unbound members fall back to
// the native handler, bound ones run the script object's method, and a
// failing one shows the script error once after the state was updated.
#include "ScriptWindowSupport.h"
#include "wefa/wefaButton.h"
#include "zsl/zslInstValue.h"
#include "zsl/zslProcess.h"
#include "zsl/zslVMError.h"

using namespace Weve;
using namespace wefatest;

namespace {

// Checks how a control's event reaches either its C++ handler or a method of an attached script
// object. The script classes leave their trace in the tooltip of their own window, while the
// native button counts its handler calls, so each test can tell which side ran. The first three
// tests go through a button's members; the last two bind a bare callback member and look at how
// arguments arrive. CFailClickWin calls a method through a reference that was never assigned,
// which gives the runtime error.
const char* const kpkCallbackClasses = R"(
class CClickWin inherit CWindow
    export constructor()
    endconstructor
    export destructor()
    enddestructor
    export proc bool OnClick()
        SetAttrib("tooltip", "clicked");
        return true;
    endproc
endclass

class CVecWin inherit CWindow
    export constructor()
    endconstructor
    export destructor()
    enddestructor
    export proc bool OnVec(vec3 p_vPos)
        SetAttrib("tooltip", p_vPos.ToString());
        return true;
    endproc
endclass

class CBitsWin inherit CWindow
    export constructor()
    endconstructor
    export destructor()
    enddestructor
    export proc bool OnBits(int p_iBefore, bitset p_dwMods)
        SetAttrib("tooltip", p_iBefore.ToString() + " " + p_dwMods.ToInt().ToString());
        return true;
    endproc
endclass

class CFailClickWin inherit CWindow
    export constructor()
    endconstructor
    export destructor()
    enddestructor
    export proc bool OnClick()
        var ^CClickWin pxNone;
        return pxNone^.OnClick();
    endproc
endclass
)";

// Both handlers return true like the script methods, so the return value alone does not show which
// side ran; the counters do.
class CCallbackButton : public CButton
{
public:
    bool OnClick() override
    {
        ++m_iNativeClicks;
        return true;
    }
    bool OnRightClick() override
    {
        ++m_iNativeRightClicks;
        return true;
    }
    int32_t m_iNativeClicks = 0;
    int32_t m_iNativeRightClicks = 0;
};

class ControlCallback : public CScriptWindowTest
{
protected:
    void SetUp() override
    {
        CScriptWindowTest::SetUp();
        // Compile returns the error text, so an empty string means that all the classes compiled.
        ASSERT_EQ(Compile(kpkCallbackClasses), "");
    }
    // A native button whose script side is the script window's object.
    CCallbackButton* BoundButton(CWindow* p_pxScriptWindow)
    {
        // The script object belongs to another window. A bound method therefore runs on that
        // window and changes its tooltip, not the button's, and the tests read the result from
        // there.
        CCallbackButton* pxButton = Make<CCallbackButton>();
        pxButton->AttachScriptObject(p_pxScriptWindow->GetScriptObject());
        return pxButton;
    }
};

}  // namespace

TEST_F(ControlCallback, UnboundMembersCallTheNativeHandler)
{
    CCallbackButton* pxButton = Make<CCallbackButton>();
    EXPECT_FALSE(pxButton->m_xOnClick.IsBound());
    EXPECT_TRUE(pxButton->DoOnClick());
    EXPECT_EQ(pxButton->m_iNativeClicks, 1);
}

TEST_F(ControlCallback, BoundScriptMethodRunsInsteadOfTheHandler)
{
    CWindow* pxScript = MakeScriptWindow("CClickWin");
    ASSERT_NE(pxScript, nullptr);
    CCallbackButton* pxButton = BoundButton(pxScript);
    EXPECT_TRUE(pxButton->m_xOnClick.IsBound());
    EXPECT_FALSE(pxButton->m_xOnRightClick.IsBound());  // the script class has no such method
    EXPECT_TRUE(pxButton->DoOnClick());
    EXPECT_STREQ(pxScript->GetToolTipText().c_str(), "clicked");
    EXPECT_EQ(pxButton->m_iNativeClicks, 0);
    // Binding is decided member by member: the same script object that took over OnClick leaves
    // the right click to the native handler.
    pxButton->FireOnRightClick();
    EXPECT_EQ(pxButton->m_iNativeRightClicks, 1);
    EXPECT_EQ(m_iScriptErrors, 0);
    pxButton->AttachScriptObject(nullptr);
    EXPECT_FALSE(pxButton->m_xOnClick.IsBound());
}

TEST_F(ControlCallback, AFailingMethodShowsTheErrorOnceAfterTheStateChanged)
{
    CWindow* pxScript = MakeScriptWindow("CFailClickWin");
    ASSERT_NE(pxScript, nullptr);
    CCallbackButton* pxButton = BoundButton(pxScript);
    // The runtime error is fatal by default; here the call only fails.
    m_xSystem.GetProcess()->GetMonitor().m_xHooks.m_pfnTerminate = [](int32_t) {};
    // Starts as true, so the check below also fails if the hook never runs.
    bool bPressedDuringCall = true;
    // The hook runs while the failed call is being reported, so the pressed state it reads is the
    // one the script method would have seen.
    Mgr().SetScriptErrorHook([&](const YStr&) {
        ++m_iScriptErrors;
        bPressedDuringCall = pxButton->GetPressed();
    });
    pxButton->OnLButtonDown(YPnt(0, 0));
    ASSERT_TRUE(pxButton->GetPressed());
    // The release must clear the pressed state first and fire the click afterwards.
    pxButton->OnLButtonUp(YPnt(0, 0));
    EXPECT_EQ(m_iScriptErrors, 1);
    EXPECT_FALSE(bPressedDuringCall);
    // A failed script call does not fall back to the native handler.
    EXPECT_EQ(pxButton->m_iNativeClicks, 0);
    pxButton->AttachScriptObject(nullptr);
}

TEST_F(ControlCallback, AVectorArgumentReachesTheScript)
{
    CWindow* pxScript = MakeScriptWindow("CVecWin");
    ASSERT_NE(pxScript, nullptr);
    CCallbackMember xMember;
    xMember.Bind(pxScript->GetScriptObject(), "OnVec");
    ASSERT_TRUE(xMember.IsBound());
    SScriptArgs xArgs;
    xArgs.m_vVector = Vec3(1.0f, -2.5f, 3.0f);
    EXPECT_EQ(xMember.Call(xArgs), kiScriptTrue);
    // Compared with the runtime's own formatting, so the test does not depend on how a vector is
    // written as text.
    EXPECT_STREQ(pxScript->GetToolTipText().c_str(), CInstVec3::FormatValue(xArgs.m_vVector).c_str());
}

TEST_F(ControlCallback, ABitsetArgumentCarriesTheValueWord)
{
    CWindow* pxScript = MakeScriptWindow("CBitsWin");
    ASSERT_NE(pxScript, nullptr);
    CCallbackMember xMember;
    xMember.Bind(pxScript->GetScriptObject(), "OnBits");
    ASSERT_TRUE(xMember.IsBound());
    // With one number in the call both parameters get it, giving "0 0", "5 5" and "-1 -1". The -1
    // shows that a word with all bits set comes through the bitset unchanged.
    for (const int32_t iValue : {0, 5, -1}) {
        SScriptArgs xArgs;
        xArgs.m_iValue = iValue;
        EXPECT_EQ(xMember.Call(xArgs), kiScriptTrue);
        const YStr sExpected = YStr::Create("%d %d", iValue, iValue);
        EXPECT_STREQ(pxScript->GetToolTipText().c_str(), sExpected.c_str()) << iValue;
    }
    // A call with two numbers gives the second number parameter the second word.
    SScriptArgs xTwo;
    xTwo.m_iValue = 5;
    xTwo.m_iValue2 = 7;
    // The loop above leaves this flag alone, and there both parameters get m_iValue. Here it goes
    // with m_iValue2.
    xTwo.m_bHasValue2 = true;
    EXPECT_EQ(xMember.Call(xTwo), kiScriptTrue);
    EXPECT_STREQ(pxScript->GetToolTipText().c_str(), "5 7");
}
