#pragma once
// CScapeRenderer: the engine module that draws the landscape. Every frame it
// walks the terrain blocks in view (CScapeVisibility), builds the triangle
// lists of blocks it has not cached (CScapeBlockStore) and draws them page
// by page, from static page buffers or streamed, with the glow shader, the
// shadow map and the overlay layers of other modules. It also holds the water
// settings of "ScapeSeaRenderer" and publishes the drawn blocks to the fog
// of war, the forest, the water and the grass.
#include "veskCore/veskDXGStream.h"
#include "veskCore/veskModule.h"
#include "veskCore/veskRenderStateList.h"
#include "veskGfx/veskFOWLandscape.h"
#include "veskGfx/landscape/veskScapeBlocks.h"
#include "veskGfx/landscape/veskScapePick.h"
#include "veskGfx/landscape/veskScapeReflection.h"
#include "veskGfx/landscape/veskScapeWalk.h"
#include "veskGfx/landscape/win/veskScapeDrawBuffer.h"
#include "veskGfx/landscape/win/veskScapeOverlay.h"
#include "veskGfx/landscape/win/veskScapeShadowMaps.h"

#include "yem/yEvtSource.h"
#include "yem/yRefPtr.h"
#include "yem/yStr.h"

#include <memory>
#include <vector>

namespace Vesk {

class CCulling;
class CDirectGraphics;
class CDisplayStateMgr;
class CDXGDevice;
class CDXGPixelShader;
class CDXGVBuffer;
class CDXGVStream;
class CFOWMap;
class CLightRenderer;
class CMaterialMgr;
class CMaterialRenderer;
class CRenderSection;
class CScapeTextureMgr;
class CShadowModule;
class CSkyMgr;
class CTerrain;
class CTextureMgr;

// Settings of the two sections.
struct SScapeSettings
{
    bool m_bStaticVBs = true;
    bool m_bCloudShadows = false;
    bool m_bLavaGlow = false;
    float m_fMipMapLODBias = 0.0f;
    bool m_bNoScapeCulling = false;
    bool m_bDraw = true;
    bool m_bUseWaterTexture = true;
    bool m_bUseWaterVolumeTexture = true;
    YStr m_sWaterEnvMapName = YStr("sky/testdome.dds");
    int32_t m_iMinAlpha = 127;
    int32_t m_iMaxAlpha = 155;
    float m_fDistFactor = 2.5f;
    float m_fDistOffset = 0.0f;
    bool m_bWaveParticles = false;
    float m_fWaveClipDist = 6.0f;
    float m_fWaveOffset = 0.2f;
};

class CScapeRenderer : public CModule, public IFOWDrawnTiles, private IScapePages
{
    VESK_MODULE_ID("Vesk::CScapeRenderer", "SCAPERND")

public:
    static constexpr const char* kpkSeaSection = "ScapeSeaRenderer";
    static constexpr uint32_t kiSeaFloorDefault = 0xFF00141Eu;

    CScapeRenderer();
    ~CScapeRenderer() override;

    int32_t GetKind() const override { return MK_Renderer; }
    const char* GetName() const override { return "ScapeRenderer"; }
    void OnInit(CModuleParam* p_pxParam) override;
    void OnDone() override;
    bool WriteConfig(CPropDB::CNode* p_pxNode) override;
    void ReadConfig(CPropDB::CNode* p_pxNode) override;
    void OnPreRender(CUpdateContext& p_rxCtx, CRenderContext& p_rxRCtx) override;
    void PresentPass(CUpdateContext& p_rxCtx, CRenderContext& p_rxRCtx) override;
    void OnResetReleaseRessources() override;
    void OnResetRecreateRessources() override;

    // What the fog of war reads: the in-map visible blocks.
    const uint8_t* GetDrawnTiles() const override;
    float GetWaterLevel() const override { return m_fSeaLevel; }
    int32_t NumDrawnTiles() const override;

