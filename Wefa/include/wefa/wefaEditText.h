#pragma once
// The text an edit control edits: characters, a limit, the cursor, a
// selection and the insert/overwrite mode. It draws and reports nothing;
// the control repaints and notifies.
#include "yem/yStr.h"

#include <cstdint>

namespace Weve {

class CEditText
{
public:
    const YStr& GetText() const { return m_sText; }
    int32_t GetLength() const { return m_sText.GetLength(); }
    int32_t GetLimit() const { return m_iLimit; }
    int32_t GetCursor() const { return m_iCursor; }
    int32_t GetSelStart() const { return m_iSelStart; }
    int32_t GetSelLength() const { return m_iSelLength; }
    bool HasSelection() const { return m_iSelLength > 0; }
    bool GetInsertMode() const { return m_bInsert; }
    void SetInsertMode(bool p_bInsert) { m_bInsert = p_bInsert; }

    // A limit below 0 is 0; a longer text is cut.
    void SetLimit(int32_t p_iLimit);
    void SetText(const YStr& p_krText);

    int32_t SetCursor(int32_t p_iPos);
    int32_t MoveCursor(int32_t p_iDelta, bool p_bExtend);
    int32_t SetSelection(int32_t p_iStart, int32_t p_iLength);
    void SelectWordAtCursor();
    void NextWord(bool p_bExtend);
    void PrevWord(bool p_bExtend);
    int32_t NextWordStart(int32_t p_iPos) const;

    // Pieces of [p_iFrom, p_iTo) against the selection.
    YStr GetSelectedPart(int32_t p_iFrom, int32_t p_iTo) const;
    YStr GetPartBefore(int32_t p_iFrom, int32_t p_iTo) const;
    YStr GetPartAfter(int32_t p_iFrom, int32_t p_iTo) const;
    YStr GetSelectedText() const { return GetSelectedPart(0, GetLength()); }

    // The changes answer whether the text changed. A typed character that
    // would make the text longer than the limit is refused; an insertion
    // takes only what fits.
    bool TypeChar(int32_t p_iCode);
    // A typed character already in UTF-8: inserted, or in overwrite mode in
    // place of the character at the cursor; refused whole when it does not fit.
    bool TypeText(const YStr& p_krChar);
    bool InsertText(const YStr& p_krText);
    bool NewLine();
    bool Delete();
    bool Backspace();

    static bool IsWhite(char p_cChar);

private:
    void ApplyLimit(int32_t p_iLimit);
    void DeleteSelection();
    int32_t ClampIndex(int64_t p_iPos) const;

    YStr m_sText;
    int32_t m_iLimit = 255;
    int32_t m_iCursor = 0;
    int32_t m_iSelStart = 0;
    int32_t m_iSelLength = 0;
    bool m_bInsert = true;
};

}  // namespace Weve
