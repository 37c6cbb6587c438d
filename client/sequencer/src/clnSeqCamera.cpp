/*
 * Holds a sequence camera as a start pose and a keyed path, and pairs it with a camera record
 * created in and deleted through the object manager's camera list. Setting up, loading or moving
 * the camera marks it as changed, and SyncCameraInfo then copies the path into the record, filling
 * empty key tracks from the start pose. The script getters and setters bypass that path and act on
 * the record itself or its eye object. Since the record can disappear from the list, it is looked
 * up again through GetCameraInfo and not used from the stored pointer.
 */
#include "clnSeq/clnSeqCamera.h"

#include "clnObjects/clnCameraInfo.h"
#include "clnObjects/clnCameraList.h"
#include "clnObjects/clnObjMgr.h"
#include "clnSeq/clnSeqHost.h"
#include "clnSeq/clnSeqKinds.h"
#include "clnSeq/clnSequence.h"
#include "clnWorld/clnCameraPathFace.h"
#include "veskCore/veskCamParams.h"
#include "yem/yArc.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yTweakHub.h"

#include <cmath>

namespace {

// One factor shared by all sequence cameras; the tweak registered below is given its address, so
// it must stay a static.
float s_fSeqCamScale = CSeqCamera::kfDefaultScale;

void SeqCamRegisterScale()
{
    // Being a function static, the tweak is registered once, although each camera's constructor
    // calls this function.
    static const YTweakFloat s_xScale("Sequencer", "CamScaleFactor", &s_fSeqCamScale, 0.001f, 2.0f, 0.001f);
    (void)s_xScale;
}

bool SeqCamFinite(const Vec3& p_krvValue)
{
    return std::isfinite(p_krvValue.x) && std::isfinite(p_krvValue.y) && std::isfinite(p_krvValue.z);
}

bool SeqCamFinite(const Quat& p_krxValue)
{
    return std::isfinite(p_krxValue.x) && std::isfinite(p_krxValue.y) && std::isfinite(p_krxValue.z) &&
           std::isfinite(p_krxValue.w);
}

bool SeqCamFinite(float p_fValue)
{
    return std::isfinite(p_fValue);
}

// Covers the parameters that all three key types have in common. The key's value is a vector, a
// quaternion or a float depending on the type, so SeqCamPathFinite tests it separately. An empty
// list passes.
template <class K>
bool SeqCamKeysFinite(const std::vector<K>& p_krvKeys)
{
    for (const K& krKey : p_krvKeys) {
        const float afParams[] = {krKey.m_fA, krKey.m_fB, krKey.m_fC, krKey.m_fD, krKey.m_fE, krKey.m_fReserved};
        for (float fParam : afParams) {
            if (!std::isfinite(fParam)) {
                return false;
            }
        }
    }
    return true;
}

bool SeqCamPathFinite(const cln::CCameraPath& p_krPath)
{
    for (const cln::SCamPosKey& krKey : p_krPath.GetPosKeys()) {
        if (!SeqCamFinite(krKey.m_vValue)) {
            return false;
        }
    }
    for (const cln::SCamRotKey& krKey : p_krPath.GetRotKeys()) {
        if (!SeqCamFinite(krKey.m_xValue)) {
            return false;
        }
    }
    for (const cln::SCamValueKey& krKey : p_krPath.GetValueKeys()) {
        if (!SeqCamFinite(krKey.m_fValue)) {
            return false;
        }
    }
    return SeqCamKeysFinite(p_krPath.GetPosKeys()) && SeqCamKeysFinite(p_krPath.GetRotKeys()) &&
           SeqCamKeysFinite(p_krPath.GetValueKeys());
}

// Logs the reason and drops the archive, but cannot end the caller's work, so callers return
// straight after it.
void SeqCamRefuse(YArc& p_rxArc, const char* p_pkWhat)
{
    YLogHook::Log(kpkSeqCameraChannel, kiLogWarn, "sequence camera: %s ends the read", p_pkWhat);
    p_rxArc.Drop();
}

}  // namespace

