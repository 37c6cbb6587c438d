// The demo data's panel script, the same text the demo runs: the panel
// tree and its values as the main job shows them.
#include "DemoPanelSource.h"
#include "ScriptWindowSupport.h"
#include "wefa/wefaCheckBox.h"
#include "wefa/wefaBarScrollWindow.h"
#include "wefa/wefaEdit.h"
#include "wefa/wefaFrameWindow.h"
#include "wefa/wefaGroupBox.h"
#include "wefa/wefaLine.h"
#include "wefa/wefaList.h"
#include "wefa/wefaPane.h"
#include "wefa/wefaProgressBar.h"
#include "wefa/wefaRadioButton.h"
#include "wefa/wefaSlider.h"
#include "wefa/wefaStaticCtrl.h"
#include "wefa/wefaTabCtrl.h"
#include "wefa/wefaTreeCtrl.h"

using namespace Weve;

namespace {

// Added behind the demo's own script text, which stays as it is. The panel is made in Run and not
// in the constructor, so the test can call it once the holder window exists and check what it
// returns.
const char* const kpkPanelHolder = R"(
class CPanelHolder inherit CWindow
    var ^CDemoPanel m_pxPanel;
    export constructor()
    endconstructor
    export destructor()
    enddestructor
    export proc bool Run()
        m_pxPanel = new CDemoPanel();
        AddChild(m_pxPanel);
        return true;
    endproc
endclass
)";

// The same holder for the whole frame window instead of the bare panel.
const char* const kpkFrameHolder = R"(
class CFrameHolder inherit CWindow
    var ^CDemoFrame m_pxFrame;
    export constructor()
    endconstructor
    export destructor()
    enddestructor
    export proc bool Run()
        m_pxFrame = new CDemoFrame();
        AddChild(m_pxFrame);
        return true;
    endproc
endclass
)";

// Finds a child by its index and checks its class in one step. A null parent or a child of another
// class gives null, so callers assert on the result before using it. A class derived from T is
// accepted too.
template <class T>
T* ChildAs(const CWindow* p_pkParent, int32_t p_iIndex)
{
    return p_pkParent != nullptr ? dynamic_cast<T*>(p_pkParent->GetChildWindow(p_iIndex)) : nullptr;
}

// Adds nothing to the shared fixture, and only gives these tests their own name.
class DemoPanelScript : public wefatest::CScriptWindowTest
{};

}  // namespace

