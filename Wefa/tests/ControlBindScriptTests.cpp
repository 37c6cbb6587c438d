// The script classes of panes, labels, lines, group boxes, transparent and
// dialog windows as scripts use them: a probe window of a script class
// makes the controls with "new", keeps them in its members and calls their
// methods, one case per call; the test looks at the native controls and at
// the screen.
#include "ControlTestSupport.h"
#include "ScriptWindowSupport.h"
#include "wefa/wefaButton.h"
#include "wefa/wefaDialogWindow.h"
#include "wefa/wefaGroupBox.h"
#include "wefa/wefaLine.h"
#include "wefa/wefaPane.h"
#include "wefa/wefaStaticCtrl.h"
#include "wefa/wefaTransparentWindow.h"
#include "zsl/zslInstance.h"
#include "zsl/zslProcess.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"

#include <memory>
#include <string>

namespace {

using namespace Weve;

// Drives native window controls from a compiled script class and checks both what the script reads
// back and what the screen shows. Case 1 of the probe's Run method builds seven controls that the
// later cases reach through the probe's members, so the fixture runs it before each test. A case
// with something to report writes it into the probe's own text, which the C++ side compares with
// an expected string. The tests look up the same controls by their order of creation. The last
// test builds similar controls from a resource file instead.
const char* const kpkControlProbe = R"(
class CCtlProbe inherit CWindow
    var ^CPane m_pxPane;
    var ^CStaticCtrl m_pxStatic;
    var ^CStaticCtrlEx m_pxEx;
    var ^CLine m_pxLine;
    var ^CGroupBox m_pxBox;
    var ^CTransparentWindow m_pxClear;
    var ^CDialogWindow m_pxDialog;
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
        var point xSize = {70, 40};
        var point xBoxPos = {120, 10};
        var color xBlue = {{32, 64, 128, 255}};
        var color xRed = {{255, 0, 0, 255}};
        var string sValue;
        var ^CBasicButton pxNone;
        if (p_iCase == 1) then
            m_pxPane = new CPane(xPos, xSize, xBlue);
            AddChild(m_pxPane);
            m_pxStatic = new CStaticCtrl(xPos, "Hi", 2);
            AddChild(m_pxStatic);
            m_pxEx = new CStaticCtrlEx();
            AddChild(m_pxEx);
            m_pxLine = new CLine();
            AddChild(m_pxLine);
            m_pxBox = new CGroupBox(xBoxPos, "Status");
            AddChild(m_pxBox);
            m_pxClear = new CTransparentWindow();
            AddChild(m_pxClear);
            m_pxDialog = new CDialogWindow();
            AddChild(m_pxDialog);
            SetText(B(m_pxClear^.GetTransparent()) + m_pxBox^.NumChildWindows().ToString());
        endif
        if (p_iCase == 2) then
            SetText(B(m_pxStatic^.GetBitmapAutoSize(true)) + B(m_pxStatic^.GetBitmapAutoSize(false)));
        endif
        if (p_iCase == 3) then
            m_pxStatic^.SetTextRaw("Raw");
            SetText(m_pxStatic^.GetText());
        endif
        if (p_iCase == 4) then
            m_pxStatic^.SetText("Full");
        endif
        if (p_iCase == 5) then
            m_pxStatic^.SetTextColor(xRed);
        endif
        if (p_iCase == 6) then
            m_pxStatic^.RestoreDefaultTextColor();
        endif
        if (p_iCase == 7) then
            m_pxLine^.SetColor(xRed);
        endif
        if (p_iCase == 8) then
            m_pxEx^.SetTextOutline(m_pxEx^.GetTextOutline());
        endif
        if (p_iCase == 9) then
            SetText(B(m_pxEx^.GetAttrib("width", sValue)) + sValue);
            SetText(GetText() + B(m_pxEx^.GetAttrib("no_such_key", sValue)));
        endif
        if (p_iCase == 10) then
            m_pxDialog^.SetDefButtonOk(pxNone);
        endif
        if (p_iCase == 11) then
            m_pxPane^.SetColor(xRed);
            m_pxLine^.SetLength(30);
            m_pxBox^.AddChild(m_pxPane);
            SetText(m_pxBox^.NumChildWindows().ToString());
        endif
        return true;
    endproc
endclass
)";

