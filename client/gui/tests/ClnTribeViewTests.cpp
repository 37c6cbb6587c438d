// The tribe view layout: the built-in levels, gaps and centring, slot
// numbering, collapse, free slots, the mode cycle, ticks that move, show
// and hide the slots' windows, swapping, the debug picture, and hostile
// level descriptions.
#include "ClnHudTestSupport.h"
#include "clnCardPlatform.h"
#include "clnGui/clnTribeViewLayoutMgr.h"
#include "testing/tlLogCapture.h"
#include "yem/yImage.h"

#include <filesystem>

using cln::CTribeViewLayoutMgr;

namespace {

// Gives "left,top,right,bottom", so a failed comparison of two rectangles prints their numbers.
std::string TribeRectText(const YRct& p_krRect)
{
    return std::to_string(p_krRect.left) + "," + std::to_string(p_krRect.top) + "," + std::to_string(p_krRect.right) +
           "," + std::to_string(p_krRect.bottom);
}

// The right edge is exclusive, so the plain difference is the width: a frame from 10 to 77 is 67
// wide.
int32_t TribeWidth(const YRct& p_krRect)
{
    return p_krRect.right - p_krRect.left;
}

// One level of 5 columns: the others are empty.
void OneLevel(CTribeViewLayoutMgr& p_rxMgr, int32_t p_iCols, int32_t p_iRows, int32_t p_iCount)
{
    // Starts the description over, so a test that also wants level 1 fills that level in after
    // this helper and calls EndSetup once more.
    p_rxMgr.BeginSetup();
    CTribeViewLayoutMgr::CSingleLevelLayoutInfo* pxLevel = p_rxMgr.GetSingleLevelLayoutInfo(0);
    pxLevel->m_iSlotCols = p_iCols;
    pxLevel->m_iSlotRows = p_iRows;
    pxLevel->m_iSlotCount = p_iCount;
    pxLevel->m_xMainIconSize = YPnt(20, 20);
    pxLevel->m_xSlotMargin = YRct(0, 0, 0, 0);
    pxLevel->m_xLevelMargin = YRct(0, 0, 0, 0);
    pxLevel->m_xMainMargin = YRct(0, 0, 0, 0);
    pxLevel->m_xXtraMargin = YRct(0, 0, 0, 0);
    // A fatal assertion needs a void function and leaves only this helper; the calling test still
    // goes on.
    ASSERT_TRUE(p_rxMgr.EndSetup());
}

class TribeView : public hudtest::HudBench
{
protected:
    CTribeViewLayoutMgr m_xMgr;
};

}  // namespace

TEST_F(TribeView, BuiltInLevelsInSmallMode)
{
    // 25, 15, 8, 3 and 1 slots on levels 0 to 4 make the 52. A new manager needs no call to be
    // laid out, and it starts in mode 2, the small one.
    EXPECT_EQ(m_xMgr.TotalSlotCount(), 52);
    EXPECT_EQ(m_xMgr.GetCurrentMode(), 2);
    // Each offset is the sum of the slot counts before it: level 2 starts at 25 + 15 = 40, level 3
    // at 40 + 8 = 48.
    const int32_t aiOffsets[5] = {0, 25, 40, 48, 51};
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(m_xMgr.GetGlobalSlotOffset(i), aiOffsets[i]);
    }
    // Level 4: -2 + 0 + 5 + 64 wide, 65 high, centred in the whole width.
    const CTribeViewLayoutMgr::CSlotInfo* pkTop = m_xMgr.GetSlotInfo(51);
    ASSERT_NE(pkTop, nullptr);
    EXPECT_EQ(TribeWidth(pkTop->m_xCurFrameRct), 67);
    EXPECT_EQ(pkTop->m_xCurFrameRct.bottom - pkTop->m_xCurFrameRct.top, 65);
    const int32_t iWidth = m_xMgr.m_xCurSize.x;
    // The 10 is taken off before the spare width is halved and then added on the left, so the slot
    // stands 5 pixels right of the plain middle, (iWidth - 67) / 2.
    EXPECT_EQ(pkTop->m_xCurFrameRct.left, 10 + (iWidth - 10 - 67) / 2);
    // Level 4's band is at the top (13 its top margin), level 0's at the bottom.
    EXPECT_EQ(pkTop->m_xCurFrameRct.top, 13);
    // Row 4 is the last row of level 0; its exclusive bottom edge is the layout's height itself.
    EXPECT_EQ(m_xMgr.GetSlotInfo(0, 4, 0)->m_xCurFrameRct.bottom, m_xMgr.m_xCurSize.y);
    // Main icons without extra columns: at the slot's left plus its margin.
    EXPECT_EQ(pkTop->m_xMain.m_xCurRct.left, pkTop->m_xCurFrameRct.left - 2);
    // The icon covers the frame's columns from -2 to 61, which leaves the columns 62 to 66 as bare
    // frame on the right. The picture test below reads its frame colour from that strip.
    EXPECT_EQ(TribeWidth(pkTop->m_xMain.m_xCurRct), 64);
}

