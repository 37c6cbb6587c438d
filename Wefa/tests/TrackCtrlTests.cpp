// The track control: its box layout and fold button, tracks in the tree
// with their bars, selection of elements, the expand boxes and the tree's
// lines, and hostile nesting and scales.
#include "ControlTestSupport.h"
#include "wefa/wefaTrackBar.h"
#include "wefa/wefaTrackCtrl.h"
#include "wefa/wefaTrackElement.h"
#include "wefa/wefaTrackTree.h"

#include <algorithm>
#include <cmath>

using namespace Weve;
using namespace wefatest;

namespace {

std::string RectText(const CWindow* p_pxWindow)
{
    const YPnt xPos = p_pxWindow->GetStoredPos();
    return std::to_string(xPos.x) + "," + std::to_string(xPos.y) + " " + std::to_string(p_pxWindow->GetWidth()) + "x" +
           std::to_string(p_pxWindow->GetHeight());
}

// A script whose OnSelectElement records and calls the native default.
class CSelectScript : public CWindowScriptObject
{
public:
    // Stands in for a script. A deselection arrives with a null window: it is recorded as handle
    // 0, and the cast of null yields null, so it is passed on to the control as well.
    int32_t CallMethod(const char* p_pkMethod, const SScriptArgs& p_krArgs) override
    {
        if (std::string(p_pkMethod) != "OnSelectElement") {
            return kiScriptNoMethod;
        }
        m_aiSelected.push_back(p_krArgs.m_pxWindow != nullptr ? p_krArgs.m_pxWindow->GetHandle() : 0);
        m_pxCtrl->SelectElement(dynamic_cast<CTrackElement*>(p_krArgs.m_pxWindow));
        return kiScriptTrue;
    }
    YStr GetClassName() const override { return "CTrackCtrl"; }
    // The object lives on the test's stack, so there is nothing to free here.
    void DeleteInstance() override {}

    // Must be set before the object is attached, since CallMethod uses it unchecked.
    CTrackCtrl* m_pxCtrl = nullptr;
    std::vector<CWindowHandle> m_aiSelected;
};

// Holds one control with its tree and view. A track keeps its head and bar as window handles, so
// the helpers look them up in the window manager on each use; they do not check the index.
class TrackCtrl : public CControlTest
{
protected:
    void SetUp() override
    {
        CControlTest::SetUp();
        m_pxCtrl = Add<CTrackCtrl>();
        m_pxTree = m_pxCtrl->GetTree();
        m_pxView = m_pxCtrl->GetView();
    }
    // The head is a bare pointer until AddTrack accepts it; when AddTrack returns null, the caller
    // still has to delete it.
    CTrackHead* Head(int32_t p_iHeight = 20)
    {
        auto* pxHead = new CTrackHead();
        pxHead->SetSize(100, p_iHeight);
        return pxHead;
    }
    CWindow* BarOf(int32_t p_iTrack) const { return Mgr().GetWindow(m_pxCtrl->GetTrack(p_iTrack)->m_iBar); }
    CWindow* HeadOf(int32_t p_iTrack) const { return Mgr().GetWindow(m_pxCtrl->GetTrack(p_iTrack)->m_iHead); }
    // A collapsed, with child B, which has child C.
    void BuildChain()
    {
        m_apxNodes[0] = m_pxCtrl->AddTrack(nullptr, Head(), false);
        m_apxNodes[1] = m_pxCtrl->AddTrack(m_apxNodes[0], Head(), true);
        m_apxNodes[2] = m_pxCtrl->AddTrack(m_apxNodes[1], Head(), true);
        Mgr().Tick();
    }

    CTrackCtrl* m_pxCtrl = nullptr;
    CTrackTree* m_pxTree = nullptr;
    CTrackCtrlView* m_pxView = nullptr;
    // BuildChain stores A, B and C at 0, 1 and 2. Deleting a track leaves its entry, and those of
    // its children, pointing at dead nodes.
    STrackNode* m_apxNodes[3] = {};
};

}  // namespace