// Child<T>(n) counts in the order of the AddChild calls in case 1: 0 pane, 1 label, 2 extended
// label, 3 line, 4 group box, 5 transparent window, 6 dialog. A control added in the middle of
// case 1 would shift the numbers used in the tests.
class ControlBindScript : public wefatest::CScriptProbeTest
{
protected:
    void SetUp() override
    {
        CScriptProbeTest::SetUp();
        // A fatal check inside a helper only leaves that helper. The macro makes SetUp stop as
        // well, before the next line uses m_pxProbe.
        ASSERT_NO_FATAL_FAILURE(StartProbe(kpkControlProbe, "CCtlProbe"));
        m_pxProbe->SetBackgroundType(BT_None);
        // The text is B(GetTransparent()), "1", followed by the child count of the new group box,
        // "0". A mismatch is fatal in SetUp, so no test body runs without its controls.
        ASSERT_EQ(Run(1), "10");
    }
    void Redraw()
    {
        // Mgr().Redraw() on its own draws only what was invalidated, a difference RepaintsPixel
        // depends on.
        m_xDevice.InvalidateAll();
        Mgr().Redraw();
    }
    // Marks the pixel, then redraws only what was invalidated since.
    bool RepaintsPixel(int32_t p_iX, int32_t p_iY, int32_t p_iCase)
    {
        // The full redraw settles earlier changes first. Otherwise something still pending from
        // the test's preparation could repaint the pixel and hide a setter that does not
        // invalidate.
        Redraw();
        const uint32_t iBefore = m_xDevice.GetPixel(p_iX, p_iY).GetARGB();
        // Opaque green is the mark. It works only where the control does not draw that same green,
        // since the result compares the pixel with its old value: still green means the case
        // caused no redraw there.
        m_xDevice.SetPixel(p_iX, p_iY, YColor(0xFF00FF00u));
        Run(p_iCase);
        Mgr().Redraw();
        return m_xDevice.GetPixel(p_iX, p_iY).GetARGB() == iBefore;
    }
};

TEST_F(ControlBindScript, ConstructorsMakeTheControlsWithTheirValues)
{
    auto* pxPane = Child<CPane>(0);
    ASSERT_NE(pxPane, nullptr);
    EXPECT_EQ(wefatest::PntText(pxPane->GetPos()), "5,6");
    EXPECT_EQ(wefatest::PntText(pxPane->GetSize()), "70,40");
    // The script's xBlue is {32, 64, 128, 255} as red, green, blue, alpha. In hex that is 20, 40,
    // 80, FF, and the packed value has alpha on top: 0xFF204080.
    EXPECT_EQ(pxPane->GetColor().GetARGB(), 0xFF204080u);
    auto* pxStatic = Child<CStaticCtrl>(1);
    ASSERT_NE(pxStatic, nullptr);
    EXPECT_STREQ(pxStatic->GetText().c_str(), "Hi");
    // The script passed the alignment as the plain number 2.
    EXPECT_EQ(pxStatic->GetTextAlign(), CStaticCtrl::TA_Right);
    EXPECT_NE(Child<CStaticCtrlEx>(2), nullptr);
    auto* pxLine = Child<CLine>(3);
    ASSERT_NE(pxLine, nullptr);
    // The script called new CLine() without arguments, so black and the length of 100 are
    // defaults. Case 11 sets the length to 30 further down.
    EXPECT_EQ(pxLine->GetColor().GetARGB(), 0xFF000000u);
    EXPECT_EQ(pxLine->GetLength(), 100);
    auto* pxBox = Child<CGroupBox>(4);
    ASSERT_NE(pxBox, nullptr);
    EXPECT_STREQ(pxBox->GetText().c_str(), "Status");
    EXPECT_NE(Child<CTransparentWindow>(5), nullptr);
    auto* pxDialog = Child<CDialogWindow>(6);
    ASSERT_NE(pxDialog, nullptr);
    EXPECT_EQ(pxDialog->GetDefaultOkButton(), 0u);
    // The windows hand out their script objects, so their class names show.
    EXPECT_STREQ(pxPane->GetScriptObject()->GetClassName().c_str(), "CPane");
    // Methods of the classes, and the group box's child methods reach its client.
    EXPECT_EQ(Run(11), "1");
    // Case 11 also moves the pane out of the probe into the group box, which is why the native
    // pointers were fetched by index before it ran.
    EXPECT_EQ(pxPane->GetColor().GetARGB(), 0xFFFF0000u);
    EXPECT_EQ(pxLine->GetLength(), 30);
    EXPECT_EQ(pxPane->GetParentWindow(), pxBox->GetClientWindow());
}

