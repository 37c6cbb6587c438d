/*
 * Exercises how the window manager routes messages and which handler gets to answer them. A test
 * builds a small tree of recording windows, sends a message at once or posts it and runs Tick,
 * then reads who saw it from the shared log or from the lists each window keeps. An unanswered
 * message climbs from window to parent and stops at a modal window. Attached test scripts answer
 * from a table and can take the place of native handlers, while matching accelerators and focus
 * shortcuts take keys before the window's own key handlers.
 */
#include "WindowTestSupport.h"

#include "wefa/wefaBitmap.h"

#include <cstring>
#include <set>
#include <string>

using namespace Weve;
using namespace wefatest;

namespace {

class WindowDispatch : public CWindowTest
{};

constexpr int32_t kiDispatchTabKey = 258;

TEST(WindowMessages, SixtySevenTextsWithOneSharedByTwoConstants)
{
    std::vector<CEvtClass> axIds;
#define WEFA_TEST_COLLECT(p_Name) axIds.push_back(UIMsg::p_Name);
    // Expands to one push_back per entry, 67 in all; sSlChnAlt is added by hand to make 68. It has
    // the same text as sSlChn, so the set holds 67 texts again.
    WEFA_UI_MESSAGES(WEFA_TEST_COLLECT)
#undef WEFA_TEST_COLLECT
    axIds.push_back(UIMsg::sSlChnAlt);
    EXPECT_EQ(axIds.size(), 68u);
    std::set<std::string> asTexts;
    for (const CEvtClass& rxId : axIds) {
        // A text can use all eight characters, as "sCtxBtnC" does, so the length is bounded at 8
        // instead of relying on a terminator.
        asTexts.insert(std::string(rxId.GetChars(), strnlen(rxId.GetChars(), 8)));
    }
    EXPECT_EQ(asTexts.size(), 67u);
    EXPECT_TRUE(UIMsg::sSlChn == UIMsg::sSlChnAlt);
    EXPECT_EQ(UIMsg::sCtxBtnC.GetWord0(), CEvtClass("sCtxBtnC").GetWord0());
    EXPECT_TRUE(WefaIsMouseMessage(UIMsg::sMMDbl));
    EXPECT_FALSE(WefaIsMouseMessage(UIMsg::sMWheel));
    EXPECT_FALSE(WefaIsMouseMessage(UIMsg::sMEnter));
    // Both coordinates share one word, so a negative one must come back with its sign and without
    // disturbing its neighbour.
    EXPECT_EQ(WefaPosX(WefaPackPos(-3, 7)), -3);
    EXPECT_EQ(WefaPosY(WefaPackPos(-3, -7)), -7);
}

TEST_F(WindowDispatch, KeyDownWithoutScriptBubblesUpToTheModalWindow)
{
    CRecWindow* pxRoot = MakeRec("root");
    CRecWindow* pxDialog = MakeRec("dialog");
    CRecWindow* pxEdit = MakeRec("edit");
    pxRoot->AddChild(pxDialog);
    pxDialog->AddChild(pxEdit);
    Mgr().SetModal(pxDialog);
    Mgr().SendMessage(WefaMakeMessage(UIMsg::sKeyDown, 'A', 0), pxEdit->GetHandle());
    EXPECT_EQ(Who("sKeyDown"), (std::vector<std::string>{"edit", "dialog"}));
}

TEST_F(WindowDispatch, ScriptActivateFalseLetsTheParentActivate)
{
    CRecWindow* pxParent = MakeRec("parent");
    CRecWindow* pxChild = MakeRec("child");
    pxParent->AddChild(pxChild);
    CTestScript xScript;
    // False from OnActivate means that the child declines: its native handler is skipped and the
    // activation passes to the parent.
    xScript.m_xAnswers["OnActivate"] = kiScriptFalse;
    pxChild->AttachScriptObject(&xScript);
    Mgr().SendMessage(WefaMakeMessage(UIMsg::sWAct, 0, 0), pxChild->GetHandle());
    EXPECT_EQ(xScript.m_asCalls, std::vector<std::string>{"OnActivate"});
    EXPECT_EQ(pxChild->m_iActivations, 0);
    EXPECT_EQ(pxParent->m_iActivations, 1);
    // Without a running script system the native handler answers.
    m_xScripts.m_bRunning = false;
    Mgr().SendMessage(WefaMakeMessage(UIMsg::sWAct, 0, 0), pxChild->GetHandle());
    EXPECT_EQ(pxChild->m_iActivations, 1);
}

TEST_F(WindowDispatch, TabMovesTheFocusOnlyWithShortcutsOn)
{
    CRecWindow* pxRoot = MakeRec("root");
    CRecWindow* pxFirst = MakeRec("first");
    CRecWindow* pxSecond = MakeRec("second");
    for (CRecWindow* pxStop : {pxFirst, pxSecond}) {
        pxStop->SetTabStop(true);
        pxRoot->AddChild(pxStop);
    }
    pxFirst->AddAccelerator("TAB,NONE,FocusNext");
    Mgr().BringWindowToTop(pxFirst->GetHandle(), true);
    struct SCase
    {
        bool m_bShortcuts;
        uint8_t m_iMods;
        bool m_bMoves;
    };
    // With two tab stops, going forward and going back from first both end at second, so one
    // comparison serves Tab with and without Shift.
    const SCase axCases[] = {{false, 0, false}, {false, kiModShift, false}, {true, 0, true}, {true, kiModShift, true}};
    for (const SCase& rxCase : axCases) {
        Mgr().EnableFocusShortcuts(rxCase.m_bShortcuts);
        Mgr().BringWindowToTop(pxFirst->GetHandle(), true);
        pxFirst->m_aiControlKeys.clear();
        Mgr().SendMessage(WefaMakeMessage(UIMsg::sCtrlKey, kiDispatchTabKey, rxCase.m_iMods), pxFirst->GetHandle());
        const bool bMoved = Mgr().GetFocusWindow() == pxSecond;
        EXPECT_EQ(bMoved, rxCase.m_bMoves) << rxCase.m_bShortcuts << int(rxCase.m_iMods);
        EXPECT_EQ(pxFirst->m_aiControlKeys.empty(), rxCase.m_bMoves);
        if (!rxCase.m_bMoves) {
            // The window records the key in the low 16 bits and the modifiers above them; a
            // modifier byte of 1 would give 258 + 65536 = 65794.
            EXPECT_EQ(pxFirst->m_aiControlKeys, std::vector<int32_t>{kiDispatchTabKey | rxCase.m_iMods << 16});
        }
    }
}

TEST_F(WindowDispatch, AcceleratorMatchNeverReachesCharacterKey)
{
    struct CCountProc : CCommandProcedure
    {
        explicit CCountProc(int32_t* p_piCalls) : m_piCalls(p_piCalls) {}
        // Copies share the counter through the pointer, so a call on a clone shows up in iCalls; a
        // counter held by value would stay behind in the copy.
        std::unique_ptr<CCommandProcedure> Clone() const override { return std::make_unique<CCountProc>(m_piCalls); }
        void Call() const override { ++*m_piCalls; }
        int32_t* m_piCalls;
    };
    int32_t iCalls = 0;
    CRecWindow* pxWindow = MakeRec("w");
    ASSERT_TRUE(pxWindow->AddAccelerator("A,CONTROL,Select"));
    ASSERT_TRUE(pxWindow->SetCmd("Select", CCountProc(&iCalls)));
    const int32_t iKey = CAcceleratorTable::KeyCode("A");
    const uint8_t iCtrl = CAcceleratorTable::ModifierBits("CONTROL");
    Mgr().SendMessage(WefaMakeMessage(UIMsg::sCharKey, iKey, iCtrl), pxWindow->GetHandle());
    EXPECT_EQ(iCalls, 1);
    EXPECT_TRUE(pxWindow->m_aiCharacters.empty());
    Mgr().SendMessage(WefaMakeMessage(UIMsg::sCharKey, iKey, 0), pxWindow->GetHandle());
    EXPECT_EQ(pxWindow->m_aiCharacters, std::vector<int32_t>{iKey});
}

TEST_F(WindowDispatch, PaintIsNeverDelivered)
{
    CBitmap xBitmap(32, 32, true);
    CRecWindow* pxRoot = MakeRec("root");
    CRecWindow* pxChild = MakeRec("child");
    pxRoot->AddChild(pxChild);
    pxChild->SetSize(10, 10);
    pxChild->SetPos(3, 3);
    pxChild->SetVisible(false);
    pxChild->SetVisible(true);
    pxChild->SetTimer(0, false);
    pxChild->SetVisualization(CFourCC("PRAC"));
    Mgr().BringWindowToTop(pxChild->GetHandle(), true);
    Mgr().Tick();
    // Shows that the steps above did cause messages, so the empty list for sWPaint is not just an
    // empty log.
    EXPECT_FALSE(m_axLog.empty());
    EXPECT_TRUE(Who("sWPaint").empty());
    EXPECT_FALSE(pxRoot->DispatchMessage(WefaMakeMessage(UIMsg::sWPaint, 0, 0)));
}

TEST_F(WindowDispatch, ScriptHandleMessageGetsBothWordsIntact)
{
    CRecWindow* pxWindow = MakeRec("w");
    CTestScript xScript;
    xScript.m_xAnswers["HandleMessage"] = kiScriptTrue;
    pxWindow->AttachScriptObject(&xScript);
    // The top bits are set and the halves differ, so cutting a word to 16 bits on the way to the
    // script would change these values.
    const int32_t iWordA = static_cast<int32_t>(0x8000FFFFu);
    const int32_t iWordB = static_cast<int32_t>(0xFEDC1234u);
    Mgr().PostMessage(WefaMakeMessage(UIMsg::sBtnClik, iWordA, iWordB), pxWindow->GetHandle());
    Mgr().Tick();
    ASSERT_EQ(xScript.m_aiWordA.size(), 1u);
    EXPECT_EQ(xScript.m_aiWordA[0], iWordA);
    EXPECT_EQ(xScript.m_aiWordB[0], iWordB);
}

TEST_F(WindowDispatch, FailingScriptHandlerAnswersFalseAndReportsOnce)
{
    CRecWindow* pxParent = MakeRec("parent");
    CRecWindow* pxChild = MakeRec("child");
    pxParent->AddChild(pxChild);
    CTestScript xScript;
    xScript.m_xAnswers["HandleMessage"] = kiScriptFailed;
    xScript.m_xAnswers["OnTimer"] = kiScriptFailed;
    pxChild->AttachScriptObject(&xScript);
    EXPECT_FALSE(pxChild->DispatchMessage(WefaMakeMessage(UIMsg::sListChn, 0, 0)));
    EXPECT_EQ(m_iScriptErrors, 1);
    // The callback members bind to script instances only: unbound, the
    // native handlers run.
    EXPECT_FALSE(pxChild->m_xOnTimer.IsBound());
    // OnTimer is set to fail, yet the error count stays at 1 because m_xOnTimer is unbound and the
    // native handler records the 5.
    EXPECT_TRUE(pxChild->FireTimer(5));
    EXPECT_EQ(m_iScriptErrors, 1);
    EXPECT_EQ(pxChild->m_aiTimers, std::vector<int32_t>({5}));
    EXPECT_TRUE(pxChild->FireDeactivate());
}

TEST_F(WindowDispatch, DropRequestsClimbToTheFirstScriptedAncestor)
{
    CRecWindow* pxTop = MakeRec("top");
    CRecWindow* pxMid = MakeRec("mid");
    CRecWindow* pxLeaf = MakeRec("leaf");
    pxTop->AddChild(pxMid);
    pxMid->AddChild(pxLeaf);
    CTestScript xScript;
    xScript.m_xAnswers["AcceptDropWindow"] = kiScriptTrue;
    pxTop->AttachScriptObject(&xScript);
    // Leaf and mid have no script, so the request climbs two levels and top's script answers once.
    EXPECT_TRUE(pxLeaf->AcceptDropWindow(pxLeaf, YPnt(1, 2)));
    EXPECT_EQ(xScript.m_asCalls, std::vector<std::string>{"AcceptDropWindow"});
    // Asked itself, top answers false although its script would accept: the climb begins above the
    // asked window, and top has no parent.
    EXPECT_FALSE(pxTop->AcceptDropWindow(pxLeaf, YPnt(1, 2)));
}

}  // namespace
