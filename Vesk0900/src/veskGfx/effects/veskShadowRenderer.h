/*
 * Turns a light direction and the bounds of the casters into light matrices, then uses these in
 * two passes. A frame runs in order: SetLightFrame, the caster bounds calls, ComputeLightFrustum,
 * the depth pass, then the receive pass, because each step reads what the one before left in the
 * slot. Both passes work on the current slot, which their begin calls select. While a depth pass
 * is open, m_bRendering makes the receive calls and the debug view return early. The device object
 * does the device work, and this class decides the matrices, constants and order.
 */
#pragma once
// The shadow map of the sun: slots with their light cameras, the depth pass
// that renders casters into the map and the receive pass that draws the
// map's shadow onto geometry. Other modules drive it every frame: the
// landscape renderer sets the light frame and caster bounds and draws the
// terrain, the object manager draws the casters, the material renderer
// binds the map per material.
#include "veskCore/veskCamParams.h"
#include "veskCore/veskSkyModules.h"
#include "veskGfx/effects/veskShadowFrame.h"
#include "veskGfx/effects/veskShadowRendererDevice.h"
#include "veskGfx/landscape/win/veskScapeShadowMaps.h"
#include "veskGfx/objrender/veskShadowLightFitter.h"

#include <memory>
#include <vector>

namespace Vesk {

class CLightRenderer;
struct SShadowFieldTweaks;

// One shadow map with its light camera.
struct CShadowMapSlot
{
    int32_t m_iSize = 0;
    Vec3 m_vLightDir;
    Vec3 m_vSecondDir;
    // Its eye goes to pixel constant 0 in both passes. The eye, target and up vector come from the
    // box fit, even when the fitter has run afterwards.
    CCameraParams m_xLightCamera;
    float m_afLightFrustum[6][4] = {};
    CAABox m_xCasterBox;
    // Holds the last round's box between BeginCasterBounds and EndCasterBounds, and is invalid
    // after the latter.
    CAABox m_xPrevCasterBox;
    Mat4 m_xLightView;
    Mat4 m_xLightProjection;
    // Viewer space to light space. It is computed in ComputeLightFrustum, so a later SetLightFrame
    // does not change it until the next fit.
    Mat4 m_xCameraToLight;
    // The light view-projection; for shadow type 4 the texel matrix of the map is multiplied on as
    // well.
    Mat4 m_xLightTransform;
    Mat4 m_xViewerView;
    Mat4 m_xLightViewProjection;

    CShadowMapSlot() { Reset(); }
    // Directions zero, boxes empty, light view and camera-to-light identity.
    void Reset();
};

// The "ShadowTweaks" debug variables, shared by every instance.
struct SShadowTweaks
{
    // When a depth pass begins, a value that differs from the module's shadow type replaces that
    // type, and the textures are set up again.
    int32_t m_iShadowMode = 0;
    // Any value but zero overrides the offset given to BeginShadowMapRender. Zero means no
    // override, so it cannot force an offset of zero.
    float m_fMeshVertexOffset = 0.0f;
    // A one-shot switch: FreezeFrustum clears it after taking its copy. As the tweaks are shared,
    // the first instance to act on it uses it up.
    bool m_bFreezeFrustum = false;
    bool m_bRenderFrustum = false;
    float m_fBiasModifierClamp = 5.0f;
    float m_fBiasModifierBase = 0.5f;
    float m_fSampleScale = 0.0f;
};

class CShadowRenderer : public CShadowModule, public IScapeShadowMaps
{
public:
    static constexpr const char* kpkLogChannel = "VeskGfx.ShadowRenderer";
    static constexpr float kfSceneNormalOffset = -0.3f;

    // The device is the platform's unless given.
    explicit CShadowRenderer(std::unique_ptr<CShadowRendererDevice> p_pxDevice = nullptr);
    ~CShadowRenderer() override;

    void OnInit(CModuleParam* p_pxParam) override;
    void OnDone() override;
    bool WriteConfig(CPropDB::CNode* p_pxNode) override;
    void ReadConfig(CPropDB::CNode* p_pxNode) override;
    void OnResetReleaseRessources() override;
    void OnResetRecreateRessources() override;

