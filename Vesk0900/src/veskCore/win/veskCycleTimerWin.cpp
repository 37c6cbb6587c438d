#include "veskCore/veskCycleTimer.h"

#include "veskCore/veskClock.h"

namespace Vesk {

namespace {

// Calibrated at program start, before object statistics read it.
const bool kbCalibrated = (CCycleTimer::Get(), true);

}  // namespace

const CCycleTimer& CCycleTimer::Get()
{
    static const CCycleTimer s_xTimer(CClock::GetInstance().GetSource());
    return s_xTimer;
}

}  // namespace Vesk
