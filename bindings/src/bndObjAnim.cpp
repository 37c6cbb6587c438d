// A client object's animations as scripts drive them, and the blend
// description scripts build for SetBlendAnim.
#include "bndClient.zslbind.h"

using bnd::ClientObj;

// The fill runs even when the object is no client object: vsNames is then still empty, and
// po_xrAnims is handed that empty list rather than being left out.
void ZslNative_CObj_GetAllAnims(ZEM::CObjBase* p_pxSelf, CClassInstance* po_xrAnims)
{
    // ClientObj is a dynamic_cast, so it gives null both for a null p_pxSelf and for a shared
    // object of another kind. Each native here that takes a CObjBase tests the result before using
    // it.
    CObj* pxObj = ClientObj(p_pxSelf);
    DynArray<YStr> vsNames;
    if (pxObj != nullptr) {
        pxObj->GetAllAnims(vsNames);
    }
    ZslFillStringArray(po_xrAnims, vsNames, false);
}

uint32_t ZslNative_CObj_GetCurrentAnimFlags(ZEM::CObjBase* p_pxSelf)
{
    CObj* pxObj = ClientObj(p_pxSelf);
    // A failed cast gives 0, which a script cannot tell from an animation without flags.
    return pxObj != nullptr ? pxObj->GetCurrentAnimFlags() : 0;
}

int32_t ZslNative_CObj_GetCurrentAnimFrame(ZEM::CObjBase* p_pxSelf)
{
    CObj* pxObj = ClientObj(p_pxSelf);
    // The fallback is -1 rather than 0, so a failed cast does not read as frame 0.
    // GetCurrentAnimMode uses the same marker.
    return pxObj != nullptr ? pxObj->GetCurrentAnimFrame() : -1;
}

float ZslNative_CObj_GetCurrentAnimLength(ZEM::CObjBase* p_pxSelf)
{
    CObj* pxObj = ClientObj(p_pxSelf);
    // The length can be 0 when there is no client object, so a script that divides by it has to
    // test it first.
    return pxObj != nullptr ? pxObj->GetCurrentAnimLength() : 0.0F;
}

int32_t ZslNative_CObj_GetCurrentAnimMode(ZEM::CObjBase* p_pxSelf)
{
    CObj* pxObj = ClientObj(p_pxSelf);
    return pxObj != nullptr ? pxObj->GetCurrentAnimMode() : -1;
}

YStr ZslNative_CObj_GetCurrentAnimName(ZEM::CObjBase* p_pxSelf)
{
    CObj* pxObj = ClientObj(p_pxSelf);
    return pxObj != nullptr ? pxObj->GetCurrentAnimName() : YStr();
}

// The current graphic is the bound entry.
YStr ZslNative_CObj_GetCurrentGFXName(ZEM::CObjBase* p_pxSelf)
{
    CObj* pxObj = ClientObj(p_pxSelf);
    return pxObj != nullptr ? pxObj->GetGraphicSetEntryName() : YStr();
}

// Calls the same getter as GetCurrentGFXName, so both script names give one result; a change to
// one belongs in the other too.
YStr ZslNative_CObj_GetGraphicSetEntryName(ZEM::CObjBase* p_pxSelf)
{
    CObj* pxObj = ClientObj(p_pxSelf);
    return pxObj != nullptr ? pxObj->GetGraphicSetEntryName() : YStr();
}

// Without a client object the call does nothing, and no error reaches the script.
void ZslNative_CObj_SetAnim(ZEM::CObjBase* p_pxSelf, const YStr& p_ksrAnim, int32_t p_iAnimMode, int32_t p_iStartFrame)
{
    if (CObj* pxObj = ClientObj(p_pxSelf)) {
        pxObj->SetAnim(p_ksrAnim, p_iAnimMode, p_iStartFrame);
    }
}

void ZslNative_CObj_SetBlendAnim(ZEM::CObjBase* p_pxSelf, const CObj::CBlendAnimDesc& p_kxrDesc)
{
    if (CObj* pxObj = ClientObj(p_pxSelf)) {
        pxObj->SetBlendAnim(p_kxrDesc);
    }
}

// Both forms are one operation; the short one drops the length.
void ZslNative_CObj_SetSLEAnim_2(ZEM::CObjBase* p_pxSelf, const YStr& p_ksrAnim, int32_t p_iNumLoops, bool p_bStart,
                                 bool p_bEnd, float* po_frLength)
{
    CObj* pxObj = ClientObj(p_pxSelf);
    // SetSLEAnim writes the length through a double reference while scripts hold a float, hence
    // the local and the cast below. It starts at 0 so that a failed cast still yields a defined
    // length.
    double fLength = 0.0;
    if (pxObj != nullptr) {
        pxObj->SetSLEAnim(p_ksrAnim, p_iNumLoops, p_bStart, p_bEnd, fLength);
    }
    // Null comes from the short form, which wants no length. The write sits outside the object
    // test on purpose: with no client object a caller that passed a pointer reads 0.0, not its old
    // value.
    if (po_frLength != nullptr) {
        *po_frLength = static_cast<float>(fLength);
    }
}

void ZslNative_CObj_SetSLEAnim(ZEM::CObjBase* p_pxSelf, const YStr& p_ksrAnim, int32_t p_iNumLoops, bool p_bStart,
                               bool p_bEnd)
{
    ZslNative_CObj_SetSLEAnim_2(p_pxSelf, p_ksrAnim, p_iNumLoops, p_bStart, p_bEnd, nullptr);
}

// The instance argument is unused. The new description is returned as a raw pointer and nothing
// here deletes it, so ownership goes to the caller.
CObj::CBlendAnimDesc* ZslNative_CObj_CBlendAnimDesc_constructor(CClassInstance*)
{
    return new CObj::CBlendAnimDesc();
}

void ZslNative_CObj_CBlendAnimDesc_AddKey(CObj::CBlendAnimDesc* p_pxSelf, const CObj::CBlendAnimDesc::CKey& p_kxrKey)
{
    p_pxSelf->AddKey(p_kxrKey);
}

int32_t ZslNative_CObj_CBlendAnimDesc_NumKeys(CObj::CBlendAnimDesc* p_pxSelf)
{
    return p_pxSelf->NumKeys();
}

CObj::CBlendAnimDesc::CKey* ZslNative_CObj_CBlendAnimDesc_CKey_constructor(CClassInstance*)
{
    return new CObj::CBlendAnimDesc::CKey();
}
