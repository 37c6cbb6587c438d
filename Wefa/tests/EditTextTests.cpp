// The edit text model: cursor moves with extension, selection clamps,
// pieces around the selection, and the changes against the limit.
#include "wefa/wefaEditText.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

using namespace Weve;

namespace {

// The limit is set first so that the text is stored under the limit of its row, and the cursor
// last because it needs a text to stand in.
CEditText EditTextOf(const char* p_pkText, int32_t p_iLimit, int32_t p_iCursor)
{
    CEditText xText;
    xText.SetLimit(p_iLimit);
    xText.SetText(p_pkText);
    xText.SetCursor(p_iCursor);
    return xText;
}

// One row holds a start state, one action and the expected end state. Positions and lengths count
// bytes, not characters: after the two-byte "\xC3\xA4" is typed at 1 the cursor stands at 3.
struct SEditTextCase
{
    const char* m_pkName;
    const char* m_pkText;
    int32_t m_iLimit;
    int32_t m_iCursor;
    // It takes the model by reference, so that the row's calls change the object the loop then
    // checks.
    std::function<void(CEditText&)> m_fnAct;
    const char* m_pkResult;
    int32_t m_iCursorAfter;
    // An empty selection need not start at 0: the row with the negative length keeps its start of
    // 1.
    int32_t m_iSelStart;
    int32_t m_iSelLength;
};

}  // namespace

// What fits is judged after the replaced part is taken off. At limit 5, overwriting the "b" of
// "abcde" with X keeps 5 bytes and passes, a two-byte character would need 6 and is refused, yet
// over a selection of 3 it fits, since 5 - 3 + 2 = 4. Typing is all or nothing, while InsertText
// takes what fits: "XYZ" into "abc" gives "aXYbc". It never splits a character, so two free bytes
// take only the "x" of "x\xC3\xA4\xC3\xB6".
TEST(EditText, OperationsKeepTheLimitCursorAndSelection)
{
    // clang-format off
    const SEditTextCase axCases[] = {
        {"typing at the limit is refused", "abcde", 5, 2, [](CEditText& x) { x.TypeChar('X'); }, "abcde", 2, 0, 0},
        {"typing below the limit inserts", "abcd", 5, 2, [](CEditText& x) { x.TypeChar('X'); }, "abXcd", 3, 0, 0},
        {"typing over a selection at the limit", "abcde", 5, 0, [](CEditText& x) { x.SetSelection(1, 2); x.TypeChar('X'); }, "aXde", 2, 0, 0},
        {"overwrite at the limit", "abcde", 5, 1, [](CEditText& x) { x.SetInsertMode(false); x.TypeChar('X'); }, "aXcde", 2, 0, 0},
        {"overwrite at the end appends", "abc", 5, 3, [](CEditText& x) { x.SetInsertMode(false); x.TypeChar('X'); }, "abcX", 4, 0, 0},
        {"a typed character at the limit is refused", "abcde", 5, 2, [](CEditText& x) { x.TypeText("\xC3\xA4"); }, "abcde", 2, 0, 0},
        {"overwrite takes the whole character", "a\xC3\xA4" "b", 10, 1, [](CEditText& x) { x.SetInsertMode(false); x.TypeText("x"); }, "axb", 2, 0, 0},
        {"a wider overwrite must fit", "abcde", 5, 1, [](CEditText& x) { x.SetInsertMode(false); x.TypeText("\xC3\xA4"); }, "abcde", 1, 0, 0},
        {"typing over a selection", "abcde", 5, 0, [](CEditText& x) { x.SetSelection(1, 3); x.TypeText("\xC3\xA4"); }, "a\xC3\xA4" "e", 3, 0, 0},
        {"control codes are ignored", "ab", 5, 1, [](CEditText& x) { x.TypeChar(9); x.TypeChar(-3); }, "ab", 1, 0, 0},
        {"extend right then left", "abcdef", 10, 2, [](CEditText& x) { x.MoveCursor(3, true); x.MoveCursor(-2, true); }, "abcdef", 3, 2, 1},
        {"extend from the start keeps the end", "abcdef", 10, 0, [](CEditText& x) { x.SetCursor(4); x.SetSelection(4, 2); x.MoveCursor(-3, true); }, "abcdef", 1, 1, 5},
        {"moving the end past the start turns", "abcdef", 10, 0, [](CEditText& x) { x.SetCursor(5); x.SetSelection(2, 3); x.MoveCursor(-5, true); }, "abcdef", 0, 0, 2},
        {"a plain move empties the selection", "abcdef", 10, 0, [](CEditText& x) { x.SetSelection(1, 2); x.MoveCursor(1, false); }, "abcdef", 1, 0, 0},
        {"moves are held to the text", "abc", 10, 1, [](CEditText& x) { x.MoveCursor(INT_MAX, true); x.MoveCursor(INT_MIN, false); }, "abc", 0, 0, 0},
        {"selection capped at the end", "abcde", 10, 0, [](CEditText& x) { x.SetSelection(3, 100); }, "abcde", 0, 3, 2},
        {"selection at the end empties", "abcde", 10, 0, [](CEditText& x) { x.SetSelection(3, 1); x.SetSelection(5, 1); }, "abcde", 0, 0, 0},
        {"hostile selection empties", "abcde", 10, 0, [](CEditText& x) { x.SetSelection(-5, INT_MAX); }, "abcde", 0, 0, 0},
        {"negative length gives none", "abcde", 10, 0, [](CEditText& x) { x.SetSelection(1, -4); }, "abcde", 0, 1, 0},
        {"new line at the limit does nothing", "abcde", 5, 2, [](CEditText& x) { x.NewLine(); }, "abcde", 2, 0, 0},
        {"new line in overwrite mode inserts", "abcd", 5, 2, [](CEditText& x) { x.SetInsertMode(false); x.NewLine(); }, "ab\ncd", 3, 0, 0},
        {"backspace at 0 does nothing", "abc", 5, 0, [](CEditText& x) { x.Backspace(); }, "abc", 0, 0, 0},
        {"backspace removes before", "abc", 5, 2, [](CEditText& x) { x.Backspace(); }, "ac", 1, 0, 0},
        {"delete removes the selection", "abcdef", 10, 5, [](CEditText& x) { x.SetSelection(1, 3); x.Delete(); }, "aef", 1, 0, 0},
        {"delete at the end does nothing", "abc", 5, 3, [](CEditText& x) { x.Delete(); }, "abc", 3, 0, 0},
        {"insert takes what fits", "abc", 5, 1, [](CEditText& x) { x.InsertText("XYZ"); }, "aXYbc", 3, 0, 0},
        {"insert replaces the selection", "abcde", 5, 0, [](CEditText& x) { x.SetSelection(1, 3); x.InsertText("XYZW"); }, "aXYZe", 4, 0, 0},
        {"insert cuts on a whole character", "abc", 5, 3, [](CEditText& x) { x.InsertText("x\xC3\xA4\xC3\xB6"); }, "abcx", 4, 0, 0},
        {"a lower limit cuts the text", "abcdef", 10, 6, [](CEditText& x) { x.SetSelection(2, 4); x.SetLimit(4); }, "abcd", 4, 2, 2},
        {"a negative limit is 0", "abc", 10, 2, [](CEditText& x) { x.SetLimit(-7); }, "", 0, 0, 0},
        {"word moves", "one  two three", 20, 0, [](CEditText& x) { x.NextWord(false); x.NextWord(true); }, "one  two three", 9, 5, 4},
        {"previous word", "one  two three", 20, 7, [](CEditText& x) { x.PrevWord(false); x.PrevWord(true); }, "one  two three", 0, 0, 5},
        {"select the word", "one two three", 20, 5, [](CEditText& x) { x.SelectWordAtCursor(); }, "one two three", 7, 4, 3},
    };
    // clang-format on
    for (const SEditTextCase& krCase : axCases) {
        SCOPED_TRACE(krCase.m_pkName);
        // Each row gets a fresh model, so an overwrite mode or a selection set by one row cannot
        // reach the next.
        CEditText xText = EditTextOf(krCase.m_pkText, krCase.m_iLimit, krCase.m_iCursor);
        krCase.m_fnAct(xText);
        EXPECT_STREQ(xText.GetText().c_str(), krCase.m_pkResult);
        // When a move extends the selection, the end away from the cursor stays put. From 2, moves
        // of +3 and -2 select 2 to 5 and then 2 to 3. With 2 to 5 selected and the cursor at 5, a
        // move of -5 turns the selection over to 0 to 2.
        EXPECT_EQ(xText.GetCursor(), krCase.m_iCursorAfter);
        EXPECT_EQ(xText.GetSelStart(), krCase.m_iSelStart);
        EXPECT_EQ(xText.GetSelLength(), krCase.m_iSelLength);
        // This must hold after any action, including a lowered limit: SetLimit(4) cuts "abcdef" to
        // "abcd" and shortens the selection from 2 to 6 to 2 to 4.
        EXPECT_LE(xText.GetLength(), xText.GetLimit());
    }
}

