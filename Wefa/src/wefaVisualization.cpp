// The skin base: colours, text colours by state, insets and backgrounds.
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaVisualization.h"

namespace Weve {

namespace {
constexpr uint32_t kiVisOpaqueBlack = 0xFF000000u;

int32_t VisBackgroundColor(int32_t p_iBackground)
{
    switch (p_iBackground) {
    case BG_Window:
        return COL_Window;
    case BG_DisabledEditable:
        return COL_BackgroundDisabledEditable;
    case BG_Selection:
        return COL_BackgroundSelection;
    case BG_Scrollbar:
        return COL_BackgroundScrollBar;
    case BG_ScrollbarClicked:
        return COL_BackgroundScrollBarClicked;
    case BG_ToolTip:
        return COL_BackgroundToolTip;
    case BG_Hover:
        return COL_BackgroundHover;
    default:
        return COL_Background;
    }
}
}  // namespace

CVisualization::CVisualization(CDevAbstraction* p_pxDevice) : m_pxDevice(p_pxDevice)
{
    for (YColor& xColor : m_axColors) {
        xColor = YColor(kiVisOpaqueBlack);
    }
}

YColor CVisualization::GetColor(int32_t p_iColor) const
{
    return p_iColor >= 0 && p_iColor < COL_NumColors ? m_axColors[p_iColor] : YColor(kiVisOpaqueBlack);
}

void CVisualization::SetColor(int32_t p_iColor, const YColor& p_krColor)
{
    if (p_iColor >= 0 && p_iColor < COL_NumColors) {
        m_axColors[p_iColor] = p_krColor;
    }
}

YRct CVisualization::GetFrameInsets(int32_t p_iFrameType) const
{
    // Tab frames take their insets from their image sets, not loaded by this skin yet.
    if (p_iFrameType == FT_TabCtrl || p_iFrameType == FT_TabActive || p_iFrameType == FT_TabInactive) {
        return YRct(0, 0, 0, 0);
    }
    return YRct(2, 2, 2, 2);
}

YColor CVisualization::GetTextColor(int32_t p_iState) const
{
    switch (p_iState) {
    case TP_Normal:
        return GetColor(COL_Text);
    case TP_Selected:
        return GetColor(COL_TextSelected);
    case TP_Hovered:
        return GetColor(COL_TextHovered);
    default:
        return GetColor(COL_TextDisabled);
    }
}

void CVisualization::FillBackground(CPaintContext& p_rxContext, const YRct& p_krRect, int32_t p_iBackground) const
{
    // The tab control's background tiles its image set's centre, which this skin does not load yet.
    if (p_iBackground == BG_TabCtrl) {
        return;
    }
    p_rxContext.FillRect(p_krRect, GetColor(VisBackgroundColor(p_iBackground)), false);
}

}  // namespace Weve
