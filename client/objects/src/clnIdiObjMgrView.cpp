/*
 * Answers the scenery manager's questions about mode, camera and view by forwarding them to the
 * object manager, its services and its render environment.
 */
#include "clnObjects/clnIdiObjMgrClient.h"
#include "clnObjects/clnModeView.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjRenderIf.h"
#include "clnObjects/clnObjServices.h"

namespace cln {

namespace {

// The manager's environment; one whose members are all absent without.
IObjRenderEnv& IdiObjEnv(CObjMgr& p_rxMgr)
{
    static IObjRenderEnv s_xAbsent;
    return p_rxMgr.GetRenderEnv() != nullptr ? *p_rxMgr.GetRenderEnv() : s_xAbsent;
}

}  // namespace

bool CIdiObjMgrView::IsLevelEditor()
{
    const IModeView* pkMode = m_rxMgr.GetMode();
    // With no mode set the answer is false, so scenery is treated as outside the editor.
    return pkMode != nullptr && pkMode->GetModeKind() == IModeView::kiKindLevelEditor;
}

bool CIdiObjMgrView::IsVideoPlaying()
{
    return IdiObjEnv(m_rxMgr).IsVideoActive();
}

bool CIdiObjMgrView::GetVisibleBlockRange(YRct& po_rxBlocks)
{
    return m_rxMgr.GetServices().GetVisibleBlockRange(po_rxBlocks);
}

Vec3 CIdiObjMgrView::GetCameraEye()
{
    return IdiObjEnv(m_rxMgr).GetCameraEye();
}

int32_t CIdiObjMgrView::GetLodLevel(float p_fDistance)
{
    // Scenery records are not CObj objects, so null is passed in the object's place.
    return m_rxMgr.GetLODLevel(nullptr, p_fDistance);
}

float CIdiObjMgrView::GetBoxDistance(const Vesk::COBox& p_krBox)
{
    return IdiObjEnv(m_rxMgr).GetOBoxDistance(p_krBox);
}

float CIdiObjMgrView::GetMaxViewDistance()
{
    return IdiObjEnv(m_rxMgr).GetViewDepth();
}

}  // namespace cln
