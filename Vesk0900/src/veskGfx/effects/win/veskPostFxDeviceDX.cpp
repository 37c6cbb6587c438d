// The screen filters on Direct3D 9: one render target per filter, the
// back-buffer copy, the additive blur quads, the overlay quad and the mirage
// stream.
#include "veskCore/veskClock.h"
#include "veskCore/veskConfig.h"
#include "veskCore/veskDXGStream.h"
#include "veskCore/veskModule.h"
#include "veskCore/veskRenderStateList.h"
#include "veskCore/veskRenderSection.h"
#include "veskCore/veskScratchBufferPool.h"
#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskDXGBuffer.h"
#include "veskCore/win/veskDebugHelper.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskDisplayStateMgr.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskRenderMgr.h"
#include "veskCore/win/veskRenderTargetRing.h"
#include "veskCore/win/veskTextureMgr.h"
#include "veskGfx/effects/veskPostFxDevice.h"
#include "veskGfx/effects/veskSkyMgr.h"
#include "veskGfx/effects/veskSkyRenderer.h"

#include "yem/yRefPtr.h"

#include <cstring>
#include <optional>

namespace Vesk {

namespace {

// Draws the screen filters of the post-processing pass through a CDXGDevice and makes the render
// targets, quads and streams they use. CPostFxDeviceDX holds the engine modules, taken in Bind and
// dropped in Unbind, and checks Device() before touching the hardware. Filters get back targets
// and quads as abstract objects, pass them in again for drawing, and the casts to CPostFxQuadsDX
// rely on that round trip. A draw usually runs OpenScreenDraw, its own blend and stage states, the
// draw call, then CloseScreenDraw. Mirage and reflection spread that bracket over several calls,
// so a successful BeginMirage or BeginReflection must be followed by its End call.
constexpr const char* kpkBlurOwner = "Vesk::CFXTextureFilterSubSampler::CreateBlurVB";
constexpr const char* kpkQuadOwner = "Vesk::CFXRenderFilterTextureQuad::InitRsc";
constexpr const char* kpkMirageOwner = "Vesk::CFXRenderFilterMirage::InitRsc";
constexpr const char* kpkReflectOwner = "Vesk::CFXWaterReflect::InitRsc";
constexpr int32_t kiReflectPass = 7;
constexpr int32_t kiKindArgb = 5;
constexpr int32_t kiKindR5G6B5 = 1;

// A borrowed pointer from a counted getter: the ring keeps its own.
CDXGTexture* Lent(CDXGTexture* p_pxTexture)
{
    // The getter has already added a reference for the caller. Giving it back at once means
    // callers never release, but the pointer lives only as long as the ring holds the texture, so
    // it must not be kept beyond the target's lifetime.
    if (p_pxTexture != nullptr) {
        p_pxTexture->Release();
    }
    return p_pxTexture;
}

// A filter's square render target, kept in a ring created with a count of 1. Both getters go
// through Lent, so the pointers they return are borrowed and can be null.
class CPostFxTargetDX : public CPostFxTarget
{
public:
    bool Create(CDXGDevice* p_pxDevice, int32_t p_iSize, int32_t p_iKind)
    {
        if (!m_xRing.Create(p_pxDevice, 1, uint32_t(p_iSize), uint32_t(p_iSize), p_iKind)) {
            return false;
        }
        m_xRing.MarkUsed();
        return true;
    }
    CDXGTexture* GetWrite() override { return Lent(m_xRing.GetCurrent()); }
    CDXGTexture* GetRead() override { return Lent(m_xRing.GetTexture()); }
    void MarkWritten() override { m_xRing.MarkUsed(); }
    void Advance() override { m_xRing.Advance(); }

private:
    CRenderTargetRing m_xRing;
};

// Owns the vertex buffer behind a set of quads. The drawing methods static_cast their CPostFxQuads
// argument to this type without a check, so only objects made by this device's Create methods may
// be passed to them.
class CPostFxQuadsDX : public CPostFxQuads
{
public:
    explicit CPostFxQuadsDX(CDXGVBuffer* p_pxBuffer) : m_xBuffer(p_pxBuffer) {}
    bool Refill(const std::vector<SScreenVertex>& p_krvVertices) override;
    CDXGVBuffer* Buffer() const { return m_xBuffer.Get(); }

private:
    YRefPtr<CDXGVBuffer> m_xBuffer;
};

bool CPostFxQuadsDX::Refill(const std::vector<SScreenVertex>& p_krvVertices)
{
    // The new data has to fill the buffer exactly. A list that is shorter or longer is refused
    // before the lock, so the old vertices stay as they were and the index buffer, which is not
    // touched here, still matches.
    if (p_krvVertices.size() != m_xBuffer->GetVertexCount()) {
        return false;
    }
    void* pVertices = m_xBuffer->LockVertices(0, uint32_t(p_krvVertices.size()), false);
    if (pVertices == nullptr) {
        return false;
    }
    // The byte count uses SScreenVertex, the layout that CreateBlurQuads and CreateScreenQuads
    // give their buffers.
    std::memcpy(pVertices, p_krvVertices.data(), p_krvVertices.size() * sizeof(SScreenVertex));
    m_xBuffer->UnlockVertices();
    return true;
}

// A static buffer of the vertices and indices given; null when it failed.
YRefPtr<CDXGVBuffer> FilledBuffer(CDXGDevice& p_rxDevice, int32_t p_iFormat, const void* p_pkVertices,
                                  uint32_t p_iVertices, uint32_t p_iVertexSize, const uint16_t* p_pkIndices,
                                  uint32_t p_iIndices, const char* p_pkOwner, const char* p_pkName)
{
    YRefPtr<CDXGVBuffer> xBuffer = p_rxDevice.CreateVBuffer(p_iFormat, D3DPrimitive::kiTriangleList, p_iVertices,
                                                            p_iIndices, p_pkOwner, p_pkName, 0);
    if (xBuffer.Get() == nullptr) {
        return xBuffer;
    }
    // Both locks are taken before either result is tested. Each one that succeeded is filled and
    // unlocked on its own, so a failure of the other never leaves a lock open; only then is the
    // half-filled buffer dropped.
    void* pVertices = xBuffer->LockVertices(0, p_iVertices, false);
    uint16_t* piIndices = xBuffer->LockIndices(0, p_iIndices, false);
    if (pVertices != nullptr) {
        std::memcpy(pVertices, p_pkVertices, size_t(p_iVertices) * p_iVertexSize);
        xBuffer->UnlockVertices();
    }
    if (piIndices != nullptr) {
        // Index sizes are fixed at 16 bits, so the 6 indices of a texture quad copy 12 bytes. The
        // vertex size comes from the caller and has to agree with p_iFormat.
        std::memcpy(piIndices, p_pkIndices, size_t(p_iIndices) * sizeof(uint16_t));
        xBuffer->UnlockIndices();
    }
    if (pVertices == nullptr || piIndices == nullptr) {
        xBuffer = nullptr;
    }
    return xBuffer;
}

class CPostFxDeviceDX : public CPostFxDevice
{
public:
    // The streams go in the destructor body, while the module references are still held, because
    // members are destroyed only after the body has run.
    ~CPostFxDeviceDX() override
    {
        ReleaseMirageStream();
        ReleaseReflectStream();
    }