TEST_F(TrackCtrl, BoxLayoutAndFoldButton)
{
    EXPECT_EQ(RectText(m_pxCtrl), "0,0 500x300");
    EXPECT_EQ(m_pxCtrl->GetFrameScale(), 5.0f);
    // The boxes stack without gaps: the button from 90 to 100, the bottom header to 120, then the
    // tree and the view share the last 180 pixels and split the width into 140 and 360.
    EXPECT_EQ(RectText(m_pxCtrl->GetFoldButton()), "0,90 500x10");
    EXPECT_EQ(RectText(m_pxTree), "0,120 140x180");
    EXPECT_EQ(RectText(m_pxView), "140,120 360x180");
    EXPECT_EQ(RectText(m_pxCtrl->GetControl("left_top_container")).substr(0, 1), "0");
    EXPECT_EQ(m_pxCtrl->GetControl("left_top_container")->GetWidth(), 140);
    EXPECT_EQ(RectText(m_pxCtrl->GetControl("bottom_header_container")), "0,100 500x20");
    ASSERT_NE(m_pxCtrl->GetControl("top_header_container"), nullptr);
    ASSERT_NE(m_pxCtrl->GetControl("right_top_container"), nullptr);

    Feed({{kiInMove, 250, 95}, {kiInLDown, 250, 95}, {kiInLUp, 250, 95}});
    // Folding takes away the 90 pixels above the button, so the tree moves up from 120 to 30 and
    // grows from 180 to 270.
    EXPECT_EQ(RectText(m_pxCtrl->GetFoldButton()), "0,0 500x10");
    EXPECT_EQ(RectText(m_pxTree), "0,30 140x270");
    Feed({{kiInMove, 250, 5, 100}, {kiInLDown, 250, 5}, {kiInLUp, 250, 5}});
    EXPECT_EQ(RectText(m_pxCtrl->GetFoldButton()), "0,90 500x10");
    EXPECT_TRUE(m_asPlayed.empty());
    const std::vector<std::string> asEvents = Events();
    EXPECT_EQ(std::count(asEvents.begin(), asEvents.end(), "sBtnClik"), 0);
}

TEST_F(TrackCtrl, CollapsedTracksHideHeadsAndBars)
{
    BuildChain();
    ASSERT_EQ(m_pxCtrl->NumTracks(), 3);
    EXPECT_TRUE(HeadOf(0)->HasFlag(WF_Visible));
    EXPECT_TRUE(BarOf(0)->HasFlag(WF_Visible));
    // B is expanded itself, yet C stays hidden: one collapsed ancestor is enough.
    for (int32_t i = 1; i < 3; ++i) {
        EXPECT_FALSE(HeadOf(i)->HasFlag(WF_Visible)) << i;
        EXPECT_FALSE(BarOf(i)->HasFlag(WF_Visible)) << i;
    }
    const int32_t iIndent = m_pxTree->GetIndent();
    // A root track's head is one indent in from the margin of 5, which leaves the column before it
    // for the expand box.
    EXPECT_EQ(PntText(HeadOf(0)->GetStoredPos()), PntText(YPnt(5 + iIndent, 5)));

    m_pxTree->SetExpanded(m_apxNodes[0], true);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(BarOf(i)->HasFlag(WF_Visible)) << i;
        // Heads are 20 high and rows step by 21, so the tops are 5, 26 and 47. SetExpanded moves
        // them at once, without a tick.
        EXPECT_EQ(BarOf(i)->GetStoredPos().y, 5 + 21 * i) << i;
        EXPECT_EQ(HeadOf(i)->GetStoredPos().y, 5 + 21 * i) << i;
        EXPECT_EQ(BarOf(i)->GetWidth(), m_pxView->GetWidth());
    }
    // C has no children: it sits at B's x.
    EXPECT_EQ(HeadOf(1)->GetStoredPos().x, 5 + 2 * iIndent);
    EXPECT_EQ(HeadOf(2)->GetStoredPos().x, 5 + 2 * iIndent);

    m_pxTree->SetExpanded(m_apxNodes[0], false);
    EXPECT_FALSE(BarOf(1)->HasFlag(WF_Visible));
    EXPECT_FALSE(BarOf(2)->HasFlag(WF_Visible));
}

// The cases build on each other: each click acts on the state left by the one before, and A starts
// collapsed.
TEST_F(TrackCtrl, ExpandBoxEdgesToggle)
{
    BuildChain();
    const int32_t iIndent = m_pxTree->GetIndent();
    const int32_t iBox = m_pxTree->GetBoxHeight();
    const YPnt xTree = m_pxTree->GetAbsPos();
    struct SCase
    {
        int32_t m_iX, m_iY;
        bool m_bExpanded;
    };
    // Content coordinates of the head of A: (5 + indent, 5).
    const SCase axCases[] = {
        {5, 5, true},  {5 + iIndent, 5 + iBox, false}, {5 + iIndent + 1, 5, false},
        {4, 5, false}, {5, 5 + iBox + 1, false},       {5 + iIndent, 5, true},
    };
    // Both ends of the box count as hits. (5, 5) opens A, the far corner (5 + indent, 5 + box)
    // closes it, three points one pixel outside leave it closed, and the last point, on the right
    // edge, opens it again.
    for (const SCase& krCase : axCases) {
        Feed({{kiInMove, xTree.x + krCase.m_iX, xTree.y + krCase.m_iY, 500},
              {kiInLDown, xTree.x + krCase.m_iX, xTree.y + krCase.m_iY},
              {kiInLUp, xTree.x + krCase.m_iX, xTree.y + krCase.m_iY}});
        EXPECT_EQ(m_apxNodes[0]->m_bExpanded, krCase.m_bExpanded) << krCase.m_iX << "," << krCase.m_iY;
    }
    EXPECT_TRUE(BarOf(2)->HasFlag(WF_Visible));
}

