// The shadow renderer on Direct3D 9: the map textures with their colour
// target or depth surface, and the device work of the depth and receive
// passes.
#include "veskGfx/effects/veskShadowRendererDevice.h"

#include "veskCore/veskRenderStateList.h"
#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskDXGTexture.h"
#include "veskCore/win/veskDebugHelper.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskShader.h"
#include "veskCore/win/veskTextureMgr.h"

#include "yem/yRefPtr.h"

#include <cstring>
#include <type_traits>
#include <vector>

namespace Vesk {

namespace {

// Makes the shadow maps and drives the two device passes around them: rendering depth from the
// light, then drawing receivers that sample the result. A map is either a depth texture or an R32F
// colour texture, and EnsureTargets supplies the matching partner surface before BeginDepthPass
// binds both. Each pass saves the device state it changes in members, and its End method writes
// that state back, so passes must be closed and cannot be nested. Shaders are created on first use
// and kept until ReleaseAll.
constexpr int32_t kiShadowMaxStages = 8;

D3DMATRIX ShadowD3DMatrix(const Mat4& p_krxM)
{
    D3DMATRIX xOut;
    // The elements are copied in their existing order without transposing, so Mat4 has to hold
    // sixteen floats laid out as Direct3D expects them.
    std::memcpy(&xOut, p_krxM.m, sizeof(xOut));
    return xOut;
}

D3DCOLORVALUE ShadowColourValue(float p_fR, float p_fG, float p_fB, float p_fA)
{
    return D3DCOLORVALUE{p_fR, p_fG, p_fB, p_fA};
}

// One slot's map.
struct SShadowMapTexture
{
    YRefPtr<CDXGTexture> m_xTexture;
    // Zero means that the slot has no usable texture, either because nothing was created or
    // because creation failed.
    int32_t m_iSize = 0;
    bool m_bDepth = false;
};

// Implements the shadow device. The render state lists are built in the constructor and outlive
// Unbind; modules, maps, targets and shaders do not.
class CShadowRendererD3D : public CShadowRendererDevice
{
public:
    CShadowRendererD3D() { BuildStateLists(); }
    ~CShadowRendererD3D() override { ReleaseAll(); }

    void Bind(CModule* p_pxOwner, int32_t p_iRow) override
    {
        const auto Need = [](bool p_bBound, const char* p_pkText) {
            if (!p_bBound) {
                CModuleMgr::ReportStartupText(p_pkText);
            }
        };
        Need(m_xGraphics.Bind(p_iRow, p_pxOwner), kpkNeedsDevice);
        Need(m_xMatRnd.Bind(p_iRow, p_pxOwner), kpkNeedsMaterialRenderer);
        Need(m_xTextures.Bind(p_iRow, p_pxOwner), kpkNeedsTextures);
        m_xDebug.Bind(p_iRow, p_pxOwner);
        CDXGDevice* pxDevice = Device();
        // One flag per light the device supports. This size also sets how many lights the depth
        // pass saves, switches off and restores, so without a device none are handled.
        m_vbSavedEnables.assign(pxDevice != nullptr ? static_cast<size_t>(pxDevice->GetLights()) : 0u, false);
        // Comes after the graphics module is bound, because the number of stages is asked from the
        // device; with no device nothing is added.
        AddStageStates();
    }

    void Unbind() override
    {
        // Maps, surfaces and shaders came from the device, so they are released before the
        // graphics module reference is dropped.
        ReleaseAll();
        m_xGraphics = CModuleRef<CDirectGraphics>();
        m_xMatRnd = CModuleRef<CMaterialRenderer>();
        m_xTextures = CModuleRef<CTextureMgr>();
        m_xDebug = CModuleRef<CDebugHelper>();
    }

    bool IsReady() const override { return m_xGraphics.IsStarted() && Device() != nullptr; }
    IDebugLines* GetDebugLines() const override { return m_xDebug.IsStarted() ? m_xDebug.Get() : nullptr; }
    int32_t GetTextureUnits() const override { return Device() != nullptr ? Device()->GetTextureUnits() : 0; }
    int32_t GetLightCount() const override { return Device() != nullptr ? Device()->GetLights() : 0; }

