/*
 * Supplies the Windows side of the sound layer: a new DirectSound driver per call and one shared
 * clock, which takes seconds from CClock and milliseconds from GetTickCount.
 */
#include "veskCore/veskClock.h"
#include "veskLogic/veskSoundPlatform.h"
#include "veskLogic/win/veskDirectSoundDriver.h"

#include <windows.h>

namespace Vesk {

namespace {

class CEngineSoundClock : public ISoundClock
{
public:
    double GetTimeSec() override { return CClock::GetTimeSec(); }
    uint32_t GetTickMs() override { return GetTickCount(); }
};

}  // namespace

std::unique_ptr<ISoundDriver> CreatePlatformSoundDriver()
{
    return std::make_unique<CDirectSoundDriver>();
}

ISoundClock& PlatformSoundClock()
{
    static CEngineSoundClock s_xClock;
    return s_xClock;
}

}  // namespace Vesk
