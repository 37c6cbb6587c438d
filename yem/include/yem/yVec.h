#pragma once
// Two-, three- and four-component float vectors. z is the vertical axis, so
// headings are angles in the x-y plane.
#include "yem/yStr.h"

#include <cmath>

const float kfMathPi = 3.1415927f;

inline float MathAbsF(float p_fValue)
{
    return std::fabs(p_fValue);
}

struct Vec2
{
    float x = 0.0f;
    float y = 0.0f;

    Vec2() = default;
    Vec2(float p_fX, float p_fY) : x(p_fX), y(p_fY) {}

    // Unit length, or (0, 0) when the length is not positive.
    Vec2& Normalize();
    Vec2 GetNormalized() const;
};

struct Vec3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vec3() = default;
    Vec3(float p_fX, float p_fY, float p_fZ) : x(p_fX), y(p_fY), z(p_fZ) {}

    // Unit length, or (0, 0, 0) when the length is not positive (NaN included).
    Vec3& Normalize();

    // Angle of (x, y) from the +x axis in radians, in [-pi, pi]; the negative
    // x axis gives -pi.
    float GetHeadingAngle() const;

    // Rotates in place about the unit axis by p_fAngle radians. Seen from the
    // tip of the axis, a positive angle turns the vector clockwise (the
    // transpose of the usual right-handed matrix); callers' angles are written
    // for this direction.
    Vec3& RotateAxis(const Vec3& p_krvAxis, float p_fAngle);

    // Reads "[x y z]", "[x,y,z]", "x y z" or "x,y,z", trying them in that
    // order. Components no attempt could read are 0; returns whether one form
    // gave all three.
    bool FromYStr(YStr p_sText);
    // "[%.4g %.4g %.4g]".
    YStr ToYStr() const;
};

struct Vec4
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    Vec4() = default;
    Vec4(float p_fX, float p_fY, float p_fZ, float p_fW) : x(p_fX), y(p_fY), z(p_fZ), w(p_fW) {}
};

static_assert(sizeof(Vec2) == 8 && sizeof(Vec3) == 12 && sizeof(Vec4) == 16, "vectors are packed floats");
