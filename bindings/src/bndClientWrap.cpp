// The natives of "CClientWrap": the display, the flags, the application's
// objects, the mode's procedures and the profiles.
#include "bndClient.zslbind.h"
#include "bndNativeWindowObject.h"
#include "clnApp/clnClientWrap.h"
#include "clnApp/clnUserProfile.h"

#include "yem/yConfig.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"
#include "zsl/zslBindCall.h"
#include "zsl/zslInstProcRef.h"

#include <cmath>

namespace {

// The warnings of the natives below share this one channel.
constexpr const char* kpkWrapChannel = cln::CClientWrap::kpkChannel;

// Null without a current mode, with a log line naming the service.
CClient* WrapModeFor(const char* p_pkService)
{
    // Asked for anew at each call and not cached, so the answer follows a change of the mode.
    CClient* pxMode = cln::CClientWrap::GetCurrentClient();
    if (pxMode == nullptr) {
        ZEM::LogPrint(kpkWrapChannel, kiLogWarn, "%s: no current mode", p_pkService);
    }
    return pxMode;
}

// Copies the script's procedure into the given slot. A null source empties the slot, which is how
// a script takes its procedure off again.
void WrapStoreProc(CProcRef& p_rxTarget, const CProcRef* p_pkSource)
{
    if (p_pkSource != nullptr) {
        p_rxTarget = *p_pkSource;
    } else {
        p_rxTarget.Clear();
    }
}

// The current profile (the list loads it on first use), with a log line
// naming the service when there is none.
cln::CUserProfile* WrapProfile(const char* p_pkService)
{
    cln::IClientWrapHost* pxHost = cln::CClientWrap::GetHost();
    // Each step tests the one before it, so a missing application, list or profile all end as null
    // and share the single log line below.
    cln::CUserProfileList* pxList = pxHost != nullptr ? pxHost->GetUserProfileList() : nullptr;
    cln::CUserProfile* pxProfile = pxList != nullptr ? pxList->GetCurrentProfile() : nullptr;
    if (pxProfile == nullptr) {
        ZEM::LogPrint(kpkWrapChannel, kiLogWarn, "%s: no current user profile", p_pkService);
    }
    return pxProfile;
}

// Narrows the profile to its settings database. A null has already been logged by WrapProfile, so
// the callers only have to skip their work or fall back to a default.
CPropDB* WrapProfileSettings(const char* p_pkService)
{
    cln::CUserProfile* pxProfile = WrapProfile(p_pkService);
    return pxProfile != nullptr ? &pxProfile->GetPropDB() : nullptr;
}

// Without an application there is nothing to send through, and the call passes without a log line,
// unlike the profile lookup above.
void WrapSendProfile()
{
    if (cln::IClientWrapHost* pxHost = cln::CClientWrap::GetHost()) {
        pxHost->SendProfileSettings();
    }
}

}  // namespace

// The natives of this class take no object and reach everything through the static CClientWrap, so
// a script's instance needs only an empty placeholder.
bnd::CEvtPlaceholder* ZslNative_CClientWrap_constructor(CClassInstance*)
{
    return new bnd::CEvtPlaceholder();
}

bool ZslNative_CClientWrap_CanDoWindowMode()
{
    cln::IClientWrapHost* pxHost = cln::CClientWrap::GetHost();
    // The host pointer is tested first, so without an application the answer is a plain false. The
    // other yes-or-no questions to the host work the same way.
    return pxHost != nullptr && pxHost->CanDoWindowMode();
}

void ZslNative_CClientWrap_EnableMouseWrapAutoReset()
{
    if (cln::IClientWrapHost* pxHost = cln::CClientWrap::GetHost()) {
        pxHost->StartMouseWrap();
    }
}

// Either output may be null and is then skipped, independently of the other. Without an
// application the outputs that were given are set to 0, so the caller does not read stale values.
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
    // The && binds tighter than the ?:, so this reads as (host present and full screen) ? 1 : 0.
    return pxHost != nullptr && pxHost->IsFullScreen() ? 1 : 0;
}

void ZslNative_CClientWrap_SetFullColorClear(bool p_bOn)
{
    if (cln::IClientWrapHost* pxHost = cln::CClientWrap::GetHost()) {
        pxHost->SetFullColorClear(p_bOn);
    }
}

// GetRenderProc gives the mode's slot by reference, so the procedure lands in the mode that is
// current at this moment. Nothing here carries it over to a later mode. A null procedure clears
// the slot.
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