TEST_F(TrackCtrl, TreeLinesAreOpaqueBlack)
{
    BuildChain();
    m_pxTree->SetExpanded(m_apxNodes[0], true);
    Redraw();
    const int32_t iIndent = m_pxTree->GetIndent();
    const int32_t iBox = m_pxTree->GetBoxHeight();
    const YPnt xTree = m_pxTree->GetAbsPos();
    const int32_t iMid = 5 + iIndent / 2;
    // 26 is the top of B's row, 5 + 21. The points below follow the line from A's box down to the
    // middle of B's, then one pixel to the right.
    const int32_t iRow = 26 + iBox / 2;
    for (const YPnt& krAt : {YPnt(iMid, 5 + iBox), YPnt(iMid, iRow - 1), YPnt(iMid, iRow), YPnt(iMid + 1, iRow)}) {
        EXPECT_EQ(Pixel(xTree.x + krAt.x, xTree.y + krAt.y).GetARGB(), 0xFF000000u) << krAt.x << "," << krAt.y;
    }
    // B is A's last child, so the vertical part ends at its row, and the horizontal part does not
    // reach to the left.
    EXPECT_NE(Pixel(xTree.x + iMid, xTree.y + iRow + 1).GetARGB(), 0xFF000000u);
    EXPECT_NE(Pixel(xTree.x + iMid - 1, xTree.y + iRow).GetARGB(), 0xFF000000u);
}

TEST_F(TrackCtrl, DeletingATrackDeletesItsChildrenAndScrollsBack)
{
    // Four heads of 100 pixels far exceed the view's height of 180, so there is room to scroll.
    m_apxNodes[0] = m_pxCtrl->AddTrack(nullptr, Head(100), true);
    m_apxNodes[1] = m_pxCtrl->AddTrack(m_apxNodes[0], Head(100), true);
    m_apxNodes[2] = m_pxCtrl->AddTrack(m_apxNodes[1], Head(100), true);
    const STrackNode* pxOther = m_pxCtrl->AddTrack(nullptr, Head(100), true);
    Mgr().Tick();
    m_pxView->ScrollToV(100);
    ASSERT_GT(m_pxView->GetScrollPosV(), 0);
    // Taken before the deletions, because the unrelated track moves from index 3 to 1 and later to
    // 0.
    const CWindowHandle iKeptBar = m_pxCtrl->GetTrack(3)->m_iBar;
    m_pxCtrl->DeleteTrack(m_apxNodes[1]);
    EXPECT_EQ(m_pxCtrl->NumTracks(), 2);
    EXPECT_EQ(m_pxView->NumBars(), 2);
    EXPECT_TRUE(m_apxNodes[0]->m_apxChildren.empty());
    EXPECT_EQ(m_pxView->GetScrollPosV(), 0);
    Mgr().Tick();
    // Two of the tree's child windows are not track heads, hence the 2 taken off.
    EXPECT_EQ(m_pxTree->NumChildWindows() - 2, 2);
    m_pxCtrl->DeleteTrack(m_apxNodes[0]);
    ASSERT_EQ(m_pxCtrl->NumTracks(), 1);
    EXPECT_EQ(m_pxCtrl->GetTrack(0)->m_pxNode, pxOther);
    EXPECT_EQ(m_pxCtrl->GetTrack(0)->m_iBar, iKeptBar);
    m_pxCtrl->Reset();
    EXPECT_EQ(m_pxCtrl->NumTracks(), 0);
    EXPECT_EQ(m_pxView->NumBars(), 0);
}

