/*
 * Connects the portable clock to Windows and holds the process's single CClock. The static getters
 * go through GetInstance, which on its first call builds the time source, reads the settings and
 * creates the clock. Initialising kbClocksStarted makes that call during program start, unless
 * other start-up code asked for the clock earlier.
 */
#include "veskCore/veskClock.h"

#include "veskCore/veskConfig.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yPlatform.h"
#include "yem/yProfiler.h"
#include "yem/yTimer.h"

#include <windows.h>
#include <mmsystem.h>

namespace Vesk {

namespace {

class CWinClockSource : public IClockSource
{
public:
    int64_t ReadTimestampUs() override { return YTimer::GetTimestamp(); }
    // A 32-bit millisecond count, which wraps to 0 after about 49.7 days.
    uint32_t ReadTimeMs() override { return timeGetTime(); }
    uint64_t ReadCycles() override
    {
        uint64_t iCycles = 0;
        return ReadTimeStampCounter(iCycles);
    }
    void SleepMs(uint32_t p_iMs) override { Sleep(p_iMs); }
    // Passed through "%s" so that a percent sign in the line is not read as a format.
    void Print(const char* p_pkLine) override { DebugPrintf("%s", p_pkLine); }
};

constexpr const char* kpkClockLogChannel = "VeskCore.Clock";

// Runs once, while the clock is created, so a warning appears at most once. A refused factor is
// reported as refused and not also as an override.
CClockSettings ReadGlobalSettings()
{
    bool bRefused = false;
    const CClockSettings xSettings = CClockSettings::Read(CVeskConfig::GetConfig(), bRefused);
    if (bRefused) {
        YLogHook::LogAt(kpkClockLogChannel, kiLogWarn, {__FILE__, __LINE__}, "Time factor refused, using 1.0");
    } else if (xSettings.m_fTimeFactor != 1.0) {
        YLogHook::LogAt(kpkClockLogChannel, kiLogWarn, {__FILE__, __LINE__}, "Time factor override: %f",
                        xSettings.m_fTimeFactor);
    }
    return xSettings;
}

// The settings first, then both clocks' first update, so that the clocks
// begin at 0 from the moment the program starts.
const bool kbClocksStarted = (CClock::GetInstance(), GetGameClock().Update(), GetFrameClock().Update(), true);

}  // namespace

CClock& CClock::GetInstance()
{
    // Built before the clock that is given it, and so also destroyed after it.
    static CWinClockSource s_xSource;
    static CClock s_xClock(s_xSource, ReadGlobalSettings());
    return s_xClock;
}

uint64_t CClock::GetSystemTimeUs()
{
    return GetInstance().ReadSystemUs();
}

double CClock::GetTimeFactor()
{
    return GetInstance().GetFactor();
}

double CClock::GetTimeMs()
{
    return GetInstance().ReadTimeMs();
}

int64_t CClock::GetTimeMsInt()
{
    return GetInstance().ReadTimeMsInt();
}

int64_t CClock::GetTimeUs()
{
    return GetInstance().ReadTimeUs();
}

double CClock::GetTimeSec()
{
    return GetInstance().ReadTimeSec();
}

void CScaledClock::Update()
{
    Update(CClock::GetInstance());
}

}  // namespace Vesk
