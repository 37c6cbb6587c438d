#include "yem/yCrc32.h"

#include <zlib.h>

uint32_t YCrc32(const void* p_pkData, int32_t p_iLength, uint32_t p_iCrc)
{
    // zlib answers a null buffer with its start value 0, which would drop a
    // running CRC.
    if (p_pkData == nullptr || p_iLength <= 0) {
        return p_iCrc;
    }
    return static_cast<uint32_t>(crc32(p_iCrc, static_cast<const Bytef*>(p_pkData), static_cast<uInt>(p_iLength)));
}
