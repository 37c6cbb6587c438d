#pragma once
// Blending between two or four values, colour blending and the barycentric
// point. Blend factors are normally 0..1 and are not clamped.
#include "yem/yVec.h"

#include <cstdint>

namespace Vesk {

float CosineInterpolate(float p_fT, float p_fA, float p_fB);
Vec3 CosineInterpolateVec3(float p_fT, const Vec3& p_krA, const Vec3& p_krB);
float SmoothStepInterpolate(float p_fT, float p_fA, float p_fB);
Vec3 SmoothStepVec3(float p_fT, const Vec3& p_krA, const Vec3& p_krB);
// The curve through B at t = 0 and C at t = 1, shaped by A before and D after.
float CubicInterpolate(float p_fT, float p_fA, float p_fB, float p_fC, float p_fD);
// (1 - u - v) p0 + u p1 + v p2.
Vec3 BarycentricPoint(float p_fU, float p_fV, const Vec3& p_krP0, const Vec3& p_krP1, const Vec3& p_krP2);

// Opaque blend of red, green and blue in 1/256 steps:
// a + (((b - a) * k) >> 8) with k = round(t * 254.5) + 1; alpha 255.
uint32_t LerpColor(float p_fT, uint32_t p_iA, uint32_t p_iB);
// All four channels: a + trunc((b - a) * t).
uint32_t LerpColorARGB(float p_fT, uint32_t p_iA, uint32_t p_iB);

}  // namespace Vesk