TEST_F(DemoPanelScript, BuildsThePanelTreeWithItsValues)
{
    // Compile returns its messages as text, so an empty string means success and a failure prints
    // them.
    ASSERT_EQ(Compile(std::string(kpkDemoPanelSource) + kpkPanelHolder), "");
    CWindow* pxHolder = MakeScriptWindow("CPanelHolder");
    ASSERT_NE(pxHolder, nullptr);
    // Has to come before the child lookups, because the holder has no panel until Run has made
    // one.
    ASSERT_EQ(pxHolder->GetScriptObject()->CallMethod("Run", SScriptArgs()), kiScriptTrue);
    ASSERT_EQ(pxHolder->NumChildWindows(), 1);

    const YColor xWhite(255, 255, 255, 255);
    auto* pxPanel = ChildAs<CPane>(pxHolder, 0);
    ASSERT_NE(pxPanel, nullptr);
    EXPECT_EQ(pxPanel->GetWidth(), 320);
    EXPECT_EQ(pxPanel->GetHeight(), 360);
    EXPECT_EQ(pxPanel->GetColor(), YColor(32, 64, 128, 255));
    // The lookups below go by child index, 0 to 12, so a control added or moved in the script
    // shifts them. This stops the test before it reads the wrong one.
    ASSERT_EQ(pxPanel->NumChildWindows(), 13);

    auto* pxTitle = ChildAs<CStaticCtrl>(pxPanel, 0);
    ASSERT_NE(pxTitle, nullptr);
    EXPECT_STREQ(pxTitle->GetText().c_str(), "Controls");
    EXPECT_EQ(pxTitle->GetTextColor(), xWhite);
    EXPECT_EQ(pxTitle->GetBackgroundType(), BT_None);
    EXPECT_EQ(pxTitle->GetWidth(), 300);
    auto* pxLine = ChildAs<CLine>(pxPanel, 1);
    ASSERT_NE(pxLine, nullptr);
    EXPECT_EQ(pxLine->GetLength(), 300);
    // Both positions are relative to the panel, so they can be compared directly.
    EXPECT_GT(pxLine->GetPos().y, pxTitle->GetPos().y);
    auto* pxStatus = ChildAs<CGroupBox>(pxPanel, 2);
    ASSERT_NE(pxStatus, nullptr);
    EXPECT_STREQ(pxStatus->GetText().c_str(), "Status");
    ASSERT_EQ(pxStatus->NumChildWindows(), 1);
    // The text is a child of the group box, so its index counts within the box and not within the
    // panel.
    auto* pxText = ChildAs<CStaticCtrlEx>(pxStatus, 0);
    ASSERT_NE(pxText, nullptr);
    EXPECT_STREQ(pxText->GetText().c_str(), "game mode started");
    EXPECT_TRUE(pxText->GetTextOutline());
    EXPECT_EQ(pxText->GetWidth(), 135);
    auto* pxOk = ChildAs<CButton>(pxPanel, 3);
    ASSERT_NE(pxOk, nullptr);
    EXPECT_STREQ(pxOk->GetCaption().c_str(), "OK");
    // The button starts below the bottom edge of the status box.
    EXPECT_GT(pxOk->GetPos().y, pxStatus->GetPos().y + pxStatus->GetHeight());
    auto* pxSound = ChildAs<CCheckBox>(pxPanel, 4);
    ASSERT_NE(pxSound, nullptr);
    EXPECT_STREQ(pxSound->GetCaption().c_str(), "Sound");
    EXPECT_EQ(pxSound->GetChecked(), 1);
    auto* pxFirst = ChildAs<CRadioButton>(pxPanel, 5);
    auto* pxSecond = ChildAs<CRadioButton>(pxPanel, 6);
    ASSERT_NE(pxFirst, nullptr);
    ASSERT_NE(pxSecond, nullptr);
    // One of the two radio buttons is selected and the other is not, as in a group where the first
    // is the default.
    EXPECT_TRUE(pxFirst->GetSelected());
    EXPECT_FALSE(pxSecond->GetSelected());
    EXPECT_STREQ(pxSecond->GetCaption().c_str(), "Second");
    // Clear of the blue the main job's probe reads at (200, 240).
    for (int32_t i = 3; i < 7; ++i) {
        // Absolute rectangles here, unlike the positions around it, because the probe reads a
        // point of the screen. The children are the OK button, the check box and both radio
        // buttons.
        EXPECT_LT(pxPanel->GetChildWindow(i)->GetAbsRect().right, 200) << i;
    }
    auto* pxTree = ChildAs<CTreeCtrl>(pxPanel, 7);
    ASSERT_NE(pxTree, nullptr);
    EXPECT_EQ(pxTree->GetPos().y, 110);
    // Right of the buttons, above the main job's probe of the panel's blue at (180, 220).
    EXPECT_GT(pxTree->GetPos().x, 150);
    // 320 is the panel's own width, so the tree ends inside it.
    EXPECT_LT(pxTree->GetPos().x + pxTree->GetWidth(), 320);
    EXPECT_LT(pxTree->GetPos().y + pxTree->GetHeight(), 220);
    // Item 0 stands for the root, so this is the first top-level entry.
    const int32_t iUnits = pxTree->GetChildItem(0, 0);
    EXPECT_STREQ(pxTree->GetItemText(iUnits).c_str(), "Units");
    EXPECT_TRUE(pxTree->IsItemExpanded(iUnits));
    EXPECT_EQ(pxTree->ItemNumChildren(iUnits), 2);
    // Child indexes start at 0, so "Scout" is the second of the two.
    EXPECT_STREQ(pxTree->GetItemText(pxTree->GetChildItem(iUnits, 1)).c_str(), "Scout");
    // The scroll window's label is taller than it: the vertical bar shows.
    auto* pxScroll = ChildAs<CScrollWindow>(pxPanel, 8);
    ASSERT_NE(pxScroll, nullptr);
    // Below the main job's probe of the panel's blue at (180, 220).
    EXPECT_GT(pxScroll->GetPos().y, 220);
    EXPECT_EQ(pxScroll->GetWidth(), 150);
    EXPECT_EQ(pxScroll->GetHeight(), 100);
    EXPECT_TRUE(pxScroll->GetVScrollBar()->HasFlag(WF_Visible));
    // The scrolled content hangs under the viewport's client window and not directly under the
    // scroll window, so the label is looked up there.
    auto* pxLong = ChildAs<CStaticCtrl>(pxScroll->GetViewport()->GetClientWindow(), 0);
    ASSERT_NE(pxLong, nullptr);
    EXPECT_STREQ(pxLong->GetText().c_str(), "scrolled");
    EXPECT_EQ(pxScroll->GetVScrollRange(), 200);
    auto* pxEdit = ChildAs<CEdit>(pxPanel, 9);
    ASSERT_NE(pxEdit, nullptr);
    EXPECT_STREQ(pxEdit->GetText().c_str(), "type here");
    EXPECT_FALSE(pxEdit->GetMultiLine());
    EXPECT_EQ(pxEdit->GetWidth(), 145);
    // Right of the scroll window, below the main job's probe of the panel's blue at (180, 220).
    EXPECT_GT(pxEdit->GetPos().x, pxScroll->GetPos().x + pxScroll->GetWidth());
    EXPECT_GT(pxEdit->GetPos().y, 220);
    // Below the edit, clear of the scroll window.
    auto* pxProgress = ChildAs<CProgressBar>(pxPanel, 10);
    ASSERT_NE(pxProgress, nullptr);
    // 60 and 100 are exact as floats, so comparing them for equality is sound.
    EXPECT_EQ(pxProgress->GetProgress(), 60.0f);
    EXPECT_EQ(pxProgress->GetRange(), 100.0f);
    EXPECT_EQ(pxProgress->GetBarColor().GetARGB(), 0xFFFF00FFu);
    EXPECT_EQ(pxProgress->GetWidth(), 145);
    EXPECT_GE(pxProgress->GetPos().y, pxEdit->GetPos().y + pxEdit->GetHeight());
    auto* pxSlider = ChildAs<CSlider>(pxPanel, 11);
    ASSERT_NE(pxSlider, nullptr);
    EXPECT_EQ(pxSlider->GetSliderRange(), 10);
    EXPECT_EQ(pxSlider->GetSliderPos(), 5);
    EXPECT_GE(pxSlider->GetPos().y, pxProgress->GetPos().y + pxProgress->GetHeight());
    // Children 10 and 11 are the progress bar and the slider. Both must lie right of the scroll
    // window and may touch the panel's right and bottom edges, but not cross them.
    for (int32_t i = 10; i < 12; ++i) {
        const YRct xRect = pxPanel->GetChildWindow(i)->GetAbsRect();
        EXPECT_GT(xRect.left, pxScroll->GetAbsRect().right) << i;
        EXPECT_LE(xRect.right, pxPanel->GetAbsRect().right) << i;
        EXPECT_LE(xRect.bottom, pxPanel->GetAbsRect().bottom) << i;
    }
    // Beside the status box, in the strip under the line.
    auto* pxList = ChildAs<CList>(pxPanel, 12);
    ASSERT_NE(pxList, nullptr);
    EXPECT_EQ(pxList->NumItems(), 3);
    // The selection is checked as an index and then as text, so a reordered list is noticed too.
    EXPECT_EQ(pxList->GetSelectedItem(), 0);
    EXPECT_STREQ(pxList->GetSelectedItemAsString().c_str(), "Wood");
    EXPECT_GE(pxList->GetPos().x, pxStatus->GetPos().x + pxStatus->GetWidth());
    EXPECT_EQ(pxList->GetPos().y, 40);
    // Leaves 10 pixels to the panel's right edge at 320. The limit of 100 on the next line leaves
    // the same gap above the tree, which starts at 110.
    EXPECT_LE(pxList->GetPos().x + pxList->GetWidth(), 310);
    EXPECT_LE(pxList->GetPos().y + pxList->GetHeight(), 100);
    // Checked last, so an error in any script code run so far fails the test even when the windows
    // look right.
    EXPECT_EQ(m_iScriptErrors, 0);
}

