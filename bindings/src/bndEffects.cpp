// The natives of the effect object: its static starts through the
// application's effect manager and its own operations. An effect that
// carries a script object is handed out as that object.
#include "bndClient.zslbind.h"
#include "bndEffectScripts.h"

#include "clnApp/clnClientWrap.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjServices.h"
#include "clnWorld/clnEffectMgr.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"
#include "zsl/zslPtrMember.h"

#include <cmath>
#include <initializer_list>

namespace {

cln::CEffectMgr* Effects(const char* p_pkMethod)
{
    cln::IClientWrapHost* pxHost = cln::CClientWrap::GetHost();
    cln::CEffectMgr* pxEffects = pxHost != nullptr ? pxHost->GetScriptEffects() : nullptr;
    if (pxEffects == nullptr) {
        ZEM::LogPrint(cln::CClientWrap::kpkChannel, kiLogWarn, "CEffect.%s: no effects", p_pkMethod);
    }
    return pxEffects;
}

ZEM::CEffectInfo EffectInfoOf(const CBndEffectInfo& p_krInfo)
{
    ZEM::CEffectInfo xInfo;
    xInfo.m_sEffectClass = p_krInfo.m_sEffectClass;
    for (int32_t i = 0; i < p_krInfo.m_xAttribs.NumEntries(); ++i) {
        xInfo.m_axParams.emplace_back(p_krInfo.m_xAttribs.GetNameByIndex(i), p_krInfo.m_xAttribs.GetValueByIndex(i));
    }
    return xInfo;
}

bool EffectFinite(const char* p_pkMethod, std::initializer_list<float> p_xValues)
{
    for (float fValue : p_xValues) {
        if (!std::isfinite(fValue)) {
            ZEM::LogPrint(cln::CClientWrap::kpkChannel, kiLogWarn, "CEffect.%s: refused, not a finite value",
                          p_pkMethod);
            return false;
        }
    }
    return true;
}

}  // namespace

// The owner handle is the one member scripts reach; the attribute set has
// no native counterpart in the effect object.
CClassInstance* ZslMemberHolder_CEffect(CZSLProcess* p_pxProcess, CEffectObj* p_pxSelf, int32_t p_iIndex)
{
    if (p_iIndex != 1 || p_pxSelf == nullptr) {
        return nullptr;
    }
    return ZslNewBorrowingWrapper(p_pxProcess, ZslTypeOfGlobalId(p_pxProcess, ZslGwid_CClntHndl),
                                  &p_pxSelf->EffectOwner());
}

// A script-made effect object carries its script object; the program's
// effect scripts end it.
CEffectObj* ZslNative_CEffect_constructor(CClassInstance* p_pxSelf)
{
    auto* pxEffect = new CEffectObj();
    pxEffect->SetScriptInstance(p_pxSelf->m_pxRootHolder != nullptr ? p_pxSelf->m_pxRootHolder : p_pxSelf,
                                &bnd::ProgramEffectScripts());
    return pxEffect;
}

void ZslNative_CEffect_AddEffect(CBindCall& p_rxCall, ZEM::CObjBase* p_pxOwner, const CBndEffectInfo& p_kxrEffectInfo)
{
    const bnd::CEffectProcessScope xScope(p_rxCall.GetProcess());
    if (cln::CEffectMgr* pxEffects = Effects("AddEffect")) {
        (void)pxEffects->AddEffect(bnd::ClientObj(p_pxOwner), EffectInfoOf(p_kxrEffectInfo));
    }
}

void ZslNative_CEffect_AddEffect_2(CBindCall& p_rxCall, const Vec3& p_krsPos, const Quat& p_krqRot,
                                   const CBndEffectInfo& p_kxrEffectInfo)
{
    if (!EffectFinite("AddEffect",
                      {p_krsPos.x, p_krsPos.y, p_krsPos.z, p_krqRot.x, p_krqRot.y, p_krqRot.z, p_krqRot.w})) {
        return;
    }
    const bnd::CEffectProcessScope xScope(p_rxCall.GetProcess());
    if (cln::CEffectMgr* pxEffects = Effects("AddEffect")) {
        (void)pxEffects->AddEffect(p_krsPos, p_krqRot, EffectInfoOf(p_kxrEffectInfo));
    }
}