    void Bind(CModule* p_pxOwner, int32_t p_iRow, bool p_bUiPass) override;
    void Unbind() override;
    // A sky module that is bound but not started is reported as null, so callers need just one
    // test.
    CSkyMgr* GetSky() const override { return m_xSky.IsStarted() ? m_xSky.Get() : nullptr; }
    CSkyRenderer* GetSkyRenderer() const override { return m_xSkyRnd.IsStarted() ? m_xSkyRnd.Get() : nullptr; }
    bool GetTargetSize(int32_t& po_riWidth, int32_t& po_riHeight) const override;
    void OpenSection(const char* p_pkName) override;
    void CloseSection() override;

    std::unique_ptr<CPostFxTarget> CreateTarget(int32_t p_iSize) override;
    bool CopyBackBuffer(CPostFxTarget& p_rxTarget) override;
    std::unique_ptr<CPostFxQuads> CreateBlurQuads(const std::vector<SScreenVertex>& p_krvVertices,
                                                  const std::vector<uint16_t>& p_krvIndices) override;
    void DrawBlur(CPostFxTarget& p_rxTarget, CDXGTexture* p_pxInput, CPostFxQuads& p_rxQuads) override;
    std::unique_ptr<CPostFxQuads> CreateTextureQuad(const SScreenVertexUV (&p_krQuad)[4]) override;
    void DrawTextureQuad(CPostFxQuads& p_rxQuad, CDXGTexture* p_pxInput, uint32_t p_iFactor, bool p_bAdditive) override;

    std::unique_ptr<CPostFxQuads> CreateScreenQuads(const char* p_pkName, const char* p_pkOwner,
                                                    const std::vector<SScreenVertex>& p_krvVertices,
                                                    const std::vector<uint16_t>& p_krvIndices) override;
    bool DrawOverdraw(CPostFxQuads& p_rxQuad, const CRenderStateList* p_pkStates, uint64_t p_iMaterialFlags,
                      CDXGTexture* p_pxInput, bool p_bOwnStates) override;
    void DrawFogOverlay(CPostFxQuads& p_rxGrid, CDXGTexture* p_pxInput,
                        const CRenderStateList* p_pkExtraStates) override;

    bool GetEye(Vec3& po_rvEye) const override;
    Vec3 ProjectToScreen(const Vec3& p_krvWorld) const override;
    // The division is done in double and narrowed to float last, so 1500 ms becomes 1.5 and long
    // running times lose precision only in the final cast.
    float GetGameSeconds() const override { return float(GetGameTimeMs() / 1000.0); }
    bool CreateMirageStream() override;
    void ReleaseMirageStream() override { m_xMirage = nullptr; }
    bool BeginMirage(CDXGTexture* p_pxInput) override;
    bool DrawMirageGrid(const SScreenVertex (&p_krGrid)[kiMirageVertices]) override;
    void EndMirage() override;

