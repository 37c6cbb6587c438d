// The C library's time functions, where Windows' are not there (the native
// build): time_t is 64 bits wide on the hosts this builds for.
#ifndef _WIN32
#include "yTimeLocal.h"

static_assert(sizeof(time_t) == 8, "64-bit time_t");

bool YTimeToLocal(int64_t p_iTime, tm& po_rxParts)
{
    const time_t iTime = p_iTime;
    return localtime_r(&iTime, &po_rxParts) != nullptr;
}

int64_t YTimeFromLocal(tm& p_rxParts)
{
    return mktime(&p_rxParts);
}

int64_t YTimeNow()
{
    return time(nullptr);
}
#endif
