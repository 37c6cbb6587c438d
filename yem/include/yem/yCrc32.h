#pragma once
#include <cstdint>

// zlib's CRC-32 of p_iLength bytes, continuing p_iCrc (0 to start). Without
// bytes (null data or a length of 0 or less) the given value comes back
// unchanged.
uint32_t YCrc32(const void* p_pkData, int32_t p_iLength, uint32_t p_iCrc = 0);
