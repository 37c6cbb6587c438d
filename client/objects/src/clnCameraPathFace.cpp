/*
 * A camera path without any content: the evaluations and last-value queries return false and leave
 * their output parameters as they were, and drawing does nothing. Callers must therefore check the
 * result before they use an output. CCameraList::MakePath falls back on this class when no path
 * maker is set.
 */
#include "clnObjects/clnCameraPathFace.h"

namespace cln {

bool CCameraPathFace::EvalPos(double p_dTime, Vec3& po_rvPos)
{
    (void)p_dTime;
    (void)po_rvPos;
    return false;
}

bool CCameraPathFace::EvalRot(double p_dTime, Quat& po_rxRot)
{
    (void)p_dTime;
    (void)po_rxRot;
    return false;
}

bool CCameraPathFace::EvalValue(double p_dTime, float& po_rfValue)
{
    (void)p_dTime;
    (void)po_rfValue;
    return false;
}

bool CCameraPathFace::GetLastPos(Vec3& po_rvPos) const
{
    (void)po_rvPos;
    return false;
}

bool CCameraPathFace::GetLastRot(Quat& po_rxRot) const
{
    (void)po_rxRot;
    return false;
}

bool CCameraPathFace::GetLastValue(float& po_rfValue) const
{
    (void)po_rfValue;
    return false;
}

void CCameraPathFace::DrawDebug(ZEM::IVisPathLines& p_rxLines, uint32_t p_dwPath, uint32_t p_dwKeys, uint32_t p_dwOther)
{
    (void)p_rxLines;
    (void)p_dwPath;
    (void)p_dwKeys;
    (void)p_dwOther;
}

}  // namespace cln