    bool CreateReflectStream() override;
    void ReleaseReflectStream() override { m_xReflect = nullptr; }
    bool IsNewWater() const override;
    bool BeginReflection(CPostFxTarget& p_rxTarget, uint32_t p_iClear) override;
    void ApplyReflectStates() override;
    bool AddReflectTriangle(const SReflectVertex (&p_krTriangle)[3]) override;
    void FlushReflectStream() override;
    void SubmitReflectJobs(const CScratchBufferPool& p_krPool) override;
    void EndReflection() override;
    void FlushRenderMgr() override;
    void DrawDebugTexture(CDXGTexture* p_pxTexture) override;
    CDXGBaseTexture* AsBaseTexture(CDXGTexture* p_pxTexture) const override { return p_pxTexture; }

private:
    // Asked anew on each call and never cached, so after Unbind it gives null and the methods that
    // test it turn into no-ops or failures.
    CDXGDevice* Device() const { return m_xDevice.Get() != nullptr ? m_xDevice->GetDevice() : nullptr; }
    int32_t TargetKind() const;
    // The default material forgotten, stages 0 to 2 empty, the screen states.
    void OpenScreenDraw(CDXGDevice& p_rxDevice);
    // Stage 0: the input times the diffuse colour, or the colour alone.
    void BindInput(CDXGDevice& p_rxDevice, CDXGTexture* p_pxInput);
    void CloseScreenDraw(CDXGDevice& p_rxDevice);