    // Reads the camera, matrices and fog that are on the device right now. Between BeginDepthPass
    // and EndDepthPass the view and projection are the light's, so the viewer has to be read
    // outside that pass. On false the output is untouched.
    bool GetViewer(SShadowViewer& po_rxViewer) const override
    {
        CDXGDevice* pxDevice = Device();
        if (pxDevice == nullptr) {
            return false;
        }
        po_rxViewer.m_xCamera = pxDevice->GetCamera();
        D3DMATRIX xMatrix;
        pxDevice->GetTransform(D3DTS_VIEW, xMatrix);
        std::memcpy(po_rxViewer.m_xView.m, &xMatrix, sizeof(xMatrix));
        pxDevice->GetTransform(D3DTS_PROJECTION, xMatrix);
        std::memcpy(po_rxViewer.m_xProjection.m, &xMatrix, sizeof(xMatrix));
        uint32_t iFog = 0;
        uint32_t iStart = 0;
        uint32_t iEnd = 0;
        pxDevice->GetRenderState(D3DRS_FOGENABLE, iFog);
        pxDevice->GetRenderState(D3DRS_FOGSTART, iStart);
        pxDevice->GetRenderState(D3DRS_FOGEND, iEnd);
        po_rxViewer.m_bFog = iFog != 0;
        // Direct3D keeps the fog distances as the bits of a float in an integer state. Copying the
        // bytes recovers them, so 0x3f800000 gives 1.0; a numeric conversion would give a huge
        // wrong number.
        std::memcpy(&po_rxViewer.m_fFogStart, &iStart, 4);
        std::memcpy(&po_rxViewer.m_fFogEnd, &iEnd, 4);
        return true;
    }

    bool CreateMap(int32_t p_iSlot, int32_t p_iSize, bool p_bDepthTexture) override
    {
        CDXGDevice* pxDevice = Device();
        if (pxDevice == nullptr || p_iSlot < 0) {
            return false;
        }
        // The list grows to reach the slot. Creating slot 3 in an empty list makes four entries,
        // of which 0 to 2 stay empty with size 0.
        if (m_vxMaps.size() <= static_cast<size_t>(p_iSlot)) {
            m_vxMaps.resize(static_cast<size_t>(p_iSlot) + 1);
        }
        SShadowMapTexture& rxMap = m_vxMaps[static_cast<size_t>(p_iSlot)];
        const uint32_t iSize = static_cast<uint32_t>(p_iSize);
        // A depth map becomes a D24S8 texture, any other an R32F texture. The new texture replaces
        // the one the slot held before, even if creation failed.
        rxMap.m_xTexture = pxDevice->CreateRenderTarget(iSize, iSize, 1, p_bDepthTexture ? kFK_D24S8Texture : kFK_R32F);
        rxMap.m_iSize = rxMap.m_xTexture.Get() != nullptr ? p_iSize : 0;
        rxMap.m_bDepth = p_bDepthTexture;
        return rxMap.m_iSize != 0;
    }

    void ReleaseMap(int32_t p_iSlot) override
    {
        if (p_iSlot >= 0 && static_cast<size_t>(p_iSlot) < m_vxMaps.size()) {
            // The slot is emptied but not removed, so the numbers of the other slots stay valid.
            m_vxMaps[static_cast<size_t>(p_iSlot)] = SShadowMapTexture();
        }
    }

    int32_t GetMapSize(int32_t p_iSlot) const override
    {
        const SShadowMapTexture* pkMap = Map(p_iSlot);
        return pkMap != nullptr ? pkMap->m_iSize : 0;
    }

    bool MapIsDepthTexture(int32_t p_iSlot) const override
    {
        const SShadowMapTexture* pkMap = Map(p_iSlot);
        return pkMap != nullptr && pkMap->m_bDepth;
    }

