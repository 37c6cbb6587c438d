// Tree nodes, their pre-order walk, and the second tree control: rows from
// the frame insets, selection rules, the mouse through the window
// manager's input, and the refusals that keep scripts' nodes sound.
#include "TreeTestSupport.h"
#include "wefa/wefaTreeCtrl2.h"

#include <algorithm>

using namespace Weve;
using namespace wefatest;

namespace {

constexpr uint32_t kiInRDown = 516;

// Counts the native event defaults in the order they ran.
class CRecTree2 : public CTreeCtrl2
{
public:
    // These overrides do not call the base class. What the tests still see, such as a folder
    // toggling on a double click or the parent receiving sTRBDwn, therefore happens outside the
    // native defaults.
    bool OnSelect() override { return Note("select"); }
    bool OnLButtonDoubleClick() override { return Note("dbl"); }
    bool OnRButtonDown() override { return Note("right"); }
    bool Note(const char* p_pkWhat)
    {
        m_sEvents += (m_sEvents.empty() ? "" : " ") + std::string(p_pkWhat);
        return true;
    }
    std::string m_sEvents;
};

// Writes each visited node's text and depth. The flag given to Next concerns the node returned
// last, so it is worked out after that node and passed in the following call; the first call has
// no such node and passes false.
std::string WalkTexts(CTreeNode* p_pxRoot, const std::string& p_krSkipAfter)
{
    std::string sTexts;
    CTreeNodeIterator xWalk(p_pxRoot);
    bool bSkip = false;
    for (CTreeNode* pxNode = xWalk.Next(false); pxNode != nullptr; pxNode = xWalk.Next(bSkip)) {
        sTexts += std::string(pxNode->m_sText.c_str()) + std::to_string(xWalk.GetDepth());
        bSkip = pxNode->m_sText.c_str() == p_krSkipAfter;
    }
    return sTexts;
}

// AppendChild returns the new child's index, which GetChild turns into the node.
CTreeNode* Child(CTreeNode* p_pxParent, const char* p_pkText)
{
    CTreeNode* pxChild = p_pxParent->GetChild(p_pxParent->AppendChild());
    pxChild->m_sText = p_pkText;
    return pxChild;
}

class TreeCtrl2Test : public CControlTest
{
protected:
    void SetUp() override
    {
        CControlTest::SetUp();
        CTreeTestSkin::EnsureRegistered(&m_xDevice);
    }
    // A 200 x 150 tree at (10, 10) with the given top inset.
    CRecTree2* Tree(int32_t p_iTopInset = 0)
    {
        auto* pxTree = Add<CRecTree2>();
        pxTree->SetPos(10, 10);
        pxTree->SetSize(200, 150);
        pxTree->SetVisualization(kxTreeSkin);
        pxTree->UpdateVisualization();
        // Set after the skin is in place, so the given top inset is the one the rows start from.
        pxTree->SetFrameSize(0, p_iTopInset, 0, 0);
        return pxTree;
    }
    // A click on the text of the row at content y (texts of depth 1 start at x 20).
    void Click(uint32_t p_iMessage, int32_t p_iX, int32_t p_iRowY, uint8_t p_iMods = 0)
    {
        // 1 stands for Shift and 2 for Control. They are set just around the feed, so the next
        // click starts without them.
        m_xPlatform.m_iModifiers = p_iMods;
        // Far apart in time, so two clicks never make a double click.
        Feed({{p_iMessage, 10 + p_iX, 10 + p_iRowY + 5, 600}, {kiInLUp, 10 + p_iX, 10 + p_iRowY + 5, 0}});
        m_xPlatform.m_iModifiers = 0;
    }
    // How often the id reached the recording parent.
    size_t Count(const char* p_pkId) const
    {
        const std::vector<std::string> asIds = Ids("parent");
        return static_cast<size_t>(std::count(asIds.begin(), asIds.end(), p_pkId));
    }
};

}  // namespace

TEST(TreeNode, TheWalkIsPreOrderAndSkipsTheChildrenOfTheNodeReturnedLast)
{
    CTreeNode xRoot;
    CTreeNode* pxA = Child(&xRoot, "a");
    Child(Child(pxA, "b"), "c");
    Child(pxA, "d");
    Child(&xRoot, "e");
    // The root itself is not returned, and its children have depth 1. Skipping below b leaves out
    // c but still goes on to b's sibling d.
    EXPECT_EQ(WalkTexts(&xRoot, ""), "a1b2c3d2e1");
    EXPECT_EQ(WalkTexts(&xRoot, "a"), "a1e1");
    EXPECT_EQ(WalkTexts(&xRoot, "b"), "a1b2d2e1");
    CTreeNodeIterator xEmpty(Child(&xRoot, "leaf"));
    // The walk of a leaf ends at once and stays at its end when asked again.
    EXPECT_EQ(xEmpty.Next(false), nullptr);
    EXPECT_EQ(xEmpty.Next(false), nullptr);
}

