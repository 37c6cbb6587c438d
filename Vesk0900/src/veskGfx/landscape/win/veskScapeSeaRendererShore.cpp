// The water renderer's shore waves: eight staggered wave strings drawn over
// the shore map's block buffers.
#include "veskCore/veskClock.h"
#include "veskCore/win/veskDXGBuffer.h"
#include "veskCore/win/veskDXGTexture.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskShader.h"
#include "veskGfx/landscape/win/veskScapeRenderer.h"
#include "veskGfx/landscape/win/veskScapeSeaRenderer.h"
#include "veskGfx/veskTerrain.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <d3d9.h>

namespace Vesk {

// Draws waves along the shore by drawing each block's prebuilt vertex buffer once per active wave
// string, with two pixel constants telling the strings apart. Nothing is drawn until a scan of the
// shore map finds a shore block; a hit is remembered, while a map without one is scanned again on
// the next call. Wave data, block buffers and the density texture are prepared on demand before
// the draws. Depth, culling and fog states are left as the caller set them.
void CScapeSeaRenderer::FindShores()
{
    if (!m_xTerrain.IsStarted() || m_bShoresPresent) {
        return;
    }
    CScapeShoreMap& rxShores = m_xTerrain->GetShoreMap();
    rxShores.RequestWaveData();
    // The break leaves only the inner loop, so the outer condition tests the flag as well.
    for (int32_t y = 0; y < rxShores.GetHeight() && !m_bShoresPresent; ++y) {
        for (int32_t x = 0; x < rxShores.GetWidth(); ++x) {
            const int32_t iType = rxShores.GetBlockType(x, y);
            if (iType == 1 || iType == 2) {
                m_bShoresPresent = true;
                break;
            }
        }
    }
}

void CScapeSeaRenderer::FillDensityTexture(int32_t p_iPercent)
{
    CDXGBaseTexture* pxSlot = m_axSlots[4].Get();
    IDirect3DTexture9* pxTexture = nullptr;
    if (pxSlot == nullptr || pxSlot->GetBaseTexture() == nullptr ||
        FAILED(pxSlot->GetBaseTexture()->QueryInterface(__uuidof(IDirect3DTexture9),
                                                        reinterpret_cast<void**>(&pxTexture)))) {
        YLogHook::LogText(kpkLogChannel, kiLogError,
                          "Failed to get IDirect3DTexture9 interface shore density texture!");
        return;
    }
    // QueryInterface added a reference, so each way out from here has to call Release.
    D3DLOCKED_RECT xLocked = {};
    if (FAILED(pxTexture->LockRect(0, &xLocked, nullptr, D3DLOCK_DISCARD))) {
        YLogHook::LogText(kpkLogChannel, kiLogError, "Failed to lock shore density texture!");
        pxTexture->Release();
        return;
    }
    uint32_t aiTexels[kiWaterLookupMaxWidth];
    ShoreDensityTexels(p_iPercent, g_xRandom, aiTexels);
    // Only one row is written, so the pitch is not needed. The texture must have 32-bit texels and
    // be at least kiWaterLookupMaxWidth wide.
    std::copy(std::begin(aiTexels), std::end(aiTexels), static_cast<uint32_t*>(xLocked.pBits));
    if (FAILED(pxTexture->UnlockRect(0))) {
        YLogHook::LogText(kpkLogChannel, kiLogError, "Failed to unlock shore density texture!");
    }
    pxTexture->Release();
}

void CScapeSeaRenderer::RenderShoreWaves()
{
    CDXGDevice* pxDevice = Device();
    if (pxDevice == nullptr || !m_xTerrain.IsStarted() || m_xScape.Get() == nullptr) {
        return;
    }
    if (!m_bShoresPresent) {
        FindShores();
        if (!m_bShoresPresent) {
            return;
        }
    }
    CDXGDevice& rxDevice = *pxDevice;
    for (uint32_t i = 0; i < 3; ++i) {
        // Stage 0 takes the wave texture; stages 1 and 2 take slots 3 and 4 (2 + i), slot 4 being
        // the density texture.
        CDXGBaseTexture* pxTexture = m_axSlots[i == 0 ? kiSlotShoreWaves : 2 + i].Get();
        if (pxTexture != nullptr) {
            rxDevice.SetTexture(pxTexture, i);
        } else {
            rxDevice.ClearTexture(i);
        }
    }
    rxDevice.ClearTexture(3);
    rxDevice.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    rxDevice.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    rxDevice.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    rxDevice.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    rxDevice.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    rxDevice.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
    for (uint32_t i = 0; i < 3; ++i) {
        rxDevice.SetSamplerState(i, D3DSAMP_ADDRESSU, i == 0 ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP);
        rxDevice.SetSamplerState(i, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
        rxDevice.SetSamplerState(i, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
        rxDevice.SetSamplerState(i, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        rxDevice.SetSamplerState(i, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    }
    // The strips carry their shade in the vertex colour and no normal: lit
    // by the terrain's lighting state they would come out black.
    uint32_t iLighting = 0;
    rxDevice.GetRenderState(D3DRS_LIGHTING, iLighting);
    rxDevice.SetRenderState(D3DRS_LIGHTING, FALSE);
    rxDevice.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    rxDevice.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    // Colour times alpha is added to the screen, so waves can only brighten it and the order of
    // overlapping strings does not matter.
    rxDevice.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    rxDevice.SetPixelShader(m_xShoreProgram.Get());

    const CWaterPreset& krP = GetPreset();
    CScapeShoreMap& rxShores = m_xTerrain->GetShoreMap();
    // The wave data comes before the block buffers. Each is built only while the shore map reports
    // it missing, so a later preset does not change the depths or brightness of what is already
    // built.
    if (!rxShores.IsWaveDataBuilt()) {
        rxShores.BuildWaveData(krP.m_fShoreDepth, krP.m_fStringDepth);
    }
    if (!rxShores.AreBuffersBuilt()) {
        rxShores.Alternative_CreateBlockVB(pxDevice, krP.m_fShoreBrightness);
    }
    if (krP.m_iDensity != m_iDensityInTexture) {
        // Noted before the fill, so a failing fill is not repeated in each frame but only when the
        // density changes.
        m_iDensityInTexture = krP.m_iDensity;
        FillDensityTexture(krP.m_iDensity);
    }
    const double fTime = static_cast<double>(GetGameClock().GetTime()) / 1e6;
    // Keeps the count within abDraw; zero or less draws no waves.
    const int32_t iCount = std::min(krP.m_iStringCount, kiShoreWaveStrings);
    bool abDraw[kiShoreWaveStrings] = {};
    for (int32_t i = 0; i < iCount; ++i) {
        // Strings advance once per call, ahead of the block loop, so all blocks show a string in
        // the same state.
        abDraw[i] = m_axStrings[i].Step(fTime, i, iCount, krP, g_xRandom);
    }
    for (const CVisibleBlock& krBlock : m_xScape->GetVisibility().GetInMap()) {
        if (krBlock.m_iWithinRange == 0) {
            continue;
        }
        CDXGVBuffer* pxBuffer = nullptr;
        int32_t iTriangles = 0;
        rxShores.GetBlockBuffer(krBlock.m_iX, krBlock.m_iY, pxBuffer, iTriangles);
        if (pxBuffer == nullptr) {
            continue;
        }
        for (int32_t i = 0; i < iCount; ++i) {
            if (!abDraw[i]) {
                continue;
            }
            // Only these two constants differ between draws of one buffer. Two blocks with three
            // active strings make six draws.
            rxDevice.SetPixelShaderConstantF(2, m_axStrings[i].GetC2(), 1);
            rxDevice.SetPixelShaderConstantF(3, m_axStrings[i].GetC3(), 1);
            rxDevice.DrawVBuffer(pxBuffer, iTriangles);
        }
    }
    rxDevice.ClearPixelShader();
    rxDevice.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    // Lighting returns to the value found on entry; blending was not saved and is simply switched
    // off.
    rxDevice.SetRenderState(D3DRS_LIGHTING, iLighting);
}

}  // namespace Vesk
