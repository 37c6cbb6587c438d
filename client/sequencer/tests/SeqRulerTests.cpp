// The sequence ruler's range and position: clamping, the number fields,
// "+" and "-", the fixed height, the range bar's minimum, the frame scale,
// the lowest-frame rule, and the slider box, step buttons and range bar
// under the mouse.
#include "SeqRulerRig.h"
#include "clnSeq/clnSeqKinds.h"
#include "testing/tlLogCapture.h"

#include <gtest/gtest.h>

using seqtest::RulerRig;

TEST(SeqRuler, RulerPosIsHeldToTheShownRangeAndNotifiesOnRequest)
{
    RulerRig xRig;
    CSeqRuler& rxRuler = xRig.Ruler();
    rxRuler.SetStartPos(20);
    struct Case
    {
        int32_t m_iAsked;
        int32_t m_iSet;
    };
    for (const Case& krCase : {Case{5, 20}, Case{150, 99}, Case{-7, 20}, Case{40, 40}}) {
        SCOPED_TRACE(krCase.m_iAsked);
        EXPECT_EQ(rxRuler.SetRulerPos(krCase.m_iAsked, true), krCase.m_iSet);
        EXPECT_EQ(rxRuler.GetCurrentFrame(), krCase.m_iSet);
        EXPECT_EQ(rxRuler.GetRulerPos(), krCase.m_iSet);
    }
    // Without notification the sequence keeps its time.
    EXPECT_EQ(rxRuler.SetRulerPos(60, false), 60);
    EXPECT_EQ(rxRuler.GetRulerPos(), 40);
    EXPECT_EQ(rxRuler.GetCurrentFrame(), 60);

    CSeqRuler xAlone;
    EXPECT_EQ(xAlone.SetRulerPos(10, true), 0);
    EXPECT_EQ(xAlone.GetStartPos(), 0);
    EXPECT_EQ(xAlone.GetEndPos(), 1);
    EXPECT_EQ(xAlone.GetLength(), 1);
    EXPECT_EQ(xAlone.GetRulerPos(), 0);
}

TEST(SeqRuler, StartAndEndMoveTheMarksTheRulerAndTheNumberFields)
{
    RulerRig xRig;
    CSeqRuler& rxRuler = xRig.Ruler();
    rxRuler.SetRulerPos(10, true);
    rxRuler.SetStartPos(30);
    EXPECT_EQ(cln::SeqFrameD(xRig.Seq().GetMarkIn()), 30);
    EXPECT_EQ(rxRuler.GetRulerPos(), 30);
    rxRuler.SetEndPos(25);
    EXPECT_EQ(cln::SeqFrameD(xRig.Seq().GetMarkOut()), 25);
    // The start is not kept below the end; the ruler stands at the end.
    EXPECT_EQ(rxRuler.GetStartFrame(), 30);
    EXPECT_EQ(rxRuler.GetRulerPos(), 25);
    EXPECT_EQ(rxRuler.SetRulerPos(28, true), 25);

    // Frames from outside are held to 0 .. the length (500 frames).
    rxRuler.SetEndPos(100000);
    EXPECT_EQ(rxRuler.GetEndPos(), 500);
    rxRuler.SetStartPos(-5);
    EXPECT_EQ(rxRuler.GetStartPos(), 0);

    CSeqRulerField* pxStart = rxRuler.GetField(false);
    CSeqRulerField* pxEnd = rxRuler.GetField(true);
    ASSERT_NE(pxStart, nullptr);
    ASSERT_NE(pxEnd, nullptr);
    EXPECT_EQ(pxStart->GetValueInt(), 0);
    EXPECT_EQ(pxStart->GetMax(), 499.0);
    EXPECT_EQ(pxEnd->GetValueInt(), 500);
    EXPECT_EQ(pxEnd->GetMin(), 1.0);
    EXPECT_EQ(pxEnd->GetMax(), 500.0);
    // A field's change sets its end of the range; the ruler's own updates
    // of the fields do not come back.
    pxStart->SetValue(120.0);
    EXPECT_EQ(rxRuler.GetStartPos(), 120);
    EXPECT_EQ(pxEnd->GetMin(), 121.0);
    pxEnd->SetValue(300.0);
    EXPECT_EQ(rxRuler.GetEndPos(), 300);
    EXPECT_EQ(pxStart->GetMax(), 299.0);

    // A length the sequence refuses changes nothing.
    for (const int32_t iRefused : {-5, 3000000}) {
        tltest::CLogCapture xLog;
        rxRuler.SetLength(iRefused);
        EXPECT_EQ(rxRuler.GetLength(), 500);
        EXPECT_EQ(rxRuler.GetEndPos(), 300);
        EXPECT_FALSE(xLog.Records().empty());
    }
    rxRuler.SetLength(200);
    EXPECT_EQ(rxRuler.GetLength(), 200);
    EXPECT_EQ(rxRuler.GetEndPos(), 200);
    EXPECT_EQ(pxEnd->GetMax(), 200.0);
}

