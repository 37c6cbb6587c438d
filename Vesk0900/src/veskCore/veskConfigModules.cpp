/*
 * Reaches a module's settings by the module's name, through the manager that a CVeskConfig object
 * has put into the shared static pointer. The getters look the module up and give the caller's
 * default when there is none; otherwise they and the setters forward to static CModuleMgr
 * functions. The manager is not owned here: construction only names it and destruction only clears
 * the name.
 */
#include "veskCore/veskConfig.h"
#include "veskCore/veskModule.h"

namespace Vesk {

CModuleMgr* CVeskConfig::ms_pxModuleMgr = nullptr;

CVeskConfig::CVeskConfig(CModuleMgr* p_pxModuleMgr) : m_pxNamedMgr(p_pxModuleMgr)
{
    ms_pxModuleMgr = p_pxModuleMgr;
}

CVeskConfig::~CVeskConfig()
{
    // Clears the pointer only if it still holds this object's manager. If A names M1 and B then
    // names M2, destroying A leaves M2 in place. A default-constructed object holds null and so
    // leaves the pointer alone.
    if (m_pxNamedMgr != nullptr && ms_pxModuleMgr == m_pxNamedMgr) {
        ms_pxModuleMgr = nullptr;
    }
}

const CModule* CVeskConfig::FindModule(const char* p_pkModule)
{
    if (ms_pxModuleMgr == nullptr || p_pkModule == nullptr) {
        return nullptr;
    }
    return ms_pxModuleMgr->FindModule(p_pkModule, -1);
}

bool CVeskConfig::GetModuleConfigB(const char* p_pkModule, const char* p_pkKey, bool p_bDefault) const
{
    const CModule* pkModule = FindModule(p_pkModule);
    return pkModule != nullptr ? CModuleMgr::GetModuleConfigB(pkModule, p_pkKey, p_bDefault) : p_bDefault;
}

float CVeskConfig::GetModuleConfigF(const char* p_pkModule, const char* p_pkKey, float p_fDefault) const
{
    const CModule* pkModule = FindModule(p_pkModule);
    return pkModule != nullptr ? static_cast<float>(CModuleMgr::GetModuleConfigF(pkModule, p_pkKey, p_fDefault))
                               : p_fDefault;
}

int32_t CVeskConfig::GetModuleConfigI(const char* p_pkModule, const char* p_pkKey, int32_t p_iDefault) const
{
    const CModule* pkModule = FindModule(p_pkModule);
    return pkModule != nullptr ? CModuleMgr::GetModuleConfigI(pkModule, p_pkKey, p_iDefault) : p_iDefault;
}

YStr CVeskConfig::GetModuleConfigS(const char* p_pkModule, const char* p_pkKey, const char* p_pkDefault) const
{
    const CModule* pkModule = FindModule(p_pkModule);
    return pkModule != nullptr ? CModuleMgr::GetModuleConfigS(pkModule, p_pkKey, p_pkDefault)
                               : YStr(p_pkDefault != nullptr ? p_pkDefault : "");
}

void CVeskConfig::SetModuleConfigB(const char* p_pkModule, const char* p_pkKey, bool p_bValue) const
{
    // Unlike the getters, the setters pass on a null lookup result untested, so they rely on
    // CModuleMgr to accept it.
    CModuleMgr::SetModuleConfigB(FindModule(p_pkModule), p_pkKey, p_bValue);
}

void CVeskConfig::SetModuleConfigF(const char* p_pkModule, const char* p_pkKey, float p_fValue) const
{
    CModuleMgr::SetModuleConfigF(FindModule(p_pkModule), p_pkKey, p_fValue);
}

void CVeskConfig::SetModuleConfigI(const char* p_pkModule, const char* p_pkKey, int32_t p_iValue) const
{
    CModuleMgr::SetModuleConfigI(FindModule(p_pkModule), p_pkKey, p_iValue);
}

void CVeskConfig::SetModuleConfigS(const char* p_pkModule, const char* p_pkKey, const char* p_pkValue) const
{
    CModuleMgr::SetModuleConfigS(FindModule(p_pkModule), p_pkKey, p_pkValue);
}

bool CVeskConfig::UpdateModuleConfig(const char* p_pkModule, bool p_bGetOrSet) const
{
    // Goes to the manager by name instead of through FindModule, so it repeats both null tests
    // before the call.
    return ms_pxModuleMgr != nullptr && p_pkModule != nullptr &&
           ms_pxModuleMgr->UpdateModuleConfig(p_pkModule, p_bGetOrSet);
}

}  // namespace Vesk
