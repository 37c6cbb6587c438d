// The card pyramid: layout arithmetic, slot pictures in the background,
// placement in slots and baskets, searches, hit tests and levels, the
// background's mouse test, and hostile indices and vanished cards.
#include "ClnCardWindowTestSupport.h"
#include "clnGui/clnCard.h"
#include "clnGui/clnPyramid.h"
#include "testing/tlLogCapture.h"

using cardtest::BindRec;
using cln::CCard;
using cln::CPyramid;
namespace UIMsg = Weve::UIMsg;

namespace {

// Four bits per channel with alpha on top, here fully opaque. The three values differ, so a single
// pixel tells whether it came from the background or from one of the two slot pictures.
constexpr uint16_t kiBackground = 0xF333;
constexpr uint16_t kiSlotA = 0xF0A0;
constexpr uint16_t kiSlotB = 0xF0B0;

// Expected coordinates in the tests mostly derive from the MakePyramid layout, so changing its
// sizes or row arguments means recomputing them. Slot and row rectangles are held in background
// coordinates, while card positions and hit test points are in window coordinates and so carry the
// centring offset.
class Pyramids : public cardtest::CardBench
{
protected:
    void SetUp() override
    {
        CardBench::SetUp();
        gamevistest::CUIFolder& rxFolder = gamevistest::CUIFolder::Get();
        // Rows ask for their slot picture by path, so both pictures must be saved before a layout
        // adds a row. The heights differ so that a row's height visibly enters the vertical
        // spacing.
        rxFolder.SavePicture("pyr/slot_a.tga", 40, 50, kiSlotA);
        rxFolder.SavePicture("pyr/slot_b.tga", 40, 60, kiSlotB);
    }
    // 400 x 320 background centred in a 420 x 330 window (offset 10, 5);
    // rows between 0 and 300 around column 200: 4 slots of 40 x 50 and 2 of 40 x 60.
    CPyramid* MakePyramid()
    {
        auto* pxPyramid = Add<CPyramid>(true);
        pxPyramid->SetSize(420, 330);
        m_xBackground = gamevistest::Picture(400, 320, kiBackground);
        pxPyramid->BeginLayoutDefinition(m_xBackground, 0, 300, 200);
        // After the picture come the row's width, the slot count, how far the basket lies left of
        // the first slot, and the row's top, where -1 leaves the top to be spread. A width of 300
        // around column 200 starts at 50, which puts this basket at 50 - 30 = 20.
        pxPyramid->LayoutAddRow("pyr/slot_a.tga", 300, 4, 30, -1);
        pxPyramid->LayoutAddRow("pyr/slot_b.tga", 300, 2, 8, -1);
        pxPyramid->EndLayoutDefinition();
        return pxPyramid;
    }
    // The card is added to the bench with its own 40 x 50 picture, the size of a slot in row 0. A
    // test that takes a card out of its parent has to delete it or hand it on.
    CCard* MakeCard()
    {
        auto* pxCard = Add<CCard>(true, YStr("unit"));
        pxCard->SetBitmap(gamevistest::Picture(40, 50, 0xFF0F));
        return pxCard;
    }
    // Returns the rectangle in background coordinates, without the window's place or centring
    // offset. Neither index is checked, so callers must pass a row and slot that exist.
    static const YRct& SlotRect(const CPyramid& p_krPyramid, int32_t p_iRow, int32_t p_iSlot)
    {
        return p_krPyramid.GetRow(p_iRow)->m_axSlots[static_cast<size_t>(p_iSlot)].m_xRect;
    }

    // Kept in the fixture so that a test can open a second layout definition on the same picture,
    // as the level and hostile index tests do.
    Weve::CBitmapPtr m_xBackground;
    tltest::CLogCapture m_xLog;
};

}  // namespace