TEST_F(TribeView, GapsSpreadSpareWidthAndOneColumnCentres)
{
    // Level 0: 5 columns of 20; level 1 one slot of a 140 wide main icon.
    OneLevel(m_xMgr, 5, 1, 5);
    CTribeViewLayoutMgr::CSingleLevelLayoutInfo* pxWide = m_xMgr.GetSingleLevelLayoutInfo(1);
    pxWide->m_iSlotCount = 1;
    pxWide->m_xMainIconSize = YPnt(135, 10);
    pxWide->m_xSlotMargin = YRct(0, 0, 0, 0);
    pxWide->m_xLevelMargin = YRct(0, 0, 0, 0);
    pxWide->m_xMainMargin = YRct(0, 0, 0, 0);
    // EndSetup is called again without BeginSetup, so level 0 keeps what OneLevel described while
    // level 1's new slot is taken in.
    ASSERT_TRUE(m_xMgr.EndSetup());
    m_xMgr.SkipToTargetFrames();
    // Small-mode slots are 25 wide (5 + main): 140 - 125 leaves 15, gaps of 3.
    EXPECT_EQ(m_xMgr.m_xCurSize.x, 140);
    for (int32_t c = 0; c < 5; ++c) {
        // The spare width is shared by the 4 gaps between 5 columns and rounded down: 15 / 4 = 3.
        // The columns start at 0, 28, 56, 84 and 112, the last one ends at 137, and 3 pixels stay
        // over at the right.
        EXPECT_EQ(m_xMgr.GetSlotInfo(0, 0, c)->m_xCurFrameRct.left, c * (25 + 3)) << c;
    }
    // 40 spare pixels over 5 columns give gaps of 10.
    pxWide->m_xMainIconSize = YPnt(160, 10);
    // Only an icon size has changed and no slot count, so laying out anew is enough and EndSetup
    // is not needed.
    m_xMgr.SkipToTargetFrames();
    EXPECT_EQ(m_xMgr.m_xCurSize.x, 165);
    for (int32_t c = 0; c < 5; ++c) {
        // 40 / 4 = 10 leaves no remainder, so the last column runs from 140 to 165, exactly to the
        // right edge.
        EXPECT_EQ(m_xMgr.GetSlotInfo(0, 0, c)->m_xCurFrameRct.left, c * (25 + 10)) << c;
    }
    // A single column stands in the middle: (165 - 25) / 2.
    OneLevel(m_xMgr, 1, 1, 1);
    // OneLevel has begun a new setup, so level 1 has to be described again before the second
    // EndSetup.
    m_xMgr.GetSingleLevelLayoutInfo(1)->m_iSlotCount = 1;
    m_xMgr.GetSingleLevelLayoutInfo(1)->m_xMainIconSize = YPnt(160, 10);
    m_xMgr.GetSingleLevelLayoutInfo(1)->m_xSlotMargin = YRct(0, 0, 0, 0);
    m_xMgr.GetSingleLevelLayoutInfo(1)->m_xLevelMargin = YRct(0, 0, 0, 0);
    m_xMgr.GetSingleLevelLayoutInfo(1)->m_xMainMargin = YRct(0, 0, 0, 0);
    ASSERT_TRUE(m_xMgr.EndSetup());
    m_xMgr.SkipToTargetFrames();
    // One column has no gap between columns to share the spare width, which is why it is a case of
    // its own.
    EXPECT_EQ(m_xMgr.GetSlotInfo(0)->m_xCurFrameRct.left, 70);
}

