/*
 * Lets scripts answer a button's right clicks. DispatchMessage picks a callback by the message's
 * class, and Fire calls it, shows an error if the script failed and returns true only for a
 * script's true. Of the other messages, the two activation ones go on to CStaticCtrl and the rest
 * count as not handled.
 */
#include "clnGui/clnTribeViewButton.h"

#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"

namespace cln {

CTribeViewButton::CTribeViewButton() = default;

CTribeViewButton::~CTribeViewButton() = default;

bool CTribeViewButton::Fire(const Weve::CCallbackMember& p_krCallback)
{
    const int32_t iAnswer = p_krCallback.Call(Weve::SScriptArgs());
    if (iAnswer == Weve::kiScriptFailed) {
        Weve::CWindowMgr::Get().ShowScriptError();
    }
    return iAnswer == Weve::kiScriptTrue;
}

bool CTribeViewButton::DispatchMessage(const CEvtPointer& p_krMsg)
{
    if (!p_krMsg) {
        return false;
    }
    const CEvtClass xId = p_krMsg->GetClass();
    if (xId == Weve::UIMsg::sMRDown) {
        return Fire(m_xOnRMBClick);
    }
    if (xId == Weve::UIMsg::sMRDbl) {
        return Fire(m_xOnRMBDblClick);
    }
    if (xId == Weve::UIMsg::sWAct || xId == Weve::UIMsg::sWDeAct) {
        return CStaticCtrl::DispatchMessage(p_krMsg);
    }
    return false;
}

}  // namespace cln