// A null time starts now; an owner is needed.
void ZslNative_CEffect_AddEffect_3(ZEM::CObjBase* p_pxOwner, const CBndEffectInfo& p_kxrEffectInfo,
                                   CClassInstance* p_pxStartTime)
{
    CObj* pxOwner = bnd::ClientObj(p_pxOwner);
    cln::CEffectMgr* pxEffects = pxOwner != nullptr ? Effects("AddEffect") : nullptr;
    if (pxEffects == nullptr) {
        return;
    }
    const auto* pkTime =
        p_pxStartTime != nullptr ? static_cast<const Vesk::CGameTime*>(p_pxStartTime->GetNativePtr()) : nullptr;
    (void)pxEffects->AddEffect(*pxOwner, EffectInfoOf(p_kxrEffectInfo),
                               pkTime != nullptr ? pkTime->GetSeconds() : cln::CEffectMgr::kfNoStartTime);
}

CEffectObj* ZslNative_CEffect_CreateSimpleEffect(CBindCall& p_rxCall, ZEM::CObjBase* p_pxOwner,
                                                 const YStr& p_krsClassName)
{
    const bnd::CEffectProcessScope xScope(p_rxCall.GetProcess());
    cln::CEffectMgr* pxEffects = Effects("CreateSimpleEffect");
    return pxEffects != nullptr ? pxEffects->CreateSimpleEffect(bnd::ClientObj(p_pxOwner), p_krsClassName) : nullptr;
}

void ZslNative_CEffect_FXTriggerSound(const YStr& p_ksrName, const Vec3& p_krsPos)
{
    if (!EffectFinite("FXTriggerSound", {p_krsPos.x, p_krsPos.y, p_krsPos.z})) {
        return;
    }
    if (cln::CEffectMgr* pxEffects = Effects("FXTriggerSound")) {
        (void)pxEffects->FXTriggerSound(p_ksrName, p_krsPos);
    }
}

// A registered effect goes through the manager's deferred deletion, which
// destroys it once no list holds it; destroying it now would leave the
// manager a freed object.
void ZslNative_CEffect_Destroy(CEffectObj* p_pxSelf)
{
    if (p_pxSelf->GetHandle().IsValid() && CObjMgr::Get() != nullptr) {
        p_pxSelf->Delete();
        return;
    }
    p_pxSelf->Destroy();
}

void ZslNative_CEffect_AlignScape(CEffectObj* p_pxSelf)
{
    CObjMgr* pxMgr = CObjMgr::Get();
    const ZEM::IVisPathHeights* pkHeights = pxMgr != nullptr ? pxMgr->GetServices().GetTerrainHeights() : nullptr;
    if (pkHeights == nullptr) {
        ZEM::LogPrint(cln::CClientWrap::kpkChannel, kiLogWarn, "CEffect.AlignScape: no terrain");
        return;
    }
    p_pxSelf->AlignScape(*pkHeights);
}

// The effect object has no init work of its own: script classes bring theirs.
void ZslNative_CEffect_OnInit(CEffectObj*) {}

void ZslNative_CEffect_SetGFX(CEffectObj* p_pxSelf, const YStr& p_ksrGfxAlias)
{
    CObjMgr* pxMgr = CObjMgr::Get();
    (void)p_pxSelf->SetGFX(pxMgr != nullptr ? pxMgr->GetServices().GetGfxMgr() : nullptr, p_ksrGfxAlias);
}

void ZslNative_CEffect_LinkTo(CEffectObj* p_pxSelf, const CClntHndl& p_hObj)
{
    (void)p_pxSelf->LinkTo(p_hObj);
}

void ZslNative_CEffect_OnDieTimer(CEffectObj* p_pxSelf, int32_t p_iTimerHndl)
{
    if (cln::CEffectMgr* pxEffects = Effects("OnDieTimer")) {
        pxEffects->OnDieTimer(*p_pxSelf, p_iTimerHndl);
    }
}

void ZslNative_CEffect_SetDieInterval(CEffectObj* p_pxSelf, float p_fDieInterval)
{
    if (EffectFinite("SetDieInterval", {p_fDieInterval})) {
        p_pxSelf->SetDieInterval(p_fDieInterval);
    }
}

void ZslNative_CEffect_SetRot(CEffectObj* p_pxSelf, const Quat& p_krqRot)
{
    if (EffectFinite("SetRot", {p_krqRot.x, p_krqRot.y, p_krqRot.z, p_krqRot.w})) {
        p_pxSelf->SetRot(p_krqRot.x, p_krqRot.y, p_krqRot.z, p_krqRot.w);
    }
}

// The effect's own position update, not a virtual of a derived kind.
void ZslNative_CEffect_SetPos(CEffectObj* p_pxSelf, const Vec3& p_kvrPos)
{
    if (EffectFinite("SetPos", {p_kvrPos.x, p_kvrPos.y, p_kvrPos.z})) {
        p_pxSelf->CObj::SetPos(p_kvrPos.x, p_kvrPos.y, p_kvrPos.z);
    }
}
