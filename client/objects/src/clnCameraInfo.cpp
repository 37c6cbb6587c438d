/*
 * Keeps a camera as two marker objects, an eye and a target, beside a parameter record and a key
 * path. Moving or rotating a marker runs the CObj version first and then calls back into the
 * record, which adjusts the other marker or the aim, copies both positions to the parameters and
 * tells the editor. Animate works from the path instead: it writes the eye and the field of view,
 * then places the target from them. Markers are looked up by handle at each use, so most steps
 * must cope with a missing one.
 */
#include "clnObjects/clnCameraInfo.h"

#include "clnObjects/clnCameraList.h"
#include "clnObjects/clnObjGuid.h"
#include "clnObjects/clnObjLog.h"
#include "clnObjects/clnObjMgr.h"
#include "veskCore/veskCamParams.h"
#include "veskCore/veskGeometry.h"
#include "yem/yArc.h"
#include "zem/zemGfxMgrBase.h"
#include "zem/zemLog.h"
#include "zem/zemObjBase.h"

using Vesk::operator+;
using Vesk::operator-;
using Vesk::operator*;

namespace {

constexpr uint32_t kdwCameraEyeSuspended = 0x1000;

void CameraBindGfx(CObjMgr& p_rxMgr, CObj& p_rxMarker, const char* p_pkAlias)
{
    const ZEM::CGfxMgrBase* pkGfx = p_rxMgr.GetServices().GetGfxMgr();
    int32_t iSet = -1;
    int32_t iEntry = -1;
    // An alias without a graphic set entry leaves the marker's graphic as it was.
    if (pkGfx != nullptr && pkGfx->FindGraphicSetEntry(YStr(p_pkAlias), iSet, iEntry)) {
        p_rxMarker.SetGraphicSetEntry(iSet, iEntry);
    }
}

template <class T>
CClntHndl CameraAddMarker(CObjMgr& p_rxMgr, T* p_pxMarker)
{
    p_pxMarker->SetGuid(cln::NewObjGuid());
    const CClntHndl xHandle = p_rxMgr.AddObj(p_pxMarker);
    // When the table is full the marker is deleted here, so callers must check the handle before
    // they touch their own pointer again.
    if (xHandle.AsInt() == CClntHndl::kiNone) {
        ZEM::LogPrint(cln::kpkObjMgrChannel, kiLogWarn, "camera marker: object table full");
        delete p_pxMarker;
    }
    return xHandle;
}

cln::ICameraEditor* CameraEditor()
{
    CObjMgr* pxMgr = CObjMgr::Get();
    return pxMgr != nullptr ? pxMgr->GetCameras().EditorInEditorMode() : nullptr;
}

}  // namespace

Vec3 CameraForward(const Quat& p_krxRot)
{
    // Forward is the local +Y axis, so an unrotated camera looks along (0, 1, 0).
    Vec3 vAxis(0.0f, 1.0f, 0.0f);
    p_krxRot.VecRotateU(vAxis);
    return vAxis;
}

// ---- markers ----

void CCameraEyeObj::Rotate(const Quat& p_krxQ)
{
    const CObj* pkTarget = m_pxCamera != nullptr ? m_pxCamera->GetTarget() : nullptr;
    // Measured before the turn, so that the record can put the target back at the same distance
    // along the new direction; 0 without a target.
    const float fDistance = pkTarget != nullptr ? Vesk::Length(pkTarget->GetPos() - GetPos()) : 0.0f;
    CObj::Rotate(p_krxQ);
    if (m_pxCamera != nullptr) {
        m_pxCamera->OnEyeRotated(fDistance);
    }
}

void CCameraEyeObj::SetSelected(bool p_bOn)
{
    CObj::SetSelected(p_bOn);
    if (m_pxCamera != nullptr) {
        m_pxCamera->OnMarkerSelected();
    }
}

void CCameraEyeObj::MoveBy(const Vec3& p_krvOffset)
{
    CObj::MoveBy(p_krvOffset);
    if (m_pxCamera != nullptr) {
        m_pxCamera->OnEyeMoved(p_krvOffset);
    }
}

