// The engine modules of the application's start-up.
#include "veskGfx/win/veskEngineModuleSet.h"

#include "veskCore/veskConfig.h"
#include "veskCore/veskModule.h"
#include "veskCore/veskScratchBufferPool.h"
#include "veskCore/veskSkyModules.h"
#include "veskCore/win/veskCulling.h"
#include "veskCore/win/veskDXGCapture.h"
#include "veskCore/win/veskDebugHelper.h"
#include "veskCore/win/veskDisplayStateMgr.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskLightDeviceDX.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskOcclusionRenderer.h"
#include "veskCore/win/veskRenderMgr.h"
#include "veskCore/win/veskTextureMgr.h"
#include "veskGfx/veskFOWMap.h"
#include "veskGfx/effects/veskFOWRenderer2.h"
#include "veskGfx/effects/veskPostFxChains.h"
#include "veskGfx/effects/veskShadowRenderer.h"
#include "veskGfx/effects/veskWeatherRenderer.h"
#include "veskGfx/effects/win/veskFOWRenderer.h"
#include "veskGfx/effects/win/veskStencilShapeRenderer.h"
#include "veskGfx/veskTerrain.h"
#include "veskGfx/landscape/win/veskForestRenderer.h"
#include "veskGfx/landscape/win/veskGrassRenderer.h"
#include "veskGfx/landscape/win/veskPassabilityRenderer.h"
#include "veskGfx/landscape/win/veskScapeRenderer.h"
#include "veskGfx/landscape/win/veskScapeSeaRenderer.h"
#include "veskGfx/landscape/win/veskScapeTextureMgr.h"
#include "veskGfx/objects/win/veskDebrisRenderer.h"

#include <cstring>

