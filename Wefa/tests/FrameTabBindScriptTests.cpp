// The frame, dialog, tab and menu script classes as scripts use them: a
// probe window makes them with "new" and calls their methods, one case per
// call; the native side checks what the calls did.
#include "ControlTestSupport.h"
#include "DirScanDouble.h"
#include "ScriptWindowSupport.h"
#include "wefa/wefaContextMenu.h"
#include "wefa/wefaMenu.h"
#include "wefa/wefaMessageBox.h"
#include "wefa/wefaSelectDirDialog.h"
#include "wefa/wefaTabCtrl.h"

#include <set>
#include <string>
#include <typeinfo>

namespace {

using namespace Weve;

// The members of CFrameProbe live on between calls of Run, so later cases use what case 1 and
// other earlier cases made. The order of AddChild in case 1 gives the indexes the native tests
// look up: sink 0, frame 1, multi-row tabs 2, flat tabs 3, menu 4, directory dialog 5. The OK
// button is a child of the frame and takes no index here. A case reports by setting the probe's
// text, so a new child belongs after the last AddChild.
const char* const kpkFrameProbe = R"(
class CBoxSink inherit CWindow
    export var int m_iResult;
    export var int m_iCalls;
    export constructor()
        m_iResult = -1;
        m_iCalls = 0;
    endconstructor
    export destructor()
    enddestructor
    export proc void Take(int p_iResult)
        m_iResult = p_iResult;
        m_iCalls = m_iCalls + 1;
    endproc
endclass

class CDirSub inherit CSelectDirDialog
    export var string m_sChosen;
    export constructor()
        m_sChosen = "none";
    endconstructor
    export destructor()
    enddestructor
    export proc bool OnOK(string p_sPath)
        m_sChosen = "ok " + p_sPath;
        return true;
    endproc
endclass

class CFrameProbe inherit CWindow
    var ^CBoxSink m_pxSink;
    var ^CFrameWindow m_pxFrame;
    var ^CButton m_pxOk;
    var ^CTabCtrl m_pxTabs;
    var ^CTabCtrl m_pxFlat;
    var ^CWindow m_pxPage;
    var ^CMenu m_pxMenu;
    var ^CDropButton m_pxFile;
    var ^CDropButton m_pxEdit;
    var ^CContextMenu m_pxCtx;
    var ^CDirSub m_pxDir;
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
        var point xPos = {10, 10};
        var string sText;
        if (p_iCase == 1) then
            m_pxSink = new CBoxSink();
            AddChild(m_pxSink);
            m_pxFrame = new CFrameWindow(xPos, CFrameWindow.WS_Default, "Demo");
            AddChild(m_pxFrame);
            m_pxOk = new CButton();
            m_pxFrame^.AddChild(m_pxOk);
            m_pxTabs = new CTabCtrl(true);
            AddChild(m_pxTabs);
            m_pxFlat = new CTabCtrl(false);
            AddChild(m_pxFlat);
            m_pxMenu = new CMenu();
            AddChild(m_pxMenu);
            m_pxDir = new CDirSub();
            AddChild(m_pxDir);
            SetText("made");
        endif
        if (p_iCase == 2) then
            CMessageBox.MsgBox("Note", "Text");
        endif
        if (p_iCase == 3) then
            CMessageBox.MsgBox_YESNO("Ask", "Sure?", CMessageBox.SMB_ICONQUESTION, m_pxSink^.Take);
        endif
        if (p_iCase == 4) then
            SetText(m_pxSink^.m_iCalls.ToString() + " " + m_pxSink^.m_iResult.ToString() + " " + CMessageBox.GetLastResult().ToInt().ToString());
        endif
        if (p_iCase == 5) then
            m_pxFrame^.SetDefButtonOk(m_pxOk);
            m_pxFrame^.SetDefButtonCancel(m_pxOk);
        endif
        if (p_iCase == 6) then
            m_pxFrame^.SetDefButtonCancelClose();
        endif
        if (p_iCase == 7) then
            m_pxFrame^.SetDefButtonOk(null);
            m_pxFrame^.SetCaption("Renamed");
            m_pxFrame^.SetSizable(false);
            SetText(m_pxFrame^.GetCaption() + " " + m_pxFrame^.GetStyle().ToInt().ToString() + " " + B(m_pxFrame^.GetSizable()));
        endif
        if (p_iCase == 8) then
            m_pxPage = new CWindow();
            // One call a statement: operands are evaluated right to left.
            sText = m_pxTabs^.AddTab("Plain").ToString();
            sText = sText + m_pxTabs^.AddTab("Given", m_pxPage, false).ToString();
            sText = sText + m_pxTabs^.AddTab("Tip", null, "tip").ToString();
            SetText(sText + " " + m_pxTabs^.GetNumTabs().ToString() + " " + B(m_pxTabs^.GetTabWindow(0) != null));
        endif
        if (p_iCase == 9) then
            m_pxPage^.Delete();
            SetText(B(m_pxTabs^.GetTabWindow(1) == null) + B(m_pxTabs^.GetTabWindow(99) == null) + B(m_pxTabs^.GetTabWindow(-1) == null));
        endif
        if (p_iCase == 10) then
            m_pxFlat^.AddTab("Plain");
            m_pxFlat^.AddTab("Given");
            m_pxFlat^.AddTab("Tip");
        endif
        if (p_iCase == 11) then
            m_pxCtx = new CContextMenu(GetSHWND());
            m_pxCtx^.AddItem("Cut", 7);
            m_pxCtx^.AddItem("Copy", 8);
            SetText(m_pxCtx^.NumItems().ToString());
            m_pxCtx^.Show();
            SetText(GetText() + " " + m_pxCtx^.NumItems().ToString());
        endif
        if (p_iCase == 12) then
            m_pxFile = new CDropButton(xPos, "File");
            m_pxEdit = new CDropButton(xPos, "Edit");
            sText = m_pxMenu^.AddDropButton(m_pxFile).ToString();
            sText = sText + m_pxMenu^.AddDropButton(m_pxEdit).ToString();
            SetText(sText + m_pxMenu^.AddDropButton(null).ToString());
        endif
        if (p_iCase == 13) then
            sText = m_pxMenu^.DeleteDropButton(m_pxEdit).ToString();
            SetText(sText + m_pxMenu^.DeleteDropButton(m_pxEdit).ToString());
            // Out of the menu the button is the script's to delete.
            m_pxEdit^.Delete();
        endif
        if (p_iCase == 14) then
            SetText(m_pxDir^.m_sChosen);
        endif
        return true;
    endproc
endclass
)";

