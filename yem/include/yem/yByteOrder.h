#pragma once
// Little-endian 32-bit words in byte buffers: file headers, record prefixes
// and frame fields are stored this way whatever the host's order.
#include <cstdint>

inline uint32_t YReadLE32(const uint8_t* p_pkBytes)
{
    return static_cast<uint32_t>(p_pkBytes[0]) | static_cast<uint32_t>(p_pkBytes[1]) << 8 |
           static_cast<uint32_t>(p_pkBytes[2]) << 16 | static_cast<uint32_t>(p_pkBytes[3]) << 24;
}

inline void YWriteLE32(uint8_t* po_pBytes, uint32_t p_iValue)
{
    for (int32_t i = 0; i < 4; ++i) {
        po_pBytes[i] = static_cast<uint8_t>(p_iValue >> (8 * i));
    }
}
