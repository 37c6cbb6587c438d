// The arc a shot flies: high enough over walls, towers, other objects and
// the terrain along its line, or as the steep and flat shots want it.
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnProjectileMgrCln.h"
#include "veskCore/veskGeometry.h"
#include "zem/zemVisPath.h"

#include <algorithm>
#include <cmath>

namespace cln {

using Vesk::operator+;
using Vesk::operator-;
using Vesk::operator*;

namespace {

constexpr float kfProjDeadZone = 0.2f;
constexpr float kfProjSampleStep = 2.0f;
constexpr float kfProjSearchRadius = 2.0f;
constexpr float kfProjGroundClearance = 2.0f;
constexpr float kfProjMaxArc = 12.0f;
constexpr float kfProjMaxSteepArc = 30.0f;
// A map is at most 4096 units across: more samples than its diagonal needs
// only come from a damaged launch.
constexpr int32_t kiProjMaxSamples = 4096;
constexpr float kfProjPi = 3.14159265358979f;

bool ProjIsWallOrTower(const YStr& p_krClass)
{
    return p_krClass.Find("_wall") >= 0 || p_krClass.Find("_tower") >= 0;
}

// Walls and towers are thinner across the shot than their boxes.
Vesk::CAABox ProjShrinkBox(const Vesk::CAABox& p_krBox, int32_t p_iDirection)
{
    // Diagonal shots keep 0.6 on both axes; the straight directions from ProjectileDirection
    // change one of them.
    float fScaleX = 0.6f;
    float fScaleY = 0.6f;
    if (p_iDirection == 1 || p_iDirection == 5) {
        fScaleX = 1.0f;
    } else if (p_iDirection == 3 || p_iDirection == 7) {
        fScaleY = 1.6f;
    }
    const Vec3 kvCentre = p_krBox.GetCenter();
    Vesk::CAABox xBox = p_krBox;
    xBox.m_vSize.x *= fScaleX;
    xBox.m_vSize.y *= fScaleY;
    // The origin is the box's low corner, so it moves to keep the centre in place: a width of 10
    // starting at 0 becomes 6 starting at 2. The height is untouched.
    xBox.m_vOrigin.x = kvCentre.x - xBox.m_vSize.x * 0.5f;
    xBox.m_vOrigin.y = kvCentre.y - xBox.m_vSize.y * 0.5f;
    return xBox;
}

// Gives the arc height for a launch angle in radians, or -1 when none can be worked out. A level
// steep shot of length 20 lasting 1 has fF 0.15, so 0.15 * 20 * tan(0.6) / sin(0.15 pi) gives
// about 4.5.
float ProjSteepHeight(const TProjectileArcShot& p_krShot, float p_fLength)
{
    const double fDuration = p_krShot.m_fEndTime - p_krShot.m_fStartTime;
    // Written as a negation so that a duration that is not a number is refused along with zero and
    // negative ones.
    if (!(fDuration > 0.0)) {
        return -1.0f;
    }
    const float fAngle = p_krShot.m_iKind == CProjectileMgrCln::kiKindSteep ? 0.6f : 0.3f;
    const float fF = static_cast<float>(0.15 / fDuration);
    const float fSin = std::sin(kfProjPi * fF);
    if (fSin == 0.0f) {
        return -1.0f;
    }
    return fF * (p_fLength * std::tan(fAngle) - (p_krShot.m_vEnd.z - p_krShot.m_vStart.z)) / fSin;
}

}  // namespace

// Numbers the eight headings in a ring: 0 to 2 for negative y with x rising, 3 for positive x, 4
// to 6 for positive y with x falling, and 7 for negative x. A shot of (5, 5) has column 2 and
// gives 6 - 2 = 4. With both parts in the dead zone the result is 0.
int32_t ProjectileDirection(float p_fDX, float p_fDY)
{
    const int32_t iColumn = p_fDX < -kfProjDeadZone ? 0 : (p_fDX > kfProjDeadZone ? 2 : 1);
    if (p_fDY < -kfProjDeadZone) {
        return iColumn;
    }
    if (p_fDY > kfProjDeadZone) {
        return 6 - iColumn;
    }
    return iColumn == 0 ? 7 : (iColumn == 2 ? 3 : 0);
}

float CProjectileMgrCln::ObstacleHeight(const Vec3& p_krvAt, const Vec3& p_krvStart, const Vec3& p_krvEnd,
                                        int32_t p_iDirection, float p_fNeeded) const
{
    float fNeeded = p_fNeeded;
    ZEM::CPosGridList xFound;
    // The query takes the squared radius.
    m_rxMgr.GetGrid().QuerySphere(p_krvAt, kfProjSearchRadius * kfProjSearchRadius, xFound);
    for (void* pFound : xFound) {
        const CObj* pkObj = static_cast<CObj*>(pFound);
        // Entries the manager does not know under their own handle are passed over.
        if (pkObj == nullptr || m_rxMgr.GetObjByHandle(pkObj->GetHandle()) != pkObj) {
            continue;
        }
        const Vesk::CAABox kxBox = pkObj->GetAABox();
        const YStr ksClass = pkObj->GetClassName();
        bool bBlocks = false;
        if (ProjIsWallOrTower(ksClass)) {
            bBlocks = ProjShrinkBox(kxBox, p_iDirection).Contains(p_krvAt);
        } else {
            // A box around the start or the end does not count, or the shooter and the target
            // would raise the arc themselves.
            bBlocks = !kxBox.Contains(p_krvStart) && !kxBox.Contains(p_krvEnd) && kxBox.Contains(p_krvAt);
        }
        if (bBlocks) {
            // The height goes halfway to the box's top: 2 needed under a top of 10 gives 6.
            // Further blocking boxes start from that raised value.
            fNeeded = std::max(fNeeded, (kxBox.GetMax().z + fNeeded) * 0.5f);
        }
    }
    return fNeeded;
}

float CProjectileMgrCln::ComputeArcHeight(const TProjectileArcShot& p_krShot) const
{
    Vec3 vDir = p_krShot.m_vEnd - p_krShot.m_vStart;
    const int32_t iDirection = ProjectileDirection(vDir.x, vDir.y);
    const float fLength = Vesk::Length(vDir);
    vDir.Normalize();
    const ZEM::IVisPathHeights* pkHeights = m_rxMgr.GetServices().GetTerrainHeights();
    float fHeight = 0.0f;
    // Sampling stops 2 units before the end, where the sine below would near zero. A shot of
    // length 4 or less gets no samples and starts from height 0.
    for (int32_t i = 1; i <= kiProjMaxSamples && kfProjSampleStep * static_cast<float>(i) < fLength - 2.0f; ++i) {
        const float fS = kfProjSampleStep * static_cast<float>(i);
        const Vec3 kvAt = p_krShot.m_vStart + vDir * fS;
        float fNeeded = ObstacleHeight(kvAt, p_krShot.m_vStart, p_krShot.m_vEnd, iDirection, kvAt.z);
        if (pkHeights != nullptr) {
            fNeeded = std::max(fNeeded, pkHeights->GetGroundHeight(kvAt.x, kvAt.y) + kfProjGroundClearance);
        }
        // The arc's rise is taken as a half sine, so the peak must exceed the rise needed near the
        // ends. At 2 of 20 units the sine is about 0.31, and a rise of 1 asks for a peak of about
        // 3.2.
        fHeight = std::max(fHeight, (fNeeded - kvAt.z) / std::sin(kfProjPi * fS / fLength));
    }
    fHeight = std::min({fHeight, fLength * 0.5f, kfProjMaxArc});
    if (p_krShot.m_iKind == kiKindSteep || p_krShot.m_iKind == kiKindFlat) {
        const float fSteep = ProjSteepHeight(p_krShot, fLength);
        // The height so far is at least 0, so the -1 of ProjSteepHeight is never taken. A steep or
        // flat shot can only raise the arc, up to its own larger limit.
        if (fSteep >= fHeight) {
            fHeight = std::min(fSteep, kfProjMaxSteepArc);
        }
    }
    return fHeight;
}

}  // namespace cln
