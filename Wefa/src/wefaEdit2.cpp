/*
 * Keeps a framed, scrolling text block: the text is split into lines once and painted from that
 * list afterwards. SetText and SetMultiline invalidate the content, which leads to OnUpdateContent
 * filling m_asLines and the content size; alignment and indent act in LineX during Paint, so they
 * ask for a repaint alone. UpdateVisualization supplies the skin's font when none is set. Layout
 * and painting both measure with m_pxFont, each through its own device.
 */
#include "wefa/wefaEdit2.h"

#include "wefa/wefaDevAbstraction.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaVisualization.h"
#include "wefaControlAttrib.h"
#include "wefaControlWrap.h"

#include <algorithm>

namespace Weve {

CEdit2::CEdit2()
{
    SetFrame(true);
}

CEdit2::CEdit2(const YPnt& p_krPos, const YStr& p_krText)
{
    SetFrame(true);
    SetPos(p_krPos);
    SetText(p_krText);
    InvalidateContent();
}

CEdit2::~CEdit2()
{
    ControlReleaseFont(m_pxFont, m_pxFontDevice);
}

void CEdit2::SetText(const YStr& p_krText)
{
    CScrollWindow2::SetText(p_krText);
    InvalidateContent();
}

void CEdit2::SetMultiline(bool p_bOn)
{
    // Bit 0 holds the multi-line state and the other bits are kept: flags 5 become 4 when it is
    // turned off.
    m_iFlags = p_bOn ? (m_iFlags | 1) : (m_iFlags & ~1);
    InvalidateContent();
}

void CEdit2::SetTextAlign(int32_t p_iAlign)
{
    if (m_iAlign != p_iAlign) {
        m_iAlign = p_iAlign;
        InvalidateWindow();
    }
}

void CEdit2::SetTextIndent(int32_t p_iIndent)
{
    if (m_iIndent != p_iIndent) {
        m_iIndent = p_iIndent;
        InvalidateWindow();
    }
}

void CEdit2::SetFont(const YStr& p_krFace, int32_t p_iSize, int32_t p_iWeight)
{
    ControlMakeFont(*this, p_krFace, p_iSize, p_iWeight, m_pxFont, m_pxFontDevice);
    InvalidateWindow();
}

bool CEdit2::UpdateVisualization()
{
    CDevAbstraction* pxDevice = GetDevice();
    const CVisualization* pxSkin =
        pxDevice != nullptr ? CVisualizationMgr::Get().GetVisualization(pxDevice, GetVisualizationId()) : nullptr;
    // The skin's font fills an empty slot only, so a font set by SetFont survives later updates.
    // m_pxFontDevice is left as it was.
    if (pxSkin != nullptr && m_pxFont == nullptr) {
        m_pxFont = pxSkin->GetFont(FONT_Normal);
    }
    return CScrollWindow2::UpdateVisualization();
}

void CEdit2::OnUpdateContent()
{
    CDevAbstraction* pxDevice = GetDevice();
    // Returning before the clear keeps the last lines when there is no device to measure with.
    if (pxDevice == nullptr) {
        return;
    }
    m_asLines.clear();
    YStr sText = GetText();
    // Each Replace yields its count, so the sum tells whether anything changed. The result goes to
    // CWindow::SetText because this class's SetText would invalidate the content again from within
    // its own update.
    if (sText.Replace("\\n", "\n") + sText.Replace("\\t", "\t") > 0) {
        CWindow::SetText(sText);
    }
    const auto fnWidth = [this, pxDevice](const YStr& p_krLine) { return pxDevice->GetTextWidth(m_pxFont, p_krLine); };
    const int32_t iAvail = GetWidth() - kiMargin;
    // Empty pieces are dropped: blank lines vanish.
    for (int32_t iStart = 0; iStart < sText.GetLength();) {
        // For "a", two line feeds and "b" the starts are 0, 2 and 3: the piece at 2 is empty, and
        // the one at 3 runs to the end of the text.
        const int32_t iFeed = sText.Find('\n', iStart);
        const int32_t iEnd = iFeed < 0 ? sText.GetLength() : iFeed;
        if (iEnd > iStart) {
            const YStr sPiece = sText.Mid(iStart, iEnd - iStart);
            if (GetMultiline()) {
                WrapControlLine(sPiece, iAvail, fnWidth, m_asLines, 2);
            } else {
                m_asLines.push_back(sPiece);
            }
        }
        iStart = iEnd + 1;
    }
    int32_t iWidest = 0;
    for (const YStr& krLine : m_asLines) {
        iWidest = std::max(iWidest, fnWidth(krLine));
    }
    // The product is formed in 64 bits and capped, since many lines times the font height could
    // overflow 32 bits.
    const int64_t iHeight = static_cast<int64_t>(m_asLines.size()) * ControlFontHeight(m_pxFont);
    SetContentSize(iWidest, static_cast<int32_t>(std::min<int64_t>(iHeight, INT32_MAX)));
    InvalidateWindow();
}

// With width 200, a line of 80 and indent 10, centring gives 10 + 60 = 70. A centred line wider
// than the control starts further left than the indent.
int32_t CEdit2::LineX(int32_t p_iLineWidth) const
{
    switch (m_iAlign) {
    case TA_Center:
        return m_iIndent + (GetWidth() - p_iLineWidth) / 2;
    case TA_Right:
        return m_iIndent + GetWidth() - p_iLineWidth - kiMargin;
    default:
        return m_iIndent + kiMargin;
    }
}

void CEdit2::Paint(CPaintContext& p_rxContext)
{
    CScrollWindow2::Paint(p_rxContext);
    CDevAbstraction* pxDevice = p_rxContext.GetDevice();
    if (pxDevice == nullptr || m_asLines.empty()) {
        return;
    }
    YRct xOldLocal;
    ClipToInside(p_rxContext, xOldLocal);
    const int32_t iHeight = ControlFontHeight(m_pxFont);
    const YColor xBlack(0xFF000000u);
    // The first line is drawn one font height down, not at 0: a height of 16 gives 16, 32, 48.
    int32_t iY = iHeight;
    for (const YStr& krLine : m_asLines) {
        p_rxContext.DrawText(m_pxFont, LineX(pxDevice->GetTextWidth(m_pxFont, krLine)), iY, krLine, xBlack);
        iY += iHeight;
    }
    // Pairs with ClipToInside; the early return above comes before the clip is changed, so it
    // needs no restore.
    RestoreClip(p_rxContext, xOldLocal);
}

}  // namespace Weve
