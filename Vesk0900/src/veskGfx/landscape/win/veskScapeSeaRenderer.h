#pragma once
// CScapeSeaRenderer: the engine module that draws the landscape's water:
// a plane at the sea level over every visible block that reaches the water,
// its reflection, and the foam waves running onto the coasts. Shader water
// (setting "NewWater" on a device with pixel shaders 2.0 and vertex shaders
// 1.1) needs the lookup and water textures and the shaders; fixed-function
// water only its stream. The resources of the way not in use are not made.
#include "veskCore/veskDXGStream.h"
#include "veskCore/veskModule.h"
#include "veskGfx/landscape/veskWaterLookup.h"
#include "veskGfx/landscape/veskWaterPresets.h"
#include "veskGfx/landscape/win/veskWaterScreenFilters.h"

#include "yem/yEvtSource.h"
#include "yem/yRefPtr.h"
#include "yem/yTweakHub.h"

#include <memory>

namespace Vesk {

class CCulling;
class CDebugHelper;
class CDirectGraphics;
class CDXGBaseTexture;
class CDXGDevice;
class CDXGPixelShader;
class CDXGVertexShader;
class CDXGVStream;
class CLightRenderer;
class CMaterialMgr;
class CMaterialRenderer;
class CRenderSection;
class CScapeRenderer;
class CSkyMgr;
class CTerrain;
class CTextureMgr;
struct CVisibleBlock;

class CScapeSeaRenderer : public CModule
{
    VESK_MODULE_ID("Vesk::CScapeSeaRenderer", "SCAPESEA")

public:
    static constexpr const char* kpkLogChannel = "VeskGfx.ScapeSeaRenderer";
    // Resource slots: lookup textures 0-4, normal map, "water_anim",
    // shore-wave texture, shore-wave pixel shader.
    static constexpr int32_t kiSlotNormalMap = 5;
    static constexpr int32_t kiSlotWaterAnim = 6;
    static constexpr int32_t kiSlotShoreWaves = 7;
    static constexpr int32_t kiTextureSlots = 8;

    CScapeSeaRenderer();
    ~CScapeSeaRenderer() override;

    int32_t GetKind() const override { return MK_Renderer; }
    const char* GetName() const override { return "ScapeSeaRenderer"; }
    void OnInit(CModuleParam* p_pxParam) override;
    void OnDone() override;
    bool WriteConfig(CPropDB::CNode* p_pxNode) override;
    void ReadConfig(CPropDB::CNode* p_pxNode) override;
    void PresentPass(CUpdateContext& p_rxCtx, CRenderContext& p_rxRCtx) override;
    void OnResetReleaseRessources() override;
    void OnResetRecreateRessources() override;
    bool TestCooperativeLevel() override { return true; }

    // Nonzero on success; zero when the first stream cannot be made.
    int32_t Init();
    void ReleaseResources();
    void LoadWaterTextures(bool p_bReload);
    void FillLookupTextures();
    void SetClimate(const YStr& p_krName);
    void AddDefaultPresets() { m_xPresets.AddDefaultPresets(); }
    CScapeRenderer* GetScapeRenderer() const;
    bool OnTerrainEvent(const CEvtPointer& p_krEvent);

    // Shore waves.
    void FindShores();
    void FillDensityTexture(int32_t p_iPercent);
    void RenderShoreWaves();

    // Appends one block to its stream; nothing when the lock fails.
    void BuildWaterTile(const CVisibleBlock& p_krBlock);
    void BuildSimpleWaterTile(const CVisibleBlock& p_krBlock);
    void BuildReflectionTile(const CVisibleBlock& p_krBlock);

