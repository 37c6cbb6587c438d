#pragma once
// The tech-tree classes' one log channel, "VeskLogic.TechTree" (yLogHook.h).
#include "yem/yStr.h"

#include <cstdint>

namespace Vesk {

void TechTreeLog(int32_t p_iLevel, const char* p_pkFormat, ...) YSTR_PRINTF_FORMAT(2, 3);

}  // namespace Vesk
