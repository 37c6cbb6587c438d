#pragma once
// Where the shared game model reports: log lines on named channels and the
// text dumps. Both outputs are functions so that the model needs no platform
// log; the Windows build routes them to the program's log and the debugger
// output before main, and tests put their own in place.
#include "yStr.h"

#include <cstdint>

namespace ZEM {

// One finished line of a channel at a level (the levels of yLog.h).
using LogOutputFunc = void (*)(const char* p_pkChannel, int32_t p_iLevel, const char* p_pkText);
// One piece of dump text.
using DumpOutputFunc = void (*)(const char* p_pkText);

// Each returns the output used before; null drops the text.
LogOutputFunc SetLogOutput(LogOutputFunc p_pfOutput);
DumpOutputFunc SetDumpOutput(DumpOutputFunc p_pfOutput);

// Channels that several files of the model write to.
inline constexpr const char* kpkCmdChannel = "Zem.Shared.Cmd";
inline constexpr const char* kpkObjBaseChannel = "Zem.Shared.ObjBase";

void LogPrint(const char* p_pkChannel, int32_t p_iLevel, const char* p_pkFormat, ...) YSTR_PRINTF_FORMAT(3, 4);
void DumpPrint(const char* p_pkFormat, ...) YSTR_PRINTF_FORMAT(1, 2);

#if defined(_WIN32)
// Puts the program's log channels and the debugger output in place.
bool UseProgramLog();
// Every file that includes this header thereby refers to win/zemLogWin.cpp,
// which a static library would otherwise leave out of the program.
inline const bool g_bZemProgramLog = UseProgramLog();
#endif

}  // namespace ZEM
