/*
 * Default construction uses the global game clock and time sync.
 */
#include "zem/zemTimeMgrBase.h"

#include "veskLogic/veskGameClock.h"
#include "veskLogic/veskGameTimeSync.h"

namespace ZEM {

CTimeMgrBase::CTimeMgrBase() : CTimeMgrBase(Vesk::CGameClock::Get(), Vesk::CGameTimeSync::Get()) {}

}  // namespace ZEM
