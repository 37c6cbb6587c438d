#include "yem/yTimer.h"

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

uint64_t YTimer::CyclesToUs(uint64_t p_iCycles, uint32_t p_iClockMHz)
{
    return p_iClockMHz == 0 ? 0 : p_iCycles / p_iClockMHz;
}
