// Painting and attributes of the label.
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaStaticCtrl.h"
#include "wefa/wefaVisualization.h"
#include "wefaControlAttrib.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

namespace Weve {

namespace {
// Draws a label and translates its attributes between strings and member values. Paint first
// decides whether the window background would show at all, then fetches the skin and hands it to
// PaintBitmap or PaintText; a label that has a bitmap draws no text. PaintText works from
// m_aiLines, a list of line offsets that is filled on demand. SetAttrib and GetAttrib handle the
// label's own keys and share the rest with CWindow.
int32_t StaticPaintSkinAlign(int32_t p_iAlign)
{
    // The skin numbers alignment in its own way: 1 is left, 2 is right, and whatever else comes in
    // falls back to 0, the centre.
    return p_iAlign == CStaticCtrl::TA_Left ? 1 : p_iAlign == CStaticCtrl::TA_Right ? 2 : 0;
}

const char* StaticAlignName(int32_t p_iAlign)
{
    return p_iAlign == CStaticCtrl::TA_Left ? "left" : p_iAlign == CStaticCtrl::TA_Right ? "right" : "center";
}
}  // namespace

// Disabled wins over selected, so a selected label that gets disabled is drawn in the disabled
// look.
int32_t CStaticCtrl::TextState() const
{
    if (!IsEnabled()) {
        return TP_Disabled;
    }
    return m_iSpecial == SP_Selected ? TP_Selected : TP_Normal;
}

void CStaticCtrl::Paint(CPaintContext& p_rxContext)
{
    // Only the sizes are compared. A bitmap at least as large as the control in both directions
    // hides the background under every alignment, because the offsets computed in PaintBitmap are
    // then zero or negative.
    const bool bCovered =
        m_xBitmap.IsNotNull() && m_xBitmap->GetWidth() >= GetWidth() && m_xBitmap->GetHeight() >= GetHeight();
    // With m_bWefaAlpha set the background is painted even under a covering bitmap. Without it, a
    // 100x20 bitmap on a 100x20 label skips the background.
    if (GetBackgroundType() != BT_None && (m_bWefaAlpha || !bCovered)) {
        CWindow::Paint(p_rxContext);
    }
    CVisualization* pxSkin = CVisualizationMgr::Get().GetVisualization(p_rxContext.GetDevice(), GetVisualizationId());
    if (pxSkin == nullptr) {
        return;
    }
    if (m_xBitmap.IsNotNull()) {
        PaintBitmap(p_rxContext, *pxSkin);
    } else {
        PaintText(p_rxContext, *pxSkin);
    }
}

void CStaticCtrl::PaintBitmap(CPaintContext& p_rxContext, CVisualization& p_rxSkin)
{
    const CBitmap& krBitmap = *m_xBitmap;
    const int32_t iWidth = krBitmap.GetWidth();
    const int32_t iHeight = krBitmap.GetHeight();
    if (m_iBitmapAlign == BA_Tile) {
        // A step of zero would keep the loops below from ever advancing.
        if (iWidth <= 0 || iHeight <= 0) {
            return;
        }
        // Tiles start at the top left corner and may run past the far edges: a 40 wide bitmap on a
        // 100 wide label is drawn at x 0, 40 and 80.
        for (int32_t y = 0; y < GetHeight(); y += iHeight) {
            for (int32_t x = 0; x < GetWidth(); x += iWidth) {
                p_rxSkin.DrawBitmap(p_rxContext, YPnt(x, y), &krBitmap, m_bWefaAlpha);
            }
        }
        return;
    }
    // Centred unless told otherwise. The offset turns negative for a bitmap wider than the label:
    // 100 against 140 gives -20, so both sides are cut equally. The alignment moves only x;
    // vertically the bitmap stays centred.
    int32_t iX = (GetWidth() - iWidth) / 2;
    if (m_iBitmapAlign == BA_Left) {
        iX = 0;
    } else if (m_iBitmapAlign == BA_Right) {
        iX = GetWidth() - iWidth;
    }
    p_rxSkin.DrawBitmap(p_rxContext, YPnt(iX, (GetHeight() - iHeight) / 2), &krBitmap, m_bWefaAlpha);
}

void CStaticCtrl::PaintText(CPaintContext& p_rxContext, CVisualization& p_rxSkin)
{
    if (m_aiLines.empty()) {
        RebuildLines();
    }
    // The override is state of the skin, not of this call, so it has to be cleared again after the
    // last line is drawn or it would colour later text as well.
    if (m_bOwnTextColor) {
        p_rxSkin.SetTextColorOverride(m_xTextColor);
    }
    const int32_t iAlign = StaticPaintSkinAlign(m_iTextAlign);
    const int32_t iState = TextState();
    // The list holds one entry more than there are lines; the last entry marks the end of the
    // text.
    const int32_t iLines = static_cast<int32_t>(m_aiLines.size()) - 1;
    if (iLines <= 1) {
        p_rxSkin.DrawTextAligned(p_rxContext, m_iFont, YRct(m_iTextIndent, 0, GetWidth(), GetHeight()), iAlign,
                                 GetText(), iState);
    } else {
        int32_t iCell = 0;
        int32_t iAscent = 0;
        int32_t iDescent = 0;
        p_rxSkin.GetFontMetrics(m_iFont, iCell, iAscent, iDescent);
        // The lines are centred as one block: three lines of 20 in a height of 100 start at 20, 40
        // and 60. A block taller than the label starts above it.
        int32_t iTop = (GetHeight() - iCell * iLines) / 2;
        for (int32_t i = 0; i < iLines; ++i, iTop += iCell) {
            const int32_t iStart = m_aiLines[i];
            // Each line but the last gives up one character, the separator before the next line.
            // Offsets 0, 6, 11 yield 5 characters from 0 and 5 from 6.
            const int32_t iCount = m_aiLines[i + 1] - iStart - (i + 1 < iLines ? 1 : 0);
            p_rxSkin.DrawTextAligned(p_rxContext, m_iFont, YRct(m_iTextIndent, iTop, GetWidth(), iTop + iCell), iAlign,
                                     GetText().Mid(iStart, std::max(iCount, 0)), iState);
        }
    }
    if (m_bOwnTextColor) {
        p_rxSkin.ClearTextColorOverride();
    }
}

// A value that does not parse into four parts is logged, and the parsed colour is applied all the
// same.
void CStaticCtrl::ApplyColorAttrib(const YStr& p_krValue)
{
    const SControlColor xColor = ControlParseColor(p_krValue);
    if (xColor.m_iParts != 4) {
        YLogHook::LogAt(kpkControlsLogChannel, kiLogError, {__FILE__, __LINE__}, "%s", kpkControlsColorFormat);
    }
    SetTextColor(xColor.m_xColor);
}

bool CStaticCtrl::SetAttrib(const YStr& p_krKey, const YStr& p_krValue)
{
    bool bHandled = false;
    if (p_krKey == "text") {
        SetText(p_krValue);
        bHandled = true;
    }
    if (p_krKey == "wefaalpha") {
        SetWefaAlpha(ControlAttribBool(p_krValue));
        bHandled = true;
    }
    if (p_krKey == "bitmap") {
        SetBitmap(p_krValue);
        bHandled = true;
    }
    // An unknown value keeps the present alignment, yet the key still counts as handled.
    if (p_krKey == "alignment") {
        // clang-format off
        if (p_krValue == "left")        { SetTextAlign(TA_Left); }
        else if (p_krValue == "center") { SetTextAlign(TA_Center); }
        else if (p_krValue == "right")  { SetTextAlign(TA_Right); }
        // clang-format on
        bHandled = true;
    }
    if (p_krKey == "textcolor") {
        ApplyColorAttrib(p_krValue);
        return true;
    }
    // The base class stands first so that it also sees the keys handled above; with the operands
    // swapped, the short circuit would skip it. Only textcolor returns before this point.
    return CWindow::SetAttrib(p_krKey, p_krValue) || bHandled;
}

// Only text, wefaalpha and alignment are answered here; other keys, bitmap and textcolor among
// them, are left to CWindow.
bool CStaticCtrl::GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const
{
    if (p_krKey == "text") {
        po_rsValue = GetText();
    } else if (p_krKey == "wefaalpha") {
        po_rsValue = m_bWefaAlpha ? "1" : "0";
    } else if (p_krKey == "alignment") {
        po_rsValue = StaticAlignName(m_iTextAlign);
    } else {
        return CWindow::GetAttrib(p_krKey, po_rsValue);
    }
    return true;
}

}  // namespace Weve
