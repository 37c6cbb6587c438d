// msvcrt's 64-bit time functions.
#include "yTimeLocal.h"

bool YTimeToLocal(int64_t p_iTime, tm& po_rxParts)
{
    const __time64_t iTime = p_iTime;
    return _localtime64_s(&po_rxParts, &iTime) == 0;
}

// _mktime64 also brings out-of-range fields of p_rxParts into range, and gives -1 when it can't
// convert.
int64_t YTimeFromLocal(tm& p_rxParts)
{
    return _mktime64(&p_rxParts);
}

int64_t YTimeNow()
{
    return _time64(nullptr);
}
