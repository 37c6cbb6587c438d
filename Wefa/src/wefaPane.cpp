/*
 * Provides a window that fills its whole area with one opaque-drawn colour. The colour is kept as
 * the base window's background colour, which the constructors, SetColor, the "color" attribute and
 * Paint share. Attributes with other keys are left to CWindow.
 */
#include "wefa/wefaPane.h"

#include "wefa/wefaPaintContext.h"
#include "wefaControlAttrib.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

namespace Weve {

CPane::CPane()
{
    SetBackgroundColor(YColor(0xFFFFFFFFu));
    SetBackgroundType(BT_Color);
    SetSize(100, 100);
}

CPane::CPane(const YPnt& p_krPos, const YPnt& p_krSize, const YColor& p_krColor)
{
    SetBackgroundColor(p_krColor);
    SetBackgroundType(BT_Color);
    SetPos(p_krPos);
    SetSize(p_krSize.x, p_krSize.y);
}

void CPane::SetColor(const YColor& p_krColor)
{
    // An unchanged colour causes no repaint.
    if (GetBackgroundColor() != p_krColor) {
        SetBackgroundColor(p_krColor);
        InvalidateWindow();
    }
}

void CPane::Paint(CPaintContext& p_rxContext)
{
    p_rxContext.FillRect(YRct(0, 0, GetWidth(), GetHeight()), GetBackgroundColor(), false);
}

bool CPane::SetAttrib(const YStr& p_krKey, const YStr& p_krValue)
{
    if (p_krKey != "color") {
        return CWindow::SetAttrib(p_krKey, p_krValue);
    }
    const SControlColor xColor = ControlParseColor(p_krValue);
    // A value without four parts is logged, but the parsed colour is still applied and the key
    // counts as handled.
    if (xColor.m_iParts != 4) {
        YLogHook::LogAt(kpkControlsLogChannel, kiLogError, {__FILE__, __LINE__}, "%s", kpkControlsColorFormat);
    }
    SetColor(xColor.m_xColor);
    return true;
}

bool CPane::GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const
{
    if (p_krKey != "color") {
        return CWindow::GetAttrib(p_krKey, po_rsValue);
    }
    po_rsValue = ControlColorText(GetBackgroundColor());
    return true;
}

}  // namespace Weve
