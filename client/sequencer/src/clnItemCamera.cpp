/*
 * Ties a span of the sequence to one camera, known by its GUID, and gives the editor rows to
 * choose and edit that camera. Each call looks the GUID up anew: FindCamera asks the sequence,
 * FindCameraInfo asks the object manager, and either may give null while the other does not. Row
 * edits go to those two objects; the chooser alone changes the item's GUID. AddKey carries the
 * editor's view into the sequence camera, and AssumePosition carries the camera's view back to the
 * editor.
 */
#include "clnSeq/clnItemCamera.h"

#include "clnObjects/clnCameraInfo.h"
#include "clnObjects/clnCameraList.h"
#include "clnObjects/clnObjMgr.h"
#include "clnSeq/clnSeqCamera.h"
#include "clnSeq/clnSeqEditorLinks.h"
#include "clnSeq/clnSeqHost.h"
#include "clnSeq/clnSequence.h"
#include "veskCore/veskCamParams.h"
#include "yem/yArc.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <cstring>

namespace {

// clang-format off
constexpr SeqItemWindowDesc kxCameraWindow = {
    "Camera", "Camera", 0xffc87696, 0xffffacf2, false, 0, 8, true,
};
// clang-format on

constexpr int32_t kiCamRowAddKey = 0;
// These numbers are shared by GetProperty and SetProperty. A new row needs a case in both and a
// kiRows that counts it, since GetNumProperties returns that constant.
constexpr int32_t kiCamRowChooser = 1;
constexpr int32_t kiCamRowFov = 2;
constexpr int32_t kiCamRowAssume = 3;
constexpr int32_t kiCamRowMode = 4;
constexpr int32_t kiCamRowSelectEye = 5;
constexpr int32_t kiCamRowSelectTarget = 6;
// Serves as the text shown when no camera is found and as the mark by which ChooserRow knows that
// state.
constexpr const char* kpkCamNoChoice = "<select camera>";
constexpr double kdCamPi = 3.14159265358979323846;

PropRowDesc CamButtonRow(const char* p_pkLabel, bool p_bEnabled)
{
    PropRowDesc xRow;
    xRow.m_iKind = kiPropButton;
    xRow.m_sLabel = p_pkLabel;
    xRow.m_bEnabled = p_bEnabled;
    return xRow;
}

void CamSelectOnly(CObj* p_pxObj)
{
    // Without an object the present selection stays as it is.
    if (p_pxObj != nullptr) {
        cln::ISeqHost::Get().SelectOnly(*p_pxObj);
    }
}

}  // namespace

CItemCamera::~CItemCamera() = default;

const SeqItemWindowDesc& CItemCamera::WindowDesc()
{
    return kxCameraWindow;
}

const SeqItemWindowDesc& CItemCamera::GetWindowDesc() const
{
    return WindowDesc();
}

std::unique_ptr<CItemPropCtrl> CItemCamera::NewPropCtrl(cln::ISeqItemWindow* p_pxWindow)
{
    return std::make_unique<CItemPropCtrlCamera>(p_pxWindow, *this);
}

CObj* CItemCamera::GetActorObj() const
{
    const CObjMgr* pkMgr = CObjMgr::Get();
    return pkMgr != nullptr ? pkMgr->GetObj(m_xCamera) : nullptr;
}

void CItemCamera::SetStart(float p_fStart, bool p_bClamp)
{
    // Held to 0 before the comparison, so moving an item that already starts at 0 to -2 counts as
    // no change and leaves the window alone.
    const float fStart = p_fStart < 0.0f ? 0.0f : p_fStart;
    if (fStart == GetStart()) {
        return;
    }
    CSeqGlobalItem::SetStart(fStart, p_bClamp);
    if (GetCtrl() != nullptr) {
        GetCtrl()->Replace();
    }
}

