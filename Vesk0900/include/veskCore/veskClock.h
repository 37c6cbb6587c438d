#pragma once
// The engine's time base: one monotonic microsecond counter scaled by a
// global time factor, and the two accumulating clocks read by effects,
// animations and renderers: the game clock (sped up, slowed or frozen by the
// game-time logic) and the frame clock (advanced with every rendered frame).
#include <cstdint>

class YConfig;

namespace Vesk {

// The raw platform counters behind the clock. The Windows source reads the
// performance counter and the multimedia timer; tests drive their own.
class IClockSource
{
public:
    virtual ~IClockSource() = default;

    // Microseconds from an arbitrary origin (the performance counter).
    virtual int64_t ReadTimestampUs() = 0;
    // Milliseconds of the multimedia timer; wraps at 2^32.
    virtual uint32_t ReadTimeMs() = 0;
    // The processor's time-stamp counter.
    virtual uint64_t ReadCycles() = 0;
    virtual void SleepMs(uint32_t p_iMs) = 0;
    // The correction lines: debugger output and standard output.
    virtual void Print(const char* p_pkLine) = 0;
};

struct CClockSettings
{
    // The multimedia timer instead of the performance counter: immune to
    // counters that differ between processor cores.
    bool m_bMultiCoreSafe = true;
    double m_fTimeFactor = 1.0;

    // "Global/MultiCoreSafeTimer" and "Vesk/Clock/TimeFactor", each created
    // with its default when missing. A factor that is not a positive finite
    // number would stop or reverse time; it is taken as 1.0 and
    // po_rbFactorRefused is set. Null configuration: the defaults.
    static CClockSettings Read(YConfig* p_pxConfig, bool& po_rbFactorRefused);
};

// Truncates toward zero; NaN gives 0 and values beyond the range give its
// ends, where a plain conversion would be undefined.
int64_t TruncToInt64(double p_fValue);

class CClock
{
public:
    // Jumps above this are taken for a broken counter, not for elapsed time.
    static constexpr int64_t kiMaxForwardJumpUs = 60000000;

    CClock(IClockSource& p_rxSource, const CClockSettings& p_krSettings);
    CClock(const CClock&) = delete;
    CClock& operator=(const CClock&) = delete;

    // The corrected counter: never decreases, never jumps more than 60 s.
    uint64_t ReadSystemUs();
    // Scaled by the time factor; integer forms truncate toward zero.
    double ReadTimeMs() { return ScaledUs() * 0.001; }
    int64_t ReadTimeMsInt() { return TruncToInt64(ReadTimeMs()); }
    int64_t ReadTimeUs() { return TruncToInt64(ScaledUs()); }
    double ReadTimeSec() { return ScaledUs() * 1e-6; }
    // Real seconds for the game clock: the multimedia timer unscaled in the
    // multi-core-safe mode, else the scaled counter.
    double ReadRealTimeSec();

    double GetFactor() const { return m_xSettings.m_fTimeFactor; }
    bool IsMultiCoreSafe() const { return m_xSettings.m_bMultiCoreSafe; }
    int64_t GetLast() const { return m_iLast; }
    int64_t GetOffset() const { return m_iOffset; }
    IClockSource& GetSource() { return m_rxSource; }

    // The process's clock over the platform counters and the global
    // configuration, built by a static initialiser. (Windows)
    static CClock& GetInstance();
    static uint64_t GetSystemTimeUs();
    static double GetTimeFactor();
    static double GetTimeMs();
    static int64_t GetTimeMsInt();
    static int64_t GetTimeUs();
    static double GetTimeSec();

private:
    double ScaledUs() { return static_cast<double>(ReadSystemUs()) * m_xSettings.m_fTimeFactor; }
    uint64_t ReadWrappedMs();
    int64_t ReadCorrectedTimestamp();
    void ReportCorrection(const char* p_pkWay, int64_t p_iValue, int64_t p_iNewOffset);

    IClockSource& m_rxSource;
    CClockSettings m_xSettings;
    int64_t m_iLast = 0;
    int64_t m_iOffset = 0;
    // The multimedia timer carried past its 49.7-day wrap.
    uint64_t m_iWrappedMs = 0;
    uint32_t m_iLastRawMs = 0;
    bool m_bHaveRawMs = false;
};

// An accumulating clock in microseconds at an adjustable scale.
class CScaledClock
{
public:
    // Adds the scaled time since the last update unless frozen; the last
    // time moves on while frozen too, so unfreezing skips the frozen spell.
    // The first update only takes the time: clocks begin at 0.
    void Update(CClock& p_rxClock);
    // Over the process's clock. (Windows)
    void Update();
    // Fixed step: the clock time grows by the step times the scale.
    void Advance(int64_t p_iStepUs);

    // Non-finite scales are ignored.
    void SetScale(double p_fScale);
    double GetScale() const { return m_fScale; }
    void SetFrozen(bool p_bFrozen) { m_bFrozen = p_bFrozen; }
    bool IsFrozen() const { return m_bFrozen; }

    int64_t GetLast() const { return m_iLast; }
    int64_t GetTime() const { return m_iTime; }
    double GetTimeDouble() const { return m_fTime; }

private:
    void AddScaled(int64_t p_iStepUs);

    int64_t m_iLast = 0;
    bool m_bFrozen = false;
    int64_t m_iTime = 0;
    bool m_bStarted = false;
    double m_fTime = 0.0;
    double m_fScale = 1.0;
};

CScaledClock& GetGameClock();
CScaledClock& GetFrameClock();

void SetGameClockScale(double p_fScale);
void FreezeGameClock();
void UnfreezeGameClock();

// The game clock only; code that needs the frame clock reads it directly.
double GetGameTimeMs();
int64_t GetGameTimeMsInt();
int64_t GetGameTimeUs();
// The low 32 bits: wraps after about 71 minutes of game time.
uint32_t GetGameTimeUsInt();
double GetGameTimeSec();

}  // namespace Vesk