void CCameraEyeObj::SetFOV(float p_fFov)
{
    m_fFov = p_fFov;
    if (m_pxCamera != nullptr) {
        m_pxCamera->OnEyeFovChanged();
    }
}

void CCameraTargetObj::SetSelected(bool p_bOn)
{
    CObj::SetSelected(p_bOn);
    if (m_pxCamera != nullptr) {
        m_pxCamera->OnMarkerSelected();
    }
}

void CCameraTargetObj::MoveBy(const Vec3& p_krvOffset)
{
    CObj::MoveBy(p_krvOffset);
    if (m_pxCamera != nullptr) {
        m_pxCamera->OnTargetMoved();
    }
}

// ---- the record ----

CCameraInfo::CCameraInfo(CObjMgr& p_rxMgr, std::unique_ptr<cln::CCameraPathFace> p_pxPath)
    : m_rxMgr(p_rxMgr),
      m_xGuid(cln::NewObjGuid()),
      m_pxParams(std::make_unique<Vesk::CCameraParams>()),
      m_pxPath(p_pxPath != nullptr ? std::move(p_pxPath) : std::make_unique<cln::CCameraPathFace>())
{
    auto* pxEye = new CCameraEyeObj(this);
    m_xEye = CameraAddMarker(m_rxMgr, pxEye);
    if (m_xEye.AsInt() != CClntHndl::kiNone) {
        CameraBindGfx(m_rxMgr, *pxEye, "CameraEye");
    }
    auto* pxTarget = new CCameraTargetObj(this);
    m_xTarget = CameraAddMarker(m_rxMgr, pxTarget);
    if (m_xTarget.AsInt() != CClntHndl::kiNone) {
        CameraBindGfx(m_rxMgr, *pxTarget, "CameraTarget");
        // The target starts hidden; SetMode and SetVisible show it in turn mode.
        pxTarget->SetVisibleMask(0);
    }
    m_pxPath->SetStartTime(0.0);
}

CCameraInfo::~CCameraInfo()
{
    ReleaseMarkers();
}

void CCameraInfo::ReleaseMarkers()
{
    if (CCameraEyeObj* pxEye = GetEye()) {
        // Detach needs the live object, so it comes before the delete.
        pxEye->Detach();
        m_rxMgr.DeleteObj(m_xEye);
    }
    if (CCameraTargetObj* pxTarget = GetTarget()) {
        pxTarget->Detach();
        m_rxMgr.DeleteObj(m_xTarget);
    }
    m_xEye = CClntHndl();
    m_xTarget = CClntHndl();
}

CCameraEyeObj* CCameraInfo::GetEye() const
{
    // Only while the marker is still this record's: the handle may have gone
    // stale with the manager's reset.
    auto* pxEye = dynamic_cast<CCameraEyeObj*>(m_rxMgr.GetObjByHandle(m_xEye));
    // Another camera's eye would pass the cast as well, so the owner is compared too.
    return pxEye != nullptr && pxEye->GetCameraInfo() == this ? pxEye : nullptr;
}

CCameraTargetObj* CCameraInfo::GetTarget() const
{
    auto* pxTarget = dynamic_cast<CCameraTargetObj*>(m_rxMgr.GetObjByHandle(m_xTarget));
    return pxTarget != nullptr && pxTarget->GetCameraInfo() == this ? pxTarget : nullptr;
}

void CCameraInfo::ShowMarker(CObj* p_pxMarker, bool p_bShow)
{
    if (p_pxMarker != nullptr) {
        p_pxMarker->SetVisibleMask(p_bShow ? 255 : 0);
    }
}

void CCameraInfo::SetVisible(bool p_bVisible)
{
    m_dwFlags = p_bVisible ? (m_dwFlags | kdwFlagVisible) : (m_dwFlags & ~kdwFlagVisible);
    ShowMarker(GetEye(), p_bVisible);
    // The target shows only when the camera is visible and in turn mode.
    ShowMarker(GetTarget(), p_bVisible && m_iMode == kiModeTurn);
}

void CCameraInfo::SetMode(int32_t p_iMode)
{
    m_iMode = p_iMode;
    ShowMarker(GetTarget(), p_iMode == kiModeTurn);
}

