// The game's window classes as scripts use them: built by their script
// constructors on the toolkit's window manager, their own methods, the
// event defaults, procedure members and the pyramid's answers outside its
// layout.
#include "BndWindowRig.h"
#include "bndGameWindowNatives.h"
#include "clnGui/clnCard.h"
#include "clnGui/clnCmdBarButton.h"
#include "clnGui/clnGraphStatic.h"
#include "clnGui/clnNewsTickerHistory.h"
#include "clnGui/clnPopUpHelp.h"
#include "clnGui/clnPyramid.h"
#include "clnGui/clnTribeViewButton.h"
#include "sharedUi/uiAlphaMaskedStaticCtrl.h"
#include "wefa/wefaWindowMsg.h"

#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace UIMsg = Weve::UIMsg;

// Script side of all tests in this file. CGwProbe.Run picks one case by number and leaves its
// answer as the probe's window text, mostly one digit per check. Case 1 creates the windows and
// keeps them in members, so it has to run before the others. The row and slot variables start at
// -7, a value no answer uses, so an output that was never written shows up.
const char* const kpkGameWindowProbe = R"(
class CMyCard inherit CCard
    export constructor()
    endconstructor
    export destructor()
    enddestructor
endclass
class CClickSink inherit CWindow
    export constructor()
    endconstructor
    export destructor()
    enddestructor
    export proc bool Take(bitset p_dwMods)
        SetText("took " + p_dwMods.ToInt().ToString());
        return true;
    endproc
endclass
class CPickCard inherit CCard
    export var ^CCard m_pxOther;
    export constructor()
    endconstructor
    export destructor()
    enddestructor
    export proc ^CCard OnDragWindow()
        return m_pxOther;
    endproc
    export proc void Pick(^CCard p_pxOther)
        m_pxOther = p_pxOther;
    endproc
