#pragma once
// The process-wide high-resolution timer: milliseconds since start-up and the
// 64-bit microsecond time stamp of message blocks and the engine clock.
#include <cstdint>

// Conversions of one counter reading. Products are taken apart into quotient
// and remainder, so that no intermediate overflows even after years at
// gigahertz counter rates.
class YTimerClock
{
public:
    // p_iStartDate: seconds since 1970 times 10,000,000. A frequency below
    // 10 counts per second is taken as 10.
    YTimerClock(int64_t p_iFrequency, int64_t p_iStartCount, int64_t p_iStartDate);

    // ((count - start) * 100 + 50) / divisor: milliseconds since the start.
    int64_t GetElapsedMs(int64_t p_iCount) const;
    // (count * 100 + 50) / divisor: the counter in milliseconds.
    int64_t GetTimeMs(int64_t p_iCount) const;
    // start date + (count - start) * 1,000,000 / frequency. Only differences
    // of time stamps mean anything: microseconds.
    int64_t GetTimestamp(int64_t p_iCount) const;

    int64_t GetFrequency() const { return m_iFrequency; }
    int64_t GetDivisor() const { return m_iDivisor; }
    int64_t GetStartDate() const { return m_iStartDate; }

    // (p_iValue * p_iMul + p_iAdd) / p_iDiv, exact for a value of at least 0,
    // without overflow while p_iMul * p_iDiv + p_iAdd stays below 2^63.
    static int64_t MulDiv(int64_t p_iValue, int64_t p_iMul, int64_t p_iAdd, int64_t p_iDiv);

private:
    int64_t m_iFrequency;
    int64_t m_iStartCount;
    int64_t m_iStartDate;
    int64_t m_iDivisor;  // (frequency + 4) / 10
};

// The process's timer, initialised on first use; the first call fixes the
// origin for the rest of the run. All but CyclesToUs read the performance
// counter (Windows build).
class YTimer
{
public:
    YTimer() = delete;

    static void Init();
    static int64_t GetElapsedMs();
    static int64_t GetTimeMs();
    static int64_t GetTimestamp();

    // Processor cycles in microseconds at p_iClockMHz; 0 while the clock is 0.
    static uint64_t CyclesToUs(uint64_t p_iCycles, uint32_t p_iClockMHz);

    // The counter source: the performance counter.
    static int64_t ReadCounter();
    static int64_t ReadFrequency();

private:
    static const YTimerClock& Clock();
};

// Microseconds of processor time: the time-stamp counter over the clock
// measured at start-up; 0 while that clock is unknown. (Windows build)
uint64_t GetCycleTimeUs();
