#pragma once
// The object manager's display switches and render settings, and its
// object-name display table (one colour per type code).
#include <cstdint>
#include <vector>

namespace cln {

struct TObjMgrSettings
{
    static constexpr float kfTargetLoadDefault = 1500.0f;
    static constexpr float kfClipDistDefault = 150.0f;

    bool m_bHitTest = true;
    bool m_bShowObjNames = false;
    bool m_bShowRegionNames = false;
    bool m_bShowLevelIcons = false;
    bool m_bLevelIconsOnSelection = false;
    bool m_bLevelIconsForForeignUnits = false;
    bool m_bShowHeroGlows = true;
    bool m_bShowLightHelpers = true;
    bool m_bShowSoundHelpers = true;
    bool m_bSimpleShadows = false;
    bool m_bShowWalkPaths = false;
    bool m_bDynamicLOD = true;
    bool m_bNoCulling = false;
    float m_fTargetLoad = kfTargetLoadDefault;
    float m_fClipDist = kfClipDistDefault;
    float m_fMipMapBias = 0.0f;

    // "Global"/"NoObjectCulling" of the engine settings.
    void ReadCulling();
    // "OcclusionRenderer"/"ClipDist", "ObjectRenderer"/"ObjectMipMapLODBias",
    // "Rendering"/"ShowWalkPaths", "DynamicLOD", "TargetMaxRenderingLoad".
    // A distance or load that is not a finite number keeps its default.
    void ReadRendering();
};

// "LODOff" of the rendering settings; one that is no finite number at
// least 0 is logged and gives the default.
float ReadLodOff();
// "GeometryDetail" of the global engine settings, unclamped.
float ReadGeometryDetail();

// The alpha byte every name colour is drawn with.
constexpr uint32_t kdwNameAlpha = 0xB0000000u;

class CObjNameTable
{
public:
    // Removes the type's entry; with p_bEnable appends it again with the
    // colour's alpha byte replaced.
    void SetType(uint32_t p_dwType, bool p_bEnable, uint32_t p_dwColor);
    // False and 0 when the type has no entry.
    bool GetType(uint32_t p_dwType, uint32_t& po_rdwColor) const;
    void Clear() { m_vxEntries.clear(); }
    int32_t NumEntries() const { return static_cast<int32_t>(m_vxEntries.size()); }

private:
    struct TEntry
    {
        uint32_t m_dwType = 0;
        uint32_t m_dwColor = 0;
    };
    std::vector<TEntry> m_vxEntries;
};

}  // namespace cln