namespace Vesk {

// The light renderer reaches the device through a link made once the
// device module has started.
class CEngineSetLightRenderer : public CLightRenderer
{
public:
    // Sets the device link before the base class initialises, so that the base finds it there.
    // Without a graphics module or device the base is still initialised, just with no link from
    // here.
    void OnInit(CModuleParam* p_pxParam) override
    {
        // The graphics module is looked up under this module's own row; a missing parameter gives
        // -1.
        const int32_t iRow = p_pxParam != nullptr ? p_pxParam->m_iRow : -1;
        CModuleRef<CDirectGraphics> xGraphics;
        if (xGraphics.Bind(iRow, this) && xGraphics->GetDevice() != nullptr) {
            m_pxLink = std::make_unique<CLightDeviceDX>(xGraphics->GetDevice());
            SetDevice(m_pxLink.get());
        }
        CLightRenderer::OnInit(p_pxParam);
    }

private:
    // Owns the link whose raw pointer SetDevice received, so it must not be replaced without
    // calling SetDevice again.
    std::unique_ptr<CLightDeviceDX> m_pxLink;
};

// Holds the modules by value. The Add functions hand their addresses to the module manager, so
// this object has to stay in place while the manager uses them. Members are destroyed in reverse
// order, hence the passability view goes before the scape renderer and the terrain it was given.
struct CEngineModuleSet::CModules
{
    CTextureMgr m_xTextures;
    CMaterialMgr m_xMaterials;
    CDXGCapture m_xCapture;
    CFOWMap m_xFOWMap;
    CEngineSetLightRenderer m_xLights;
    // Index 0 is added with the lights, 1 after the scene and 2 in the UI pass; the fog stencil
    // tests belong to 0.
    CMaterialRenderer m_axMaterialRenderers[3];
    CShadowRenderer m_xShadow;
    CCulling m_xCulling;
    CTerrain m_xTerrain;
    CScapeTextureMgr m_xScapeTextures;
    CScapeRenderer m_xScapeRenderer;
    // Leaves the renderer's overlays before it goes.
    std::unique_ptr<CPassabilityRenderer> m_pxPassability;
    CForestRenderer m_xForestRenderer;
    CScapeSeaRenderer m_xScapeSeaRenderer;
    CGrassRenderer m_xGrass;
    COcclusionRenderer m_xOcclusion;
    CDebugHelper m_xDebugHelper;
    CFOWRenderer2 m_xFOW2;
    CStencilShapeRenderer m_xStencilShapes;
    CFOWRenderer m_xStencilFog;
    // Joins the after-scene pass. It is a separate instance from m_xObjRenderMgr, which no Add
    // function here registers and which callers get through GetObjRenderMgr.
    CRenderMgr m_xRenderMgr;
    CDisplayStateMgr m_xDisplayStates;
    CRenderMgr m_xObjRenderMgr;
    // The scene instance and the after-scene instance.
    CDebrisRenderer m_axDebris[2];
    CWeatherManager m_xWeather;
    CWeatherRenderer m_xWeatherRenderer;
    // "FXPost0", "FXPost1" and the UI pass's chain.
    CFXPostEffects m_axPostFx[3];
    FXMirage m_xMirage;
    FXBlooming m_xBloom;
    // Not owned. Null until AddManagers stores it, and read again in AfterStart.
    CModuleMgr* m_pxMgr = nullptr;
};

// All modules but the passability view are constructed here, before a manager knows them, so the
// getters work from the start.
CEngineModuleSet::CEngineModuleSet() : m_pxModules(std::make_unique<CModules>()) {}

// The scape renderer holds a raw pointer to the overlay. It is taken off the list while both
// objects still exist, as the members are destroyed right after this body.
CEngineModuleSet::~CEngineModuleSet()
{
    if (m_pxModules->m_pxPassability != nullptr) {
        m_pxModules->m_xScapeRenderer.RemoveOverlayLayer(m_pxModules->m_pxPassability.get());
    }
}

// Creates the view on the first call and returns the same one afterwards, so the overlay is added
// to the scape renderer once.
CPassabilityRenderer& CEngineModuleSet::AddPassabilityView()
{
    CModules& rxModules = *m_pxModules;
    if (rxModules.m_pxPassability == nullptr) {
        rxModules.m_pxPassability = std::make_unique<CPassabilityRenderer>(&rxModules.m_xTerrain);
        // Nothing switches the debug view on yet.
        rxModules.m_pxPassability->m_bEnabled = false;
        // Attached before it enters the overlay list, so the renderer does not meet a layer that
        // lacks its link.
        rxModules.m_pxPassability->Attach(&rxModules.m_xScapeRenderer);
        rxModules.m_xScapeRenderer.AddOverlayLayer(rxModules.m_pxPassability.get());
    }
    return *rxModules.m_pxPassability;
}

// Registers the texture, material and capture modules, and keeps the manager for AfterStart, which
// has to come later. The fog map is registered when fog is visible; otherwise it exists but stays
// outside the manager.
void CEngineModuleSet::AddManagers(CModuleMgr& p_rxMgr, bool p_bFogVisible)
{
    m_pxModules->m_pxMgr = &p_rxMgr;
    p_rxMgr.AddModule(&m_pxModules->m_xTextures, true);
    p_rxMgr.AddModule(&m_pxModules->m_xMaterials, true);
    p_rxMgr.AddModule(&m_pxModules->m_xCapture, true);
    if (p_bFogVisible) {
        p_rxMgr.AddModule(&m_pxModules->m_xFOWMap, true);
    }
}

// Puts the light renderer, the scene's material renderer and the shadow renderer into the pass, in
// that order.
void CEngineModuleSet::AddLights(CModuleMgr& p_rxMgr, int32_t p_iPass)
{
    p_rxMgr.AddModuleToPass(p_iPass, &m_pxModules->m_xLights, true);
    p_rxMgr.AddModuleToPass(p_iPass, &m_pxModules->m_axMaterialRenderers[0], true);
    p_rxMgr.AddModuleToPass(p_iPass, &m_pxModules->m_xShadow, true);
}

// Stops at the first module that cannot be added and returns false; those added before it stay
// registered, as nothing is rolled back.
bool CEngineModuleSet::AddTerrain(CModuleMgr& p_rxMgr)
{
    return p_rxMgr.AddModule(&m_pxModules->m_xCulling, true) && p_rxMgr.AddModule(&m_pxModules->m_xTerrain, true) &&
           p_rxMgr.AddModule(&m_pxModules->m_xScapeTextures, true);
}

// Separate from AddTerrain because this module belongs to a pass; the manager's result goes
// straight to the caller.
bool CEngineModuleSet::AddScapeRenderer(CModuleMgr& p_rxMgr, int32_t p_iPass)
{
    return p_rxMgr.AddModuleToPass(p_iPass, &m_pxModules->m_xScapeRenderer, true);
}

// Like the getters below, this returns a member that lives as long as the set, whether or not it
// has been added to a manager. Callers must not keep the reference longer.
CForestRenderer& CEngineModuleSet::GetForestRenderer()
{
    return m_pxModules->m_xForestRenderer;
}

CTerrain& CEngineModuleSet::GetTerrain()
{
    return m_pxModules->m_xTerrain;
}

CScapeTextureMgr& CEngineModuleSet::GetScapeTextures()
{
    return m_pxModules->m_xScapeTextures;
}

CScapeRenderer& CEngineModuleSet::GetScapeRenderer()
{
    return m_pxModules->m_xScapeRenderer;
}

CScapeSeaRenderer& CEngineModuleSet::GetScapeSeaRenderer()
{
    return m_pxModules->m_xScapeSeaRenderer;
}

CGrassRenderer& CEngineModuleSet::GetGrassRenderer()
{
    return m_pxModules->m_xGrass;
}

CTextureMgr& CEngineModuleSet::GetTextureMgr()
{
    return m_pxModules->m_xTextures;
}

void CEngineModuleSet::AddOcclusion(CModuleMgr& p_rxMgr, int32_t p_iPass)
{
    p_rxMgr.AddModuleToPass(p_iPass, &m_pxModules->m_xOcclusion, true);
}

// The flag is kept in the occlusion renderer itself, so there is no second copy to hold in step.
bool CEngineModuleSet::GetOcclusionHighlight() const
{
    return m_pxModules->m_xOcclusion.m_bHighlight;
}

// Writes the renderer's flag directly, which works before AddOcclusion too.
void CEngineModuleSet::SetOcclusionHighlight(bool p_bOn)
{
    m_pxModules->m_xOcclusion.m_bHighlight = p_bOn;
}

void CEngineModuleSet::AddStencilShapes(CModuleMgr& p_rxMgr, int32_t p_iPass)
{
    p_rxMgr.AddModuleToPass(p_iPass, &m_pxModules->m_xStencilShapes, true);
}

CStencilShapeRenderer& CEngineModuleSet::GetStencilShapes()
{
    return m_pxModules->m_xStencilShapes;
}

// The look is set before the module joins the pass, so the values are in place by the time the
// manager can reach it.
void CEngineModuleSet::AddStencilFog(CModuleMgr& p_rxMgr, int32_t p_iPass, float p_fLidOffset, int32_t p_iLayers,
                                     float p_fSoftnessWidth)
{
    m_pxModules->m_xStencilFog.SetLook(p_fLidOffset, p_iLayers, p_fSoftnessWidth);
    p_rxMgr.AddModuleToPass(p_iPass, &m_pxModules->m_xStencilFog, true);
}

void CEngineModuleSet::AddDisplayStates(CModuleMgr& p_rxMgr, int32_t p_iPass)
{
    p_rxMgr.AddModuleToPass(p_iPass, &m_pxModules->m_xDisplayStates, true);
}

// Returned as a plain CModule; the caller decides where it is registered.
CModule& CEngineModuleSet::GetObjRenderMgr()
{
    return m_pxModules->m_xObjRenderMgr;
}

FXBlooming& CEngineModuleSet::GetBloom()
{
    return m_pxModules->m_xBloom;
}

// Finds a post effect by exact, case-sensitive name and returns null for an unknown one. The name
// itself must not be null, as strcmp reads it unchecked; GetRenderOrderModule makes that check
// before calling. "FXPost2" is the chain that AddUIRenderers also adds, so a caller using both
// would register it twice.
CModule* CEngineModuleSet::GetPostFxModule(const char* p_pkName)
{
    if (std::strcmp(p_pkName, "FXPost0") == 0) {
        return &m_pxModules->m_axPostFx[0];
    }
    if (std::strcmp(p_pkName, "FXPost1") == 0) {
        return &m_pxModules->m_axPostFx[1];
    }
    if (std::strcmp(p_pkName, "FXPost2") == 0) {
        return &m_pxModules->m_axPostFx[2];
    }
    if (std::strcmp(p_pkName, "Mirage") == 0) {
        return &m_pxModules->m_xMirage;
    }
    if (std::strcmp(p_pkName, "Bloom") == 0) {
        return &m_pxModules->m_xBloom;
    }
    return nullptr;
}

// Resolves a name of the render order to its module. Names not matched here go on to
// GetPostFxModule, so null means that neither list knows the name. The second debris renderer has
// no name; AddAfterSceneRenderers places it.
CModule* CEngineModuleSet::GetRenderOrderModule(const char* p_pkName)
{
    if (p_pkName == nullptr) {
        return nullptr;
    }
    if (std::strcmp(p_pkName, "DbgHelp") == 0) {
        return &m_pxModules->m_xDebugHelper;
    }
    if (std::strcmp(p_pkName, "FOW2") == 0) {
        return &m_pxModules->m_xFOW2;
    }
    if (std::strcmp(p_pkName, "ScapeSea") == 0) {
        return &m_pxModules->m_xScapeSeaRenderer;
    }
    if (std::strcmp(p_pkName, "Grass") == 0) {
        return &m_pxModules->m_xGrass;
    }
    if (std::strcmp(p_pkName, "Debris0") == 0) {
        return &m_pxModules->m_axDebris[0];
    }
    return GetPostFxModule(p_pkName);
}

// Uses the second material and debris renderers, so the scene's own instances keep their place in
// their passes.
void CEngineModuleSet::AddAfterSceneRenderers(CModuleMgr& p_rxMgr, int32_t p_iPass)
{
    p_rxMgr.AddModuleToPass(p_iPass, &m_pxModules->m_axMaterialRenderers[1], true);
    p_rxMgr.AddModuleToPass(p_iPass, &m_pxModules->m_axDebris[1], true);
    p_rxMgr.AddModuleToPass(p_iPass, &m_pxModules->m_xRenderMgr, true);
}

// The weather manager is registered without a pass, ahead of the renderer, which goes into the
// given one.
void CEngineModuleSet::AddWeather(CModuleMgr& p_rxMgr, int32_t p_iPass)
{
    p_rxMgr.AddModule(&m_pxModules->m_xWeather, true);
    p_rxMgr.AddModuleToPass(p_iPass, &m_pxModules->m_xWeatherRenderer, true);
}

CWeatherManager& CEngineModuleSet::GetWeather()
{
    return m_pxModules->m_xWeather;
}

// The instance that the render order knows as "Debris0".
IDebrisScene& CEngineModuleSet::GetDebrisScene()
{
    return m_pxModules->m_axDebris[0];
}

// The instance that AddAfterSceneRenderers puts into its pass; debris added here does not go to
// the scene instance.
IDebrisScene& CEngineModuleSet::GetAfterSceneDebris()
{
    return m_pxModules->m_axDebris[1];
}

// Places the caller's optional module between the UI's material renderer and its effect chain.
// Null leaves the gap out. The module stays the caller's object and is passed on by address.
void CEngineModuleSet::AddUIRenderers(CModuleMgr& p_rxMgr, int32_t p_iPass, CModule* p_pxAfterMaterials)
{
    p_rxMgr.AddModuleToPass(p_iPass, &m_pxModules->m_axMaterialRenderers[2], true);
    if (p_pxAfterMaterials != nullptr) {
        p_rxMgr.AddModuleToPass(p_iPass, p_pxAfterMaterials, true);
    }
    p_rxMgr.AddModuleToPass(p_iPass, &m_pxModules->m_axPostFx[2], true);
}

CFXPostEffects& CEngineModuleSet::GetUIPostEffects()
{
    return m_pxModules->m_axPostFx[2];
}

// Connects the two scene chains, the mirage, the bloom and the stencil tests. Note the order of
// the arguments: chain 1 goes before chain 0, and both have the same type, so the compiler would
// not notice a swap.
void CEngineModuleSet::SetUpPostEffects(const SPostFxSetup& p_krSetup)
{
    CModules& rxModules = *m_pxModules;
    const CVeskConfig xConfig;
    // The first material renderer's stencil tests, one per fog layer bit.
    Vesk::SetUpPostEffects(p_krSetup, &xConfig, rxModules.m_axPostFx[1], rxModules.m_axPostFx[0], rxModules.m_xMirage,
                           rxModules.m_xBloom, rxModules.m_axMaterialRenderers[0].m_axStencilEqualBit,
                           CMaterialStateLists::kiGroups);
}

// The fog filters sit in chain 1, "FXPost1"; the other chains are not touched.
void CEngineModuleSet::SetFogFiltersEnabled(bool p_bOn)
{
    Vesk::SetFogFiltersEnabled(m_pxModules->m_axPostFx[1], p_bOn);
}

// The reflection goes into chain 0, "FXPost0", with the pool that CollectShoreReflections is given
// as well.
void CEngineModuleSet::AddWaterReflection(CScratchBufferPool& p_rxPool)
{
    Vesk::AddWaterReflection(m_pxModules->m_axPostFx[0], p_rxPool);
}

// Lets the scape renderer draw its reflection pass through the display state manager while that
// collects into the pool. It does nothing unless the pool is enabled and the sea renderer, scape
// renderer and display states have all started, so it can be called in any module state.
void CEngineModuleSet::CollectShoreReflections(CScratchBufferPool& p_rxPool)
{
    CModules& rxModules = *m_pxModules;
    CDisplayStateMgr& rxDisplay = rxModules.m_xDisplayStates;
    if (!p_rxPool.m_bEnabled || rxModules.m_xScapeSeaRenderer.GetState() != CModule::kiStarted ||
        rxModules.m_xScapeRenderer.GetState() != CModule::kiStarted || rxDisplay.GetState() != CModule::kiStarted) {
        return;
    }
    // Begin and end enclose the reflection pass. The early return above lies before them, so no
    // collection is left open.
    rxDisplay.BeginCollect(&p_rxPool);
    rxModules.m_xScapeRenderer.RenderReflectionPass(&rxDisplay);
    rxDisplay.EndCollect();
}

FXMirage& CEngineModuleSet::GetMirage()
{
    return m_pxModules->m_xMirage;
}

// Forwards to the texture manager, which is there from construction, so the folder can be set
// before AddManagers.
void CEngineModuleSet::SetTextureFolder(const char* p_pkFolder)
{
    m_pxModules->m_xTextures.SetBasePath(p_pkFolder);
}

// Final settings once the modules have started. AddManagers must have run, or the graphics module
// is not found and the occlusion buffer stays as it was.
void CEngineModuleSet::AfterStart()
{
    COcclusionRenderer& rxOcclusion = m_pxModules->m_xOcclusion;
    // The default of 1 means the buffer is used unless the configuration sets 0.
    const bool bBuffer = CModuleMgr::GetModuleConfigI(&rxOcclusion, "UseOcclusionBuffer", 1) != 0;
    CModuleMgr* pxMgr = m_pxModules->m_pxMgr;
    // The cast yields null when the module is missing or of another type, and the check below
    // covers both.
    auto* pxGraphics = pxMgr != nullptr
                           ? dynamic_cast<CDirectGraphics*>(pxMgr->FindModuleByID(CDirectGraphics::ModuleID(), -1))
                           : nullptr;
    if (bBuffer && pxGraphics != nullptr && pxGraphics->GetDevice() != nullptr) {
        pxGraphics->GetDevice()->GetOcclusionBuffer().Enable();
    }
    // Set outside the condition, so lighting comes on with or without an occlusion buffer.
    m_pxModules->m_xLights.m_bLightingOn = true;
}

}  // namespace Vesk
