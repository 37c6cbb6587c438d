// The machine services where there is no Windows API (the native build):
// the executable and command line from /proc, no operating-system or
// processor texts, an unknown clock, the loopback address and a section
// profiler of the program's own.
#ifndef _WIN32
#include "zslSystemLib.h"

#include "yem/yProfiler.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <filesystem>

namespace {

uint64_t SystemHostSteadyTicks()
{
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

int32_t SystemHostNoClock()
{
    return 0;
}

}  // namespace

YStr SystemHostExecutablePath()
{
    std::error_code xError;
    return YStr(std::filesystem::read_symlink("/proc/self/exe", xError).string().c_str());
}

YStr SystemHostCommandLine()
{
    std::ifstream xIn("/proc/self/cmdline", std::ios::binary);
    std::string sLine((std::istreambuf_iterator<char>(xIn)), std::istreambuf_iterator<char>());
    while (!sLine.empty() && sLine.back() == '\0') {
        sLine.pop_back();
    }
    for (char& rcChar : sLine) {
        rcChar = rcChar == '\0' ? ' ' : rcChar;
    }
    return YStr(sLine.c_str());
}

YStr SystemHostOsName()
{
    return YStr();
}

void SystemHostOsVersion(int32_t& po_riMajor, int32_t& po_riMinor)
{
    po_riMajor = 0;
    po_riMinor = 0;
}

YStr SystemHostCpuName()
{
    return YStr();
}

int32_t SystemHostCpuMHz()
{
    return 0;
}

void SystemHostLocalAddress(uint8_t po_viBytes[4])
{
    po_viBytes[0] = 127;
    po_viBytes[1] = 0;
    po_viBytes[2] = 0;
    po_viBytes[3] = 1;
}

YProfiler& SystemHostProfiler()
{
    static YProfiler& s_rxProfiler = *new YProfiler(&SystemHostSteadyTicks, &SystemHostNoClock);
    return s_rxProfiler;
}

void SystemHostDumpCallStack() {}
#endif
