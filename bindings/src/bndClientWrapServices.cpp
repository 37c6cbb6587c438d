// The natives of "CClientWrap" that reach services: logging, the profiler,
// the cursors, the local game server, the consoles, the spectator view, the
// passability view and the graphics detail options.
#include "bndClient.zslbind.h"
#include "clnApp/clnClientWrap.h"
#include "clnApp/clnGfxOptions.h"

#include "wefa/wefaCursorMgr.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zem/zemLog.h"
#include "zem/zemProfilerHook.h"
#include "zsl/zslScriptPath.h"

#include <cstdio>

namespace {

constexpr const char* kpkServicesChannel = cln::CClientWrap::kpkChannel;

// Null stands for no application as well as for an application without a profiler; the callers
// treat both as profiling not being available.
ZEM::CProfilerHook* WrapProfiler()
{
    cln::IClientWrapHost* pxHost = cln::CClientWrap::GetHost();
    return pxHost != nullptr ? pxHost->GetProfiler() : nullptr;
}

cln::CGfxOptions* WrapGfxOptions()
{
    cln::IClientWrapHost* pxHost = cln::CClientWrap::GetHost();
    return pxHost != nullptr ? pxHost->GetGfxOptions() : nullptr;
}

bool WrapServerRunning()
{
    cln::IClientWrapHost* pxHost = cln::CClientWrap::GetHost();
    return pxHost != nullptr && pxHost->IsServerRunning();
}

}  // namespace

void ZslNative_CClientWrap_LogError(const YStr& p_ksrModule, const YStr& p_ksrText)
{
    // The four log natives differ only in the level they pass; module and text go on unchanged.
    cln::CClientWrap::ScriptLog(kiLogError, p_ksrModule, p_ksrText);
}

void ZslNative_CClientWrap_LogInfo(const YStr& p_ksrModule, const YStr& p_ksrText)
{
    cln::CClientWrap::ScriptLog(kiLogInfo, p_ksrModule, p_ksrText);
}

void ZslNative_CClientWrap_LogSpam(const YStr& p_ksrModule, const YStr& p_ksrText)
{
    cln::CClientWrap::ScriptLog(kiLogSpam, p_ksrModule, p_ksrText);
}

void ZslNative_CClientWrap_LogWarning(const YStr& p_ksrModule, const YStr& p_ksrText)
{
    cln::CClientWrap::ScriptLog(kiLogWarn, p_ksrModule, p_ksrText);
}

void ZslNative_CClientWrap_DumpSelObjName()
{
    CClient* pxMode = cln::CClientWrap::GetCurrentClient();
    // Without a mode or a selection the name stays empty, and the log call and the print below
    // still run, so the script's call leaves a blank line and not silence.
    cln::IObjSelection* pxSelection = pxMode != nullptr ? pxMode->GetObjSelection() : nullptr;
    const YStr sName = pxSelection != nullptr ? pxSelection->GetFirstObjName() : YStr();
    // The name comes from the server: data, never a format.
    YLogHook::Log(YLogHook::kpkDebugger, kiLogInfo, "%s", sName.c_str());
    std::printf("%s\n", sName.c_str());
}

bool ZslNative_CClientWrap_ProfilingStart()
{
    ZEM::CProfilerHook* pxProfiler = WrapProfiler();
    // A missing profiler and a failed Start both fall through to the one warning below, so the
    // false answer alone does not tell which it was.
    if (pxProfiler != nullptr && pxProfiler->Start(1)) {
        return true;
    }
    ZEM::LogPrint(kpkServicesChannel, kiLogWarn,
                  "couldn't start YProfiler! (YProfiler.dll is missing or not up to date)");
    return false;
}

bool ZslNative_CClientWrap_ProfilingStop(const YStr& p_krsCSVOutput)
{
    ZEM::CProfilerHook* pxProfiler = WrapProfiler();
    // Tested before the path is looked at: when nothing is being recorded, there is no report to
    // write and the file name does not matter.
    if (pxProfiler == nullptr || !pxProfiler->IsRunning()) {
        return false;
    }
    YStr sPath;
    // The path must be settled before Stop is called, since Stop is what ends the recording. From
    // here on only the resolved sPath is used, not the text the script passed.
    if (!CZslScriptPaths::ResolveFile(p_krsCSVOutput.c_str(), true, sPath)) {
        // The profiler runs on, so that a later call can still write the
        // report somewhere allowed.
        return false;
    }
    return pxProfiler->Stop(sPath);
}

bool ZslNative_CClientWrap_IsProfiling()
{
    const ZEM::CProfilerHook* pkProfiler = WrapProfiler();
    // After a false from ProfilingStop this tells a refused path, where the profiler is still
    // running, from a profiler that was not running at all.
    return pkProfiler != nullptr && pkProfiler->IsRunning();
}

bool ZslNative_CClientWrap_DefineStandardCursor(int32_t p_iCursor, const YStr& p_sFilename)
{
    // Works on a numbered slot, which ResetStandardCursor addresses by the same number.
    // LoadUserCursor below takes no slot and answers with a number instead.
    return Weve::CCursorMgr::LoadSlotCursor(p_iCursor, p_sFilename);
}

int32_t ZslNative_CClientWrap_LoadUserCursor(const YStr& p_sFilename)
{
    return Weve::CCursorMgr::AddFileCursor(p_sFilename);
}

bool ZslNative_CClientWrap_ResetAllCursors()
{
    return Weve::CCursorMgr::ResetAllSlots();
}

