// The tab control: selection on the first AddTab, clamping, refusals,
// removal and the current page, pages as children and their sizes,
// header clicks and tooltips through the window manager, headers without
// a skin, handlers that change the tabs, a thousand tabs, and the header
// strip's painting by pixel.
#include "ControlTestSupport.h"
#include "wefa/wefaTabCtrl.h"

#include <functional>

using namespace Weve;
using namespace wefatest;

namespace {

// The current tab is read inside the callback, so m_aiCurrentSeen shows whether the control had
// already switched when it called the handler. Both records are written before m_fnOnChange runs,
// because that hook may remove the very tabs being reported.
class CRecTabs : public CTabCtrl
{
public:
    bool OnChangeTab(int32_t p_iTab) override
    {
        m_aiChanges.push_back(p_iTab);
        m_aiCurrentSeen.push_back(GetCurrentTab());
        if (m_fnOnChange) {
            m_fnOnChange(p_iTab);
        }
        return true;
    }
    std::vector<int32_t> m_aiChanges;
    std::vector<int32_t> m_aiCurrentSeen;
    std::function<void(int32_t)> m_fnOnChange;
};

class TabCtrlTest : public CControlTest
{
protected:
    // The position (10, 10) returns as the constant 10 in the pixel test, so change both together.
    // With a count above zero the first AddTab already fires OnChangeTab, so m_aiChanges starts as
    // {0} and not empty.
    CRecTabs* Tabs(int32_t p_iCount)
    {
        CRecTabs* pxTabs = Add<CRecTabs>();
        pxTabs->SetPos(10, 10);
        pxTabs->SetSize(300, 200);
        for (int32_t i = 0; i < p_iCount; ++i) {
            pxTabs->AddTab(YStr::Create("Tab%d", i));
        }
        return pxTabs;
    }
    static bool IsChild(const CWindow& p_krParent, const CWindow* p_pkChild)
    {
        return p_pkChild != nullptr && p_pkChild->GetParentHandle() == p_krParent.GetHandle();
    }
    // The first x (window coordinates) on the header of the tab.
    static int32_t HeaderX(const CTabCtrl& p_krTabs, int32_t p_iTab)
    {
        // Scans the row y = 3 one pixel at a time, so callers need not know how wide a label makes
        // its header. A tab whose header is never hit within the control's width gives -1.
        for (int32_t x = 0; x < p_krTabs.GetWidth(); ++x) {
            if (p_krTabs.HitTestHeader(YPnt(x, 3)) == p_iTab) {
                return x;
            }
        }
        return -1;
    }
};

TEST_F(TabCtrlTest, FirstTabIsSelectedBeforeAddTabReturns)
{
    CRecTabs* pxTabs = Tabs(0);
    EXPECT_EQ(pxTabs->GetCurrentTab(), -1);
    EXPECT_EQ(pxTabs->AddTab("First"), 0);
    EXPECT_EQ(pxTabs->m_aiChanges, std::vector<int32_t>({0}));
    EXPECT_EQ(pxTabs->m_aiCurrentSeen, std::vector<int32_t>({0}));
    EXPECT_EQ(pxTabs->AddTab("Second"), 1);
    EXPECT_EQ(pxTabs->AddTab("Third"), 2);
    EXPECT_EQ(pxTabs->GetCurrentTab(), 0);
    // Adding further tabs neither moves the selection nor fires the handler again.
    EXPECT_EQ(pxTabs->m_aiChanges.size(), 1u);
    EXPECT_TRUE(pxTabs->GetTab(0)->m_bSelected);
    EXPECT_FALSE(pxTabs->GetTab(1)->m_bSelected);
    // No UI message is posted.
    Mgr().Tick();
    for (const SReceived& krEntry : m_axLog) {
        EXPECT_NE(krEntry.m_iSender, pxTabs->GetHandle()) << krEntry.m_sId;
    }
}

TEST_F(TabCtrlTest, SelectClampsAndRefusesCurrentAndDisabled)
{
    CRecTabs* pxTabs = Tabs(3);
    // With three tabs 99 clamps to 2 and -5 clamps to 0. The leading 0 in the expected changes
    // comes from the first AddTab inside Tabs(3).
    EXPECT_TRUE(pxTabs->SelectTab(99));
    EXPECT_EQ(pxTabs->GetCurrentTab(), 2);
    EXPECT_TRUE(pxTabs->SelectTab(-5));
    EXPECT_EQ(pxTabs->GetCurrentTab(), 0);
    EXPECT_EQ(pxTabs->m_aiChanges, std::vector<int32_t>({0, 2, 0}));
    // Selecting the current tab again is refused. Like the refusal of the disabled tab below, it
    // must not reach the handler, which is why the count of changes stays at 3.
    EXPECT_FALSE(pxTabs->SelectTab(0));
    pxTabs->SetTabDisabled(1, true);
    EXPECT_TRUE(pxTabs->GetTabDisabled(1));
    // An index outside the tabs reads as not disabled.
    EXPECT_FALSE(pxTabs->GetTabDisabled(7));
    EXPECT_FALSE(pxTabs->SelectTab(1));
    EXPECT_EQ(pxTabs->m_aiChanges.size(), 3u);
    EXPECT_TRUE(IsChild(*pxTabs, pxTabs->GetTabPage(0)));
    EXPECT_FALSE(IsChild(*pxTabs, pxTabs->GetTabPage(1)));
    // A disabled current tab stays current.
    pxTabs->SetTabDisabled(0, true);
    EXPECT_EQ(pxTabs->GetCurrentTab(), 0);
}

TEST_F(TabCtrlTest, OnlyTheCurrentPageIsAChildAndAllTakeTheClientSize)
{
    CRecTabs* pxTabs = Tabs(3);
    pxTabs->SelectTab(1);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(IsChild(*pxTabs, pxTabs->GetTabPage(i)), i == 1) << i;
    }
    // The resize comes after the selection, so pages 0 and 2 are not children at this moment. They
    // must still follow the new size, or they would appear with a stale one when selected later.
    pxTabs->SetSize(250, 150);
    const YRct xInsets = pxTabs->GetFrameSize();
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pxTabs->GetTabPage(i)->GetWidth(), 250 - xInsets.left - xInsets.right) << i;
        EXPECT_EQ(pxTabs->GetTabPage(i)->GetHeight(), 150 - xInsets.top - xInsets.bottom) << i;
    }
    EXPECT_EQ(PntText(pxTabs->GetTabPage(1)->GetStoredPos()), "0,0");
}

