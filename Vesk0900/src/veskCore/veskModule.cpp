/*
 * Supplies the do-nothing defaults of a module and the ordered list that the manager keeps modules
 * in. The list holds plain pointers and does not delete them.
 */
#include "veskCore/veskModule.h"

#include <cstring>

namespace Vesk {

// The base operations do nothing: a module overrides only what it needs,
// while the manager calls every operation of every module.
void CModule::OnInit(CModuleParam*) {}
void CModule::OnPostInit(CModuleParam*) {}
void CModule::OnDone() {}
bool CModule::WriteConfig(CPropDB::CNode*)
{
    return true;
}
void CModule::ReadConfig(CPropDB::CNode*) {}
void CModule::OnBeginFrame(CUpdateContext&) {}
void CModule::OnEndFrame(CUpdateContext&) {}
void CModule::OnEndFrameReverse(CUpdateContext&) {}
void CModule::OnPreRender(CUpdateContext&, CRenderContext&) {}
void CModule::OnPostRender(CUpdateContext&, CRenderContext&) {}
void CModule::OnFinishRender(CUpdateContext&, CRenderContext&) {}
void CModule::OnEndUpdate(CUpdateContext&) {}
void CModule::PresentPass(CUpdateContext&, CRenderContext&) {}
void CModule::OnResetBegin() {}
void CModule::OnResetReleaseRessources() {}
void CModule::OnResetReleased() {}
void CModule::OnResetDevice() {}
void CModule::OnResetRecreateRessources() {}
void CModule::OnResetRecreated() {}
void CModule::OnResetEnd() {}
void CModule::Reserved(int32_t) {}
// True lets CheckDeviceReset go straight on to the reset when the first global module has no test
// of its own.
bool CModule::TestCooperativeLevel()
{
    return true;
}

// A node passed in wins, then the module's own path, then the section named after the module.
// UpdateModuleConfig passes null, which leads to the last two.
CPropDB::CNode* CModule::ConfigNodeOf(CPropDB::CNode* p_pxNode) const
{
    if (p_pxNode != nullptr) {
        return p_pxNode;
    }
    if (m_pkConfigPath != nullptr) {
        return CModuleMgr::GetConfigNode(m_pkConfigPath);
    }
    return CModuleMgr::GetModuleConfigNode(GetName());
}

// The comparison is case-sensitive and the first match wins; modules without a name are passed
// over.
int32_t CModuleList::FindByName(const char* p_pkName) const
{
    if (p_pkName == nullptr) {
        return -1;
    }
    for (int32_t i = 0; i < m_vpxModules.NumEntries(); ++i) {
        const char* pkName = m_vpxModules[i]->GetName();
        if (pkName != nullptr && std::strcmp(pkName, p_pkName) == 0) {
            return i;
        }
    }
    return -1;
}

int32_t CModuleList::FindByID(const CEvtClass& p_krID) const
{
    for (int32_t i = 0; i < m_vpxModules.NumEntries(); ++i) {
        if (m_vpxModules[i]->GetID() == p_krID) {
            return i;
        }
    }
    return -1;
}

// Without p_bRefuseDuplicates the same module can be listed twice and is then called twice.
int32_t CModuleList::Add(CModule* p_pxModule, bool p_bRefuseDuplicates)
{
    if (p_pxModule == nullptr) {
        return -1;
    }
    if (p_bRefuseDuplicates && m_vpxModules.FindEntry(p_pxModule) >= 0) {
        return -1;
    }
    return m_vpxModules.AddEntry(p_pxModule);
}

// Takes out the first occurrence only, and the order of calls follows the list, so the position of
// the others matters.
bool CModuleList::Remove(const CModule* p_pkModule)
{
    for (int32_t i = 0; i < m_vpxModules.NumEntries(); ++i) {
        if (m_vpxModules[i] == p_pkModule) {
            m_vpxModules.DeleteEntry(i);
            return true;
        }
    }
    return false;
}

// Existing entries keep their place and new ones follow in their own order, so a module present in
// both lists runs once, at its earlier position.
void CModuleList::AddUnique(const CModuleList& p_krOther)
{
    for (CModule* pxModule : p_krOther) {
        Add(pxModule, true);
    }
}

}  // namespace Vesk
