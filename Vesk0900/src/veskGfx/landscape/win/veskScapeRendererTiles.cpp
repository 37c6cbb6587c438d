// The terrain renderer's tiles pass: sea floor, pages with the glow shader
// and shadow receiving, then the overlay layers.
#include "veskCore/veskLightRenderer.h"
#include "veskCore/veskRenderSection.h"
#include "veskCore/veskWave.h"
#include "veskCore/win/veskDXGBuffer.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskShader.h"
#include "veskCore/win/veskTextureMgr.h"
#include "veskGfx/effects/veskSkyMgr.h"
#include "veskGfx/landscape/win/veskScapeRenderer.h"
#include "veskGfx/landscape/win/veskScapeTextureMgr.h"

#include <algorithm>
#include <cstring>

namespace Vesk {

namespace {

// Draws the terrain for one frame. RenderTiles passes the DrawDevice gate, draws the sea floor,
// picks a shadow mode, sets the page states and the glow shader, draws each page, and ends with
// the overlay layers and the grid. The shadow slot it uses is the one PrepareShadowMap obtained.
// Overlay layers are registered from outside and carry their own queues, which are trimmed to the
// in-map blocks before drawing. The order of the state changes matters, since later steps override
// what earlier ones set.
constexpr int32_t kiTilesGlowShader = 1;

// Copies the bit pattern, not the value, because Direct3D takes float sampler states as a 32-bit
// integer: -0.5f becomes 0xBF000000.
uint32_t TilesFloatBits(float p_fValue)
{
    uint32_t iBits = 0;
    std::memcpy(&iBits, &p_fValue, sizeof(iBits));
    return iBits;
}

}  // namespace

// The gate for drawing: a non-null result also means that m_xDevice, m_xMaterialRenderer and
// m_xPages are set, which lets RenderTiles and its helpers use them without testing again.
CDXGDevice* CScapeRenderer::DrawDevice() const
{
    CDXGDevice* pxDevice = m_xDevice.Get() != nullptr ? m_xDevice->GetDevice() : nullptr;
    if (GetState() != kiStarted || pxDevice == nullptr || pxDevice->IsDeviceLost() || GetScapePageCount() <= 0 ||
        m_xMaterialRenderer.Get() == nullptr || m_xPages.Get() == nullptr) {
        return nullptr;
    }
    return pxDevice;
}

void CScapeRenderer::RenderTiles()
{
    CDXGDevice* pxDevice = DrawDevice();
    if (pxDevice == nullptr) {
        return;
    }
    pxDevice->ClearVertexShader();
    m_xMaterialRenderer->ResetStates();
    m_xMaterialRenderer->SetMaterial(m_xBaseStates, true);
    if (m_pxSection == nullptr) {
        m_pxSection = std::make_unique<CRenderSection>("Scape.Tiles", pxDevice);
    }
    m_pxSection->Begin();
    m_iDrawnBuffers = 0;

    DrawSeaFloor();
    IScapeShadowMaps* pxShadows = ShadowMaps();
    int32_t iMode = 0;
    if (pxShadows != nullptr && pxShadows->IsShadowEnabled() && m_iShadowSlot >= 0) {
        pxShadows->RenderLandscapeShadow(m_iShadowSlot);
        // A version of 30 gives 3 and so mode 1, where shadows are received during the normal page
        // draw. A version of 20 gives 2 and so mode 2, where each page is drawn a second time for
        // its shadow. Mode 0 means no shadows, and a nonzero mode implies that pxShadows is not
        // null.
        iMode = pxDevice->GetPixelShaderVersion() / 10 >= 3 ? 1 : 2;
    }
    // The sea floor is drawn unlit: the pages take the base states again.
    m_xMaterialRenderer->ResetMaterial();
    m_xMaterialRenderer->SetMaterial(m_xBaseStates, true);
    m_xPages->BindStates(m_xMaterialRenderer.Get());
    if (m_xLights.Get() != nullptr) {
        m_xLights->m_bFogOverride = false;
        m_xLights->ApplyFog();
    }
    // The page states unbind every shader and switch stage 2 off, so the
    // glow and the shadow map come after them.
    BindGlowShader(*pxDevice);
    if (iMode == 1) {
        pxShadows->BeginShadowReceive(1, m_iShadowSlot);
    }
    for (int32_t iPage = 0; iPage < GetScapePageCount() && iPage < m_xBlocks.GetPageCount(); ++iPage) {
        DrawTilesPage(*pxDevice, iPage, iMode, pxShadows);
    }
    if (iMode == 1) {
        pxShadows->EndShadowReceive();
    }
    // Page textures and the glow shader are taken off here so the overlays do not inherit them.
    m_xPages->UnbindPages();
    pxDevice->ClearPixelShader();
    DrawOverlays(*pxDevice);
    RenderGrid();
    m_pxSection->End();
}

void CScapeRenderer::BindGlowShader(CDXGDevice& p_rxDevice)
{
    if (!m_xSettings.m_bLavaGlow || !p_rxDevice.HasPixelShaders()) {
        return;
    }
    // Made at the first use and kept for later frames.
    if (m_xGlowShader.Get() == nullptr) {
        m_xGlowShader = p_rxDevice.CreatePixelShaderObject();
        m_xGlowShader->CreateBuiltIn(kiTilesGlowShader);
    }
    p_rxDevice.SetPixelShader(m_xGlowShader.Get());
    // Maps a wave value from -1..1 to 0..1: -1 gives 0, 0 gives 0.5 and 1 gives 1. All four
    // components carry the same pulse.
    const float fPulse = (*GetWaveValue(0) + 1.0f) * 0.5f;
    const float afConstant[4] = {fPulse, fPulse, fPulse, fPulse};
    p_rxDevice.SetPixelShaderConstantF(0, afConstant, 1);
}

void CScapeRenderer::DrawTilesPage(CDXGDevice& p_rxDevice, int32_t p_iPage, int32_t p_iMode,
                                   IScapeShadowMaps* p_pxShadows)
{
    m_xPages->BindPage(m_xPages->GetPageTexture(p_iPage));
    // The old bias is read before it is replaced and put back at the end, so the terrain's setting
    // does not leak into other drawing on stage 0.
    uint32_t iBias = 0;
    p_rxDevice.GetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, iBias);
    p_rxDevice.SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, TilesFloatBits(m_xSettings.m_fMipMapLODBias));
    if (m_xTextures.Get() != nullptr && m_xTextures->GetColorMipLevels()) {
        p_rxDevice.ClearTexture(1);
    }
    DrawPageOnce(p_iPage);
    if (p_iMode == 2) {
        // The second draw of the same page lays the shadow over it; mode 1 has its begin and end
        // around the whole page loop instead.
        p_pxShadows->BeginShadowReceive(2, m_iShadowSlot);
        DrawPageOnce(p_iPage);
        p_pxShadows->EndShadowReceive();
    }
    p_rxDevice.SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, iBias);
}

