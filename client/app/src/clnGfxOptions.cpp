// CGfxOptions: the settings below "Vesk/Config/GfxOptions/" and the
// choice of levels.
#include "clnApp/clnGfxOptions.h"

#include "yem/yConfig.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"

namespace {

// clang-format off
constexpr const char* kapkGfxComponentNames[cln::CGfxOptions::kiComponentCount] = {
    "Geometry", "Texture", "Effect", "Shadow", "ShadowMapSize", "Grass", "Water", "Weather", "Clouds",
    "ViewingDistance", "ArmyControllerProgressButtons",
};
// clang-format on

constexpr const char* kpkGfxDisabledKey = "Vesk/Config/GfxOptions/Disabled";
constexpr const char* kpkGfxCustomKey = "Vesk/Config/GfxOptions/GfxLod_CustomConfig";
constexpr const char* kpkGfxLevelKey = "Vesk/Config/GfxOptions/GfxLod";

// The format must hold exactly one %s, which takes the component's name. An index out of range
// puts in an empty name, so the key then ends at "GfxComponentLod_" instead of failing.
YStr GfxComponentKey(const char* p_pkFormat, int32_t p_iComponent)
{
    return YStr::Create(p_pkFormat, cln::CGfxOptions::ComponentName(p_iComponent));
}

YStr GfxLevelKey(int32_t p_iComponent)
{
    return GfxComponentKey("Vesk/Config/GfxOptions/GfxComponentLod_%s", p_iComponent);
}

YStr GfxLimitKey(int32_t p_iComponent)
{
    return GfxComponentKey("Vesk/Config/GfxOptions/GfxComponentLod_%s_Limit", p_iComponent);
}

YStr GfxDefaultKey(int32_t p_iComponent)
{
    return GfxComponentKey("Vesk/Config/GfxOptions/DefaultGfxComponentLod_%s", p_iComponent);
}

}  // namespace