    CModuleRef<CDirectGraphics> m_xDevice;
    CModuleRef<CMaterialMgr> m_xMaterials;
    CModuleRef<CMaterialRenderer> m_xMatRnd;
    CModuleRef<CSkyMgr> m_xSky;
    CModuleRef<CSkyRenderer> m_xSkyRnd;
    CModuleRef<CRenderMgr> m_xRenderMgr;
    CModuleRef<CTextureMgr> m_xTextures;
    CModuleRef<CDisplayStateMgr> m_xDisplay;
    CModuleRef<CDebugHelper> m_xDebug;
    YRefPtr<CDXGVStream> m_xMirage;
    YRefPtr<CDXGVStream> m_xReflect;
    // A stack of open sections. An empty optional marks one that was opened without a device,
    // which keeps opens and closes paired.
    std::vector<std::optional<CRenderSection>> m_vxSections;
};

// Takes the module references on the given startup row. A missing required module is reported and
// binding goes on, so later methods still have to test for it. The sky modules and the debug
// helper are optional and fail silently.
void CPostFxDeviceDX::Bind(CModule* p_pxOwner, int32_t p_iRow, bool p_bUiPass)
{
    if (!m_xDevice.Bind(p_iRow, p_pxOwner)) {
        CModuleMgr::ReportStartupText(kpkNeedsDevice);
    }
    if (!m_xMaterials.Bind(p_iRow, p_pxOwner)) {
        CModuleMgr::ReportStartupText(kpkNeedsMaterials);
    }
    if (!m_xMatRnd.Bind(p_iRow, p_pxOwner)) {
        CModuleMgr::ReportStartupText(kpkNeedsMaterialRenderer);
    }
    m_xSky.Bind(p_iRow, p_pxOwner);
    m_xSkyRnd.Bind(p_iRow, p_pxOwner);
    // The UI pass binds neither the display state manager nor the render manager and reports
    // nothing about them. SubmitReflectJobs and FlushRenderMgr then find them not started and do
    // nothing.
    if (!p_bUiPass && !m_xDisplay.Bind(p_iRow, p_pxOwner)) {
        CModuleMgr::ReportStartupText(kpkNeedsDisplayStates);
    }
    if (!p_bUiPass && !m_xRenderMgr.Bind(p_iRow, p_pxOwner)) {
        CModuleMgr::ReportStartupText(kpkNeedsRenderMgr);
    }
    m_xDebug.Bind(p_iRow, p_pxOwner);
    if (!m_xTextures.Bind(p_iRow, p_pxOwner)) {
        CModuleMgr::ReportStartupText(kpkNeedsTextures);
    }
}

void CPostFxDeviceDX::Unbind()
{
    // Both streams were created by the device, so they are released before the reference to its
    // module is given up.
    ReleaseMirageStream();
    ReleaseReflectStream();
    m_xDisplay = CModuleRef<CDisplayStateMgr>();
    m_xDebug = CModuleRef<CDebugHelper>();
    m_xDevice = CModuleRef<CDirectGraphics>();
    m_xMaterials = CModuleRef<CMaterialMgr>();
    m_xMatRnd = CModuleRef<CMaterialRenderer>();
    m_xSky = CModuleRef<CSkyMgr>();
    m_xSkyRnd = CModuleRef<CSkyRenderer>();
    m_xRenderMgr = CModuleRef<CRenderMgr>();
    m_xTextures = CModuleRef<CTextureMgr>();
}

// Gives the size of the render target in use at the time of the call. Without a device it returns
// false and leaves both outputs untouched.
bool CPostFxDeviceDX::GetTargetSize(int32_t& po_riWidth, int32_t& po_riHeight) const
{
    CDXGDevice* pxDevice = Device();
    if (pxDevice == nullptr) {
        return false;
    }
    uint32_t iWidth = 0;
    uint32_t iHeight = 0;
    pxDevice->GetRenderTargetSize(iWidth, iHeight);
    po_riWidth = int32_t(iWidth);
    po_riHeight = int32_t(iHeight);
    return true;
}

void CPostFxDeviceDX::OpenSection(const char* p_pkName)
{
    // The slot is pushed even when there is no device. CloseSection pops one slot per call, so
    // leaving it out would make the matching close end an outer section instead.
    std::optional<CRenderSection>& rxSection = m_vxSections.emplace_back();
    if (Device() != nullptr) {
        rxSection.emplace(p_pkName, Device());
        rxSection->Begin();
    }
}

void CPostFxDeviceDX::CloseSection()
{
    // A close without an open is ignored. Otherwise the last section opened is ended first, so
    // sections nest strictly.
    if (m_vxSections.empty()) {
        return;
    }
    if (m_vxSections.back().has_value()) {
        m_vxSections.back()->End();
    }
    m_vxSections.pop_back();
}

// Picks the colour format for new filter targets. The 32-bit kind is the answer unless
// AllowNon32BitBackbuffer is set and the current render target really is R5G6B5; each failure on
// the way also falls back to the 32-bit kind.
int32_t CPostFxDeviceDX::TargetKind() const
{
    CDXGDevice* pxDevice = Device();
    if (pxDevice == nullptr || !CVeskConfig::GetBool("Global", "AllowNon32BitBackbuffer", false)) {
        return kiKindArgb;
    }
    IDirect3DSurface9* pxTarget = nullptr;
    if (pxDevice->GetRenderTarget(0, pxTarget).Failed() || pxTarget == nullptr) {
        return kiKindArgb;
    }
    D3DSURFACE_DESC xDesc = {};
    const bool bR5G6B5 = SUCCEEDED(pxTarget->GetDesc(&xDesc)) && xDesc.Format == D3DFMT_R5G6B5;
    // Direct3D hands the surface out with an added reference, which has to be returned whether or
    // not GetDesc succeeded. Kept references to default-pool surfaces would also block a device
    // reset.
    pxTarget->Release();
    return bR5G6B5 ? kiKindR5G6B5 : kiKindArgb;
}

// Returns null without a device or when the ring cannot be created, so a caller never receives a
// target that is only half set up.
std::unique_ptr<CPostFxTarget> CPostFxDeviceDX::CreateTarget(int32_t p_iSize)
{
    auto pxTarget = std::make_unique<CPostFxTargetDX>();
    if (Device() == nullptr || !pxTarget->Create(Device(), p_iSize, TargetKind())) {
        return nullptr;
    }
    return pxTarget;
}

// Copies render target 0, whatever is bound there at the moment, into the texture the target is
// currently writing to. It has to run before another target is pushed. The target is not marked as
// written here; that stays with the caller.
bool CPostFxDeviceDX::CopyBackBuffer(CPostFxTarget& p_rxTarget)
{
    CDXGDevice* pxDevice = Device();
    CDXGTexture* pxWrite = p_rxTarget.GetWrite();
    if (pxDevice == nullptr || pxWrite == nullptr || pxWrite->GetTexture() == nullptr) {
        return false;
    }
    IDirect3DSurface9* pxSurface = nullptr;
    if (FAILED(pxWrite->GetTexture()->GetSurfaceLevel(0, &pxSurface)) || pxSurface == nullptr) {
        return false;
    }
    IDirect3DSurface9* pxBack = nullptr;
    bool bCopied = false;
    if (pxDevice->GetRenderTarget(0, pxBack).Succeeded() && pxBack != nullptr) {
        // Null rectangles mean the whole of both surfaces, so a screen of 1024 by 768 is squeezed
        // into a square target of 256 by 256. D3DTEXF_NONE asks for no smoothing while scaling.
        bCopied = pxDevice->StretchRect(pxBack, nullptr, pxSurface, nullptr, D3DTEXF_NONE).Succeeded();
        pxBack->Release();
    }
    // The level surface is released on the failure path too, as GetSurfaceLevel added a reference
    // to it.
    pxSurface->Release();
    return bCopied;
}

std::unique_ptr<CPostFxQuads> CPostFxDeviceDX::CreateBlurQuads(const std::vector<SScreenVertex>& p_krvVertices,
                                                               const std::vector<uint16_t>& p_krvIndices)
{
    CDXGDevice* pxDevice = Device();
    if (pxDevice == nullptr || p_krvVertices.empty()) {
        return nullptr;
    }
    YRefPtr<CDXGVBuffer> xBuffer =
        FilledBuffer(*pxDevice, kVF_TPRDUV1, p_krvVertices.data(), uint32_t(p_krvVertices.size()),
                     sizeof(SScreenVertex), p_krvIndices.data(), uint32_t(p_krvIndices.size()), kpkBlurOwner, "BlurVB");
    // The quads object wraps the buffer in a YRefPtr of its own, since the local one ends with
    // this method. A failed buffer gives null rather than quads with nothing to draw.
    return xBuffer.Get() != nullptr ? std::make_unique<CPostFxQuadsDX>(xBuffer.Get()) : nullptr;
}

// Sets up the fixed-function pipeline for screen-space drawing. Alpha blending is not set here, so
// each caller has to choose it afterwards. Calling this after a caller's own stage or sampler
// settings would overwrite part of them.
void CPostFxDeviceDX::OpenScreenDraw(CDXGDevice& p_rxDevice)
{
    if (m_xMatRnd.Get() != nullptr) {
        m_xMatRnd->ResetMaterial();
    }
    for (uint32_t iStage = 0; iStage < 3; ++iStage) {
        p_rxDevice.ClearTexture(iStage);
    }
    // With both shaders cleared the texture stage states decide the pixel colour; a shader left
    // bound would ignore them.
    p_rxDevice.ClearVertexShader();
    p_rxDevice.ClearPixelShader();
    p_rxDevice.SetRenderState(D3DRS_ZENABLE, FALSE);
    p_rxDevice.SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    p_rxDevice.SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    p_rxDevice.SetRenderState(D3DRS_FOGENABLE, FALSE);
    p_rxDevice.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    p_rxDevice.SetRenderState(D3DRS_LIGHTING, FALSE);
    p_rxDevice.SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    p_rxDevice.SetRenderState(D3DRS_STENCILENABLE, FALSE);
    // Disabling stage 1 ends the stage cascade there, so the result of stage 0 is the final colour
    // whatever later stages still hold.
    p_rxDevice.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    p_rxDevice.SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    for (uint32_t iSampler = 0; iSampler < 2; ++iSampler) {
        for (D3DSAMPLERSTATETYPE eState : {D3DSAMP_MAGFILTER, D3DSAMP_MINFILTER, D3DSAMP_MIPFILTER}) {
            p_rxDevice.GetD3DDevice()->SetSamplerState(iSampler, eState, D3DTEXF_LINEAR);
        }
        // Clamping keeps linear filtering at the screen edge from mixing in texels of the opposite
        // edge, which wrapping would do.
        p_rxDevice.GetD3DDevice()->SetSamplerState(iSampler, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        p_rxDevice.GetD3DDevice()->SetSamplerState(iSampler, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    }
}

// Ends a screen draw: the textures are unbound, so a filter target does not stay bound as an input
// when it is next rendered to, blending goes off and the depth test and depth writes come back on.
void CPostFxDeviceDX::CloseScreenDraw(CDXGDevice& p_rxDevice)
{
    for (uint32_t iStage = 0; iStage < 3; ++iStage) {
        p_rxDevice.ClearTexture(iStage);
    }
    p_rxDevice.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    p_rxDevice.SetRenderState(D3DRS_ZENABLE, TRUE);
    p_rxDevice.SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    if (m_xMatRnd.Get() != nullptr) {
        // The device states were changed without the material renderer, so its material and states
        // are reset last. Otherwise it could go on from states that no longer hold.
        m_xMatRnd->ResetMaterial();
        m_xMatRnd->ResetStates();
    }
}

// Sums the quads into the target. Each samples the input, scales it by its vertex colour and is
// added to what is already there. The input must not be the texture being written, since Direct3D
// 9 leaves reading from a bound target undefined.
void CPostFxDeviceDX::DrawBlur(CPostFxTarget& p_rxTarget, CDXGTexture* p_pxInput, CPostFxQuads& p_rxQuads)
{
    CDXGDevice* pxDevice = Device();
    CDXGTexture* pxWrite = p_rxTarget.GetWrite();
    if (pxDevice == nullptr || pxWrite == nullptr) {
        return;
    }
    OpenScreenDraw(*pxDevice);
    pxDevice->PushRenderTarget(pxWrite, nullptr);
    pxDevice->SetTexture(p_pxInput, 0);
    // Additive blending needs a known start, so the target is cleared to 0 first. Only colour is
    // cleared, as the target was pushed without a depth surface.
    pxDevice->Clear(true, false, 0, 1.0f, false, 0);
    // The vertex colour acts as the weight of a quad. With four quads at 0x40 each adds 64/255,
    // about 0.25, of its texel, so together they come to about full brightness; sums above 1 are
    // cut off by an 8-bit target.
    pxDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    pxDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    pxDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    pxDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    pxDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    pxDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    pxDevice->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    pxDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    pxDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    pxDevice->DrawVBuffer(static_cast<CPostFxQuadsDX&>(p_rxQuads).Buffer());
    // The pop matches the push above and has to come before any drawing meant for the screen.
    pxDevice->PopRenderTarget();
    CloseScreenDraw(*pxDevice);
}

std::unique_ptr<CPostFxQuads> CPostFxDeviceDX::CreateTextureQuad(const SScreenVertexUV (&p_krQuad)[4])
{
    CDXGDevice* pxDevice = Device();
    if (pxDevice == nullptr) {
        return nullptr;
    }
    // The corners come in strip order. The triangles 0,1,2 and 1,3,2 share the edge from 1 to 2
    // and turn the same way.
    static const uint16_t s_aiIndices[6] = {0, 1, 2, 1, 3, 2};
    YRefPtr<CDXGVBuffer> xBuffer = FilledBuffer(*pxDevice, kVF_TPRUV1, p_krQuad, 4, sizeof(SScreenVertexUV),
                                                s_aiIndices, 6, kpkQuadOwner, "TextureQuad");
    return xBuffer.Get() != nullptr ? std::make_unique<CPostFxQuadsDX>(xBuffer.Get()) : nullptr;
}

// Draws the input over the current target in one of two ways. Additive mode multiplies it by
// p_iFactor and adds the result; the other mode replaces the pixels and ignores the factor.
void CPostFxDeviceDX::DrawTextureQuad(CPostFxQuads& p_rxQuad, CDXGTexture* p_pxInput, uint32_t p_iFactor,
                                      bool p_bAdditive)
{
    CDXGDevice* pxDevice = Device();
    if (pxDevice == nullptr) {
        return;
    }
    OpenScreenDraw(*pxDevice);
    pxDevice->SetRenderState(D3DRS_TEXTUREFACTOR, p_iFactor);
    pxDevice->SetTexture(p_pxInput, 0);
    // The quad's vertex type has no diffuse colour in use here, so the tint comes from the texture
    // factor. With 0xff808080 a texel value of 200 becomes 200 * 128 / 255, about 100, and that is
    // added. SELECTARG1 never reads the second argument.
    const uint32_t iArg2 = p_bAdditive ? D3DTA_TFACTOR : D3DTA_CURRENT;
    pxDevice->SetTextureStageState(0, D3DTSS_COLOROP, p_bAdditive ? D3DTOP_MODULATE : D3DTOP_SELECTARG1);
    pxDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    pxDevice->SetTextureStageState(0, D3DTSS_COLORARG2, iArg2);
    pxDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, p_bAdditive ? D3DTOP_MODULATE : D3DTOP_SELECTARG1);
    pxDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    pxDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, iArg2);
    pxDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, p_bAdditive ? TRUE : FALSE);
    pxDevice->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    pxDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    pxDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    pxDevice->DrawVBuffer(static_cast<CPostFxQuadsDX&>(p_rxQuad).Buffer());
    CloseScreenDraw(*pxDevice);
}

std::unique_ptr<CPostFxQuads> CPostFxDeviceDX::CreateScreenQuads(const char* p_pkName, const char* p_pkOwner,
                                                                 const std::vector<SScreenVertex>& p_krvVertices,
                                                                 const std::vector<uint16_t>& p_krvIndices)
{
    CDXGDevice* pxDevice = Device();
    // Both lists must have entries, as an empty vertex or index buffer could not draw anything.
    // The owner and name are passed on to the buffer.
    if (pxDevice == nullptr || p_krvVertices.empty() || p_krvIndices.empty()) {
        return nullptr;
    }
    YRefPtr<CDXGVBuffer> xBuffer =
        FilledBuffer(*pxDevice, kVF_TPRDUV1, p_krvVertices.data(), uint32_t(p_krvVertices.size()),
                     sizeof(SScreenVertex), p_krvIndices.data(), uint32_t(p_krvIndices.size()), p_pkOwner, p_pkName);
    return xBuffer.Get() != nullptr ? std::make_unique<CPostFxQuadsDX>(xBuffer.Get()) : nullptr;
}

void CPostFxDeviceDX::BindInput(CDXGDevice& p_rxDevice, CDXGTexture* p_pxInput)
{
    p_rxDevice.SetTexture(p_pxInput, 0);
    // Without a texture a modulate would have no real first factor, so colour and alpha both
    // switch to argument 2, the vertex colour. The arguments themselves stay the same in both
    // cases.
    p_rxDevice.SetTextureStageState(0, D3DTSS_COLOROP, p_pxInput != nullptr ? D3DTOP_MODULATE : D3DTOP_SELECTARG2);
    p_rxDevice.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    p_rxDevice.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    p_rxDevice.SetTextureStageState(0, D3DTSS_ALPHAOP, p_pxInput != nullptr ? D3DTOP_MODULATE : D3DTOP_SELECTARG2);
    p_rxDevice.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    p_rxDevice.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
}

// Draws a quad with material states instead of the OpenScreenDraw set. It returns false before
// changing any state if the device is missing or the material renderer has not started.
bool CPostFxDeviceDX::DrawOverdraw(CPostFxQuads& p_rxQuad, const CRenderStateList* p_pkStates,
                                   uint64_t p_iMaterialFlags, CDXGTexture* p_pxInput, bool p_bOwnStates)
{
    CDXGDevice* pxDevice = Device();
    if (pxDevice == nullptr || !m_xMatRnd.IsStarted()) {
        return false;
    }
    m_xMatRnd->ResetMaterial();
    m_xMatRnd->SetMaterialByID(-1, 0, 0);
    // The states are built even when p_pkStates is given; the list passed in then takes the place
    // of m_xCurrent. BindInput follows Apply so that its stage 0 settings win over those in the
    // list.
    m_xMatRnd->BuildMaterialStates(p_iMaterialFlags);
    (p_pkStates != nullptr ? *p_pkStates : m_xMatRnd->m_xCurrent).Apply(*pxDevice);
    BindInput(*pxDevice, p_pxInput);
    if (p_bOwnStates) {
        // NOTEQUAL passes pixels whose stored depth differs from the quad's. With a quad at 1.0, a
        // pixel still at a cleared depth of 1.0 is skipped and one at 0.98 is drawn. It matters
        // only if the applied list has the depth test on.
        pxDevice->SetRenderState(D3DRS_ZFUNC, D3DCMP_NOTEQUAL);
    }
    pxDevice->DrawVBuffer(static_cast<CPostFxQuadsDX&>(p_rxQuad).Buffer());
    // LESSEQUAL is set back on both paths, because CloseScreenDraw turns the depth test on but
    // does not touch its compare function.
    pxDevice->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    CloseScreenDraw(*pxDevice);
    return true;
}

void CPostFxDeviceDX::DrawFogOverlay(CPostFxQuads& p_rxGrid, CDXGTexture* p_pxInput,
                                     const CRenderStateList* p_pkExtraStates)
{
    CDXGDevice* pxDevice = Device();
    if (pxDevice == nullptr) {
        return;
    }
    OpenScreenDraw(*pxDevice);
    BindInput(*pxDevice, p_pxInput);
    // The stages set by BindInput do not read the texture factor, so this grey has an effect only
    // if the extra states select it.
    pxDevice->SetRenderState(D3DRS_TEXTUREFACTOR, 0xff808080u);
    pxDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    pxDevice->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    // The blend multiplies: source times target, plus target times zero. White leaves a pixel as
    // it is, and a source of 0.5 turns 200 into 100.
    pxDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR);
    pxDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    if (p_pkExtraStates != nullptr) {
        // Applied after the states above, so an entry in the extra list overrides them.
        p_pkExtraStates->Apply(*pxDevice);
    }
    pxDevice->DrawVBuffer(static_cast<CPostFxQuadsDX&>(p_rxGrid).Buffer());
    CloseScreenDraw(*pxDevice);
}