TEST_F(TrackCtrl, SelectingDeselectsTheOthersAlsoThroughAScript)
{
    m_pxCtrl->AddTrack(nullptr, Head(), true);
    auto* pxBar = dynamic_cast<CTrackBar*>(BarOf(0));
    ASSERT_NE(pxBar, nullptr);
    CTrackElement* apxElements[3] = {};
    for (int32_t i = 0; i < 3; ++i) {
        apxElements[i] = new CTrackElement();
        apxElements[i]->SetSize(20, 20);
        ASSERT_TRUE(pxBar->AddElement(apxElements[i]));
        apxElements[i]->SetPos(30 * i, 0);
    }
    ASSERT_EQ(m_pxCtrl->NumTrackElements(), 3);
    m_pxCtrl->SelectElement(apxElements[0]);
    m_pxCtrl->SelectElement(apxElements[1]);
    EXPECT_FALSE(apxElements[0]->IsSelected());
    EXPECT_TRUE(apxElements[1]->IsSelected());

    CSelectScript xScript;
    xScript.m_pxCtrl = m_pxCtrl;
    m_pxCtrl->AttachScriptObject(&xScript);
    Mgr().Tick();
    const YPnt xAt = apxElements[2]->GetAbsPos();
    Feed({{kiInMove, xAt.x + 3, xAt.y + 3}, {kiInLDown, xAt.x + 3, xAt.y + 3}, {kiInLUp, xAt.x + 3, xAt.y + 3}});
    // The script hears of the new element first and then of a null one, yet element 2 ends up
    // selected: the null call must not undo the click.
    EXPECT_EQ(xScript.m_aiSelected, (std::vector<CWindowHandle>{apxElements[2]->GetHandle(), 0}));
    EXPECT_FALSE(apxElements[1]->IsSelected());
    EXPECT_TRUE(apxElements[2]->IsSelected());
    // A selected element has a red border of 2 pixels around its colour.
    Redraw();
    const YPnt xBox = apxElements[2]->GetAbsPos();
    EXPECT_EQ(Pixel(xBox.x, xBox.y).GetARGB(), 0xFFFF0000u);
    EXPECT_EQ(Pixel(xBox.x + 1, xBox.y + 10).GetARGB(), 0xFFFF0000u);
    EXPECT_EQ(Pixel(xBox.x + 2, xBox.y + 10).GetARGB(), 0xFF000000u);
    EXPECT_EQ(Pixel(apxElements[1]->GetAbsPos().x, xBox.y).GetARGB(), 0xFF000000u);
    // Removing the selected element deselects through the script.
    delete apxElements[2];
    EXPECT_EQ(xScript.m_aiSelected.back(), 0u);
    EXPECT_EQ(m_pxCtrl->NumTrackElements(), 2);
    // The script object goes out of scope with the test while the control lives on, so the control
    // has to let go of it first.
    m_pxCtrl->AttachScriptObject(nullptr);
}

TEST_F(TrackCtrl, HostileNestingScalesAndBars)
{
    STrackNode* pxParent = nullptr;
    int32_t iRefused = 0;
    for (int32_t i = 0; i < 10000; ++i) {
        CTrackHead* pxHead = Head(2);
        // Each accepted node becomes the next parent, so the chain grows by one level per turn.
        // After the first refusal the parent stays the same and the later tries fail too.
        STrackNode* pxNode = m_pxCtrl->AddTrack(pxParent, pxHead, true);
        if (pxNode == nullptr) {
            delete pxHead;
            ++iRefused;
            continue;
        }
        pxParent = pxNode;
    }
    // The first refusal comes at level 257, so 256 tracks stand and 9744 heads were refused and
    // deleted.
    EXPECT_EQ(m_pxCtrl->NumTracks(), CTrackTree::kiMaxNodeDepth);
    EXPECT_EQ(iRefused, 10000 - CTrackTree::kiMaxNodeDepth);
    EXPECT_TRUE(m_xLog.Has("track tree: node 257 levels deep refused"));
    m_pxTree->SetExpanded(m_pxCtrl->GetTrack(0)->m_pxNode, false);
    Redraw();
    m_pxCtrl->DeleteTrack(m_pxCtrl->GetTrack(0)->m_pxNode);
    EXPECT_EQ(m_pxCtrl->NumTracks(), 0);

    // 0.4 is positive and finite but still too small to be accepted. A refused call keeps the
    // earlier scale of 5.
    for (const float fScale : {std::nanf(""), 0.0f, -3.0f, 1e30f, 0.4f}) {
        EXPECT_FALSE(m_pxCtrl->SetFrameScale(fScale)) << fScale;
        EXPECT_EQ(m_pxCtrl->GetFrameScale(), 5.0f);
    }
    EXPECT_TRUE(m_xLog.Has("gives no pixel step"));

    // A bar outside a track control reports scale 0 and refuses elements, which then stay with the
    // caller to delete.
    CTrackBar xLoose;
    auto* pxElement = new CTrackElement();
    EXPECT_FALSE(xLoose.AddElement(pxElement));
    EXPECT_EQ(xLoose.NumChildWindows(), 0);
    EXPECT_EQ(xLoose.GetFrameScale(), 0.0f);
    EXPECT_TRUE(m_xLog.Has("track bar has no track control: element not added"));
    delete pxElement;
}
