#pragma once
// Line breaking of the controls: the label's line table, which the edit
// control shares, and the word wrap of one line of an extended label.
#include "yem/yStr.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Weve {

using FControlTextWidth = std::function<int32_t(const YStr&)>;

// Appends the pieces of the line, each trimmed: a piece wider than the
// width is split at the last '.', ',', tab or space (not the last
// p_iTailKept characters) whose head still fits, or at the first such position when
// none fits; a piece without one stays whole. Since widths grow with the
// head, the last fitting position is found by galloping from the front and
// halving, which gives the same break as trying every position from the
// back with far fewer measurements.
// Start offsets of the lines of the text, then its length. With line break
// a line takes words (a word and the white space after it) while its width
// stays below p_iAvail, else single characters; a line always ends after a
// line feed, and a text ending in one gets an empty last line. When not
// even one character fits, the table ends where the shown lines end.
std::vector<int32_t> ControlLineStarts(const YStr& p_krText, bool p_bLineBreak, int32_t p_iAvail,
                                       const FControlTextWidth& p_krWidth);

// p_iTailKept: how many characters at a piece's end never break it (the
// label keeps its last one, the scrolling text view its last two).
void WrapControlLine(const YStr& p_krLine, int32_t p_iAvail, const FControlTextWidth& p_krWidth,
                     std::vector<YStr>& po_rasOut, int32_t p_iTailKept = 1);

}  // namespace Weve