TEST_F(TribeView, SlotNumbersRowsAndColumns)
{
    // Level 1 of 3 rows and 5 columns starting at 25.
    EXPECT_EQ(m_xMgr.GetGlobalSlotOffset(1), 25);
    // The number is the level's offset plus row times columns plus column: 25 + 1 * 5 + 2 = 32.
    EXPECT_EQ(m_xMgr.GetSlotInfo(1, 1, 2), m_xMgr.GetSlotInfo(32));
    EXPECT_EQ(m_xMgr.SlotIndex2Row(32), 1);
    EXPECT_EQ(m_xMgr.SlotIndex2Col(32), 2);
    EXPECT_EQ(m_xMgr.SlotIndex2Level(32), 1);
    // clang-format off
    const struct { int32_t m_iSlot; int32_t m_iLevel; int32_t m_iRow; int32_t m_iCol; } axCases[] = {
        {0, 0, 0, 0}, {24, 0, 4, 4}, {25, 1, 0, 0}, {51, 4, 0, 0}, {52, -1, 0, 1}, {-1, 0, -1, -1}, {-7, 0, -1, -1},
    };
    // clang-format on
    for (const auto& krCase : axCases) {
        // Numbers outside 0 to 51 have answers of their own: 52 gives level -1 but row 0 and
        // column 1, while -1 and -7 give level 0 with row and column -1. So no single one of the
        // three answers tells every bad number apart.
        EXPECT_EQ(m_xMgr.SlotIndex2Level(krCase.m_iSlot), krCase.m_iLevel) << krCase.m_iSlot;
        EXPECT_EQ(m_xMgr.SlotIndex2Row(krCase.m_iSlot), krCase.m_iRow) << krCase.m_iSlot;
        EXPECT_EQ(m_xMgr.SlotIndex2Col(krCase.m_iSlot), krCase.m_iCol) << krCase.m_iSlot;
    }
    // Row and column are checked against their own level and do not run on into the next slots:
    // row 3 would otherwise be 25 + 15 = 40, the first slot of level 2, and column 5 would be slot
    // 30 in row 1.
    EXPECT_EQ(m_xMgr.GetSlotInfo(1, 3, 0), nullptr);
    EXPECT_EQ(m_xMgr.GetSlotInfo(1, 0, 5), nullptr);
    EXPECT_EQ(m_xMgr.GetSlotInfo(5, 0, 0), nullptr);
    EXPECT_EQ(m_xMgr.GetSlotInfo(52), nullptr);
    EXPECT_EQ(m_xMgr.GetSlotInfo(-1), nullptr);
    // Each kind of answer has its own value for a bad level: -1 for an offset, a null pointer for
    // a description, 0 for a count.
    EXPECT_EQ(m_xMgr.GetGlobalSlotOffset(5), -1);
    EXPECT_EQ(m_xMgr.GetSingleLevelLayoutInfo(-1), nullptr);
    EXPECT_EQ(m_xMgr.SlotCount(7), 0);
}

TEST_F(TribeView, CollapseShowsOnlyAlertingSlots)
{
    m_xMgr.SetModeCollapse();
    m_xMgr.GetSlotInfo(0, 2, 3)->SetAlertCounter(5);
    // Works out the target rectangles at once. No tick has run since the mode change, so the
    // checks below read targets and not current frames.
    m_xMgr.RecalcLayout();
    // Level 1 has no alert: zero targets.
    for (int32_t i = 0; i < 15; ++i) {
        EXPECT_EQ(TribeRectText(m_xMgr.GetSlotInfo(25 + i)->m_xTargetFrameRct), "0,0,0,0") << i;
        EXPECT_EQ(TribeRectText(m_xMgr.GetSlotInfo(25 + i)->m_xMain.m_xTargetRct), "0,0,0,0") << i;
    }
    // The alerting slot is packed to the left of its row.
    const CTribeViewLayoutMgr::CSlotInfo* pkAlert = m_xMgr.GetSlotInfo(0, 2, 3);
    // Columns 0 to 2 have no alert and take no room, so the slot from column 3 starts right after
    // the left margin of 11. With its 33 pixels it ends at 44, the whole width.
    EXPECT_EQ(pkAlert->m_xTargetFrameRct.left, 11);
    // Levels without alerts are only their margins wide: level 0's one slot
    // (33) and margins (11) make the width.
    EXPECT_EQ(m_xMgr.m_xCurSize.x, 44);
    // Band heights stay: the same total height as in small mode.
    CTribeViewLayoutMgr xSmall;
    // A new manager is already laid out in small mode, so it serves as the yardstick without
    // further calls.
    EXPECT_EQ(m_xMgr.m_xCurSize.y, xSmall.m_xCurSize.y);
}

