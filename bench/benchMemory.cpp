/*
 * Asks the system for the process's peak resident size and scales it to megabytes, from bytes on
 * Windows and from the kilobytes Linux reports in ru_maxrss elsewhere.
 */
#include "benchMemory.h"

#ifdef _WIN32
#include <windows.h>
// windows.h first: psapi.h needs its types.
#include <psapi.h>
#else
#include <sys/resource.h>
#endif

double PeakMegabytes()
{
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS xCounters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &xCounters, sizeof xCounters)) {
        return 0.0;
    }
    return static_cast<double>(xCounters.PeakWorkingSetSize) / (1024.0 * 1024.0);
#else
    rusage xUsage{};
    getrusage(RUSAGE_SELF, &xUsage);
    return static_cast<double>(xUsage.ru_maxrss) / 1024.0;
#endif
}
