/*
 * Derives an adjustable game time from a real-time clock and passes rate and freezing on to the
 * engine's clock. m_fBase has two meanings: while running it is the real time at which game time
 * was zero, while stopped it is the game time itself. Each switch between the states must convert
 * it.
 */
#include "veskLogic/veskGameClock.h"

#include "veskCore/veskClock.h"

#include <algorithm>
#include <cmath>

namespace Vesk {

CGameClock::CGameClock(CClock& p_rxClock, CScaledClock& p_rxEngineClock)
    : m_rxClock(p_rxClock), m_rxEngineClock(p_rxEngineClock)
{
}

double CGameClock::GetRealTime()
{
    return m_rxClock.ReadRealTimeSec();
}

double CGameClock::GetTime()
{
    return IsRunning() ? m_fRate * (GetRealTime() - m_fBase) : m_fBase;
}

void CGameClock::SetTime(double p_fTime)
{
    m_fBase = IsRunning() ? GetRealTime() - p_fTime / m_fRate : p_fTime;
}

void CGameClock::SetRate(double p_fRate)
{
    if (std::isnan(p_fRate)) {
        return;
    }
    if (IsRunning()) {
        const double fNow = GetRealTime();
        const double fGameTime = (fNow - m_fBase) * m_fRate;
        // The base moves so that game time does not jump. Going from rate 1 to 2 at real time 100
        // with base 40, game time is 60 and the new base 70.
        m_fBase = p_fRate > 0.0 ? fNow - fGameTime / p_fRate : fGameTime;
    } else if (p_fRate > 0.0) {
        m_fBase = GetRealTime() - m_fBase / p_fRate;
    }
    m_fRate = p_fRate;
    m_rxEngineClock.SetScale(std::clamp(p_fRate, 0.0, 1.0));
}

void CGameClock::Pause()
{
    if (IsRunning()) {
        m_fBase = (GetRealTime() - m_fBase) * m_fRate;
        // The negative rate marks the pause and keeps the speed for Resume.
        m_fRate = -m_fRate;
    }
    m_rxEngineClock.SetFrozen(true);
}

void CGameClock::Resume()
{
    if (!IsRunning()) {
        // Negating a rate of 0 gives no running clock, and the base would
        // divide by it.
        if (m_fRate == 0.0) {
            m_fRate = 1.0;
            m_rxEngineClock.SetScale(1.0);
        } else {
            m_fRate = -m_fRate;
        }
        m_fBase = GetRealTime() - m_fBase / m_fRate;
    }
    m_rxEngineClock.SetFrozen(false);
}

}  // namespace Vesk
