#pragma once
// The demo's own object descriptions: a building (walls, roof, chimney and a
// tree trunk as one mesh, windows as a translucent mesh, a bill-cloud tree
// crown, a parametric smoke source on the chimney and a link point on the
// ridge) and a unit (a three-bone skeleton, a skinned body with two legs and a pole, a
// cloth banner on the pole, a speed line from its head, and a looping walk
// of eight frames). Textures: scripts/make-demo-textures.py.
#include "testing/tlObjDescWriter.h"

#include <cstdint>

namespace Vesk {
class CGFXObjMgr;
}

namespace tlpeer {

inline constexpr int32_t kiDemoWalkFrames = 8;

tltest::ObjBytes DemoBuildingFile();
tltest::ObjBytes DemoUnitFile();
tltest::ObjBytes DemoUnitWalkFile();

// Gives the loaded unit (object p_iUnit of bank 0) its one animation
// binding: the skeleton's track is the walk (animation p_iWalk). False when
// either is not loaded or the arena is full.
bool BindDemoUnitWalk(Vesk::CGFXObjMgr& p_rxMgr, int32_t p_iUnit, int32_t p_iWalk);

}  // namespace tlpeer
