// The tree control and the basic tree inside it, driven through the window
// manager's input: rows sizing the tree, the held press that starts a drag,
// drops, first-letter selection, the navigation keys, item ids with
// generations, node moves, and ids that do not resolve.
#include "TreeTestSupport.h"
#include "wefa/wefaItemData.h"
#include "wefa/wefaTreeCtrl.h"

#include <algorithm>

using namespace Weve;
using namespace wefatest;

namespace {

// Puts a tree control into a test window, feeds raw input events through the window manager, and
// checks the result through item ids, ids received by the parent, and pixels. The fixture builds
// the control with known geometry, so a row top such as 25 turns directly into a screen point to
// click. Input helpers share one clock with Advance, which is how a press becomes either a click
// or a drag. Item ids are plain integers in which 0 stands for the root or for no item, and the
// later tests hold on to ids of deleted or moved items to see that they stop resolving.
constexpr uint32_t kiInChar = 258;
// Virtual keys.
constexpr uintptr_t kiVkEnd = 35;
constexpr uintptr_t kiVkHome = 36;
constexpr uintptr_t kiVkLeft = 37;
constexpr uintptr_t kiVkUp = 38;
constexpr uintptr_t kiVkRight = 39;
constexpr uintptr_t kiVkDown = 40;

class TreeCtrlTest : public CControlTest
{
protected:
    // The base SetUp comes first because registering the skin needs m_xDevice. Registration is
    // skipped when the manager already finds the skin for this device.
    void SetUp() override
    {
        CControlTest::SetUp();
        CTreeTestSkin::EnsureRegistered(&m_xDevice);
    }
    // A 200 x 150 control at (10, 10) without frame: the basic tree's
    // rows start at (10, 10) on the screen.
    CTreeCtrl* Tree(int32_t p_iHeight = 150)
    {
        auto* pxCtrl = Add<CTreeCtrl>(YPnt(10, 10));
        CScrollWindow* pxScroll = pxCtrl->GetScrollWindow();
        // The skin is set on each part separately: control, scroll window, viewport, both bars and
        // inner tree. The coordinates and pixel colours in the tests hold only with its 10 x 20
        // expand boxes and white background.
        for (CWindow* pxPart :
             {static_cast<CWindow*>(pxCtrl), static_cast<CWindow*>(pxScroll),
              static_cast<CWindow*>(pxScroll->GetViewport()), static_cast<CWindow*>(pxScroll->GetHScrollBar()),
              static_cast<CWindow*>(pxScroll->GetVScrollBar()), static_cast<CWindow*>(pxCtrl->GetBasicTree())}) {
            pxPart->SetVisualization(kxTreeSkin);
        }
        pxCtrl->SetFrame(false);
        pxCtrl->SetSize(200, p_iHeight);
        pxCtrl->GetBasicTree()->UpdateVisualization();
        // The layout is run by hand after the frame is gone and the size is set, and the Tick
        // finishes it, so callers get a control that is ready for input.
        pxCtrl->OnResize();
        Mgr().Tick();
        return pxCtrl;
    }
    // Screen point of a row's text (depth 1 texts start at x 25).
    static YPnt Text(int32_t p_iRowY, int32_t p_iDepth = 1) { return YPnt(10 + 20 * p_iDepth + 7, 10 + p_iRowY + 5); }
    // p_iAfter is the time that passes before the event. The default of 600 sets a press well
    // apart from the input before it, while Release follows with 0.
    void Press(const YPnt& p_krAt, uint64_t p_iAfter = 600) { Feed({{kiInLDown, p_krAt.x, p_krAt.y, p_iAfter}}); }
    void Release(const YPnt& p_krAt) { Feed({{kiInLUp, p_krAt.x, p_krAt.y, 0}}); }
    void Click(const YPnt& p_krAt)
    {
        Press(p_krAt);
        Release(p_krAt);
    }
    // The key code travels in the fifth field, and both down and up are sent so that no key stays
    // held for the next step.
    void Key(uintptr_t p_iKey) { Feed({{kiInKeyDown, 0, 0, 0, p_iKey}, {kiInKeyUp, 0, 0, 0, p_iKey}}); }
    // Meant for ASCII: where char is signed, a character above 127 would be sign-extended by the
    // cast.
    void Char(char p_cChar) { Feed({{kiInChar, 0, 0, 0, static_cast<uintptr_t>(p_cChar)}}); }
    // The text is copied into a std::string before the temporary behind c_str() goes away.
    static std::string Current(const CTreeCtrl* p_pkCtrl) { return p_pkCtrl->GetSelectedItemAsString().c_str(); }
    // How often the id reached the recording parent.
    size_t Count(const char* p_pkId) const
    {
        const std::vector<std::string> asIds = Ids("parent");
        return static_cast<size_t>(std::count(asIds.begin(), asIds.end(), p_pkId));
    }
    static std::string SizeText(const CWindow* p_pkWindow)
    {
        return std::to_string(p_pkWindow->GetWidth()) + "x" + std::to_string(p_pkWindow->GetHeight());
    }
};

}  // namespace

