/*
 * Formats an access violation as up to three text items in one stack buffer, handing each to the
 * print callback before the next overwrites it.
 */
#include "yCrashReport.h"

#include "yem/yPlatform.h"

#include <cstdio>

namespace {

const char kacViolation[] =
    "EXCEPTION_ACCESS_VIOLATION: The thread tried to read from or write to a virtual address for which it "
    "does not have the appropriate access.";

using CrashLine = char[kiDebugPrintfMax + 1];

}  // namespace

void WriteCrashReport(const YCrashFacts& p_krFacts, YCrashInfoFunc p_pfInfo, YCrashPrintFunc p_pfPrint)
{
    CrashLine vcLine;
    // At least eight digits, and all sixteen of a 64-bit address.
    std::snprintf(vcLine, sizeof(vcLine), "Exception information -----------------\nWin32Exception at %08llx: %s",
                  static_cast<unsigned long long>(p_krFacts.m_iCodeAddress), kacViolation);
    p_pfPrint(vcLine);
    // The header is already printed here, so a fault inside the callback costs only the items
    // after it.
    if (p_pfInfo != nullptr) {
        const YStr ksInfo = p_pfInfo();
        if (!ksInfo.IsEmpty()) {
            std::snprintf(vcLine, sizeof(vcLine), "Info: %s", ksInfo.c_str());
            p_pfPrint(vcLine);
        }
    }
    if (p_krFacts.m_bHasDataAddress) {
        // A read of address 0x10 gives "Invalid read access to 0x00000010".
        std::snprintf(vcLine, sizeof(vcLine), "Invalid %s access to 0x%08llx", p_krFacts.m_bWrite ? "write" : "read",
                      static_cast<unsigned long long>(p_krFacts.m_iDataAddress));
        p_pfPrint(vcLine);
    }
}
