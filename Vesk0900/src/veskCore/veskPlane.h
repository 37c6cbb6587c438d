#pragma once
// A plane as a unit normal n and a distance d: a point p lies on it when
// n . p - d = 0, in front when that value is positive, behind when negative.
#include "veskCore/veskGeometry.h"

namespace Vesk {

struct CPlane
{
    // Classify results.
    static constexpr int32_t kiOn = 0;
    static constexpr int32_t kiFront = 1;
    static constexpr int32_t kiBehind = 2;

    Vec3 m_vNormal;
    float m_fD = 0.0f;

    CPlane() = default;
    CPlane(const Vec3& p_krvNormal, float p_fD) : m_vNormal(p_krvNormal), m_fD(p_fD) {}

    void Set(const Vec3& p_krvNormal, float p_fD);
    // The normal is (b - a) x (c - a) normalised, zero for collinear points;
    // a d closer to 0 than 0.0001 becomes exactly 0.
    void SetFromPoints(const Vec3& p_krvA, const Vec3& p_krvB, const Vec3& p_krvC);
    // Scales normal and d by 1 / |normal|; a zero normal stays as it is.
    void Normalize();
    float Distance(const Vec3& p_krvPoint) const { return Dot(m_vNormal, p_krvPoint) - m_fD; }
    int32_t Classify(const Vec3& p_krvPoint) const;
};

static_assert(sizeof(CPlane) == 16, "a plane is four packed floats");

// The point common to three planes given as a x + b y + c z + d = 0 (the
// normal in m_vNormal, d in m_fD). False only when the planes' triple product
// is exactly 0; po_rvPoint is written on success only.
bool IntersectPlanes(Vec3& po_rvPoint, const CPlane& p_krA, const CPlane& p_krB, const CPlane& p_krC);

}  // namespace Vesk
