/*
 * Reads and writes settings through one configuration object that is looked up anew on every call.
 * Each accessor asks GetConfig first; with no configuration a read returns the caller's default
 * and a write does nothing. Otherwise the section and key become one path, and the Get forms go
 * through the GetSet calls while the Query forms use the plain reads. The two static pointers are
 * the only state, shared by all callers.
 */
#include "veskCore/veskConfig.h"

#include "yem/yConfig.h"

namespace Vesk {

YConfig* CVeskConfig::ms_pxConfig = nullptr;
CVeskConfig::ConfigSource CVeskConfig::ms_pfSource = nullptr;

namespace {

const char* TextOrEmpty(const char* p_pkText)
{
    return p_pkText != nullptr ? p_pkText : "";
}

}  // namespace

YStr CVeskConfig::PathOf(const char* p_pkSection, const char* p_pkKey)
{
    // Nulls are replaced before formatting, since %s has no defined meaning for them: section "A"
    // with a null key gives "Vesk/A/".
    return YStr::Create("Vesk/%s/%s", TextOrEmpty(p_pkSection), TextOrEmpty(p_pkKey));
}

YConfig* CVeskConfig::GetConfig()
{
    if (ms_pxConfig != nullptr) {
        return ms_pxConfig;
    }
    // The source's answer is not kept in ms_pxConfig, so a changed source takes effect on the next
    // call.
    return ms_pfSource != nullptr ? ms_pfSource() : nullptr;
}

YConfig* CVeskConfig::SetConfig(YConfig* p_pxConfig)
{
    // The old pointer is handed back, not deleted, so a caller can restore it later.
    YConfig* pxOld = ms_pxConfig;
    ms_pxConfig = p_pxConfig;
    return pxOld;
}

CVeskConfig::ConfigSource CVeskConfig::SetConfigSource(ConfigSource p_pfSource)
{
    ConfigSource pfOld = ms_pfSource;
    ms_pfSource = p_pfSource;
    return pfOld;
}

int32_t CVeskConfig::GetInt(const char* p_pkSection, const char* p_pkKey, int32_t p_iDefault)
{
    YConfig* pxConfig = GetConfig();
    if (pxConfig == nullptr) {
        return p_iDefault;
    }
    // The temporary path string lives until the whole call ends, which keeps its c_str() valid.
    return pxConfig->GetSetI(PathOf(p_pkSection, p_pkKey).c_str(), p_iDefault);
}

double CVeskConfig::GetFloat(const char* p_pkSection, const char* p_pkKey, double p_fDefault)
{
    YConfig* pxConfig = GetConfig();
    if (pxConfig == nullptr) {
        return p_fDefault;
    }
    return pxConfig->GetSetD(PathOf(p_pkSection, p_pkKey).c_str(), p_fDefault);
}

bool CVeskConfig::GetBool(const char* p_pkSection, const char* p_pkKey, bool p_bDefault)
{
    // Stored as an integer so that any non-zero number reads as true.
    return GetInt(p_pkSection, p_pkKey, p_bDefault ? 1 : 0) != 0;
}

YStr CVeskConfig::GetString(const char* p_pkSection, const char* p_pkKey, const char* p_pkDefault)
{
    YConfig* pxConfig = GetConfig();
    if (pxConfig == nullptr) {
        return YStr(TextOrEmpty(p_pkDefault));
    }
    return pxConfig->GetSetS(PathOf(p_pkSection, p_pkKey).c_str(), TextOrEmpty(p_pkDefault));
}

int32_t CVeskConfig::QueryInt(const char* p_pkSection, const char* p_pkKey, int32_t p_iDefault)
{
    YConfig* pxConfig = GetConfig();
    if (pxConfig == nullptr) {
        return p_iDefault;
    }
    return pxConfig->GetI(PathOf(p_pkSection, p_pkKey).c_str(), p_iDefault);
}

bool CVeskConfig::QueryBool(const char* p_pkSection, const char* p_pkKey, bool p_bDefault)
{
    return QueryInt(p_pkSection, p_pkKey, p_bDefault ? 1 : 0) != 0;
}

YStr CVeskConfig::QueryString(const char* p_pkSection, const char* p_pkKey, const char* p_pkDefault)
{
    YConfig* pxConfig = GetConfig();
    if (pxConfig == nullptr) {
        return YStr(TextOrEmpty(p_pkDefault));
    }
    return pxConfig->GetS(PathOf(p_pkSection, p_pkKey).c_str(), TextOrEmpty(p_pkDefault));
}

void CVeskConfig::SetInt(const char* p_pkSection, const char* p_pkKey, int32_t p_iValue)
{
    YConfig* pxConfig = GetConfig();
    if (pxConfig != nullptr) {
        pxConfig->SetI(PathOf(p_pkSection, p_pkKey).c_str(), p_iValue);
    }
}

}  // namespace Vesk
