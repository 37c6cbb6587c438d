/*
 * Plays the sound of a weapon material striking an object material. A property table maps the two
 * material names to a sound name, and the target, or else the ground or water at the hit position,
 * supplies the second name. The DoEffect overloads narrow down: from an attacker alone to its
 * current enemy, then to the attacker's weapon class, then to the overload that does the lookup
 * and plays the sound.
 */
#include "clnWorld/clnEffectMaterialMgr.h"

#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjServices.h"
#include "clnWorld/clnEffectSound.h"
#include "clnWorldLog.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zem/zemAttribs.h"
#include "zem/zemVisPath.h"

namespace cln {

bool CEffectMaterialMgr::Load(const YStr& p_krDataRoot)
{
    // The table is emptied before loading and again on failure, so after a failed load lookups
    // return the empty string and DoEffect stays silent.
    m_xTable.Clear();
    const YStr ksPath = p_krDataRoot + kpkFile;
    if (m_xTable.Load(ksPath.c_str()).IsFailed()) {
        m_xTable.Clear();
        YLogHook::Log(kpkEffectMaterialChannel, kiLogError, "can't open file: '%s'\n", ksPath.c_str());
        return false;
    }
    return true;
}

YStr CEffectMaterialMgr::Lookup(const YStr& p_krWeapon, const YStr& p_krObject, const char* p_pkKind) const
{
    if (p_krWeapon.IsEmpty() || p_krObject.IsEmpty()) {
        return YStr();
    }
    // Weapon "Sword" and object "Ground" with kind "/SFX" give the key "Sword/Ground/SFX". A key
    // without an entry yields an empty string.
    const YStr ksKey = p_krWeapon + "/" + p_krObject + p_pkKind;
    return m_xTable.GetValueS(ksKey.c_str(), YStr());
}

YStr CEffectMaterialMgr::GetEffectSFX(const YStr& p_krWeapon, const YStr& p_krObject) const
{
    return Lookup(p_krWeapon, p_krObject, "/SFX");
}

YStr CEffectMaterialMgr::GetEffectGFX(const YStr& p_krWeapon, const YStr& p_krObject) const
{
    return Lookup(p_krWeapon, p_krObject, "/GFX");
}

void CEffectMaterialMgr::DoEffect(const YStr& p_krWpnMatClass, CObj* p_pxTarget, const Vec3& p_krvPos)
{
    // A negative x cancels the effect even when there is a target.
    if (p_krWpnMatClass.IsEmpty() || p_krvPos.x < 0.0f) {
        return;
    }
    YStr sObjMat;
    Vec3 vAt = p_krvPos;
    if (p_pxTarget != nullptr) {
        sObjMat = p_pxTarget->GetObjectMaterial();
        vAt = p_pxTarget->GetPos();
    } else {
        // An x of exactly 0 means that no position was given. That is accepted only with a target,
        // whose own position then replaces it.
        if (p_krvPos.x == 0.0f) {
            return;
        }
        // Without terrain the hit counts as ground.
        const ZEM::IVisPathHeights* pkHeights = m_rxServices.GetTerrainHeights();
        const bool kbWater = pkHeights != nullptr && pkHeights->GetGroundHeight(p_krvPos.x, p_krvPos.y) < kfWaterHeight;
        sObjMat = kbWater ? "Water" : "Ground";
    }
    const YStr ksSound = GetEffectSFX(p_krWpnMatClass, sObjMat);
    if (ksSound.IsEmpty()) {
        return;
    }
    const bool kbPlayed = m_rxSound.Play3DSound(ksSound, vAt);
    if (m_bLogFX) {
        YLogHook::Log(kpkEffectMaterialChannel, kiLogInfo, "Mat FX Snd: (%s/%s) %s %i\n", p_krWpnMatClass.c_str(),
                      sObjMat.c_str(), ksSound.c_str(), kbPlayed ? 1 : 0);
    }
}

void CEffectMaterialMgr::DoEffect(CObj& p_rxObject, CObj* p_pxTarget, const Vec3& p_krvPos)
{
    const CClntHndl kxTarget = p_pxTarget != nullptr ? p_pxTarget->GetHandle() : CClntHndl();
    DoEffect(p_rxObject.GetWeaponFXClass(kxTarget), p_pxTarget, p_krvPos);
}

void CEffectMaterialMgr::DoEffect(CObj& p_rxObject)
{
    CObjMgr* pxMgr = CObjMgr::Get();
    if (pxMgr == nullptr || p_rxObject.GetAttribs() == nullptr) {
        return;
    }
    // The attribute holds the server's handle.
    CObj* pxTarget = pxMgr->GetMirrorObjFromSrvHandle(p_rxObject.GetAttribs()->GetValueInt(YStr("CurEnemy")));
    if (pxTarget != nullptr) {
        // The zero vector is only a placeholder: it passes the check for negative x, and the
        // target's position is used instead.
        DoEffect(p_rxObject, pxTarget, Vec3(0.0f, 0.0f, 0.0f));
    }
}

}  // namespace cln
