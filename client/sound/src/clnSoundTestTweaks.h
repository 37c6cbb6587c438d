#pragma once
// The sound manager's test switches in the tweak hub's group "SoundTest":
// volume ramps of the Global and Music tracks and a stream of unit
// acknowledgements at a set rate.
#include "yem/yTweakHub.h"

#include <cstdint>

namespace cln {

class CSoundMgrCln;

class CSoundTestTweaks
{
public:
    static constexpr int32_t kiNames = 35;

    CSoundTestTweaks();
    void Update(CSoundMgrCln& p_rxMgr);

    // Name p_iIndex modulo 35 of the acknowledgement list.
    static const char* GetTestName(int32_t p_iIndex);

    bool m_bFadeRamp = false;
    bool m_bFadeRampMusic = false;
    int32_t m_iSoundsPerSecond = 0;

private:
    void PlayTestSounds();

    YTweakBool m_xFadeRamp;
    YTweakBool m_xFadeRampMusic;
    YTweakInt m_xSoundsPerSecond;
    bool m_bRampLow = false;
    bool m_bMusicRampLow = false;
    uint32_t m_iLast = 0;
    int32_t m_iNextName = 1;
};

}  // namespace cln
