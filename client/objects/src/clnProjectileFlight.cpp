// The projectiles' flight step: along the arc, against the target's
// collision spheres, and the impact.
#include "clnObjects/clnEvtInterface.h"
#include "clnObjects/clnModeView.h"
#include "clnObjects/clnObjDesc.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjServices.h"
#include "clnObjects/clnProjectileMgrCln.h"
#include "clnObjects/clnProjectileObj.h"
#include "veskCore/veskConfig.h"
#include "veskCore/veskGeometry.h"
#include "yem/yConfig.h"

#include <algorithm>
#include <cmath>

namespace cln {

using Vesk::operator+;
using Vesk::operator-;
using Vesk::operator*;

namespace {

// A squared distance: the shot must be more than 0.1 units from the last tested point before it is
// tested again.
constexpr float kfProjMoveSq = 0.01f;
constexpr float kfProjLowSphere = 2.0f;
constexpr float kfProjLookAhead = 0.3f;
constexpr uint32_t kdwProjVolumeColor = 0xFFFFFF00u;
constexpr int32_t kiProjCircleSteps = 16;

// The setting is read on the first call and kept, so later changes to the configuration have no
// effect.
bool ProjShowVolumes()
{
    static const bool s_bShow = [] {
        YConfig* pxConfig = Vesk::CVeskConfig::GetConfig();
        return pxConfig != nullptr && pxConfig->GetSetB("Client/ShowProjectileCollisionVolumes", false);
    }();
    return s_bShow;
}

void ProjDrawCircle(ZEM::IVisPathLines& p_rxLines, const Vec3& p_krvCentre, float p_fRadius)
{
    constexpr float kfTurn = 6.28318530718f;
    Vec3 vLast = p_krvCentre + Vec3(p_fRadius, 0.0f, 0.0f);
    for (int32_t i = 1; i <= kiProjCircleSteps; ++i) {
        const float fAngle = kfTurn * static_cast<float>(i) / static_cast<float>(kiProjCircleSteps);
        const Vec3 kvNext = p_krvCentre + Vec3(p_fRadius * std::cos(fAngle), p_fRadius * std::sin(fAngle), 0.0f);
        p_rxLines.DrawLine(vLast, kvNext, kdwProjVolumeColor);
        vLast = kvNext;
    }
}

// The nearest parameter in [0, 1] where the segment meets the sphere; -1
// when it does not.
float ProjSegmentSphere(const Vec3& p_krvFrom, const Vec3& p_krvTo, const Vec3& p_krvCentre, float p_fRadius)
{
    // Puts the segment into the sphere's equation and solves the quadratic. From x 0 to 10 with
    // the centre at 5 and radius 2, fA is 100, fB -100 and fC 21. The root is 40, and (100 - 40) /
    // 200 gives 0.3, a hit at x 3.
    const Vec3 kvDir = p_krvTo - p_krvFrom;
    const Vec3 kvRel = p_krvFrom - p_krvCentre;
    const float fA = Vesk::Dot(kvDir, kvDir);
    const float fB = 2.0f * Vesk::Dot(kvRel, kvDir);
    const float fC = Vesk::Dot(kvRel, kvRel) - p_fRadius * p_fRadius;
    const float fDisc = fB * fB - 4.0f * fA * fC;
    // A segment without length would divide by zero below, and a negative discriminant means the
    // line misses the sphere.
    if (!(fA > 0.0f) || fDisc < 0.0f) {
        return -1.0f;
    }
    const float fRoot = std::sqrt(fDisc);
    // The nearer root comes first. When the segment starts inside the sphere that root is
    // negative, and the point where it leaves is used.
    for (float fT : {(-fB - fRoot) / (2.0f * fA), (-fB + fRoot) / (2.0f * fA)}) {
        if (fT >= 0.0f && fT <= 1.0f) {
            return fT;
        }
    }
    return -1.0f;
}

Vec3 ProjTurned(const Quat& p_krxRot, const Vec3& p_krvLocal)
{
    // VecRotateU turns by the conjugate: conjugating first turns by the
    // rotation itself.
    Vec3 vTurned = p_krvLocal;
    Quat(-p_krxRot.x, -p_krxRot.y, -p_krxRot.z, p_krxRot.w).VecRotateU(vTurned);
    return vTurned;
}

}  // namespace

// A shot that hits during its step stays in the live list until the next call, which moves it to
// the finished list. SpawnPending destroys it from there.
void CProjectileMgrCln::UpdateFlights()
{
    const double fNow = m_rxMgr.GetServices().GetGameTime();
    for (int32_t i = 0; i < m_vpxLive.NumEntries();) {
        CProjectileObj* pxShot = m_vpxLive[i];
        if (pxShot->IsHit()) {
            m_vpxFinished.AddEntry(pxShot);
            // The index is not advanced after a deletion, so the shot now in this slot is handled
            // too.
            m_vpxLive.DeleteEntryUS(i);
            continue;
        }
        StepFlight(*pxShot, fNow);
        ++i;
    }
}

// Moves the shot first, then ends it if its time is up, and only then tests the target, so an
// impact is raised from the current position and at most once.
void CProjectileMgrCln::StepFlight(CProjectileObj& p_rxShot, double p_fNow)
{
    ZEM::CVisualisationPath& rxPath = p_rxShot.UseFlightPath();
    // An invalid end time means the flight has no end: the time is not clamped and EndFlight is
    // not called from here.
    const double fEnd = rxPath.GetEndTime();
    // The arc runs on past its end: the flight stops there.
    const double fAt = fEnd != ZEM::kfInvalidGameTime ? std::min(p_fNow, fEnd) : p_fNow;
    Vec3 vPos;
    const bool bPos = rxPath.GetPos(fAt, vPos);
    if (bPos) {
        p_rxShot.SetPos(vPos.x, vPos.y, vPos.z);
    }
    // This is checked even when the path gave no position, so such a shot still ends on time. The
    // null target marks an impact that met no object.
    if (fEnd != ZEM::kfInvalidGameTime && p_fNow >= fEnd) {
        EndFlight(p_rxShot, nullptr);
    }
    if (!bPos) {
        return;
    }
    // A shot straight up or down has no heading: it still moves.
    Quat xRot;
    if (rxPath.GetRot(fAt, kfProjLookAhead, xRot)) {
        p_rxShot.SetRot(xRot.x, xRot.y, xRot.z, xRot.w);
    }
    IObjServices& rxServices = m_rxMgr.GetServices();
    if (p_rxShot.GetFlightSound() != -1) {
        if (rxServices.IsSampleAlive(p_rxShot.GetFlightSound())) {
            rxServices.MoveSample(p_rxShot.GetFlightSound(), vPos);
        } else {
            p_rxShot.SetFlightSound(-1);
        }
    }
    // The handle is resolved anew at each step. Once the target is gone the shot flies on to the
    // end of its arc.
    CObj* pxTarget = p_rxShot.GetTarget().GetObj();
    // The last tested point stays put during smaller moves, so the next test covers the whole
    // stretch since then and leaves no gap.
    if (p_rxShot.IsHit() || pxTarget == nullptr || Vesk::LengthSq(vPos - p_rxShot.GetLastTested()) <= kfProjMoveSq) {
        return;
    }
    TestTarget(p_rxShot, p_rxShot.GetLastTested(), vPos, *pxTarget);
    p_rxShot.SetLastTested(p_rxShot.GetPos());
}

// The position must be set beforehand, since the material impact is played there. The hit mark is
// what makes UpdateFlights retire the shot.
void CProjectileMgrCln::EndFlight(CProjectileObj& p_rxShot, CObj* p_pxTarget)
{
    p_rxShot.SetHit();
    StopFlightSound(p_rxShot);
    m_rxMgr.GetServices().PlayMaterialImpact(p_rxShot.GetMaterialClass(), p_rxShot.GetPos(), p_pxTarget);
    RaiseImpact(p_rxShot, p_pxTarget);
}

void CProjectileMgrCln::RaiseImpact(CProjectileObj& p_rxShot, CObj* p_pxTarget)
{
    IModeView* pxMode = m_rxMgr.GetMode();
    if (IEvtInterface* pxEvents = pxMode != nullptr ? pxMode->GetEvtInterface() : nullptr) {
        pxEvents->Evt_OnProjectileImpact(&p_rxShot, p_pxTarget);
    }
}

// Tests the target's spheres whose centre lies above 2 in its own space. Only if there are none
// does one sphere around the description's box stand in; spheres that were tested and missed do
// not lead to it.
void CProjectileMgrCln::TestTarget(CProjectileObj& p_rxShot, const Vec3& p_krvFrom, const Vec3& p_krvTo,
                                   CObj& p_rxTarget)
{
    const IObjDesc* pkDesc = p_rxTarget.GetObjDesc();
    if (pkDesc == nullptr) {
        return;
    }
    const Vec3 kvPos = p_rxTarget.GetPos();
    bool bTested = false;
    for (int32_t i = 0; i < pkDesc->NumCollisionVolumes(); ++i) {
        const TObjCollisionVolume kxVolume = pkDesc->GetCollisionVolume(i);
        if (kxVolume.m_iKind != TObjCollisionVolume::kiSphere || !(kxVolume.m_vCentre.z > kfProjLowSphere)) {
            continue;
        }
        bTested = true;
        // One impact per shot: the spheres after a hit are not tested.
        const Vec3 kvCentre = ProjTurned(p_rxTarget.GetRot(), kxVolume.m_vCentre) + kvPos;
        if (TestSphere(p_rxShot, p_krvFrom, p_krvTo, kvCentre, kxVolume.m_fRadius, p_rxTarget)) {
            return;
        }
    }
    if (bTested) {
        return;
    }
    const Vec3 kvSize = pkDesc->GetBoxSize();
    // This centre is shifted to the target's position but not turned with it. The radius is half
    // the longest side, so a box of 2 by 4 by 6 gets a radius of 3.
    const Vec3 kvCentre = pkDesc->GetBoxOrigin() + kvSize * 0.5f + kvPos;
    TestSphere(p_rxShot, p_krvFrom, p_krvTo, kvCentre, std::max({kvSize.x, kvSize.y, kvSize.z}) * 0.5f, p_rxTarget);
}

// Returns true after carrying out the whole impact, not just detecting it, so the caller must stop
// testing then.
bool CProjectileMgrCln::TestSphere(CProjectileObj& p_rxShot, const Vec3& p_krvFrom, const Vec3& p_krvTo,
                                   const Vec3& p_krvCentre, float p_fRadius, CObj& p_rxTarget)
{
    if (ProjShowVolumes()) {
        if (ZEM::IVisPathLines* pxLines = m_rxMgr.GetServices().GetDebugLines()) {
            ProjDrawCircle(*pxLines, p_krvCentre, p_fRadius);
        }
    }
    const float fT = ProjSegmentSphere(p_krvFrom, p_krvTo, p_krvCentre, p_fRadius);
    if (fT < 0.0f) {
        return false;
    }
    const Vec3 kvHit = p_krvFrom + (p_krvTo - p_krvFrom) * fT;
    // The shot is set back from the end of its step to the point of contact before the event is
    // raised, so handlers find it there.
    p_rxShot.SetPos(kvHit.x, kvHit.y, kvHit.z);
    p_rxShot.SetHit();
    StopFlightSound(p_rxShot);
    p_rxShot.UseFlightPath().Clear();
    if (CObjGfxInstance* pxInst = p_rxShot.UseGfxInstance()) {
        Vesk::CAnimCtrl& rxCtrl = pxInst->m_xCtrl;
        // Two base animations are taken as flight followed by impact. With any other number the
        // animations are left running as they are.
        if (rxCtrl.GetBaseAnims().NumEntries() == 2) {
            // The second animation, the impact, starts now.
            rxCtrl.GetBaseAnims().DeleteEntry(0);
            rxCtrl.SetStartTime(m_rxMgr.GetServices().GetGameTime());
        }
    }
    m_rxMgr.GetServices().PlayMaterialImpact(p_rxShot.GetMaterialClass(), kvHit, &p_rxTarget);
    RaiseImpact(p_rxShot, &p_rxTarget);
    return true;
}

}  // namespace cln
