#pragma once
// The matrix and key steps of the skeleton evaluation. Matrices are
// row-major for row vectors (translation in the fourth row); products
// compute three columns and set the fourth to (0, 0, 0, 1).
#include "veskGfx/objrender/veskSkeletonPose.h"
#include "veskGfx/veskObjRecords.h"
#include "yem/yMat.h"
#include "yem/yQuat.h"
#include "yem/yVec.h"

#include <cstdint>
#include <cstring>

namespace Vesk {

// po_rxOut = A x B; po_rxOut must be neither input.
inline void BoneMul(const Mat4& p_krA, const Mat4& p_krB, Mat4& po_rxOut)
{
    for (int32_t r = 0; r < 4; ++r) {
        const float* pkRow = p_krA.m + 4 * r;
        for (int32_t c = 0; c < 3; ++c) {
            po_rxOut.m[4 * r + c] = pkRow[0] * p_krB.m[c] + pkRow[1] * p_krB.m[4 + c] + pkRow[2] * p_krB.m[8 + c] +
                                    pkRow[3] * p_krB.m[12 + c];
        }
        po_rxOut.m[4 * r + 3] = r == 3 ? 1.0f : 0.0f;
    }
}

// diag(x, y, z, 1) x M.
inline void BoneScaleRows(Mat4& p_rxM, float p_fX, float p_fY, float p_fZ)
{
    const float afScale[3] = {p_fX, p_fY, p_fZ};
    for (int32_t r = 0; r < 3; ++r) {
        for (int32_t c = 0; c < 3; ++c) {
            p_rxM.m[4 * r + c] *= afScale[r];
        }
    }
}

// v times the upper 3x3 of M.
inline Vec3 BoneRotate(const Vec3& p_krv, const Mat4& p_krM)
{
    return Vec3(p_krv.x * p_krM.m[0] + p_krv.y * p_krM.m[4] + p_krv.z * p_krM.m[8],
                p_krv.x * p_krM.m[1] + p_krv.y * p_krM.m[5] + p_krv.z * p_krM.m[9],
                p_krv.x * p_krM.m[2] + p_krv.y * p_krM.m[6] + p_krv.z * p_krM.m[10]);
}

// The rotation matrix of q; the rest form takes its diagonal from all four
// squares, the unit form assumes |q| = 1. They differ for the blended
// rotations, which are never renormalised.
inline Mat4 BoneRotation(const Quat& p_krQ, bool p_bUnitForm)
{
    const float x = p_krQ.x, y = p_krQ.y, z = p_krQ.z, w = p_krQ.w;
    Mat4 xOut;
    if (p_bUnitForm) {
        xOut.m[0] = 1.0f - 2.0f * (y * y + z * z);
        xOut.m[5] = 1.0f - 2.0f * (x * x + z * z);
        xOut.m[10] = 1.0f - 2.0f * (x * x + y * y);
    } else {
        xOut.m[0] = w * w + x * x - y * y - z * z;
        xOut.m[5] = w * w - x * x + y * y - z * z;
        xOut.m[10] = w * w - x * x - y * y + z * z;
    }
    xOut.m[1] = 2.0f * (x * y - w * z);
    xOut.m[2] = 2.0f * (x * z + w * y);
    xOut.m[4] = 2.0f * (x * y + w * z);
    xOut.m[6] = 2.0f * (y * z - w * x);
    xOut.m[8] = 2.0f * (x * z - w * y);
    xOut.m[9] = 2.0f * (y * z + w * x);
    xOut.m[15] = 1.0f;
    return xOut;
}

inline Quat BoneConjugate(const Quat& p_krQ)
{
    return Quat(-p_krQ.x, -p_krQ.y, -p_krQ.z, p_krQ.w);
}

// ---- track records and their keys ----
inline constexpr uint8_t kiMaxKeyKind = 4;

inline int32_t BoneKeyBytes(uint8_t p_iKind)
{
    constexpr int32_t kaiBytes[kiMaxKeyKind + 1] = {40, 52, 16, 20, 32};
    return p_iKind <= kiMaxKeyKind ? kaiBytes[p_iKind] : 0;
}

// A track with keys of its own (neither constant nor key-less) of a known kind.
inline bool BoneTrackKeyed(const STrackNode& p_krTrack)
{
    return (p_krTrack.m_iNodeFlags & (TrackFlag::kConstant | TrackFlag::kNoKeys)) == 0 &&
           p_krTrack.m_iKeyKind <= kiMaxKeyKind && !p_krTrack.m_xKeys.IsNone();
}

inline const uint8_t* BoneKey(const STrackNode& p_krTrack, int32_t p_iKey)
{
    return p_krTrack.m_xKeys.Get() + static_cast<ptrdiff_t>(p_iKey) * BoneKeyBytes(p_krTrack.m_iKeyKind);
}

inline Quat BoneKeyRotation(const uint8_t* p_pkKey)
{
    Quat xOut;
    std::memcpy(&xOut, p_pkKey, sizeof xOut);
    return xOut;
}

inline Vec3 BoneKeyVec3(const uint8_t* p_pkAt)
{
    float af[3];
    std::memcpy(af, p_pkAt, sizeof af);
    return Vec3(af[0], af[1], af[2]);
}

// Kinds 0 and 1.
inline Vec3 BoneKeyDisplacement(const uint8_t* p_pkKey)
{
    return BoneKeyVec3(p_pkKey + 16);
}

// Kinds 1 and 4.
inline Vec3 BoneKeyScale(const uint8_t* p_pkKey, uint8_t p_iKind)
{
    return BoneKeyVec3(p_pkKey + (p_iKind == 1 ? 40 : 20));
}

// Kinds 3 and 4.
inline float BoneKeyLength(const uint8_t* p_pkKey)
{
    float f;
    std::memcpy(&f, p_pkKey + 16, sizeof f);
    return f;
}

}  // namespace Vesk