TEST(SeqRuler, PlusAndMinusMoveTheEndFrame)
{
    RulerRig xRig;
    xRig.Char('+');
    EXPECT_EQ(xRig.Ruler().GetEndPos(), 100);
    xRig.Char('-');
    xRig.Char('-');
    EXPECT_EQ(xRig.Ruler().GetEndPos(), 98);
    EXPECT_EQ(xRig.Ruler().GetEndFrame(), 98);
}

TEST(SeqRuler, HeightStaysSixtyFiveAndTheFieldsSitAtTheBottomCorners)
{
    RulerRig xRig;
    for (const int32_t iHeight : {0, 10, 65, 400}) {
        xRig.Ruler().SetSize(300, iHeight);
        EXPECT_EQ(xRig.Ruler().GetHeight(), 65);
        EXPECT_EQ(xRig.Ruler().GetWidth(), 300);
    }
    const CSeqRulerField* pkStart = xRig.Ruler().GetField(false);
    const CSeqRulerField* pkEnd = xRig.Ruler().GetField(true);
    EXPECT_EQ(pkStart->GetStoredPos().x, 0);
    EXPECT_EQ(pkEnd->GetStoredPos().x + pkEnd->GetWidth(), 300);
    EXPECT_EQ(pkStart->GetStoredPos().y + pkStart->GetHeight(), 65);
    EXPECT_EQ(pkStart->GetWidth(), CSeqRulerField::kiWidth);
}

TEST(SeqRuler, RangeBarIsNeverNarrowerThanThirtyFivePixels)
{
    // 450 pixels less two 60-pixel fields over 500 frames: 0.66 per frame.
    struct Case
    {
        int32_t m_iStart;
        int32_t m_iEnd;
        int32_t m_iLeft;
        int32_t m_iRight;
    };
    for (const Case& krCase : {Case{0, 500, 60, 390}, Case{0, 99, 60, 125}, Case{100, 101, 126, 161},
                               Case{250, 250, 225, 260}, Case{499, 500, 389, 424}}) {
        SCOPED_TRACE(krCase.m_iStart);
        RulerRig xRig;
        xRig.Ruler().SetEndPos(krCase.m_iEnd);
        xRig.Ruler().SetStartPos(krCase.m_iStart);
        const YRct& krBar = xRig.Ruler().GetRangeBar();
        EXPECT_EQ(krBar.left, krCase.m_iLeft);
        EXPECT_EQ(krBar.right, krCase.m_iRight);
        EXPECT_GE(krBar.right - krBar.left, CSeqRuler::kiMinBarWidth);
        EXPECT_EQ(krBar.top, 47);
        EXPECT_EQ(krBar.bottom, 65);
    }
}