TEST_F(ControlBindScript, StaticControlMethods)
{
    auto* pxStatic = Child<CStaticCtrl>(1);
    ASSERT_NE(pxStatic, nullptr);
    // The argument of GetBitmapAutoSize is not read.
    EXPECT_EQ(Run(2), "11");
    // A new label has the flag on, which gave "1" for both arguments, true and false. Switching it
    // off natively must flip both digits; if the argument mattered, the two would differ.
    pxStatic->SetBitmapAutoSize(false);
    EXPECT_EQ(Run(2), "00");
    // SetTextRaw keeps the bitmap and the size; SetText drops the bitmap.
    CBitmapPtr xBitmap(new CBitmap(8, 8, true));
    pxStatic->SetBitmap(xBitmap);
    // Read after SetBitmap, so a size change caused by the bitmap is not blamed on SetTextRaw.
    const YPnt xSize = pxStatic->GetSize();
    EXPECT_EQ(Run(3), "Raw");
    EXPECT_TRUE(pxStatic->GetBitmap().IsNotNull());
    EXPECT_EQ(wefatest::PntText(pxStatic->GetSize()), wefatest::PntText(xSize));
    Run(4);
    EXPECT_STREQ(pxStatic->GetText().c_str(), "Full");
    EXPECT_TRUE(pxStatic->GetBitmap().IsNull());
}

TEST_F(ControlBindScript, RestoringTheTextColourDrawsInTheSkinsColourAgain)
{
    auto* pxStatic = Child<CStaticCtrl>(1);
    ASSERT_NE(pxStatic, nullptr);
    // Clear of the windows made after it.
    pxStatic->SetPos(20, 150);
    Run(4);
    // Sized after case 4 has set the text, so 60 by 20 holds whatever SetText did to the size.
    pxStatic->SetSize(60, 20);
    Run(5);
    Redraw();
    const YRct xRect = pxStatic->GetAbsRect();
    YPnt xGlyph(-1, -1);
    // Looks row by row for the first pure red pixel. A negative xGlyph.x means none was found yet;
    // both loop conditions test it, so the first hit ends both loops.
    for (int32_t y = xRect.top; y < xRect.bottom && xGlyph.x < 0; ++y) {
        for (int32_t x = xRect.left; x < xRect.right && xGlyph.x < 0; ++x) {
            if (m_xDevice.GetPixel(x, y).GetARGB() == 0xFFFF0000u) {
                xGlyph = YPnt(x, y);
            }
        }
    }
    // Without a hit the position is still -1, -1, and reading that pixel later would prove nothing
    // about the text.
    ASSERT_GE(xGlyph.x, 0);
    Run(6);
    Redraw();
    // The text and position are unchanged, so a glyph still covers this pixel and it shows the
    // colour now in use. The test does not fix the skin's colour, only that it is not red.
    const uint32_t iRestored = m_xDevice.GetPixel(xGlyph.x, xGlyph.y).GetARGB();
    EXPECT_NE(iRestored, 0xFFFF0000u);
    EXPECT_FALSE(pxStatic->HasOwnTextColor());
}

