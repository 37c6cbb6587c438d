// Layout and painting of the edit control: line starts, metrics, the
// horizontal and vertical scroll that keep the caret in view, the text in
// pieces around the selection, and the caret.
#include "wefa/wefaEdit.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaVisMetrics.h"
#include "wefa/wefaVisualization.h"
#include "wefaControlWrap.h"

#include <algorithm>

namespace Weve {

// GetFrameSize holds the thickness of the four sides, not a rectangle: sides of 2 in a 100 by 20
// control give (2, 2, 98, 18).
YRct CEdit::InnerRect() const
{
    const YRct xFrame = GetFrameSize();
    return YRct(xFrame.left, xFrame.top, GetWidth() - xFrame.right, GetHeight() - xFrame.bottom);
}

// Leaves out line feeds and carriage returns when they are hidden, as PaintLine does, so that
// measured and drawn widths agree. Without a skin each width is 0.
int32_t CEdit::Measure(const YStr& p_krText) const
{
    CVisualization* pxSkin = GetSkin();
    if (pxSkin == nullptr || p_krText.IsEmpty()) {
        return 0;
    }
    // Text with nothing to remove is measured directly, which saves the copy.
    if (!m_bHideNonPrintables || p_krText.FindOneOf("\r\n") < 0) {
        return pxSkin->GetTextWidth(GetDevice(), m_iFont, p_krText);
    }
    YStr sShown = p_krText;
    sShown.Remove('\n');
    sShown.Remove('\r');
    return pxSkin->GetTextWidth(GetDevice(), m_iFont, sShown);
}

// Fills m_aiLines with the line starts followed by the text length, so line i runs from entry i to
// entry i + 1 and the count is size - 1. A single-line control has {0, length} even if the text
// holds line feeds. The entries index the current text, so they must be rebuilt when it changes.
void CEdit::RebuildLines()
{
    const YStr& krText = m_xModel.GetText();
    if (!m_bMultiLine) {
        m_aiLines.assign({0, krText.GetLength()});
        return;
    }
    // Without a device only line feeds break lines.
    const bool bWrap = m_bWordWrap && GetSkin() != nullptr;
    m_aiLines =
        ControlLineStarts(krText, bWrap, m_iTextWidth, [this](const YStr& p_krPiece) { return Measure(p_krPiece); });
    if (m_aiLines.back() != krText.GetLength()) {
        // Lines too narrow for one character: the rest is one more line.
        m_aiLines.push_back(krText.GetLength());
    }
}

int32_t CEdit::LineOf(int32_t p_iIndex) const
{
    const auto itLast = m_aiLines.end() - 1;
    const int32_t iLine =
        static_cast<int32_t>(std::upper_bound(m_aiLines.begin(), itLast, p_iIndex) - m_aiLines.begin()) - 1;
    return std::clamp(iLine, 0, static_cast<int32_t>(m_aiLines.size()) - 2);
}

bool CEdit::OnResize()
{
    const YRct xFrame = GetFrameSize();
    const YRct xInner = InnerRect();
    m_iTextWidth = GetWidth() - 2 * kiTextMargin - xFrame.left - xFrame.right;
    const int32_t iInnerHeight = xInner.bottom - xInner.top;
    // The line height is 0 until a skin has supplied it. An inner height of 50 with lines of 16
    // gives 3 visible lines and a partial one. At least one line must count, or ScrollToCaret
    // would put the first line behind the cursor's.
    if (m_iLineHeight > 0) {
        m_iVisibleLines = std::max(iInnerHeight / m_iLineHeight, 1);
        m_bPartialLine = iInnerHeight % m_iLineHeight != 0;
    }
    // Comes last because wrapping uses the m_iTextWidth set above.
    RebuildLines();
    return true;
}

bool CEdit::UpdateVisualization()
{
    CVisualization* pxSkin = GetSkin();
    if (pxSkin != nullptr) {
        int32_t iAscent = 0;
        int32_t iDescent = 0;
        // Line height and frame size must be in place before AutoSize and OnResize below, which
        // compute with both.
        pxSkin->GetFontMetrics(m_iFont, m_iLineHeight, iAscent, iDescent);
        m_iBaseline = iAscent;
        const YRct xInsets = pxSkin->GetFrameInsets(FT_TextBox);
        SetFrameSize(xInsets.left, xInsets.top, xInsets.right, xInsets.bottom);
        // The old offset was counted in widths of the previous font or frame; the next paint
        // scrolls again if the caret needs it.
        m_iScrollX = 0;
        if (m_bMultiLine) {
            SetMinSize(YPnt(0, 0));
            SetMaxSize(YPnt(-1, -1));
        } else {
            const int32_t* pkMetrics = pxSkin->GetMetrics();
            SetMinSize(YPnt(pkMetrics[VM_EditMinWidth], pkMetrics[VM_EditMinHeight]));
            SetMaxSize(YPnt(pkMetrics[VM_EditMaxWidth], pkMetrics[VM_EditMaxHeight]));
        }
    }
    AutoSize(false);
    // Called directly so that rows and wrapping follow the new metrics even if AutoSize leaves the
    // size as it is.
    OnResize();
    return CWindow::UpdateVisualization();
}

void CEdit::AutoSize(bool p_bMayShrink)
{
    const YRct xFrame = GetFrameSize();
    // Asks for six lines or one, plus the frame: with lines of 16 and sides of 2 that is 100 or 20
    // high. The width starts from the current one, so it does not shrink even when p_bMayShrink is
    // set.
    const YPnt xSize(std::max(GetWidth(), 100), m_iLineHeight * (m_bMultiLine ? 6 : 1) + xFrame.top + xFrame.bottom);
    if (p_bMayShrink) {
        SetSize(xSize.x, xSize.y);
    } else {
        AssureMinSize(xSize);
    }
}

// Moves the horizontal scroll in quarter-width steps until the caret lies
// between the margins, and the first line so that the cursor's shows.
void CEdit::ScrollToCaret(int32_t& po_riCaretX)
{
    const int32_t iStep = GetWidth() / 4;
    // A control narrower than 4 has a step of 0, with which the loops would never end.
    if (iStep > 0) {
        // The offset and the caret move together, so the caret stays on its character. With width
        // 200 and a margin of 4, a caret at 230 moves to 180 in one step.
        while (po_riCaretX >= GetWidth() - kiTextMargin) {
            m_iScrollX -= iStep;
            po_riCaretX -= iStep;
        }
        // Stops once the offset is no longer negative, so a caret near the left edge of unscrolled
        // text moves nothing.
        while (po_riCaretX < kiTextMargin && m_iScrollX < 0) {
            m_iScrollX += iStep;
            po_riCaretX += iStep;
        }
    }
    const int32_t iLine = LineOf(m_xModel.GetCursor());
    if (iLine < m_iFirstLine) {
        m_iFirstLine = iLine;
    } else if (iLine >= m_iFirstLine + m_iVisibleLines) {
        m_iFirstLine = iLine - m_iVisibleLines + 1;
    }
}

void CEdit::PaintLine(CPaintContext& p_rxContext, CVisualization& p_rxSkin, int32_t p_iLine, int32_t p_iX, int32_t p_iY)
{
    const int32_t iStart = m_aiLines[p_iLine];
    const int32_t iEnd = m_aiLines[p_iLine + 1];
    // The three pieces cover the line from left to right without overlap; without a selection the
    // first one is the whole line.
    const YStr asPieces[] = {m_xModel.GetPartBefore(iStart, iEnd), m_xModel.GetSelectedPart(iStart, iEnd),
                             m_xModel.GetPartAfter(iStart, iEnd)};
    const int32_t iState = IsEnabled() ? TP_Normal : TP_Disabled;
    for (int32_t i = 0; i < 3; ++i) {
        YStr sPiece = asPieces[i];
        if (m_bHideNonPrintables) {
            sPiece.Remove('\n');
            sPiece.Remove('\r');
        }
        if (sPiece.IsEmpty()) {
            continue;
        }
        // Piece 1 is the selected one. A disabled control draws it like the rest, without the
        // highlight.
        p_rxSkin.DrawText(p_rxContext, m_iFont, YPnt(p_iX, p_iY), sPiece, i == 1 && IsEnabled() ? TP_Selected : iState);
        p_iX += Measure(sPiece);
    }
}

void CEdit::Paint(CPaintContext& p_rxContext)
{
    CVisualization* pxSkin = CVisualizationMgr::Get().GetVisualization(p_rxContext.GetDevice(), GetVisualizationId());
    if (pxSkin == nullptr) {
        return;
    }
    const YRct xInner = InnerRect();
    const int32_t iCursor = m_xModel.GetCursor();
    const int32_t iCursorLine = LineOf(iCursor);
    const int32_t iLineStart = m_aiLines[iCursorLine];
    int32_t iCaretX =
        Measure(m_xModel.GetText().Mid(iLineStart, iCursor - iLineStart)) + xInner.left + m_iScrollX + kiTextMargin;
    // Must run before the text position and the shown lines are computed: it may change m_iScrollX
    // and m_iFirstLine, and it corrects iCaretX to match.
    ScrollToCaret(iCaretX);

    const YRct xAll(0, 0, GetWidth(), GetHeight());
    pxSkin->FillBackground(p_rxContext, xAll, IsEnabled() ? BG_Window : BG_DisabledEditable);
    if (HasFlag(WF_Frame)) {
        pxSkin->DrawFrame(p_rxContext, xAll, FT_TextBox, IsEnabled() ? 0 : TP_Disabled);
    }
    int32_t iBitmapWidth = 0;
    if (m_xBitmap.IsNotNull()) {
        pxSkin->DrawBitmap(p_rxContext, YPnt(0, 0), m_xBitmap.Get(), true);
        iBitmapWidth = m_xBitmap->GetWidth();
    }
    const int32_t iLines = static_cast<int32_t>(m_aiLines.size()) - 1;
    // A partly visible row is drawn too, but not past the last line: 3 visible plus a partial one,
    // with 10 lines and the first at 8, gives 2.
    const int32_t iShown = std::min(m_iVisibleLines + (m_bPartialLine ? 1 : 0), iLines - m_iFirstLine);
    const int32_t iX = xInner.left + iBitmapWidth + m_iScrollX + kiTextMargin;
    // A single line is centred in height: inner top 2 and bottom 22, line height 16 and baseline
    // 12 give 2 + 2 + 12 = 16.
    int32_t iY = m_bMultiLine ? xInner.top + m_iBaseline
                              : xInner.top + (xInner.bottom - xInner.top - m_iLineHeight) / 2 + m_iBaseline;
    for (int32_t i = 0; i < iShown; ++i, iY += m_iLineHeight) {
        PaintLine(p_rxContext, *pxSkin, m_iFirstLine + i, iX, iY);
    }
    if (GetActive() && m_bCaretShown && IsEnabled() && !m_bReadOnly) {
        // The caret is placed by the bottom of its row, not by the baseline used for the text.
        const int32_t iCaretY = m_bMultiLine ? (iCursorLine - m_iFirstLine + 1) * m_iLineHeight + xInner.top
                                             : m_iLineHeight + (GetHeight() - m_iLineHeight) / 2;
        pxSkin->DrawTextCursor(p_rxContext, m_iFont, YPnt(iCaretX, iCaretY));
    }
}

}  // namespace Weve
