// One bloom frame of the post-effect chain (the back-buffer capture, the
// horizontal and vertical blurs of range 12 at 512 and the additive
// overlay) against the same work issued straight to the Direct3D 9 device:
// StretchRect, the same prebuilt tap quads and overlay quad with the same
// states. Each frame is finished on the device (an event query), on a
// hidden window.
#include "benchHarness.h"
#include "veskCore/veskConfig.h"
#include "veskCore/veskDeviceModule.h"
#include "veskCore/veskModule.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskRenderMgr.h"
#include "veskGfx/effects/veskFXBloomMirage.h"
#include "veskGfx/effects/veskFXPostEffects.h"
#include "veskGfx/effects/veskPostFxGeometry.h"

#include <windows.h>

#include <d3d9.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace Vesk;

namespace {

// Draws the same bloom frame along two paths on one device and compares their times. CPostFxBench
// starts the engine modules on a hidden window, builds the bloom chain and hands the chain's own
// blur settings to CPostFxDirect, which prepares matching targets and buffers. Run then draws a
// batch of frames along either path, waiting for the device after each frame. Start must succeed
// before Run, which uses the device and the buffers without testing them.
constexpr int32_t kiPostFxBenchSize = 512;
constexpr int32_t kiPostFxBenchRange = 12;
constexpr int32_t kiPostFxBenchFrames = 20;
// XYZRHW marks positions already in screen space, so no transform is applied. The flags must stay
// in step with the fields of SScreenVertex, whose size is the stream stride; the diffuse colour
// scales each blur tap.
constexpr DWORD kiScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
// No diffuse colour here: the overlay takes its factor from the texture factor state instead.
constexpr DWORD kiQuadFvf = D3DFVF_XYZRHW | D3DFVF_TEX1;

// Blocks until the device has worked through the commands issued so far. Without the wait, a
// timing would cover little more than queuing the calls. If the query cannot be created, it
// returns without waiting.
void PostFxBenchFinish(IDirect3DDevice9* p_pxD3D)
{
    IDirect3DQuery9* pxQuery = nullptr;
    if (FAILED(p_pxD3D->CreateQuery(D3DQUERYTYPE_EVENT, &pxQuery))) {
        return;
    }
    pxQuery->Issue(D3DISSUE_END);
    // D3DGETDATA_FLUSH sends the queued commands on, without which the event might stay pending.
    // S_FALSE means not finished yet; success or an error ends the loop.
    while (pxQuery->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE) {
    }
    pxQuery->Release();
}

// Takes the pointer by reference and nulls it, so a second call on the same member does nothing.
template <class T>
void PostFxBenchRelease(T*& p_rpxObject)
{
    if (p_rpxObject != nullptr) {
        p_rpxObject->Release();
        p_rpxObject = nullptr;
    }
}

// The reference: the same targets, buffers and states on the bare device.
class CPostFxDirect
{
public:
    // Also fits a Create that stopped halfway: the members start as null, and null ones are
    // skipped.
    ~CPostFxDirect()
    {
        for (IDirect3DTexture9*& rpxTarget : m_apxTargets) {
            PostFxBenchRelease(rpxTarget);
        }
        PostFxBenchRelease(m_pxTaps);
        PostFxBenchRelease(m_pxTapIndices);
        PostFxBenchRelease(m_pxQuad);
    }

