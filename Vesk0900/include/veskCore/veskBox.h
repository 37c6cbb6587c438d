#pragma once
// Axis-aligned boxes (lowest corner and extent) and oriented boxes (a corner
// and the three edge vectors leaving it). Corner numbers select the extent
// per axis or edge: bit 1 the first, bit 2 the second, bit 4 the third.
#include "veskCore/veskGeometry.h"

#include "yem/yMat.h"
#include "yem/yQuat.h"
#include "yem/yRandom.h"

namespace Vesk {

struct COBox;

struct CAABox
{
    Vec3 m_vOrigin;
    Vec3 m_vSize;

    CAABox() = default;
    CAABox(const Vec3& p_krvOrigin, const Vec3& p_krvSize) : m_vOrigin(p_krvOrigin), m_vSize(p_krvSize) {}

    Vec3 GetMax() const { return m_vOrigin + m_vSize; }
    void SetFromCorners(const Vec3& p_krvA, const Vec3& p_krvB);
    void SetPoint(const Vec3& p_krvPoint);
    // An inverted box: the first AddPoint makes it exactly that point.
    void SetInvalid();
    void AddPoint(const Vec3& p_krvPoint);
    void AddBox(const CAABox& p_krBox);
    void InflateBy(const Vec3& p_krvAmount);
    void InflateUniform(float p_fAmount);
    // The smallest box holding the eight corners.
    void FromOBox(const COBox& p_krBox);
    Vec3 GetCorner(int32_t p_iFlags) const;
    Vec3 GetCenter() const { return m_vOrigin + m_vSize * 0.5f; }
    // Per axis x, y, z: origin + size * a [0, 1) value of two draws.
    Vec3 GetRandomPoint(YRandom& p_rxRandom = g_xRandom) const;
    // Faces included.
    bool Contains(const Vec3& p_krvPoint) const;
    // Inline: the frame render's candidate walk tests every object.
    bool Contains2D(const Vec3& p_krvPoint) const
    {
        return m_vOrigin.x <= p_krvPoint.x && p_krvPoint.x <= m_vOrigin.x + m_vSize.x && m_vOrigin.y <= p_krvPoint.y &&
               p_krvPoint.y <= m_vOrigin.y + m_vSize.y;
    }
};

struct COBox
{
    Vec3 m_vOrigin;
    Vec3 m_avEdge[3];

    COBox() = default;
    COBox(float p_fOX, float p_fOY, float p_fOZ, float p_fE1X, float p_fE1Y, float p_fE1Z, float p_fE2X, float p_fE2Y,
          float p_fE2Z, float p_fE3X, float p_fE3Y, float p_fE3Z);

    // Stores the box; true only when the three axes are pairwise
    // perpendicular (every dot product within 0.0001 of 0).
    bool Set(const Vec3& p_krvOrigin, const Vec3& p_krvE1, const Vec3& p_krvE2, const Vec3& p_krvE3);
    bool SetFromAABox(const CAABox& p_krBox);
    // Row vectors: edges by the upper 3x3, the origin also moved by row 4.
    void Transform(const Mat4& p_krxMatrix);
    // About the world origin.
    void Rotate(const Quat& p_krxRotation);
    // Grows along its own edges until the point lies within.
    void AddPoint(const Vec3& p_krvPoint);
    void AddOBox(const COBox& p_krBox);
    // Faces included; a box with a zero edge contains nothing.
    bool Contains(const Vec3& p_krvPoint) const;
    Vec3 GetCorner(int32_t p_iFlags) const;
    // Inline: the frame render measures every listed object's box by it.
    Vec3 GetCenter() const { return m_vOrigin + (m_avEdge[0] + m_avEdge[1] + m_avEdge[2]) * 0.5f; }
    // The corner farthest along p_krvNormal, and the nearest one.
    Vec3 GetPositiveVertex(const Vec3& p_krvNormal) const;
    Vec3 GetNegativeVertex(const Vec3& p_krvNormal) const;
};

static_assert(sizeof(CAABox) == 24 && sizeof(COBox) == 48, "boxes are packed floats");

}  // namespace Vesk