// Each test begins with a new probe on which case 1 has already run. Tests then mix script cases
// with direct calls on the same native windows.
class FrameTabBindScript : public wefatest::CScriptProbeTest
{
protected:
    // The drives and the scan double are put in place before the probe starts, because case 1
    // already makes the directory dialog whose tree shows them.
    void SetUp() override
    {
        CScriptProbeTest::SetUp();
        wefatest::AddFloppyAndSystemDrives(m_xPlatform);
        m_xPlatform.m_pxScan = &m_xScan;
        // A fatal failure inside a helper ends only that helper. The macro carries it on, so SetUp
        // stops instead of running case 1 without a probe.
        ASSERT_NO_FATAL_FAILURE(StartProbe(kpkFrameProbe, "CFrameProbe"));
        ASSERT_EQ(Run(1), "made");
    }
    // The modal box a script opened, clicked on its button.
    CMessageBox* ModalBox()
    {
        // The manager gets one pass before the box is looked up. With no modal window, or one of
        // another type, the cast gives null, so callers assert on the result before they use it.
        Mgr().Tick();
        return dynamic_cast<CMessageBox*>(Mgr().GetModalWindow());
    }
    // The click is sent as the button's own message to its box, without pointer input, so the
    // box's place on screen does not matter. The box and the button index must be valid, as both
    // are used unchecked.
    void Press(CMessageBox* p_pxBox, int32_t p_iButton)
    {
        Mgr().SendMessage(WefaMakeSenderMessage(UIMsg::sBtnClik, p_pxBox->GetButton(p_iButton)->GetHandle(), 0, 0),
                          p_pxBox->GetHandle());
        // Checks after Press look at the state after this pass, when the box is expected to be
        // gone and the callback to have run.
        Mgr().Tick();
    }

