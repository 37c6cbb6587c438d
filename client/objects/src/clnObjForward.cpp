/*
 * Hands a base animation request to its controller and tests a path's end time, keeping no state.
 */
#include "clnObjForward.h"

#include "veskLogic/veskAnimCtrl.h"
#include "zem/zemVisPath.h"

namespace cln {

int32_t ObjAddBaseAnim(Vesk::CAnimCtrl& p_rxCtrl, int32_t p_iAnimIndex, int32_t p_iStartFrame, int32_t p_iFrameCount,
                       int32_t p_iMode, double p_fEndTime, float p_fSpeed)
{
    return p_rxCtrl.AddBaseAnim(p_iAnimIndex, p_iStartFrame, p_iFrameCount, p_iMode, p_fEndTime, p_fSpeed);
}

bool ObjVisPathEnded(const ZEM::CVisualisationPath& p_krPath, double p_fTime)
{
    const double fEnd = p_krPath.GetEndTime();
    // The exact comparison works because -1.0 is a marker, not a computed time. An end equal to
    // the time counts as ended.
    return fEnd != -1.0 && fEnd <= p_fTime;
}

}  // namespace cln
