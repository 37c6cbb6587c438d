/*
 * Packs the variable arguments of log and dump calls for YLogHook::LogV; dump text goes to the
 * hook's debugger channel at info level.
 */
#include "zem/zemLog.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <cstdarg>

namespace ZEM {

void LogPrint(const char* p_pkChannel, int32_t p_iLevel, const char* p_pkFormat, ...)
{
    va_list xArgs;
    va_start(xArgs, p_pkFormat);
    YLogHook::LogV(p_pkChannel, p_iLevel, p_pkFormat, xArgs);
    va_end(xArgs);
}

void DumpPrint(const char* p_pkFormat, ...)
{
    va_list xArgs;
    va_start(xArgs, p_pkFormat);
    YLogHook::LogV(YLogHook::kpkDebugger, kiLogInfo, p_pkFormat, xArgs);
    va_end(xArgs);
}

}  // namespace ZEM