namespace cln {

CGfxOptions::CGfxOptions(YConfig& p_rxConfig, IGfxDetailRefresh* p_pxRefresh)
    : m_rxConfig(p_rxConfig), m_pxRefresh(p_pxRefresh)
{
}

const char* CGfxOptions::ComponentName(int32_t p_iComponent)
{
    return IsComponent(p_iComponent) ? kapkGfxComponentNames[p_iComponent] : "";
}

// The order matters. ReadSettings needs the level counts and level values from LoadDefinitions,
// and the apply step needs the components that ReadSettings marked dirty. The closing
// WriteSettings is not redundant: ApplyGfxComponentLOD writes only when something changed, and not
// at all while the options are disabled.
bool CGfxOptions::Init(const YStr& p_krPath)
{
    m_sPath = p_krPath;
    LoadDefinitions();
    ReadSettings();
    ApplyGfxComponentLOD(false);
    WriteSettings();
    return true;
}

int32_t CGfxOptions::GetGfxComponentLOD(int32_t p_iComponent) const
{
    return IsComponent(p_iComponent) ? m_axComponents[p_iComponent].m_iCurrent : 0;
}

int32_t CGfxOptions::GetGfxComponentLODLimit(int32_t p_iComponent) const
{
    return IsComponent(p_iComponent) ? m_axComponents[p_iComponent].m_iLimit : 0;
}

bool CGfxOptions::IsDirty(int32_t p_iComponent) const
{
    return IsComponent(p_iComponent) && m_axComponents[p_iComponent].m_bDirty;
}

CPropDB::CNode* CGfxOptions::FindBlock(const char* p_pkName) const
{
    CPropDB::CNode* pxRoot = m_xDefinitions.GetRoot();
    return pxRoot != nullptr ? pxRoot->Find(p_pkName) : nullptr;
}

// Looks up GfxLod_Definitions, then GfxLod_<level>, then the component's name. A missing block or
// value gives 0, just like a level that defines 0.
int32_t CGfxOptions::DefinedLevel(int32_t p_iLevel, int32_t p_iComponent) const
{
    const CPropDB::CNode* pkLevels = FindBlock("GfxLod_Definitions");
    const CPropDB::CNode* pkLevel = pkLevels != nullptr ? pkLevels->Find(YStr::Create("GfxLod_%d", p_iLevel)) : nullptr;
    int32_t iValue = 0;
    if (pkLevel == nullptr || !pkLevel->GetValue(ComponentName(p_iComponent), iValue)) {
        return 0;
    }
    return iValue;
}

// Does not check the index, so callers must. The level is capped at the component's limit, and
// only a real change marks it dirty: with limit 3 and current 2, a request for 5 stores 3 and sets
// the flag, while a second request for 5 changes nothing.
void CGfxOptions::ChangeComponent(int32_t p_iComponent, int32_t p_iLevel)
{
    SComponent& rxComponent = m_axComponents[p_iComponent];
    const int32_t iLevel = p_iLevel > rxComponent.m_iLimit ? rxComponent.m_iLimit : p_iLevel;
    if (iLevel != rxComponent.m_iCurrent) {
        rxComponent.m_iCurrent = iLevel;
        rxComponent.m_bDirty = true;
    }
}

void CGfxOptions::SetGfxLOD(int32_t p_iLevel)
{
    // Two levels may define the same values, and then no component turns dirty. This flag still
    // gets the new level number written by ApplyGfxComponentLOD.
    if (p_iLevel != m_iLevel) {
        m_bChanged = true;
    }
    m_iLevel = p_iLevel;
    for (int32_t i = 0; i < kiComponentCount; ++i) {
        ChangeComponent(i, DefinedLevel(p_iLevel, i));
    }
}

void CGfxOptions::SetGfxComponentLOD(int32_t p_iComponent, int32_t p_iLevel)
{
    if (IsComponent(p_iComponent)) {
        ChangeComponent(p_iComponent, p_iLevel);
    }
}

// Returns the lowest level whose defined values equal the current ones in every component, or -1
// when the mix fits no level or no levels are defined.
int32_t CGfxOptions::FindGfxLOD() const
{
    for (int32_t iLevel = 0; iLevel < m_iLevelCount; ++iLevel) {
        bool bMatch = true;
        for (int32_t i = 0; i < kiComponentCount && bMatch; ++i) {
            bMatch = DefinedLevel(iLevel, i) == m_axComponents[i].m_iCurrent;
        }
        if (bMatch) {
            return iLevel;
        }
    }
    return -1;
}

// Goes through ChangeComponent, so limits still cap the defaults, and the result takes effect only
// with the next ApplyGfxComponentLOD. m_iLevel stays as it is.
void CGfxOptions::RestoreDefaultLOD()
{
    for (int32_t i = 0; i < kiComponentCount; ++i) {
        ChangeComponent(i, m_rxConfig.GetI(GfxDefaultKey(i).c_str(), 0));
    }
}

void CGfxOptions::ReloadLayers()
{
    // The launcher may have changed the files; a layer that holds changes
    // not yet saved keeps them rather than losing them.
    for (int32_t iLayer = 0; iLayer < YConfig::kiNumLayers; ++iLayer) {
        if (m_rxConfig.IsModified(iLayer)) {
            ZEM::LogPrint(kpkChannel, kiLogInfo, "settings layer %d has unsaved changes: not reloaded",
                          static_cast<int>(iLayer));
            continue;
        }
        CPropDB* pxDB = m_rxConfig.GetDB(iLayer);
        const YStr& krPath = m_rxConfig.GetLayerPath(iLayer);
        // A layer without a path is left empty by this.
        pxDB->Clear();
        if (!krPath.IsEmpty()) {
            pxDB->Load(krPath.c_str());
        }
        // Without this the next reload could take the fresh layer for one with unsaved changes and
        // skip it.
        pxDB->SetModified(false);
    }
}

void CGfxOptions::ReadSettings()
{
    ReloadLayers();
    m_bDisabled = m_rxConfig.GetSetB(kpkGfxDisabledKey, false);
    const bool bCustom = m_rxConfig.GetB(kpkGfxCustomKey, false);
    const int32_t iLevel = m_rxConfig.GetI(kpkGfxLevelKey, 0);
    for (int32_t i = 0; i < kiComponentCount; ++i) {
        SComponent& rxComponent = m_axComponents[i];
        rxComponent.m_iLimit = m_rxConfig.GetI(GfxLimitKey(i).c_str(), -1);
        // A negative limit in the settings means "no limit" and becomes the level count, which
        // WriteSettings turns back into -1. With 4 levels, -1 is held as 4 and written as -1, so a
        // definitions file that later has more levels is not capped at the old count.
        if (rxComponent.m_iLimit < 0) {
            rxComponent.m_iLimit = rxComponent.m_iLevelCount;
        }
        if (bCustom) {
            // Stored directly instead of through ChangeComponent, so a custom value read here does
            // not mark its component dirty. A missing key, read as -1, falls back to what the
            // saved level defines.
            rxComponent.m_iCurrent = m_rxConfig.GetI(GfxLevelKey(i).c_str(), -1);
            if (rxComponent.m_iCurrent == -1) {
                rxComponent.m_iCurrent = DefinedLevel(iLevel, i);
            }
        }
    }
    if (bCustom) {
        m_iLevel = iLevel;
    } else {
        // Has to follow the loop above, because ChangeComponent caps against the limits read
        // there.
        SetGfxLOD(iLevel);
    }
    for (int32_t i = 0; i < kiComponentCount; ++i) {
        const YStr sDefault = GfxDefaultKey(i);
        // Records the current level as the default only while none is stored, so later runs keep
        // the first value for RestoreDefaultLOD.
        if (m_rxConfig.GetI(sDefault.c_str(), -1) == -1) {
            m_rxConfig.SetI(sDefault.c_str(), m_axComponents[i].m_iCurrent);
        }
    }
}

void CGfxOptions::WriteSettings()
{
    bool bCustom = false;
    for (int32_t i = 0; i < kiComponentCount; ++i) {
        // The custom flag is worked out afresh from the values. A limit can cause it too: if the
        // level defines 5 for a component capped at 3, the current 3 differs and the setup counts
        // as custom.
        bCustom = bCustom || m_axComponents[i].m_iCurrent != DefinedLevel(m_iLevel, i);
    }
    m_rxConfig.SetB(kpkGfxCustomKey, bCustom);
    m_rxConfig.SetI(kpkGfxLevelKey, m_iLevel);
    for (int32_t i = 0; i < kiComponentCount; ++i) {
        const SComponent& krComponent = m_axComponents[i];
        m_rxConfig.SetI(GfxLevelKey(i).c_str(), krComponent.m_iCurrent);
        m_rxConfig.SetI(GfxLimitKey(i).c_str(),
                        krComponent.m_iLimit == krComponent.m_iLevelCount ? -1 : krComponent.m_iLimit);
    }
    ZEM::LogPrint(kpkChannel, kiLogInfo, "graphics options written: level %d, custom %d", static_cast<int>(m_iLevel),
                  bCustom ? 1 : 0);
}

}  // namespace cln
