#include "veskLogic/veskTechTreeLog.h"

#include "yLog.h"

#include <cstdarg>

namespace Vesk {

namespace {

YLog* g_pxLog = nullptr;
int32_t g_iChannel = -1;

} // namespace

void SetTechTreeLog(YLog* p_pxLog)
{
    g_pxLog = p_pxLog;
    g_iChannel = p_pxLog != nullptr ? p_pxLog->AddModule("VeskLogic.TechTree") : -1;
}

void TechTreeLog(int32_t p_iLevel, const char* p_pkFormat, ...)
{
    if (g_pxLog == nullptr) {
        return;
    }
    va_list xArgs;
    va_start(xArgs, p_pkFormat);
    g_pxLog->WriteV(YLogContext{g_iChannel, p_iLevel, nullptr, -1}, p_pkFormat, xArgs);
    va_end(xArgs);
}

} // namespace Vesk