TEST(SeqRuler, ScaleStepsOneTwoFiveWithSubDivisions)
{
    struct Case
    {
        int32_t m_iFrames;
        int32_t m_iWidth;
        cln::SSeqRulerScale m_xScale;
    };
    const Case axCases[] = {
        {100, 450, {10, 45, 5}},
        {100, 4500, {1, 45, 0}},
        {20, 450, {2, 45, 2}},
        {40, 450, {5, 56, 5}},
        {1000, 450, {100, 45, 5}},
        {200, 9000, {1, 45, 0}},
        {400, 9000, {2, 45, 2}},
        {2000, 900, {100, 45, 5}},
        {100, 2250, {2, 45, 2}},
        {50, 4500, {1, 90, 0}},
        {1000, 9000, {5, 45, 5}},
        {4000, 1800, {100, 45, 5}},
        // Fewer frames than a step still make one label.
        {4, 45, {5, 45, 5}},
        // Nothing to draw: no frames, a window narrower than one label.
        {0, 450, {0, 0, 0}},
        {-3, 450, {0, 0, 0}},
        {100, 44, {0, 0, 0}},
        {100, 0, {0, 0, 0}},
    };
    for (const Case& krCase : axCases) {
        SCOPED_TRACE(testing::Message() << krCase.m_iFrames << " frames on " << krCase.m_iWidth);
        const cln::SSeqRulerScale xScale = cln::SeqRulerScale(krCase.m_iFrames, krCase.m_iWidth);
        EXPECT_EQ(xScale.m_iStep, krCase.m_xScale.m_iStep);
        EXPECT_EQ(xScale.m_iSpacing, krCase.m_xScale.m_iSpacing);
        EXPECT_EQ(xScale.m_iDivisions, krCase.m_xScale.m_iDivisions);
    }
}

TEST(SeqRuler, LowestFrameRuleHoldsForPathWindowsInEditMode)
{
    struct Case
    {
        bool m_bPath;
        bool m_bEdit;
        int32_t m_iLowest;
    };
    for (const Case& krCase : {Case{true, true, 51}, Case{true, false, 0}, Case{false, true, 0}}) {
        SCOPED_TRACE(testing::Message() << krCase.m_bPath << krCase.m_bEdit);
        RulerRig xRig;
        xRig.View()->m_bEditMode = krCase.m_bEdit;
        std::unique_ptr<CSeqItem> pxNew = krCase.m_bPath ? std::unique_ptr<CSeqItem>(std::make_unique<CItemVisPath>())
                                                         : std::unique_ptr<CSeqItem>(std::make_unique<CItemAnim>());
        CSeqItem& rxItem = *pxNew;
        rxItem.SetStart(2.0f, false);
        xRig.m_xRig.m_pxActor->AddItem(std::move(pxNew));
        CItemCtrl* pxWindow = xRig.m_xRig.Place(cln::NewItemCtrlFor(rxItem), 0, 100, 60, 30);
        xRig.Ruler().SetItem(pxWindow);
        EXPECT_EQ(xRig.Ruler().GetLowestFrame(), krCase.m_iLowest);
        EXPECT_EQ(xRig.Ruler().GetCurrentFrame(), krCase.m_iLowest);
        EXPECT_EQ(xRig.Ruler().GetRulerPos(), krCase.m_iLowest);
        // The slider box does not go below it either.
        const int32_t iGrab = xRig.Ruler().GetCursorBox().left + 50;
        xRig.Drag(iGrab, 5, 0, 5);
        EXPECT_EQ(xRig.Ruler().GetCurrentFrame(), krCase.m_iLowest);
    }
}

TEST(SeqRulerMouse, AClickOutsideEveryBoxMovesTheRulerAndClearsTheSelection)
{
    RulerRig xRig;
    CSeqCamera& rxCamera = xRig.Camera({10});
    xRig.Ruler().SetSeqCamera(&rxCamera);
    xRig.Ruler().SelectEntry(0);
    xRig.Drag(90, 40, 90, 40);
    // trunc(90 / 4.5 + 0.5) = 20.
    EXPECT_EQ(xRig.Ruler().GetRulerPos(), 20);
    EXPECT_EQ(xRig.Ruler().GetSelectedKeyEntry(), nullptr);
    EXPECT_EQ(xRig.Ruler().GetDragFlags(), 0u);

    // A disabled ruler ignores the mouse.
    xRig.Ruler().SetDisabled(true);
    xRig.Drag(180, 40, 180, 40);
    EXPECT_EQ(xRig.Ruler().GetRulerPos(), 20);
}

