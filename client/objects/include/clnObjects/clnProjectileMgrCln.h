#pragma once
// CProjectileMgrCln: the shots the server announces on "SGameCmd" 43. Their
// kinds and launches arrive in batches; each launch becomes a projectile at
// the next frame update, flies its arc over walls, towers, objects and the
// terrain, is tested against its target's collision spheres, plays its
// impact and goes one frame after its flight ended.
#include "clnObjects/clnClntHndl.h"
#include "yem/DynArray.h"
#include "yem/yMsgBlock.h"
#include "yem/yStr.h"
#include "yem/yVec.h"
#include "zem/zemProjectile.h"

#include <cstdint>
#include <functional>

class CObj;
class CObjMgr;

namespace cln {

class CProjectileObj;

using CProjectileType = ZEM::CProjectileKind;
using CProjectileLaunch = ZEM::CProjectile;

// What the arc sampling asks of the world around a point.
struct TProjectileArcShot
{
    Vec3 m_vStart{0.0f, 0.0f, 0.0f};
    Vec3 m_vEnd{0.0f, 0.0f, 0.0f};
    double m_fStartTime = 0.0;
    double m_fEndTime = 0.0;
    // -1 plain, 1 steep, 2 flat.
    int32_t m_iKind = -1;
};

// The direction index 0..7 of a horizontal step, with a dead zone of 0.2.
int32_t ProjectileDirection(float p_fDX, float p_fDY);

class CProjectileMgrCln
{
public:
    static constexpr int32_t kiKindPlain = -1;
    static constexpr int32_t kiKindSteep = 1;
    static constexpr int32_t kiKindFlat = 2;

    explicit CProjectileMgrCln(CObjMgr& p_rxMgr) : m_rxMgr(p_rxMgr) {}
    ~CProjectileMgrCln();
    CProjectileMgrCln(const CProjectileMgrCln&) = delete;
    CProjectileMgrCln& operator=(const CProjectileMgrCln&) = delete;

    // Appends the message's kinds and launches; a refused message (logged
    // by the reader) adds nothing. False for a refused message.
    bool ReceiveProjectiles(const CMsgBlock& p_krBlock);
    void Receive(const DynArray<CProjectileType>& p_krvxTypes, const DynArray<CProjectileLaunch>& p_krvxLaunches);
    // Destroys the finished projectiles, then spawns the pending launches.
    void SpawnPending();
    // Flies, tests and ends the live projectiles at the game time.
    void UpdateFlights();
    // Types, live and finished projectiles go, without effects or events;
    // pending launches stay.
    void Clear();

    // The class of the tower whose shots fly flat; empty: none does.
    void SetFlatShotClass(const YStr& p_krClass) { m_sFlatShotClass = p_krClass; }
    // The arc height of a shot over what stands around it.
    float ComputeArcHeight(const TProjectileArcShot& p_krShot) const;

    int32_t NumTypes() const { return m_vxTypes.NumEntries(); }
    int32_t NumPending() const { return m_vxPending.NumEntries(); }
    const DynArray<CProjectileObj*>& GetLive() const { return m_vpxLive; }
    int32_t NumFinished() const { return m_vpxFinished.NumEntries(); }

private:
    void Spawn(const CProjectileLaunch& p_krLaunch);
    void BindSource(CProjectileObj& p_rxShot, const CProjectileLaunch& p_krLaunch);
    void StartFlightAnim(CProjectileObj& p_rxShot, const CProjectileType& p_krType, double p_fStart, double p_fEnd);
    void StartFlightSound(CProjectileObj& p_rxShot, const Vec3& p_krvPos);
    void StepFlight(CProjectileObj& p_rxShot, double p_fNow);
    void EndFlight(CProjectileObj& p_rxShot, CObj* p_pxTarget);
    void StopFlightSound(CProjectileObj& p_rxShot);
    void TestTarget(CProjectileObj& p_rxShot, const Vec3& p_krvFrom, const Vec3& p_krvTo, CObj& p_rxTarget);
    // True on a hit.
    bool TestSphere(CProjectileObj& p_rxShot, const Vec3& p_krvFrom, const Vec3& p_krvTo, const Vec3& p_krvCentre,
                    float p_fRadius, CObj& p_rxTarget);
    float ObstacleHeight(const Vec3& p_krvAt, const Vec3& p_krvStart, const Vec3& p_krvEnd, int32_t p_iDirection,
                         float p_fNeeded) const;
    void RaiseImpact(CProjectileObj& p_rxShot, CObj* p_pxTarget);

    CObjMgr& m_rxMgr;
    DynArray<CProjectileType> m_vxTypes;
    DynArray<CProjectileLaunch> m_vxPending;
    DynArray<CProjectileObj*> m_vpxLive;
    DynArray<CObj*> m_vpxFinished;
    YStr m_sFlatShotClass;
};

}  // namespace cln
