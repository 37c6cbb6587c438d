// Natives of the script classes CIOPath and YLog.
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zslBaseLib.zslbind.h"

namespace {

// Script lines go to "Zsl." and the script's module name; when the log has
// no room for another channel, to "Zsl".
void ScriptLogLine(int32_t p_iLevel, const YStr& p_krModule, const YStr& p_krMessage)
{
    const YStr sChannel = YStr("Zsl.") + p_krModule;
    YLogHook::Log(ZslLogChannelFits(sChannel.c_str()) ? sChannel.c_str() : "Zsl", p_iLevel, "%s", p_krMessage.c_str());
}

}  // namespace

#ifndef _WIN32
// Natively lines go only to the seam, which takes any channel.
bool ZslLogChannelFits(const char*)
{
    return true;
}
#endif

// CIOPath
CIOPath* ZslNative_CIOPath_constructor(CClassInstance*)
{
    return new CIOPath();
}
YStr ZslNative_CIOPath_Extension(CIOPath* p_pxSelf)
{
    return p_pxSelf->Extension();
}
YStr ZslNative_CIOPath_FilePart(CIOPath* p_pxSelf)
{
    return p_pxSelf->FilePart();
}
YStr ZslNative_CIOPath_GetPart(CIOPath* p_pxSelf, int32_t p_iPartIndex)
{
    return p_pxSelf->GetPart(p_iPartIndex);
}
bool ZslNative_CIOPath_GetParts(CIOPath* p_pxSelf, CZslStringArray& po_xrParts)
{
    DynArray<YStr> vsParts;
    const bool bAbsolute = p_pxSelf->GetParts(vsParts);
    po_xrParts.CopyFrom(vsParts);
    return bAbsolute;
}
void ZslNative_CIOPath_Init(CIOPath* p_pxSelf, const YStr& p_ksrOrg)
{
    p_pxSelf->Set(p_ksrOrg.c_str());
}
bool ZslNative_CIOPath_IsAbsolute(CIOPath* p_pxSelf)
{
    return p_pxSelf->IsAbsolute();
}
YStr ZslNative_CIOPath_PathPart(CIOPath* p_pxSelf)
{
    return p_pxSelf->PathPart();
}
YStr ZslNative_CIOPath_ToString(CIOPath* p_pxSelf)
{
    return p_pxSelf->GetPath();
}

// YLog
CZslLogFront* ZslNative_YLog_constructor(CClassInstance*)
{
    return new CZslLogFront();
}
void ZslNative_YLog_LogError(const YStr& p_ksrModule, const YStr& p_ksrMessage)
{
    ScriptLogLine(kiLogError, p_ksrModule, p_ksrMessage);
}
void ZslNative_YLog_LogInfo(const YStr& p_ksrModule, const YStr& p_ksrMessage)
{
    ScriptLogLine(kiLogInfo, p_ksrModule, p_ksrMessage);
}
void ZslNative_YLog_LogSpam(const YStr& p_ksrModule, const YStr& p_ksrMessage)
{
    ScriptLogLine(kiLogSpam, p_ksrModule, p_ksrMessage);
}
void ZslNative_YLog_LogWarn(const YStr& p_ksrModule, const YStr& p_ksrMessage)
{
    ScriptLogLine(kiLogWarn, p_ksrModule, p_ksrMessage);
}
