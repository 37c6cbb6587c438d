/*
 * Implements two kinds of box: an axis-aligned one held as origin and size, and an oriented one
 * held as an origin corner and three edge vectors. Both can grow to take in points or other boxes,
 * name their eight corners by a three-bit number and test whether a point lies inside. The
 * oriented box can also be moved by a matrix or turned by a quaternion. Its growth and containment
 * tests project onto each edge separately, which relies on the edges being perpendicular.
 */
#include "veskCore/veskBox.h"

#include <algorithm>
#include <bit>

namespace Vesk {

namespace {

// Axes whose dot product stays within this count as perpendicular.
constexpr float kfPerpendicular = 0.0001f;

Vec3 Min(const Vec3& p_krvA, const Vec3& p_krvB)
{
    return Vec3(std::min(p_krvA.x, p_krvB.x), std::min(p_krvA.y, p_krvB.y), std::min(p_krvA.z, p_krvB.z));
}

Vec3 Max(const Vec3& p_krvA, const Vec3& p_krvB)
{
    return Vec3(std::max(p_krvA.x, p_krvB.x), std::max(p_krvA.y, p_krvB.y), std::max(p_krvA.z, p_krvB.z));
}

bool Within(float p_fValue, float p_fLow, float p_fHigh)
{
    return p_fLow <= p_fValue && p_fValue <= p_fHigh;
}

// The limit applies to the raw dot product, not to the angle, so long edges are held to a stricter
// angle than short ones. Edges (100, 0, 0) and (0.01, 100, 0) have a dot product of 1 and fail.
bool Perpendicular(const Vec3& p_krvA, const Vec3& p_krvB)
{
    const float fDot = Dot(p_krvA, p_krvB);
    return -kfPerpendicular < fDot && fDot < kfPerpendicular;
}

}  // namespace

void CAABox::SetFromCorners(const Vec3& p_krvA, const Vec3& p_krvB)
{
    m_vOrigin = Min(p_krvA, p_krvB);
    m_vSize = Max(p_krvA, p_krvB) - m_vOrigin;
}

void CAABox::SetPoint(const Vec3& p_krvPoint)
{
    m_vOrigin = p_krvPoint;
    m_vSize = Vec3();
}

// Serves as the start value for gathering points: the first AddPoint replaces both extremes and
// leaves a box of size zero at that point.
void CAABox::SetInvalid()
{
    // Far beyond any world coordinate, and inverted: min > max.
    const float fOrigin = std::bit_cast<float>(0x4f3ac878u);
    const float fSize = std::bit_cast<float>(0xcfbac878u);
    m_vOrigin = Vec3(fOrigin, fOrigin, fOrigin);
    m_vSize = Vec3(fSize, fSize, fSize);
}

void CAABox::AddPoint(const Vec3& p_krvPoint)
{
    // The far corner has to be taken before the origin moves, because the size is relative to the
    // origin. On one axis, origin 2 and size 3 with a point at 0 give far end 5, origin 0 and size
    // 5.
    const Vec3 vMax = Max(GetMax(), p_krvPoint);
    m_vOrigin = Min(m_vOrigin, p_krvPoint);
    m_vSize = vMax - m_vOrigin;
}

void CAABox::AddBox(const CAABox& p_krBox)
{
    const Vec3 vMax = Max(GetMax(), p_krBox.GetMax());
    m_vOrigin = Min(m_vOrigin, p_krBox.m_vOrigin);
    m_vSize = vMax - m_vOrigin;
}

void CAABox::InflateBy(const Vec3& p_krvAmount)
{
    m_vOrigin = m_vOrigin - p_krvAmount;
    // Twice the amount, since the origin has already moved back by one: origin 10, size 4 and
    // amount 1 become 9 and 6. A negative amount shrinks the box, and nothing stops the size from
    // going below zero.
    m_vSize = m_vSize + p_krvAmount * 2.0f;
}

void CAABox::InflateUniform(float p_fAmount)
{
    InflateBy(Vec3(p_fAmount, p_fAmount, p_fAmount));
}

void CAABox::FromOBox(const COBox& p_krBox)
{
    // Discards the previous contents. The origin is corner 0, so the loop needs only corners 1 to
    // 7.
    SetPoint(p_krBox.m_vOrigin);
    for (int32_t i = 1; i < 8; ++i) {
        AddPoint(p_krBox.GetCorner(i));
    }
}

// Bits 0, 1 and 2 choose the far side in x, y and z, so 5 is far in x and z but near in y.
Vec3 CAABox::GetCorner(int32_t p_iFlags) const
{
    Vec3 vCorner = m_vOrigin;
    vCorner.x += (p_iFlags & 1) != 0 ? m_vSize.x : 0.0f;
    vCorner.y += (p_iFlags & 2) != 0 ? m_vSize.y : 0.0f;
    vCorner.z += (p_iFlags & 4) != 0 ? m_vSize.z : 0.0f;
    return vCorner;
}

Vec3 CAABox::GetRandomPoint(YRandom& p_rxRandom) const
{
    // Drawn in separate statements because C++ does not fix the order in which arguments are
    // evaluated; this way a given random sequence yields the same point everywhere.
    const float fX = p_rxRandom.RandF();
    const float fY = p_rxRandom.RandF();
    const float fZ = p_rxRandom.RandF();
    return Vec3(m_vOrigin.x + fX * m_vSize.x, m_vOrigin.y + fY * m_vSize.y, m_vOrigin.z + fZ * m_vSize.z);
}

bool CAABox::Contains(const Vec3& p_krvPoint) const
{
    // Both ends count as inside, so a box without height still contains points at exactly its own
    // z.
    return Contains2D(p_krvPoint) && Within(p_krvPoint.z, m_vOrigin.z, m_vOrigin.z + m_vSize.z);
}

COBox::COBox(float p_fOX, float p_fOY, float p_fOZ, float p_fE1X, float p_fE1Y, float p_fE1Z, float p_fE2X,
             float p_fE2Y, float p_fE2Z, float p_fE3X, float p_fE3Y, float p_fE3Z)
    : m_vOrigin(p_fOX, p_fOY, p_fOZ),
      m_avEdge{Vec3(p_fE1X, p_fE1Y, p_fE1Z), Vec3(p_fE2X, p_fE2Y, p_fE2Z), Vec3(p_fE3X, p_fE3Y, p_fE3Z)}
{
}

// The edges are stored in any case; the result only tells whether they are pairwise perpendicular.
bool COBox::Set(const Vec3& p_krvOrigin, const Vec3& p_krvE1, const Vec3& p_krvE2, const Vec3& p_krvE3)
{
    m_vOrigin = p_krvOrigin;
    m_avEdge[0] = p_krvE1;
    m_avEdge[1] = p_krvE2;
    m_avEdge[2] = p_krvE3;
    return Perpendicular(p_krvE1, p_krvE2) && Perpendicular(p_krvE1, p_krvE3) && Perpendicular(p_krvE2, p_krvE3);
}

bool COBox::SetFromAABox(const CAABox& p_krBox)
{
    m_vOrigin = p_krBox.m_vOrigin;
    m_avEdge[0] = Vec3(p_krBox.m_vSize.x, 0.0f, 0.0f);
    m_avEdge[1] = Vec3(0.0f, p_krBox.m_vSize.y, 0.0f);
    m_avEdge[2] = Vec3(0.0f, 0.0f, p_krBox.m_vSize.z);
    return true;
}

namespace {

// Multiplies a row vector by the matrix and leaves out row 3, which holds the translation.
Vec3 MulUpper3x3(const Vec3& p_krvV, const Mat4& p_krxM)
{
    return Vec3(p_krvV.x * p_krxM.At(0, 0) + p_krvV.y * p_krxM.At(1, 0) + p_krvV.z * p_krxM.At(2, 0),
                p_krvV.x * p_krxM.At(0, 1) + p_krvV.y * p_krxM.At(1, 1) + p_krvV.z * p_krxM.At(2, 1),
                p_krvV.x * p_krxM.At(0, 2) + p_krvV.y * p_krxM.At(1, 2) + p_krvV.z * p_krxM.At(2, 2));
}

// v' = R v with R the rotation matrix of the unit quaternion (rows as dot
// products with v).
Vec3 RotateByQuat(const Vec3& p_krvV, const Quat& p_krxQ)
{
    const float fX = p_krxQ.x;
    const float fY = p_krxQ.y;
    const float fZ = p_krxQ.z;
    const float fW = p_krxQ.w;
    // The rows fix the direction of the turn. With x = y = 0 and z = w = 0.7071, row 0 is about
    // (0, 1, 0) and row 1 about (-1, 0, 0), so (1, 0, 0) becomes (0, -1, 0). A quaternion that is
    // not of unit length would distort the vector as well.
    const Vec3 vRow0(1.0f - 2.0f * (fY * fY + fZ * fZ), 2.0f * (fX * fY + fZ * fW), 2.0f * (fX * fZ - fY * fW));
    const Vec3 vRow1(2.0f * (fX * fY - fZ * fW), 1.0f - 2.0f * (fX * fX + fZ * fZ), 2.0f * (fY * fZ + fX * fW));
    const Vec3 vRow2(2.0f * (fX * fZ + fY * fW), 2.0f * (fY * fZ - fX * fW), 1.0f - 2.0f * (fX * fX + fY * fY));
    return Vec3(Dot(vRow0, p_krvV), Dot(vRow1, p_krvV), Dot(vRow2, p_krvV));
}

}  // namespace

void COBox::Transform(const Mat4& p_krxMatrix)
{
    // Edges are differences between points, so the translation applies to the origin alone. A
    // matrix that shears leaves them no longer perpendicular, and this is not checked here.
    for (Vec3& vEdge : m_avEdge) {
        vEdge = MulUpper3x3(vEdge, p_krxMatrix);
    }
    const Vec3 vTranslation(p_krxMatrix.At(3, 0), p_krxMatrix.At(3, 1), p_krxMatrix.At(3, 2));
    m_vOrigin = MulUpper3x3(m_vOrigin, p_krxMatrix) + vTranslation;
}

void COBox::Rotate(const Quat& p_krxRotation)
{
    // Turns about the coordinate origin, not the box's own centre. The loop still needs the old
    // origin corner to find each edge's end point, so the member is replaced last.
    const Vec3 vOrigin = RotateByQuat(m_vOrigin, p_krxRotation);
    for (Vec3& vEdge : m_avEdge) {
        vEdge = RotateByQuat(m_vOrigin + vEdge, p_krxRotation) - vOrigin;
    }
    m_vOrigin = vOrigin;
}

void COBox::AddPoint(const Vec3& p_krvPoint)
{
    // Computed once for all three edges: moving the origin along one edge does not change the
    // projection onto the others while they are perpendicular.
    const Vec3 vOffset = p_krvPoint - m_vOrigin;
    for (Vec3& vEdge : m_avEdge) {
        const float fLength = Length(vEdge);
        // A zero edge has no direction to grow along.
        if (!(fLength > 0.0f)) {
            continue;
        }
        const Vec3 vUnit = vEdge / fLength;
        const float fT = Dot(vOffset, vEdge) / fLength;
        // With an edge of length 4, a projection of -1 moves the origin back by 1 and makes the
        // length 5, so the far side stays put. A projection of 6 only lengthens the edge to 6.
        if (fT < 0.0f) {
            m_vOrigin += vUnit * fT;
            vEdge = vUnit * (fLength - fT);
        } else if (fT > fLength) {
            vEdge = vUnit * fT;
        }
    }
}

void COBox::AddOBox(const COBox& p_krBox)
{
    const Vec3& vO = p_krBox.m_vOrigin;
    const Vec3& vE1 = p_krBox.m_avEdge[0];
    const Vec3& vE2 = p_krBox.m_avEdge[1];
    const Vec3& vE3 = p_krBox.m_avEdge[2];
    // All corners are copied before the first one is added, so passing the box itself does no
    // harm.
    const Vec3 avPoints[8] = {
        vO, vO + vE1, vO + vE2, vO + vE3, vO + vE1 + vE2, vO + vE1 + vE3, vO + vE2 + vE3, vO + vE1 + vE2 + vE3};
    for (const Vec3& vPoint : avPoints) {
        AddPoint(vPoint);
    }
}

bool COBox::Contains(const Vec3& p_krvPoint) const
{
    const Vec3 vOffset = p_krvPoint - m_vOrigin;
    for (const Vec3& vEdge : m_avEdge) {
        const float fLength = Length(vEdge);
        // A box with a zero edge contains nothing, not even its own origin; otherwise the faces
        // count as inside.
        if (!(fLength > 0.0f) || !Within(Dot(vOffset, vEdge) / fLength, 0.0f, fLength)) {
            return false;
        }
    }
    return true;
}

Vec3 COBox::GetCorner(int32_t p_iFlags) const
{
    Vec3 vCorner = m_vOrigin;
    for (int32_t i = 0; i < 3; ++i) {
        if ((p_iFlags & (1 << i)) != 0) {
            vCorner += m_avEdge[i];
        }
    }
    return vCorner;
}

// Gives the corner farthest along the normal. If even this one lies behind a plane with that
// normal, the whole box does.
Vec3 COBox::GetPositiveVertex(const Vec3& p_krvNormal) const
{
    Vec3 vCorner = m_vOrigin;
    for (const Vec3& vEdge : m_avEdge) {
        if (Dot(vEdge, p_krvNormal) > 0.0f) {
            vCorner += vEdge;
        }
    }
    return vCorner;
}

Vec3 COBox::GetNegativeVertex(const Vec3& p_krvNormal) const
{
    Vec3 vCorner = m_vOrigin;
    for (const Vec3& vEdge : m_avEdge) {
        // Takes exactly the edges GetPositiveVertex leaves out, including those at right angles to
        // the normal, so the two results are opposite corners.
        if (Dot(vEdge, p_krvNormal) <= 0.0f) {
            vCorner += vEdge;
        }
    }
    return vCorner;
}

}  // namespace Vesk