    const SScapeSettings& GetSettings() const { return m_xSettings; }
    SScapeSettings& Settings() { return m_xSettings; }
    void SetLavaGlow(bool p_bOn) { m_xSettings.m_bLavaGlow = p_bOn; }
    bool GetLavaGlow() const { return m_xSettings.m_bLavaGlow; }
    uint32_t GetSeaFloorColor() const { return m_iSeaFloorColor; }
    // Returns whether the sea floor was marked for rebuilding.
    bool SetSeaFloorColor(uint32_t p_iColor);
    bool IsSeaFloorDirty() const { return m_bSeaFloorDirty; }
    float GetFarDistance() const { return m_fFarDistance; }
    float GetSeaLevel() const { return m_fSeaLevel; }
    int32_t GetWaterMaterial() const { return m_iWaterMaterial; }
    const CScapeVisibility& GetVisibility() const { return m_xWalk; }
    CScapeBlockStore& GetBlocks() { return m_xBlocks; }
    CDXGVStream* GetStream(int32_t p_iIndex) const;
    CDXGVBuffer* GetSeaFloorBuffer() const { return m_xSeaFloor.Get(); }
    int32_t NumDrawBuffers() const;
    int32_t GetDrawnBuffers() const { return m_iDrawnBuffers; }
    void OnTerrainEvent(const CEvtPointer& p_krEvent);
    // After the textures were released: every block's texture data and draw
    // buffer is made anew on its next draw.
    void ResetDrawData();

    // Layers drawn over the tiles; not owned.
    void AddOverlayLayer(CScapeOverlayLayer* p_pxLayer);
    void RemoveOverlayLayer(CScapeOverlayLayer* p_pxLayer);
    int32_t GetShadowSlot() const { return m_iShadowSlot; }
    int32_t GetShorelineMaterial() const { return m_iShorelineMaterial; }
    int32_t GetDustMaterial() const { return m_iDustMaterial; }
    // Picking over the in-map visible blocks: a pick outside the view finds
    // nothing. No hit leaves the point untouched.
    bool IntersectRay(const CRay& p_krRay, Vec3& po_rvHit, bool p_bDebugDraw);
    int32_t IntersectRayAll(const CRay& p_krRay, std::vector<Vec3>& po_rvxHits, bool p_bDebugDraw);
    // 0 off, 1: 4-unit squares, 2: 2-unit squares, others one square a block.
    void SetGridMode(int32_t p_iMode) { m_iGridMode = p_iMode; }
    int32_t GetGridMode() const { return m_iGridMode; }
    void SetGridColor(uint32_t p_iColor) { m_iGridColor = p_iColor; }
    uint32_t GetGridColor() const { return m_iGridColor; }
    // The third value is not used; a ground of -16 means the terrain's.
    float GetWaveSeaLevel(float p_fX, float p_fY, float p_fUnused, float p_fGround) const;
    void MakeWaterVertex(SScapeWaterVertex& po_rxVertex, const Vec3& p_krvPoint, const Vec3& p_krvEye,
                         uint32_t p_iColor) const;
    void BuildSeaFloor();
    void RenderGrid();
    const CRenderStateList& GetGridStates() const { return m_xGridStates; }
    const CRenderStateList& GetSeaFloorStates() const { return m_xSeaFloorStates; }
    // Submits the above-water mesh of every visible block that has one to
    // the open display-state pass (null: nothing), building them first.
    void RenderReflectionPass(CDisplayStateMgr* p_pxPass);
    CAboveWaterMeshes& GetAboveWaterMeshes() { return m_xAboveWater; }

private:
    class CSink : public CEvtSink
    {
    public:
        explicit CSink(CScapeRenderer* p_pxOwner) : m_pxOwner(p_pxOwner) {}
        bool OnPush(const CEvtPointer& p_krEvent) override;
        const char* GetName() const override { return "EventSink_CScapeRenderer_TerrainChanges"; }

        CScapeRenderer* m_pxOwner;
    };

    // IScapePages over the texture pages.
    int32_t GetScapePageCount() const override;
    int32_t GetScapeTilePage(uint16_t p_iWord) const override;
    void GetScapeTileRect(uint16_t p_iWord, float (&po_rafRect)[4]) const override;

