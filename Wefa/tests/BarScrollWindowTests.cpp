// The scroll window: which bars the layout shows and how large the
// viewport stays, the scroll types and their words, scrolling without a
// bar, and the corner square, on a skin of 16-pixel bars.
#include "ControlTestSupport.h"
#include "wefa/wefaBarScrollWindow.h"
#include "wefa/wefaVisMetrics.h"

using namespace Weve;
using namespace wefatest;

namespace {

// The layout tests choose the skin by this code, both for the view and for its two bars.
const CFourCC kxViewSkin("SW16");

// Both bar metrics are 16, which is where the numbers in the tests come from: a 200-pixel side
// that loses one bar keeps 184.
class CViewSkin : public CDefaultVisualization
{
public:
    static constexpr uint32_t kiCornerColor = 0xFF113355u;
    explicit CViewSkin(CDevAbstraction* p_pxDevice) : CDefaultVisualization(p_pxDevice)
    {
        m_aiMetrics[VM_ScrollBarWidth] = 16;
        m_aiMetrics[VM_ScrollBarHeight] = 16;
    }
    static CVisualization* Create(CDevAbstraction* p_pxDevice) { return new CViewSkin(p_pxDevice); }
    void FillBackground(CPaintContext& p_rxContext, const YRct& p_krRect, int32_t p_iBackground) const override
    {
        // Other background kinds paint nothing here, so a corner pixel in this colour shows that a
        // BG_Normal fill reached it.
        if (p_iBackground == BG_Normal) {
            p_rxContext.FillRect(p_krRect, YColor(kiCornerColor), false);
        }
    }
};

class BarScrollWindow : public CControlTest
{
protected:
    void SetUp() override
    {
        CControlTest::SetUp();
        // The manager is reached through Get() and outlives a single test, so the skin is
        // registered just when the lookup finds none for this device.
        if (CVisualizationMgr::Get().GetVisualization(&m_xDevice, kxViewSkin) == nullptr) {
            CVisualizationMgr::Get().Register(&CViewSkin::Create, kxViewSkin);
        }
    }
    // A 200 x 200 scroll window at (10, 10) whose client has the size.
    CScrollWindow* View(int32_t p_iClientW, int32_t p_iClientH, int32_t p_iTypeH = ST_AUTO, int32_t p_iTypeV = ST_AUTO)
    {
        auto* pxClient = new CWindow();
        pxClient->SetSize(p_iClientW, p_iClientH);
        CScrollWindow* pxView = Add<CScrollWindow>(pxClient, YPnt(10, 10), p_iTypeH, p_iTypeV);
        // The view and its two bars each get the skin, so bar sizes and the space kept for them
        // come from the same 16-pixel metrics.
        pxView->SetVisualization(kxViewSkin);
        for (CWindow* pxBar :
             {static_cast<CWindow*>(pxView->GetHScrollBar()), static_cast<CWindow*>(pxView->GetVScrollBar())}) {
            pxBar->SetVisualization(kxViewSkin);
        }
        // The tick comes before the resize. The explicit OnResize then lays the view out at 200 x
        // 200, so a caller can read bars and viewport without another tick.
        Mgr().Tick();
        pxView->SetSize(200, 200);
        pxView->OnResize();
        return pxView;
    }
    // Packs bars and viewport into one string: "-V 184,200" means no horizontal bar, a vertical
    // one, and a viewport 184 wide and 200 high.
    static std::string Layout(const CScrollWindow* p_pkView)
    {
        return std::string(p_pkView->GetHScrollBar()->IsShown() ? "H" : "-") +
               (p_pkView->GetVScrollBar()->IsShown() ? "V " : "- ") + PntText(p_pkView->GetViewport()->GetSize());
    }
};

}  // namespace

TEST_F(BarScrollWindow, TheLayoutShowsTheBarsTheClientNeeds)
{
    struct SRow
    {
        int32_t m_iW;
        int32_t m_iH;
        const char* m_pkLayout;
    };
    // A client of exactly 200 x 200 still fits. At 200 x 300 the vertical bar cuts the width to
    // 184, so 200 now overflows and the second bar follows. At 150 x 300 the width still fits in
    // 184 and the horizontal bar stays away.
    const SRow axRows[] = {
        {300, 200, "HV 184,184"},                            // the horizontal bar makes the vertical one needed
        {190, 195, "-- 200,200"}, {190, 210, "HV 184,184"},  // the vertical bar leaves 184: horizontal overflow 6
        {200, 200, "-- 200,200"}, {200, 300, "HV 184,184"}, {150, 300, "-V 184,200"},
    };
    for (const SRow& krRow : axRows) {
        CScrollWindow* pxView = View(krRow.m_iW, krRow.m_iH);
        EXPECT_EQ(Layout(pxView), krRow.m_pkLayout) << krRow.m_iW << "x" << krRow.m_iH;
    }
    CScrollWindow* pxView = View(190, 210);
    // The range is the client size less the viewport left by both bars: 190 - 184 = 6 and 210 -
    // 184 = 26.
    EXPECT_EQ(pxView->GetHScrollRange(), 6);
    EXPECT_EQ(pxView->GetVScrollRange(), 26);
    const CScrollBar* pxBarH = pxView->GetHScrollBar();
    // The bar counts from 0 to the last client pixel, 190 - 1 = 189. With a page of 184 the
    // highest position is 189 - 184 + 1 = 6, the same as the view's range.
    EXPECT_EQ(pxBarH->GetScrollRange(), 189);
    EXPECT_EQ(pxBarH->GetPageSize(), 184);
    EXPECT_EQ(pxBarH->GetScrollLimit(), 6);
    EXPECT_EQ(PntText(pxBarH->GetSize()), "184,16");
    // Positions are relative to the view: the horizontal bar starts below the viewport at y 184,
    // the vertical one beside it at x 184.
    EXPECT_EQ(PntText(pxBarH->GetStoredPos()), "0,184");
    EXPECT_EQ(PntText(pxView->GetVScrollBar()->GetStoredPos()), "184,0");
    EXPECT_EQ(pxView->GetVisibleVSize(), 184);
    EXPECT_FALSE(View(200, 150)->HasHScrollbar());
}