// Each getter takes the start and the end of a line, the end not included, and returns the part of
// it on its side of the selection. Put together, the three pieces give the line again.
TEST(EditText, PiecesAroundTheSelection)
{
    CEditText xText = EditTextOf("0123456789", 20, 0);
    // The selection runs from 3 up to 7, so the line from 1 to 5 splits into "12" and "34" with
    // nothing after.
    xText.SetSelection(3, 4);
    EXPECT_STREQ(xText.GetPartBefore(0, 10).c_str(), "012");
    EXPECT_STREQ(xText.GetSelectedPart(0, 10).c_str(), "3456");
    EXPECT_STREQ(xText.GetPartAfter(0, 10).c_str(), "789");
    // A line that ends inside the selection, and one that starts after it.
    EXPECT_STREQ(xText.GetPartBefore(1, 5).c_str(), "12");
    EXPECT_STREQ(xText.GetSelectedPart(1, 5).c_str(), "34");
    EXPECT_STREQ(xText.GetPartAfter(1, 5).c_str(), "");
    EXPECT_STREQ(xText.GetPartBefore(8, 10).c_str(), "");
    EXPECT_STREQ(xText.GetSelectedPart(8, 10).c_str(), "");
    EXPECT_STREQ(xText.GetPartAfter(8, 10).c_str(), "89");
    xText.SetSelection(0, 0);
    // With nothing selected the whole line counts as the part before. The end of 50 is held to the
    // text's 10 bytes.
    EXPECT_STREQ(xText.GetPartBefore(2, 50).c_str(), "23456789");
    EXPECT_STREQ(xText.GetPartAfter(2, 5).c_str(), "");
}

TEST(EditText, AHugeInsertIsBoundedByTheLimit)
{
    CEditText xText;
    xText.SetLimit(16383);
    const std::string sHuge(1 << 20, 'q');
    // The result is true although most of the text was cut off; it turns false only below, when
    // the text is full and nothing more goes in.
    EXPECT_TRUE(xText.InsertText(sHuge.c_str()));
    EXPECT_EQ(xText.GetLength(), 16383);
    EXPECT_EQ(xText.GetCursor(), 16383);
    EXPECT_FALSE(xText.InsertText("more"));
}
