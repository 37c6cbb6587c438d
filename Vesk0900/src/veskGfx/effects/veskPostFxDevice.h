#pragma once
// The screen filters' side on the device: the chain's links to the device
// and render modules, the filters' render targets and quad buffers, and
// their draws. Only the Windows build has a device; elsewhere the links are
// reported missing and nothing is created.
#include "veskGfx/effects/veskPostFxGeometry.h"

#include "yem/yVec.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Vesk {

class CDXGBaseTexture;
class CDXGTexture;
class CModule;
class CScratchBufferPool;
class CRenderStateList;
class CSkyMgr;
class CSkyRenderer;

// A filter's output: one square render target with a written flag.
// Textures are lent, valid while the target lives.
class CPostFxTarget
{
public:
    virtual ~CPostFxTarget() = default;
    virtual CDXGTexture* GetWrite() = 0;
    // Null until written this frame.
    virtual CDXGTexture* GetRead() = 0;
    virtual void MarkWritten() = 0;
    // The frame's end: the next frame writes afresh.
    virtual void Advance() = 0;
};

// A static buffer of screen quads.
class CPostFxQuads
{
public:
    virtual ~CPostFxQuads() = default;
    // New vertices for the same number of quads.
    virtual bool Refill(const std::vector<SScreenVertex>& p_krvVertices) = 0;
};

class CPostFxDevice
{
public:
    static constexpr const char* kpkNeedsDevice = "Vesk::CFXPostEffects needs Vesk::CDirectGraphics";
    static constexpr const char* kpkNeedsMaterials = "Vesk::CFXPostEffects needs Vesk::CMaterialMgr";
    static constexpr const char* kpkNeedsMaterialRenderer = "Vesk::CFXPostEffects needs Vesk::CMaterialRender";
    static constexpr const char* kpkNeedsDisplayStates = "Vesk::CFXPostEffects needs Vesk::CDisplayStateMgr";
    static constexpr const char* kpkNeedsRenderMgr = "Vesk::CFXPostEffects needs Vesk::CRenderMgr";
    static constexpr const char* kpkNeedsTextures = "Vesk::CFXPostEffects needs Vesk::CTextureMgr";

    static std::unique_ptr<CPostFxDevice> Create();
    virtual ~CPostFxDevice() = default;

    // Binds the modules in their order, reporting each missing one; the
    // display-state and render managers are left out in the UI pass.
    virtual void Bind(CModule* p_pxOwner, int32_t p_iRow, bool p_bUiPass) = 0;
    virtual void Unbind() = 0;
    // Started ones only, else null.
    virtual CSkyMgr* GetSky() const = 0;
    virtual CSkyRenderer* GetSkyRenderer() const = 0;
    // The current render target's size; false without a device.
    virtual bool GetTargetSize(int32_t& po_riWidth, int32_t& po_riHeight) const = 0;
    virtual void OpenSection(const char* p_pkName) = 0;
    virtual void CloseSection() = 0;

    // A size x size target, marked written; null when it failed.
    virtual std::unique_ptr<CPostFxTarget> CreateTarget(int32_t p_iSize) = 0;
    // The whole back buffer into the whole target; false when any step
    // failed.
    virtual bool CopyBackBuffer(CPostFxTarget& p_rxTarget) = 0;

    // "BlurVB": null when it failed.
    virtual std::unique_ptr<CPostFxQuads> CreateBlurQuads(const std::vector<SScreenVertex>& p_krvVertices,
                                                          const std::vector<uint16_t>& p_krvIndices) = 0;
    // Clears the target to 0 and adds every weighted quad of the input.
    virtual void DrawBlur(CPostFxTarget& p_rxTarget, CDXGTexture* p_pxInput, CPostFxQuads& p_rxQuads) = 0;

    // "TextureQuad" over the current render target.
    virtual std::unique_ptr<CPostFxQuads> CreateTextureQuad(const SScreenVertexUV (&p_krQuad)[4]) = 0;
    // Additive: blending ONE + ONE with the texture times the factor (the
    // bloom overlay's states).
    virtual void DrawTextureQuad(CPostFxQuads& p_rxQuad, CDXGTexture* p_pxInput, uint32_t p_iFactor,
                                 bool p_bAdditive) = 0;

    // "StencilOverdraw" and "FogOverlay": static quads of the screen format.
    virtual std::unique_ptr<CPostFxQuads> CreateScreenQuads(const char* p_pkName, const char* p_pkOwner,
                                                            const std::vector<SScreenVertex>& p_krvVertices,
                                                            const std::vector<uint16_t>& p_krvIndices) = 0;
    // The quad through the stencil: the material renderer's states for the
    // flags, the state list (the material renderer's own when null; false
    // and nothing drawn before it started), the input when there is one,
    // and with own states ZFUNC NOTEQUAL.
    virtual bool DrawOverdraw(CPostFxQuads& p_rxQuad, const CRenderStateList* p_pkStates, uint64_t p_iMaterialFlags,
                              CDXGTexture* p_pxInput, bool p_bOwnStates) = 0;
    // The haze grid multiplying the screen, extra states merged in.
    virtual void DrawFogOverlay(CPostFxQuads& p_rxGrid, CDXGTexture* p_pxInput,
                                const CRenderStateList* p_pkExtraStates) = 0;

    // The mirage: the eye, the projection to the screen and the game time.
    virtual bool GetEye(Vec3& po_rvEye) const = 0;
    virtual Vec3 ProjectToScreen(const Vec3& p_krvWorld) const = 0;
    virtual float GetGameSeconds() const = 0;
    // "Mirage Stream"; false when it failed.
    virtual bool CreateMirageStream() = 0;
    virtual void ReleaseMirageStream() = 0;
    // The states and the captured texture for the grids that follow.
    virtual bool BeginMirage(CDXGTexture* p_pxInput) = 0;
    // One source's grid into the stream; false when the lock failed.
    virtual bool DrawMirageGrid(const SScreenVertex (&p_krGrid)[kiMirageVertices]) = 0;
    virtual void EndMirage() = 0;

    // The water reflection. "WaterReflect": false when it failed.
    virtual bool CreateReflectStream() = 0;
    virtual void ReleaseReflectStream() = 0;
    // The sea renderer's "NewWater" on a device with pixel shaders above
    // 1.9 and vertex shaders above 1.0.
    virtual bool IsNewWater() const = 0;
    // The default material forgotten, stages empty, the target pushed
    // without depth and cleared to the colour.
    virtual bool BeginReflection(CPostFxTarget& p_rxTarget, uint32_t p_iClear) = 0;
    // The flipped sky done: the screen states and the diffuse colour alone.
    virtual void ApplyReflectStates() = 0;
    // Three vertices at the stream's next base, indexed (0, 2, 1); false
    // when the lock failed.
    virtual bool AddReflectTriangle(const SReflectVertex (&p_krTriangle)[3]) = 0;
    virtual void FlushReflectStream() = 0;
    // Display-state pass 7: the shore jobs submitted, the mesh jobs queued.
    virtual void SubmitReflectJobs(const CScratchBufferPool& p_krPool) = 0;
    virtual void EndReflection() = 0;
    // The render manager's queued draws, after the flipped sky.
    virtual void FlushRenderMgr() = 0;
    // The debug helper's screen quad (0, 0)..(256, 256).
    virtual void DrawDebugTexture(CDXGTexture* p_pxTexture) = 0;
    // The texture as the water renderer binds it.
    virtual CDXGBaseTexture* AsBaseTexture(CDXGTexture* p_pxTexture) const = 0;
};

}  // namespace Vesk