bool CPostFxDeviceDX::GetEye(Vec3& po_rvEye) const
{
    CDXGDevice* pxDevice = Device();
    if (pxDevice == nullptr) {
        return false;
    }
    po_rvEye = pxDevice->GetCamera().m_vEye;
    return true;
}

Vec3 CPostFxDeviceDX::ProjectToScreen(const Vec3& p_krvWorld) const
{
    CDXGDevice* pxDevice = Device();
    return pxDevice != nullptr ? pxDevice->ProjectPoint(p_krvWorld) : Vec3();
}

bool CPostFxDeviceDX::CreateMirageStream()
{
    CDXGDevice* pxDevice = Device();
    // Sets room for 486 vertices and 2304 indices. A grid that no longer fits makes DrawMirageGrid
    // draw the stream early, so the sizes limit a batch and not the number of grids. A repeated
    // call replaces the old stream.
    m_xMirage = pxDevice != nullptr ? pxDevice->CreateVStream(kVF_TPRDUV1, D3DPrimitive::kiTriangleList, 486, 2304,
                                                              kpkMirageOwner, "Mirage Stream", kiBufferDynamic)
                                    : nullptr;
    return m_xMirage.Get() != nullptr;
}

// Opens the mirage draw for the grids that follow. On false no state was changed and there is
// nothing to end.
bool CPostFxDeviceDX::BeginMirage(CDXGTexture* p_pxInput)
{
    CDXGDevice* pxDevice = Device();
    if (pxDevice == nullptr || m_xMirage.Get() == nullptr) {
        return false;
    }
    OpenScreenDraw(*pxDevice);
    pxDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    pxDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    pxDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    pxDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    // Alpha is taken from the vertices alone while colour is texture times vertex colour. With
    // blending off, both are written straight to the target.
    pxDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    pxDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    pxDevice->SetTexture(p_pxInput, 0);
    return true;
}

