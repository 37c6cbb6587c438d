#pragma once
#include "yem/yGuid.h"

#include <cstdint>

// A guid whose bytes count up from p_iFirst, so every byte position differs.
inline CGuid CountingGuid(uint8_t p_iFirst)
{
    uint8_t viBytes[CGuid::kiBytes];
    for (int32_t i = 0; i < CGuid::kiBytes; ++i) {
        viBytes[i] = static_cast<uint8_t>(p_iFirst + i);
    }
    CGuid xGuid;
    xGuid.SetBytes(viBytes);
    return xGuid;
}
