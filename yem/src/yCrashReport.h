#pragma once
// The report that the application shell prints when an access violation
// escapes the main loop.
#include "yem/yStr.h"

#include <cstdint>

// What the report tells about one access violation.
struct YCrashFacts
{
    uint64_t m_iCodeAddress = 0;  // the faulting instruction
    uint64_t m_iDataAddress = 0;  // the address it tried to reach
    bool m_bWrite = false;
    bool m_bHasDataAddress = false;  // the exception record named that address
};

// Supplies the application's crash information; may be null.
using YCrashInfoFunc = YStr (*)();
// Receives one item of the report.
using YCrashPrintFunc = void (*)(const char* p_pkText);

// Prints the report in up to three items: the header with the code address,
// "Info: " with the crash information when it is not empty, and the access
// line when the faulting address is known. Addresses keep their full width.
// Each item is cut to the length that DebugPrintf writes.
void WriteCrashReport(const YCrashFacts& p_krFacts, YCrashInfoFunc p_pfInfo, YCrashPrintFunc p_pfPrint);

// (Windows) Calls p_pfBody(p_pCtx) inside an exception frame that prints the
// report through DebugPrintf for access violations, with the application's
// GetCrashInfo, and lets every exception go on to outer handlers. A fault
// inside the report ends the report and is swallowed. Returns the body's
// result.
int32_t CallWithCrashReport(int32_t (*p_pfBody)(void*), void* p_pCtx);
