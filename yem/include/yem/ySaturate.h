#pragma once
#include <algorithm>
#include <cstdint>

// Sums of 32-bit coordinates and sizes are formed in 64 bits and held at
// the int32 limits, so a huge window or size fails bounds tests instead of
// wrapping round to a small value.
inline int32_t YSaturateInt32(int64_t p_iValue)
{
    return static_cast<int32_t>(std::clamp<int64_t>(p_iValue, INT32_MIN, INT32_MAX));
}
