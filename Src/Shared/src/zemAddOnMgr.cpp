// Reading the add-ons and switching them on and off.
#include "zem/zemAddOnMgr.h"

#include "yem/yFileMap.h"
#include "yem/yFileOpen.h"
#include "yem/yLog.h"
#include "yem/yPathFuncs.h"
#include "zem/zemLog.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace ZEM {

namespace {

using CLock = std::lock_guard<std::recursive_mutex>;

// A plain function, as the file name mapper is installed by address; it uses the process-wide
// manager.
YStr MapForRead(const char* p_pkPath)
{
    return CAddOnMgr::Get().MapFileName(p_pkPath);
}

bool EndsWithNoCase(const YStr& p_krText, const char* p_pkEnd)
{
    const int32_t iEnd = static_cast<int32_t>(std::strlen(p_pkEnd));
    // The length is checked first, so a text shorter than the ending fails without calling Right.
    return p_krText.GetLength() >= iEnd && p_krText.Right(iEnd).CompareNoCase(p_pkEnd) == 0;
}

// The text after the first "Version:" up to the line's end, trimmed.
YStr VersionIn(const YStr& p_krText)
{
    const int32_t iMarker = p_krText.Find("Version:");
    if (iMarker < 0) {
        return YStr();
    }
    // Skips the eight characters of "Version:". The line "Version: 1.2" gives "1.2".
    YStr sVersion = p_krText.Mid(iMarker + 8).SpanExcluding("\r\n");
    sVersion.TrimLeft();
    sVersion.TrimRight();
    return sVersion;
}

// Returns at most p_iMaxBytes from the start of a file, cut at the first null byte because the
// text is built from a C string. A file that cannot be opened gives the same empty text as an
// empty one.
YStr ReadHead(CAddOnEnv& p_rxEnv, const YStr& p_krPath, int32_t p_iMaxBytes)
{
    FILE* pxFile = p_rxEnv.OpenRead(p_krPath.c_str());
    if (pxFile == nullptr) {
        return YStr();
    }
    // One byte more than is read, for the terminator.
    std::vector<char> vcBuffer(static_cast<size_t>(p_iMaxBytes) + 1, 0);
    const size_t iRead = std::fread(vcBuffer.data(), 1, static_cast<size_t>(p_iMaxBytes), pxFile);
    yfclose(pxFile);
    vcBuffer[iRead] = 0;
    return YStr(vcBuffer.data());
}

}  // namespace

CAddOnMgr::CAddOnMgr(CAddOnEnv* p_pxEnv) : m_pxEnv(p_pxEnv) {}

CAddOnMgr& CAddOnMgr::Get()
{
    // Never destroyed: files are opened through it up to the process's end.
    static CAddOnMgr* const s_pxMgr = [] {
        CAddOnMgr* pxMgr = new CAddOnMgr();
        // Marks the one instance whose Init hooks into file opening; other managers leave the
        // process alone.
        pxMgr->m_bProcessWide = true;
        return pxMgr;
    }();
    return *s_pxMgr;
}

CAddOnEnv& CAddOnMgr::Env() const
{
    // Looked up on each call, so a manager without its own environment follows a later
    // CAddOnEnv::Set.
    return m_pxEnv != nullptr ? *m_pxEnv : CAddOnEnv::Get();
}

