/*
 * Turns a failed VM operation into a stored error code, a written report and a decision whether
 * the program goes on. ReportVMError is the way through: it may leave early, then builds one text,
 * sends it to the crash log, the process log and standard error, and lets ShowOrEnd decide. The
 * hooks of the monitor, initialised from the process-wide defaults, supply the message box, the
 * clock and the way to terminate.
 */
#include "zsl/zslVMError.h"

#include "yem/yLog.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslProcess.h"
#include "zsl/zslProgramProcs.h"
#include "zsl/zslScriptClass.h"
#include "zsl/zslType.h"
#include "zsl/zslVMContext.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Read by ReportVMError, so an error raised by a destructor that runs during std::exit stores its
// code but writes no second report.
bool g_bTerminating = false;

void DefaultTerminate(int32_t p_iExitCode)
{
    TerminateAfterVMError(p_iExitCode);
}

// Ends the program unless the terminate hook chooses to return.
void Terminate(const CVMMonitor& p_krMonitor)
{
    std::fflush(nullptr);
    if (p_krMonitor.m_xHooks.m_pfnTerminate != nullptr) {
        p_krMonitor.m_xHooks.m_pfnTerminate(1);
    } else {
        TerminateAfterVMError(1);
    }
}

// Without a box a fatal error terminates at once and any other just returns. With a box a plain
// error is only shown, while a fatal one asks, and the answer true lets the program go on.
void ShowOrEnd(const CVMMonitor& p_krMonitor, const YStr& p_krText, bool p_bFatal)
{
    const auto pfnBox = p_krMonitor.m_bShowMessageBoxes ? p_krMonitor.m_xHooks.m_pfnShowBox : nullptr;
    if (pfnBox == nullptr) {
        if (p_bFatal) {
            Terminate(p_krMonitor);
        }
        return;
    }
    if (!p_bFatal) {
        pfnBox(p_krText.c_str(), "ZSL VM Error!", false);
        return;
    }
    if (!pfnBox(p_krText.c_str(), "ZSL VM Error! Continue?", true)) {
        Terminate(p_krMonitor);
    }
}

}  // namespace

// A static inside the function is built on first use, so monitors created during static
// initialisation find it ready.
CVMFatalHooks& VMFatalDefaults()
{
    static CVMFatalHooks s_xDefaults{nullptr, &DefaultTerminate, &GetLocalCrashTime};
    return s_xDefaults;
}

void TerminateAfterVMError(int32_t p_iExitCode)
{
    std::fflush(nullptr);
    // Must be set before std::exit, which runs the static destructors that may report again.
    g_bTerminating = true;
    std::exit(p_iExitCode);
}

bool IsVMTerminating()
{
    return g_bTerminating;
}

CVMMonitor::CVMMonitor() : m_xHooks(VMFatalDefaults()), m_sCrashLogPath(kpkCrashLogName) {}

CVMMonitor::~CVMMonitor()
{
    SetDebugHook(nullptr);
}

void CVMMonitor::SetDebugHook(CVMDebugHook* p_pxHook)
{
    // The monitor releases the hook it gives up. Setting the same hook again must not release it,
    // as it stays in use.
    if (m_pxDebugHook != nullptr && m_pxDebugHook != p_pxHook) {
        m_pxDebugHook->Release();
    }
    m_pxDebugHook = p_pxHook;
}

const char* GetVMErrorText(int32_t p_iCode)
{
    // The code is the index, so the order must follow the kiVMErr constants: 2 gives "division by
    // zero". A new code needs its text at the same place.
    static const char* const kapkTexts[] = {
        "none",
        "illegal opcode encountered",
        "division by zero",
        "pure virtual function call",
        "invalid pointer",
        "illegal delete",
        "array bounds exceeded",
        "invalid procref",
        "stack corrupted",
        "maximum call depth exceeded (possibly endless recursion)",
        "maximum stack size exceeded",
        "maximum number of instructions per call exceeded (possibly endless loop)",
        "pointer invalidated",
        "internal",
    };
    if (p_iCode < 0 || p_iCode >= static_cast<int32_t>(sizeof kapkTexts / sizeof kapkTexts[0])) {
        return "unknown";
    }
    return kapkTexts[p_iCode];
}

namespace {

// Looks up the entry before p_iIP, held inside the table, and goes back over entries of -1 to the
// last known line. Stored lines count from 0: with entries 4, -1, -1 and p_iIP 3 the search goes
// from entry 2 to entry 0 and returns 5. The result is -1 without a table and 0 when no line is
// found.
int32_t GetCodeLine(const CProcCode* p_pkProc, int32_t p_iIP)
{
    const int32_t iCount = p_pkProc->m_viLines.NumEntries();
    if (iCount == 0) {
        return -1;
    }
    int32_t iEntry = p_iIP <= 0 ? 0 : p_iIP - 1;
    if (iEntry >= iCount) {
        iEntry = iCount - 1;
    }
    while (iEntry >= 0 && p_pkProc->m_viLines[iEntry] == -1) {
        --iEntry;
    }
    return iEntry < 0 ? 0 : p_pkProc->m_viLines[iEntry] + 1;
}

}  // namespace

YStr GetCodeLocationText(const CProcCode* p_pkProc, int32_t p_iIP)
{
    if (p_pkProc == nullptr) {
        return YStr::Create("File: '%s', Line: %i", "<nofilename>", -1);
    }
    return YStr::Create("File: '%s', Line: %i", p_pkProc->GetSourceFileName().c_str(), GetCodeLine(p_pkProc, p_iIP));
}

void ReportVMError(CVMMonitor* p_pxMonitor, CVMContext* p_pxContext, int32_t p_iCode, bool p_bFatal)
{
    if (p_pxMonitor == nullptr) {
        return;
    }
    // A failed call after an unwinding error is its echo, not a new fault.
    if (p_pxContext != nullptr && p_pxContext->IsUnwinding()) {
        return;
    }
    // Stored before the next check, because script code that disabled exceptions polls this code.
    p_pxMonitor->m_iLastVMError = p_iCode;
    if (p_pxMonitor->m_bExceptionsDisabled || IsVMTerminating()) {
        return;
    }
    YStr sText = YStr::Create("ZSL Virtual Machine Runtime Exception: %s\n", GetVMErrorText(p_iCode));
    if (p_pxContext != nullptr) {
        sText += p_pxContext->GetCrashReportText();
    }
    const CCrashTime xNow =
        p_pxMonitor->m_xHooks.m_pfnNow != nullptr ? p_pxMonitor->m_xHooks.m_pfnNow() : GetLocalCrashTime();
    AppendCrashLog(p_pxMonitor->m_sCrashLogPath.c_str(), xNow, sText);
    CZSLProcess* pxProcess = p_pxContext != nullptr ? p_pxContext->GetProcess() : nullptr;
    if (pxProcess != nullptr) {
        // The report goes in as an argument and not as the format, so a percent sign in it is
        // harmless.
        pxProcess->Log("Zsl.VM", kiLogError, "%s", sText.c_str());
    }
    // Earlier output is flushed first so that it appears ahead of the report.
    std::fflush(stdout);
    std::fflush(stderr);
    std::fputs(sText.c_str(), stderr);
    std::fflush(stderr);
    ShowOrEnd(*p_pxMonitor, sText, p_bFatal);
}
