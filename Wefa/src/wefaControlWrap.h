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
// none fits; a piece without one stays whole. Since widths grow with the
// head, the last fitting position is found by galloping from the front and
// halving, which gives the same break as trying every position from the
// back with far fewer measurements.
void WrapControlLine(const YStr& p_krLine, int32_t p_iAvail, const FControlTextWidth& p_krWidth,
                     std::vector<YStr>& po_rasOut);

}  // namespace Weve
