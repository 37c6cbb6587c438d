#pragma once
// The engine's own modules that the application registers at start-up,
// made and held here so that the application needs none of their headers.
// Each Add call appends its modules to the manager's global list or to a
// pass group, in the order of the application's start-up; the set must
// outlive the manager's shutdown.
#include <cstdint>
#include <memory>

namespace Vesk {

class FXBlooming;
class FXMirage;
class CFXPostEffects;
class CForestRenderer;
class CGrassRenderer;
class IDebrisScene;
class CModule;
class CModuleMgr;
class CPassabilityRenderer;
class CScapeRenderer;
class CScapeSeaRenderer;
class CScapeTextureMgr;
class CScratchBufferPool;
class CStencilShapeRenderer;
class CTerrain;
class CTextureMgr;
class CWeatherManager;
struct SPostFxSetup;

class CEngineModuleSet
{
public:
    CEngineModuleSet();
    ~CEngineModuleSet();
    CEngineModuleSet(const CEngineModuleSet&) = delete;
    CEngineModuleSet& operator=(const CEngineModuleSet&) = delete;

    // Global list, after the device: texture manager, material manager,
    // capture, and the fog-of-war map when the fog of war is visible.
    void AddManagers(CModuleMgr& p_rxMgr, bool p_bFogVisible);
    // To the pass, after the application's sky manager and sky renderer:
    // the light renderer, the first material renderer and the shadow
    // renderer.
    void AddLights(CModuleMgr& p_rxMgr, int32_t p_iPass);
    // Global list: culling, terrain and the terrain's texture pages; false
    // at the first that cannot be added.
    bool AddTerrain(CModuleMgr& p_rxMgr);
    // The terrain renderer, to the scene pass.
    bool AddScapeRenderer(CModuleMgr& p_rxMgr, int32_t p_iPass);
    // The client's forest manager registers the renderer with its grid.
    CForestRenderer& GetForestRenderer();
    // The landscape's modules, which the client's landscape object drives.
    CTerrain& GetTerrain();
    CScapeTextureMgr& GetScapeTextures();
    CScapeRenderer& GetScapeRenderer();
    CScapeSeaRenderer& GetScapeSeaRenderer();
    CGrassRenderer& GetGrassRenderer();
    CTextureMgr& GetTextureMgr();
    // Makes the passability debug view over the terrain and appends it to
    // the terrain renderer's overlays, switched off; the one view is kept.
    CPassabilityRenderer& AddPassabilityView();
    void AddOcclusion(CModuleMgr& p_rxMgr, int32_t p_iPass);
    // The occlusion renderer's highlight of hidden objects; cut-scenes
    // switch it off.
    bool GetOcclusionHighlight() const;
    void SetOcclusionHighlight(bool p_bOn);
    // The stencil shape renderer, to the scene pass after the occlusion
    // renderer; regions and the level editor queue their shapes on it.
    void AddStencilShapes(CModuleMgr& p_rxMgr, int32_t p_iPass);
    CStencilShapeRenderer& GetStencilShapes();
    // The stencil fog-of-war renderer, to the scene pass after the stencil
    // shapes, with "ScapeOffset", "SoftnessLayers" and "SoftnessWidth".
    void AddStencilFog(CModuleMgr& p_rxMgr, int32_t p_iPass, float p_fLidOffset, int32_t p_iLayers,
                       float p_fSoftnessWidth);
    // The display-state manager, to the scene pass.
    void AddDisplayStates(CModuleMgr& p_rxMgr, int32_t p_iPass);
    // The object manager's own render manager, which it adds to its pass.
    CModule& GetObjRenderMgr();
    // The render order's engine modules by name ("DbgHelp", "Debris0",
    // "FOW2", "ScapeSea", "Grass", the chains "FXPost0", "FXPost1" and "FXPost2",
    // "Mirage", "Bloom"); null for any other name.
    CModule* GetRenderOrderModule(const char* p_pkName);
    // The debris renderer of the scene pass ("Debris0").
    IDebrisScene& GetDebrisScene();
    // The debris renderer of the after-scene pass.
    IDebrisScene& GetAfterSceneDebris();
    // The second material renderer, the after-scene debris renderer and the
    // render manager.
    void AddAfterSceneRenderers(CModuleMgr& p_rxMgr, int32_t p_iPass);
    // The weather manager to the global list, its renderer to the pass
    // (after the render manager).
    void AddWeather(CModuleMgr& p_rxMgr, int32_t p_iPass);
    CWeatherManager& GetWeather();
    // The bloom module, for the effect scripts.
    FXBlooming& GetBloom();
    // The third material renderer, the module given (may be null) and the
    // UI pass's post-effect chain.
    void AddUIRenderers(CModuleMgr& p_rxMgr, int32_t p_iPass, CModule* p_pxAfterMaterials = nullptr);
    // The UI pass's chain ("FXPost2"), drawn after the scene.
    CFXPostEffects& GetUIPostEffects();
    // After the modules exist: mirage, bloom and the fog filters on the
    // chains.
    void SetUpPostEffects(const SPostFxSetup& p_krSetup);
    // The first scene chain's fog-of-war filters on or off.
    void SetFogFiltersEnabled(bool p_bOn);
    // The pool switched on and read by a water reflection in "FXPost0".
    void AddWaterReflection(CScratchBufferPool& p_rxPool);
    // Inside the scene pass: with the pool on and the sea renderer and the
    // display-state manager started, the terrain's reflection meshes become
    // the pool's shore jobs; otherwise nothing.
    void CollectShoreReflections(CScratchBufferPool& p_rxPool);
    // The mirage module, for the objects' heat sources.
    FXMirage& GetMirage();

    // Before the start: the texture folder.
    void SetTextureFolder(const char* p_pkFolder);
    // After the start: the occlusion buffer ("UseOcclusionBuffer" of the
    // occlusion renderer's configuration, created when missing) and the
    // lighting switch.
    void AfterStart();

private:
    CModule* GetPostFxModule(const char* p_pkName);

    struct CModules;
    std::unique_ptr<CModules> m_pxModules;
};

}  // namespace Vesk
