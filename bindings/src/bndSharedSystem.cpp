// Natives of the version texts, the settings, the time manager and the game
// base. The Windows class shares the script runtime's own natives.
#include "bndShared.zslbind.h"
#include "yem/yConfig.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zem/zemSettings.h"
#include "zem/zemVersionInfo.h"
#include "zsl/zslConfigNatives.h"

#include <cmath>

namespace {

// Log channel of the refusal warning below. A call made without a configuration logs nothing, so a
// missing warning does not show that a write took place.
constexpr const char* kpkSettingsChannel = "Zem.Client.Settings";

// The configuration scripts read and write; null natively without a host
// configuration, where the methods answer false, 0 or empty and write
// nothing.
YConfig* BndSettingsConfig()
{
    // Asked anew on each call and not kept, so a native works on the target that is set at that
    // moment. Callers must test the result for null before they build a ZEM::CSettings on it.
    return CZslConfig::GetTarget();
}

// Where the client connects, where it loads data from and the script limits
// stay the host's.
bool BndSettingsMayWrite(const YStr& p_krsName)
{
    // The decision rests on the name alone, not on the value. Reads do not pass through here, so a
    // script can still read a protected setting.
    if (!CZslConfig::IsProtectedKey(p_krsName)) {
        return true;
    }
    // The refusal shows up in the log only: no VM error is raised, and the script's call returns
    // as if it had worked.
    YLogHook::Log(kpkSettingsChannel, kiLogWarn, "CSettings.Set: %s refused (host setting)", p_krsName.c_str());
    return false;
}

// T is deduced from the output pointer, so the type of the script's variable picks the
// CSettings::Get overload. The value is read into a local first; on false the caller's variable
// keeps its old content.
template <class T>
bool BndSettingsGet(const YStr& p_krsName, T* po_pxValue)
{
    YConfig* pxConfig = BndSettingsConfig();
    T xValue{};
    // The tests run left to right. The null test of pxConfig has to stay ahead of the dereference
    // in the last one.
    if (pxConfig == nullptr || po_pxValue == nullptr || !ZEM::CSettings(*pxConfig).Get(p_krsName, xValue)) {
        return false;
    }
    *po_pxValue = xValue;
    return true;
}

// Shared by the four Set natives, with T deduced from the value passed. It returns nothing, so a
// script has to read the setting back to learn whether it was stored.
template <class T>
void BndSettingsSet(const YStr& p_krsName, T p_xValue)
{
    YConfig* pxConfig = BndSettingsConfig();
    // The null test comes first, so without a configuration no refusal is logged either.
    if (pxConfig != nullptr && BndSettingsMayWrite(p_krsName)) {
        ZEM::CSettings(*pxConfig).Set(p_krsName, p_xValue);
    }
}

}  // namespace

// CVersionInfo
int32_t ZslNative_CVersionInfo_GetBuildNumber()
{
    return ZEM::CVersionInfo::GetBuildNumber();
}
YStr ZslNative_CVersionInfo_GetCompatibleVersionsString()
{
    return ZEM::CVersionInfo::GetCompatibleVersionsString();
}
YStr ZslNative_CVersionInfo_GetPublicVersion()
{
    return ZEM::CVersionInfo::GetVersionString();
}
YStr ZslNative_CVersionInfo_GetVersionDate()
{
    return ZEM::CVersionInfo::GetBuildDate();
}
YStr ZslNative_CVersionInfo_GetVersionInfoString()
{
    return ZEM::CVersionInfo::GetBuildName();
}