    // Makes three render targets (0 takes the capture, 1 the first blur, 2 the second), one set of
    // tap quads that both blurs draw, and the overlay quad. On failure it returns false and leaves
    // what was already made to the destructor.
    bool Create(IDirect3DDevice9* p_pxD3D, const std::vector<SBlurTap>& p_krvTaps)
    {
        m_pxD3D = p_pxD3D;
        for (IDirect3DTexture9*& rpxTarget : m_apxTargets) {
            // Direct3D 9 requires render targets to live in the default pool; the buffers below
            // can use the managed one.
            if (FAILED(p_pxD3D->CreateTexture(kiPostFxBenchSize, kiPostFxBenchSize, 1, D3DUSAGE_RENDERTARGET,
                                              D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &rpxTarget, nullptr))) {
                return false;
            }
        }
        std::vector<SScreenVertex> vxVertices;
        std::vector<uint16_t> viIndices;
        FillBlurQuads(p_krvTaps, kiPostFxBenchSize, vxVertices, viIndices);
        // Kept for the draw call, which derives its vertex and triangle counts from it.
        m_iTaps = uint32_t(p_krvTaps.size());
        const UINT iVertexBytes = UINT(vxVertices.size() * sizeof(SScreenVertex));
        const UINT iIndexBytes = UINT(viIndices.size() * sizeof(uint16_t));
        // The || chain stops at the first failure, so later buffers are not attempted and their
        // members stay null.
        if (FAILED(p_pxD3D->CreateVertexBuffer(iVertexBytes, D3DUSAGE_WRITEONLY, kiScreenFvf, D3DPOOL_MANAGED,
                                               &m_pxTaps, nullptr)) ||
            FAILED(p_pxD3D->CreateIndexBuffer(iIndexBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                              &m_pxTapIndices, nullptr)) ||
            FAILED(p_pxD3D->CreateVertexBuffer(4 * sizeof(SScreenVertexUV), D3DUSAGE_WRITEONLY, kiQuadFvf,
                                               D3DPOOL_MANAGED, &m_pxQuad, nullptr))) {
            return false;
        }
        void* pData = nullptr;
        // An offset and size of 0 lock the whole buffer.
        m_pxTaps->Lock(0, 0, &pData, 0);
        std::memcpy(pData, vxVertices.data(), iVertexBytes);
        m_pxTaps->Unlock();
        m_pxTapIndices->Lock(0, 0, &pData, 0);
        std::memcpy(pData, viIndices.data(), iIndexBytes);
        m_pxTapIndices->Unlock();
        SScreenVertexUV axQuad[4];
        // Covers the full target with the full texture, coordinates 0 to 1 on both axes.
        FillTextureQuad({0, 0, kiPostFxBenchSize, kiPostFxBenchSize}, 0.0f, 1.0f, 0.0f, 1.0f, axQuad);
        m_pxQuad->Lock(0, 0, &pData, 0);
        std::memcpy(pData, axQuad, sizeof axQuad);
        m_pxQuad->Unlock();
        return true;
    }

    // Copies the back buffer to target 0, blurs 0 into 1 and 1 into 2, then adds target 2 onto the
    // back buffer. It must run between BeginScene and EndScene, as Run arranges.
    void Frame()
    {
        IDirect3DSurface9* pxBack = nullptr;
        // GetRenderTarget adds a reference, given back once the surface is bound again below. The
        // pointer has to be kept because both blurs replace the render target.
        m_pxD3D->GetRenderTarget(0, &pxBack);
        IDirect3DSurface9* pxCapture = Surface(0);
        m_pxD3D->StretchRect(pxBack, nullptr, pxCapture, nullptr, D3DTEXF_NONE);
        pxCapture->Release();
        // Set once per frame: both blurs and the overlay share these states, including the
        // additive blend.
        ScreenStates();
        Blur(m_apxTargets[0], 1);
        Blur(m_apxTargets[1], 2);
        // The back buffer returns as the target before the overlay; otherwise the quad would be
        // drawn into target 2, which is also its texture.
        m_pxD3D->SetRenderTarget(0, pxBack);
        pxBack->Release();
        m_pxD3D->SetTexture(0, m_apxTargets[2]);
        // White multiplies by one, so the overlay adds the blurred picture at full strength.
        m_pxD3D->SetRenderState(D3DRS_TEXTUREFACTOR, 0xffffffffu);
        // COLORARG1 is not set here: it still selects the texture from the last Blur, so moving or
        // removing that state there would change the overlay too.
        m_pxD3D->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        m_pxD3D->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
        m_pxD3D->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        m_pxD3D->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        m_pxD3D->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
        m_pxD3D->SetFVF(kiQuadFvf);
        m_pxD3D->SetStreamSource(0, m_pxQuad, 0, sizeof(SScreenVertexUV));
        // Four vertices as a strip make the two triangles of the quad, with no index buffer.
        m_pxD3D->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        // Unbinding drops the device's reference to target 2. Of the states from ScreenStates,
        // only blending is switched back; the others stay set after the frame.
        m_pxD3D->SetTexture(0, nullptr);
        m_pxD3D->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    }

private:
    // GetSurfaceLevel adds a reference, so the caller must release the surface; Frame and Blur
    // both do.
    IDirect3DSurface9* Surface(int32_t p_iTarget)
    {
        IDirect3DSurface9* pxSurface = nullptr;
        m_apxTargets[p_iTarget]->GetSurfaceLevel(0, &pxSurface);
        return pxSurface;
    }

