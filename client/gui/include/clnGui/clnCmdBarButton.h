#pragma once
// A push button of the command bar, without a frame, that can show a small
// hot-key label in its corner.
#include "wefa/wefaButton.h"

namespace cln {

class CCmdBarButton : public Weve::CButton
{
public:
    static constexpr int32_t kiLabelPos = 5;
    static constexpr int32_t kiLabelWidth = 30;
    static constexpr int32_t kiLabelHeight = 20;

    CCmdBarButton();
    ~CCmdBarButton() override;
    YStr GetClassDescription() const override { return "CCmdBarButton"; }
    virtual void ShowHotKey(const YStr& p_krText);
    virtual void HideHotKey();

    // The label while it lives.
    Weve::CStaticCtrl* GetHotKeyLabel() const;

private:
    Weve::CWindowHandle m_iHotKey = 0;
};

}  // namespace cln