// With streamed pages, mode 2 streams the same page twice, since each call sends the geometry
// anew.
void CScapeRenderer::DrawPageOnce(int32_t p_iPage)
{
    if (m_xSettings.m_bStaticVBs) {
        DrawPage(p_iPage);
    } else {
        StreamPage(p_iPage);
    }
}

void CScapeRenderer::DrawSeaFloor()
{
    // The colour is set before the dirty test, so a rebuild in this call puts the current sea
    // colour into the vertices.
    if (m_xSky.Get() != nullptr) {
        SetSeaFloorColor(m_xSky->GetRowColor(CSkyMgr::kiRowSea));
    }
    if (m_bSeaFloorDirty) {
        BuildSeaFloor();
    }
    m_xMaterialRenderer->SetMaterial(m_xSeaFloorStates, true);
    if (m_xLights.Get() != nullptr) {
        m_xLights->ApplyFog();
    }
    // The count is 0 after a build that stopped early, which skips the draw.
    if (m_xSeaFloor.Get() != nullptr && m_iSeaFloorTriangles > 0) {
        m_xDevice->GetDevice()->DrawVBuffer(m_xSeaFloor.Get(), m_iSeaFloorTriangles);
    }
}

// Null and already registered layers are ignored, so a layer is not drawn twice. The list holds
// plain pointers that the drawing code follows, so a layer must be removed before it is destroyed.
void CScapeRenderer::AddOverlayLayer(CScapeOverlayLayer* p_pxLayer)
{
    if (p_pxLayer != nullptr && std::find(m_vpxLayers.begin(), m_vpxLayers.end(), p_pxLayer) == m_vpxLayers.end()) {
        m_vpxLayers.push_back(p_pxLayer);
    }
}

