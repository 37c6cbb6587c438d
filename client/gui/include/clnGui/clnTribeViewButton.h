#pragma once
// A static control of the tribe view that reports right clicks and right
// double clicks to script procedures and lets every other input pass.
#include "wefa/wefaCallback.h"
#include "wefa/wefaStaticCtrl.h"

namespace cln {

class CTribeViewButton : public Weve::CStaticCtrl
{
public:
    CTribeViewButton();
    ~CTribeViewButton() override;
    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    YStr GetClassDescription() const override { return "CTribeViewButton"; }

    Weve::CCallbackMember m_xOnRMBClick;
    Weve::CCallbackMember m_xOnRMBDblClick;

private:
    static bool Fire(const Weve::CCallbackMember& p_krCallback);
};

}  // namespace cln
