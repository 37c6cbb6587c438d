/*
 * Gives the message statistics a clock in whole seconds: 1999 ms reads as 1.
 */
#include "zem/zemMsgKindStats.h"

#include "yem/yTimer.h"

namespace {

constexpr int64_t kiMsPerSecond = 1000;

int64_t AppTimerSeconds()
{
    return YTimer::GetElapsedMs() / kiMsPerSecond;
}

}  // namespace

bool ZEM::UseAppTimerForMsgStats()
{
    CMsgKindStats::SetClock(&AppTimerSeconds);
    return true;
}
