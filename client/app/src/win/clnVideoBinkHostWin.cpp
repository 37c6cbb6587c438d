/*
 * Gives video playback its volumes, millisecond ticks, sleep and seconds on Windows. Track volumes
 * are plain stored numbers: a track outside 0 to kiTrackCount - 1 reads as 0 and is ignored when
 * set, and the ramp time has no effect.
 */
#include "clnApp/win/clnVideoBinkHostWin.h"

#include "veskCore/veskClock.h"
#include "yem/yPlatform.h"

#include <chrono>

namespace cln {

float CBinkHostWin::GetTrackVolume(int32_t p_iTrack)
{
    return p_iTrack >= 0 && p_iTrack < kiTrackCount ? m_afVolume[p_iTrack] : 0.0f;
}

void CBinkHostWin::SetTrackVolume(int32_t p_iTrack, float p_fVolume, int32_t /*p_iRampMs*/)
{
    if (p_iTrack >= 0 && p_iTrack < kiTrackCount) {
        m_afVolume[p_iTrack] = p_fVolume;
    }
}

uint32_t CBinkHostWin::GetTicksMs()
{
    const auto xNow = std::chrono::steady_clock::now().time_since_epoch();
    // The cast keeps the low 32 bits, so the count wraps after about 49.7 days.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(xNow).count());
}

void CBinkHostWin::SleepMs(uint32_t p_iMs)
{
    YSleep(p_iMs);
}

double CBinkHostWin::GetTimeSec()
{
    return Vesk::CClock::GetTimeSec();
}

}  // namespace cln