CSeqCamera::CSeqCamera()
{
    SeqCamRegisterScale();
    m_xPath.SetStartTime(0.0, true);
}

CSeqCamera::~CSeqCamera()
{
    CObjMgr* pxMgr = CObjMgr::Get();
    // The record is deleted only if the list still holds it, which avoids deleting it twice. A
    // non-null result also proves that the manager exists, so pxMgr is used without a test.
    if (CCameraInfo* pxInfo = GetCameraInfo()) {
        pxMgr->GetCameras().DeleteCamera(pxInfo);
    }
}

float CSeqCamera::ScaleFactor()
{
    return s_fSeqCamScale;
}

// Works without an object manager too: the start pose is stored, but there is no record, so the
// script getters give their defaults.
void CSeqCamera::Init(CSequence& p_rxSequence, const YStr& p_krName, const Vesk::CCameraParams& p_krParams)
{
    m_pxSequence = &p_rxSequence;
    CObjMgr* pxMgr = CObjMgr::Get();
    CCameraInfo* pxInfo = pxMgr != nullptr ? pxMgr->GetCameras().CreateCamera() : nullptr;
    Quat xRot;
    const Vec3& krvEye = p_krParams.m_vEye;
    const Vec3& krvAt = p_krParams.m_vLookAt;
    // The rotation comes from the direction eye to look-at: eye (1, 2, 3) and look-at (1, 2, 8)
    // give (0, 0, 5).
    xRot.FromDir(Vec3(krvAt.x - krvEye.x, krvAt.y - krvEye.y, krvAt.z - krvEye.z));
    if (pxInfo != nullptr) {
        m_pxInfo = pxInfo;
        *pxInfo->GetCamera() = p_krParams;
        pxInfo->SetFromCameraParams(p_krParams);
        pxInfo->SetName(p_krName);
    } else {
        YLogHook::Log(kpkSeqCameraChannel, kiLogWarn, "camera '%s': no object manager, no camera record",
                      p_krName.c_str());
    }
    m_vStartPos = p_krParams.m_vEye;
    m_xStartRot = xRot;
    m_fStartFov = p_krParams.m_fFov;
    m_xPath.SetStartTime(0.0, true);
    m_bChanged = true;
    // Drops the old property control, so GetPropCtrl builds a new one for the camera as it is now.
    m_pxPropCtrl.reset();
}

// Compares the stored pointer with the list's entries and does not follow it, because the record
// may have been deleted through the list in the meantime. Null means there is no usable record.
CCameraInfo* CSeqCamera::GetCameraInfo() const
{
    CObjMgr* pxMgr = CObjMgr::Get();
    if (pxMgr == nullptr || m_pxInfo == nullptr) {
        return nullptr;
    }
    const cln::CCameraList& krList = pxMgr->GetCameras();
    for (int32_t i = 0; i < krList.NumCameras(); ++i) {
        if (krList.GetCameraAt(i) == m_pxInfo) {
            return m_pxInfo;
        }
    }
    return nullptr;
}

CGuid CSeqCamera::GetGuid() const
{
    const CCameraInfo* pkInfo = GetCameraInfo();
    return pkInfo != nullptr ? pkInfo->GetIdent() : CGuid();
}

