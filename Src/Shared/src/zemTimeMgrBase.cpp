/*
 * Keeps a virtual time that runs beside the game clock, computed as (GetTime() - zero time) *
 * factor. The setters move the zero time rather than store an offset, so the next Update continues
 * from the intended value. Rate, pause and resume go to the clock, while the time is read from the
 * sync object. BuildTimeStateCmd and ReadTimeStateCmd carry this state in a message, and a
 * received state is checked as a whole before ApplyTimeState changes anything.
 */
#include "zem/zemTimeMgrBase.h"

#include "veskLogic/veskGameClock.h"
#include "veskLogic/veskGameTimeSync.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"
#include "zem/zemCmdGame.h"

#include <cmath>

namespace ZEM {

namespace {

bool TimeMgrFinite(double p_fValue, const char* p_pkWhat)
{
    if (std::isfinite(p_fValue)) {
        return true;
    }
    LogPrint(kpkTimeMgrChannel, kiLogError, "%s refused: not a finite number", p_pkWhat);
    return false;
}

// The finite check comes first because infinity would pass the comparison with 0. Virtual factor
// and day length must pass here, as both are used as divisors.
bool TimeMgrPositive(double p_fValue, const char* p_pkWhat)
{
    if (!TimeMgrFinite(p_fValue, p_pkWhat)) {
        return false;
    }
    if (p_fValue > 0.0) {
        return true;
    }
    LogPrint(kpkTimeMgrChannel, kiLogError, "%s %f refused: must be above 0", p_pkWhat, p_fValue);
    return false;
}

bool TimeMgrStateSound(const CTimeStateMsg& p_krState)
{
    // A state that is not full only has its time applied, so only the time is checked.
    if (!p_krState.m_bFull) {
        return TimeMgrFinite(p_krState.m_fTime, "time state: time");
    }
    return TimeMgrFinite(p_krState.m_fRate, "time state: rate") &&
           TimeMgrFinite(p_krState.m_fTime, "time state: time") &&
           TimeMgrFinite(p_krState.m_fGameStartTime, "time state: game start time") &&
           TimeMgrFinite(p_krState.m_fVirtualZeroTime, "time state: virtual zero time") &&
           TimeMgrPositive(p_krState.m_fVirtualFactor, "time state: virtual factor") &&
           TimeMgrPositive(p_krState.m_fVirtualDayLength, "time state: virtual day length") &&
           TimeMgrFinite(p_krState.m_fDayOffset, "time state: day offset") &&
           TimeMgrFinite(p_krState.m_fNightOffset, "time state: night offset");
}

}  // namespace

CTimeMgrBase::CTimeMgrBase(Vesk::CGameClock& p_rxClock, Vesk::CGameTimeSync& p_rxSync)
    : m_rxClock(p_rxClock), m_rxSync(p_rxSync)
{
    // With the zero time at the present moment, the virtual time formula starts from 0.
    m_fVirtualZeroTime = GetTime();
}

CIntrospectionNode* CTimeMgrBase::GetChild(int32_t)
{
    return nullptr;
}

double CTimeMgrBase::GetTime() const
{
    return m_rxSync.GetTime();
}

bool CTimeMgrBase::SetRate(double p_fRate)
{
    if (!TimeMgrFinite(p_fRate, "SetRate")) {
        return false;
    }
    m_rxClock.SetRate(p_fRate);
    return true;
}

bool CTimeMgrBase::SetTime(double p_fTime)
{
    if (!TimeMgrFinite(p_fTime, "SetTime")) {
        return false;
    }
    m_rxClock.SetTime(p_fTime);
    return true;
}

bool CTimeMgrBase::SetVirtualFactor(double p_fFactor)
{
    if (!TimeMgrPositive(p_fFactor, "SetVirtualFactor")) {
        return false;
    }
    m_fVirtualFactor = p_fFactor;
    // Solves the virtual time formula for the zero time, so a new factor causes no jump. At time
    // 100 with virtual time 60 and factor 3 the zero time becomes 80, and (100 - 80) * 3 is 60
    // again.
    m_fVirtualZeroTime = GetTime() - m_fVirtualTime / p_fFactor;
    return true;
}

bool CTimeMgrBase::SetVirtualTime(double p_fSeconds)
{
    if (!TimeMgrFinite(p_fSeconds, "SetVirtualTime")) {
        return false;
    }
    m_fVirtualTime = p_fSeconds;
    m_fVirtualZeroTime = GetTime() - p_fSeconds / m_fVirtualFactor;
    return true;
}

bool CTimeMgrBase::SetVirtualDayLength(double p_fLength)
{
    if (!TimeMgrPositive(p_fLength, "SetVirtualDayLength")) {
        return false;
    }
    // Keeps the fraction of the day rather than the virtual seconds, and needs the old day length,
    // so it must run before the assignment below. At time 1000 with virtual time 600, factor 2 and
    // length 1200, a new length of 2400 gives zero time 400; virtual time then becomes 1200, still
    // half a day.
    m_fVirtualZeroTime = GetTime() - m_fVirtualTime * p_fLength / (m_fVirtualFactor * m_fVirtualDayLength);
    m_fVirtualDayLength = p_fLength;
    return true;
}

bool CTimeMgrBase::SetVirtualDayOffset(float p_fFraction)
{
    if (!TimeMgrFinite(p_fFraction, "SetVirtualDayOffset")) {
        return false;
    }
    m_fDayOffset = p_fFraction;
    return true;
}

bool CTimeMgrBase::SetVirtualNightOffset(float p_fFraction)
{
    if (!TimeMgrFinite(p_fFraction, "SetVirtualNightOffset")) {
        return false;
    }
    m_fNightOffset = p_fFraction;
    return true;
}

// Compares the fraction of the current virtual day with the two offsets. With day at 0.25 and
// night at 0.75 the day lies between them; with day at 0.75 and night at 0.25 it wraps over the
// day's end, so 0.9 and 0.1 both count as day. Equal offsets give no day at all.
bool CTimeMgrBase::IsVirtualDay() const
{
    const float fQuotient = static_cast<float>(m_fVirtualTime) / static_cast<float>(m_fVirtualDayLength);
    const float fDay = fQuotient - std::trunc(fQuotient);
    if (m_fNightOffset >= m_fDayOffset) {
        return m_fDayOffset <= fDay && fDay < m_fNightOffset;
    }
    return fDay < m_fNightOffset || fDay >= m_fDayOffset;
}

void CTimeMgrBase::Resume()
{
    m_rxClock.Resume();
}

void CTimeMgrBase::Pause()
{
    m_rxClock.Pause();
}

void CTimeMgrBase::OnTimeNotify(int32_t) {}

// The sync object is updated even while the clock stands, but virtual time, its callback and Tick
// only advance at a rate above 0. The callback runs after the new virtual time is stored and
// before Tick.
void CTimeMgrBase::Update()
{
    m_rxSync.Update();
    if (!(m_rxClock.GetRate() > 0.0)) {
        return;
    }
    m_fVirtualTime = (GetTime() - m_fVirtualZeroTime) * m_fVirtualFactor;
    OnVirtualTimeUpdated();
    Tick();
}

float CTimeMgrBase::GetFactor() const
{
    return static_cast<float>(std::fabs(m_rxClock.GetRate()));
}

float CTimeMgrBase::GetSecondsSinceGameStart() const
{
    // A start time whose whole part is 0 counts as not set, so 0.5 also returns 0.
    if (std::trunc(m_fGameStartTime) == 0.0) {
        return 0.0f;
    }
    return static_cast<float>(GetTime() - m_fGameStartTime);
}

bool CTimeMgrBase::IsRunning() const
{
    return m_rxClock.GetRate() > 0.0;
}

bool CTimeMgrBase::BuildTimeStateCmd(bool p_bFull, CEvtPointer& po_rxOut) const
{
    CTimeStateMsg xState;
    xState.m_bFull = p_bFull;
    const double fRate = std::fabs(m_rxClock.GetRate());
    // The sign tells whether the clock runs, the magnitude its rate: a paused clock of rate 2 is
    // sent as -2, and ApplyTimeState sets rate 2 and pauses.
    xState.m_fRate = IsRunning() ? fRate : -fRate;
    xState.m_fTime = GetTime();
    xState.m_fGameStartTime = m_fGameStartTime;
    xState.m_fVirtualZeroTime = m_fVirtualZeroTime;
    xState.m_fVirtualFactor = m_fVirtualFactor;
    xState.m_fVirtualDayLength = m_fVirtualDayLength;
    xState.m_fDayOffset = m_fDayOffset;
    xState.m_fNightOffset = m_fNightOffset;
    return BuildSGameCmd9(po_rxOut, xState);
}

bool CTimeMgrBase::ReadTimeStateCmd(const CMsgBlock& p_krBlock)
{
    CTimeStateMsg xState;
    if (!ReadSGameCmd9(p_krBlock, xState)) {
        return false;
    }
    if (!TimeMgrStateSound(xState)) {
        LogPrint(kpkTimeMgrChannel, kiLogError, "SGameCmd 9: time state refused");
        return false;
    }
    ApplyTimeState(xState);
    return true;
}

void CTimeMgrBase::ApplyTimeState(const CTimeStateMsg& p_krState)
{
    if (p_krState.m_bFull) {
        m_rxClock.SetRate(std::fabs(p_krState.m_fRate));
        if (p_krState.m_fRate > 0.0) {
            m_rxClock.Resume();
        } else {
            m_rxClock.Pause();
        }
    }
    m_rxSync.SyncTo(p_krState.m_fTime);
    if (p_krState.m_bFull) {
        m_fGameStartTime = p_krState.m_fGameStartTime;
        m_fVirtualZeroTime = p_krState.m_fVirtualZeroTime;
        m_fVirtualFactor = p_krState.m_fVirtualFactor;
        m_fVirtualDayLength = p_krState.m_fVirtualDayLength;
        m_fDayOffset = p_krState.m_fDayOffset;
        m_fNightOffset = p_krState.m_fNightOffset;
    }
    // Computed here as well because Update skips this step while the clock is paused.
    m_fVirtualTime = (GetTime() - m_fVirtualZeroTime) * m_fVirtualFactor;
}

}  // namespace ZEM
