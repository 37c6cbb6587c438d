// The mode's script start: archive, compile with Retry/Cancel, main class.
#include "clnApp/clnClientScripts.h"
#include "clnApp/clnCurEvtInterface.h"

#include "yem/yConfig.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zem/zemFileList.h"
#include "zem/zemLog.h"
#include "zsl/zslArchive.h"
#include "zsl/zslProcess.h"

#include <filesystem>
#include <system_error>

namespace cln {

namespace {

// Brings a mode's scripts from source list to running main class: the compiled archive is loaded
// if wanted and present, changed sources are compiled, the archive is saved again and the main
// instance is created. CreateProcess must have succeeded before Start is called. Within Start,
// trouble with the list, the archive or the save is just logged, while a cancelled compile or a
// main class that cannot be created fails it and restores the base folder. m_pxMain holds the
// single main instance, and DeleteMainInstance also clears the global event record that names it.
constexpr const char* kpkScriptsChannel = "Zem.Client";

bool ScriptsFileExists(const YStr& p_krPath)
{
    // With an error code passed in, a missing or unreadable file gives false instead of an
    // exception.
    std::error_code xError;
    return std::filesystem::is_regular_file(std::filesystem::path(p_krPath.c_str()), xError);
}

}  // namespace

// The defaults of CZslLimits serve as fallback for each key. The two entry limits that
// CreateProcess also applies are not read from the settings and keep their defaults.
CZslLimits CZslLimits::Read(YConfig& p_rxConfig)
{
    CZslLimits xLimits;
    xLimits.m_iMaxCallDepth = p_rxConfig.GetSetI("Client/ZSLExecutionLimits/MaxCallDepth", xLimits.m_iMaxCallDepth);
    xLimits.m_iMaxStackSize = p_rxConfig.GetSetI("Client/ZSLExecutionLimits/MaxStackSize", xLimits.m_iMaxStackSize);
    xLimits.m_iMaxInstructions =
        p_rxConfig.GetSetI("Client/ZSLExecutionLimits/MaxInstructions", xLimits.m_iMaxInstructions);
    return xLimits;
}

// Kind 1 is the only one that gets the game archive; any other value, 0 included, shares the level
// editor's.
const char* ZslArchiveName(int32_t p_iModeKind)
{
    return p_iModeKind == 1 ? "Game.zbc" : "Leveleditor.zbc";
}

// Turns "Data\Scripts" into "Data/Scripts/", so that file names can be appended directly. A folder
// that already ends in either slash gets no second one, and an empty one becomes "/".
YStr ZslResourceFolder(const YStr& p_krFolder)
{
    std::string sFolder(p_krFolder.c_str());
    for (char& rcChar : sFolder) {
        if (rcChar == '\\') {
            rcChar = '/';
        }
    }
    if (sFolder.empty() || sFolder.back() != '/') {
        sFolder += '/';
    }
    return YStr(sFolder.c_str());
}

// The body runs before the members are destroyed, so m_xSystem is still there to delete the
// instance.
CClientScripts::~CClientScripts()
{
    DeleteMainInstance();
}

bool CClientScripts::CreateProcess(const CZslLimits& p_krLimits)
{
    // The old main instance goes before its process (and with it the
    // record naming it).
    DeleteMainInstance();
    // DeleteMainInstance clears the record if it names m_pxMain. This second test goes by process
    // and catches a record that names another instance of the process being replaced.
    if (m_xSystem.GetProcess() != nullptr && GetCurEvtInterface().m_pxProcess == m_xSystem.GetProcess()) {
        ClearCurEvtInterface();
    }
    if (!m_xSystem.CreateProcess(kiClientLibFlags)) {
        ZEM::LogPrint(kpkScriptsChannel, kiLogError, "Client script process not created");
        return false;
    }
    m_xSystem.SetExecutionLimits(p_krLimits.m_iMaxCallDepth, p_krLimits.m_iMaxInstructions, p_krLimits.m_iMaxStackSize);
    // The process pointer may be used without a test because a failed creation has returned above.
    m_xSystem.GetProcess()->SetEntryBound(p_krLimits.m_iMaxEntryInstructions, p_krLimits.m_iMaxEntrySleepMs);
    return true;
}

void CClientScripts::Trace(const char* p_pkText) const
{
    if (m_bTrace) {
        YLogHook::LogText(YLogHook::kpkDebugger, kiLogInfo, p_pkText);
    }
}

bool CClientScripts::Start(const CZslStartArgs& p_krArgs, IZslErrorBox& p_rxBox, YStr& p_rsBaseFolder,
                           const BindFunc& p_fnBind)
{
    Trace("Client CClient StartZSL begin");
    // Kept for the two failure exits, so that a failed start leaves the caller's folder as it was.
    const YStr sOldFolder = p_rsBaseFolder;
    p_rsBaseFolder = ZslResourceFolder(p_krArgs.m_sFolder);
    DynArray<YStr> vsSources;
    // An unreadable list does not end the start; compiling goes on with whatever the list holds.
    if (!ZEM::ReadFileList(p_rsBaseFolder, p_krArgs.m_sListFile, vsSources)) {
        ZEM::LogPrint(kpkScriptsChannel, kiLogWarn, "%s%s not readable", p_rsBaseFolder.c_str(),
                      p_krArgs.m_sListFile.c_str());
    }
    Trace("Client CClient StartZSL scripts collected");
    if (p_krArgs.m_bUseArchive && ScriptsFileExists(p_krArgs.m_sArchive)) {
        LoadArchive(p_krArgs, vsSources);
    }
    // Tells whether the program changed, not whether compiling succeeded. If the archive was up to
    // date it stays false and the file is not written again.
    bool bCompiled = false;
    if (!CompileWithRetry(vsSources, p_rxBox, bCompiled)) {
        p_rsBaseFolder = sOldFolder;
        return false;
    }
    Trace("Client CClient StartZSL scripts loaded");
    // Comes before CreateMain, so the static members exist when the main instance is created.
    m_xSystem.CreateStaticMembers();
    if (p_krArgs.m_bUseArchive && bCompiled) {
        CSourceListComponent xList(vsSources);
        CArchiveComponentList vpxComponents;
        vpxComponents.AddEntry(&xList);
        if (!m_xSystem.SaveBinary(p_krArgs.m_sArchive.c_str(), vpxComponents)) {
            ZEM::LogPrint(kpkScriptsChannel, kiLogWarn, "Save %s binary failed", p_krArgs.m_pkModeName);
        }
        Trace("Client CClient StartZSL binary saved");
    }
    if (!p_krArgs.m_sDocFolder.IsEmpty()) {
        m_xSystem.ExportHtmlDoc(p_krArgs.m_sDocFolder.c_str(), "index_client.html", "zsldoc_cln_", true, true, false);
        Trace("Client CClient StartZSL autodoc");
    }
    // The archive has been saved by now and stays valid for the next start even if this step
    // fails.
    if (!CreateMain(p_krArgs.m_sMainClass, p_fnBind)) {
        p_rsBaseFolder = sOldFolder;
        return false;
    }
    return true;
}

// Returns nothing, because a failed load is no obstacle: the compile step that follows is given
// the full source list either way.
void CClientScripts::LoadArchive(const CZslStartArgs& p_krArgs, const DynArray<YStr>& p_krSources)
{
    // The component list holds the address of this local, so both last just for the call. Start
    // saves the archive with the same single component, and the two places must be changed
    // together.
    CSourceListComponent xList(p_krSources);
    CArchiveComponentList vpxComponents;
    vpxComponents.AddEntry(&xList);
    if (!m_xSystem.LoadBinary(p_krArgs.m_sArchive.c_str(), vpxComponents)) {
        ZEM::LogPrint(kpkScriptsChannel, kiLogWarn, "Load %s binary failed", p_krArgs.m_pkModeName);
    }
    Trace("Client CClient StartZSL binary loaded");
}

// Repeats until the compile succeeds or the box declines a retry. Source files can be corrected
// between tries, but the list is not read again, so a file newly added to it is not picked up.
// po_rbCompiled is written on success alone.
bool CClientScripts::CompileWithRetry(const DynArray<YStr>& p_krSources, IZslErrorBox& p_rxBox, bool& po_rbCompiled)
{
    // Sources unchanged since the archive are skipped by their time stamps.
    while (!m_xSystem.Compile(p_krSources, true, true)) {
        const YStr sError = m_xSystem.GetLastError();
        ZEM::LogPrint(kpkScriptsChannel, kiLogWarn, "ZSL Error: %s", sError.c_str());
        if (!p_rxBox.AskRetry(sError)) {
            return false;
        }
    }
    po_rbCompiled = m_xSystem.IsProgramChanged();
    return true;
}

bool CClientScripts::CreateMain(const YStr& p_krClass, const BindFunc& p_fnBind)
{
    int32_t iTypeId = -1;
    if (!m_xSystem.FindClass(p_krClass.c_str(), iTypeId)) {
        ZEM::LogPrint(kpkScriptsChannel, kiLogError, "Class %s not found", p_krClass.c_str());
        return false;
    }
    const YStr sTrace = YStr("Client CClient StartZSL instance create: ") + p_krClass;
    Trace(sTrace.c_str());
    // Done after the class was found, so a wrong class name leaves the running instance in place.
    // If creating the new one fails, the old one is already gone.
    DeleteMainInstance();
    m_pxMain = m_xSystem.CreateInstance(p_krClass.c_str());
    if (m_pxMain == nullptr) {
        ZEM::LogPrint(kpkScriptsChannel, kiLogError, "Class %s not instantiated", p_krClass.c_str());
        return false;
    }
    Trace("Client CClient StartZSL evt iface init");
    // The callback is optional; when set, it gets the instance before EndCall.
    if (p_fnBind) {
        p_fnBind(*m_pxMain);
    }
    Trace("Client CClient StartZSL instance finalize");
    m_xSystem.EndCall();
    Trace("Client CClient StartZSL main class instantiated");
    return true;
}

void CClientScripts::DeleteMainInstance()
{
    if (m_pxMain != nullptr) {
        // No event reaches a deleted instance.
        if (GetCurEvtInterface().m_pxInstance == m_pxMain) {
            ClearCurEvtInterface();
        }
        m_xSystem.DeleteInstance(m_pxMain);
        // Set to null so that a repeated call does nothing; the destructor, CreateProcess and
        // CreateMain all rely on that.
        m_pxMain = nullptr;
    }
}

}  // namespace cln
