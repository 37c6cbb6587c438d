#pragma once
// The pyramid keeps script-given coordinates in int32: sums are made in
// int64 and held within int32.
#include <algorithm>
#include <cstdint>

namespace cln {

inline int32_t PyramidSat(int64_t p_iValue)
{
    return static_cast<int32_t>(std::clamp<int64_t>(p_iValue, INT32_MIN, INT32_MAX));
}

}  // namespace cln
