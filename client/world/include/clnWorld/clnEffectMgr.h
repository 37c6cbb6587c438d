#pragma once
// CEffectMgr: starts effects. An effect description names an effect script
// class; starting it plays the class's sound at the owner, creates an
// instance through the mode's script system, registers its effect object
// with the object manager and arms its die timer. It also holds the
// material effect table (loaded on first use) and the static operations of
// the script class CEffect.
#include "clnWorld/clnEffectMaterialMgr.h"
#include "clnWorld/clnEffectObj.h"
#include "yem/yQuat.h"
#include "yem/yStr.h"
#include "yem/yVec.h"
#include "zem/zemEffectInfo.h"

#include <cstdint>
#include <memory>

class CObj;
class CObjMgr;
class CTimeMgr;

namespace cln {

class IEffectSound;
class IObjServices;

class CEffectMgr
{
public:
    static constexpr float kfMinStartDieInterval = 0.04f;
    static constexpr float kfMaxStartDieInterval = 10.0f;
    static constexpr double kfNoStartTime = -1.0;

    // p_bLogFX: the setting "Vesk/Sound/LogFX", read once by the owner.
    // Until the script system is set effect instances are absent (one Info
    // line).
    CEffectMgr(CObjMgr& p_rxObjMgr, IObjServices& p_rxServices, IEffectSound& p_rxSound, bool p_bLogFX);
    CEffectMgr(const CEffectMgr&) = delete;
    CEffectMgr& operator=(const CEffectMgr&) = delete;

    void SetScripts(IEffectScripts* p_pxScripts) { m_pxScripts = p_pxScripts; }
    // What every manager made later starts with: the program's script
    // classes (installed by the script bindings).
    static void SetProgramScripts(IEffectScripts* p_pxScripts) { ms_pxProgramScripts = p_pxScripts; }
    // Null: no die timers (one Info line).
    void SetTimeMgr(CTimeMgr* p_pxTimeMgr) { m_pxTimeMgr = p_pxTimeMgr; }
    bool IsLoggingFX() const { return m_bLogFX; }

    // The effect start for an owner (null: none); the new effect object,
    // null when none was made.
    CEffectObj* StartEffect(CObj* p_pxOwner, const ZEM::CEffectInfo& p_krInfo);
    // ---- CEffect's static operations ----
    CEffectObj* AddEffect(CObj* p_pxOwner, const ZEM::CEffectInfo& p_krInfo)
    {
        return StartEffect(p_pxOwner, p_krInfo);
    }
    // Without owner: the sound at the position, the object placed there.
    CEffectObj* AddEffect(const Vec3& p_krvPos, const Quat& p_krxRot, const ZEM::CEffectInfo& p_krInfo);
    // At a time of the client clock (kfNoStartTime: now); false when dropped.
    bool AddEffect(CObj& p_rxOwner, const ZEM::CEffectInfo& p_krInfo, double p_fStart);
    // An instance without sound and die timer: it lives until deleted.
    CEffectObj* CreateSimpleEffect(CObj* p_pxOwner, const YStr& p_krClassName);
    // "FX_" + the name at the position; true when it plays.
    bool FXTriggerSound(const YStr& p_krName, const Vec3& p_krvPos);
    // ---- the instance's native part ----
    // The timer goes and the object is queued for deletion.
    void OnDieTimer(CEffectObj& p_rxEffect, int32_t p_iTimerHndl);

    // The table of the data root, read on first use.
    CEffectMaterialMgr& GetMaterialMgr();

private:
    // Steps 3 and 4 of the start: the instance, the object's fields, the
    // registration, the construction call, with p_bTimer the die timer.
    CEffectObj* MakeEffect(CObj* p_pxOwner, const YStr& p_krClass, const CEffectObj::TParams& p_krParams,
                           const Vec3* p_pkvPos, const Quat* p_pkxRot, bool p_bTimer);
    void ArmDieTimer(CEffectObj& p_rxEffect);

    CObjMgr& m_rxObjMgr;
    IObjServices& m_rxServices;
    IEffectSound& m_rxSound;
    IEffectScripts* m_pxScripts = nullptr;
    CTimeMgr* m_pxTimeMgr = nullptr;
    bool m_bLogFX = false;
    bool m_bScriptsAbsentLogged = false;
    bool m_bTimersAbsentLogged = false;
    std::unique_ptr<CEffectMaterialMgr> m_pxMaterials;

    static IEffectScripts* ms_pxProgramScripts;
};

}  // namespace cln