// Loads everything once; later calls return at once. The steps depend on each other: the data root
// locates the info files, the switches are looked up among the add-ons read from them, and
// enabling needs the complete list for requirements and replacements.
void CAddOnMgr::Init()
{
    const CLock kxLock(m_xLock);
    if (m_bReady) {
        return;
    }
    CAddOnEnv& rxEnv = Env();
    // Set before the work starts, so a nested Init on this thread returns instead of starting
    // again. m_bIniting keeps mapping off meanwhile.
    m_bReady = true;
    m_bIniting = true;
    m_sSwitches.Empty();
    const int32_t iLog = rxEnv.GetSetI("Vesk/Global/LogPathReplacements", 0);
    // Any value but 0 logs the results; exactly 2 also logs each match and replacement.
    m_bLog = iLog != 0;
    m_bLogVerbose = iLog == 2;
    // A version that is already known skips this step, and the data root then stays as it was set.
    if (m_sDataVersion.IsEmpty()) {
        ReadDataRootAndVersion(rxEnv);
    }
    ReadInfoFiles(rxEnv);
    DynArray<int32_t> aiEnable;
    DynArray<int32_t> aiDisable;
    ReadSwitches(rxEnv, aiEnable, aiDisable);
    // Sorts only m_aiOrder. The indexes gathered by ReadSwitches refer to m_axAddOns and stay
    // valid.
    SortByPriority();
    m_bIniting = false;
    // Disabling comes first whatever the order on the command line, so an add-on named in both
    // kinds of switch is enabled last.
    for (const int32_t iIndex : aiDisable) {
        DisableLocked(m_axAddOns[iIndex].m_sID.c_str());
    }
    for (const int32_t iIndex : aiEnable) {
        EnableLocked(m_axAddOns[iIndex].m_sID.c_str());
    }
    // The rules have just been read from the files and need the current language put in.
    ApplyLanguage();
    if (m_bProcessWide) {
        // Writes are not mapped: a new file keeps the letters it was named
        // with, and nothing is written into an add-on's folder.
        YSetFileNameMapper(&MapForRead);
    }
}

bool CAddOnMgr::IsReady() const
{
    const CLock kxLock(m_xLock);
    return m_bReady && !m_bIniting;
}

void CAddOnMgr::ReadDataRootAndVersion(CAddOnEnv& p_rxEnv)
{
    const YStr sRelative = p_rxEnv.GetS("Vesk/Global/ZemRelPath", "..");
    SetDataRoot(CombinePath(p_rxEnv.GetExeFolder().c_str(), sRelative.c_str()).c_str());
    m_sDataVersion = VersionIn(ReadHead(p_rxEnv, m_sDataRoot + "data/zemrel_data.txt", kiMaxVersionFile));
    if (m_sDataVersion.IsEmpty()) {
        // Not left empty, because Init takes an empty version as "not read yet".
        m_sDataVersion = "unknown";
    }
}

void CAddOnMgr::ReadInfoFiles(CAddOnEnv& p_rxEnv)
{
    m_axAddOns.SetArraySize(0);
    const YStr sFolder = m_sDataRoot + "data/info";
    DynArray<YStr> asNames;
    p_rxEnv.ListFiles(sFolder.c_str(), asNames);
    for (const YStr& krName : asNames) {
        YStr sPath;
        // Takes only names ending in ".info", in any case, whose path stays inside the info
        // folder.
        if (!EndsWithNoCase(krName, ".info") || !YConfinePath(sFolder.c_str(), krName.c_str(), sPath)) {
            continue;
        }
        // At the limit the remaining files are ignored, while the add-ons read so far are kept.
        if (m_axAddOns.NumEntries() == kiMaxAddOns) {
            LogPrint(kpkAddOnChannel, kiLogError, "Too many info files in %s", sFolder.c_str());
            return;
        }
        FILE* pxFile = p_rxEnv.OpenRead(sPath.c_str());
        if (pxFile == nullptr) {
            continue;
        }
        CAddOnInfo xAddOn;
        xAddOn.Read(pxFile, sPath);
        yfclose(pxFile);
        if (xAddOn.m_sID.IsEmpty()) {
            // Nothing could ever name it.
            LogPrint(kpkAddOnChannel, kiLogError, "Info file %s has no id", sPath.c_str());
            continue;
        }
        // Ids are not compared with those already read. If two files share an id, lookups find the
        // one listed first.
        m_axAddOns.AddEntry(xAddOn);
    }
}

