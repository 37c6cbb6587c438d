#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yPlatform.h"

void YLogHook::ProgramLine(const char* p_pkChannel, int32_t p_iLevel, const char* p_pkText, const YLogPos& p_krPos)
{
    if (p_pkChannel[0] == 0) {
        DebugPrintf("%s", p_pkText);
        return;
    }
    const int32_t iChannel = YLog::RegisterModule(p_pkChannel);
    YLog::Print(YLogContext{iChannel, p_iLevel, p_krPos.m_pkFile, p_krPos.m_iLine}, "%s", p_pkText);
}