    // Makes the surface that has to be bound beside the map. Direct3D 9 needs a colour target even
    // when only depth matters, and an R32F map needs a depth surface for its depth test.
    void EnsureTargets(int32_t p_iSize, bool p_bDepthTexture) override
    {
        CDXGDevice* pxDevice = Device();
        if (pxDevice == nullptr) {
            return;
        }
        const uint32_t iSize = static_cast<uint32_t>(p_iSize);
        if (p_bDepthTexture) {
            // Only the width is compared, as these surfaces are square. Maps of alternating sizes
            // therefore cause a new surface at each change of size.
            if (m_xColourTarget.Get() == nullptr || m_xColourTarget->GetWidth() != iSize) {
                m_xColourTarget = pxDevice->CreateRenderTarget(iSize, iSize, 1, kFK_R5G6B5);
            }
            // The partner of the other kind is not needed and is let go, so switching kinds
            // creates it again.
            m_xDepthSurface = nullptr;
        } else {
            if (m_xDepthSurface.Get() == nullptr || m_xDepthSurface->GetWidth() != iSize) {
                m_xDepthSurface = pxDevice->CreateDepthSurface(iSize, iSize, kFK_D24S8);
            }
            m_xColourTarget = nullptr;
        }
    }

    void ReleaseTargets() override
    {
        m_xColourTarget = nullptr;
        m_xDepthSurface = nullptr;
    }

    // Redirects rendering into a slot's map and sets up the light's view. EnsureTargets has to run
    // first with the same size and kind, since it makes the partner surface pushed here. The
    // render states are not set by this method; ApplyDepthStates does that.
    void BeginDepthPass(const SShadowDepthPass& p_krPass) override
    {
        CDXGDevice* pxDevice = Device();
        const SShadowMapTexture* pkMap = Map(p_krPass.m_iSlot);
        // Remembers whether the pass really started. EndDepthPass tests it, so an End after a
        // failed Begin pops no target and restores no stale state.
        m_bInPass = pxDevice != nullptr && pkMap != nullptr && pkMap->m_xTexture.Get() != nullptr;
        if (!m_bInPass) {
            return;
        }
        // The running scene is closed before the target changes and a new one is opened on the
        // map. EndDepthPass does the same on the way back, so the caller stays inside a scene.
        pxDevice->EndScene();
        if (p_krPass.m_bDepthTexture) {
            // Here the map itself is the depth buffer and the colour target only fills the
            // required slot. In the other branch the map takes the colour output.
            pxDevice->PushRenderTargetTexture(m_xColourTarget.Get(), pkMap->m_xTexture.Get());
        } else {
            pxDevice->PushRenderTarget(pkMap->m_xTexture.Get(), m_xDepthSurface.Get());
        }
        pxDevice->BeginScene(false);
        if (p_krPass.m_bClear) {
            pxDevice->Clear(true, true, 0, 1.0f, false, 0);
        }
        // The viewer's matrices must be saved before SetViewProjection overwrites them.
        pxDevice->GetTransform(D3DTS_VIEW, m_xSavedView);
        pxDevice->GetTransform(D3DTS_PROJECTION, m_xSavedProjection);
        SetViewProjection(p_krPass.m_xView, p_krPass.m_xProjection);
        SaveAndSetLights(*pxDevice, p_krPass);
        // Unbinds textures from all eight fixed-function stages, so that a map sampled earlier is
        // not still bound as a texture while it is being rendered to.
        for (int32_t i = 0; i < kiShadowMaxStages; ++i) {
            pxDevice->ClearTexture(static_cast<uint32_t>(i));
        }
        if (m_xMatRnd.Get() != nullptr) {
            m_xMatRnd->BeginShadowMapPass();
        }
        BindShader(*pxDevice, m_xDepthVS, 3);
        BindShader(*pxDevice, m_xDepthPS, 4);
    }

    void ApplyDepthStates() override
    {
        if (Device() != nullptr) {
            m_xDepthStates.Apply(*Device());
        }
    }

