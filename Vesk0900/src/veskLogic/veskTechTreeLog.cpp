/*
 * Packs a message's variable arguments into a va_list and hands them to the log hook.
 */
#include "veskLogic/veskTechTreeLog.h"

#include "yem/yLogHook.h"

#include <cstdarg>

namespace Vesk {

void TechTreeLog(int32_t p_iLevel, const char* p_pkFormat, ...)
{
    va_list xArgs;
    va_start(xArgs, p_pkFormat);
    YLogHook::LogV("VeskLogic.TechTree", p_iLevel, p_pkFormat, xArgs);
    va_end(xArgs);
}

}  // namespace Vesk
