// The projectile manager's tables and the spawn step: a launch becomes a
// client-only object bound to its kind's graphic, on its arc, with its
// flight animation and sound.
#include "clnObjects/clnProjectileMgrCln.h"

#include "clnObjAnim.h"
#include "clnObjects/clnObjDesc.h"
#include "clnObjects/clnObjLog.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjServices.h"
#include "clnObjects/clnProjectileObj.h"
#include "yem/yLogHook.h"
#include "zem/zemAttribs.h"
#include "zem/zemGfxMgrBase.h"
#include "zem/zemLog.h"

#include <cmath>

namespace cln {

namespace {

constexpr const char* kpkProjSteepClass = "ninigi_rocket_ramp";

// A position or time that is infinite or not a number would spread through the arc's length,
// height and path.
bool ProjLaunchFinite(const CProjectileLaunch& p_krLaunch)
{
    for (const Vec3* pkvPos : {&p_krLaunch.m_vStart, &p_krLaunch.m_vTarget}) {
        if (!std::isfinite(pkvPos->x) || !std::isfinite(pkvPos->y) || !std::isfinite(pkvPos->z)) {
            return false;
        }
    }
    return std::isfinite(p_krLaunch.m_fStart) && std::isfinite(p_krLaunch.m_fEnd);
}

}  // namespace

// Clear stops sounds and destroys shots through the object manager, which therefore has to outlive
// this one.
CProjectileMgrCln::~CProjectileMgrCln()
{
    Clear();
}

// The message is read into local arrays first, so a failed read leaves the type table and the
// queue as they were.
bool CProjectileMgrCln::ReceiveProjectiles(const CMsgBlock& p_krBlock)
{
    DynArray<CProjectileType> vxTypes;
    DynArray<CProjectileLaunch> vxLaunches;
    if (!ZEM::ReadProjectileCmd(p_krBlock, vxTypes, vxLaunches)) {
        return false;
    }
    Receive(vxTypes, vxLaunches);
    return true;
}

// Types are appended, not replaced, so a launch's kind is an index into everything received since
// the last Clear. With three types known, the first of a new message becomes index 3. Launches
// only wait here until SpawnPending.
void CProjectileMgrCln::Receive(const DynArray<CProjectileType>& p_krvxTypes,
                                const DynArray<CProjectileLaunch>& p_krvxLaunches)
{
    for (const CProjectileType& krType : p_krvxTypes) {
        m_vxTypes.AddEntry(krType);
    }
    for (const CProjectileLaunch& krLaunch : p_krvxLaunches) {
        m_vxPending.AddEntry(krLaunch);
    }
}

// Destroys the shots that finished earlier before it creates new ones. A launch that is skipped is
// not tried again, because the queue is emptied as a whole at the end.
void CProjectileMgrCln::SpawnPending()
{
    for (CObj* pxObj : m_vpxFinished) {
        pxObj->Destroy();
    }
    m_vpxFinished.Clear();
    for (const CProjectileLaunch& krLaunch : m_vxPending) {
        // Negative indices too: "not below the count" alone would let -1
        // read before the table.
        if (krLaunch.m_iKind < 0 || krLaunch.m_iKind >= m_vxTypes.NumEntries()) {
            YLogHook::Log(YLogHook::kpkDebugger, kiLogError, "!!!! ERROR %i\n", krLaunch.m_iKind);
            continue;
        }
        if (!ProjLaunchFinite(krLaunch)) {
            ZEM::LogPrint(kpkObjMgrChannel, kiLogWarn, "projectile launch with a position or time not finite skipped");
            continue;
        }
        Spawn(krLaunch);
    }
    m_vxPending.Clear();
}

void CProjectileMgrCln::Clear()
{
    m_vxTypes.Clear();
    // Live shots may still be sounding, so their sample is stopped before they go. Finished ones
    // lost theirs at the impact.
    for (CProjectileObj* pxShot : m_vpxLive) {
        StopFlightSound(*pxShot);
        pxShot->Destroy();
    }
    m_vpxLive.Clear();
    for (CObj* pxObj : m_vpxFinished) {
        pxObj->Destroy();
    }
    m_vpxFinished.Clear();
}

// The kind must already be checked against the table, as SpawnPending does. The order of steps
// matters: the graphic comes before animation and sound, and the source before the arc.
void CProjectileMgrCln::Spawn(const CProjectileLaunch& p_krLaunch)
{
    const CProjectileType& krType = m_vxTypes[p_krLaunch.m_iKind];
    auto* pxShot = new CProjectileObj(m_rxMgr);
    // An object that got no handle is not yet in the live list, so it is deleted directly instead
    // of going through Destroy.
    if (pxShot->GetHandle().AsInt() == CClntHndl::kiNone) {
        ZEM::LogPrint(kpkObjMgrChannel, kiLogWarn, "object table full: projectile skipped");
        delete pxShot;
        return;
    }
    m_vpxLive.AddEntry(pxShot);
    pxShot->SetName(YStr("Projectile"));
    pxShot->SetShowSpeedLines(true);
    pxShot->SetHitable(false);
    pxShot->SetSelectable(false);
    pxShot->SetGraphicSetEntry(krType.m_iGfxBlock, krType.m_iGfxIndex);
    // Must come before the arc is computed, since it sets the shot kind that is copied into xShot
    // and decides about the steeper height.
    BindSource(*pxShot, p_krLaunch);
    TProjectileArcShot xShot;
    xShot.m_vStart = p_krLaunch.m_vStart;
    xShot.m_vEnd = p_krLaunch.m_vTarget;
    xShot.m_fStartTime = p_krLaunch.m_fStart;
    xShot.m_fEndTime = p_krLaunch.m_fEnd;
    xShot.m_iKind = pxShot->GetShotKind();
    ZEM::CVisualisationPath& rxPath = pxShot->UseFlightPath();
    rxPath.SetArc(p_krLaunch.m_fStart, p_krLaunch.m_fEnd, p_krLaunch.m_vStart, p_krLaunch.m_vTarget,
                  ComputeArcHeight(xShot));
    // A shot pitches along its arc, not only turns its heading.
    rxPath.SetFlags(rxPath.GetFlags() | ZEM::VPF_FULL_ROTATION);
    const Vec3& krvStart = p_krLaunch.m_vStart;
    pxShot->SetPos(krvStart.x, krvStart.y, krvStart.z);
    // The first collision test then covers the flight from the launch point onward.
    pxShot->SetLastTested(krvStart);
    StartFlightAnim(*pxShot, krType, p_krLaunch.m_fStart, p_krLaunch.m_fEnd);
    StartFlightSound(*pxShot, krvStart);
}

// If the shooter is not known here, the shot keeps its default kind and has no target. It then
// flies to the end of its arc without collision tests.
void CProjectileMgrCln::BindSource(CProjectileObj& p_rxShot, const CProjectileLaunch& p_krLaunch)
{
    CObj* pxSource = m_rxMgr.GetMirrorObjFromSrvHandle(static_cast<int32_t>(p_krLaunch.m_dwShooter));
    if (pxSource == nullptr) {
        return;
    }
    p_rxShot.SetSource(pxSource->GetHandle());
    int32_t iTarget = static_cast<int32_t>(p_krLaunch.m_dwTarget);
    // This target value is a marker rather than a handle: the shooter's own current enemy, taken
    // from its attributes, is used in its place.
    if (p_krLaunch.m_dwTarget == CProjectileLaunch::kdwTargetEnemy && pxSource->GetAttribs() != nullptr) {
        iTarget = pxSource->GetAttribs()->GetValueInt(YStr("CurEnemy"));
    }
    if (CObj* pxTarget = m_rxMgr.GetMirrorObjFromSrvHandle(iTarget)) {
        p_rxShot.SetTarget(pxTarget->GetHandle());
    }
    // The effect class depends on the target, so this has to follow SetTarget.
    p_rxShot.SetMaterialClass(pxSource->GetWeaponFXClass(p_rxShot.GetTarget()));
    // The steep class is tested first and wins if both match. An empty flat class is ruled out, or
    // it would match a source without a class name.
    const YStr ksClass = pxSource->GetClassName();
    if (ksClass == kpkProjSteepClass) {
        p_rxShot.SetShotKind(kiKindSteep);
    } else if (!m_sFlatShotClass.IsEmpty() && ksClass == m_sFlatShotClass) {
        p_rxShot.SetShotKind(kiKindFlat);
    }
}

void CProjectileMgrCln::StartFlightAnim(CProjectileObj& p_rxShot, const CProjectileType& p_krType, double p_fStart,
                                        double p_fEnd)
{
    // An animation index of -1 means the type has none. The instance has to be created before
    // UseGfxInstance is dereferenced below.
    if (p_krType.m_iAnim == -1 || !p_rxShot.CreateGfxInstance()) {
        return;
    }
    p_rxShot.ClearAnimState();
    Vesk::CAnimCtrl& rxCtrl = p_rxShot.UseGfxInstance()->m_xCtrl;
    rxCtrl.ClearBlendTracks();
    rxCtrl.ClearBaseAnims();
    // The animation counts from the launch time, not from now, so a shot spawned late joins it at
    // the right point.
    rxCtrl.SetStartTime(p_fStart);
    rxCtrl.AddBaseAnim(p_krType.m_iAnim, 0, ObjAnimFrames(p_rxShot.GetObjDesc(), p_krType.m_iAnim), Vesk::kiAnimLoop,
                       p_fEnd, Vesk::CAnimCtrl::kfDefaultSpeed);
}

void CProjectileMgrCln::StartFlightSound(CProjectileObj& p_rxShot, const Vec3& p_krvPos)
{
    // The sound's name is built from the graphic's alias, so the graphic entry must be set first;
    // without one the shot stays silent.
    const ZEM::CGfxSetEntry* pkEntry = p_rxShot.GetGraphicSetEntry();
    if (pkEntry == nullptr) {
        return;
    }
    IObjServices& rxServices = m_rxMgr.GetServices();
    ZEM::CGfxSoundDef xSound;
    if (rxServices.PickEventSound(YStr("Proj_") + pkEntry->m_sAlias, xSound) && !xSound.m_sFile.IsEmpty()) {
        p_rxShot.SetFlightSound(rxServices.Play3DSample(xSound, p_krvPos));
    }
}

void CProjectileMgrCln::StopFlightSound(CProjectileObj& p_rxShot)
{
    // An id of -1 means no sound. Resetting it makes a second call do nothing and keeps StepFlight
    // from moving a stopped sample.
    if (p_rxShot.GetFlightSound() != -1) {
        m_rxMgr.GetServices().StopSample(p_rxShot.GetFlightSound());
        p_rxShot.SetFlightSound(-1);
    }
}

}  // namespace cln
