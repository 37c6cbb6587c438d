#include "yem/yFileOpen.h"

#include "yem/yPlatform.h"

#include <windows.h>

#include <cstdlib>
#include <vector>

namespace {

YStr ExecutablePath()
{
    // Long enough for any path the system hands out.
    static const int32_t kiMax = 32768;
    std::vector<char> vcBuf(kiMax, 0);
    const DWORD iLen = GetModuleFileNameA(nullptr, vcBuf.data(), kiMax);
    const size_t iUsed = iLen < static_cast<DWORD>(kiMax) ? iLen : 0;
    vcBuf[iUsed] = 0;
    return YStr(vcBuf.data());
}

}  // namespace

void YFileLog::DebuggerLine(const char* p_pkLine)
{
    DebugPrintf("%s", p_pkLine);
}

bool OpenFileLog(const char* p_pkPath, bool p_bAppend)
{
    YFileLog& rxLog = YFileLog::Get();
    const bool bOpen = p_pkPath != nullptr || rxLog.IsOpen()
                           ? rxLog.Open(p_pkPath, p_bAppend)
                           : rxLog.Open((ExecutablePath() + "_filelog.txt").c_str(), false);
    static bool s_bCloseAtExit = false;
    if (bOpen && !s_bCloseAtExit) {
        s_bCloseAtExit = true;
        std::atexit([] { YFileLog::Get().Close(); });
    }
    return bOpen;
}