bool CPostFxDeviceDX::DrawMirageGrid(const SScreenVertex (&p_krGrid)[kiMirageVertices])
{
    CDXGDevice* pxDevice = Device();
    if (pxDevice == nullptr || m_xMirage.Get() == nullptr) {
        return false;
    }
    // Indices count from the start of the stream, so the base is the number of vertices written
    // before this grid. It has to be read before the lock.
    uint32_t iBase = m_xMirage->GetWrittenVertices();
    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    if (!m_xMirage->Lock(kiMirageVertices, kiMirageIndices, pVertices, piIndices)) {
        // A full stream is drawn and tried once more.
        pxDevice->DrawStream(*m_xMirage, true);
        // The early draw can change the written count, so the base is read again; the old one
        // would point the indices at the wrong vertices. If the second lock fails too, nothing of
        // this grid is added.
        iBase = m_xMirage->GetWrittenVertices();
        if (!m_xMirage->Lock(kiMirageVertices, kiMirageIndices, pVertices, piIndices)) {
            return false;
        }
    }
    // The parameter is a reference to an array, so sizeof gives the bytes of the whole grid and
    // not of a pointer.
    std::memcpy(pVertices, p_krGrid, sizeof(p_krGrid));
    uint16_t aiIndices[kiMirageIndices];
    FillMirageIndices(uint16_t(iBase), aiIndices);
    std::memcpy(piIndices, aiIndices, sizeof(aiIndices));
    m_xMirage->Unlock(0, 0);
    return true;
}

