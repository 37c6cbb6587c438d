#pragma once
// The tech-tree classes' one log channel, "VeskLogic.TechTree".
#include "yStr.h"

#include <cstdint>

class YLog;

namespace Vesk {

void SetTechTreeLog(YLog* p_pxLog);
// Nothing is written while no log is set.
void TechTreeLog(int32_t p_iLevel, const char* p_pkFormat, ...) YSTR_PRINTF_FORMAT(2, 3);

} // namespace Vesk