endclass
class CGwProbe inherit CWindow
    var ^CMyCard m_pxCard;
    var ^CProgressCard m_pxProgress;
    var ^CPyramid m_pxPyramid;
    var ^CClickSink m_pxSink;
    var ^CAlphaMaskedStaticCtrl m_pxMasked;
    var ^CGraphStatic m_pxGraph;
    var ^CNewsTickerHistory m_pxHistory;
    var ^CTribeViewButton m_pxTribe;
    var ^CCmdBarButton m_pxCmd;
    var ^CUIVemlView m_pxVeml;
    var ^CPyramidFrame m_pxFrame;
    var ^CCard m_pxPlain;
    var ^CPickCard m_pxPick;
    var ^CCardStack m_pxStack;
    var ^CTimerWindow m_pxTimer;
    export constructor()
    endconstructor
    export destructor()
    enddestructor
    static proc string B(bool p_bValue)
        if (p_bValue) then
            return "1";
        endif
        return "0";
    endproc
    export proc bool Run(int p_iCase)
        var CBitmapPtr pxNone;
        var int iRow = -7;
        var int iSlot = -7;
        var rect xRect;
        var CNewsTickerData xNews;
        var CClntHndl xObj;
        if (p_iCase == 1) then
            m_pxCard = new CMyCard();
            AddChild(m_pxCard);
            m_pxProgress = new CProgressCard(true);
            AddChild(m_pxProgress);
            m_pxPyramid = new CPyramid();
            AddChild(m_pxPyramid);
            m_pxSink = new CClickSink();
            AddChild(m_pxSink);
            m_pxMasked = new CAlphaMaskedStaticCtrl();
            AddChild(m_pxMasked);
            m_pxGraph = new CGraphStatic();
            AddChild(m_pxGraph);
            m_pxHistory = new CNewsTickerHistory();
            AddChild(m_pxHistory);
            m_pxTribe = new CTribeViewButton();
            AddChild(m_pxTribe);
            m_pxCmd = new CCmdBarButton();
            AddChild(m_pxCmd);
            m_pxVeml = new CUIVemlView();
            AddChild(m_pxVeml);
            m_pxFrame = new CPyramidFrame();
            AddChild(m_pxFrame);
            m_pxPlain = new CCard("gold");
            AddChild(m_pxPlain);
        endif
        if (p_iCase == 2) then
            SetText(B(m_pxCard^.OnClick(01b)) + B(m_pxCard^.OnRightClick(01b)) + B(m_pxCard^.OnSetPos()) + m_pxPlain^.GetType());
        endif
        if (p_iCase == 3) then
            SetText(B(m_pxCard^.OnDragWindow() == null));
        endif
        if (p_iCase == 4) then
            m_pxPyramid^.BeginLayoutDefinition(pxNone, 0, 200, 150);
            m_pxPyramid^.LayoutAddRow("", 200, 3, 10, -1);
            m_pxPyramid^.EndLayoutDefinition();
            SetText(B(m_pxPyramid^.GetCard(0, 1) == null) + m_pxPyramid^.NumSlots(0).ToString());
            SetText(GetText() + B(m_pxPyramid^.MoveToSlot(m_pxCard, 0, 1)));
            SetText(GetText() + B(m_pxPyramid^.GetCard(0, 1) == m_pxCard));
            SetText(GetText() + B(m_pxPyramid^.FindCard(m_pxCard, iRow, iSlot)));
            SetText(GetText() + iRow.ToString() + iSlot.ToString());
            SetText(GetText() + B(m_pxPyramid^.GetCard(0, 1).IsSelected()));
        endif
        if (p_iCase == 5) then
            m_pxProgress^.SetVertical(m_pxProgress^.GetVertical());
        endif
        if (p_iCase == 6) then
            SetText(B(m_pxMasked^.m_bMessageBlock) + B(m_pxMasked^.GetMessageBlock()));
            m_pxMasked^.m_bMessageBlock = false;
            SetText(GetText() + B(m_pxMasked^.GetMessageBlock()));
        endif
        if (p_iCase == 7) then
            m_pxCard^.m_xOnClick = m_pxSink^.Take;
        endif
        if (p_iCase == 8) then
            m_pxHistory^.AddEntry(xNews);
            m_pxHistory^.AddEntry(xNews);
            SetText(m_pxHistory^.NumEntries().ToString());
            m_pxHistory^.ClearHistory();
            SetText(GetText() + m_pxHistory^.NumEntries().ToString());
        endif
        if (p_iCase == 9) then
            SetText(B(m_pxPyramid^.GetCard(-1, 0) == null) + B(m_pxPyramid^.GetCard(0, 2147483647) == null));
            SetText(GetText() + m_pxPyramid^.NumSlots(99).ToString() + m_pxPyramid^.NumSlots(-2147483648).ToString());
            xRect = m_pxPyramid^.GetSlotRectAbs(5, 5);
            SetText(GetText() + xRect.GetLeft().ToString() + xRect.GetRight().ToString());
            xRect = m_pxPyramid^.GetRowRectAbs(-1);
            SetText(GetText() + xRect.GetTop().ToString() + xRect.GetBottom().ToString());
            SetText(GetText() + B(m_pxPyramid^.FindCard(null, iRow, iSlot)));
            SetText(GetText() + iRow.ToString());
        endif
        if (p_iCase == 10) then
            m_pxGraph^.AddLine(0, 0, 63, 63, {{255, 0, 0, 255}});
            m_pxGraph^.AddLine(5, 6, 7, 8, {{0, 0, 255, 255}});
        endif
        if (p_iCase == 11) then
            m_pxGraph^.ClearCanvas();
            m_pxCmd^.ShowHotKey("Q");
            m_pxProgress^.SetRange(50.0);
            SetText(m_pxProgress^.SetProgress(80.0).ToString() + " " + B(m_pxVeml^.IsInitialized()));
        endif
        if (p_iCase == 14) then
            m_pxPick = new CPickCard();
            AddChild(m_pxPick);
            m_pxPick^.Pick(m_pxPlain);
        endif
        if (p_iCase == 15) then
            xRect = {10, 20, 50, 40};
            CPopUpHelp.Get().Set(CPopUpHelp.COL_BAD, "careful", xRect);
            CPopUpHelp.Get().SetTextAlign(2);
            SetText(CPopUpHelp.Get().GetText() + CPopUpHelp.Get().GetTextAlign().ToString());
            m_pxGraph^.SetTextAlign(1);
            SetText(GetText() + m_pxGraph^.GetTextAlign().ToString());
        endif
        if (p_iCase == 16) then
            CPopUpHelp.ShutStatic();
        endif
        if (p_iCase == 17) then
            m_pxStack = new CCardStack();
            AddChild(m_pxStack);
            m_pxStack^.SetStackName("hand");
            SetText(m_pxStack^.GetStackName() + B(m_pxStack^.AcceptCard(m_pxCard, {1, 2})));
            m_pxStack^.DropCard(m_pxCard, {1, 2});
            m_pxStack^.AddCard(m_pxPlain);
            m_pxStack^.RemoveCard(m_pxPlain);
            AddChild(m_pxPlain);
        endif
        if (p_iCase == 18) then
            m_pxTimer = new CTimerWindow(xObj);
            AddChild(m_pxTimer);
            SetText(B(m_pxTimer^.GetTimerObj() == xObj));
        endif
        if (p_iCase == 13) then
            SetText(m_pxPlain^.GetType());
        endif
        if (p_iCase == 12) then
            m_pxFrame^.SetColor({{0, 255, 0, 255}});
            xRect = {1, 2, 30, 40};
            m_pxFrame^.SetRect(xRect);
            SetText(B(m_pxFrame^.GetColor() == {{0, 255, 0, 255}}));
        endif
        return true;
    endproc
