#pragma once
// Vector arithmetic of the built-in vector types in double precision: a
// value is read into an array of doubles, worked on, and stored back as
// float32.
#include "yem/yVec.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>

template <class V>
using VecD = std::array<double, sizeof(V) / sizeof(float)>;

template <class V>
VecD<V> VecToD(const V& p_krValue)
{
    float afValues[sizeof(V) / sizeof(float)];
    std::memcpy(afValues, &p_krValue, sizeof afValues);
    VecD<V> adResult{};
    for (size_t i = 0; i < adResult.size(); ++i) {
        adResult[i] = static_cast<double>(afValues[i]);
    }
    return adResult;
}

template <class V>
V VecFromD(const VecD<V>& p_kradValues)
{
    float afValues[sizeof(V) / sizeof(float)];
    for (size_t i = 0; i < p_kradValues.size(); ++i) {
        afValues[i] = static_cast<float>(p_kradValues[i]);
    }
    V xResult;
    std::memcpy(&xResult, afValues, sizeof afValues);
    return xResult;
}

template <size_t N>
double VecDotD(const std::array<double, N>& p_kradA, const std::array<double, N>& p_kradB)
{
    double dSum = 0.0;
    for (size_t i = 0; i < N; ++i) {
        dSum += p_kradA[i] * p_kradB[i];
    }
    return dSum;
}

// Unit length, or the zero vector when the length is not above 0.
template <size_t N>
std::array<double, N> VecNormalizedD(std::array<double, N> p_adValue)
{
    const double dLength = std::sqrt(VecDotD(p_adValue, p_adValue));
    for (double& rdComponent : p_adValue) {
        rdComponent = dLength > 0.0 ? rdComponent / dLength : 0.0;
    }
    return p_adValue;
}

// The unsigned angle between two vectors; 0 when either is zero. The
// cosine is rounded to float and kept in [-1, 1].
template <size_t N>
double VecAngleBetweenD(const std::array<double, N>& p_kradA, const std::array<double, N>& p_kradB)
{
    const double dLengths = std::sqrt(VecDotD(p_kradA, p_kradA) * VecDotD(p_kradB, p_kradB));
    if (dLengths == 0.0) {
        return 0.0;
    }
    const double dCos = static_cast<double>(static_cast<float>(VecDotD(p_kradA, p_kradB) / dLengths));
    if (dCos <= -1.0) {
        return static_cast<double>(kfMathPi);
    }
    return dCos >= 1.0 ? 0.0 : std::acos(dCos);
}

// The signed angle of (a, b) from the a axis: negative when b is 0 or
// below, so (1, 0) gives -0 and (-1, 0) gives -pi.
inline double VecSignedAngleD(double p_dA, double p_dB)
{
    const double dSquare = p_dA * p_dA + p_dB * p_dB;
    if (dSquare == 0.0) {
        return 0.0;
    }
    // A cosine that rounding pushed past 1 is held there, never NaN.
    const double dCos = p_dA / std::sqrt(dSquare);
    const double dAngle = dCos >= 1.0 ? 0.0 : (dCos <= -1.0 ? static_cast<double>(kfMathPi) : std::acos(dCos));
    return p_dB <= 0.0 ? -dAngle : dAngle;
}
