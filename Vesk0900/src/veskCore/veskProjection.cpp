/*
 * Multiplies, builds and applies 4 x 4 matrices for row vectors. In a product the left matrix acts
 * first, so ScreenScaleMatrix belongs at the right end of a chain, after the projection, and
 * TransformCoord then yields pixels.
 */
#include "veskCore/veskProjection.h"

namespace Vesk {

Mat4 MatMultiply(const Mat4& p_krxA, const Mat4& p_krxB)
{
    Mat4 xResult;
    for (int32_t i = 0; i < 4; ++i) {
        for (int32_t j = 0; j < 4; ++j) {
            float fSum = 0.0f;
            for (int32_t k = 0; k < 4; ++k) {
                fSum += p_krxA.At(i, k) * p_krxB.At(k, j);
            }
            xResult.At(i, j) = fSum;
        }
    }
    return xResult;
}

Mat4 MatIdentity()
{
    Mat4 xResult;
    xResult.SetIdentity();
    return xResult;
}

Vec3 TransformCoord(const Vec3& p_krvPoint, const Mat4& p_krxMatrix)
{
    float afOut[4];
    for (int32_t j = 0; j < 4; ++j) {
        afOut[j] = p_krvPoint.x * p_krxMatrix.At(0, j) + p_krvPoint.y * p_krxMatrix.At(1, j) +
                   p_krvPoint.z * p_krxMatrix.At(2, j) + p_krxMatrix.At(3, j);
    }
    // A point on the eye plane has no screen position; keep the numbers
    // finite rather than dividing by zero.
    if (afOut[3] == 0.0f) {
        return Vec3(afOut[0], afOut[1], afOut[2]);
    }
    return Vec3(afOut[0] / afOut[3], afOut[1] / afOut[3], afOut[2] / afOut[3]);
}

Mat4 ScreenScaleMatrix(float p_fWidth, float p_fHeight, float p_fMinZ, float p_fMaxZ)
{
    Mat4 xResult;
    xResult.At(0, 0) = p_fWidth * 0.5f;
    // Clip y points up and pixel y down: at height 600, y = 1 gives -300 + 300 = 0 and y = -1
    // gives 600.
    xResult.At(1, 1) = -p_fHeight * 0.5f;
    xResult.At(2, 2) = p_fMaxZ - p_fMinZ;
    // Row 3 is multiplied by w, which the divide in TransformCoord takes out again; this is why
    // the offsets can be applied before that divide.
    xResult.At(3, 0) = p_fWidth * 0.5f;
    xResult.At(3, 1) = p_fHeight * 0.5f;
    xResult.At(3, 2) = p_fMinZ;
    xResult.At(3, 3) = 1.0f;
    return xResult;
}

}  // namespace Vesk