endclass
)";

// Every test starts with the probe running and its twelve windows made. Tests then call Run with a
// case number and look at the returned text, at the native windows, or at both.
class BndGameWindows : public BndWindowRig
{
protected:
    void SetUp() override
    {
        BndWindowRig::SetUp();
        // StartProbe may fail inside its own function, which alone would not stop SetUp. The macro
        // ends SetUp there, so case 1 is not run on a probe that never started.
        ASSERT_NO_FATAL_FAILURE(StartProbe(kpkGameWindowProbe, "CGwProbe"));
        int32_t iError = kiVMErrNone;
        Run(1, &iError);
        ASSERT_EQ(iError, kiVMErrNone);
        // One child for each AddChild in case 1. A constructor that made no native window would
        // already show here.
        ASSERT_EQ(m_pxProbe->NumChildWindows(), 12);
    }
    // The script's own card class (a progress card is a card too).
    cln::CCard* FirstCard()
    {
        for (int32_t i = 0; i < m_pxProbe->NumChildWindows(); ++i) {
            Weve::CWindow* pxChild = m_pxProbe->GetChildWindow(i);
            // A child without a script object has no class name, so that is tested first.
            if (pxChild->GetScriptObject() != nullptr && pxChild->GetScriptObject()->GetClassName() == "CMyCard") {
                return dynamic_cast<cln::CCard*>(pxChild);
            }
        }
        return nullptr;
    }
    // CClickSink inherits plain CWindow, so no native type singles it out; the script class name
    // does. Null when the probe has no such child.
    Weve::CWindow* Sink()
    {
        for (int32_t i = 0; i < m_pxProbe->NumChildWindows(); ++i) {
            Weve::CWindow* pxChild = m_pxProbe->GetChildWindow(i);
            if (pxChild->GetScriptObject() != nullptr && pxChild->GetScriptObject()->GetClassName() == "CClickSink") {
                return pxChild;
            }
        }
        return nullptr;
    }
};

}  // namespace

