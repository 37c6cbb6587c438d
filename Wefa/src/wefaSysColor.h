#pragma once
// The system colour of a COLOR_ index as 0x00BBGGRR; without Windows a fixed grey scheme.
#include <cstdint>

namespace Weve {

uint32_t WefaSysColorRef(int32_t p_iIndex);

}  // namespace Weve
