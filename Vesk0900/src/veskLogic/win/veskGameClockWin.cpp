/*
 * Builds the shared game clock on first use and returns it.
 */
#include "veskLogic/veskGameClock.h"

#include "veskCore/veskClock.h"

namespace Vesk {

CGameClock& CGameClock::Get()
{
    static CGameClock s_xClock(CClock::GetInstance(), GetGameClock());
    return s_xClock;
}

}  // namespace Vesk