TEST(TreeNode, DetachMovesTheChildrenToTheParentsEndAndLeavesCountLeaves)
{
    CTreeNode xRoot;
    CTreeNode* pxA = Child(&xRoot, "a");
    Child(pxA, "a1");
    Child(pxA, "a2");
    Child(&xRoot, "b");
    // The leaves are a1, a2 and b; the size of 5 counts the root as well.
    EXPECT_EQ(xRoot.LeafCount(), 3);
    EXPECT_EQ(xRoot.SubtreeSize(), 5);
    // A root has no parent that could take over its children, so Detach returns false.
    EXPECT_FALSE(xRoot.Detach());
    ASSERT_TRUE(pxA->Detach());
    // Detach has emptied the node, so deleting it does not take a1 and a2 along.
    delete pxA;
    EXPECT_EQ(TreeChildTexts(&xRoot), "b a1 a2");
    // A moved child has to point to its new parent. Indices outside 0 to 2 give null.
    EXPECT_EQ(xRoot.GetChild(2)->m_pxParent, &xRoot);
    EXPECT_EQ(xRoot.GetChild(3), nullptr);
    EXPECT_EQ(xRoot.GetChild(-1), nullptr);
}

TEST_F(TreeCtrl2Test, RowsStartAtTheTopInset)
{
    for (int32_t iInset : {0, 2}) {
        CRecTree2* pxTree = Tree(iInset);
        for (const char* pkText : {"a", "b", "c"}) {
            pxTree->AddItem(nullptr, pkText);
        }
        EXPECT_EQ(TreeRowTops(pxTree->GetRoot()), iInset == 0 ? "0,20,40" : "2,22,42");
        // Three rows of 20 make 60, and the top inset counts twice: an inset of 2 gives 64.
        EXPECT_EQ(pxTree->GetTrueClientSize().y, 60 + 2 * iInset);
    }
}

TEST_F(TreeCtrl2Test, SelectRules)
{
    CRecTree2* pxTree = Tree();
    CTreeNode* pxA = pxTree->AddItem(nullptr, "a");
    // Selecting the root is ignored without an event, while selecting null clears the selection
    // and does report.
    pxTree->Select(pxTree->GetRoot());
    EXPECT_EQ(pxTree->m_sEvents, "");
    pxTree->Select(pxA);
    EXPECT_EQ(pxTree->GetCurrentItem(), pxA);
    pxTree->Select(nullptr);
    EXPECT_EQ(pxTree->m_sEvents, "select select");
    EXPECT_EQ(pxTree->GetCurrentItem(), nullptr);
    EXPECT_EQ(pxTree->GetSelCount(), 0);
    EXPECT_FALSE(pxA->m_bSelected);
}

TEST_F(TreeCtrl2Test, AControlClickOnTheCurrentNodeHandsCurrentToTheFirstSelected)
{
    CRecTree2* pxTree = Tree();
    pxTree->AllowMultiSelection(true);
    CTreeNode* pxA = pxTree->AddItem(nullptr, "a");
    CTreeNode* pxB = pxTree->AddItem(nullptr, "b");
    CTreeNode* pxC = pxTree->AddItem(nullptr, "c");
    Click(kiInLDown, 22, 40);
    Click(kiInLDown, 22, 20, 1);  // Shift adds
    Click(kiInLDown, 22, 0, 2);   // Control adds
    EXPECT_EQ(pxTree->GetSelCount(), 3);
    EXPECT_EQ(pxTree->GetCurrentItem(), pxA);
    Click(kiInLDown, 22, 0, 2);  // Control on the current one takes it out
    EXPECT_EQ(pxTree->GetSelCount(), 2);
    EXPECT_FALSE(pxA->m_bSelected);
    // First means tree order, not click order: c was clicked before b, but b lies above it.
    EXPECT_EQ(pxTree->GetCurrentItem(), pxB);
    // c is already selected, yet a plain click on it still drops b.
    Click(kiInLDown, 22, 40);  // no modifier: only that one
    EXPECT_EQ(pxTree->GetSelCount(), 1);
    EXPECT_FALSE(pxB->m_bSelected);
    EXPECT_EQ(pxTree->GetCurrentItem(), pxC);
}

