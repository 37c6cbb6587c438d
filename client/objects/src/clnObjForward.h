#pragma once
// The two forwarders beside the client object: a base animation request
// passed on to an animation controller, and whether a visualisation path
// has ended by a given time.
#include <cstdint>

namespace Vesk {
class CAnimCtrl;
}  // namespace Vesk

namespace ZEM {
class CVisualisationPath;
}  // namespace ZEM

namespace cln {

// The controller's new count of base animations.
int32_t ObjAddBaseAnim(Vesk::CAnimCtrl& p_rxCtrl, int32_t p_iAnimIndex, int32_t p_iStartFrame, int32_t p_iFrameCount,
                       int32_t p_iMode, double p_fEndTime, float p_fSpeed);
// True when the path's end time is set (not -1) and not later than the time.
bool ObjVisPathEnded(const ZEM::CVisualisationPath& p_krPath, double p_fTime);

}  // namespace cln
