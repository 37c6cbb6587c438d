// Natives of the quest manager and its quests. A quest index outside the
// manager's list raises VM error 6 and gives null; a kept quest reports
// error 4 once the manager dropped it (Reset).
#include "bndShared.zslbind.h"
#include "zsl/zslVMError.h"

// CQuestMgr
ZEM::CQuest* ZslNative_CQuestMgr_GetQuest(ZEM::CQuestMgr* p_pxSelf, const CGuid& p_kxrGuid)
{
    // The three GetQuest natives differ only in their key: guid, index or name. A null from the
    // guid or name lookup goes to the script without a VM error, so the script must test for it.
    return p_pxSelf->GetQuest(p_kxrGuid);
}
ZEM::CQuest* ZslNative_CQuestMgr_GetQuest_2(ZEM::CQuestMgr* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIndex)
{
    // Valid indexes run from 0 to NumQuests() - 1. With three quests, 0 to 2 pass, while -1 and 3
    // raise the error; with none, every index is refused.
    if (p_iIndex < 0 || p_iIndex >= p_pxSelf->NumQuests()) {
        p_rxCall.Raise(kiVMErrArrayBounds);
        // Raising does not end the native, so without this return the bad index would still go on
        // to GetQuest.
        return nullptr;
    }
    return p_pxSelf->GetQuest(p_iIndex);
}
ZEM::CQuest* ZslNative_CQuestMgr_GetQuest_3(ZEM::CQuestMgr* p_pxSelf, const YStr& p_ksrName)
{
    return p_pxSelf->GetQuest(p_ksrName);
}
ZEM::CQuest* ZslNative_CQuestMgr_NewQuestRef(ZEM::CQuestMgr* p_pxSelf)
{
    // This form takes no guid, and the one below passes the script's guid on. Both hand out the
    // manager's pointer as it is, so the quest is usable only until the manager drops it.
    return p_pxSelf->NewQuestRef();
}
ZEM::CQuest* ZslNative_CQuestMgr_NewQuestRef_2(ZEM::CQuestMgr* p_pxSelf, const CGuid& p_kxrGuid)
{
    return p_pxSelf->NewQuestRef(p_kxrGuid);
}
int32_t ZslNative_CQuestMgr_NumQuests(ZEM::CQuestMgr* p_pxSelf)
{
    // The same count bounds the index form of GetQuest. A loop that adds quests or resets the
    // manager must read it again.
    return p_pxSelf->NumQuests();
}
void ZslNative_CQuestMgr_Reset(ZEM::CQuestMgr* p_pxSelf)
{
    // Afterwards scripts have to fetch their quests anew, since references from before are no
    // longer usable.
    p_pxSelf->Reset();
}