void CItemCamera::SetLength(float p_fLength, bool p_bClamp)
{
    if (p_fLength == GetLength()) {
        return;
    }
    CSeqGlobalItem::SetLength(p_fLength, p_bClamp);
    if (GetCtrl() != nullptr) {
        GetCtrl()->Replace();
    }
}

void CItemCamera::DoYArc(YArc& p_rxArc)
{
    CSeqGlobalItem::DoYArc(p_rxArc);
    uint32_t iVersion = kiKindVersion;
    ::DoYArc(p_rxArc, iVersion);
    uint8_t aiGuid[CGuid::kiBytes];
    // The buffer is filled with the present GUID first, so the same two calls can write it out or
    // overwrite it.
    std::memcpy(aiGuid, m_xCamera.GetBytes(), sizeof aiGuid);
    // The two blocks cover bytes 0 to 15, so CGuid::kiBytes must not be less than 16.
    p_rxArc.DoData(aiGuid, 8);
    p_rxArc.DoData(aiGuid + 8, 8);
    // Only reading changes the item. The bytes are set directly, not through SetCamera, so loading
    // does not mark the sequence dirty here.
    if (p_rxArc.Reading()) {
        m_xCamera.SetBytes(aiGuid);
    }
}

void CItemCamera::SetCamera(const CGuid& p_krGuid)
{
    m_xCamera = p_krGuid;
    // An item outside any sequence just takes the GUID. Inside one, the sequence is marked dirty
    // even if the same camera was chosen again.
    if (CSequence* pxSequence = GetSequence()) {
        pxSequence->MarkDirty();
    }
}

// Null when the item is in no sequence. Callers also take null to mean that the sequence does not
// have this camera.
CSeqCamera* CItemCamera::FindCamera() const
{
    const CSequence* pkSequence = GetSequence();
    return pkSequence != nullptr ? pkSequence->GetCamera(m_xCamera) : nullptr;
}

CCameraInfo* CItemCamera::FindCameraInfo() const
{
    CObjMgr* pxMgr = CObjMgr::Get();
    return pxMgr != nullptr ? pxMgr->GetCameras().FindCameraByGuid(m_xCamera) : nullptr;
}

void CItemCamera::UpdateBarText()
{
    const CSeqCamera* pkCamera = FindCamera();
    // The name is kept in the item as well as sent to the window, so it is set even while the item
    // has no window.
    m_sBarText = pkCamera != nullptr ? pkCamera->GetName() : YStr("camera item");
    if (GetCtrl() != nullptr) {
        GetCtrl()->SetText(m_sBarText);
    }
}

// ---- rows ----

int32_t CItemPropCtrlCamera::GetNumProperties()
{
    // Asking for the row count also renews the bar's name, so the bar follows the camera when the
    // rows are asked for again.
    m_rxCamera.UpdateBarText();
    return kiRows;
}

PropRowDesc CItemPropCtrlCamera::ChooserRow() const
{
    PropRowDesc xRow;
    const CCameraInfo* pkInfo = m_rxCamera.FindCameraInfo();
    xRow.m_sValue = pkInfo != nullptr ? pkInfo->GetName() : YStr(kpkCamNoChoice);
    if (CObjMgr* pxMgr = CObjMgr::Get()) {
        const cln::CCameraList& krList = pxMgr->GetCameras();
        for (int32_t i = 0; i < krList.NumCameras(); ++i) {
            // A tab follows each name, the last one too. With cameras A and B the list is "A",
            // tab, "B", tab.
            xRow.m_sChoices = xRow.m_sChoices + krList.GetCameraAt(i)->GetName() + "\t";
        }
    }
    // The placeholder joins the list only while it is the shown value, so it is no longer offered
    // once a camera is found.
    if (xRow.m_sValue == YStr(kpkCamNoChoice)) {
        xRow.m_sChoices = xRow.m_sChoices + kpkCamNoChoice;
    }
    return xRow;
}

