/*
 * Shows a divider one pixel thick. Length and alignment are the source of the window size:
 * ApplySize derives it from them in both constructors and after SetLength. Paint fills the
 * background and lets the skin draw the line in the stored colour.
 */
#include "wefa/wefaLine.h"

#include "wefa/wefaPaintContext.h"
#include "wefa/wefaVisualization.h"
#include "wefaControlAttrib.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

namespace Weve {

CLine::CLine() : m_xColor(0xFF000000u)
{
    ApplySize();
}

CLine::CLine(const YPnt& p_krPos, int32_t p_iLength, int32_t p_iAlign) : m_iLength(p_iLength), m_iAlign(p_iAlign)
{
    SetPos(p_krPos);
    ApplySize();
}

// Every alignment other than AL_Horizontal counts as vertical, here and in Paint: length 80 gives
// 80x1 when horizontal and 1x80 otherwise.
void CLine::ApplySize()
{
    if (m_iAlign != AL_Horizontal) {
        SetSize(1, m_iLength);
    } else {
        SetSize(m_iLength, 1);
    }
}

void CLine::SetLength(int32_t p_iLength)
{
    m_iLength = p_iLength;
    ApplySize();
}

void CLine::Paint(CPaintContext& p_rxContext)
{
    const CVisualization* pxSkin =
        CVisualizationMgr::Get().GetVisualization(p_rxContext.GetDevice(), GetVisualizationId());
    if (pxSkin == nullptr) {
        return;
    }
    const YRct xRect(0, 0, GetWidth(), GetHeight());
    pxSkin->FillBackground(p_rxContext, xRect, BG_Normal);
    pxSkin->DrawDivider(p_rxContext, xRect, m_xColor, m_iAlign != AL_Horizontal);
}

bool CLine::SetAttrib(const YStr& p_krKey, const YStr& p_krValue)
{
    if (p_krKey == "length") {
        SetLength(ControlAttribSize(p_krValue));
        return true;
    }
    if (p_krKey != "color") {
        return CWindow::SetAttrib(p_krKey, p_krValue);
    }
    const SControlColor xColor = ControlParseColor(p_krValue);
    // A value without exactly four parts only causes a warning; the parsed colour is applied all
    // the same.
    if (xColor.m_iParts != 4) {
        YLogHook::LogAt(kpkControlsLogChannel, kiLogWarn, {__FILE__, __LINE__}, "%s", kpkControlsColorFormat);
    }
    SetColor(xColor.m_xColor);
    InvalidateWindow();
    return true;
}

bool CLine::GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const
{
    if (p_krKey == "length") {
        po_rsValue = YStr::Create("%d", m_iLength);
    } else if (p_krKey == "color") {
        po_rsValue = ControlColorText(m_xColor);
    } else {
        return CWindow::GetAttrib(p_krKey, po_rsValue);
    }
    return true;
}

}  // namespace Weve
