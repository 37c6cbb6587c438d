#pragma once
// Lines of the GameSpy wrapper on its log channel "GameSpyWrap".
#include "yem/yLog.h"
#include "yem/yStr.h"

#include <cstdint>

void GaeSpyLog(int32_t p_iLevel, const char* p_pkFormat, ...) YSTR_PRINTF_FORMAT(2, 3);
