/*
 * Owns the camera controller modules and turns the view of one of them into m_pxCamera.
 * SwitchToModule activates a first module at once; with a module already current it starts a
 * blend, which later UpdateCamera calls advance until the next module becomes current. m_xBlend
 * holds the view between the two. m_pxCurrent and m_pxNext point to modules from m_vpxModules, so
 * a module has to leave the list through ForgetModule or DestroyModule before it is freed. After
 * the blend or copy, ground snapping may still move the camera.
 */
#include "clnWorld/clnCameraController.h"

#include "clnWorld/clnCameraHost.h"
#include "yem/yConfig.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>

namespace cln {

// Zero means not read yet: the first controller with a config fills it for those that follow.
float CCameraControllerBase::ms_fMousePanSpeed = 0.0f;
ICameraOverride* CCameraControllerBase::ms_pxAppOverride = nullptr;

CCameraControllerBase::CCameraControllerBase(YConfig* p_pxConfig, ICameraHost* p_pxHost, SCameraWorld p_xWorld)
    : m_pxConfig(p_pxConfig), m_pxHost(p_pxHost), m_xWorld(std::move(p_xWorld))
{
    if (m_pxConfig == nullptr) {
        return;
    }
    m_iScrollBorder = m_pxConfig->GetSetI("Client/Mouse/ScrollBorder", 10);
    m_bClampToWorld = m_pxConfig->GetSetB("Client/ClampCameraToWorld", true);
    if (ms_fMousePanSpeed == 0.0f) {
        ms_fMousePanSpeed = m_pxConfig->GetSetF("Client/Mouse/PanSpeed", 1.0f);
    }
}

CCameraControllerBase::~CCameraControllerBase()
{
    ReleaseAllModules();
}

void CCameraControllerBase::ReleaseAllModules()
{
    m_pxCurrent = m_pxNext = nullptr;
    // The list is emptied before the first release, so a module that calls back into ForgetModule
    // while it goes finds nothing and does not disturb the loop.
    std::vector<CCameraControllerModule*> vpxModules;
    vpxModules.swap(m_vpxModules);
    for (CCameraControllerModule* pxModule : vpxModules) {
        ReleaseModule(pxModule);
    }
}

// Callers take the module off the list first. A module with a script object is freed through that
// object by the host, one without frees itself.
void CCameraControllerBase::ReleaseModule(CCameraControllerModule* p_pxModule)
{
    p_pxModule->DetachParent();
    CClassInstance* pxScript = p_pxModule->GetScriptObject();
    if (pxScript == nullptr) {
        p_pxModule->DeleteSelf();
    } else if (m_pxHost != nullptr) {
        m_pxHost->DeleteScriptObject(pxScript);
    } else {
        // Freed natively the script system would free it a second time.
        YLogHook::Log(kpkCameraControllerChannel, kiLogWarn, "module '%s' left to its script object",
                      p_pxModule->GetModuleName().c_str());
    }
}

bool CCameraControllerBase::Init()
{
    for (CCameraControllerModule* pxModule : m_vpxModules) {
        if (!pxModule->Init()) {
            YLogHook::Log(kpkCameraControllerChannel, kiLogWarn,
                          "Not all camera controller modules could be initialized!");
            // The modules behind the failed one are not initialised here; the caller still gets
            // true.
            break;
        }
    }
    return true;
}

bool CCameraControllerBase::Shut()
{
    bool bAll = true;
    for (CCameraControllerModule* pxModule : m_vpxModules) {
        // Shut stands left of &&, so a module is shut down even after an earlier one failed.
        bAll = pxModule->Shut() && bAll;
    }
    if (!bAll) {
        YLogHook::Log(kpkCameraControllerChannel, kiLogWarn,
                      "Not all camera controller modules could be uninitialized!");
    }
    return true;
}

bool CCameraControllerBase::AddControllerModule(CCameraControllerModule* p_pxModule)
{
    if (p_pxModule == nullptr) {
        return false;
    }
    // A module listed twice would be released twice by ReleaseAllModules.
    if (std::find(m_vpxModules.begin(), m_vpxModules.end(), p_pxModule) != m_vpxModules.end()) {
        YLogHook::Log(kpkCameraControllerChannel, kiLogWarn, "module '%s' is added already",
                      p_pxModule->GetModuleName().c_str());
        return false;
    }
    m_vpxModules.push_back(p_pxModule);
    p_pxModule->SetParent(this);
    return true;
}

bool CCameraControllerBase::DestroyModule(CCameraControllerModule* p_pxModule)
{
    if (!ForgetModule(p_pxModule)) {
        return false;
    }
    ReleaseModule(p_pxModule);
    return true;
}

bool CCameraControllerBase::ForgetModule(CCameraControllerModule* p_pxModule)
{
    const auto xIt = std::find(m_vpxModules.begin(), m_vpxModules.end(), p_pxModule);
    if (xIt == m_vpxModules.end()) {
        return false;
    }
    // Either loss ends the blend without events. If the current module goes with none pending,
    // m_pxCurrent becomes null and UpdateCamera does nothing until a module is current again.
    if (p_pxModule == m_pxCurrent || p_pxModule == m_pxNext) {
        // The pending module takes over from a current one that goes.
        m_pxCurrent = p_pxModule == m_pxCurrent ? m_pxNext : m_pxCurrent;
        m_pxNext = nullptr;
        m_bTransition = m_bSilent = false;
    }
    m_vpxModules.erase(xIt);
    return true;
}

CCameraControllerModule* CCameraControllerBase::GetControllerModule(const YStr& p_krName) const
{
    for (CCameraControllerModule* pxModule : m_vpxModules) {
        if (pxModule->GetModuleName() == p_krName) {
            return pxModule;
        }
    }
    return nullptr;
}

bool CCameraControllerBase::SwitchToModule(const YStr& p_krName)
{
    CCameraControllerModule* pxModule = GetControllerModule(p_krName);
    if (pxModule == nullptr) {
        return false;
    }
    SwitchToModule(pxModule);
    return true;
}

void CCameraControllerBase::SwitchToModule(CCameraControllerModule* p_pxModule)
{
    if (p_pxModule == nullptr || p_pxModule == m_pxCurrent || p_pxModule == m_pxNext) {
        return;
    }
    if (m_pxCurrent != nullptr) {
        CCamera xFrom;
        xFrom.m_vEye = m_pxCurrent->m_vEye;
        xFrom.m_vLookAt = m_pxCurrent->m_vLookAt;
        xFrom.m_vUp = m_pxCurrent->m_vUp;
        xFrom.m_fFOV = m_pxCurrent->m_fFOV;
        StartTransition(*p_pxModule, xFrom, false);
        // PreActivate goes out now; OnDeactivate and OnActivate follow when UpdateCamera ends the
        // blend.
        SendCameraEvent(*p_pxModule, CCameraControllerModule::kePreActivate);
        return;
    }
    m_pxCurrent = p_pxModule;
    // SendCameraEvent holds the module during one call; this holder spans both events and the
    // update.
    CCameraControllerModule::CInUse xInUse(*p_pxModule);
    SendCameraEvent(*p_pxModule, CCameraControllerModule::kePreActivate);
    SendCameraEvent(*p_pxModule, CCameraControllerModule::keOnActivate);
    UpdateCamera();
}

bool CCameraControllerBase::FromCameraToModule(const CCamera* p_pkCamera, const YStr& p_krName)
{
    CCameraControllerModule* pxModule = GetControllerModule(p_krName);
    if (pxModule == nullptr || p_pkCamera == nullptr) {
        return false;
    }
    // A silent blend starts from the given camera and ends without OnDeactivate and OnActivate.
    StartTransition(*pxModule, *p_pkCamera, true);
    return true;
}

void CCameraControllerBase::StartTransition(CCameraControllerModule& p_rxTarget, const CCamera& p_krFrom,
                                            bool p_bSilent)
{
    m_xBlend = p_krFrom;
    m_pxNext = &p_rxTarget;
    m_bTransition = true;
    m_bSilent = p_bSilent;
}

void CCameraControllerBase::AllModulesUpdateFromCamera(const CCamera* p_pkCamera)
{
    const CCamera* pkCamera = p_pkCamera != nullptr ? p_pkCamera : m_pxCamera;
    for (CCameraControllerModule* pxModule : m_vpxModules) {
        pxModule->UpdateFromCamera(pkCamera);
    }
}

bool CCameraControllerBase::CamInterpolateVec3(Vec3& p_rvSrc, const Vec3& p_krvTarget, float p_fFactor)
{
    // The factor is the share of the remaining way taken per call, regardless of time. From 5
    // units away with factor 0.9, 0.5 remain after one call and 0.05 after two; the result is true
    // while more than 0.1 units remain.
    p_rvSrc.x += p_fFactor * (p_krvTarget.x - p_rvSrc.x);
    p_rvSrc.y += p_fFactor * (p_krvTarget.y - p_rvSrc.y);
    p_rvSrc.z += p_fFactor * (p_krvTarget.z - p_rvSrc.z);
    const float fX = p_krvTarget.x - p_rvSrc.x;
    const float fY = p_krvTarget.y - p_rvSrc.y;
    const float fZ = p_krvTarget.z - p_rvSrc.z;
    return fX * fX + fY * fY + fZ * fZ > 0.01f;
}

bool CCameraControllerBase::CamInterpolateFloat(float& p_rfSrc, float p_fTarget, float p_fFactor)
{
    p_rfSrc += p_fFactor * (p_fTarget - p_rfSrc);
    return std::fabs(p_fTarget - p_rfSrc) > 0.1f;
}

void CCameraControllerBase::UpdateCamera()
{
    if (m_pxCamera == nullptr || m_pxCurrent == nullptr) {
        return;
    }
    if (m_bGroundSnapping) {
        if (m_pxNext != nullptr) {
            m_pxNext->FixUpVector();
        }
        m_pxCurrent->FixUpVector();
    }
    // The current module is clamped, not the pending one, which gets its turn once it has taken
    // over.
    if (m_bClampToWorld) {
        ClampToWorld(*m_pxCurrent);
    }
    if (m_bTransition && m_pxNext != nullptr) {
        const float fSpeed = m_fTransitionSpeed;
        bool bMoving = CamInterpolateVec3(m_xBlend.m_vEye, m_pxNext->m_vEye, fSpeed);
        // The call stands left of ||, so this part moves on even when an earlier one is still
        // moving.
        bMoving = CamInterpolateVec3(m_xBlend.m_vLookAt, m_pxNext->m_vLookAt, fSpeed) || bMoving;
        bMoving = CamInterpolateVec3(m_xBlend.m_vUp, m_pxNext->m_vUp, fSpeed) || bMoving;
        bMoving = CamInterpolateFloat(m_xBlend.m_fFOV, m_pxNext->m_fFOV, fSpeed) || bMoving;
        *m_pxCamera = m_xBlend;
        if (!bMoving) {
            // Taken before the events, because a handler can start or drop a transition and change
            // m_bSilent. It can also forget the pending module, hence the null test below.
            const bool bSilent = m_bSilent;
            if (!bSilent) {
                SendCameraEvent(*m_pxCurrent, CCameraControllerModule::keOnDeactivate);
            }
            m_pxCurrent = m_pxNext;
            m_pxNext = nullptr;
            m_bTransition = false;
            if (!bSilent && m_pxCurrent != nullptr) {
                SendCameraEvent(*m_pxCurrent, CCameraControllerModule::keOnActivate);
            }
            m_bSilent = false;
            // With the blend closed, this call copies the module's view exactly and removes the
            // last remainder of up to 0.1, unless a handler began another transition.
            UpdateCamera();
        }
    } else {
        m_pxCamera->m_vEye = m_pxCurrent->m_vEye;
        m_pxCamera->m_vLookAt = m_pxCurrent->m_vLookAt;
        m_pxCamera->m_vUp = m_pxCurrent->m_vUp;
        m_pxCamera->m_fFOV = m_pxCurrent->m_fFOV;
    }
    if (m_bGroundSnapping) {
        SnapOnGround();
    }
}

void CCameraControllerBase::ClampToWorld(CCameraControllerModule& p_rxModule) const
{
    // Without a map there is no world to stay in: the clamp would pull the
    // look-at to -128.
    if (m_xWorld.m_pkScape == nullptr) {
        return;
    }
    constexpr float kfInset = 128.0f;
    const float fWidth = static_cast<float>(MapWidth());
    const float fHeight = static_cast<float>(MapHeight());
    const Vec3 vOld = p_rxModule.m_vLookAt;
    Vec3& rvLookAt = p_rxModule.m_vLookAt;
    // On a map narrower than 256 the upper limit lies below the lower one, which std::clamp does
    // not allow. On a map 1024 wide a look-at x of 1000 becomes 896, and the eye moves by the same
    // -104, so the view direction stays.
    rvLookAt.x = rvLookAt.x < kfInset ? kfInset : std::min(rvLookAt.x, fWidth - kfInset);
    rvLookAt.y = rvLookAt.y < kfInset ? kfInset : std::min(rvLookAt.y, fHeight - kfInset);
    p_rxModule.m_vEye.x += rvLookAt.x - vOld.x;
    p_rxModule.m_vEye.y += rvLookAt.y - vOld.y;
}

}  // namespace cln
