#include "yTimer.h"

#include "yProfiler.h"
#include "ySysInfo.h"

#include <ctime>

#if !defined(_WIN32)
#include <chrono>
#endif

YTimerClock::YTimerClock(int64_t p_iFrequency, int64_t p_iStartCount, int64_t p_iStartDate)
    : m_iFrequency(p_iFrequency < 10 ? 10 : p_iFrequency),
      m_iStartCount(p_iStartCount),
      m_iStartDate(p_iStartDate),
      m_iDivisor((m_iFrequency + 4) / 10)
{
}

int64_t YTimerClock::MulDiv(int64_t p_iValue, int64_t p_iMul, int64_t p_iAdd, int64_t p_iDiv)
{
    // value = q * div + r, so (value * mul + add) / div = q * mul +
    // (r * mul + add) / div, and r * mul stays below div * mul.
    const int64_t iQuot = p_iValue / p_iDiv;
    const int64_t iRem = p_iValue % p_iDiv;
    return iQuot * p_iMul + (iRem * p_iMul + p_iAdd) / p_iDiv;
}

int64_t YTimerClock::GetElapsedMs(int64_t p_iCount) const
{
    return MulDiv(p_iCount - m_iStartCount, 100, 50, m_iDivisor);
}

int64_t YTimerClock::GetTimeMs(int64_t p_iCount) const
{
    return MulDiv(p_iCount, 100, 50, m_iDivisor);
}

int64_t YTimerClock::GetTimestamp(int64_t p_iCount) const
{
    return m_iStartDate + MulDiv(p_iCount - m_iStartCount, 1000000, 0, m_iFrequency);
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

uint64_t YTimer::CyclesToUs(uint64_t p_iCycles, uint32_t p_iClockMHz)
{
    return p_iClockMHz == 0 ? 0 : p_iCycles / p_iClockMHz;
}

uint64_t GetCycleTimeUs()
{
    uint64_t iCycles = 0;
    ReadTimeStampCounter(iCycles);
    const int32_t iClockMHz = YSysInfo::Get().m_iCpuMHz;
    return iClockMHz > 0 ? YTimer::CyclesToUs(iCycles, static_cast<uint32_t>(iClockMHz)) : 0;
}

#if !defined(_WIN32)

int64_t YTimer::ReadCounter()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t YTimer::ReadFrequency()
{
    return 1000000000;
}

#endif
