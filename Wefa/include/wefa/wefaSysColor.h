#pragma once
// The system colour of a COLOR_ index as 0x00BBGGRR; without Windows a fixed grey scheme.
#include "yem/yColor.h"

#include <cstdint>

namespace Weve {

// COLOR_MENU, the background of the editor's panels.
inline constexpr int32_t kiSysColorMenu = 4;

uint32_t WefaSysColorRef(int32_t p_iIndex);

// The same as an opaque colour.
inline YColor WefaSysColor(int32_t p_iIndex)
{
    const uint32_t iRef = WefaSysColorRef(p_iIndex);
    return YColor(static_cast<int32_t>(iRef & 0xFF), static_cast<int32_t>((iRef >> 8) & 0xFF),
                  static_cast<int32_t>((iRef >> 16) & 0xFF), 255);
}

}  // namespace Weve
