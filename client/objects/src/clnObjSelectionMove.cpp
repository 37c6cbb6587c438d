// Moving and turning a selection, the grid, overlap, ray and debug-box services,
// and the anchor point of an object.
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjLog.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjSelection.h"
#include "veskCore/veskGeometryIntersect.h"
#include "zem/zemLog.h"
#include "zem/zemUpdateFlags.h"

cln::IDebugBoxes* CObjSelection::ms_pxDebugBoxes = nullptr;

void CObjSelection::Rotate(const Vec3& p_krvAngles)
{
    Quat xRot;
    xRot.FromEuler(p_krvAngles.x, p_krvAngles.y, p_krvAngles.z);
    Rotate(xRot);
}

void CObjSelection::Rotate(const Quat& p_krxRot)
{
    // A single entry turns by its own Rotate and needs no pivot, so the cached box is not
    // consulted.
    if (NumEntries() == 1) {
        if (CObj* pxObj = (*this)[0].GetObj()) {
            pxObj->Rotate(p_krxRot);
        }
        return;
    }
    // Taken once before the loop, so that every member goes round the same point.
    const Vec3 vPivot = m_xBox.GetCenter();
    for (int32_t i = 0; i < NumEntries(); ++i) {
        if (CObj* pxObj = (*this)[i].GetObj()) {
            pxObj->RotateAround(p_krxRot, vPivot);
        }
    }
}

void CObjSelection::SetPos(const Vec3& p_krvPos)
{
    // The target becomes an offset, which keeps the members' distances to each other: from x = 2
    // to x = 5 each one moves by 3. The reference is the object's own position for a single entry
    // and the box centre for several.
    const Vec3 vNow = GetPos();
    Translate(Vec3(p_krvPos.x - vNow.x, p_krvPos.y - vNow.y, p_krvPos.z - vNow.z));
}

void CObjSelection::Translate(const Vec3& p_krvOffset)
{
    if (NumEntries() == 0) {
        return;
    }
    // The cached box is shifted with its members instead of being rebuilt, so a following SetPos
    // measures from the new centre.
    m_xBox.m_vOrigin = Vec3(m_xBox.m_vOrigin.x + p_krvOffset.x, m_xBox.m_vOrigin.y + p_krvOffset.y,
                            m_xBox.m_vOrigin.z + p_krvOffset.z);
    for (int32_t i = 0; i < NumEntries(); ++i) {
        if (CObj* pxObj = (*this)[i].GetObj()) {
            pxObj->MoveBy(p_krvOffset);
            pxObj->UpdateGridEntry();
        }
    }
}

void CObjSelection::UpdatePos()
{
    ReportMoved(false);
}

void CObjSelection::UpdateRot()
{
    ReportMoved(true);
}

// Every member reports the change; the mode's sequence editor is offered
// them in turn until one becomes a key.
void CObjSelection::ReportMoved(bool p_bRotated)
{
    // All members report before the editor is offered the first, and they do so in every mode. The
    // flag is the same for moves and turns; p_bRotated matters only to the sequence editor.
    for (int32_t i = 0; i < NumEntries(); ++i) {
        if (CObj* pxObj = (*this)[i].GetObj()) {
            pxObj->OnChanged(ZEM::UF_PosRot);
        }
    }
    CObjMgr* pxMgr = CObjMgr::Get();
    cln::IModeView* pxMode = pxMgr != nullptr ? pxMgr->GetMode() : nullptr;
    if (pxMode == nullptr || pxMode->GetModeKind() != cln::IModeView::kiKindLevelEditor) {
        return;
    }
    for (int32_t i = 0; i < NumEntries(); ++i) {
        CObj* pxObj = (*this)[i].GetObj();
        if (pxObj != nullptr && pxMode->HandToSeqEditor(*pxObj, p_bRotated)) {
            return;
        }
    }
}