TEST_F(ControlBindScript, SettersThatRedrawAlsoWhenUnchanged)
{
    auto* pxLine = Child<CLine>(3);
    ASSERT_NE(pxLine, nullptr);
    // Sets the same red that case 7 sets again, so the script call changes no value and a repaint
    // must come from the setter invalidating anyway.
    pxLine->SetColor(YColor(0xFFFF0000u));
    pxLine->SetPos(20, 200);
    const YPnt xOnLine = pxLine->GetAbsPos();
    EXPECT_TRUE(RepaintsPixel(xOnLine.x + 10, xOnLine.y, 7));
    auto* pxEx = Child<CStaticCtrlEx>(2);
    ASSERT_NE(pxEx, nullptr);
    pxEx->SetPos(200, 150);
    // Case 8 writes back the outline it has just read, so again nothing changes. The pixel lies
    // ten right and five down from the position set above.
    EXPECT_TRUE(RepaintsPixel(210, 155, 8));
}

TEST_F(ControlBindScript, UnknownAttributesGoToTheWindow)
{
    Child<CStaticCtrlEx>(2)->SetSize(77, 20);
    // Traced: the width lookup succeeds, "1", and yields "77"; the unknown key then adds "0" to
    // that text, giving "1770".
    EXPECT_EQ(Run(9), "1770");
}

TEST_F(ControlBindScript, ClearingTheDefaultOkButtonLetsReturnThrough)
{
    auto* pxDialog = Child<CDialogWindow>(6);
    ASSERT_NE(pxDialog, nullptr);
    auto* pxButton = new CButton();
    KeepScriptWindow(pxButton->GetHandle());
    ASSERT_TRUE(pxDialog->AddChild(pxButton));
    // A real button is set first, so the 0 expected after case 10 is a change and not just the
    // starting value.
    pxDialog->SetDefaultOkButton(pxButton->GetHandle());
    // The script declares pxNone but never assigns it, so case 10 passes a null reference, which
    // must end up as handle 0.
    Run(10);
    EXPECT_EQ(pxDialog->GetDefaultOkButton(), 0u);
    EXPECT_FALSE(pxDialog->DispatchMessage(WefaMakeMessage(UIMsg::sCtrlKey, CDialogWindow::kiReturnKey, 0)));
}

TEST_F(ControlBindScript, SlotsTheClassesDoNotHaveAreRefused)
{
    for (const char* pkClass : {"CTransparentWindow", "CGroupBox"}) {
        const int32_t iType = Process().GetTypeMgr().FindTypeByName(YStr(pkClass));
        ASSERT_GE(iType, 0) << pkClass;
        // Both rounds wrap the same native group box, even under the type CTransparentWindow; only
        // the type index differs. The wrapper is deleted at the end of each round.
        std::unique_ptr<CClassInstance> pxSelf(
            ZslNewReferenceWrapper(&Process(), iType, static_cast<CWindow*>(Child<CGroupBox>(4))));
        CVMStack& rxStack = Process().GetDefCtx().m_xStack;
        // Notes the stack height before the argument word is pushed. Whatever the refused call
        // leaves above this mark is dropped below, so the next round starts level.
        const int32_t iTop = rxStack.GetTop();
        rxStack.PushDW(0);
        EXPECT_FALSE(pxSelf->CallMethod(131, &Process().GetDefCtx())) << pkClass;
        rxStack.Drop(rxStack.GetTop() - iTop);
    }
}

