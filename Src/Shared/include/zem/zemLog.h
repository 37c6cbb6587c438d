#pragma once
// Where the shared game model reports: log lines on its named channels and
// the text dumps, both through the log seam of yLogHook.h; a dump piece is a
// plain debugger line.
// The levels LogPrint takes.
#include "yem/yLog.h"
#include "yem/yStr.h"

#include <cstdint>

namespace ZEM {

// Channels that several files of the model write to.
inline constexpr const char* kpkCmdChannel = "Zem.Shared.Cmd";
inline constexpr const char* kpkObjBaseChannel = "Zem.Shared.ObjBase";

void LogPrint(const char* p_pkChannel, int32_t p_iLevel, const char* p_pkFormat, ...) YSTR_PRINTF_FORMAT(3, 4);
void DumpPrint(const char* p_pkFormat, ...) YSTR_PRINTF_FORMAT(1, 2);

}  // namespace ZEM