    // Also called by BeginDepthPass. Later calls within a pass can change the light's matrices
    // freely, since the viewer's were saved before.
    void SetViewProjection(const Mat4& p_krxView, const Mat4& p_krxProjection) override
    {
        CDXGDevice* pxDevice = Device();
        if (pxDevice != nullptr) {
            pxDevice->SetTransform(D3DTS_VIEW, ShadowD3DMatrix(p_krxView));
            pxDevice->SetTransform(D3DTS_PROJECTION, ShadowD3DMatrix(p_krxProjection));
        }
    }

    // Undoes BeginDepthPass: material, lights, shaders, states, target, then the viewer's
    // matrices. A second call does nothing, because the flag is cleared at once.
    void EndDepthPass() override
    {
        CDXGDevice* pxDevice = Device();
        if (!m_bInPass || pxDevice == nullptr) {
            return;
        }
        m_bInPass = false;
        pxDevice->SetMaterial(m_xSavedMaterial);
        // The light is written back only if light 0 was enabled when the pass began. The loop
        // below then restores the enable flag of each saved light, including light 0.
        if (m_bSavedLight0) {
            pxDevice->SetLight(0, m_xSavedLight);
        }
        for (size_t i = 0; i < m_vbSavedEnables.size(); ++i) {
            pxDevice->LightEnable(static_cast<uint32_t>(i), m_vbSavedEnables[i]);
        }
        if (m_xMatRnd.Get() != nullptr) {
            m_xMatRnd->EndShadowMapPass();
        }
        pxDevice->ClearPixelShader();
        pxDevice->ClearVertexShader();
        m_xRestoreStates.Apply(*pxDevice);
        pxDevice->EndScene();
        pxDevice->PopRenderTarget();
        pxDevice->BeginScene(false);
        pxDevice->SetTransform(D3DTS_VIEW, m_xSavedView);
        pxDevice->SetTransform(D3DTS_PROJECTION, m_xSavedProjection);
    }

    // As in the Direct3D 9 call of the same name, the count is in registers of four floats. A 4 by
    // 4 matrix takes a count of 4 and 16 floats.
    void SetVertexConstant(uint32_t p_iRegister, const float* p_pkValues, uint32_t p_iCount) override
    {
        if (Device() != nullptr) {
            Device()->SetVertexShaderConstantF(p_iRegister, p_pkValues, p_iCount);
        }
    }

    void SetPixelConstant(uint32_t p_iRegister, const float* p_pkValues, uint32_t p_iCount) override
    {
        if (Device() != nullptr) {
            Device()->SetPixelShaderConstantF(p_iRegister, p_pkValues, p_iCount);
        }
    }

