#pragma once
// CMaterialRenderer: makes the device ready to draw one material (render,
// stage and sampler states, textures, shaders and their constants, the
// lighting switch and the fog colour) from a material id or from three
// texture indices and a 64-bit flag word (veskCore/veskMaterialFlags.h).
// The client makes one per pass group (scene, after-scene, UI); each binds
// its own group's modules first.
#include "veskCore/veskLightRenderer.h"
#include "veskCore/veskMaterialFlags.h"
#include "veskCore/veskMaterialShaderChoice.h"
#include "veskCore/veskMaterialStateLists.h"
#include "veskCore/veskModule.h"
#include "veskCore/veskSkyModules.h"

#include "yem/DynArray.h"
#include "yem/yImage.h"
#include "yem/yStr.h"

#include <cstdint>

namespace Vesk {

class CDirectGraphics;
class CDXGDevice;
class CDXGPixelShader;
class CDXGVertexShader;
class CMaterialMgr;
class CTextureMgr;

class CMaterialRenderer : public CModule, public CMaterialStateLists
{
    VESK_MODULE_ID("Vesk::CMaterialRenderer", "MATRND")

public:
    static constexpr const char* kpkLogChannel = "VeskGfx.MatRenderer";
    static constexpr int32_t kiVertexShaderSlots = 23;
    static constexpr int32_t kiPixelShaderSlots = 25;

    CMaterialRenderer();
    ~CMaterialRenderer() override;

    int32_t GetKind() const override { return MK_Renderer; }
    const char* GetName() const override { return "MaterialRenderer"; }
    void OnInit(CModuleParam* p_pxParam) override;
    void OnDone() override;
    void OnPreRender(CUpdateContext& p_rxCtx, CRenderContext& p_rxRCtx) override;

    // -1 is the default material; an id whose record is not in the material
    // manager draws as the default material.
    void SetMaterialByID(int32_t p_iID, uint32_t p_iFlagsLo, uint32_t p_iFlagsHi);
    void SetStateKey(int32_t p_iTexture1, int32_t p_iTexture2, int32_t p_iTexture3, uint64_t p_iFlags);
    void BuildMaterialStates(uint64_t p_iFlags);
    void SetMaterial(const CRenderStateList& p_krList, bool p_bUnbindShaders);
    uint64_t GetMaterialKey(int32_t p_iID) const;
    YStr GetTextureNames(int32_t p_iID) const;
    void ResetStates();
    void ResetMaterial() { m_xCurrent.Reset(); }
    void BeginShadowMapPass() { m_bShadowMapPass = m_bInShadowPass = true; }
    void EndShadowMapPass() { m_bShadowMapPass = m_bInShadowPass = false; }
    void BeginShadowReceive() { m_bShadowReceive = m_bInShadowPass = true; }
    void EndShadowReceive() { m_bShadowReceive = m_bInShadowPass = false; }

    // Shaders and constants (veskMaterialRendererShaders.cpp). SetupShaders
    // gives the environment stage (1 or 4).
    int32_t SetupShaders(int32_t p_iFamily, uint64_t p_iFlags);
    void SetLightConstants(bool p_bPixel, bool p_bLit);
    void SetTerrainLightConstants(bool p_bLit);
    void SetFogAndEyeConstants(uint32_t p_iFogRegister, uint32_t p_iEyeRegister);
    // The last choice of SetupShaders.
    const CMatShaderChoice& GetLastShaderChoice() const { return m_xLastChoice; }
    // The light renderer bound in OnInit, which sends the fog; null without one.
    const CLightRenderer* GetLightRenderer() const { return m_xLights.Get(); }

    // The party-colour table's 40 words; null when the table is empty.
    const uint32_t* GetPartyColors() const;
    void LoadPartyColors();

    bool m_bPartyColorsPending = true;
    bool m_bShadowMapPass = false;
    bool m_bShadowReceive = false;
    bool m_bInShadowPass = false;
    bool m_bNormalMapActive = false;
    bool m_bSimpleReceiver = false;
    bool m_bDepthEqual = false;
    int32_t m_iRiverNormalMap = -1;
    float m_fAlphaThreshold = 0.0f;
    bool m_bWireframe = false;
    CMaterialStencilMarks m_xStencilMarks;
    YImage m_xPartyColors;
    uint32_t m_aiLevelIconColors[3] = {0, 0, 0};
    bool m_bNormalMappingAllowed = false;

private:
    CDXGDevice* Device() const;
    const CMaterialPresets& Presets() const;
    bool LightsStarted() const { return m_xLights.IsStarted(); }
    void ApplyDefaultMaterial();
    void ReadLevelIconColors();
    void BindShader(int32_t p_iVS, int32_t p_iPS);
    void UploadGroups(const CMatShaderChoice& p_krChoice, uint32_t p_iLo, uint32_t p_iHi);
    void UploadMaskZero(const CMatShaderChoice& p_krChoice, uint32_t p_iLo);
    void UploadBillCloud(const CMatShaderChoice& p_krChoice, uint32_t p_iHi);
    void UploadSkyColors(uint32_t p_iFirst, uint32_t p_iSecond);
    void FogParams(float po_afOut[4]);
    void SetVertexConstant(uint32_t p_iRegister, const float* p_pkValues, uint32_t p_iCount = 1);
    void SetPixelConstant(uint32_t p_iRegister, const float* p_pkValues, uint32_t p_iCount = 1);

    CModuleRef<CTextureMgr> m_xTextures;
    CModuleRef<CMaterialMgr> m_xMaterials;
    CModuleRef<CDirectGraphics> m_xGraphics;
    CModuleRef<CLightRenderer> m_xLights;
    CModuleRef<CShadowModule> m_xShadow;
    CModuleRef<CSkyMgrBase> m_xSky;
    DynArray<CDXGVertexShader*> m_vpxVertexShaders;
    DynArray<CDXGPixelShader*> m_vpxPixelShaders;
    // Stands in for the material manager's presets when none is bound.
    CMaterialPresets m_xOwnPresets;
    CMatShaderChoice m_xLastChoice;
};

}  // namespace Vesk
