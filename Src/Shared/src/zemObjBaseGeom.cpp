/*
 * Works out how large an object is for collisions, whether it stands close enough to an enemy to
 * attack, and where it lands when moved, turned about a pivot or thrown. The two radii are
 * computed on first request and kept in the object, negative meaning not computed yet. The range
 * check adds the enemy's inner radius to each reach, so it can trigger that computation on the
 * enemy. RotateAround moves the object through MoveBy, which hands the new position to SetPos.
 */
#include "zem/zemObjBase.h"

#include "yem/yFourCC.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"

#include <cfloat>
#include <cmath>

namespace ZEM {

namespace {

constexpr float kfCharacterRadius = 1.8f;
constexpr float kfMinRadius = 1.0f;

float Square(float p_fValue)
{
    return p_fValue * p_fValue;
}

float Length(const Vec3& p_krvVec)
{
    return std::sqrt(Square(p_krvVec.x) + Square(p_krvVec.y) + Square(p_krvVec.z));
}

// A reach of zero or less switches the zone off. Comparing squares saves the root: reach 3 and
// radius 1.8 give 23.04, which covers a distance of 4.7 (22.09) but not 5 (25).
bool Covers(float p_fReach, float p_fRadius, float p_fSqDist)
{
    return p_fReach > 0.0f && Square(p_fReach + p_fRadius) > p_fSqDist;
}

}  // namespace

void CObjBase::CalcCollisionRadius() const
{
    if (m_dwType == CFourCC("CHTR").GetValue()) {
        m_fCollRadius = kfCharacterRadius;
        m_fCollRadiusInner = kfCharacterRadius;
        return;
    }
    const COBox xBox = GetOBox();
    float fRadius = kfMinRadius;
    if (xBox.m_vOrigin.x != 0.0f || xBox.m_vOrigin.y != 0.0f || xBox.m_vOrigin.z != 0.0f) {
        const float fA = Length(xBox.m_avEdge[0]);
        const float fB = Length(xBox.m_avEdge[1]);
        // The 0.33 terms win once one edge is more than about 2.3 times the other: edges 8 and 2
        // give 2 from the root term but 2.64 from the long edge. A box whose origin is exactly
        // zero skips this and keeps the minimum.
        fRadius = std::fmax(std::fmax(0.5f * std::sqrt(fA * fB), 0.33f * fA), std::fmax(0.33f * fB, kfMinRadius));
    }
    m_fCollRadius = fRadius;
    m_fCollRadiusInner = fRadius;
}

float CObjBase::GetCollisionRadius() const
{
    // The computed radii are at least 1.0, so the work is not repeated while the field stays
    // non-negative. One call fills both radii.
    if (m_fCollRadius < 0.0f) {
        CalcCollisionRadius();
    }
    return m_fCollRadius;
}

float CObjBase::GetCollisionRadiusInner() const
{
    if (m_fCollRadiusInner < 0.0f) {
        CalcCollisionRadius();
    }
    return m_fCollRadiusInner;
}

int32_t CObjBase::IsInCombatRangeAttackZone(const CObjBase& p_krEnemy, float p_fMaxDist1, float p_fMaxDist2,
                                            float p_fMaxDist3, float p_fConeFallOff) const
{
    if (p_fMaxDist1 <= 0.0f && p_fMaxDist2 <= 0.0f && p_fMaxDist3 <= 0.0f) {
        return 0;
    }
    // Badly ordered distances are logged and then used as they are; the nearest zone is still
    // tested first.
    const bool bOuterMismatch = p_fMaxDist3 > 0.0f && (p_fMaxDist2 > p_fMaxDist3 || p_fMaxDist1 > p_fMaxDist3);
    const bool bInnerMismatch = p_fMaxDist2 > 0.0f && p_fMaxDist1 > p_fMaxDist2;
    if (bOuterMismatch || bInnerMismatch) {
        LogPrint(kpkObjBaseChannel, kiLogWarn, "AttackRange mismatch '%s' %f %f %f\n", m_sName.c_str(),
                 static_cast<double>(p_fMaxDist1), static_cast<double>(p_fMaxDist2), static_cast<double>(p_fMaxDist3));
    }
    const Vec3 vEnemy = p_krEnemy.GetPos();
    const float fDX = m_vPos.x - vEnemy.x;
    const float fDY = m_vPos.y - vEnemy.y;
    const float fDZ = m_vPos.z - vEnemy.z;
    const float fSqDist = Square(fDX) + Square(fDY) + Square(fDZ);
    const float fRadius = p_krEnemy.GetCollisionRadiusInner();
    if (Covers(p_fMaxDist1, fRadius, fSqDist)) {
        return 1;
    }
    if (Covers(p_fMaxDist2, fRadius, fSqDist)) {
        return 2;
    }
    if (Covers(p_fMaxDist3, fRadius, fSqDist)) {
        return 3;
    }
    if (p_fConeFallOff <= 0.0f) {
        return 0;
    }
    // An attacker above its target reaches farther in the outer zone.
    float fFactor = p_fConeFallOff * fDZ + 1.0f;
    float fHorizontal = FLT_MAX;
    if (fFactor >= FLT_EPSILON) {
        // Height has dropped out here. With fall-off 0.5, an attacker 4 above and 12 away gets
        // factor 3 and compares 144 / 9 = 16. Slightly below, the factor is raised to 1; at 2
        // below it reaches 0, and FLT_MAX rules the target out.
        fFactor = std::fmax(fFactor, 1.0f);
        fHorizontal = (Square(fDX) + Square(fDY)) / Square(fFactor);
    }
    return Covers(p_fMaxDist3, fRadius, fHorizontal) ? 3 : 0;
}

void CObjBase::MoveBy(const Vec3& p_krvOffset)
{
    SetPos(m_vPos.x + p_krvOffset.x, m_vPos.y + p_krvOffset.y, m_vPos.z + p_krvOffset.z);
}

void CObjBase::RotateAround(const Quat& p_krxQ, const Vec3& p_krvPivot)
{
    const Vec3 vD(m_vPos.x - p_krvPivot.x, m_vPos.y - p_krvPivot.y, m_vPos.z - p_krvPivot.z);
    // The offset is saved in vD before this move onto the pivot, since m_vPos changes with it.
    MoveBy(Vec3(-vD.x, -vD.y, -vD.z));
    const float fX = p_krxQ.x;
    const float fY = p_krxQ.y;
    const float fZ = p_krxQ.z;
    const float fW = p_krxQ.w;
    // Expects a unit quaternion. With z = w = 0.7071 the offset (1, 0, 0) becomes (0, -1, 0).
    const Vec3 vTurned((1.0f - 2.0f * (fY * fY + fZ * fZ)) * vD.x + 2.0f * (fX * fY + fZ * fW) * vD.y +
                           2.0f * (fX * fZ - fY * fW) * vD.z,
                       2.0f * (fX * fY - fZ * fW) * vD.x + (1.0f - 2.0f * (fX * fX + fZ * fZ)) * vD.y +
                           2.0f * (fY * fZ + fX * fW) * vD.z,
                       2.0f * (fX * fZ + fY * fW) * vD.x + 2.0f * (fY * fZ - fX * fW) * vD.y +
                           (1.0f - 2.0f * (fX * fX + fY * fY)) * vD.z);
    Rotate(p_krxQ);
    MoveBy(vTurned);
}

Vec3 CObjBase::BallisticOffset(const Vec3& p_krvVelocity, float p_fTime, float p_fGravity)
{
    // Positive gravity pulls towards negative z: speed 10 upwards under gravity 10 gives height 5
    // after one second and 0 after two.
    return Vec3(p_krvVelocity.x * p_fTime, p_krvVelocity.y * p_fTime,
                p_krvVelocity.z * p_fTime - 0.5f * p_fGravity * p_fTime * p_fTime);
}

}  // namespace ZEM
