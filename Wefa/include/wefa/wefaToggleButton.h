#pragma once
// The toggle button: a push button that stays down or up; grouped ones
// release their sibling windows when they go down.
#include "wefa/wefaButton.h"

namespace Weve {

class CToggleButton : public CButton
{
public:
    CToggleButton();
    CToggleButton(const YPnt& p_krPos, const YStr& p_krText);
    ~CToggleButton() override = default;

    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    void Paint(CPaintContext& p_rxContext) override;
    YStr GetClassDescription() const override;
    bool DoOnClick() override;
    void UpdateBitmap() override;

    void SetToggleButtonState(bool p_bToggled);
    bool GetToggleButtonState() const { return m_bToggled; }
    void SetGrouped(bool p_bGrouped) { m_bGrouped = p_bGrouped; }
    bool GetGrouped() const { return m_bGrouped; }

private:
    bool m_bToggled = false;
    bool m_bGrouped = false;
};

}  // namespace Weve
