#include "yem/yLog.h"

#include "yem/yConfig.h"

#include <windows.h>

#include <vector>

namespace {

YStr ExePath()
{
    // Long enough for any path the system hands out.
    const DWORD kiMax = 32768;
    std::vector<char> vcBuf(kiMax, 0);
    const DWORD iLen = GetModuleFileNameA(nullptr, vcBuf.data(), kiMax);
    return iLen > 0 && iLen < kiMax ? YStr(vcBuf.data()) : YStr();
}

void ToDebugger(const char* p_pkLine)
{
    OutputDebugStringA(p_pkLine);
}

}  // namespace

YLog& YLog::Get()
{
    // The configuration is built first, inside this construction, so it is
    // destroyed after the log has carried out its pending save.
    static YLog s_xLog(&YConfig::GetGlobal(), ExePath().c_str(), &ToDebugger);
    return s_xLog;
}

int32_t YLog::RegisterModule(const char* p_pkName)
{
    return Get().AddModule(p_pkName);
}

int32_t YLog::Print(const YLogContext& p_krContext, const char* p_pkFormat, ...)
{
    va_list xArgs;
    va_start(xArgs, p_pkFormat);
    Get().WriteV(p_krContext, p_pkFormat, xArgs);
    va_end(xArgs);
    return 0;
}
