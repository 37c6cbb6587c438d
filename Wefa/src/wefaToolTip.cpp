/*
 * Draws a text label between a skin's background and frame, sized to its text and held inside its
 * parent window. Position and device changes share one path: OnChangePos calls OnDeviceChange,
 * which clamps the stored position and then updates the visualization. With no device or skin,
 * AutoSize leaves the size alone and Paint draws just the base control.
 */
#include "wefa/wefaToolTip.h"

#include "wefa/wefaPaintContext.h"
#include "wefa/wefaVisualization.h"

#include <algorithm>

namespace Weve {

CToolTip::CToolTip()
{
    SetText("Tooltip");
    SetCanReceiveFocus(false);
    SetMsgHitTest(false);
    SetBackgroundType(BT_None);
}

CToolTip::~CToolTip() = default;

void CToolTip::AutoSize(bool p_bMayShrink)
{
    if (GetBitmap().IsNotNull()) {
        CStaticCtrl::AutoSize(p_bMayShrink);
        return;
    }
    CDevAbstraction* pxDevice = GetDevice();
    CVisualization* pxSkin =
        pxDevice != nullptr ? CVisualizationMgr::Get().GetVisualization(pxDevice, GetVisualizationId()) : nullptr;
    if (pxSkin == nullptr) {
        return;
    }
    // One space in the tooltip font is the margin on each side: content 50 wide and a space of 4
    // give 58. The height gets no margin.
    const int32_t iSpace = pxSkin->GetTextWidth(pxDevice, FONT_ToolTip, " ");
    const YPnt xOld = GetSize();
    const YPnt xText = GetContentSize();
    YPnt xSize(xText.x + 2 * iSpace, xText.y);
    // Each axis is kept apart: old 80 x 12 and needed 58 x 16 give 80 x 16.
    if (!p_bMayShrink) {
        xSize.x = std::max(xSize.x, xOld.x);
        xSize.y = std::max(xSize.y, xOld.y);
    }
    SetSize(xSize.x, xSize.y);
}

bool CToolTip::OnChangePos()
{
    OnDeviceChange();
    return true;
}

void CToolTip::Paint(CPaintContext& p_rxContext)
{
    CVisualization* pxSkin = CVisualizationMgr::Get().GetVisualization(p_rxContext.GetDevice(), GetVisualizationId());
    const YRct xRect = GetRect();
    if (pxSkin != nullptr) {
        pxSkin->FillBackground(p_rxContext, xRect, BG_ToolTip);
    }
    CStaticCtrl::Paint(p_rxContext);
    if (pxSkin != nullptr) {
        pxSkin->DrawFrame(p_rxContext, xRect, FT_ToolTip, 1);
    }
}

bool CToolTip::OnDeviceChange()
{
    if (const CWindow* pxParent = GetParentWindow(); pxParent != nullptr) {
        const YPnt xAt = GetStoredPos();
        YPnt xPos = xAt;
        // A parent 200 wide and a tooltip 50 wide give 149; the 64-bit type keeps the subtraction
        // from overflowing.
        const int64_t iMaxX = static_cast<int64_t>(pxParent->GetWidth()) - GetWidth() - 1;
        const int64_t iMaxY = static_cast<int64_t>(pxParent->GetHeight()) - GetHeight() - 1;
        if (xPos.x < 0) {
            xPos.x = 0;
        } else if (xPos.x > iMaxX) {
            xPos.x = static_cast<int32_t>(iMaxX);
        }
        if (xPos.y < 0) {
            xPos.y = 0;
        } else if (xPos.y > iMaxY) {
            xPos.y = static_cast<int32_t>(iMaxY);
        }
        if (xPos.x != xAt.x || xPos.y != xAt.y) {
            SetPos(xPos);
        }
    }
    return UpdateVisualization();
}

}  // namespace Weve
