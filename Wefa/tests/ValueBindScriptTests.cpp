// The value controls' script classes as scripts use them: a probe window
// of a script class makes spin controls, slider, scroll bar and progress
// bar with "new" and runs one case per call, leaving its answer in its own
// text; hostile reals from scripts; removed slots; OnChange overrides.
#include "ControlTestSupport.h"
#include "ScriptWindowSupport.h"
#include "wefa/wefaProgressBar.h"
#include "wefa/wefaScrollBar.h"
#include "wefa/wefaSlider.h"
#include "wefa/wefaSpinCtrlNumber.h"
#include "wefa/wefaSpinCtrlText.h"
#include "zsl/zslProcess.h"
#include "zsl/zslVMError.h"

#include <string>

namespace {

using namespace Weve;

// Compiles a script whose probe window creates value controls and exercises them in numbered
// cases, then checks them from both sides: the text the probe leaves, and the native controls read
// through Child. Case 1 builds the controls and runs in SetUp; the other cases use its members and
// would have nothing to work on without it. The order of its AddChild calls fixes the child
// indexes: number 0, text 1, slider 2, progress bar 3, scroll bar 4, plain spin 5, number with
// arguments 6, script subclass 7. State carries over between cases within one test.
const char* const kpkValueProbe = R"zsl(
class CMyNumber inherit CSpinCtrlNumber
    var int m_iChanges;
    export constructor()
        m_iChanges = 0;
    endconstructor
    export destructor()
    enddestructor
    export proc bool OnChange()
        m_iChanges = m_iChanges + 1;
        SetToolTipText(m_iChanges.ToString());
        return true;
    endproc
endclass

class CValueProbe inherit CWindow
    var ^CSpinCtrlNumber m_pxNumber;
    var ^CSpinCtrlText m_pxText;
    var ^CSlider m_pxSlider;
    var ^CProgressBar m_pxBar;
    var ^CScrollBar m_pxScroll;
    var ^CSpinCtrl m_pxSpin;
    var ^CSpinCtrlNumber m_pxMade;
    var ^CMyNumber m_pxMine;
    export constructor()
    endconstructor
    export destructor()
    enddestructor
    export proc bool Run(int p_iCase)
        var point xPos = {5, 6};
        var color xGreen = {{0, 255, 0, 255}};
        var real fBig = 10000000000.0;
        var real fInf = fBig * fBig * fBig * fBig;
        var real fNan = fInf - fInf;
        var int iMin = 0;
        var int iMax = 0;
        var int iStep = 0;
        var real fMin = 0.0;
        var real fMax = 0.0;
        var real fStep = 0.0;
        var ^CWindow pxWin;
        var string sValue;
        if (p_iCase == 1) then
            m_pxNumber = new CSpinCtrlNumber();
            AddChild(m_pxNumber);
            m_pxText = new CSpinCtrlText(xPos);
            AddChild(m_pxText);
            m_pxSlider = new CSlider(xPos, 4, 10);
            AddChild(m_pxSlider);
            m_pxBar = new CProgressBar(true);
            AddChild(m_pxBar);
            m_pxScroll = new CScrollBar(xPos, 2, 100);
            AddChild(m_pxScroll);
            m_pxSpin = new CSpinCtrl(xPos);
            AddChild(m_pxSpin);
            m_pxMade = new CSpinCtrlNumber(xPos, 1.5, 0.0, 10.0, 0.5, 2);
            AddChild(m_pxMade);
            m_pxMine = new CMyNumber();
            AddChild(m_pxMine);
        elseif (p_iCase == 2) then
            m_pxNumber^.SetLimits(-10.0, 10.0, 1.0);
            m_pxNumber^.SetValue(-2.7);
            m_pxNumber^.SetLimits(-3.9, 7.9, 2.5);
            m_pxNumber^.GetLimitsInt(iMin, iMax, iStep);
            SetText(m_pxNumber^.GetValueInt().ToString() + "," + iMin.ToString() + "," + iMax.ToString() + "," + iStep.ToString());
        elseif (p_iCase == 3) then
            m_pxNumber^.SetLimits(0, 10, 1);
            m_pxNumber^.SetValue(3);
            m_pxNumber^.GetLimitsFloat(fMin, fMax, fStep);
            SetText(m_pxNumber^.GetValueInt().ToString());
        elseif (p_iCase == 4) then
            m_pxNumber^.SetValue(3.0);
        elseif (p_iCase == 5) then
            m_pxScroll^.SetScrollRange(100);
            m_pxScroll^.SetPageSize(10);
            SetText(m_pxScroll^.GetScrollLimit().ToString() + "," + m_pxScroll^.SetScrollPos(500).ToString());
        elseif (p_iCase == 6) then
            pxWin = m_pxBar;
            pxWin^.GetAttrib("vertical", sValue);
        elseif (p_iCase == 7) then
            m_pxBar^.SetBackgroundColor(xGreen);
            m_pxBar^.SetBarColor(xGreen);
        elseif (p_iCase == 8) then
            m_pxNumber^.SetLimits(-5.0, 5.0, 1.0);
            m_pxNumber^.SetValue(2.0);
            m_pxNumber^.SetValue(fNan);
            m_pxNumber^.SetValue(fInf);
            m_pxNumber^.SetLimits(fNan, 5.0, 1.0);
            m_pxNumber^.SetLimits(-5.0, fInf, 1.0);
            m_pxNumber^.SetDecimals(1000000);
            m_pxBar^.SetRange(fNan);
            m_pxBar^.SetProgress(fInf);
            m_pxBar^.SetProgress(fNan);
        elseif (p_iCase == 9) then
            m_pxSlider^.SetSliderRange(2147483647);
            SetText(m_pxSlider^.SetSliderPos(2147483647).ToString() + "," + m_pxSlider^.SetSliderPos(-3).ToString() + "," + m_pxSlider^.GetStyle().ToString());
        elseif (p_iCase == 10) then
            m_pxText^.AddItem("one");
            m_pxText^.AddItem("two");
            m_pxText^.Select(1);
            SetText(m_pxText^.GetText() + "," + m_pxText^.FindItem("one").ToString() + "," + m_pxText^.NumItems().ToString());
        elseif (p_iCase == 11) then
            m_pxMine^.SetValue(1);
            m_pxMine^.SetValue(0);
        elseif (p_iCase == 12) then
            m_pxNumber^.SetDecimals(-5);
        endif
        return true;
    endproc
endclass
)zsl";

