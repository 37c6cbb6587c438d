// Scripts' input controllers and camera controllers: a script class derived
// from one makes the native object and receives the desktop's input.
#include "bndCameraNatives.h"
#include "bndClient.zslbind.h"

#include "clnApp/clnClientWrap.h"
#include "clnApp/clnDesktop.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <cstring>
#include <functional>

namespace {

// Picks the instance that stands for the whole script object: the root holder when there is one,
// otherwise the instance itself. The native controllers are given this one, so that an object made
// as part of a derived script class is tied to the outer object.
CClassInstance* ScriptOf(CClassInstance* p_pxSelf)
{
    return p_pxSelf->m_pxRootHolder != nullptr ? p_pxSelf->m_pxRootHolder : p_pxSelf;
}

// Reads a vector from an untyped script address by copying its bytes, so the address needs no
// particular alignment. A null address yields (0, 0, 0).
Vec3 Vec3At(const void* p_pkBytes)
{
    Vec3 vValue(0.0F, 0.0F, 0.0F);
    if (p_pkBytes != nullptr) {
        std::memcpy(&vValue, p_pkBytes, sizeof(vValue));
    }
    return vValue;
}

// The counterpart of Vec3At: writes the vector back, and does nothing when the script gave no
// address.
void Vec3To(void* p_pBytes, const Vec3& p_krvValue)
{
    if (p_pBytes != nullptr) {
        std::memcpy(p_pBytes, &p_krvValue, sizeof(p_krvValue));
    }
}

// A set handed in for one call: the controller works on a copy.
void WithCamera(const Vesk::CCameraParams* p_pkParams, const std::function<void(const cln::CCamera*)>& p_krxDo)
{
    // Null is passed on as null, so the controller's own handling of a missing camera applies.
    if (p_pkParams == nullptr) {
        p_krxDo(nullptr);
        return;
    }
    // The copy lives only until this function returns, so the callback must not keep its address.
    // Changes to it do not reach the script's set.
    const cln::CCamera xCamera = bnd::CameraFromParams(*p_pkParams);
    p_krxDo(&xCamera);
}

}  // namespace

// ---- CInputController ----

cln::CInputController* ZslNative_CInputController_constructor(CClassInstance* p_pxSelf)
{
    // The object made is the script-aware subclass. ZslNative_CDesktop_SetInputController depends
    // on that, since it refuses a controller that has no desktop link.
    return new bnd::CScriptInputController(ScriptOf(p_pxSelf));
}

bool ZslNative_CInputController_HandleMsg(cln::CInputController* p_pxSelf, uint32_t p_dwType, uint32_t p_dwFlags,
                                          int32_t p_iKey, int32_t p_iX, int32_t p_iY)
{
    // The type arrives unsigned from the script and is cast to the signed parameter of HandleMsg.
    return p_pxSelf->HandleMsg(static_cast<int32_t>(p_dwType), p_dwFlags, p_iKey, p_iX, p_iY);
}

void ZslNative_CInputController_Render(cln::CInputController* p_pxSelf)
{
    p_pxSelf->Render();
}

// ---- CCameraControllerBase ----

cln::CCameraControllerBase* ZslNative_CCameraControllerBase_constructor(CClassInstance* p_pxSelf)
{
    // Making the script-aware subclass matters later: GetCamera and SetCamera work only on a
    // CScriptCameraController.
    return new bnd::CScriptCameraController(p_pxSelf->m_pxProcess, ScriptOf(p_pxSelf));
}

bool ZslNative_CCameraControllerBase_AddControllerModule(cln::CCameraControllerBase* p_pxSelf,
                                                         cln::CCameraControllerModule* p_pxModule)
{
    return p_pxSelf->AddControllerModule(p_pxModule);
}

void ZslNative_CCameraControllerBase_AllModulesUpdateFromCamera(cln::CCameraControllerBase* p_pxSelf)
{
    // The guard is built before the controller call and destroyed after it, so its work brackets
    // the change. It has to be a named local; an unnamed temporary would be gone before the call.
    // The functions below that set the eye, look-at, up vector, field of view or a module's camera
    // follow the same pattern.
    bnd::CCameraSync xSync(p_pxSelf);
    p_pxSelf->AllModulesUpdateFromCamera();
}

