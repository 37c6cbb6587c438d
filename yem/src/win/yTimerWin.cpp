#include "yTimer.h"

#include <windows.h>

int64_t YTimer::ReadCounter()
{
    LARGE_INTEGER xCount;
    QueryPerformanceCounter(&xCount);
    return xCount.QuadPart;
}

int64_t YTimer::ReadFrequency()
{
    LARGE_INTEGER xFrequency;
    return QueryPerformanceFrequency(&xFrequency) ? xFrequency.QuadPart : 0;
}