TEST_F(BndGameWindows, ConstructorsMakeTheNativeWindowsOfTheirScriptObjects)
{
    auto* pxCard = FirstCard();
    ASSERT_NE(pxCard, nullptr);
    EXPECT_STREQ(pxCard->GetScriptObject()->GetClassName().c_str(), "CMyCard");
    ASSERT_NE(Child<cln::CProgressCard>(), nullptr);
    // The script passed true to the constructor, so this shows that the argument reached the
    // native card.
    EXPECT_TRUE(Child<cln::CProgressCard>()->GetVertical());
    EXPECT_NE(Child<cln::CPyramid>(), nullptr);
    EXPECT_NE(Child<ZEM::CAlphaMaskedStaticCtrl>(), nullptr);
    EXPECT_NE(Child<cln::CGraphStatic>(), nullptr);
    EXPECT_NE(Child<cln::CNewsTickerHistory>(), nullptr);
    ASSERT_NE(Child<cln::CTribeViewButton>(), nullptr);
    // The tribe-view button's two procedures stay empty.
    EXPECT_FALSE(Child<cln::CTribeViewButton>()->m_xOnRMBClick.IsBound());
    EXPECT_FALSE(Child<cln::CTribeViewButton>()->m_xOnRMBDblClick.IsBound());
    EXPECT_NE(Child<cln::CCmdBarButton>(), nullptr);
    EXPECT_NE(Child<cln::CPyramidFrame>(), nullptr);
    // The card made with a type keeps it.
    bool bGold = false;
    // The probe has three children that count as cards: the CMyCard, the progress card and the one
    // made with "gold". The test does not rely on which comes first.
    for (int32_t i = 0; i < 3; ++i) {
        bGold = bGold || (Child<cln::CCard>(i) != nullptr && Child<cln::CCard>(i)->GetType() == "gold");
    }
    EXPECT_TRUE(bGold);
}

// CMyCard declares only a constructor and a destructor, so calling these events on it runs the
// built-in defaults: false for the three event methods and null for OnDragWindow.
TEST_F(BndGameWindows, EventsAScriptClassDoesNotOverrideAnswerFalse)
{
    // Three zeros for OnClick, OnRightClick and OnSetPos, followed by the type of the plain card.
    EXPECT_EQ(Run(2), "000gold");
    EXPECT_EQ(Run(3), "1");
}

// Uses a layout of one row with three slots and moves the CMyCard into its middle slot. The
// comparison with m_pxCard holds only if GetCard hands back the script object the card already
// has.
TEST_F(BndGameWindows, GetCardGivesNullForAnEmptySlotAndTheCardsOwnScriptObject)
{
    // Empty, 3 slots, moved, the same object, found at row 0 slot 1, not selected.
    EXPECT_EQ(Run(4), "13111010");
}

// Sets the flag to the value it already has and expects a repaint all the same, so the method must
// not skip an unchanged value.
TEST_F(BndGameWindows, SetVerticalRedrawsWithTheSameFlag)
{
    auto* pxProgress = Child<cln::CProgressCard>();
    // The card needs an area and has to be visible; otherwise a redraw would have nothing to mark.
    pxProgress->SetSize(20, 20);
    pxProgress->SetVisible(true);
    Mgr().Redraw();
    // Empties the dirty region after the first drawing, so whatever is in it later comes from
    // Run(5).
    m_xDevice.ValidateAll();
    Run(5);
    EXPECT_GT(m_xDevice.GetDirtyRegion().NumRects(), 0);
    EXPECT_TRUE(Child<cln::CProgressCard>()->GetVertical());
}

// The script sees the same flag in two ways, as a member and through a getter. Both start as true,
// and writing false to the member must show in the getter.
TEST_F(BndGameWindows, ANewAlphaMaskedStaticBlocksMessagesThroughItsMember)
{
    EXPECT_EQ(Run(6), "110");
    // The native window agrees, so the script member is no separate copy of the flag.
    EXPECT_FALSE(Child<ZEM::CAlphaMaskedStaticCtrl>()->GetMessageBlock());
}

