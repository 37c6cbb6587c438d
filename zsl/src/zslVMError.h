#pragma once
// Run-time errors of the virtual machine: the per-process monitor that
// records them and the one report path every failing operation takes.
#include <cstdint>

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

class CVMMonitor
{
public:
    bool m_bShowMessageBoxes = false;
    // Set: a report only records its code, for script code that polls it.
    bool m_bExceptionsDisabled = false;
    int32_t m_iLastVMError = kiVMErrNone;
};

// The text of a code; "unknown" outside the table.
const char* GetVMErrorText(int32_t p_iCode);

// Records the code on the monitor and, unless exceptions are disabled,
// writes the report to the process's log ("Zsl.VM") and to standard error.
void ReportVMError(CVMMonitor* p_pxMonitor, CVMContext* p_pxContext, int32_t p_iCode, bool p_bFatal);
