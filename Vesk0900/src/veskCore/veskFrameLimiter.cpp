/*
 * Holds frames to a target period and measures how much of it each one used. WaitFrame compares
 * the time since m_iFrameStart with the period, then waits on a periodic timer pulse or sleeps and
 * spins to the deadline. Both ways leave the time of waking as the next frame's start, and a start
 * of 0 means that no frame is being timed.
 */
#include "veskCore/veskFrameLimiter.h"

#include "veskCore/veskClock.h"

#include <algorithm>
#include <cmath>

namespace Vesk {

namespace {

// Periods within this of a whole millisecond can run on the periodic timer.
constexpr double kfTimerFraction = 0.1;
constexpr double kfMinTimerMs = 2.0;
// Sleeps of 5 ms until 20 time units before the deadline, then sleeps of 0
// until 2 units before it, then a spin.
constexpr int64_t kiSoftMarginUnits = 20;
constexpr int64_t kiHardMarginUnits = 2;
constexpr int32_t kiSoftSleepMs = 5;
constexpr int32_t kiSpin = -1;

}  // namespace

CFrameLimiter::CFrameLimiter(CClock& p_rxClock, std::unique_ptr<IFrameTimer> p_pxTimer)
    : m_rxClock(p_rxClock), m_pxTimer(std::move(p_pxTimer))
{
    SetTargetRate(kfDefaultRate);
    m_iFrameStart = m_rxClock.ReadTimeUs();
    // SleepAndSpin divides by this, so it is kept at 1 or more.
    m_iGranularityMs = std::max(m_pxTimer->GetGranularityMs(), 1);
}

CFrameLimiter::~CFrameLimiter()
{
    KillTimer();
}

bool CFrameLimiter::SetTargetRate(double p_fFramesPerSecond)
{
    // Checked before the timer is killed, so a refused rate leaves the old one running.
    if (!std::isfinite(p_fFramesPerSecond) || p_fFramesPerSecond <= 0.0) {
        return false;
    }
    KillTimer();
    const double fSeconds = 1.0 / p_fFramesPerSecond;
    const double fMs = fSeconds * 1000.0;
    // 50 frames per second give 20 ms and a timer; 60 give 16.67 ms, whose fraction is too large,
    // and the limiter falls back to sleeping.
    if (fMs > kfMinTimerMs && fMs <= static_cast<double>(UINT32_MAX) &&
        std::fabs(std::fmod(fMs, 1.0)) < kfTimerFraction) {
        m_iTimerId = m_pxTimer->StartPeriodic(static_cast<uint32_t>(fMs));
    }
    // A period of 0 would make the rate and the load divide by zero.
    m_iPeriodUs = std::max<int64_t>(TruncToInt64(fSeconds * 1000000.0), 1);
    return true;
}

void CFrameLimiter::BeginFrame()
{
    if (m_iFrameStart == 0) {
        m_iFrameStart = m_rxClock.ReadTimeUs();
    }
}

void CFrameLimiter::WaitFrame()
{
    if (m_iFrameStart == 0) {
        m_iFrameStart = m_rxClock.ReadTimeUs();
        return;
    }
    const int64_t iRemaining = MeasureLoad();
    // With a 20000 us period and 5300 us used, 14700 us remain, which become 14 ms and a pulse
    // wait of 13. A late frame has a negative remainder, which the clamp lifts to 0.
    int64_t iWaitMs = std::max<int64_t>(iRemaining / 1000, m_iMinWaitMs);
    iWaitMs = std::clamp<int64_t>(iWaitMs, 0, kiMaxWaitMs);
    if (m_iTimerId != 0 && m_rxClock.IsMultiCoreSafe()) {
        if (iWaitMs - 1 > 0) {
            m_pxTimer->WaitPulse(static_cast<uint32_t>(iWaitMs - 1));
        }
        m_iFrameStart = m_rxClock.ReadTimeUs();
        return;
    }
    SleepAndSpin(iWaitMs);
}

void CFrameLimiter::EndFrame()
{
    if (m_iFrameStart != 0) {
        MeasureLoad();
    }
    m_iFrameStart = m_rxClock.ReadTimeUs();
}

void CFrameLimiter::Close()
{
    // The timer goes first: it must not pulse a closed handle.
    KillTimer();
    m_pxTimer->Close();
}

void CFrameLimiter::KillTimer()
{
    if (m_iTimerId != 0) {
        m_pxTimer->Kill(m_iTimerId);
        m_iTimerId = 0;
    }
}

int64_t CFrameLimiter::MeasureLoad()
{
    const int64_t iRemaining = m_iPeriodUs - (m_rxClock.ReadTimeUs() - m_iFrameStart);
    // This is elapsed time over the period: 5000 of 20000 us give 0.25, and a late frame exceeds
    // 1. A smoothed value of -1 marks that there is no sample yet.
    m_fLoad = 1.0 - static_cast<double>(iRemaining) / static_cast<double>(m_iPeriodUs);
    m_fSmoothedLoad = m_fSmoothedLoad == -1.0 ? m_fLoad : 0.9 * m_fSmoothedLoad + 0.1 * m_fLoad;
    return iRemaining;
}

void CFrameLimiter::SleepAndSpin(int64_t p_iWaitMs)
{
    if (p_iWaitMs > m_iGranularityMs) {
        // Rounds down to whole timer steps: 14 ms at a granularity of 5 sleeps 10.
        m_pxTimer->SleepMs(static_cast<uint32_t>((p_iWaitMs / m_iGranularityMs) * m_iGranularityMs));
    }
    const int64_t iUnit = TruncToInt64(m_rxClock.GetFactor() * 1000.0);
    // Must be computed before RunUntil, which overwrites m_iFrameStart on each pass.
    const int64_t iDeadline = m_iFrameStart + m_iPeriodUs;
    if (RunUntil(iDeadline - kiSoftMarginUnits * iUnit, kiSoftSleepMs) &&
        RunUntil(iDeadline - kiHardMarginUnits * iUnit, 0)) {
        RunUntil(iDeadline, kiSpin);
    }
}

bool CFrameLimiter::RunUntil(int64_t p_iTarget, int32_t p_iSleepMs)
{
    for (;;) {
        const int64_t iNow = m_rxClock.ReadTimeUs();
        m_iFrameStart = iNow;
        if (iNow == 0 || iNow >= p_iTarget) {
            return true;
        }
        // A target this far off, as after the clock steps back, abandons the wait, and the false
        // result stops the later stages.
        if (p_iTarget - iNow > kiMaxRemainingUs) {
            return false;
        }
        if (p_iSleepMs != kiSpin) {
            m_pxTimer->SleepMs(static_cast<uint32_t>(p_iSleepMs));
        }
    }
}

}  // namespace Vesk
