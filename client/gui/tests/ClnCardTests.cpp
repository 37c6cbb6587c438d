// Cards: the bitmap choice, the selection frame on the device, events to
// their procedure references with the modifier bits, press, release and
// the drag start, and the progress card's split paint and setters.
#include "ClnCardWindowTestSupport.h"
#include "clnGui/clnCard.h"
#include "testing/tlLogCapture.h"
#include "wefa/wefaDragWindow.h"

#include <limits>

using cardtest::BindRec;
using cln::CCard;
using cln::CProgressCard;
namespace UIMsg = Weve::UIMsg;

namespace {

// The colours are 16-bit with four bits each for alpha, red, green and blue, so 0xF0F0 is opaque
// green. The tests compare these values directly with what At reads from the device.
constexpr uint16_t kiGreen = 0xF0F0;
constexpr uint16_t kiBlue = 0xF00F;
constexpr uint16_t kiRed = 0xFF00;
constexpr uint16_t kiGrey = 0xF888;

// Bench for plain cards. MakeCard gives every test the same place and size, so the expected pixels
// and points below follow from (10, 10) and 20 x 16.
class Cards : public cardtest::CardBench
{
protected:
    // A typed card of 20 x 16 at (10, 10) with a green normal bitmap.
    CCard* MakeCard()
    {
        CCard* pxCard = Add<CCard>(true, YStr("unit"));
        pxCard->SetPos(10, 10);
        pxCard->SetBitmap(gamevistest::Picture(20, 16, kiGreen));
        return pxCard;
    }
    void TearDown() override
    {
        // The query is set on the class and not on one card, so it would outlive the test that
        // installed it and answer for cards of later tests.
        CCard::SetDragWindowQuery(nullptr);
        CardBench::TearDown();
    }
    // The drag window on top of the desktop, if a drag runs.
    Weve::CDragWindow* RunningDrag() const { return dynamic_cast<Weve::CDragWindow*>(Mgr().GetCaptureWindow()); }
};

}  // namespace

// Only visibility depends on the type name; the flags, background and draggability checked in the
// loop are the same for both cards.
TEST_F(Cards, ConstructionHidesOnlyTheUntypedCard)
{
    CCard* pxUntyped = Add<CCard>(true);
    CCard* pxTyped = Add<CCard>(true, YStr("unit"));
    EXPECT_FALSE(pxUntyped->HasFlag(Weve::WF_Visible));
    EXPECT_TRUE(pxTyped->HasFlag(Weve::WF_Visible));
    for (CCard* pxCard : {pxUntyped, pxTyped}) {
        EXPECT_TRUE(pxCard->HasFlag(Weve::WF_Transparent));
        EXPECT_EQ(pxCard->GetBackgroundType(), Weve::BT_None);
        EXPECT_TRUE(pxCard->IsDraggable());
        EXPECT_NE(Mgr().GetWindowFlags(pxCard->GetHandle()) & CCard::kiCardWindowFlag, 0u);
    }
}

// The choice falls back step by step: the combined bitmap, then the selected one, then the hovered
// one, then the normal one. With set 3 (selected and hover) a card in both states shows the
// selected bitmap; with set 4 a card that is only selected shows the normal one, as the combined
// bitmap needs both states.
TEST_F(Cards, TheBitmapFollowsSelectionAndHover)
{
    // Which of the four state bitmaps is set (bits 1 selected, 2 hover, 4 both), and the state.
    // clang-format off
    const struct { int32_t m_iSet; bool m_bSelected; bool m_bHovered; int32_t m_iShown; } axCases[] = {
        {7, false, false, CCard::kiNormal},   {7, true, false, CCard::kiSelected},
        {7, false, true, CCard::kiHovered},   {7, true, true, CCard::kiSelectedHovered},
        {3, true, true, CCard::kiSelected},   {2, true, true, CCard::kiHovered},
        {0, true, true, CCard::kiNormal},     {4, true, false, CCard::kiNormal},
        {1, false, true, CCard::kiNormal},
    };
    // clang-format on
    for (const auto& krCase : axCases) {
        CCard* pxCard = MakeCard();
        Weve::CBitmapPtr axPictures[4];
        for (int32_t i = 0; i < 4; ++i) {
            axPictures[i] = gamevistest::Picture(20, 16, static_cast<uint16_t>(0xF000 + i));
        }
        pxCard->SetStateBitmap(CCard::kiNormal, axPictures[0]);
        for (int32_t i = 1; i < 4; ++i) {
            // Bit i - 1 stands for state i: set 3 has bits 0 and 1, so states 1 and 2 get pictures
            // and state 3 gets a null pointer, which clears it.
            pxCard->SetStateBitmap(i, (krCase.m_iSet >> (i - 1) & 1) != 0 ? axPictures[i] : Weve::CBitmapPtr());
        }
        pxCard->SetSelected(krCase.m_bSelected);
        // Hover has no setter here; the enter and leave messages switch it.
        Send(krCase.m_bHovered ? UIMsg::sMEnter : UIMsg::sMLeave, pxCard, 0, 0);
        // Compares the bitmap pointers, so the card must hold the very picture it was given.
        EXPECT_EQ(pxCard->GetBitmap().Get(), axPictures[krCase.m_iShown].Get())
            << krCase.m_iSet << " " << krCase.m_bSelected << " " << krCase.m_bHovered;
        delete pxCard;
    }
}