// Collects the add-ons to switch from "-enable name" and "-disable name"; "-leveled" is short for
// "-enable leveled". Nothing is switched here: the indexes go back to Init, and m_sSwitches
// records the accepted switches as text.
void CAddOnMgr::ReadSwitches(CAddOnEnv& p_rxEnv, DynArray<int32_t>& po_rxEnable, DynArray<int32_t>& po_rxDisable)
{
    DynArray<YStr> asArgs;
    p_rxEnv.GetArgs(asArgs);
    for (int32_t i = 0; i < asArgs.NumEntries(); ++i) {
        const YStr& krArg = asArgs[i];
        const bool bSwitch = krArg == "-enable" || krArg == "-disable";
        if (!bSwitch && krArg != "-leveled") {
            continue;
        }
        // A switch at the very end has no name to go with it and is ignored.
        if (bSwitch && i + 1 == asArgs.NumEntries()) {
            break;
        }
        const bool bEnable = krArg != "-disable";
        // Moves past the name as well, so a name that looks like a switch is not read as one.
        const YStr sName = bSwitch ? asArgs[++i] : YStr("leveled");
        const int32_t iIndex = FindNoCase(sName);
        if (iIndex < 0) {
            LogPrint(kpkAddOnChannel, kiLogError, "Unknown module %s", sName.c_str());
            continue;
        }
        (bEnable ? po_rxEnable : po_rxDisable).AddEntry(iIndex);
        // Uses the spelling of the info file, since the name was looked up without regard to case.
        m_sSwitches += YStr(bEnable ? " -enable " : " -disable ") + m_axAddOns[iIndex].m_sID;
    }
}

void CAddOnMgr::SortByPriority()
{
    m_aiOrder.SetArraySize(m_axAddOns.NumEntries());
    for (int32_t i = 0; i < m_aiOrder.NumEntries(); ++i) {
        m_aiOrder[i] = i;
    }
    // Highest priority first, and equal priorities keep their reading order: priorities 0, 5, 5
    // give the order 1, 2, 0.
    std::stable_sort(m_aiOrder.begin(), m_aiOrder.end(), [this](int32_t p_iA, int32_t p_iB) {
        return m_axAddOns[p_iA].m_iPriority > m_axAddOns[p_iB].m_iPriority;
    });
}

void CAddOnMgr::ApplyLanguage()
{
    for (CAddOnInfo& rxAddOn : m_axAddOns) {
        rxAddOn.SetLanguage(m_sLanguage);
    }
}

void CAddOnMgr::SetDataRoot(const char* p_pkPath)
{
    const CLock kxLock(m_xLock);
    m_sDataRoot = p_pkPath;
    m_sDataRoot.Replace('\\', '/');
    // The root must end in a slash: file names are appended to it directly, and the prefix test in
    // UnderDataRoot would otherwise accept a neighbouring folder such as "zem2" for "zem".
    if (m_sDataRoot.IsEmpty() || m_sDataRoot.GetAt(m_sDataRoot.GetLength() - 1) != '/') {
        m_sDataRoot += '/';
    }
}

YStr CAddOnMgr::GetDataRoot() const
{
    const CLock kxLock(m_xLock);
    return m_sDataRoot;
}

YStr CAddOnMgr::GetDataVersion() const
{
    const CLock kxLock(m_xLock);
    return m_sDataVersion;
}

YStr CAddOnMgr::GetLanguage() const
{
    const CLock kxLock(m_xLock);
    return m_sLanguage;
}

YStr CAddOnMgr::GetSwitches() const
{
    const CLock kxLock(m_xLock);
    return m_sSwitches;
}

void CAddOnMgr::GetEnabledIDs(DynArray<YStr>& po_rxIDs) const
{
    const CLock kxLock(m_xLock);
    po_rxIDs.SetArraySize(0);
    // Lists the ids by falling priority, not in reading order.
    for (const int32_t iIndex : m_aiOrder) {
        if (m_axAddOns[iIndex].IsEnabled()) {
            po_rxIDs.AddEntry(m_axAddOns[iIndex].m_sID);
        }
    }
}

// Sets the language and enables its locale add-on: "de" enables "Locale_DE". The result tells
// whether that add-on is on; the language itself is kept even when enabling fails.
bool CAddOnMgr::SetLanguage(const char* p_pkLanguage)
{
    const CLock kxLock(m_xLock);
    // The locale add-on can be found only once the info files are read.
    Init();
    // The language becomes part of data paths.
    if (!IsValidAddOnName(p_pkLanguage)) {
        LogPrint(kpkAddOnChannel, kiLogError, "Refused language %s", p_pkLanguage != nullptr ? p_pkLanguage : "");
        return false;
    }
    m_sLanguage = p_pkLanguage;
    YStr sLocale = m_sLanguage;
    sLocale.MakeUpper();
    const bool bEnabled = EnableLocked(("Locale_" + sLocale).c_str());
    // Needed after a failure too, since the rules of the other add-ons also contain "[lang]".
    ApplyLanguage();
    return bEnabled;
}

