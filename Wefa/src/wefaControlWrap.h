#pragma once
// Word wrap of one line of an extended label.
#include "yem/yStr.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Weve {

using FControlTextWidth = std::function<int32_t(const YStr&)>;

// Appends the pieces of the line, each trimmed: a piece wider than the
// width is split at the last '.', ',', tab or space (not the last
// character) whose head still fits, or at the first such position when
// none fits; a piece without one stays whole. Break positions are tried
// from the front and the first head that does not fit ends the search,
// which gives the same break as searching from the back because widths
// grow with the head.
void WrapControlLine(const YStr& p_krLine, int32_t p_iAvail, const FControlTextWidth& p_krWidth,
                     std::vector<YStr>& po_rasOut);

}  // namespace Weve