TEST_F(Cards, ASelectedCardWithoutItsOwnBitmapGetsAThreePixelRedFrame)
{
    CCard* pxCard = MakeCard();
    pxCard->SetSelected(true);
    PaintAlone(*pxCard);
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 20; ++x) {
            // Distance to the nearest edge, starting at 0. Pixel (2, 5) gives 2 and is red; (3, 5)
            // gives 3 and is green, so the frame is exactly three pixels wide.
            const int32_t iEdge = std::min(std::min(x, y), std::min(19 - x, 15 - y));
            ASSERT_EQ(At(10 + x, 10 + y), iEdge <= 2 ? kiRed : kiGreen) << x << "," << y;
        }
    }
    // The columns just left and right of the card stay unpainted: it covers x from 10 to 29, and
    // the frame lies inside it.
    EXPECT_EQ(At(9, 10), 0);
    EXPECT_EQ(At(30, 10), 0);
    // A bitmap for the selected state replaces the frame altogether; even the edge pixels are
    // blue.
    pxCard->SetStateBitmap(CCard::kiSelected, gamevistest::Picture(20, 16, kiBlue));
    PaintAlone(*pxCard);
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 20; ++x) {
            ASSERT_EQ(At(10 + x, 10 + y), kiBlue) << x << "," << y;
        }
    }
}

TEST_F(Cards, SelectingTwiceRedrawsOnce)
{
    CCard* pxCard = MakeCard();
    // Creating the card has left dirty areas on the device. They are emptied first, so that the
    // rectangles counted next come from SetSelected.
    m_xDevice.ValidateAll();
    pxCard->SetSelected(true);
    EXPECT_GT(m_xDevice.GetDirtyRegion().NumRects(), 0);
    m_xDevice.ValidateAll();
    pxCard->SetSelected(true);
    // Selecting a card that is already selected must return without invalidating anything.
    EXPECT_EQ(m_xDevice.GetDirtyRegion().NumRects(), 0);
}

