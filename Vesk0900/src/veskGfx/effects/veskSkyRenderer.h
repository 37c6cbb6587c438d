#pragma once
// The sky behind the scene: a screen-filling gradient from the sky
// manager's colours, the sun and moon sprites, the cloud layer and the
// simple clouds circling the camera. It also gives the lights module the
// sky's ambient colour, the sun light and the distance fog. A flipped set
// of buffers serves the water reflection, whose filter calls the passes
// one by one.
#include "veskCore/veskCamParams.h"
#include "veskCore/veskModule.h"
#include "veskGfx/effects/veskSkyRendererDevice.h"
#include "veskGfx/objrender/veskCloudSprites.h"

#include <memory>
#include <vector>

namespace Vesk {

class CLightRenderer;
class CShadowModule;
class CSkyMgr;
class CSkyRendererDevice;
struct SSkySprite;

class CSkyRenderer : public CModule, public ICloudSpriteHost
{
    VESK_MODULE_ID("Vesk::CSkyRenderer", "SKYRND")

public:
    static constexpr const char* kpkCloudTexture = "SkyCloud";
    static constexpr const char* kpkCeilingTexture = "SkyCeilCloud";
    static constexpr const char* kpkCeilingFile = "Scape/reflection_clouds.tga";
    static constexpr uint32_t kiCacheMs = 250;

    // A size below 1 is taken as 1. The device is the platform's unless given.
    CSkyRenderer(float p_fWidth, float p_fHeight, std::unique_ptr<CSkyRendererDevice> p_pxDevice = nullptr);
    ~CSkyRenderer() override;

    int32_t GetKind() const override { return MK_Renderer; }
    const char* GetName() const override { return "SkyRenderer"; }
    void OnInit(CModuleParam* p_pxParam) override;
    void OnDone() override;
    bool WriteConfig(CPropDB::CNode* p_pxNode) override;
    void ReadConfig(CPropDB::CNode* p_pxNode) override;
    void OnPreRender(CUpdateContext& p_rxCtx, CRenderContext& p_rxRCtx) override;
    void OnPostRender(CUpdateContext& p_rxCtx, CRenderContext& p_rxRCtx) override;
    void PresentPass(CUpdateContext& p_rxCtx, CRenderContext& p_rxRCtx) override;
    void OnResetReleaseRessources() override;
    void OnResetRecreateRessources() override;

    void InitVBuffers();
    // The passes; the reflection filter calls them alone with the flipped
    // flag set.
    void DomePass();
    void LightAndFogPass();
    void SunPass();
    void MoonPass();
    void CloudLayerPass();
    void SimpleCloudPass();

    void SetFlippedPass(bool p_bOn) { m_bFlippedPass = p_bOn; }
    void SetFlippedSkyEnabled(bool p_bOn) { m_bFlippedSky = p_bOn; }
    void SetReflectionScale(float p_fX, float p_fY);
    void SetSpritesHidden(bool p_bHidden) { m_bSpritesHidden = p_bHidden; }
    void SetCloudBaseHeight(float p_fHeight) { m_fCloudBaseHeight = p_fHeight; }
    void SetCloudTextures(int32_t p_iCloud, int32_t p_iCeiling);

    bool LensflaresEnabled() const { return m_bLensflares; }
    bool IsSunVisible() const { return m_bSunVisible; }
    int32_t GetFlareIntensity() const { return m_iFlareIntensity; }
    const Vec3& GetSunScreenPos() const { return m_vSunScreen; }
    const Vec3& GetSunOffset() const { return m_vSunOffset; }
    const int32_t* GetSunRect() const { return m_aiSunRect; }
    int32_t GetRowLimit() const { return m_iRowLimit; }
    int32_t GetCloudBufferCount() const { return m_iCloudBufferCount; }
    const CSkyAtlas& GetAtlas() const { return m_xAtlas; }
    const CSkyFogCurves& GetFogCurves() const { return m_xFog; }
    CCloudSpriteList* GetCloudSprites() const { return m_pxCloudSprites.get(); }
    const std::vector<SSkyCloudVertex>& GetCloudVertices(ESkyClouds p_eKind) const;
    float GetWidth() const { return m_xScreen.m_fWidth; }
    float GetHeight() const { return m_xScreen.m_fHeight; }
    CSkyRendererDevice& Device() { return *m_pxDevice; }

    // ICloudSpriteHost
    CCloudLayer* GetSpriteLayer() override;
    uint32_t GetSpriteCloudColour() const override;
    void GetSpriteView(float& po_rfWidth, float& po_rfHeight, Vec3& po_rvEye, Vec3& po_rvTarget) const override;
    Vec3 ProjectSpritePoint(const Vec3& p_krvWorld) const override;
    CDXGVStream* FindSpriteStream(int32_t p_iMaterial) override;
    CFrameStats* GetSpriteStats() override;

private:
    bool DomeCacheHolds(uint32_t p_iBase, uint32_t p_iTick) const;
    void RebuildDome();
    void BuildClouds();
    // Whether the lights module's fog is on (after the light and fog pass).
    bool FogSwitchedOn();
    void DrawSpritePass(SSkySprite* p_pxSprite, const char* p_pkSection, bool p_bSun);
    void DrawCloudKind(int32_t p_iKind, bool p_bFlipped);

    std::unique_ptr<CSkyRendererDevice> m_pxDevice;
    CModuleRef<CSkyMgr> m_xSky;
    CModuleRef<CLightRenderer> m_xLights;
    CModuleRef<CShadowModule> m_xShadow;
    bool m_bSpritesHidden = false;
    bool m_bLensflares = false;
    bool m_bSunVisible = false;
    int32_t m_iFlareIntensity = 0;
    Vec3 m_vSunScreen;
    Vec3 m_vSunOffset;
    int32_t m_aiSunRect[4] = {};
    bool m_bDomeBuilt = false;
    SCloudVertex m_axDome[kiSkyDomeVertices];
    SCloudVertex m_axFlippedDome[kiSkyDomeVertices];
    uint16_t m_aiDomeIndices[kiSkyDomeIndices];
    int32_t m_iRowLimit = 0;
    bool m_bCacheValid = false;
    Vec3 m_vCacheView;
    Vec3 m_vCacheUp;
    float m_fCacheWidth = 0.0f;
    uint32_t m_iCacheBase = 0;
    uint32_t m_iCacheTick = 0;
    std::vector<SSkyCloudVertex> m_avxClouds[3];
    std::vector<uint16_t> m_viCloudIndices;
    int32_t m_iCloudTexture = -1;
    int32_t m_iCeilingTexture = -1;
    float m_fCloudRadius = 900.0f;
    float m_fCloudBaseHeight = 32.0f;
    float m_fReflectionHeight = 16.0f;
    int32_t m_iCloudBufferCount = 0;
    bool m_bFlippedSky = true;
    bool m_bFlippedPass = false;
    SSkyScreen m_xScreen;
    CSkyAtlas m_xAtlas = {};
    bool m_bAtlasFilled = false;
    std::unique_ptr<CCloudSpriteList> m_pxCloudSprites;
    CCameraParams m_xCamera;
    Vec3 m_vViewDir;
    float m_fFar = CRenderContext::kfDefaultViewDepth;
    CSkyFogCurves m_xFog;
};

}  // namespace Vesk