class ValueBindScript : public wefatest::CScriptProbeTest
{
protected:
    void SetUp() override
    {
        CScriptProbeTest::SetUp();
        // A failed assertion inside StartProbe would only leave that function; the wrapper makes
        // SetUp stop as well instead of running cases without a probe.
        ASSERT_NO_FATAL_FAILURE(StartProbe(kpkValueProbe, "CValueProbe"));
        Process().GetMonitor().m_bExceptionsDisabled = true;
        Run(1);
        // Guards the fixed child indexes: if one "new" in case 1 had failed, the later lookups
        // could hit the wrong control.
        ASSERT_EQ(m_pxProbe->NumChildWindows(), 8);
    }
    // Returns the text the case left in the probe. Pass po_piError when a case is meant to fail in
    // the script machine or must be shown not to.
    std::string Run(int32_t p_iCase, int32_t* po_piError = nullptr) { return RunNotingError(p_iCase, po_piError); }

    // As a member it captures from before SetUp on, so a test that counts lines has to clear it
    // first.
    tltest::CLogCapture m_xLog;
};

}  // namespace

TEST_F(ValueBindScript, ConstructorsMakeTheControls)
{
    ASSERT_NE(Child<CSpinCtrlNumber>(0), nullptr);
    EXPECT_EQ(Child<CSpinCtrlText>(1)->GetStoredPos().x, 5);
    // The script passes the style as the plain number 4.
    EXPECT_EQ(Child<CSlider>(2)->GetStyle(), SL_OnlyReleaseChange);
    EXPECT_EQ(Child<CSlider>(2)->GetSliderRange(), 10);
    EXPECT_TRUE(Child<CProgressBar>(3)->GetVertical());
    EXPECT_EQ(Child<CScrollBar>(4)->GetScrollRange(), 100);
    EXPECT_NE(Child<CSpinCtrl>(5), nullptr);
    auto* pxMade = Child<CSpinCtrlNumber>(6);
    ASSERT_NE(pxMade, nullptr);
    EXPECT_EQ(pxMade->GetValue(), 1.5);
    EXPECT_EQ(pxMade->GetMax(), 10.0);
    // The value 1.5 was given with 2 decimals, so the edit field pads it to "1.50".
    EXPECT_EQ(pxMade->GetEdit().GetText(), YStr("1.50"));
    // The native object is an ordinary number spin; only its attached script object knows the
    // subclass.
    EXPECT_STREQ(Child<CSpinCtrlNumber>(7)->GetScriptObject()->GetClassName().c_str(), "CMyNumber");
}