PropRowDesc CItemPropCtrlCamera::FovRow() const
{
    PropRowDesc xRow;
    xRow.m_iKind = kiPropReal;
    xRow.m_sLabel = "Field of View";
    xRow.m_sChoices = "5.0\t180.0\t5.0\t45.0";
    const CSeqCamera* pkCamera = m_rxCamera.FindCamera();
    // The camera stores radians and the row shows degrees: 0.7854 becomes 45.0. Without a sequence
    // camera the row shows 45.
    double dDegrees = pkCamera != nullptr ? static_cast<double>(pkCamera->GetFOV()) * 180.0 / kdCamPi : 45.0;
    // Affects the shown text alone, not the camera. Less than 5 degrees shows as 45, not as 5;
    // more than 180 shows as 180.
    dDegrees = dDegrees < 5.0 ? 45.0 : (dDegrees > 180.0 ? 180.0 : dDegrees);
    xRow.m_sValue = YStr::Create("%.1f", dDegrees);
    return xRow;
}

PropRowDesc CItemPropCtrlCamera::GetProperty(int32_t p_iRow)
{
    const bool bCamera = m_rxCamera.FindCamera() != nullptr;
    const CCameraInfo* pkInfo = m_rxCamera.FindCameraInfo();
    switch (p_iRow) {
    case kiCamRowAddKey:
        return CamButtonRow("Add Key", true);
    case kiCamRowChooser:
        return ChooserRow();
    case kiCamRowFov:
        return FovRow();
    case kiCamRowAssume:
        return CamButtonRow("Assume Position", true);
    case kiCamRowMode: {
        PropRowDesc xRow;
        xRow.m_sChoices = "FreeCamera\tTargetCamera";
        // Without a scene camera the row falls back to FreeCamera.
        const bool bTarget = pkInfo != nullptr && pkInfo->GetMode() == CCameraInfo::kiModeTurn;
        xRow.m_sValue = bTarget ? "TargetCamera" : "FreeCamera";
        // Enabled by the sequence camera, while the two select buttons below depend on the scene
        // camera, the target button on its turn mode as well.
        xRow.m_bEnabled = bCamera;
        return xRow;
    }
    case kiCamRowSelectEye:
        return CamButtonRow("Select Camera", pkInfo != nullptr);
    case kiCamRowSelectTarget:
        return CamButtonRow("Select Target", pkInfo != nullptr && pkInfo->GetMode() == CCameraInfo::kiModeTurn);
    default:
        return PropRowDesc();
    }
}

bool CItemPropCtrlCamera::SetProperty(int32_t p_iRow, const YStr& p_krText)
{
    CSeqCamera* pxCamera = m_rxCamera.FindCamera();
    CCameraInfo* pxInfo = m_rxCamera.FindCameraInfo();
    switch (p_iRow) {
    case kiCamRowAddKey:
        AddKey();
        return true;
    case kiCamRowChooser:
        ChooseCamera(p_krText);
        return true;
    case kiCamRowFov: {
        const double dDegrees = cln::PropTextReal(p_krText);
        // NaN fails the test too.
        if (pxCamera != nullptr && dDegrees > 0.0) {
            // Back to radians with pi as the upper limit: 90 becomes 1.5708, while 200 would be
            // 3.49 and is held to pi. Zero and negative angles never get here and leave the camera
            // unchanged.
            const double dRadians = dDegrees * kdCamPi / 180.0;
            pxCamera->SetFOV(static_cast<float>(dRadians > kdCamPi ? kdCamPi : dRadians));
        }
        return true;
    }
    case kiCamRowAssume:
        AssumePosition();
        return true;
    case kiCamRowMode:
        if (pxCamera != nullptr && pxInfo != nullptr) {
            // Any text other than "TargetCamera" chooses the free mode.
            const bool bFree = !(p_krText == YStr("TargetCamera"));
            pxInfo->SetMode(bFree ? CCameraInfo::kiModeTogether : CCameraInfo::kiModeTurn);
        }
        return true;
    case kiCamRowSelectEye:
        // The two select rows change the editor's selection and no property, and they return
        // false.
        CamSelectOnly(pxInfo != nullptr ? pxInfo->GetEye() : nullptr);
        return false;
    case kiCamRowSelectTarget:
        CamSelectOnly(pxInfo != nullptr ? pxInfo->GetTarget() : nullptr);
        return false;
    default:
        return false;
    }
}

