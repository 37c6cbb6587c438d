#pragma once
// Engine settings: every value lives at "Vesk/<section>/<key>" of the layered
// configuration. The Get forms store the caller's default when the key is
// missing, so the settings file lists every setting the engine uses; the
// Query forms only read.
#include "yem/yStr.h"

#include <cstdint>

class YConfig;

namespace Vesk {

class CVeskConfig
{
public:
    // Supplies the configuration when none was set explicitly.
    using ConfigSource = YConfig* (*)();

    static int32_t GetInt(const char* p_pkSection, const char* p_pkKey, int32_t p_iDefault);
    static double GetFloat(const char* p_pkSection, const char* p_pkKey, double p_fDefault);
    static bool GetBool(const char* p_pkSection, const char* p_pkKey, bool p_bDefault);
    static YStr GetString(const char* p_pkSection, const char* p_pkKey, const char* p_pkDefault);

    static int32_t QueryInt(const char* p_pkSection, const char* p_pkKey, int32_t p_iDefault);
    static bool QueryBool(const char* p_pkSection, const char* p_pkKey, bool p_bDefault);
    static YStr QueryString(const char* p_pkSection, const char* p_pkKey, const char* p_pkDefault);

    static void SetInt(const char* p_pkSection, const char* p_pkKey, int32_t p_iValue);

    // "Vesk/<section>/<key>"; a null section or key counts as empty.
    static YStr PathOf(const char* p_pkSection, const char* p_pkKey);

    // The configuration all engine settings go to: the one set here, else
    // the source's. Without either, reads give the defaults and writes are
    // dropped. SetConfig returns the configuration set before.
    static YConfig* GetConfig();
    static YConfig* SetConfig(YConfig* p_pxConfig);
    static ConfigSource SetConfigSource(ConfigSource p_pfSource);

#if defined(_WIN32)
    // The process's global configuration. (Windows)
    static YConfig* GlobalConfig();
#endif

private:
    static YConfig* ms_pxConfig;
    static ConfigSource ms_pfSource;
};

}  // namespace Vesk