TEST_F(TreeCtrl2Test, ARightClickOnEmptySpaceSelectsNothingThenReports)
{
    CRecTree2* pxTree = Tree();
    pxTree->AddItem(nullptr, "a");
    // The single row ends at 20, so this click lands below it. The selection is cleared and
    // reported before the right button is.
    Click(kiInRDown, 150, 100);
    EXPECT_EQ(pxTree->m_sEvents, "select right");
    EXPECT_EQ(Count("sTRBDwn"), 1u);
    pxTree->m_sEvents.clear();
    Click(kiInRDown, 22, 0);
    EXPECT_EQ(pxTree->m_sEvents, "select right");
    EXPECT_EQ(pxTree->GetSelCount(), 1);
}

TEST_F(TreeCtrl2Test, DoubleClicksFireOnRowsOnlyAndToggleFolders)
{
    CRecTree2* pxTree = Tree();
    CTreeNode* pxFolder = pxTree->AddItem(nullptr, "f");
    pxTree->AddItem(pxFolder, "in");
    pxTree->AddItem(nullptr, "leaf");
    // The folder is still closed, so the leaf is the second row, at 20.
    Click(kiInLDbl, 22, 20);  // the leaf's text
    EXPECT_EQ(pxTree->m_sEvents, "dbl");
    EXPECT_FALSE(pxFolder->m_bExpanded);
    pxTree->m_sEvents.clear();
    // A double click on the box is not passed on as a double click of the row.
    Click(kiInLDbl, 3, 0);  // the folder's expand box
    EXPECT_EQ(pxTree->m_sEvents, "");
    pxTree->m_sEvents.clear();
    Click(kiInLDbl, 22, 0);  // the folder's text
    EXPECT_TRUE(pxFolder->m_bExpanded);
    EXPECT_EQ(pxTree->m_sEvents, "dbl");
    EXPECT_EQ(TreeRowTops(pxTree->GetRoot()), "0,20,40");
}

TEST_F(TreeCtrl2Test, TheExpandBoxTogglesAndReportsAtOnce)
{
    CRecTree2* pxTree = Tree();
    CTreeNode* pxFolder = pxTree->AddItem(nullptr, "f");
    pxTree->AddItem(pxFolder, "in");
    CTreeNode* pxLeaf = pxTree->AddItem(nullptr, "leaf");
    Click(kiInLDown, 3, 20);  // a leaf's box column: nothing
    EXPECT_EQ(Count("sTreeExp"), 0u);
    Click(kiInLDown, 3, 0);
    EXPECT_TRUE(pxFolder->m_bExpanded);
    EXPECT_EQ(pxTree->GetLastExpanded(), pxFolder);
    EXPECT_EQ(Count("sTreeExp"), 1u);
    // Opening the folder puts its child at 20 and moves the leaf from 20 to 40 within the click.
    // The selection is not touched.
    EXPECT_EQ(pxLeaf->m_iY, 40);
    EXPECT_EQ(pxTree->m_sEvents, "");
}

TEST_F(TreeCtrl2Test, EnsureVisibleExpandsTheAncestorsQuietlyAndScrolls)
{
    CRecTree2* pxTree = Tree();
    CTreeNode* pxParent = nullptr;
    for (int32_t i = 0; i < 12; ++i) {
        pxParent = pxTree->AddItem(nullptr, "top");
    }
    // The last top row is at 220, so mid comes at 240 and deep at 260. That row ends at 280, far
    // below a view of 150.
    CTreeNode* pxDeep = pxTree->AddItem(pxTree->AddItem(pxParent, "mid"), "deep");
    pxTree->EnsureVisible(pxDeep);
    EXPECT_TRUE(pxParent->m_bExpanded);
    EXPECT_TRUE(pxDeep->m_pxParent->m_bExpanded);
    // Unlike a click on the expand box, opening the ancestors from code sends the parent nothing.
    EXPECT_EQ(Count("sTreeExp"), 0u);
    EXPECT_EQ(pxDeep->m_iY, 260);
    // deep is the last row, so showing it means scrolling to the limit.
    EXPECT_EQ(pxTree->GetScrollPosV(), pxTree->GetScrollBar(SB_Vert)->GetScrollLimit());
    EXPECT_GT(pxTree->GetScrollPosV(), 0);
}