TEST_F(TribeView, FreeSlotsPassBlockedButNotPermanentlyBlocked)
{
    m_xMgr.GetSlotInfo(40)->m_bUsed = true;
    m_xMgr.GetSlotInfo(41)->m_bBlocked = true;
    m_xMgr.GetSlotInfo(42)->m_bBlockedPerm = true;
    // 40 is used and 41 blocked, so both are passed over. m_bBlockedPerm alone does not keep 42
    // from counting as free.
    EXPECT_EQ(m_xMgr.FindFreeSlot(2), 42);
    // The level has the 8 slots 40 to 47; without the used and the blocked one, 42 to 47 remain.
    EXPECT_EQ(m_xMgr.NumFreeSlots(2), 6);
    // The capture has to stand before the two calls with bad levels, because their messages are
    // checked as well as their answers.
    tltest::CLogCapture xLog;
    EXPECT_EQ(m_xMgr.FindFreeSlot(5), -1);
    EXPECT_EQ(m_xMgr.NumFreeSlots(-1), 0);
    EXPECT_TRUE(xLog.Has("CTribeViewLayoutMgr::FindFreeSlot(5) Level is invalid"));
    EXPECT_TRUE(xLog.Has("CTribeViewLayoutMgr::NumFreeSlots(-1) Level is invalid"));
    for (int32_t i = 48; i < 51; ++i) {
        m_xMgr.GetSlotInfo(i)->m_bUsed = true;
    }
    // A full level gives the same -1 as a level that does not exist; the log message checked above
    // goes with the invalid level.
    EXPECT_EQ(m_xMgr.FindFreeSlot(3), -1);
}

TEST_F(TribeView, CycleIngameModeTable)
{
    // clang-format off
    const struct { int32_t m_iBefore; bool m_bBackward; int32_t m_iAfter; int32_t m_iAnswer; } axCases[] = {
        {1, false, 2, 2}, {2, false, 1, 3}, {3, false, 3, 1},
        {1, true, 1, 3},  {2, true, 3, 1},  {3, true, 2, 2},
        {0, false, 0, 0}, {0, true, 0, 0},
    };
    // clang-format on
    for (const auto& krCase : axCases) {
        const int32_t iBefore = krCase.m_iBefore;
        // Every row sets its own starting mode, so no row depends on what the one before it left
        // behind.
        iBefore == 0   ? m_xMgr.SetModePointBuy()
        : iBefore == 1 ? m_xMgr.SetModeFull()
        : iBefore == 2 ? m_xMgr.SetModeSmall()
                       : m_xMgr.SetModeCollapse();
        // The answer is the next number in the round 1, 2, 3, or the one before it when going
        // backward. It is not always the mode now in force: answer 3 goes with mode 1 and answer 1
        // with mode 3. Mode 0, point buy, is outside the round and stays.
        EXPECT_EQ(m_xMgr.CycleIngameMode(krCase.m_bBackward), krCase.m_iAnswer) << iBefore;
        EXPECT_EQ(m_xMgr.GetCurrentMode(), krCase.m_iAfter) << iBefore;
    }
}