    // The platform holds just the address of this object, so it has to live as long as the fixture
    // does.
    wefatest::CScanDouble m_xScan;
};

}  // namespace

TEST_F(FrameTabBindScript, MessageBoxesOpenedFromScripts)
{
    Run(2);
    CMessageBox* pxNote = ModalBox();
    ASSERT_NE(pxNote, nullptr);
    // The script gave no style, so this is what the two-argument MsgBox chooses by itself.
    EXPECT_EQ(pxNote->GetBoxStyle(), CMessageBox::SMB_OK | CMessageBox::SMB_ICONINFO);
    EXPECT_EQ(pxNote->NumButtons(), 1);
    // The window text is the first argument of MsgBox, not the second one, "Text".
    EXPECT_EQ(pxNote->GetText(), "Note");
    Press(pxNote, 0);
    EXPECT_EQ(Mgr().GetModalWindow(), nullptr);
    // Case 4 prints the sink's call count, the sink's result and the last box result. Here 0 and
    // -1 are still the values from the sink's constructor, while 1 comes from the box just closed.
    EXPECT_EQ(Run(4), "0 -1 1") << "nothing called back, the result recorded";

    Run(3);
    CMessageBox* pxAsk = ModalBox();
    ASSERT_NE(pxAsk, nullptr);
    EXPECT_EQ(pxAsk->GetBoxStyle(), 1028);
    Press(pxAsk, 0);
    // The sink's method was passed as m_pxSink^.Take. One call arrived, and its argument 3 equals
    // what GetLastResult gives.
    EXPECT_EQ(Run(4), "1 3 3") << "the callback received SID_YES";
    EXPECT_EQ(m_iScriptErrors, 0);
}

TEST_F(FrameTabBindScript, TheFrameWindowsDefaultButtonsAndCaption)
{
    auto* pxFrame = Child<CFrameWindow>(1);
    ASSERT_NE(pxFrame, nullptr);
    EXPECT_EQ(pxFrame->GetStyle(), CFrameWindow::WS_Default);
    EXPECT_EQ(pxFrame->GetCaption(), "Demo");
    Run(5);
    // The frame's child 0 is the script's button from case 1. The defaults are kept as window
    // handles, so the handle is what gets compared.
    const CWindowHandle iOk = pxFrame->GetChildWindow(0)->GetHandle();
    EXPECT_EQ(pxFrame->GetDefaultOkButton(), iOk);
    EXPECT_EQ(pxFrame->GetDefaultCancelButton(), iOk);
    Run(6);
    EXPECT_EQ(pxFrame->GetDefaultOkButton(), iOk) << "SetDefButtonCancelClose changes nothing";
    EXPECT_EQ(pxFrame->GetDefaultCancelButton(), iOk);
    EXPECT_EQ(pxFrame->GetStyle(), CFrameWindow::WS_Default);
    // The style still reads 31, the default, after SetSizable(false), although GetSizable now
    // answers 0. The style number alone therefore does not tell whether the frame can be sized.
    EXPECT_EQ(Run(7), "Renamed 31 0");
    EXPECT_EQ(pxFrame->GetDefaultOkButton(), 0u) << "null clears";
    EXPECT_EQ(pxFrame->GetDefaultCancelButton(), iOk);
}

