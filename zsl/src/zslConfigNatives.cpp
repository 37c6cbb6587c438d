// Natives of the script class CConfig: each forwards to the base library's
// configuration object over the sub-path. Writes (and keys a GetSet would
// create) of the host's own settings are refused with a log line.
#include "zsl/zslConfigNatives.h"

#include "yem/yConfig.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zslBaseLib.zslbind.h"

#include <cstring>

namespace {

constexpr const char* kpkConfigChannel = "Zsl.SystemLib";
// Keys (and the keys below them) that decide the script limits, where the
// client connects and where it loads its data from.
constexpr const char* kapkConfigHostKeys[] = {
    "Client/ZSLExecutionLimits",
    "Vesk/Network/LocalDataAddress",
    "Vesk/Network/AlwaysRouteRemote",
    "Vesk/Global/ZemRelPath",
};

// Holds the one target that all CConfig objects share. It is a reference to a pointer, so
// SetTarget can write through it; the configuration itself is not owned and must stay alive while
// it is set.
YConfig*& ConfigTargetSlot()
{
    static YConfig* s_pxTarget = nullptr;
    return s_pxTarget;
}

// The configuration, or null with one log line for the first call that
// finds none.
YConfig* ConfigTargetOrLog()
{
    YConfig* pxConfig = CZslConfig::GetTarget();
    // The flag is never reset: once the line is logged, a target that is set and later taken away
    // again causes no second line.
    static bool s_bLogged = false;
    if (pxConfig == nullptr && !s_bLogged) {
        s_bLogged = true;
        YLogHook::Log(kpkConfigChannel, kiLogInfo, "CConfig: no configuration here, defaults given");
    }
    return pxConfig;
}

// Joins the two parts with no separator of its own, so it relies on the folder form SetSubPath
// gives the sub-path. The checks below get this full key, so a protected name cannot be split
// between sub-path and path.
YStr ConfigKey(const CZslConfig* p_pkSelf, const YStr& p_krsPath)
{
    return p_pkSelf->GetSubPath() + p_krsPath;
}

// False (and a log line) for a key scripts may not write. White space
// splits a name when the settings file is read again ("Network/x
// LocalDataAddress" would come back as a host setting), so it is refused.
bool ConfigMayWrite(const YStr& p_krsKey)
{
    // Checked before the host keys, so a key with a space is refused whether or not it names a
    // host setting.
    if (std::strpbrk(p_krsKey.c_str(), " \t\r\n") != nullptr) {
        YLogHook::Log(kpkConfigChannel, kiLogWarn, "CConfig: write to '%s' refused (white space in the key)",
                      p_krsKey.c_str());
        return false;
    }
    if (!CZslConfig::IsProtectedKey(p_krsKey)) {
        return true;
    }
    YLogHook::Log(kpkConfigChannel, kiLogWarn, "CConfig: write to %s refused (host setting)", p_krsKey.c_str());
    return false;
}

// Whether a GetSet may create a missing key: a key that exists is only
// read, so only a missing protected key is refused.
bool ConfigMayCreate(YConfig& p_rxConfig, const YStr& p_krsKey)
{
    // The order matters: ConfigMayWrite logs a refusal, so it is asked only when the key is
    // missing. An existing host setting therefore reads through GetSet without a log line.
    return p_rxConfig.Exists(p_krsKey.c_str()) || ConfigMayWrite(p_krsKey);
}

}  // namespace

void CZslConfig::SetTarget(YConfig* p_pxConfig)
{
    ConfigTargetSlot() = p_pxConfig;
}

// On Windows an unset target falls back to the global configuration, so null comes back on other
// platforms only. The natives still test for null everywhere, which keeps them the same on both.
YConfig* CZslConfig::GetTarget()
{
#if defined(_WIN32)
    if (ConfigTargetSlot() == nullptr) {
        return &YConfig::GetGlobal();
    }
#endif
    return ConfigTargetSlot();
}

void CZslConfig::SetSubPath(const YStr& p_krsSubPath)
{
    // Normalised once here, so ConfigKey can simply append the path on each call.
    m_sSubPath = YConfig::FolderForm(p_krsSubPath);
}

