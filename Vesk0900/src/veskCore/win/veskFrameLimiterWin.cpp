/*
 * Paces frames on Windows with a multimedia timer that pulses an event while the limiter's thread
 * waits on it. The event lives from construction to Close; without it StartPeriodic returns 0,
 * which is also timeSetEvent's failure value, and WaitPulse returns at once. The sleep granularity
 * is worked out once and shared by all timers.
 */
#include "veskCore/veskFrameLimiter.h"

#include "veskCore/veskClock.h"

#include <windows.h>
#include <mmsystem.h>

namespace Vesk {

namespace {

// Shared by all limiters: -1 until the first one asks.
int32_t g_iSleepGranularityMs = -1;

class CWinFrameTimer : public IFrameTimer
{
public:
    CWinFrameTimer() : m_hEvent(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~CWinFrameTimer() override { Close(); }
    CWinFrameTimer(const CWinFrameTimer&) = delete;
    CWinFrameTimer& operator=(const CWinFrameTimer&) = delete;

    uint32_t StartPeriodic(uint32_t p_iMs) override
    {
        if (m_hEvent == nullptr) {
            return 0;
        }
        // The event form: the timer thread only pulses the event.
        return timeSetEvent(p_iMs, 0, reinterpret_cast<LPTIMECALLBACK>(m_hEvent), 0,
                            TIME_PERIODIC | TIME_CALLBACK_EVENT_PULSE);
    }

    void Kill(uint32_t p_iTimerId) override { timeKillEvent(p_iTimerId); }

    void WaitPulse(uint32_t p_iMs) override
    {
        // A pulse wakes only threads that are already waiting, so one that comes between two waits
        // is lost and the timeout ends the wait.
        if (m_hEvent != nullptr) {
            WaitForSingleObject(m_hEvent, p_iMs);
        }
    }

    void SleepMs(uint32_t p_iMs) override { Sleep(p_iMs); }

    int32_t GetGranularityMs() override
    {
        if (g_iSleepGranularityMs == -1) {
            timeBeginPeriod(1);
            DWORD iAdjustment = 0;
            DWORD iIncrement = 0;
            BOOL bDisabled = FALSE;
            GetSystemTimeAdjustment(&iAdjustment, &iIncrement, &bDisabled);
            // The increment is in units of 100 ns: 156250 gives 15 + 1 = 16 ms.
            g_iSleepGranularityMs = static_cast<int32_t>(iIncrement / 10000) + 1;
        }
        return g_iSleepGranularityMs;
    }

    void Close() override
    {
        if (m_hEvent != nullptr) {
            CloseHandle(m_hEvent);
            m_hEvent = nullptr;
        }
    }

private:
    HANDLE m_hEvent;
};

}  // namespace

std::unique_ptr<IFrameTimer> CreatePlatformFrameTimer()
{
    return std::make_unique<CWinFrameTimer>();
}

CFrameLimiter::CFrameLimiter() : CFrameLimiter(CClock::GetInstance(), CreatePlatformFrameTimer()) {}

}  // namespace Vesk
