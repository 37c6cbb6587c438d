#pragma once
// Run-time errors of the virtual machine: the per-process monitor that
// records them and the one report path every failing operation takes.
// The report appends to the crash log, writes the log and standard error,
// and for a fatal error either lets the user continue (message box) or ends
// the program. Box and program end go through replaceable hooks so hosts
// and tests decide what "show" and "end" mean.
#include "yem/yStr.h"
#include "zsl/zslCrashLog.h"

#include <cstdint>

class CProcCode;
class CVMContext;

constexpr int32_t kiVMErrNone = 0;
constexpr int32_t kiVMErrIllegalOpcode = 1;
constexpr int32_t kiVMErrDivByZero = 2;
constexpr int32_t kiVMErrPureVirtual = 3;
constexpr int32_t kiVMErrInvalidPointer = 4;
constexpr int32_t kiVMErrIllegalDelete = 5;
constexpr int32_t kiVMErrArrayBounds = 6;
constexpr int32_t kiVMErrInvalidProcRef = 7;
constexpr int32_t kiVMErrStackCorrupted = 8;
constexpr int32_t kiVMErrCallDepth = 9;
constexpr int32_t kiVMErrStackSize = 10;
constexpr int32_t kiVMErrInstructions = 11;
constexpr int32_t kiVMErrPointerInvalidated = 12;
constexpr int32_t kiVMErrInternal = 13;
constexpr int32_t kiVMErrUnknown = -1;

// Consulted by the interpreter before every instruction; false skips the
// instruction (the same word is stepped again). The monitor releases it.
class CVMDebugHook
{
public:
    virtual bool OnStep(CVMContext& p_rxContext) = 0;
    virtual void Release() = 0;

protected:
    virtual ~CVMDebugHook() = default;
};

// What a fatal report does with the user and the program.
struct CVMFatalHooks
{
    // Shows the report; returns true to go on (Yes or OK). Null: no box.
    bool (*m_pfnShowBox)(const char* p_pkText, const char* p_pkCaption, bool p_bQuestion) = nullptr;
    // Ends the program; the default flushes, marks the program terminating
    // and exits. A test hook may return instead.
    void (*m_pfnTerminate)(int32_t p_iExitCode) = nullptr;
    // The crash log stamp.
    CCrashTime (*m_pfnNow)() = nullptr;
};

// The hooks every new monitor starts with (the default terminator and the
// local clock; no box unless the host installs one).
CVMFatalHooks& VMFatalDefaults();
// Flushes every stream, sets the terminating flag and exits with the code.
[[noreturn]] void TerminateAfterVMError(int32_t p_iExitCode);
// Program-wide: once set, reports only record their code.
bool IsVMTerminating();

class CVMMonitor
{
public:
    CVMMonitor();
    CVMMonitor(const CVMMonitor&) = delete;
    CVMMonitor& operator=(const CVMMonitor&) = delete;
    ~CVMMonitor();

    void SetDebugHook(CVMDebugHook* p_pxHook);
    CVMDebugHook* GetDebugHook() const { return m_pxDebugHook; }

    bool m_bShowMessageBoxes = false;
    // Set: a report only records its code, for script code that polls it.
    bool m_bExceptionsDisabled = false;
    int32_t m_iLastVMError = kiVMErrNone;
    CVMFatalHooks m_xHooks;
    YStr m_sCrashLogPath;

private:
    CVMDebugHook* m_pxDebugHook = nullptr;
};

// The text of a code; "unknown" outside the table.
const char* GetVMErrorText(int32_t p_iCode);

// "File: '%s', Line: %i" for the instruction before p_iIP.
YStr GetCodeLocationText(const CProcCode* p_pkProc, int32_t p_iIP);

// Records the code on the monitor and, unless exceptions are disabled or
// the program is ending, writes the report with the context's crash text.
// While the context unwinds after an earlier error nothing new is reported.
void ReportVMError(CVMMonitor* p_pxMonitor, CVMContext* p_pxContext, int32_t p_iCode, bool p_bFatal);
