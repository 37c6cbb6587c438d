/*
 * Checks how windows behave as a tree under a real window manager: limits, stacking, tab order,
 * commands, focus, layout, painting and deletion. The tests build small trees, change one thing
 * and then read the state back or look into the shared message log. Messages sent while a tree is
 * built land in that log too, so a test that counts them clears it first. The painting tests use a
 * bitmap as their device and compare its pixels.
 */
#include "WindowTestSupport.h"

#include "testing/tlLogCapture.h"
#include "wefa/wefaBitmap.h"
#include "wefa/wefaBitmapDevice.h"
#include "wefa/wefaBoxLayout.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaVisualization.h"

#include <memory>

using namespace Weve;
using namespace wefatest;

namespace {

class WindowBase : public CWindowTest
{};

// The order is that of the child list, in which windows further back in the list lie higher;
// always-on-top children are at its end.
std::vector<CWindowHandle> ChildHandles(const CWindow* p_pkWindow)
{
    std::vector<CWindowHandle> aiHandles;
    for (int32_t i = 0; i < p_pkWindow->NumChildWindows(); ++i) {
        aiHandles.push_back(p_pkWindow->GetChildEntry(i)->m_iHandle);
    }
    return aiHandles;
}

TEST_F(WindowBase, SizeLimitsAndResizeMessages)
{
    CRecWindow* pxParent = MakeRec("parent");
    CRecWindow* pxChild = MakeRec("child");
    ASSERT_TRUE(pxParent->AddChild(pxChild));
    pxChild->SetMinSize(YPnt(80, 20));
    // The maximum width is below the minimum on purpose. A requested 50 is raised to 80 and then
    // cut to 60, so the maximum wins. The -1 sets no limit for the height, which stays at 50.
    pxChild->SetMaxSize(YPnt(60, -1));
    m_axLog.clear();
    pxChild->SetSize(50, 50);
    EXPECT_EQ(pxChild->GetWidth(), 60);
    EXPECT_EQ(pxChild->GetHeight(), 50);
    // The same request ends at 60 by 50 again. Nothing changes, so no second message may be sent,
    // and the lists below hold a single name each.
    pxChild->SetSize(50, 50);
    EXPECT_EQ(Who("sWSize"), std::vector<std::string>{"child"});
    ASSERT_EQ(Who("sChWSize"), std::vector<std::string>{"parent"});
    for (const SReceived& rxEntry : m_axLog) {
        if (rxEntry.m_sId == "sChWSize") {
            // Word B tells the parent which child changed. The log stores it as a signed word,
            // hence the cast back to a handle.
            EXPECT_EQ(static_cast<CWindowHandle>(rxEntry.m_iWordB), pxChild->GetHandle());
        }
    }
}

TEST_F(WindowBase, DesktopIgnoresSizeAndPosition)
{
    CRecWindow* pxDesktop = MakeRec("desk");
    pxDesktop->SetFlag(WF_Desktop, true);
    pxDesktop->SetSize(10, 10);
    pxDesktop->SetPos(5, 5);
    // The width stays 100 although 10 was asked for, and the log stays empty, so both calls were
    // dropped before they could send a message.
    EXPECT_EQ(pxDesktop->GetSize().x, 100);
    EXPECT_EQ(pxDesktop->GetStoredPos().x, 0);
    EXPECT_TRUE(Ids("desk").empty());
}

TEST_F(WindowBase, AutoSizeNeverShrinks)
{
    CRecWindow* pxWindow = MakeRec("w");
    pxWindow->SetSize(300, 200);
    CRecWindow* pxChild = MakeRec("c");
    pxChild->SetPos(20, 30);
    pxChild->SetSize(100, 50);
    pxWindow->AddChild(pxChild);
    // The child reaches to 20 + 100 = 120 and 30 + 50 = 80, which fits into 300 by 200, so the
    // size is kept.
    pxWindow->AutoSize(true);
    EXPECT_EQ(pxWindow->GetWidth(), 300);
    EXPECT_EQ(pxWindow->GetHeight(), 200);
    pxChild->SetPos(250, 190);
    // Now the child reaches to 250 + 100 = 350 and 190 + 50 = 240, and the window grows to exactly
    // that.
    pxWindow->AutoSize(true);
    EXPECT_EQ(pxWindow->GetWidth(), 350);
    EXPECT_EQ(pxWindow->GetHeight(), 240);
}

TEST_F(WindowBase, HiddenParentHidesChildKeepingItsFlag)
{
    CRecWindow* pxParent = MakeRec("p");
    pxParent->SetVisible(false);
    CRecWindow* pxChild = MakeRec("c");
    CRecWindow* pxGrandChild = MakeRec("g");
    // The grandchild is attached before its parent joins the hidden window. The hidden state
    // therefore has to pass down the whole subtree on AddChild, not just to the child being added.
    pxChild->AddChild(pxGrandChild);
    pxParent->AddChild(pxChild);
    EXPECT_TRUE(pxChild->HasFlag(WF_Visible));
    EXPECT_FALSE(pxChild->IsShown());
    EXPECT_FALSE(pxGrandChild->IsShown());
    pxParent->SetVisible(true);
    EXPECT_TRUE(pxChild->IsShown());
    EXPECT_TRUE(pxGrandChild->IsShown());
}

TEST_F(WindowBase, AlwaysOnTopChildrenStayAbove)
{
    CRecWindow* pxParent = MakeRec("p");
    CRecWindow* pxA = MakeRec("A");
    CRecWindow* pxT = MakeRec("T");
    pxT->SetFlag(WF_AlwaysOnTop, true);
    pxParent->AddChild(pxA);
    pxParent->AddChild(pxT);
    CRecWindow* pxNew = MakeRec("new");
    pxParent->AddChild(pxNew);
    // The ordinary window was added last but is placed below T, which keeps its place at the end.
    EXPECT_EQ(ChildHandles(pxParent),
              (std::vector<CWindowHandle>{pxA->GetHandle(), pxNew->GetHandle(), pxT->GetHandle()}));
    CRecWindow* pxT2 = MakeRec("T2");
    pxT2->SetFlag(WF_AlwaysOnTop, true);
    pxParent->AddChild(pxT2);
    // A further on-top child goes above the ordinary ones but below the on-top child already
    // there, hence index 2 and not 3.
    EXPECT_EQ(ChildHandles(pxParent)[2], pxT2->GetHandle());
    // [A, new, T2, T]: T2 stops being on top, T is put back above it.
    pxT2->SetAlwaysOnTop(false);
    EXPECT_EQ(ChildHandles(pxParent).back(), pxT->GetHandle());
}

TEST_F(WindowBase, TabStopsWrapAndSkipDisabled)
{
    CRecWindow* pxParent = MakeRec("p");
    CRecWindow* apxStops[3];
    for (int32_t i = 0; i < 3; ++i) {
        apxStops[i] = MakeRec("t");
        apxStops[i]->SetTabStop(true);
        pxParent->AddChild(apxStops[i]);
        // Tab indices follow the order of adding, starting at 0; the cases below depend on that.
        EXPECT_EQ(apxStops[i]->GetTabIndex(), i);
    }
    struct SCase
    {
        int32_t m_iFrom;
        bool m_bBack;
        int32_t m_iExpected;
    };
    // The first two cases wrap around: forward from the last stop to the first, and back from the
    // first to the last. The other two are plain single steps.
    const SCase axCases[] = {{2, false, 0}, {0, true, 2}, {0, false, 1}, {1, true, 0}};
    for (const SCase& rxCase : axCases) {
        EXPECT_EQ(pxParent->FindNextTabStop(apxStops[rxCase.m_iFrom]->GetHandle(), rxCase.m_bBack),
                  apxStops[rxCase.m_iExpected]->GetHandle())
            << rxCase.m_iFrom << (rxCase.m_bBack ? " back" : " forward");
    }
    // With the middle stop disabled, the search passes over it in both directions: 0 leads to 2,
    // and 2 leads back to 0.
    apxStops[1]->SetDisabled(true);
    EXPECT_EQ(pxParent->FindNextTabStop(apxStops[0]->GetHandle(), false), apxStops[2]->GetHandle());
    EXPECT_EQ(pxParent->FindNextTabStop(apxStops[2]->GetHandle(), true), apxStops[0]->GetHandle());
}

TEST_F(WindowBase, GetControlFollowsThePathOnly)
{
    CRecWindow* pxRoot = MakeRec("root");
    CRecWindow* pxA = MakeRec("a");
    CRecWindow* pxB = MakeRec("b");
    // The path is matched against the name given here for the child entry. Each part is looked up
    // among the direct children of the window found so far, so "b" alone fails at the root, and so
    // does "A" because case counts.
    pxRoot->AddChild(pxA->GetHandle(), "a");
    pxA->AddChild(pxB->GetHandle(), "b");
    EXPECT_EQ(pxRoot->GetControl("a/b"), pxB);
    EXPECT_EQ(pxRoot->GetControl("b"), nullptr);
    EXPECT_EQ(pxRoot->GetControl("a/c"), nullptr);
    EXPECT_EQ(pxRoot->GetControl("A"), nullptr);
}

TEST_F(WindowBase, HitTestNeedsTheFlagAndIgnoresTransparency)
{
    CRecWindow* pxRoot = MakeRec("root");
    CRecWindow* pxChild = MakeRec("child");
    pxChild->SetPos(10, 10);
    pxChild->SetSize(20, 20);
    pxChild->SetTransparent(true);
    pxRoot->AddChild(pxChild);
    EXPECT_EQ(pxRoot->HitTest(YPnt(15, 15)), pxChild);
    EXPECT_EQ(pxRoot->HitTest(YPnt(5, 5)), pxRoot);
    // The root was not resized and is 100 wide, which covers x from 0 to 99. The point at 100 is
    // already outside.
    EXPECT_EQ(pxRoot->HitTest(YPnt(100, 5)), nullptr);
    // Taking the flag from the root also shuts out its children: the same point found the child a
    // moment ago.
    pxRoot->SetMsgHitTest(false);
    EXPECT_EQ(pxRoot->HitTest(YPnt(15, 15)), nullptr);
}

// Counts every visit of a command that nobody knows.
class CCmdCountWindow : public CRecWindow
{
public:
    explicit CCmdCountWindow(int32_t* p_piVisits) : CRecWindow("cmd"), m_piVisits(p_piVisits) {}
    bool InvokeCmd(const YStr& p_krCommand, CWindow* p_pxSender) override
    {
        // All windows of the test share one counter, so it holds the visits of the whole tree. The
        // call to the base class then carries the command on to further windows.
        ++*m_piVisits;
        return CWindow::InvokeCmd(p_krCommand, p_pxSender);
    }
    int32_t* m_piVisits;
};

TEST_F(WindowBase, UnknownCommandVisitsEveryWindowOnce)
{
    int32_t iVisits = 0;
    CCmdCountWindow* pxRoot = Make<CCmdCountWindow>(&iVisits);
    CCmdCountWindow* pxMid = Make<CCmdCountWindow>(&iVisits);
    CCmdCountWindow* pxLeaf = Make<CCmdCountWindow>(&iVisits);
    CCmdCountWindow* pxSibling = Make<CCmdCountWindow>(&iVisits);
    CCmdCountWindow* pxNephew = Make<CCmdCountWindow>(&iVisits);
    pxRoot->AddChild(pxMid);
    pxMid->AddChild(pxLeaf);
    pxRoot->AddChild(pxSibling);
    pxSibling->AddChild(pxNephew);
    // The search starts at the deepest window of one branch and must go up and then down into the
    // other. There are five windows, so a larger count means one was asked twice and a smaller one
    // that a branch was missed.
    EXPECT_FALSE(pxLeaf->InvokeCmd("Nobody", nullptr));
    EXPECT_EQ(iVisits, 5);
}

TEST_F(WindowBase, CommandsRunNativeHandlersAndScriptProcedures)
{
    struct CProc : CCommandProcedure
    {
        explicit CProc(int32_t* p_piCalls) : m_piCalls(p_piCalls) {}
        // SetCmd is given a temporary that is gone after the statement, so what runs later has to
        // be a copy. The clone shares the counter pointer, which is why its calls show up in
        // iCalls.
        std::unique_ptr<CCommandProcedure> Clone() const override { return std::make_unique<CProc>(m_piCalls); }
        void Call() const override { ++*m_piCalls; }
        int32_t* m_piCalls;
    };
    int32_t iCalls = 0;
    CRecWindow* pxRoot = MakeRec("root");
    CRecWindow* pxChild = MakeRec("child");
    pxRoot->AddChild(pxChild);
    ASSERT_TRUE(pxRoot->SetCmd("Go", CProc(&iCalls)));
    // The child has no handler for "Go"; the command climbs to the root, where it was set.
    EXPECT_TRUE(pxChild->InvokeCmd("Go", nullptr));
    EXPECT_EQ(iCalls, 1);
    tltest::CLogCapture xLog;
    EXPECT_FALSE(pxRoot->SetCmd("", CProc(&iCalls)));
    EXPECT_TRUE(xLog.Has("SetCmd: empty command cannot have a ProcRef."));
    EXPECT_TRUE(pxRoot->DeleteCmd("Go"));
    EXPECT_FALSE(pxChild->InvokeCmd("Go", nullptr));
}

TEST_F(WindowBase, DisablingTheFocusMovesItToAnEnabledAncestorOnly)
{
    CRecWindow* pxRoot = MakeRec("root");
    CRecWindow* pxChild = MakeRec("child");
    pxRoot->AddChild(pxChild);
    Mgr().BringWindowToTop(pxChild->GetHandle(), true);
    ASSERT_EQ(Mgr().GetFocusWindow(), pxChild);
    // The focus window can no longer keep the focus, so it goes to the parent, which is still
    // enabled.
    pxChild->SetDisabled(true);
    EXPECT_EQ(Mgr().GetFocusWindow(), pxRoot);

    CRecWindow* pxLone = MakeRec("lone");
    pxRoot->SetDisabled(true);
    Mgr().BringWindowToTop(pxLone->GetHandle(), true);
    // This window has no parent and thus no enabled ancestor to take over. The focus stays on it,
    // although it is disabled, rather than going to an unrelated window.
    pxLone->SetDisabled(true);
    EXPECT_EQ(Mgr().GetFocusWindow(), pxLone);
}

TEST_F(WindowBase, CyclesAndDeepTreesAreRefused)
{
    tltest::CLogCapture xLog;
    CRecWindow* pxRoot = MakeRec("root");
    CRecWindow* pxChild = MakeRec("child");
    ASSERT_TRUE(pxRoot->AddChild(pxChild));
    // The three refused cases are a window added to itself, an ancestor added below its own child,
    // and a child added a second time. Together they leave two log texts.
    EXPECT_FALSE(pxRoot->AddChild(pxRoot));
    EXPECT_FALSE(pxChild->AddChild(pxRoot));
    EXPECT_FALSE(pxRoot->AddChild(pxChild));
    EXPECT_EQ(pxRoot->GetParentHandle(), 0u);
    EXPECT_EQ(xLog.Texts(CWindow::kpkLogChannel).size(), 2u);

    CWindow* pxTip = pxChild;
    int32_t iAdded = 0;
    // Runs past the bound so that the loop ends by a refusal and not by its own count. The tip
    // starts at depth 1 and stops at kiMaxTreeDepth - 1.
    for (int32_t i = 0; i < CWindow::kiMaxTreeDepth + 10; ++i) {
        CRecWindow* pxNext = MakeRec("deep");
        if (!pxTip->AddChild(pxNext)) {
            break;
        }
        pxTip = pxNext;
        ++iAdded;
    }
    EXPECT_EQ(pxTip->GetDepth(), CWindow::kiMaxTreeDepth - 1);
    EXPECT_LT(iAdded, CWindow::kiMaxTreeDepth);
    // Hiding the root has to travel through the longest chain a tree can have and reach its last
    // window.
    pxRoot->SetVisible(false);
    EXPECT_FALSE(pxTip->IsShown());
}

TEST_F(WindowBase, BoxLayoutPlacesRealWindows)
{
    CRecWindow* pxWindow = MakeRec("w");
    auto* pxLayout = new CBoxLayout("root", 0);
    pxLayout->AddBox("root", BT_Fixed, 30.0f, "left");
    pxLayout->AddBox("root", BT_Fill, 1.0f, "rest");
    pxWindow->SetLayoutMgr(pxLayout);
    pxWindow->SetFrameSize(5, 5, 5, 5);
    CRecWindow* pxLeft = MakeRec("left");
    CRecWindow* pxRest = MakeRec("rest");
    ASSERT_TRUE(pxWindow->AddChildWithLayout(pxLeft->GetHandle(), "left", "l"));
    ASSERT_TRUE(pxWindow->AddChildWithLayout(pxRest->GetHandle(), "rest", "r"));
    // The frame takes 5 on each side, leaving 120 by 50. The fixed box gets 30 of the width and
    // the fill box the remaining 120 - 30 = 90. Its stored x is 30 and not 35, so child positions
    // do not include the frame.
    pxWindow->SetSize(130, 60);
    EXPECT_EQ(pxLeft->GetWidth(), 30);
    EXPECT_EQ(pxLeft->GetHeight(), 50);
    EXPECT_EQ(pxRest->GetStoredPos().x, 30);
    EXPECT_EQ(pxRest->GetWidth(), 90);
    // An unknown box name is refused instead of falling back to a plain child.
    EXPECT_FALSE(pxWindow->AddChildWithLayout(MakeRec("x")->GetHandle(), "missing", "x"));
}

// A skin whose windows are all see-through, registered under its own id.
CVisualization* TransparentSkinFactory(CDevAbstraction* p_pxDevice)
{
    CVisualization* pxSkin = CDefaultVisualization::Create(p_pxDevice);
    pxSkin->SetAllWndsTransparent(true);
    return pxSkin;
}

TEST_F(WindowBase, AllTransparentSkinDrawsNoBackground)
{
    // The skin must be registered before a window asks for its id below.
    CVisualizationMgr::Get().Register(&TransparentSkinFactory, CFourCC("TRNS"));
    CBitmap xBitmap(20, 20, true);
    CBitmapDevice xDevice(xBitmap);
    CRecWindow* pxDesktop = MakeRec("desk");
    // The tick repaints: the desktop must leave the bitmap as it is.
    pxDesktop->SetBackgroundType(BT_None);
    Mgr().AddDevice(&xDevice, 0, 0, 20, 20, pxDesktop);
    CRecWindow* pxWindow = MakeRec("w");
    pxWindow->SetVisualization(CFourCC("TRNS"));
    pxDesktop->AddChild(pxWindow);
    Mgr().Tick();
    EXPECT_TRUE(pxWindow->HasFlag(WF_AllWndsTransparent));
    // A colour background would normally fill the window. With this skin the direct Paint call
    // must leave the pixels at 0.
    pxWindow->SetBackgroundType(BT_Color);
    CPaintContext xContext(&xDevice);
    xDevice.BeginPaint();
    pxWindow->Paint(xContext);
    xDevice.EndPaint(true);
    for (int32_t i = 0; i < xBitmap.GetPixelCount(); ++i) {
        ASSERT_EQ(xBitmap.GetPixels()[i], 0) << i;
    }
    // The device and its bitmap are locals and are gone before TearDown shuts the manager, so the
    // manager has to let go of the device here.
    Mgr().RemoveDevice(&xDevice);
}

TEST_F(WindowBase, PaintToBitmapCapsAlphaInsideTheRect)
{
    CBitmap xBitmap(8, 8, true);
    CRecWindow* pxWindow = MakeRec("w");
    pxWindow->SetSize(8, 8);
    pxWindow->SetBackgroundType(BT_Color);
    pxWindow->SetBackgroundColor(YColor(0xFF336699u));
    // Pixels hold four bits per channel, alpha first: 0xFF336699 shrinks to 0xF369, and the cap
    // 0x80 lowers the alpha to 8, giving 0x8369. The rectangle is 4 wide, so pixel 5 of the first
    // row stays empty.
    CWindow::PaintToBitmap(pxWindow, xBitmap, 0, 0, YRct(0, 0, 4, 8), 0x80);
    EXPECT_EQ(xBitmap.GetPixels()[0], 0x8369);
    EXPECT_EQ(xBitmap.GetPixels()[5], 0x0000);
    // Drawn again, 4 pixels to the right, which covers pixel 5. The -1 sets no cap, so the alpha
    // stays at F.
    CWindow::PaintToBitmap(pxWindow, xBitmap, 4, 0, YRct(0, 0, 4, 8), -1);
    EXPECT_EQ(xBitmap.GetPixels()[5], 0xF369);
}

// A window kept by another owner outlives a parent that deletes its
// children; its owner deletes it once, the parent's other children go.
TEST_F(WindowBase, AParentDeletingItsChildrenOnlyTakesOffOnesKeptByTheirOwner)
{
    CBitmap xBitmap(16, 16, true);
    CBitmapDevice xDevice(xBitmap);
    // Both ways of losing the children are tried on a newly built tree, since each pass destroys
    // its own.
    for (const bool bParentGoes : {false, true}) {
        SCOPED_TRACE(bParentGoes ? "the parent is deleted" : "DeleteAllChildren");
        auto* pxParent = new CRecWindow("parent");
        Mgr().AddDevice(&xDevice, 0, 0, 16, 16, pxParent);
        auto* pxLayout = new CBoxLayout("root", 0);
        pxLayout->AddBox("root", BT_Fill, 1.0f, "all");
        pxParent->SetLayoutMgr(pxLayout);
        // The unique_ptr is the owner here and deletes the window at the end of the pass. If the
        // parent deleted it as well, it would be freed twice.
        auto pxKept = std::make_unique<CRecWindow>("kept");
        pxKept->SetKeptByOwner(true);
        auto* pxPlain = new CRecWindow("plain");
        pxPlain->AddChild(new CRecWindow("grand"));
        ASSERT_TRUE(pxParent->AddChildWithLayout(pxKept->GetHandle(), "all", "k"));
        pxParent->AddChild(pxPlain);
        const CWindowHandle iPlain = pxPlain->GetHandle();
        const int32_t iLive = Mgr().NumLiveWindows();
        if (bParentGoes) {
            Mgr().RemoveDevice(&xDevice);
            delete pxParent;
            // Parent, plain and grand are gone; the kept window still counts as live. In the other
            // branch the parent survives too, so the number drops by 2.
            EXPECT_EQ(Mgr().NumLiveWindows(), iLive - 3);
        } else {
            pxParent->DeleteAllChildren();
            EXPECT_EQ(pxParent->NumOwnChildren(), 0);
            EXPECT_EQ(Mgr().NumLiveWindows(), iLive - 2);
            // Resizing makes the parent lay out its box again. The layout must have forgotten the
            // kept window by then, or it would still reach for a child that was taken off.
            pxParent->SetSize(12, 12);
        }
        EXPECT_EQ(Mgr().GetWindow(iPlain), nullptr);
        EXPECT_EQ(pxKept->GetParentWindow(), nullptr);
        EXPECT_EQ(pxKept->GetDevice(), nullptr);
        // The kept window has neither parent nor device now and must still take a new size.
        pxKept->SetSize(3, 3);
        if (!bParentGoes) {
            EXPECT_EQ(pxKept->GetWidth(), 3);
            Mgr().RemoveDevice(&xDevice);
            delete pxParent;
        }
    }
}

}  // namespace
