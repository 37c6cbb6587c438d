// The machine services from the base library's machine information, its
// section profiler and the Windows API.
#include "zslSystemLib.h"

#include "yem/yPlatform.h"
#include "yem/yProfiler.h"
#include "yem/ySysInfo.h"

#include <windows.h>

YStr SystemHostExecutablePath()
{
    // The buffer is one byte longer than the size given to the API, so the terminator written
    // below fits even when the path fills all MAX_PATH bytes. A failed call returns 0 and gives
    // the empty text.
    char acPath[MAX_PATH + 1] = {};
    const DWORD iLen = GetModuleFileNameA(nullptr, acPath, MAX_PATH);
    acPath[iLen < MAX_PATH ? iLen : MAX_PATH] = '\0';
    return YStr(acPath);
}

YStr SystemHostCommandLine()
{
    // This is the whole line as the process received it, program name included and not split into
    // arguments.
    const char* pkLine = GetCommandLineA();
    return YStr(pkLine != nullptr ? pkLine : "");
}

YStr SystemHostOsName()
{
    return YStr(YSysInfo::Get().m_acOsText);
}

void SystemHostOsVersion(int32_t& po_riMajor, int32_t& po_riMinor)
{
    po_riMajor = YSysInfo::Get().m_iOsMajor;
    po_riMinor = YSysInfo::Get().m_iOsMinor;
}

YStr SystemHostCpuName()
{
    return YStr(YSysInfo::Get().m_acCpuText);
}

int32_t SystemHostCpuMHz()
{
    return YSysInfo::Get().m_iCpuMHz;
}

void SystemHostLocalAddress(uint8_t po_viBytes[4])
{
    YIPAddr xAddr;
    YIPAddr::GetLocalHost(xAddr);
    // Bytes are handed over in GetByte order, index 0 first; the caller must supply room for four.
    for (int32_t i = 0; i < 4; ++i) {
        po_viBytes[i] = xAddr.GetByte(i);
    }
}

YProfiler& SystemHostProfiler()
{
    return YProfiler::Get();
}

void SystemHostDumpCallStack()
{
    YProfiler::Get().DumpCallstack();
}