TEST_F(BarScrollWindow, ScrollTypes)
{
    // Always: shown, and disabled without overflow.
    CScrollWindow* pxAlways = View(100, 100, ST_ALWAYS, ST_AUTO);
    // The forced bar costs 16 pixels of height although the 100 x 100 client would fit without it.
    EXPECT_EQ(Layout(pxAlways), "H- 200,184");
    EXPECT_FALSE(pxAlways->GetHScrollBar()->IsEnabled());
    // Never: hidden, yet the client scrolls to the overflow.
    CScrollWindow* pxNever = View(300, 100, ST_NEVER, ST_AUTO);
    EXPECT_EQ(Layout(pxNever), "-- 200,200");
    // The setter returns the position it reached: 500 is held at 300 - 200 = 100.
    EXPECT_EQ(pxNever->SetHScrollPos(500), 100);
    EXPECT_EQ(pxNever->GetHScrollPos(), 100);
    YStr sValue;
    EXPECT_TRUE(pxNever->GetAttrib("scrollpos_h", sValue));
    EXPECT_STREQ(sValue.c_str(), "100");
    // Another word changes nothing; 7 is held at 3, which never shows.
    EXPECT_TRUE(pxNever->SetAttrib("scrolltype_h", "Auto"));
    EXPECT_EQ(pxNever->GetHScrollType(), ST_NEVER);
    EXPECT_TRUE(pxNever->SetAttrib("scrolltype_h", "auto"));
    EXPECT_EQ(Layout(pxNever), "H- 200,184");
    pxNever->SetHScrollType(7);
    EXPECT_EQ(pxNever->GetHScrollType(), ST_NUMTYPES);
    EXPECT_EQ(Layout(pxNever), "-- 200,200");
    sValue = "kept";
    // The held value has no word, so the query fails and the caller's string must stay as it was.
    EXPECT_FALSE(pxNever->GetAttrib("scrolltype_h", sValue));
    EXPECT_STREQ(sValue.c_str(), "kept");
    // Values below the range are raised to ST_AUTO.
    pxNever->SetVScrollType(-2);
    EXPECT_EQ(pxNever->GetVScrollType(), ST_AUTO);
}

TEST_F(BarScrollWindow, BarsAndViewportMoveTogether)
{
    CScrollWindow* pxView = View(300, 400);
    // With both bars shown the viewport is 184 high, so the furthest position is 400 - 184 = 216,
    // and the bar follows it.
    EXPECT_EQ(pxView->SetVScrollPos(1000), 216);
    EXPECT_EQ(pxView->GetVScrollBar()->GetScrollPos(), 216);
    // A bar moved by itself scrolls the viewport when its message arrives.
    pxView->GetHScrollBar()->SetScrollPos(50);
    Mgr().Tick();
    EXPECT_EQ(pxView->GetHScrollPos(), 50);
    // Children go to the viewport's client.
    auto* pxChild = new CWindow();
    EXPECT_TRUE(pxView->AddChild(pxChild->GetHandle(), "inner"));
    EXPECT_EQ(pxChild->GetParentWindow(), pxView->GetViewport()->GetClientWindow());
}

TEST_F(BarScrollWindow, TheCornerIsFilledOnlyWithBothBars)
{
    CScrollWindow* pxBoth = View(300, 300);
    Redraw();
    // The view starts at 10 and the corner square covers 184 to 199 inside it, so 192 lies in its
    // middle.
    EXPECT_EQ(Pixel(10 + 192, 10 + 192).GetARGB(), CViewSkin::kiCornerColor);
    pxBoth->SetHScrollType(ST_NEVER);
    Redraw();
    EXPECT_NE(Pixel(10 + 192, 10 + 192).GetARGB(), CViewSkin::kiCornerColor);
}
