// System, Network, Profiler and CIntrospection (library flag 0x01). File
// names from scripts go through the script path rules; limits that scripts
// set stay under the host's.
#include "zsl/zslScriptPath.h"
#include "zslSystemLib.h"
#include "zslSystemLib.zslbind.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yProfiler.h"
#include "zsl/zslIntrospectionHost.h"
#include "zsl/zslProcess.h"
#include "zsl/zslSystem.h"
#include "zsl/zslVMContext.h"

namespace {

// Channel of the two warnings logged here: an unknown clock and a refused limit.
constexpr const char* kpkSystemLibChannel = "Zsl.SystemLib";

// The file a script named for writing; false (logged) when refused.
bool SystemLibWritePath(const YStr& p_krName, YStr& po_rsPath)
{
    // Callers must open po_rsPath, not the name the script gave, because only po_rsPath has been
    // through the script path rules.
    return CZslScriptPaths::ResolveFile(p_krName.c_str(), true, po_rsPath);
}

}  // namespace

bool RegisterSystemModule(CZSLProcess& p_rxProcess)
{
    return ZslRegister_zslSystemLib(&p_rxProcess);
}

// At 3000 MHz a millisecond is 3000 * 1000 = 3000000 cycles, so 6000000 cycles give 2.0 and
// -1500000 give -0.5.
float SystemLibCyclesToMs(int64_t p_iCycles, int32_t p_iClockMHz)
{
    // Keeps a clock of 0 from becoming a zero divisor. The native build's SystemHostCpuMHz returns
    // 0, so there each GetMS call ends here with a log line.
    if (p_iClockMHz <= 0) {
        YLogHook::Log(kpkSystemLibChannel, kiLogWarn, "TCPUTime.GetMS: the processor clock is unknown");
        return 0.0f;
    }
    // Taken in 64 bits, so a large clock cannot overflow the divisor.
    const int64_t iCyclesPerMs = static_cast<int64_t>(p_iClockMHz) * 1000;
    // The division is done in double because a float cannot hold large cycle counts exactly; only
    // the result is narrowed.
    return static_cast<float>(static_cast<double>(p_iCycles) / static_cast<double>(iCyclesPerMs));
}

// With a ceiling of 1000 and a current limit of 500, a request for 200 gives 200, 5000 gives 1000
// and 0 gives 500.
int32_t SystemLibScriptLimit(int32_t p_iRequest, int32_t p_iCeiling, int32_t p_iCurrent, const char* p_pkWhat)
{
    // Without a ceiling the request passes unchanged, 0 and negatives included.
    if (p_iCeiling < 0) {
        return p_iRequest;
    }
    if (p_iRequest <= 0) {
        YLogHook::Log(kpkSystemLibChannel, kiLogWarn, "%s(%i) refused: the host limits it to %i", p_pkWhat,
                      static_cast<int>(p_iRequest), static_cast<int>(p_iCeiling));
        // The callers store whatever is returned, so handing back the current value turns a
        // refused request into no change.
        return p_iCurrent;
    }
    // A request above the ceiling is cut down without a log line.
    return p_iRequest < p_iCeiling ? p_iRequest : p_iCeiling;
}

