/*
 * Measures code in processor cycles, as the difference of two counter readings, and calibrates
 * cycles per millisecond by sleeping between paired readings of a clock source.
 */
#include "veskCore/veskCycleTimer.h"

#include "veskCore/veskClock.h"
#include "yem/yProfiler.h"

namespace Vesk {

uint64_t GetTimeStampCounter()
{
    uint64_t iCycles = 0;
    return ReadTimeStampCounter(iCycles);
}

void CStopWatch::Start()
{
    m_iElapsed = 0;
    m_iStart = GetTimeStampCounter();
}

void CStopWatch::Stop()
{
    m_iElapsed = GetTimeStampCounter() - m_iStart;
}

void CStopWatch::Restart()
{
    m_iTotal = 0;
    m_iStart = GetTimeStampCounter();
}

CCycleTimer::CCycleTimer(IClockSource& p_rxSource)
{
    m_iStartMs = p_rxSource.ReadTimeMs();
    m_iStartCycles = static_cast<int64_t>(p_rxSource.ReadCycles());
    p_rxSource.SleepMs(kiCalibrationMs);
    const int64_t iCycles = static_cast<int64_t>(p_rxSource.ReadCycles()) - m_iStartCycles;
    // The unsigned difference of the timer readings survives its wrap.
    const int64_t iMs = static_cast<uint32_t>(p_rxSource.ReadTimeMs() - static_cast<uint32_t>(m_iStartMs));
    // 450,000,000 cycles over 150 ms give 3,000,000 per millisecond; zero elapsed time gives 0
    // instead of a division by zero.
    m_iTicksPerMs = iMs > 0 ? iCycles / iMs : 0;
}

}  // namespace Vesk
