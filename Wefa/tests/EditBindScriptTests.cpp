// The script classes of the edit control and the script view as scripts
// use them: constructors, removed inherited methods, the file-name-safe
// flag, the font mode, the script view's file and its refusals, and a
// script subclass receiving the edit's changes.
#include "ControlTestSupport.h"
#include "ScriptWindowSupport.h"
#include "wefa/wefaEdit.h"
#include "wefa/wefaEdit2.h"
#include "wefa/wefaScriptView.h"
#include "zsl/zslProcess.h"
#include "zsl/zslScriptPath.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"

#include <string>

namespace {

using namespace Weve;

// One script class serves all the tests: Run picks a branch by number, and the branches that
// report do so by writing a string into the probe's own text, which the test reads back. The
// member pointers outlive a call, so the branches have an order: 1 makes the edits that 2, 3, 4,
// 5, 8 and 9 use, 6 must come before 7, and 10 before 11. B() turns a flag into a digit, so
// "a:b10" reads as the text "a:b", multi-line on, fixed font off.
const char* const kpkEditProbe = R"(
class CCountingEdit inherit CEdit
    export var int m_iChanges;
    export constructor()
    endconstructor
    export destructor()
    enddestructor
    export proc bool OnChange()
        m_iChanges = m_iChanges + 1;
        return true;
    endproc
endclass

class CEditProbe inherit CWindow
    var ^CEdit m_pxEdit;
    var ^CScriptView m_pxView;
    var ^CCountingEdit m_pxCounting;
    var ^CEdit2 m_pxView2;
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
        var ^CWindow pxWindow;
        if (p_iCase == 1) then
            m_pxEdit = new CEdit(xPos, "a:b", true);
            AddChild(m_pxEdit);
            m_pxCounting = new CCountingEdit();
            AddChild(m_pxCounting);
            SetText(m_pxEdit^.GetText() + B(m_pxEdit^.GetMultiLine()) + B(m_pxEdit^.GetForceFixedFont()));
        endif
        if (p_iCase == 2) then
            m_pxEdit^.SetFileSysSafe(true);
            m_pxEdit^.InsertTextAtCursor("x");
            SetText(m_pxEdit^.GetText() + B(m_pxEdit^.GetFileSysSafe()));
        endif
        if (p_iCase == 3) then
            m_pxEdit^.SetForceFixedFont(true);
            SetText(B(m_pxEdit^.GetForceFixedFont()));
            m_pxEdit^.SetForceFixedFont(false);
            SetText(GetText() + B(m_pxEdit^.GetForceFixedFont()));
        endif
        if (p_iCase == 4) then
            pxWindow = m_pxEdit;
            pxWindow^.AutoSize(true);
        endif
        if (p_iCase == 5) then
            pxWindow = m_pxEdit;
            pxWindow^.SetCmd("x", m_pxEdit^.OnChange);
        endif
        if (p_iCase == 6) then
            m_pxView = new CScriptView(xPos, GetText());
            AddChild(m_pxView);
            SetText(m_pxView^.GetText() + "|" + B(m_pxView^.GetReadOnly()) + B(m_pxView^.GetWordWrap()));
        endif
        if (p_iCase == 7) then
            pxWindow = m_pxView;
            pxWindow^.AutoSize(true);
        endif
        if (p_iCase == 8) then
            m_pxCounting^.SetText("one");
            m_pxCounting^.InsertTextAtCursor("two");
            SetText(m_pxCounting^.m_iChanges.ToString());
        endif
        if (p_iCase == 10) then
            m_pxView2 = new CEdit2(xPos, "a\\nb");
            m_pxView2^.SetMultiline(true);
            m_pxView2^.SetTextAlign(2);
            SetText(B(m_pxView2^.GetMultiline()) + m_pxView2^.GetTextAlign().ToString());
            AddChild(m_pxView2);
        endif
        if (p_iCase == 11) then
            pxWindow = m_pxView2;
            pxWindow^.DeleteAllChildren();
        endif
        if (p_iCase == 9) then
            m_pxEdit^.SetSelection(-5, 2147483647);
            m_pxEdit^.SetCursorIndex(1000);
            m_pxEdit^.SetTextLimit(-1);
            SetText(m_pxEdit^.GetCursorIndex().ToString() + "|" + m_pxEdit^.GetText());
        endif
        return true;
    endproc
endclass
)";

// SetUp runs case 1 for each test, so the plain edit is child 0 of the probe and the counting edit
// child 1. Views made by cases 6 and 10 follow from index 2 on.
class EditBindScript : public wefatest::CScriptProbeTest
{
protected:
    void SetUp() override
    {
        CScriptProbeTest::SetUp();
        // A fatal failure inside StartProbe would end only that function. The wrapper ends SetUp
        // too, so the lines below do not touch a probe that did not start.
        ASSERT_NO_FATAL_FAILURE(StartProbe(kpkEditProbe, "CEditProbe"));
        Process().GetMonitor().m_bExceptionsDisabled = true;
        // Only the first root is set, to the directory WriteFile fills; case 6 has its paths
        // looked up there.
        CZslScriptPaths::SetRoots(m_sRoot.c_str(), nullptr, nullptr, nullptr);
        ASSERT_TRUE(Run(1));
    }
    void TearDown() override
    {
        CScriptProbeTest::TearDown();
        // The roots are static state, so they are reset here or the next test would inherit this
        // one's directory.
        CZslScriptPaths::SetRoots(nullptr, nullptr, nullptr, nullptr);
    }
    // The script's Run ends in "return true" whatever the case number, so false here means the
    // call broke off, not that a branch reported a failure.
    bool Run(int32_t p_iCase) { return CallRun(p_iCase, true) == kiScriptTrue; }
    int32_t LastError() { return Process().GetMonitor().m_iLastVMError; }
    // The probe passes its own text as the script view's path.
    void SetPath(const char* p_pkPath) { m_pxProbe->SetText(p_pkPath); }
    // A file below the scripts' data root.
    void WriteFile(const char* p_pkName, const std::string& p_krBytes)
    {
        ASSERT_TRUE(m_xTemp.Write(p_pkName, p_krBytes));
    }