TEST_F(TribeView, TicksMoveShowAndHideTheWindows)
{
    // The frames already stand at their targets, so the first tick has nothing to move and answers
    // false.
    EXPECT_FALSE(m_xMgr.Tick());
    EXPECT_EQ(m_xMgr.GetPreviousMode(), m_xMgr.GetCurrentMode());

    Weve::CWindow* pxMain = Add<Weve::CWindow>(false);
    Weve::CWindow* pxXtra = Add<Weve::CWindow>(false);
    CTribeViewLayoutMgr::CSlotInfo* pxSlot = m_xMgr.GetSlotInfo(48);
    pxSlot->m_bUsed = true;
    pxSlot->SetWindow(pxMain);
    const int32_t iXtra = pxSlot->AddXtra(true, "shield");
    pxSlot->GetXtra(true, iXtra)->SetWindow(pxXtra);
    pxSlot->GetXtra(true, iXtra)->m_bUsed = true;
    // The icon stays inactive for the whole test and its window still shows in full mode below:
    // being inactive does not hide it.
    pxSlot->GetXtra(true, iXtra)->m_bActive = false;
    m_xMgr.Tick();
    EXPECT_EQ(pxSlot->m_iCurState, CTribeViewLayoutMgr::ITS_On);
    EXPECT_TRUE(pxMain->HasFlag(Weve::WF_Visible));
    // The tick carries the slot's main icon rectangle over to the window, both the position and
    // the width.
    EXPECT_EQ(pxMain->GetStoredPos().x, pxSlot->m_xMain.m_xCurRct.left);
    EXPECT_EQ(pxMain->GetWidth(), 51);
    // Small mode: the used extra icon's window is hidden.
    EXPECT_FALSE(pxXtra->HasFlag(Weve::WF_Visible));

    // Full mode: after the mode change has settled, the extra icon shows.
    m_xMgr.SetModeFull();
    // The first tick after the change answers true, the second false because nothing is left to
    // change. The extra icon is checked after one more tick.
    EXPECT_TRUE(m_xMgr.Tick());
    EXPECT_FALSE(m_xMgr.Tick());
    m_xMgr.Tick();
    EXPECT_TRUE(pxXtra->HasFlag(Weve::WF_Visible));
    EXPECT_EQ(pxXtra->GetWidth(), 16);
    EXPECT_LT(pxXtra->GetStoredPos().x, pxMain->GetStoredPos().x);

    // Swapping without immediate moves the window on the next tick.
    const YRct xBefore = pxSlot->m_xCurFrameRct;
    // Slot 50 takes over the window together with the current frame of slot 48, so nothing jumps:
    // the window stays at the old place until a tick moves it. The pointer pxSlot still means slot
    // 48, which now has no window.
    m_xMgr.SwapSlots(48, 50, false);
    CTribeViewLayoutMgr::CSlotInfo* pxNew = m_xMgr.GetSlotInfo(50);
    EXPECT_EQ(pxNew->GetWindow(), pxMain);
    EXPECT_EQ(pxSlot->GetWindow(), nullptr);
    EXPECT_EQ(TribeRectText(pxNew->m_xCurFrameRct), TribeRectText(xBefore));
    EXPECT_EQ(pxMain->GetStoredPos().x, xBefore.left - 2);
    EXPECT_TRUE(m_xMgr.Tick());
    // Compared with the current rectangle and not the target, so the check holds whether or not
    // one tick covers the whole way.
    EXPECT_EQ(pxMain->GetStoredPos().x, pxNew->m_xMain.m_xCurRct.left);
    EXPECT_NE(pxNew->m_xMain.m_xCurRct.left, xBefore.left - 2);

    // A window destroyed while a slot names it is skipped.
    pxMain->Delete();
    // The slot answers null once its window is deleted, so the mode change and tick that follow
    // have no dead window to move.
    EXPECT_EQ(pxNew->GetWindow(), nullptr);
    m_xMgr.SetModeSmall();
    m_xMgr.Tick();
    // This window was only ever set on an extra icon, and RemoveWindow does not find it; the next
    // test shows true for a slot's main window.
    EXPECT_FALSE(m_xMgr.RemoveWindow(pxXtra));
}