// The entries cover controls with attributes of their own, a control nested in another (Note in
// Box), and a type name that no class has (Odd).
const char* const kpkControlSrf = R"(Root {
	Panel {
		Back {
			type = 'CPane'
			pos_x = 4
			pos_y = 6
			width = 120
			height = 90
			color = '32,64,128,255'
		}
		Title {
			type = 'CStaticCtrl'
			text = 'Controls'
			alignment = 'right'
			textcolor = '255,255,255,255'
		}
		Rule {
			type = 'CLine'
			pos_y = 20
			length = 80
		}
		Box {
			type = 'CGroupBox'
			pos_y = 30
			caption = 'Status'
			Note {
				type = 'CStaticCtrlEx'
				text = 'game mode started'
				alignment_h = 'left'
			}
		}
		Odd {
			type = 'CNoSuchControl'
		}
	}
}
)";

// A resource file makes real controls through the script classes, each
// with its attributes, children of a group box inside its client.
TEST_F(ControlBindScript, ResourceFilesBuildTheControls)
{
    // Must exist before InitFromResource runs, because the message about the unknown class is
    // written while loading.
    const tltest::CLogCapture xLog;
    ASSERT_TRUE(m_xTemp.Write("panel.srf", kpkControlSrf));
    Mgr().SetResourcePath(m_xTemp.Path().string().c_str());
    auto* pxRoot = Make<CWindow>();
    // The first name is the file, panel.srf without its extension; the second is the block inside
    // it.
    ASSERT_TRUE(pxRoot->InitFromResource("panel", "Panel"));
    auto* pxBack = dynamic_cast<CPane*>(pxRoot->GetControl("Back"));
    ASSERT_NE(pxBack, nullptr);
    EXPECT_EQ(wefatest::PntText(pxBack->GetPos()), "4,6");
    EXPECT_EQ(wefatest::PntText(pxBack->GetSize()), "120,90");
    EXPECT_EQ(pxBack->GetColor().GetARGB(), 0xFF204080u);
    auto* pxTitle = dynamic_cast<CStaticCtrl*>(pxRoot->GetControl("Title"));
    ASSERT_NE(pxTitle, nullptr);
    EXPECT_STREQ(pxTitle->GetText().c_str(), "Controls");
    EXPECT_EQ(pxTitle->GetTextAlign(), CStaticCtrl::TA_Right);
    EXPECT_EQ(pxTitle->GetTextColor().GetARGB(), 0xFFFFFFFFu);
    auto* pxRule = dynamic_cast<CLine*>(pxRoot->GetControl("Rule"));
    ASSERT_NE(pxRule, nullptr);
    EXPECT_EQ(pxRule->GetLength(), 80);
    EXPECT_EQ(pxRule->GetStoredPos().y, 20);
    auto* pxBox = dynamic_cast<CGroupBox*>(pxRoot->GetControl("Box"));
    ASSERT_NE(pxBox, nullptr);
    EXPECT_STREQ(pxBox->GetText().c_str(), "Status");
    // The count covers the client's children, here just Note; the client window itself, which is
    // Note's parent, is not included.
    ASSERT_EQ(pxBox->NumChildWindows(), 1);
    auto* pxNote = dynamic_cast<CStaticCtrlEx*>(pxBox->GetChildWindow(0));
    ASSERT_NE(pxNote, nullptr);
    EXPECT_EQ(pxNote->GetParentWindow(), pxBox->GetClientWindow());
    EXPECT_STREQ(pxNote->GetText().c_str(), "game mode started");
    EXPECT_EQ(pxNote->GetTextAlignH(), CStaticCtrlEx::TAH_Left);
    // An unknown class does not stop the load: the entry becomes a plain CWindow that is still
    // found by its name.
    EXPECT_STREQ(pxRoot->GetControl("Odd")->GetClassDescription().c_str(), "CWindow");
    EXPECT_TRUE(xLog.Has("InitFromResource: class CNoSuchControl not found!"));
}

}  // namespace
