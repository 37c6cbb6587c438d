#pragma once
// The constant table of the forest's 32 tree layout patterns, 156 words each,
// written by scripts/make-forest-patterns.py. A cell's pattern is chosen by
// the table's raw words, so it stays a table of words.
#include <cstdint>

namespace Vesk {

inline constexpr int32_t kiForestPatternTableWords = 4992;

extern const uint32_t kaiForestPatternWords[kiForestPatternTableWords];

}  // namespace Vesk