void ZslNative_CCameraControllerBase_AllModulesUpdateFromCamera_2(cln::CCameraControllerBase* p_pxSelf,
                                                                  Vesk::CCameraParams* p_pxCamera)
{
    bnd::CCameraSync xSync(p_pxSelf);
    // A null camera from the script still reaches the controller, as a null pointer.
    WithCamera(p_pxCamera, [&](const cln::CCamera* p_pkCamera) { p_pxSelf->AllModulesUpdateFromCamera(p_pkCamera); });
}

void ZslNative_CCameraControllerBase_CalcFreeCameraPoints(cln::CCameraControllerBase* p_pxSelf, const Vec3& p_kvrCurEye,
                                                          const Vec3& p_kvrCurLookAt, void* po_vrNewEye,
                                                          void* po_vrNewLookAt)
{
    // Both points are read in first, so a value the controller leaves alone is written back
    // unchanged. Without an address, the controller works on a zero vector and the result is
    // dropped.
    Vec3 vEye = Vec3At(po_vrNewEye);
    Vec3 vLookAt = Vec3At(po_vrNewLookAt);
    p_pxSelf->CalcFreeCameraPoints(p_kvrCurEye, p_kvrCurLookAt, vEye, vLookAt);
    Vec3To(po_vrNewEye, vEye);
    Vec3To(po_vrNewLookAt, vLookAt);
}

bool ZslNative_CCameraControllerBase_CamInterpolateFloat(cln::CCameraControllerBase*, float* po_rfSrc, float p_fTgt,
                                                         float p_fFactor)
{
    // The null test comes first and short-circuits, so the reference is never formed from a null
    // pointer. Without a source the answer is false, the same as for no movement.
    return po_rfSrc != nullptr && cln::CCameraControllerBase::CamInterpolateFloat(*po_rfSrc, p_fTgt, p_fFactor);
}

bool ZslNative_CCameraControllerBase_CamInterpolateVec3(cln::CCameraControllerBase*, void* po_rvSrc, const Vec3& p_vTgt,
                                                        float p_fFactor)
{
    if (po_rvSrc == nullptr) {
        return false;
    }
    // Works on a local copy because the script's address is untyped.
    Vec3 vSrc = Vec3At(po_rvSrc);
    const bool bMoving = cln::CCameraControllerBase::CamInterpolateVec3(vSrc, p_vTgt, p_fFactor);
    // Written back whatever the result, so a last step that ends the movement is not lost.
    Vec3To(po_rvSrc, vSrc);
    return bMoving;
}

void ZslNative_CCameraControllerBase_CheckScreenBorders(cln::CCameraControllerBase* p_pxSelf, int32_t p_iPosX,
                                                        int32_t p_iPosY, uint32_t* po_rdwBorders)
{
    // The controller needs a variable to write to even when the script passes none. Starting at
    // zero means no border bits are set unless the controller sets them.
    uint32_t dwBorders = 0;
    p_pxSelf->CheckScreenBorders(p_iPosX, p_iPosY, dwBorders);
    if (po_rdwBorders != nullptr) {
        *po_rdwBorders = dwBorders;
    }
}

float ZslNative_CCameraControllerBase_CheckScreenBordersLoose(cln::CCameraControllerBase* p_pxSelf, int32_t p_iPosX,
                                                              int32_t p_iPosY, uint32_t* po_rdwBorders)
{
    uint32_t dwBorders = 0;
    const float fResult = p_pxSelf->CheckScreenBordersLoose(p_iPosX, p_iPosY, dwBorders);
    // Only the border bits are optional; the float result is returned with or without an address
    // for them.
    if (po_rdwBorders != nullptr) {
        *po_rdwBorders = dwBorders;
    }
    return fResult;
}

bool ZslNative_CCameraControllerBase_DesktopWindowIsHovered(cln::CCameraControllerBase* p_pxSelf)
{
    return p_pxSelf->DesktopWindowIsHovered();
}

void ZslNative_CCameraControllerBase_EnableMouseWrapAutoReset(cln::CCameraControllerBase* p_pxSelf)
{
    p_pxSelf->EnableMouseWrapAutoReset();
}

