#pragma once
// Projectiles travel not as game objects but as a batch of records with the
// table of projectile kinds they refer to ("SGameCmd" 43):
//
//   batch       packed kind count | kinds | packed projectile count |
//               [f64 base time, when projectiles follow] | projectiles
//   kind        packed: graphic-set block, index (min 0), animation, extra
//               index (min -1) | bits: G, D (16, min -32768, step 0.01) |
//               flush
//   projectile  eleven 32-bit words | packed: start offset, duration
//               (1/100 s) and kind index (min 0)
#include "yem/DynArray.h"
#include "yem/yMsgBlock.h"
#include "yem/yVec.h"

#include <cstdint>

class YArc;

namespace ZEM {

inline constexpr const char* kpkProjectileChannel = "Zem.Shared.Projectile";

struct CProjectileKind
{
    // The fewest bytes a kind takes on the wire.
    static constexpr uint32_t kiMinBytes = 8;

    int32_t m_iGfxBlock = 0;
    int32_t m_iGfxIndex = 0;
    float m_fG = 0.0f;  // hundredths resolution
    float m_fD = 0.0f;
    int32_t m_iAnim = -1;   // -1: none
    int32_t m_iExtra = -1;  // -1: none
};

struct CProjectile
{
    static constexpr uint32_t kiMinBytes = 47;
    static constexpr uint32_t kdwTargetEnemy = 0xFFFFFFFEu;  // the shooter's current enemy

    uint32_t m_dwShooter = 0;
    uint32_t m_dwTarget = 0;
    Vec3 m_vStart;
    Vec3 m_vTarget;
    uint32_t m_adwWords[3] = {};  // carried unchanged
    double m_fStart = -1.0;
    double m_fEnd = -1.0;
    int32_t m_iKind = 0;
};

// The kind table, both directions. Writing quantises the floats to what the
// reader gets. Reading allows as many kinds as p_iBytesLeft can hold.
bool DoProjectileKinds(YArc& p_rxArc, DynArray<CProjectileKind>& p_rvxKinds, uint32_t p_iBytesLeft = UINT32_MAX);
// One record after the base time, both directions.
bool DoProjectile(YArc& p_rxArc, CProjectile& p_rxProjectile, double p_fBase);

// Values that cannot be packed are logged and sent clamped, so the batch
// stays decodable.
bool WriteProjectileBatch(YArc& p_rxArc, DynArray<CProjectileKind>& p_rvxKinds,
                          const DynArray<CProjectile>& p_kvxProjectiles);
// p_iBytesLeft: the bytes the archive holds from here on. Counts beyond
// them, a base time that is not finite or a kind index outside the kind
// table refuse the whole batch with a log line; the tables change only when
// the whole batch arrived.
bool ReadProjectileBatch(YArc& p_rxArc, uint32_t p_iBytesLeft, DynArray<CProjectileKind>& po_rvxKinds,
                         DynArray<CProjectile>& po_rvxProjectiles);

// "SGameCmd" 43 over the two routines above.
bool BuildProjectileCmd(CEvtPointer& po_rxOut, DynArray<CProjectileKind>& p_rvxKinds,
                        const DynArray<CProjectile>& p_kvxProjectiles);
bool ReadProjectileCmd(const CMsgBlock& p_krBlock, DynArray<CProjectileKind>& po_rvxKinds,
                       DynArray<CProjectile>& po_rvxProjectiles);

}  // namespace ZEM