bool CZslConfig::IsProtectedKey(const YStr& p_krsKey)
{
    YStr sKey = p_krsKey;
    // Both slash styles are brought to one form first, on a copy; the caller's key stays as
    // written.
    sKey.Replace('\\', '/');
    for (const char* pkHostKey : kapkConfigHostKeys) {
        const int32_t iLength = static_cast<int32_t>(std::strlen(pkHostKey));
        // The character after the match must end the key or start a deeper level.
        // "Client/ZSLExecutionLimits" has 25 characters, so "Client/ZSLExecutionLimits/Steps" is
        // protected by the '/' at index 25, while "Client/ZSLExecutionLimitsOld" has an 'O' there
        // and is not.
        if (sKey.Compare(pkHostKey, iLength) == 0 && (sKey.GetAt(iLength) == '/' || sKey.GetAt(iLength) == 0)) {
            return true;
        }
    }
    return false;
}

CZslConfig* ZslNative_CConfig_constructor(CClassInstance*)
{
    return new CZslConfig();
}
CZslConfig* ZslNative_CConfig_constructor_2(CClassInstance*, const YStr& p_ksrSubPath)
{
    CZslConfig* pxConfig = new CZslConfig();
    pxConfig->SetSubPath(p_ksrSubPath);
    return pxConfig;
}
bool ZslNative_CConfig_Exists(CZslConfig* p_pxSelf, const YStr& p_ksrPath)
{
    YConfig* pxConfig = ConfigTargetOrLog();
    // Without a configuration no key exists. Reading is not restricted: host settings can be
    // queried here and in the Get natives, as only writes pass through ConfigMayWrite.
    return pxConfig != nullptr && pxConfig->Exists(ConfigKey(p_pxSelf, p_ksrPath).c_str());
}
bool ZslNative_CConfig_GetB(CZslConfig* p_pxSelf, const YStr& p_ksrPath, bool p_bDefault)
{
    YConfig* pxConfig = ConfigTargetOrLog();
    return pxConfig != nullptr ? pxConfig->GetB(ConfigKey(p_pxSelf, p_ksrPath).c_str(), p_bDefault) : p_bDefault;
}
int32_t ZslNative_CConfig_GetE(CZslConfig* p_pxSelf, const YStr& p_ksrPath, const YStr& p_ksrChoices,
                               int32_t p_iDefault)
{
    YConfig* pxConfig = ConfigTargetOrLog();
    // The choices are not looked at without a configuration, so the default is returned even if it
    // matches none of them.
    if (pxConfig == nullptr) {
        return p_iDefault;
    }
    return pxConfig->GetE(ConfigKey(p_pxSelf, p_ksrPath).c_str(), p_ksrChoices.c_str(), p_iDefault);
}
float ZslNative_CConfig_GetF(CZslConfig* p_pxSelf, const YStr& p_ksrPath, float p_fDefault)
{
    YConfig* pxConfig = ConfigTargetOrLog();
    return pxConfig != nullptr ? pxConfig->GetF(ConfigKey(p_pxSelf, p_ksrPath).c_str(), p_fDefault) : p_fDefault;
}
int32_t ZslNative_CConfig_GetI(CZslConfig* p_pxSelf, const YStr& p_ksrPath, int32_t p_iDefault)
{
    YConfig* pxConfig = ConfigTargetOrLog();
    return pxConfig != nullptr ? pxConfig->GetI(ConfigKey(p_pxSelf, p_ksrPath).c_str(), p_iDefault) : p_iDefault;
}
YStr ZslNative_CConfig_GetS(CZslConfig* p_pxSelf, const YStr& p_ksrPath)
{
    YConfig* pxConfig = ConfigTargetOrLog();
    // This form has no default parameter, so a script gets an empty string when there is no
    // configuration.
    return pxConfig != nullptr ? pxConfig->GetS(ConfigKey(p_pxSelf, p_ksrPath).c_str()) : YStr();
}
YStr ZslNative_CConfig_GetS_2(CZslConfig* p_pxSelf, const YStr& p_ksrPath, const YStr& p_ksrDefault)
{
    YConfig* pxConfig = ConfigTargetOrLog();
    if (pxConfig == nullptr) {
        return p_ksrDefault;
    }
    return pxConfig->GetS(ConfigKey(p_pxSelf, p_ksrPath).c_str(), p_ksrDefault.c_str());
}
// Pattern of the GetSet natives: the key is built once, then checked for creation. With no
// configuration the default is returned, with a refused key a plain read answers, and otherwise
// GetSet may store the default.
bool ZslNative_CConfig_GetSetB(CZslConfig* p_pxSelf, const YStr& p_ksrPath, bool p_bDefault)
{
    YConfig* pxConfig = ConfigTargetOrLog();
    const YStr sKey = ConfigKey(p_pxSelf, p_ksrPath);
    if (pxConfig == nullptr || !ConfigMayCreate(*pxConfig, sKey)) {
        // Reached for two reasons, so the pointer is tested again. A refused key is read with
        // GetB, which leaves the configuration unchanged and still gives the script a value.
        return pxConfig != nullptr ? pxConfig->GetB(sKey.c_str(), p_bDefault) : p_bDefault;
    }
    return pxConfig->GetSetB(sKey.c_str(), p_bDefault);
}
int32_t ZslNative_CConfig_GetSetE(CZslConfig* p_pxSelf, const YStr& p_ksrPath, const YStr& p_ksrChoices,
                                  int32_t p_iDefault)
{
    YConfig* pxConfig = ConfigTargetOrLog();
    const YStr sKey = ConfigKey(p_pxSelf, p_ksrPath);
    if (pxConfig == nullptr || !ConfigMayCreate(*pxConfig, sKey)) {
        // What GetSetE gives for a key it does not create: the default as it is.
        return p_iDefault;
    }
    return pxConfig->GetSetE(sKey.c_str(), p_ksrChoices.c_str(), p_iDefault);
}
float ZslNative_CConfig_GetSetF(CZslConfig* p_pxSelf, const YStr& p_ksrPath, float p_fDefault)
{
    YConfig* pxConfig = ConfigTargetOrLog();
    const YStr sKey = ConfigKey(p_pxSelf, p_ksrPath);
    if (pxConfig == nullptr || !ConfigMayCreate(*pxConfig, sKey)) {
        return pxConfig != nullptr ? pxConfig->GetF(sKey.c_str(), p_fDefault) : p_fDefault;
    }
    return pxConfig->GetSetF(sKey.c_str(), p_fDefault);
}
int32_t ZslNative_CConfig_GetSetI(CZslConfig* p_pxSelf, const YStr& p_ksrPath, int32_t p_iDefault)
{
    YConfig* pxConfig = ConfigTargetOrLog();
    const YStr sKey = ConfigKey(p_pxSelf, p_ksrPath);
    if (pxConfig == nullptr || !ConfigMayCreate(*pxConfig, sKey)) {
        return pxConfig != nullptr ? pxConfig->GetI(sKey.c_str(), p_iDefault) : p_iDefault;
    }
    return pxConfig->GetSetI(sKey.c_str(), p_iDefault);
}
YStr ZslNative_CConfig_GetSetS(CZslConfig* p_pxSelf, const YStr& p_ksrPath)
{
    // Forwards with an empty default, so the creation check and the fallbacks exist only once for
    // strings.
    return ZslNative_CConfig_GetSetS_2(p_pxSelf, p_ksrPath, YStr());
}
YStr ZslNative_CConfig_GetSetS_2(CZslConfig* p_pxSelf, const YStr& p_ksrPath, const YStr& p_ksrDefault)
{
    YConfig* pxConfig = ConfigTargetOrLog();
    const YStr sKey = ConfigKey(p_pxSelf, p_ksrPath);
    // The null test must stay first, since ConfigMayCreate takes the configuration by reference
    // and asks it whether the key exists.
    if (pxConfig == nullptr || !ConfigMayCreate(*pxConfig, sKey)) {
        return pxConfig != nullptr ? pxConfig->GetS(sKey.c_str(), p_ksrDefault.c_str()) : p_ksrDefault;
    }
    return pxConfig->GetSetS(sKey.c_str(), p_ksrDefault.c_str());
}
// The object is not used: the sub-path applies to keys, not to file names. An empty string means
// there is no configuration.
YStr ZslNative_CConfig_GetTempFileName(CZslConfig*, const YStr& p_ksrFileName)
{
    YConfig* pxConfig = ConfigTargetOrLog();
    return pxConfig != nullptr ? pxConfig->GetTempFileName(p_ksrFileName.c_str()) : YStr();
}
YStr ZslNative_CConfig_GetUniqueTempFileName(CZslConfig*)
{
#if defined(_WIN32)
    YConfig* pxConfig = ConfigTargetOrLog();
    return pxConfig != nullptr ? pxConfig->GetUniqueTempFileName() : YStr();
#else
    // Unlike the missing configuration, this is logged on each call. Scripts have to take the
    // empty result as "no file name".
    YLogHook::Log(kpkConfigChannel, kiLogInfo, "CConfig: no unique temporary files on this platform");
    return YStr();
#endif
}
// Pattern of the Set natives: a write is dropped without an error to the script when there is no
// configuration or the key is refused. Only the log tells, so a script that must know has to read
// the value back.
void ZslNative_CConfig_SetB(CZslConfig* p_pxSelf, const YStr& p_ksrPath, bool p_bValue)
{
    YConfig* pxConfig = ConfigTargetOrLog();
    const YStr sKey = ConfigKey(p_pxSelf, p_ksrPath);
    // With no configuration the key is not checked, so no refusal is logged for a write that could
    // not happen anyway.
    if (pxConfig != nullptr && ConfigMayWrite(sKey)) {
        pxConfig->SetB(sKey.c_str(), p_bValue);
    }
}
void ZslNative_CConfig_SetE(CZslConfig* p_pxSelf, const YStr& p_ksrPath, const YStr& p_ksrChoices, int32_t p_iValue)
{
    YConfig* pxConfig = ConfigTargetOrLog();
    const YStr sKey = ConfigKey(p_pxSelf, p_ksrPath);
    if (pxConfig != nullptr && ConfigMayWrite(sKey)) {
        pxConfig->SetE(sKey.c_str(), p_ksrChoices.c_str(), p_iValue);
    }
}
void ZslNative_CConfig_SetF(CZslConfig* p_pxSelf, const YStr& p_ksrPath, float p_fValue)
{
    YConfig* pxConfig = ConfigTargetOrLog();
    const YStr sKey = ConfigKey(p_pxSelf, p_ksrPath);
    if (pxConfig != nullptr && ConfigMayWrite(sKey)) {
        pxConfig->SetF(sKey.c_str(), p_fValue);
    }
}
void ZslNative_CConfig_SetI(CZslConfig* p_pxSelf, const YStr& p_ksrPath, int32_t p_iValue)
{
    YConfig* pxConfig = ConfigTargetOrLog();
    const YStr sKey = ConfigKey(p_pxSelf, p_ksrPath);
    if (pxConfig != nullptr && ConfigMayWrite(sKey)) {
        pxConfig->SetI(sKey.c_str(), p_iValue);
    }
}
void ZslNative_CConfig_SetS(CZslConfig* p_pxSelf, const YStr& p_ksrPath, const YStr& p_ksrValue)
{
    YConfig* pxConfig = ConfigTargetOrLog();
    const YStr sKey = ConfigKey(p_pxSelf, p_ksrPath);
    if (pxConfig != nullptr && ConfigMayWrite(sKey)) {
        pxConfig->SetS(sKey.c_str(), p_ksrValue.c_str());
    }
}
void ZslNative_CConfig_SetSubPath(CZslConfig* p_pxSelf, const YStr& p_ksrSubPath)
{
    // Affects later calls only, as each native builds its key anew from the current sub-path.
    p_pxSelf->SetSubPath(p_ksrSubPath);
}