// On its own: inside the control's viewport it is never smaller than the viewport.
TEST_F(TreeCtrlTest, TheBasicTreeSizesItselfToItsRows)
{
    auto* pxTree = Add<CBasicTreeCtrl>(nullptr);
    pxTree->SetVisualization(kxTreeSkin);
    // An odd size no row layout would give: while the tree is empty it stays 77x33, and the first
    // rows replace it.
    pxTree->SetSize(77, 33);
    pxTree->UpdateVisualization();
    EXPECT_EQ(SizeText(pxTree), "77x33");
    for (const char* pkText : {"a", "b", "c"}) {
        pxTree->AddItem(nullptr, pkText, {});
    }
    EXPECT_EQ(TreeRowTops(pxTree->GetRoot()), "5,25,45");
    // Widest right edge: the text's start (after the default picture) + one glyph of 6, plus the margin.
    const int32_t iTextX = pxTree->GetRoot()->GetChild(0)->m_iTextX;
    EXPECT_EQ(iTextX, 20 + 5 + pxTree->GetRoot()->GetChild(0)->m_xBitmap->GetWidth());
    // The height is the last row's top 45, plus the row height 20, plus a margin of 5, which gives
    // 70.
    EXPECT_EQ(SizeText(pxTree), std::to_string(iTextX + 6 + 5) + "x70");
}

TEST_F(TreeCtrlTest, APressOnALeafsBoxColumnChangesNothing)
{
    CTreeCtrl* pxCtrl = Tree();
    pxCtrl->AddItem(0, "a");
    // In tree coordinates this is (7, 10), inside the column x 5 to 15 where an item with children
    // has its expand box. A leaf has none, so the press must neither select nor expand.
    Click(YPnt(10 + 7, 10 + 10));
    EXPECT_EQ(pxCtrl->GetSelectedItem(), 0);
    EXPECT_EQ(Count("sTreeExp"), 0u);
    EXPECT_EQ(pxCtrl->GetLastExpandedItem(), 0);
}

TEST_F(TreeCtrlTest, HoldingThePressStartsADragMovingPreventsIt)
{
    CTreeCtrl* pxCtrl = Tree();
    pxCtrl->AddItem(0, "drag");
    CBasicTreeCtrl* pxTree = pxCtrl->GetBasicTree();
    Press(Text(5));
    // Stops 5 ms short of the delay; the next Advance of 10 lands 5 ms past it. Time alone starts
    // the drag, with no mouse move in between.
    Advance(CBasicTreeCtrl::kiDragDelayMs - 5);
    EXPECT_FALSE(pxTree->IsDragging());
    Advance(10);
    ASSERT_TRUE(pxTree->IsDragging());
    // The label is one row high, and the four glyphs of "drag" at 6 each take 24 of its 32 pixels.
    EXPECT_EQ(SizeText(pxTree->GetDragLabel()), "32x20");
    // Releasing ends the drag even over the row it began on, and the label goes with it.
    Release(Text(5));
    EXPECT_FALSE(pxTree->IsDragging());
    EXPECT_EQ(pxTree->GetDragLabel(), nullptr);
    // A move inside the delay cancels the drag.
    Press(Text(5));
    Feed({{kiInMove, Text(5).x + 3, Text(5).y, 100}});
    // Waiting twice the delay with the button still down shows that the move cancelled the pending
    // drag for good rather than restarting its delay.
    Advance(CBasicTreeCtrl::kiDragDelayMs * 2);
    EXPECT_FALSE(pxTree->IsDragging());
    Release(Text(5));
}

