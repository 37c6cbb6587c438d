#pragma once
// Holds the frame rate down to a maximum: a periodic multimedia timer where
// the period is a whole number of milliseconds, else sleeping and a final
// spin to the deadline. Also measures how much of each period a frame used.
#include <cstdint>
#include <memory>

namespace Vesk {

class CClock;

// The waits behind the limiter. The Windows form pulses a manual-reset event
// from a periodic multimedia timer; no program code runs on the timer thread.
class IFrameTimer
{
public:
    virtual ~IFrameTimer() = default;

    // A periodic timer pulsing the event every p_iMs; its id, 0 for none.
    virtual uint32_t StartPeriodic(uint32_t p_iMs) = 0;
    virtual void Kill(uint32_t p_iTimerId) = 0;
    // Waits for the next pulse, at most p_iMs.
    virtual void WaitPulse(uint32_t p_iMs) = 0;
    virtual void SleepMs(uint32_t p_iMs) = 0;
    // The process's sleep granularity in milliseconds; the first request
    // raises the system timer resolution to 1 ms.
    virtual int32_t GetGranularityMs() = 0;
    // Closes the event.
    virtual void Close() = 0;
};

class CFrameLimiter
{
public:
    static constexpr double kfDefaultRate = 25.0;
    // Waits are clamped to this, and remaining times beyond a second (frame
    // start moved far ahead) end a wait at once.
    static constexpr int64_t kiMaxWaitMs = 1000;
    static constexpr int64_t kiMaxRemainingUs = 1000000;

    CFrameLimiter(CClock& p_rxClock, std::unique_ptr<IFrameTimer> p_pxTimer);
    // Over the process's clock and the multimedia timer. (Windows)
    CFrameLimiter();
    ~CFrameLimiter();
    CFrameLimiter(const CFrameLimiter&) = delete;
    CFrameLimiter& operator=(const CFrameLimiter&) = delete;

    // False, and the rate unchanged, for a rate that is not a positive
    // finite number.
    bool SetTargetRate(double p_fFramesPerSecond);
    double GetRate() const { return 1000000.0 / static_cast<double>(m_iPeriodUs); }
    void SetMinimumWait(int32_t p_iMs) { m_iMinWaitMs = p_iMs; }

    void BeginFrame();
    // Waits out the rest of the period, measures the load, starts the next
    // frame.
    void WaitFrame();
    // Measures the load without waiting and starts the next frame.
    void EndFrame();
    // Application shutdown: event closed, timer killed.
    void Close();

    int64_t GetPeriodUs() const { return m_iPeriodUs; }
    int64_t GetFrameStart() const { return m_iFrameStart; }
    double GetLoad() const { return m_fLoad; }
    double GetSmoothedLoad() const { return m_fSmoothedLoad; }
    uint32_t GetTimerId() const { return m_iTimerId; }

private:
    void KillTimer();
    // Remaining microseconds of the current period, with load and smoothed
    // load updated.
    int64_t MeasureLoad();
    void SleepAndSpin(int64_t p_iWaitMs);
    // Reads the clock until p_iTarget, sleeping p_iSleepMs between reads (a
    // negative value spins); false when the target lies over a second away.
    bool RunUntil(int64_t p_iTarget, int32_t p_iSleepMs);

    CClock& m_rxClock;
    std::unique_ptr<IFrameTimer> m_pxTimer;
    int64_t m_iPeriodUs = 1;
    int64_t m_iFrameStart = 0;
    double m_fLoad = 100.0;
    double m_fSmoothedLoad = -1.0;
    int32_t m_iMinWaitMs = 0;
    uint32_t m_iTimerId = 0;
    int32_t m_iGranularityMs = 1;
};

// The multimedia timer form of the waits. (Windows)
std::unique_ptr<IFrameTimer> CreatePlatformFrameTimer();

}  // namespace Vesk
