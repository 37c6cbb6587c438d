#pragma once
// The mode's script process and its start: the execution limits, the
// compiled archive tied to the list of script sources, the compile with the
// "ZSL Error" box (Retry/Cancel) and the main script instance, whose event
// interface is bound before its constructor call ends.
#include "yem/DynArray.h"
#include "yem/yStr.h"
#include "zsl/zslSystem.h"
#include "zslc/zslcBuildDriver.h"

#include <cstdint>
#include <functional>

class CClassInstance;
class YConfig;

namespace cln {

// System, base-library classes, Math, shell base and file system.
constexpr uint32_t kiClientLibFlags = 217;

struct CZslLimits
{
    int32_t m_iMaxCallDepth = 1024;
    int32_t m_iMaxStackSize = 4096;
    int32_t m_iMaxInstructions = 268435456;
    // The bound on one call into scripts (all its frames, and the sleep it
    // asks for): far above a frame's work, it only ends a hang. Not a
    // setting, which scripts could raise.
    int64_t m_iMaxEntryInstructions = 1073741824;
    int32_t m_iMaxEntrySleepMs = 10000;

    // "Client/ZSLExecutionLimits/...", created when missing.
    static CZslLimits Read(YConfig& p_rxConfig);
};

// The "ZSL Error" box behind the application's message-box seam.
class IZslErrorBox
{
public:
    virtual ~IZslErrorBox() = default;
    // True for Retry, false for Cancel.
    virtual bool AskRetry(const YStr& p_krError) = 0;
};

struct CZslStartArgs
{
    YStr m_sFolder;
    YStr m_sListFile;
    YStr m_sMainClass;
    // The temporary folder + ZslArchiveName.
    YStr m_sArchive;
    // "Vesk/Global/ZslBinary" not 0.
    bool m_bUseArchive = true;
    // "game" or "leveleditor", for the log.
    const char* m_pkModeName = "game";
    // Where the class documentation goes once the scripts are ready; empty
    // unless "Client/CreateZSLHtmlAutoDoc" is on.
    YStr m_sDocFolder;
};

// "Game.zbc" for the game mode (kind 1), "Leveleditor.zbc" otherwise.
const char* ZslArchiveName(int32_t p_iModeKind);
// Backslashes become slashes, with a final slash.
YStr ZslResourceFolder(const YStr& p_krFolder);

class CClientScripts
{
public:
    using BindFunc = std::function<void(CClassInstance&)>;

    CClientScripts() { m_xSystem.SetCompiler(&m_xCompiler); }
    CClientScripts(const CClientScripts&) = delete;
    CClientScripts& operator=(const CClientScripts&) = delete;
    ~CClientScripts();

    // A new process with the client's library modules and the limits.
    bool CreateProcess(const CZslLimits& p_krLimits);
    // p_rsBaseFolder is the window manager's resource folder: it becomes
    // the script folder and is restored when the start fails. p_fnBind
    // binds the event interface while the constructor call is open.
    bool Start(const CZslStartArgs& p_krArgs, IZslErrorBox& p_rxBox, YStr& p_rsBaseFolder, const BindFunc& p_fnBind);
    void DeleteMainInstance();

    CZSLSystem& GetSystem() { return m_xSystem; }
    CClassInstance* GetMainInstance() const { return m_pxMain; }
    // The start-up trace lines go to the debugger output only when on.
    void SetTrace(bool p_bTrace) { m_bTrace = p_bTrace; }

private:
    void Trace(const char* p_pkText) const;
    void LoadArchive(const CZslStartArgs& p_krArgs, const DynArray<YStr>& p_krSources);
    bool CompileWithRetry(const DynArray<YStr>& p_krSources, IZslErrorBox& p_rxBox, bool& po_rbCompiled);
    bool CreateMain(const YStr& p_krClass, const BindFunc& p_fnBind);

    // Declared first: the system keeps a pointer to it until its end.
    CScriptCompiler m_xCompiler;
    CZSLSystem m_xSystem;
    CClassInstance* m_pxMain = nullptr;
    bool m_bTrace = false;
};

}  // namespace cln