void ZslNative_CCameraControllerBase_FromCameraToModule(cln::CCameraControllerBase* p_pxSelf,
                                                        Vesk::CCameraParams* p_pxCamera, const YStr& p_sModuleName)
{
    // Taken before WithCamera, so the guard covers both the conversion of the parameter set and
    // the update of the module.
    bnd::CCameraSync xSync(p_pxSelf);
    WithCamera(p_pxCamera,
               [&](const cln::CCamera* p_pkCamera) { p_pxSelf->FromCameraToModule(p_pkCamera, p_sModuleName); });
}

Vesk::CCameraParams* ZslNative_CCameraControllerBase_GetCamera(cln::CCameraControllerBase* p_pxSelf)
{
    // Only script-made controllers carry a script camera. For any other kind the cast yields null,
    // and so does the function.
    auto* pxScripted = dynamic_cast<bnd::CScriptCameraController*>(p_pxSelf);
    return pxScripted != nullptr ? pxScripted->GetScriptCamera() : nullptr;
}

bool ZslNative_CCameraControllerBase_GetClampToWorld(cln::CCameraControllerBase* p_pxSelf)
{
    return p_pxSelf->GetClampToWorld();
}

cln::CCameraControllerModule* ZslNative_CCameraControllerBase_GetControllerModule(cln::CCameraControllerBase* p_pxSelf,
                                                                                  const YStr& p_sModuleName)
{
    return p_pxSelf->GetControllerModule(p_sModuleName);
}

cln::CCameraControllerModule* ZslNative_CCameraControllerBase_GetCurrentModule(cln::CCameraControllerBase* p_pxSelf)
{
    return p_pxSelf->GetCurrentModule();
}

Vec3 ZslNative_CCameraControllerBase_GetEye(cln::CCameraControllerBase* p_pxSelf)
{
    return p_pxSelf->GetEye();
}

float ZslNative_CCameraControllerBase_GetFOV(cln::CCameraControllerBase* p_pxSelf)
{
    return p_pxSelf->GetFOV();
}

bool ZslNative_CCameraControllerBase_GetFollowGround(cln::CCameraControllerBase* p_pxSelf)
{
    return p_pxSelf->GetFollowGround();
}

bool ZslNative_CCameraControllerBase_GetGroundSnapping(cln::CCameraControllerBase* p_pxSelf)
{
    return p_pxSelf->GetGroundSnapping();
}

float ZslNative_CCameraControllerBase_GetInterpolatedBoundingBase(cln::CCameraControllerBase* p_pxSelf, float p_fX,
                                                                  float p_fY)
{
    return p_pxSelf->GetInterpolatedBoundingBase(p_fX, p_fY);
}

float ZslNative_CCameraControllerBase_GetInterpolatedBoundingHeight(cln::CCameraControllerBase* p_pxSelf, float p_fX,
                                                                    float p_fY)
{
    return p_pxSelf->GetInterpolatedBoundingHeight(p_fX, p_fY);
}

Vec3 ZslNative_CCameraControllerBase_GetLookAt(cln::CCameraControllerBase* p_pxSelf)
{
    return p_pxSelf->GetLookAt();
}

float ZslNative_CCameraControllerBase_GetMousePanSpeed()
{
    // Static, so there is no controller argument: the speed is one value shared by all camera
    // controllers.
    return cln::CCameraControllerBase::GetMousePanSpeed();
}

cln::CCameraControllerModule* ZslNative_CCameraControllerBase_GetNextModule(cln::CCameraControllerBase* p_pxSelf)
{
    return p_pxSelf->GetNextModule();
}

int32_t ZslNative_CCameraControllerBase_GetScreenBorderMargin(cln::CCameraControllerBase* p_pxSelf)
{
    return p_pxSelf->GetScreenBorderMargin();
}

float ZslNative_CCameraControllerBase_GetSmoothHeight(cln::CCameraControllerBase* p_pxSelf, float p_fX, float p_fY)
{
    return p_pxSelf->GetSmoothHeight(p_fX, p_fY);
}

Vec3 ZslNative_CCameraControllerBase_GetSnapOffset(cln::CCameraControllerBase* p_pxSelf)
{
    return p_pxSelf->GetSnapOffset();
}

