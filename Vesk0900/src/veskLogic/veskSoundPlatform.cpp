#include "veskLogic/veskSoundPlatform.h"

#if !defined(_WIN32)
#include <chrono>

namespace Vesk {

namespace {

// Off Windows the engine clock is not built; a steady clock stands in.
class CSteadySoundClock : public ISoundClock
{
public:
    double GetTimeSec() override
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    uint32_t GetTickMs() override { return static_cast<uint32_t>(GetTimeSec() * 1000.0); }
};

}  // namespace

std::unique_ptr<ISoundDriver> CreatePlatformSoundDriver()
{
    return nullptr;
}

ISoundClock& PlatformSoundClock()
{
    static CSteadySoundClock s_xClock;
    return s_xClock;
}

}  // namespace Vesk
#endif