// Binds a method of one script window to another window's procedure member, then sends a native
// mouse message. This covers the path from native event to script call.
TEST_F(BndGameWindows, AnAssignedOnClickGetsTheCardsClick)
{
    Run(7);
    auto* pxCard = FirstCard();
    // Fatal, since an unbound procedure would make the text check below fail without saying why.
    ASSERT_TRUE(pxCard->m_xOnClick.IsBound());
    pxCard->DispatchMessage(Weve::WefaMakeMessage(UIMsg::sMLDown, 0, Weve::kiModShift));
    // Take sets the text of its own window, so the result is on the sink and not on the card or
    // the probe. The 1 is the shift modifier, passed through as a bitset.
    EXPECT_STREQ(Sink()->GetText().c_str(), "took 1");
}

TEST_F(BndGameWindows, TheHistoryCountsItsEntries)
{
    // Two digits, not twenty: 2 entries after the two additions, then 0 after the history is
    // cleared.
    EXPECT_EQ(Run(8), "20");
}

TEST_F(BndGameWindows, ThePyramidAnswersOutsideItsLayoutWithNothing)
{
    // Lays out the row first, so that the next case asks for places outside a real layout and not
    // of an empty pyramid.
    Run(4);
    int32_t iError = kiVMErrNone;
    // Null cards, 0 slots, empty rectangles, a null card not found (row -1).
    EXPECT_EQ(Run(9, &iError), "110000000-1");
    // Indexes as extreme as the largest and smallest 32-bit numbers must give an answer and no
    // script error.
    EXPECT_EQ(iError, kiVMErrNone);
}

// Lets the script change several windows and reads the results on the native side. The cases build
// on each other: case 10 adds the lines that case 11 clears.
TEST_F(BndGameWindows, OwnMethodsReachTheirWindows)
{
    Run(10);
    const auto& krLines = Child<cln::CGraphStatic>()->GetLines();
    ASSERT_EQ(krLines.size(), 2u);
    EXPECT_EQ(krLines[0].m_iToX, 63);
    // The script's color {255, 0, 0, 255} is red, green, blue, alpha. In the ARGB number alpha
    // moves to the top byte, which gives FF FF 00 00.
    EXPECT_EQ(krLines[0].m_xColor.GetARGB(), 0xFFFF0000u);
    EXPECT_EQ(krLines[1].m_iFromY, 6);
    // A progress of 80 is cut to the range of 50 set just before, and SetProgress returns the
    // value it kept. The 0 says that the Veml view is not initialized.
    EXPECT_EQ(Run(11), "50.0000 0");
    EXPECT_TRUE(Child<cln::CGraphStatic>()->GetLines().empty());
    EXPECT_NE(Child<cln::CCmdBarButton>()->GetHotKeyLabel(), nullptr);
    EXPECT_EQ(Run(12), "1");
    // The script rectangle {1, 2, 30, 40} lists left, top, right and bottom, so 40 arrives as the
    // bottom edge.
    EXPECT_EQ(Child<cln::CPyramidFrame>()->GetFrameRect().bottom, 40);
}

// Hidden slots answer false and reach no dispatcher.
TEST_F(BndGameWindows, HiddenSlotsAnswerFalse)
{
    // Each pair is a script class and a slot number. Slot numbers count per class, so 130 stands
    // for a separate check in each of the classes that list it.
    ExpectSlotsHidden({{"CProgressCard", 32},
                       {"CProgressCard", 97},
                       {"CProgressCard", 152},
                       {"CPopUpHelp", 130},
                       {"CCmdBarButton", 148},
                       {"CGraphStatic", 130},
                       {"CUIVemlView", 159},
                       {"CFlyoutWnd", 1},
                       {"CCard", 130},
                       {"CUIFloatBox", 17}});
}