// In spite of its name, p_iDefValue is the value that gets written, not a fallback.
void ZslNative_CClientWrap_SetUserProfileValue(const YStr& p_ksrPath, int32_t p_iDefValue)
{
    if (CPropDB* pxSettings = WrapProfileSettings("SetUserProfileValue")) {
        pxSettings->SetValueI(p_ksrPath.c_str(), p_iDefValue);
        // Sent only after the store, so that the settings going out already hold the new value.
        // Ten calls in a row cause ten sends.
        WrapSendProfile();
    }
}

void ZslNative_CClientWrap_SetUserProfileValue_2(const YStr& p_ksrPath, const YStr& p_ksrValue)
{
    // Both overloads log under the same service name, so the warning does not tell whether the
    // integer or the text form was called.
    if (CPropDB* pxSettings = WrapProfileSettings("SetUserProfileValue")) {
        pxSettings->SetValueS(p_ksrPath.c_str(), p_ksrValue);
        WrapSendProfile();
    }
}

void ZslNative_CClientWrap_UpdateUserProfile()
{
    // Sends without writing anything. A script that used SetUserProfileValue does not need this as
    // well, since the setters send by themselves.
    WrapSendProfile();
}

int32_t ZslNative_CClientWrap_GetAllocatedMemoryYDL()
{
    // The old allocator's count; this client keeps none.
    return 0;
}

namespace {

// The application's flags; null without an application.
cln::SClientWrapFlags* WrapFlags()
{
    cln::IClientWrapHost* pxHost = cln::CClientWrap::GetHost();
    // The address of the application's own flags, not of a copy, so a write through this pointer
    // takes hold there directly.
    return pxHost != nullptr ? &pxHost->GetWrapFlags() : nullptr;
}

// The member pointer picks the flag, so one null check serves all the bool flags:
// &cln::SClientWrapFlags::m_bLevelIcons reads that member. Without an application every flag reads
// as false.
bool WrapFlag(bool cln::SClientWrapFlags::*p_pbFlag)
{
    const cln::SClientWrapFlags* pkFlags = WrapFlags();
    return pkFlags != nullptr && pkFlags->*p_pbFlag;
}

void WrapSetFlag(bool cln::SClientWrapFlags::*p_pbFlag, bool p_bOn)
{
    // Without an application the new value is dropped, not remembered for later.
    if (cln::SClientWrapFlags* pxFlags = WrapFlags()) {
        pxFlags->*p_pbFlag = p_bOn;
    }
}

}  // namespace

void ZslNative_CClientWrap_EnableAlternativeHitpointbarRendering(bool p_bEnabled)
{
    WrapSetFlag(&cln::SClientWrapFlags::m_bAltHitpointBars, p_bEnabled);
}

void ZslNative_CClientWrap_EnableFlatshades(bool p_bEnabled)
{
    WrapSetFlag(&cln::SClientWrapFlags::m_bFlatShades, p_bEnabled);
}

void ZslNative_CClientWrap_EnableLevelIcons(bool p_bEnabled)
{
    WrapSetFlag(&cln::SClientWrapFlags::m_bLevelIcons, p_bEnabled);
}

void ZslNative_CClientWrap_EnableLevelIconsOnSelection(bool p_bEnabled)
{
    WrapSetFlag(&cln::SClientWrapFlags::m_bLevelIconsOnSelection, p_bEnabled);
}

bool ZslNative_CClientWrap_GetLevelIconsEnabled()
{
    return WrapFlag(&cln::SClientWrapFlags::m_bLevelIcons);
}

bool ZslNative_CClientWrap_GetLevelIconsOnSelectionEnabled()
{
    return WrapFlag(&cln::SClientWrapFlags::m_bLevelIconsOnSelection);
}

YStr ZslNative_CClientWrap_GetDedicatedAutoConnect()
{
    const cln::SClientWrapFlags* pkFlags = WrapFlags();
    // Returned by value, so the script's text does not change when the flag is set again. Without
    // an application it is empty.
    return pkFlags != nullptr ? pkFlags->m_sDedicatedAutoConnect : YStr();
}

void ZslNative_CClientWrap_SetDedicatedAutoConnect(const YStr& p_sSpec)
{
    if (cln::SClientWrapFlags* pxFlags = WrapFlags()) {
        pxFlags->m_sDedicatedAutoConnect = p_sSpec;
    }
}

