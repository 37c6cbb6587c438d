#pragma once
// CGrassRenderer: the engine module that covers grassy ground near the
// camera with blades, crossed flower sprites and, when switched on, small
// stones, rebuilt every frame from the terrain's cell classes and the forest
// manager's layout patterns. It fades out with distance and with the eye's
// height above the ground. The frame's work is CGrassDraw's; this module
// binds it to the device, materials and stream.
#include "veskCore/veskDXGStream.h"
#include "veskCore/veskModule.h"
#include "veskGfx/landscape/veskGrassDraw.h"
#include "veskGfx/landscape/veskScapeBlocks.h"

#include "yem/yEvtSource.h"
#include "yem/yRefPtr.h"
#include "yem/yTweakHub.h"

#include <memory>
#include <vector>

namespace Vesk {

class CCulling;
class CDebugHelper;
class CDirectGraphics;
class CForestMgr;
class CMaterialMgr;
class CMaterialRenderer;
class CRenderSection;
class CScapeRenderer;
class CShadowModule;
class CTerrain;
class CTextureMgr;
class IScapeShadowMaps;

// The module's second face: texture set-up and the draw switch; the terrain
// renderer hands it the blocks it built.
class CGrassControl : public IScapeBlockBuilt
{
public:
    virtual void SetBladeTexture(const YStr& p_krPath) = 0;
    virtual void SetDirtTexture(const YStr& p_krPath) = 0;
    virtual bool GetDraw() const = 0;
    virtual void SetDraw(bool p_bDraw) = 0;
};

class CGrassRenderer : public CModule, public CGrassControl
{
    VESK_MODULE_ID("Vesk::CGrassRenderer", "GRASS")

public:
    static constexpr uint32_t kiStreamVertices = 8192;
    static constexpr uint32_t kiStreamIndices = 12288;
    static constexpr int32_t kiMaterials = 4;

    CGrassRenderer();
    ~CGrassRenderer() override;

    int32_t GetKind() const override { return MK_Renderer; }
    const char* GetName() const override { return "GrassRenderer"; }
    void OnInit(CModuleParam* p_pxParam) override;
    void OnDone() override;
    bool WriteConfig(CPropDB::CNode* p_pxNode) override;
    void ReadConfig(CPropDB::CNode* p_pxNode) override;
    void PresentPass(CUpdateContext& p_rxCtx, CRenderContext& p_rxRCtx) override;
    void OnResetReleaseRessources() override;
    void OnResetRecreateRessources() override;

    void SetBladeTexture(const YStr& p_krPath) override;
    void SetDirtTexture(const YStr& p_krPath) override;
    bool GetDraw() const override { return m_xDraw.m_xSettings.m_bDraw; }
    void SetDraw(bool p_bDraw) override { m_xDraw.m_xSettings.m_bDraw = p_bDraw; }
    void OnBlockBuilt(int32_t, int32_t) override {}

    // Answers true for the terrain's three events and does nothing else.
    static bool OnTerrainEvent(const CEvtPointer& p_krEvent);

    CGrassDraw& Draw() { return m_xDraw; }
    const SGrassSettings& GetSettings() const { return m_xDraw.m_xSettings; }
    CDXGVStream* GetStream() const { return m_xWriter.GetStream(); }
    int32_t GetBladeMaterial(int32_t p_iIndex) const { return m_aiBlade[p_iIndex & 3]; }
    int32_t GetDirtMaterial(int32_t p_iIndex) const { return m_aiDirt[p_iIndex & 3]; }
    int32_t GetShadowSlot() const { return m_iShadowSlot; }
    // Whether this process's "Grass" switches were registered.
    static bool SwitchesRegistered();

private:
    class CSink : public CEvtSink
    {
    public:
        bool OnPush(const CEvtPointer& p_krEvent) override { return OnTerrainEvent(p_krEvent); }
        const char* GetName() const override { return "EventSink_CGrassRenderer_TerrainChanges"; }
    };
    class CHooks;

    void BindModules(int32_t p_iRow);
    void ClearReferences();
    void CreateStream(const char* p_pkSuffix, const char* p_pkOwner);
    void ReleaseStream();
    void MakeMaterials(const YStr& p_krPath, int32_t (&po_raiIds)[kiMaterials]);
    void RegisterSwitches();
    IScapeShadowMaps* ShadowMaps() const;
    void DrawPass(int32_t p_iBlade, int32_t p_iDirt);
    void Flush();

    CSink m_xSink;
    CModuleRef<CDirectGraphics> m_xDevice;
    CModuleRef<CTerrain> m_xTerrain;
    CModuleRef<CScapeRenderer> m_xScape;
    CModuleRef<CCulling> m_xCulling;
    CModuleRef<CMaterialMgr> m_xMaterials;
    CModuleRef<CMaterialRenderer> m_xMatRenderer;
    CModuleRef<CTextureMgr> m_xTextures;
    CModuleRef<CShadowModule> m_xShadow;
    CModuleRef<CDebugHelper> m_xDebug;
    CModuleRef<CForestMgr> m_xForest;
    CGrassDraw m_xDraw;
    int32_t m_iShadowSlot = -2;
    int32_t m_aiBlade[kiMaterials] = {-1, -1, -1, -1};
    int32_t m_aiDirt[kiMaterials] = {-1, -1, -1, -1};
    CVStreamWriter m_xWriter;
    std::unique_ptr<CRenderSection> m_pxFlowerSection;
    std::unique_ptr<CRenderSection> m_pxDustSection;
    // Held by the instance that registered them, once per process.
    std::vector<std::unique_ptr<YTweakVar>> m_vpxSwitches;
};

}  // namespace Vesk