TEST_F(TabCtrlTest, RemovingTabsKeepsTheRightPage)
{
    CRecTabs* pxTabs = Tabs(4);
    pxTabs->SelectTab(2);
    CWindow* pxShown = pxTabs->GetTabPage(2);
    // Removing a tab before the current one shifts the index from 2 to 1, while the page on show
    // stays the same window.
    EXPECT_TRUE(pxTabs->RemoveTab(0));
    EXPECT_EQ(pxTabs->GetCurrentTab(), 1);
    EXPECT_EQ(pxTabs->GetTabPage(1), pxShown);
    EXPECT_TRUE(IsChild(*pxTabs, pxShown));
    const size_t iFired = pxTabs->m_aiChanges.size();
    // Removing the current tab selects no neighbour: the index becomes -1, no page is left as a
    // child and the handler stays silent.
    EXPECT_TRUE(pxTabs->RemoveTab(1));
    EXPECT_EQ(pxTabs->GetCurrentTab(), -1);
    EXPECT_EQ(pxTabs->m_aiChanges.size(), iFired);
    EXPECT_EQ(pxTabs->NumOwnChildren(), 0);
    // Two of the four tabs are left, so index 2 is just past the end.
    EXPECT_FALSE(pxTabs->RemoveTab(2));
    EXPECT_FALSE(pxTabs->RemoveTab(-1));

    // A page the caller owns survives its tab; a tab without a page shows none.
    CWindow* pxMine = Make<CWindow>();
    // The third argument says whether the control owns the page. With false the window must still
    // be found by its handle after RemoveAllTabs and a full Tick, the round in which owned pages
    // are destroyed.
    EXPECT_EQ(pxTabs->AddTab("Mine", pxMine, false, "tip"), 2);
    EXPECT_EQ(pxTabs->AddTab("None", nullptr, true, ""), 3);
    EXPECT_TRUE(pxTabs->SelectTab(3));
    EXPECT_EQ(pxTabs->GetTabPage(3), nullptr);
    EXPECT_EQ(pxTabs->NumOwnChildren(), 0);
    pxTabs->RemoveAllTabs();
    EXPECT_EQ(pxTabs->NumTabs(), 0);
    Mgr().Tick();
    EXPECT_EQ(Mgr().GetWindow(pxMine->GetHandle()), pxMine);
    // With no tabs there is nothing to clamp to, so the selection is refused.
    EXPECT_FALSE(pxTabs->SelectTab(0));
}