// A card native code deleted: the script's kept wrapper reports error 4
// and reaches no native.
TEST_F(BndGameWindows, AKeptWrapperOfANativelyDeletedCardGivesError4)
{
    Process().GetMonitor().m_bExceptionsDisabled = false;
    // Shows that the wrapper works while the card is alive, so the later error can come only from
    // the deletion.
    EXPECT_EQ(Run(13), "gold");
    cln::CCard* pxGold = nullptr;
    for (int32_t i = 0; i < 3; ++i) {
        pxGold = Child<cln::CCard>(i) != nullptr && Child<cln::CCard>(i)->GetType() == "gold" ? Child<cln::CCard>(i)
                                                                                              : pxGold;
    }
    ASSERT_NE(pxGold, nullptr);
    // Deletes the window from the native side, while the probe's m_pxPlain still refers to its
    // script object.
    pxGold->Delete();
    // Removes "gold" left by the first run. The second run stops before its SetText, so the old
    // text would otherwise remain and be read as an answer.
    m_pxProbe->SetText("");
    int32_t iError = kiVMErrNone;
    EXPECT_EQ(Run(13, &iError), "");
    EXPECT_EQ(iError, kiVMErrInvalidPointer);
}

// A script class's own OnDragWindow picks the window a drag carries; a
// class without one leaves the card's default.
TEST_F(BndGameWindows, AScriptsOnDragWindowChoosesTheDraggedWindow)
{
    Run(14);
    cln::CCard* pxPick = nullptr;
    cln::CCard* pxGold = nullptr;
    // Four cards now: the three from case 1 and the CPickCard that case 14 added.
    for (int32_t i = 0; i < 4; ++i) {
        cln::CCard* pxCard = Child<cln::CCard>(i);
        if (pxCard != nullptr && pxCard->GetScriptObject()->GetClassName() == "CPickCard") {
            pxPick = pxCard;
        }
        pxGold = pxCard != nullptr && pxCard->GetType() == "gold" ? pxCard : pxGold;
    }
    ASSERT_NE(pxPick, nullptr);
    bool bAsked = false;
    // The script returns its script object for the gold card, and the caller gets the native
    // window behind it. The flag reports whether a script method was there to ask.
    EXPECT_EQ(bnd::AskCardDragWindow(*pxPick, bAsked), pxGold);
    EXPECT_TRUE(bAsked);
    EXPECT_EQ(bnd::AskCardDragWindow(*FirstCard(), bAsked), nullptr);
    // The flag was true after the first question, so the call has to write false itself and not
    // merely leave it alone.
    EXPECT_FALSE(bAsked);
}

// CPopUpHelp.Get() is called anew for every step, and the text and alignment set through one call
// are read through another. This works only if each call reaches the same window.
TEST_F(BndGameWindows, ThePopupHelpIsOneWindowReachingTheStaticAndWindowMethods)
{
    int32_t iError = kiVMErrNone;
    // "careful", then the popup's alignment 2 and the graph's alignment 1. The two numbers differ,
    // so a value shared between the windows would be noticed.
    EXPECT_EQ(Run(15, &iError), "careful21");
    EXPECT_EQ(iError, kiVMErrNone);
    ASSERT_NE(cln::CPopUpHelp::Find(), nullptr);
    EXPECT_EQ(cln::CPopUpHelp::Find()->GetTint(), cln::CPopUpHelp::COL_BAD);
    // Shuts the one popup from the script; the native lookup must then find nothing, with no
    // pointer left to the old window.
    Run(16);
    EXPECT_EQ(cln::CPopUpHelp::Find(), nullptr);
}

// Case 17 also drops, adds and removes cards on the stack and gives the gold card back to the
// probe. Those calls leave no text, so the error code is what covers them.
TEST_F(BndGameWindows, StacksAndTimerWindowsServeTheirOwnMethods)
{
    int32_t iError = kiVMErrNone;
    // The stack's name, then 0 because a plain CCardStack does not accept the card offered to it.
    EXPECT_EQ(Run(17, &iError), "hand0");
    EXPECT_EQ(iError, kiVMErrNone);
    // The timer window returns the same handle it was constructed with, here a default one.
    EXPECT_EQ(Run(18, &iError), "1");
    EXPECT_EQ(iError, kiVMErrNone);
}
