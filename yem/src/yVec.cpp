/*
 * Implements vector normalising, heading, text conversion and rotation. The mutating methods
 * return the vector itself so calls can be chained, and GetNormalized works on a copy.
 */
#include "yem/yVec.h"

#include <cmath>
#include <cstdio>

Vec2& Vec2::Normalize()
{
    const float fLen = std::sqrt(x * x + y * y);
    // A zero length, or a NaN, fails this test and gives the zero vector instead of a division by
    // zero.
    if (fLen > 0.0f) {
        x /= fLen;
        y /= fLen;
    } else {
        *this = Vec2();
    }
    return *this;
}

Vec2 Vec2::GetNormalized() const
{
    Vec2 vCopy(*this);
    return vCopy.Normalize();
}

Vec3& Vec3::Normalize()
{
    const float fLen = std::sqrt(x * x + y * y + z * z);
    if (fLen > 0.0f) {
        x /= fLen;
        y /= fLen;
        z /= fLen;
    } else {
        *this = Vec3();
    }
    return *this;
}

// Angle in the x-y plane from the x axis, ignoring z: (0, 1) gives pi/2 and (0, -1) gives -pi/2.
// Straight back, (-1, 0), gives -pi because y isn't above 0.
float Vec3::GetHeadingAngle() const
{
    const float fSq = x * x + y * y;
    if (fSq == 0.0f) {
        return 0.0f;
    }
    const float fCos = x / std::sqrt(fSq);
    // acos is only defined on [-1, 1]; rounding can step just outside.
    if (fCos >= 1.0f) {
        return 0.0f;
    }
    const float fAngle = fCos <= -1.0f ? kfMathPi : std::acos(fCos);
    return y > 0.0f ? fAngle : -fAngle;
}

bool Vec3::FromYStr(YStr p_sText)
{
    static const char* const kapkForms[] = {"[%g %g %g]", "[%g,%g,%g]", "%g %g %g", "%g,%g,%g"};
    *this = Vec3();
    for (const char* pkForm : kapkForms) {
        // "1,2,3" fails both bracketed forms, stops after one number in the third and matches the
        // fourth.
        if (std::sscanf(p_sText.c_str(), pkForm, &x, &y, &z) == 3) {
            return true;
        }
    }
    return false;
}

YStr Vec3::ToYStr() const
{
    return YStr::Create("[%.4g %.4g %.4g]", static_cast<double>(x), static_cast<double>(y), static_cast<double>(z));
}

// The axis must have unit length. Turning (1, 0, 0) by 90 degrees about z gives (0, -1, 0).
Vec3& Vec3::RotateAxis(const Vec3& p_krvAxis, float p_fAngle)
{
    // Float throughout, so every product is rounded as the stored results
    // expect.
    const float fCos = std::cos(p_fAngle);
    const float fSin = std::sin(p_fAngle);
    const float fD = 1.0f - fCos;
    const float fAx = p_krvAxis.x;
    const float fAy = p_krvAxis.y;
    const float fAz = p_krvAxis.z;
    const float fDxy = fD * fAx * fAy;
    const float fDxz = fD * fAx * fAz;
    const float fDyz = fD * fAy * fAz;
    // All three lines below need the old components, so they read from a copy.
    const Vec3 vOld = *this;
    x = (fCos + fD * fAx * fAx) * vOld.x + (fDxy + fSin * fAz) * vOld.y + (fDxz - fSin * fAy) * vOld.z;
    y = (fDxy - fSin * fAz) * vOld.x + (fCos + fD * fAy * fAy) * vOld.y + (fDyz + fSin * fAx) * vOld.z;
    z = (fDxz + fSin * fAy) * vOld.x + (fDyz - fSin * fAx) * vOld.y + (fCos + fD * fAz * fAz) * vOld.z;
    return *this;
}