Vec3 ZslNative_CClientWrap_CalcWorldSpaceDisplacement(const Vec3& p_kvrOldLookAt, const Vec3& p_kvrEye,
                                                      float p_fScreenDX, float p_fScreenDY)
{
    cln::IClientWrapHost* pxHost = cln::CClientWrap::GetHost();
    // A zero displacement is the neutral fallback: added to a position, it moves nothing.
    return pxHost != nullptr ? pxHost->CalcWorldSpaceDisplacement(p_kvrOldLookAt, p_kvrEye, p_fScreenDX, p_fScreenDY)
                             : Vec3(0.0f, 0.0f, 0.0f);
}

bool ZslNative_CClientWrap_GetFOWEnabled()
{
    cln::IClientWrapHost* pxHost = cln::CClientWrap::GetHost();
    return pxHost != nullptr && pxHost->GetFOWEnabled();
}

void ZslNative_CClientWrap_SetFOWEnabled(bool p_bEnabled)
{
    if (cln::IClientWrapHost* pxHost = cln::CClientWrap::GetHost()) {
        pxHost->SetFOWEnabled(p_bEnabled);
    }
}

float ZslNative_CClientWrap_GetFullScreenGamma()
{
    cln::IClientWrapHost* pxHost = cln::CClientWrap::GetHost();
    // A gamma of 1 leaves the picture unchanged, which makes it the neutral answer without an
    // application.
    return pxHost != nullptr ? pxHost->GetGamma() : 1.0f;
}

void ZslNative_CClientWrap_SetFullScreenGamma(float p_kfGamma)
{
    // The device clamps the range, but a NaN passes every comparison.
    if (!std::isfinite(p_kfGamma)) {
        ZEM::LogPrint(kpkWrapChannel, kiLogWarn, "SetFullScreenGamma: not a finite value");
        // The gamma in force stays as it was. Infinities are turned away here together with NaN.
        return;
    }
    if (cln::IClientWrapHost* pxHost = cln::CClientWrap::GetHost()) {
        pxHost->SetGamma(p_kfGamma);
    }
}

void ZslNative_CClientWrap_SetResolution(int32_t p_iWidth, int32_t p_iHeight)
{
    // This goes to the static CClientWrap and not to the host, so the case without an application
    // is left to that function.
    cln::CClientWrap::SetResolution(p_iWidth, p_iHeight);
}

bool ZslNative_CClientWrap_PlayBink(const YStr& p_sFilename)
{
    cln::IClientWrapHost* pxHost = cln::CClientWrap::GetHost();
    // False covers both a missing application and a film that the host did not play; the script
    // cannot tell them apart.
    return pxHost != nullptr && pxHost->PlayBink(p_sFilename);
}

Vesk::CDragBox* ZslNative_CClientWrap_GetDragBox()
{
    CClient* pxMode = WrapModeFor("GetDragBox");
    // The address of the object the mode gives out, not a copy. A missing mode has been logged by
    // WrapModeFor already.
    return pxMode != nullptr ? &pxMode->GetDragBox() : nullptr;
}

Vesk::CFormPreview* ZslNative_CClientWrap_GetFormPreview()
{
    CClient* pxMode = WrapModeFor("GetFormPreview");
    return pxMode != nullptr ? &pxMode->GetFormPreview() : nullptr;
}

CClient* ZslNative_CClientWrap_GetClient()
{
    // WrapModeFor is passed by on purpose of the result alone: a script that merely asks whether
    // there is a mode gets null without the warning.
    return cln::CClientWrap::GetCurrentClient();
}

// The window rule: the desktop's script object, made at the first call, so
// every answer refers to one object.
ZEM::CDesktop* ZslNative_CClientWrap_GetDesktop(CBindCall& p_rxCall)
{
    CClient* pxMode = WrapModeFor("GetDesktop");
    ZEM::CDesktop* pxDesktop = pxMode != nullptr ? pxMode->GetDesktop() : nullptr;
    // A missing mode was already logged above, so this line is kept for a mode without a desktop,
    // and a call logs one reason at most.
    if (pxMode != nullptr && pxDesktop == nullptr) {
        ZEM::LogPrint(kpkWrapChannel, kiLogWarn, "GetDesktop: the mode has no desktop");
    }
    // ShowDesktop takes a reference, so it may run only when there is a desktop. Its result is
    // ignored because the same pointer is the answer either way.
    if (pxDesktop != nullptr) {
        // Without the class the answer is a wrapper of its own.
        (void)bnd::ShowDesktop(*pxDesktop, p_rxCall.GetProcess());
    }
    return pxDesktop;
}

