// Input of the edit control: messages, mouse placement and selection,
// typed characters and the control keys.
#include "wefa/wefaEdit.h"
#include "wefa/wefaUIPlatform.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"

#include <algorithm>

namespace Weve {

namespace {
// The toolkit's codes of the keys the edit handles.
enum EEditKey : int32_t
{
    // OnControlKey compares its key with these values. A code in the gaps, such as 258, reaches
    // its default case and is reported as not handled.
    kiEditBackspace = 257,
    kiEditReturn = 260,
    kiEditEnd = 270,
    kiEditHome = 271,
    kiEditLeft = 272,
    kiEditUp = 273,
    kiEditRight = 274,
    kiEditDown = 275,
    kiEditInsert = 280,
    kiEditDelete = 281
};

// Both coordinates are packed in the message's first word. They are screen positions, which the
// mouse handlers convert with ScreenToWindow.
YPnt EditMsgPos(const CEvtPointer& p_krMsg)
{
    const int32_t iWord = WefaWordA(p_krMsg);
    return YPnt(WefaPosX(iWord), WefaPosY(iWord));
}
}  // namespace

// Key down and key up are swallowed here, as the editing itself happens in OnCharacterKey and
// OnControlKey. Copy, cut and paste count as handled whatever their operation returns.
bool CEdit::DispatchMessage(const CEvtPointer& p_krMsg)
{
    if (!p_krMsg) {
        return false;
    }
    const CEvtClass xId = p_krMsg->GetClass();
    // A negative m_iCaretTimer matches no message, and a timer with another number falls through
    // to CWindow.
    if (xId == UIMsg::sTimer && m_iCaretTimer >= 0 && WefaWordA(p_krMsg) == m_iCaretTimer) {
        m_bCaretShown = !m_bCaretShown;
        InvalidateWindow();
        return true;
    }
    // clang-format off
    if      (xId == UIMsg::sMLDown) { return OnLButtonDown(EditMsgPos(p_krMsg)); }
    else if (xId == UIMsg::sMLUp)   { return OnLButtonUp(); }
    else if (xId == UIMsg::sMLDbl)  { return OnLButtonDblClk(); }
    else if (xId == UIMsg::sMMove)  { return OnMouseMove(EditMsgPos(p_krMsg)); }
    else if (xId == UIMsg::sKeyDown || xId == UIMsg::sKeyUp) { return true; }
    else if (xId == UIMsg::sCopy)   { CopyText(); return true; }
    else if (xId == UIMsg::sCut)    { CutText(); return true; }
    else if (xId == UIMsg::sPaste)  { PasteText(); return true; }
    // clang-format on
    return CWindow::DispatchMessage(p_krMsg);
}

bool CEdit::OnLButtonDown(const YPnt& p_krPos)
{
    if (!IsEnabled()) {
        return true;
    }
    // The capture keeps the moves and the release coming here while the pointer is off the
    // control. Placing without extending drops the old selection, and the drag then extends from
    // this point.
    m_bSelecting = true;
    CWindowMgr::Get().SetCapture(this);
    PlaceCursorAt(ScreenToWindow(p_krPos), false);
    return true;
}

bool CEdit::OnMouseMove(const YPnt& p_krPos)
{
    if (m_bSelecting) {
        PlaceCursorAt(ScreenToWindow(p_krPos), true);
    }
    return true;
}

bool CEdit::OnLButtonUp()
{
    // Releases the capture only if a press took it; a press on a disabled control leaves the flag
    // unset.
    if (m_bSelecting) {
        m_bSelecting = false;
        CWindowMgr::Get().ReleaseCapture(this);
        InvalidateWindow();
    }
    return true;
}

bool CEdit::OnLButtonDblClk()
{
    // No position is needed, since the word is searched around the cursor, which the preceding
    // press has placed.
    m_xModel.SelectWordAtCursor();
    InvalidateWindow();
    return true;
}

// The end of the line's characters that can hold the cursor: before its
// line feed, except on the last line.
int32_t CEdit::LineEndShown(int32_t p_iLine) const
{
    const int32_t iLast = static_cast<int32_t>(m_aiLines.size()) - 2;
    const int32_t iEnd = m_aiLines[p_iLine + 1];
    return p_iLine < iLast ? std::max(iEnd - 1, m_aiLines[p_iLine]) : iEnd;
}

void CEdit::PlaceCursorAt(const YPnt& p_krPos, bool p_bExtend)
{
    const int32_t iLines = static_cast<int32_t>(m_aiLines.size()) - 1;
    // The minimum of 1 prevents a division by zero while the line height is still 0.
    const int32_t iHeight = std::max(m_iLineHeight, 1);
    const int32_t iDy = p_krPos.y - InnerRect().top;
    // Rounds down for points above the top too: with height 10, -1 and -10 give row -1 and -11
    // gives -2. Plain division would turn -1 into row 0, and a drag just above the text could not
    // reach the line before.
    const int32_t iRow = iDy < 0 ? -1 - (-iDy - 1) / iHeight : iDy / iHeight;
    const int32_t iLine = std::clamp(m_iFirstLine + iRow, 0, std::max(iLines - 1, 0));
    const int32_t iStart = m_aiLines[iLine];
    const int32_t iEnd = LineEndShown(iLine);
    const YStr& krText = m_xModel.GetText();
    // Measured as the caret is placed, so a click lands where the caret shows.
    const int32_t iLeft = InnerRect().left + m_iScrollX + kiTextMargin;
    const auto fnX = [&](int32_t p_iTo) { return Measure(krText.Mid(iStart, p_iTo - iStart)) + iLeft; };
    int32_t iPos = iStart;
    // Passes each character whose right edge is at or before the point. With 8 pixel characters
    // from x = 5, a click at 20 passes the first (13) but not the second (21).
    while (iPos < iEnd && fnX(iPos + 1) <= p_krPos.x) {
        ++iPos;
    }
    // Goes through the relative move because that is what can extend the selection; SetCursor
    // would clear it.
    m_xModel.MoveCursor(iPos - m_xModel.GetCursor(), p_bExtend);
    RestartCaret();
    InvalidateWindow();
}

bool CEdit::OnCharacterKey(int32_t p_iKey, uint8_t)
{
    if (m_bReadOnly || !IsEnabled()) {
        return false;
    }
    // Typing is tried on a copy, so a refused change leaves m_xModel untouched.
    CEditText xChanged = m_xModel;
    bool bChanged = false;
    // TypeChar refuses codes below 32, so these control codes change nothing. Other codes are
    // typed as UTF-8 text, which may be several bytes.
    if (p_iKey >= 0 && p_iKey < 32) {
        bChanged = xChanged.TypeChar(p_iKey);
    } else {
        bChanged = xChanged.TypeText(CWindowMgr::Get().GetPlatform().AnsiCharToUtf8(p_iKey));
    }
    if (bChanged && ApplyChange(xChanged)) {
        RestartCaret();
    }
    return true;
}

// Runs one editing operation on a copy of the model and hands it to ApplyChange if it did
// something. The key counts as handled in any case, also when read-only.
bool CEdit::ChangeKey(bool (CEditText::*p_fnChange)())
{
    if (m_bReadOnly) {
        return true;
    }
    CEditText xChanged = m_xModel;
    if ((xChanged.*p_fnChange)()) {
        ApplyChange(xChanged);
    }
    return true;
}

// Up and down go through the point above or below the caret.
bool CEdit::MoveLine(bool p_bUp, bool p_bExtend)
{
    if (!m_bMultiLine) {
        return false;
    }
    const int32_t iLine = LineOf(m_xModel.GetCursor());
    const int32_t iLines = static_cast<int32_t>(m_aiLines.size()) - 1;
    // At a line's start the target is the neighbouring line's start, found without measuring; the
    // clamp holds it at the first and last line.
    if (m_xModel.GetCursor() == m_aiLines[iLine]) {
        const int32_t iTarget = std::clamp(iLine + (p_bUp ? -1 : 1), 0, iLines - 1);
        m_xModel.MoveCursor(m_aiLines[iTarget] - m_xModel.GetCursor(), p_bExtend);
        return true;
    }
    if (p_bUp && iLine == 0) {
        return true;
    }
    const YRct xInner = InnerRect();
    const int32_t iCaretX = Measure(m_xModel.GetText().Mid(m_aiLines[iLine], m_xModel.GetCursor() - m_aiLines[iLine])) +
                            xInner.left + m_iScrollX + kiTextMargin;
    const int32_t iBottom = (iLine - m_iFirstLine + 1) * m_iLineHeight + xInner.top;
    // Aims at the middle of the neighbouring row. With height 20, top 0 and the caret in row 2,
    // iBottom is 60: up gives 30, inside row 1, and down gives 70, inside row 3.
    const int32_t iY = p_bUp ? iBottom - m_iLineHeight * 3 / 2 : iBottom + m_iLineHeight / 2;
    const bool bWasSelecting = m_bSelecting;
    PlaceCursorAt(YPnt(iCaretX, iY), p_bExtend);
    m_bSelecting = bWasSelecting;
    return true;
}

bool CEdit::OnControlKey(int32_t p_iKey, uint8_t p_iMods)
{
    // Bit 0 of the modifiers extends the selection, bit 1 selects the word or whole-text variant
    // of a move.
    const bool bExtend = (p_iMods & 1) != 0;
    const bool bControl = (p_iMods & 2) != 0;
    const int32_t iCursor = m_xModel.GetCursor();
    const int32_t iLine = LineOf(iCursor);
    bool bHandled = true;
    switch (p_iKey) {
    case kiEditBackspace:
        ChangeKey(&CEditText::Backspace);
        break;
    case kiEditDelete:
        ChangeKey(&CEditText::Delete);
        break;
    case kiEditReturn:
        // In a single line Return fires the update and is reported as not handled, leaving before
        // the caret restart below.
        if (!m_bMultiLine) {
            FireOnUpdate();
            return false;
        }
        ChangeKey(&CEditText::NewLine);
        break;
    case kiEditEnd:
        // MoveCursor takes a distance, hence target minus cursor: from 5 to 12 is 7.
        m_xModel.MoveCursor((bControl ? m_xModel.GetLength() : LineEndShown(iLine)) - iCursor, bExtend);
        break;
    case kiEditHome:
        m_xModel.MoveCursor((bControl ? 0 : m_aiLines[iLine]) - iCursor, bExtend);
        break;
    case kiEditLeft:
        // Both branches of the conditional must have the same type; PrevWord returns nothing, so
        // the result of MoveCursor is cast to void.
        bControl ? m_xModel.PrevWord(bExtend) : (void)m_xModel.MoveCursor(-1, bExtend);
        break;
    case kiEditRight:
        bControl ? m_xModel.NextWord(bExtend) : (void)m_xModel.MoveCursor(1, bExtend);
        break;
    case kiEditUp:
        bHandled = MoveLine(true, bExtend);
        break;
    case kiEditDown:
        bHandled = MoveLine(false, bExtend);
        break;
    case kiEditInsert:
        m_xModel.SetInsertMode(!m_xModel.GetInsertMode());
        break;
    default:
        bHandled = false;
        break;
    }
    if (bHandled) {
        RestartCaret();
        InvalidateWindow();
    }
    return bHandled;
}

}  // namespace Weve