TEST_F(TreeCtrlTest, DropsOntoTheItemOrItsSubtreeSendNothingOthersMoveTheNode)
{
    CTreeCtrl* pxCtrl = Tree();
    pxCtrl->SetAllowItemDragging(true);
    const int32_t iA = pxCtrl->AddItem(0, "a");
    const int32_t iChild = pxCtrl->AddItem(iA, "k");
    pxCtrl->AddItem(0, "b");
    pxCtrl->EnsureVisible(iChild);  // rows: a 5, k 25, b 45
    // Holds the press past the delay before moving, since an earlier move would cancel the drag.
    // The release point decides the drop target.
    auto fnDrag = [this](const YPnt& p_krFrom, const YPnt& p_krTo) {
        Press(p_krFrom);
        Advance(CBasicTreeCtrl::kiDragDelayMs + 5);
        Feed({{kiInMove, p_krTo.x, p_krTo.y, 0}});
        Release(p_krTo);
    };
    fnDrag(Text(5), Text(5));
    // The target is k, a's own child, whose text lies one level deeper, hence depth 2. Accepting
    // this drop would hang a below itself.
    fnDrag(Text(5), Text(25, 2));
    EXPECT_EQ(Count("sTChgNd"), 0u);
    EXPECT_EQ(pxCtrl->GetItemText(iA), YStr("a"));
    fnDrag(Text(5), Text(45));
    // A successful drop gives the moved node a new id, so iA now yields an empty text. The node
    // has to be found again by position: b has become the root's first child, and a is b's first
    // child.
    EXPECT_EQ(pxCtrl->GetItemText(iA), YStr());
    const int32_t iB = pxCtrl->GetChildItem(0, 0);
    EXPECT_EQ(pxCtrl->GetItemText(iB), YStr("b"));
    const int32_t iMoved = pxCtrl->GetChildItem(iB, 0);
    EXPECT_EQ(pxCtrl->GetItemText(iMoved), YStr("a"));
    EXPECT_EQ(pxCtrl->GetItemText(pxCtrl->GetChildItem(iMoved, 0)), YStr("k"));
    // The descendants get new ids too. Ids kept from before a drop must be thrown away for the
    // whole subtree, not just for the dragged item.
    EXPECT_NE(pxCtrl->GetChildItem(iMoved, 0), iChild);
    EXPECT_EQ(pxCtrl->GetParentItem(iChild), 0);
}

TEST_F(TreeCtrlTest, TheSameLetterCyclesThroughItsRowsAndWraps)
{
    CTreeCtrl* pxCtrl = Tree();
    // The empty text is there because it has no first letter to compare, and the mixed case
    // because the match ignores case.
    for (const char* pkText : {"apple", "", "Bee", "avocado", "beech", "art"}) {
        pxCtrl->AddItem(0, pkText);
    }
    Click(Text(5));  // focus, "apple" selected
    std::string sSeen;
    // From "apple", a goes to avocado, then art, then wraps to apple. Each b likewise goes on from
    // the current row: Bee, beech, and round to Bee. No row starts with z, so the selection stays.
    for (char cKey : {'a', 'a', 'a', 'b', 'B', 'b', 'z'}) {
        Char(cKey);
        sSeen += Current(pxCtrl) + " ";
    }
    EXPECT_EQ(sSeen, "avocado art apple Bee beech Bee Bee ");
}

