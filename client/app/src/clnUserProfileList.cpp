/*
 * Owns the player profiles and remembers which one is current, both as a pointer into the list and
 * as the "PlayerName" setting. A name is checked, looked up without regard to case and, where
 * asked, turned into a new profile whose file lies in the user's product folder. Save-game and
 * replay folders follow from the current profile's name. The whole list can be loaded from disk or
 * passed through an archive; both ways empty it first, so pointers taken earlier end there.
 */
#include "clnAppLog.h"
#include "clnApp/clnUserProfile.h"
#include "yem/yArc.h"
#include "yem/yConfig.h"
#include "yem/yLog.h"
#include "yem/yPathFuncs.h"
#include "zem/zemCmdLaunch.h"
#include "zem/zemLog.h"

#include <cstring>

namespace cln {

namespace {

constexpr const char* kpkProfilePlayerKey = "PlayerName";
constexpr const char* kpkProfileFilePrefix = "profile_";
constexpr const char* kpkProfileSavePrefix = "savegame_";

// Turns blanks, dots and separators into "_", so that the only dot in the file name is that of the
// extension: "Red Fox.2" gives "profile_Red_Fox_2.cfg".
YStr ProfileFileStem(const YStr& p_krUserName)
{
    YStr sStem = p_krUserName;
    for (const char cChar : {' ', '.', '/', '\\'}) {
        sStem.Replace(cChar, '_');
    }
    return sStem;
}

bool ProfileHasAffixes(const YStr& p_krName, const char* p_pkPrefix, const char* p_pkSuffix)
{
    const auto iPrefix = static_cast<int32_t>(std::strlen(p_pkPrefix));
    const auto iSuffix = static_cast<int32_t>(std::strlen(p_pkSuffix));
    // The length comes first, so that prefix and suffix cannot share characters in a short name.
    // Both are compared without regard to case.
    return p_krName.GetLength() >= iPrefix + iSuffix && p_krName.Left(iPrefix).CompareNoCase(p_pkPrefix) == 0 &&
           p_krName.Right(iSuffix).CompareNoCase(p_pkSuffix) == 0;
}

}  // namespace

CUserProfileList::CUserProfileList(YConfig& p_rxConfig, IUserProfileFiles& p_rxFiles, const YStr& p_krSystemUser)
    : m_rxConfig(p_rxConfig), m_rxFiles(p_rxFiles)
{
    // The list is still empty here, so this creates the profile under the stored name or, without
    // one, the system user's. Profiles on disk come in only with LoadProfiles.
    SetCurrentProfile(m_rxConfig.GetSetS(kpkProfilePlayerKey, p_krSystemUser.c_str()));
}

void CUserProfileList::Clear()
{
    // m_pxCurrent points into the list and does not own its profile, so it must not outlive the
    // entries.
    m_pxCurrent = nullptr;
    m_vpxProfiles.clear();
}

YStr CUserProfileList::ProfileFile(const YStr& p_krUserName) const
{
    YStr sFile;
    const YStr sName = YStr(kpkProfileFilePrefix) + ProfileFileStem(p_krUserName) + ".cfg";
    if (!YConfinePath(m_rxConfig.GetUserProductPath().c_str(), sName.c_str(), sFile)) {
        ZEM::LogPrint(kpkAppChannel, kiLogWarn, "Profile file name %s refused", sName.c_str());
    }
    return sFile;
}

// Ignores case, so "Fox" and "fox" are one profile. Returns -1 when there is none.
int32_t CUserProfileList::FindProfile(const YStr& p_krUserName)
{
    for (int32_t i = 0; i < NumEntries(); ++i) {
        if (m_vpxProfiles[static_cast<size_t>(i)]->GetUserName().CompareNoCase(p_krUserName.c_str()) == 0) {
            return i;
        }
    }
    return -1;
}

// Returns the index of the new entry, which is the last, or -1 when the name is invalid or taken
// or its file is refused. Nothing is written to disk yet; SetUserName marks the profile as
// modified, so SaveModified will write it.
int32_t CUserProfileList::CreateProfile(const YStr& p_krUserName)
{
    if (!IsValidProfileName(p_krUserName) || FindProfile(p_krUserName) >= 0) {
        return -1;
    }
    const YStr sFile = ProfileFile(p_krUserName);
    if (sFile.IsEmpty()) {
        return -1;
    }
    auto pxProfile = std::make_unique<CUserProfile>(sFile, &m_rxFiles);
    pxProfile->SetUserName(p_krUserName);
    m_vpxProfiles.push_back(std::move(pxProfile));
    return NumEntries() - 1;
}

// Takes -1 as well and gives null, so results of FindProfile and CreateProfile can be passed on
// untested. The profile stays at its address while the list grows, because the list holds
// pointers.
CUserProfile* CUserProfileList::GetProfile(int32_t p_iIndex) const
{
    if (p_iIndex < 0 || p_iIndex >= NumEntries()) {
        return nullptr;
    }
    return m_vpxProfiles[static_cast<size_t>(p_iIndex)].get();
}

CUserProfile* CUserProfileList::GetProfile(const YStr& p_krUserName, bool p_bCreateIfMissing)
{
    int32_t iIndex = FindProfile(p_krUserName);
    if (iIndex < 0 && p_bCreateIfMissing) {
        iIndex = CreateProfile(p_krUserName);
    }
    return GetProfile(iIndex);
}

// Replaces the target's settings by the source's and creates the target if needed. Two equal names
// count as done without a look at the list.
bool CUserProfileList::CopyProfile(const YStr& p_krSourceUserName, const YStr& p_krDestUserName)
{
    if (p_krSourceUserName == p_krDestUserName) {
        return true;
    }
    CUserProfile* pxSource = GetProfile(p_krSourceUserName, false);
    if (pxSource == nullptr) {
        return false;
    }
    CUserProfile* pxDest = GetProfile(p_krDestUserName, true);
    if (pxDest == nullptr) {
        return false;
    }
    // Fetched before the tree is replaced, and from the profile rather than the argument: a target
    // found as "Fox" keeps that spelling when "fox" was asked for.
    const YStr sDestName = pxDest->GetUserName();
    pxDest->ReplaceSettings(pxSource->GetPropDB());
    // The tree took the source's name; the target keeps its own.
    pxDest->GetPropDB().SetValueS("UserInfo/UserName", sDestName);
    pxDest->GetPropDB().SetModified();
    return true;
}

bool CUserProfileList::DeleteAt(int32_t p_iIndex)
{
    CUserProfile* pxProfile = GetProfile(p_iIndex);
    if (pxProfile == nullptr) {
        return false;
    }
    // The file goes before the entry. If it cannot be deleted, the profile stays in the list, as
    // the next LoadProfiles would bring it back anyway.
    if (m_rxFiles.RemoveFile(pxProfile->GetFile()) == IUserProfileFiles::kiNotDeleted) {
        ZEM::LogPrint(kpkAppChannel, kiLogWarn, "Profile file %s not deleted", pxProfile->GetFile().c_str());
        return false;
    }
    // Reset before the erase below destroys the profile. The indexes of later entries then move
    // down by one.
    if (m_pxCurrent == pxProfile) {
        m_pxCurrent = nullptr;
    }
    m_vpxProfiles.erase(m_vpxProfiles.begin() + p_iIndex);
    return true;
}

bool CUserProfileList::DeleteProfile(int32_t p_iIndex)
{
    return DeleteAt(p_iIndex);
}

bool CUserProfileList::DeleteProfile(const YStr& p_krUserName)
{
    return DeleteAt(FindProfile(p_krUserName));
}

// Without a current profile, the one named by "PlayerName" is found or created. The result is null
// if that name is refused.
CUserProfile* CUserProfileList::GetCurrentProfile()
{
    if (m_pxCurrent == nullptr) {
        SetCurrentProfile(YStr());
    }
    return m_pxCurrent;
}

// Changes only the pointer; unlike the selection by name, it leaves "PlayerName" as it is.
bool CUserProfileList::SetCurrentProfile(int32_t p_iIndex)
{
    CUserProfile* pxProfile = GetProfile(p_iIndex);
    if (pxProfile == nullptr) {
        return false;
    }
    m_pxCurrent = pxProfile;
    return true;
}

// An empty name stands for the stored "PlayerName", with the current profile's name as the
// fallback. An unknown valid name creates its profile.
bool CUserProfileList::SetCurrentProfile(const YStr& p_krUserName)
{
    YStr sName = p_krUserName;
    if (sName.IsEmpty()) {
        const YStr sDefault = m_pxCurrent != nullptr ? m_pxCurrent->GetUserName() : YStr();
        sName = m_rxConfig.GetSetS(kpkProfilePlayerKey, sDefault.c_str());
    }
    CUserProfile* pxProfile = GetProfile(sName, true);
    // A refused name changes neither the current profile nor "PlayerName",
    // which later finds the current one again.
    if (pxProfile == nullptr) {
        ZEM::LogPrint(kpkAppChannel, kiLogWarn, "Profile \"%s\" refused as the current one", sName.c_str());
        return false;
    }
    m_pxCurrent = pxProfile;
    m_rxConfig.SetS(kpkProfilePlayerKey, sName.c_str());
    return true;
}

// Gives the folder with a closing "/", ready for a file name, or an empty string when the path is
// refused. It reads m_pxCurrent directly, so asking for a folder never creates a profile; without
// a current one the user part is "default".
YStr CUserProfileList::UserFolder(const char* p_pkKind)
{
    const YStr sUser = m_pxCurrent != nullptr ? FilterProfileFileName(m_pxCurrent->GetUserName()) : YStr("default");
    YStr sFolder;
    if (!YConfinePath(m_rxConfig.GetDocumentsProductPath().c_str(), (YStr(p_pkKind) + "/" + sUser).c_str(), sFolder)) {
        ZEM::LogPrint(kpkAppChannel, kiLogWarn, "Profile folder %s/%s refused", p_pkKind, sUser.c_str());
        return YStr();
    }
    return sFolder + "/";
}

YStr CUserProfileList::GetSaveGamePath()
{
    return UserFolder("SaveGames");
}

YStr CUserProfileList::GetReplayPath()
{
    return UserFolder("Replays");
}

// "My Game 1" becomes "savegame_MyGame1.lus" in the current profile's folder. The folder is made
// on the way; if that fails, the path is still returned and only a warning is logged.
YStr CUserProfileList::TransformSaveGameFilename(const YStr& p_krOrgName)
{
    const YStr sFolder = GetSaveGamePath();
    YStr sFile;
    const YStr sName = YStr(kpkProfileSavePrefix) + FilterProfileFileName(p_krOrgName) + ".lus";
    if (sFolder.IsEmpty() || !YConfinePath(sFolder.c_str(), sName.c_str(), sFile)) {
        return YStr();
    }
    if (!m_rxFiles.MakeFolder(sFolder)) {
        ZEM::LogPrint(kpkAppChannel, kiLogWarn, "Save-game folder %s not made", sFolder.c_str());
    }
    return sFile;
}

int32_t CUserProfileList::GetSaveGamesList(DynArray<YStr>& po_rasList)
{
    po_rasList.Clear();
    const YStr sFolder = GetSaveGamePath();
    if (sFolder.IsEmpty()) {
        return 0;
    }
    DynArray<YStr> asNames;
    m_rxFiles.ListFiles(sFolder, "savegame_*.lus", asNames);
    const auto iPrefix = static_cast<int32_t>(std::strlen(kpkProfileSavePrefix));
    for (const YStr& krName : asNames) {
        // The cut below relies on both affixes being there, so they are tested here and not left
        // to the search pattern.
        if (ProfileHasAffixes(krName, kpkProfileSavePrefix, ".lus")) {
            // The 4 is the length of ".lus": "savegame_MyGame1.lus" has 20 characters, and 20 - 9
            // - 4 leaves the 7 of "MyGame1". TransformSaveGameFilename turns such a name back into
            // the same file.
            po_rasList.AddEntry(krName.Mid(iPrefix, krName.GetLength() - iPrefix - 4));
        }
    }
    return po_rasList.NumEntries();
}

// Drops the list, unsaved changes included, and reads it anew. No profile is current afterwards
// until one is selected or GetCurrentProfile is called.
void CUserProfileList::LoadProfiles()
{
    Clear();
    const YStr sFolder = m_rxConfig.GetUserProductPath();
    DynArray<YStr> asNames;
    m_rxFiles.ListFiles(sFolder, "profile_*.cfg", asNames);
    for (const YStr& krName : asNames) {
        YStr sFile;
        if (!YConfinePath(sFolder.c_str(), krName.c_str(), sFile)) {
            continue;
        }
        // Starts without a file; Load sets it, so a later save goes back to the file that was
        // read.
        auto pxProfile = std::make_unique<CUserProfile>(YStr(), &m_rxFiles);
        if (!pxProfile->Load(sFile)) {
            ZEM::LogPrint(kpkAppChannel, kiLogWarn, "Profile %s not loaded", sFile.c_str());
            continue;
        }
        const YStr sUser = pxProfile->GetUserName();
        // The name inside the file counts, not the file's own name. The new profile is not in the
        // list yet, so FindProfile can only meet another one; of two files with the same user, the
        // first listed wins.
        if (!IsValidProfileName(sUser) || FindProfile(sUser) >= 0) {
            ZEM::LogPrint(kpkAppChannel, kiLogWarn, "Profile %s skipped: user name refused or repeated", sFile.c_str());
            continue;
        }
        m_vpxProfiles.push_back(std::move(pxProfile));
    }
}

// Writes every profile, modified or not. A failure is logged by Save and does not keep the others
// from being written.
void CUserProfileList::SaveAll()
{
    for (const std::unique_ptr<CUserProfile>& krpxProfile : m_vpxProfiles) {
        krpxProfile->Save();
    }
}

void CUserProfileList::SaveModified()
{
    for (const std::unique_ptr<CUserProfile>& krpxProfile : m_vpxProfiles) {
        krpxProfile->SaveIfModified();
    }
}

// An empty current name means that no profile is selected.
void CUserProfileList::FillRecord(ZEM::CUserProfileRecord& po_rxRecord)
{
    po_rxRecord.m_sCurrent = m_pxCurrent != nullptr ? m_pxCurrent->GetUserName() : YStr();
    po_rxRecord.m_vpxProfiles.clear();
    for (const std::unique_ptr<CUserProfile>& krpxProfile : m_vpxProfiles) {
        po_rxRecord.AddProfile(krpxProfile->GetUserName()).m_xSettings = krpxProfile->GetPropDB();
    }
}

// Rebuilds the list through CreateProfile, so names from the record pass the same tests as new
// ones and the files follow from the names, not from the record.
void CUserProfileList::TakeRecord(const ZEM::CUserProfileRecord& p_krRecord)
{
    Clear();
    for (const std::unique_ptr<ZEM::CUserProfileEntry>& krpxEntry : p_krRecord.m_vpxProfiles) {
        const int32_t iIndex = CreateProfile(krpxEntry->m_sName);
        if (iIndex < 0) {
            ZEM::LogPrint(kpkAppChannel, kiLogWarn, "Profile \"%s\" skipped: name refused or repeated",
                          krpxEntry->m_sName.c_str());
            continue;
        }
        CUserProfile& rxProfile = *m_vpxProfiles[static_cast<size_t>(iIndex)];
        rxProfile.ReplaceSettings(krpxEntry->m_xSettings);
        // The settings taken over may carry another name or none; the tree must agree with the
        // name the profile was created under.
        rxProfile.GetPropDB().SetValueS("UserInfo/UserName", krpxEntry->m_sName);
    }
    // Comes last, when the entries exist; earlier it would create an empty profile and the entry
    // of that name would be skipped as repeated. An empty name falls back to "PlayerName".
    SetCurrentProfile(p_krRecord.m_sCurrent);
}

// Serves both directions. When reading, the record is filled completely before the list is
// touched, so a damaged archive leaves the present profiles as they are.
void CUserProfileList::DoYArc(YArc& p_rxArc)
{
    ZEM::CUserProfileRecord xRecord;
    if (p_rxArc.Writing()) {
        FillRecord(xRecord);
        xRecord.DoYArc(p_rxArc);
        return;
    }
    xRecord.DoYArc(p_rxArc);
    // Tested after the record was read: an archive that is no longer in its reading state counts
    // as damaged.
    if (!p_rxArc.Reading()) {
        ZEM::LogPrint(kpkAppChannel, kiLogWarn, "User profiles: damaged list ignored");
        return;
    }
    TakeRecord(xRecord);
}

}  // namespace cln
