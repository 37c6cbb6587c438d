/*
 * Blends scalars, vectors and packed colours by a factor. The cosine and smooth-step functions
 * first bend the factor with a shared curve and then blend linearly, so the scalar and vector
 * forms follow the same curve. The colour functions split each word into 8-bit channels, blend
 * those as signed integers and pack them again. No state is kept between calls.
 */
#include "veskCore/veskInterp.h"

#include <algorithm>
#include <cmath>

namespace Vesk {

namespace {

// Keeps products of channel differences far inside 32 bits, whatever the
// factor; a factor this large is off the scale of any blend anyway.
constexpr float kfMaxWeight = 1048576.0f;

int32_t Channel(uint32_t p_iColor, int32_t p_iShift)
{
    return static_cast<int32_t>((p_iColor >> p_iShift) & 0xFF);
}

uint32_t PutChannel(int32_t p_iValue, int32_t p_iShift)
{
    // The mask keeps an overshooting channel out of its neighbours, but it wraps and does not
    // saturate: 200 blended towards 255 with factor 2 gives 310, stored as 54.
    return (static_cast<uint32_t>(p_iValue) & 0xFF) << p_iShift;
}

float ClampWeight(float p_fWeight)
{
    // std::clamp would let a NaN through, and converting NaN to an integer is undefined. At the
    // limit a difference of 255 gives 255 * 1048576 = 267386880, which fits int32_t.
    return std::isnan(p_fWeight) ? 0.0f : std::clamp(p_fWeight, -kfMaxWeight, kfMaxWeight);
}

float CosineFactor(float p_fT)
{
    return (1.0f - std::cos(p_fT * kfMathPi)) * 0.5f;
}

float SmoothFactor(float p_fT)
{
    return 3.0f * p_fT * p_fT - 2.0f * p_fT * p_fT * p_fT;
}

Vec3 Blend(float p_fFactor, const Vec3& p_krA, const Vec3& p_krB)
{
    return Vec3(p_krA.x + p_fFactor * (p_krB.x - p_krA.x), p_krA.y + p_fFactor * (p_krB.y - p_krA.y),
                p_krA.z + p_fFactor * (p_krB.z - p_krA.z));
}

}  // namespace

float CosineInterpolate(float p_fT, float p_fA, float p_fB)
{
    return p_fA + CosineFactor(p_fT) * (p_fB - p_fA);
}

Vec3 CosineInterpolateVec3(float p_fT, const Vec3& p_krA, const Vec3& p_krB)
{
    return Blend(CosineFactor(p_fT), p_krA, p_krB);
}

float SmoothStepInterpolate(float p_fT, float p_fA, float p_fB)
{
    return p_fA + SmoothFactor(p_fT) * (p_fB - p_fA);
}

Vec3 SmoothStepVec3(float p_fT, const Vec3& p_krA, const Vec3& p_krB)
{
    return Blend(SmoothFactor(p_fT), p_krA, p_krB);
}

float CubicInterpolate(float p_fT, float p_fA, float p_fB, float p_fC, float p_fD)
{
    const float fP = (p_fD - p_fC) - (p_fA - p_fB);
    // At t = 1 the fP terms cancel and A - B + C - A + B leaves C; the slope at t = 0 is C - A.
    return fP * p_fT * p_fT * p_fT + ((p_fA - p_fB) - fP) * p_fT * p_fT + (p_fC - p_fA) * p_fT + p_fB;
}

Vec3 BarycentricPoint(float p_fU, float p_fV, const Vec3& p_krP0, const Vec3& p_krP1, const Vec3& p_krP2)
{
    const float fW = 1.0f - p_fU - p_fV;
    return Vec3(fW * p_krP0.x + p_fU * p_krP1.x + p_fV * p_krP2.x, fW * p_krP0.y + p_fU * p_krP1.y + p_fV * p_krP2.y,
                fW * p_krP0.z + p_fU * p_krP1.z + p_fV * p_krP2.z);
}

uint32_t LerpColor(float p_fT, uint32_t p_iA, uint32_t p_iB)
{
    // Ties to even, as the processor rounds: t = 1 gives 254 + 1.
    const int32_t iK = static_cast<int32_t>(std::nearbyint(ClampWeight(p_fT * 254.5f))) + 1;
    uint32_t iResult = 0xFF000000u;
    for (int32_t iShift = 0; iShift <= 16; iShift += 8) {
        const int32_t iA = Channel(p_iA, iShift);
        const int32_t iB = Channel(p_iB, iShift);
        // The shift rounds down, so a falling channel moves sooner than a rising one: at k = 1,
        // 255 towards 0 gives -255 >> 8 = -1.
        iResult |= PutChannel(iA + (((iB - iA) * iK) >> 8), iShift);
    }
    return iResult;
}

uint32_t LerpColorARGB(float p_fT, uint32_t p_iA, uint32_t p_iB)
{
    const float fT = ClampWeight(p_fT);
    uint32_t iResult = 0;
    for (int32_t iShift = 0; iShift <= 24; iShift += 8) {
        const int32_t iA = Channel(p_iA, iShift);
        const int32_t iB = Channel(p_iB, iShift);
        // The cast truncates towards zero: 10 towards 5 at 0.5 moves by -2 to 8.
        iResult |= PutChannel(iA + static_cast<int32_t>(static_cast<float>(iB - iA) * fT), iShift);
    }
    return iResult;
}

}  // namespace Vesk
