// Card stacks: membership moves with loss and gain reported in order,
// removal by a stranger, and drops taken only from card drags.
#include "ClnCardWindowTestSupport.h"
#include "clnGui/clnCard.h"
#include "clnGui/clnCardStack.h"
#include "wefa/wefaDragWindow.h"

using cardtest::BindRec;
using cln::CCard;
using cln::CCardStack;

namespace {

// Bench for stacks whose calls can be told apart by number: with base 10 a stack records 11 to 14,
// with base 20 it records 21 to 24. The tens digit names the stack and the units digit the event.
class CardStacks : public cardtest::CardBench
{
protected:
    // A stack whose lose, gain, accept and drop procedures are methods p_iBase + 1 .. + 4.
    CCardStack* MakeStack(int32_t p_iBase)
    {
        auto* pxStack = Add<CCardStack>(true);
        BindRec(pxStack->m_xOnLoseCard, p_iBase + 1);
        BindRec(pxStack->m_xOnGainCard, p_iBase + 2);
        BindRec(pxStack->m_xAcceptCard, p_iBase + 3);
        BindRec(pxStack->m_xOnDropCard, p_iBase + 4);
        return pxStack;
    }
};

}  // namespace

TEST_F(CardStacks, ACardLiesInOneStackAtATime)
{
    CCardStack* pxA = MakeStack(10);
    CCardStack* pxB = MakeStack(20);
    auto* pxCard = Add<CCard>(true, YStr("unit"));
    pxA->AddCard(pxCard);
    // 12 is the gain procedure of A. The card had no stack before, so no loss is reported.
    EXPECT_EQ(m_xScripts.Methods(), std::vector<int32_t>{12});
    EXPECT_EQ(m_xScripts.m_axCalls[0].m_pxWindow, pxCard);
    m_xScripts.m_axCalls.clear();

    pxB->AddCard(pxCard);
    // The order matters: A reports the loss (11) before B reports the gain (22).
    EXPECT_EQ(m_xScripts.Methods(), (std::vector<int32_t>{11, 22}));
    EXPECT_EQ(pxCard->GetParentWindow(), pxB);
    EXPECT_EQ(pxCard->GetStack(), pxB);
    EXPECT_EQ(pxA->NumChildWindows(), 0);
    m_xScripts.m_axCalls.clear();

    pxB->AddCard(pxCard);
    // Adding a card to the stack it already lies in still reports a loss and a gain, both from B,
    // and the card stays there.
    EXPECT_EQ(m_xScripts.Methods(), (std::vector<int32_t>{21, 22}));
    EXPECT_EQ(pxCard->GetParentWindow(), pxB);
    m_xScripts.m_axCalls.clear();

    // A is no longer the card's stack, so its RemoveCard must neither call a procedure nor disturb
    // the card's place in B.
    pxA->RemoveCard(pxCard);
    EXPECT_TRUE(m_xScripts.m_axCalls.empty());
    EXPECT_EQ(pxCard->GetStack(), pxB);
    pxB->RemoveCard(pxCard);
    EXPECT_EQ(m_xScripts.Methods(), std::vector<int32_t>{21});
    EXPECT_EQ(pxCard->GetStack(), nullptr);
    EXPECT_EQ(pxCard->GetParentWindow(), nullptr);
    // After RemoveCard the card has no parent window, so the test deletes it itself.
    delete pxCard;
}

TEST_F(CardStacks, AStackThatIsGoneIsNoLongerTheCardsStack)
{
    CCardStack* pxA = MakeStack(10);
    auto* pxCard = Add<CCard>(true, YStr("unit"));
    pxA->AddCard(pxCard);
    // RemoveChild and not RemoveCard takes the card out of A's windows, and the desktop holds it
    // when A is deleted. GetStack must therefore turn null through A's end alone.
    pxA->RemoveChild(pxCard->GetHandle());
    m_pxDesktop->AddChild(pxCard);
    delete pxA;
    EXPECT_EQ(pxCard->GetStack(), nullptr);
    CCardStack* pxB = MakeStack(20);
    m_xScripts.m_axCalls.clear();
    pxB->AddCard(pxCard);
    // Only the gain of B appears; a loss for the deleted A would show as 11.
    EXPECT_EQ(m_xScripts.Methods(), std::vector<int32_t>{22});
    // Null is accepted by both calls and does nothing that the test has to undo.
    pxB->AddCard(nullptr);
    pxB->RemoveCard(nullptr);
}

TEST_F(CardStacks, OnlyCardDragsReachTheDropProcedures)
{
    CCardStack* pxStack = MakeStack(10);
    // The stack's position makes the later drop point checkable: (25, 37) less (20, 30) is (5, 7).
    pxStack->SetPos(20, 30);
    // Only the accept procedure, 13, gets a prepared answer; true lets the drag be accepted.
    m_xScripts.m_xAnswers = {{13, Weve::kiScriptTrue}};
    auto* pxCard = Add<CCard>(true, YStr("unit"));
    auto* pxLabel = Add<Weve::CStaticCtrl>(true);
    const Weve::CBitmapPtr xPicture = gamevistest::Picture(4, 4, 0xFFFF);
    // clang-format off
    const struct { Weve::CWindow* m_pxSource; const char* m_pkType; bool m_bReaches; } axCases[] = {
        {pxCard, "ZEMCARD", true}, {pxCard, "OTHER", false}, {pxLabel, "ZEMCARD", false}, {nullptr, "ZEMCARD", false},
    };
    // clang-format on
    for (const auto& krCase : axCases) {
        m_xScripts.m_axCalls.clear();
        Weve::CDragWindow* pxDrag =
            Weve::CDragWindow::CreateDrag(krCase.m_pxSource, 0, 0, 0, 0, krCase.m_pkType, xPicture);
        EXPECT_EQ(pxStack->AcceptDropWindow(pxDrag, YPnt(25, 37)), krCase.m_bReaches) << krCase.m_pkType;
        // The drop is sent even where acceptance was refused, so DropWindow has to check source
        // and type by itself. For an accepted drag it calls 14 without asking 13 again.
        pxStack->DropWindow(pxDrag, YPnt(25, 37));
        if (krCase.m_bReaches) {
            EXPECT_EQ(m_xScripts.Methods(), (std::vector<int32_t>{13, 14}));
            EXPECT_EQ(m_xScripts.m_axCalls[0].m_pxWindow, pxCard);
            EXPECT_EQ(cardtest::Pt(m_xScripts.m_axCalls[1].m_xPos), cardtest::SPt(5, 7))
                << "the point in the stack's coordinates";
        } else {
            EXPECT_TRUE(m_xScripts.m_axCalls.empty()) << krCase.m_pkType;
        }
        EXPECT_FALSE(pxStack->AcceptDropWindow(pxCard, YPnt(0, 0))) << "a window that is no drag";
        delete pxDrag;
    }
}