TEST_F(TribeView, AnAlertOfThreeShowsForTwoTicksInCollapseMode)
{
    Weve::CWindow* pxWindow = Add<Weve::CWindow>(false);
    CTribeViewLayoutMgr::CSlotInfo* pxSlot = m_xMgr.GetSlotInfo(30);
    pxSlot->m_bUsed = true;
    pxSlot->SetWindow(pxWindow);
    pxSlot->SetAlertCounter(3);
    m_xMgr.SetModeCollapse();
    // What shows agrees with the counter after the tick's countdown: 3 becomes 2 and then 1 with
    // the window up, and the third tick reaches 0 and hides it.
    const bool abShown[3] = {true, true, false};
    for (int32_t i = 0; i < 3; ++i) {
        m_xMgr.Tick();
        EXPECT_EQ(pxWindow->HasFlag(Weve::WF_Visible), abShown[i]) << i;
        EXPECT_EQ(pxSlot->GetAlertCounter(), 2 - i);
    }
    // The window is found although it is hidden by now, and the slot lets go of it.
    EXPECT_TRUE(m_xMgr.RemoveWindow(pxWindow));
    EXPECT_EQ(pxSlot->GetWindow(), nullptr);
    EXPECT_TRUE(CTribeViewLayoutMgr::CompareWindows(pxWindow, pxWindow));
    EXPECT_FALSE(CTribeViewLayoutMgr::CompareWindows(pxWindow, m_pxDesktop));
}

TEST_F(TribeView, SlotsExtraIconsAndHitTests)
{
    m_xMgr.SetModeFull();
    CTribeViewLayoutMgr::CSlotInfo* pxSlot = m_xMgr.GetSlotInfo(51);
    // Indices count separately on each side: "a" and "b" are 0 and 1 on the left, and "c" is 0
    // again on the right. An index means nothing without its side.
    EXPECT_EQ(pxSlot->AddXtra(true, "a"), 0);
    EXPECT_EQ(pxSlot->AddXtra(true, "b"), 1);
    EXPECT_EQ(pxSlot->AddXtra(false, "c"), 0);
    pxSlot->GetXtra(true, 0)->m_bUsed = true;
    // Adding an icon does not mark it used. Left index 0 was marked by hand, so 1 is the first
    // free one there, while "c" at right index 0 is still free.
    EXPECT_EQ(pxSlot->FindFreeXtraSlotL(), 1);
    EXPECT_EQ(pxSlot->FindFreeXtraSlotR(), 0);
    EXPECT_EQ(pxSlot->FindXtra(true, "b"), 1);
    EXPECT_EQ(pxSlot->FindXtra(false, "b"), -1);
    // Indices out of range are ignored, and both left icons stay.
    pxSlot->RemXtra(true, 7);
    pxSlot->RemXtra(true, -1);
    EXPECT_EQ(pxSlot->NumXtra(true), 2);
    EXPECT_EQ(pxSlot->GetXtra(true, 2), nullptr);
    EXPECT_EQ(pxSlot->AddXtra(false, "d"), 1);
    m_xMgr.SkipToTargetFrames();
    m_xMgr.Tick();
    // 65 places a column: a side's icons stack one step (65 / 65) apart.
    const YRct xA = pxSlot->GetXtra(true, 0)->m_xCurRct;
    const YRct xB = pxSlot->GetXtra(true, 1)->m_xCurRct;
    EXPECT_EQ(xA.left, xB.left);
    EXPECT_EQ(xB.top - xA.top, 1);
    EXPECT_EQ(xA.right - xA.left, 16);
    // The left icons end where the main icon begins, and the right ones begin where it ends,
    // without a gap.
    EXPECT_EQ(xA.right, pxSlot->m_xMain.m_xCurRct.left);
    const YRct xD = pxSlot->GetXtra(false, 1)->m_xCurRct;
    EXPECT_EQ(xD.left, pxSlot->m_xMain.m_xCurRct.right);
    int32_t iLeft = 0;
    int32_t iRight = 0;
    // The point is the top left corner of "d". "c" starts just one pixel higher in the same
    // column, and the answer is still index 1. The side that was not hit is set to -1.
    EXPECT_EQ(m_xMgr.SlotSubHitTest(YPnt(xD.left, xD.top), iLeft, iRight), 51);
    EXPECT_EQ(iLeft, -1);
    EXPECT_EQ(iRight, 1);
    // A miss also resets the outputs: iRight still held 1 from the call before.
    EXPECT_EQ(m_xMgr.SlotSubHitTest(YPnt(-5, -5), iLeft, iRight), -1);
    EXPECT_EQ(iRight, -1);
    const YRct xFrame = pxSlot->m_xCurFrameRct;
    EXPECT_EQ(m_xMgr.SlotHitTest(YPnt(xFrame.left, xFrame.top)), 51);
    // The left and top edges belong to a frame, the right edge does not.
    EXPECT_EQ(m_xMgr.SlotHitTest(YPnt(xFrame.right, xFrame.bottom - 1)), -1);
    EXPECT_EQ(m_xMgr.SlotRectTestCount(xFrame), 1);
    // The second argument counts through the slots the rectangle touches, here just one, so index
    // 1 is past the end and gives -1.
    EXPECT_EQ(m_xMgr.SlotRectTestGetSlot(xFrame, 0), 51);
    EXPECT_EQ(m_xMgr.SlotRectTestGetSlot(xFrame, 1), -1);
    EXPECT_EQ(m_xMgr.SlotRectTestCount(YRct(0, 0, m_xMgr.m_xCurSize.x, m_xMgr.m_xCurSize.y)), 52);
    // The counter stops at 0 and does not go negative.
    EXPECT_EQ(pxSlot->DecAlertCounter(), 0);
}

