/*
 * Routes log lines into YLog and dump text to the debugger by installing two callbacks.
 */
#include "zemLog.h"

#include "yLog.h"
#include "yPlatform.h"

namespace {

void ProgramLogLine(const char* p_pkChannel, int32_t p_iLevel, const char* p_pkText)
{
    const int32_t iChannel = YLog::RegisterModule(p_pkChannel);
    // Passed through "%s" so that percent signs in the text are not read as formats.
    YLog::Print(YLogContext{iChannel, p_iLevel, nullptr, -1}, "%s", p_pkText);
}

void DebuggerText(const char* p_pkText)
{
    DebugPrintf("%s", p_pkText);
}

}  // namespace

bool ZEM::UseProgramLog()
{
    SetLogOutput(&ProgramLogLine);
    SetDumpOutput(&DebuggerText);
    return true;
}