// CQuestMgr.CQuest
void ZslNative_CQuestMgr_CQuest_Dump(ZEM::CQuest* p_pxSelf)
{
    p_pxSelf->Dump();
}
YStr ZslNative_CQuestMgr_CQuest_GetAdditionalInfo(ZEM::CQuest* p_pxSelf)
{
    // Additional info, description and headline can only be read through these natives; name,
    // group and image path have setters as well.
    return p_pxSelf->GetAdditionalInfo();
}
int32_t ZslNative_CQuestMgr_CQuest_GetBoniEasy(ZEM::CQuest* p_pxSelf)
{
    // Easy, middle and hard each have their own getter and setter. No native takes a difficulty,
    // so the script has to choose the right one.
    return p_pxSelf->GetBoniEasy();
}
int32_t ZslNative_CQuestMgr_CQuest_GetBoniHard(ZEM::CQuest* p_pxSelf)
{
    return p_pxSelf->GetBoniHard();
}
int32_t ZslNative_CQuestMgr_CQuest_GetBoniMiddle(ZEM::CQuest* p_pxSelf)
{
    return p_pxSelf->GetBoniMiddle();
}
YStr ZslNative_CQuestMgr_CQuest_GetDescription(ZEM::CQuest* p_pxSelf)
{
    return p_pxSelf->GetDescription();
}
YStr ZslNative_CQuestMgr_CQuest_GetGroup(ZEM::CQuest* p_pxSelf)
{
    return p_pxSelf->GetGroup();
}
CGuid ZslNative_CQuestMgr_CQuest_GetGuid(ZEM::CQuest* p_pxSelf)
{
    // Returned by value, so a guid the script has stored does not follow a later SetGuid.
    return p_pxSelf->GetGuid();
}
YStr ZslNative_CQuestMgr_CQuest_GetHeadline(ZEM::CQuest* p_pxSelf)
{
    return p_pxSelf->GetHeadline();
}
YStr ZslNative_CQuestMgr_CQuest_GetImagePath(ZEM::CQuest* p_pxSelf)
{
    return p_pxSelf->GetImagePath();
}
bool ZslNative_CQuestMgr_CQuest_GetImageSelected(ZEM::CQuest* p_pxSelf)
{
    return p_pxSelf->GetImageSelected();
}
YStr ZslNative_CQuestMgr_CQuest_GetName(ZEM::CQuest* p_pxSelf)
{
    return p_pxSelf->GetName();
}
bool ZslNative_CQuestMgr_CQuest_IsAccomplished(ZEM::CQuest* p_pxSelf)
{
    // Accomplished and unaccomplishable are two separate flags with separate setters. Setting one
    // does not make this layer clear the other, so a script that changes a quest's outcome has to
    // look after both.
    return p_pxSelf->IsAccomplished();
}
bool ZslNative_CQuestMgr_CQuest_IsMainQuest(ZEM::CQuest* p_pxSelf)
{
    return p_pxSelf->IsMainQuest();
}
bool ZslNative_CQuestMgr_CQuest_IsUnaccomplishable(ZEM::CQuest* p_pxSelf)
{
    return p_pxSelf->IsUnaccomplishable();
}
bool ZslNative_CQuestMgr_CQuest_IsVisible(ZEM::CQuest* p_pxSelf)
{
    return p_pxSelf->IsVisible();
}
void ZslNative_CQuestMgr_CQuest_SetAccomplished(ZEM::CQuest* p_pxSelf, bool p_bValue)
{
    p_pxSelf->SetAccomplished(p_bValue);
}
void ZslNative_CQuestMgr_CQuest_SetBoniEasy(ZEM::CQuest* p_pxSelf, int32_t p_iValue)
{
    p_pxSelf->SetBoniEasy(p_iValue);
}
void ZslNative_CQuestMgr_CQuest_SetBoniHard(ZEM::CQuest* p_pxSelf, int32_t p_iValue)
{
    p_pxSelf->SetBoniHard(p_iValue);
}
void ZslNative_CQuestMgr_CQuest_SetBoniMiddle(ZEM::CQuest* p_pxSelf, int32_t p_iValue)
{
    p_pxSelf->SetBoniMiddle(p_iValue);
}
void ZslNative_CQuestMgr_CQuest_SetGroup(ZEM::CQuest* p_pxSelf, const YStr& p_ksrGroup)
{
    p_pxSelf->SetGroup(p_ksrGroup);
}
void ZslNative_CQuestMgr_CQuest_SetGuid(ZEM::CQuest* p_pxSelf, const CGuid& p_kxrGuid)
{
    // The guid is one of the keys for GetQuest. No check is made here for another quest that
    // already has it.
    p_pxSelf->SetGuid(p_kxrGuid);
}
void ZslNative_CQuestMgr_CQuest_SetImagePath(ZEM::CQuest* p_pxSelf, const YStr& p_ksrValue)
{
    p_pxSelf->SetImagePath(p_ksrValue);
}
void ZslNative_CQuestMgr_CQuest_SetImageSelected(ZEM::CQuest* p_pxSelf, bool p_bValue)
{
    p_pxSelf->SetImageSelected(p_bValue);
}
void ZslNative_CQuestMgr_CQuest_SetMainQuest(ZEM::CQuest* p_pxSelf, bool p_bValue)
{
    p_pxSelf->SetMainQuest(p_bValue);
}
void ZslNative_CQuestMgr_CQuest_SetName(ZEM::CQuest* p_pxSelf, const YStr& p_ksrName)
{
    // The name is a lookup key too, so scripts that find quests by name must use the new one from
    // here on.
    p_pxSelf->SetName(p_ksrName);
}
void ZslNative_CQuestMgr_CQuest_SetUnaccomplishable(ZEM::CQuest* p_pxSelf, bool p_bValue)
{
    p_pxSelf->SetUnaccomplishable(p_bValue);
}
void ZslNative_CQuestMgr_CQuest_SetVisible(ZEM::CQuest* p_pxSelf, bool p_bValue)
{
    p_pxSelf->SetVisible(p_bValue);
}
