// The button classes as scripts use them: a probe window of a script class
// makes every kind of button with "new" and calls their methods, one case
// per call; removed slots reached through a base pointer fail with VM
// error 3; callback members reach script overrides and other objects.
#include "ControlTestSupport.h"
#include "ScriptWindowSupport.h"
#include "wefa/wefaCheckBox.h"
#include "wefa/wefaDropButton.h"
#include "wefa/wefaRadioButton.h"
#include "wefa/wefaToggleButton.h"
#include "zsl/zslInstance.h"
#include "zsl/zslProcess.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"

#include <memory>
#include <string>

namespace {

using namespace Weve;

// One script serves all the tests: Run takes a case number and carries out the block for it. Case
// 1 must come first, because it fills the member pointers that the other cases use. The order of
// its AddChild calls fixes the child indexes 0 to 7 by which the C++ side finds the windows. A
// case with something to report leaves it in the probe's own text, by calling SetText without a
// target.
const char* const kpkButtonProbe = R"(
class CMyButton inherit CButton
    export constructor()
    endconstructor
    export destructor()
    enddestructor
    export proc bool OnClick()
        SetToolTipText("own click");
        return true;
    endproc
endclass

class CClickSink inherit CWindow
    export constructor()
    endconstructor
    export destructor()
    enddestructor
    export proc bool Take()
        SetText("taken");
        return true;
    endproc
endclass

class CBtnProbe inherit CWindow
    var ^CBasicButton m_pxBasic;
    var ^CButton m_pxButton;
    var ^CToggleButton m_pxToggle;
    var ^CCheckBox m_pxCheck;
    var ^CRadioButton m_pxRadio;
    var ^CDropButton m_pxDrop;
    var ^CMyButton m_pxMine;
    var ^CClickSink m_pxSink;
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
        var point xPos = {5, 6};
        var color xRed = {{255, 0, 0, 255}};
        var ^CWindow pxWin;
        var ^CButton pxAsButton;
        var ^CDropButton pxItem;
        if (p_iCase == 1) then
            m_pxBasic = new CBasicButton();
            AddChild(m_pxBasic);
            m_pxButton = new CButton(xPos, "OK");
            AddChild(m_pxButton);
            m_pxToggle = new CToggleButton(xPos, "T");
            AddChild(m_pxToggle);
            m_pxCheck = new CCheckBox(xPos, "Sound", true);
            AddChild(m_pxCheck);
            m_pxRadio = new CRadioButton(xPos, "A");
            AddChild(m_pxRadio);
            m_pxDrop = new CDropButton(xPos, "File");
            AddChild(m_pxDrop);
            m_pxMine = new CMyButton();
            AddChild(m_pxMine);
            m_pxSink = new CClickSink();
            AddChild(m_pxSink);
        endif
        if (p_iCase == 2) then
            pxWin = m_pxBasic;
            pxWin^.SetAttrib("tooltip", "basic");
        endif
        if (p_iCase == 3) then
            pxWin = m_pxDrop;
            pxWin^.SetAttrib("tooltip", "drop");
        endif
        if (p_iCase == 4) then
            pxWin = m_pxButton;
            pxWin^.SetAttrib("caption", "Go");
        endif
        if (p_iCase == 5) then
            pxWin = m_pxCheck;
            pxWin^.SetAttrib("state", "checked");
        endif
        if (p_iCase == 6) then
            pxWin = m_pxRadio;
            pxWin^.SetAttrib("selected", "1");
        endif
        if (p_iCase == 7) then
            pxAsButton = m_pxToggle;
            pxAsButton^.DoOnClick();
        endif
        if (p_iCase == 8) then
            m_pxButton^.GetStaticCtrl().SetText("Changed");
            SetText(m_pxButton^.GetText());
        endif
        if (p_iCase == 9) then
            m_pxCheck^.SetChecked(2);
            SetText(B(m_pxCheck^.GetCheckMark()) + m_pxCheck^.GetChecked().ToString());
            m_pxCheck^.SetChecked(1);
            SetText(GetText() + B(m_pxCheck^.GetCheckMark()));
            SetText(GetText() + m_pxCheck^.NextState().ToString());
        endif
        if (p_iCase == 10) then
            m_pxButton^.SetIgnoreDoubleClick(true);
            m_pxButton^.SetMouseAutoRepeat(true);
            m_pxButton^.SetSpaceAvailable(false);
            m_pxButton^.SetBitmapUpdateOnHover(false);
            m_pxToggle^.SetGrouped(true);
        endif
        if (p_iCase == 11) then
            m_pxButton^.SetTextColor(xRed);
        endif
        if (p_iCase == 12) then
            SetText(B(m_pxButton^.GetBitmapAutoSize(true)) + B(m_pxButton^.GetBitmapAutoSize(false)));
        endif
        if (p_iCase == 13) then
            m_pxButton^.m_xOnClick = m_pxSink^.Take;
        endif
        if (p_iCase == 14) then
            pxItem = new CDropButton(xPos, "Open");
            SetText(m_pxDrop^.AddItem(pxItem).ToString());
            m_pxDrop^.ShowList();
        endif
        if (p_iCase == 15) then
            m_pxCheck^.SetText("Music");
            m_pxRadio^.SetText("B");
            m_pxToggle^.SetToggleButtonState(true);
            SetText(m_pxCheck^.GetText() + m_pxRadio^.GetText() + m_pxToggle^.GetText() + B(m_pxToggle^.GetToggleButtonState()));
        endif
        return true;
    endproc
endclass
)";

