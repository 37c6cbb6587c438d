// The scroll bar: thumb arithmetic, clamping and its "sSBChang" messages,
// attributes, arrow buttons with auto-repeat, paging, dragging and the
// disabled look, on a skin of 16-pixel bars.
#include "ControlTestSupport.h"
#include "wefa/wefaScrollBar.h"
#include "wefa/wefaVisMetrics.h"

#include <climits>

using namespace Weve;
using namespace wefatest;

namespace {

const CFourCC kxBarSkin("SB16");

class CBarSkin : public CDefaultVisualization
{
public:
    explicit CBarSkin(CDevAbstraction* p_pxDevice) : CDefaultVisualization(p_pxDevice)
    {
        m_aiMetrics[VM_ScrollBarWidth] = 16;
        m_aiMetrics[VM_ScrollBarHeight] = 16;
    }
    static CVisualization* Create(CDevAbstraction* p_pxDevice) { return new CBarSkin(p_pxDevice); }
    void DrawScrollThumb(CPaintContext& p_rxContext, const YRct& p_krRect) const override
    {
        p_rxContext.FillRect(p_krRect, YColor(kxThumbColor), false);
    }
    static constexpr uint32_t kxThumbColor = 0xFF00FF00u;
};

class ScrollBar : public CControlTest
{
protected:
    void SetUp() override
    {
        CControlTest::SetUp();
        if (CVisualizationMgr::Get().GetVisualization(&m_xDevice, kxBarSkin) == nullptr) {
            CVisualizationMgr::Get().Register(&CBarSkin::Create, kxBarSkin);
        }
    }
    // A bar at (x, y) of the style and range, sized along its length.
    CScrollBar* Bar(int32_t p_iStyle, int32_t p_iRange, int32_t p_iLength, int32_t p_iX = 10, int32_t p_iY = 10)
    {
        CScrollBar* pxBar = Add<CScrollBar>(YPnt(p_iX, p_iY), p_iStyle, p_iRange);
        pxBar->SetVisualization(kxBarSkin);
        Mgr().Tick();
        if ((p_iStyle & SB_Horizontal) != 0) {
            pxBar->SetSize(p_iLength, 5);
        } else {
            pxBar->SetSize(5, p_iLength);
        }
        return pxBar;
    }
    // "sSBChang" messages the parent received since the last call.
    std::vector<int32_t> Changes()
    {
        Mgr().Tick();
        std::vector<int32_t> aiPositions;
        for (const SReceived& krEntry : m_axLog) {
            if (krEntry.m_sWindow == "parent" && krEntry.m_sId == "sSBChang") {
                aiPositions.push_back(krEntry.m_iWordA);
            }
        }
        m_axLog.clear();
        return aiPositions;
    }
    static std::string Rect(const YRct& p_krRect)
    {
        return std::to_string(p_krRect.left) + "," + std::to_string(p_krRect.top) + "," +
               std::to_string(p_krRect.right) + "," + std::to_string(p_krRect.bottom);
    }
};

}  // namespace

TEST_F(ScrollBar, TheThumbFollowsPageRangeAndPosition)
{
    struct SRow
    {
        int32_t m_iStyle;
        int32_t m_iRange;
        int32_t m_iPage;
        int32_t m_iLength;
        int32_t m_iAskPos;
        int32_t m_iPos;
        const char* m_pkThumb;
    };
    // clang-format off
    const SRow axRows[] = {
        // Range 9, page 10: limit 0, the thumb fills the 200-pixel track.
        {SB_Vertical, 9, 10, 232, 5, 0, "0,16,16,216"},
        // Thumb 10 * 200 / 100 = 20, at 45 it starts at 16 + 180 * 45 / 90.
        {SB_Vertical, 99, 10, 232, 45, 45, "0,106,16,126"},
        {SB_Horizontal, 99, 10, 232, 45, 45, "106,0,126,16"},
        // A thumb shorter than a button is as long as one.
        {SB_Vertical, 999, 1, 232, 0, 0, "0,16,16,32"},
        // Without buttons the track is the whole bar and the thumb may be empty.
        {SB_Vertical | SB_NoButtons, 999, 1, 200, 999, 999, "0,200,16,200"},
        // A bar shorter than its two buttons has no thumb.
        {SB_Vertical, 99, 10, 20, 45, 45, "0,0,0,0"},
        // The limits of int32 stay exact.
        {SB_Vertical, INT32_MAX, INT32_MAX, 232, INT32_MAX, 1, "0,17,16,216"},
        {SB_Vertical, INT32_MAX, 1, 232, INT32_MAX, INT32_MAX, "0,200,16,216"},
        {SB_Vertical, INT32_MAX, 1, 232, INT32_MIN, 0, "0,16,16,32"},
    };
    // clang-format on
    for (const SRow& krRow : axRows) {
        CScrollBar* pxBar = Bar(krRow.m_iStyle, krRow.m_iRange, krRow.m_iLength);
        pxBar->SetPageSize(krRow.m_iPage);
        EXPECT_EQ(pxBar->SetScrollPos(krRow.m_iAskPos), krRow.m_iPos) << krRow.m_iRange << "/" << krRow.m_iPage;
        EXPECT_EQ(Rect(pxBar->GetThumbRect()), krRow.m_pkThumb) << krRow.m_iRange << "/" << krRow.m_iPage;
    }
}