TEST_F(TribeView, DumpedPictureColoursReadBackAtSlotCentres)
{
    // Pictures go below the configuration's temporary folder (natively the
    // current one).
    const std::string sTemp = cln::CardTempFolder().c_str();
    const std::filesystem::path xBase = std::filesystem::path(sTemp.empty() ? "." : sTemp) / "tribeview_test";
    // Clears what an earlier run may have left, so the picture loaded below can only come from
    // this run.
    std::filesystem::remove_all(xBase);
    // The folder has to exist before the dump, which does not create one: the "nosuch" case below
    // answers false.
    std::filesystem::create_directories(xBase / "test" / "layout");
    // 2 and not 1, because the tick that follows counts down once and the slot must still be
    // alerting when the picture is drawn.
    m_xMgr.GetSlotInfo(51)->SetAlertCounter(2);
    m_xMgr.Tick();
    ASSERT_TRUE(m_xMgr.DumpLayoutToPic("tribeview_test/layout.tga"));
    // A path that climbs out of the temporary folder and one that names a drive are both refused.
    EXPECT_FALSE(m_xMgr.DumpLayoutToPic("../x.tga"));
    EXPECT_FALSE(m_xMgr.DumpLayoutToPic("C:\\x.tga"));
    // A folder that does not exist: skipped.
    EXPECT_FALSE(m_xMgr.DumpLayoutToPic("tribeview_test/nosuch/x.tga"));
    YImage xPicture;
    ASSERT_TRUE(xPicture.Load((xBase / "layout.tga").string().c_str()));
    auto Centre = [](const YRct& p_krRect) {
        return YPnt((p_krRect.left + p_krRect.right) / 2, (p_krRect.top + p_krRect.bottom) / 2);
    };
    const CTribeViewLayoutMgr::CSlotInfo* pkAlert = m_xMgr.GetSlotInfo(51);
    const CTribeViewLayoutMgr::CSlotInfo* pkPlain = m_xMgr.GetSlotInfo(0);
    const YPnt xAlert = Centre(pkAlert->m_xMain.m_xCurRct);
    const YPnt xPlain = Centre(pkPlain->m_xMain.m_xCurRct);
    // The main icon's colour tells the state: orange for an alerting slot, green for one without
    // an alert.
    EXPECT_EQ(xPicture.GetPixel(xAlert.x, xAlert.y).GetARGB(), 0xFFFF8020u);
    EXPECT_EQ(xPicture.GetPixel(xPlain.x, xPlain.y).GetARGB(), 0xFF40E040u);
    // The slot's frame beside its main icon, and the white outside.
    EXPECT_EQ(xPicture.GetPixel(pkAlert->m_xCurFrameRct.right - 2, xAlert.y).GetARGB(), 0xFFE0E0E0u);
    // The topmost band starts its slot at y 13, so the corner lies in the margin.
    EXPECT_EQ(xPicture.GetPixel(0, 0).GetARGB(), 0xFFFFFFFFu);
    // The developer's check writes its numbered pictures below the same
    // folder, into "test/layout" when that exists.
    const std::filesystem::path xTestDir = std::filesystem::path(sTemp.empty() ? "." : sTemp) / "test" / "layout";
    // Only folders the test made are removed again.
    const std::filesystem::path xMade = !std::filesystem::exists(xTestDir.parent_path()) ? xTestDir.parent_path()
                                        : !std::filesystem::exists(xTestDir)             ? xTestDir
                                                                                         : std::filesystem::path();
    // xMade must be worked out before this line, since afterwards both folders exist. It names the
    // topmost folder that was missing, or is empty when neither was, and then nothing is removed.
    std::filesystem::create_directories(xTestDir);
    m_xMgr.Test();
    EXPECT_TRUE(std::filesystem::exists(xTestDir / "p_0000.tga"));
    // Test works on this manager itself and leaves it in collapse mode.
    EXPECT_EQ(m_xMgr.GetCurrentMode(), 3);
    if (!xMade.empty()) {
        std::filesystem::remove_all(xMade);
    }
    std::filesystem::remove_all(xBase);
}