TEST_F(ValueBindScript, NumbersConvertByTruncationAndAlike)
{
    // Case 2 sets -2.7 within limits of -3.9 to 7.9 and step 2.5. Cutting toward zero gives -2,
    // -3, 7 and 2, where rounding down would give -3 and -4 for the first two.
    EXPECT_EQ(Run(2), "-2,-3,7,2");
    EXPECT_EQ(Run(3), "3");
    // Case 3 set the value with the integer 3 and case 4 sets it with the real 3.0 on the same
    // control, so both must store the same number.
    const double fFromInt = Child<CSpinCtrlNumber>(0)->GetValue();
    Run(4);
    EXPECT_EQ(Child<CSpinCtrlNumber>(0)->GetValue(), fFromInt);
    // With a range of 100 and a page of 10 the limit is 100 - 10 + 1 = 91, and the request for 500
    // is cut to it.
    EXPECT_EQ(Run(5), "91,91");
    // Item indexes start at 0: Select(1) picks "two", and "one" is found at 0.
    EXPECT_EQ(Run(10), "two,0,2");
}

TEST_F(ValueBindScript, ProgressBarAttributesAreRemovedAndItsColoursItsOwn)
{
    int32_t iError = 0;
    // Case 6 calls GetAttrib through a CWindow pointer. That compiles, as the base class has the
    // method, but the bar's slot is removed, so the call ends in a pure virtual error at run time.
    Run(6, &iError);
    EXPECT_EQ(iError, kiVMErrPureVirtual);
    auto* pxBar = Child<CProgressBar>(3);
    // Read before case 7, because the bar's SetBackgroundColor sets a colour of its own and must
    // leave the one of the underlying window as it was.
    const uint32_t iWindowBack = pxBar->GetBackgroundColor().GetARGB();
    Run(7, &iError);
    // The same variable held the error of case 6, so this also shows that a later good run resets
    // it.
    EXPECT_EQ(iError, kiVMErrNone);
    EXPECT_EQ(pxBar->GetBackgroundColor().GetARGB(), iWindowBack);
    EXPECT_EQ(pxBar->GetBarBackgroundColor().GetARGB(), 0xFF00FF00u);
    EXPECT_EQ(pxBar->GetBarColor().GetARGB(), 0xFF00FF00u);
}

TEST_F(ValueBindScript, HostileRealsAndLimits)
{
    m_xLog.Clear();
    int32_t iError = 0;
    // Case 8 multiplies 10^10 by itself to 10^40, past the 3.4 * 10^38 a 32-bit float can hold,
    // which gives infinity; infinity minus infinity then gives NaN. Each such argument is dropped
    // whole, so the good value 2 and the limits of -5 to 5 set before remain.
    Run(8, &iError);
    EXPECT_EQ(iError, kiVMErrNone);
    auto* pxNumber = Child<CSpinCtrlNumber>(0);
    EXPECT_EQ(pxNumber->GetValue(), 2.0);
    EXPECT_EQ(pxNumber->GetMin(), -5.0);
    EXPECT_EQ(pxNumber->GetMax(), 5.0);
    // A finite but absurd count is clamped rather than refused: 1000000 decimals become 20.
    EXPECT_EQ(pxNumber->GetDecimals(), 20);
    auto* pxBar = Child<CProgressBar>(3);
    EXPECT_EQ(pxBar->GetRange(), 100.0f);
    EXPECT_EQ(pxBar->GetProgress(), 0.0f);
    // This matches the seven calls with a non-finite argument: two values, two limits, one range
    // and two progress settings. The clamped decimals add no line.
    EXPECT_EQ(m_xLog.Texts("Wefa.Controls").size(), 7u);
    // The largest 32-bit integer serves as both range and position, where adding one anywhere
    // would overflow. Position -3 is raised to 0.
    EXPECT_EQ(Run(9), "2147483647,0,4");
    Run(12);
    EXPECT_EQ(pxNumber->GetDecimals(), 0);
    // With decimals clamped from -5 to 0, the field is rewritten from 20 decimals to a bare "2".
    EXPECT_EQ(pxNumber->GetEdit().GetText(), YStr("2"));
}

TEST_F(ValueBindScript, OnChangeReachesTheScriptOverride)
{
    // Case 11 sets 1 and then 0. The script's OnChange counts each change and writes the count
    // into the tool tip, which native code can read, so "2" stands for two calls.
    Run(11);
    EXPECT_EQ(Child<CSpinCtrlNumber>(7)->GetToolTipText(), YStr("2"));
}

TEST_F(ValueBindScript, TheNumberSpinHasNoPositionOnlyConstructor)
{
    // The class must fail while compiling, so no probe is run. The two other spin classes accept a
    // lone position in the probe script, but the number spin is made there either without
    // arguments or with the full set.
    const std::string sError = Compile(R"zsl(
class CBadSpin inherit CWindow
    export constructor()
        var point xPos = {1, 2};
        var ^CSpinCtrlNumber pxSpin = new CSpinCtrlNumber(xPos);
    endconstructor
    export destructor()
    enddestructor
endclass
)zsl");
    EXPECT_NE(sError.find("invalid function arguments 'CSpinCtrlNumber.constructor@point'"), std::string::npos)
        << sError;
}