// Leaves the layer's queue as it is; an unknown pointer changes nothing.
void CScapeRenderer::RemoveOverlayLayer(CScapeOverlayLayer* p_pxLayer)
{
    m_vpxLayers.erase(std::remove(m_vpxLayers.begin(), m_vpxLayers.end(), p_pxLayer), m_vpxLayers.end());
}

void CScapeRenderer::FlushOverlays(bool p_bDisabledOnly)
{
    for (CScapeOverlayLayer* pxLayer : m_vpxLayers) {
        if (p_bDisabledOnly && pxLayer->m_bEnabled) {
            continue;
        }
        // Each entry goes through its layer's ReleaseEntry before the queue is cleared, as clear()
        // alone would only drop the records.
        for (SScapeOverlayEntry& rxEntry : pxLayer->m_vxQueue) {
            pxLayer->ReleaseEntry(rxEntry);
        }
        pxLayer->m_vxQueue.clear();
    }
}

// Drops queued entries whose block has left the in-map list. Disabled layers are skipped, as
// DrawOverlays has emptied them just before.
void CScapeRenderer::TrimOverlays()
{
    const std::vector<CVisibleBlock>& krList = m_xWalk.GetInMap();
    const auto xVisible = [&krList](const SScapeOverlayEntry& p_krEntry) {
        return std::any_of(krList.begin(), krList.end(), [&p_krEntry](const CVisibleBlock& p_krBlock) {
            return p_krBlock.m_iX == p_krEntry.m_iBlockX && p_krBlock.m_iY == p_krEntry.m_iBlockY;
        });
    };
    for (CScapeOverlayLayer* pxLayer : m_vpxLayers) {
        if (!pxLayer->m_bEnabled) {
            continue;
        }
        std::vector<SScapeOverlayEntry>& rvxQueue = pxLayer->m_vxQueue;
        // Entries in view keep their order, and the others stay intact at the tail so they can
        // still be released. If B is out of view, A B C becomes A C B, then B is released and
        // erased. std::remove_if would not keep the tail's values.
        const auto itGone = std::stable_partition(rvxQueue.begin(), rvxQueue.end(), xVisible);
        for (auto it = itGone; it != rvxQueue.end(); ++it) {
            pxLayer->ReleaseEntry(*it);
        }
        rvxQueue.erase(itGone, rvxQueue.end());
    }
}

void CScapeRenderer::DrawOverlays(CDXGDevice& p_rxDevice)
{
    // Enabled layers keep what they queued for the blocks still in view and
    // draw it; a switched-off layer holds nothing.
    FlushOverlays(true);
    TrimOverlays();
    if (m_vpxLayers.empty()) {
        return;
    }
    // Overlays lie on terrain already drawn, so they blend over it without writing depth.
    p_rxDevice.SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    p_rxDevice.SetRenderState(D3DRS_LIGHTING, FALSE);
    p_rxDevice.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    p_rxDevice.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    p_rxDevice.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    p_rxDevice.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Alpha-blended layers come first and additive ones second, so an alpha layer does not cover
    // the light an additive one has added.
    for (CScapeOverlayLayer* pxLayer : m_vpxLayers) {
        if (pxLayer->m_bEnabled && !pxLayer->IsAdditive()) {
            pxLayer->Draw(p_rxDevice);
        }
    }
    p_rxDevice.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    for (CScapeOverlayLayer* pxLayer : m_vpxLayers) {
        if (pxLayer->m_bEnabled && pxLayer->IsAdditive()) {
            pxLayer->Draw(p_rxDevice);
        }
    }
    // These are fixed values, not the ones found on entry, so code after the overlays must not
    // expect its own earlier settings here.
    p_rxDevice.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    p_rxDevice.SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    p_rxDevice.SetRenderState(D3DRS_LIGHTING, TRUE);
    p_rxDevice.SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
}

}  // namespace Vesk