    // The tweaks; registered with the tweak hub on first use.
    static SShadowTweaks& Tweaks();

    // Slots; -1 is the current slot.
    int32_t GetShadowMapSlot(int32_t p_iMap, int32_t p_iSize) override;
    const CShadowMapSlot* GetShadowMapRecord(int32_t p_iSlot) const;
    int32_t NumSlots() const { return static_cast<int32_t>(m_vxSlots.size()); }

    // Light frame, caster bounds and the light camera fit.
    void SetLightFrame(int32_t p_iSlot, const Vec3& p_krvLight, const Mat4& p_krxViewerView, const Vec3& p_krvSecond);
    bool BeginCasterBounds(int32_t p_iSlot);
    bool AddCasterBounds(const CAABox& p_krBox, int32_t p_iSlot);
    void EndCasterBounds(int32_t p_iSlot);
    void ComputeLightFrustum(int32_t p_iSlot) override;
    void RenderDebug(int32_t p_iSlot);

    // The depth pass.
    void RequestUpdate(int32_t p_iSlot, int32_t p_iUnused) override;
    // Also returns true when shadows are disabled, without opening a pass. Use IsRendering to
    // learn whether one is open.
    bool BeginShadowMapRender(int32_t p_iSlot, float p_fNormalOffset) override;
    void SetLightCamera();
    void SetupMeshShadowPass(float p_fAlphaReference) override;
    void EndShadowMapRender() override;

    // The receive pass.
    void BeginShadowReceive(int32_t p_iMode, int32_t p_iSlot, int32_t p_iUnused, bool p_bFixedFunction, bool p_bDetail);
    void SetShadowColors(bool p_bDetail, bool p_bLightColours);
    void BindShadowMap(bool p_bDetail, bool p_bLightColours);
    void BindShadowMapForMesh();
    void EndShadowReceive(int32_t p_iUnused, bool p_bFixedFunction);

    // The engine core's face.
    void BindShadowMap(bool p_bLit) override { BindShadowMap(m_bReceiveDetail, p_bLit); }
    void BindShadowMapTexture() override { BindShadowMapForMesh(); }
    const float* GetShadowMatrix() const override;
    void SetLightAmbient(uint32_t p_iColour) override;

    // IScapeShadowMaps, the landscape renderer's and object manager's face.
    bool IsShadowEnabled() const override { return m_bEnable; }
    int32_t GetShadowMode() const override { return GetShadowType(); }
    bool WantsLandscapeInMap() const override { return m_bEnable && m_bScapeShadow; }
    bool WantsObjectShadows() const override { return m_bEnable; }
    void GetLightVectors(int32_t p_iSlot, Vec3 (&po_ravLight)[2]) const override;
    void SetLightCamera(int32_t p_iSlot, const Vec3 (&p_kravLight)[2], const Mat4& p_krxView,
                        const Mat4& p_krxProjection) override;
    void BeginCasters(int32_t p_iSlot) override { BeginCasterBounds(p_iSlot); }
    void AddCasterBox(const CAABox& p_krBox, int32_t p_iSlot) override { AddCasterBounds(p_krBox, p_iSlot); }
    void EndCasters(int32_t p_iSlot) override { EndCasterBounds(p_iSlot); }
    // Draws only the debug view, and nothing unless m_bDebug is set.
    void RenderLandscapeShadow(int32_t p_iSlot) override { RenderDebug(p_iSlot); }
    void BeginShadowReceive(int32_t p_iMode, int32_t p_iSlot) override;
    // Passes true for fixed function because the two-argument BeginShadowReceive opens its pass
    // that way.
    void EndShadowReceive() override { EndShadowReceive(0, true); }
    TShadowSettings GetShadowSettings() const override;
    bool GetShadowMap(int32_t p_iSlot, TShadowMapRecord& po_rxRecord) const override;
    void ApplyLightCamera(int32_t p_iSlot) override;

