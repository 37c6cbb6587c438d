/*
 * Stateless helpers that change one bit of an object's mask word, pack clamped channels into a
 * colour and convert between quaternions and angles, bounding bad input before it is used.
 */
#include "clnObjRoutines.h"

#include "zem/zemObjBase.h"

#include <algorithm>
#include <cmath>

namespace cln {

namespace {

// Makes values just off 0 or 1 exact, so that the zero test in ToAxisAngle is not fooled by
// rounding: 0.00004 becomes 0 and 0.99995 becomes 1.
float RoutinesSnap(float p_fValue)
{
    constexpr float kfSnap = 0.0001f;
    if (std::fabs(p_fValue) < kfSnap) {
        return 0.0f;
    }
    if (std::fabs(p_fValue - 1.0f) < kfSnap) {
        return 1.0f;
    }
    return p_fValue;
}

uint32_t RoutinesChannel(int32_t p_iValue)
{
    return static_cast<uint32_t>(std::clamp(p_iValue, 0, 255));
}

}  // namespace

void SetMaskBit(ZEM::CObjBase& p_rxObj, int32_t p_iBit, bool p_bClear)
{
    // Must precede the shift, which is undefined for a negative count or one of 32 and more.
    if (p_iBit < 0 || p_iBit > 31) {
        return;
    }
    const uint32_t dwBit = 1u << p_iBit;
    const uint32_t dwMask = p_rxObj.GetRndInvMask();
    p_rxObj.SetRndInvMask(p_bClear ? (dwMask & ~dwBit) : (dwMask | dwBit));
}

uint32_t MakeColor(int32_t p_iR, int32_t p_iG, int32_t p_iB)
{
    return 0xFF000000u | (RoutinesChannel(p_iR) << 16) | (RoutinesChannel(p_iG) << 8) | RoutinesChannel(p_iB);
}

void ToAxisAngle(const Quat& p_krxRot, Vec3& po_rvAxis, float& po_rfAngle)
{
    const float fX = RoutinesSnap(p_krxRot.x);
    const float fY = RoutinesSnap(p_krxRot.y);
    const float fZ = RoutinesSnap(p_krxRot.z);
    // A w a rounding step beyond 1 would give acos a NaN; a w that is no
    // number counts as no turn.
    const float fW = std::isnan(p_krxRot.w) ? 1.0f : std::clamp(p_krxRot.w, -1.0f, 1.0f);
    const float fHalf = std::acos(fW);
    const float fSin = std::sin(fHalf);
    // fSin is the divisor further down, so zero has to leave here. A zero vector part with w = 0
    // still reports a turn of about pi, around x.
    if (fSin == 0.0f || (fX == 0.0f && fY == 0.0f && fZ == 0.0f)) {
        po_rvAxis = Vec3(1.0f, 0.0f, 0.0f);
        po_rfAngle = fSin == 0.0f ? 0.0f : 2.0f * fHalf;
        return;
    }
    po_rvAxis = Vec3(fX / fSin, fY / fSin, fZ / fSin);
    po_rfAngle = 2.0f * fHalf;
}

Quat FromAngleZ(float p_fAngle)
{
    return Quat(0.0f, 0.0f, std::sin(p_fAngle / 2.0f), std::cos(p_fAngle / 2.0f));
}

}  // namespace cln