TEST_F(TreeCtrlTest, TheNavigationKeys)
{
    CTreeCtrl* pxCtrl = Tree();
    const int32_t iA = pxCtrl->AddItem(0, "a");
    pxCtrl->AddItem(iA, "a1");
    const int32_t iA2 = pxCtrl->AddItem(iA, "a2");
    pxCtrl->AddItem(iA2, "a2x");
    pxCtrl->AddItem(0, "b");
    Click(Text(5));
    struct SStep
    {
        uintptr_t m_iKey;
        const char* m_pkCurrent;
        bool m_bAExpanded;
    };
    // Each step starts from the state the previous one left, so the order matters. Up and Down
    // walk visible rows only: from b, Up reaches a while a is collapsed, but a2 once it is open,
    // and a2x is skipped because a2 stays closed. Right first opens a node and only then enters
    // its first child. Left on a closed node goes to the parent, on an open one closes it. At
    // either end the selection stays put.
    const SStep axSteps[] = {
        {kiVkEnd, "b", false},  {kiVkUp, "a", false},   {kiVkRight, "a", true}, {kiVkRight, "a1", true},
        {kiVkDown, "a2", true}, {kiVkDown, "b", true},  {kiVkUp, "a2", true},   {kiVkLeft, "a", true},
        {kiVkLeft, "a", false}, {kiVkLeft, "a", false}, {kiVkHome, "a", false}, {kiVkUp, "a", false},
        {kiVkRight, "a", true}, {kiVkEnd, "b", true},   {kiVkDown, "b", true},
    };
    for (const SStep& krStep : axSteps) {
        Key(krStep.m_iKey);
        EXPECT_EQ(Current(pxCtrl), krStep.m_pkCurrent) << krStep.m_iKey;
        EXPECT_EQ(pxCtrl->IsItemExpanded(iA), krStep.m_bAExpanded) << krStep.m_iKey;
    }
    // Each of the six is handled even with nothing to do: none reaches the parent.
    pxCtrl->RemoveSelection();
    // The steps above also sent keys, so the record is emptied to count only those sent from here
    // on.
    m_pxParent->m_aiControlKeys.clear();
    for (uintptr_t iKey : {kiVkEnd, kiVkHome, kiVkLeft, kiVkUp, kiVkRight, kiVkDown}) {
        Key(iKey);
    }
    EXPECT_TRUE(m_pxParent->m_aiControlKeys.empty());
    Key(33);  // page up is not the tree's
    // Key sends a down and an up, yet one entry is expected: the parent records one per key.
    EXPECT_EQ(m_pxParent->m_aiControlKeys.size(), 1u);
}

TEST_F(TreeCtrlTest, AScriptAnsweringTheKeyQueryKeepsTheTreeFromActing)
{
    CTreeCtrl* pxCtrl = Tree();
    pxCtrl->AddItem(0, "a");
    pxCtrl->AddItem(0, "b");
    CTestScript xScript;
    // The two answers are opposite on purpose. True for the control key means the script has dealt
    // with it, so Down leaves "a" selected; false for the character lets the tree go on and jump
    // to "b".
    xScript.m_xAnswers["OnControlKey"] = kiScriptTrue;
    xScript.m_xAnswers["OnCharacterKey"] = kiScriptFalse;
    pxCtrl->AttachScriptObject(&xScript);
    Click(Text(5));
    Key(kiVkDown);
    EXPECT_EQ(Current(pxCtrl), "a");
    Char('b');
    EXPECT_EQ(Current(pxCtrl), "b");
    // Proves that the script was really asked, so the unchanged selection is not just a lost key.
    EXPECT_NE(std::find(xScript.m_asCalls.begin(), xScript.m_asCalls.end(), "OnControlKey"), xScript.m_asCalls.end());
    // The script object is a local that dies at the end of this body, before the fixture tears
    // down the control, so it has to be detached first.
    pxCtrl->AttachScriptObject(nullptr);
}