YStr ZslNative_System_GetVersionString()
{
    return GetZslVersionText(false);
}
YStr ZslNative_System_GetVersionStringLong()
{
    return GetZslVersionText(true);
}
void ZslNative_System_ExportHtmlClassReference(CBindCall& p_rxCall, const YStr& p_ksrFilename, bool p_bSystemClasses,
                                               bool p_bScriptClasses, bool p_bPOD)
{
    YStr sPath;
    CZSLProcess* pxProcess = p_rxCall.GetProcess();
    // The order of the tests matters: the owner is read only from a process that exists, and the
    // name is resolved last, so sPath is filled once everything else is in place. The script gets
    // no sign of a refusal.
    if (pxProcess == nullptr || pxProcess->GetOwner() == nullptr || !SystemLibWritePath(p_ksrFilename, sPath)) {
        return;
    }
    pxProcess->GetOwner()->WriteQuickRef(sPath.c_str(), p_bSystemClasses, p_bScriptClasses, p_bPOD);
}
// The request is held against the host's ceiling, not the current limit, so a script that lowered
// its limit can raise it again up to the ceiling. Without a process the call does nothing.
void ZslNative_System_SetMaxInstructionsPerCall(CBindCall& p_rxCall, int32_t p_iTimMS)
{
    if (CZSLProcess* pxProcess = p_rxCall.GetProcess()) {
        pxProcess->m_iInstructionLimit = SystemLibScriptLimit(
            p_iTimMS, pxProcess->m_iInstructionCeiling, pxProcess->m_iInstructionLimit, "SetMaxInstructionsPerCall");
    }
}
// Same rule as SetMaxInstructionsPerCall, applied to the call depth and its own ceiling.
void ZslNative_System_SetMaxCallDepth(CBindCall& p_rxCall, int32_t p_iDepth)
{
    if (CZSLProcess* pxProcess = p_rxCall.GetProcess()) {
        pxProcess->m_iCallDepthLimit = SystemLibScriptLimit(p_iDepth, pxProcess->m_iCallDepthCeiling,
                                                            pxProcess->m_iCallDepthLimit, "SetMaxCallDepth");
    }
}
// Same rule again, for the stack size; the text passed along only names the function in the log
// line.
void ZslNative_System_SetMaxStackSize(CBindCall& p_rxCall, int32_t p_iSize)
{
    if (CZSLProcess* pxProcess = p_rxCall.GetProcess()) {
        pxProcess->m_iStackSizeLimit = SystemLibScriptLimit(p_iSize, pxProcess->m_iStackSizeCeiling,
                                                            pxProcess->m_iStackSizeLimit, "SetMaxStackSize");
    }
}
void ZslNative_System_EnableLimits(CBindCall& p_rxCall, bool p_bEnable)
{
    if (CZSLProcess* pxProcess = p_rxCall.GetProcess()) {
        pxProcess->m_bLimitsEnabled = p_bEnable;
    }
}
bool ZslNative_System_ExportProcessDump(CBindCall& p_rxCall, const YStr& p_ksrFilename)
{
    YStr sPath;
    CZSLProcess* pxProcess = p_rxCall.GetProcess();
    // No owner is needed here, unlike the HTML export, since the dump is taken from the process
    // itself. False stands for a missing process and a refused name as well as for a dump that
    // reports failure.
    if (pxProcess == nullptr || !SystemLibWritePath(p_ksrFilename, sPath)) {
        return false;
    }
    return CIntrospectionHost::Get().DumpToFile(*pxProcess, sPath.c_str());
}
YStr ZslNative_System_PrintStackTrace(CBindCall& p_rxCall)
{
    // A call without a context has no stack to describe and gives a default YStr.
    return p_rxCall.GetContext() != nullptr ? p_rxCall.GetContext()->GetStackTraceText() : YStr();
}
YStr ZslNative_System_GetExecutableFilename()
{
    return SystemHostExecutablePath();
}
YStr ZslNative_System_GetCommandLine()
{
    return SystemHostCommandLine();
}
YStr ZslNative_System_GetOSName()
{
    return SystemHostOsName();
}
float ZslNative_System_GetOSVersion()
{
    int32_t iMajor = 0;
    int32_t iMinor = 0;
    SystemHostOsVersion(iMajor, iMinor);
    // The minor number counts as tenths: 6 and 1 give 6.1. The native build reports 0 and 0, hence
    // 0.0.
    return static_cast<float>(iMajor) + static_cast<float>(iMinor) / 10.0f;
}
YStr ZslNative_System_GetCPUName()
{
    return SystemHostCpuName();
}
void ZslNative_System_DumpCallStack()
{
    SystemHostDumpCallStack();
}
void ZslNative_System_Assert(bool) {}
void ZslNative_System_Assert_2(bool, const YStr&) {}
void ZslNative_System_DumpFunctionUsage(CBindCall& p_rxCall, bool p_bWrapper, bool p_bScript, bool p_bUsed,
                                        bool p_bUnused)
{
    CZSLProcess* pxProcess = p_rxCall.GetProcess();
    // The report belongs to the process's owner, so without one the call does nothing.
    if (pxProcess != nullptr && pxProcess->GetOwner() != nullptr) {
        pxProcess->GetOwner()->DumpFunctionUsage(p_bWrapper, p_bScript, p_bUsed, p_bUnused);
    }
}

YStr ZslNative_Network_GetLocalIPAddress()
{
    uint8_t viBytes[4] = {};
    SystemHostLocalAddress(viBytes);
    // The bytes come first transmitted first, so index 0 is the leftmost number: 127, 0, 0, 1
    // reads 127.0.0.1. Each uint8_t is promoted to int, as %d requires.
    return YStr::Create("%d.%d.%d.%d", viBytes[0], viBytes[1], viBytes[2], viBytes[3]);
}

