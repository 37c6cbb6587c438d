#include "win/zemCmdPlatform.h"

#include "yTimer.h"
#include "zemCmdLayout.h"

namespace ZEM {

void UseCmdPlatformClock()
{
    SetCmdClock(&YTimer::GetTimestamp);
}

}  // namespace ZEM
