/*
 * Creates effect objects through the script layer, hands them to the object manager and limits
 * their life with a timer. The public entry points differ in whether they play a trigger sound,
 * place the effect or arm the timer, and the creating ones meet in MakeEffect. When the timer
 * fires, OnDieTimer removes the timer first and the effect after it. Without script instances no
 * effect is created, though trigger sounds still play.
 */
#include "clnWorld/clnEffectMgr.h"

#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjServices.h"
#include "clnObjects/clnTimeMgr.h"
#include "clnWorld/clnEffectSound.h"
#include "clnWorldLog.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>
#include <cmath>

namespace cln {

IEffectScripts* CEffectMgr::ms_pxProgramScripts = nullptr;

// The static script pointer is copied here, so changing the static alone later does not reach a
// manager that already exists.
CEffectMgr::CEffectMgr(CObjMgr& p_rxObjMgr, IObjServices& p_rxServices, IEffectSound& p_rxSound, bool p_bLogFX)
    : m_rxObjMgr(p_rxObjMgr),
      m_rxServices(p_rxServices),
      m_rxSound(p_rxSound),
      m_pxScripts(ms_pxProgramScripts),
      m_bLogFX(p_bLogFX)
{
}

CEffectMaterialMgr& CEffectMgr::GetMaterialMgr()
{
    // Built on first use. The result of Load is ignored and the manager is kept, so a missing
    // table is not looked for again on each call; material effects are then silent.
    if (m_pxMaterials == nullptr) {
        m_pxMaterials = std::make_unique<CEffectMaterialMgr>(m_rxServices, m_rxSound, m_bLogFX);
        m_pxMaterials->Load(m_rxServices.GetDataRoot());
    }
    return *m_pxMaterials;
}

bool CEffectMgr::FXTriggerSound(const YStr& p_krName, const Vec3& p_krvPos)
{
    const YStr ksSound = "FX_" + p_krName;
    const bool kbPlayed = m_rxSound.Play3DSound(ksSound, p_krvPos);
    if (m_bLogFX) {
        YLogHook::Log(kpkEffectChannel, kiLogInfo, "Effect Snd: %s %i\n", ksSound.c_str(), kbPlayed ? 1 : 0);
    }
    return kbPlayed;
}

CEffectObj* CEffectMgr::StartEffect(CObj* p_pxOwner, const ZEM::CEffectInfo& p_krInfo)
{
    // The special class names and the trigger sound apply only with an owner, because both need
    // the owner or its position. Without one the class name goes straight to MakeEffect.
    if (p_pxOwner != nullptr) {
        if (p_krInfo.m_sEffectClass == "_material_effect") {
            GetMaterialMgr().DoEffect(*p_pxOwner);
            return nullptr;
        }
        if (p_krInfo.m_sEffectClass.CompareNoCase("_dusttrail") == 0) {
            return nullptr;
        }
        FXTriggerSound(p_krInfo.m_sEffectClass, p_pxOwner->GetPos());
    }
    return MakeEffect(p_pxOwner, p_krInfo.m_sEffectClass, p_krInfo.m_axParams, nullptr, nullptr, true);
}

CEffectObj* CEffectMgr::AddEffect(const Vec3& p_krvPos, const Quat& p_krxRot, const ZEM::CEffectInfo& p_krInfo)
{
    FXTriggerSound(p_krInfo.m_sEffectClass, p_krvPos);
    return MakeEffect(nullptr, p_krInfo.m_sEffectClass, p_krInfo.m_axParams, &p_krvPos, &p_krxRot, true);
}

// Creates nothing now: the effect is handed to the object manager with its start time, and the
// result says whether it was scheduled.
bool CEffectMgr::AddEffect(CObj& p_rxOwner, const ZEM::CEffectInfo& p_krInfo, double p_fStart)
{
    return m_rxObjMgr.ScheduleEffect(p_rxOwner, p_krInfo, p_fStart);
}

CEffectObj* CEffectMgr::CreateSimpleEffect(CObj* p_pxOwner, const YStr& p_krClassName)
{
    // No parameters, trigger sound or die timer: the caller has to end this effect by other means.
    return MakeEffect(p_pxOwner, p_krClassName, CEffectObj::TParams(), nullptr, nullptr, false);
}

CEffectObj* CEffectMgr::MakeEffect(CObj* p_pxOwner, const YStr& p_krClass, const CEffectObj::TParams& p_krParams,
                                   const Vec3* p_pkvPos, const Quat* p_pkxRot, bool p_bTimer)
{
    if (m_pxScripts == nullptr) {
        // The flag limits the log to one line per manager, as this path is taken for each effect
        // while scripts are absent.
        if (!m_bScriptsAbsentLogged) {
            m_bScriptsAbsentLogged = true;
            YLogHook::Log(kpkEffectChannel, kiLogInfo, "absent: the effect script instances (no effect is created)");
        }
        return nullptr;
    }
    CEffectObj* pxEffect = m_pxScripts->CreateInstance(p_krClass);
    if (pxEffect == nullptr) {
        return nullptr;
    }
    // A starting value only. ArmDieTimer reads the interval again after EndCall, so a value set on
    // the effect in between is the one that counts.
    pxEffect->SetDieIntervalRaw(1.0f);
    pxEffect->SetEffectOwner(p_pxOwner != nullptr ? p_pxOwner->GetHandle() : CClntHndl());
    pxEffect->SetParams(p_krParams);
    if (p_pkxRot != nullptr) {
        pxEffect->SetRot(p_pkxRot->x, p_pkxRot->y, p_pkxRot->z, p_pkxRot->w);
    }
    if (p_pkvPos != nullptr) {
        pxEffect->SetPos(p_pkvPos->x, p_pkvPos->y, p_pkvPos->z);
    }
    // Owner, parameters and placement are set before the effect joins the object manager, and the
    // timer comes last because OnDieTimer deletes the effect by its handle.
    m_rxObjMgr.AddObj(pxEffect);
    m_pxScripts->EndCall(*pxEffect);
    if (p_bTimer) {
        ArmDieTimer(*pxEffect);
    }
    return pxEffect;
}

void CEffectMgr::ArmDieTimer(CEffectObj& p_rxEffect)
{
    const float kfInterval = p_rxEffect.GetDieInterval();
    // NaN is caught separately because its comparisons are all false and std::clamp would return
    // it unchanged. The limited value is stored back so that the effect and its timer agree.
    const float kfClamped = std::isnan(kfInterval)
                                ? kfMinStartDieInterval
                                : std::clamp(kfInterval, kfMinStartDieInterval, kfMaxStartDieInterval);
    p_rxEffect.SetDieIntervalRaw(kfClamped);
    if (m_pxTimeMgr == nullptr) {
        if (!m_bTimersAbsentLogged) {
            m_bTimersAbsentLogged = true;
            YLogHook::Log(kpkEffectChannel, kiLogInfo, "absent: the time manager (effects get no die timer)");
        }
        return;
    }
    CTimerObj* pxTimer = m_pxTimeMgr->CreateTimer(kfClamped, false);
    // Without a timer the effect stays alive and simply does not expire by itself.
    if (pxTimer == nullptr) {
        return;
    }
    m_pxScripts->BindDieTimer(p_rxEffect, *pxTimer);
    p_rxEffect.SetDieTimer(m_pxTimeMgr, pxTimer->GetHndl());
}

void CEffectMgr::OnDieTimer(CEffectObj& p_rxEffect, int32_t p_iTimerHndl)
{
    if (m_pxTimeMgr != nullptr) {
        m_pxTimeMgr->DeleteTimer(p_iTimerHndl);
    }
    // The link is cleared before the effect is deleted, otherwise its destructor would delete the
    // same timer a second time. If the effect has meanwhile been given another timer, that link
    // stays and the destructor takes care of it.
    if (p_iTimerHndl == p_rxEffect.GetDieTimer()) {
        p_rxEffect.SetDieTimer(nullptr, -1);
    }
    m_rxObjMgr.DeleteObj(p_rxEffect.GetHandle());
}

}  // namespace cln
