#pragma once
// Engine settings: every value lives at "Vesk/<section>/<key>" of the layered
// configuration. The Get forms store the caller's default when the key is
// missing, so the settings file lists every setting the engine uses; the
// Query forms only read.
#include "yem/yStr.h"

#include <cstdint>

class YConfig;

namespace Vesk {

class CModule;
class CModuleMgr;

class CVeskConfig
{
public:
    // Supplies the configuration when none was set explicitly.
    using ConfigSource = YConfig* (*)();

    // The objects scripts make reach the module manager the application's
    // object names; without one the module accessors give their defaults.
    CVeskConfig() = default;
    // The application's object: names the module manager until it goes.
    explicit CVeskConfig(CModuleMgr* p_pxModuleMgr);
    ~CVeskConfig();
    CVeskConfig(const CVeskConfig&) = delete;
    CVeskConfig& operator=(const CVeskConfig&) = delete;

    static CModuleMgr* GetModuleMgr() { return ms_pxModuleMgr; }

    // A module's settings by its name: the default when no module bears it
    // (a missing key is stored with the default).
    bool GetModuleConfigB(const char* p_pkModule, const char* p_pkKey, bool p_bDefault) const;
    float GetModuleConfigF(const char* p_pkModule, const char* p_pkKey, float p_fDefault) const;
    int32_t GetModuleConfigI(const char* p_pkModule, const char* p_pkKey, int32_t p_iDefault) const;
    YStr GetModuleConfigS(const char* p_pkModule, const char* p_pkKey, const char* p_pkDefault) const;
    // Nothing when no module bears the name.
    void SetModuleConfigB(const char* p_pkModule, const char* p_pkKey, bool p_bValue) const;
    void SetModuleConfigF(const char* p_pkModule, const char* p_pkKey, float p_fValue) const;
    void SetModuleConfigI(const char* p_pkModule, const char* p_pkKey, int32_t p_iValue) const;
    void SetModuleConfigS(const char* p_pkModule, const char* p_pkKey, const char* p_pkValue) const;
    // True: the module writes its values into its section; false: it reads
    // them from there. False when no module bears the name.
    bool UpdateModuleConfig(const char* p_pkModule, bool p_bGetOrSet) const;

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
    static const CModule* FindModule(const char* p_pkModule);

    // The manager this object named; a later object's stays named.
    CModuleMgr* m_pxNamedMgr = nullptr;
    static CModuleMgr* ms_pxModuleMgr;
    static YConfig* ms_pxConfig;
    static ConfigSource ms_pfSource;
};

}  // namespace Vesk
