/*
 * Builds the shared time sync over the game clock on first use.
 */
#include "veskLogic/veskGameTimeSync.h"

#include "veskLogic/veskGameClock.h"

namespace Vesk {

CGameTimeSync& CGameTimeSync::Get()
{
    static CGameTimeSync s_xSync(&CGameClock::Get());
    return s_xSync;
}

}  // namespace Vesk
