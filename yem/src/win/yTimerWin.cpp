/*
 * Answers the timer's queries from the Windows performance counter. One shared clock, made on
 * first use from the counter's frequency, its current count and the wall time in 100 ns units,
 * turns each fresh count into elapsed or absolute time. GetCycleTimeUs stands apart and reads the
 * processor's cycle counter.
 */
#include "yem/yTimer.h"

#include "yem/ySysInfo.h"
#include "yem/yProfiler.h"

#include <windows.h>

#include <ctime>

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

const YTimerClock& YTimer::Clock()
{
    // Built once, also when several threads ask first at the same moment;
    // a second Init would move the origin under running clocks.
    static const YTimerClock s_xClock(ReadFrequency(), ReadCounter(),
                                      static_cast<int64_t>(std::time(nullptr)) * 10000000);
    return s_xClock;
}

void YTimer::Init()
{
    // The call alone fixes the origin; without Init the first query would do so.
    Clock();
}

int64_t YTimer::GetElapsedMs()
{
    return Clock().GetElapsedMs(ReadCounter());
}

int64_t YTimer::GetTimeMs()
{
    return Clock().GetTimeMs(ReadCounter());
}

int64_t YTimer::GetTimestamp()
{
    return Clock().GetTimestamp(ReadCounter());
}

uint64_t GetCycleTimeUs()
{
    uint64_t iCycles = 0;
    ReadTimeStampCounter(iCycles);
    const int32_t iClockMHz = YSysInfo::Get().m_iCpuMHz;
    return iClockMHz > 0 ? YTimer::CyclesToUs(iCycles, static_cast<uint32_t>(iClockMHz)) : 0;
}