void CObjSelection::ReGrid()
{
    CObjMgr* pxMgr = CObjMgr::Get();
    if (pxMgr == nullptr) {
        return;
    }
    // Moves no object; it only has the manager bring its grid up to date with the members.
    for (int32_t i = 0; i < NumEntries(); ++i) {
        if (CObj* pxObj = (*this)[i].GetObj()) {
            pxMgr->MoveObjInGrid(*pxObj);
        }
    }
}

bool CObjSelection::IsHitByRay(const Vesk::CRay& p_krRay) const
{
    for (int32_t i = 0; i < NumEntries(); ++i) {
        const CObj* pkObj = (*this)[i].GetObj();
        // Tests each member's box rather than the shared one, so a ray through the gap between two
        // members is no hit.
        if (pkObj != nullptr && Vesk::IntersectRayOBoxSlab(p_krRay, pkObj->GetOBox())) {
            return true;
        }
    }
    return false;
}

bool CObjSelection::OverlapsAABox(const Vesk::CAABox& p_krBox) const
{
    for (int32_t i = 0; i < NumEntries(); ++i) {
        const CObj* pkObj = (*this)[i].GetObj();
        if (pkObj == nullptr) {
            continue;
        }
        Vesk::CAABox xBounds;
        // The bounds are aligned to the axes, so a turned object can count as overlapping although
        // its own box does not reach the other.
        xBounds.FromOBox(pkObj->GetOBox());
        const Vec3 vMax = xBounds.GetMax();
        const Vec3 vOtherMax = p_krBox.GetMax();
        // Two spans meet when each starts no later than the other ends, and this must hold on all
        // three axes. Touching counts: 0..2 and 2..5 overlap.
        if (xBounds.m_vOrigin.x <= vOtherMax.x && p_krBox.m_vOrigin.x <= vMax.x && xBounds.m_vOrigin.y <= vOtherMax.y &&
            p_krBox.m_vOrigin.y <= vMax.y && xBounds.m_vOrigin.z <= vOtherMax.z && p_krBox.m_vOrigin.z <= vMax.z) {
            return true;
        }
    }
    return false;
}

void CObjSelection::DrawDebugBoxes() const
{
    if (ms_pxDebugBoxes == nullptr) {
        // One flag for all selections, so a call per frame does not flood the log.
        static bool ms_bLogged = false;
        if (!ms_bLogged) {
            ms_bLogged = true;
            ZEM::LogPrint(cln::kpkObjMgrChannel, kiLogInfo, "No debug drawing: the selection's boxes are not drawn");
        }
        return;
    }
    for (int32_t i = 0; i < NumEntries(); ++i) {
        if (const CObj* pkObj = (*this)[i].GetObj()) {
            ms_pxDebugBoxes->DrawOBox(pkObj->GetOBox(), kiDebugBoxColour);
        }
    }
}

namespace cln {

bool GetObjAnchor(const CObj* p_pkObj, Vec3& po_rvPoint, Vesk::COBox& po_rxBox)
{
    // On null neither output is written, so callers must check the result first.
    if (p_pkObj == nullptr) {
        return false;
    }
    const Vec3 vPos = p_pkObj->GetPos();
    if (p_pkObj->HasGroupedChildren()) {
        po_rxBox = p_pkObj->GetGroupOBox(false);
        const Vec3 vCentre = po_rxBox.GetCenter();
        // The point lies nine tenths of the way from the object's position to the centre of the
        // group box: position 10 and centre 20 give 19.
        po_rvPoint = Vec3(vPos.x + 0.9f * (vCentre.x - vPos.x), vPos.y + 0.9f * (vCentre.y - vPos.y),
                          vPos.z + 0.9f * (vCentre.z - vPos.z));
    } else {
        po_rxBox = p_pkObj->GetOBox();
        po_rvPoint = po_rxBox.GetCenter();
    }
    // Either of the two bits is enough. The test comes last so that it overrides the point from
    // both branches, while the box stays as chosen.
    if ((p_pkObj->GetFlags() & 0x18000u) != 0) {
        po_rvPoint = vPos;
    }
    return true;
}

}  // namespace cln
