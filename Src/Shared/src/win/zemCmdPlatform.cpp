/*
 * Installs YTimer::GetTimestamp as the clock of the command messages.
 */
#include "win/zemCmdPlatform.h"

#include "yem/yTimer.h"
#include "zem/zemCmdLayout.h"

namespace ZEM {

void UseCmdPlatformClock()
{
    SetCmdClock(&YTimer::GetTimestamp);
}

}  // namespace ZEM