// Starts the probe for each test and passes it cases by number. Child<T>(n), inherited from the
// base, reaches the native window of an AddChild in case 1: 0 basic, 1 button, 2 toggle, 3 check
// box, 4 radio, 5 drop button, 6 CMyButton, 7 CClickSink.
class ButtonBindScript : public wefatest::CScriptProbeTest
{
protected:
    void SetUp() override
    {
        CScriptProbeTest::SetUp();
        // A failed start leaves SetUp here, before m_pxProbe is used.
        ASSERT_NO_FATAL_FAILURE(StartProbe(kpkButtonProbe, "CBtnProbe"));
        m_pxProbe->SetBackgroundType(BT_None);
        Process().GetMonitor().m_bExceptionsDisabled = true;
        Run(1);
        // Checks that no AddChild was lost, because a missing child would shift the indexes of
        // those after it.
        ASSERT_EQ(m_pxProbe->NumChildWindows(), 8);
    }
    // The case's text; po_riError gets the VM error it left.
    std::string Run(int32_t p_iCase, int32_t* po_piError = nullptr) { return RunNotingError(p_iCase, po_piError); }
    // Marks a pixel of the window, runs the case and redraws what it
    // invalidated: whether the mark was painted over.
    bool Repaints(CWindow* p_pxWindow, int32_t p_iCase)
    {
        // Pixel (102, 102) now lies inside the window, two pixels from its top-left corner.
        p_pxWindow->SetPos(100, 100);
        p_pxWindow->SetSize(60, 20);
        // The screen is brought up to date first. An area still waiting to be drawn would
        // otherwise be painted by the second Redraw and wipe out the mark, although the case had
        // invalidated nothing.
        m_xDevice.InvalidateAll();
        Mgr().Redraw();
        // Written straight to the device, so it invalidates nothing and stays until something
        // draws over that spot.
        m_xDevice.SetPixel(102, 102, YColor(0xFF00FF00u));
        Run(p_iCase);
        Mgr().Redraw();
        // The check goes by colour, so it holds only while the window does not itself paint this
        // green there.
        return m_xDevice.GetPixel(102, 102).GetARGB() != 0xFF00FF00u;
    }
};

}  // namespace

