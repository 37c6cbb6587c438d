// The client object as scripts see it: identity, boxes, links, effects and
// the debug text. The wrapper shows the object's shared part; a shared
// object that is no client object answers nothing.
#include "bndClient.zslbind.h"
#include "zsl/zslPtrMember.h"
#include "zsl/zslVMError.h"

#include <cstring>

// The global type ids are variables defined elsewhere, so they are read at each call and not built
// in as constants.
extern int32_t ZslGwid_CGameTime;
extern int32_t ZslGwid_CSimpleAttribs;

using bnd::ClientObj;

namespace {

// No position: an x below 0 stands for the object's own.
const Vec3 kvNoPos(-1.0F, -1.0F, -1.0F);

// Copies bytes, so the script's memory need not be aligned for a Vec3. A null pointer reads as the
// zero vector.
Vec3 BndReadVec3(const void* p_pkBytes)
{
    Vec3 vValue(0.0F, 0.0F, 0.0F);
    if (p_pkBytes != nullptr) {
        std::memcpy(&vValue, p_pkBytes, sizeof(vValue));
    }
    return vValue;
}

// With a null pointer the value is dropped, and the native that called this still reports success.
void BndWriteVec3(void* p_pBytes, const Vec3& p_krvValue)
{
    if (p_pBytes != nullptr) {
        std::memcpy(p_pBytes, &p_krvValue, sizeof(p_krvValue));
    }
}

// The game time argument (the first); null, after error 4, for a null one
// or one of another class.
const Vesk::CGameTime* BndTimeArg(CBindCall& p_rxCall)
{
    // A time of another class has already failed the call inside Object, so Failed keeps that
    // error from being followed by a second one. A plain null arrives without an error and gets
    // NullArgument.
    const Vesk::CGameTime* pkTime = p_rxCall.Object<Vesk::CGameTime>(0, ZslGwid_CGameTime);
    if (pkTime == nullptr && !p_rxCall.Failed()) {
        p_rxCall.NullArgument();
    }
    return pkTime;
}

}  // namespace

// The debugger view: the shared part's description.
YStr ZslValueText_CObj(const ZEM::CObjBase& p_krObj)
{
    return p_krObj.GetInfoText();
}

// Self is the shared part. Natives that need the client's part convert it with ClientObj first and
// do nothing, or answer a neutral value, when that gives null.
void ZslNative_CObj_Delete(ZEM::CObjBase* p_pxSelf)
{
    if (CObj* pxObj = ClientObj(p_pxSelf)) {
        pxObj->Delete();
    }
}

Vec3 ZslNative_CObj_GetBBoxCorner(ZEM::CObjBase* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIndex)
{
    // A box has eight corners, 0 to 7. The test is made while the index is still signed, as -1
    // would become 4294967295 in the cast below. It also comes before the object test, so a bad
    // index is an error for a shared object too.
    if (p_iIndex < 0 || p_iIndex > 7) {
        p_rxCall.Raise(kiVMErrArrayBounds);
        return Vec3(0.0F, 0.0F, 0.0F);
    }
    CObj* pxObj = ClientObj(p_pxSelf);
    return pxObj != nullptr ? pxObj->GetBBoxCorner(static_cast<uint32_t>(p_iIndex)) : Vec3(0.0F, 0.0F, 0.0F);
}

// Answered by the shared part, so this works for an object that is no client object.
YStr ZslNative_CObj_GetClassName(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->GetClassName();
}

// A reference into the object, which dies with it.
CClassInstance* ZslNative_CObj_GetClientLocalAttribs(ZEM::CObjBase* p_pxSelf, CBindCall& p_rxCall)
{
    CObj* pxObj = ClientObj(p_pxSelf);
    CZSLProcess* pxProcess = p_rxCall.GetProcess();
    // Both are needed: the object supplies the attributes, the process the script type for their
    // wrapper.
    if (pxObj == nullptr || pxProcess == nullptr) {
        return nullptr;
    }
    // The wrapper refers to the attributes inside the object and copies nothing, so what a script
    // writes through it reaches the object itself.
    CClassInstance* pxRef = ZslNewReferenceWrapper(pxProcess, ZslTypeOfGlobalId(pxProcess, ZslGwid_CSimpleAttribs),
                                                   &pxObj->UseClientLocalAttribs());
    if (pxRef != nullptr) {
        // The attributes go when the object goes; the tie lets the wrapper know that its data has
        // ended.
        pxRef->TieDataLife(pxObj->GetScriptLife());
    }
    return pxRef;
}