    // Settings.
    bool m_bEnable = true;
    bool m_bDebug = false;
    int32_t m_iComplexity = 1;
    float m_fMaxDistance = 80.0f;
    float m_fFadeDistance = 60.0f;
    int32_t m_iTextureSize = 128;
    // Added to the caster box in EndCasterBounds, once per call.
    float m_fAABBGrow = 0.0f;
    bool m_bAllObjShadows = false;
    bool m_bBigObjShadows = false;
    bool m_bObjHighDetail = false;
    bool m_bObjShadowed = false;
    bool m_bScapeShadow = false;
    // Takes effect only in receive mode 2.
    bool m_bDifferentColours = true;
    // Negated on its way to the depth pass shader, so -0.5 arrives as 0.5.
    float m_fDepthBias = -0.5f;
    bool m_bSlopeBiasShader = true;
    float m_fSlopeBiasClamp = 2.5f;
    float m_fSlopeBias = 0.25f;
    float m_fFadeStart = 70.0f;
    float m_fFadeEnd = 140.0f;
    float m_fIntensity = 0.7f;

    bool IsRendering() const { return m_bRendering; }
    bool IsReceiving() const { return m_bReceiving; }
    bool IsUpdateRequested() const { return m_bUpdateRequested; }
    int32_t GetCurrentSlot() const { return m_iCurrentSlot; }
    int32_t GetBoundStage() const { return m_iBoundStage; }
    int32_t GetReceiveMode() const { return m_iReceiveMode; }
    const float* GetLightAmbient() const { return m_afLightAmbient; }
    const CShadowLightFitter& GetFitter() const { return m_xFitter; }
    CShadowRendererDevice& Device() { return *m_pxDevice; }

private:
    CShadowMapSlot* SlotOf(int32_t p_iSlot);
    const CShadowMapSlot* SlotOf(int32_t p_iSlot) const;
    bool SelectSlot(int32_t p_iSlot);
    bool CreateSlotMap(int32_t p_iSlot);
    void SetUpTextures();
    void ReleaseTextures();
    void ApplyShadowModeTweak();
    void FitWithClipper(CShadowMapSlot& p_rxSlot, const SShadowViewer& p_krViewer, bool p_bViewer);
    void ShadowColourNow(float (&po_rafOut)[4]) const;
    void AmbientNow(float (&po_rafOut)[4]) const;
    void SetEyeAndSizeConstants(const CShadowMapSlot& p_krSlot);
    Mat4 ReceiveTransform(const CShadowMapSlot& p_krSlot) const;
    void FreezeFrustum(const CShadowMapSlot& p_krSlot);

    std::unique_ptr<CShadowRendererDevice> m_pxDevice;
    CModuleRef<CLightRenderer> m_xLights;
    CShadowLightFitter m_xFitter;
    std::vector<CShadowMapSlot> m_vxSlots;
    int32_t m_iMapSlot = -2;
    // Starts at -2, distinct from the -1 that callers pass to mean the current slot.
    int32_t m_iCurrentSlot = -2;
    // Negative outside a receive pass, which makes both bind methods return without touching the
    // device.
    int32_t m_iBoundStage = -1;
    bool m_bReceiving = false;
    bool m_bReceiveDetail = false;
    bool m_bRendering = false;
    // Set by RequestUpdate and used up by the next depth pass that begins, whichever slot it is
    // for.
    bool m_bUpdateRequested = false;
    float m_fNormalOffset = 0.0f;
    // Read again by each later colour update, so it must outlive the call that sets it.
    int32_t m_iReceiveMode = 0;
    float m_afLightAmbient[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Kept as extracted, not normalised; RenderDebug divides by the normal's length before use.
    float m_afFrozenPlanes[6][4] = {};
    CAABox m_xFrozenBox;
    bool m_bFrozen = false;
    // Tells the next fit that a freeze has just happened. Unlike m_bFrozen, which stays set for
    // drawing, it is cleared by that fit.
    bool m_bFrozenFlag = false;
    Mat4 m_xIdentity;
    std::unique_ptr<SShadowFieldTweaks> m_pxFieldTweaks;
};

}  // namespace Vesk