TEST_F(TreeCtrl2Test, DeletingANodeMovesItsChildrenUpAndForgetsItsSelection)
{
    CRecTree2* pxTree = Tree();
    CTreeNode* pxA = pxTree->AddItem(nullptr, "a");
    pxTree->AddItem(pxA, "a1");
    pxTree->AddItem(pxA, "a2");
    pxTree->AddItem(nullptr, "b");
    pxTree->Select(pxA);
    pxTree->m_sEvents.clear();
    // The current node goes away without a select event, so a listener is not told that the
    // selection is now empty.
    pxTree->DeleteItem(pxA);
    EXPECT_EQ(TreeChildTexts(pxTree->GetRoot()), "b a1 a2");
    EXPECT_EQ(pxTree->GetCurrentItem(), nullptr);
    EXPECT_EQ(pxTree->GetSelCount(), 0);
    EXPECT_EQ(pxTree->m_sEvents, "");
    // In multi-selection a selected node that is not current stops counting.
    pxTree->AllowMultiSelection(true);
    CTreeNode* pxB = pxTree->GetRoot()->GetChild(0);
    pxTree->Select(pxB);
    // The false keeps b selected while a1 becomes current. Deleting b then has to lower the count
    // from 2 to 1, though b was not the current node.
    pxTree->Select(pxTree->GetRoot()->GetChild(1), false);
    pxTree->DeleteItem(pxB);
    EXPECT_EQ(pxTree->GetSelCount(), 1);
}

TEST_F(TreeCtrl2Test, LeafCountsFollowTheTextAndLinesAreGrey)
{
    CRecTree2* pxTree = Tree();
    pxTree->SetShowNumChildren(true);
    CTreeNode* pxTop = pxTree->AddItem(nullptr, "Top");
    for (int32_t i = 0; i < 3; ++i) {
        pxTree->AddItem(pxTop, "l");
    }
    // s has children of its own and is not counted itself: three l, x and y make 5.
    CTreeNode* pxSub = pxTree->AddItem(pxTop, "s");
    pxTree->AddItem(pxSub, "x");
    pxTree->AddItem(pxSub, "y");
    pxTree->EnsureVisible(pxSub->GetChild(0));
    Redraw();
    // "Top (5)": the count's digit is the sixth glyph from the text's start.
    const int32_t iAbsText = 10 + pxTop->m_iTextX;
    // Glyphs are 6 pixels wide. Index 5 in "Top (5)" is the digit, while index 7 lies past the end
    // and has to show the window colour.
    EXPECT_NE(Pixel(iAbsText + 5 * 6 + 2, 10 + 12).GetARGB(), CTreeTestSkin::kiWindow);
    EXPECT_EQ(Pixel(iAbsText + 7 * 6 + 2, 10 + 12).GetARGB(), CTreeTestSkin::kiWindow);
    // The open box at (0, 0) and the lines from the children's box middles.
    EXPECT_EQ(Pixel(10 + 2, 10 + 2).GetARGB(), CTreeTestSkin::kiOpenBox);
    // The children's rows start at 20, so y 30 is the middle of the first one and y 70 that of the
    // third. The lines run in the column at x 25.
    EXPECT_EQ(Pixel(10 + 20 + 5 + 2, 10 + 30).GetARGB(), CTreeTestSkin::kiLine);
    EXPECT_EQ(Pixel(10 + 20 + 5, 10 + 70).GetARGB(), CTreeTestSkin::kiLine);
}

TEST_F(TreeCtrl2Test, ForeignRootAndTooDeepNodesAreRefused)
{
    CRecTree2* pxTree = Tree();
    CRecTree2* pxOther = Tree();
    CTreeNode* pxForeign = pxOther->AddItem(nullptr, "x");
    CTreeNode xLoose;
    EXPECT_EQ(pxTree->AddItem(pxForeign, "y"), nullptr);
    EXPECT_EQ(pxTree->AddItem(&xLoose, "y"), nullptr);
    // Neither deletion may do anything: the root has to stay, and a node of another tree is not
    // this tree's to delete.
    pxTree->DeleteItem(pxTree->GetRoot());
    pxTree->DeleteItem(pxForeign);
    EXPECT_EQ(pxOther->GetRoot()->NumChildren(), 1);
    CTreeNode* pxChain = nullptr;
    int32_t iMade = 0;
    // 10000 is just an upper bound; the loop ends at the first refusal. The chain starts below the
    // root, so the root does not count toward the depth.
    for (int32_t i = 0; i < 10000; ++i) {
        CTreeNode* pxNext = pxTree->AddItem(pxChain, "d");
        if (pxNext == nullptr) {
            break;
        }
        pxChain = pxNext;
        ++iMade;
    }
    EXPECT_EQ(iMade, CTreeNode::kiMaxDepth);
    // A single chain has one leaf however deep it is, and counting it walks the full depth.
    EXPECT_EQ(pxTree->GetRoot()->LeafCount(), 1);
    EXPECT_TRUE(m_xLog.Has("levels deep refused"));
}
