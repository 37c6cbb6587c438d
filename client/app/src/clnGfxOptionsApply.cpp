// CGfxOptions: the definitions file and the push of component levels into
// the configuration and the modules.
#include "clnApp/clnGfxOptions.h"

#include "veskCore/veskConfig.h"
#include "yem/yConfig.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"

namespace {

// Counting stops at the first missing number; no more levels than blocks.
int32_t GfxCountBlocks(const CPropDB::CNode* p_pkParent, const char* p_pkPrefix)
{
    if (p_pkParent == nullptr) {
        return 0;
    }
    int32_t iCount = 0;
    // With children GfxLod_0, GfxLod_1 and GfxLod_3 the loop stops at the missing GfxLod_2 and the
    // count is 2.
    while (iCount < p_pkParent->NumChildren() &&
           p_pkParent->Find(YStr::Create("%s_%d", p_pkPrefix, static_cast<int>(iCount))) != nullptr) {
        ++iCount;
    }
    return iCount;
}

}  // namespace

namespace cln {

void CGfxOptions::LoadDefinitions()
{
    m_xDefinitions.Clear();
    if (m_xDefinitions.Load(m_sPath.c_str()).IsFailed()) {
        // Drops whatever a failed load may have left behind, so the counts below are not taken
        // from half a file.
        m_xDefinitions.Clear();
        ZEM::LogPrint(kpkChannel, kiLogWarn, "%s not read: no graphics detail levels", m_sPath.c_str());
    }
    m_iLevelCount = GfxCountBlocks(FindBlock("GfxLod_Definitions"), "GfxLod");
    const CPropDB::CNode* pkComponents = FindBlock("GfxComponentLOD_Definitions");
    for (int32_t i = 0; i < kiComponentCount; ++i) {
        const CPropDB::CNode* pkBlock = pkComponents != nullptr ? pkComponents->Find(ComponentName(i)) : nullptr;
        // Level blocks repeat the component's name: Texture_0, Texture_1 and so on inside the
        // block Texture. A component without a block gets the count 0.
        m_axComponents[i].m_iLevelCount = GfxCountBlocks(pkBlock, ComponentName(i));
    }
    ZEM::LogPrint(kpkChannel, kiLogInfo, "graphics detail levels: %d", static_cast<int>(m_iLevelCount));
}

// The names of the child nodes are the module names; their values are not used. A module that
// cannot be updated is logged and the rest still get their turn. p_bWriteOut picks the direction:
// true before the keys change, false after.
void CGfxOptions::UpdateModules(const CPropDB::CNode* p_pkModules, bool p_bWriteOut) const
{
    const Vesk::CVeskConfig xModules;
    for (int32_t i = 0; i < p_pkModules->NumChildren(); ++i) {
        const YStr& krName = p_pkModules->GetChild(i)->Name();
        if (!xModules.UpdateModuleConfig(krName.c_str(), p_bWriteOut)) {
            ZEM::LogPrint(kpkChannel, kiLogWarn, "no module %s to update", krName.c_str());
        }
    }
}

void CGfxOptions::RunRefresh(int32_t p_iComponent)
{
    if (m_pxRefresh == nullptr) {
        return;
    }
    // Only geometry, component 0, and texture have a refresh; for other components this does
    // nothing.
    if (p_iComponent == 0) {
        m_pxRefresh->RefreshGeometryDetail();
    } else if (p_iComponent == kiTexture) {
        m_pxRefresh->RefreshTextureDetail();
    }
}

// The index must be valid, as it is used on m_axComponents unchecked. A component without a
// definitions block returns before any module update or refresh. If only the block of the current
// level is missing, no key is set, but the modules and the refresh still run.
void CGfxOptions::PushComponent(const CPropDB::CNode& p_krDefinitions, int32_t p_iComponent, bool p_bUpdateModules)
{
    const char* pkName = ComponentName(p_iComponent);
    const CPropDB::CNode* pkBlock = p_krDefinitions.Find(pkName);
    if (pkBlock == nullptr) {
        return;
    }
    const CPropDB::CNode* pkModules = pkBlock->Find(YStr::Create("%s_UpdateModules", pkName));
    const CPropDB::CNode* pkLevel =
        pkBlock->Find(YStr::Create("%s_%d", pkName, static_cast<int>(m_axComponents[p_iComponent].m_iCurrent)));
    // Written out first and read back after, a module takes exactly the
    // keys the level changes and keeps its other live values.
    const bool bModules = p_bUpdateModules && pkModules != nullptr;
    if (bModules) {
        UpdateModules(pkModules, true);
    }
    for (int32_t i = 0; pkLevel != nullptr && i < pkLevel->NumChildren(); ++i) {
        const CPropDB::CNode* pkKey = pkLevel->GetChild(i);
        // Each child of a level block is one setting: its name is the full configuration key, its
        // value the text to store. A refused key is logged and does not stop the others.
        if (!m_rxConfig.SetS(pkKey->Name().c_str(), pkKey->Value().c_str())) {
            ZEM::LogPrint(kpkChannel, kiLogWarn, "%s level %d: key %s not set", pkName,
                          static_cast<int>(m_axComponents[p_iComponent].m_iCurrent), pkKey->Name().c_str());
        }
    }
    if (bModules) {
        UpdateModules(pkModules, false);
    }
    // Comes last, so the refresh finds the new keys set and the modules already updated.
    if (p_bUpdateModules) {
        RunRefresh(p_iComponent);
    }
}

void CGfxOptions::ApplyGfxComponentLOD(bool p_bUpdateModules)
{
    const CPropDB::CNode* pkDefinitions = FindBlock("GfxComponentLOD_Definitions");
    // Returning here leaves the dirty flags and m_bChanged set, so pending changes wait for a
    // later call that can apply them.
    if (m_bDisabled || pkDefinitions == nullptr) {
        return;
    }
    bool bProcessed = false;
    for (int32_t i = 0; i < kiComponentCount; ++i) {
        if (!m_axComponents[i].m_bDirty) {
            continue;
        }
        PushComponent(*pkDefinitions, i, p_bUpdateModules);
        m_axComponents[i].m_bDirty = false;
        bProcessed = true;
    }
    // m_bChanged covers a new overall level that moved no component.
    if (bProcessed || m_bChanged) {
        WriteSettings();
    }
    m_bChanged = false;
}

// Takes one step down per call: shadow map size first, until it is 1, then texture, until it is 0.
// From shadow map size 3 and texture 2, four calls give shadow map size 2 and 1, then texture 1
// and 0; the fifth returns false because nothing is left to lower.
bool CGfxOptions::LowerForVideoMemory()
{
    int32_t iComponent = kiShadowMapSize;
    if (m_axComponents[kiShadowMapSize].m_iCurrent <= 1) {
        if (m_axComponents[kiTexture].m_iCurrent <= 0) {
            return false;
        }
        iComponent = kiTexture;
    }
    const int32_t iLevel = m_axComponents[iComponent].m_iCurrent - 1;
    ZEM::LogPrint(kpkChannel, kiLogWarn, "out of video memory: %s lowered to %d", ComponentName(iComponent),
                  static_cast<int>(iLevel));
    SetGfxComponentLOD(iComponent, iLevel);
    ApplyGfxComponentLOD(true);
    return true;
}

}  // namespace cln