TEST_F(ButtonBindScript, ConstructorsMakeTheButtons)
{
    ASSERT_NE(Child<CBasicButton>(0), nullptr);
    EXPECT_STREQ(Child<CButton>(1)->GetCaption().c_str(), "OK");
    // The script's xPos is {5, 6}, so an x of 5 shows that the point argument arrived.
    EXPECT_EQ(Child<CButton>(1)->GetStoredPos().x, 5);
    EXPECT_NE(Child<CToggleButton>(2), nullptr);
    ASSERT_NE(Child<CCheckBox>(3), nullptr);
    // Comes from the trailing true in the CCheckBox constructor call of case 1.
    EXPECT_TRUE(Child<CCheckBox>(3)->GetTristate());
    EXPECT_STREQ(Child<CCheckBox>(3)->GetCaption().c_str(), "Sound");
    EXPECT_STREQ(Child<CRadioButton>(4)->GetCaption().c_str(), "A");
    EXPECT_STREQ(Child<CDropButton>(5)->GetCaption().c_str(), "File");
    // The C++ side handles this child as a CButton, so the script class has to be read from the
    // attached script object.
    EXPECT_STREQ(Child<CButton>(6)->GetScriptObject()->GetClassName().c_str(), "CMyButton");
    // Case 15 joins "Music", "B", "T" and "1": two new captions, the toggle button's caption as
    // constructed, and its state after being switched on.
    EXPECT_EQ(Run(15), "MusicBT1");
}

TEST_F(ButtonBindScript, RemovedSlotsFailAndRedeclaredOnesReachTheControl)
{
    struct SRow
    {
        int32_t m_iCase;
        int32_t m_iError;
    };
    // Cases 2 to 6 all call SetAttrib through a CWindow pointer. As 4, 5 and 6 succeed, a failure
    // in 2 or 3 comes from the control behind the pointer and not from the way of calling.
    const SRow axRows[] = {{2, kiVMErrPureVirtual}, {3, kiVMErrPureVirtual}, {4, kiVMErrNone},
                           {5, kiVMErrNone},        {6, kiVMErrNone},        {7, kiVMErrPureVirtual}};
    for (const SRow& krRow : axRows) {
        int32_t iError = -1;
        Run(krRow.m_iCase, &iError);
        EXPECT_EQ(iError, krRow.m_iError) << krRow.m_iCase;
    }
    // A failed call must leave no trace: the tooltip texts of cases 2 and 3 were not stored.
    EXPECT_TRUE(Child<CBasicButton>(0)->GetToolTipText().IsEmpty());
    EXPECT_TRUE(Child<CDropButton>(5)->GetToolTipText().IsEmpty());
    EXPECT_STREQ(Child<CButton>(1)->GetCaption().c_str(), "Go");
    EXPECT_EQ(Child<CCheckBox>(3)->GetChecked(), 1);
    EXPECT_TRUE(Child<CRadioButton>(4)->GetSelected());
    // Case 7 tried DoOnClick on the toggle button through a CButton pointer, and its state must
    // not have moved.
    EXPECT_FALSE(Child<CToggleButton>(2)->GetToggleButtonState());
}