TEST_F(FrameTabBindScript, TabsFromScripts)
{
    // The first three digits are the indexes the AddTab calls returned, 0, 1 and 2. Then come the
    // number of tabs and a 1, because the label-only tab has a page.
    EXPECT_EQ(Run(8), "012 3 1");
    auto* pxTabs = Child<CTabCtrl>(2);
    ASSERT_NE(pxTabs, nullptr);
    EXPECT_TRUE(pxTabs->GetMultiRow());
    const CTabCtrl::STab* pkPlain = pxTabs->GetTab(0);
    ASSERT_NE(pkPlain, nullptr);
    EXPECT_TRUE(pkPlain->m_bOwnPage) << "the label-only form owns its page";
    const CWindow* pkPlainPage = pxTabs->GetTabPage(0);
    ASSERT_NE(pkPlainPage, nullptr);
    // The page made for a bare label is exactly a CWindow; typeid would tell a derived class apart
    // where a cast would not.
    EXPECT_EQ(typeid(*pkPlainPage), typeid(CWindow));
    // The script passed its own page with false, so the tab control does not own it and case 9 may
    // delete it.
    EXPECT_FALSE(pxTabs->GetTab(1)->m_bOwnPage);
    EXPECT_EQ(pxTabs->GetTab(2)->m_sToolTip, "tip");
    // A null page is stored as handle 0, and no page is made in its place.
    EXPECT_EQ(pxTabs->GetTab(2)->m_iPage, 0u);
    // This needs case 8 first, which made the page now deleted. The tab with index 1 itself is
    // still there; the indexes 99 and -1 lie outside the list.
    EXPECT_EQ(Run(9), "111") << "a deleted page and tabs outside give null";

    // Multi-row or not, the headers form one row at the same places.
    Run(10);
    auto* pxFlat = Child<CTabCtrl>(3);
    ASSERT_NE(pxFlat, nullptr);
    // Equal sizes and equal labels leave the multi-row setting as the difference between the two
    // controls.
    pxTabs->SetSize(300, 100);
    pxFlat->SetSize(300, 100);
    Mgr().Tick();
    std::set<int32_t> aiHit;
    for (int32_t iY : {2, 12, 40}) {
        // Columns 0, 3, 6 and so on to 297 are probed at three heights, 300 points in all.
        for (int32_t iX = 0; iX < 300; iX += 3) {
            const int32_t iTab = pxTabs->HitTestHeader(YPnt(iX, iY));
            EXPECT_EQ(iTab, pxFlat->HitTestHeader(YPnt(iX, iY))) << iX << "," << iY;
            aiHit.insert(iTab);
        }
    }
    // Without this check the comparison above would also pass if both controls answered -1
    // everywhere.
    EXPECT_EQ(aiHit, std::set<int32_t>({-1, 0, 1, 2})) << "every header met along the row";
}

TEST_F(FrameTabBindScript, ContextMenuAndMenuBarFromScripts)
{
    // After two AddItem calls the count is still 0. It becomes 2 once Show has run.
    EXPECT_EQ(Run(11), "0 2") << "NumItems counts the entry windows Show made";
    auto* pxMenu = dynamic_cast<CContextMenu*>(Mgr().GetModalWindow());
    ASSERT_NE(pxMenu, nullptr);
    // The owner is the window whose handle the script passed to the constructor, here the probe
    // itself.
    EXPECT_EQ(pxMenu->GetOwner(), m_pxProbe->GetHandle());
    // The menu is modal, so it is taken away before the menu bar is tried.
    pxMenu->Destroy();
    Mgr().Tick();

    // The two buttons get the indexes 0 and 1, and a null button is refused with -1.
    EXPECT_EQ(Run(12), "01-1");
    auto* pxBar = Child<CMenu>(4);
    ASSERT_NE(pxBar, nullptr);
    pxBar->UpdateVisualization();
    ASSERT_EQ(pxBar->NumDropButtons(), 2);
    EXPECT_EQ(pxBar->GetDropButton(0)->GetStoredPos().x, 0);
    // The buttons stand side by side without a gap: the second begins where the width of the first
    // ends.
    EXPECT_EQ(pxBar->GetDropButton(1)->GetStoredPos().x, pxBar->GetDropButton(0)->GetWidth());
    // Removing the "Edit" button gives 1. Removing it a second time gives -1, as it is no longer
    // in the menu.
    EXPECT_EQ(Run(13), "1-1");
}

TEST_F(FrameTabBindScript, TheDirectoryDialogsOkReachesTheScriptsOverride)
{
    auto* pxDialog = Child<CSelectDirDialog>(5);
    ASSERT_NE(pxDialog, nullptr);
    CDirTree* pxTree = pxDialog->GetTree();
    // Index 1 below item 0 is the drive whose path, "C:", the override receives.
    pxTree->Select(pxTree->GetChildItem(0, 1));
    pxDialog->FireOnOK();
    // The native call ran the script's OnOK, which stored the path. Had the override not been
    // reached, the text would still be "none" from the constructor.
    EXPECT_EQ(Run(14), "ok C:");
}
