#pragma once
// The add-ons of the game's data: read from the info files in "data/info"
// below the data root, enabled and disabled by the command line, the
// language and their links to each other, and the data paths they redirect.
// The process's manager maps every file the base library opens by name for
// reading once it has initialised.
#include "yem/DynArray.h"
#include "yem/yStr.h"
#include "zem/zemAddOnInfo.h"
#include "zem/zemAddOnEnv.h"

#include <cstdint>
#include <mutex>

namespace ZEM {

class CAddOnMgr
{
public:
    // Info files read by one Init; the rest are left out.
    static constexpr int32_t kiMaxAddOns = 1024;
    // Bytes of "data/zemrel_data.txt" searched for the version.
    static constexpr int32_t kiMaxVersionFile = 65536;

    // Null: the process's environment (CAddOnEnv::Get) at the time of Init.
    explicit CAddOnMgr(CAddOnEnv* p_pxEnv = nullptr);
    CAddOnMgr(const CAddOnMgr&) = delete;
    CAddOnMgr& operator=(const CAddOnMgr&) = delete;

    // The process's manager. Its Init puts its mapping in place for every
    // file the base library opens (yFileMap.h).
    static CAddOnMgr& Get();

    // Runs once: data root and version, info files, command-line switches.
    void Init();
    bool IsReady() const;

    // Backslashes become slashes and a final "/" is added.
    void SetDataRoot(const char* p_pkPath);
    YStr GetDataRoot() const;
    YStr GetDataVersion() const;
    YStr GetLanguage() const;
    // " -enable id" / " -disable id" for each switch taken from the command
    // line, in its order; every id is a valid add-on name.
    YStr GetSwitches() const;
    // Ids of the enabled add-ons in priority order; all are valid names.
    void GetEnabledIDs(DynArray<YStr>& po_rxIDs) const;

    // Runs Init, enables "Locale_" + the language in capitals and resolves
    // the rules' "[lang]" with it. A language that is no valid add-on name
    // is refused (logged, false) and changes nothing.
    bool SetLanguage(const char* p_pkLanguage);
    // By exact id; follow replacements, dependencies and exclusions.
    bool Enable(const char* p_pkID);
    bool Disable(const char* p_pkID);
    bool IsEnabled(const char* p_pkID) const;

    // Runs Init; the data version and the enabled add-ons for the version
    // text.
    YStr GetAddOnText();

    // A path with a drive letter in lower case with slashes and, for a file
    // below the data root, redirected by the enabled add-ons' file rules;
    // any other path as it is. Redirections never leave the data root.
    YStr MapFileName(const char* p_pkPath) const;
    // The folders a scan of the folder is to cover.
    void MapDirScan(const char* p_pkFolder, DynArray<YStr>& po_rxFolders) const;
    // The data root joined with a relative data path that cannot leave it,
    // mapped when it lies in "data/base"; empty when the path is refused.
    YStr GetDataPath(const char* p_pkRelative) const;

    int32_t NumAddOns() const;
    // A copy of the record; an empty one for an index out of range.
    CAddOnInfo GetAddOn(int32_t p_iIndex) const;

private:
    void ReadDataRootAndVersion(CAddOnEnv& p_rxEnv);
    void ReadInfoFiles(CAddOnEnv& p_rxEnv);
    void ReadSwitches(CAddOnEnv& p_rxEnv, DynArray<int32_t>& po_rxEnable, DynArray<int32_t>& po_rxDisable);
    void SortByPriority();
    void ApplyLanguage();
    CAddOnEnv& Env() const;

    int32_t FindExact(const char* p_pkID) const;
    int32_t FindNoCase(const YStr& p_krName) const;
    int32_t FollowReplacements(int32_t p_iIndex) const;
    bool EnableLocked(const char* p_pkID);
    bool DisableLocked(const char* p_pkID);

    bool Mapping(const char* p_pkPath) const;
    // With po_psConfined, also gives the path in its confined form.
    bool UnderDataRoot(const YStr& p_krPath, YStr* po_psConfined = nullptr) const;
    bool Replaced(const CAddOnRule& p_krRule, const YStr& p_krPath, YStr& po_rsResult) const;
    bool MatchedForm(const CAddOnRule& p_krRule, const YStr& p_krFirst, const YStr& p_krCurrent, YStr& po_rsForm) const;
    void ApplyFileRule(const CAddOnInfo& p_krAddOn, const CAddOnRule& p_krRule, const YStr& p_krFirst,
                       YStr& p_rsCurrent) const;
    void ApplyScanRule(const CAddOnInfo& p_krAddOn, const CAddOnRule& p_krRule, const YStr& p_krFirst,
                       const YStr& p_krCurrent, DynArray<YStr>& p_rxFolders) const;

    CAddOnEnv* m_pxEnv;
    bool m_bProcessWide = false;
    bool m_bReady = false;
    bool m_bIniting = false;
    bool m_bLog = false;
    bool m_bLogVerbose = false;
    YStr m_sSwitches;
    DynArray<CAddOnInfo> m_axAddOns;
    DynArray<int32_t> m_aiOrder;
    YStr m_sDataRoot;
    YStr m_sDataVersion;
    YStr m_sLanguage;
    // Loader threads open files too; a mapping must not see a half-made
    // change. Recursive: logging may itself open a file.
    mutable std::recursive_mutex m_xLock;
};

}  // namespace ZEM
