// The player's camera: the hook the application asks each frame, moves
// with acceleration, cruise and braking, and following objects.
#include "macro/clnMakroPlayer.h"

#include <algorithm>
#include <cmath>

namespace cln {

namespace {

constexpr float kfFollowDistance = 50.0f;
constexpr float kfFollowLift = 40.0f;
// The share of the application's camera kept at each call; the remaining 0.05 comes from the goal.
constexpr float kfFollowKeep = 0.95f;

Vec3 MakroAdd(const Vec3& p_krvA, const Vec3& p_krvB)
{
    return Vec3(p_krvA.x + p_krvB.x, p_krvA.y + p_krvB.y, p_krvA.z + p_krvB.z);
}

Vec3 MakroSub(const Vec3& p_krvA, const Vec3& p_krvB)
{
    return Vec3(p_krvA.x - p_krvB.x, p_krvA.y - p_krvB.y, p_krvA.z - p_krvB.z);
}

Vec3 MakroScale(const Vec3& p_krvA, double p_fFactor)
{
    const float fFactor = static_cast<float>(p_fFactor);
    return Vec3(p_krvA.x * fFactor, p_krvA.y * fFactor, p_krvA.z * fFactor);
}

bool IsMakroZero(const Vec3& p_krvA)
{
    return p_krvA.x == 0.0f && p_krvA.y == 0.0f && p_krvA.z == 0.0f;
}

SMakroCamPair MakroPairSub(const SMakroCamPair& p_krA, const SMakroCamPair& p_krB)
{
    return {MakroSub(p_krA.m_vEye, p_krB.m_vEye), MakroSub(p_krA.m_vLookAt, p_krB.m_vLookAt)};
}

SMakroCamPair MakroPairOf(const Vesk::CCameraParams& p_krCamera)
{
    return {p_krCamera.m_vEye, p_krCamera.m_vLookAt};
}

// The way of one quantity since the start of its move.
Vec3 MakroMovePath(const Vec3& p_krvInitial, const Vec3& p_krvPeak, double p_fNow, const double (&p_krfT)[4])
{
    // Adds up the area under a speed curve in three phases: from the initial to the peak speed
    // between T[0] and T[1], steady until T[2], down to zero at T[3]. The time in each phase is
    // clamped to its length, so a finished phase keeps adding its whole share. With initial 0,
    // peak 1 and the times 0, 2, 4, 6 the way is 1, then 3, then 4 at the phase ends.
    Vec3 vWay;
    if (p_fNow >= p_krfT[0] && p_krfT[1] > p_krfT[0]) {
        const double fTau = std::clamp(p_fNow - p_krfT[0], 0.0, p_krfT[1] - p_krfT[0]);
        vWay = MakroAdd(vWay, MakroScale(p_krvInitial, fTau));
        vWay = MakroAdd(vWay,
                        MakroScale(MakroSub(p_krvPeak, p_krvInitial), fTau * fTau / (2.0 * (p_krfT[1] - p_krfT[0]))));
    }
    if (p_fNow >= p_krfT[1]) {
        vWay = MakroAdd(vWay, MakroScale(p_krvPeak, std::clamp(p_fNow - p_krfT[1], 0.0, p_krfT[2] - p_krfT[1])));
    }
    const double fD = p_krfT[3] - p_krfT[2];
    if (p_fNow >= p_krfT[2] && fD > 0.0) {
        // The braking time still left: the way is the whole ramp's fD / 2 less the part ahead.
        // Halfway through a ramp of 2, fRest is 1 and the factor 1 - 0.25 = 0.75.
        const double fRest = fD - std::clamp(p_fNow - p_krfT[2], 0.0, fD);
        vWay = MakroAdd(vWay, MakroScale(p_krvPeak, fD / 2.0 - fRest * fRest / (2.0 * fD)));
    }
    return vWay;
}

}  // namespace

// While the player overrides, its camera is written into the application's; otherwise the
// application's is copied here, so a later move starts from there. m_xLastDelta is taken before
// the copy, as afterwards both would be equal; StartCameraMove uses it as the initial speed.
bool CMakroPlayer::OverrideCamera(Vesk::CCameraParams& p_rxCamera)
{
    if (m_bCameraControl && m_bOverride) {
        m_xLastDelta = MakroPairSub(MakroPairOf(m_xCamera), MakroPairOf(p_rxCamera));
        p_rxCamera.CopyFields(m_xCamera);
        p_rxCamera.m_vUp = Vec3(0.0f, 0.0f, 1.0f);
        p_rxCamera.FixUpVector();
        return true;
    }
    m_xLastDelta = MakroPairSub(MakroPairOf(p_rxCamera), MakroPairOf(m_xCamera));
    m_xCamera.CopyFields(p_rxCamera);
    return false;
}

void CMakroPlayer::StartCameraMove(const Vec3& p_krvEye, const Vec3& p_krvLookAt, float p_fTime)
{
    // Each ramp takes a third of the time but at most 2, the steady phase the rest: a time of 6
    // gives 2, 2, 2 and a time of 10 gives 2, 6, 2.
    const double fR = std::clamp(static_cast<double>(p_fTime) / 3.0, 0.0, 2.0);
    const double fM = static_cast<double>(p_fTime) - 2.0 * fR;
    m_xInitialVel = m_xLastDelta;
    m_xStart = MakroPairOf(m_xCamera);
    m_xCurrent = m_xStart;
    m_xTarget = {p_krvEye, p_krvLookAt};
    const double fK = fR + fM != 0.0 ? (fR / 2.0) / (fR + fM) : 0.0;
    const SMakroCamPair xWay = MakroPairSub(MakroPairSub(m_xTarget, m_xStart), m_xInitialVel);
    m_xPeakVel = {MakroScale(xWay.m_vEye, fK), MakroScale(xWay.m_vLookAt, fK)};
    m_fT0 = m_fNow;
    m_fT1 = m_fNow + fR;
    m_fT2 = m_fNow + fR + fM;
    m_fT3 = m_fNow + 2.0 * fR + fM;
}

void CMakroPlayer::UpdateCameraMove()
{
    // A start time of 0 or less stands for no move.
    if (m_fT0 <= 0.0) {
        m_xInitialVel = SMakroCamPair();
        m_xPeakVel = SMakroCamPair();
        return;
    }
    const double afT[4] = {m_fT0, m_fT1, m_fT2, m_fT3};
    SMakroCamPair xResult = m_xTarget;
    if (m_fT3 - m_fT0 > 0.0) {
        xResult.m_vEye = MakroAdd(m_xStart.m_vEye, MakroMovePath(m_xInitialVel.m_vEye, m_xPeakVel.m_vEye, m_fNow, afT));
        xResult.m_vLookAt =
            MakroAdd(m_xStart.m_vLookAt, MakroMovePath(m_xInitialVel.m_vLookAt, m_xPeakVel.m_vLookAt, m_fNow, afT));
    }
    m_xCamera.m_vEye = xResult.m_vEye;
    m_xCamera.m_vLookAt = xResult.m_vLookAt;
    m_xCurrent = xResult;
    m_bOverride = true;
    // Tested after the camera is written, so the last position is set even when the call comes
    // late.
    if (m_fNow >= m_fT3) {
        EndCameraMove();
    }
}

void CMakroPlayer::ExecuteCameraMove(CMakroSequence& p_rxSeq, const CMakroStep& p_krStep)
{
    p_rxSeq.m_iFollowMode = 0;
    EndCameraMove();
    // An all-zero vector means that no value was given and the present one stays; the point (0, 0,
    // 0) itself can therefore not be asked for.
    const Vec3 vEye = IsMakroZero(p_krStep.m_vPos) ? m_xCamera.m_vEye : p_krStep.m_vPos;
    const Vec3 vLookAt = IsMakroZero(p_krStep.m_vLookAt) ? m_xCamera.m_vLookAt : p_krStep.m_vLookAt;
    if (p_krStep.m_fNumberA != 0.0f) {
        StartCameraMove(vEye, vLookAt, p_krStep.m_fNumberA);
        return;
    }
    // A jump starts from the application's whole camera, so the fields besides eye and look-at are
    // the present ones too.
    m_xCamera.CopyFields(m_rxHost.GetAppCamera());
    if (!IsMakroZero(p_krStep.m_vPos)) {
        m_xCamera.m_vEye = p_krStep.m_vPos;
    }
    if (!IsMakroZero(p_krStep.m_vLookAt)) {
        m_xCamera.m_vLookAt = p_krStep.m_vLookAt;
    }
    m_xInitialVel = SMakroCamPair();
    m_xPeakVel = SMakroCamPair();
    m_bOverride = true;
}

void CMakroPlayer::ExecuteCameraFollow(CMakroSequence& p_rxSeq, const CMakroStep& p_krStep)
{
    ResolveObjects(p_krStep.m_sObjects, p_rxSeq.m_vxFollow);
    p_rxSeq.m_iFollowMode = 0;
    EndCameraMove();
    // The fraction is cut off: 0 leaves following off, 2 puts the eye on the opposite side of the
    // objects.
    p_rxSeq.m_iFollowMode = static_cast<int32_t>(p_krStep.m_fNumberA);
}

void CMakroPlayer::FollowObjects(CMakroSequence& p_rxSeq)
{
    double fCount = 0.0;
    double afSum[3] = {};
    for (const CGuid& krGuid : p_rxSeq.m_vxFollow) {
        SMakroObj xObj;
        // Objects that are gone or whose coordinates add up to 1 or less do not count. The negated
        // comparison also drops a position with NaN.
        if (!m_rxHost.FindObj(krGuid, xObj) ||
            !(std::fabs(xObj.m_vPos.x) + std::fabs(xObj.m_vPos.y) + std::fabs(xObj.m_vPos.z) > 1.0f)) {
            continue;
        }
        fCount += 1.0;
        afSum[0] += xObj.m_vPos.x;
        afSum[1] += xObj.m_vPos.y;
        afSum[2] += xObj.m_vPos.z + 0.5f * xObj.m_fBoxMaxZ;
    }
    if (!(fCount > 0.9)) {
        p_rxSeq.m_iFollowMode = 0;
        return;
    }
    const Vec3 vCentre(static_cast<float>(afSum[0] / fCount), static_cast<float>(afSum[1] / fCount),
                       static_cast<float>(afSum[2] / fCount));
    const Vesk::CCameraParams& rkApp = m_rxHost.GetAppCamera();
    Vec3 vDir(rkApp.m_vLookAt.x - vCentre.x, rkApp.m_vLookAt.y - vCentre.y, 0.0f);
    if (p_rxSeq.m_iFollowMode == 2) {
        vDir = MakroScale(vDir, -1.0);
    }
    const float fLength = std::sqrt(vDir.x * vDir.x + vDir.y * vDir.y);
    // vDir runs level from the objects' centre towards the look-at, or away from it in mode 2. At
    // a length of 1 or less it gives no usable direction and the eye stays.
    if (fLength > 1.0f) {
        vDir = MakroScale(vDir, kfFollowDistance / fLength);
        const Vec3 vGoal(vCentre.x + vDir.x, vCentre.y + vDir.y, vCentre.z + kfFollowLift);
        // A twentieth of the way at each call: from 0 towards a goal of 100 the eye goes to 5,
        // then to 9.75 if the application has taken over the 5.
        m_xCamera.m_vEye = MakroAdd(MakroScale(rkApp.m_vEye, kfFollowKeep), MakroScale(vGoal, 1.0 - kfFollowKeep));
    }
    m_xCamera.m_vLookAt = MakroAdd(MakroScale(rkApp.m_vLookAt, kfFollowKeep), MakroScale(vCentre, 1.0 - kfFollowKeep));
    m_bOverride = true;
}

}  // namespace cln