bool ZslNative_CClientWrap_ResetStandardCursor(int32_t p_iCursor)
{
    return Weve::CCursorMgr::ResetSlot(p_iCursor);
}

bool ZslNative_CClientWrap_IsServerExeRunning()
{
    // This and the next native share one check, so a script always gets the same answer from both
    // at a given moment.
    return WrapServerRunning();
}

bool ZslNative_CClientWrap_IsServerProcessRunning()
{
    return WrapServerRunning();
}

void ZslNative_CClientWrap_StartLocalServer()
{
    cln::CClientWrap::StartLocalServer();
}

void ZslNative_CClientWrap_SwitchClientShell()
{
    // The flag picks the side: true for the client's shell, false for the server's in the function
    // below.
    cln::CClientWrap::SwitchShell(true);
}

void ZslNative_CClientWrap_SwitchServerShell()
{
    cln::CClientWrap::SwitchShell(false);
}

bool ZslNative_CClientWrap_SwitchSpectator(int32_t p_iPlayerID)
{
    return cln::CClientWrap::SwitchSpectator(p_iPlayerID);
}

void ZslNative_CClientWrap_ShowPassability(bool p_bShowPos, bool p_bShowNeg)
{
    cln::IClientWrapHost* pxHost = cln::CClientWrap::GetHost();
    // Without an application or a view the request is dropped, and a later view does not learn of
    // it from here.
    if (cln::CPassabilityView* pxView = pxHost != nullptr ? pxHost->GetPassabilityView() : nullptr) {
        pxView->Show(p_bShowPos, p_bShowNeg);
    }
}

namespace {

// Read-only access for the three getters below. ShowPassability does its own lookup because it
// needs a view that it can change.
const cln::CPassabilityView* WrapPassability()
{
    cln::IClientWrapHost* pxHost = cln::CClientWrap::GetHost();
    return pxHost != nullptr ? pxHost->GetPassabilityView() : nullptr;
}

}  // namespace

bool ZslNative_CClientWrap_GetShowPassability()
{
    const cln::CPassabilityView* pkView = WrapPassability();
    // Whether the view is enabled is asked separately from its two parts, which have their own
    // getters below. Without a view all three answer false.
    return pkView != nullptr && pkView->IsEnabled();
}

bool ZslNative_CClientWrap_GetShowPassabilityNeg()
{
    const cln::CPassabilityView* pkView = WrapPassability();
    return pkView != nullptr && pkView->GetShowNeg();
}

bool ZslNative_CClientWrap_GetShowPassabilityPos()
{
    const cln::CPassabilityView* pkView = WrapPassability();
    return pkView != nullptr && pkView->GetShowPos();
}

// Without the application's graphics options no level is counted or
// matches, and the setters change nothing.
void ZslNative_CClientWrap_ApplyGfxComponentLOD()
{
    if (cln::CGfxOptions* pxOptions = WrapGfxOptions()) {
        // The argument is fixed here, so scripts have no say in it.
        pxOptions->ApplyGfxComponentLOD(true);
    }
}

int32_t ZslNative_CClientWrap_FindGfxLOD()
{
    const cln::CGfxOptions* pkOptions = WrapGfxOptions();
    // The -1 keeps "no match" apart from level numbers of 0 and up, so callers must test for it
    // before using the answer as a level.
    return pkOptions != nullptr ? pkOptions->FindGfxLOD() : -1;
}

int32_t ZslNative_CClientWrap_GetGfxComponentLOD(int32_t p_iComponent)
{
    const cln::CGfxOptions* pkOptions = WrapGfxOptions();
    // The fallback is 0 here and not -1, so a 0 does not prove by itself that the component is set
    // to level 0: it is also the answer without graphics options.
    return pkOptions != nullptr ? pkOptions->GetGfxComponentLOD(p_iComponent) : 0;
}

int32_t ZslNative_CClientWrap_GetGfxComponentLODLimit(int32_t p_iComponent)
{
    const cln::CGfxOptions* pkOptions = WrapGfxOptions();
    return pkOptions != nullptr ? pkOptions->GetGfxComponentLODLimit(p_iComponent) : 0;
}

int32_t ZslNative_CClientWrap_GetGfxLOD()
{
    const cln::CGfxOptions* pkOptions = WrapGfxOptions();
    // Uses -1 for missing options, as FindGfxLOD does, so the two answers can be compared
    // directly.
    return pkOptions != nullptr ? pkOptions->GetGfxLOD() : -1;
}

int32_t ZslNative_CClientWrap_GetGfxLODCnt()
{
    const cln::CGfxOptions* pkOptions = WrapGfxOptions();
    // With a count of 0, a script's loop over the levels simply does not run.
    return pkOptions != nullptr ? pkOptions->GetGfxLODCnt() : 0;
}

void ZslNative_CClientWrap_RestoreDefaultLOD()
{
    if (cln::CGfxOptions* pxOptions = WrapGfxOptions()) {
        pxOptions->RestoreDefaultLOD();
    }
}

void ZslNative_CClientWrap_SetGfxComponentLOD(int32_t p_iComponent, int32_t p_iLOD)
{
    if (cln::CGfxOptions* pxOptions = WrapGfxOptions()) {
        // Component and level are passed on as the script gave them; what happens to values out of
        // range is decided by CGfxOptions.
        pxOptions->SetGfxComponentLOD(p_iComponent, p_iLOD);
    }
}

void ZslNative_CClientWrap_SetGfxLOD(int32_t p_iLOD)
{
    if (cln::CGfxOptions* pxOptions = WrapGfxOptions()) {
        pxOptions->SetGfxLOD(p_iLOD);
    }
}