void CPostFxDeviceDX::EndMirage()
{
    CDXGDevice* pxDevice = Device();
    if (pxDevice == nullptr || m_xMirage.Get() == nullptr) {
        return;
    }
    // Draws the grids still waiting in the stream. This has to precede CloseScreenDraw, which
    // unbinds their texture and resets the states.
    pxDevice->DrawStream(*m_xMirage, true);
    CloseScreenDraw(*pxDevice);
}

bool CPostFxDeviceDX::CreateReflectStream()
{
    CDXGDevice* pxDevice = Device();
    // Each triangle takes 3 vertices and 3 indices, so the vertices run out first: 4000 hold 1333
    // triangles, while 5500 indices would do for 1833. The highest index stays far below the
    // 16-bit limit.
    m_xReflect = pxDevice != nullptr ? pxDevice->CreateVStream(kVF_PD, D3DPrimitive::kiTriangleList, 4000, 5500,
                                                               kpkReflectOwner, "WaterReflect", kiBufferDynamic)
                                     : nullptr;
    return m_xReflect.Get() != nullptr;
}

// Needs a pixel shader version above 19 and a vertex shader version above 10, in the device's own
// numbering. The setting is looked up only when both hold, and a missing setting counts as false.
bool CPostFxDeviceDX::IsNewWater() const
{
    CDXGDevice* pxDevice = Device();
    if (pxDevice == nullptr || pxDevice->GetPixelShaderVersion() <= 19 || pxDevice->GetVertexShaderVersion() <= 10) {
        return false;
    }
    // Asked, not created: the water renderer owns its settings.
    return CVeskConfig::QueryBool("Config/ScapeSeaRenderer", "NewWater", false);
}

// Redirects drawing into the reflection target and clears it to p_iClear. No depth surface is
// pushed. On false nothing was pushed.
bool CPostFxDeviceDX::BeginReflection(CPostFxTarget& p_rxTarget, uint32_t p_iClear)
{
    CDXGDevice* pxDevice = Device();
    CDXGTexture* pxWrite = p_rxTarget.GetWrite();
    if (pxDevice == nullptr || pxWrite == nullptr) {
        return false;
    }
    OpenScreenDraw(*pxDevice);
    pxDevice->PushRenderTarget(pxWrite, nullptr);
    pxDevice->Clear(true, false, p_iClear, 1.0f, false, 0);
    return true;
}