    const SWaterSettings& GetSettings() const { return m_xSettings; }
    SWaterSettings& Settings() { return m_xSettings; }
    const CWaterPresetList& GetPresets() const { return m_xPresets; }
    const CWaterPreset& GetPreset() const { return m_xPresets.Current(); }
    CDXGBaseTexture* GetSlot(int32_t p_iSlot) const;
    CDXGVStream* GetWaterStream() const { return m_xWaterWriter.GetStream(); }
    CDXGVStream* GetShaderStream() const { return m_xShaderWriter.GetStream(); }
    CDXGVStream* GetReflectStream() const { return m_xReflectWriter.GetStream(); }
    bool HasShaders() const { return m_xVertexProgram.Get() != nullptr && m_xWaterProgram.Get() != nullptr; }
    bool HasShores() const { return m_bShoresPresent; }
    int32_t GetDensityInTexture() const { return m_iDensityInTexture; }
    const CShoreWaveString& GetString(int32_t p_iIndex) const { return m_axStrings[p_iIndex]; }
    // The constants of the frame's shader-water pass, for inspection.
    const float (&GetVertexConstants() const)[60] { return m_afVertexConsts; }
    // Frame values the passes take from the terrain renderer.
    void SetSeaLevel(float p_fLevel) { m_fSeaLevel = p_fLevel; }
    void SetMinAlpha(int32_t p_iAlpha) { m_iMinAlpha = p_iAlpha; }
    // The screen-effects face; null while the module is absent.
    IWaterScreenFilters* GetScreenFilters() const;

private:
    class CSink : public CEvtSink
    {
    public:
        explicit CSink(CScapeSeaRenderer* p_pxOwner) : m_pxOwner(p_pxOwner) {}
        bool OnPush(const CEvtPointer& p_krEvent) override;
        const char* GetName() const override { return "EventSink_CScapeSeaRenderer_TerrainChanges"; }

        CScapeSeaRenderer* m_pxOwner;
    };

    bool BindModules(int32_t p_iRow);
    void ClearReferences();
    CDXGDevice* Device() const;
    int32_t InitShaderWater(CDXGDevice& p_rxDevice);
    void ResetShoreState();
    void FillLookupTexture(int32_t p_iIndex);
    double GameSeconds() const;

    void PresentShaderWater(CDXGDevice& p_rxDevice);
    void PresentSimpleWater(CDXGDevice& p_rxDevice);
    void PresentReflection(CDXGDevice& p_rxDevice);
    void SetShaderWaterStates(CDXGDevice& p_rxDevice, CDXGBaseTexture* p_pxRefraction);
    void SetShaderWaterConstants(CDXGDevice& p_rxDevice);
    // Runs the builder over the in-map (touching water and within range)
    // and the outside (touching water) records in their two sections.
    void BuildBlocks(void (CScapeSeaRenderer::*p_pfBuild)(const CVisibleBlock&), const char* p_pkFirst,
                     const char* p_pkSecond, std::unique_ptr<CRenderSection> (&p_rapxSections)[2]);
    void ReapplyFog();
    // Fog on the water only with the light renderer's fog: without its
    // vertex fog mode the fixed-function water would come out fog-coloured.
    bool SceneFogOn() const;

    CSink m_xSink;
    CModuleRef<CDirectGraphics> m_xDevice;
    CModuleRef<CTerrain> m_xTerrain;
    CModuleRef<CScapeRenderer> m_xScape;
    CModuleRef<CCulling> m_xCulling;
    CModuleRef<CMaterialMgr> m_xMaterials;
    CModuleRef<CMaterialRenderer> m_xMaterialRenderer;
    CModuleRef<CDebugHelper> m_xDebug;
    CModuleRef<CSkyMgr> m_xSky;
    CModuleRef<CLightRenderer> m_xLights;
    CModule* m_pxScreenEffects = nullptr;
    CModuleRef<CTextureMgr> m_xTextures;
    bool m_bReflectHeld = false;
    bool m_bSubscribed = false;
    CVStreamWriter m_xWaterWriter;
    CVStreamWriter m_xReflectWriter;
    CVStreamWriter m_xShaderWriter;
    SWaterSettings m_xSettings;
    float m_fSeaLevel = 16.0f;
    int32_t m_iWaterMaterial = -1;
    int32_t m_iMinAlpha = 127;
    bool m_bShoresPresent = false;
    YRefPtr<CDXGVertexShader> m_xVertexProgram;
    YRefPtr<CDXGPixelShader> m_xWaterProgram;
    YRefPtr<CDXGBaseTexture> m_axSlots[kiTextureSlots];
    YRefPtr<CDXGPixelShader> m_xShoreProgram;
    CWaterPresetList m_xPresets;
    int32_t m_iDensityInTexture = -1;
    CShoreWaveString m_axStrings[kiShoreWaveStrings];
    float m_afVertexConsts[60] = {};
    std::unique_ptr<CRenderSection> m_apxShaderSections[2];
    std::unique_ptr<CRenderSection> m_apxSimpleSections[2];
    std::unique_ptr<CRenderSection> m_apxReflectSections[2];
    // Registered by the first instance that starts, once per process.
    std::unique_ptr<YTweakBool> m_apxSwitches[2];
};

}  // namespace Vesk