TEST_F(TabCtrlTest, HeaderClicksAndTooltips)
{
    CRecTabs* pxTabs = Tabs(0);
    pxTabs->AddTab("One", new CWindow(), true, "first tip");
    pxTabs->AddTab("Two", new CWindow(), true, "second tip");
    pxTabs->AddTab("Three", new CWindow(), true, "");
    pxTabs->SetTabDisabled(1, true);
    const int32_t iSecond = HeaderX(*pxTabs, 1);
    const int32_t iThird = HeaderX(*pxTabs, 2);
    // HeaderX gives -1 for a header it can't find, so these asserts stop the test before clicks
    // are sent to meaningless positions.
    ASSERT_GT(iSecond, 0);
    ASSERT_GT(iThird, iSecond);
    // Input is fed in absolute coordinates while HeaderX answers in window coordinates, hence the
    // added offset.
    const YPnt xAbs = pxTabs->GetAbsPos();
    Feed({{kiInMove, xAbs.x + HeaderX(*pxTabs, 0) + 1, xAbs.y + 3}});
    EXPECT_EQ(pxTabs->GetToolTipText(), YStr("first tip"));
    // A disabled tab still shows its tooltip; only the click on it is ignored.
    Feed({{kiInMove, xAbs.x + iSecond + 1, xAbs.y + 3}});
    EXPECT_EQ(pxTabs->GetToolTipText(), YStr("second tip"));
    Feed({{kiInLDown, xAbs.x + iSecond + 1, xAbs.y + 3}, {kiInLUp, xAbs.x + iSecond + 1, xAbs.y + 3}});
    EXPECT_EQ(pxTabs->GetCurrentTab(), 0);
    Feed({{kiInMove, xAbs.x + iThird + 1, xAbs.y + 3}});
    // A tab with an empty tip must clear the text left by the tab hovered before it.
    EXPECT_EQ(pxTabs->GetToolTipText(), YStr());
    Feed({{kiInLDown, xAbs.x + iThird + 1, xAbs.y + 3}, {kiInLUp, xAbs.x + iThird + 1, xAbs.y + 3}});
    EXPECT_EQ(pxTabs->GetCurrentTab(), 2);
    // Below the headers nothing is hit.
    Feed({{kiInLDown, xAbs.x + 5, xAbs.y + 150}, {kiInLUp, xAbs.x + 5, xAbs.y + 150}});
    EXPECT_EQ(pxTabs->GetCurrentTab(), 2);
}

TEST_F(TabCtrlTest, HeadersWithoutASkinAreThirtyByTwentyFive)
{
    CRecTabs* pxTabs = Make<CRecTabs>();
    pxTabs->AddTab("A rather long label");
    pxTabs->AddTab("B");
    for (int32_t i = 0; i < 2; ++i) {
        // Both headers have their right edge at 30, so m_xHeader is relative to its own tab and
        // the label's length plays no part. In the control tab 1 covers x 30 to 59, which makes 45
        // a hit and 60 a miss; y = 25 is likewise already outside.
        EXPECT_EQ(pxTabs->GetTab(i)->m_xHeader.right, 30) << i;
        EXPECT_EQ(pxTabs->GetTab(i)->m_xHeader.bottom, 25) << i;
    }
    EXPECT_EQ(pxTabs->HitTestHeader(YPnt(45, 10)), 1);
    EXPECT_EQ(pxTabs->HitTestHeader(YPnt(60, 10)), -1);
    EXPECT_EQ(pxTabs->HitTestHeader(YPnt(5, 25)), -1);
}

TEST_F(TabCtrlTest, HandlersThatChangeTheTabsAndAThousandTabs)
{
    CRecTabs* pxTabs = Tabs(3);
    // The hook is set after Tabs(3), so the first AddTab doesn't trigger it. It empties the
    // control while SelectTab is still running, and SelectTab must cope with that and still return
    // true.
    pxTabs->m_fnOnChange = [pxTabs](int32_t) { pxTabs->RemoveAllTabs(); };
    EXPECT_TRUE(pxTabs->SelectTab(2));
    EXPECT_EQ(pxTabs->NumTabs(), 0);
    EXPECT_EQ(pxTabs->NumOwnChildren(), 0);
    // Without this reset the first AddTab below would select its tab, call the hook and empty the
    // control again.
    pxTabs->m_fnOnChange = nullptr;

    for (int32_t i = 0; i < 1000; ++i) {
        pxTabs->AddTab(YStr::Create("T%d", i));
    }
    EXPECT_TRUE(pxTabs->SelectTab(999));
    EXPECT_EQ(pxTabs->NumOwnChildren(), 1);
    // The largest int32_t as x checks that the walk over a thousand headers ends in a plain miss.
    EXPECT_EQ(pxTabs->HitTestHeader(YPnt(2147483647, 3)), -1);
    Redraw();
    pxTabs->RemoveAllTabs();
    EXPECT_EQ(pxTabs->GetCurrentTab(), -1);
    // The owned pages go on the manager's next round.
    Mgr().Tick();
}

