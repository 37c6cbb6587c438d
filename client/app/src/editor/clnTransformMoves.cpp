// The handle's drag moves: the mouse mapped to a translation in the plane of
// the pivot's screen depth, or to a turn of 2 degrees per pixel.
#include "clnApp/clnTransformController.h"

#include "clnObjects/clnObjSupport.h"
#include "clnWorld/clnQuatOps.h"
#include "veskCore/veskCamera.h"

#include <cmath>

using Vesk::operator+;
using Vesk::operator-;
using Vesk::operator*;

namespace {

// The previous mouse position of a drag exists once for the program, one
// set for translating and one for rotating; the first move of every drag
// starts them again.
struct STransformPrevTranslate
{
    bool m_bSeen = false;
    int32_t m_iX = 0;
    int32_t m_iY = 0;
    Vec3 m_vWorld;
};

struct STransformPrevRotate
{
    bool m_bSeen = false;
    int32_t m_iX = 0;
    int32_t m_iY = 0;
};

STransformPrevTranslate g_xTransformPrevTranslate;
STransformPrevRotate g_xTransformPrevRotate;

bool TransformFinite(const Vec3& p_krv)
{
    return std::isfinite(p_krv.x) && std::isfinite(p_krv.y) && std::isfinite(p_krv.z);
}

}  // namespace

namespace cln {

void CTransformController::RotationAxes(const Quat& p_krxRot, Vec3 (&po_ravAxes)[3])
{
    const float fNorm = std::sqrt(p_krxRot.x * p_krxRot.x + p_krxRot.y * p_krxRot.y + p_krxRot.z * p_krxRot.z +
                                  p_krxRot.w * p_krxRot.w);
    Quat xUnit;
    if (std::isfinite(fNorm) && fNorm > 0.0f) {
        xUnit = Quat(p_krxRot.x / fNorm, p_krxRot.y / fNorm, p_krxRot.z / fNorm, p_krxRot.w / fNorm);
    }
    Mat4 xPose;
    ObjPoseMatrix(xUnit, 1.0f, Vec3(), xPose);
    for (int32_t i = 0; i < 3; ++i) {
        po_ravAxes[i] = Vec3(xPose.At(i, 0), xPose.At(i, 1), xPose.At(i, 2));
    }
}

Vec3 CTransformController::MaskTranslation(const Vec3& p_krvDiff) const
{
    const bool abKeep[3] = {(m_dwTranslate & MA_X) != 0, (m_dwTranslate & MA_Y) != 0, (m_dwTranslate & MA_Z) != 0};
    if (!m_bLocal) {
        return Vec3(abKeep[0] ? p_krvDiff.x : 0.0f, abKeep[1] ? p_krvDiff.y : 0.0f, abKeep[2] ? p_krvDiff.z : 0.0f);
    }
    Vec3 avAxes[3];
    RotationAxes(m_xRotation, avAxes);
    Vec3 vResult;
    for (int32_t i = 0; i < 3; ++i) {
        if (abKeep[i]) {
            vResult = vResult + avAxes[i] * Vesk::Dot(p_krvDiff, avAxes[i]);
        }
    }
    return vResult;
}

void CTransformController::TranslateMove(int32_t p_iX, int32_t p_iY)
{
    ITransformHost* pxHost = Host();
    const Vesk::CCameraView* pkView = pxHost != nullptr ? pxHost->GetCameraView() : nullptr;
    if (pkView == nullptr) {
        return;
    }
    const Vec3 vScreen = pkView->ProjectPoint(m_vPivot);
    const Vec3 vWorld = pkView->UnprojectPoint(Vec3(static_cast<float>(p_iX), static_cast<float>(p_iY), vScreen.z));
    // A pivot at the eye has no screen depth: nothing to move along.
    if (!TransformFinite(vWorld)) {
        return;
    }
    if (m_bLocal) {
        m_xRotation = GetRot();
    }
    STransformPrevTranslate& rxPrev = g_xTransformPrevTranslate;
    if (m_bFirstMove || !rxPrev.m_bSeen) {
        rxPrev = {true, p_iX, p_iY, vWorld};
        m_bFirstMove = false;
    }
    const Vec3 vDiff = MaskTranslation(vWorld - rxPrev.m_vWorld);
    if (p_iX != rxPrev.m_iX || p_iY != rxPrev.m_iY) {
        m_vPivot = m_vPivot + vDiff;
        OnTranslate(vDiff);
        m_vPivot = GetPos();
    }
    rxPrev.m_vWorld = vWorld;
    rxPrev.m_iX = p_iX;
    rxPrev.m_iY = p_iY;
}

Quat CTransformController::AxisTurn(float p_fAngle) const
{
    // Z wins over Y and Y over X.
    Vec3 vAxis;
    bool bAny = false;
    if ((m_dwRotate & MA_X) != 0) {
        vAxis = Vec3(1.0f, 0.0f, 0.0f);
        bAny = true;
    }
    if ((m_dwRotate & MA_Y) != 0) {
        vAxis = Vec3(0.0f, 1.0f, 0.0f);
        bAny = true;
    }
    if ((m_dwRotate & MA_Z) != 0) {
        vAxis = Vec3(0.0f, 0.0f, 1.0f);
        bAny = true;
    }
    Quat xTurn;
    if (bAny) {
        xTurn.FromAxisAngle(vAxis, p_fAngle);
    }
    return xTurn;
}

void CTransformController::RotateMove(int32_t p_iX, int32_t p_iY)
{
    STransformPrevRotate& rxPrev = g_xTransformPrevRotate;
    if (m_bFirstMove || !rxPrev.m_bSeen) {
        rxPrev = {true, p_iX, p_iY};
        m_bFirstMove = false;
    }
    if (p_iX != rxPrev.m_iX || p_iY != rxPrev.m_iY) {
        // In 64 bits: the sum of two pixel positions leaves int32.
        const int64_t iPixels = (static_cast<int64_t>(p_iX) + p_iY) - (static_cast<int64_t>(rxPrev.m_iX) + rxPrev.m_iY);
        Quat xTurn = AxisTurn(static_cast<float>(iPixels) * kfRadiansPerPixel);
        if (m_bLocal) {
            const Quat xRot = GetRot();
            xTurn = QuatConjugate(xRot) * xTurn * xRot;
        }
        OnRotate(xTurn);
        m_xRotation = GetRot();
    }
    rxPrev.m_iX = p_iX;
    rxPrev.m_iY = p_iY;
}

}  // namespace cln