CObjSelection* ZslNative_CClientWrap_GetSelection()
{
    CClient* pxMode = WrapModeFor("GetSelection");
    // The selection is a member of the mode, so this pointer is good only as long as that mode
    // exists.
    return pxMode != nullptr ? &pxMode->m_xSelection : nullptr;
}

Vesk::CCameraParams* ZslNative_CClientWrap_GetCamera()
{
    cln::IClientWrapHost* pxHost = cln::CClientWrap::GetHost();
    return pxHost != nullptr ? pxHost->GetCurrentCamera() : nullptr;
}

void ZslNative_CClientWrap_SetCamera(const Vesk::CCameraParams& p_kxrCamera)
{
    cln::IClientWrapHost* pxHost = cln::CClientWrap::GetHost();
    if (Vesk::CCameraParams* pxCamera = pxHost != nullptr ? pxHost->GetCurrentCamera() : nullptr) {
        // The fields are copied into the camera already in use and the object is not exchanged, so
        // pointers handed out by GetCamera go on referring to the current camera. Without a camera
        // nothing happens.
        pxCamera->CopyFields(p_kxrCamera);
    }
}

Vesk::CVeskConfig* ZslNative_CClientWrap_GetVeskConfig()
{
    cln::IClientWrapHost* pxHost = cln::CClientWrap::GetHost();
    // Null means either no application or an application without this object, and neither case is
    // logged here.
    return pxHost != nullptr ? pxHost->GetVeskConfig() : nullptr;
}

ZEM::CGameAttribs* ZslNative_CClientWrap_GetGlobalAttribs()
{
    cln::IClientWrapHost* pxHost = cln::CClientWrap::GetHost();
    return pxHost != nullptr ? pxHost->GetGlobalAttribs() : nullptr;
}

// The profile's own database, borrowed: the script's wrapper reports error 4
// once the profile is gone.
CZslPropDB* ZslNative_CClientWrap_GetUserProfile(CBindCall& p_rxCall)
{
    cln::CUserProfile* pxProfile = WrapProfile("GetUserProfile");
    // Leaves before the tie below, because without a profile there is no life to tie the result
    // to. The reason is in the log by now.
    if (pxProfile == nullptr) {
        return nullptr;
    }
    p_rxCall.TieResult(pxProfile->GetScriptLife());
    // Scripts get the profile's CZslPropDB, whereas the value functions of this class work on the
    // CPropDB from GetPropDB.
    return &pxProfile->GetScriptPropDB();
}

cln::CUserProfileList* ZslNative_CClientWrap_GetUserProfileList()
{
    cln::IClientWrapHost* pxHost = cln::CClientWrap::GetHost();
    return pxHost != nullptr ? pxHost->GetUserProfileList() : nullptr;
}

YStr ZslNative_CClientWrap_GetUserProfileValue(const YStr& p_ksrPath, const YStr& p_ksrDefValue)
{
    CPropDB* pxSettings = WrapProfileSettings("GetUserProfileValue");
    // Without a profile the script gets its own default back and nothing is stored. Unlike the
    // setters, this path does not send the settings.
    return pxSettings != nullptr ? pxSettings->GetSetValueS(p_ksrPath.c_str(), p_ksrDefValue) : p_ksrDefValue;
}

int32_t ZslNative_CClientWrap_GetUserProfileValueI(const YStr& p_ksrPath, int32_t p_iDefValue)
{
    CPropDB* pxSettings = WrapProfileSettings("GetUserProfileValueI");
    // The integer form follows the same rule: with no profile and a default of 5, the answer is 5.
    return pxSettings != nullptr ? pxSettings->GetSetValueI(p_ksrPath.c_str(), p_iDefValue) : p_iDefValue;
}

YStr ZslNative_CClientWrap_GetZemRelPath()
{
    cln::IClientWrapHost* pxHost = cln::CClientWrap::GetHost();
    return pxHost != nullptr ? pxHost->GetZemRelPath() : YStr();
}

YStr ZslNative_CClientWrap_GetUserSettingsDir()
{
    cln::IClientWrapHost* pxHost = cln::CClientWrap::GetHost();
    YConfig* pxConfig = pxHost != nullptr ? pxHost->GetConfig() : nullptr;
    // The application and its configuration can each be missing, and either way the script gets an
    // empty path.
    return pxConfig != nullptr ? pxConfig->GetUserProductPath() : YStr();
}

bool ZslNative_CClientWrap_HasServer()
{
    cln::IClientWrapHost* pxHost = cln::CClientWrap::GetHost();
    return pxHost != nullptr && pxHost->HasServer();
}