TEST_F(TreeCtrlTest, DeletingTheCurrentItemsAncestorLeavesNoSelection)
{
    CTreeCtrl* pxCtrl = Tree();
    const int32_t iA = pxCtrl->AddItem(0, "a");
    // The inner call returns the id of "m", which becomes the leaf's parent. The selected item
    // thus sits two levels below the one deleted.
    const int32_t iLeaf = pxCtrl->AddItem(pxCtrl->AddItem(iA, "m"), "leaf");
    pxCtrl->Select(iLeaf);
    pxCtrl->DeleteItem(iA, true);
    EXPECT_EQ(pxCtrl->GetSelectedItem(), 0);
    EXPECT_EQ(pxCtrl->GetNumberOfSelectedItems(), 0);
    EXPECT_EQ(pxCtrl->ItemNumChildren(0), 0);
}

TEST_F(TreeCtrlTest, LinesAndExpandBoxesByPixel)
{
    CTreeCtrl* pxCtrl = Tree();
    const int32_t iA = pxCtrl->AddItem(0, "a");
    pxCtrl->AddItem(iA, "c1");
    pxCtrl->AddItem(iA, "c2");
    pxCtrl->AddItem(0, "b");
    // Making c1 visible opens a, without which c1 and c2 would have no rows and no lines.
    pxCtrl->EnsureVisible(pxCtrl->GetChildItem(iA, 0));  // a 5, c1 25, c2 45, b 65
    Redraw();
    const uint32_t kiLine = CTreeTestSkin::kiLine;
    // a's open box at (5, 5); the root's line joins a and b at x 10.
    EXPECT_EQ(Pixel(10 + 5 + 1, 10 + 5 + 1).GetARGB(), CTreeTestSkin::kiOpenBox);
    EXPECT_EQ(Pixel(10 + 10, 10 + 50).GetARGB(), kiLine);
    // c1's stub from its box middle (x 30) to x 40 at its middle y 35; a's line at x 30 down to c2's middle 55.
    EXPECT_EQ(Pixel(10 + 36, 10 + 35).GetARGB(), kiLine);
    EXPECT_EQ(Pixel(10 + 30, 10 + 50).GetARGB(), kiLine);
    EXPECT_EQ(Pixel(10 + 30, 10 + 60).GetARGB(), CTreeTestSkin::kiWindow);
    // The same pixel that showed a's line above must fall back to the window background once lines
    // are off.
    pxCtrl->SetAttrib("drawlines", "0");
    Redraw();
    EXPECT_EQ(Pixel(10 + 30, 10 + 50).GetARGB(), CTreeTestSkin::kiWindow);
}

TEST_F(TreeCtrlTest, IdsAreNonZeroAndCarryGenerations)
{
    CTreeCtrl* pxCtrl = Tree();
    const int32_t iA = pxCtrl->AddItem(0, "a");
    const int32_t iB = pxCtrl->AddItem(0, "b");
    EXPECT_NE(iA, 0);
    EXPECT_NE(iB, 0);
    EXPECT_NE(iA, iB);
    EXPECT_EQ(pxCtrl->GetParentItem(iA), 0);
    EXPECT_EQ(pxCtrl->GetParentItem(iB), 0);
    EXPECT_EQ(pxCtrl->ItemNumChildren(0), 2);
    // The tree hands back this very address. As the object lives on the stack, the tree must not
    // delete it along with the item.
    CItemDataInt xData;
    const int32_t iChild = pxCtrl->AddItem(iA, "c", &xData, {});
    EXPECT_EQ(pxCtrl->GetItemData(iChild), &xData);
    EXPECT_EQ(pxCtrl->SubTreeSize(iChild), 1);
    EXPECT_EQ(pxCtrl->SubTreeNumLeaves(iChild), 1);
    // The size counts the node itself, and for 0 also the invisible root: root, a, b and c make 4.
    EXPECT_EQ(pxCtrl->SubTreeSize(0), 4);
    pxCtrl->DeleteItem(iA, true);
    EXPECT_EQ(pxCtrl->GetItemData(iA), nullptr);
    EXPECT_EQ(pxCtrl->GetItemData(iChild), nullptr);
    const int32_t iReused = pxCtrl->AddItem(0, "new");
    // The lower 16 bits name the slot. They match here, so the two ids can differ only in the
    // upper half, the generation; that is what keeps the old id for "c" from reading the text
    // "new".
    EXPECT_EQ(iReused & 0xFFFF, iChild & 0xFFFF);  // the slot freed last
    EXPECT_NE(iReused, iChild);
    EXPECT_EQ(pxCtrl->GetItemText(iChild), YStr());
}

