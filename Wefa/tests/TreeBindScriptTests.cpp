// The tree classes as scripts use them: a probe window makes a tree control,
// a directory tree and a second tree with "new" and calls their methods,
// one case per call; node wrappers die with their nodes.
#include "ControlTestSupport.h"
#include "ScriptWindowSupport.h"
#include "wefa/wefaDirTree.h"
#include "wefa/wefaTreeCtrl.h"
#include "wefa/wefaTreeCtrl2.h"
#include "zsl/zslInstance.h"
#include "zsl/zslProcess.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"

#include <string>

namespace {

using namespace Weve;

// Run leaves each result in the window text, where the C++ side reads it; B turns a bool into "1"
// or "0" so that several checks fit in one string. The cases share the members: case 1 builds the
// controls and has to come first, 4 binds the veto whose record 5 reads, 7 deletes the node made
// by 6, and 8 uses that node afterwards.
const char* const kpkTreeProbe = R"(
class CTreeVeto
    export var string m_sSeen;
    export var bool m_bAllow;
    export constructor()
        m_bAllow = false;
    endconstructor
    export destructor()
    enddestructor
    export proc bool OnMoveNode(int p_iSource, int p_iTarget)
        m_sSeen = p_iSource.ToString() + ">" + p_iTarget.ToString();
        return m_bAllow;
    endproc
endclass

class CTreeProbe inherit CWindow
    var ^CTreeCtrl m_pxTree;
    var ^CDirTree m_pxDir;
    var ^CTreeCtrl2 m_pxTree2;
    var ^CTreeVeto m_pxVeto;
    var ^CTreeCtrl2.CNode m_pxNode;
    var int m_iA;
    export constructor()
    endconstructor
    export destructor()
        delete m_pxVeto;
    enddestructor
    proc string B(bool p_b)
        if (p_b) then
            return "1";
        endif
        return "0";
    endproc
    export proc bool Run(int p_iCase)
        var int iItem;
        var bool bFound;
        var string sValue;
        var ^CTreeCtrl2.CNode pxLoose;
        if (p_iCase == 1) then
            m_pxTree = new CTreeCtrl();
            AddChild(m_pxTree);
            m_pxDir = new CDirTree();
            AddChild(m_pxDir);
            m_pxTree2 = new CTreeCtrl2();
            AddChild(m_pxTree2);
            m_pxVeto = new CTreeVeto();
            m_iA = m_pxTree^.AddItem(0, "a");
            m_pxTree^.AddItem(0, "b");
            SetText(B(m_pxTree2^.GetSelectedItem() == null));
        endif
        if (p_iCase == 2) then
            m_pxTree^.StartIterate();
            m_pxTree^.Iterate(iItem);
            m_pxTree^.Iterate(iItem);
            bFound = m_pxTree^.Iterate(iItem);
            sValue = B(bFound) + iItem.ToString();
            m_pxTree^.StartIterate();
            m_pxTree^.Iterate(iItem);
            SetText(sValue + " " + B(iItem == m_iA));
        endif
        if (p_iCase == 3) then
            SetText(B(m_pxTree^.GetItemBitmap(-1).IsNull()) + B(m_pxTree^.GetItemBitmap(m_iA).IsNotNull()));
        endif
        if (p_iCase == 4) then
            m_pxTree^.SetAllowItemDragging(true);
            m_pxTree^.m_xOnMoveNode = m_pxVeto^.OnMoveNode;
        endif
        if (p_iCase == 5) then
            SetText(m_pxVeto^.m_sSeen);
            m_pxVeto^.m_bAllow = true;
        endif
        if (p_iCase == 6) then
            m_pxNode = m_pxTree2^.AddItem(null, "n");
            sValue = m_pxNode^.GetText() + m_pxNode^.GetParent()^.NumChildren().ToString();
            sValue = sValue + B(m_pxTree2^.GetRootItem()^.GetParent() == null) + B(m_pxNode^.GetChild(0) == null);
            pxLoose = new CTreeCtrl2.CNode();
            sValue = sValue + B(m_pxTree2^.AddItem(pxLoose, "x") == null);
            delete pxLoose;
            m_pxTree2^.Select(m_pxNode);
            SetText(sValue + B(m_pxTree2^.GetSelectedItem() != null));
        endif
        if (p_iCase == 7) then
            m_pxTree2^.DeleteItem(m_pxNode);
            SetText("deleted");
        endif
        if (p_iCase == 8) then
            SetText(m_pxNode^.GetText());
        endif
        if (p_iCase == 9) then
            SetText(B(m_pxDir^.GetShowOnlyDir()) + m_pxDir^.GetItemPath(-1));
        endif
        return true;
    endproc
endclass
)";