TEST_F(Pyramids, RowsAreSpreadInSinglePrecision)
{
    CPyramid* pxPyramid = MakePyramid();
    ASSERT_EQ(pxPyramid->NumRows(), 2);
    EXPECT_EQ(pxPyramid->GetLayoutState(), CPyramid::kiLayoutDefined);
    // The step is (300 - 40) / 3 = 86.67, giving 50, 136.67, 223.33 and 310 on paper, cut to whole
    // pixels. The last is 309 because the single precision sum stays just below 310; computing in
    // double or rounding would shift these values.
    const int32_t aiXs[] = {50, 136, 223, 309};
    for (int32_t s = 0; s < 4; ++s) {
        EXPECT_EQ(SlotRect(*pxPyramid, 0, s), YRct(aiXs[s], 0, aiXs[s] + 40, 50)) << s;
    }
    // Gap (300 - 110) / 1 = 190, half 95; the second row at 0 + 50 + 190.
    EXPECT_EQ(pxPyramid->GetRow(0)->m_xRect, YRct(10, -95, 350, 145));
    // The top is the first row's height plus the gap, 50 + 190 = 240. With two slots the step is
    // the full 300 - 40 = 260, so the second starts at 310 and ends at the row's right edge, 350.
    EXPECT_EQ(SlotRect(*pxPyramid, 1, 0), YRct(50, 240, 90, 300));
    EXPECT_EQ(SlotRect(*pxPyramid, 1, 1), YRct(310, 240, 350, 300));
    // Baskets start left of the first slot at 50 by the row's own distance, 50 - 30 = 20 and 50 -
    // 8 = 42, and share the top of their row.
    EXPECT_EQ(cardtest::Pt(pxPyramid->GetBasketPos(0)), cardtest::SPt(20, 0));
    EXPECT_EQ(cardtest::Pt(pxPyramid->GetBasketPos(1)), cardtest::SPt(42, 240));
    EXPECT_EQ(pxPyramid->GetStackName(), YStr("CPyramid"));
    // Absolute rectangles add the background offset and the window's place.
    pxPyramid->SetPos(3, 4);
    // The shift is 10 + 3 = 13 across and 5 + 4 = 9 down. The slot is asked for after SetPos, so
    // the result must follow the window's current place and not the place it had when the layout
    // was defined.
    EXPECT_EQ(pxPyramid->GetSlotRectAbs(0, 1), YRct(136 + 13, 9, 176 + 13, 59));
    EXPECT_EQ(pxPyramid->GetRowRectAbs(1), YRct(10 + 13, 240 - 95 + 9, 350 + 13, 300 + 95 + 9));
}

// Both spacings divide by a count less one, so a single row or slot needs its own branch to avoid
// dividing by zero. The slot is then centred on the column, 200 - 40 / 2 = 180, and the row
// rectangle gets no half gap above or below.
TEST_F(Pyramids, OneRowHasNoGapAndOneSlotIsCentred)
{
    auto* pxPyramid = Add<CPyramid>(true);
    pxPyramid->BeginLayoutDefinition(gamevistest::Picture(400, 320, kiBackground), 20, 300, 200);
    // An explicit top of 33 is used as it stands, in background coordinates, and the area's top of
    // 20 is not added to it.
    pxPyramid->LayoutAddRow("pyr/slot_a.tga", 300, 1, 0, 33);
    pxPyramid->EndLayoutDefinition();
    EXPECT_EQ(SlotRect(*pxPyramid, 0, 0), YRct(180, 33, 220, 83));
    EXPECT_EQ(pxPyramid->GetRow(0)->m_xRect, YRct(10, 33, 350, 83));
}

TEST_F(Pyramids, SlotPicturesArePaintedIntoTheBackground)
{
    CPyramid* pxPyramid = MakePyramid();
    const Weve::CBitmap& krBackground = *pxPyramid->GetBackground();
    auto fAt = [&krBackground](int32_t p_iX, int32_t p_iY) {
        return krBackground.GetPixels()[p_iY * krBackground.GetWidth() + p_iX];
    };
    for (int32_t r = 0; r < 2; ++r) {
        for (int32_t s = 0; s < pxPyramid->NumSlots(r); ++s) {
            const YRct& krRect = SlotRect(*pxPyramid, r, s);
            const uint16_t iSlot = r == 0 ? kiSlotA : kiSlotB;
            EXPECT_EQ(fAt(krRect.left, krRect.top), iSlot) << r << "/" << s;
            // Right and bottom are exclusive, so the last painted pixel is one less on both axes.
            // Together with the pixel just left of the slot this catches a picture drawn one pixel
            // off or cut short.
            EXPECT_EQ(fAt(krRect.right - 1, krRect.bottom - 1), iSlot) << r << "/" << s;
            EXPECT_EQ(fAt(krRect.left - 1, krRect.top), kiBackground) << r << "/" << s;
        }
    }
    EXPECT_EQ(fAt(200, 150), kiBackground);
}

