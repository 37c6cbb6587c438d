#pragma once
// The background video renderer's host in the program: the engine clock,
// the millisecond ticks and sleeps, the game-started flag, and the sound
// volume tracks, which are only recorded until the client sound manager
// exists.
#include "clnApp/clnBinkPlayback.h"
#include "clnApp/clnClientWrap.h"

#include <cstdint>

namespace cln {

class CBinkHostWin : public IBinkHost
{
public:
    static constexpr int32_t kiTrackCount = 7;

    float GetTrackVolume(int32_t p_iTrack) override;
    void SetTrackVolume(int32_t p_iTrack, float p_fVolume, int32_t p_iRampMs) override;
    // The application's game-running byte.
    bool IsGameStarted() override { return CClientWrap::IsGameRunning(); }
    uint32_t GetTicksMs() override;
    void SleepMs(uint32_t p_iMs) override;
    double GetTimeSec() override;

private:
    float m_afVolume[kiTrackCount] = {100, 100, 100, 100, 100, 100, 100};
};

}  // namespace cln
