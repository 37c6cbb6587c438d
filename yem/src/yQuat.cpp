#include "yem/yQuat.h"

#include <algorithm>
#include <cmath>

namespace {

Quat RotationX(float p_fAngle)
{
    return Quat(std::sin(p_fAngle / 2.0f), 0.0f, 0.0f, std::cos(p_fAngle / 2.0f));
}

Quat RotationY(float p_fAngle)
{
    return Quat(0.0f, std::sin(p_fAngle / 2.0f), 0.0f, std::cos(p_fAngle / 2.0f));
}

Quat RotationZ(float p_fAngle)
{
    return Quat(0.0f, 0.0f, std::sin(p_fAngle / 2.0f), std::cos(p_fAngle / 2.0f));
}

// Largest diagonal element of the rotation part; ties keep the lower index.
int32_t LargestDiagonal(const Mat4& p_krxM)
{
    int32_t i = p_krxM.At(1, 1) > p_krxM.At(0, 0) ? 1 : 0;
    return p_krxM.At(2, 2) > p_krxM.At(i, i) ? 2 : i;
}

// Arc cosine on [0, 1] as sqrt(1 - x) times a degree-7 polynomial
// (Abramowitz and Stegun 4.4.46): absolute error below 2e-8 and relative
// error below 2e-8 near 1, where the angle goes to 0. The C library's float
// routines are the slow part of the layer blend under Windows' runtime.
double AcosUnit(double p_dX)
{
    constexpr double kadC[8] = {1.5707963050, -0.2145988016, 0.0889789874, -0.0501743046,
                                0.0308918810, -0.0170881256, 0.0066700901, -0.0012624911};
    double dP = kadC[7];
    for (int32_t i = 6; i >= 0; --i) {
        dP = dP * p_dX + kadC[i];
    }
    return std::sqrt(1.0 - p_dX) * dP;
}

// Sine and cosine together: reduced by quarter turns to [-pi/4, pi/4], where
// the Taylor series to x^9 and x^10 are within 2e-9. Beyond a million the
// reduction would lose bits: the C library takes those.
void SinCos(double p_dX, double& po_rdSin, double& po_rdCos)
{
    if (!(std::fabs(p_dX) < 1.0e6)) {
        po_rdSin = std::sin(p_dX);
        po_rdCos = std::cos(p_dX);
        return;
    }
    constexpr double kdHalfPi = 1.57079632679489661923;
    constexpr double kdQuartersPerRadian = 0.63661977236758134308;
    const double dQ = p_dX * kdQuartersPerRadian;
    const int32_t iQuarter = static_cast<int32_t>(dQ < 0.0 ? dQ - 0.5 : dQ + 0.5);
    const double dR = p_dX - static_cast<double>(iQuarter) * kdHalfPi;
    const double dR2 = dR * dR;
    constexpr double kdS3 = -1.0 / 6.0, kdS5 = 1.0 / 120.0, kdS7 = -1.0 / 5040.0, kdS9 = 1.0 / 362880.0;
    constexpr double kdC2 = -0.5, kdC4 = 1.0 / 24.0, kdC6 = -1.0 / 720.0, kdC8 = 1.0 / 40320.0;
    constexpr double kdC10 = -1.0 / 3628800.0;
    const double dS = dR * (1.0 + dR2 * (kdS3 + dR2 * (kdS5 + dR2 * (kdS7 + dR2 * kdS9))));
    const double dC = 1.0 + dR2 * (kdC2 + dR2 * (kdC4 + dR2 * (kdC6 + dR2 * (kdC8 + dR2 * kdC10))));
    switch (iQuarter & 3) {
    case 0:
        po_rdSin = dS;
        po_rdCos = dC;
        break;
    case 1:
        po_rdSin = dC;
        po_rdCos = -dS;
        break;
    case 2:
        po_rdSin = -dS;
        po_rdCos = -dC;
        break;
    default:
        po_rdSin = -dC;
        po_rdCos = dS;
        break;
    }
}

}  // namespace

void Quat::SetRotationX(float p_fAngle)
{
    *this = RotationX(p_fAngle);
}

void Quat::SetRotationZ(float p_fAngle)
{
    *this = RotationZ(p_fAngle);
}

void Quat::FromAxisAngle(const Vec3& p_krvAxis, float p_fAngle)
{
    const float fSin = std::sin(p_fAngle / 2.0f);
    *this = Quat(p_krvAxis.x * fSin, p_krvAxis.y * fSin, p_krvAxis.z * fSin, std::cos(p_fAngle / 2.0f));
}

void Quat::FromEuler(float p_fA, float p_fB, float p_fC)
{
    *this = RotationX(p_fA) * RotationY(p_fB) * RotationZ(p_fC);
}