float ZslNative_CCameraControllerBase_GetTransitionSpeed(cln::CCameraControllerBase* p_pxSelf)
{
    return p_pxSelf->GetTransitionSpeed();
}

Vec3 ZslNative_CCameraControllerBase_GetUp(cln::CCameraControllerBase* p_pxSelf)
{
    return p_pxSelf->GetUp();
}

bool ZslNative_CCameraControllerBase_Init(cln::CCameraControllerBase* p_pxSelf)
{
    bnd::CCameraSync xSync(p_pxSelf);
    // The result is computed before xSync is destroyed, so the guard finishes after Init has run.
    return p_pxSelf->Init();
}

// The camera's holder, not its parameter set: the controller must see the
// script delete it.
void ZslNative_CCameraControllerBase_SetCamera(cln::CCameraControllerBase* p_pxSelf, CBindCall& p_rxCall,
                                               Vesk::CCameraParams* p_pxCamera)
{
    if (auto* pxScripted = dynamic_cast<bnd::CScriptCameraController*>(p_pxSelf)) {
        // Instance(0) is the holder of the first script argument, the camera. A null camera clears
        // the holder instead of looking one up.
        pxScripted->SetScriptCamera(p_pxCamera != nullptr ? p_rxCall.Instance(0) : nullptr);
        // Has to follow SetScriptCamera, so that it acts on the new camera and not on the one
        // before.
        pxScripted->PushCamera();
        return;
    }
    // A controller of another kind is left unchanged, and the script sees only this warning
    // because the function returns nothing.
    YLogHook::Log(cln::kpkCameraControllerChannel, kiLogWarn, "SetCamera: only a script-made controller takes one");
}

void ZslNative_CCameraControllerBase_SetCameraTarget(cln::CCameraControllerBase* p_pxSelf, const Vec3& p_vPos,
                                                     bool p_bImmediate)
{
    bnd::CCameraSync xSync(p_pxSelf);
    p_pxSelf->SetCameraTarget(p_vPos, p_bImmediate);
}

void ZslNative_CCameraControllerBase_SetCameraTarget_2(cln::CCameraControllerBase* p_pxSelf, const Vec3& p_vPos)
{
    // The short form means "not immediate". It takes no guard of its own, since the function it
    // calls already holds one and a second would nest.
    ZslNative_CCameraControllerBase_SetCameraTarget(p_pxSelf, p_vPos, false);
}

void ZslNative_CCameraControllerBase_SetClampToWorld(cln::CCameraControllerBase* p_pxSelf, bool p_bClamp)
{
    // Settings such as this one, ground following, snapping, the border margin and the transition
    // speed are passed on without a CCameraSync, unlike the setters that change a camera.
    p_pxSelf->SetClampToWorld(p_bClamp);
}

void ZslNative_CCameraControllerBase_SetEye(cln::CCameraControllerBase* p_pxSelf, const Vec3& p_vEye)
{
    bnd::CCameraSync xSync(p_pxSelf);
    p_pxSelf->SetEye(p_vEye);
}

void ZslNative_CCameraControllerBase_SetEyeAndLookat(cln::CCameraControllerBase* p_pxSelf, const Vec3& p_vEye,
                                                     const Vec3& p_vLookAt, bool p_bImmediate)
{
    bnd::CCameraSync xSync(p_pxSelf);
    p_pxSelf->SetEyeAndLookat(p_vEye, p_vLookAt, p_bImmediate);
}

void ZslNative_CCameraControllerBase_SetEyeAndLookat_2(cln::CCameraControllerBase* p_pxSelf, const Vec3& p_vEye,
                                                       const Vec3& p_vLookAt)
{
    // As with SetCameraTarget, the short form passes false for immediate and leaves the guard to
    // the full version.
    ZslNative_CCameraControllerBase_SetEyeAndLookat(p_pxSelf, p_vEye, p_vLookAt, false);
}

void ZslNative_CCameraControllerBase_SetFOV(cln::CCameraControllerBase* p_pxSelf, float p_fFOV)
{
    bnd::CCameraSync xSync(p_pxSelf);
    p_pxSelf->SetFOV(p_fFOV);
}

void ZslNative_CCameraControllerBase_SetFollowGround(cln::CCameraControllerBase* p_pxSelf, bool p_bFollow)
{
    p_pxSelf->SetFollowGround(p_bFollow);
}

