#pragma once
// Measuring code in processor cycles: a stopwatch over the time-stamp
// counter and the calibration of cycles per millisecond.
#include <cstdint>

namespace Vesk {

class IClockSource;

// The processor's time-stamp counter.
uint64_t GetTimeStampCounter();

class CStopWatch
{
public:
    void Start();
    void Stop();
    // Clears the accumulated total and starts.
    void Restart();

    uint64_t GetElapsed() const { return m_iElapsed; }

    // The owner adds its measurements to the total and keeps two words of
    // its own beside it.
    uint64_t m_iTotal = 0;
    uint64_t m_iOwnerA = 0;
    uint64_t m_iOwnerB = 0;

private:
    uint64_t m_iStart = 0;
    uint64_t m_iElapsed = 0;
};

class CCycleTimer
{
public:
    static constexpr uint32_t kiCalibrationMs = 150;

    // Counts the cycles of a 150 ms sleep against the multimedia timer.
    explicit CCycleTimer(IClockSource& p_rxSource);

    // 0 when the calibration saw no time pass.
    int64_t GetTicksPerMs() const { return m_iTicksPerMs; }

    // The process's calibration, made by a static initialiser. (Windows)
    static const CCycleTimer& Get();

private:
    int64_t m_iStartMs = 0;
    int64_t m_iStartCycles = 0;
    int64_t m_iTicksPerMs = 0;
};

}  // namespace Vesk
