/*
 * Small component-wise helpers on Vec3 that the evaluation, merge and sending code build on; they
 * return new values and leave their arguments alone.
 */
#pragma once
// Vector arithmetic the path code needs; yem's Vec3 is plain data.
#include "yem/yVec.h"

namespace ZEM {

inline Vec3 VpAdd(const Vec3& p_krvA, const Vec3& p_krvB)
{
    return {p_krvA.x + p_krvB.x, p_krvA.y + p_krvB.y, p_krvA.z + p_krvB.z};
}

inline Vec3 VpSub(const Vec3& p_krvA, const Vec3& p_krvB)
{
    return {p_krvA.x - p_krvB.x, p_krvA.y - p_krvB.y, p_krvA.z - p_krvB.z};
}

inline Vec3 VpScale(const Vec3& p_krvA, float p_fFactor)
{
    return {p_krvA.x * p_fFactor, p_krvA.y * p_fFactor, p_krvA.z * p_fFactor};
}

inline float VpDot(const Vec3& p_krvA, const Vec3& p_krvB)
{
    return p_krvA.x * p_krvB.x + p_krvA.y * p_krvB.y + p_krvA.z * p_krvB.z;
}

inline float VpLength(const Vec3& p_krvA)
{
    return std::sqrt(VpDot(p_krvA, p_krvA));
}

// Skips the square root, so a limit compared with the result must be squared as well: 0.16 stands
// for a distance of 0.4 units.
inline float VpDistSq(const Vec3& p_krvA, const Vec3& p_krvB)
{
    const Vec3 vD = VpSub(p_krvA, p_krvB);
    return VpDot(vD, vD);
}

// (1 - f) * a + f * b per component.
inline Vec3 VpLerp(const Vec3& p_krvA, const Vec3& p_krvB, float p_fF)
{
    return VpAdd(VpScale(p_krvA, 1.0f - p_fF), VpScale(p_krvB, p_fF));
}

}  // namespace ZEM
