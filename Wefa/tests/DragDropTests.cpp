// Drag and drop through the window manager's input: the drag window's
// target search, cursor, drop, the source's report, and track elements
// moved or copied off their bar.
#include "ControlTestSupport.h"
#include "wefa/wefaDragWindow.h"
#include "wefa/wefaPane.h"
#include "wefa/wefaTrackBar.h"
#include "wefa/wefaTrackCtrl.h"
#include "wefa/wefaTrackElement.h"

#include <algorithm>
#include <cmath>

using namespace Weve;
using namespace wefatest;

namespace {

// Feeds mouse and key input to the window manager and checks which windows a drag asks, which one
// receives the drop and what the source hears at the end. DragDrop creates the drag window by hand
// over three recording panes; TrackDrag lets a press and a move on a track element start the drag.
// The panes write into one shared list, so the order of calls between them is checked too. A
// finished drag window goes away at the next Tick, so the tests hold its handle and look it up
// instead of relying on a pointer.
constexpr uint32_t kiVkEscape = 27;

// A drop target and source that records the protocol's calls.
class CDropRec : public CPane
{
public:
    CDropRec(std::vector<std::string>* p_pxCalls, const char* p_pkName, bool p_bAccept)
        : m_pxCalls(p_pxCalls), m_sName(p_pkName), m_bAccept(p_bAccept)
    {
    }
    bool AcceptDropWindow(CWindow*, const YPnt&) override
    {
        m_pxCalls->push_back(m_sName + ".Accept");
        return m_bAccept;
    }
    void DropWindow(CWindow* p_pxDragged, const YPnt&) override
    {
        m_pxCalls->push_back(m_sName + ".Drop");
        m_iDropped = p_pxDragged->GetHandle();
    }
    void DragEnd(bool p_bAccepted, CWindow* p_pxTarget) override
    {
        m_pxCalls->push_back(m_sName + ".DragEnd(" + (p_bAccepted ? "1" : "0") + ")");
        // A target is passed for cancelled drags too; with no window under the pointer it is the
        // first desktop.
        m_iEndTarget = p_pxTarget->GetHandle();
    }
    std::vector<std::string>* m_pxCalls;
    std::string m_sName;
    bool m_bAccept;
    CWindowHandle m_iDropped = 0;
    CWindowHandle m_iEndTarget = 0;
};

class DragDrop : public CControlTest
{
protected:
    void SetUp() override
    {
        CControlTest::SetUp();
        // The panes span x 10 to 50, 100 to 140 and 200 to 240, at y 10 to 30. The x values 15,
        // 110 and 210 used below therefore hit the source, the accepting and the refusing pane.
        m_pxSource = Place("src", false, 10, 10);
        m_pxYes = Place("yes", true, 100, 10);
        m_pxNo = Place("no", false, 200, 10);
    }
    CDropRec* Place(const char* p_pkName, bool p_bAccept, int32_t p_iX, int32_t p_iY)
    {
        CDropRec* pxRec = Add<CDropRec>(&m_asCalls, p_pkName, p_bAccept);
        pxRec->SetPos(p_iX, p_iY);
        pxRec->SetSize(40, 20);
        return pxRec;
    }
    CDragWindow* StartDrag()
    {
        Feed({{kiInMove, 15, 15}});
        // The pointer is at (15, 15) and the final 5, 5 is where it holds the window, so the drag
        // window stays 5 pixels left of and above the pointer. With an empty bitmap passed in, the
        // source is painted instead.
        CDragWindow* pxDrag = CDragWindow::CreateDrag(m_pxSource, 10, 10, 5, 5, "thing", CBitmapPtr());
        m_iDrag = pxDrag->GetHandle();
        return pxDrag;
    }
    bool DragAlive() const { return Mgr().GetWindow(m_iDrag) != nullptr; }

    std::vector<std::string> m_asCalls;
    CDropRec* m_pxSource = nullptr;
    CDropRec* m_pxYes = nullptr;
    CDropRec* m_pxNo = nullptr;
    CWindowHandle m_iDrag = 0;
};

}  // namespace

