/*
 * Wraps an optional sleep callback, skipped when unset, and formatted logging.
 */
#include "net/vornNetEnv.h"

#include "yem/yLogHook.h"

#include <cstdarg>
#include <cstdio>

void CNetEnv::SleepMs(uint32_t p_iMs) const
{
    if (m_fnSleepMs) {
        m_fnSleepMs(p_iMs);
    }
}

void CNetEnv::Log(int32_t p_iLevel, const char* p_pkFormat, ...) const
{
    // Longer lines are cut to 1023 characters plus the terminator.
    char vcLine[1024];
    va_list xArgs;
    va_start(xArgs, p_pkFormat);
    std::vsnprintf(vcLine, sizeof(vcLine), p_pkFormat, xArgs);
    va_end(xArgs);
    YLogHook::LogText("VORN", p_iLevel, vcLine);
}
