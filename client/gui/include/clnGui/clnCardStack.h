#pragma once
// A window that holds cards as children, keeps each card in at most one
// stack, tells scripts of gains and losses and asks them about drops of
// "ZEMCARD" drags.
#include "wefa/wefaCallback.h"
#include "wefa/wefaStaticCtrl.h"

namespace cln {

class CCard;

class CCardStack : public Weve::CStaticCtrl
{
public:
    CCardStack();
    ~CCardStack() override;

    void AttachScriptObject(Weve::CWindowScriptObject* p_pxObject) override;
    bool AcceptDropWindow(Weve::CWindow* p_pxDragged, const YPnt& p_krMouse) override;
    void DropWindow(Weve::CWindow* p_pxDragged, const YPnt& p_krMouse) override;
    YStr GetClassDescription() const override { return "CCardStack"; }
    virtual void AddCard(CCard* p_pxCard);
    virtual void RemoveCard(CCard* p_pxCard);

    const YStr& GetStackName() const { return m_sName; }
    void SetStackName(const YStr& p_krName) { m_sName = p_krName; }
    // The card a drag carries: the drag's source when the drag is of type
    // "ZEMCARD" and its source is a card; null otherwise.
    static CCard* DraggedCard(Weve::CWindow* p_pxDragged);

    Weve::CCallbackMember m_xOnLoseCard;
    Weve::CCallbackMember m_xOnGainCard;
    Weve::CCallbackMember m_xAcceptCard;
    Weve::CCallbackMember m_xOnDropCard;

protected:
    // The callback with the card (and a point); false when unset or failing.
    bool FireCardCallback(const Weve::CCallbackMember& p_krCallback, CCard* p_pxCard, const YPnt& p_krPos);

private:
    YStr m_sName;
};

}  // namespace cln