    // The initialiser may use m_xTemp because base class members are built first. As a member the
    // string also outlives the reset of the roots in TearDown.
    std::string m_sRoot = m_xTemp.Path().generic_string();
    tltest::CLogCapture m_xLog;
};

}  // namespace

TEST_F(EditBindScript, ConstructorFlagsAndTheFileNameSafeFlag)
{
    EXPECT_EQ(Text(), "a:b10");
    CEdit* pxEdit = Child<CEdit>(0);
    ASSERT_NE(pxEdit, nullptr);
    EXPECT_EQ(wefatest::PntText(pxEdit->GetPos()), "5,6");
    // Setting the flag leaves the text; a change that is no file name is dropped.
    ASSERT_TRUE(Run(2));
    // The text with an "x" added would still hold the colon, so the insert is refused whole and
    // only the digit of the flag follows "a:b".
    EXPECT_EQ(Text(), "a:b1");
    ASSERT_TRUE(Run(3));
    // Case 3 writes one digit after switching the font mode on and appends another after switching
    // it off.
    EXPECT_EQ(Text(), "10");
    ASSERT_TRUE(Run(9));
    // A text limit of -1 counts as 0. That empties the text, and the cursor, sent to 1000 just
    // before, ends at 0.
    EXPECT_EQ(Text(), "0|");
}

TEST_F(EditBindScript, RemovedMethodsFailTheCall)
{
    // Both cases call through a pointer to CWindow, so the script compiles and the refusal shows
    // only at run time, as a failed call with a VM error.
    for (int32_t iCase : {4, 5}) {
        EXPECT_FALSE(Run(iCase)) << iCase;
        EXPECT_EQ(LastError(), kiVMErrPureVirtual) << iCase;
    }
    // A missing file still gives a view, one that holds the error line, so case 7 has an object to
    // call.
    SetPath("no_such_file.txt");
    ASSERT_TRUE(Run(6));
    EXPECT_FALSE(Run(7));
    EXPECT_EQ(LastError(), kiVMErrPureVirtual);
}

TEST_F(EditBindScript, TheScrollingTextView)
{
    ASSERT_TRUE(Run(10));
    EXPECT_EQ(Text(), "12");
    auto* pxView = dynamic_cast<CEdit2*>(m_pxProbe->GetChildWindow(2));
    ASSERT_NE(pxView, nullptr);
    // The view has joined the probe only at the end of case 10, so the manager gets a tick before
    // the lines are counted.
    Mgr().Tick();
    EXPECT_EQ(pxView->GetLines().size(), 2u);
    EXPECT_FALSE(Run(11));
    EXPECT_EQ(LastError(), kiVMErrPureVirtual);
}

TEST_F(EditBindScript, AScriptSubclassReceivesTheChanges)
{
    ASSERT_TRUE(Run(8));
    // SetText and InsertTextAtCursor each reach the script's OnChange once, hence 2.
    EXPECT_EQ(Text(), "2");
}

TEST_F(EditBindScript, TheScriptViewShowsAFileOrTheErrorLine)
{
    // The zero byte is added as a char because inside a literal it would end the C string. The
    // text the view shows must stop in front of it, without "hidden".
    WriteFile("edit_view_a.txt", std::string("line one\nline two is longer than the view\n") + '\0' + "hidden");
    SetPath("edit_view_a.txt");
    ASSERT_TRUE(Run(6));
    EXPECT_EQ(Text(), "line one\nline two is longer than the view\n|10");
    auto* pxView = dynamic_cast<CScriptView*>(m_pxProbe->GetChildWindow(2));
    ASSERT_NE(pxView, nullptr);
    EXPECT_TRUE(pxView->GetMultiLine());
    EXPECT_TRUE(pxView->GetForceFixedFont());
    // Not wrapped: two lines and the empty one after the last line feed.
    EXPECT_EQ(pxView->GetLineStarts().size(), 4u);

    // A second view is added and the first stays a child, so this one is found at index 3.
    WriteFile("edit_view_empty.txt", "");
    SetPath("edit_view_empty.txt");
    ASSERT_TRUE(Run(6));
    EXPECT_EQ(Text(), "|10");
    pxView = dynamic_cast<CScriptView*>(m_pxProbe->GetChildWindow(3));
    ASSERT_NE(pxView, nullptr);
    EXPECT_EQ(pxView->GetTextLimit(), 0);

    // clang-format off
    const char* const apkRefused[] = {"missing/file.zsl", "../outside.txt", "C:\\Windows\\win.ini", "edit_view_big.txt"};
    // clang-format on
    WriteFile("edit_view_big.txt", std::string(10 << 20, 'b'));
    // SetPath must run in each round, since case 6 overwrites the probe's text with its result.
    // The refused paths are a missing one, one that climbs out of the root, an absolute one and a
    // file of 10485760 bytes, above the 4194304 allowed.
    for (const char* pkPath : apkRefused) {
        SetPath(pkPath);
        ASSERT_TRUE(Run(6));
        EXPECT_EQ(Text(), std::string("error: could not open file ") + pkPath + "|10");
    }
    EXPECT_TRUE(m_xLog.Has("CScriptView: 'edit_view_big.txt' is larger than 4194304 bytes or unreadable"));
}