    void ScreenStates()
    {
        m_pxD3D->SetRenderState(D3DRS_ZENABLE, FALSE);
        m_pxD3D->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        m_pxD3D->SetRenderState(D3DRS_LIGHTING, FALSE);
        m_pxD3D->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        m_pxD3D->SetRenderState(D3DRS_FOGENABLE, FALSE);
        m_pxD3D->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        // The three filter states take the same value, so one loop sets them.
        for (D3DSAMPLERSTATETYPE eState : {D3DSAMP_MAGFILTER, D3DSAMP_MINFILTER, D3DSAMP_MIPFILTER}) {
            m_pxD3D->SetSamplerState(0, eState, D3DTEXF_LINEAR);
        }
        // Clamping makes taps that reach past an edge repeat the edge texels rather than bring in
        // the opposite side.
        m_pxD3D->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        m_pxD3D->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        m_pxD3D->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        m_pxD3D->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        m_pxD3D->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
        // With ONE and ONE a draw adds to what the target holds: 40 plus 50 gives 90, and sums
        // beyond 255 saturate in the 8-bit channels.
        m_pxD3D->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        m_pxD3D->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    }

    // Sums all taps of the input into one target. The input must be a different texture from the
    // target, as a texture cannot be read while it is drawn to.
    void Blur(IDirect3DTexture9* p_pxInput, int32_t p_iTarget)
    {
        IDirect3DSurface9* pxTarget = Surface(p_iTarget);
        m_pxD3D->SetRenderTarget(0, pxTarget);
        // The device holds its own reference to a bound target, so the local one can go at once.
        pxTarget->Release();
        // The taps add up, so the target must start at zero; otherwise the previous frame's glow
        // would be added in again.
        m_pxD3D->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        m_pxD3D->SetTexture(0, p_pxInput);
        // Colour is the texel times the vertex's diffuse colour, which is how a tap gets its
        // weight. Alpha is taken from the texture unweighted.
        m_pxD3D->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        m_pxD3D->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        m_pxD3D->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        m_pxD3D->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        m_pxD3D->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        m_pxD3D->SetFVF(kiScreenFvf);
        m_pxD3D->SetStreamSource(0, m_pxTaps, 0, sizeof(SScreenVertex));
        m_pxD3D->SetIndices(m_pxTapIndices);
        // Four vertices and two triangles per tap: ten taps give 40 vertices and 20 triangles in
        // one call.
        m_pxD3D->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4 * m_iTaps, 0, 2 * m_iTaps);
    }

    IDirect3DDevice9* m_pxD3D = nullptr;
    IDirect3DTexture9* m_apxTargets[3] = {};
    IDirect3DVertexBuffer9* m_pxTaps = nullptr;
    IDirect3DIndexBuffer9* m_pxTapIndices = nullptr;
    IDirect3DVertexBuffer9* m_pxQuad = nullptr;
    uint32_t m_iTaps = 0;
};