TEST_F(Cards, EventsCallTheirProceduresWithTheModifierBits)
{
    CCard* pxCard = MakeCard();
    BindRec(pxCard->m_xOnClick, 1);
    BindRec(pxCard->m_xOnRightClick, 2);
    BindRec(pxCard->m_xOnDoubleClick, 3);
    BindRec(pxCard->m_xOnMouseMove, 4);
    // Number 5 is left out because the enter procedure stays unbound; the enter case in the table
    // relies on that.
    BindRec(pxCard->m_xOnMouseLeave, 6);
    BindRec(pxCard->m_xOnSetPos, 7);
    // Method 4 has no entry, and the move case expects false from it. A failed script call (3)
    // also counts as false, so only a true answer makes DispatchMessage return true.
    m_xScripts.m_xAnswers = {{2, Weve::kiScriptTrue}, {3, Weve::kiScriptFailed}, {6, Weve::kiScriptTrue}};
    // With dragging off, the move message only calls its procedure and cannot start a drag.
    pxCard->SetDraggable(false);
    // clang-format off
    const struct { CEvtClass m_xId; int32_t m_iMods; int32_t m_iMethod; int32_t m_iValue; bool m_bResult; } axCases[] = {
        {UIMsg::sMRDown, 6, 2, 6, true},
        {UIMsg::sMLDbl, 2, 3, 2, false},
        {UIMsg::sMMove, 4, 4, 4, false},
        // Enter is unset: nothing is called and the answer is false; leave still calls its own.
        {UIMsg::sMEnter, 0, -1, 0, false},
        {UIMsg::sMLeave, 5, 6, 0, true},
    };
    // clang-format on
    for (const auto& krCase : axCases) {
        m_xScripts.m_axCalls.clear();
        const bool bResult = pxCard->DispatchMessage(Weve::WefaMakeMessage(krCase.m_xId, 0, krCase.m_iMods));
        EXPECT_EQ(bResult, krCase.m_bResult) << krCase.m_iMethod;
        if (krCase.m_iMethod < 0) {
            EXPECT_TRUE(m_xScripts.m_axCalls.empty());
            continue;
        }
        ASSERT_EQ(m_xScripts.m_axCalls.size(), 1u) << krCase.m_iMethod;
        EXPECT_EQ(m_xScripts.m_axCalls[0].m_iMethod, krCase.m_iMethod);
        // Click and move procedures receive the modifier bits as their value. Leave does not: it
        // is sent with 5 and its procedure sees 0.
        EXPECT_EQ(m_xScripts.m_axCalls[0].m_iValue, krCase.m_iValue);
    }
    m_xScripts.m_axCalls.clear();
    pxCard->SetPos(12, 12);
    // A position change calls its procedure directly from SetPos, without any message.
    EXPECT_EQ(m_xScripts.Methods(), std::vector<int32_t>{7});
}

// Shift turns a press into a click only. The procedure runs with the shift bit, but the card does
// not become pressed, and so the move that follows has nothing to drag.
TEST_F(Cards, ShiftPressClicksButTakesNoCapture)
{
    CCard* pxCard = MakeCard();
    BindRec(pxCard->m_xOnClick, 1);
    Send(UIMsg::sMLDown, pxCard, 15, 15, Weve::kiModShift);
    EXPECT_EQ(m_xScripts.Methods(), std::vector<int32_t>{1});
    EXPECT_EQ(m_xScripts.m_axCalls[0].m_iValue, Weve::kiModShift);
    EXPECT_FALSE(pxCard->IsPressed());
    EXPECT_EQ(Mgr().GetCaptureWindow(), nullptr);
    Send(UIMsg::sMMove, pxCard, 20, 20);
    EXPECT_EQ(RunningDrag(), nullptr);

    Send(UIMsg::sMLDown, pxCard, 15, 15);
    EXPECT_TRUE(pxCard->IsPressed());
    EXPECT_EQ(Mgr().GetCaptureWindow(), pxCard);
    // The press position is kept in screen coordinates: the card lies at (10, 10), yet (15, 15) is
    // stored and not (5, 5).
    EXPECT_EQ(cardtest::Pt(pxCard->GetPressPos()), cardtest::SPt(15, 15));
    Send(UIMsg::sMLUp, pxCard, 15, 15);
    EXPECT_FALSE(pxCard->IsPressed());
    EXPECT_EQ(Mgr().GetCaptureWindow(), nullptr);
}

