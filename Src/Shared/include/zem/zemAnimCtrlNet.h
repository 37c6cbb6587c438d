#pragma once
// The animation controller's network form: its start time and its
// base-animation queue, timed relative to a reference game time, with the
// queue's dump and the game server's step that retires finished slots.
// The blend tracks do not travel.
//
//   controller  bits: start offset s (16, 1/100 s before the reference),
//               slot count (8) | flush | slots
//   slot        packed ints: animation, start frame, frame count |
//               bits: mode (3), speed present, end present,
//               [speed (16, step 0.01)], [end offset (16, 1/100 s after
//               the controller start)] | flush
#include "veskLogic/veskAnimCtrl.h"

#include <cstdint>

class YArc;

namespace ZEM {

inline constexpr const char* kpkAnimCtrlChannel = "Zem.GameShared.AnimCtrl";

// Modes 3, 4 and 5 run again and again.
bool IsLoopMode(int32_t p_iMode);

// Both directions by the archive's mode. Writing moves the controller's
// start to what the reader will get. Reading fills copies and changes the
// controller only when the whole form arrived; false otherwise.
bool DoAnimCtrlNetwork(YArc& p_rxArc, Vesk::CAnimCtrl& p_rxCtrl, double p_fReference);
// One slot timed from the controller start; reading leaves defaults for
// absent fields (speed 25.0, open end).
bool DoBaseSlotNetwork(YArc& p_rxArc, Vesk::CAnimCtrl::CBaseAnim& p_rxSlot, double p_fCtrlStart);

// The queue as one text on the debug output.
void DumpAnimCtrl(const Vesk::CAnimCtrl& p_krCtrl);

// The game server's step: retires slots that ended before p_fNow and
// settles a first slot that played out. True while a base animation still
// plays (the queue is not empty).
bool ValidateAnimCtrl(Vesk::CAnimCtrl& p_rxCtrl, double p_fNow);

}  // namespace ZEM
