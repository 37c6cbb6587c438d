/*
 * Reads and writes module settings in the user layer of the configuration and reports start-up
 * failures through a replaceable hook. Typed getters and setters go through ValueParentOf, which
 * finds the module's section under "Vesk/Config/" or gives null. With null, setters do nothing and
 * getters return the default, so callers need no checks of their own.
 */
#include "veskCore/veskModule.h"

#include "veskCore/veskConfig.h"
#include "yem/yConfig.h"

namespace Vesk {

namespace {

// The source position every start-up failure report carries, kept fixed so
// that reports from different builds read alike.
constexpr const char* kpkFrameworkHeader = "veskCore/veskModule.h";
constexpr int32_t kiFrameworkLine = 328;

// Stands in when no hook is set, so that ReportStartupText can call the pointer without a null
// test.
void IgnoreStartupError(const char*, int32_t, const char*, int32_t, const char*) {}

// Passing null for a %s is undefined, so null names become empty text before formatting.
const char* ModuleTextOrEmpty(const char* p_pkText)
{
    return p_pkText != nullptr ? p_pkText : "";
}

bool IsKey(const char* p_pkKey)
{
    return p_pkKey != nullptr && *p_pkKey != 0;
}

}  // namespace

CModuleMgr::StartupErrorHook CModuleMgr::ms_pfStartupErrorHook = &IgnoreStartupError;

// The previous hook is returned so that a caller can restore it later; null brings back the silent
// one.
CModuleMgr::StartupErrorHook CModuleMgr::SetStartupErrorHook(StartupErrorHook p_pfHook)
{
    StartupErrorHook pfOld = ms_pfStartupErrorHook;
    ms_pfStartupErrorHook = p_pfHook != nullptr ? p_pfHook : &IgnoreStartupError;
    return pfOld;
}

YStr CModuleMgr::ReportMissingModule(const char* p_pkNeeding, const char* p_pkNeeded)
{
    const YStr sText = YStr::Create("%s needs %s", ModuleTextOrEmpty(p_pkNeeding), ModuleTextOrEmpty(p_pkNeeded));
    ReportStartupText(sText.c_str());
    return sText;
}

void CModuleMgr::ReportStartupText(const char* p_pkText)
{
    ms_pfStartupErrorHook(kpkFrameworkHeader, kiFrameworkLine, kpkStartupCaption, 1, p_pkText);
}

// True writes the module's settings out, false reads them in. The result only tells whether the
// module was found: what WriteConfig returns is dropped. Row -1 makes the search cover the global
// list and all passes.
bool CModuleMgr::UpdateModuleConfig(const char* p_pkModule, bool p_bGetOrSet)
{
    CModule* pxModule = FindModule(p_pkModule, -1);
    if (pxModule == nullptr) {
        return false;
    }
    if (p_bGetOrSet) {
        pxModule->WriteConfig(nullptr);
    } else {
        pxModule->ReadConfig(nullptr);
    }
    return true;
}

// Null when no configuration exists, which the callers have to expect.
CPropDB::CNode* CModuleMgr::GetConfigNode(const char* p_pkPath)
{
    YConfig* pxConfig = CVeskConfig::GetConfig();
    if (pxConfig == nullptr) {
        return nullptr;
    }
    // Creating the node marks the layer modified, so it is saved.
    return pxConfig->FindNode(p_pkPath, YConfig::kiUserLayer, true);
}

// "Global", for example, becomes "Vesk/Config/Global".
CPropDB::CNode* CModuleMgr::GetModuleConfigNode(const char* p_pkSection)
{
    return GetConfigNode(YStr::Create("Vesk/Config/%s", ModuleTextOrEmpty(p_pkSection)).c_str());
}

// Goes by the module's name alone; a module's own m_pkConfigPath counts only in ConfigNodeOf.
CPropDB::CNode* CModuleMgr::GetModuleConfigNodeOf(const CModule* p_pkModule)
{
    return p_pkModule != nullptr ? GetModuleConfigNode(p_pkModule->GetName()) : nullptr;
}

CPropDB::CNode* CModuleMgr::GetGlobalConfigNode()
{
    return GetModuleConfigNode("Global");
}

CPropDB::CNode* CModuleMgr::ValueParentOf(const CModule* p_pkModule, const char* p_pkKey)
{
    // An empty key would address the module's node itself.
    return IsKey(p_pkKey) ? GetModuleConfigNodeOf(p_pkModule) : nullptr;
}

void CModuleMgr::SetModuleConfigF(const CModule* p_pkModule, const char* p_pkKey, double p_fValue)
{
    CPropDB::CNode* pxNode = ValueParentOf(p_pkModule, p_pkKey);
    if (pxNode != nullptr) {
        pxNode->SetValueR(p_pkKey, p_fValue);
    }
}

void CModuleMgr::SetModuleConfigI(const CModule* p_pkModule, const char* p_pkKey, int32_t p_iValue)
{
    CPropDB::CNode* pxNode = ValueParentOf(p_pkModule, p_pkKey);
    if (pxNode != nullptr) {
        pxNode->SetValueI(p_pkKey, p_iValue);
    }
}

// Booleans are stored as integers 0 and 1, and GetModuleConfigB takes any nonzero value as true.
void CModuleMgr::SetModuleConfigB(const CModule* p_pkModule, const char* p_pkKey, bool p_bValue)
{
    SetModuleConfigI(p_pkModule, p_pkKey, p_bValue ? 1 : 0);
}

void CModuleMgr::SetModuleConfigS(const CModule* p_pkModule, const char* p_pkKey, const char* p_pkValue)
{
    CPropDB::CNode* pxNode = ValueParentOf(p_pkModule, p_pkKey);
    if (pxNode != nullptr) {
        pxNode->SetValueS(p_pkKey, ModuleTextOrEmpty(p_pkValue));
    }
}

// Even a read asks GetConfigNode to create the section, so reading a setting can mark the user
// layer modified.
int32_t CModuleMgr::GetModuleConfigI(const CModule* p_pkModule, const char* p_pkKey, int32_t p_iDefault)
{
    CPropDB::CNode* pxNode = ValueParentOf(p_pkModule, p_pkKey);
    return pxNode != nullptr ? pxNode->GetValueI(p_pkKey, p_iDefault) : p_iDefault;
}

bool CModuleMgr::GetModuleConfigB(const CModule* p_pkModule, const char* p_pkKey, bool p_bDefault)
{
    return GetModuleConfigI(p_pkModule, p_pkKey, p_bDefault ? 1 : 0) != 0;
}

double CModuleMgr::GetModuleConfigF(const CModule* p_pkModule, const char* p_pkKey, double p_fDefault)
{
    CPropDB::CNode* pxNode = ValueParentOf(p_pkModule, p_pkKey);
    return pxNode != nullptr ? pxNode->GetValueR(p_pkKey, p_fDefault) : p_fDefault;
}

YStr CModuleMgr::GetModuleConfigS(const CModule* p_pkModule, const char* p_pkKey, const char* p_pkDefault)
{
    CPropDB::CNode* pxNode = ValueParentOf(p_pkModule, p_pkKey);
    // Built before the node is tested because both outcomes need it, and a null default has to
    // become empty text first.
    const YStr sDefault(ModuleTextOrEmpty(p_pkDefault));
    return pxNode != nullptr ? pxNode->GetValueS(p_pkKey, sDefault) : sDefault;
}

}  // namespace Vesk