// The layout goes from none to being defined to defined, and each call acts only in its own state.
// The refused calls must leave the rows, the background and the state as they were.
TEST_F(Pyramids, CallsInTheWrongLayoutStateAreIgnored)
{
    auto* pxPyramid = Add<CPyramid>(true);
    pxPyramid->LayoutAddRow("pyr/slot_a.tga", 300, 4, 30, -1);
    pxPyramid->EndLayoutDefinition();
    EXPECT_EQ(pxPyramid->NumRows(), 0);
    EXPECT_EQ(pxPyramid->GetLayoutState(), CPyramid::kiLayoutNone);
    const Weve::CBitmapPtr xFirst = gamevistest::Picture(400, 320, kiBackground);
    pxPyramid->BeginLayoutDefinition(xFirst, 0, 300, 200);
    // This begins while a definition is already open. Were it accepted, the 10 x 10 picture would
    // replace the background and the rows would be centred on column 9.
    pxPyramid->BeginLayoutDefinition(gamevistest::Picture(10, 10, kiBackground), 7, 8, 9);
    EXPECT_EQ(pxPyramid->GetBackground().Get(), xFirst.Get());
    pxPyramid->LayoutAddRow("pyr/slot_a.tga", 300, 4, 30, -1);
    pxPyramid->EndLayoutDefinition();
    pxPyramid->LayoutAddRow("pyr/slot_a.tga", 300, 4, 30, -1);
    EXPECT_EQ(pxPyramid->NumRows(), 1);
    // A second definition appends to the rows.
    pxPyramid->BeginLayoutDefinition(xFirst, 0, 300, 200);
    pxPyramid->LayoutAddRow("pyr/slot_b.tga", 300, 2, 8, -1);
    pxPyramid->EndLayoutDefinition();
    EXPECT_EQ(pxPyramid->NumRows(), 2);
    // The top of 240 is reached only if ending the definition spreads the old row along with the
    // new one: the gap is again (300 - 50 - 60) / 1 = 190.
    EXPECT_EQ(SlotRect(*pxPyramid, 1, 0), YRct(50, 240, 90, 300));
}

// The threshold is 200, inclusive, on alpha widened to eight bits by multiplying the four bit
// value by 17. The background is 20 x 10 in a 40 x 20 window, so it is offset by (10, 5), and a
// point must be shifted back before its pixel is read.
TEST_F(Pyramids, TheBackgroundsAlphaDecidesWhoTakesTheMouse)
{
    EXPECT_FALSE(CPyramid::TakesMouseAt(199));
    EXPECT_TRUE(CPyramid::TakesMouseAt(200));
    auto* pxPyramid = Add<CPyramid>(true);
    pxPyramid->SetSize(40, 20);
    // Alpha 0xB widens to 187, 0xC to 204: left half through, right half taken.
    Weve::CBitmapPtr xBackground = gamevistest::Picture(20, 10, 0xB333);
    for (int32_t y = 0; y < 10; ++y) {
        for (int32_t x = 10; x < 20; ++x) {
            xBackground->GetPixelsForWrite()[y * 20 + x] = 0xC333;
        }
    }
    auto fTakes = [pxPyramid](const CEvtClass& p_krId, int32_t p_iX, int32_t p_iY) {
        return pxPyramid->DispatchMessage(Weve::WefaMakeMessage(p_krId, Weve::WefaPackPos(p_iX, p_iY), 0));
    };
    EXPECT_TRUE(fTakes(UIMsg::sMLDown, 15, 10)) << "no background takes every mouse message";
    // Beginning the definition is enough to install the background for the mouse test; no rows are
    // added and the definition stays open.
    pxPyramid->BeginLayoutDefinition(xBackground, 0, 10, 10);
    // Presses, releases, moves and double clicks must follow the same test, or a click could go to
    // one window and its release to another. Window x 19 is background x 9 and passes through, 20
    // is the first taken column, and 35 falls at 25, beyond the picture's width of 20.
    for (const CEvtClass& krId : {UIMsg::sMLDown, UIMsg::sMRUp, UIMsg::sMMove, UIMsg::sMMDbl}) {
        EXPECT_FALSE(fTakes(krId, 10 + 9, 5 + 5)) << "background x 9";
        EXPECT_TRUE(fTakes(krId, 10 + 10, 5 + 5)) << "background x 10";
        EXPECT_FALSE(fTakes(krId, 10 + 25, 5 + 5)) << "outside the background";
    }
}