bool CCameraInfo::IsSelected() const
{
    const CObj* pkEye = GetEye();
    const CObj* pkTarget = GetTarget();
    return (pkEye != nullptr && pkEye->IsSelected()) || (pkTarget != nullptr && pkTarget->IsSelected());
}

void CCameraInfo::ReAim()
{
    CCameraEyeObj* pxEye = GetEye();
    const CObj* pkTarget = GetTarget();
    if (pxEye == nullptr || pkTarget == nullptr) {
        return;
    }
    Quat xRot;
    xRot.FromDir(pkTarget->GetPos() - pxEye->GetPos());
    // SetRot and not Rotate: the eye's Rotate calls OnEyeRotated, which can lead straight back
    // here.
    pxEye->SetRot(xRot.x, xRot.y, xRot.z, xRot.w);
}

void CCameraInfo::CopyToParams()
{
    const CObj* pkEye = GetEye();
    const CObj* pkTarget = GetTarget();
    // Both or neither: with a marker missing, the parameters keep their last eye and look-at
    // point.
    if (pkEye != nullptr && pkTarget != nullptr) {
        m_pxParams->m_vEye = pkEye->GetPos();
        m_pxParams->m_vLookAt = pkTarget->GetPos();
    }
}

void CCameraInfo::PlaceTargetAhead(float p_fDistance)
{
    const CObj* pkEye = GetEye();
    CCameraTargetObj* pxTarget = GetTarget();
    if (pkEye == nullptr || pxTarget == nullptr) {
        return;
    }
    // An unrotated eye at (1, 2, 0) and a distance of 5 put the target at (1, 7, 0).
    const Vec3 vAt = pkEye->GetPos() + CameraForward(pkEye->GetRot()) * p_fDistance;
    // The base SetPos sets the place without the MoveBy callback, which would re-aim the eye; the
    // grid entry is then updated by hand.
    pxTarget->ZEM::CObjBase::SetPos(vAt.x, vAt.y, vAt.z);
    pxTarget->UpdateGridEntry();
}

void CCameraInfo::TellEditorMoved()
{
    if (cln::ICameraEditor* pxEditor = CameraEditor()) {
        pxEditor->OnCameraMoved(*this);
    }
}

void CCameraInfo::OnEyeMoved(const Vec3& p_krvOffset)
{
    if (m_iMode == kiModeTogether) {
        if (CCameraTargetObj* pxTarget = GetTarget()) {
            // The qualified call skips the target's own MoveBy, whose callback would re-aim the
            // eye and tell the editor a second time.
            pxTarget->CObj::MoveBy(p_krvOffset);
            pxTarget->UpdateGridEntry();
        }
    } else {
        // In the other modes the target stays put and the eye turns to keep facing it.
        ReAim();
    }
    CopyToParams();
    TellEditorMoved();
}

void CCameraInfo::OnEyeRotated(float p_fTargetDistance)
{
    if (m_iMode == kiModeTogether) {
        PlaceTargetAhead(p_fTargetDistance);
    } else {
        // Outside together mode the target decides the aim, so the rotation just made is replaced
        // by the direction to the target.
        ReAim();
    }
    CopyToParams();
    TellEditorMoved();
}

void CCameraInfo::OnTargetMoved()
{
    // Done in every mode: moving the target turns the eye and never shifts it. The copy follows so
    // that the parameters get the new look-at point.
    ReAim();
    CopyToParams();
    TellEditorMoved();
}

void CCameraInfo::OnMarkerSelected()
{
    const CObj* pkEye = GetEye();
    cln::ICameraEditor* pxEditor = CameraEditor();
    if (pkEye != nullptr && pxEditor != nullptr) {
        pxEditor->SelectCameraEye(pkEye->GetGuid());
    }
}

void CCameraInfo::OnEyeFovChanged()
{
    if (cln::ICameraEditor* pxEditor = CameraEditor()) {
        pxEditor->OnCameraFovChanged(*this);
    }
}

