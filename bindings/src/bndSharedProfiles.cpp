// Natives of the user profile list and its profiles. The list refuses user
// names that cannot name a profile file; an index outside the list raises VM
// error 6 and gives null; a kept profile reports error 4 once deleted.
#include "bndShared.zslbind.h"
#include "zsl/zslVMError.h"

// CUserProfileList
void ZslNative_CUserProfileList_Clear(cln::CUserProfileList* p_pxSelf)
{
    p_pxSelf->Clear();
}
bool ZslNative_CUserProfileList_CopyProfile(cln::CUserProfileList* p_pxSelf, const YStr& p_ksrSourceUserName,
                                            const YStr& p_ksrDestUserName)
{
    return p_pxSelf->CopyProfile(p_ksrSourceUserName, p_ksrDestUserName);
}
int32_t ZslNative_CUserProfileList_CreateProfile(cln::CUserProfileList* p_pxSelf, const YStr& p_ksrUserName)
{
    // This native raises no VM error for a refused name, so a script has to look at the returned
    // number.
    return p_pxSelf->CreateProfile(p_ksrUserName);
}
bool ZslNative_CUserProfileList_DeleteProfile(cln::CUserProfileList* p_pxSelf, int32_t p_iIndex)
{
    return p_pxSelf->DeleteProfile(p_iIndex);
}
// The suffix tells the script overloads apart. Both natives call DeleteProfile, and the argument
// type picks the index or the name version.
bool ZslNative_CUserProfileList_DeleteProfile_2(cln::CUserProfileList* p_pxSelf, const YStr& p_ksrUserName)
{
    return p_pxSelf->DeleteProfile(p_ksrUserName);
}
int32_t ZslNative_CUserProfileList_FindProfile(cln::CUserProfileList* p_pxSelf, const YStr& p_ksrUserName)
{
    return p_pxSelf->FindProfile(p_ksrUserName);
}
cln::CUserProfile* ZslNative_CUserProfileList_GetCurrentProfile(cln::CUserProfileList* p_pxSelf)
{
    // The pointer goes to the script as the list gives it; a null here is no VM error.
    return p_pxSelf->GetCurrentProfile();
}
cln::CUserProfile* ZslNative_CUserProfileList_GetProfile(cln::CUserProfileList* p_pxSelf, const YStr& p_ksrUserName,
                                                         bool p_bCreateIfMissing)
{
    // Unlike the index operator below, a lookup by name that ends in null raises nothing, so the
    // script must test the result itself.
    return p_pxSelf->GetProfile(p_ksrUserName, p_bCreateIfMissing);
}
YStr ZslNative_CUserProfileList_GetReplayPath(cln::CUserProfileList* p_pxSelf)
{
    return p_pxSelf->GetReplayPath();
}
YStr ZslNative_CUserProfileList_GetSaveGamePath(cln::CUserProfileList* p_pxSelf)
{
    return p_pxSelf->GetSaveGamePath();
}
int32_t ZslNative_CUserProfileList_GetSaveGamesList(cln::CUserProfileList* p_pxSelf, CClassInstance* po_srList)
{
    // The list can only fill a native array, so the names are gathered here first and then moved
    // over into the script's own array object.
    DynArray<YStr> asNames;
    p_pxSelf->GetSaveGamesList(asNames);
    // The script gets the number returned by the fill helper, not one from the profile list.
    return ZslFillStringArray(po_srList, asNames, false);
}
int32_t ZslNative_CUserProfileList_NumEntries(cln::CUserProfileList* p_pxSelf)
{
    return p_pxSelf->NumEntries();
}
bool ZslNative_CUserProfileList_SetCurrentProfile(cln::CUserProfileList* p_pxSelf, int32_t p_iIndex)
{
    // The range is left to the list and the bool is the script's answer; error 6 comes only from
    // the index operator.
    return p_pxSelf->SetCurrentProfile(p_iIndex);
}
bool ZslNative_CUserProfileList_SetCurrentProfile_2(cln::CUserProfileList* p_pxSelf, const YStr& p_ksrUserName)
{
    return p_pxSelf->SetCurrentProfile(p_ksrUserName);
}
YStr ZslNative_CUserProfileList_TransformSaveGameFilename(cln::CUserProfileList* p_pxSelf, const YStr& p_ksrOrgName)
{
    return p_pxSelf->TransformSaveGameFilename(p_ksrOrgName);
}
cln::CUserProfile* ZslNative_CUserProfileList_op_Index(cln::CUserProfileList* p_pxSelf, CBindCall& p_rxCall,
                                                       int32_t p_iIdx)
{
    // The range is not tested beforehand: a null from the list is what marks a bad index. With two
    // profiles, 0 and 1 give a profile, while 2 gives null and so the error.
    cln::CUserProfile* pxProfile = p_pxSelf->GetProfile(p_iIdx);
    if (pxProfile == nullptr) {
        // Raising does not leave the function, so the null still goes back as the result.
        p_rxCall.Raise(kiVMErrArrayBounds);
    }
    return pxProfile;
}

// CUserProfile
CZslPropDB* ZslNative_CUserProfile_GetPropDB(cln::CUserProfile* p_pxSelf, CBindCall& p_rxCall)
{
    // The property database belongs to the profile, so the result is tied to the profile's life.
    // Without this, a script that kept the database after the profile was deleted would hold a
    // dangling pointer.
    p_rxCall.TieResult(p_pxSelf->GetScriptLife());
    // An address and not a copy, so what the script changes here is changed in the profile itself.
    return &p_pxSelf->GetScriptPropDB();
}
YStr ZslNative_CUserProfile_GetUserName(cln::CUserProfile* p_pxSelf)
{
    return p_pxSelf->GetUserName();
}
void ZslNative_CUserProfile_NotifyChanges(cln::CUserProfile* p_pxSelf)
{
    p_pxSelf->NotifyChanges();
}
bool ZslNative_CUserProfile_Save(cln::CUserProfile* p_pxSelf)
{
    return p_pxSelf->Save();
}
void ZslNative_CUserProfile_SetUserName(cln::CUserProfile* p_pxSelf, const YStr& p_ksrName)
{
    // Nothing is returned, so a script that needs to know which name the profile now has must ask
    // GetUserName.
    p_pxSelf->SetUserName(p_ksrName);
}
