// TowFollow: a child hitched to its parent, rigidly or on a pole, follows
// it on the ground; a rolling child turns its wheels by the distance.
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjRenderIf.h"
#include "veskCore/veskGeometry.h"
#include "clnObjects/clnObjSupport.h"

#include <algorithm>
#include <cmath>

using Vesk::operator+;
using Vesk::operator-;
using Vesk::operator*;

namespace {

constexpr float kfObjTowQuarter = 1.5707964f;
// Upper limit, in radians, on the angle that goes into one pole turn, before it is scaled by the
// distance moved.
constexpr float kfObjTowMaxTurn = 0.7f;
constexpr uint8_t kbyObjTowRolling = 0x8;

Vec3 ObjTowForward(const Quat& q)
{
    return Vec3(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z), 2.0f * (q.y * q.z - q.w * q.x));
}

Quat ObjTowConjugate(const Quat& q)
{
    return Quat(-q.x, -q.y, -q.z, q.w);
}

// A yaw brought into -pi/2 .. pi/2 by quarter turns; 0 for what is not a
// number.
float ObjTowFoldYaw(float p_fYaw)
{
    // Infinity would never leave the loops below. Callers pass an atan2 result, at most pi in
    // size, so the loops end quickly: a yaw of 2.0 becomes about 0.43.
    if (!std::isfinite(p_fYaw)) {
        return 0.0f;
    }
    while (p_fYaw > kfObjTowQuarter) {
        p_fYaw -= kfObjTowQuarter;
    }
    while (p_fYaw < -kfObjTowQuarter) {
        p_fYaw += kfObjTowQuarter;
    }
    return p_fYaw;
}

float ObjTowLength(const Vec3& p_krvV)
{
    return std::sqrt(p_krvV.x * p_krvV.x + p_krvV.y * p_krvV.y + p_krvV.z * p_krvV.z);
}

}  // namespace

void CObj::TowFollow(CObj& p_rxParent, CObj& p_rxChild, const Mat4& p_krxPlacement)
{
    if (p_rxChild.m_pxLink == nullptr) {
        return;
    }
    const cln::CObjLinkRecord& krRecord = *p_rxChild.m_pxLink;
    // The parent's step is its position now less the one in its history. fD takes only the ground
    // part, so climbing alone does not count as driving.
    Vec3 vMotion = p_rxParent.GetPos() - p_rxParent.m_vPos.GetPast(1);
    float fD = std::sqrt(vMotion.x * vMotion.x + vMotion.y * vMotion.y);
    // A broken step is treated as standing still, which keeps it out of the child's rotation.
    if (!std::isfinite(fD)) {
        fD = 0.0f;
        vMotion = Vec3(0.0f, 0.0f, 0.0f);
    }
    const float fLen = ObjTowLength(vMotion);
    if (fLen > 0.0f) {
        vMotion = vMotion * (1.0f / fLen);
    }
    const Quat xOldRot = p_rxChild.m_qRot;
    const Vec3 vOldPos = p_rxChild.GetPos();
    const Vec3 vForward = ObjTowForward(xOldRot);
    // A pole length that is not a number hitches rigidly.
    const float fL = std::isfinite(krRecord.m_fValue) ? krRecord.m_fValue : 0.0f;
    Quat xRot = xOldRot;
    Vec3 vPos;
    if (fL <= 0.0f) {
        // The child's inverse rotation times the parent's leaves the yaw between the two.
        float fYaw = cln::ObjQuatHeading(ObjTowConjugate(xOldRot) * p_rxParent.m_qRot);
        if (!std::isfinite(fYaw)) {
            fYaw = 0.0f;
        }
        // Past a quarter turn the folded yaw is applied at once. Below that the child swings round
        // in proportion to the distance: a step of 0.25 with a yaw of 0.4 turns it by 0.1, and a
        // step under 0.01 does not turn it.
        if (std::fabs(fYaw) > kfObjTowQuarter) {
            fYaw = ObjTowFoldYaw(fYaw);
            xRot.RotateZ(fYaw);
        } else if (fD >= 0.01f) {
            xRot.RotateZ(fD * fYaw);
        }
        const Vec3 vHitch = cln::ObjQuatTurn(p_rxParent.m_qRot, krRecord.m_vOffset);
        // The hitch offset is turned with the parent and taken off the placement's position, so
        // the child's origin lies that far from the placement point.
        vPos = Vec3(p_krxPlacement.At(3, 0), p_krxPlacement.At(3, 1), p_krxPlacement.At(3, 2)) - vHitch;
        // A yaw left over while the parent stands still gets a token distance, just enough to pass
        // the wheel test below.
        if (fYaw != 0.0f && fD == 0.0f) {
            fD = 0.01f;
        }
    } else {
        if (fD >= 0.01f && fD <= fL) {
            const float fA = cln::HorizontalAngle(vMotion, vForward);
            // The turn grows with the step and shrinks with the pole's length: an angle of 1.0 is
            // cut to 0.7, and a step of 0.5 on a pole of 5 makes it 0.07.
            float fTurn = std::min(fA, kfObjTowMaxTurn) * fD / fL;
            if (cln::HorizontalAngle(Vec3(-vMotion.y, vMotion.x, 0.0f), vForward) > fA) {
                fTurn = -fTurn;
            }
            xRot.RotateZ(fTurn);
        } else if (fD > fL) {
            // A step longer than the pole drags the child fully into line, so it takes the
            // parent's rotation outright.
            xRot = p_rxParent.m_qRot;
        }
        vPos = p_rxParent.GetPos();
    }
    cln::CObjGfxInstance* pxInst = p_rxChild.m_pxGfxInstance.get();
    if ((krRecord.m_byFlags & kbyObjTowRolling) != 0 && pxInst != nullptr && !pxInst->m_xCtrl.IsEmpty() &&
        fD > 0.0001f) {
        // The wheels are taken to sit one pole length behind the child's origin. Comparing that
        // point in the old and new pose makes a swing on the pole count as travel too.
        const Vec3 vBack(0.0f, -fL, 0.0f);
        const Vec3 vOld = vOldPos + cln::ObjQuatTurn(xOldRot, vBack);
        const Vec3 vNew = vPos + cln::ObjQuatTurn(xRot, vBack);
        // The cap keeps a jump of the parent from spinning the wheels by a huge number of frames.
        const float fTravel = std::min(ObjTowLength(vNew - vOld), 20.0f);
        if (fTravel > 0.001f) {
            const float fStride = pxInst->m_fTravelLength > 0.01f ? pxInst->m_fTravelLength : 1.5f;
            // One stride lasts 25 frames: a travel of 0.3 with the fallback stride of 1.5 is 0.3 /
            // 0.06, so 5 frames.
            p_rxChild.m_fWheelFrames += fTravel / (fStride / 25.0f);
            if (p_rxChild.m_fWheelFrames >= 1.0f || p_rxChild.m_fWheelFrames <= -1.0f) {
                // The animation takes whole frames only. From 2.75, two go into the start frame
                // and 0.75 waits for later steps, so slow movement is not lost.
                const float fWhole = std::trunc(p_rxChild.m_fWheelFrames);
                pxInst->m_xCtrl.GetBaseAnims()[0].m_iStartFrame += static_cast<int32_t>(fWhole);
                p_rxChild.m_fWheelFrames -= fWhole;
            }
        }
    }
    p_rxChild.SetRot(xRot.x, xRot.y, xRot.z, xRot.w);
    p_rxChild.SetPos(vPos.x, vPos.y, vPos.z);
}