void Quat::FromMat4(const Mat4& p_krxM)
{
    const float fTrace = p_krxM.At(0, 0) + p_krxM.At(1, 1) + p_krxM.At(2, 2);
    if (fTrace > 0.0f) {
        const float fS = std::sqrt(fTrace + 1.0f);
        const float fH = 0.5f / fS;
        *this = Quat((p_krxM.At(2, 1) - p_krxM.At(1, 2)) * fH, (p_krxM.At(0, 2) - p_krxM.At(2, 0)) * fH,
                     (p_krxM.At(1, 0) - p_krxM.At(0, 1)) * fH, fS / 2.0f);
        return;
    }
    const int32_t i = LargestDiagonal(p_krxM);
    const int32_t j = (i + 1) % 3;
    const int32_t k = (j + 1) % 3;
    const float fS = std::sqrt(p_krxM.At(i, i) - p_krxM.At(j, j) - p_krxM.At(k, k) + 1.0f);
    const float fH = fS > 0.0f ? 0.5f / fS : fS;
    float afV[3];
    afV[i] = fS / 2.0f;
    afV[j] = (p_krxM.At(j, i) + p_krxM.At(i, j)) * fH;
    afV[k] = (p_krxM.At(k, i) + p_krxM.At(i, k)) * fH;
    *this = Quat(afV[0], afV[1], afV[2], (p_krxM.At(k, j) - p_krxM.At(j, k)) * fH);
}

void Quat::FromDir(const Vec3& p_krvDir)
{
    // Squares of tiny components lose their bits (or all of them): scaled by
    // the largest first, any length gives the same direction. Rounding can
    // still carry z a step past 1, where asin has no value.
    const float fLargest = std::max({std::fabs(p_krvDir.x), std::fabs(p_krvDir.y), std::fabs(p_krvDir.z)});
    Vec3 vDir(p_krvDir);
    if (fLargest > 0.0f) {
        vDir = Vec3(vDir.x / fLargest, vDir.y / fLargest, vDir.z / fLargest);
    }
    vDir.Normalize();
    *this = RotationX(-std::asin(std::clamp(vDir.z, -1.0f, 1.0f))) * RotationZ(std::atan2(vDir.x, vDir.y));
}

void Quat::FromXYDir(float p_fX, float p_fY)
{
    SetRotationZ(std::atan2(p_fX, p_fY));
}

void Quat::RotateZ(float p_fAngle)
{
    *this = *this * RotationZ(p_fAngle);
}

void Quat::Slerp(const Quat& p_krxTo, float p_fT)
{
    Quat xTo(p_krxTo);
    float fCos = w * xTo.w + x * xTo.x + y * xTo.y + z * xTo.z;
    if (fCos < 0.0f) {
        xTo = Quat(-xTo.x, -xTo.y, -xTo.z, -xTo.w);
        fCos = -fCos;
    }
    float fA = 1.0f - p_fT;
    float fB = p_fT;
    // Nearly equal rotations: sin(theta) would be too small to divide by.
    if (1.0f - fCos > 0.0001f) {
        const float fTheta = std::acos(fCos);
        const float fSin = std::sin(fTheta);
        fA = std::sin((1.0f - p_fT) * fTheta) / fSin;
        fB = std::sin(p_fT * fTheta) / fSin;
    }
    *this = Quat(fA * x + fB * xTo.x, fA * y + fB * xTo.y, fA * z + fB * xTo.z, fA * w + fB * xTo.w);
}

void Quat::Scale(float p_fT)
{
    if (w < 0.0f) {
        *this = Quat(-x, -y, -z, -w);
    }
    double dK1 = p_fT;
    double dK0 = 1.0 - static_cast<double>(p_fT);
    // Near the identity sin(a) is too small to divide by.
    if (1.0f - w > 0.0001f) {
        // sin((1 - t) a) = sin a cos ta - cos a sin ta, with cos a = w. Past
        // the flip w lies in [0, 1]; the clamp keeps rounding past 1 out.
        const double dW = std::min(static_cast<double>(w), 1.0);
        double dSin;
        double dCos;
        SinCos(static_cast<double>(p_fT) * AcosUnit(dW), dSin, dCos);
        dK1 = dSin / std::sqrt(1.0 - dW * dW);
        dK0 = dCos - dW * dK1;
    }
    const float fK1 = static_cast<float>(dK1);
    *this = Quat(x * fK1, y * fK1, z * fK1, static_cast<float>(dK0 + dK1 * static_cast<double>(w)));
}

Vec3 Quat::ToVec3() const
{
    // Rounding can carry the sine of a quarter-turn pitch just past 1, where
    // asin has no value; clamping keeps that pose at +-pi/2 instead of NaN.
    const float fPitchSin = std::clamp(-2.0f * (x * z - y * w), -1.0f, 1.0f);
    return Vec3(std::atan2(2.0f * (y * z + x * w), w * w - x * x - y * y + z * z), std::asin(fPitchSin),
                std::atan2(2.0f * (z * w + x * y), w * w + x * x - y * y - z * z));
}

void Quat::VecRotateU(Vec3& p_rvVec) const
{
    const Vec3 vIn(p_rvVec);
    p_rvVec.x =
        (1.0f - 2.0f * (y * y + z * z)) * vIn.x + 2.0f * (x * y + z * w) * vIn.y + 2.0f * (x * z - y * w) * vIn.z;
    p_rvVec.y =
        2.0f * (x * y - z * w) * vIn.x + (1.0f - 2.0f * (x * x + z * z)) * vIn.y + 2.0f * (y * z + x * w) * vIn.z;
    p_rvVec.z =
        2.0f * (x * z + y * w) * vIn.x + 2.0f * (y * z - x * w) * vIn.y + (1.0f - 2.0f * (x * x + y * y)) * vIn.z;
}

YStr Quat::ToString() const
{
    return YStr::Create("[%.4g %.4g %.4g %.4g]", static_cast<double>(x), static_cast<double>(y), static_cast<double>(z),
                        static_cast<double>(w));
}
