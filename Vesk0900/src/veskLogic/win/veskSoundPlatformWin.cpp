#include "veskCore/veskClock.h"
#include "veskLogic/veskSoundLog.h"
#include "veskLogic/veskSoundPlatform.h"
#include "yem/yLog.h"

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
    SoundLog(kiLogWarn, "no DirectSound layer in this build: sound stays off");
    return nullptr;
}

ISoundClock& PlatformSoundClock()
{
    static CEngineSoundClock s_xClock;
    return s_xClock;
}

}  // namespace Vesk
