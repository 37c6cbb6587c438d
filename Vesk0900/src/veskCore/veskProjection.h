#pragma once
// Matrix helpers of the view pipeline: row vectors (p' = p x M), left-handed
// view space, as Direct3D takes them.
#include "yem/yMat.h"
#include "yem/yVec.h"

namespace Vesk {

Mat4 MatMultiply(const Mat4& p_krxA, const Mat4& p_krxB);
Mat4 MatIdentity();
// (p, 1) x M, each coordinate divided by the fourth; a fourth of 0 leaves
// the coordinates undivided.
Vec3 TransformCoord(const Vec3& p_krvPoint, const Mat4& p_krxMatrix);
// Maps clip coordinates to pixels of a viewport of the size given, relative
// to its origin: x to [0, w], y downwards to [0, h], z to [minZ, maxZ].
Mat4 ScreenScaleMatrix(float p_fWidth, float p_fHeight, float p_fMinZ, float p_fMaxZ);

}  // namespace Vesk