// False covers a missing process or owner, a refused name and an export that reports failure; the
// script cannot tell them apart.
bool ZslNative_Profiler_ExportCSV(CBindCall& p_rxCall, const YStr& p_ksrFilename)
{
    YStr sPath;
    CZSLProcess* pxProcess = p_rxCall.GetProcess();
    if (pxProcess == nullptr || pxProcess->GetOwner() == nullptr || !SystemLibWritePath(p_ksrFilename, sPath)) {
        return false;
    }
    return pxProcess->GetOwner()->ExportPerfStats(sPath.c_str());
}
// Reset, Start and Stop act on the calling process's own profiling, whereas the YSCP_Dump pair
// reads the program-wide SystemHostProfiler.
void ZslNative_Profiler_Reset(CBindCall& p_rxCall)
{
    if (CZSLProcess* pxProcess = p_rxCall.GetProcess()) {
        pxProcess->ResetProfiling();
    }
}
void ZslNative_Profiler_Start(CBindCall& p_rxCall)
{
    if (CZSLProcess* pxProcess = p_rxCall.GetProcess()) {
        pxProcess->StartProfiling();
    }
}
void ZslNative_Profiler_Stop(CBindCall& p_rxCall)
{
    if (CZSLProcess* pxProcess = p_rxCall.GetProcess()) {
        pxProcess->StopProfiling();
    }
}
// To time a stretch of script, take two of these, subtract the earlier from the later with op_Sub
// and pass the difference to GetMS.
CZslCpuTime ZslNative_Profiler_GetCPUTime()
{
    CZslCpuTime xTime;
    ReadTimeStampCounter(xTime.m_iCount);
    return xTime;
}

void ZslNative_Profiler_YSCP_Dump(uint32_t p_eSortMode, YStr* po_srText, int32_t p_iMaxLines)
{
    if (po_srText == nullptr) {
        return;
    }
    // A mode outside the six is the by-name report; negative rows the
    // header alone (the profiler reads -1 as every row).
    const int32_t iKey = p_eSortMode <= YProfiler::kiByAvgTotalTime ? static_cast<int32_t>(p_eSortMode) : 0;
    // The clamp turns -5 rows into 0 and leaves 20 as 20. The sort mode is unsigned, so a -1
    // converted to it arrives as a huge number and falls back to 0.
    SystemHostProfiler().Report(iKey, *po_srText, p_iMaxLines < 0 ? 0 : p_iMaxLines);
}
void ZslNative_Profiler_YSCP_Dump_2(uint32_t p_eSortMode, YStr* po_srText)
{
    if (po_srText == nullptr) {
        return;
    }
    const int32_t iKey = p_eSortMode <= YProfiler::kiByAvgTotalTime ? static_cast<int32_t>(p_eSortMode) : 0;
    // Here -1 is meant: this overload has no row limit and asks for every row, with the same
    // fallback for the sort mode.
    SystemHostProfiler().Report(iKey, *po_srText, -1);
}

CZslCpuTime* ZslNative_Profiler_TCPUTime_constructor(CClassInstance*)
{
    return new CZslCpuTime();
}
CZslCpuTime* ZslNative_Profiler_TCPUTime_op_Assign(CZslCpuTime* p_pxSelf, const CZslCpuTime& p_krxOther)
{
    p_pxSelf->m_iCount = p_krxOther.m_iCount;
    return p_pxSelf;
}
float ZslNative_Profiler_TCPUTime_GetMS(CZslCpuTime* p_pxSelf)
{
    // The count is reread as signed, so a difference taken the wrong way round gives negative
    // milliseconds instead of an enormous value.
    return SystemLibCyclesToMs(static_cast<int64_t>(p_pxSelf->m_iCount), SystemHostCpuMHz());
}
// Unsigned arithmetic wraps where signed would overflow; the count reads
// back as signed, so 0 - 1 is -1.
CZslCpuTime ZslNative_Profiler_TCPUTime_op_Add(CZslCpuTime* p_pxSelf, const CZslCpuTime& p_krxOther)
{
    return CZslCpuTime{p_pxSelf->m_iCount + p_krxOther.m_iCount};
}
CZslCpuTime ZslNative_Profiler_TCPUTime_op_Sub(CZslCpuTime* p_pxSelf, const CZslCpuTime& p_krxOther)
{
    // The order of operands sets the sign: 100 - 250 wraps in 64 bits and reads back as -150.
    return CZslCpuTime{p_pxSelf->m_iCount - p_krxOther.m_iCount};
}

CZslIntrospection* ZslNative_CIntrospection_constructor(CClassInstance*)
{
    return new CZslIntrospection();
}
// Reports success without touching either argument, so a script's m_viEntries stays as the
// constructor left it.
bool ZslNative_CIntrospection_Init(CZslIntrospection*, CBindCall&)
{
    return true;
}
void ZslNative_CIntrospection_Shut(CZslIntrospection*) {}
// Both record constructors hand out blank records: type id -1 and a default name until something
// fills them in.
CZslMemberInfo* ZslNative_CIntrospection_CMemberInfo_constructor(CClassInstance*)
{
    return new CZslMemberInfo();
}
CZslClassInfo* ZslNative_CIntrospection_CClassInfo_constructor(CClassInstance*)
{
    return new CZslClassInfo();
}
