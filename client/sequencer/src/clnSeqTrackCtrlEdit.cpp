// World edits of selected objects while the track control is the editor:
// the base position object marks the sequence dirty; in edit mode a moved
// camera marker or the selected item's actor object becomes a key at the
// ruler's frame. The camera markers report here too.
#include "clnObjects/clnCameraInfo.h"
#include "clnSeq/clnActor.h"
#include "clnSeq/clnItemVisPath.h"
#include "clnSeq/clnItemWalkAct.h"
#include "clnSeq/clnSeqCamera.h"
#include "clnSeq/clnSeqTrackCtrl.h"
#include "clnSeq/clnSequence.h"

namespace {

CSeqCamera* TrackCtrlCameraOf(const CSequence& p_krSequence, const CObj& p_krMarker)
{
    for (int32_t i = 0; i < p_krSequence.NumCameras(); ++i) {
        CSeqCamera* pxCamera = p_krSequence.GetCamera(i);
        const CCameraInfo* pkInfo = pxCamera != nullptr ? pxCamera->GetCameraInfo() : nullptr;
        if (pkInfo != nullptr && (pkInfo->GetEye() == &p_krMarker || pkInfo->GetTarget() == &p_krMarker)) {
            return pxCamera;
        }
    }
    return nullptr;
}

template <class TItem>
bool TrackCtrlKeyItem(CSeqTrackElement* p_pxElement, const CObj& p_krObj, bool p_bRotated, int32_t p_iFrame)
{
    auto* pxItem = dynamic_cast<TItem*>(p_pxElement);
    if (pxItem == nullptr) {
        return false;
    }
    if (p_bRotated) {
        pxItem->ObjectRotated(p_krObj.GetRot(), p_iFrame);
    } else {
        pxItem->ObjectMoved(p_krObj.GetPos(), p_iFrame);
    }
    return true;
}

}  // namespace

bool CSeqTrackCtrl::OnObjectMoved(CObj& p_rxObj)
{
    return TakeWorldEdit(p_rxObj, false);
}

bool CSeqTrackCtrl::OnObjectRotated(CObj& p_rxObj)
{
    return TakeWorldEdit(p_rxObj, true);
}

bool CSeqTrackCtrl::TakeWorldEdit(CObj& p_rxObj, bool p_bRotated)
{
    CSequence* pxSequence = GetSequence();
    if (pxSequence == nullptr) {
        return false;
    }
    if (pxSequence->GetBasePosObj() == &p_rxObj) {
        pxSequence->MarkDirty();
    }
    // A marker item (sound, light, particle) follows its moved marker.
    CItemCtrl* pxSelected = GetSelectedItem();
    if (pxSelected != nullptr && pxSelected->GetMarkerObj() == &p_rxObj) {
        if (p_bRotated) {
            pxSelected->ObjectRotated();
        } else {
            pxSelected->ObjectMoved();
        }
        return true;
    }
    if (!m_bEditMode) {
        return false;
    }
    if (TakeCameraEdit(p_rxObj, p_bRotated)) {
        return true;
    }
    CSeqTrackElement* pxElement = pxSelected != nullptr ? pxSelected->GetElement() : nullptr;
    const auto* pkItem = dynamic_cast<const CSeqItem*>(pxElement);
    const CActor* pkActor = pkItem != nullptr ? pkItem->GetActor() : nullptr;
    if (pkActor == nullptr || pkActor->GetObj() != &p_rxObj) {
        return false;
    }
    const int32_t iFrame = GetRulerFrame();
    if (!TrackCtrlKeyItem<CItemVisPath>(pxElement, p_rxObj, p_bRotated, iFrame) &&
        !TrackCtrlKeyItem<CItemWalkAct>(pxElement, p_rxObj, p_bRotated, iFrame)) {
        return false;
    }
    // The new key shows as a marker.
    RefreshRulerKeys();
    return true;
}

// The eye keys its position (a turn its rotation); a moved target turns
// the camera, so it keys the rotation.
bool CSeqTrackCtrl::TakeCameraEdit(CObj& p_rxObj, bool p_bRotated)
{
    const CSequence* pkSequence = GetSequence();
    CSeqCamera* pxCamera = pkSequence != nullptr ? TrackCtrlCameraOf(*pkSequence, p_rxObj) : nullptr;
    const CCameraInfo* pkInfo = pxCamera != nullptr ? pxCamera->GetCameraInfo() : nullptr;
    const CCameraEyeObj* pkEye = pkInfo != nullptr ? pkInfo->GetEye() : nullptr;
    if (pkEye == nullptr) {
        return false;
    }
    const int32_t iFrame = GetRulerFrame();
    if (p_bRotated || &p_rxObj != pkEye) {
        pxCamera->SetRotKey(*pkEye, iFrame);
    } else {
        pxCamera->SetPosKey(*pkEye, iFrame);
    }
    // The new key shows as a marker.
    RefreshRulerKeys();
    return true;
}

bool CSeqTrackCtrl::OnCameraChanged(CObj& p_rxObj)
{
    const CSequence* pkSequence = GetSequence();
    if (!m_bEditMode || pkSequence == nullptr) {
        return false;
    }
    CSeqCamera* pxCamera = TrackCtrlCameraOf(*pkSequence, p_rxObj);
    const CCameraInfo* pkInfo = pxCamera != nullptr ? pxCamera->GetCameraInfo() : nullptr;
    const CCameraEyeObj* pkEye = pkInfo != nullptr ? pkInfo->GetEye() : nullptr;
    if (pkEye == nullptr) {
        return false;
    }
    pxCamera->SetFOVKey(*pkEye, GetRulerFrame());
    // The new key shows as a marker.
    RefreshRulerKeys();
    return true;
}

// The ruler keys the camera whose marker the user selected.
void CSeqTrackCtrl::SelectCameraEye(const CGuid& p_krEyeGuid)
{
    const CSequence* pkSequence = GetSequence();
    cln::ISeqRuler* pxRuler = GetRuler();
    if (pkSequence == nullptr || pxRuler == nullptr) {
        return;
    }
    for (int32_t i = 0; i < pkSequence->NumCameras(); ++i) {
        CSeqCamera* pxCamera = pkSequence->GetCamera(i);
        const CCameraInfo* pkInfo = pxCamera != nullptr ? pxCamera->GetCameraInfo() : nullptr;
        // A camera read from a file gave its eye its own GUID; a new one's
        // eye has another.
        const bool bMatch =
            pkInfo != nullptr && (pkInfo->GetIdent() == p_krEyeGuid ||
                                  (pkInfo->GetEye() != nullptr && pkInfo->GetEye()->GetGuid() == p_krEyeGuid));
        if (bMatch) {
            pxRuler->SetSeqCamera(pxCamera);
            return;
        }
    }
}

void CSeqTrackCtrl::OnCameraFovChanged(CCameraInfo& p_rxCamera)
{
    if (CObj* pxEye = p_rxCamera.GetEye()) {
        OnCameraChanged(*pxEye);
    }
}

// The keys come through the selection's moves and turns (OnObjectMoved,
// OnObjectRotated); the ruler shows the camera's new place.
void CSeqTrackCtrl::OnCameraMoved(CCameraInfo& p_rxCamera)
{
    (void)p_rxCamera;
    RedrawRuler();
}