class TreeBindScript : public wefatest::CScriptProbeTest
{
protected:
    void SetUp() override
    {
        CScriptProbeTest::SetUp();
        // A fatal failure inside StartProbe returns from StartProbe alone; the wrapper ends SetUp
        // too, before Run is called without a probe.
        ASSERT_NO_FATAL_FAILURE(StartProbe(kpkTreeProbe, "CTreeProbe"));
        // The "1" says that a new CTreeCtrl2 has no selected item.
        ASSERT_EQ(Run(1), "1");
    }
};

}  // namespace

TEST_F(TreeBindScript, IterationBitmapsAndAnEmptySelection)
{
    // With two items the third Iterate returns false and sets the id to -1, which gives "0-1".
    // After a new StartIterate the first id is a's again, which gives the last "1".
    EXPECT_EQ(Run(2), "0-1 1");
    EXPECT_EQ(Run(3), "11");
    EXPECT_EQ(Run(9), "0");
}

TEST_F(TreeBindScript, AttributeMethodsAreRefusedOnTheTreeControls)
{
    // Children 0 and 1 are the tree control and the directory tree, in the order case 1 adds them.
    for (int32_t iChild : {0, 1}) {
        CClassInstance* pxTree = m_pxProbe->GetChildWindow(iChild)->GetScriptObject()->GetScriptInstance();
        ASSERT_NE(pxTree, nullptr);
        for (int32_t iSlot : {32, 97}) {
            EXPECT_FALSE(pxTree->CallMethod(iSlot, &Process().GetDefCtx())) << iChild << " " << iSlot;
        }
    }
}

TEST_F(TreeBindScript, AScriptOnMoveNodeSeesBothIdsAndMayRefuse)
{
    auto* pxTree = Child<CTreeCtrl>(0);
    ASSERT_NE(pxTree, nullptr);
    const int32_t iA = pxTree->GetChildItem(0, 0);
    const int32_t iB = pxTree->GetChildItem(0, 1);
    Run(4);
    // The veto starts out refusing, so this move reaches the script but changes nothing: a stays
    // at the top level and b stays empty.
    pxTree->MoveNode(iA, iB);
    // Case 5 returns the ids seen and also lets the next move through, so it has to run between
    // the two moves.
    EXPECT_EQ(Run(5), std::to_string(iA) + ">" + std::to_string(iB));
    EXPECT_EQ(pxTree->GetParentItem(iA), 0);
    EXPECT_EQ(pxTree->ItemNumChildren(iB), 0);
    pxTree->MoveNode(iA, iB);
    // After an allowed move the old id finds no text; the node has to be looked up again under its
    // new parent.
    EXPECT_EQ(pxTree->GetItemText(iA), YStr());
    EXPECT_EQ(pxTree->GetItemText(pxTree->GetChildItem(iB, 0)), YStr("a"));
}

TEST_F(TreeBindScript, NodeWrappersDieWithTheirNodes)
{
    // After the text come five checks: the root has one child and no parent, n has no child, a
    // loose node is refused as a parent, and a selection exists.
    EXPECT_EQ(Run(6), "n11111");
    EXPECT_EQ(Run(7), "deleted");
    // Exceptions are switched off and the last error is cleared first, so the error read below
    // comes from case 8.
    Process().GetMonitor().m_bExceptionsDisabled = true;
    Process().GetMonitor().m_iLastVMError = kiVMErrNone;
    // The script still holds its reference to the deleted node, so the call on it has to fail.
    Run(8, kiScriptFailed);
    EXPECT_EQ(Process().GetMonitor().m_iLastVMError, 4);
    // The failed call broke off midway, so its temporaries are released by hand.
    Process().GetDefCtx().ReleaseTemporaries();
}