TEST_F(TreeCtrlTest, IterationWalksAllItemsThenEnds)
{
    CTreeCtrl* pxCtrl = Tree();
    const int32_t iA = pxCtrl->AddItem(0, "a");
    const int32_t iC = pxCtrl->AddItem(iA, "c");
    const int32_t iB = pxCtrl->AddItem(0, "b");
    pxCtrl->AllowMultiSelection(true);
    pxCtrl->Select(iB);
    // The second argument false adds to the selection instead of replacing it. b is selected
    // before c so that the selected walk below can show tree order rather than order of selection.
    pxCtrl->Select(iC, false);
    std::vector<int32_t> aiAll;
    int32_t iItem = 0;
    pxCtrl->StartIterate();
    while (pxCtrl->Iterate(iItem)) {
        aiAll.push_back(iItem);
    }
    // A parent comes before its children, and those before its next sibling. c is listed although
    // a was not expanded.
    EXPECT_EQ(aiAll, (std::vector<int32_t>{iA, iC, iB}));
    // The end of a walk writes -1 into the item, and asking again keeps returning false until
    // StartIterate.
    EXPECT_EQ(iItem, -1);
    EXPECT_FALSE(pxCtrl->Iterate(iItem));
    pxCtrl->StartIterate();
    EXPECT_TRUE(pxCtrl->Iterate(iItem));
    EXPECT_EQ(iItem, iA);
    std::vector<int32_t> aiSelected;
    pxCtrl->StartIterateSelectedItems();
    while (pxCtrl->IterateSelectedItems(iItem)) {
        aiSelected.push_back(iItem);
    }
    EXPECT_EQ(aiSelected, (std::vector<int32_t>{iC, iB}));
    // A deletion ends a walk rather than stepping onto a freed node.
    pxCtrl->StartIterate();
    pxCtrl->Iterate(iItem);
    // b is still there to be visited, yet the walk stops: after any deletion a caller has to start
    // again.
    pxCtrl->DeleteItem(iA, true);
    EXPECT_FALSE(pxCtrl->Iterate(iItem));
}

TEST_F(TreeCtrlTest, ASelectionBelowTheVisiblePartScrollsIntoView)
{
    CTreeCtrl* pxCtrl = Tree(100);
    int32_t iLast = 0;
    for (int32_t i = 0; i < 10; ++i) {
        iLast = pxCtrl->AddItem(0, "row");
    }
    pxCtrl->Select(iLast);  // rows 185 .. 205; 100 visible
    Mgr().Tick();
    CScrollWindow* pxScroll = pxCtrl->GetScrollWindow();
    // The last of ten rows starts at 5 + 9 * 20 = 185 and ends at 205, so its lower edge is
    // brought to the lower edge of the view.
    EXPECT_EQ(pxScroll->GetVScrollPos(), 205 - pxScroll->GetVisibleVSize());
    EXPECT_EQ(Count("sTreeSel"), 1u);
    pxCtrl->Select(pxCtrl->GetChildItem(0, 1));
    // Going up, the row is aligned at its top instead: the second row begins at 5 + 20 = 25.
    EXPECT_EQ(pxScroll->GetVScrollPos(), 25);
    // EnsureVisible below scrolls the same way.
    pxCtrl->EnsureVisible(iLast);
    EXPECT_EQ(pxScroll->GetVScrollPos(), 205 - pxScroll->GetVisibleVSize());
}