TEST_F(TabCtrlTest, HeaderStripByPixel)
{
    constexpr uint32_t kiText = 0xFF113355u, kiTextDisabled = 0xFF997755u;
    SetSkinColours({{COL_Text, kiText}, {COL_TextDisabled, kiTextDisabled}});
    CRecTabs* pxTabs = Tabs(0);
    pxTabs->AddTab("One");
    pxTabs->AddTab("Two");
    pxTabs->AddTab("Three");
    int32_t iCell = 0, iAscent = 0, iDescent = 0;
    Skin()->GetFontMetrics(FONT_Group, iCell, iAscent, iDescent);
    // Headers are 27 high, their side images 5 wide (samples stay off the
    // images' one-pixel edges, which all images share), letters 6 apart;
    // the first header starts after the control's 6 wide corner.
    const int32_t iGlyphY = (27 - iCell) / 2 + iAscent - 3;
    // Each width is 5 + 6 per letter + 5: "One" and "Two" take 28, "Three" takes 40. From 6 that
    // gives the edges 34, 62 and 102, each right edge being the next header's left.
    const int32_t aiLeft[] = {6, 34, 62};
    const int32_t aiRight[] = {34, 62, 102};
    const struct
    {
        int32_t m_iCurrent;
        int32_t m_iDisabled;
    } axCases[] = {{0, 1}, {2, 0}, {1, -1}};
    for (const auto& krCase : axCases) {
        // Flags from the previous case must go first, or tab 1 would still be drawn as disabled in
        // the second case.
        for (int32_t i = 0; i < 3; ++i) {
            pxTabs->SetTabDisabled(i, false);
        }
        pxTabs->SelectTab(krCase.m_iCurrent);
        // The last case passes -1, which matches no tab, so all three labels are expected in the
        // normal colour.
        pxTabs->SetTabDisabled(krCase.m_iDisabled, true);
        Redraw();
        for (int32_t i = 0; i < 3; ++i) {
            const bool bActive = i == krCase.m_iCurrent;
            const char* pkLeft = bActive ? "tabctrl_acttab_left.tga" : "tabctrl_inacttab_left.tga";
            const char* pkCentre = bActive ? "tabctrl_acttab_center.tga" : "tabctrl_inacttab_center.tga";
            const char* pkRight = bActive ? "tabctrl_acttab_right.tga" : "tabctrl_inacttab_right.tga";
            const int32_t iL = 10 + aiLeft[i], iR = 10 + aiRight[i];
            SCOPED_TRACE(testing::Message() << "current " << krCase.m_iCurrent << " tab " << i);
            EXPECT_EQ(Pixel(iL + 2, 10 + 20).GetARGB(), ImagePixel(pkLeft, 2, 20));
            EXPECT_EQ(Pixel(iL + 7, 10 + 20).GetARGB(), ImagePixel(pkCentre, 2, 20));
            // The centre image repeats every 5 pixels from iL + 5, so the sample lies width - 12
            // pixels into it. For "One" that is 16, column 1; for "Three" it is 28, column 3.
            EXPECT_EQ(Pixel(iR - 7, 10 + 20).GetARGB(), ImagePixel(pkCentre, (aiRight[i] - aiLeft[i] - 12) % 5, 20));
            EXPECT_EQ(Pixel(iR - 3, 10 + 20).GetARGB(), ImagePixel(pkRight, 2, 20));
            // The label starts at iL + 5, but its first column is blank. Column 6 therefore shows
            // the text colour and column 5 still shows the header's background.
            EXPECT_EQ(Pixel(iL + 6, 10 + iGlyphY).GetARGB(), i == krCase.m_iDisabled ? kiTextDisabled : kiText);
            EXPECT_EQ(Pixel(iL + 5, 10 + iGlyphY).GetARGB(), ImagePixel(pkCentre, 0, iGlyphY));
        }
        // The control's top corners, and the empty strip from the last
        // header up to the right corner.
        EXPECT_EQ(Pixel(10 + 2, 10 + 20).GetARGB(), ImagePixel("tabctrl_topleft.tga", 2, 20));
        EXPECT_EQ(Pixel(10 + 104, 10 + 20).GetARGB(), ImagePixel("tabctrl_topcenter.tga", 2, 20));
        // The strip's image is 6 wide and repeats from x = 102, so 292 lies 190 pixels in, at
        // column 4. The right corner starts at 300 - 6 = 294, which puts 296 at its column 2.
        EXPECT_EQ(Pixel(10 + 292, 10 + 20).GetARGB(), ImagePixel("tabctrl_topcenter.tga", 190 % 6, 20));
        EXPECT_EQ(Pixel(10 + 296, 10 + 20).GetARGB(), ImagePixel("tabctrl_topright.tga", 2, 20));
    }
}

}  // namespace
