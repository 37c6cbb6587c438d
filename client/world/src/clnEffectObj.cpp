/*
 * Implements the effect as a world object that may be tied to a script instance and a die timer.
 * Destruction goes through the script layer while an instance is attached, and through the base
 * class otherwise. The timer is held as a manager pointer and a handle, and one still linked at
 * the end is deleted by the destructor. The remaining methods attach the effect to another object,
 * fit it to the terrain or choose its graphic.
 */
#include "clnWorld/clnEffectObj.h"

#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnTimeMgr.h"
#include "clnWorldLog.h"
#include "yem/yLog.h"
#include "yem/yQuat.h"
#include "zem/zemGfxMgrBase.h"
#include "yem/yLogHook.h"
#include "zem/zemVisPath.h"

#include <algorithm>
#include <cmath>

CEffectObj::CEffectObj()
{
    SetType(kdwTypeEffect);
    // Straight into the word: an object under construction has no change
    // to report.
    m_dwFlags |= kdwEffectFlag;
}

CEffectObj::~CEffectObj()
{
    if (m_pxTimeMgr != nullptr && m_iDieTimer != -1) {
        m_pxTimeMgr->DeleteTimer(m_iDieTimer);
    }
}

void CEffectObj::Destroy()
{
    // Both pointers are needed to delete by way of the script layer; with either missing the base
    // class does the work.
    if (m_pxScriptInst != nullptr && m_pxScripts != nullptr) {
        m_pxScripts->DeleteInstance(*this);
        return;
    }
    CObj::Destroy();
}

void CEffectObj::DeleteSelf()
{
    // The instance is detached first, so that a Destroy call made during deletion cannot go back
    // into the script layer.
    SetScriptInstance(nullptr, nullptr);
    CObjMgr* pxMgr = CObjMgr::Get();
    // The handle must lead back to this very object. An effect that was never added, or whose
    // handle now names another object, is deleted directly. The caller must not touch the effect
    // afterwards in either case.
    if (pxMgr != nullptr && pxMgr->GetObjByHandle(GetHandle()) == this) {
        pxMgr->DeleteObj(GetHandle());
        return;
    }
    delete this;
}

void CEffectObj::SetScriptInstance(CClassInstance* p_pxInstance, cln::IEffectScripts* p_pxScripts)
{
    m_pxScriptInst = p_pxInstance;
    m_pxScripts = p_pxScripts;
}

void CEffectObj::SetDieInterval(float p_fSeconds)
{
    // A NaN would pass the clamp untouched.
    m_fDieInterval =
        std::isnan(p_fSeconds) ? kfMinDieInterval : std::clamp(p_fSeconds, kfMinDieInterval, kfMaxDieInterval);
}

void CEffectObj::SetDieTimer(CTimeMgr* p_pxTimeMgr, int32_t p_iTimer)
{
    // Only the link is replaced. A timer that was linked before is not deleted here, so the caller
    // has to deal with it first.
    m_pxTimeMgr = p_pxTimeMgr;
    m_iDieTimer = p_iTimer;
}

bool CEffectObj::LinkTo(CClntHndl p_xTarget)
{
    // The old link is dropped before the checks, so the effect is left unlinked when the new
    // target is itself or does not exist.
    Unlink();
    if (p_xTarget == GetHandle()) {
        YLogHook::Log(cln::kpkEffectChannel, kiLogWarn, "CEffect::LinkTo(): an effect can't link to itself");
        return false;
    }
    CObj* pxTarget = p_xTarget.GetObj();
    return pxTarget != nullptr && pxTarget->LinkTo(-1, *this);
}

void CEffectObj::AlignScape(const ZEM::IVisPathHeights& p_krHeights)
{
    const Vec3 kvPos = GetPos();
    const float kfX = kvPos.x;
    const float kfY = kvPos.y;
    // The slope is taken across two units, one on each side of the position. Ground heights of 11
    // at y + 1 and 9 at y - 1 give the vector (0, 2, 2).
    Vec3 vU(0.0f, 2.0f, p_krHeights.GetGroundHeight(kfX, kfY + 1.0f) - p_krHeights.GetGroundHeight(kfX, kfY - 1.0f));
    Vec3 vV(2.0f, 0.0f, p_krHeights.GetGroundHeight(kfX + 1.0f, kfY) - p_krHeights.GetGroundHeight(kfX - 1.0f, kfY));
    vU.Normalize();
    vV.Normalize();
    Quat xTurnX;
    xTurnX.FromAxisAngle(Vec3(1.0f, 0.0f, 0.0f), -std::atan(vU.z));
    Quat xTurnY;
    xTurnY.FromAxisAngle(Vec3(0.0f, 1.0f, 0.0f), std::atan(vV.z));
    const Quat kxRot = GetRot() * xTurnX * xTurnY;
    SetRot(kxRot.x, kxRot.y, kxRot.z, kxRot.w);
    SetPos(kfX, kfY, p_krHeights.GetGroundHeight(kfX, kfY));
}

bool CEffectObj::SetGFX(const ZEM::CGfxMgrBase* p_pkGfx, const YStr& p_krAlias)
{
    int32_t iSet = -1;
    int32_t iEntry = -1;
    // A null graphics manager takes the same path as an unknown alias: a warning, and the current
    // graphic stays.
    if (p_pkGfx == nullptr || !p_pkGfx->FindGraphicSetEntry(p_krAlias, iSet, iEntry)) {
        YLogHook::Log(cln::kpkEffectChannel, kiLogWarn, "CEffect::SetGFX() gfx: '%s' not found!", p_krAlias.c_str());
        return false;
    }
    SetGraphicSetEntry(iSet, iEntry);
    return true;
}