// Two conditions are needed for a drag, a draggable card and a press before the move. Each is
// tested missing on its own before both are met.
TEST_F(Cards, ADraggableCardDragsOnTheFirstMoveAfterThePress)
{
    CCard* pxFixed = MakeCard();
    pxFixed->SetDraggable(false);
    Send(UIMsg::sMLDown, pxFixed, 15, 15);
    Send(UIMsg::sMMove, pxFixed, 16, 15);
    EXPECT_EQ(RunningDrag(), nullptr);
    Send(UIMsg::sMLUp, pxFixed, 16, 15);

    CCard* pxCard = MakeCard();
    // Puts the second card clear of the first, which reaches only to (29, 25).
    pxCard->SetPos(40, 30);
    Send(UIMsg::sMMove, pxCard, 45, 35);
    EXPECT_EQ(RunningDrag(), nullptr) << "a move without a press drags nothing";
    Send(UIMsg::sMLDown, pxCard, 45, 35);
    // The move goes to the very point of the press, so there is no minimum distance: the first
    // move message is enough.
    Send(UIMsg::sMMove, pxCard, 45, 35);
    Weve::CDragWindow* pxDrag = RunningDrag();
    ASSERT_NE(pxDrag, nullptr);
    EXPECT_EQ(pxDrag->GetIdentifier(), YStr("ZEMCARD"));
    EXPECT_EQ(pxDrag->GetSource(), pxCard);
    EXPECT_EQ(pxDrag->GetBitmap().Get(), pxCard->GetBitmap().Get());
    // The drag window opens exactly over the card, wherever inside the card the press was.
    EXPECT_EQ(cardtest::Pt(pxDrag->GetAbsPos()), cardtest::SPt(40, 30));
    // Starting the drag ends the press, so later moves do not start a second one.
    EXPECT_FALSE(pxCard->IsPressed());
    // The hot spot is the card's centre: the drag window follows the mouse by it.
    Mgr().SetMousePosNoMMove(100, 100);
    pxDrag->OnMouseMove(YPnt(100, 100));
    // Half of 20 x 16 is (10, 8), so a mouse at (100, 100) puts the window's corner at (90, 92).
    EXPECT_EQ(cardtest::Pt(pxDrag->GetAbsPos()), cardtest::SPt(100 - 10, 100 - 8));
    delete pxDrag;
}

// Three outcomes of one query: not asked without a script object, another window dragged, or no
// drag at all when it answers null.
TEST_F(Cards, TheScriptChoosesTheDraggedWindowOrNone)
{
    // clang-format off
    static Weve::CWindow* s_pxAnswer = nullptr;
    // Static, like the answer above, because the lambda captures nothing and can reach only
    // variables of static storage.
    static bool s_bAsked = true;
    // clang-format on
    CCard::SetDragWindowQuery([](CCard&, bool& po_rbAsked) {
        po_rbAsked = s_bAsked;
        return s_pxAnswer;
    });
    CCard* pxCard = MakeCard();
    CCard* pxCopy = MakeCard();
    pxCard->AttachScriptObject(nullptr);
    // Without a script object the card drags itself and the query is not asked.
    s_pxAnswer = pxCopy;
    Send(UIMsg::sMLDown, pxCard, 15, 15);
    Send(UIMsg::sMMove, pxCard, 16, 15);
    ASSERT_NE(RunningDrag(), nullptr);
    EXPECT_EQ(RunningDrag()->GetSource(), pxCard);
    // Each drag is deleted before the next press, which frees the capture for it.
    delete RunningDrag();

    // A minimal script object: its presence alone makes the card ask the query. It lives on the
    // stack, so DeleteInstance has nothing to free.
    struct CObject : Weve::CWindowScriptObject
    {
        int32_t CallMethod(const char*, const Weve::SScriptArgs&) override { return Weve::kiScriptNoMethod; }
        YStr GetClassName() const override { return "CMyCard"; }
        void DeleteInstance() override {}
    } xObject;
    pxCard->AttachScriptObject(&xObject);
    Send(UIMsg::sMLDown, pxCard, 15, 15);
    Send(UIMsg::sMMove, pxCard, 16, 15);
    ASSERT_NE(RunningDrag(), nullptr);
    // The drag now starts from the copy, although the press and the move went to pxCard.
    EXPECT_EQ(RunningDrag()->GetSource(), pxCopy);
    delete RunningDrag();

    s_pxAnswer = nullptr;
    Send(UIMsg::sMLDown, pxCard, 15, 15);
    // The query reports that it was asked and answers null. The card must take this as a refusal
    // and not fall back to dragging itself, and it must also give up the capture taken by the
    // press.
    EXPECT_FALSE(pxCard->DispatchMessage(Weve::WefaMakeMessage(UIMsg::sMMove, 0, 0)));
    EXPECT_EQ(RunningDrag(), nullptr);
    EXPECT_EQ(Mgr().GetCaptureWindow(), nullptr);
    // The card outlives xObject, so the pointer is detached before the object goes out of scope.
    pxCard->AttachScriptObject(nullptr);
}

