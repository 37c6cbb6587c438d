#pragma once
// CProjectileObj: a shot in flight. The client alone makes it from the
// server's launch record, registers it without a server handle and flies it
// along its own arc; the server never hears of it.
#include "clnObjects/clnObj.h"
#include "yem/yStr.h"
#include "yem/yVec.h"
#include "zem/zemVisPath.h"

#include <cstdint>

class CObjMgr;

namespace cln {

class CProjectileObj : public CObj
{
public:
    // Registered in the manager's table as a client-only object.
    explicit CProjectileObj(CObjMgr& p_rxMgr);
    // Leaves the manager's table first.
    ~CProjectileObj() override;
    CProjectileObj(const CProjectileObj&) = delete;
    CProjectileObj& operator=(const CProjectileObj&) = delete;

    // Nothing of a projectile goes to the server's change list.
    void OnChanged(uint32_t p_dwUpdateFlags) override { (void)p_dwUpdateFlags; }

    ZEM::CVisualisationPath& UseFlightPath() { return m_xFlightPath; }
    const Vec3& GetLastTested() const { return m_vLastTested; }
    void SetLastTested(const Vec3& p_krvPos) { m_vLastTested = p_krvPos; }
    CClntHndl GetSource() const { return m_xSource; }
    void SetSource(CClntHndl p_xSource) { m_xSource = p_xSource; }
    CClntHndl GetTarget() const { return m_xTarget; }
    void SetTarget(CClntHndl p_xTarget) { m_xTarget = p_xTarget; }
    bool IsHit() const { return m_bHit; }
    void SetHit() { m_bHit = true; }
    int32_t GetFlightSound() const { return m_iFlightSound; }
    void SetFlightSound(int32_t p_iHandle) { m_iFlightSound = p_iHandle; }
    const YStr& GetMaterialClass() const { return m_sMaterialClass; }
    void SetMaterialClass(const YStr& p_krClass) { m_sMaterialClass = p_krClass; }
    // -1 plain, 1 steep, 2 flat.
    int32_t GetShotKind() const { return m_iShotKind; }
    void SetShotKind(int32_t p_iKind) { m_iShotKind = p_iKind; }

private:
    CObjMgr& m_rxMgr;
    ZEM::CVisualisationPath m_xFlightPath;
    Vec3 m_vLastTested{0.0f, 0.0f, 0.0f};
    CClntHndl m_xSource;
    CClntHndl m_xTarget;
    bool m_bHit = false;
    int32_t m_iFlightSound = -1;
    YStr m_sMaterialClass;
    int32_t m_iShotKind = -1;
};

}  // namespace cln