TEST_F(Pyramids, CardsMoveBetweenSlotsAndBaskets)
{
    CPyramid* pxPyramid = MakePyramid();
    // The gain event is recorded as method 2. One entry after the first move shows that placing a
    // card raises it once.
    BindRec(pxPyramid->m_xOnGainCard, 2);
    CCard* pxFirst = MakeCard();
    CCard* pxSecond = MakeCard();
    CCard* pxThird = MakeCard();
    EXPECT_TRUE(pxPyramid->MoveToSlot(pxFirst, 0, 1));
    EXPECT_EQ(m_xScripts.Methods(), std::vector<int32_t>{2});
    EXPECT_EQ(pxFirst->GetParentWindow(), pxPyramid);
    EXPECT_EQ(cardtest::Pt(pxFirst->GetPos()), cardtest::SPt(136 + 10, 0 + 5));
    // Moving a card to the slot it already holds succeeds and must not push it out into the basket
    // as its own occupant. The basket check further down would show a wrongly displaced card.
    EXPECT_TRUE(pxPyramid->MoveToSlot(pxFirst, 0, 1));
    // A slot index of -1 stands for the row's basket. Card positions include the (10, 5) centring
    // offset, since the card is a child of the pyramid window.
    EXPECT_TRUE(pxPyramid->MoveToSlot(pxSecond, 0, -1));
    EXPECT_EQ(cardtest::Pt(pxSecond->GetPos()), cardtest::SPt(20 + 10, 5));
    // The third takes the first's slot; the first goes to the end of row 0's basket.
    EXPECT_TRUE(pxPyramid->MoveToSlot(pxThird, 0, 1));
    EXPECT_EQ(pxPyramid->GetCard(0, 1), pxThird);
    EXPECT_EQ(pxPyramid->GetBasketCards(0), (std::vector<CCard*>{pxSecond, pxFirst}));
    // Cards in a basket are fanned by 4 pixels, so the second one lies at 20 + 4 before the offset
    // is added.
    EXPECT_EQ(cardtest::Pt(pxFirst->GetPos()), cardtest::SPt(20 + 4 + 10, 5));
    // From the basket to a slot of another row, and back to a basket.
    EXPECT_TRUE(pxPyramid->MoveToSlot(pxSecond, 1, 1));
    EXPECT_EQ(pxPyramid->GetBasketCards(0), std::vector<CCard*>{pxFirst});
    EXPECT_EQ(cardtest::Pt(pxSecond->GetPos()), cardtest::SPt(310 + 10, 240 + 5));
    EXPECT_TRUE(pxPyramid->MoveToSlot(pxSecond, 1, -1));
    EXPECT_EQ(pxPyramid->GetCard(1, 1), nullptr);
    EXPECT_EQ(pxPyramid->GetBasketCards(1), std::vector<CCard*>{pxSecond});
    // The card is taken out of the basket before it is appended again, so moving it there twice
    // leaves one entry, not two.
    EXPECT_TRUE(pxPyramid->MoveToSlot(pxSecond, 1, -1));
    EXPECT_EQ(pxPyramid->GetBasketCards(1), std::vector<CCard*>{pxSecond});

    int32_t iRow = 0;
    int32_t iSlot = 0;
    int32_t iBasket = 0;
    EXPECT_TRUE(pxPyramid->FindCard(pxThird, iRow, iSlot));
    EXPECT_EQ(cardtest::SPt(iRow, iSlot), cardtest::SPt(0, 1));
    // FindCard looks at slots only, so a card in a basket is not found, and a failed search sets
    // both outputs to -1 instead of leaving the previous answer in them.
    EXPECT_FALSE(pxPyramid->FindCard(pxSecond, iRow, iSlot));
    EXPECT_EQ(cardtest::SPt(iRow, iSlot), cardtest::SPt(-1, -1));
    EXPECT_TRUE(pxPyramid->FindCardInBaskets(pxSecond, iBasket));
    EXPECT_EQ(iBasket, 1);
    EXPECT_EQ(pxPyramid->FindFreeSlot(0), 0);
    // A slot past the row's end is refused.
    EXPECT_FALSE(pxPyramid->MoveToSlot(pxFirst, 1, 2));
}