TEST_F(TribeView, HostileLevelDescriptionsStayBounded)
{
    tltest::CLogCapture xLog;
    m_xMgr.BeginSetup();
    for (int32_t i = 0; i < 5; ++i) {
        CTribeViewLayoutMgr::CSingleLevelLayoutInfo* pxLevel = m_xMgr.GetSingleLevelLayoutInfo(i);
        // Five such counts add up to far more than 32 bits can hold, so the total cannot simply be
        // summed in an int32_t.
        pxLevel->m_iSlotCount = INT32_MAX;
        pxLevel->m_iSlotRows = INT32_MAX;
        pxLevel->m_iSlotCols = INT32_MAX;
        pxLevel->m_xMainIconSize = YPnt(INT32_MAX, INT32_MIN);
        pxLevel->m_xXtraIconSize = YPnt(INT32_MIN, 0);
        pxLevel->m_iXtraIconsLeftCnt = INT32_MAX;
        pxLevel->m_xLevelMargin = YRct(INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN);
    }
    // The setup is refused as a whole with a single log message for all five levels, and the 52
    // slots from before stay in place.
    EXPECT_FALSE(m_xMgr.EndSetup());
    EXPECT_EQ(xLog.Records().size(), 1u);
    EXPECT_EQ(m_xMgr.TotalSlotCount(), 52);
    // Negative counts act as 0; the layout of absurd sizes stays finite.
    m_xMgr.GetSingleLevelLayoutInfo(0)->m_iSlotCount = -5;
    for (int32_t i = 1; i < 5; ++i) {
        m_xMgr.GetSingleLevelLayoutInfo(i)->m_iSlotCount = 1000;
    }
    // The counts are now acceptable, 0 + 4 * 1000, although rows, columns, sizes and margins still
    // have their extreme values. Level 0 is empty, so level 1 also starts at 0.
    ASSERT_TRUE(m_xMgr.EndSetup());
    EXPECT_EQ(m_xMgr.TotalSlotCount(), 4000);
    EXPECT_EQ(m_xMgr.GetGlobalSlotOffset(1), 0);
    for (int32_t iMode = 0; iMode < 4; ++iMode) {
        iMode == 0   ? m_xMgr.SetModePointBuy()
        : iMode == 1 ? m_xMgr.SetModeFull()
        : iMode == 2 ? m_xMgr.SetModeSmall()
                     : m_xMgr.SetModeCollapse();
        // Slot 5 belongs to level 1 here. Its alert gives collapse mode something to lay out, and
        // the extra icon brings the extreme icon sizes into play.
        m_xMgr.GetSlotInfo(5)->SetAlertCounter(9);
        m_xMgr.GetSlotInfo(5)->AddXtra(true, "x");
        m_xMgr.Tick();
        m_xMgr.SkipToTargetFrames();
    }
    // Extreme margins and sizes of both signs must still leave a positive width.
    EXPECT_GE(m_xMgr.m_xCurSize.x, 1);
    EXPECT_FALSE(m_xMgr.DumpLayoutToPic("huge.tga"));
}
