#pragma once
// CGfxOptions: the one global graphics detail level turned into a level for
// each of eleven graphics components, each level pushed into the engine
// configuration from the definitions file "GfxOptionPropDB.txt". The
// player's choice lives below "Vesk/Config/GfxOptions/".
#include "yem/yPropDB.h"
#include "yem/yStr.h"

#include <cstdint>

class YConfig;

namespace cln {

// The two refreshes that components need beyond their modules once their
// keys are set.
class IGfxDetailRefresh
{
public:
    virtual ~IGfxDetailRefresh() = default;
    // The object manager re-reads its geometry detail.
    virtual void RefreshGeometryDetail() = 0;
    // The texture manager re-reads its detail level, then the graphic sets'
    // textures reload.
    virtual void RefreshTextureDetail() = 0;
};

class CGfxOptions
{
public:
    static constexpr const char* kpkChannel = "Zem.Client.GfxOptions";
    static constexpr const char* kpkFileName = "GfxOptionPropDB.txt";
    static constexpr int32_t kiComponentCount = 11;
    // The component indices the application lowers on its own.
    static constexpr int32_t kiTexture = 1;
    static constexpr int32_t kiShadowMapSize = 4;

    // The refresh may be null: components that need one then skip it.
    CGfxOptions(YConfig& p_rxConfig, IGfxDetailRefresh* p_pxRefresh);

    // Loads the definitions, reads the settings, pushes every component
    // without module updates and writes the settings; true.
    bool Init(const YStr& p_krPath);
    void LoadDefinitions();
    void ReadSettings();
    void WriteSettings();

    int32_t GetGfxLOD() const { return m_iLevel; }
    int32_t GetGfxLODCnt() const { return m_iLevelCount; }
    // Components outside 0..10 answer 0 and change nothing.
    int32_t GetGfxComponentLOD(int32_t p_iComponent) const;
    int32_t GetGfxComponentLODLimit(int32_t p_iComponent) const;
    // The components take the level's definition, capped by their limits.
    void SetGfxLOD(int32_t p_iLevel);
    // Capped from above by the component's limit.
    void SetGfxComponentLOD(int32_t p_iComponent, int32_t p_iLevel);
    // The first global level whose definition matches every component, or -1.
    int32_t FindGfxLOD() const;
    // Every component from its first-run default, capped by its limit.
    void RestoreDefaultLOD();
    // Pushes the changed components' level blocks into the configuration;
    // with module updates the listed modules write their values out first
    // and read them back after, and the component's refresh runs.
    void ApplyGfxComponentLOD(bool p_bUpdateModules);
    // Out of video memory: "ShadowMapSize" down one from 2 and above, else
    // "Texture" down one from 1 and above, applied with module updates;
    // false when neither can go lower.
    bool LowerForVideoMemory();

    static const char* ComponentName(int32_t p_iComponent);
    bool IsDisabled() const { return m_bDisabled; }
    bool IsDirty(int32_t p_iComponent) const;

private:
    struct SComponent
    {
        int32_t m_iCurrent = 0;
        int32_t m_iLimit = -1;
        int32_t m_iLevelCount = 0;
        bool m_bDirty = true;
    };

    static bool IsComponent(int32_t p_iComponent) { return p_iComponent >= 0 && p_iComponent < kiComponentCount; }
    // A missing block reads as holding no values.
    CPropDB::CNode* FindBlock(const char* p_pkName) const;
    int32_t DefinedLevel(int32_t p_iLevel, int32_t p_iComponent) const;
    void ReloadLayers();
    // The component's level block; a missing component block pushes nothing.
    void PushComponent(const CPropDB::CNode& p_krDefinitions, int32_t p_iComponent, bool p_bUpdateModules);
    void UpdateModules(const CPropDB::CNode* p_pkModules, bool p_bWriteOut) const;
    void RunRefresh(int32_t p_iComponent);
    void ChangeComponent(int32_t p_iComponent, int32_t p_iLevel);

    YConfig& m_rxConfig;
    IGfxDetailRefresh* m_pxRefresh;
    YStr m_sPath;
    CPropDB m_xDefinitions;
    bool m_bDisabled = false;
    SComponent m_axComponents[kiComponentCount];
    int32_t m_iLevel = 0;
    bool m_bChanged = true;
    int32_t m_iLevelCount = 0;
};

}  // namespace cln