// The unnamed parameter is not used: the time is read through the call, where its class can be
// checked. That happens before the object test, so a wrong argument is an error even when the
// object would answer nothing.
Vec3 ZslNative_CObj_GetFuturePos(ZEM::CObjBase* p_pxSelf, CBindCall& p_rxCall, CClassInstance*)
{
    const Vesk::CGameTime* pkTime = BndTimeArg(p_rxCall);
    CObj* pxObj = ClientObj(p_pxSelf);
    return pkTime != nullptr && pxObj != nullptr ? pxObj->GetFuturePos(pkTime->GetSeconds()) : Vec3(0.0F, 0.0F, 0.0F);
}

// Works like GetFuturePos, with the time passed on in seconds; a default Quat stands for no
// answer.
Quat ZslNative_CObj_GetFutureRot(ZEM::CObjBase* p_pxSelf, CBindCall& p_rxCall, CClassInstance*)
{
    const Vesk::CGameTime* pkTime = BndTimeArg(p_rxCall);
    CObj* pxObj = ClientObj(p_pxSelf);
    return pkTime != nullptr && pxObj != nullptr ? pxObj->GetFutureRot(pkTime->GetSeconds()) : Quat();
}

// The getter answers a const object, while the script's type knows no const, hence the cast. The
// result goes back as the shared part, which is what the wrapper shows.
ZEM::CObjBase* ZslNative_CObj_GetGroupedParentObj(ZEM::CObjBase* p_pxSelf)
{
    CObj* pxObj = ClientObj(p_pxSelf);
    return pxObj != nullptr ? const_cast<CObj*>(pxObj->GetGroupedParentObj()) : nullptr;
}

ZEM::CObjBase* ZslNative_CObj_GetGroupedRootParentObj(ZEM::CObjBase* p_pxSelf)
{
    CObj* pxObj = ClientObj(p_pxSelf);
    return pxObj != nullptr ? const_cast<CObj*>(pxObj->GetGroupedRootParentObj()) : nullptr;
}

// A default handle stands for a shared object without a client part.
CClntHndl ZslNative_CObj_GetHandle(ZEM::CObjBase* p_pxSelf)
{
    CObj* pxObj = ClientObj(p_pxSelf);
    return pxObj != nullptr ? pxObj->GetHandle() : CClntHndl();
}

// Position and id go through local copies that are written back on success, so a false leaves the
// script's two values as they were. The rotation is passed on directly and holds whatever
// GetLinkLocal leaves in it.
bool ZslNative_CObj_GetLinkDesc(ZEM::CObjBase* p_pxSelf, int32_t p_iLink, void* po_vrPos, Quat& po_qrRot,
                                CFourCC& po_xrFCC)
{
    CObj* pxObj = ClientObj(p_pxSelf);
    // The script's own values are the starting values, so the object's call sees them and may keep
    // them.
    Vec3 vPos = BndReadVec3(po_vrPos);
    uint32_t dwId = po_xrFCC.GetValue();
    if (pxObj == nullptr || !pxObj->GetLinkLocal(p_iLink, vPos, po_qrRot, dwId)) {
        return false;
    }
    BndWriteVec3(po_vrPos, vPos);
    po_xrFCC = CFourCC(dwId);
    return true;
}

// Answers -1 without a client object, because 0 could be read as a link's number.
int32_t ZslNative_CObj_GetLinkID(ZEM::CObjBase* p_pxSelf, const CFourCC& p_kxrFCC)
{
    CObj* pxObj = ClientObj(p_pxSelf);
    return pxObj != nullptr ? pxObj->GetLinkID(p_kxrFCC.GetValue()) : -1;
}