bool CAddOnMgr::Enable(const char* p_pkID)
{
    const CLock kxLock(m_xLock);
    return EnableLocked(p_pkID);
}

bool CAddOnMgr::Disable(const char* p_pkID)
{
    const CLock kxLock(m_xLock);
    return DisableLocked(p_pkID);
}

bool CAddOnMgr::IsEnabled(const char* p_pkID) const
{
    const CLock kxLock(m_xLock);
    const int32_t iIndex = FindExact(p_pkID);
    return iIndex >= 0 && m_axAddOns[iIndex].IsEnabled();
}

// Compares ids with their case, as used for links between info files and for calls from the
// program. Null and empty ids are not found.
int32_t CAddOnMgr::FindExact(const char* p_pkID) const
{
    if (p_pkID == nullptr || *p_pkID == 0) {
        return -1;
    }
    for (int32_t i = 0; i < m_axAddOns.NumEntries(); ++i) {
        if (m_axAddOns[i].m_sID == p_pkID) {
            return i;
        }
    }
    return -1;
}

// The lenient lookup for names typed on the command line. An invalid name is rejected before any
// comparison.
int32_t CAddOnMgr::FindNoCase(const YStr& p_krName) const
{
    if (!IsValidAddOnName(p_krName.c_str())) {
        return -1;
    }
    for (int32_t i = 0; i < m_axAddOns.NumEntries(); ++i) {
        if (m_axAddOns[i].m_sID.CompareNoCase(p_krName.c_str()) == 0) {
            return i;
        }
    }
    return -1;
}

// Returns the add-on at the end of the replacement chain, or the given one if nothing replaces it.
// If B replaces A and C replaces B, A leads to C. If A and B replace each other, A leads to B,
// because the next step would return to A. The index must be a valid one.
int32_t CAddOnMgr::FollowReplacements(int32_t p_iIndex) const
{
    // Add-ons may replace each other in a ring: the chain stops before it
    // comes back to one it has passed.
    std::vector<bool> vbVisited(static_cast<size_t>(m_axAddOns.NumEntries()), false);
    int32_t iCurrent = p_iIndex;
    vbVisited[static_cast<size_t>(iCurrent)] = true;
    for (;;) {
        int32_t iNext = -1;
        for (int32_t i = 0; i < m_axAddOns.NumEntries() && iNext < 0; ++i) {
            // Among several replacements for one add-on, the first in reading order is taken.
            iNext = m_axAddOns[i].ReplacesAddOn(m_axAddOns[iCurrent].m_sID) ? i : -1;
        }
        if (iNext < 0 || vbVisited[static_cast<size_t>(iNext)]) {
            return iCurrent;
        }
        vbVisited[static_cast<size_t>(iNext)] = true;
        iCurrent = iNext;
    }
}

// Switches on an add-on, or the one that replaces it, together with what it requires, and switches
// off what it excludes. The caller holds the lock, and the function calls itself for the
// requirements. An unknown id fails, while an add-on that is already on succeeds without further
// work.
bool CAddOnMgr::EnableLocked(const char* p_pkID)
{
    int32_t iIndex = FindExact(p_pkID);
    if (iIndex < 0) {
        LogPrint(kpkAddOnChannel, kiLogError, "Unknown module %s", p_pkID != nullptr ? p_pkID : "");
        return false;
    }
    if (m_axAddOns[iIndex].IsEnabled()) {
        return true;
    }
    iIndex = FollowReplacements(iIndex);
    // A replacement that is already on is done; going through its links
    // again could run in circles through other replaced add-ons.
    if (m_axAddOns[iIndex].IsEnabled()) {
        return true;
    }
    CAddOnInfo& rxAddOn = m_axAddOns[iIndex];
    // Marked as on before its requirements are visited. If A requires B and B requires A, the
    // inner call for A finds it on and returns, which ends the recursion.
    rxAddOn.m_iEnabled = 1;
    for (const YStr& krRequired : rxAddOn.m_asRequires) {
        if (!EnableLocked(krRequired.c_str())) {
            // Takes back only its own mark; requirements that were enabled before the failing one
            // stay on.
            rxAddOn.m_iEnabled = 0;
            LogPrint(kpkAddOnChannel, kiLogError, "Failed to enable %s because of missing dependency %s",
                     rxAddOn.m_sID.c_str(), krRequired.c_str());
            return false;
        }
    }
    // An excluded id that no info file defines also counts as a conflict, because DisableLocked
    // fails for it.
    for (const YStr& krExcluded : rxAddOn.m_asExcludes) {
        // Disabling what it excludes may cascade back to the add-on itself.
        if (!DisableLocked(krExcluded.c_str()) || !rxAddOn.IsEnabled()) {
            rxAddOn.m_iEnabled = 0;
            LogPrint(kpkAddOnChannel, kiLogError, "Failed to enable %s because of conflict with %s",
                     rxAddOn.m_sID.c_str(), krExcluded.c_str());
            return false;
        }
    }
    if (m_bLog) {
        DumpPrint("Enabled %s (%s)\n", rxAddOn.m_sID.c_str(), p_pkID);
    }
    return true;
}