// The press handler calls the click procedure, which deletes the card while the handler is still
// running. After that call the handler may not touch its members or take the capture until it
// knows that the card still exists.
TEST_F(Cards, ACardDestroyedByItsClickProcedureIsNotTouchedAfter)
{
    CCard* pxCard = MakeCard();
    BindRec(pxCard->m_xOnClick, 1);
    m_xScripts.m_fnOnCall = [pxCard](int32_t) { delete pxCard; };
    // The handle is read while the card exists, because pxCard dangles after the press and only a
    // lookup by handle can show that the window is gone.
    const Weve::CWindowHandle iCard = pxCard->GetHandle();
    Send(UIMsg::sMLDown, pxCard, 15, 15);
    EXPECT_EQ(Mgr().GetWindow(iCard), nullptr);
    EXPECT_EQ(Mgr().GetCaptureWindow(), nullptr);
    // The callback still holds the dangling pointer; clearing it keeps a later script call from
    // deleting the card again.
    m_xScripts.m_fnOnCall = nullptr;
}

namespace {

// Bench for progress cards with three colours that tell the paint paths apart: grey for the plain
// card bitmap, blue for the first progress bitmap and green for the second.
class ProgressCards : public cardtest::CardBench
{
protected:
    CProgressCard* MakeCard(bool p_bVertical, int32_t p_iW, int32_t p_iH)
    {
        auto* pxCard = Add<CProgressCard>(true, p_bVertical);
        pxCard->SetPos(0, 0);
        pxCard->SetVisible(true);
        pxCard->SetBitmap(gamevistest::Picture(p_iW, p_iH, kiGrey));
        pxCard->SetProgressBitmaps(gamevistest::Picture(p_iW, p_iH, kiBlue), gamevistest::Picture(p_iW, p_iH, kiGreen));
        // Without this call the card would paint its grey bitmap and ignore the two progress
        // bitmaps.
        pxCard->SetUseProgress(true);
        return pxCard;
    }
};

}  // namespace

TEST_F(ProgressCards, TheProgressSplitsTheCardBetweenItsBitmaps)
{
    CProgressCard* pxCard = MakeCard(false, 80, 20);
    // The setter answers the stored value. 25 of a range of 100 fills a quarter, so 20 of the 80
    // columns.
    EXPECT_EQ(pxCard->SetProgress(25.0f), 25.0f);
    PaintAlone(*pxCard);
    for (int32_t x = 0; x < 80; ++x) {
        // Horizontally the filled part grows from the left: columns 0 to 19 show the second
        // bitmap, the rest the first.
        ASSERT_EQ(At(x, 10), x < 20 ? kiGreen : kiBlue) << x;
    }
    delete pxCard;

    pxCard = MakeCard(true, 20, 80);
    pxCard->SetProgress(25.0f);
    PaintAlone(*pxCard);
    for (int32_t y = 0; y < 80; ++y) {
        // Vertically the split is measured from the bottom, and the colours lie the other way
        // round from the horizontal case: the lowest 20 rows, 60 to 79, show the first bitmap and
        // the rows above them the second.
        ASSERT_EQ(At(10, y), y >= 60 ? kiBlue : kiGreen) << y;
    }
    // Range 0 paints as progress 0: the background only.
    pxCard->SetVertical(false);
    EXPECT_EQ(pxCard->SetRange(0.0f), 0.0f);
    PaintAlone(*pxCard);
    // Two opposite corners are enough here; with progress 25 still stored, a division by the zero
    // range must not produce any filled columns.
    EXPECT_EQ(At(0, 0), kiBlue);
    EXPECT_EQ(At(19, 79), kiBlue);
    // Without use progress it paints as a card.
    pxCard->SetUseProgress(false);
    PaintAlone(*pxCard);
    EXPECT_EQ(At(0, 0), kiGrey);
}