void ZslNative_CCameraControllerBase_SetGroundSnapping(cln::CCameraControllerBase* p_pxSelf, bool p_bSnap)
{
    p_pxSelf->SetGroundSnapping(p_bSnap);
}

void ZslNative_CCameraControllerBase_SetLookAt(cln::CCameraControllerBase* p_pxSelf, const Vec3& p_vLookAt)
{
    bnd::CCameraSync xSync(p_pxSelf);
    p_pxSelf->SetLookAt(p_vLookAt);
}

void ZslNative_CCameraControllerBase_SetModuleCamera(cln::CCameraControllerBase* p_pxSelf, const YStr& p_sModuleName,
                                                     Vesk::CCameraParams* p_pxCamera)
{
    // Unlike the calls that go through WithCamera, this one cannot pass null on: the parameter set
    // is dereferenced for the conversion below. The module keeps its camera and a warning is
    // logged.
    if (p_pxCamera == nullptr) {
        YLogHook::Log(cln::kpkCameraControllerChannel, kiLogWarn, "SetModuleCamera: no camera");
        return;
    }
    bnd::CCameraSync xSync(p_pxSelf);
    // The module is given a converted camera, so later changes to the script's parameter set need
    // another call to take effect.
    p_pxSelf->SetModuleCamera(p_sModuleName, bnd::CameraFromParams(*p_pxCamera));
}

void ZslNative_CCameraControllerBase_SetModuleCamera_2(cln::CCameraControllerBase* p_pxSelf, const YStr& p_sModuleName,
                                                       const Vec3& p_vEye, const Vec3& p_vLookAt, const Vec3& p_vUp,
                                                       float p_fFOV)
{
    // Only the eye, look-at, up vector and field of view come from the script; whatever else the
    // camera holds keeps its default.
    cln::CCamera xCamera;
    xCamera.m_vEye = p_vEye;
    xCamera.m_vLookAt = p_vLookAt;
    xCamera.m_vUp = p_vUp;
    xCamera.m_fFOV = p_fFOV;
    bnd::CCameraSync xSync(p_pxSelf);
    p_pxSelf->SetModuleCamera(p_sModuleName, xCamera);
}

void ZslNative_CCameraControllerBase_SetModuleEye(cln::CCameraControllerBase* p_pxSelf, const YStr& p_sModuleName,
                                                  const Vec3& p_vEye)
{
    bnd::CCameraSync xSync(p_pxSelf);
    p_pxSelf->SetModuleEye(p_sModuleName, p_vEye);
}

void ZslNative_CCameraControllerBase_SetModuleFOV(cln::CCameraControllerBase* p_pxSelf, const YStr& p_sModuleName,
                                                  float p_fFOV)
{
    bnd::CCameraSync xSync(p_pxSelf);
    p_pxSelf->SetModuleFOV(p_sModuleName, p_fFOV);
}

void ZslNative_CCameraControllerBase_SetModuleLookAt(cln::CCameraControllerBase* p_pxSelf, const YStr& p_sModuleName,
                                                     const Vec3& p_vLookAt)
{
    bnd::CCameraSync xSync(p_pxSelf);
    p_pxSelf->SetModuleLookAt(p_sModuleName, p_vLookAt);
}

void ZslNative_CCameraControllerBase_SetModuleUp(cln::CCameraControllerBase* p_pxSelf, const YStr& p_sModuleName,
                                                 const Vec3& p_vUp)
{
    bnd::CCameraSync xSync(p_pxSelf);
    p_pxSelf->SetModuleUp(p_sModuleName, p_vUp);
}

void ZslNative_CCameraControllerBase_SetMousePanSpeed(float p_fVal)
{
    cln::IClientWrapHost* pxHost = cln::CClientWrap::GetHost();
    // The new speed is passed along with the host's configuration. Before a host exists the
    // configuration is null, so the speed is passed alone.
    cln::CCameraControllerBase::SetMousePanSpeed(p_fVal, pxHost != nullptr ? pxHost->GetConfig() : nullptr);
}

