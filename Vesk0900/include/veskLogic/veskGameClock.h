#pragma once
// The logic engine's game time: a point in game time in seconds, and the
// single rate-controlled clock that produces it (faster or slower than real
// time, or paused), and lengths of game time.
#include <cstdint>

namespace Vesk {

class CClock;
class CScaledClock;

// Seconds of game time; compared exactly.
class CGameTime
{
public:
    CGameTime() = default;
    explicit CGameTime(double p_fSeconds) : m_fSeconds(p_fSeconds) {}

    double GetSeconds() const { return m_fSeconds; }

    bool operator==(const CGameTime& p_krOther) const { return m_fSeconds == p_krOther.m_fSeconds; }
    bool operator!=(const CGameTime& p_krOther) const { return !(*this == p_krOther); }
    bool operator<(const CGameTime& p_krOther) const { return m_fSeconds < p_krOther.m_fSeconds; }
    bool operator<=(const CGameTime& p_krOther) const { return m_fSeconds <= p_krOther.m_fSeconds; }
    bool operator>(const CGameTime& p_krOther) const { return m_fSeconds > p_krOther.m_fSeconds; }
    bool operator>=(const CGameTime& p_krOther) const { return m_fSeconds >= p_krOther.m_fSeconds; }

private:
    double m_fSeconds = 0.0;
};

// A length of game time in seconds; compared exactly.
class CGameTimeSpan
{
public:
    CGameTimeSpan() = default;
    explicit CGameTimeSpan(double p_fSeconds) : m_fSeconds(p_fSeconds) {}

    double GetSeconds() const { return m_fSeconds; }

    bool operator==(const CGameTimeSpan& p_krOther) const { return m_fSeconds == p_krOther.m_fSeconds; }
    bool operator!=(const CGameTimeSpan& p_krOther) const { return !(*this == p_krOther); }
    bool operator<(const CGameTimeSpan& p_krOther) const { return m_fSeconds < p_krOther.m_fSeconds; }
    bool operator<=(const CGameTimeSpan& p_krOther) const { return m_fSeconds <= p_krOther.m_fSeconds; }
    bool operator>(const CGameTimeSpan& p_krOther) const { return m_fSeconds > p_krOther.m_fSeconds; }
    bool operator>=(const CGameTimeSpan& p_krOther) const { return m_fSeconds >= p_krOther.m_fSeconds; }

private:
    double m_fSeconds = 0.0;
};

inline CGameTime operator+(const CGameTime& p_krTime, const CGameTimeSpan& p_krSpan)
{
    return CGameTime(p_krTime.GetSeconds() + p_krSpan.GetSeconds());
}
inline CGameTime operator-(const CGameTime& p_krTime, const CGameTimeSpan& p_krSpan)
{
    return CGameTime(p_krTime.GetSeconds() - p_krSpan.GetSeconds());
}
inline CGameTimeSpan operator-(const CGameTime& p_krTime, const CGameTime& p_krOther)
{
    return CGameTimeSpan(p_krTime.GetSeconds() - p_krOther.GetSeconds());
}

class CGameClock
{
public:
    // p_rxEngineClock follows the rate as its scale and the pauses as its
    // frozen flag.
    CGameClock(CClock& p_rxClock, CScaledClock& p_rxEngineClock);
    CGameClock(const CGameClock&) = delete;
    CGameClock& operator=(const CGameClock&) = delete;

    // The process's clock over the engine clock and the engine's game
    // clock. (Windows)
    static CGameClock& Get();

    double GetTime();
    void SetTime(double p_fTime);
    // Keeps game time continuous. A rate of 0 or less pauses the clock;
    // the engine clock's scale is min(rate, 1) but never below 0, so a
    // negative rate cannot run the engine's game time backwards. NaN is
    // ignored.
    void SetRate(double p_fRate);
    void Pause();
    // A clock paused by the rate 0 resumes at the rate 1.
    void Resume();

    bool IsRunning() const { return m_fRate > 0.0; }
    // Negated while paused.
    double GetRate() const { return m_fRate; }
    // Real seconds: the multimedia timer in the multi-core-safe mode, else
    // the engine clock.
    double GetRealTime();

private:
    CClock& m_rxClock;
    CScaledClock& m_rxEngineClock;
    double m_fRate = 1.0;
    // Running: the real time at which game time 0 would have been. Paused:
    // the frozen game time.
    double m_fBase = 0.0;
};

}  // namespace Vesk