TEST_F(ButtonBindScript, TheCaptionLivesInTheStaticControl)
{
    // Case 8 writes through the script's GetStaticCtrl and reads back with the button's GetText,
    // so equal texts mean both reach the same label.
    EXPECT_EQ(Run(8), "Changed");
    EXPECT_STREQ(Child<CButton>(1)->GetStaticCtrl()->GetText().c_str(), "Changed");
    // Two calls, two wrappers of the one label.
    const int32_t iType = Process().GetTypeMgr().FindTypeByName(YStr("CButton"));
    // The test owns this wrapper and frees it on leaving; it serves as the object on which the
    // method is called.
    std::unique_ptr<CClassInstance> pxSelf(ZslNewReferenceWrapper(&Process(), iType, Child<CButton>(1)));
    CClassInstance* apxWrappers[2] = {};
    for (CClassInstance*& rpxWrapper : apxWrappers) {
        CVMStack& rxStack = Process().GetDefCtx().m_xStack;
        // The result is found by position: the zero pushed next lands at iTop, and the call's
        // result is read from that same cell.
        const int32_t iTop = rxStack.GetTop();
        rxStack.PushDW(0);
        ASSERT_TRUE(pxSelf->CallMethod(154, &Process().GetDefCtx()));
        rpxWrapper = PointerFromCell<CClassInstance>(rxStack.GetAt(iTop));
        // Takes off all that lies above the starting height, so both passes begin with the same
        // stack.
        rxStack.Drop(rxStack.GetTop() - iTop);
    }
    ASSERT_NE(apxWrappers[0], nullptr);
    EXPECT_NE(apxWrappers[0], apxWrappers[1]);
    EXPECT_EQ(apxWrappers[0]->GetNativePtr(), apxWrappers[1]->GetNativePtr());
    EXPECT_EQ(apxWrappers[0]->GetNativePtr(), Child<CButton>(1)->GetStaticCtrl());
    // Comes last, because the wrappers are still read above.
    Process().GetDefCtx().ReleaseTemporaries();
}

TEST_F(ButtonBindScript, StatesAndFlags)
{
    // Case 9 builds the text in steps: state 2 gives no check mark and reads back as 2, so "02";
    // state 1 gives a check mark, so "021"; NextState after 1 answers 2, so "0212".
    EXPECT_EQ(Run(9), "0212");
    // The argument, true or false, does not change the answer here: both calls report the stored
    // setting, on at first and off after the setter below.
    EXPECT_EQ(Run(12), "11");
    Child<CButton>(1)->SetBitmapAutoSize(false);
    EXPECT_EQ(Run(12), "00");
}

TEST_F(ButtonBindScript, SettersThatOnlyStoreDoNotRedraw)
{
    auto* pxButton = Child<CButton>(1);
    EXPECT_FALSE(Repaints(pxButton, 10));
    // The getters prove that the setters did store their values, although no pixel changed.
    EXPECT_TRUE(pxButton->GetIgnoreDoubleClick());
    EXPECT_TRUE(pxButton->GetMouseAutoRepeat());
    EXPECT_FALSE(pxButton->GetBitmapUpdateOnHover());
    EXPECT_TRUE(Child<CToggleButton>(2)->GetGrouped());
    EXPECT_FALSE(pxButton->GetSpaceAvailable());
    // The colour in use already: no redraw; a first own colour redraws.
    EXPECT_TRUE(Repaints(pxButton, 11));
    EXPECT_FALSE(Repaints(pxButton, 11));
}

TEST_F(ButtonBindScript, ClicksReachScriptOverridesAndOtherObjects)
{
    auto* pxMine = Child<CButton>(6);
    // Case 1 never assigns this member, so it was bound while the object was being made.
    EXPECT_TRUE(pxMine->m_xOnClick.IsBound());
    pxMine->DoOnClick();
    EXPECT_STREQ(pxMine->GetToolTipText().c_str(), "own click");
    // Binds the sink's Take to child 1. The text then turns up on child 7, so the callback runs on
    // the sink and not on the clicked button.
    Run(13);
    auto* pxButton = Child<CButton>(1);
    pxButton->DoOnClick();
    EXPECT_STREQ(Child<CWindow>(7)->GetText().c_str(), "taken");
}

TEST_F(ButtonBindScript, DropButtonsOpenTheirListFromScripts)
{
    // AddItem answered 0 for the first item.
    EXPECT_EQ(Run(14), "0");
    auto* pxDrop = Child<CDropButton>(5);
    EXPECT_EQ(pxDrop->GetList().NumItems(), 1);
    EXPECT_TRUE(pxDrop->GetList().IsListShown());
}