TEST_F(DragDrop, CursorFollowsAcceptanceAndReleaseDropsOnce)
{
    CDragWindow* pxDrag = StartDrag();
    EXPECT_TRUE(pxDrag->IsDragging());
    EXPECT_STREQ(pxDrag->GetClassDescription().c_str(), "CDragWindow Identifier: thing");
    EXPECT_EQ(pxDrag->GetSource(), m_pxSource);
    Feed({{kiInMove, 210, 15}});
    EXPECT_EQ(pxDrag->GetCursor(), CDragWindow::kiCursorNo);
    EXPECT_EQ(PntText(pxDrag->GetAbsPos()), "205,10");
    Feed({{kiInMove, 110, 15}});
    EXPECT_EQ(pxDrag->GetCursor(), CDragWindow::kiCursorArrow);
    // Moves ask for acceptance too; their calls are dropped here to see the release alone.
    m_asCalls.clear();
    Feed({{kiInLUp, 110, 15}});
    // The release asks again instead of relying on the last move's answer, and the source hears of
    // the end after the drop.
    EXPECT_EQ(m_asCalls, (std::vector<std::string>{"yes.Accept", "yes.Drop", "src.DragEnd(1)"}));
    EXPECT_EQ(m_pxYes->m_iDropped, m_iDrag);
    EXPECT_EQ(m_pxSource->m_iEndTarget, m_pxYes->GetHandle());
    Mgr().Tick();
    EXPECT_FALSE(DragAlive());
}

TEST_F(DragDrop, EscapeCancelsWithoutDrop)
{
    StartDrag();
    Feed({{kiInMove, 110, 15}});
    m_asCalls.clear();
    Feed({{kiInKeyDown, 110, 15, 0, kiVkEscape}});
    EXPECT_EQ(m_asCalls, (std::vector<std::string>{"src.DragEnd(0)"}));
    Mgr().Tick();
    EXPECT_FALSE(DragAlive());
    // Nothing more happens once the drag is over.
    Feed({{kiInLUp, 110, 15}});
    EXPECT_EQ(m_asCalls.size(), 1u);
}

TEST_F(DragDrop, PaintedBitmapIsCappedAtAlpha150)
{
    m_pxSource->SetColor(YColor(0xFF20C040u));
    CDragWindow* pxDrag = StartDrag();
    const CBitmap* pxBitmap = pxDrag->GetBitmap().Get();
    ASSERT_NE(pxBitmap, nullptr);
    ASSERT_EQ(PntText(pxBitmap->GetSize()), "40,20");
    EXPECT_EQ(PntText(pxDrag->GetSize()), "40,20");
    for (int32_t i = 0; i < pxBitmap->GetPixelCount(); ++i) {
        const uint16_t iPixel = pxBitmap->GetPixels()[i];
        // Pixels hold 4 bits per channel with alpha on top. Shifting the nibble back up gives 144
        // for 9 and 160 for 10, so a cap of 150 allows at most 9.
        ASSERT_LE(static_cast<int32_t>(iPixel >> 12) << 4, CDragWindow::kiPaintedAlpha) << i;
        ASSERT_NE(iPixel & 0x0FFF, 0) << i;
    }
}

TEST_F(DragDrop, VanishedWindowsAreSkipped)
{
    // A target deleted during the drag: the window now under the mouse is asked.
    StartDrag();
    Feed({{kiInMove, 110, 15}});
    const CWindowHandle iParent = m_pxParent->GetHandle();
    delete m_pxYes;
    m_asCalls.clear();
    Feed({{kiInLUp, 110, 15}});
    EXPECT_EQ(m_asCalls, (std::vector<std::string>{"src.DragEnd(0)"}));
    // With the pane gone the parent lies under the pointer; it does not accept, and is reported as
    // the target.
    EXPECT_EQ(m_pxSource->m_iEndTarget, iParent);
    Mgr().Tick();
    EXPECT_FALSE(DragAlive());

    // A deleted source: the drop still happens, nobody is told, the drag window goes.
    m_pxYes = Place("yes", true, 100, 10);
    StartDrag();
    delete m_pxSource;
    m_asCalls.clear();
    Feed({{kiInMove, 110, 15}, {kiInLUp, 110, 15}});
    EXPECT_EQ(m_asCalls, (std::vector<std::string>{"yes.Accept", "yes.Accept", "yes.Drop"}));
    Mgr().Tick();
    EXPECT_FALSE(DragAlive());
}

