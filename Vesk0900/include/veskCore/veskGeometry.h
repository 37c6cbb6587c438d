#pragma once
// The engine's small geometry records: vector arithmetic on the base
// library's Vec3, rays and segments, spheres, triangles, integer rectangles
// and 2-D oriented rectangles. All are plain float records copied by value.
// The world's z axis points up.
#include "yem/yVec.h"

#include <cmath>
#include <cstdint>

namespace Vesk {

inline Vec3 operator+(const Vec3& p_krvA, const Vec3& p_krvB)
{
    return Vec3(p_krvA.x + p_krvB.x, p_krvA.y + p_krvB.y, p_krvA.z + p_krvB.z);
}

inline Vec3 operator-(const Vec3& p_krvA, const Vec3& p_krvB)
{
    return Vec3(p_krvA.x - p_krvB.x, p_krvA.y - p_krvB.y, p_krvA.z - p_krvB.z);
}

inline Vec3 operator-(const Vec3& p_krvA)
{
    return Vec3(-p_krvA.x, -p_krvA.y, -p_krvA.z);
}

inline Vec3 operator*(const Vec3& p_krvA, float p_fScale)
{
    return Vec3(p_krvA.x * p_fScale, p_krvA.y * p_fScale, p_krvA.z * p_fScale);
}

inline Vec3 operator*(float p_fScale, const Vec3& p_krvA)
{
    return p_krvA * p_fScale;
}

inline Vec3 operator/(const Vec3& p_krvA, float p_fDivisor)
{
    return Vec3(p_krvA.x / p_fDivisor, p_krvA.y / p_fDivisor, p_krvA.z / p_fDivisor);
}

inline Vec3& operator+=(Vec3& p_rvA, const Vec3& p_krvB)
{
    p_rvA = p_rvA + p_krvB;
    return p_rvA;
}

inline float Dot(const Vec3& p_krvA, const Vec3& p_krvB)
{
    return p_krvA.x * p_krvB.x + p_krvA.y * p_krvB.y + p_krvA.z * p_krvB.z;
}

inline Vec3 Cross(const Vec3& p_krvA, const Vec3& p_krvB)
{
    return Vec3(p_krvA.y * p_krvB.z - p_krvA.z * p_krvB.y, p_krvA.z * p_krvB.x - p_krvA.x * p_krvB.z,
                p_krvA.x * p_krvB.y - p_krvA.y * p_krvB.x);
}

inline float LengthSq(const Vec3& p_krvA)
{
    return Dot(p_krvA, p_krvA);
}

inline float Length(const Vec3& p_krvA)
{
    return std::sqrt(LengthSq(p_krvA));
}

// Unit length, or zero when the length is not positive.
inline Vec3 Normalized(Vec3 p_vA)
{
    p_vA.Normalize();
    return p_vA;
}

// Turns an up vector perpendicular to the view direction from p_krvEye to
// p_krvLookAt, keeping its side; zero when it is parallel to that direction.
Vec3 FixUpVector(const Vec3& p_krvEye, const Vec3& p_krvLookAt, const Vec3& p_krvUp);

// A ray from m_vOrigin along m_vDir (not normalised).
struct CRay
{
    Vec3 m_vOrigin;
    Vec3 m_vDir;

    CRay() = default;
    CRay(const Vec3& p_krvOrigin, const Vec3& p_krvDir) : m_vOrigin(p_krvOrigin), m_vDir(p_krvDir) {}

    // Squared distance of the point from the ray's line; po_rfT receives the
    // parameter of the nearest line point (0 for a near-zero direction).
    float ClosestPointParam(const Vec3& p_krvPoint, float& po_rfT) const;
};

// The segment from m_vOrigin to m_vOrigin + m_vDir.
struct CSegment : CRay
{
    using CRay::CRay;

    // Squared distance of the point from the segment; po_rfT in [0, 1].
    float DistanceSq(const Vec3& p_krvPoint, float& po_rfT) const;
};

// Stores the radius squared.
struct CSphere
{
    Vec3 m_vCentre;
    float m_fRadiusSq = 0.0f;

    CSphere() = default;
    CSphere(const Vec3& p_krvCentre, float p_fRadius) : m_vCentre(p_krvCentre), m_fRadiusSq(p_fRadius * p_fRadius) {}
};

struct CTriangle
{
    Vec3 m_avPoint[3];

    CTriangle() = default;
    CTriangle(const Vec3& p_krvA, const Vec3& p_krvB, const Vec3& p_krvC) : m_avPoint{p_krvA, p_krvB, p_krvC} {}
};

struct CIntRect
{
    int32_t m_iLeft = 0;
    int32_t m_iTop = 0;
    int32_t m_iRight = 0;
    int32_t m_iBottom = 0;

    CIntRect() = default;
    CIntRect(int32_t p_iLeft, int32_t p_iTop, int32_t p_iRight, int32_t p_iBottom)
        : m_iLeft(p_iLeft), m_iTop(p_iTop), m_iRight(p_iRight), m_iBottom(p_iBottom)
    {
    }
};

// A rectangle in the x-y plane: centre, unit axes u and v, half extents.
struct COBox2D
{
    Vec2 m_vCentre;
    Vec2 m_vAxisU;
    Vec2 m_vAxisV;
    float m_fHalfU = 0.0f;
    float m_fHalfV = 0.0f;
};

static_assert(sizeof(CRay) == 24 && sizeof(CSegment) == 24 && sizeof(CSphere) == 16 && sizeof(CTriangle) == 36 &&
                  sizeof(CIntRect) == 16 && sizeof(COBox2D) == 32,
              "geometry records are packed 32-bit fields");

}  // namespace Vesk
