/*
 * Holds the state of a label that shows either a text or a bitmap, and works out its lines and
 * size. Setters store a value and ask for a repaint; those that affect the content also rebuild
 * the line starts or fit the size. Measuring needs a skin, which exists only with a device, so
 * before that the line table is not built and the size is not fitted. SetText relies on a fixed
 * order: the bitmap goes first, then the lines are rebuilt, then the size is taken from them.
 */
#include "wefa/wefaStaticCtrl.h"

#include "wefa/wefaVisualization.h"
#include "wefa/wefaWindowMsg.h"
#include "wefaControlAttrib.h"
#include "wefaControlWrap.h"

#include <algorithm>

namespace Weve {

CStaticCtrl::CStaticCtrl()
{
    SetSize(50, 20);
}

CStaticCtrl::CStaticCtrl(const YPnt& p_krPos, const YStr& p_krText, int32_t p_iAlign)
{
    SetText(p_krText);
    SetPos(p_krPos);
    // Stored directly, as a label under construction needs no repaint request from SetTextAlign.
    m_iTextAlign = p_iAlign;
}

CStaticCtrl::CStaticCtrl(const YPnt& p_krPos, const CBitmapPtr& p_krBitmap) : m_xBitmap(p_krBitmap)
{
    SetPos(p_krPos);
}

CStaticCtrl::~CStaticCtrl() = default;

// Null while the window has no device, so callers check before measuring.
CVisualization* CStaticCtrl::GetSkin() const
{
    CDevAbstraction* pxDevice = GetDevice();
    return pxDevice != nullptr ? CVisualizationMgr::Get().GetVisualization(pxDevice, GetVisualizationId()) : nullptr;
}

YStr CStaticCtrl::GetClassDescription() const
{
    return YStr("CStaticCtrl Label = ") + GetText();
}

void CStaticCtrl::SetText(const YStr& p_krText)
{
    // The same text is skipped only if no bitmap is shown; otherwise the call must still go on to
    // drop the bitmap and bring the text back.
    if (m_xBitmap.IsNull() && GetText() == p_krText) {
        return;
    }
    CWindow::SetText(p_krText);
    // Must come before AutoSize, since GetContentSize prefers a bitmap to the text.
    m_xBitmap.Release();
    RebuildLines();
    AutoSize(false);
    InvalidateWindow();
}

void CStaticCtrl::SetBitmap(const YStr& p_krFileName)
{
    // Nothing to do if the bitmap of that name is already shown, or if an empty name meets a label
    // without one.
    if ((m_xBitmap.IsNotNull() && m_xBitmap->GetName() == p_krFileName) ||
        (m_xBitmap.IsNull() && p_krFileName.IsEmpty())) {
        return;
    }
    ControlLoadBitmap(m_xBitmap, p_krFileName);
    AutoSize(false);
    InvalidateWindow();
}

void CStaticCtrl::SetBitmap(const CBitmapPtr& p_krBitmap)
{
    // Compares the objects, not their names, so another bitmap object with the same name is taken.
    if (m_xBitmap.Get() == p_krBitmap.Get()) {
        return;
    }
    m_xBitmap = p_krBitmap;
    AutoSize(false);
    InvalidateWindow();
}

// clang-format off
void CStaticCtrl::SetWefaAlpha(bool p_bOn)          { if (m_bWefaAlpha != p_bOn) { m_bWefaAlpha = p_bOn; InvalidateWindow(); } }
// Affects drawing only, so a changed value needs a repaint but no new lines or size.
void CStaticCtrl::SetTextAlign(int32_t p_iAlign)    { if (m_iTextAlign != p_iAlign) { m_iTextAlign = p_iAlign; InvalidateWindow(); } }
void CStaticCtrl::SetSpecialProperty(int32_t p_iProperty) { if (m_iSpecial != p_iProperty) { m_iSpecial = p_iProperty; InvalidateWindow(); } }
void CStaticCtrl::SetTextIndent(int32_t p_iIndent)  { if (m_iTextIndent != p_iIndent) { m_iTextIndent = p_iIndent; InvalidateWindow(); } }
// clang-format on

void CStaticCtrl::SetFontByInt(int32_t p_iFont)
{
    m_iFont = p_iFont;
    InvalidateWindow();
}

void CStaticCtrl::SetTextColor(const YColor& p_krColor)
{
    // Worked out before the members are overwritten. Setting the stored colour again still counts
    // as a change while the default colour is in use.
    const bool bChanged = !m_bOwnTextColor || m_xTextColor != p_krColor;
    m_xTextColor = p_krColor;
    m_bOwnTextColor = true;
    if (bChanged) {
        InvalidateWindow();
    }
}

void CStaticCtrl::RestoreDefaultTextColor()
{
    // Only the flag is cleared; m_xTextColor keeps its last value.
    m_bOwnTextColor = false;
    InvalidateWindow();
}

void CStaticCtrl::SetBitmapAlignment(int32_t p_iAlign)
{
    if (m_iBitmapAlign != p_iAlign) {
        m_iBitmapAlign = p_iAlign;
        // Goes through the full update, which fits the size again if m_bAutoSize is on.
        UpdateVisualization();
    }
}

void CStaticCtrl::SetBitmapAutoSize(bool p_bOn)
{
    if (m_bAutoSize != p_bOn) {
        m_bAutoSize = p_bOn;
        UpdateVisualization();
    }
}

void CStaticCtrl::SetTextLineBreak(bool p_bOn)
{
    if (m_bLineBreak != p_bOn) {
        m_bLineBreak = p_bOn;
        RebuildLines();
        InvalidateWindow();
    }
}

bool CStaticCtrl::UpdateVisualization()
{
    if (m_bAutoSize) {
        AutoSize(false);
    }
    return CWindow::UpdateVisualization();
}

bool CStaticCtrl::OnResize()
{
    // Line breaks depend on the window's width, so a new size makes the old table stale.
    RebuildLines();
    return true;
}

bool CStaticCtrl::DispatchMessage(const CEvtPointer& p_krMsg)
{
    // Labels never take the activation.
    if (p_krMsg && (p_krMsg->HasTag(UIMsg::sWAct) || p_krMsg->HasTag(UIMsg::sWDeAct))) {
        return false;
    }
    return CWindow::DispatchMessage(p_krMsg);
}

// Measures the characters from p_iStart up to but not including p_iEnd.
int32_t CStaticCtrl::MeasureRange(CVisualization& p_rxSkin, int32_t p_iStart, int32_t p_iEnd) const
{
    return p_rxSkin.GetTextWidth(GetDevice(), m_iFont, GetText().Mid(p_iStart, p_iEnd - p_iStart));
}

void CStaticCtrl::RebuildLines()
{
    CVisualization* pxSkin = GetSkin();
    if (pxSkin == nullptr) {
        return;
    }
    const auto fnWidth = [&](const YStr& p_krPiece) { return pxSkin->GetTextWidth(GetDevice(), m_iFont, p_krPiece); };
    // The table holds the start of each line plus one closing entry, so n lines take n + 1
    // entries.
    m_aiLines = ControlLineStarts(GetText(), m_bLineBreak, GetWidth(), fnWidth);
}

// Gives the bitmap's size if there is one, and the current size if nothing can be measured, so
// AutoSize then changes nothing.
YPnt CStaticCtrl::GetContentSize()
{
    if (m_xBitmap.IsNotNull()) {
        return m_xBitmap->GetSize();
    }
    CVisualization* pxSkin = GetSkin();
    if (pxSkin == nullptr) {
        return GetSize();
    }
    // The table is still empty if it was last asked for without a skin.
    if (m_aiLines.empty()) {
        RebuildLines();
    }
    int32_t iCell = 0;
    int32_t iAscent = 0;
    int32_t iDescent = 0;
    pxSkin->GetFontMetrics(m_iFont, iCell, iAscent, iDescent);
    const int32_t iLines = static_cast<int32_t>(m_aiLines.size()) - 1;
    if (iLines < 2) {
        return YPnt(pxSkin->GetTextWidth(GetDevice(), m_iFont, GetText()), iCell);
    }
    int32_t iWidest = 0;
    for (int32_t i = 0; i < iLines; ++i) {
        // Leaves out the character that ends a line, except on the last one. Entries 0, 6, 11
        // measure 0 to 5 and 6 to 11. The max keeps the range from going negative when two entries
        // are equal.
        const int32_t iEnd = i + 1 < iLines ? std::max(m_aiLines[i], m_aiLines[i + 1] - 1) : m_aiLines[i + 1];
        iWidest = std::max(iWidest, MeasureRange(*pxSkin, m_aiLines[i], iEnd));
    }
    return YPnt(iWidest, iCell * iLines);
}

void CStaticCtrl::AutoSize(bool p_bMayShrink)
{
    if (GetDevice() == nullptr) {
        return;
    }
    const YPnt xSize = GetContentSize();
    if (p_bMayShrink) {
        SetSize(xSize.x, xSize.y);
    } else {
        // Without leave to shrink, the content size acts as a minimum, so a label made larger by
        // hand keeps its size.
        AssureMinSize(xSize);
    }
}

}  // namespace Weve
