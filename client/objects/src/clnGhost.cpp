// Building previews: class binding, the linked building's mark, drawing.
#include "clnObjects/clnGhost.h"

#include "clnObjects/clnObjLog.h"
#include "clnObjects/clnObjMgr.h"
#include "yem/yFourCC.h"
#include "zem/zemClassNode.h"
#include "zem/zemGfxMgrBase.h"
#include "zem/zemLog.h"
#include "zem/zemObjClassMgrBase.h"

#include <cmath>

CGhost::CGhost(const YStr& p_krClass)
{
    // The type code goes in before the class is looked up, so a preview counts as a building even
    // when its class turns out to be unknown.
    SetType(FourCCCode("BLDG"));
    // The result is ignored: a preview of an unknown class is still constructed, and the failure
    // shows only in the log.
    SetGhostClass(p_krClass);
    m_dwColor = 0;
    SetFlag(kdwGhostFlag, true);
}

// Takes the mark off the linked building. The link is a handle, so a building that no longer
// resolves is simply skipped.
CGhost::~CGhost()
{
    if (CObj* pxObj = m_xLinked.GetObj()) {
        pxObj->SetState(kdwStateUnderGhost, false);
    }
}

// Walks from manager to class manager to class node to class data, and a null at any step ends in
// the same "not found" error. The name is stored first and the class ID before the graphic lookup,
// so a false result can still leave both changed.
bool CGhost::SetGhostClass(const YStr& p_krClass)
{
    m_sGhostClass = p_krClass;
    CObjMgr* pxMgr = CObjMgr::Get();
    ZEM::CObjClassMgrBase* pxClasses = pxMgr != nullptr ? pxMgr->GetServices().GetClassMgr() : nullptr;
    ZEM::CClassNode* pxNode = pxClasses != nullptr ? pxClasses->FindClassNode(p_krClass) : nullptr;
    const ZEM::CObjClassData* pkData = pxNode != nullptr ? pxNode->GetClassData() : nullptr;
    if (pkData == nullptr) {
        ZEM::LogPrint(cln::kpkObjMgrChannel, kiLogError, "Class: '%s' not found! (CObjMgr::SetGhostClass())",
                      p_krClass.c_str());
        return false;
    }
    SetClassID(pkData->m_iClassID);
    // A class without a graphic name is valid: the call succeeds and leaves the graphic entry as
    // it was.
    if (pkData->m_sGfx.IsEmpty()) {
        return true;
    }
    // pxMgr needs no test here, because class data can only have been found through a manager.
    ZEM::CGfxMgrBase* pxGfx = pxMgr->GetServices().GetGfxMgr();
    int32_t iSet = -1;
    int32_t iEntry = -1;
    if (pxGfx == nullptr || !pxGfx->FindGraphicSetEntry(pkData->m_sGfx, iSet, iEntry)) {
        ZEM::LogPrint(cln::kpkObjMgrChannel, kiLogError,
                      "GraphicSetEntry for Class: '%s' not found! (CObjMgr::SetGhostClass()) (%s)", p_krClass.c_str(),
                      pkData->m_sGfx.c_str());
        return false;
    }
    SetGraphicSetEntry(iSet, iEntry);
    return true;
}

// Moves the under-ghost mark from the old building to the new one. The old mark must go first:
// when the same building is linked again it is cleared and then set, while the reverse order would
// leave it unmarked.
void CGhost::SetLinkedObj(CClntHndl p_xHandle)
{
    if (CObj* pxOld = m_xLinked.GetObj()) {
        pxOld->SetState(kdwStateUnderGhost, false);
    }
    m_xLinked = p_xHandle;
    if (CObj* pxNew = m_xLinked.GetObj()) {
        pxNew->SetState(kdwStateUnderGhost, true);
    }
}

// Writes straight to the shared base, so the grid move, debug text update and change report of
// CObj::SetPos don't happen for a preview.
void CGhost::SetGhostPos(const Vec3& p_krvPos)
{
    ZEM::CObjBase::SetPos(p_krvPos.x, p_krvPos.y, p_krvPos.z);
}

void CGhost::SetGhostRot(const Quat& p_krxRot)
{
    ZEM::CObjBase::SetRot(p_krxRot.x, p_krxRot.y, p_krxRot.z, p_krxRot.w);
}

void CGhost::SetRotation(const Vec3& p_krvAngles)
{
    Quat xRot;
    xRot.FromEuler(p_krvAngles.x, p_krvAngles.y, p_krvAngles.z);
    SetGhostRot(xRot);
}

int32_t CGhost::TintMode(uint32_t p_dwColor)
{
    if (p_dwColor == kdwColorRed) {
        return kiTintRed;
    }
    return p_dwColor == kdwColorGreen ? kiTintGreen : kiTintOther;
}

bool CGhost::DrawGhost(cln::IObjRenderer& p_rxRenderer, double p_fTime)
{
    // The renderer's current ghost is put back after drawing, so a caller that had set another one
    // finds it unchanged.
    cln::IObjGhost* pxSaved = p_rxRenderer.m_pxCurrentGhost;
    p_rxRenderer.m_pxCurrentGhost = this;
    cln::TObjPrepareArgs xArgs;
    xArgs.m_fTime = p_fTime;
    xArgs.m_iRenderFlags = TintMode(m_dwColor);
    const bool bDrawn = PrepareRender(p_rxRenderer, xArgs);
    p_rxRenderer.m_pxCurrentGhost = pxSaved;
    return bDrawn;
}

void CGhost::Draw(int32_t p_iLod)
{
    (void)p_iLod;
    CObjMgr* pxMgr = CObjMgr::Get();
    if (pxMgr != nullptr && pxMgr->GetObjRenderer() != nullptr) {
        DrawGhost(*pxMgr->GetObjRenderer(), pxMgr->GetServices().GetGameTime());
    }
}
