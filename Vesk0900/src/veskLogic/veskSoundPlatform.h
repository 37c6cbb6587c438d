#pragma once
// What the platform gives the 3D sound manager by default.
#include "veskLogic/veskSoundDriver.h"

#include <memory>

namespace Vesk {

// The layer over the platform's sound device; null where there is none.
std::unique_ptr<ISoundDriver> CreatePlatformSoundDriver();
// The engine clock and the tick count.
ISoundClock& PlatformSoundClock();

}  // namespace Vesk