void ZslNative_CCameraControllerBase_SetScreenBorderMargin(cln::CCameraControllerBase* p_pxSelf, int32_t p_iMargin)
{
    p_pxSelf->SetScreenBorderMargin(p_iMargin);
}

void ZslNative_CCameraControllerBase_SetSnapOffset(cln::CCameraControllerBase* p_pxSelf, const Vec3& p_vOfs)
{
    p_pxSelf->SetSnapOffset(p_vOfs);
}

void ZslNative_CCameraControllerBase_SetTransitionSpeed(cln::CCameraControllerBase* p_pxSelf, float p_fSpeed)
{
    p_pxSelf->SetTransitionSpeed(p_fSpeed);
}

void ZslNative_CCameraControllerBase_SetUp(cln::CCameraControllerBase* p_pxSelf, const Vec3& p_vUp)
{
    bnd::CCameraSync xSync(p_pxSelf);
    p_pxSelf->SetUp(p_vUp);
}

bool ZslNative_CCameraControllerBase_Shut(cln::CCameraControllerBase* p_pxSelf)
{
    // The guard outlives the call to Shut, so the controller must still exist when Shut returns.
    bnd::CCameraSync xSync(p_pxSelf);
    return p_pxSelf->Shut();
}

bool ZslNative_CCameraControllerBase_SnapOnGround(cln::CCameraControllerBase* p_pxSelf, void* po_rvEye,
                                                  void* po_rvLookAt)
{
    // Both points are needed, so if either is missing nothing is read or written and the answer is
    // false.
    if (po_rvEye == nullptr || po_rvLookAt == nullptr) {
        return false;
    }
    Vec3 vEye = Vec3At(po_rvEye);
    Vec3 vLookAt = Vec3At(po_rvLookAt);
    const bool bSnapped = p_pxSelf->SnapOnGround(vEye, vLookAt);
    // Both points are copied back whether or not snapping took place, so the script sees exactly
    // what the controller left in them.
    Vec3To(po_rvEye, vEye);
    Vec3To(po_rvLookAt, vLookAt);
    return bSnapped;
}

bool ZslNative_CCameraControllerBase_SnapOnGround_2(cln::CCameraControllerBase* p_pxSelf)
{
    // This form has no points to work on but the controller's own, hence the guard; the form above
    // changes only the caller's two points and takes none.
    bnd::CCameraSync xSync(p_pxSelf);
    return p_pxSelf->SnapOnGround();
}

bool ZslNative_CCameraControllerBase_SwitchToModule(cln::CCameraControllerBase* p_pxSelf, const YStr& p_sModuleName)
{
    // Switching modules can change which camera is in effect, so it runs under the guard like the
    // direct setters.
    bnd::CCameraSync xSync(p_pxSelf);
    return p_pxSelf->SwitchToModule(p_sModuleName);
}

void ZslNative_CCameraControllerBase_UpdateCamera(cln::CCameraControllerBase* p_pxSelf)
{
    bnd::CCameraSync xSync(p_pxSelf);
    p_pxSelf->UpdateCamera();
}

void ZslNative_CCameraControllerBase_UpdateCameraFromDevice(cln::CCameraControllerBase* p_pxSelf)
{
    bnd::CCameraSync xSync(p_pxSelf);
    p_pxSelf->UpdateCameraFromDevice();
}

// ---- CDesktop ----

void ZslNative_CDesktop_SetInputController(ZEM::CDesktop* p_pxSelf, cln::CInputController* p_pxInputController)
{
    // Clearing needs no link object, so null goes straight to the desktop. It is handled first
    // because the cast below would also give null and be reported as a wrong kind of controller.
    if (p_pxInputController == nullptr) {
        p_pxSelf->SetInputController(nullptr);
        return;
    }
    // The cast goes from one base of the object to another, which only a run-time cast can do. It
    // succeeds just for controllers that also derive from CDesktopInputLink.
    auto* pxLink = dynamic_cast<bnd::CDesktopInputLink*>(p_pxInputController);
    if (pxLink == nullptr) {
        YLogHook::Log(ZEM::CDesktop::kpkLogChannel, kiLogWarn, "SetInputController: not a script-made controller");
        return;
    }
    // Both arguments refer to the same object, seen once as the link and once as the controller.
    pxLink->Install(*p_pxSelf, *p_pxInputController);
}