TEST_F(ScrollBar, OnlyMovesOfThePositionAreAnnounced)
{
    CScrollBar* pxBar = Bar(SB_Vertical, 99, 232);
    pxBar->SetPageSize(10);
    EXPECT_EQ(pxBar->GetScrollLimit(), 90);
    EXPECT_EQ(pxBar->SetScrollPos(80), 80);
    EXPECT_EQ(pxBar->SetScrollPos(80), 80);
    EXPECT_EQ(Changes(), std::vector<int32_t>{80});
    // A smaller range lowers the position quietly.
    pxBar->SetScrollRange(59);
    EXPECT_EQ(pxBar->GetScrollPos(), 50);
    EXPECT_TRUE(Changes().empty());
    // A bigger page re-clamps through SetScrollPos, which tells.
    EXPECT_EQ(pxBar->SetPageSize(20), 20);
    EXPECT_EQ(pxBar->GetScrollPos(), 40);
    EXPECT_EQ(Changes(), std::vector<int32_t>{40});
    EXPECT_EQ(pxBar->SetScrollPos(-5), 0);
    EXPECT_EQ(Changes(), std::vector<int32_t>{0});
    // The sender is the bar itself.
    pxBar->SetScrollPos(3);
    Mgr().Tick();
    int32_t iFromBar = 0;
    for (const SReceived& krEntry : m_axLog) {
        const bool bToParent = krEntry.m_sWindow == "parent" && krEntry.m_sId == "sSBChang";
        iFromBar += bToParent && krEntry.m_iSender == pxBar->GetHandle() ? 1 : 0;
    }
    EXPECT_EQ(iFromBar, 1);
    m_axLog.clear();
    // Pages are held within 1 .. range + 1, speeds at 1 or more.
    EXPECT_EQ(pxBar->SetPageSize(0), 1);
    EXPECT_EQ(pxBar->SetPageSize(INT32_MAX), 60);
    EXPECT_EQ(pxBar->SetScrollSpeed(-5), 1);
    // A page above the new range + 1 leaves no room, the position stays at 0.
    pxBar->SetScrollRange(10);
    EXPECT_EQ(pxBar->GetScrollPos(), 0);
    EXPECT_EQ(pxBar->GetScrollLimit(), -49);
    pxBar->SetScrollRange(-3);
    EXPECT_EQ(pxBar->GetScrollRange(), 0);
}

TEST_F(ScrollBar, AttributesReadBackAsWritten)
{
    CScrollBar* pxBar = Bar(SB_Vertical, 99, 232);
    ASSERT_NE(pxBar->GetButton(0), nullptr);
    EXPECT_TRUE(pxBar->SetAttrib("style", "horizontal|nobuttons|Vertical"));
    YStr sValue;
    EXPECT_TRUE(pxBar->GetAttrib("style", sValue));
    EXPECT_STREQ(sValue.c_str(), "|horizontal|nobuttons");
    EXPECT_EQ(pxBar->GetButton(0), nullptr);
    EXPECT_EQ(pxBar->GetButton(1), nullptr);
    // The dropped buttons go on the manager's next round.
    Mgr().Tick();
    EXPECT_TRUE(pxBar->SetAttrib("style", "vertical"));
    ASSERT_NE(pxBar->GetButton(0), nullptr);
    EXPECT_EQ(pxBar->GetButton(0)->GetDirection(), BT_UpArrow);
    EXPECT_EQ(pxBar->GetButton(1)->GetDirection(), BT_DownArrow);
    EXPECT_EQ(PntText(pxBar->GetButton(1)->GetStoredPos()), "0,216");
    struct SRow
    {
        const char* m_pkKey;
        const char* m_pkValue;
        const char* m_pkBack;
    };
    const SRow axRows[] = {{"scrollrange", "49", "49"},
                           {"pagesize", "7x", "7"},
                           {"scrollpos", "99999999999", "43"},
                           {"scrollpos", "-4", "0"},
                           {"pagesize", "", "1"}};
    for (const SRow& krRow : axRows) {
        EXPECT_TRUE(pxBar->SetAttrib(krRow.m_pkKey, krRow.m_pkValue));
        EXPECT_TRUE(pxBar->GetAttrib(krRow.m_pkKey, sValue));
        EXPECT_STREQ(sValue.c_str(), krRow.m_pkBack) << krRow.m_pkKey << "=" << krRow.m_pkValue;
    }
}

