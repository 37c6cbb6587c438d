// The menu bar: its buttons' layout and background.
#include "wefa/wefaMenu.h"

#include "wefa/wefaPaintContext.h"
#include "wefa/wefaVisMetrics.h"
#include "wefa/wefaWindowMgr.h"

#include <algorithm>

namespace Weve {

// Buttons are kept as handles and looked up on each call, so callers must expect null for a bad
// index and, as UpdateVisualization does, for a handle that yields no window.
CDropButton* CMenu::GetDropButton(int32_t p_iIndex) const
{
    if (p_iIndex < 0 || p_iIndex >= NumDropButtons()) {
        return nullptr;
    }
    // Only drop buttons are entered.
    return static_cast<CDropButton*>(CWindowMgr::Get().GetWindow(m_aiButtons[static_cast<size_t>(p_iIndex)]));
}

// The handle is recorded only once AddChild has accepted the button, so a refused one leaves no
// entry. The result is the new index, 2 for the third button, or -1 for null or a refusal.
int32_t CMenu::AddDropButton(CDropButton* p_pxButton)
{
    if (p_pxButton == nullptr || !AddChild(p_pxButton)) {
        return -1;
    }
    m_aiButtons.push_back(p_pxButton->GetHandle());
    return NumDropButtons() - 1;
}

// The result is the number of buttons left, so 0 is a success; -1 means null or a button that is
// not in this menu. Buttons behind the removed one move down by one index.
int32_t CMenu::DeleteDropButton(CDropButton* p_pxButton)
{
    if (p_pxButton == nullptr) {
        return -1;
    }
    const auto itButton = std::find(m_aiButtons.begin(), m_aiButtons.end(), p_pxButton->GetHandle());
    if (itButton == m_aiButtons.end()) {
        return -1;
    }
    m_aiButtons.erase(itButton);
    RemoveChild(p_pxButton->GetHandle());
    InvalidateWindow();
    return NumDropButtons();
}

bool CMenu::UpdateVisualization()
{
    const CVisualization* pxSkin =
        GetDevice() != nullptr ? CVisualizationMgr::Get().GetVisualization(GetDevice(), GetVisualizationId()) : nullptr;
    if (pxSkin != nullptr) {
        const YRct xBorders = pxSkin->GetFrameInsets(FT_TextBox);
        const int32_t iExtra = pxSkin->GetMetrics()[VM_MenuButtonExtra];
        // Summed in 64 bits and capped at INT32_MAX where it is used, so a long row cannot
        // overflow.
        int64_t iX = 0;
        int32_t iFirstHeight = -1;
        for (int32_t i = 0; i < NumDropButtons(); ++i) {
            CDropButton* pxButton = GetDropButton(i);
            if (pxButton == nullptr) {
                continue;
            }
            pxButton->AutoSize(true);
            pxButton->SetPos(static_cast<int32_t>(std::min<int64_t>(iX, INT32_MAX)), 0);
            // The extras go on top of the size AutoSize has just set, and iX then advances by the
            // final width. Automatic widths 40 and 60 with an extra of 10 put the second button at
            // 50 and end the row at 120.
            pxButton->SetSize(pxButton->GetWidth() + iExtra, pxButton->GetHeight() + xBorders.top + xBorders.bottom);
            iX += pxButton->GetWidth();
            iFirstHeight = iFirstHeight < 0 ? pxButton->GetHeight() : iFirstHeight;
        }
        // The first button found sets the bar's height, plus a tenth: 20 gives 22. Without one the
        // font's cell height plus a fifth is used, so 15 gives 18.
        if (iFirstHeight >= 0) {
            SetSize(static_cast<int32_t>(std::min<int64_t>(iX, INT32_MAX)), iFirstHeight * 11 / 10);
        } else {
            int32_t iCell = 0;
            int32_t iAscent = 0;
            int32_t iDescent = 0;
            pxSkin->GetFontMetrics(FONT_Normal, iCell, iAscent, iDescent);
            SetSize(0, iCell * 12 / 10);
        }
    }
    const CWindow* pkParent = GetParentWindow();
    // This replaces the summed width: the bar spans its parent, and only the height set above
    // remains.
    SetWidth(pkParent != nullptr ? pkParent->GetWidth() : 0);
    return CWindow::UpdateVisualization();
}

void CMenu::Paint(CPaintContext& p_rxContext)
{
    const CVisualization* pkSkin =
        CVisualizationMgr::Get().GetVisualization(p_rxContext.GetDevice(), GetVisualizationId());
    if (pkSkin != nullptr) {
        pkSkin->FillBackground(p_rxContext, YRct(0, 0, GetWidth(), GetHeight()), BG_Normal);
    }
}

}  // namespace Weve
