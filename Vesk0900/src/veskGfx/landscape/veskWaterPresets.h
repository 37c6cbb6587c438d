#pragma once
// The water renderer's settings: the module section's own keys and the
// climate presets, one per terrain setting, kept in the child node
// "NewWater_Settings". Values that would divide by zero or are not finite
// fall back to the key's default with a warning, so the drawing code can
// rely on them.
#include "yem/yPropDB.h"
#include "yem/yStr.h"

#include <cstdint>
#include <vector>

namespace Vesk {

struct CWaterPreset
{
    YStr m_sName;
    float m_fMoveX = 0.042f;
    float m_fMoveY = 0.03f;
    // Stored as the reciprocals of the configured scales.
    float m_fNormalScale0 = 1.0f / 64.0f;
    float m_fNormalScale1 = 1.0f / 16.0f;
    float m_fBrighten = 0.8f;
    float m_fIntensity0 = 0.65f;
    float m_fReflectNear = 0.126f;
    float m_fReflectFar = 0.32f;
    float m_fRefract = 0.03125f;
    float m_fDepthScale = 0.375f;
    float m_fFresnelBias = 0.15f;
    float m_fFresnelScale = 0.85f;
    bool m_bDrawShoreWaves = false;
    float m_fShoreBrightness = 0.5f;
    float m_fStringDepth = 8.0f;
    float m_fMinStringWidth = 32.0f;
    int32_t m_iStringCount = 6;
    int32_t m_iDensity = 33;
    float m_fShoreDepth = 16.0f;
    float m_fWaveSpeed = 4.0f;

    // The preset SetClimate adds to an empty list.
    static CWaterPreset Fallback();
    // Reads the keys of p_rxNode (missing ones are added with their
    // defaults); hostile values take the defaults with one warning each.
    void Read(CPropDB::CNode& p_rxNode);
    void Write(CPropDB::CNode& p_rxNode) const;
};

// The module section's keys.
struct SWaterSettings
{
    bool m_bDebug = false;
    int32_t m_iMaxSurfaceAlpha = 127;
    float m_fTimeFactor = 1.2f;
    float m_fJitterFactor = 2.1f;
    float m_fTextureScale = 1.0f;
    float m_fEnvMapScale = 0.125f;
    bool m_bAdvancedPerturbation = true;
    bool m_bNewWater = false;
    bool m_bObjReflect = false;
    bool m_bScapeReflect = false;
    uint32_t m_iWaterStrength = 0xFFFFFFFFu;
    uint32_t m_iEnvStrength = 0xFF7F7F7Fu;

    // The device reports shader versions as major x 10 + minor; shader
    // water needs pixel shaders 2.0 and vertex shaders 1.1.
    void Read(CPropDB::CNode& p_rxNode, int32_t p_iPixelShaderVersion, int32_t p_iVertexShaderVersion);
    void Write(CPropDB::CNode& p_rxNode) const;
};

// 0xFF000000 + g x 0x10101 with g = trunc(s x 255) held to 0..255.
uint32_t WaterStrengthColor(double p_fStrength);
double WaterStrengthOf(uint32_t p_iColor);

class CWaterPresetList
{
public:
    static constexpr const char* kpkNodeName = "NewWater_Settings";

    int32_t Num() const { return static_cast<int32_t>(m_vxPresets.size()); }
    const CWaterPreset& Get(int32_t p_iIndex) const { return m_vxPresets[static_cast<size_t>(p_iIndex)]; }
    int32_t GetCurrentIndex() const { return m_iCurrent; }
    // The fallback values while nothing is selected.
    const CWaterPreset& Current() const;
    void Clear();
    void AddDefaultPresets();
    // Selects by name (empty: "default"); true when a preset of that name
    // or one named "default" was taken, which asks for new lookup textures.
    bool Select(const YStr& p_krName);
    // The presets of the module node's "NewWater_Settings" when it has
    // one, then the built-ins when no preset is named "default" or fewer
    // than two exist; the last climate is selected again.
    void Read(CPropDB::CNode& p_rxModuleNode);
    void Write(CPropDB::CNode& p_rxModuleNode) const;

private:
    int32_t FindByName(const YStr& p_krName) const;

    std::vector<CWaterPreset> m_vxPresets;
    int32_t m_iCurrent = -1;
    YStr m_sClimate;
};

}  // namespace Vesk
