#pragma once
// The menu bar: top-level drop buttons in a row from the left, as wide as
// its parent.
#include "wefa/wefaDropButton.h"

#include <cstdint>
#include <vector>

namespace Weve {

class CMenu : public CWindow
{
public:
    CMenu() = default;
    ~CMenu() override = default;

    void Paint(CPaintContext& p_rxContext) override;
    bool UpdateVisualization() override;
    YStr GetClassDescription() const override { return "CMenu"; }

    // The button's index; it is placed at the next visualization update.
    int32_t AddDropButton(CDropButton* p_pxButton);
    // The number of buttons left, -1 when the button is not in the menu.
    int32_t DeleteDropButton(CDropButton* p_pxButton);
    int32_t NumDropButtons() const { return static_cast<int32_t>(m_aiButtons.size()); }
    CDropButton* GetDropButton(int32_t p_iIndex) const;

private:
    std::vector<CWindowHandle> m_aiButtons;
};

}  // namespace Weve
