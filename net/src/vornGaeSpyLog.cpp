/*
 * Hands printf-style lines, with their variable arguments, to the log hook under one channel.
 */
#include "vornGaeSpyLog.h"

#include "yem/yLogHook.h"

#include <cstdarg>

void GaeSpyLog(int32_t p_iLevel, const char* p_pkFormat, ...)
{
    va_list xArgs;
    va_start(xArgs, p_pkFormat);
    YLogHook::LogV("GameSpyWrap", p_iLevel, p_pkFormat, xArgs);
    va_end(xArgs);
}
