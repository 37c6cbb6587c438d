#pragma once
// The shadow renderer's side on the device: its links to the device, the
// material renderer and the texture manager, the map textures of the slots
// and the device work of the depth and receive passes. The module computes
// every matrix and constant; this side only applies them. Only the Windows
// build has a device; elsewhere the links are reported missing.
#include "veskCore/veskCamParams.h"

#include "yem/yMat.h"
#include "yem/yVec.h"

#include <cstdint>
#include <memory>

namespace Vesk {

class CModule;
class IDebugLines;

// What the depth pass puts on the device.
struct SShadowDepthPass
{
    int32_t m_iSlot = 0;
    bool m_bDepthTexture = false;
    bool m_bClear = false;
    Mat4 m_xView;
    Mat4 m_xProjection;
    Vec3 m_vLightDir;
    float m_afLightAmbient[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

// The viewer's camera of the frame.
struct SShadowViewer
{
    CCameraParams m_xCamera;
    Mat4 m_xView;
    Mat4 m_xProjection;
    bool m_bFog = false;
    float m_fFogStart = 0.0f;
    float m_fFogEnd = 0.0f;
};

class CShadowRendererDevice
{
public:
    static constexpr const char* kpkNeedsDevice = "Vesk::CShadowRenderer needs Vesk::CDXGDevice";
    static constexpr const char* kpkNeedsMaterialRenderer = "Vesk::CShadowRenderer needs Vesk::CMaterialRenderer";
    static constexpr const char* kpkNeedsTextures = "Vesk::CShadowRenderer needs Vesk::CTextureMgr";
    static constexpr int32_t kiReceiveStage = 2;

    static std::unique_ptr<CShadowRendererDevice> Create();
    virtual ~CShadowRendererDevice() = default;

    // Binds the device, the material renderer and the texture manager in
    // that order, reporting each missing one with its text, then the
    // optional debug helper.
    virtual void Bind(CModule* p_pxOwner, int32_t p_iRow) = 0;
    virtual void Unbind() = 0;
    // The device module is started.
    virtual bool IsReady() const = 0;
    // The debug helper's lines when it is started, else null.
    virtual IDebugLines* GetDebugLines() const = 0;
    virtual int32_t GetTextureUnits() const = 0;
    virtual int32_t GetLightCount() const = 0;
    virtual bool GetViewer(SShadowViewer& po_rxViewer) const = 0;

    // The slot's map: an R32F render target, or a D24S8 depth texture.
    virtual bool CreateMap(int32_t p_iSlot, int32_t p_iSize, bool p_bDepthTexture) = 0;
    virtual void ReleaseMap(int32_t p_iSlot) = 0;
    // 0 without a map.
    virtual int32_t GetMapSize(int32_t p_iSlot) const = 0;
    virtual bool MapIsDepthTexture(int32_t p_iSlot) const = 0;
    // The D24S8 surface of an R32F map, or the R5G6B5 colour target of a
    // depth texture, made for the size; the other one released.
    virtual void EnsureTargets(int32_t p_iSize, bool p_bDepthTexture) = 0;
    virtual void ReleaseTargets() = 0;

    // Render targets, clear, saved transforms, light, material and light
    // enables, stages unbound, the material renderer told, shaders 3 and 4.
    virtual void BeginDepthPass(const SShadowDepthPass& p_krPass) = 0;
    virtual void ApplyDepthStates() = 0;
    virtual void SetViewProjection(const Mat4& p_krxView, const Mat4& p_krxProjection) = 0;
    // Everything BeginDepthPass saved comes back.
    virtual void EndDepthPass() = 0;

    virtual void SetVertexConstant(uint32_t p_iRegister, const float* p_pkValues, uint32_t p_iCount) = 0;
    virtual void SetPixelConstant(uint32_t p_iRegister, const float* p_pkValues, uint32_t p_iCount) = 0;

    // Saves stage 2's and the blend states, the fixed-function texture
    // transform, clamps sampler 2, binds the receive shaders and tells the
    // material renderer.
    virtual void BeginReceive(bool p_bFixedFunction, const Mat4& p_krxCameraToLight, int32_t p_iPixelShader,
                              int32_t p_iVertexShader) = 0;
    virtual void EndReceive(bool p_bFixedFunction) = 0;
    // The slot's map on the stage, point-filtered and clamped.
    virtual void BindMap(int32_t p_iSlot, int32_t p_iStage) = 0;
    // The stage without a texture; stage 0 then multiplies the frame.
    virtual void UnbindStage(int32_t p_iStage) = 0;

    // The map as a screen quad from (10, 10) to (310, 310).
    virtual void DrawMapQuad(int32_t p_iSlot) = 0;
};

}  // namespace Vesk