class CPostFxBench
{
public:
    // Brings up the device first, then the configuration, the chain and the remaining modules, and
    // last the direct path, which needs the finished blur. It returns false if the window, the
    // device, the blur or the direct resources are lacking.
    bool Start()
    {
        // Without WS_VISIBLE the window stays hidden, and a bare WS_POPUP has no border, so its
        // client area is the full 512 by 512.
        m_hWindow = CreateWindowA("STATIC", "post-effect bench", WS_POPUP, 0, 0, kiPostFxBenchSize, kiPostFxBenchSize,
                                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        if (m_hWindow == nullptr) {
            return false;
        }
        auto* pxParam = new CDeviceModuleParam(&m_xMgr);
        pxParam->m_pWindow = m_hWindow;
        m_xMgr.AddModule(&m_xGraphics, true);
        m_xMgr.AddParam(pxParam);
        m_xMgr.StartModules();
        m_pxDevice = m_xGraphics.GetDevice();
        if (m_pxDevice == nullptr) {
            return false;
        }
        // These values must be in place before Configure reads the configuration. They give the
        // chain the size the direct path uses for its targets.
        CVeskConfig::SetInt("Rendering", "CaptureSize", kiPostFxBenchSize);
        CVeskConfig::SetInt(FXBlooming::kpkSection, "TextureSize", kiPostFxBenchSize);
        CVeskConfig::SetInt(FXBlooming::kpkSection, "BlurRange", kiPostFxBenchRange);
        CVeskConfig::SetInt(FXBlooming::kpkSection, "Enabled", 1);
        const CVeskConfig xConfig;
        m_xBloom.Configure(&xConfig, m_xChain);
        m_xBloom.BuildChain(m_xChain);
        m_xMgr.AddModule(&m_xMaterials, true);
        m_xMgr.SetPassCount(1);
        for (CModule* pxModule : {static_cast<CModule*>(&m_xMatRenderer), static_cast<CModule*>(&m_xRenderMgr),
                                  static_cast<CModule*>(&m_xChain)}) {
            m_xMgr.AddModuleToPass(0, pxModule, true);
        }
        CDefaultModuleParam xParam(&m_xMgr, 0);
        // These four modules are added after StartModules has run, so they are initialised by
        // hand, in this order.
        for (CModule* pxModule : {static_cast<CModule*>(&m_xMaterials), static_cast<CModule*>(&m_xMatRenderer),
                                  static_cast<CModule*>(&m_xRenderMgr), static_cast<CModule*>(&m_xChain)}) {
            pxModule->OnInit(&xParam);
        }
        CUpdateContext xCtx;
        CRenderContext xRCtx;
        // Called once here because Run goes straight to PresentPass and does no pre-render step
        // itself.
        m_xMatRenderer.OnPreRender(xCtx, xRCtx);
        const CFXTextureFilterSubSampler* pkBlur = m_xBloom.GetBlur(false);
        // Without built quads there is nothing to compare, so Start fails rather than time an
        // empty chain.
        if (pkBlur == nullptr || pkBlur->GetBlurQuads() == nullptr) {
            return false;
        }
        // The taps are computed from the kind, range and strength the chain's blur actually holds,
        // not from the constants above, so both paths draw the same taps.
        const std::vector<SBlurTap> vxTaps = BlurTaps(
            pkBlur->GetKind(), BlurRadiusOf(pkBlur->GetKind(), pkBlur->GetBlurRange()), pkBlur->GetBlurStrength());
        return m_xDirect.Create(m_pxDevice->GetD3DDevice(), vxTaps);
    }

    // The modules shut down before the window goes, because the device was created on it. The test
    // covers a Start that got no window.
    ~CPostFxBench()
    {
        m_xMgr.Shutdown();
        if (m_hWindow != nullptr) {
            DestroyWindow(m_hWindow);
        }
    }

    // The triangles drawn in the frames.
    int64_t Run(bool p_bChain)
    {
        int64_t iTriangles = 0;
        CUpdateContext xCtx;
        CRenderContext xRCtx;
        for (int32_t iFrame = 0; iFrame < kiPostFxBenchFrames; ++iFrame) {
            m_pxDevice->BeginScene(true);
            if (p_bChain) {
                m_xChain.PresentPass(xCtx, xRCtx);
            } else {
                m_xDirect.Frame();
            }
            m_pxDevice->EndScene();
            // Waiting after every frame keeps a frame's device work inside the timed batch and
            // stops it from running into the next one.
            PostFxBenchFinish(m_pxDevice->GetD3DDevice());
            iTriangles += m_pxDevice->GetPrimitivesThisFrame();
        }
        return iTriangles;
    }

private:
    HWND m_hWindow = nullptr;
    // Modules before the manager, whose shutdown ends them.
    CDirectGraphics m_xGraphics;
    CMaterialMgr m_xMaterials;
    CMaterialRenderer m_xMatRenderer;
    CRenderMgr m_xRenderMgr;
    CFXPostEffects m_xChain;
    FXBlooming m_xBloom;
    CModuleMgr m_xMgr;
    // Fetched from m_xGraphics once the modules are started; null until then, so Run must not be
    // called earlier.
    CDXGDevice* m_pxDevice = nullptr;
    CPostFxDirect m_xDirect;
};

}  // namespace

int main()
{
    CPostFxBench xBench;
    if (!xBench.Start()) {
        std::printf("post-effect bench: no device or no bloom chain\n");
        return 1;
    }
    // The bare device's draws pass the engine's counter by.
    const int64_t iChain = xBench.Run(true);
    // This untimed batch, like the chain's above, takes the costs of first use out of the rounds
    // below.
    xBench.Run(false);
    std::printf("(%lld chain primitives)\n", static_cast<long long>(iChain));
    // Rounds alternate between the two, so that the load of a shared
    // machine falls on both alike.
    double fChain = 1e30, fDirect = 1e30;
    for (int32_t iRound = 0; iRound < 10; ++iRound) {
        // The best of ten rounds is kept for each path; the start value of 1e30 gives way to the
        // first measurement.
        fChain = std::min(fChain, bench::BestSeconds(1, [&] { bench::Keep(xBench.Run(true)); }));
        fDirect = std::min(fDirect, bench::BestSeconds(1, [&] { bench::Keep(xBench.Run(false)); }));
    }
    // Both times cover batches of 20 frames, so the frame count cancels out of the ratio.
    bench::PrintRatio("bloom frame, range 12, 512", "same work on the device", fChain, fDirect);
    return 0;
}
