// Filesystem.CPerforce over CPerforceClient. The client library is not in
// this build: the program's layer reports "no server" on every command.
#include "zslFilesystemLib.h"
#include "zslFilesystemLib.zslbind.h"
#include "zslInstArray.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <atomic>

namespace {

// Shared by the whole process. Null means that new clients get their layer from ZslNewPerforceApi.
std::atomic<ZslPerforceApiFactory> g_pfnPerforceFactory{nullptr};

}  // namespace

// Hands back the previous factory so that the caller can restore it later. Clients that already
// exist keep the layer they were built with.
ZslPerforceApiFactory ZslSetPerforceApiFactory(ZslPerforceApiFactory p_pfnFactory)
{
    return g_pfnPerforceFactory.exchange(p_pfnFactory);
}

CPerforceClient* ZslNative_Filesystem_CPerforce_constructor(CClassInstance*)
{
    // Loaded once, so the null test and the call use the same pointer even if another thread swaps
    // the factory in between.
    const ZslPerforceApiFactory pfnFactory = g_pfnPerforceFactory.load();
    return new CPerforceClient(pfnFactory != nullptr ? pfnFactory() : ZslNewPerforceApi());
}
bool ZslNative_Filesystem_CPerforce_DoCommand(CPerforceClient* p_pxSelf, const YStr& p_ksrCommand,
                                              const YStr& p_ksrArgs)
{
    return p_pxSelf->DoCommand(p_ksrCommand, p_ksrArgs);
}
// DoCommand, DoCommandArgs and GetServerInfo each empty the error text first, so this belongs to
// the latest of them.
YStr ZslNative_Filesystem_CPerforce_GetErrorMsg(CPerforceClient* p_pxSelf)
{
    return YStr(p_pxSelf->GetErrorMsg().c_str());
}
bool ZslNative_Filesystem_CPerforce_GetOutput(CPerforceClient* p_pxSelf, int32_t p_iIndex, CNamedValueList& po_xrVL)
{
    return p_pxSelf->GetOutput(p_iIndex, po_xrVL);
}
int32_t ZslNative_Filesystem_CPerforce_GetOutputCount(CPerforceClient* p_pxSelf)
{
    return p_pxSelf->GetOutputCount();
}
bool ZslNative_Filesystem_CPerforce_GetServerInfo(CPerforceClient* p_pxSelf, CNamedValueList& po_xrInfo)
{
    return p_pxSelf->GetServerInfo(po_xrInfo);
}
bool ZslNative_Filesystem_CPerforce_HadError(CPerforceClient* p_pxSelf)
{
    return p_pxSelf->HadError();
}
void ZslNative_Filesystem_CPerforce_SetClient(CPerforceClient* p_pxSelf, const YStr& p_ksrText)
{
    p_pxSelf->SetClient(p_ksrText);
}
void ZslNative_Filesystem_CPerforce_SetHost(CPerforceClient* p_pxSelf, const YStr& p_ksrText)
{
    p_pxSelf->SetHost(p_ksrText);
}
void ZslNative_Filesystem_CPerforce_SetHostPort(CPerforceClient* p_pxSelf, const YStr& p_ksrText)
{
    p_pxSelf->SetHostPort(p_ksrText);
}
void ZslNative_Filesystem_CPerforce_SetPassword(CPerforceClient* p_pxSelf, const YStr& p_ksrText)
{
    p_pxSelf->SetPassword(p_ksrText);
}
void ZslNative_Filesystem_CPerforce_SetUser(CPerforceClient* p_pxSelf, const YStr& p_ksrText)
{
    p_pxSelf->SetUser(p_ksrText);
}
// Passes each array element as one argument: "my file.txt" stays whole, where DoCommand would
// split it into two.
bool ZslNative_Filesystem_CPerforce_DoCommandArgs(CPerforceClient* p_pxSelf, const YStr& p_ksrCommand,
                                                  CClassInstance* p_asArgs)
{
    // The cast gives null both for a null argument and for an object that is not an array. Either
    // way the command runs without arguments.
    const CInstArray* pkArray = dynamic_cast<const CInstArray*>(p_asArgs);
    std::vector<std::string> vsArgs;
    // The element type must be settled here because the loop below casts live data to YStr
    // unchecked. An empty array passes whatever its element type. A refusal returns before the
    // client is touched, so its error text and records stay as they were.
    if (pkArray != nullptr && pkArray->NumEntries() > 0 && pkArray->GetElementType() != kiTypeString) {
        YLogHook::Log("Zsl.SystemLib", kiLogWarn, "Filesystem.CPerforce.DoCommandArgs: arguments must be strings");
        return false;
    }
    for (int32_t i = 0; pkArray != nullptr && i < pkArray->NumEntries(); ++i) {
        const CClassInstance* pkElement = pkArray->GetElement(i);
        const YStr* pkText = pkElement != nullptr ? static_cast<const YStr*>(pkElement->GetLiveData()) : nullptr;
        // A null element or null text becomes an empty argument instead of being skipped, so the
        // arguments after it keep their positions.
        vsArgs.push_back(pkText != nullptr && pkText->c_str() != nullptr ? pkText->c_str() : "");
    }
    return p_pxSelf->DoCommandArgs(p_ksrCommand, vsArgs);
}
