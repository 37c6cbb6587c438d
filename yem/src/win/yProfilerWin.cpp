#include "yProduct.h"
#include "yem/ySysInfo.h"
#include "yem/yPlatform.h"
#include "yem/yProfiler.h"

#include <windows.h>

#include <shlobj.h>

namespace {

void PrintLine(void*, const char* p_pkLine)
{
    DebugPrintf("%s", p_pkLine);
}

uint64_t ReadCounterNow()
{
    uint64_t iValue;
    return ReadTimeStampCounter(iValue);
}

int32_t MeasuredClockMHz()
{
    return YSysInfo::Get().m_iCpuMHz;
}

// Built before main like the rest of the base library.
[[maybe_unused]] YProfiler& g_rxStartupProfiler = YProfiler::Get();

}  // namespace

YProfiler& YProfiler::Get()
{
    static YProfiler& s_rxProfiler = *new YProfiler(&ReadCounterNow, &MeasuredClockMHz);
    return s_rxProfiler;
}

int64_t GetPerfTimeMs()
{
    return PerfCountToMs(YSysInfo::ReadPerfCounter(), YSysInfo::GetPerfFrequency());
}

void YProfiler::DumpCallstack() const
{
    DumpCallstack(&PrintLine, nullptr);
}

// A per-user folder: the drive root is not writable for ordinary users and
// is shared by everyone on the machine.
bool YProfiler::GetDumpFilePath(YStr& po_rsPath)
{
    char acFolder[MAX_PATH];
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT,
                                acFolder))) {
        return false;
    }
    const YStr ksProductFolder = YStr::Create("%s\\%s", acFolder, GetProductName());
    if (!CreateDirectoryA(ksProductFolder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        return false;
    }
    po_rsPath = ksProductFolder + "\\yscp_dump.txt";
    return true;
}

bool YProfiler::WriteDumpFile()
{
    YStr sPath;
    return GetDumpFilePath(sPath) && WriteReportFile(sPath.c_str());
}
