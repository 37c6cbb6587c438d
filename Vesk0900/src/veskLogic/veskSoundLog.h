#pragma once
// The sound classes' log channel, "VeskSound.3DSound" (yLogHook.h).
#include "yem/yStr.h"

#include <cstdint>

namespace Vesk {

void SoundLog(int32_t p_iLevel, const char* p_pkFormat, ...) YSTR_PRINTF_FORMAT(2, 3);

}  // namespace Vesk