// Seven cards meet 4 + 2 = 6 slots. The cards are taken in basket order and spill from row 0 into
// row 1, and the one left over stays in its basket and is logged, not dropped.
TEST_F(Pyramids, BasketsAreDistributedIntoFreeSlots)
{
    CPyramid* pxPyramid = MakePyramid();
    std::vector<CCard*> apxCards;
    for (int32_t i = 0; i < 7; ++i) {
        apxCards.push_back(MakeCard());
        pxPyramid->MoveToSlot(apxCards.back(), 0, -1);
    }
    pxPyramid->AutoDistributeBaskets();
    for (int32_t s = 0; s < 4; ++s) {
        EXPECT_EQ(pxPyramid->GetCard(0, s), apxCards[static_cast<size_t>(s)]) << s;
    }
    EXPECT_EQ(pxPyramid->GetCard(1, 0), apxCards[4]);
    EXPECT_EQ(pxPyramid->GetCard(1, 1), apxCards[5]);
    EXPECT_EQ(pxPyramid->GetBasketCards(0), std::vector<CCard*>{apxCards[6]});
    EXPECT_EQ(m_xLog.Texts(CPyramid::kpkLogChannel), std::vector<std::string>{"found no slot for card in basket"});
}

TEST_F(Pyramids, SearchesAndHitTests)
{
    CPyramid* pxPyramid = MakePyramid();
    CCard* pxCard = MakeCard();
    pxPyramid->MoveToSlot(pxCard, 0, 2);
    int32_t iRow = 7;
    int32_t iSlot = 7;
    // Points in window coordinates: background + (10, 5).
    EXPECT_TRUE(pxPyramid->GetSlotHit(YPnt(136 + 10, 5), iRow, iSlot));
    EXPECT_EQ(cardtest::SPt(iRow, iSlot), cardtest::SPt(0, 1));
    EXPECT_FALSE(pxPyramid->GetSlotHit(YPnt(176 + 10, 5), iRow, iSlot));
    EXPECT_EQ(cardtest::SPt(iRow, iSlot), cardtest::SPt(-1, -1));
    // Row rectangles reach half a gap beyond their slots, so the two rows meet at background y 145
    // without a hole or an overlap: 144 is still row 0 and 145 is row 1.
    EXPECT_TRUE(pxPyramid->GetRowHit(YPnt(20, 144 + 5), iRow));
    EXPECT_EQ(iRow, 0);
    EXPECT_TRUE(pxPyramid->GetRowHit(YPnt(20, 145 + 5), iRow));
    EXPECT_EQ(iRow, 1);
    // Background x 230 is 13 from the centre 243, so slot 2 wins while occupied slots are allowed.
    // With the last argument true it is skipped, and slot 1 at distance 74 beats slot 3 at 99.
    EXPECT_TRUE(pxPyramid->GetClosestSlot(YPnt(230 + 10, 60), iRow, iSlot, false));
    EXPECT_EQ(cardtest::SPt(iRow, iSlot), cardtest::SPt(0, 2));
    // Centres 70, 156, 243, 329: the occupied 243 passed over, 156 is nearer than 329.
    EXPECT_TRUE(pxPyramid->GetClosestSlot(YPnt(230 + 10, 60), iRow, iSlot, true));
    EXPECT_EQ(cardtest::SPt(iRow, iSlot), cardtest::SPt(0, 1));
    // A full nearest row answers false and leaves the outputs, other rows untried.
    for (int32_t s = 0; s < 4; ++s) {
        pxPyramid->MoveToSlot(MakeCard(), 0, s);
    }
    // Odd starting values make an untouched output visible. This differs from GetSlotHit, which
    // writes -1 on failure, so a caller must check the result before using the outputs.
    iRow = 7;
    iSlot = 8;
    EXPECT_FALSE(pxPyramid->GetClosestSlot(YPnt(230 + 10, 60), iRow, iSlot, true));
    EXPECT_EQ(cardtest::SPt(iRow, iSlot), cardtest::SPt(7, 8));
}

