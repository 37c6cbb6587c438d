#include "zemLog.h"

#include <cstdarg>

namespace ZEM {

namespace {

constinit LogOutputFunc s_pfLogOutput = nullptr;
constinit DumpOutputFunc s_pfDumpOutput = nullptr;

}  // namespace

LogOutputFunc SetLogOutput(LogOutputFunc p_pfOutput)
{
    const LogOutputFunc pfOld = s_pfLogOutput;
    s_pfLogOutput = p_pfOutput;
    return pfOld;
}

DumpOutputFunc SetDumpOutput(DumpOutputFunc p_pfOutput)
{
    const DumpOutputFunc pfOld = s_pfDumpOutput;
    s_pfDumpOutput = p_pfOutput;
    return pfOld;
}

void LogPrint(const char* p_pkChannel, int32_t p_iLevel, const char* p_pkFormat, ...)
{
    if (s_pfLogOutput == nullptr) {
        return;
    }
    va_list xArgs;
    va_start(xArgs, p_pkFormat);
    YStr sText;
    sText.FormatV(p_pkFormat, xArgs);
    va_end(xArgs);
    s_pfLogOutput(p_pkChannel, p_iLevel, sText.c_str());
}

void DumpPrint(const char* p_pkFormat, ...)
{
    if (s_pfDumpOutput == nullptr) {
        return;
    }
    va_list xArgs;
    va_start(xArgs, p_pkFormat);
    YStr sText;
    sText.FormatV(p_pkFormat, xArgs);
    va_end(xArgs);
    s_pfDumpOutput(sText.c_str());
}

}  // namespace ZEM
