#pragma once
// Natives of the System, Network, Profiler and CIntrospection module
// (library flag 0x01) and the machine services they read, which only the
// Windows build has in full (the native build's stand-ins say less).
#include "zslMathLib.h"

#include "yem/DynArray.h"
#include "yem/yStr.h"

#include <cstdint>

class YProfiler;

// Profiler.TCPUTime: a processor cycle count.
struct CZslCpuTime
{
    uint64_t m_iCount = 0;
};

// CIntrospection and its records exist as a script surface only.
struct CZslIntrospection
{
    DynArray<int32_t> m_viEntries;
};
struct CZslMemberInfo
{
    int32_t m_iTypeId = -1;
    YStr m_sName;
};
struct CZslClassInfo
{
    int32_t m_iTypeId = -1;
    YStr m_sName;
    DynArray<CZslMemberInfo> m_vxMembers;
};

bool RegisterSystemModule(CZSLProcess& p_rxProcess);

// Milliseconds of a signed cycle count at p_iClockMHz; an unknown clock (0,
// as under Wine or in virtual machines) gives 0 and a log line.
float SystemLibCyclesToMs(int64_t p_iCycles, int32_t p_iClockMHz);
// What a script's limit request p_iRequest becomes under the host's
// ceiling (-1: the host set none): 1..ceiling, larger requests the
// ceiling; 0 and negatives keep p_iCurrent (and log a line) unless the
// host set no limit.
int32_t SystemLibScriptLimit(int32_t p_iRequest, int32_t p_iCeiling, int32_t p_iCurrent, const char* p_pkWhat);

// The machine services.
YStr SystemHostExecutablePath();
YStr SystemHostCommandLine();
YStr SystemHostOsName();
void SystemHostOsVersion(int32_t& po_riMajor, int32_t& po_riMinor);
YStr SystemHostCpuName();
int32_t SystemHostCpuMHz();
// The four bytes of the local address, first transmitted first.
void SystemHostLocalAddress(uint8_t po_viBytes[4]);
YProfiler& SystemHostProfiler();
void SystemHostDumpCallStack();