    // Prepares the receive stage for drawing surfaces that sample a shadow map. The stage and
    // blend states are read first, because EndReceive writes them back. EndReceive must get the
    // same p_bFixedFunction, or the texture transform is left set or an old one is restored.
    void BeginReceive(bool p_bFixedFunction, const Mat4& p_krxCameraToLight, int32_t p_iPixelShader,
                      int32_t p_iVertexShader) override
    {
        CDXGDevice* pxDevice = Device();
        if (pxDevice == nullptr) {
            return;
        }
        const uint32_t iStage = kiReceiveStage;
        pxDevice->GetTextureStageState(iStage, D3DTSS_COLOROP, m_aiSavedStage[0]);
        pxDevice->GetTextureStageState(iStage, D3DTSS_COLORARG1, m_aiSavedStage[1]);
        pxDevice->GetTextureStageState(iStage, D3DTSS_COLORARG2, m_aiSavedStage[2]);
        pxDevice->GetRenderState(D3DRS_ALPHABLENDENABLE, m_aiSavedBlend[0]);
        pxDevice->GetRenderState(D3DRS_SRCBLEND, m_aiSavedBlend[1]);
        pxDevice->GetRenderState(D3DRS_DESTBLEND, m_aiSavedBlend[2]);
        if (p_bFixedFunction) {
            // COUNT2 makes the fixed pipeline transform the coordinates and use two of them, here
            // through the camera-to-light matrix. D3DTS_TEXTURE2 belongs to stage 2, so
            // kiReceiveStage and this matrix have to stay in step.
            pxDevice->SetTextureStageState(iStage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
            pxDevice->SetTextureStageState(iStage, D3DTSS_TEXCOORDINDEX, iStage);
            pxDevice->GetTransform(D3DTS_TEXTURE2, m_xSavedTexture);
            pxDevice->SetTransform(D3DTS_TEXTURE2, ShadowD3DMatrix(p_krxCameraToLight));
        }
        pxDevice->SetSamplerState(iStage, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        pxDevice->SetSamplerState(iStage, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        // One pixel shader is cached together with its id. A different id drops the object so that
        // BindShader creates the right one; without this the old shader would be bound again.
        if (p_iPixelShader != m_iReceivePSId) {
            m_xReceivePS = nullptr;
            m_iReceivePSId = p_iPixelShader;
        }
        BindShader(*pxDevice, m_xReceivePS, p_iPixelShader);
        // Id 4 has a slot of its own and other ids use the second slot. BindShader does not
        // compare ids once an object exists, so that slot stays with the id it was first created
        // for.
        BindShader(*pxDevice, p_iVertexShader == 4 ? m_xReceiveVS4 : m_xReceiveVS5, p_iVertexShader);
        if (m_xMatRnd.Get() != nullptr) {
            m_xMatRnd->BeginShadowReceive();
        }
    }

    void EndReceive(bool p_bFixedFunction) override
    {
        CDXGDevice* pxDevice = Device();
        if (pxDevice == nullptr) {
            return;
        }
        const uint32_t iStage = kiReceiveStage;
        pxDevice->ClearPixelShader();
        pxDevice->ClearVertexShader();
        if (m_xMatRnd.Get() != nullptr) {
            m_xMatRnd->EndShadowReceive();
        }
        pxDevice->ClearTexture(iStage);
        pxDevice->SetTextureStageState(iStage, D3DTSS_COLOROP, m_aiSavedStage[0]);
        pxDevice->SetTextureStageState(iStage, D3DTSS_COLORARG1, m_aiSavedStage[1]);
        pxDevice->SetTextureStageState(iStage, D3DTSS_COLORARG2, m_aiSavedStage[2]);
        pxDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, m_aiSavedBlend[0]);
        pxDevice->SetRenderState(D3DRS_SRCBLEND, m_aiSavedBlend[1]);
        pxDevice->SetRenderState(D3DRS_DESTBLEND, m_aiSavedBlend[2]);
        if (p_bFixedFunction) {
            // These two and the sampler addressing below are set to fixed values and not to what
            // BeginReceive found, as only the states in the saved arrays and the matrix were kept.
            pxDevice->SetTextureStageState(iStage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
            pxDevice->SetTextureStageState(iStage, D3DTSS_TEXCOORDINDEX, iStage);
            pxDevice->SetTransform(D3DTS_TEXTURE2, m_xSavedTexture);
        }
        pxDevice->SetSamplerState(iStage, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
        pxDevice->SetSamplerState(iStage, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    }

    void BindMap(int32_t p_iSlot, int32_t p_iStage) override
    {
        CDXGDevice* pxDevice = Device();
        const SShadowMapTexture* pkMap = Map(p_iSlot);
        if (pxDevice == nullptr || p_iStage < 0) {
            return;
        }
        const uint32_t iStage = static_cast<uint32_t>(p_iStage);
        // An unknown or empty slot binds no texture, which also removes a map bound earlier. The
        // sampler states are set either way.
        pxDevice->SetTexture(pkMap != nullptr ? pkMap->m_xTexture.Get() : nullptr, iStage);
        // Point sampling returns stored depths unchanged. Linear filtering would average 0.2 and
        // 0.8 to 0.5, a depth at which no surface lies.
        pxDevice->SetSamplerState(iStage, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        pxDevice->SetSamplerState(iStage, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        pxDevice->SetSamplerState(iStage, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        pxDevice->SetSamplerState(iStage, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    }

    void UnbindStage(int32_t p_iStage) override
    {
        CDXGDevice* pxDevice = Device();
        if (pxDevice == nullptr || p_iStage < 0) {
            return;
        }
        const uint32_t iStage = static_cast<uint32_t>(p_iStage);
        pxDevice->ClearTexture(iStage);
        pxDevice->SetTextureStageState(iStage, D3DTSS_COLOROP, D3DTOP_DISABLE);
        pxDevice->SetTextureStageState(iStage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        if (iStage == 0) {
            // Stage 0 also sets a multiplying blend: the target becomes source times target, so
            // white keeps a pixel and 0.5 halves it. Callers that need another blend have to set
            // it after this call.
            pxDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
            pxDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR);
            pxDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
        }
    }

    // Shows a map on the screen for inspection. Depth maps are left out, so only R32F maps are
    // drawn.
    void DrawMapQuad(int32_t p_iSlot) override
    {
        CDXGDevice* pxDevice = Device();
        const SShadowMapTexture* pkMap = Map(p_iSlot);
        if (pxDevice == nullptr || pkMap == nullptr || pkMap->m_xTexture.Get() == nullptr || pkMap->m_bDepth) {
            return;
        }
        struct SQuadVertex
        {
            float m_fX, m_fY, m_fZ, m_fRhw, m_fU, m_fV;
        };
        // The positions are already in screen pixels, with a reciprocal w of 1, so no matrix
        // applies. The square runs from 10 to 310, which is 300 pixels a side, and shows the whole
        // map.
        const SQuadVertex axQuad[4] = {{10.0f, 10.0f, 0.0f, 1.0f, 0.0f, 0.0f},
                                       {310.0f, 10.0f, 0.0f, 1.0f, 1.0f, 0.0f},
                                       {10.0f, 310.0f, 0.0f, 1.0f, 0.0f, 1.0f},
                                       {310.0f, 310.0f, 0.0f, 1.0f, 1.0f, 1.0f}};
        pxDevice->ClearPixelShader();
        pxDevice->ClearVertexShader();
        pxDevice->SetTexture(pkMap->m_xTexture.Get(), 0);
        IDirect3DDevice9* pxD3D = pxDevice->GetD3DDevice();
        pxD3D->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
        // Four vertices in strip order give the 2 triangles. DrawPrimitiveUP leaves stream 0 unset
        // in Direct3D 9, so the next buffered draw has to set its own vertex source.
        pxD3D->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, axQuad, sizeof(SQuadVertex));
        pxDevice->ClearTexture(0);
    }

private:
    CDXGDevice* Device() const { return m_xGraphics.Get() != nullptr ? m_xGraphics->GetDevice() : nullptr; }

    // Null for a slot outside the list, but not for an empty one, so callers that need a texture
    // test that too. The pointer is good only until the list grows or is cleared.
    const SShadowMapTexture* Map(int32_t p_iSlot) const
    {
        return p_iSlot >= 0 && static_cast<size_t>(p_iSlot) < m_vxMaps.size() ? &m_vxMaps[static_cast<size_t>(p_iSlot)]
                                                                              : nullptr;
    }

    // Creates the shader on first use, then binds it. The template covers vertex and pixel
    // shaders, and the type picks the calls at compile time.
    template <class SHADER>
    static void BindShader(CDXGDevice& p_rxDevice, YRefPtr<SHADER>& p_rxShader, int32_t p_iId)
    {
        if (p_rxShader.Get() == nullptr) {
            if constexpr (std::is_same_v<SHADER, CDXGVertexShader>) {
                p_rxShader = p_rxDevice.CreateVertexShaderObject();
            } else {
                p_rxShader = p_rxDevice.CreatePixelShaderObject();
            }
            if (p_rxShader.Get() == nullptr || !p_rxShader->CreateBuiltIn(p_iId)) {
                // A failed shader is not kept, so the next call tries again. The early return
                // leaves whatever shader was bound before in place.
                p_rxShader = nullptr;
                return;
            }
        }
        if constexpr (std::is_same_v<SHADER, CDXGVertexShader>) {
            p_rxDevice.SetVertexShader(p_rxShader.Get());
        } else {
            p_rxDevice.SetPixelShader(p_rxShader.Get());
        }
    }

    // Saves the material, light 0 and the enable flags, then puts in a light and material with
    // black diffuse, specular and emissive parts. What remains is the ambient part, light ambient
    // times material ambient, plus any global ambient, so the direction a surface faces does not
    // alter its shade.
    void SaveAndSetLights(CDXGDevice& p_rxDevice, const SShadowDepthPass& p_krPass)
    {
        bool bEnabled = false;
        m_bSavedLight0 = p_rxDevice.GetLightEnable(0, bEnabled).Succeeded() && bEnabled;
        p_rxDevice.GetLight(0, m_xSavedLight);
        D3DLIGHT9 xLight = {};
        xLight.Type = D3DLIGHT_DIRECTIONAL;
        xLight.Diffuse = ShadowColourValue(0.0f, 0.0f, 0.0f, 1.0f);
        xLight.Specular = ShadowColourValue(0.0f, 0.0f, 0.0f, 1.0f);
        const float* pkfA = p_krPass.m_afLightAmbient;
        xLight.Ambient = ShadowColourValue(pkfA[0], pkfA[1], pkfA[2], pkfA[3]);
        xLight.Direction = D3DVECTOR{p_krPass.m_vLightDir.x, p_krPass.m_vLightDir.y, p_krPass.m_vLightDir.z};
        // Direct3D 9 ignores range and falloff for a directional light, so these values do not
        // change the result.
        xLight.Range = 10.0f;
        xLight.Falloff = 1.0f;
        p_rxDevice.SetLight(0, xLight);
        p_rxDevice.GetMaterial(m_xSavedMaterial);
        D3DMATERIAL9 xMaterial = {};
        xMaterial.Diffuse = ShadowColourValue(0.0f, 0.0f, 0.0f, 1.0f);
        // The colour of the material's own ambient is kept and only its alpha is forced to 1.
        xMaterial.Ambient = m_xSavedMaterial.Ambient;
        xMaterial.Ambient.a = 1.0f;
        xMaterial.Specular = ShadowColourValue(0.0f, 0.0f, 0.0f, 1.0f);
        xMaterial.Emissive = ShadowColourValue(0.0f, 0.0f, 0.0f, 1.0f);
        p_rxDevice.SetMaterial(xMaterial);
        for (size_t i = 0; i < m_vbSavedEnables.size(); ++i) {
            bool bOn = false;
            p_rxDevice.GetLightEnable(static_cast<uint32_t>(i), bOn);
            // The flag is recorded before the light is switched off; the other order would save
            // false for each light after the first.
            m_vbSavedEnables[i] = bOn;
            if (i > 0) {
                p_rxDevice.LightEnable(static_cast<uint32_t>(i), false);
            }
        }
    }

    void BuildStateLists()
    {
        // The colours are taken from the material and not from vertices, to go with the light and
        // material of SaveAndSetLights. The blend factors are the reverse of the usual ones: with
        // source 0.4 over target 1.0, an alpha of 0 writes 0.4 and an alpha of 1 keeps 1.0.
        // Without culling, both sides of a surface leave their depth.
        const std::pair<int32_t, uint32_t> kaDepth[] = {
            {D3DRS_FOGENABLE, FALSE},
            {D3DRS_LIGHTING, TRUE},
            {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL},
            {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL},
            {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
            {D3DRS_SHADEMODE, D3DSHADE_FLAT},
            {D3DRS_COLORVERTEX, FALSE},
            {D3DRS_DITHERENABLE, FALSE},
            {D3DRS_ALPHABLENDENABLE, TRUE},
            {D3DRS_SRCBLEND, D3DBLEND_INVSRCALPHA},
            {D3DRS_DESTBLEND, D3DBLEND_SRCALPHA},
            {D3DRS_STENCILENABLE, FALSE},
            {D3DRS_ZENABLE, D3DZB_TRUE},
            {D3DRS_ZWRITEENABLE, TRUE},
            {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
            {D3DRS_CULLMODE, D3DCULL_NONE},
        };
        for (const auto& krEntry : kaDepth) {
            m_xDepthStates.SetValue({krEntry.first, krEntry.second});
        }
        // Applied by EndDepthPass as fixed values, not as the states found when the pass began.
        // The ambient source has no entry, since the depth list sets it to the material, which is
        // also the Direct3D default.
        const std::pair<int32_t, uint32_t> kaRestore[] = {
            {D3DRS_LIGHTING, TRUE},
            {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
            {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2},
            {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
            {D3DRS_COLORVERTEX, TRUE},
            {D3DRS_ZENABLE, D3DZB_TRUE},
            {D3DRS_ZWRITEENABLE, TRUE},
            {D3DRS_ALPHABLENDENABLE, FALSE},
            {D3DRS_STENCILENABLE, FALSE},
            {D3DRS_CULLMODE, D3DCULL_CCW},
        };
        for (const auto& krEntry : kaRestore) {
            m_xRestoreStates.SetValue({krEntry.first, krEntry.second});
        }
    }

    // Every stage the device has gets its colour operation switched off.
    void AddStageStates()
    {
        const int32_t iStages = GetTextureUnits();
        for (int32_t i = 0; i < iStages; ++i) {
            m_xDepthStates.Set({D3DTSS_COLOROP, D3DTOP_DISABLE, i});
        }
    }

    // Used by both the destructor and Unbind, and harmless when repeated. Resetting the id along
    // with the pixel shader keeps the pair in agreement.
    void ReleaseAll()
    {
        m_vxMaps.clear();
        ReleaseTargets();
        m_xDepthVS = nullptr;
        m_xDepthPS = nullptr;
        m_xReceiveVS4 = nullptr;
        m_xReceiveVS5 = nullptr;
        m_xReceivePS = nullptr;
        m_iReceivePSId = 0;
    }

    CModuleRef<CDirectGraphics> m_xGraphics;
    CModuleRef<CMaterialRenderer> m_xMatRnd;
    CModuleRef<CTextureMgr> m_xTextures;
    CModuleRef<CDebugHelper> m_xDebug;
    std::vector<SShadowMapTexture> m_vxMaps;
    YRefPtr<CDXGTexture> m_xColourTarget;
    YRefPtr<CDXGSurface> m_xDepthSurface;
    YRefPtr<CDXGVertexShader> m_xDepthVS;
    YRefPtr<CDXGPixelShader> m_xDepthPS;
    YRefPtr<CDXGVertexShader> m_xReceiveVS4;
    YRefPtr<CDXGVertexShader> m_xReceiveVS5;
    YRefPtr<CDXGPixelShader> m_xReceivePS;
    int32_t m_iReceivePSId = 0;
    CRenderStateList m_xDepthStates;
    CRenderStateList m_xRestoreStates;
    bool m_bInPass = false;
    // Filled by BeginDepthPass and valid only until the matching EndDepthPass; the texture matrix
    // is the one from BeginReceive in fixed-function mode.
    D3DMATRIX m_xSavedView = {};
    D3DMATRIX m_xSavedProjection = {};
    D3DMATRIX m_xSavedTexture = {};
    bool m_bSavedLight0 = false;
    D3DLIGHT9 m_xSavedLight = {};
    D3DMATERIAL9 m_xSavedMaterial = {};
    std::vector<bool> m_vbSavedEnables;
    // Holds the colour operation and its arguments 1 and 2, in that order. The blend array below
    // holds the enable flag, source factor and target factor. BeginReceive and EndReceive must use
    // the same order.
    uint32_t m_aiSavedStage[3] = {};
    uint32_t m_aiSavedBlend[3] = {};
};

}  // namespace

std::unique_ptr<CShadowRendererDevice> CShadowRendererDevice::Create()
{
    return std::make_unique<CShadowRendererD3D>();
}

}  // namespace Vesk
