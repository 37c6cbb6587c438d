/*
 * Passes printf-style messages on to the log hook under the sound classes' own channel name.
 */
#include "veskLogic/veskSoundLog.h"

#include "yem/yLogHook.h"

#include <cstdarg>

namespace Vesk {

void SoundLog(int32_t p_iLevel, const char* p_pkFormat, ...)
{
    va_list xArgs;
    va_start(xArgs, p_pkFormat);
    YLogHook::LogV("VeskSound.3DSound", p_iLevel, p_pkFormat, xArgs);
    va_end(xArgs);
}

}  // namespace Vesk