TEST_F(TreeCtrlTest, IdsThatDoNotResolveDoNothing)
{
    CTreeCtrl* pxCtrl = Tree();
    const int32_t iA = pxCtrl->AddItem(0, "a");
    const int32_t iKid = pxCtrl->AddItem(iA, "kid");
    const int32_t iStale = pxCtrl->AddItem(0, "gone");
    pxCtrl->DeleteItem(iStale, true);
    CTreeCtrl* pxOther = Tree();
    // An id from another control with 7 added to its upper half: the slot number may well be in
    // use here, but the generation does not fit.
    const int32_t iForeign = pxOther->AddItem(0, "x") + 0x10000 * 7;
    CBitmapPtr xBitmap(new CBitmap(2, 2, true));
    // Covers a negative id, a deleted item, a foreign id, a low slot with generation 0x7FFF, and
    // 12345, which is below 0x10000 and so has generation 0.
    for (int32_t iBad : {-1, iStale, iForeign, 0x7FFF0001, 12345}) {
        SCOPED_TRACE(iBad);
        EXPECT_EQ(pxCtrl->AddItem(iBad, "x"), 0);
        EXPECT_EQ(pxCtrl->GetItemData(iBad), nullptr);
        EXPECT_EQ(pxCtrl->GetItemText(iBad), YStr());
        EXPECT_TRUE(pxCtrl->GetItemBitmap(iBad).IsNull());
        EXPECT_EQ(pxCtrl->ItemNumChildren(iBad), 0);
        EXPECT_EQ(pxCtrl->GetChildItem(iBad, 0), 0);
        EXPECT_EQ(pxCtrl->GetParentItem(iBad), 0);
        EXPECT_FALSE(pxCtrl->IsItemExpanded(iBad));
        EXPECT_EQ(pxCtrl->SubTreeSize(iBad), 0);
        EXPECT_EQ(pxCtrl->SubTreeNumLeaves(iBad), 0);
        EXPECT_EQ(pxCtrl->FindItem(iBad, "kid"), 0);
        // The calls without a result are judged after the loop, where "kid" must still be found,
        // the tree must still have its 3 nodes and nothing may be selected.
        pxCtrl->SetItemText(iBad, "changed");
        pxCtrl->SetItemBitmap(iBad, xBitmap);
        pxCtrl->SetItemData(iBad, nullptr);
        pxCtrl->SetItemDisabled(iBad, true, true);
        pxCtrl->Select(iBad);
        EXPECT_EQ(pxCtrl->Select(iBad, false), 0);
        EXPECT_EQ(pxCtrl->UnSelect(iBad), 0);
        pxCtrl->EnsureVisible(iBad);
        pxCtrl->DeleteItem(iBad, true);
        pxCtrl->MoveNode(iBad, iA);
        // A bad id is tried as the target as well as the source, because either end may fail to
        // resolve.
        pxCtrl->MoveNode(iA, iBad);
    }
    // 0 is the root only where the operations say so.
    pxCtrl->SetItemText(0, "root");
    // For 0, deleting, selecting and setting the text do nothing, while FindItem, SubTreeSize and
    // AddItem take it as the root.
    pxCtrl->DeleteItem(0, true);
    pxCtrl->Select(0);
    EXPECT_EQ(pxCtrl->GetItemText(0), YStr());
    EXPECT_EQ(pxCtrl->FindItem(0, "kid"), iKid);
    EXPECT_EQ(pxCtrl->SubTreeSize(0), 3);
    EXPECT_EQ(pxCtrl->GetSelectedItem(), 0);
    EXPECT_EQ(pxOther->SubTreeSize(0), 2);
    // A node moved onto its own subtree is refused.
    pxCtrl->SetAllowItemDragging(true);
    pxCtrl->MoveNode(iA, iKid);
    // That iKid still resolves also shows that nothing was moved, since a completed drop gives a
    // subtree new ids.
    EXPECT_EQ(pxCtrl->GetParentItem(iKid), iA);
    EXPECT_TRUE(m_xLog.Has("refused"));
}
