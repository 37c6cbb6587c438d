/*
 * Holds an edit field's text together with its cursor, selection, length limit and insert mode,
 * and changes them without any drawing. Positions and lengths count bytes; the selection is a
 * start and a length, and a length of 0 means none. Typing and inserting check the room first,
 * then delete the selection, which moves the cursor to its start, and insert there. The editing
 * operations return false when they changed nothing, so the control can try them on a copy and
 * apply that only on success.
 */
#include "wefa/wefaEditText.h"

#include <algorithm>
#include <cstring>

namespace Weve {

// Bytes of multi-byte UTF-8 characters match none of these, so they count as parts of words.
bool CEditText::IsWhite(char p_cChar)
{
    return p_cChar == '\t' || p_cChar == '\n' || p_cChar == '\r' || p_cChar == ' ';
}

// Takes 64 bits so that a cursor plus a large distance can be clamped without overflowing first.
int32_t CEditText::ClampIndex(int64_t p_iPos) const
{
    return static_cast<int32_t>(std::clamp<int64_t>(p_iPos, 0, GetLength()));
}

void CEditText::SetLimit(int32_t p_iLimit)
{
    // A negative limit becomes 0, which empties the text at once.
    m_iLimit = std::max(p_iLimit, 0);
    ApplyLimit(m_iLimit);
}

void CEditText::ApplyLimit(int32_t p_iLimit)
{
    if (GetLength() <= p_iLimit) {
        return;
    }
    m_sText = m_sText.Left(p_iLimit);
    m_iCursor = std::min(m_iCursor, p_iLimit);
    // Cuts the selection with the text: start 2 and length 4 under a limit of 3 become start 2 and
    // length 1. A start at or past the limit leaves no selection.
    if (m_iSelStart >= p_iLimit) {
        m_iSelStart = m_iSelLength = 0;
    } else {
        m_iSelLength = std::min(m_iSelLength, p_iLimit - m_iSelStart);
    }
}

void CEditText::SetText(const YStr& p_krText)
{
    m_sText = p_krText;
    m_iSelStart = m_iSelLength = 0;
    ApplyLimit(m_iLimit);
    // The cursor keeps its old index where the new text is long enough, otherwise it goes to the
    // end.
    m_iCursor = ClampIndex(m_iCursor);
}

int32_t CEditText::SetCursor(int32_t p_iPos)
{
    const int32_t iPos = ClampIndex(p_iPos);
    // Setting the position the cursor already has keeps the selection.
    if (iPos != m_iCursor) {
        m_iCursor = iPos;
        m_iSelStart = m_iSelLength = 0;
    }
    return m_iCursor;
}

int32_t CEditText::MoveCursor(int32_t p_iDelta, bool p_bExtend)
{
    if (!p_bExtend) {
        m_iSelStart = m_iSelLength = 0;
    }
    const int32_t iTo = ClampIndex(int64_t{m_iCursor} + p_iDelta);
    const int32_t iFrom = m_iCursor;
    if (iTo == iFrom) {
        return m_iCursor;
    }
    if (p_bExtend) {
        const int32_t iStart = m_iSelStart;
        const int32_t iEnd = m_iSelStart + m_iSelLength;
        // A cursor inside or at the end of the selection moves the end, and one at the start moves
        // the start. In any other place a new selection spans the way moved.
        if (m_iSelLength > 0 && iFrom - 1 >= iStart && iFrom - 1 < iEnd) {
            m_iSelLength = iTo - iStart;
        } else if (m_iSelLength > 0 && iFrom >= iStart && iFrom < iEnd) {
            m_iSelStart = iTo;
            m_iSelLength = iEnd - iTo;
        } else if (iTo < iFrom) {
            m_iSelStart = iTo;
            m_iSelLength = iFrom - iTo;
        } else {
            m_iSelStart = iFrom;
            m_iSelLength = iTo - iFrom;
        }
        // The moved end has crossed the fixed one. From selection 2 to 5 with the cursor at 5, a
        // move to 1 gives start 2 and length -1, turned into start 1 and length 1.
        if (m_iSelLength < 0) {
            m_iSelStart += m_iSelLength;
            m_iSelLength = -m_iSelLength;
        }
    }
    m_iCursor = iTo;
    return m_iCursor;
}

int32_t CEditText::SetSelection(int32_t p_iStart, int32_t p_iLength)
{
    // A start outside the text clears the selection. In a text of 10, start 8 and length 5 select
    // 2. The cursor is not moved.
    if (p_iStart >= 0 && p_iStart < GetLength()) {
        m_iSelStart = p_iStart;
        m_iSelLength = std::clamp(p_iLength, 0, GetLength() - p_iStart);
    } else {
        m_iSelStart = m_iSelLength = 0;
    }
    return m_iSelLength;
}

void CEditText::SelectWordAtCursor()
{
    const char* pkText = m_sText.c_str();
    int32_t iStart = m_iCursor;
    while (iStart > 0 && !IsWhite(pkText[iStart - 1])) {
        --iStart;
    }
    int32_t iEnd = m_iCursor;
    while (iEnd < GetLength() && !IsWhite(pkText[iEnd])) {
        ++iEnd;
    }
    m_iSelStart = iStart;
    m_iSelLength = iEnd - iStart;
    // In "foo bar" with the cursor at 5 this selects 4 to 7 and leaves the cursor at 7, so a later
    // extending move shifts the end. Between two blanks the selection is empty.
    m_iCursor = iEnd;
}

int32_t CEditText::NextWordStart(int32_t p_iPos) const
{
    const char* pkText = m_sText.c_str();
    int32_t i = ClampIndex(p_iPos);
    // Skips the rest of the word, then the blanks: in "ab  cd" position 1 leads to 4. Without a
    // further word the result is the text's length.
    while (i < GetLength() && !IsWhite(pkText[i])) {
        ++i;
    }
    while (i < GetLength() && IsWhite(pkText[i])) {
        ++i;
    }
    return i;
}

void CEditText::NextWord(bool p_bExtend)
{
    MoveCursor(NextWordStart(m_iCursor) - m_iCursor, p_bExtend);
}

void CEditText::PrevWord(bool p_bExtend)
{
    const char* pkText = m_sText.c_str();
    int32_t i = m_iCursor;
    // Blanks come first here, so from a word's start the cursor reaches the word before: in "ab
    // cd" 4 leads to 0, while 5 leads to 4.
    while (i > 0 && IsWhite(pkText[i - 1])) {
        --i;
    }
    while (i > 0 && !IsWhite(pkText[i - 1])) {
        --i;
    }
    MoveCursor(i - m_iCursor, p_bExtend);
}

YStr CEditText::GetSelectedPart(int32_t p_iFrom, int32_t p_iTo) const
{
    // The overlap of the range and the selection: for selection 2 to 5 the range 0 to 4 yields 2
    // to 4. An empty selection yields an empty string.
    const int32_t iStart = std::max(p_iFrom, m_iSelStart);
    const int32_t iEnd = std::min({p_iTo, m_iSelStart + m_iSelLength, GetLength()});
    return iEnd > iStart ? m_sText.Mid(iStart, iEnd - iStart) : YStr();
}

YStr CEditText::GetPartBefore(int32_t p_iFrom, int32_t p_iTo) const
{
    const int32_t iStart = std::max(p_iFrom, 0);
    int32_t iEnd = std::min(p_iTo, GetLength());
    // Without a selection the whole range counts as before it. A selection starting ahead of the
    // range leaves nothing here.
    if (HasSelection() && m_iSelStart < iEnd) {
        iEnd = m_iSelStart;
    }
    return iEnd > iStart ? m_sText.Mid(iStart, iEnd - iStart) : YStr();
}

YStr CEditText::GetPartAfter(int32_t p_iFrom, int32_t p_iTo) const
{
    // GetPartBefore has already returned the whole range in this case; returning text here too
    // would draw it twice.
    if (!HasSelection()) {
        return YStr();
    }
    const int32_t iStart = std::max(p_iFrom, m_iSelStart + m_iSelLength);
    const int32_t iEnd = std::min(p_iTo, GetLength());
    return iEnd > iStart ? m_sText.Mid(iStart, iEnd - iStart) : YStr();
}

void CEditText::DeleteSelection()
{
    if (!HasSelection()) {
        return;
    }
    m_sText.Delete(m_iSelStart, m_iSelLength);
    m_iCursor = m_iSelStart;
    m_iSelStart = m_iSelLength = 0;
}

bool CEditText::TypeChar(int32_t p_iCode)
{
    if (p_iCode < 32) {
        return false;
    }
    const int32_t iRest = GetLength() - m_iSelLength;
    const int32_t iAt = HasSelection() ? m_iSelStart : m_iCursor;
    // Tested before the selection is deleted, so a refusal changes nothing. Overwriting inside a
    // full text is allowed, since it does not lengthen it.
    if ((m_bInsert || iAt >= iRest) && iRest >= m_iLimit) {
        return false;
    }
    DeleteSelection();
    const char cChar = static_cast<char>(p_iCode);
    if (m_bInsert || m_iCursor >= GetLength()) {
        m_sText.Insert(m_iCursor, cChar);
    } else {
        m_sText.SetAt(m_iCursor, cChar);
    }
    ++m_iCursor;
    ApplyLimit(m_iLimit);
    return true;
}

bool CEditText::TypeText(const YStr& p_krChar)
{
    const int32_t iLength = static_cast<int32_t>(strnlen(p_krChar.c_str(), static_cast<size_t>(p_krChar.GetLength())));
    int32_t iReplaced = m_iSelLength;
    if (!HasSelection() && !m_bInsert && m_iCursor < GetLength()) {
        // The whole UTF-8 character at the cursor.
        iReplaced = 1;
        // Bytes of the form 10xxxxxx continue a character: on C3 A9 the count goes from 1 to 2.
        while (m_iCursor + iReplaced < GetLength() &&
               (static_cast<uint8_t>(m_sText.GetAt(m_iCursor + iReplaced)) & 0xC0) == 0x80) {
            ++iReplaced;
        }
    }
    // A typed character goes in whole or not at all: 9 bytes plus 2 exceed a limit of 10, but
    // replacing a character of 2 bytes leaves 9.
    if (iLength == 0 || int64_t{GetLength()} - iReplaced + iLength > m_iLimit) {
        return false;
    }
    // Removes the overwritten character only; a selection is deleted by InsertText.
    if (!HasSelection() && iReplaced > 0) {
        m_sText.Delete(m_iCursor, iReplaced);
    }
    return InsertText(p_krChar);
}

bool CEditText::InsertText(const YStr& p_krText)
{
    // The text ends at its first zero byte.
    const int32_t iLength = static_cast<int32_t>(strnlen(p_krText.c_str(), static_cast<size_t>(p_krText.GetLength())));
    // The selected bytes count as free room, because they are deleted before the insertion.
    const int32_t iRoom = m_iLimit - (GetLength() - m_iSelLength);
    int32_t iTake = std::min(iLength, std::max(iRoom, 0));
    // A cut text ends on a whole UTF-8 character.
    if (iTake < iLength) {
        // Steps back while the first byte left out continues a character: cutting 61 C3 A9 to 2
        // bytes keeps just 61.
        while (iTake > 0 && (static_cast<uint8_t>(p_krText.GetAt(iTake)) & 0xC0) == 0x80) {
            --iTake;
        }
    }
    // With a selection the call goes on even if nothing fits, and the selection is still deleted.
    if (iTake == 0 && !HasSelection()) {
        return false;
    }
    DeleteSelection();
    m_sText.Insert(m_iCursor, p_krText.Left(iTake).c_str());
    m_iCursor += iTake;
    ApplyLimit(m_iLimit);
    return true;
}

bool CEditText::NewLine()
{
    // The limit is tested against the full length, selection included.
    if (GetLength() >= m_iLimit) {
        return false;
    }
    DeleteSelection();
    m_sText.Insert(m_iCursor, '\n');
    ++m_iCursor;
    ApplyLimit(m_iLimit);
    return true;
}

bool CEditText::Delete()
{
    if (HasSelection()) {
        DeleteSelection();
        return true;
    }
    if (m_iCursor >= GetLength()) {
        return false;
    }
    m_sText.Delete(m_iCursor, 1);
    return true;
}

bool CEditText::Backspace()
{
    // With a selection the cursor must not step back as well; deleting the selection is the whole
    // effect.
    if (HasSelection()) {
        return Delete();
    }
    if (m_iCursor <= 0) {
        return false;
    }
    // Stepping back first makes the cursor the index of the byte to delete and leaves it where
    // that byte was.
    --m_iCursor;
    m_sText.Delete(m_iCursor, 1);
    return true;
}

}  // namespace Weve