TEST_F(Pyramids, LevelMaps)
{
    CPyramid* pxPyramid = MakePyramid();
    pxPyramid->BeginLayoutDefinition(m_xBackground, 0, 300, 200);
    for (int32_t i = 0; i < 3; ++i) {
        pxPyramid->LayoutAddRow("pyr/slot_a.tga", 100, 1, 0, -1);
    }
    pxPyramid->EndLayoutDefinition();
    ASSERT_EQ(pxPyramid->NumRows(), 5);
    // clang-format off
    const struct { int32_t m_iArg; int32_t m_iLevel; int32_t m_iRow2; int32_t m_iLevel2; } axCases[] = {
        {0, 4, 7, 4}, {1, 3, 4, 3}, {4, 0, 0, 1}, {5, 0, -1, 1}, {7, 0, -1, 0}, {10, 0, -1, 0}, {11, 0, -1, -1},
        {-1, 5, -1, -1}, {INT32_MIN, INT32_MAX, -1, -1}, {1000000, 0, -1, -1},
    };
    // clang-format on
    for (const auto& krCase : axCases) {
        EXPECT_EQ(pxPyramid->GetLevelForRow(krCase.m_iArg), krCase.m_iLevel) << krCase.m_iArg;
        EXPECT_EQ(pxPyramid->GetRowForLevel(krCase.m_iArg), krCase.m_iLevel) << krCase.m_iArg;
        EXPECT_EQ(CPyramid::GetRowForLevel2(krCase.m_iArg), krCase.m_iRow2) << krCase.m_iArg;
        EXPECT_EQ(CPyramid::GetLevelForRow2(krCase.m_iArg), krCase.m_iLevel2) << krCase.m_iArg;
    }
}

// Clear empties the places and child windows but keeps the rows, and the card still names the
// pyramid as its stack. Adding it elsewhere therefore asks the pyramid to give it up, which logs
// that the card is not found, and the move must still complete.
TEST_F(Pyramids, ClearForgetsCardsWithoutTellingThem)
{
    CPyramid* pxPyramid = MakePyramid();
    auto* pxOther = Add<cln::CCardStack>(true);
    CCard* pxCard = MakeCard();
    pxPyramid->MoveToSlot(pxCard, 0, 0);
    pxPyramid->Clear();
    EXPECT_EQ(pxPyramid->GetCard(0, 0), nullptr);
    EXPECT_EQ(pxPyramid->NumChildWindows(), 0);
    EXPECT_EQ(pxPyramid->NumRows(), 2);
    EXPECT_EQ(pxCard->GetStack(), pxPyramid);
    pxOther->AddCard(pxCard);
    EXPECT_EQ(m_xLog.Texts(CPyramid::kpkLogChannel), std::vector<std::string>{"Card not found"});
    EXPECT_EQ(pxCard->GetStack(), pxOther);
}

