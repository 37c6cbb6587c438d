#pragma once
// The game server's motion answers for rotation-action and walk-action
// items ("SSeqEd" 1 and 3): an animation controller and a visualisation
// path read into copies, checked, and later laid into the actor's object.
#include "veskLogic/veskAnimCtrl.h"
#include "zem/zemVisPath.h"

#include <cstdint>

class CActor;
class CMsgBlock;

namespace cln {

inline constexpr const char* kpkSeqRotActChannel = "Zem.Client.ItemRotAct";
inline constexpr const char* kpkSeqWalkActChannel = "Zem.Client.ItemWalkAct";

// The seconds the 16-bit key ticks span.
inline constexpr double kfSeqMaxPathSeconds = 65535.0 / 50.0;

// The answer's controller (relative to the answer's start time) and path;
// command 3's path is placed on the terrain when it asks for it. False,
// logged, for another command, an unreadable answer, or times that are not
// finite or lie beyond the tick range; the outputs are then unchanged.
bool SeqReadServerMotion(const CMsgBlock& p_krBlock, Vesk::CAnimCtrl& po_rxCtrl, ZEM::CVisualisationPath& po_rxPath);
// The later of the path's and the controller's end, from their starts.
float SeqMotionLength(const ZEM::CVisualisationPath& p_krPath, const Vesk::CAnimCtrl& p_krCtrl);
// The path at base + item start appended to the object's path list, then
// every queued animation of the controller added to the object's, its end
// moved to the item's time (an open end: the item's end).
void SeqApplyServerMotion(CActor& p_rxActor, ZEM::CVisualisationPath& p_rxPath, const Vesk::CAnimCtrl& p_krCtrl,
                          double p_fBase, float p_fStart, float p_fLength);

}  // namespace cln