// The position is filled in a local copy and written back on success; a failed lookup does not
// disturb the script's vector.
bool ZslNative_CObj_GetLinkPosObj(ZEM::CObjBase* p_pxSelf, const YStr& p_krsLink, void* po_rvPos)
{
    CObj* pxObj = ClientObj(p_pxSelf);
    Vec3 vPos = BndReadVec3(po_rvPos);
    if (pxObj == nullptr || !pxObj->GetLinkPosObj(p_krsLink, vPos)) {
        return false;
    }
    BndWriteVec3(po_rvPos, vPos);
    return true;
}

// Finds the link by its four-character code and not by its number. As in GetLinkDesc, the position
// is held back on failure and the rotation is not.
bool ZslNative_CObj_GetLinkPosRotWorld(ZEM::CObjBase* p_pxSelf, const CFourCC& p_krxLink, void* po_rvPos,
                                       Quat& po_rqRot)
{
    CObj* pxObj = ClientObj(p_pxSelf);
    Vec3 vPos = BndReadVec3(po_rvPos);
    if (pxObj == nullptr || !pxObj->GetLinkPosRotWorld(p_krxLink.GetValue(), vPos, po_rqRot)) {
        return false;
    }
    BndWriteVec3(po_rvPos, vPos);
    return true;
}

// The overload without a position passes kvNoPos, whose x of -1 selects the object's own position.
YStr ZslNative_CObj_GetMaterialEffectGFX(ZEM::CObjBase* p_pxSelf, const CClntHndl& p_khrObject)
{
    CObj* pxObj = ClientObj(p_pxSelf);
    return pxObj != nullptr ? pxObj->GetMaterialEffectGFX(p_khrObject, kvNoPos) : YStr();
}

// A script's position with an x below 0, such as (-5, 0, 10), counts as no position as well.
YStr ZslNative_CObj_GetMaterialEffectGFX_2(ZEM::CObjBase* p_pxSelf, const CClntHndl& p_khrObject, const Vec3& p_krvPos)
{
    CObj* pxObj = ClientObj(p_pxSelf);
    return pxObj != nullptr ? pxObj->GetMaterialEffectGFX(p_khrObject, p_krvPos) : YStr();
}

// Here the plain name is the overload with a position and _2 the one without, the reverse of the
// GFX pair above. The suffix must match the script declaration, so the two cannot be swapped
// freely.
YStr ZslNative_CObj_GetMaterialEffectSFX(ZEM::CObjBase* p_pxSelf, const CClntHndl& p_khrObject, const Vec3& p_krvPos)
{
    CObj* pxObj = ClientObj(p_pxSelf);
    return pxObj != nullptr ? pxObj->GetMaterialEffectSFX(p_khrObject, p_krvPos) : YStr();
}

YStr ZslNative_CObj_GetMaterialEffectSFX_2(ZEM::CObjBase* p_pxSelf, const CClntHndl& p_khrObject)
{
    CObj* pxObj = ClientObj(p_pxSelf);
    return pxObj != nullptr ? pxObj->GetMaterialEffectSFX(p_khrObject, kvNoPos) : YStr();
}

// With 0 a script's loop over the links does not run for an object without a client part.
int32_t ZslNative_CObj_GetNumLinks(ZEM::CObjBase* p_pxSelf)
{
    CObj* pxObj = ClientObj(p_pxSelf);
    return pxObj != nullptr ? pxObj->GetNumLinks() : 0;
}

CClntHndl ZslNative_CObj_GetPoisonEffect(ZEM::CObjBase* p_pxSelf)
{
    CObj* pxObj = ClientObj(p_pxSelf);
    return pxObj != nullptr ? pxObj->GetPoisonEffect() : CClntHndl();
}

float ZslNative_CObj_GetRadius(ZEM::CObjBase* p_pxSelf)
{
    CObj* pxObj = ClientObj(p_pxSelf);
    return pxObj != nullptr ? pxObj->GetRadius() : 0.0F;
}