void CItemPropCtrlCamera::ChooseCamera(const YStr& p_krName)
{
    CObjMgr* pxMgr = CObjMgr::Get();
    const CCameraInfo* pkInfo = pxMgr != nullptr ? pxMgr->GetCameras().FindCameraByName(p_krName) : nullptr;
    // The placeholder text ends here too, unless a camera bears that name. The item then keeps the
    // GUID it had.
    if (pkInfo == nullptr) {
        YLogHook::Log(kpkItemCameraChannel, kiLogError, "invalid camera");
        return;
    }
    m_rxCamera.SetCamera(pkInfo->GetIdent());
}

void CItemPropCtrlCamera::AssumePosition()
{
    const CSeqCamera* pkCamera = m_rxCamera.FindCamera();
    const CCameraInfo* pkInfo = pkCamera != nullptr ? pkCamera->GetCameraInfo() : nullptr;
    CSequence* pxSequence = m_rxCamera.GetSequence();
    cln::ISeqEditor* pxEditor = pxSequence != nullptr ? pxSequence->GetEditor() : nullptr;
    if (pkInfo != nullptr && pkInfo->GetCamera() != nullptr && pxEditor != nullptr) {
        // The editor is handed a copy, so its argument cannot change if the live camera moves
        // during the call.
        const Vesk::CCameraParams xCopy = *pkInfo->GetCamera();
        pxEditor->OnUpdateCameraView(*pxSequence, xCopy);
    }
}

void CItemPropCtrlCamera::AddKey()
{
    CSeqCamera* pxCamera = m_rxCamera.FindCamera();
    CSequence* pxSequence = m_rxCamera.GetSequence();
    cln::ISeqEditor* pxEditor = pxSequence != nullptr ? pxSequence->GetEditor() : nullptr;
    Vesk::CCameraParams xView;
    // All conditions are settled before the camera is touched, so a refusal changes nothing. The
    // editor's null test must come before IsEditMode, and GetViewCamera comes last because it
    // fills xView.
    if (pxEditor == nullptr || !pxEditor->IsEditMode() || pxCamera == nullptr ||
        !cln::ISeqHost::Get().GetViewCamera(xView)) {
        YLogHook::Log(kpkItemCameraChannel, kiLogError, "Not in Edit mode or no Sequence camera!");
        return;
    }
    const Vec3 vPos = pxCamera->GetPos();
    const Vec3& krvEye = xView.m_vEye;
    // Position, rotation and field of view are each set only if they differ, compared exactly. A
    // view that has only turned leaves the position alone.
    if (vPos.x != krvEye.x || vPos.y != krvEye.y || vPos.z != krvEye.z) {
        pxCamera->SetPos(krvEye);
    }
    Quat xRot;
    // The rotation comes from the direction from eye to look-at point alone; the view's up vector
    // is not used.
    xRot.FromDir(Vec3(xView.m_vLookAt.x - krvEye.x, xView.m_vLookAt.y - krvEye.y, xView.m_vLookAt.z - krvEye.z));
    const Quat xOld = pxCamera->GetRot();
    // Compares the four components, so a quaternion and its negative count as different although
    // they describe the same turn.
    if (xOld.x != xRot.x || xOld.y != xRot.y || xOld.z != xRot.z || xOld.w != xRot.w) {
        pxCamera->SetRot(xRot);
    }
    if (xView.m_fFov != pxCamera->GetFOV()) {
        pxCamera->SetFOV(xView.m_fFov);
    }
    // Comes after the setters, so that the ruler is refreshed with the changes already made.
    pxEditor->RefreshRulerKeys();
}