void CCameraInfo::SetFromCameraParams(const Vesk::CCameraParams& p_krParams)
{
    CCameraEyeObj* pxEye = GetEye();
    if (pxEye == nullptr) {
        return;
    }
    const Vec3& krvEye = p_krParams.m_vEye;
    pxEye->ZEM::CObjBase::SetPos(krvEye.x, krvEye.y, krvEye.z);
    pxEye->UpdateGridEntry();
    Quat xRot;
    // The look-at point gives only the direction here; the target marker ends up kfTargetAhead
    // from the eye, however far away that point is.
    xRot.FromDir(p_krParams.m_vLookAt - krvEye);
    pxEye->SetRot(xRot.x, xRot.y, xRot.z, xRot.w);
    pxEye->SetFOV(p_krParams.m_fFov);
    PlaceTargetAhead(kfTargetAhead);
}

// ---- animation ----

void CCameraInfo::ApplyPathAt(double p_dTime)
{
    // Not tested for null: Animate has checked the eye before it calls this or ApplyLastKeys.
    CCameraEyeObj* pxEye = GetEye();
    cln::CCameraPathFace& rxPath = *m_pxPath;
    if (rxPath.NumPosKeys() > 0) {
        Vec3 vPos;
        // If the path gives no value for this time the last key is used; if that fails too, the
        // eye stays where it is. Rotation and field of view follow the same pattern.
        if (rxPath.EvalPos(p_dTime, vPos) || rxPath.GetLastPos(vPos)) {
            pxEye->ZEM::CObjBase::SetPos(vPos.x, vPos.y, vPos.z);
        }
    }
    if (rxPath.NumRotKeys() > 0) {
        Quat xRot;
        if (rxPath.EvalRot(p_dTime, xRot) || rxPath.GetLastRot(xRot)) {
            pxEye->ZEM::CObjBase::SetRot(xRot.x, xRot.y, xRot.z, xRot.w);
        }
    }
    if (rxPath.NumValueKeys() > 0) {
        float fFov = 0.0f;
        if (rxPath.EvalValue(p_dTime, fFov) || rxPath.GetLastValue(fFov)) {
            // Written straight to the parameters, so playback does not send the editor a
            // field-of-view change through SetFOV.
            m_pxParams->m_fFov = fFov;
        }
    }
}

void CCameraInfo::ApplyLastKeys()
{
    CCameraEyeObj* pxEye = GetEye();
    Vec3 vPos;
    if (m_pxPath->GetLastPos(vPos)) {
        pxEye->ZEM::CObjBase::SetPos(vPos.x, vPos.y, vPos.z);
    }
    Quat xRot;
    if (m_pxPath->GetLastRot(xRot)) {
        pxEye->ZEM::CObjBase::SetRot(xRot.x, xRot.y, xRot.z, xRot.w);
    }
    float fFov = 0.0f;
    if (m_pxPath->GetLastValue(fFov)) {
        m_pxParams->m_fFov = fFov;
    }
}

void CCameraInfo::Animate(double p_dTime)
{
    CCameraEyeObj* pxEye = GetEye();
    // A missing marker or a suspended eye leaves everything as it was, the animated flag included.
    if (pxEye == nullptr || GetTarget() == nullptr || (pxEye->GetFlags() & kdwCameraEyeSuspended) != 0) {
        return;
    }
    // Cleared first, so the early return below leaves the camera marked as not animated.
    m_dwFlags &= ~kdwFlagAnimated;
    const double dStart = m_pxPath->GetStartTime();
    const double dEnd = m_pxPath->GetEndTime();
    // The end is exclusive: with start 2 and end 10, time 2 plays the path, time 10 takes the last
    // keys, and time 1 leaves the markers alone.
    if (dStart <= p_dTime && p_dTime < dEnd) {
        ApplyPathAt(p_dTime);
    } else if (dEnd == -1.0 || p_dTime < dEnd) {
        // Before the start, or with an end time of -1, the markers keep their pose and only the
        // parameters are refreshed from them.
        CopyToParams();
        return;
    } else {
        ApplyLastKeys();
    }
    // The path holds no target position, so the target is derived from the eye's new pose and must
    // come after it.
    PlaceTargetAhead(kfTargetAhead);
    m_dwFlags |= kdwFlagAnimated;
    // The path steps use the base setters, so the eye's grid entry is brought up to date once
    // here.
    pxEye->UpdateGridEntry();
    CopyToParams();
}