// The frame window "Demo" holds a tab control whose first page is the panel,
// filling the page, and whose second is a plain page "More".
TEST_F(DemoPanelScript, FramesThePanelAsTheFirstTab)
{
    ASSERT_EQ(Compile(std::string(kpkDemoPanelSource) + kpkFrameHolder), "");
    CWindow* pxHolder = MakeScriptWindow("CFrameHolder");
    ASSERT_NE(pxHolder, nullptr);
    ASSERT_EQ(pxHolder->GetScriptObject()->CallMethod("Run", SScriptArgs()), kiScriptTrue);
    // The holder's child is now the frame, and the panel sits two levels further down: frame, tab
    // control, page.
    auto* pxFrame = ChildAs<CFrameWindow>(pxHolder, 0);
    ASSERT_NE(pxFrame, nullptr);
    EXPECT_STREQ(pxFrame->GetCaption().c_str(), "Demo");
    EXPECT_TRUE(pxFrame->HasCaptionArea());
    EXPECT_EQ(pxFrame->GetPos().x, 20);
    EXPECT_EQ(pxFrame->GetPos().y, 20);
    // The tab control is the frame's only child window.
    ASSERT_EQ(pxFrame->NumChildWindows(), 1);
    auto* pxTabs = ChildAs<CTabCtrl>(pxFrame, 0);
    ASSERT_NE(pxTabs, nullptr);
    ASSERT_EQ(pxTabs->NumTabs(), 2);
    EXPECT_STREQ(pxTabs->GetTab(0)->m_sLabel.c_str(), "Controls");
    EXPECT_STREQ(pxTabs->GetTab(1)->m_sLabel.c_str(), "More");
    EXPECT_EQ(pxTabs->GetCurrentTab(), 0);
    // Pages are fetched by tab number and not by child index. The cast gives null if the first
    // page is not a pane.
    auto* pxPanel = dynamic_cast<CPane*>(pxTabs->GetTabPage(0));
    ASSERT_NE(pxPanel, nullptr);
    EXPECT_EQ(pxPanel->GetParentWindow(), pxTabs);
    EXPECT_EQ(pxPanel->NumChildWindows(), 13);
    // What the tab control's frame takes on each side. The page gets the rest, so the width loses
    // left and right and the height loses top and bottom.
    const YRct xInsets = pxTabs->GetFrameSize();
    EXPECT_EQ(pxPanel->GetWidth(), pxTabs->GetWidth() - xInsets.left - xInsets.right);
    EXPECT_EQ(pxPanel->GetHeight(), pxTabs->GetHeight() - xInsets.top - xInsets.bottom);
    // The panel's controls still fit on the page.
    EXPECT_GE(pxPanel->GetWidth(), 320);
    // The page decides the panel's height here, so this may be up to 20 less than the 360 it has
    // on its own.
    EXPECT_GE(pxPanel->GetHeight(), 340);
    EXPECT_NE(pxTabs->GetTabPage(1), nullptr);
    EXPECT_EQ(m_iScriptErrors, 0);
}
