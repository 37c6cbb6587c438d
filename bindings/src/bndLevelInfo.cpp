// The natives of the client's level information (the mode's and the game's
// preview) and of the material effect table's static methods.
#include "bndClient.zslbind.h"

#include "clnApp/clnClientWrap.h"
#include "clnWorld/clnEffectMgr.h"
#include "wefa/wefaBitmap.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"

namespace {

// Player numbers 0 to 7 name a slot. GetPlayerColor tests against this bound before it asks the
// level information.
constexpr int32_t kiPlayerSlots = 8;

// The caller's reference of the level information's bitmap goes to the
// script's value.
Weve::CBitmapPtr TakeBitmap(Weve::CBitmap* p_pxBitmap)
{
    // The smart pointer is made before the Release, so the bitmap is still held when the caller's
    // reference goes. A bitmap that comes in with one reference counts 1, 2, 1 and ends with the
    // returned value as its holder; releasing first could free it before it is wrapped. A null
    // comes back as an empty pointer.
    Weve::CBitmapPtr xBitmap(p_pxBitmap);
    if (p_pxBitmap != nullptr) {
        p_pxBitmap->Release();
    }
    return xBitmap;
}

// Finds the table anew at each call, through the client's host and that host's script effects,
// either of which may be absent. Callers must test the result: null means that the warning with
// the method's name has been written and that nothing can be played or looked up.
cln::CEffectMaterialMgr* MaterialMgr(const char* p_pkMethod)
{
    cln::IClientWrapHost* pxHost = cln::CClientWrap::GetHost();
    cln::CEffectMgr* pxEffects = pxHost != nullptr ? pxHost->GetScriptEffects() : nullptr;
    if (pxEffects == nullptr) {
        ZEM::LogPrint(cln::CClientWrap::kpkChannel, kiLogWarn, "CEffectMaterialMgr.%s: no effects", p_pkMethod);
        return nullptr;
    }
    return &pxEffects->GetMaterialMgr();
}

// Turns the script's object into the client's one for the overloads that dereference it. Null,
// after a warning, also covers a shared object that is no client object.
CObj* EffectObj(ZEM::CObjBase* p_pxObj, const char* p_pkMethod)
{
    CObj* pxObj = bnd::ClientObj(p_pxObj);
    if (pxObj == nullptr) {
        ZEM::LogPrint(cln::CClientWrap::kpkChannel, kiLogWarn, "CEffectMaterialMgr.%s: no object", p_pkMethod);
    }
    return pxObj;
}

}  // namespace

// The script gets the address of the client's own level information, not a copy, so it must not
// outlive the client.
cln::CLevelInfoClient* ZslNative_CClient_GetLevelInfo(CClient* p_pxSelf)
{
    return &p_pxSelf->GetClientLevelInfo();
}

// ---- CLevelInfoClient ----
// Colour 0 outside the eight slots (the application's table would answer
// its fallback colour).
CInstColor::ValueType ZslNative_CLevelInfoClient_GetPlayerColor(cln::CLevelInfoClient* p_pxSelf, int32_t p_iPlayer)
{
    // Both -1 and 8 stop here; 7 is the last number passed on.
    if (p_iPlayer < 0 || p_iPlayer >= kiPlayerSlots) {
        return YColor(0u);
    }
    return YColor(p_pxSelf->GetPlayerColor(p_iPlayer));
}

int32_t ZslNative_CLevelInfoClient_GetPlayerColorID(cln::CLevelInfoClient* p_pxSelf, int32_t p_iPlayer)
{
    return p_pxSelf->GetPlayerColorID(p_iPlayer);
}

// Each side must lie in 1 to kiMaxSide and each is tested by itself, so 256 x 0 is refused like 0
// x 0. A refusal gives the script an empty pointer and a warning with both sides.
Weve::CBitmapPtr ZslNative_CLevelInfoClient_GetPreviewBitmap(cln::CLevelInfoClient* p_pxSelf, int32_t p_iWidth,
                                                             int32_t p_iHeight)
{
    // 0 would mean the picture's own size to the native; scripts have the
    // overload without a size for that.
    if (p_iWidth < 1 || p_iHeight < 1 || p_iWidth > Weve::CBitmapData::kiMaxSide ||
        p_iHeight > Weve::CBitmapData::kiMaxSide) {
        ZEM::LogPrint(cln::CLevelInfoClient::kpkChannel, kiLogWarn, "GetPreviewBitmap: %d x %d refused",
                      static_cast<int>(p_iWidth), static_cast<int>(p_iHeight));
        return Weve::CBitmapPtr();
    }
    return TakeBitmap(p_pxSelf->GetPreviewBitmap(p_iWidth, p_iHeight));
}

// No size comes from the script here, so there is no range to test.
Weve::CBitmapPtr ZslNative_CLevelInfoClient_GetPreviewBitmap_2(cln::CLevelInfoClient* p_pxSelf)
{
    return TakeBitmap(p_pxSelf->GetPreviewBitmap());
}

// ---- CEffectMaterialMgr (static) ----
void ZslNative_CEffectMaterialMgr_DoEffect(const YStr& p_krsWpnMatClass, ZEM::CObjBase* p_pxTarget,
                                           const Vec3& p_krvPos)
{
    // The target is passed on as ClientObj answers it. Unlike the object of the two overloads
    // below, a null target is neither refused nor logged.
    if (cln::CEffectMaterialMgr* pxMgr = MaterialMgr("DoEffect")) {
        pxMgr->DoEffect(p_krsWpnMatClass, bnd::ClientObj(p_pxTarget), p_krvPos);
    }
}

// The object is resolved first and the table is looked up when there is one, so a failed call
// writes one warning, not two.
void ZslNative_CEffectMaterialMgr_DoEffect_2(ZEM::CObjBase* p_pxObject)
{
    CObj* pxObj = EffectObj(p_pxObject, "DoEffect");
    cln::CEffectMaterialMgr* pxMgr = pxObj != nullptr ? MaterialMgr("DoEffect") : nullptr;
    if (pxMgr != nullptr) {
        pxMgr->DoEffect(*pxObj);
    }
}

// The object is required because it is passed on by reference; the target stays a pointer and may
// be null.
void ZslNative_CEffectMaterialMgr_DoEffect_3(ZEM::CObjBase* p_pxObject, ZEM::CObjBase* p_pxTarget, const Vec3& p_krvPos)
{
    CObj* pxObj = EffectObj(p_pxObject, "DoEffect");
    cln::CEffectMaterialMgr* pxMgr = pxObj != nullptr ? MaterialMgr("DoEffect") : nullptr;
    if (pxMgr != nullptr) {
        pxMgr->DoEffect(*pxObj, bnd::ClientObj(p_pxTarget), p_krvPos);
    }
}

// Without effects the answer is the empty string, after the warning from MaterialMgr.
YStr ZslNative_CEffectMaterialMgr_GetEffectGFX(const YStr& p_ksrWeapon, const YStr& p_ksrObject)
{
    cln::CEffectMaterialMgr* pxMgr = MaterialMgr("GetEffectGFX");
    return pxMgr != nullptr ? pxMgr->GetEffectGFX(p_ksrWeapon, p_ksrObject) : YStr();
}

YStr ZslNative_CEffectMaterialMgr_GetEffectSFX(const YStr& p_ksrWeapon, const YStr& p_ksrObject)
{
    cln::CEffectMaterialMgr* pxMgr = MaterialMgr("GetEffectSFX");
    return pxMgr != nullptr ? pxMgr->GetEffectSFX(p_ksrWeapon, p_ksrObject) : YStr();
}