    bool BindModules(int32_t p_iRow);
    void Init();
    void ResetState();
    bool CreateStreams(const char* p_pkSuffix, const char* p_pkOwner, bool p_bBlockStream);
    void ReleaseStreams();
    void ReturnPageBuffers();
    void DestroyDrawBuffers();
    void ResetBlockCaches();
    void SetupWaterMaterial();
    void BuildStateLists();
    int32_t MakeWaterMaterial();
    IScapeShadowMaps* ShadowMaps();
    void PrepareShadowMap();
    void TakeLightVectors(IScapeShadowMaps& p_rxShadows, Vec3 (&po_ravLight)[2]);
    CDXGDevice* DrawDevice() const;
    void RenderTiles();
    void BindGlowShader(CDXGDevice& p_rxDevice);
    void DrawTilesPage(CDXGDevice& p_rxDevice, int32_t p_iPage, int32_t p_iMode, IScapeShadowMaps* p_pxShadows);
    void DrawPageOnce(int32_t p_iPage);
    void DrawSeaFloor();
    void FlushOverlays(bool p_bDisabledOnly);
    void TrimOverlays();
    void DrawOverlays(CDXGDevice& p_rxDevice);
    void DrawPage(int32_t p_iPage);
    void FillPageBuffers(int32_t p_iPage);
    void StreamPage(int32_t p_iPage);
    void BuildIfNeeded(int32_t p_iX, int32_t p_iY);
    void NotifyGrass(int32_t p_iX, int32_t p_iY);
    void SubmitReflectionMesh(CDisplayStateMgr& p_rxPass, CAboveWaterMesh& p_rxMesh, uint32_t p_iKey);

    CSink m_xSink;
    SScapeSettings m_xSettings;
    CModuleRef<CDirectGraphics> m_xDevice;
    CModuleRef<CTerrain> m_xTerrain;
    CModuleRef<CScapeTextureMgr> m_xPages;
    CModuleRef<CMaterialMgr> m_xMaterials;
    CModuleRef<CMaterialRenderer> m_xMaterialRenderer;
    CModuleRef<CSkyMgr> m_xSky;
    CModuleRef<CLightRenderer> m_xLights;
    CModuleRef<CCulling> m_xCulling;
    CModuleRef<CShadowModule> m_xShadow;
    CModuleRef<CFOWMap> m_xFOWMap;
    CModuleRef<CTextureMgr> m_xTextures;
    bool m_bShadowFaceLogged = false;
    bool m_bSubscribed = false;
    CScapeBlockStore m_xBlocks;
    CScapeGrassLink m_xGrass;
    CScapeVisibility m_xWalk;
    YRefPtr<CDXGVStream> m_axStreams[4];
    CVStreamWriter m_xBlockWriter;
    CVStreamWriter m_xGridWriter;
    int32_t m_iGridMode = 0;
    uint32_t m_iGridColor = kiScapeGridColor;
    std::unique_ptr<CRenderSection> m_pxGridSection;
    YRefPtr<CDXGVBuffer> m_xSeaFloor;
    CScapeDrawBufferPool m_xDrawBuffers;
    uint32_t m_iSeaFloorColor = 0xFF00007Fu;
    bool m_bSeaFloorDirty = true;
    float m_fFarDistance = 10.0f;
    float m_fSeaLevel = 16.0f;
    int32_t m_iWaterMaterial = -1;
    int32_t m_iShadowSlot = -2;
    int32_t m_iLoadState = -1;
    int32_t m_iDrawnBuffers = 0;
    int32_t m_iSeaFloorTriangles = 0;
    int32_t m_iShorelineMaterial = -1;
    int32_t m_iDustMaterial = -1;
    int64_t m_iLightTakenMs = -1;
    CRenderStateList m_xBaseStates;
    CRenderStateList m_xGridStates;
    CRenderStateList m_xSeaFloorStates;
    std::unique_ptr<CRenderSection> m_pxSection;
    YRefPtr<CDXGPixelShader> m_xGlowShader;
    std::vector<CScapeOverlayLayer*> m_vpxLayers;
    CAboveWaterMeshes m_xAboveWater;
};

}  // namespace Vesk