TEST_F(DragDrop, NoWindowUnderThePointerMeansTheFirstDesktop)
{
    CDragWindow* pxDrag = StartDrag();
    m_pxParent->SetVisible(false);
    m_pxDesktop->SetMsgHitTest(false);
    // Parent, desktop and drag window are all taken out of the hit test, so that no window is
    // found.
    pxDrag->SetMsgHitTest(false);
    ASSERT_EQ(Mgr().GetWindowFromPoint(YPnt(150, 150)), nullptr);
    Feed({{kiInLUp, 150, 150}});
    EXPECT_EQ(m_pxSource->m_iEndTarget, m_pxDesktop->GetHandle());
}

TEST_F(DragDrop, ScriptTargetAndSourceAreAskedThroughTheirObjects)
{
    CTestScript xTarget;
    xTarget.m_xAnswers["AcceptDropWindow"] = kiScriptTrue;
    xTarget.m_xAnswers["DropWindow"] = kiScriptTrue;
    m_pxNo->AttachScriptObject(&xTarget);
    CTestScript xSource;
    xSource.m_xAnswers["DragEnd"] = kiScriptTrue;
    m_pxSource->AttachScriptObject(&xSource);
    StartDrag();
    Feed({{kiInMove, 210, 15}, {kiInLUp, 210, 15}});
    EXPECT_EQ(xTarget.m_asCalls, (std::vector<std::string>{"AcceptDropWindow", "AcceptDropWindow", "DropWindow"}));
    EXPECT_EQ(std::count(xSource.m_asCalls.begin(), xSource.m_asCalls.end(), "DragEnd"), 1);
    // The scripts' answers stand in for the C++ methods, which are not called.
    EXPECT_TRUE(m_asCalls.empty());
    // The scripts are locals and the panes outlive them, so they are detached before the test
    // returns.
    m_pxNo->AttachScriptObject(nullptr);
    m_pxSource->AttachScriptObject(nullptr);
}

namespace {

// Bars refuse drops unless a derived class or a script accepts them.
class CAcceptBar : public CTrackBar
{
public:
    using CTrackBar::CTrackBar;
    bool AcceptDropWindow(CWindow*, const YPnt&) override { return true; }
};

// A track control that records what its bars tell it.
class CRecTrackCtrl : public CTrackCtrl
{
public:
    void AddElement(CTrackElement* p_pxElement) override
    {
        // Counts adds, which a later removal does not take back; NumTrackElements() gives the
        // current number.
        ++m_iAdded;
        CTrackCtrl::AddElement(p_pxElement);
    }
    int32_t m_iAdded = 0;
};

class TrackDrag : public CControlTest
{
protected:
    void SetUp() override
    {
        CControlTest::SetUp();
        m_pxCtrl = Add<CRecTrackCtrl>();
        m_pxCtrl->SetPos(0, 0);
        m_pxCtrl->SetSize(300, 200);
        // The control covers the same area as the bars; hidden, it gets no mouse input.
        m_pxCtrl->SetVisible(false);
        for (int32_t i = 0; i < 2; ++i) {
            m_apxBars[i] = Add<CAcceptBar>(m_pxCtrl);
            m_apxBars[i]->SetPos(20, 40 + 40 * i);
            m_apxBars[i]->SetSize(250, 20);
        }
        m_pxElement = new CTrackElement(YColor(0xFF0000FFu));
        m_pxElement->SetSize(30, 20);
        m_apxBars[0]->AddElement(m_pxElement);
        // On the screen the element starts at x 20 + 40 = 60 and y 40, so a press at (65, 45)
        // holds it at (5, 5).
        m_pxElement->SetPos(40, 0);
        m_iElement = m_pxElement->GetHandle();
    }
    bool ElementAlive() const { return Mgr().GetWindow(m_iElement) != nullptr; }

    CRecTrackCtrl* m_pxCtrl = nullptr;
    CTrackBar* m_apxBars[2] = {};
    CTrackElement* m_pxElement = nullptr;
    CWindowHandle m_iElement = 0;
};

}  // namespace