// CSettings
CBndSettings* ZslNative_CSettings_constructor(CClassInstance*)
{
    // The natives below take no object argument: two CSettings objects in a script read and write
    // the same configuration.
    return new CBndSettings();
}
bool ZslNative_CSettings_Get(const YStr& p_ksrName, float* po_frValue)
{
    // This and the numbered overloads differ only in the pointer type, which selects the instance
    // of BndSettingsGet.
    return BndSettingsGet(p_ksrName, po_frValue);
}
bool ZslNative_CSettings_Get_2(const YStr& p_ksrName, uint32_t* po_dwrValue)
{
    return BndSettingsGet(p_ksrName, po_dwrValue);
}
bool ZslNative_CSettings_Get_3(const YStr& p_ksrName, YStr* po_srValue)
{
    return BndSettingsGet(p_ksrName, po_srValue);
}
bool ZslNative_CSettings_Get_4(const YStr& p_ksrName, int32_t* po_irValue)
{
    return BndSettingsGet(p_ksrName, po_irValue);
}
YStr ZslNative_CSettings_GetAppTempDir()
{
    YConfig* pxConfig = BndSettingsConfig();
    // The ZEM::CSettings is a temporary wrapper built for this one call around the shared
    // configuration.
    return pxConfig != nullptr ? ZEM::CSettings(*pxConfig).GetAppTempDir() : YStr();
}
YStr ZslNative_CSettings_GetSubName(const YStr& p_ksrName, int32_t p_iEntryIdx)
{
    YConfig* pxConfig = BndSettingsConfig();
    return pxConfig != nullptr ? ZEM::CSettings(*pxConfig).GetSubName(p_ksrName, p_iEntryIdx) : YStr();
}
YStr ZslNative_CSettings_GetUserSettingsDir()
{
    YConfig* pxConfig = BndSettingsConfig();
    return pxConfig != nullptr ? ZEM::CSettings(*pxConfig).GetUserSettingsDir() : YStr();
}
int32_t ZslNative_CSettings_NumSubs(const YStr& p_ksrName)
{
    YConfig* pxConfig = BndSettingsConfig();
    // With 0 as the answer, a script loop over the sub-entries simply does not run.
    return pxConfig != nullptr ? ZEM::CSettings(*pxConfig).NumSubs(p_ksrName) : 0;
}
void ZslNative_CSettings_Rem(const YStr& p_ksrName, int32_t p_iEntryIdx)
{
    YConfig* pxConfig = BndSettingsConfig();
    // Removing counts as writing, so the name passes the same guard as Set. The entry index plays
    // no part in the guard and is handed on unchecked.
    if (pxConfig != nullptr && BndSettingsMayWrite(p_ksrName)) {
        ZEM::CSettings(*pxConfig).Rem(p_ksrName, p_iEntryIdx);
    }
}
void ZslNative_CSettings_RemAllSubs(const YStr& p_ksrName)
{
    YConfig* pxConfig = BndSettingsConfig();
    if (pxConfig != nullptr && BndSettingsMayWrite(p_ksrName)) {
        ZEM::CSettings(*pxConfig).RemAllSubs(p_ksrName);
    }
}
void ZslNative_CSettings_Save()
{
    YConfig* pxConfig = BndSettingsConfig();
    // Save names no setting, so there is nothing to hold against the protected keys; only the null
    // test applies.
    if (pxConfig != nullptr) {
        ZEM::CSettings(*pxConfig).Save();
    }
}
void ZslNative_CSettings_Set(const YStr& p_ksrName, const YStr& p_ksrValue)
{
    // T becomes YStr here, so the helper receives its own copy of the text.
    BndSettingsSet(p_ksrName, p_ksrValue);
}
void ZslNative_CSettings_Set_2(const YStr& p_ksrName, int32_t p_iValue)
{
    BndSettingsSet(p_ksrName, p_iValue);
}
void ZslNative_CSettings_Set_3(const YStr& p_ksrName, float p_fValue)
{
    BndSettingsSet(p_ksrName, p_fValue);
}
void ZslNative_CSettings_Set_4(const YStr& p_ksrName, uint32_t p_dwValue)
{
    BndSettingsSet(p_ksrName, p_dwValue);
}

// CTimeMgrBase
float ZslNative_CTimeMgrBase_GetFactor(ZEM::CTimeMgrBase*)
{
#if defined(_WIN32)
    // The factor comes from the process-wide clock and not from the manager, which is why the
    // parameter has no name. The sign is dropped: a rate of -1.5 is reported as 1.5.
    return static_cast<float>(std::fabs(Vesk::CGameClock::Get().GetRate()));
#else
    // The native build has no process game clock.
    return 0.0f;
#endif
}
Vesk::CGameTime ZslNative_CTimeMgrBase_GetGameStartTime(ZEM::CTimeMgrBase* p_pxSelf)
{
    // The manager's value is wrapped in a CGameTime, the type the script side receives for points
    // in time; GetTime does the same.
    return Vesk::CGameTime(p_pxSelf->GetGameStartTime());
}
float ZslNative_CTimeMgrBase_GetSecondsSinceGameStart(ZEM::CTimeMgrBase* p_pxSelf)
{
    return p_pxSelf->GetSecondsSinceGameStart();
}
Vesk::CGameTime ZslNative_CTimeMgrBase_GetTime(ZEM::CTimeMgrBase* p_pxSelf)
{
    return Vesk::CGameTime(p_pxSelf->GetTime());
}
float ZslNative_CTimeMgrBase_GetVirtualDayLength(ZEM::CTimeMgrBase* p_pxSelf)
{
    return p_pxSelf->GetVirtualDayLength();
}
float ZslNative_CTimeMgrBase_GetVirtualDayOffset(ZEM::CTimeMgrBase* p_pxSelf)
{
    return p_pxSelf->GetVirtualDayOffset();
}
float ZslNative_CTimeMgrBase_GetVirtualFactor(ZEM::CTimeMgrBase* p_pxSelf)
{
    // Read from the manager itself, unlike GetFactor, which asks the game clock.
    return p_pxSelf->GetVirtualFactor();
}
float ZslNative_CTimeMgrBase_GetVirtualNightOffset(ZEM::CTimeMgrBase* p_pxSelf)
{
    return p_pxSelf->GetVirtualNightOffset();
}
float ZslNative_CTimeMgrBase_GetVirtualTime(ZEM::CTimeMgrBase* p_pxSelf)
{
    return p_pxSelf->GetVirtualTime();
}
bool ZslNative_CTimeMgrBase_IsVirtualDay(ZEM::CTimeMgrBase* p_pxSelf)
{
    return p_pxSelf->IsVirtualDay();
}
