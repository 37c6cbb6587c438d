// Natives of the player slots (their keys are the slot's own), the spirit
// records and the animation controller.
#include "bndShared.zslbind.h"

// Gives scripts access to three kinds of native objects, each in its own way. Animation calls are
// adapted to the controller's own arguments, spirit records are read and written directly in their
// fields, and player slots are reached through their methods. No state is kept between calls, and
// no native here raises a VM error, so values pass through without a range check at this level.
int32_t ZslNative_CAnimCtrl_AddBaseAnim(Vesk::CAnimCtrl* p_pxSelf, int32_t p_AnimID, int32_t p_iStartFrame,
                                        int32_t p_iFrameCnt, int32_t p_iMode, const Vesk::CGameTime& p_xEndTime)
{
    // The script gives the end time as a game time while the controller counts in seconds, hence
    // the conversion. Scripts have no speed argument, so the default speed is always used.
    return p_pxSelf->AddBaseAnim(p_AnimID, p_iStartFrame, p_iFrameCnt, p_iMode, p_xEndTime.GetSeconds(),
                                 Vesk::CAnimCtrl::kfDefaultSpeed);
}
// The object is overwritten in place and keeps its address, so pointers to the controller stay
// good while everything set on it is lost.
void ZslNative_CAnimCtrl_Clear(Vesk::CAnimCtrl* p_pxSelf)
{
    // The whole controller, its queue of base animations with it.
    *p_pxSelf = Vesk::CAnimCtrl();
}
YStr ZslNative_CSpiritBase_GetDescription(ZEM::CSpiritBase* p_pxSelf)
{
    // The text is copied out, so changing the script's string does not touch the record;
    // SetDescription is needed for that.
    return p_pxSelf->m_sDescription;
}
int32_t ZslNative_CSpiritBase_GetHandle(ZEM::CSpiritBase* p_pxSelf)
{
    // The handle is the one spirit field without a setter here, so a script can read it but not
    // change it.
    return p_pxSelf->m_iHandle;
}
int32_t ZslNative_CSpiritBase_GetOwner(ZEM::CSpiritBase* p_pxSelf)
{
    return p_pxSelf->m_iOwner;
}
Vec3 ZslNative_CSpiritBase_GetPos(ZEM::CSpiritBase* p_pxSelf)
{
    return p_pxSelf->m_vPos;
}
float ZslNative_CSpiritBase_GetRadius(ZEM::CSpiritBase* p_pxSelf)
{
    return p_pxSelf->m_fRadius;
}
// The spelling is part of the name that the binding header must declare, so it can only be changed
// in both places together.
int32_t ZslNative_CSpiritBase_GetRessurectionValue(ZEM::CSpiritBase* p_pxSelf)
{
    return p_pxSelf->m_iRessurectionValue;
}
void ZslNative_CSpiritBase_SetDescription(ZEM::CSpiritBase* p_pxSelf, const YStr& p_ksrDescription)
{
    p_pxSelf->m_sDescription = p_ksrDescription;
}
void ZslNative_CSpiritBase_SetOwner(ZEM::CSpiritBase* p_pxSelf, int32_t p_iOwner)
{
    // The owner is a plain number stored as given; it is not checked against the existing players.
    p_pxSelf->m_iOwner = p_iOwner;
}
void ZslNative_CSpiritBase_SetPos(ZEM::CSpiritBase* p_pxSelf, const Vec3& p_kvrPos)
{
    p_pxSelf->m_vPos = p_kvrPos;
}
void ZslNative_CSpiritBase_SetRadius(ZEM::CSpiritBase* p_pxSelf, float p_fRadius)
{
    // Written straight into the field, with no clamping and no notice to anyone. A radius of -1.0
    // is stored and read back as -1.0.
    p_pxSelf->m_fRadius = p_fRadius;
}
void ZslNative_CSpiritBase_SetRessurectionValue(ZEM::CSpiritBase* p_pxSelf, int32_t p_iValue)
{
    p_pxSelf->m_iRessurectionValue = p_iValue;
}
int32_t ZslNative_CLevelInfo_CPlayerSlot_GetColor(ZEM::CPlayerSlot* p_pxSelf)
{
    return p_pxSelf->GetColor();
}
int32_t ZslNative_CLevelInfo_CPlayerSlot_GetHP(ZEM::CPlayerSlot* p_pxSelf)
{
    return p_pxSelf->GetHP();
}
int32_t ZslNative_CLevelInfo_CPlayerSlot_GetHeadQuater(ZEM::CPlayerSlot* p_pxSelf)
{
    return p_pxSelf->GetHeadQuater();
}
YStr ZslNative_CLevelInfo_CPlayerSlot_GetName(ZEM::CPlayerSlot* p_pxSelf)
{
    return p_pxSelf->GetName();
}
int32_t ZslNative_CLevelInfo_CPlayerSlot_GetOwner(ZEM::CPlayerSlot* p_pxSelf)
{
    // Owner, slot ID, AI state and free state have no setter among these natives; color, HP,
    // headquarters, name, ready state, team, tribe and type do.
    return p_pxSelf->GetOwner();
}
int32_t ZslNative_CLevelInfo_CPlayerSlot_GetPlayerSlotID(ZEM::CPlayerSlot* p_pxSelf)
{
    // A plain integer here, whereas the native of the same name on CPlayerBase returns a
    // CPlayerSlotID.
    return p_pxSelf->GetPlayerSlotID();
}
int32_t ZslNative_CLevelInfo_CPlayerSlot_GetTeam(ZEM::CPlayerSlot* p_pxSelf)
{
    return p_pxSelf->GetTeam();
}
YStr ZslNative_CLevelInfo_CPlayerSlot_GetTribe(ZEM::CPlayerSlot* p_pxSelf)
{
    return p_pxSelf->GetTribe();
}
YStr ZslNative_CLevelInfo_CPlayerSlot_GetType(ZEM::CPlayerSlot* p_pxSelf)
{
    return p_pxSelf->GetType();
}
bool ZslNative_CLevelInfo_CPlayerSlot_IsAIPlayer(ZEM::CPlayerSlot* p_pxSelf)
{
    return p_pxSelf->IsAIPlayer();
}
bool ZslNative_CLevelInfo_CPlayerSlot_IsFree(ZEM::CPlayerSlot* p_pxSelf)
{
    return p_pxSelf->IsFree();
}
bool ZslNative_CLevelInfo_CPlayerSlot_IsReady(ZEM::CPlayerSlot* p_pxSelf)
{
    return p_pxSelf->IsReady();
}
void ZslNative_CLevelInfo_CPlayerSlot_SetColor(ZEM::CPlayerSlot* p_pxSelf, int32_t p_iColor)
{
    p_pxSelf->SetColor(p_iColor);
}
void ZslNative_CLevelInfo_CPlayerSlot_SetHP(ZEM::CPlayerSlot* p_pxSelf, int32_t p_iHP)
{
    // Goes through the slot's method and not into a field as with the spirits, so any rule the
    // slot has for the value still applies.
    p_pxSelf->SetHP(p_iHP);
}
void ZslNative_CLevelInfo_CPlayerSlot_SetHeadQuater(ZEM::CPlayerSlot* p_pxSelf, int32_t p_iHQ)
{
    p_pxSelf->SetHeadQuater(p_iHQ);
}
void ZslNative_CLevelInfo_CPlayerSlot_SetName(ZEM::CPlayerSlot* p_pxSelf, const YStr& p_ksrName)
{
    p_pxSelf->SetName(p_ksrName);
}
void ZslNative_CLevelInfo_CPlayerSlot_SetReady(ZEM::CPlayerSlot* p_pxSelf, bool p_bReady)
{
    p_pxSelf->SetReady(p_bReady);
}
void ZslNative_CLevelInfo_CPlayerSlot_SetTeam(ZEM::CPlayerSlot* p_pxSelf, int32_t p_iTeam)
{
    p_pxSelf->SetTeam(p_iTeam);
}
void ZslNative_CLevelInfo_CPlayerSlot_SetTribe(ZEM::CPlayerSlot* p_pxSelf, const YStr& p_ksrTribe)
{
    // Tribe and type are passed as free text; no list of accepted values is consulted here.
    p_pxSelf->SetTribe(p_ksrTribe);
}
void ZslNative_CLevelInfo_CPlayerSlot_SetType(ZEM::CPlayerSlot* p_pxSelf, const YStr& p_ksrType)
{
    p_pxSelf->SetType(p_ksrType);
}
void ZslNative_CLevelInfo_CPlayerSlot_Dump(ZEM::CPlayerSlot* p_pxSelf)
{
    p_pxSelf->Dump();
}
