/*
 * Passes YTimer's timestamp through unchanged as the event time.
 */
#include "yem/yTimer.h"
#include "zslBaseLibEvents.h"

int64_t ZslEventTimestamp()
{
    return YTimer::GetTimestamp();
}