// The neutral answer is -1 here, not 0, which keeps it apart from a selection type of 0.
int32_t ZslNative_CObj_GetSelectionType(ZEM::CObjBase* p_pxSelf)
{
    CObj* pxObj = ClientObj(p_pxSelf);
    return pxObj != nullptr ? pxObj->GetSelectionType() : -1;
}

Vec3 ZslNative_CObj_GetSize(ZEM::CObjBase* p_pxSelf)
{
    CObj* pxObj = ClientObj(p_pxSelf);
    return pxObj != nullptr ? pxObj->GetSize() : Vec3(0.0F, 0.0F, 0.0F);
}

CClntHndl ZslNative_CObj_GetTrapEffect(ZEM::CObjBase* p_pxSelf)
{
    CObj* pxObj = ClientObj(p_pxSelf);
    return pxObj != nullptr ? pxObj->GetTrapEffect() : CClntHndl();
}

// False can mean either no enemy or no client object; the script is not told which.
bool ZslNative_CObj_IsEnemy(ZEM::CObjBase* p_pxSelf)
{
    CObj* pxObj = ClientObj(p_pxSelf);
    return pxObj != nullptr && pxObj->IsEnemy();
}

bool ZslNative_CObj_IsSelected(ZEM::CObjBase* p_pxSelf)
{
    CObj* pxObj = ClientObj(p_pxSelf);
    return pxObj != nullptr && pxObj->IsSelected();
}

bool ZslNative_CObj_IsVisible(ZEM::CObjBase* p_pxSelf)
{
    CObj* pxObj = ClientObj(p_pxSelf);
    return pxObj != nullptr && pxObj->IsVisible();
}

// Without a client object the call is dropped, with no error and no line in the log.
void ZslNative_CObj_LinkGfx(ZEM::CObjBase* p_pxSelf, int32_t p_iLink, const YStr& p_ksrGfx)
{
    if (CObj* pxObj = ClientObj(p_pxSelf)) {
        pxObj->LinkGfx(p_iLink, p_ksrGfx);
    }
}

void ZslNative_CObj_RemoveDebugText(ZEM::CObjBase* p_pxSelf)
{
    if (CObj* pxObj = ClientObj(p_pxSelf)) {
        pxObj->RemoveDebugText();
    }
}

void ZslNative_CObj_SetDebugText(ZEM::CObjBase* p_pxSelf, const YStr& p_ksrText, const Vec3& p_kvrRelPos)
{
    if (CObj* pxObj = ClientObj(p_pxSelf)) {
        pxObj->SetDebugText(p_ksrText, p_kvrRelPos);
    }
}

// Set on the shared part, so it needs no client object; ToString reads the name from there too.
void ZslNative_CObj_SetName(ZEM::CObjBase* p_pxSelf, const YStr& p_ksrName)
{
    p_pxSelf->SetName(p_ksrName);
}

void ZslNative_CObj_SetPoisonEffect(ZEM::CObjBase* p_pxSelf, const CClntHndl& p_hFX)
{
    if (CObj* pxObj = ClientObj(p_pxSelf)) {
        pxObj->SetPoisonEffect(p_hFX);
    }
}

// The shared part takes the position as three numbers. This too works without a client object.
void ZslNative_CObj_SetPos(ZEM::CObjBase* p_pxSelf, const Vec3& p_kvrPos)
{
    p_pxSelf->SetPos(p_kvrPos.x, p_kvrPos.y, p_kvrPos.z);
}

void ZslNative_CObj_SetSelectionType(ZEM::CObjBase* p_pxSelf, int32_t p_iType)
{
    if (CObj* pxObj = ClientObj(p_pxSelf)) {
        pxObj->SetSelectionType(p_iType);
    }
}

void ZslNative_CObj_SetTrapEffect(ZEM::CObjBase* p_pxSelf, const CClntHndl& p_hFX)
{
    if (CObj* pxObj = ClientObj(p_pxSelf)) {
        pxObj->SetTrapEffect(p_hFX);
    }
}

// A script sees the object's name here, while the debugger view above shows the longer info text.
YStr ZslNative_CObj_ToString(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->GetName();
}
