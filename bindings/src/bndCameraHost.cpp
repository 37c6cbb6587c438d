// What a script-made camera controller reaches of the application and its
// script process, and the controller's copy of the script's camera.
#include "bndCameraNatives.h"

#include "clnApp/clnCameraDesktopInput.h"
#include "clnApp/clnClientWrap.h"
#include "clnApp/clnDesktop.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zsl/zslProcess.h"

namespace bnd {

namespace {

// Looks the host up on each call and caches nothing. Null covers two cases, no client host and a
// client host without a camera host, and each caller below picks its own fallback for it.
cln::ICameraHost* AppCameraHost()
{
    cln::IClientWrapHost* pxHost = cln::CClientWrap::GetHost();
    return pxHost != nullptr ? pxHost->GetCameraHost() : nullptr;
}

}  // namespace

// Copies four fields without converting units; anything else in the result keeps the value a
// default-constructed camera has. A field added here needs its counterpart in CameraToParams, or
// changes to it will not reach the script.
cln::CCamera CameraFromParams(const Vesk::CCameraParams& p_krParams)
{
    cln::CCamera xCamera;
    xCamera.m_vEye = p_krParams.m_vEye;
    xCamera.m_vLookAt = p_krParams.m_vLookAt;
    xCamera.m_vUp = p_krParams.m_vUp;
    xCamera.m_fFOV = p_krParams.m_fFov;
    return xCamera;
}

void CameraToParams(const cln::CCamera& p_krCamera, Vesk::CCameraParams& po_rxParams)
{
    po_rxParams.m_vEye = p_krCamera.m_vEye;
    po_rxParams.m_vLookAt = p_krCamera.m_vLookAt;
    po_rxParams.m_vUp = p_krCamera.m_vUp;
    po_rxParams.m_fFov = p_krCamera.m_fFOV;
}

// Falls back to the client host's size, and to 0 by 0 without any host, so a caller must check for
// zero before dividing by either value.
void CScriptCameraHost::GetDesktopSize(int32_t& po_riWidth, int32_t& po_riHeight)
{
    if (cln::ICameraHost* pxApp = AppCameraHost()) {
        pxApp->GetDesktopSize(po_riWidth, po_riHeight);
        return;
    }
    cln::IClientWrapHost* pxHost = cln::CClientWrap::GetHost();
    po_riWidth = pxHost != nullptr ? pxHost->GetWidth() : 0;
    po_riHeight = pxHost != nullptr ? pxHost->GetHeight() : 0;
}

bool CScriptCameraHost::IsFullScreen()
{
    cln::ICameraHost* pxApp = AppCameraHost();
    return pxApp != nullptr && pxApp->IsFullScreen();
}

// Without an application camera host the desktop counts as hovered, the opposite default to
// IsFullScreen.
bool CScriptCameraHost::IsDesktopHovered()
{
    cln::ICameraHost* pxApp = AppCameraHost();
    return pxApp == nullptr || pxApp->IsDesktopHovered();
}

void CScriptCameraHost::StartMouseWrap()
{
    if (cln::ICameraHost* pxApp = AppCameraHost()) {
        pxApp->StartMouseWrap();
    }
}

// On false without a camera host, po_rxCamera is left as the caller passed it.
bool CScriptCameraHost::GetAppCamera(cln::CCamera& po_rxCamera)
{
    cln::ICameraHost* pxApp = AppCameraHost();
    return pxApp != nullptr && pxApp->GetAppCamera(po_rxCamera);
}

CVMContext* CScriptCameraHost::GetScriptContext()
{
    return m_pxProcess != nullptr ? &m_pxProcess->GetDefCtx() : nullptr;
}

void CScriptCameraHost::DeleteScriptObject(CClassInstance* p_pxScript)
{
    // A missing process takes the same path as a refused deletion: the caller gets no result, just
    // this warning in the log.
    if (m_pxProcess == nullptr || !m_pxProcess->DeleteInstance(p_pxScript)) {
        YLogHook::Log(cln::kpkCameraControllerChannel, kiLogWarn, "a script camera module could not be deleted");
    }
}

CDesktopInputLink::~CDesktopInputLink()
{
    // The desktop may be gone before the receiver, so its life flag is tested before m_pxDesktop
    // is dereferenced. The identity test leaves a controller alone that someone else has installed
    // since. This runs in the destructor body, while m_pxInput still exists, so the desktop drops
    // the pointer before the object is freed.
    const bool bDesktopAlive = m_pxDesktopLife != nullptr && m_pxDesktopLife->m_bAlive;
    if (bDesktopAlive && m_pxInput != nullptr && m_pxDesktop->GetInputController() == m_pxInput.get()) {
        m_pxDesktop->SetInputController(nullptr);
    }
}

void CDesktopInputLink::Install(ZEM::CDesktop& p_rxDesktop, cln::CInputController& p_rxReceiver)
{
    // Made on the first call and reused afterwards, so later calls ignore p_rxReceiver. Without a
    // script object the input is built on the native receiver instead.
    if (m_pxInput == nullptr) {
        m_pxInput = m_pxScript != nullptr ? std::make_unique<ZEM::CDesktopInputController>(m_pxScript)
                                          : std::make_unique<ZEM::CCameraDesktopInput>(p_rxReceiver);
    }
    m_pxDesktop = &p_rxDesktop;
    m_pxDesktopLife = p_rxDesktop.GetScriptLife();
    p_rxDesktop.SetInputController(m_pxInput.get());
}

// Base classes are built before m_xHost, so the base constructor may store this address but must
// not call through it. The configuration is null when there is no client host.
CScriptCameraController::CScriptCameraController(CZSLProcess* p_pxProcess, CClassInstance* p_pxScript)
    : cln::CCameraControllerBase(
          cln::CClientWrap::GetHost() != nullptr ? cln::CClientWrap::GetHost()->GetConfig() : nullptr, &m_xHost),
      CDesktopInputLink(p_pxScript),
      m_xHost(p_pxProcess)
{
    AttachScriptObject(p_pxScript);
}

bool CScriptCameraController::HandleMsg(int32_t p_iType, uint32_t p_dwFlags, int32_t p_iKey, int32_t p_iX, int32_t p_iY)
{
    // Pulls the script's camera now and pushes the copy back when the scope ends, after the base
    // has computed the result. If a module's event deletes the camera meanwhile, the push finds
    // none and writes nothing.
    CCameraSync xSync(this);
    return cln::CCameraControllerBase::HandleMsg(p_iType, p_dwFlags, p_iKey, p_iX, p_iY);
}

void CScriptCameraController::SetScriptCamera(CClassInstance* p_pxCamera)
{
    m_pxCameraRef.reset(CClassInstance::CreateReference(p_pxCamera));
    Vesk::CCameraParams* pxCamera = GetScriptCamera();
    if (pxCamera != nullptr) {
        // The copy is filled before SetCamera, so the base finds current values behind the
        // pointer. The base is given the address of m_xCamera, not of the script's set, which can
        // vanish.
        m_xCamera = CameraFromParams(*pxCamera);
    }
    SetCamera(pxCamera != nullptr ? &m_xCamera : nullptr);
}

Vesk::CCameraParams* CScriptCameraController::GetScriptCamera()
{
    void* pCamera = m_pxCameraRef != nullptr ? m_pxCameraRef->GetNativePtr() : nullptr;
    // A reference without a native pointer means that the script has deleted its camera. The
    // reference is reset first: should SetCamera lead back here, this branch is skipped, and the
    // message is logged once per camera.
    if (pCamera == nullptr && m_pxCameraRef != nullptr) {
        m_pxCameraRef.reset();
        SetCamera(nullptr);
        YLogHook::Log(cln::kpkCameraControllerChannel, kiLogInfo, "the script deleted the controller's camera");
    }
    return static_cast<Vesk::CCameraParams*>(pCamera);
}

// Without a script camera the copy keeps its last values.
void CScriptCameraController::PullCamera()
{
    if (Vesk::CCameraParams* pxCamera = GetScriptCamera()) {
        m_xCamera = CameraFromParams(*pxCamera);
    }
}

void CScriptCameraController::PushCamera()
{
    if (Vesk::CCameraParams* pxCamera = GetScriptCamera()) {
        CameraToParams(m_xCamera, *pxCamera);
    }
}

// The cast gives null for a null pointer and for other controller types; both ends of the sync
// then do nothing. A controller that passes must outlive this object, because the destructor uses
// it again.
CCameraSync::CCameraSync(cln::CCameraControllerBase* p_pxController)
    : m_pxController(dynamic_cast<CScriptCameraController*>(p_pxController))
{
    if (m_pxController != nullptr) {
        m_pxController->PullCamera();
    }
}

CCameraSync::~CCameraSync()
{
    if (m_pxController != nullptr) {
        m_pxController->PushCamera();
    }
}

}  // namespace bnd
