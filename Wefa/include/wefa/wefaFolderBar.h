#pragma once
// The file dialog's folder button bars: the places bar, a column, and the
// folder tool bar, a row.
#include "wefa/wefaButton.h"

#include <cstdint>
#include <vector>

namespace Weve {

class CFolderButtonBar : public CWindow
{
public:
    static constexpr int32_t kiPlaces = 1;
    static constexpr int32_t kiTools = 0;
    // clang-format off
    enum EPlace : int32_t { PB_MyFiles, PB_Desktop, PB_Workplace, PB_Network };
    enum ETool : int32_t { TB_Up, TB_Delete, TB_NewFolder };
    // clang-format on

    // Mode 1 is the places bar; any other the tool bar.
    explicit CFolderButtonBar(int32_t p_iMode);
    ~CFolderButtonBar() override;

    bool OnResize() override;
    void Paint(CPaintContext& p_rxContext) override;
    bool UpdateVisualization() override;
    YStr GetClassDescription() const override { return "CFolderButtonBar"; }

    bool IsPlacesBar() const { return m_bPlaces; }
    int32_t NumButtons() const { return static_cast<int32_t>(m_aiButtons.size()); }
    CButton* GetButton(int32_t p_iIndex) const;
    CWindowHandle GetButtonHandle(int32_t p_iIndex) const;

private:
    void LayoutPlaces(int32_t p_iWidth, int32_t p_iHeight);
    void LayoutTools();

    bool m_bPlaces;
    std::vector<CWindowHandle> m_aiButtons;
};

}  // namespace Weve