TEST(SeqRulerMouse, StepButtonsAndTheSliderBoxMoveTheTime)
{
    RulerRig xRig;
    CSeqRuler& rxRuler = xRig.Ruler();
    rxRuler.SetRulerPos(20, true);
    // The box: x0 = trunc(20 x 350 / 99) = 70.
    ASSERT_EQ(rxRuler.GetCursorBox().left, 70);
    xRig.Drag(160, 5, 160, 5);
    EXPECT_EQ(rxRuler.GetRulerPos(), 21);
    // The pointer went with the box (x0 = 74), so it stays on the button.
    EXPECT_EQ(rxRuler.GetCursorBox().left, 74);
    EXPECT_EQ(Weve::CWindowMgr::Get().GetMousePos().x, 164);
    // A quick second press (a double click to the toolkit) steps again.
    xRig.Drag(164, 5, 164, 5);
    EXPECT_EQ(rxRuler.GetRulerPos(), 22);
    const int32_t iBack = rxRuler.GetCursorBox().left + 3;
    xRig.Drag(iBack, 5, iBack, 5);
    xRig.Drag(iBack, 5, iBack, 5);
    EXPECT_EQ(rxRuler.GetRulerPos(), 20);
    EXPECT_EQ(rxRuler.GetDragFlags(), 0u);

    // Dragging the box from its middle: frame = trunc((x - grab) / 3.5).
    xRig.m_xRig.m_pxSequence->Play();
    const int32_t iGrab = 120 - rxRuler.GetCursorBox().left;
    xRig.Drag(120, 5, 175 + iGrab, 5);
    EXPECT_EQ(rxRuler.GetRulerPos(), 50);
    EXPECT_NE(xRig.Seq().GetStateFlags() & CSequence::kdwStatePaused, 0u);
    EXPECT_EQ(rxRuler.GetCursorBox().left, 176);
    EXPECT_EQ(rxRuler.GetDragFlags(), 0u);
}

TEST(SeqRulerMouse, TheRangeBarAndItsGripsMoveTheRange)
{
    RulerRig xRig;
    CSeqRuler& rxRuler = xRig.Ruler();
    // Bar 60 .. 125; W / L = 0.9 pixels per frame.
    xRig.Drag(90, 55, 120, 55);
    // d = trunc((120 - 30 - 60) / 0.9) = 33: the span of 99 stays.
    EXPECT_EQ(rxRuler.GetStartPos(), 33);
    EXPECT_EQ(rxRuler.GetEndPos(), 132);
    EXPECT_EQ(rxRuler.GetDragFlags(), 0u);

    // Dragging left below frame 1 puts the start at 0.
    const int32_t iMiddle = (rxRuler.GetRangeBar().left + rxRuler.GetRangeBar().right) / 2;
    xRig.Drag(iMiddle, 55, iMiddle - 200, 55);
    EXPECT_EQ(rxRuler.GetStartPos(), 0);
    EXPECT_EQ(rxRuler.GetEndPos(), 99);

    // The right grip: d rounded; the bar keeps 35 pixels.
    const int32_t iRight = rxRuler.GetRangeBar().right - 5;
    xRig.Drag(iRight, 55, iRight - 300, 55);
    EXPECT_EQ(rxRuler.GetEndPos(), 39);
    EXPECT_GE(rxRuler.GetRangeBar().right - rxRuler.GetRangeBar().left, CSeqRuler::kiMinBarWidth);

    // The left grip pulled past the end stops 35 pixels before it.
    const int32_t iLeft = rxRuler.GetRangeBar().left + 5;
    xRig.Drag(iLeft, 55, iLeft + 300, 55);
    EXPECT_EQ(rxRuler.GetStartPos(), 39 - 38);
    EXPECT_EQ(rxRuler.GetDragFlags(), 0u);
}

TEST(SeqRuler, GuardedCasesDrawAndMoveNothing)
{
    // A range of one frame, a window narrower than one label, a length 0.
    RulerRig xRig(40);
    CSeqRuler& rxRuler = xRig.Ruler();
    rxRuler.SetStartPos(99);
    EXPECT_EQ(rxRuler.GetCursorBox().left, 0);
    seqtest::PaintedWindow xPainted(rxRuler);
    xRig.Drag(50, 5, 10, 5);
    EXPECT_EQ(rxRuler.GetRulerPos(), 99);
    rxRuler.SetLength(0);
    EXPECT_EQ(rxRuler.GetLength(), 0);
    EXPECT_EQ(rxRuler.GetEndPos(), 0);
    EXPECT_EQ(rxRuler.GetStartPos(), 0);
    seqtest::PaintedWindow xAgain(rxRuler);
    xRig.Drag(20, 55, 30, 55);
    xRig.Drag(20, 40, 20, 40);
    EXPECT_EQ(rxRuler.GetRulerPos(), 0);
}