void CPostFxDeviceDX::ApplyReflectStates()
{
    CDXGDevice* pxDevice = Device();
    if (pxDevice == nullptr) {
        return;
    }
    // The screen states are set afresh, because other draws into the reflection target may have
    // changed them since BeginReflection.
    OpenScreenDraw(*pxDevice);
    pxDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    // The vertices have a position and a colour but no texture coordinates, so stage 0 passes the
    // vertex colour and alpha through.
    pxDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    pxDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    pxDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    pxDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    // The band's vertices are in world space.
    D3DMATRIX xIdentity = {};
    xIdentity._11 = xIdentity._22 = xIdentity._33 = xIdentity._44 = 1.0f;
    pxDevice->SetTransform(D3DTS_WORLD, xIdentity);
}

// Adds one triangle to the reflection stream. Nothing reaches the target until the stream is full
// or FlushReflectStream is called.
bool CPostFxDeviceDX::AddReflectTriangle(const SReflectVertex (&p_krTriangle)[3])
{
    CDXGDevice* pxDevice = Device();
    if (pxDevice == nullptr || m_xReflect.Get() == nullptr) {
        return false;
    }
    uint32_t iBase = m_xReflect->GetWrittenVertices();
    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    if (!m_xReflect->Lock(3, 3, pVertices, piIndices)) {
        // A full stream is drawn and tried once more.
        pxDevice->DrawStream(*m_xReflect, true);
        iBase = m_xReflect->GetWrittenVertices();
        if (!m_xReflect->Lock(3, 3, pVertices, piIndices)) {
            return false;
        }
    }
    std::memcpy(pVertices, p_krTriangle, sizeof(p_krTriangle));
    // The last two corners are swapped, which reverses the winding. With a base of 6 the indices
    // are 6, 8, 7.
    piIndices[0] = uint16_t(iBase);
    piIndices[1] = uint16_t(iBase + 2);
    piIndices[2] = uint16_t(iBase + 1);
    m_xReflect->Unlock(0, 0);
    return true;
}

// Draws what AddReflectTriangle has gathered, using the states in force now, so it has to run
// before they are changed or the target is popped. An empty stream is skipped.
void CPostFxDeviceDX::FlushReflectStream()
{
    CDXGDevice* pxDevice = Device();
    if (pxDevice != nullptr && m_xReflect.Get() != nullptr && m_xReflect->GetWrittenVertices() > 0) {
        pxDevice->DrawStream(*m_xReflect, true);
    }
}

// Hands the collected draws to the display state manager as one pass. With both lists empty no
// pass is opened at all.
void CPostFxDeviceDX::SubmitReflectJobs(const CScratchBufferPool& p_krPool)
{
    if (!m_xDisplay.IsStarted() || (p_krPool.m_vxStatic.empty() && p_krPool.m_vxDynamic.empty())) {
        return;
    }
    // The static entries share this one material, or -1 if the material manager is not started.
    // The dynamic entries bring their own, along with a matrix, skeleton and position.
    const int32_t iMaterial = m_xMaterials.IsStarted() ? m_xMaterials->GetMaterial(YStr(), 2, 0, true, 0) : -1;
    m_xDisplay->BeginPass(kiReflectPass, "Water ReflectionTex");
    for (const SScratchStaticEntry& krJob : p_krPool.m_vxStatic) {
        m_xDisplay->SubmitInstance(krJob.m_iInstance, iMaterial, krJob.m_iKeyLo, krJob.m_iKeyHi, nullptr);
    }
    for (const SScratchDynamicEntry& krJob : p_krPool.m_vxDynamic) {
        m_xDisplay->QueueDraw(krJob.m_iInstance, krJob.m_afMatrix, krJob.m_iMaterial, krJob.m_iKeyLo, krJob.m_iKeyHi,
                              krJob.m_iSkeleton, krJob.m_afPosition);
    }
    m_xDisplay->EndPass();
}

// Pops the target without checking that one was pushed, so it may be called only after
// BeginReflection returned true.
void CPostFxDeviceDX::EndReflection()
{
    CDXGDevice* pxDevice = Device();
    if (pxDevice == nullptr) {
        return;
    }
    pxDevice->PopRenderTarget();
    CloseScreenDraw(*pxDevice);
}

void CPostFxDeviceDX::FlushRenderMgr()
{
    if (m_xRenderMgr.IsStarted()) {
        m_xRenderMgr->Flush(false);
    }
}

void CPostFxDeviceDX::DrawDebugTexture(CDXGTexture* p_pxTexture)
{
    if (m_xDebug.IsStarted() && p_pxTexture != nullptr) {
        // The rectangle starts at 0, 0 and measures 256 by 256 whatever the texture's size, and
        // the last four values span the whole texture.
        const float afRect[4] = {0.0f, 0.0f, 256.0f, 256.0f};
        m_xDebug->DrawTexture(p_pxTexture, afRect, 0.0f, 0.0f, 1.0f, 1.0f);
    }
}

}  // namespace

std::unique_ptr<CPostFxDevice> CPostFxDevice::Create()
{
    return std::make_unique<CPostFxDeviceDX>();
}

}  // namespace Vesk
