// The basic scroll window and the group box: the client window that takes
// their children, scrolling by moving the client, the frame of the group
// box, and what they paint.
#include "ControlTestSupport.h"
#include "wefa/wefaBasicScrollWindow.h"
#include "wefa/wefaGroupBox.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaPane.h"
#include "wefa/wefaVisMetrics.h"
#include "wefa/wefaVisualization.h"
#include "wefa/wefaWindowMsg.h"

#include <climits>

using namespace Weve;
using namespace wefatest;

namespace {

// Checks two composite windows that put the children they are given into an inner client window.
// The fixture builds a scroll window of fixed size over a client whose size the test picks, and
// counts the notifications its recording parent received. The scrolling tests set positions,
// sizes, messages and attributes, then read back the client's stored position, the range and the
// log. The painting tests redraw the device and compare pixels. The log is shared by a whole test,
// so a test clears it before the step whose notifications it counts.
class ScrollGroupBox : public CControlTest
{
protected:
    // A scroll window of 100 x 50 at (10, 10) over a client of the given size.
    CBasicScrollWindow* MakeScroll(int32_t p_iClientWidth, int32_t p_iClientHeight = 50)
    {
        // Add also makes the window a child of the fixture's parent. The window gets its size
        // before the client does, so the client size is judged against the final 100 x 50: a
        // client asked to be 80 wide ends up 100 wide and leaves nothing to scroll.
        auto* pxScroll = Add<CBasicScrollWindow>();
        pxScroll->SetPos(10, 10);
        pxScroll->SetSize(100, 50);
        pxScroll->SetClientAreaSize(YPnt(p_iClientWidth, p_iClientHeight));
        return pxScroll;
    }
    int32_t CountOf(const char* p_pkId) const
    {
        int32_t iCount = 0;
        for (const SReceived& krEntry : m_axLog) {
            // The && binds before the ?:, so an entry adds 1 only if the parent received it and
            // the id matches. Entries that other windows logged under the same id are left out.
            iCount += krEntry.m_sWindow == "parent" && krEntry.m_sId == p_pkId ? 1 : 0;
        }
        return iCount;
    }
};

TEST_F(ScrollGroupBox, ScrollPositionsAreClampedToTheRange)
{
    // The range is the client width less the window's 100, and a request is clamped between 0 and
    // that: with a client of 300, 1000 gives 200 and -5 gives 0. The INT_MAX and INT_MIN rows show
    // that neither the range nor the clamping may overflow.
    const struct
    {
        int32_t m_iClientWidth;
        int32_t m_iRequest;
        int32_t m_iPos;
    } kaxRows[] = {
        {300, 1000, 200},    {300, 120, 120},   {300, -5, 0},
        {80, 50, 0},  // narrower client: range 0
        {300, INT_MAX, 200}, {300, INT_MIN, 0}, {INT_MAX, INT_MAX, INT_MAX - 100},
    };
    for (const auto& krRow : kaxRows) {
        // A new scroll window for every row, so no row starts from the position the row before it
        // left.
        CBasicScrollWindow* pxScroll = MakeScroll(krRow.m_iClientWidth);
        EXPECT_EQ(pxScroll->SetHScrollPos(krRow.m_iRequest), krRow.m_iPos) << krRow.m_iRequest;
        // Scrolling moves the client the opposite way: at position 120 it is stored at x = -120.
        // The expected positions are 0 or more, so negating them cannot overflow.
        EXPECT_EQ(pxScroll->GetClientWindow()->GetStoredPos().x, -krRow.m_iPos);
        // The max covers a client narrower than the window: 80 - 100 is -20, which counts as a
        // range of 0.
        EXPECT_EQ(pxScroll->GetHScrollRange(), std::max(krRow.m_iClientWidth - 100, 0));
        // The client is as high as the window, 50, so there is no vertical range, and scrolling
        // sideways must leave this position alone.
        EXPECT_EQ(pxScroll->GetVScrollPos(), 0);
    }
}

// The position has to stay inside the range whenever the client or the window changes size,
// without the caller setting it again.
TEST_F(ScrollGroupBox, AShrinkingClientIsWidenedPulledBackAndReported)
{
    CBasicScrollWindow* pxScroll = MakeScroll(300);
    ASSERT_EQ(pxScroll->SetHScrollPos(200), 200);
    // The first sizing and scrolling may have logged entries too; only those of the shrinking
    // below are to be counted.
    m_axLog.clear();
    pxScroll->SetClientAreaSize(YPnt(150, 50));
    // The range falls to 150 - 100 = 50, so the old position of 200 is pulled back to 50.
    EXPECT_EQ(pxScroll->GetHScrollPos(), 50);
    // One notification, although both the client's size and the scroll position changed.
    ASSERT_EQ(CountOf("sBSWChn"), 1);
    for (const SReceived& krEntry : m_axLog) {
        if (krEntry.m_sId == "sBSWChn") {
            // The notification carries no sender handle. The loop looks at the whole log, so this
            // holds for whichever window received it.
            EXPECT_EQ(krEntry.m_iSender, 0u);
        }
    }
    // Never narrower than the scroll window itself.
    pxScroll->SetClientAreaSize(YPnt(40, 20));
    EXPECT_EQ(PntText(pxScroll->GetClientAreaSize()), "100,50");
    EXPECT_EQ(pxScroll->GetHScrollPos(), 0);
    // Growing the scroll window pulls the position back as well.
    pxScroll->SetClientAreaSize(YPnt(300, 50));
    pxScroll->SetHScrollPos(200);
    pxScroll->SetSize(250, 50);
    // With the window at 250 the client of 300 leaves a range of 50, so 200 becomes 50.
    EXPECT_EQ(pxScroll->GetHScrollPos(), 50);
}

// A size message matters to the scroll window only when it names its own client. A message about
// another window is reported as handled but changes nothing.
TEST_F(ScrollGroupBox, SizeMessagesOfOtherWindowsAreSwallowed)
{
    CBasicScrollWindow* pxScroll = MakeScroll(300);
    pxScroll->SetHScrollPos(200);
    CRecWindow* pxOther = MakeRec("other");
    m_axLog.clear();
    // The window can be named in two ways, in the message's last parameter or in its sender field.
    // Both forms name the unrelated window here.
    for (const CEvtPointer& krMsg : {WefaMakeMessage(UIMsg::sChWSize, 0, static_cast<int32_t>(pxOther->GetHandle())),
                                     WefaMakeSenderMessage(UIMsg::sChWSize, pxOther->GetHandle(), 0, 0)}) {
        EXPECT_TRUE(pxScroll->DispatchMessage(krMsg));
    }
    EXPECT_EQ(pxScroll->GetHScrollPos(), 200);
    EXPECT_EQ(PntText(pxScroll->GetClientAreaSize()), "300,50");
    // Position and size would look the same after a needless update; the missing notification
    // shows that the messages were not acted on.
    EXPECT_EQ(CountOf("sBSWChn"), 0);
    // The client's own report by sender field counts like its size change.
    EXPECT_TRUE(pxScroll->DispatchMessage(
        WefaMakeSenderMessage(UIMsg::sChWSize, pxScroll->GetClientWindow()->GetHandle(), 0, 0)));
    // The client's size did not really change, yet its message alone brings one notification.
    EXPECT_EQ(CountOf("sBSWChn"), 1);
}

TEST_F(ScrollGroupBox, ScrollAttributesReadSaturatedNumbers)
{
    // A client of 300 x 200 in a window of 100 x 50 gives the ranges 200 across and 150 down, the
    // largest values the table can read back.
    CBasicScrollWindow* pxScroll = MakeScroll(300, 200);
    const struct
    {
        const char* m_pkKey;
        const char* m_pkValue;
        const char* m_pkRead;
    } kaxRows[] = {
        {"scrollpos_h", "120", "120"}, {"scrollpos_h", "99999999999", "200"}, {"scrollpos_h", "-99999999999", "0"},
        {"scrollpos_v", "70", "70"},   {"scrollpos_v", "abc", "0"},           {"scrollpos_v", "99999999999", "150"},
    };
    // The rows share one window and run in order. So \"abc\" is seen to set 0 and not merely to be
    // ignored: the row before it left the vertical position at 70.
    for (const auto& krRow : kaxRows) {
        // The result is true for \"abc\" and for numbers beyond 32 bits as well; it says that the
        // key was taken, not that the value was good.
        EXPECT_TRUE(pxScroll->SetAttrib(krRow.m_pkKey, krRow.m_pkValue));
        YStr sValue;
        ASSERT_TRUE(pxScroll->GetAttrib(krRow.m_pkKey, sValue));
        EXPECT_STREQ(sValue.c_str(), krRow.m_pkRead) << krRow.m_pkKey << " " << krRow.m_pkValue;
    }
    YStr sWidth;
    ASSERT_TRUE(pxScroll->GetAttrib("width", sWidth));
    // The width attribute is the scroll window's own 100, not the 300 of its client.
    EXPECT_STREQ(sWidth.c_str(), "100");
}

TEST_F(ScrollGroupBox, ChildOperationsLandInTheClient)
{
    auto* pxScroll = Add<CBasicScrollWindow>();
    auto* pxBox = Add<CGroupBox>(YPnt(5, 5), YStr("Status"));
    // Both kinds of host go through the same steps by way of their common base class.
    for (CClientHostWindow* pxHost :
         {static_cast<CClientHostWindow*>(pxScroll), static_cast<CClientHostWindow*>(pxBox)}) {
        CWindow* pxClient = pxHost->GetClientWindow();
        ASSERT_NE(pxClient, nullptr);
        EXPECT_EQ(pxHost->NumChildWindows(), 0);
        // NumChildWindows counts the client's children, while NumOwnChildren counts the host's own
        // list, which holds just the client. That second number stays 1 when children are added.
        EXPECT_EQ(pxHost->NumOwnChildren(), 1);
        CRecWindow* pxA = MakeRec("a");
        CRecWindow* pxB = MakeRec("b");
        EXPECT_TRUE(pxHost->AddChild(pxA));
        EXPECT_TRUE(pxHost->AddChild(pxB->GetHandle(), "b"));
        EXPECT_EQ(pxA->GetParentHandle(), pxClient->GetHandle());
        EXPECT_EQ(pxHost->NumChildWindows(), 2);
        EXPECT_EQ(pxHost->GetChildWindow(1), pxB);
        EXPECT_EQ(pxHost->GetControl("b"), pxB);
        EXPECT_EQ(pxHost->NumOwnChildren(), 1);
        EXPECT_TRUE(pxHost->RemoveChild(pxA->GetHandle()));
        // Removing only detaches: the window lives on with parent handle 0. DeleteChild further
        // down destroys its window.
        EXPECT_EQ(pxA->GetParentHandle(), 0u);
        auto* pxLayout = new CBoxLayout("root");
        pxHost->SetLayoutMgr(pxLayout);
        // The host hands the layout to its client and its getter asks for the same one, so the
        // children are arranged within the client.
        EXPECT_EQ(pxClient->GetLayoutMgr(), pxLayout);
        EXPECT_EQ(pxHost->GetLayoutMgr(), pxLayout);
        // The handle is fetched before the delete, since pxB must not be used afterwards. Looking
        // the handle up then gives null.
        const CWindowHandle iB = pxB->GetHandle();
        pxHost->DeleteChild(iB);
        EXPECT_EQ(Mgr().GetWindow(iB), nullptr);
        EXPECT_EQ(pxHost->NumChildWindows(), 0);
    }
    // Paths through a composite window reach its client's children.
    CRecWindow* pxTop = MakeRec("top");
    // Make leaves the box without a parent, so it can be added to pxTop under the id \"box\", the
    // first part of the path looked up below.
    auto* pxNamed = Make<CGroupBox>(YPnt(0, 0), YStr("Named"));
    CRecWindow* pxD = MakeRec("d");
    ASSERT_TRUE(pxTop->AddChild(pxNamed->GetHandle(), "box"));
    ASSERT_TRUE(pxNamed->AddChild(pxD->GetHandle(), "d"));
    EXPECT_EQ(pxTop->GetControl("box/d"), pxD);
    EXPECT_EQ(pxTop->GetControl("box/e"), nullptr);
    // The group box hands the operations on all children on too; its client stays.
    CRecWindow* pxC = MakeRec("c");
    ASSERT_TRUE(pxBox->AddChild(pxC));
    pxBox->RemoveAllChildren();
    EXPECT_EQ(pxC->GetParentHandle(), 0u);
    // Adding works again right after the removal because the client was not removed with its
    // children.
    ASSERT_TRUE(pxBox->AddChild(pxC));
    const CWindowHandle iC = pxC->GetHandle();
    pxBox->DeleteAllChildren();
    EXPECT_EQ(Mgr().GetWindow(iC), nullptr);
    EXPECT_NE(pxBox->GetClientWindow(), nullptr);
    // The scroll window's operations on all children act on its own list:
    // without a client it holds nothing and scrolls nothing.
    pxScroll->DeleteAllChildren();
    EXPECT_EQ(pxScroll->GetClientWindow(), nullptr);
    EXPECT_EQ(pxScroll->NumChildWindows(), 0);
    // With no client to take the child, AddChild refuses it; the same lack makes SetHScrollPos
    // answer 0.
    EXPECT_FALSE(pxScroll->AddChild(MakeRec("late")));
    EXPECT_EQ(pxScroll->SetHScrollPos(10), 0);
}

TEST_F(ScrollGroupBox, AHostOrItsAncestorIsRefusedAsItsOwnChild)
{
    auto* pxBox = Add<CGroupBox>();
    // Made with new, not with Add, which would put it under the fixture's parent. It has to sit
    // inside the box to make a chain of ancestors.
    auto* pxScroll = new CBasicScrollWindow();
    m_aiControls.push_back(pxScroll->GetHandle());
    ASSERT_TRUE(pxBox->AddChild(pxScroll));
    // Seen from the scroll window, these are its host, itself and the parent of its host.
    // Accepting one of them as its child would close the parent chain into a loop.
    for (CWindow* pxCandidate :
         {static_cast<CWindow*>(pxBox), static_cast<CWindow*>(pxScroll), static_cast<CWindow*>(m_pxParent)}) {
        // Cleared for every candidate, so a line logged for an earlier one cannot satisfy the
        // check. The check follows both calls and is met if either of them logged the line.
        tltest::CLogCapture::Clear();
        EXPECT_FALSE(pxScroll->AddChild(pxCandidate->GetHandle(), "x"));
        EXPECT_FALSE(pxBox->AddChildWithLayout(pxCandidate->GetHandle(), "", "x"));
        EXPECT_TRUE(tltest::CLogCapture::Has("would become its own ancestor"));
    }
    // The refused calls must leave the tree as it was, with the scroll window still in the box's
    // client.
    EXPECT_EQ(pxScroll->GetParentWindow(), pxBox->GetClientWindow());
    EXPECT_EQ(pxBox->GetParentWindow(), m_pxParent);
    EXPECT_EQ(pxBox->NumChildWindows(), 1);
}

TEST_F(ScrollGroupBox, ScrolledChildrenPaintAndTheBackgroundIgnoresAllTransparent)
{
    CBasicScrollWindow* pxScroll = MakeScroll(300);
    // These colours have only 0x00 and 0xFF channels, which the device's four bits a channel give
    // back unchanged.
    pxScroll->SetBackgroundColor(YColor(0xFF00FF00u));
    pxScroll->SetBackgroundType(BT_Color);
    pxScroll->SetFlag(WF_AllWndsTransparent, true);
    auto* pxPane = new CPane(YPnt(250, 0), YPnt(20, 20), YColor(0xFFFF0000u));
    m_aiControls.push_back(pxPane->GetHandle());
    ASSERT_TRUE(pxScroll->AddChild(pxPane));
    pxScroll->SetHScrollPos(200);
    Redraw();
    // The pane is at 250 in the client, the client is moved left by 200 and the window starts at
    // 10, so the pane's left edge shows at x = 60.
    EXPECT_EQ(Pixel(10 + 250 - 200, 15).GetARGB(), 0xFFFF0000u);
    EXPECT_EQ(Pixel(12, 40).GetARGB(), 0xFF00FF00u);
    // The last pixel of the window: 10 + 100 - 1 across and 10 + 50 - 1 down.
    EXPECT_EQ(Pixel(109, 59).GetARGB(), 0xFF00FF00u);
    // A plain window under the same flag draws no background.
    auto* pxPlain = Add<CWindow>();
    pxPlain->SetPos(200, 10);
    pxPlain->SetSize(20, 20);
    pxPlain->SetBackgroundColor(YColor(0xFF00FF00u));
    pxPlain->SetBackgroundType(BT_Color);
    pxPlain->SetFlag(WF_AllWndsTransparent, true);
    Redraw();
    EXPECT_NE(Pixel(205, 15).GetARGB(), 0xFF00FF00u);
}

TEST_F(ScrollGroupBox, GroupBoxFrameComesFromTheSkinAndSizesTheClient)
{
    auto* pxBox = Add<CGroupBox>(YPnt(10, 20), YStr("Status"));
    const CVisualization* pxSkin =
        CVisualizationMgr::Get().GetVisualization(&m_xDevice, Mgr().GetDefaultVisualization());
    ASSERT_NE(pxSkin, nullptr);
    const int32_t* pkMetrics = pxSkin->GetMetrics();
    // The expected frame is read from the skin's metrics, so the test holds for whatever frame the
    // skin defines.
    const YRct xFrame(pkMetrics[VM_GroupFrameLeft], pkMetrics[VM_GroupFrameTop], pkMetrics[VM_GroupFrameRight],
                      pkMetrics[VM_GroupFrameBottom]);
    EXPECT_TRUE(pxBox->GetFrameSize() == xFrame);
    pxBox->SetSize(200, 100);
    CWindow* pxClient = pxBox->GetClientWindow();
    // With edges of 5, 15, 5 and 5, for example, a box of 200 x 100 would leave a client of 190 x
    // 80.
    EXPECT_EQ(PntText(pxClient->GetSize()),
              PntText(YPnt(200 - xFrame.left - xFrame.right, 100 - xFrame.top - xFrame.bottom)));
    // The frame offset is not part of the client's stored position. It shows up only in the
    // absolute one, which is the box's position plus the left and top edges.
    EXPECT_EQ(PntText(pxClient->GetStoredPos()), "0,0");
    EXPECT_EQ(PntText(pxClient->GetAbsPos()), PntText(YPnt(10 + xFrame.left, 20 + xFrame.top)));
    EXPECT_EQ(PntText(pxBox->GetPos()), "10,20");
    EXPECT_TRUE(pxClient->HasFlag(WF_Transparent));
    EXPECT_STREQ(pxBox->GetClassDescription().c_str(), "CGroupBox Label = Status");
    EXPECT_TRUE(pxBox->SetAttrib("caption", "Other"));
    YStr sCaption;
    ASSERT_TRUE(pxBox->GetAttrib("caption", sCaption));
    EXPECT_STREQ(sCaption.c_str(), "Other");
    EXPECT_STREQ(CGroupBox().GetText().c_str(), "GroupBox");
}

// The skin is made per device kind by whichever device comes first, so the
// expected picture is the skin's own element drawn beside the box.
TEST_F(ScrollGroupBox, GroupBoxPaintsTheSkinsElementAndCaption)
{
    auto* pxBox = Add<CGroupBox>(YPnt(10, 10), YStr("Status"));
    pxBox->SetSize(120, 60);
    const CVisualization* pxSkin =
        CVisualizationMgr::Get().GetVisualization(&m_xDevice, Mgr().GetDefaultVisualization());
    ASSERT_NE(pxSkin, nullptr);
    // The box is painted first and the reference after it, straight onto the device, so this
    // redraw cannot paint over the reference.
    Redraw();
    CPaintContext xContext(&m_xDevice);
    xContext.SetClip(YRct(0, 0, kiScreenWidth, kiScreenHeight));
    // The box covers rows 10 to 69 and the reference rows 100 to 159, so the two do not overlap
    // and matching pixels lie 90 rows apart.
    xContext.SetOrigin(10, 100);
    ASSERT_TRUE(m_xDevice.BeginPaint());
    pxSkin->DrawGroupBox(xContext, YRct(0, 0, 120, 60), YStr("Status"));
    m_xDevice.EndPaint(true);
    // Counting the differing pixels gives one failure with a total instead of up to 7200 separate
    // ones.
    int32_t iDiffering = 0;
    for (int32_t y = 0; y < 60; ++y) {
        for (int32_t x = 0; x < 120; ++x) {
            iDiffering += Pixel(10 + x, 10 + y).GetARGB() != Pixel(10 + x, 100 + y).GetARGB() ? 1 : 0;
        }
    }
    EXPECT_EQ(iDiffering, 0);
    // The device keeps four bits a channel.
    const uint32_t iDark = pxSkin->GetColor(COL_FrameDark).GetARGB();
    // The upper four bits of a channel are repeated in its lower four: 0x86 becomes 0x80 | 0x08 =
    // 0x88. The mask comes before the shift so that no bits spill into the next channel. The pixel
    // lies on the box's left edge, halfway down.
    EXPECT_EQ(Pixel(10, 40).GetARGB(), (iDark & 0xF0F0F0F0u) | ((iDark & 0xF0F0F0F0u) >> 4));
}

}  // namespace