TEST_F(ScrollBar, HoldingAnArrowStepsByTheSpeedWithAutoRepeat)
{
    CScrollBar* pxBar = Bar(SB_Vertical, 999, 232);
    pxBar->SetPageSize(10);
    pxBar->SetScrollSpeed(3);
    // The down arrow is the bar's last 16 pixels: (10, 226) .. (26, 242).
    // Pressing steps nothing; the first repeat comes at 350 ms, then after
    // 100, 99, ... ms, and the release clicks once more.
    Feed({{kiInMove, 15, 230}, {kiInLDown, 15, 230}});
    EXPECT_EQ(pxBar->GetScrollPos(), 0);
    Advance(349);
    EXPECT_EQ(pxBar->GetScrollPos(), 0);
    Advance(1);
    EXPECT_EQ(pxBar->GetScrollPos(), 3);
    Advance(100);
    EXPECT_EQ(pxBar->GetScrollPos(), 6);
    Advance(98);
    EXPECT_EQ(pxBar->GetScrollPos(), 6);
    Advance(1);
    EXPECT_EQ(pxBar->GetScrollPos(), 9);
    Feed({{kiInLUp, 15, 230}});
    Advance(500);
    EXPECT_EQ(pxBar->GetScrollPos(), 12);
    // The up arrow steps back.
    Feed({{kiInMove, 15, 12}, {kiInLDown, 15, 12}, {kiInLUp, 15, 12}});
    EXPECT_EQ(pxBar->GetScrollPos(), 9);
}

TEST_F(ScrollBar, ClicksBesideTheThumbPageAndTheThumbDrags)
{
    CScrollBar* pxBar = Bar(SB_Vertical, 99, 232);
    pxBar->SetPageSize(10);
    pxBar->SetScrollPos(45);
    // Thumb at 106 .. 126 in the bar, the bar at y 10.
    Feed({{kiInMove, 15, 60}, {kiInLDown, 15, 60}, {kiInLUp, 15, 60}});
    EXPECT_EQ(pxBar->GetScrollPos(), 35);
    Feed({{kiInMove, 15, 200}, {kiInLDown, 15, 200}});
    Advance(1000);
    Feed({{kiInLUp, 15, 200}});
    EXPECT_EQ(pxBar->GetScrollPos(), 45);
    // Grab the thumb 5 pixels below its top and pull it past the end.
    Feed({{kiInMove, 15, 10 + 106 + 5}, {kiInLDown, 15, 10 + 106 + 5}});
    EXPECT_TRUE(pxBar->IsDragging());
    Feed({{kiInMove, 15, 10 + 160 + 5}});
    // (160 - 16) * 90 / 180 = 72; the thumb sits where the pointer put it.
    EXPECT_EQ(pxBar->GetScrollPos(), 72);
    EXPECT_EQ(Rect(pxBar->GetThumbRect()), "0,160,16,180");
    Feed({{kiInMove, 15, 239}});
    EXPECT_EQ(pxBar->GetScrollPos(), 90);
    EXPECT_EQ(Rect(pxBar->GetThumbRect()), "0,196,16,216");
    Feed({{kiInMove, 15, 10 + 150}, {kiInLUp, 15, 10 + 150}});
    EXPECT_FALSE(pxBar->IsDragging());
    // 145 - 16 = 129 of 180 gives 64.5, rounded to 65; the thumb snaps to its place.
    EXPECT_EQ(pxBar->GetScrollPos(), 65);
    EXPECT_EQ(Rect(pxBar->GetThumbRect()), "0,146,16,166");
}

TEST_F(ScrollBar, AThumbFillingTheTrackDragsToZero)
{
    CScrollBar* pxBar = Bar(SB_Vertical | SB_NoButtons, 9, 200);
    pxBar->SetPageSize(10);
    EXPECT_EQ(Rect(pxBar->GetThumbRect()), "0,0,16,200");
    Feed({{kiInMove, 15, 100}, {kiInLDown, 15, 100}, {kiInMove, 15, 150}, {kiInMove, 15, 20}, {kiInLUp, 15, 20}});
    EXPECT_EQ(pxBar->GetScrollPos(), 0);
}

TEST_F(ScrollBar, ADisabledBarShowsNoThumb)
{
    CScrollBar* pxBar = Bar(SB_Vertical | SB_NoButtons, 99, 200);
    pxBar->SetPageSize(50);
    Redraw();
    const YColor xTrack = Pixel(18, 180);
    EXPECT_EQ(Pixel(18, 60).GetARGB(), CBarSkin::kxThumbColor);
    EXPECT_NE(xTrack.GetARGB(), CBarSkin::kxThumbColor);
    pxBar->SetDisabled(true);
    Redraw();
    EXPECT_EQ(Pixel(18, 60).GetARGB(), xTrack.GetARGB());
    // A disabled bar ignores presses.
    Feed({{kiInMove, 15, 180}, {kiInLDown, 15, 180}, {kiInLUp, 15, 180}});
    EXPECT_EQ(pxBar->GetScrollPos(), 0);
}
