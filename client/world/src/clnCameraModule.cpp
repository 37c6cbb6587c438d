/*
 * Keeps a camera module's own eye, look-at, up vector and field of view, and converts them to and
 * from an orbit of angle, elevation and distance about the look-at point. UpdateFromCamera derives
 * the orbit from a camera, EyeFromAngles turns a changed orbit back into an eye, and
 * UpdateDirections and FixUpVector work from the current eye and look-at, so they belong after it.
 * Value curves and mouse state are kept beside this. A module leaves through DeleteSelf, which
 * waits for running CInUse guards.
 */
#include "clnWorld/clnCameraModule.h"

#include "clnWorld/clnCameraController.h"
#include "veskCore/veskGeometry.h"

#include <algorithm>
#include <cmath>

namespace cln {

using Vesk::operator-;
using Vesk::operator+;
using Vesk::operator*;

CCameraControllerModule::CCameraControllerModule(const YStr& p_krName) : m_sModuleName(p_krName) {}

// After DeleteSelf the parent pointer is already null, so the parent is told only once.
CCameraControllerModule::~CCameraControllerModule()
{
    if (m_pxParent != nullptr) {
        m_pxParent->ForgetModule(this);
    }
}

// The last guard to end carries out a deletion that DeleteSelf put off; with two nested guards the
// inner one only counts down to 1. The module may be gone once a guard has ended.
CCameraControllerModule::CInUse::~CInUse()
{
    if (--m_rxModule.m_iInUse == 0 && m_rxModule.m_bDeletePending) {
        delete &m_rxModule;
    }
}

void CCameraControllerModule::DeleteSelf()
{
    m_pxScript = nullptr;
    if (m_pxParent != nullptr) {
        m_pxParent->ForgetModule(this);
        m_pxParent = nullptr;
    }
    // A guard means one of the module's calls is still on the stack, so freeing it now would pull
    // the object from under that call.
    if (m_iInUse > 0) {
        m_bDeletePending = true;
        return;
    }
    delete this;
}

void CCameraControllerModule::OnSetCamera(CCamera* p_pxCamera)
{
    UpdateFromCamera(p_pxCamera);
}

// The pointer is stored first, so the notification already sees the new parent, or null when the
// module is detached.
void CCameraControllerModule::SetParent(CCameraControllerBase* p_pxParent)
{
    m_pxParent = p_pxParent;
    if (m_pxParent != nullptr) {
        m_pxParent->SendSetParent(*this);
    } else {
        OnSetParent();
    }
}

void CCameraControllerModule::UpdateFromCamera(const CCamera* p_pkCamera)
{
    if (p_pkCamera == nullptr) {
        return;
    }
    m_vEye = p_pkCamera->m_vEye;
    m_vLookAt = p_pkCamera->m_vLookAt;
    m_vUp = p_pkCamera->m_vUp;
    m_fFOV = p_pkCamera->m_fFOV;
    const Vec3 vD = m_vEye - m_vLookAt;
    m_fAngle = std::atan2(vD.y, vD.x);
    // Turned about z by -angle, d lies in the x-z plane.
    const float fFlat = std::cos(-m_fAngle) * vD.x - std::sin(-m_fAngle) * vD.y;
    m_fElevation = std::atan2(vD.z, fFlat);
    m_fDistance = Vesk::Length(vD);
    m_vPOI = Vec3(0.0f, 0.0f, 0.0f);
    m_vInternal = Vec3(0.0f, 0.0f, 0.0f);
}

void CCameraControllerModule::EyeFromAngles()
{
    // The limits are written back to the fields. UpdateFromCamera can store a negative elevation
    // for an eye below the look-at point; here it becomes 0 and the eye rises to that height.
    m_fElevation = std::clamp(m_fElevation, 0.0f, kfMaxElevation);
    m_fDistance = std::max(m_fDistance, kfMinDistance);
    const float fCosE = std::cos(m_fElevation);
    m_vEye =
        m_vLookAt + m_fDistance * Vec3(fCosE * std::cos(m_fAngle), fCosE * std::sin(m_fAngle), std::sin(m_fElevation));
}

// Builds axes for moving along the ground: a view of (0, 1, 0) with up (0, 0, 1) gives X (1, 0,
// 0), Y (0, 1, 0) and Z (0, 0, 1). Y drops the height of the view, so the view needs a horizontal
// part.
void CCameraControllerModule::UpdateDirections()
{
    const Vec3 vView = m_vLookAt - m_vEye;
    m_vDirX = Vesk::Normalized(Vesk::Cross(vView, m_vUp));
    m_vDirY = Vesk::Normalized(Vec3(vView.x, vView.y, 0.0f));
    m_vDirZ = Vesk::Cross(m_vDirX, m_vDirY);
}

void CCameraControllerModule::FixUpVector()
{
    const Vec3 vD = m_vEye - m_vLookAt;
    // This vector is perpendicular to d and its z is not negative, so any roll is removed. For d =
    // (3, 4, 5) it is (-15, -20, 25) before normalising.
    m_vUp = Vesk::Normalized(Vec3(-vD.x * vD.z, -vD.y * vD.z, vD.x * vD.x + vD.y * vD.y));
}

bool CCameraControllerModule::SetCurvePoint(int32_t p_iIndex, float p_fPos, float p_fValue)
{
    if (!CurveIndexValid(p_iIndex)) {
        return false;
    }
    m_axCurves[static_cast<size_t>(p_iIndex)].AddKey(p_fPos, p_fValue);
    return true;
}

bool CCameraControllerModule::ClearCurve(int32_t p_iIndex, float p_fRange)
{
    if (!CurveIndexValid(p_iIndex)) {
        return false;
    }
    Vesk::CCurve& rxCurve = m_axCurves[static_cast<size_t>(p_iIndex)];
    // A negative range keeps the period the curve had; the keys go in both cases.
    rxCurve = Vesk::CCurve(p_fRange >= 0.0f ? p_fRange : rxCurve.GetPeriod());
    return true;
}

float CCameraControllerModule::GetCurveValue(int32_t p_iIndex, float p_fPos) const
{
    return CurveIndexValid(p_iIndex) ? m_axCurves[static_cast<size_t>(p_iIndex)].Evaluate(p_fPos) : 0.0f;
}

// Inverts a cosine ease between neighbouring keys and returns the position in the first segment
// that reaches the value. Keys 10 at 0 and 30 at 4 with value 25 give t = 0.75, acos(-0.5) / pi =
// 2/3 and position 2.67. A result of 0 can also mean a bad index or a value that is not reached.
float CCameraControllerModule::GetCurvePoint(int32_t p_iIndex, float p_fValue) const
{
    if (!CurveIndexValid(p_iIndex)) {
        return 0.0f;
    }
    const Vesk::CCurve& rkCurve = m_axCurves[static_cast<size_t>(p_iIndex)];
    for (int32_t i = 0; i + 1 < rkCurve.GetKeyCount(); ++i) {
        float fPosL = rkCurve.GetKeyTime(i);
        float fPosH = rkCurve.GetKeyTime(i + 1);
        float fLow = rkCurve.GetKeyValue(i);
        float fHigh = rkCurve.GetKeyValue(i + 1);
        // A falling segment is read from its low end: with 30 at 0 and 10 at 4, value 25 lies at 4
        // - 2.67 = 1.33.
        if (fLow > fHigh) {
            std::swap(fLow, fHigh);
            std::swap(fPosL, fPosH);
        }
        // Equal values leave t undefined.
        if (fLow == fHigh || p_fValue < fLow || p_fValue > fHigh) {
            continue;
        }
        const float fT = (p_fValue - fLow) / (fHigh - fLow);
        return fPosL + (fPosH - fPosL) * std::acos(1.0f - 2.0f * fT) / kfMathPi;
    }
    return 0.0f;
}

void CCameraControllerModule::SetButton(int32_t p_iButton, bool p_bDown)
{
    switch (p_iButton) {
    case 1:
        m_bLMB = p_bDown;
        break;
    case 2:
        m_bRMB = p_bDown;
        break;
    case 3:
        m_bMMB = p_bDown;
        break;
    default:
        break;
    }
}

// Call this before SetLastPos for the same mouse position, or the difference is 0.
void CCameraControllerModule::SetDiff(int32_t p_iX, int32_t p_iY)
{
    m_iDiffX = p_iX - m_iLastX;
    m_iDiffY = p_iY - m_iLastY;
}

void CCameraControllerModule::SetLastPos(int32_t p_iX, int32_t p_iY)
{
    m_iLastX = p_iX;
    m_iLastY = p_iY;
}

void CCameraControllerModule::ClearInput()
{
    m_bLMB = m_bRMB = m_bMMB = false;
    // The next SetDiff measures from (0, 0) unless SetLastPos comes first.
    m_iLastX = m_iLastY = 0;
}

}  // namespace cln
