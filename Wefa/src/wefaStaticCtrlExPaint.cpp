// Painting and attributes of the extended label.
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaStaticCtrl.h"
#include "wefa/wefaVisualization.h"
#include "wefaControlAttrib.h"

#include <algorithm>

namespace Weve {

namespace {
// The gap at the left or right edge for aligned text. It equals the margin Layout takes off the
// wrapping width, so a line that fits that width and starts at 5 does not run past the right edge.
constexpr int32_t kiStaticExPaintMargin = 5;

// A number that is neither left nor right reads as "center", which is also how PaintLines places
// it.
const char* StaticExAlignHName(int32_t p_iAlign)
{
    return p_iAlign == CStaticCtrlEx::TAH_Left ? "left" : p_iAlign == CStaticCtrlEx::TAH_Right ? "right" : "center";
}

const char* StaticExAlignVName(int32_t p_iAlign)
{
    return p_iAlign == CStaticCtrlEx::TAV_Top ? "top" : p_iAlign == CStaticCtrlEx::TAV_Bottom ? "bottom" : "center";
}
}  // namespace

// Paints from back to front: the skin's background and frame, then the window's own background,
// then either the bitmap or the text.
void CStaticCtrlEx::Paint(CPaintContext& p_rxContext)
{
    CVisualization* pxSkin = CVisualizationMgr::Get().GetVisualization(p_rxContext.GetDevice(), GetVisualizationId());
    const YRct xRect(0, 0, GetWidth(), GetHeight());
    if (HasFlag(WF_Frame) && pxSkin != nullptr) {
        pxSkin->FillBackground(p_rxContext, xRect, m_iBackgroundElement);
        pxSkin->DrawFrame(p_rxContext, xRect, m_iFrameElement, 0);
    }
    // A bitmap at least as large as the window in both directions hides the background, so
    // painting that is skipped unless m_bWefaAlpha is set.
    const bool bCovered =
        m_xBitmap.IsNotNull() && m_xBitmap->GetWidth() >= GetWidth() && m_xBitmap->GetHeight() >= GetHeight();
    if (GetBackgroundType() != BT_None && (m_bWefaAlpha || !bCovered)) {
        CWindow::Paint(p_rxContext);
    }
    if (m_xBitmap.IsNotNull()) {
        if (pxSkin != nullptr) {
            // Centres the bitmap. A larger one gets a negative start and loses the same on both
            // sides: 140 wide in a window of 100 starts at -20.
            const YPnt xAt((GetWidth() - m_xBitmap->GetWidth()) / 2, (GetHeight() - m_xBitmap->GetHeight()) / 2);
            pxSkin->DrawBitmap(p_rxContext, xAt, m_xBitmap.Get(), m_bWefaAlpha);
        }
        return;
    }
    PaintLines(p_rxContext);
}

// Draws the lines of the last layout and does no wrapping itself.
void CStaticCtrlEx::PaintLines(CPaintContext& p_rxContext)
{
    CDevAbstraction* pxDevice = p_rxContext.GetDevice();
    if (pxDevice == nullptr) {
        return;
    }
    const int32_t iLineHeight = LineHeight();
    const int32_t iTotal = iLineHeight * static_cast<int32_t>(m_asLines.size());
    // Top alignment starts one line height down, and the other two never start higher. Three lines
    // of 12 in a height of 100 start at 32 when centred and at 64 at the bottom; in a height of 30
    // both fall back to 12.
    int32_t iY = iLineHeight;
    if (m_iAlignV == TAV_Center) {
        iY = std::max(iLineHeight, (GetHeight() - iTotal) / 2);
    } else if (m_iAlignV == TAV_Bottom) {
        iY = std::max(iLineHeight, GetHeight() - iTotal);
    }
    const YColor xBlack(0xFF000000u);
    for (const YStr& krLine : m_asLines) {
        const int32_t iWidth = pxDevice->GetTextWidth(m_pxFont, krLine);
        int32_t iX = (GetWidth() - iWidth) / 2;
        if (m_iAlignH == TAH_Left) {
            iX = kiStaticExPaintMargin;
        } else if (m_iAlignH == TAH_Right) {
            iX = GetWidth() - iWidth - kiStaticExPaintMargin;
        }
        // Added for every alignment, so a positive indent moves right-aligned text further right
        // too.
        iX += m_iTextIndent;
        if (m_bOutline) {
            // The outline is four black copies, each shifted by one. They must be drawn before the
            // coloured text, or they would cover it.
            p_rxContext.DrawText(m_pxFont, iX, iY - 1, krLine, xBlack);
            p_rxContext.DrawText(m_pxFont, iX, iY + 1, krLine, xBlack);
            p_rxContext.DrawText(m_pxFont, iX - 1, iY, krLine, xBlack);
            p_rxContext.DrawText(m_pxFont, iX + 1, iY, krLine, xBlack);
        }
        p_rxContext.DrawText(m_pxFont, iX, iY, krLine, m_xTextColor);
        iY += iLineHeight;
    }
}

// An alignment word that is not known changes nothing, yet the key still counts as handled. Each
// alignment is set together with the present value of the other.
bool CStaticCtrlEx::SetAttrib(const YStr& p_krKey, const YStr& p_krValue)
{
    bool bHandled = true;
    if (p_krKey == "text") {
        SetText(p_krValue);
    } else if (p_krKey == "wefaalpha") {
        SetWefaAlpha(ControlAttribBool(p_krValue));
    } else if (p_krKey == "bitmap") {
        SetBitmap(p_krValue);
    } else if (p_krKey == "wordwrap") {
        SetWordWrap(ControlAttribBool(p_krValue));
    } else if (p_krKey == "alignment_h") {
        // clang-format off
        if (p_krValue == "left")        { SetTextAlign(TAH_Left, m_iAlignV); }
        else if (p_krValue == "center") { SetTextAlign(TAH_Center, m_iAlignV); }
        else if (p_krValue == "right")  { SetTextAlign(TAH_Right, m_iAlignV); }
        // clang-format on
    } else if (p_krKey == "alignment_v") {
        // clang-format off
        if (p_krValue == "top")         { SetTextAlign(m_iAlignH, TAV_Top); }
        else if (p_krValue == "center") { SetTextAlign(m_iAlignH, TAV_Center); }
        else if (p_krValue == "bottom") { SetTextAlign(m_iAlignH, TAV_Bottom); }
        // clang-format on
    } else if (p_krKey == "textcolor") {
        // Returns at once, so the base class does not see this key.
        SetTextColor(ControlParseColor(p_krValue).m_xColor);
        return true;
    } else {
        bHandled = false;
    }
    // The base call stands first so that it runs even for keys handled above; with bHandled in
    // front it would be skipped.
    return CWindow::SetAttrib(p_krKey, p_krValue) || bHandled;
}

bool CStaticCtrlEx::GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const
{
    if (p_krKey == "text") {
        po_rsValue = GetText();
    } else if (p_krKey == "wefaalpha" || p_krKey == "wordwrap") {
        po_rsValue = (p_krKey == "wefaalpha" ? m_bWefaAlpha : m_bWordWrap) ? "1" : "0";
    } else if (p_krKey == "alignment_h") {
        po_rsValue = StaticExAlignHName(m_iAlignH);
    } else if (p_krKey == "alignment_v") {
        po_rsValue = StaticExAlignVName(m_iAlignV);
    } else if (p_krKey == "textcolor") {
        po_rsValue = ControlColorText(m_xTextColor);
    } else {
        // Keys without a branch here, "bitmap" among them, are left to the base class and its
        // result.
        return CWindow::GetAttrib(p_krKey, po_rsValue);
    }
    return true;
}

}  // namespace Weve
