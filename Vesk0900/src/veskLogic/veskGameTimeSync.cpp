/*
 * Follows a server's time by easing an offset on top of the game clock. SyncTo sets the target
 * offset, and each Update publishes clock plus offset, then moves the offset closer. With
 * smoothing off, or a difference beyond the threshold, SyncTo sets the clock outright and clears
 * both offsets.
 */
#include "veskLogic/veskGameTimeSync.h"

#include "veskLogic/veskGameClock.h"

#include <algorithm>
#include <cmath>

namespace Vesk {

namespace {

// The share of the offset kept per step, as the single-precision constant.
constexpr double kfKeep = static_cast<double>(0.9f);
constexpr double kfStepsPerSecond = 0.025;

}  // namespace

CGameTimeSync::CGameTimeSync(CGameClock* p_pxClock) : m_pxClock(p_pxClock) {}

void CGameTimeSync::Update()
{
    if (m_pxClock == nullptr) {
        return;
    }
    m_fTime = m_pxClock->GetTime() + m_fOffset;
    const double fNow = m_pxClock->GetRealTime();
    if (!m_bHaveLastUpdate) {
        m_bHaveLastUpdate = true;
        m_fLastUpdate = fNow;
    }
    // At least one step counts, even on the first update or after a very short interval. An
    // interval of 80 s makes two steps, which keep about 0.81 of the old offset.
    const double fSteps = std::max((fNow - m_fLastUpdate) * kfStepsPerSecond, 1.0);
    m_fLastUpdate = fNow;
    const double fKeep = std::pow(kfKeep, fSteps);
    m_fOffset = (1.0 - fKeep) * m_fTarget + fKeep * m_fOffset;
}

void CGameTimeSync::SyncTo(double p_fServerTime)
{
    if (m_pxClock == nullptr || !std::isfinite(p_fServerTime)) {
        return;
    }
    if (!m_bEnabled) {
        m_pxClock->SetTime(p_fServerTime);
        m_fTime = p_fServerTime;
        m_fOffset = 0.0;
        m_fTarget = 0.0;
        return;
    }
    const double fCurrent = m_pxClock->GetTime() + m_fOffset;
    const double fDiff = p_fServerTime - fCurrent;
    if (std::fabs(fDiff) > kfJumpThreshold) {
        m_fOffset = 0.0;
        m_fTarget = 0.0;
        m_fTime = p_fServerTime;
        m_pxClock->SetTime(p_fServerTime);
        return;
    }
    // The target is relative to the clock, so the difference adds to the present offset: 0.1 with
    // the server 0.2 ahead gives 0.3.
    m_fTarget = m_fOffset + static_cast<double>(static_cast<float>(fDiff));
    m_fTime = fCurrent;
    m_pxClock->SetTime(fCurrent - m_fOffset);
}

}  // namespace Vesk