void CSeqCamera::DoYArc(YArc& p_rxArc)
{
    CCameraInfo* pxInfo = GetCameraInfo();
    if (pxInfo == nullptr) {
        SeqCamRefuse(p_rxArc, "no camera record");
        return;
    }
    // The locals serve both directions: they are written out when saving and filled when loading.
    // They start from the members, so a field that an older version lacks keeps its present value;
    // a version 1 archive, for instance, changes neither the imported flag nor the start link.
    uint32_t iVersion = kiArcVersion;
    Vec3 vStartPos = m_vStartPos;
    Quat xStartRot = m_xStartRot;
    float fStartFov = m_fStartFov;
    uint8_t byImported = m_bImported ? 1 : 0;
    uint32_t dwLink = m_dwStartLink;
    ::DoYArc(p_rxArc, iVersion);
    if (p_rxArc.Reading() && iVersion > kiArcVersion) {
        SeqCamRefuse(p_rxArc, "a newer version");
        return;
    }
    ::DoYArc(p_rxArc, vStartPos.x);
    ::DoYArc(p_rxArc, vStartPos.y);
    ::DoYArc(p_rxArc, vStartPos.z);
    ::DoYArc(p_rxArc, xStartRot.x);
    ::DoYArc(p_rxArc, xStartRot.y);
    ::DoYArc(p_rxArc, xStartRot.z);
    ::DoYArc(p_rxArc, xStartRot.w);
    if (iVersion >= 1) {
        ::DoYArc(p_rxArc, fStartFov);
    }
    // The order of fields is the archive format: the path and the record lie between the field of
    // view and the later additions, so new fields must go at the end under a higher version.
    if (!p_rxArc.IsOpen() || !m_xPath.DoYArc(p_rxArc) || !pxInfo->DoYArc(p_rxArc)) {
        return;
    }
    if (iVersion >= 2) {
        ::DoYArc(p_rxArc, byImported);
    }
    if (iVersion >= 3) {
        ::DoYArc(p_rxArc, dwLink);
    }
    if (!p_rxArc.Reading()) {
        return;
    }
    if (!SeqCamFinite(vStartPos) || !SeqCamFinite(xStartRot) || !SeqCamFinite(fStartFov) ||
        !SeqCamPathFinite(m_xPath)) {
        // The path was read in place, so it has to be reset here, while the start values are still
        // in locals and are simply not taken over.
        m_xPath.SetStartTime(0.0, true);
        SeqCamRefuse(p_rxArc, "a value that is not finite");
        return;
    }
    m_vStartPos = vStartPos;
    m_xStartRot = xStartRot;
    m_fStartFov = fStartFov;
    m_bImported = byImported != 0;
    m_dwStartLink = dwLink;
    m_bChanged = true;
}

void CSeqCamera::SyncCameraInfo()
{
    if (!m_bChanged) {
        return;
    }
    CCameraInfo* pxInfo = GetCameraInfo();
    // The record offers only a general path; keys can be written just when it is the keyed
    // adapter. Otherwise the changed mark stays set and the next call tries again.
    auto* pxAdapter = pxInfo != nullptr ? dynamic_cast<cln::CCameraPathAdapter*>(&pxInfo->UsePath()) : nullptr;
    if (pxAdapter == nullptr) {
        static bool s_bLogged = false;
        cln::SeqLogAbsent(s_bLogged, "the camera records' keyed paths", kpkSeqCameraChannel);
        return;
    }
    cln::CCameraPath& rxPath = pxAdapter->GetPath();
    rxPath = m_xPath;
    // The start time is changed in the copy only, so m_xPath keeps its own. A camera without a
    // sequence starts at 0.
    rxPath.SetStartTime(m_pxSequence != nullptr ? m_pxSequence->GetStartTime() : 0.0, false);
    const double dStart = rxPath.GetStartTime();
    // Each empty track gets a single key from the start pose: with a start time of 12.0 and no
    // position keys, the copy has one at 12.0 holding m_vStartPos.
    if (rxPath.GetPosKeys().empty()) {
        rxPath.AddPosKey(m_vStartPos, dStart);
    }
    if (rxPath.GetRotKeys().empty()) {
        rxPath.AddRotKey(m_xStartRot, dStart);
    }
    if (rxPath.GetValueKeys().empty()) {
        rxPath.AddValueKey(m_fStartFov, dStart);
    }
    // Must follow the keys added above, so that they count towards the end time.
    rxPath.UpdateEndTime();
    m_bChanged = false;
}