TEST_F(TrackDrag, MovedElementSnapsOntoTheOtherBar)
{
    ASSERT_TRUE(m_pxCtrl->SetFrameScale(10.0f));
    // Grabbed at (5, 5) inside the element at bar x 40, dropped so that its
    // left edge is at bar x 37.
    Feed({{kiInMove, 65, 45}, {kiInLDown, 65, 45}, {kiInMove, 66, 45}});
    // One pixel of movement with the button down starts the drag and takes the element itself off
    // its bar.
    EXPECT_EQ(m_pxElement->GetParentWindow(), nullptr);
    EXPECT_TRUE(m_pxElement->IsSelected());
    Feed({{kiInMove, 62, 85}, {kiInLUp, 62, 85}});
    ASSERT_TRUE(ElementAlive());
    EXPECT_EQ(m_pxElement->GetParentWindow(), m_apxBars[1]);
    // 62 - 5 - 20 gives bar x 37, which a scale of 10 snaps down to 30.
    EXPECT_EQ(PntText(m_pxElement->GetStoredPos()), "30,0");
    EXPECT_EQ(m_pxCtrl->m_iAdded, 2);
    EXPECT_EQ(m_pxCtrl->NumTrackElements(), 1);
}

TEST_F(TrackDrag, EscapeDestroysAMovedElement)
{
    Feed({{kiInMove, 65, 45}, {kiInLDown, 65, 45}, {kiInMove, 70, 85}});
    Feed({{kiInKeyDown, 70, 85, 0, kiVkEscape}});
    Mgr().Tick();
    // The element had already left its bar, and cancelling does not put it back.
    EXPECT_FALSE(ElementAlive());
    EXPECT_EQ(m_pxCtrl->NumTrackElements(), 0);
}

TEST_F(TrackDrag, CopiedElementStaysWhileItsCopyIsDragged)
{
    EXPECT_TRUE(m_pxElement->SetAttrib("dragtype", "copy"));
    YStr sType;
    ASSERT_TRUE(m_pxElement->GetAttrib("dragtype", sType));
    EXPECT_STREQ(sType.c_str(), "copy");
    Feed({{kiInMove, 65, 45}, {kiInLDown, 65, 45}, {kiInMove, 66, 45}});
    // In copy mode a clone is dragged, so the element keeps its bar and position.
    EXPECT_EQ(m_pxElement->GetParentWindow(), m_apxBars[0]);
    EXPECT_EQ(PntText(m_pxElement->GetStoredPos()), "40,0");
    Feed({{kiInMove, 62, 85}, {kiInLUp, 62, 85}});
    ASSERT_EQ(m_apxBars[1]->NumChildWindows(), 1);
    auto* pxCopy = dynamic_cast<CTrackElement*>(m_apxBars[1]->GetChildWindow(0));
    ASSERT_NE(pxCopy, nullptr);
    EXPECT_EQ(pxCopy->GetColor().GetARGB(), 0xFF0000FFu);
    EXPECT_EQ(PntText(pxCopy->GetSize()), "30,20");
    EXPECT_EQ(m_pxElement->GetParentWindow(), m_apxBars[0]);
    EXPECT_EQ(m_pxCtrl->NumTrackElements(), 2);
    m_pxElement->SetAttrib("dragtype", "other");
    m_pxElement->GetAttrib("dragtype", sType);
    // An unknown value selects "move"; it does not leave "copy" in place.
    EXPECT_STREQ(sType.c_str(), "move");
}

TEST(TrackSnap, SnapsDownToTheRoundedScale)
{
    struct SCase
    {
        float m_fScale;
        int32_t m_iX;
        int32_t m_iWant;
    };
    // The scale is rounded first: 9.6 snaps like 10, and 0.4 becomes 0, which means no snapping.
    // Negative positions end at 0. A scale of NaN or 1e30 leaves 37 alone, and INT32_MAX at scale
    // 10 gives 2147483640 without overflowing.
    const SCase axCases[] = {
        {10.0f, 37, 30},
        {10.0f, -5, 0},
        {0.4f, 37, 37},
        {0.4f, -5, 0},
        {9.6f, 37, 30},
        {0.0f, 12, 12},
        {1.0f, 37, 37},
        {10.0f, -15, 0},
        {std::nanf(""), 37, 37},
        {1e30f, 37, 37},
        {10.0f, INT32_MAX, 2147483640},
    };
    for (const SCase& krCase : axCases) {
        EXPECT_EQ(CTrackBar::SnapToFrame(krCase.m_iX, krCase.m_fScale), krCase.m_iWant)
            << krCase.m_fScale << " " << krCase.m_iX;
    }
}
