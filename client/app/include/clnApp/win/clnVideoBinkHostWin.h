#pragma once
// The background video renderer's host in the program: the engine clock,
// the millisecond ticks and sleeps, the game-started flag, and the sound
// volume tracks, which are only recorded until the client sound manager
// exists.
#include "clnApp/clnBinkPlayback.h"

#include <cstdint>

namespace cln {

class CBinkHostWin : public IBinkHost
{
public:
    static constexpr int32_t kiTrackCount = 7;

    float GetTrackVolume(int32_t p_iTrack) override;
    void SetTrackVolume(int32_t p_iTrack, float p_fVolume, int32_t p_iRampMs) override;
    bool IsGameStarted() override { return m_bGameStarted; }
    uint32_t GetTicksMs() override;
    void SleepMs(uint32_t p_iMs) override;
    double GetTimeSec() override;

    void SetGameStarted() { m_bGameStarted = true; }

private:
    float m_afVolume[kiTrackCount] = {100, 100, 100, 100, 100, 100, 100};
    bool m_bGameStarted = false;
};

}  // namespace cln