// The range is held at 0 or above and the progress between 0 and the range; NaN becomes 0 in both.
// An infinite range is allowed and leaves 1e30 as it is.
TEST_F(ProgressCards, SettersClampAndAnswerTheStoredValue)
{
    CProgressCard* pxCard = MakeCard(false, 10, 10);
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    const float fInf = std::numeric_limits<float>::infinity();
    // clang-format off
    const struct { float m_fRange; float m_fProgress; float m_fStoredRange; float m_fStoredProgress; } axCases[] = {
        {100.0f, 150.0f, 100.0f, 100.0f}, {100.0f, -5.0f, 100.0f, 0.0f}, {-3.0f, 50.0f, 0.0f, 0.0f},
        {0.0f, 10.0f, 0.0f, 0.0f}, {fNaN, 10.0f, 0.0f, 0.0f}, {100.0f, fNaN, 100.0f, 0.0f},
        {fInf, 1e30f, fInf, 1e30f},
    };
    // clang-format on
    for (const auto& krCase : axCases) {
        // The range is set first because the progress is clamped against it: after a range of -3,
        // stored as 0, a progress of 50 becomes 0.
        EXPECT_EQ(pxCard->SetRange(krCase.m_fRange), krCase.m_fStoredRange) << krCase.m_fRange;
        EXPECT_EQ(pxCard->SetProgress(krCase.m_fProgress), krCase.m_fStoredProgress) << krCase.m_fProgress;
    }
    // The range does not re-clamp the progress.
    pxCard->SetRange(100.0f);
    pxCard->SetProgress(80.0f);
    // Lowering the range to 50 leaves the progress at 80, so a stored progress may exceed the
    // range and painting has to cope with it.
    EXPECT_EQ(pxCard->SetRange(50.0f), 50.0f);
    EXPECT_EQ(pxCard->GetProgress(), 80.0f);
    // The arguments are pixels, range and progress. 1e30 over infinity is 0, so no pixel is
    // filled.
    EXPECT_EQ(CProgressCard::FilledPixels(80, fInf, 1e30f), 0);
    // 1e30 over 1e-30 is too large for a float; the result must still stop at the full 80 pixels.
    EXPECT_EQ(CProgressCard::FilledPixels(80, 1e-30f, 1e30f), 80);
}

// The attribute and the getter share one state, written back as "1" or "0".
TEST_F(ProgressCards, TheVerticalAttribute)
{
    CProgressCard* pxCard = MakeCard(false, 10, 10);
    YStr sValue;
    EXPECT_TRUE(pxCard->SetAttrib("vertical", "1"));
    EXPECT_TRUE(pxCard->GetVertical());
    EXPECT_TRUE(pxCard->GetAttrib("vertical", sValue));
    EXPECT_EQ(sValue, YStr("1"));
    pxCard->SetAttrib("vertical", "0");
    pxCard->GetAttrib("vertical", sValue);
    EXPECT_EQ(sValue, YStr("0"));
    EXPECT_EQ(pxCard->GetClassDescription(), YStr("CProgressCard"));
}

// The look-at point jumps to the selection and the eye moves by the same amount, which keeps angle
// and distance of the view.
TEST_F(Cards, CentringMovesTheLookAtPointAndKeepsTheEyeOffset)
{
    struct CCameraHost : hudtest::CHudHost
    {
        bool GetSelectionPos(Vec3& po_rvPos) override
        {
            // Writes a position even when it returns false, so the caller has to go by the return
            // value.
            po_rvPos = Vec3(10.0f, 20.0f, 0.0f);
            return m_bSelection;
        }
        bool GetCameraLook(Vec3& po_rvEye, Vec3& po_rvLookAt) override
        {
            po_rvEye = m_vEye;
            po_rvLookAt = m_vLookAt;
            return true;
        }
        void SetCameraLook(const Vec3& p_krvEye, const Vec3& p_krvLookAt) override
        {
            m_vEye = p_krvEye;
            m_vLookAt = p_krvLookAt;
        }
        bool m_bSelection = true;
        Vec3 m_vEye{1.0f, -50.0f, 40.0f};
        Vec3 m_vLookAt{1.0f, 0.0f, 0.0f};
    } xHost;
    cln::IGameUIHost::Set(&xHost);
    tltest::CLogCapture xLog;
    CCard* pxCard = MakeCard();
    EXPECT_TRUE(pxCard->CentreCameraOnSelection());
    EXPECT_EQ(xHost.m_vLookAt.ToYStr(), Vec3(10.0f, 20.0f, 0.0f).ToYStr());
    // The eye starts at (0, -50, 40) from the look-at point. Added to the new point (10, 20, 0)
    // this gives (10, -30, 40).
    EXPECT_EQ(xHost.m_vEye.ToYStr(), Vec3(10.0f, -30.0f, 40.0f).ToYStr());
    xHost.m_bSelection = false;
    // Without a selection the call still answers true, but the camera stays where it was. The two
    // calls together leave a single log text.
    EXPECT_TRUE(pxCard->CentreCameraOnSelection());
    EXPECT_EQ(xHost.m_vEye.ToYStr(), Vec3(10.0f, -30.0f, 40.0f).ToYStr());
    EXPECT_EQ(xLog.Texts("Zem.Client.UIMgr").size(), 1u);
    // xHost is a local variable, so the bench's own host is put back before it goes out of scope.
    cln::IGameUIHost::Set(&m_xHost);
}

