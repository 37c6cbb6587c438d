// The natives of "CClientWrap": the application's and the current mode's
// services for scripts.
#include "bndClient.zslbind.h"
#include "clnApp/clnClientWrap.h"
#include "clnApp/clnUserProfile.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zem/zemLog.h"
#include "zsl/zslInstProcRef.h"

namespace {

constexpr const char* kpkWrapChannel = "Zem.Client.ClientWrap";

// Null without a current mode, with a log line naming the service.
CClient* WrapModeFor(const char* p_pkService)
{
    CClient* pxMode = cln::CClientWrap::GetCurrentClient();
    if (pxMode == nullptr) {
        ZEM::LogPrint(kpkWrapChannel, kiLogWarn, "%s: no current mode", p_pkService);
    }
    return pxMode;
}

void WrapStoreProc(CProcRef& p_rxTarget, const CProcRef* p_pkSource)
{
    if (p_pkSource != nullptr) {
        p_rxTarget = *p_pkSource;
    } else {
        p_rxTarget.Clear();
    }
}

// The current profile's settings, with a log line naming the service when
// there are none.
CPropDB* WrapProfileSettings(const char* p_pkService)
{
    cln::IClientWrapHost* pxHost = cln::CClientWrap::GetHost();
    cln::CUserProfileList* pxList = pxHost != nullptr ? pxHost->GetUserProfileList() : nullptr;
    cln::CUserProfile* pxProfile = pxList != nullptr ? pxList->GetCurrentProfile() : nullptr;
    if (pxProfile == nullptr) {
        ZEM::LogPrint(kpkWrapChannel, kiLogWarn, "%s: no current user profile", p_pkService);
        return nullptr;
    }
    return &pxProfile->GetPropDB();
}

void WrapSendProfile()
{
    if (cln::IClientWrapHost* pxHost = cln::CClientWrap::GetHost()) {
        pxHost->SendProfileSettings();
    }
}

void WrapLog(int32_t p_iLevel, const YStr& p_krModule, const YStr& p_krText)
{
    const YStr sChannel = cln::CClientWrap::ScriptLogChannel(p_krModule);
    // Script text is data, never a format.
    YLogHook::LogText(sChannel.c_str(), p_iLevel, p_krText.c_str());
}

}  // namespace

bnd::CEvtPlaceholder* ZslNative_CClientWrap_constructor(CClassInstance*)
{
    return new bnd::CEvtPlaceholder();
}

bool ZslNative_CClientWrap_CanDoWindowMode()
{
    cln::IClientWrapHost* pxHost = cln::CClientWrap::GetHost();
    return pxHost != nullptr && pxHost->CanDoWindowMode();
}

void ZslNative_CClientWrap_EnableMouseWrapAutoReset()
{
    if (cln::IClientWrapHost* pxHost = cln::CClientWrap::GetHost()) {
        pxHost->StartMouseWrap();
    }
}

void ZslNative_CClientWrap_GetResolution(int32_t* po_riWidth, int32_t* po_riHeight)
{
    cln::IClientWrapHost* pxHost = cln::CClientWrap::GetHost();
    if (po_riWidth != nullptr) {
        *po_riWidth = pxHost != nullptr ? pxHost->GetWidth() : 0;
    }
    if (po_riHeight != nullptr) {
        *po_riHeight = pxHost != nullptr ? pxHost->GetHeight() : 0;
    }
}

int32_t ZslNative_CClientWrap_IsFullScreen()
{
    cln::IClientWrapHost* pxHost = cln::CClientWrap::GetHost();
    return pxHost != nullptr && pxHost->IsFullScreen() ? 1 : 0;
}

void ZslNative_CClientWrap_LogError(const YStr& p_sModule, const YStr& p_sText)
{
    WrapLog(kiLogError, p_sModule, p_sText);
}

void ZslNative_CClientWrap_LogInfo(const YStr& p_sModule, const YStr& p_sText)
{
    WrapLog(kiLogInfo, p_sModule, p_sText);
}

void ZslNative_CClientWrap_LogSpam(const YStr& p_sModule, const YStr& p_sText)
{
    WrapLog(kiLogSpam, p_sModule, p_sText);
}

void ZslNative_CClientWrap_LogWarning(const YStr& p_sModule, const YStr& p_sText)
{
    WrapLog(kiLogWarn, p_sModule, p_sText);
}

void ZslNative_CClientWrap_SetFullColorClear(bool p_bOn)
{
    if (cln::IClientWrapHost* pxHost = cln::CClientWrap::GetHost()) {
        pxHost->SetFullColorClear(p_bOn);
    }
}

void ZslNative_CClientWrap_SetProcRefRender(const CProcRef* p_pkProc)
{
    if (CClient* pxMode = WrapModeFor("SetProcRefRender")) {
        WrapStoreProc(pxMode->GetRenderProc(), p_pkProc);
    }
}

void ZslNative_CClientWrap_SetProcRefTick(const CProcRef* p_pkProc)
{
    if (CClient* pxMode = WrapModeFor("SetProcRefTick")) {
        WrapStoreProc(pxMode->GetTickProc(), p_pkProc);
    }
}

void ZslNative_CClientWrap_ToggleFullScreen()
{
    if (cln::IClientWrapHost* pxHost = cln::CClientWrap::GetHost()) {
        pxHost->ToggleFullScreen();
    }
}

void ZslNative_CClientWrap_SetUserProfileValue(const YStr& p_ksrPath, int32_t p_iDefValue)
{
    if (CPropDB* pxSettings = WrapProfileSettings("SetUserProfileValue")) {
        pxSettings->SetValueI(p_ksrPath.c_str(), p_iDefValue);
        WrapSendProfile();
    }
}

void ZslNative_CClientWrap_SetUserProfileValue_2(const YStr& p_ksrPath, const YStr& p_ksrValue)
{
    if (CPropDB* pxSettings = WrapProfileSettings("SetUserProfileValue")) {
        pxSettings->SetValueS(p_ksrPath.c_str(), p_ksrValue);
        WrapSendProfile();
    }
}

void ZslNative_CClientWrap_UpdateUserProfile()
{
    WrapSendProfile();
}

int32_t ZslNative_CClientWrap_GetAllocatedMemoryYDL()
{
    // The old allocator's count; this client keeps none.
    return 0;
}
