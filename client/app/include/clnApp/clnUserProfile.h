#pragma once
// User profiles: one player's settings under a user name, the list of them
// with its current profile, the profile files and the save-game and replay
// folders of the current profile.
#include "yem/DynArray.h"
#include "yem/yEvtSource.h"
#include "yem/yPropDB.h"
#include "yem/yStr.h"
#include "zsl/zslPropDBLife.h"
#include "zsl/zslScriptLife.h"

#include <cstdint>
#include <memory>
#include <vector>

// The Windows headers' A/W macros would rename these members.
#ifdef GetUserName
#undef GetUserName
#endif
#ifdef DeleteFile
#undef DeleteFile
#endif

class YArc;
class YConfig;

namespace ZEM {
class CUserProfileRecord;
}

namespace cln {

// What the profiles need of the machine's files (Windows:
// GetUserProfileFiles).
class IUserProfileFiles
{
public:
    static constexpr int32_t kiDeleted = 0;
    static constexpr int32_t kiMissing = 1;
    static constexpr int32_t kiNotDeleted = 2;

    virtual ~IUserProfileFiles() = default;
    // Creates the folder with every level above it.
    virtual bool MakeFolder(const YStr& p_krFolder) = 0;
    virtual int32_t RemoveFile(const YStr& p_krFile) = 0;
    // The names (no folder) of the folder's files matching the pattern.
    virtual void ListFiles(const YStr& p_krFolder, const char* p_pkPattern, DynArray<YStr>& po_rasNames) = 0;
};

// Whether a user name may name a profile: not empty, none of
// ? / \ * % : < > " | or control characters, no reserved device name. The
// one rule for names from scripts, files and the wire.
bool IsValidProfileName(const YStr& p_krName);
// Keeps ASCII letters, digits, "_" and "."; empty or only dots gives
// "default".
YStr FilterProfileFileName(const YStr& p_krName);
// The Windows user name as a profile name: its UTF-16 units (at most 128
// are taken) as UTF-8, whole characters only, with : / \ ? * " % & as
// blanks.
YStr ProfileNameFromUtf16(const uint16_t* p_pkUnits, int32_t p_iCount);

class CUserProfile : public CEvtSource
{
public:
    // p_pxFiles makes the profile file's folder on Save; none: the folder
    // must exist.
    explicit CUserProfile(YStr p_sFile = YStr(), IUserProfileFiles* p_pxFiles = nullptr)
        : m_sFile(static_cast<YStr&&>(p_sFile)), m_pxFiles(p_pxFiles)
    {
    }

    CPropDB& GetPropDB() { return m_xSettings.DB(); }
    // The same tree as scripts see it: their node wrappers end with the
    // nodes a load or a replacement drops.
    CZslPropDB& GetScriptPropDB() { return m_xSettings; }
    // The settings become a copy of the tree (modified).
    void ReplaceSettings(const CPropDB& p_krFrom);
    // Script wrappers of the profile report VM error 4 once it is gone.
    const CClassInstance::CLifePtr& GetScriptLife() const { return m_xScriptLife.Get(); }
    const YStr& GetUserName();
    void SetUserName(const YStr& p_krName);
    // The profile file; set by the list.
    void SetFile(const YStr& p_krFile) { m_sFile = p_krFile; }
    const YStr& GetFile() const { return m_sFile; }
    bool Load(const YStr& p_krFile);
    bool Save();
    bool SaveIfModified();
    void NotifyChanges();

private:
    YStr m_sUserName;
    CZslPropDB m_xSettings;
    CZslScriptLife m_xScriptLife;
    YStr m_sFile;
    IUserProfileFiles* m_pxFiles;
};

class CUserProfileList
{
public:
    // p_krSystemUser: the logged-on user's name (ProfileNameFromUtf16).
    CUserProfileList(YConfig& p_rxConfig, IUserProfileFiles& p_rxFiles, const YStr& p_krSystemUser);

    void Clear();
    bool CopyProfile(const YStr& p_krSourceUserName, const YStr& p_krDestUserName);
    int32_t CreateProfile(const YStr& p_krUserName);
    bool DeleteProfile(int32_t p_iIndex);
    bool DeleteProfile(const YStr& p_krUserName);
    int32_t FindProfile(const YStr& p_krUserName);
    CUserProfile* GetCurrentProfile();
    CUserProfile* GetProfile(const YStr& p_krUserName, bool p_bCreateIfMissing);
    // Null outside the list.
    CUserProfile* GetProfile(int32_t p_iIndex) const;
    YStr GetReplayPath();
    YStr GetSaveGamePath();
    int32_t GetSaveGamesList(DynArray<YStr>& po_rasList);
    int32_t NumEntries() const { return static_cast<int32_t>(m_vpxProfiles.size()); }
    bool SetCurrentProfile(int32_t p_iIndex);
    bool SetCurrentProfile(const YStr& p_krUserName);
    // Creates the save-game folder; empty when it cannot be had.
    YStr TransformSaveGameFilename(const YStr& p_krOrgName);

    void LoadProfiles();
    void SaveAll();
    void SaveModified();
    // The record form of the "LSetting" messages; a read is taken over only
    // when all of it arrived.
    void DoYArc(YArc& p_rxArc);
    void FillRecord(ZEM::CUserProfileRecord& po_rxRecord);
    // Replaces the list; profiles with refused or repeated names are skipped
    // with a warning.
    void TakeRecord(const ZEM::CUserProfileRecord& p_krRecord);

    // The profile file of a user name; empty when refused.
    YStr ProfileFile(const YStr& p_krUserName) const;

private:
    YStr UserFolder(const char* p_pkKind);
    bool DeleteAt(int32_t p_iIndex);

    YConfig& m_rxConfig;
    IUserProfileFiles& m_rxFiles;
    std::vector<std::unique_ptr<CUserProfile>> m_vpxProfiles;
    CUserProfile* m_pxCurrent = nullptr;
};

#if defined(_WIN32)
IUserProfileFiles& GetUserProfileFiles();
// The logged-on user's name as ProfileNameFromUtf16 gives it.
YStr GetSystemUserName();
#endif

}  // namespace cln