// A card takes no drops itself: it hands the dragged window on to its parent and returns the
// parent's answer.
TEST_F(Cards, DropsGoToTheParentAndADragEndShowsTheCard)
{
    struct CRecParent : Weve::CWindow
    {
        bool AcceptDropWindow(Weve::CWindow* p_pxDragged, const YPnt&) override
        {
            m_apxSeen.push_back(p_pxDragged);
            return true;
        }
        void DropWindow(Weve::CWindow* p_pxDragged, const YPnt&) override { m_apxSeen.push_back(p_pxDragged); }
        std::vector<Weve::CWindow*> m_apxSeen;
    };
    CCard* pxCard = MakeCard();
    CCard* pxOther = MakeCard();
    pxCard->RemoveFromParent();
    EXPECT_FALSE(pxCard->AcceptDropWindow(pxOther, YPnt(0, 0))) << "without a parent nothing is taken";
    // Without a parent the drop has nowhere to go and must simply return.
    pxCard->DropWindow(pxOther, YPnt(0, 0));
    auto* pxParent = Add<CRecParent>(true);
    pxParent->AddChild(pxCard);
    EXPECT_TRUE(pxCard->AcceptDropWindow(pxOther, YPnt(0, 0)));
    pxCard->DropWindow(pxOther, YPnt(0, 0));
    // Two entries, one from the accept call and one from the drop, both with the dragged window
    // unchanged.
    EXPECT_EQ(pxParent->m_apxSeen, (std::vector<Weve::CWindow*>{pxOther, pxOther}));
    pxCard->SetVisible(false);
    // Hidden beforehand, so that only DragEnd can have made the card visible; it does so even when
    // the drag ends with false and no target.
    pxCard->DragEnd(false, nullptr);
    EXPECT_TRUE(pxCard->HasFlag(Weve::WF_Visible));
}

TEST_F(Cards, StateBitmapsByNameFitTheCard)
{
    gamevistest::CUIFolder& rxFolder = gamevistest::CUIFolder::Get();
    rxFolder.SavePicture("cards/normal.tga", 24, 18, kiGreen);
    rxFolder.SavePicture("cards/hover.tga", 24, 18, kiBlue);
    CCard* pxCard = Add<CCard>(true, YStr("unit"));
    // A size unlike the pictures', so that 24 x 18 afterwards must come from the normal bitmap.
    pxCard->SetSize(5, 5);
    pxCard->SetBitmaps("cards/normal.tga", "", "cards/hover.tga", "");
    EXPECT_EQ(cardtest::Pt(pxCard->GetSize()), cardtest::SPt(24, 18));
    EXPECT_EQ(pxCard->GetBitmap().Get(), pxCard->GetStateBitmap(CCard::kiNormal).Get());
    // The selected state was given no name and therefore holds no bitmap.
    EXPECT_TRUE(pxCard->GetStateBitmap(CCard::kiSelected).IsNull());
    Send(UIMsg::sMEnter, pxCard, 0, 0);
    EXPECT_EQ(pxCard->GetBitmap().Get(), pxCard->GetStateBitmap(CCard::kiHovered).Get());
    // An empty name clears the hover bitmap: the normal one shows again.
    pxCard->SetBitmaps("cards/normal.tga", "", "", "");
    // The card is still hovered, as no leave message was sent; it falls back because the hover
    // bitmap is gone.
    EXPECT_EQ(pxCard->GetBitmap().Get(), pxCard->GetStateBitmap(CCard::kiNormal).Get());
    pxCard->SetBitmap(YStr(""));
    EXPECT_TRUE(pxCard->GetBitmap().IsNull());
}
