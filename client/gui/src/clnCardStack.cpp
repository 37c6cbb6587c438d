/*
 * A window control that holds cards and reports their coming and going to its script. AddCard
 * takes a card out of its old stack first, and in both directions the child link and the card's
 * stack pointer are updated before the callback, so the script sees the finished state. For drags
 * the script decides whether a card is acceptable and is told of the drop; DropWindow itself moves
 * no card.
 */
#include "clnGui/clnCardStack.h"

#include "clnGui/clnCard.h"
#include "wefa/wefaDragWindow.h"
#include "wefa/wefaWindowMgr.h"

namespace cln {

using Weve::CWindowMgr;

CCardStack::CCardStack() = default;

CCardStack::~CCardStack() = default;

void CCardStack::AttachScriptObject(Weve::CWindowScriptObject* p_pxObject)
{
    CStaticCtrl::AttachScriptObject(p_pxObject);
    m_xOnLoseCard.Bind(p_pxObject, "OnLoseCard");
    m_xOnGainCard.Bind(p_pxObject, "OnGainCard");
    m_xAcceptCard.Bind(p_pxObject, "AcceptCard");
    m_xOnDropCard.Bind(p_pxObject, "DropCard");
}

bool CCardStack::FireCardCallback(const Weve::CCallbackMember& p_krCallback, CCard* p_pxCard, const YPnt& p_krPos)
{
    Weve::SScriptArgs xArgs;
    xArgs.m_pxWindow = p_pxCard;
    xArgs.m_xPos = p_krPos;
    const int32_t iAnswer = p_krCallback.Call(xArgs);
    // A failed script shows its error and counts as a refusal, as does every answer other than
    // kiScriptTrue.
    if (iAnswer == Weve::kiScriptFailed) {
        CWindowMgr::Get().ShowScriptError();
    }
    return iAnswer == Weve::kiScriptTrue;
}

void CCardStack::AddCard(CCard* p_pxCard)
{
    if (p_pxCard == nullptr) {
        return;
    }
    // Taken while the card is still alive; once a script has run, only a lookup by handle can tell
    // whether the pointer still holds.
    const Weve::CWindowHandle iCard = p_pxCard->GetHandle();
    // A card already in this stack also goes this way, so it is removed, added again and both
    // callbacks run.
    if (CCardStack* pxOld = p_pxCard->GetStack()) {
        pxOld->RemoveCard(p_pxCard);
        // The old stack's script may have destroyed the card.
        if (CWindowMgr::Get().GetWindow(iCard) != p_pxCard) {
            return;
        }
    }
    AddChild(p_pxCard);
    p_pxCard->SetStack(this);
    FireCardCallback(m_xOnGainCard, p_pxCard, YPnt(0, 0));
}

void CCardStack::RemoveCard(CCard* p_pxCard)
{
    if (p_pxCard == nullptr || p_pxCard->GetStack() != this) {
        return;
    }
    RemoveChild(p_pxCard->GetHandle());
    // Cleared before the script runs, so a nested RemoveCard for the same card returns at the
    // first test.
    p_pxCard->SetStack(nullptr);
    FireCardCallback(m_xOnLoseCard, p_pxCard, YPnt(0, 0));
}

CCard* CCardStack::DraggedCard(Weve::CWindow* p_pxDragged)
{
    // The cast gives null for a null window too, so one test covers both cases.
    auto* pxDrag = dynamic_cast<Weve::CDragWindow*>(p_pxDragged);
    if (pxDrag == nullptr || pxDrag->GetIdentifier() != CCard::kpkDragType) {
        return nullptr;
    }
    return dynamic_cast<CCard*>(pxDrag->GetSource());
}

bool CCardStack::AcceptDropWindow(Weve::CWindow* p_pxDragged, const YPnt& p_krMouse)
{
    CCard* pxCard = DraggedCard(p_pxDragged);
    return pxCard != nullptr &&
           FireCardCallback(m_xAcceptCard, pxCard, CWindowMgr::Get().ScreenToWindow(GetHandle(), p_krMouse));
}

void CCardStack::DropWindow(Weve::CWindow* p_pxDragged, const YPnt& p_krMouse)
{
    if (CCard* pxCard = DraggedCard(p_pxDragged)) {
        FireCardCallback(m_xOnDropCard, pxCard, CWindowMgr::Get().ScreenToWindow(GetHandle(), p_krMouse));
    }
}

}  // namespace cln