// Moves the start position, the position keys and the world position by the same amount, so they
// stay in step; rotation and value keys are unaffected. A non-finite offset is refused because it
// would spoil every position it is added to.
void CSeqCamera::TranslatePath(const Vec3& p_krvBy)
{
    if (!SeqCamFinite(p_krvBy)) {
        return;
    }
    m_vStartPos = Vec3(m_vStartPos.x + p_krvBy.x, m_vStartPos.y + p_krvBy.y, m_vStartPos.z + p_krvBy.z);
    for (cln::SCamPosKey& rxKey : m_xPath.EditPosKeys()) {
        rxKey.m_vValue = Vec3(rxKey.m_vValue.x + p_krvBy.x, rxKey.m_vValue.y + p_krvBy.y, rxKey.m_vValue.z + p_krvBy.z);
    }
    m_vWorldPos = Vec3(m_vWorldPos.x + p_krvBy.x, m_vWorldPos.y + p_krvBy.y, m_vWorldPos.z + p_krvBy.z);
    m_bChanged = true;
}

// ---- script methods ----

float CSeqCamera::GetFOV() const
{
    const CCameraInfo* pkInfo = GetCameraInfo();
    const CCameraEyeObj* pkEye = pkInfo != nullptr ? pkInfo->GetEye() : nullptr;
    return pkEye != nullptr ? pkEye->GetFOV() : 0.0f;
}

// Changes the eye object only. The start field of view and the changed mark stay as they are, so
// this value does not enter the path on the next sync.
void CSeqCamera::SetFOV(float p_fFov)
{
    if (!cln::SeqFiniteOk(p_fFov, "camera field of view")) {
        return;
    }
    const CCameraInfo* pkInfo = GetCameraInfo();
    if (CCameraEyeObj* pxEye = pkInfo != nullptr ? pkInfo->GetEye() : nullptr) {
        pxEye->SetFOV(p_fFov);
    }
}

YStr CSeqCamera::GetName() const
{
    const CCameraInfo* pkInfo = GetCameraInfo();
    return pkInfo != nullptr ? pkInfo->GetName() : YStr();
}

void CSeqCamera::SetName(const YStr& p_krName)
{
    if (CCameraInfo* pxInfo = GetCameraInfo()) {
        pxInfo->SetName(p_krName);
    }
}

Vec3 CSeqCamera::GetPos() const
{
    const CCameraInfo* pkInfo = GetCameraInfo();
    const CCameraEyeObj* pkEye = pkInfo != nullptr ? pkInfo->GetEye() : nullptr;
    return pkEye != nullptr ? pkEye->GetPos() : Vec3();
}

// Like SetFOV, this acts on the eye and leaves the start position and the path keys alone;
// TranslatePath is the way to move those.
void CSeqCamera::SetPos(const Vec3& p_krvPos)
{
    if (!cln::SeqFiniteOk(p_krvPos, "camera position")) {
        return;
    }
    const CCameraInfo* pkInfo = GetCameraInfo();
    if (CCameraEyeObj* pxEye = pkInfo != nullptr ? pkInfo->GetEye() : nullptr) {
        pxEye->SetPos(p_krvPos.x, p_krvPos.y, p_krvPos.z);
    }
}

Quat CSeqCamera::GetRot() const
{
    const CCameraInfo* pkInfo = GetCameraInfo();
    const CCameraEyeObj* pkEye = pkInfo != nullptr ? pkInfo->GetEye() : nullptr;
    return pkEye != nullptr ? pkEye->GetRot() : Quat();
}

void CSeqCamera::SetRot(const Quat& p_krxRot)
{
    if (!cln::SeqFiniteOk(p_krxRot, "camera rotation")) {
        return;
    }
    const CCameraInfo* pkInfo = GetCameraInfo();
    if (CCameraEyeObj* pxEye = pkInfo != nullptr ? pkInfo->GetEye() : nullptr) {
        pxEye->SetRot(p_krxRot.x, p_krxRot.y, p_krxRot.z, p_krxRot.w);
    }
}

bool CSeqCamera::IsSelected() const
{
    const CCameraInfo* pkInfo = GetCameraInfo();
    return pkInfo != nullptr && pkInfo->IsSelected();
}

// Built on first request and owned by the camera, so the pointer is good until the next Init or
// the camera's end.
CPropCtrl* CSeqCamera::GetPropCtrl()
{
    if (m_pxPropCtrl == nullptr) {
        m_pxPropCtrl = std::make_unique<CSeqCameraPropCtrl>(*this);
    }
    return m_pxPropCtrl.get();
}
