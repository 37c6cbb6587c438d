// Cards on the pyramid: moves between slots and baskets, the baskets'
// distribution, removal and clearing, and the background's hit test.
#include "clnGui/clnCard.h"
#include "clnGui/clnPyramid.h"
#include "clnPyramidSat.h"
#include "sharedUi/uiAlphaMaskedStaticCtrl.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>

namespace cln {

using Weve::CWindowMgr;

// Slots and baskets hold window handles instead of pointers, so a card destroyed elsewhere shows
// up here as null. Handle 0 marks an empty slot.
CCard* CPyramid::LiveCard(Weve::CWindowHandle p_iCard)
{
    return p_iCard != 0 ? dynamic_cast<CCard*>(CWindowMgr::Get().GetWindow(p_iCard)) : nullptr;
}

YPnt CPyramid::GetBasketPos(int32_t p_iBasket) const
{
    return ValidRow(p_iBasket) ? m_axBaskets[p_iBasket].m_xPos : YPnt(0, 0);
}

// Leaves out destroyed cards but keeps their handles in the list; PlaceInBasket is what drops
// them.
std::vector<CCard*> CPyramid::GetBasketCards(int32_t p_iBasket) const
{
    std::vector<CCard*> apxCards;
    if (ValidRow(p_iBasket)) {
        for (Weve::CWindowHandle iCard : m_axBaskets[p_iBasket].m_aiCards) {
            if (CCard* pxCard = LiveCard(iCard)) {
                apxCards.push_back(pxCard);
            }
        }
    }
    return apxCards;
}

// Both indexes must be valid, as they are not checked here. The sum is made in int64 because slot
// positions may already lie at the int32 limits.
void CPyramid::PlaceInSlot(CCard* p_pxCard, int32_t p_iRow, int32_t p_iSlot)
{
    const YRct& krRect = m_axRows[p_iRow].m_axSlots[p_iSlot].m_xRect;
    const YPnt xOffset = GetBackgroundOffset();
    p_pxCard->SetPos(PyramidSat(static_cast<int64_t>(krRect.left) + xOffset.x),
                     PyramidSat(static_cast<int64_t>(krRect.top) + xOffset.y));
}

// Every live card of the basket at its place; destroyed cards leave the list.
void CPyramid::PlaceInBasket(int32_t p_iBasket)
{
    SBasket& rxBasket = m_axBaskets[p_iBasket];
    const YPnt xOffset = GetBackgroundOffset();
    std::vector<Weve::CWindowHandle> aiCards;
    aiCards.swap(rxBasket.m_aiCards);
    for (Weve::CWindowHandle iCard : aiCards) {
        if (LiveCard(iCard) != nullptr) {
            rxBasket.m_aiCards.push_back(iCard);
        }
    }
    int64_t iX = static_cast<int64_t>(rxBasket.m_xPos.x) + xOffset.x;
    // Walks a copy and looks each card up again, so the loop holds even if moving one card
    // destroys another or changes the list.
    for (Weve::CWindowHandle iCard : std::vector<Weve::CWindowHandle>(rxBasket.m_aiCards)) {
        if (CCard* pxCard = LiveCard(iCard)) {
            pxCard->SetPos(PyramidSat(iX), PyramidSat(static_cast<int64_t>(rxBasket.m_xPos.y) + xOffset.y));
        }
        iX += kiBasketStep;
    }
}

// Does not look for the card first, so the caller must know that it is not in this basket already.
void CPyramid::AppendToBasket(CCard* p_pxCard, int32_t p_iBasket)
{
    m_axBaskets[p_iBasket].m_aiCards.push_back(p_pxCard->GetHandle());
    PlaceInBasket(p_iBasket);
}

// Takes the handle out without moving the other cards; they close up at the next PlaceInBasket.
bool CPyramid::TakeFromBasket(const CCard* p_pkCard, int32_t p_iBasket)
{
    std::vector<Weve::CWindowHandle>& raiCards = m_axBaskets[p_iBasket].m_aiCards;
    const auto it = std::find(raiCards.begin(), raiCards.end(), p_pkCard->GetHandle());
    if (it == raiCards.end()) {
        return false;
    }
    raiCards.erase(it);
    return true;
}

void CPyramid::RaiseAll(const std::vector<Weve::CWindowHandle>& p_kraiCards) const
{
    // Raised in list order, so the last card ends on top. Empty slots and destroyed cards are
    // passed over.
    for (Weve::CWindowHandle iCard : std::vector<Weve::CWindowHandle>(p_kraiCards)) {
        if (LiveCard(iCard) != nullptr) {
            CWindowMgr::Get().BringWindowToTop(iCard, false);
        }
    }
}

void CPyramid::ArrangeRow(int32_t p_iRow)
{
    if (!ValidRow(p_iRow)) {
        return;
    }
    std::vector<Weve::CWindowHandle> aiCards;
    for (const SSlot& krSlot : m_axRows[p_iRow].m_axSlots) {
        aiCards.push_back(krSlot.m_iCard);
    }
    RaiseAll(aiCards);
}

void CPyramid::ArrangeBasket(int32_t p_iBasket)
{
    if (ValidRow(p_iBasket)) {
        RaiseAll(m_axBaskets[p_iBasket].m_aiCards);
    }
}

// A negative slot means the basket of the row. The card enters its new place before its old one is
// released, and a card new to the pyramid is first added as a child.
bool CPyramid::MoveToSlot(CCard* p_pxCard, int32_t p_iRow, int32_t p_iSlot)
{
    if (p_pxCard == nullptr || !ValidRow(p_iRow) || p_iSlot >= NumSlots(p_iRow)) {
        return false;
    }
    int32_t iOldRow = -1;
    int32_t iOldSlot = -1;
    int32_t iOldBasket = -1;
    if (!FindCard(p_pxCard, iOldRow, iOldSlot) && !FindCardInBaskets(p_pxCard, iOldBasket)) {
        const Weve::CWindowHandle iCard = p_pxCard->GetHandle();
        AddCard(p_pxCard);
        // Scripts told of the move may have destroyed the card or changed the rows.
        if (LiveCard(iCard) != p_pxCard || !ValidRow(p_iRow) || p_iSlot >= NumSlots(p_iRow)) {
            return false;
        }
    }
    // Needed for more than speed: the release at the end would otherwise empty the slot that was
    // just filled.
    if (iOldRow == p_iRow && iOldSlot == p_iSlot) {
        return true;
    }
    if (p_iSlot >= 0) {
        SSlot& rxTarget = m_axRows[p_iRow].m_axSlots[p_iSlot];
        // A card already in the slot goes to the basket of the target row; it does not trade
        // places with the newcomer.
        if (CCard* pxOccupant = LiveCard(rxTarget.m_iCard)) {
            AppendToBasket(pxOccupant, p_iRow);
        }
        rxTarget.m_iCard = p_pxCard->GetHandle();
        PlaceInSlot(p_pxCard, p_iRow, p_iSlot);
        ArrangeRow(p_iRow);
    } else if (iOldBasket == p_iRow) {
        return true;
    } else {
        AppendToBasket(p_pxCard, p_iRow);
    }
    // A card that came from neither a slot nor a basket has nothing to release.
    if (iOldRow >= 0) {
        m_axRows[iOldRow].m_axSlots[iOldSlot].m_iCard = 0;
    } else if (iOldBasket >= 0) {
        TakeFromBasket(p_pxCard, iOldBasket);
        ArrangeBasket(iOldBasket);
    }
    return true;
}

// Searches p_iFrom and the rows after it, not those before; -1 means that they are all full.
int32_t CPyramid::FirstRowWithFreeSlot(int32_t p_iFrom) const
{
    for (int32_t r = p_iFrom; r < NumRows(); ++r) {
        if (FindFreeSlot(r) >= 0) {
            return r;
        }
    }
    return -1;
}

void CPyramid::AutoDistributeBaskets()
{
    for (int32_t b = 0; b < NumRows(); ++b) {
        for (;;) {
            // Read again on each pass, because a move changes the basket and may destroy cards.
            // With row 1 full and a slot free in row 2, the first card of basket 1 goes to row 2.
            const std::vector<CCard*> apxCards = GetBasketCards(b);
            if (apxCards.empty()) {
                break;
            }
            const int32_t iRow = FirstRowWithFreeSlot(b);
            if (iRow < 0) {
                YLogHook::Log(kpkLogChannel, kiLogWarn, "found no slot for card in basket");
                break;
            }
            int32_t iBasket = -1;
            // The card must have left basket b. Otherwise the next pass would pick the same one
            // and the loop would not end.
            if (!MoveToSlot(apxCards.front(), iRow, FindFreeSlot(iRow)) ||
                (FindCardInBaskets(apxCards.front(), iBasket) && iBasket == b)) {
                break;
            }
        }
    }
}

void CPyramid::RemoveCard(CCard* p_pxCard)
{
    if (p_pxCard == nullptr) {
        return;
    }
    int32_t iRow = -1;
    int32_t iSlot = -1;
    int32_t iBasket = -1;
    if (FindCard(p_pxCard, iRow, iSlot)) {
        // The pyramid's own reference is dropped before the base class removes the card. A card
        // found nowhere is logged but still passed on.
        m_axRows[iRow].m_axSlots[iSlot].m_iCard = 0;
    } else if (FindCardInBaskets(p_pxCard, iBasket)) {
        TakeFromBasket(p_pxCard, iBasket);
        ArrangeBasket(iBasket);
    } else {
        YLogHook::Log(kpkLogChannel, kiLogWarn, "Card not found");
    }
    CCardStack::RemoveCard(p_pxCard);
}

// Empties slots and baskets but keeps the rows and their layout, so cards can be placed again
// without a new definition.
void CPyramid::Clear()
{
    RemoveAllChildren();
    for (SBasket& rxBasket : m_axBaskets) {
        rxBasket.m_aiCards.clear();
    }
    for (SRow& rxRow : m_axRows) {
        for (SSlot& rxSlot : rxRow.m_axSlots) {
            rxSlot.m_iCard = 0;
        }
    }
}

bool CPyramid::DispatchMessage(const CEvtPointer& p_krMsg)
{
    if (!p_krMsg || !Weve::WefaIsMouseMessage(p_krMsg->GetClass())) {
        return CCardStack::DispatchMessage(p_krMsg);
    }
    if (m_xBackground.IsNull()) {
        return true;
    }
    const int32_t iWord = Weve::WefaWordA(p_krMsg);
    // The mouse position goes from screen to window to bitmap pixel: window x 70 with an offset of
    // 50 is pixel 20. The background's alpha at that pixel decides the answer, so its shape
    // matters and not the window's rectangle.
    const YPnt xLocal =
        CWindowMgr::Get().ScreenToWindow(GetHandle(), YPnt(Weve::WefaPosX(iWord), Weve::WefaPosY(iWord)));
    const YPnt xOffset = GetBackgroundOffset();
    const YPnt xPixel(PyramidSat(static_cast<int64_t>(xLocal.x) - xOffset.x),
                      PyramidSat(static_cast<int64_t>(xLocal.y) - xOffset.y));
    return TakesMouseAt(ZEM::BitmapAlphaAt(*m_xBackground, xPixel));
}

}  // namespace cln
