// Natives of the game object base: flag bits go through the object's flag
// operation (a change raises UF_Flags), the rest read and write the object.
// Bit and slot indices outside their range give false and change nothing; a
// null enemy is in no zone.
#include "bndShared.zslbind.h"

// The debugger shows the object in the model's own few lines.
YStr ZslValueText_CObjBase(const ZEM::CObjBase& p_krObj)
{
    // Gives the object's info text and not a field-by-field dump, so a change to GetInfoText also
    // changes what the debugger shows.
    return p_krObj.GetInfoText();
}

bool ZslNative_CObjBase_CanFly(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->CanFly();
}
bool ZslNative_CObjBase_CanSwim(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->CanSwim();
}
bool ZslNative_CObjBase_CanWalk(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->CanWalk();
}
void ZslNative_CObjBase_ClearLookAtPos(ZEM::CObjBase* p_pxSelf)
{
    // The counterpart of SetLookAtPos. It takes no vector, so scripts need no special position
    // that means none.
    p_pxSelf->ClearLookAtPos();
}
Quat ZslNative_CObjBase_GetAdditionalRot(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->GetAdditionalRot();
}
Quat ZslNative_CObjBase_GetAdditionalRotDest(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->GetAdditionalRotDest();
}
float ZslNative_CObjBase_GetAdditionalRotDur(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->GetAdditionalRotDur();
}
int32_t ZslNative_CObjBase_GetAge(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->GetAge();
}
bool ZslNative_CObjBase_GetAlarmSign(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->GetAlarmSign();
}
ZEM::CAttribs* ZslNative_CObjBase_GetAttribs(ZEM::CObjBase* p_pxSelf)
{
    // A plain read: it does not set the attributes up. InitAttribs below is the call that does so
    // before it returns them.
    return p_pxSelf->GetAttribs();
}
int32_t ZslNative_CObjBase_GetClassID(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->GetClassID();
}
float ZslNative_CObjBase_GetCollisionRadius(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->GetCollisionRadius();
}
float ZslNative_CObjBase_GetCollisionRadiusInner(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->GetCollisionRadiusInner();
}
int32_t ZslNative_CObjBase_GetConstructLevel(uint32_t p_dwFlags)
{
    // Works on a flags word alone, without an object, so a script can decode a value it took from
    // GetFlags earlier. The second form below asks a live object for its present level.
    return ZEM::CObjBase::DecodeConstructLevel(p_dwFlags);
}
int32_t ZslNative_CObjBase_GetConstructLevel_2(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->GetConstructLevel();
}
int32_t ZslNative_CObjBase_GetDestructLevel(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->GetDestructLevel();
}
bool ZslNative_CObjBase_GetDisguiseSign(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->GetDisguiseSign();
}
uint32_t ZslNative_CObjBase_GetFlags(ZEM::CObjBase* p_pxSelf)
{
    // Scripts get the whole word but have no native here to write it back whole; they change bits
    // through the named setters below.
    return p_pxSelf->GetFlags();
}
bool ZslNative_CObjBase_GetGroupedChild(ZEM::CObjBase* p_pxSelf, int32_t p_iIdx, CGuid& po_rG)
{
    // With N slots, 0 to N-1 pass, while -1 and N return false. The test stands before the read,
    // so a bad index leaves the script's GUID as it was.
    if (p_iIdx < 0 || p_iIdx >= ZEM::CObjBase::GetMaxGroupedChildSlots()) {
        return false;
    }
    // For an index in range the GUID is written even when the slot is unused. The return value
    // tells the two cases apart, so a script has to look at it before it uses the GUID.
    po_rG = p_pxSelf->GetGroupedChild(p_iIdx);
    return p_pxSelf->IsGroupedChildUsed(p_iIdx);
}
bool ZslNative_CObjBase_GetGroupedParent(ZEM::CObjBase* p_pxSelf, CGuid& po_rGuid)
{
    // Written in every case, with or without a parent; only the return value says whether the GUID
    // names one.
    po_rGuid = p_pxSelf->GetGroupedParent();
    return p_pxSelf->HasGroupedParent();
}
CGuid ZslNative_CObjBase_GetGuid(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->GetGuid();
}
bool ZslNative_CObjBase_GetHideMiniMap(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->GetHideMiniMap();
}
bool ZslNative_CObjBase_GetIcedFlag(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->GetIcedFlag();
}
Vec3* ZslNative_CObjBase_GetLastPos(ZEM::CObjBase* p_pxSelf)
{
    // Hands out the address of the object's own vector, where GetPos returns a copy. A write
    // through this pointer therefore changes the stored last position directly, with no setter
    // involved.
    return &p_pxSelf->LastPosRef();
}
Vec3 ZslNative_CObjBase_GetLookAtPos(ZEM::CObjBase* p_pxSelf)
{
    // The vector carries no sign of whether a look-at position is set at all, unlike
    // GetGroupedParent, which reports that in its return value.
    return p_pxSelf->GetLookAtPos();
}
int32_t ZslNative_CObjBase_GetMaxGroupedChildSlots(ZEM::CObjBase*)
{
    // The limit belongs to the class, so the object is not consulted. It is the same bound that
    // GetGroupedChild tests: a script walks the slots from 0 up to one less than this number.
    return ZEM::CObjBase::GetMaxGroupedChildSlots();
}
YStr ZslNative_CObjBase_GetName(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->GetName();
}
bool ZslNative_CObjBase_GetNoParticles(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->GetNoParticles();
}
bool ZslNative_CObjBase_GetOnWall(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->GetOnWall();
}
int32_t ZslNative_CObjBase_GetOwner(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->GetOwner();
}
bool ZslNative_CObjBase_GetPoisonedFlag(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->GetPoisonedFlag();
}
Vec3 ZslNative_CObjBase_GetPos(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->GetPos();
}
float ZslNative_CObjBase_GetPosX(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->GetPosX();
}
float ZslNative_CObjBase_GetPosY(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->GetPosY();
}
float ZslNative_CObjBase_GetPosZ(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->GetPosZ();
}
uint32_t ZslNative_CObjBase_GetRndInvMask(ZEM::CObjBase* p_pxSelf)
{
    // The full mask in one value; the single-flag form below reads one bit of it by index.
    return p_pxSelf->GetRndInvMask();
}
bool ZslNative_CObjBase_GetRndInvMaskSingleFlagInv(ZEM::CObjBase* p_pxSelf, int32_t p_iIdx)
{
    // The index is not tested here, unlike in GetGroupedChild, so the object's own method has to
    // give false for a bit outside the mask.
    return p_pxSelf->GetRndInvMaskSingleFlagInv(p_iIdx);
}
Quat ZslNative_CObjBase_GetRot(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->GetRot();
}
Vec3 ZslNative_CObjBase_GetRotation(ZEM::CObjBase* p_pxSelf)
{
    // This is the Vec3 form of the rotation, while GetRot gives a quaternion. Rotate takes the
    // vector form, and the additional rotation calls take the quaternion form.
    return p_pxSelf->GetRotation();
}
bool ZslNative_CObjBase_GetShowSpeedLines(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->GetShowSpeedLines();
}
bool ZslNative_CObjBase_GetSwimming(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->GetSwimming();
}
Vesk::CTechTree ZslNative_CObjBase_GetTechTree(ZEM::CObjBase* p_pxSelf)
{
    // Returned by value, whereas GetTechTreeDef hands out a pointer to the definition. HasTechTree
    // lets a script ask first whether there is a tree.
    return p_pxSelf->GetTechTree();
}
Vesk::CTechTreeDef* ZslNative_CObjBase_GetTechTreeDef(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->GetTechTreeDef();
}
CFourCC ZslNative_CObjBase_GetType(ZEM::CObjBase* p_pxSelf)
{
    // The object holds its type as a raw value, which is wrapped for scripts here and unwrapped
    // again in SetType, so a type read from one object can be set on another unchanged.
    return CFourCC(p_pxSelf->GetType());
}
uint32_t ZslNative_CObjBase_GetVisibleMask(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->GetVisibleMask();
}
bool ZslNative_CObjBase_HasGroupedChildren(ZEM::CObjBase* p_pxSelf)
{
    // Answers for all slots at once, so a script need not try each index with GetGroupedChild just
    // to learn whether there are children.
    return p_pxSelf->HasGroupedChildren();
}
bool ZslNative_CObjBase_HasGroupedParent(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->HasGroupedParent();
}
bool ZslNative_CObjBase_HasTechTree(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->HasTechTree();
}
ZEM::CAttribs* ZslNative_CObjBase_InitAttribs(ZEM::CObjBase* p_pxSelf)
{
    // The set-up has to come before the read: in the other order the script would get the pointer
    // from before the attributes were made.
    p_pxSelf->InitAttribs();
    return p_pxSelf->GetAttribs();
}
Vesk::CTechTreeDef* ZslNative_CObjBase_InitTechTreeDef(ZEM::CObjBase* p_pxSelf)
{
    // Here the object's own call returns the definition, so no second read is needed as it is in
    // InitAttribs.
    return p_pxSelf->InitTechTreeDef();
}
bool ZslNative_CObjBase_IsAggressive(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->IsAggressive();
}
bool ZslNative_CObjBase_IsAmphibian(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->IsAmphibian();
}
bool ZslNative_CObjBase_IsConstructible(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->IsConstructible();
}
bool ZslNative_CObjBase_IsDeconstructible(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->IsDeconstructible();
}
bool ZslNative_CObjBase_IsDestructible(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->IsDestructible();
}
bool ZslNative_CObjBase_IsDisableShadowCast(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->IsDisableShadowCast();
}
bool ZslNative_CObjBase_IsDisableShadowReceive(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->IsDisableShadowReceive();
}
bool ZslNative_CObjBase_IsDynamicBBox(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->IsDynamicBBox();
}
bool ZslNative_CObjBase_IsHitable(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->IsHitable();
}
int32_t ZslNative_CObjBase_IsInCombatRangeAttackZone(ZEM::CObjBase* p_pxSelf, ZEM::CObjBase* p_pxEnemy,
                                                     float p_fMaxDist1, float p_fMaxDist2, float p_fMaxDist3,
                                                     float p_fPConeFallOff)
{
    // The test must come before the call, because the object's method takes the enemy by reference
    // and the pointer is dereferenced for it. The 0 returned here stands for no zone.
    if (p_pxEnemy == nullptr) {
        return 0;
    }
    // The result is a number and not a plain yes or no, so it has to stay an integer on its way to
    // the script. The three distances are handed on in the order given, without a check that they
    // increase.
    return p_pxSelf->IsInCombatRangeAttackZone(*p_pxEnemy, p_fMaxDist1, p_fMaxDist2, p_fMaxDist3, p_fPConeFallOff);
}
bool ZslNative_CObjBase_IsNoCulling(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->IsNoCulling();
}
bool ZslNative_CObjBase_IsPFBlocker(ZEM::CObjBase* p_pxSelf)
{
    // Scripts can read this state but not change it: there is no matching setter among these
    // natives, while IsPlaceBlocker has one.
    return p_pxSelf->IsPFBlocker();
}
bool ZslNative_CObjBase_IsPlaceBlocker(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->IsPlaceBlocker();
}
bool ZslNative_CObjBase_IsSelectable(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->IsSelectable();
}
bool ZslNative_CObjBase_IsVisInFOW(ZEM::CObjBase* p_pxSelf)
{
    return p_pxSelf->IsVisInFOW();
}
void ZslNative_CObjBase_Rotate(ZEM::CObjBase* p_pxSelf, const Vec3& p_kvrV)
{
    p_pxSelf->Rotate(p_kvrV);
}
void ZslNative_CObjBase_RotateAdditional(ZEM::CObjBase* p_pxSelf, const Quat& p_krqDest, float p_fDur)
{
    // Takes a destination and a duration in one call, where SetAdditionalRot below takes a
    // rotation alone.
    p_pxSelf->RotateAdditional(p_krqDest, p_fDur);
}
void ZslNative_CObjBase_SetAdditionalRot(ZEM::CObjBase* p_pxSelf, const Quat& p_krqRot)
{
    p_pxSelf->SetAdditionalRot(p_krqRot);
}
void ZslNative_CObjBase_SetAge(ZEM::CObjBase* p_pxSelf, int32_t p_iAge)
{
    p_pxSelf->SetAge(p_iAge);
}
void ZslNative_CObjBase_SetAggressive(ZEM::CObjBase* p_pxSelf, bool p_bValue)
{
    p_pxSelf->SetAggressive(p_bValue);
}
void ZslNative_CObjBase_SetAlarmSign(ZEM::CObjBase* p_pxSelf, bool p_bValue)
{
    p_pxSelf->SetAlarmSign(p_bValue);
}
void ZslNative_CObjBase_SetAmphibian(ZEM::CObjBase* p_pxSelf)
{
    // The value is fixed, so scripts can switch this on but have no call here to switch it off;
    // the neighbouring setters take a bool.
    p_pxSelf->SetAmphibian(true);
}
void ZslNative_CObjBase_SetCanFly(ZEM::CObjBase* p_pxSelf, bool p_bValue)
{
    // Flying, swimming and walking are set by three separate calls. This one passes on nothing
    // about the other two, so a script that wants an object to fly and no longer walk has to make
    // both calls.
    p_pxSelf->SetCanFly(p_bValue);
}
void ZslNative_CObjBase_SetCanSwim(ZEM::CObjBase* p_pxSelf, bool p_bValue)
{
    p_pxSelf->SetCanSwim(p_bValue);
}
void ZslNative_CObjBase_SetCanWalk(ZEM::CObjBase* p_pxSelf, bool p_bValue)
{
    p_pxSelf->SetCanWalk(p_bValue);
}
void ZslNative_CObjBase_SetConstructLevel(ZEM::CObjBase* p_pxSelf, int32_t p_iLevel)
{
    // A flags word the script fetched before this call still decodes to the old level; it has to
    // read GetFlags again to see the new one.
    p_pxSelf->SetConstructLevel(p_iLevel);
}
void ZslNative_CObjBase_SetConstructible(ZEM::CObjBase* p_pxSelf, bool p_bValue)
{
    p_pxSelf->SetConstructible(p_bValue);
}
void ZslNative_CObjBase_SetDeconstructible(ZEM::CObjBase* p_pxSelf, bool p_bValue)
{
    p_pxSelf->SetDeconstructible(p_bValue);
}
void ZslNative_CObjBase_SetDestructLevel(ZEM::CObjBase* p_pxSelf, int32_t p_iLevel)
{
    p_pxSelf->SetDestructLevel(p_iLevel);
}
void ZslNative_CObjBase_SetDestructible(ZEM::CObjBase* p_pxSelf, bool p_bValue)
{
    p_pxSelf->SetDestructible(p_bValue);
}
void ZslNative_CObjBase_SetDisableShadowCast(ZEM::CObjBase* p_pxSelf, bool p_bValue)
{
    p_pxSelf->SetDisableShadowCast(p_bValue);
}
void ZslNative_CObjBase_SetDisableShadowReceive(ZEM::CObjBase* p_pxSelf, bool p_bValue)
{
    p_pxSelf->SetDisableShadowReceive(p_bValue);
}
void ZslNative_CObjBase_SetDynamicBBox(ZEM::CObjBase* p_pxSelf, bool p_bValue)
{
    p_pxSelf->SetDynamicBBox(p_bValue);
}
void ZslNative_CObjBase_SetFOW(ZEM::CObjBase* p_pxSelf, float p_fSize)
{
    // Takes a size, while SetVisInFOW takes a yes or no; the two are separate settings.
    p_pxSelf->SetFOW(p_fSize);
}
void ZslNative_CObjBase_SetHideMiniMap(ZEM::CObjBase* p_pxSelf, bool p_bOn)
{
    p_pxSelf->SetHideMiniMap(p_bOn);
}
void ZslNative_CObjBase_SetHitable(ZEM::CObjBase* p_pxSelf, bool p_bValue)
{
    p_pxSelf->SetHitable(p_bValue);
}
void ZslNative_CObjBase_SetIcedFlag(ZEM::CObjBase* p_pxSelf, bool p_bValue)
{
    p_pxSelf->SetIcedFlag(p_bValue);
}
void ZslNative_CObjBase_SetLookAtPos(ZEM::CObjBase* p_pxSelf, const Vec3& p_vPos)
{
    // The object takes the position as three floats, so the vector is split here; x, y and z must
    // keep this order.
    p_pxSelf->SetLookAtPos(p_vPos.x, p_vPos.y, p_vPos.z);
}
void ZslNative_CObjBase_SetNoCulling(ZEM::CObjBase* p_pxSelf, bool p_bValue)
{
    p_pxSelf->SetNoCulling(p_bValue);
}
void ZslNative_CObjBase_SetNoParticles(ZEM::CObjBase* p_pxSelf, bool p_bValue)
{
    p_pxSelf->SetNoParticles(p_bValue);
}
void ZslNative_CObjBase_SetOnWall(ZEM::CObjBase* p_pxSelf, bool p_bValue)
{
    p_pxSelf->SetOnWall(p_bValue);
}
void ZslNative_CObjBase_SetOwner(ZEM::CObjBase* p_pxSelf, int32_t p_iOwner)
{
    p_pxSelf->SetOwner(p_iOwner);
}
void ZslNative_CObjBase_SetPlaceBlocker(ZEM::CObjBase* p_pxSelf, bool p_bValue)
{
    p_pxSelf->SetPlaceBlocker(p_bValue);
}
void ZslNative_CObjBase_SetPoisonedFlag(ZEM::CObjBase* p_pxSelf, bool p_bValue)
{
    p_pxSelf->SetPoisonedFlag(p_bValue);
}
void ZslNative_CObjBase_SetRndInvMask(ZEM::CObjBase* p_pxSelf, uint32_t p_dwMask)
{
    // Replaces the whole mask. To set bit 1 in a mask of 0101 this way, a script has to write
    // 0111, or the other bits are lost; the single-flag form below takes just the index and the
    // new state.
    p_pxSelf->SetRndInvMask(p_dwMask);
}
void ZslNative_CObjBase_SetRndInvMaskSingleFlagInv(ZEM::CObjBase* p_pxSelf, int32_t p_iIdx, bool p_bSet)
{
    p_pxSelf->SetRndInvMaskSingleFlagInv(p_iIdx, p_bSet);
}
void ZslNative_CObjBase_SetSelectable(ZEM::CObjBase* p_pxSelf, bool p_bValue)
{
    p_pxSelf->SetSelectable(p_bValue);
}
void ZslNative_CObjBase_SetShowSpeedLines(ZEM::CObjBase* p_pxSelf, bool p_bValue)
{
    p_pxSelf->SetShowSpeedLines(p_bValue);
}
void ZslNative_CObjBase_SetSwimming(ZEM::CObjBase* p_pxSelf, bool p_bValue)
{
    p_pxSelf->SetSwimming(p_bValue);
}
void ZslNative_CObjBase_SetType(ZEM::CObjBase* p_pxSelf, const CFourCC& p_kxrType)
{
    // The reverse of GetType: the object is given the raw value and not the CFourCC.
    p_pxSelf->SetType(p_kxrType.GetValue());
}
void ZslNative_CObjBase_SetVisInFOW(ZEM::CObjBase* p_pxSelf, bool p_bValue)
{
    p_pxSelf->SetVisInFOW(p_bValue);
}
void ZslNative_CObjBase_SetVisible(ZEM::CObjBase* p_pxSelf, bool p_bVisible)
{
    p_pxSelf->SetVisible(p_bVisible);
}
void ZslNative_CObjBase_SetVisibleMask(ZEM::CObjBase* p_pxSelf, uint32_t p_dwVisibleMask)
{
    // Only the low eight bits are kept: 0x1FF arrives as 0xFF, and 0x100 as 0, which clears the
    // mask. Bits above the eighth are dropped without an error, so reading the mask back may not
    // give the value passed in.
    p_pxSelf->SetVisibleMask(static_cast<uint8_t>(p_dwVisibleMask & 0xFF));
}
void ZslNative_CObjBase_ShutAttribs(ZEM::CObjBase* p_pxSelf)
{
    // The counterpart of InitAttribs. A script should fetch the attributes again after this and
    // not go on with a pointer it got earlier.
    p_pxSelf->ShutAttribs();
}
void ZslNative_CObjBase_ShutTechTreeDef(ZEM::CObjBase* p_pxSelf)
{
    // The same holds for a definition obtained through InitTechTreeDef or GetTechTreeDef.
    p_pxSelf->ShutTechTreeDef();
}
ZEM::CObjBase::TSCEvent* ZslNative_CObjBase_TSCEvent_constructor(CClassInstance*)
{
    // The empty parentheses count: if TSCEvent has no constructor of its own, they zero its plain
    // fields, which would otherwise start with undefined values.
    return new ZEM::CObjBase::TSCEvent();
}