// Switches off an add-on and everything enabled that requires it, directly or through others. An
// add-on that is already off counts as success, an unknown id as failure.
bool CAddOnMgr::DisableLocked(const char* p_pkID)
{
    int32_t iIndex = FindExact(p_pkID);
    if (iIndex < 0) {
        LogPrint(kpkAddOnChannel, kiLogError, "Unknown module %s", p_pkID != nullptr ? p_pkID : "");
        return false;
    }
    if (!m_axAddOns[iIndex].IsEnabled()) {
        return true;
    }
    iIndex = FollowReplacements(iIndex);
    if (!m_axAddOns[iIndex].IsEnabled()) {
        return true;
    }
    // Cleared before the dependents are visited, so that add-ons requiring each other do not
    // recurse without end.
    m_axAddOns[iIndex].m_iEnabled = 0;
    const YStr sID = m_axAddOns[iIndex].m_sID;
    for (int32_t i = 0; i < m_axAddOns.NumEntries(); ++i) {
        // If A requires B and C requires A, disabling B calls this for A, which in turn calls it
        // for C.
        if (m_axAddOns[i].IsEnabled() && m_axAddOns[i].Requires(sID)) {
            DisableLocked(m_axAddOns[i].m_sID.c_str());
        }
    }
    if (m_bLog) {
        DumpPrint("Disabled %s (%s)\n", sID.c_str(), p_pkID);
    }
    return true;
}

// Builds one line from the data version, the enabled ids by falling priority and the server flags,
// for example "1.2 Foo NativeSrv". It loads the add-ons first if that has not happened yet.
YStr CAddOnMgr::GetAddOnText()
{
    const CLock kxLock(m_xLock);
    Init();
    YStr sText = m_sDataVersion;
    for (const int32_t iIndex : m_aiOrder) {
        const CAddOnInfo& krAddOn = m_axAddOns[iIndex];
        // Locale add-ons and the base data are left out of the text.
        if (krAddOn.IsEnabled() && krAddOn.m_sType != "locale" && krAddOn.m_sID != "BaseData") {
            sText += " " + krAddOn.m_sID;
        }
    }
    // On unless the setting is 0, because a missing setting reads as 1; the cheat flag below is
    // off by default.
    if (Env().GetI("Vesk/Server/UseZslCPP", 1) != 0) {
        sText += " NativeSrv";
    }
    if (Env().GetB("Game/EnableCheats", false)) {
        sText += " CheatSrv";
    }
    return sText;
}

int32_t CAddOnMgr::NumAddOns() const
{
    const CLock kxLock(m_xLock);
    return m_axAddOns.NumEntries();
}

CAddOnInfo CAddOnMgr::GetAddOn(int32_t p_iIndex) const
{
    const CLock kxLock(m_xLock);
    // The index counts in reading order, not by priority. The entry is returned by value because
    // the lock ends with the call, and an index out of range gives a default CAddOnInfo.
    return p_iIndex >= 0 && p_iIndex < m_axAddOns.NumEntries() ? m_axAddOns[p_iIndex] : CAddOnInfo();
}

}  // namespace ZEM