// Unlike Clear, RemoveCard raises the lose event, recorded here as method 1, for a slot and for a
// basket alike, and resets the card's stack. The removed cards have no owner left, so the test
// deletes them.
TEST_F(Pyramids, RemovingACardEmptiesItsPlace)
{
    CPyramid* pxPyramid = MakePyramid();
    BindRec(pxPyramid->m_xOnLoseCard, 1);
    CCard* pxSlotted = MakeCard();
    CCard* pxBasketed = MakeCard();
    pxPyramid->MoveToSlot(pxSlotted, 1, 0);
    pxPyramid->MoveToSlot(pxBasketed, 1, -1);
    pxPyramid->RemoveCard(pxSlotted);
    pxPyramid->RemoveCard(pxBasketed);
    EXPECT_EQ(pxPyramid->GetCard(1, 0), nullptr);
    EXPECT_TRUE(pxPyramid->GetBasketCards(1).empty());
    EXPECT_EQ(m_xScripts.Methods(), (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(pxSlotted->GetStack(), nullptr);
    EXPECT_TRUE(m_xLog.Texts(CPyramid::kpkLogChannel).empty());
    delete pxSlotted;
    delete pxBasketed;
}

TEST_F(Pyramids, HostileIndicesAndVanishedCards)
{
    CPyramid* pxPyramid = MakePyramid();
    pxPyramid->BeginLayoutDefinition(m_xBackground, 0, 300, 200);
    // A row may have at most 1024 slots: INT32_MAX and 1025 are refused with one log entry apiece.
    // A count of -5 gives a row without slots, and 1024 passes even with extreme width, basket
    // distance and top, so two of the four rows are added.
    pxPyramid->LayoutAddRow("pyr/slot_a.tga", 300, INT32_MAX, 0, -1);
    pxPyramid->LayoutAddRow("pyr/slot_a.tga", 300, 1025, 0, -1);
    pxPyramid->LayoutAddRow("pyr/slot_a.tga", 300, -5, 0, -1);
    pxPyramid->LayoutAddRow("pyr/slot_a.tga", INT32_MAX, 1024, INT32_MIN, INT32_MAX);
    pxPyramid->EndLayoutDefinition();
    EXPECT_EQ(m_xLog.Texts(CPyramid::kpkLogChannel).size(), 2u);
    ASSERT_EQ(pxPyramid->NumRows(), 4);
    EXPECT_EQ(pxPyramid->NumSlots(2), 0);
    EXPECT_EQ(pxPyramid->NumSlots(3), 1024);
    CCard* pxCard = MakeCard();
    int32_t iRow = 0;
    int32_t iSlot = 0;
    for (int32_t iBad : {-1, 1000000, INT32_MIN, INT32_MAX}) {
        EXPECT_FALSE(pxPyramid->MoveToSlot(pxCard, iBad, 0)) << iBad;
        // A negative slot can mean the basket and would be a legal move, so 4, the first index
        // past row 0, stands in for it.
        EXPECT_FALSE(pxPyramid->MoveToSlot(pxCard, 0, iBad < 0 ? 4 : iBad)) << iBad;
        EXPECT_EQ(pxPyramid->GetCard(iBad, 0), nullptr);
        EXPECT_EQ(pxPyramid->GetCard(0, iBad), nullptr);
        EXPECT_EQ(pxPyramid->FindFreeSlot(iBad), -1);
        EXPECT_EQ(pxPyramid->NumSlots(iBad), -1);
        EXPECT_EQ(pxPyramid->GetSlotRectAbs(iBad, 0), YRct(0, 0, 0, 0));
        EXPECT_EQ(pxPyramid->GetSlotRectAbs(0, iBad), YRct(0, 0, 0, 0));
        EXPECT_EQ(pxPyramid->GetRowRectAbs(iBad), YRct(0, 0, 0, 0));
        EXPECT_TRUE(pxPyramid->GetBasketCards(iBad).empty());
        pxPyramid->ArrangeRow(iBad);
        pxPyramid->ArrangeBasket(iBad);
        // The hit test results are not checked; the extreme coordinates are there to show that the
        // distance and offset arithmetic gets through them.
        pxPyramid->GetClosestSlot(YPnt(iBad, iBad), iRow, iSlot, false);
        pxPyramid->GetSlotHit(YPnt(iBad, iBad), iRow, iSlot);
        pxPyramid->GetRowHit(YPnt(iBad, iBad), iRow);
    }
    EXPECT_FALSE(pxPyramid->MoveToSlot(nullptr, 0, 0));
    pxPyramid->RemoveCard(nullptr);
    EXPECT_FALSE(pxPyramid->FindCard(nullptr, iRow, iSlot));

    // Cards destroyed in a slot, in a basket, and while dragged leave their places empty.
    CCard* pxSlotted = MakeCard();
    CCard* pxBasketed = MakeCard();
    CCard* pxLast = MakeCard();
    pxPyramid->MoveToSlot(pxSlotted, 0, 0);
    pxPyramid->MoveToSlot(pxBasketed, 0, -1);
    pxPyramid->MoveToSlot(pxLast, 0, -1);
    pxPyramid->MoveToSlot(pxCard, 3, 5);
    // The press and a one pixel move start a drag, which puts the capture on a separate drag
    // window. That window outlives the card deleted below.
    Send(UIMsg::sMLDown, pxCard, 0, 0);
    Send(UIMsg::sMMove, pxCard, 1, 0);
    Weve::CWindow* pxDrag = Mgr().GetCaptureWindow();
    ASSERT_NE(pxDrag, nullptr);
    delete pxSlotted;
    delete pxBasketed;
    delete pxCard;
    EXPECT_EQ(pxPyramid->GetCard(0, 0), nullptr);
    EXPECT_EQ(pxPyramid->GetCard(3, 5), nullptr);
    EXPECT_EQ(pxPyramid->FindFreeSlot(0), 0);
    EXPECT_EQ(pxPyramid->GetBasketCards(0), std::vector<CCard*>{pxLast});
    pxPyramid->ArrangeBasket(0);
    // The basket's remaining card moves into slot 0, which shows that the deleted card's slot
    // counts as free and that no deleted card is still visited on the way.
    pxPyramid->AutoDistributeBaskets();
    EXPECT_EQ(pxPyramid->GetCard(0, 0), pxLast);
    // The release reaches the drag window after its card is gone. It must end the drag and give up
    // the capture without touching the card.
    Send(UIMsg::sMLUp, pxDrag, 1, 0);
    Mgr().Tick();
    EXPECT_EQ(Mgr().GetCaptureWindow(), nullptr);
    pxPyramid->OnResize();
    pxPyramid->Clear();
    // Clear has dropped the card from the child windows, so the test has to delete it, while the
    // card may still name the pyramid as its stack.
    delete pxLast;
}

TEST_F(Pyramids, TheFrameOutlinesItsRectangleWhileShown)
{
    auto* pxHolder = Add<Weve::CWindow>(false);
    pxHolder->SetBackgroundType(Weve::BT_None);
    auto* pxFrame = new cln::CPyramidFrame();
    pxHolder->AddChild(pxFrame);
    EXPECT_FALSE(pxFrame->HasFlag(Weve::WF_Transparent));
    EXPECT_TRUE(pxFrame->GetAlwaysOnTop());
    EXPECT_EQ(pxFrame->GetColor(), YColor(0xFF000000u));
    pxFrame->SetBackgroundType(Weve::BT_None);
    pxFrame->SetColor(YColor(0xFFFF0000u));
    // The dirty region is emptied first so that the rectangle found below can only come from
    // SetRect.
    m_xDevice.ValidateAll();
    pxFrame->SetRect(YRct(2, 3, 12, 9));
    EXPECT_GT(m_xDevice.GetDirtyRegion().NumRects(), 0);
    PaintAlone(*pxFrame);
    // The colour 0xFFFF0000 shrinks to four bits per channel as 0xFF00. The corner pixels are (2,
    // 3) and (11, 8), since right 12 and bottom 9 are exclusive.
    EXPECT_EQ(At(2, 3), 0xFF00);
    EXPECT_EQ(At(11, 8), 0xFF00);
    EXPECT_EQ(At(6, 6), 0) << "only the outline";
    // Only the parent is hidden and the frame's own flag is left alone, so the frame has to take
    // its parent's state into account when it is painted.
    pxHolder->SetVisible(false);
    PaintAlone(*pxFrame);
    EXPECT_EQ(At(2, 3), 0) << "a hidden parent hides the frame";
}
