// The controller's camera values, targets, module values, switches and
// settings.
#include "clnWorld/clnCameraController.h"
#include "clnWorld/clnCameraHost.h"
#include "veskCore/veskGeometry.h"
#include "yem/yConfig.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>

namespace cln {

using Vesk::operator-;
using Vesk::operator+;

// Returns true when the value must be refused, so setters can use it as their exit condition. They
// test for a camera or module first, and without one nothing is logged.
bool CCameraControllerBase::RefuseNonFinite(bool p_bFinite, const char* p_pkWhat)
{
    if (!p_bFinite) {
        YLogHook::Log(kpkCameraControllerChannel, kiLogWarn, "%s is not a finite value: refused", p_pkWhat);
    }
    return !p_bFinite;
}

// The pointer is kept, not the values, so the camera has to stay alive until another one or null
// is set. It is stored before the loop so that it is current while the modules get their event.
void CCameraControllerBase::SetCamera(CCamera* p_pxCamera)
{
    m_pxCamera = p_pxCamera;
    for (CCameraControllerModule* pxModule : m_vpxModules) {
        SendCameraEvent(*pxModule, CCameraControllerModule::keOnSetCamera);
    }
}

Vec3 CCameraControllerBase::GetEye() const
{
    return m_pxCamera != nullptr ? m_pxCamera->m_vEye : Vec3();
}

Vec3 CCameraControllerBase::GetLookAt() const
{
    return m_pxCamera != nullptr ? m_pxCamera->m_vLookAt : Vec3();
}

Vec3 CCameraControllerBase::GetUp() const
{
    return m_pxCamera != nullptr ? m_pxCamera->m_vUp : Vec3();
}

float CCameraControllerBase::GetFOV() const
{
    // Without a camera the vectors come back as default ones, but the field of view as 1 and not
    // 0.
    return m_pxCamera != nullptr ? m_pxCamera->m_fFOV : 1.0f;
}

void CCameraControllerBase::SetEye(const Vec3& p_krvEye)
{
    if (m_pxCamera != nullptr && !RefuseNonFinite(CameraFinite(p_krvEye), "eye")) {
        m_pxCamera->m_vEye = p_krvEye;
    }
}

void CCameraControllerBase::SetLookAt(const Vec3& p_krvLookAt)
{
    if (m_pxCamera != nullptr && !RefuseNonFinite(CameraFinite(p_krvLookAt), "look-at")) {
        m_pxCamera->m_vLookAt = p_krvLookAt;
    }
}

void CCameraControllerBase::SetUp(const Vec3& p_krvUp)
{
    if (m_pxCamera != nullptr && !RefuseNonFinite(CameraFinite(p_krvUp), "up vector")) {
        m_pxCamera->m_vUp = p_krvUp;
    }
}

void CCameraControllerBase::SetFOV(float p_fFOV)
{
    if (m_pxCamera != nullptr && !RefuseNonFinite(CameraFinite(p_fFOV), "field of view")) {
        m_pxCamera->m_fFOV = p_fFOV;
    }
}

// Moves eye and look-at together, so the viewing direction and distance stay. With the eye at (0,
// -10, 5) and the look-at at the origin, a target of (3, 0, 0) puts the eye at (3, -10, 5).
void CCameraControllerBase::SetCameraTarget(const Vec3& p_krvPos, bool p_bImmediate)
{
    if (m_pxCamera == nullptr || RefuseNonFinite(CameraFinite(p_krvPos), "camera target")) {
        return;
    }
    const Vec3 vOffset = m_pxCamera->m_vEye - m_pxCamera->m_vLookAt;
    SetEyeAndLookat(p_krvPos + vOffset, p_krvPos, p_bImmediate);
}

void CCameraControllerBase::SetEyeAndLookat(const Vec3& p_krvEye, const Vec3& p_krvLookAt, bool p_bImmediate)
{
    // Both points are tested together, so a bad one never leaves the camera half changed.
    if (m_pxCamera == nullptr ||
        RefuseNonFinite(CameraFinite(p_krvEye) && CameraFinite(p_krvLookAt), "eye and look-at")) {
        return;
    }
    if (p_bImmediate) {
        m_pxCamera->m_vLookAt = p_krvLookAt;
        m_pxCamera->m_vEye = p_krvEye;
        // The receiving module holds its own copy and orbit angles; without this refresh it would
        // go on from the old view.
        if (CCameraControllerModule* pxModule = Receiver()) {
            pxModule->UpdateFromCamera(m_pxCamera);
        }
        return;
    }
    StartTargetMove(p_krvEye, p_krvLookAt);
}

// Needs a camera, which SetEyeAndLookat has checked. Blend and target both begin as copies of the
// present camera, so up vector and field of view are equal at both ends. A call during a running
// move starts again from where the camera is now.
void CCameraControllerBase::StartTargetMove(const Vec3& p_krvEye, const Vec3& p_krvLookAt)
{
    m_xBlend = *m_pxCamera;
    m_xTarget = *m_pxCamera;
    m_xTarget.m_vEye = p_krvEye;
    m_xTarget.m_vLookAt = p_krvLookAt;
    m_bTargetMove = true;
}

bool CCameraControllerBase::SetModuleCamera(const YStr& p_krName, const CCamera& p_krCamera)
{
    CCameraControllerModule* pxModule = GetControllerModule(p_krName);
    if (pxModule == nullptr || RefuseNonFinite(CameraFinite(p_krCamera.m_vEye) && CameraFinite(p_krCamera.m_vLookAt) &&
                                                   CameraFinite(p_krCamera.m_vUp) && CameraFinite(p_krCamera.m_fFOV),
                                               "module camera")) {
        return false;
    }
    // Only these four values change. The module's angle, elevation and distance stay, since
    // UpdateFromCamera is what derives them.
    pxModule->m_vEye = p_krCamera.m_vEye;
    pxModule->m_vLookAt = p_krCamera.m_vLookAt;
    pxModule->m_vUp = p_krCamera.m_vUp;
    pxModule->m_fFOV = p_krCamera.m_fFOV;
    return true;
}

// Like the other module setters, this returns false without a log line for an unknown name, and
// with one for a value that is not finite.
bool CCameraControllerBase::SetModuleEye(const YStr& p_krName, const Vec3& p_krvEye)
{
    CCameraControllerModule* pxModule = GetControllerModule(p_krName);
    if (pxModule == nullptr || RefuseNonFinite(CameraFinite(p_krvEye), "module eye")) {
        return false;
    }
    pxModule->m_vEye = p_krvEye;
    return true;
}

bool CCameraControllerBase::SetModuleLookAt(const YStr& p_krName, const Vec3& p_krvLookAt)
{
    CCameraControllerModule* pxModule = GetControllerModule(p_krName);
    if (pxModule == nullptr || RefuseNonFinite(CameraFinite(p_krvLookAt), "module look-at")) {
        return false;
    }
    pxModule->m_vLookAt = p_krvLookAt;
    return true;
}

bool CCameraControllerBase::SetModuleUp(const YStr& p_krName, const Vec3& p_krvUp)
{
    CCameraControllerModule* pxModule = GetControllerModule(p_krName);
    if (pxModule == nullptr || RefuseNonFinite(CameraFinite(p_krvUp), "module up vector")) {
        return false;
    }
    pxModule->m_vUp = p_krvUp;
    return true;
}

bool CCameraControllerBase::SetModuleFOV(const YStr& p_krName, float p_fFOV)
{
    CCameraControllerModule* pxModule = GetControllerModule(p_krName);
    if (pxModule == nullptr || RefuseNonFinite(CameraFinite(p_fFOV), "module field of view")) {
        return false;
    }
    pxModule->m_fFOV = p_fFOV;
    return true;
}

void CCameraControllerBase::UpdateCameraFromDevice()
{
    // The host fills a local copy, so the camera is untouched when the host has none to give.
    CCamera xApp;
    if (m_pxCamera != nullptr && m_pxHost != nullptr && m_pxHost->GetAppCamera(xApp)) {
        *m_pxCamera = xApp;
    }
}

void CCameraControllerBase::SetSnapOffset(const Vec3& p_krvOffset)
{
    if (!RefuseNonFinite(CameraFinite(p_krvOffset), "snap offset")) {
        m_vSnapOffset = p_krvOffset;
    }
}

void CCameraControllerBase::SetTransitionSpeed(float p_fSpeed)
{
    // The test has to come before the clamp, because std::clamp passes NaN through. Finite values
    // are limited: 0 becomes 0.01 and 5 becomes 1.
    if (!RefuseNonFinite(CameraFinite(p_fSpeed), "transition speed")) {
        m_fTransitionSpeed = std::clamp(p_fSpeed, 0.01f, 1.0f);
    }
}

void CCameraControllerBase::SetScreenBorderMargin(int32_t p_iMargin)
{
    // The margin is stored as given, including zero and negative values, so its readers have to
    // cope with those.
    m_iScrollBorder = p_iMargin;
    if (m_pxConfig != nullptr) {
        m_pxConfig->SetI("Client/Mouse/ScrollBorder", p_iMargin);
    }
}

void CCameraControllerBase::SetMousePanSpeed(float p_fValue, YConfig* p_pxConfig)
{
    if (RefuseNonFinite(CameraFinite(p_fValue), "mouse pan speed")) {
        return;
    }
    const float fValue = std::clamp(p_fValue, 0.001f, 1000.0f);
    // Compared after clamping, so asking for 5000 when the speed is already 1000 counts as no
    // change and writes nothing to the configuration.
    if (fValue == ms_fMousePanSpeed) {
        return;
    }
    ms_fMousePanSpeed = fValue;
    if (p_pxConfig != nullptr) {
        p_pxConfig->SetF("Client/Mouse/PanSpeed", fValue);
    }
}

// Several bits can be set at once, as in a corner. With a width of 1920 and a margin of 10, x = 9
// is left, 10 to 1910 is neither, and 1911 is right.
void CCameraControllerBase::CheckScreenBorders(int32_t p_iX, int32_t p_iY, uint32_t& po_rdwBorders) const
{
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    if (m_pxHost != nullptr) {
        m_pxHost->GetDesktopSize(iWidth, iHeight);
    }
    // 64 bits: scripts set the margin unclamped.
    const int64_t iM = m_iScrollBorder;
    po_rdwBorders = 0;
    po_rdwBorders |= p_iX < iM ? ScreenBorder_Left : 0;
    po_rdwBorders |= p_iX > iWidth - iM ? ScreenBorder_Right : 0;
    po_rdwBorders |= p_iY < iM ? ScreenBorder_Top : 0;
    po_rdwBorders |= p_iY > iHeight - iM ? ScreenBorder_Bottom : 0;
}

// Also tells how deep the pointer is in the margin, as twice the deepest entry divided by the
// margin. With a margin of 10, x = 5 returns 1 and x = 0 returns 2; at a width of 1920, x = 1919
// is 9 deep and returns 1.8. In a window the result is 0.
float CCameraControllerBase::CheckScreenBordersLoose(int32_t p_iX, int32_t p_iY, uint32_t& po_rdwBorders) const
{
    // Cleared before the early return, so the caller never sees bits from a previous call.
    po_rdwBorders = 0;
    // A margin of 0 or less would divide by zero.
    if (m_pxHost == nullptr || m_iScrollBorder <= 0 || !m_pxHost->IsFullScreen()) {
        return 0.0f;
    }
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    m_pxHost->GetDesktopSize(iWidth, iHeight);
    const int64_t iM = m_iScrollBorder;
    // The order left, right, top, bottom fixes which bit the loop sets, so it must agree with the
    // ScreenBorder values. A depth of 0 or less means the pointer is outside that margin.
    const int64_t aiDepth[4] = {iM - p_iX, int64_t{p_iX} + iM - iWidth, iM - p_iY, int64_t{p_iY} + iM - iHeight};
    int64_t iDeepest = 0;
    for (uint32_t i = 0; i < 4; ++i) {
        if (aiDepth[i] > 0) {
            po_rdwBorders |= 1u << i;
            iDeepest = std::max(iDeepest, aiDepth[i]);
        }
    }
    return 2.0f * static_cast<float>(iDeepest) / static_cast<float>(iM);
}

void CCameraControllerBase::EnableMouseWrapAutoReset()
{
    if (m_pxHost != nullptr) {
        m_pxHost->StartMouseWrap();
    }
}

}  // namespace cln
