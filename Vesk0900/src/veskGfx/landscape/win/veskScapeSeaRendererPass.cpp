// The water renderer's present pass: shader water, fixed-function water,
// the reflection overlay and the block builders.
#include "veskCore/veskClock.h"
#include "veskCore/veskGeometry.h"
#include "veskCore/veskLightRenderer.h"
#include "veskCore/veskProjection.h"
#include "veskCore/veskRenderSection.h"
#include "veskCore/win/veskDXGBuffer.h"
#include "veskCore/win/veskDXGTexture.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskShader.h"
#include "veskGfx/effects/veskSkyMgr.h"
#include "veskGfx/landscape/veskWaterTiles.h"
#include "veskGfx/landscape/win/veskScapeRenderer.h"
#include "veskGfx/landscape/win/veskScapeSeaRenderer.h"
#include "veskGfx/veskTerrain.h"

#include <d3d9.h>

#include <cmath>

namespace Vesk {

namespace {

// Draws the sea once per present pass, by shader programs or by the fixed-function pipeline
// followed by a reflection overlay. The pass first copies sea level, water material and minimum
// alpha from the landscape renderer into members, which the tile builders read later. Both routes
// set their device states, send a tile builder through the shared block walk, and flush the vertex
// writer before they undo those states. One flag records the hold on the reflection filter for
// both routes.
constexpr const char* kpkSeaPassOwner = "Vesk::CScapeSeaRenderer::PresentPass";

Mat4 SeaViewProjection(const CDXGDevice& p_krDevice)
{
    const CCameraView& krView = p_krDevice.GetCameraView();
    return MatMultiply(krView.GetView(), krView.GetProjection());
}

// The packed colour is ARGB, but the register takes red, green, blue, alpha, each scaled to 0..1:
// 0xFF804000 becomes about 0.502, 0.251, 0, 1.
void SeaColorRegister(uint32_t p_iColor, float (&po_rafRegister)[4])
{
    po_rafRegister[0] = static_cast<float>((p_iColor >> 16) & 0xFFu) / 255.0f;
    po_rafRegister[1] = static_cast<float>((p_iColor >> 8) & 0xFFu) / 255.0f;
    po_rafRegister[2] = static_cast<float>(p_iColor & 0xFFu) / 255.0f;
    po_rafRegister[3] = static_cast<float>(p_iColor >> 24) / 255.0f;
}

// A register is four floats, so register 14 fills floats 56 to 59. The range is not checked: the
// array must hold 4 * (p_iRegister + 1) floats.
void SeaSetRegister(float* po_pfConsts, int32_t p_iRegister, float p_fX, float p_fY, float p_fZ, float p_fW)
{
    float* pfR = po_pfConsts + 4 * p_iRegister;
    pfR[0] = p_fX;
    pfR[1] = p_fY;
    pfR[2] = p_fZ;
    pfR[3] = p_fW;
}

void SeaSampler(CDXGDevice& p_rxDevice, uint32_t p_iSampler, uint32_t p_iAddress, uint32_t p_iFilter)
{
    p_rxDevice.SetSamplerState(p_iSampler, D3DSAMP_ADDRESSU, p_iAddress);
    p_rxDevice.SetSamplerState(p_iSampler, D3DSAMP_ADDRESSV, p_iAddress);
    p_rxDevice.SetSamplerState(p_iSampler, D3DSAMP_MINFILTER, p_iFilter);
    p_rxDevice.SetSamplerState(p_iSampler, D3DSAMP_MAGFILTER, p_iFilter);
    p_rxDevice.SetSamplerState(p_iSampler, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
}

// Callback for the reflection tile builder. The user pointer must be a CDXGDevice, as
// BuildReflectionTile passes it; the cast cannot check this.
Vec3 SeaProjectToScreen(const Vec3& p_krvPoint, const void* p_pkUser)
{
    return static_cast<const CDXGDevice*>(p_pkUser)->ProjectPoint(p_krvPoint);
}

}  // namespace

void CScapeSeaRenderer::PresentPass(CUpdateContext& p_rxCtx, CRenderContext& p_rxRCtx)
{
    CDXGDevice* pxDevice = Device();
    // Leaving here also skips the base class's pass, while a missing landscape or terrain below
    // leaves out only the water.
    if (pxDevice == nullptr || pxDevice->GetSuppressWorld() || GetState() != kiStarted) {
        return;
    }
    CScapeRenderer* pxScape = m_xScape.Get();
    if (pxScape != nullptr && pxScape->GetSettings().m_bDraw && m_xTerrain.Get() != nullptr) {
        m_fSeaLevel = pxScape->GetSeaLevel();
        m_iWaterMaterial = pxScape->GetWaterMaterial();
        m_iMinAlpha = pxScape->GetSettings().m_iMinAlpha;
        if (m_xSettings.m_bNewWater) {
            PresentShaderWater(*pxDevice);
        } else {
            PresentSimpleWater(*pxDevice);
        }
    }
    CModule::PresentPass(p_rxCtx, p_rxRCtx);
}

// Walks the blocks in the map, then those outside it, and calls the builder for each block that
// WaterBlockWanted accepts. The caller sets its states beforehand and flushes its writer
// afterwards. m_xScape must not be null, which PresentPass has checked.
void CScapeSeaRenderer::BuildBlocks(void (CScapeSeaRenderer::*p_pfBuild)(const CVisibleBlock&), const char* p_pkFirst,
                                    const char* p_pkSecond, std::unique_ptr<CRenderSection> (&p_rapxSections)[2])
{
    const CScapeVisibility& krWalk = m_xScape->GetVisibility();
    for (int32_t iList = 0; iList < 2; ++iList) {
        if (p_rapxSections[iList] == nullptr) {
            p_rapxSections[iList] = std::make_unique<CRenderSection>(iList == 0 ? p_pkFirst : p_pkSecond, Device());
        }
        p_rapxSections[iList]->Begin();
        for (const CVisibleBlock& krBlock : iList == 0 ? krWalk.GetInMap() : krWalk.GetOutside()) {
            if (WaterBlockWanted(krBlock, iList == 0)) {
                (this->*p_pfBuild)(krBlock);
            }
        }
        p_rapxSections[iList]->End();
    }
}

// Captures the back buffer before any water is drawn, so the refraction picture does not contain
// the water itself. Without a captured picture or shaders it returns before changing device
// states, and no water is drawn.
void CScapeSeaRenderer::PresentShaderWater(CDXGDevice& p_rxDevice)
{
    IWaterScreenFilters* pxFilters = GetScreenFilters();
    // A hold that fails is tried again in the next pass.
    if (!m_bReflectHeld && pxFilters != nullptr) {
        m_bReflectHeld = pxFilters->HoldReflectionFilter();
    }
    CDXGBaseTexture* pxRefraction = pxFilters != nullptr ? pxFilters->CaptureBackBuffer() : nullptr;
    if (pxRefraction == nullptr || !HasShaders()) {
        return;
    }
    SetShaderWaterStates(p_rxDevice, pxRefraction);
    SetShaderWaterConstants(p_rxDevice);
    p_rxDevice.SetVertexShader(m_xVertexProgram.Get());
    p_rxDevice.SetPixelShader(m_xWaterProgram.Get());
    BuildBlocks(&CScapeSeaRenderer::BuildWaterTile, "Scape.WaterPlanes1", "Scape.WaterPlanes2", m_apxShaderSections);
    // Flush while the programs are still bound, or tiles waiting in the writer would be drawn
    // without them.
    m_xShaderWriter.UnlockAndFlush();
    p_rxDevice.ClearPixelShader();
    p_rxDevice.ClearVertexShader();
    if (GetPreset().m_bDrawShoreWaves) {
        uint32_t iFogColor = 0;
        p_rxDevice.GetRenderState(D3DRS_FOGCOLOR, iFogColor);
        // Shore waves are added to the screen, so fog towards black makes distant ones add
        // nothing. The scene's own fog colour would brighten the distance instead.
        p_rxDevice.SetRenderState(D3DRS_FOGCOLOR, 0u);
        p_rxDevice.SetRenderState(D3DRS_FOGENABLE, TRUE);
        RenderShoreWaves();
        p_rxDevice.SetRenderState(D3DRS_FOGCOLOR, iFogColor);
    }
    p_rxDevice.SetRenderState(D3DRS_FOGENABLE, FALSE);
}

void CScapeSeaRenderer::SetShaderWaterStates(CDXGDevice& p_rxDevice, CDXGBaseTexture* p_pxRefraction)
{
    IWaterScreenFilters* pxFilters = GetScreenFilters();
    CDXGBaseTexture* pxReflection =
        pxFilters != nullptr && m_bReflectHeld ? pxFilters->GetReflectionTexture() : nullptr;
    p_rxDevice.SetRenderState(D3DRS_FOGENABLE, FALSE);
    // The position in this array is the texture stage and must match the samplers of the water
    // pixel program. Empty entries are cleared below, so no texture of an earlier draw stays
    // bound.
    CDXGBaseTexture* const apxStages[6] = {p_pxRefraction,
                                           m_axSlots[0].Get(),
                                           m_axSlots[2].Get(),
                                           m_axSlots[kiSlotNormalMap].Get(),
                                           m_axSlots[kiSlotWaterAnim].Get(),
                                           pxReflection};
    for (uint32_t i = 0; i < 6; ++i) {
        if (apxStages[i] != nullptr) {
            p_rxDevice.SetTexture(apxStages[i], i);
        } else {
            p_rxDevice.ClearTexture(i);
        }
    }
    p_rxDevice.ClearTexture(6);
    p_rxDevice.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    p_rxDevice.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    p_rxDevice.SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    p_rxDevice.SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    // The water is tested against the depth buffer but writes no depth, so it cannot hide the
    // shore waves drawn after it.
    p_rxDevice.SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    for (uint32_t i = 0; i < 3; ++i) {
        SeaSampler(p_rxDevice, i, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR);
    }
    // These two repeat, since a scrolling coordinate soon leaves 0..1. The screen pictures on
    // stages 0 and 5 are clamped, so a coordinate just past the edge does not fetch the opposite
    // side.
    SeaSampler(p_rxDevice, 3, D3DTADDRESS_WRAP, D3DTEXF_LINEAR);
    SeaSampler(p_rxDevice, 4, D3DTADDRESS_WRAP, D3DTEXF_LINEAR);
    SeaSampler(p_rxDevice, 5, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR);
}

// Sends registers 0 to 14 to both programs. Registers not set here go out as 0, because the vertex
// array is cleared first and the pixel array starts zeroed.
void CScapeSeaRenderer::SetShaderWaterConstants(CDXGDevice& p_rxDevice)
{
    const CWaterPreset& krP = GetPreset();
    const Mat4 xVP = SeaViewProjection(p_rxDevice);
    float* pfV = m_afVertexConsts;
    std::fill(std::begin(m_afVertexConsts), std::end(m_afVertexConsts), 0.0f);
    for (int32_t i = 0; i < 4; ++i) {
        // Register i takes column i of the matrix, so the dot product of a row vector with it
        // gives clip coordinate i.
        SeaSetRegister(pfV, i, xVP.At(0, i), xVP.At(1, i), xVP.At(2, i), xVP.At(3, i));
    }
    const Vec3& krvEye = p_rxDevice.GetCameraView().GetEye();
    SeaSetRegister(pfV, 4, krvEye.x, krvEye.y, krvEye.z, 1.0f);
    const CFogSettings* pkFog = m_xLights.Get() != nullptr ? &m_xLights->m_xFog : nullptr;
    const float fStart = pkFog != nullptr ? pkFog->m_fStart : 0.0f;
    const float fEnd = pkFog != nullptr ? pkFog->m_fEnd : 0.0f;
    // Without a fog range the water is not fogged (factor 1 everywhere).
    const float fRange = fEnd - fStart;
    const bool bFog = fRange > 0.0f && std::isfinite(fRange);
    // Linear fog as factor = w - distance * z. Start 100 and end 600 give z = 0.002 and w = 1.2,
    // so the factor is 1 at 100, 0.5 at 350 and 0 at 600. An empty, reversed or infinite range
    // takes the unfogged pair.
    SeaSetRegister(pfV, 7, 0.0f, 0.0f, bFog ? 1.0f / fRange : 0.0f, bFog ? fEnd / fRange : 1.0f);
    const Vec3 vLight = Normalized(Vec3(0.5f, 0.687f, 0.533f));
    SeaSetRegister(pfV, 8, vLight.x, vLight.y, vLight.z, 1.0f);
    SeaSetRegister(pfV, 11, krP.m_fNormalScale0, krP.m_fNormalScale0, krP.m_fNormalScale0, 1.0f);
    SeaSetRegister(pfV, 12, krP.m_fNormalScale1, krP.m_fNormalScale1, krP.m_fNormalScale1, 1.0f);
    // The remainder is taken in double before the cast, since a float holding a long running time
    // would lose the small steps between frames. The scroll starts over every 10000 seconds.
    const double fSeconds = std::fmod(static_cast<double>(GetGameClock().GetTime()) / 1e6, 10000.0);
    // Equals seconds * 3.2 * scale: 10 seconds at scale 0.5 give 32 / 2 = 16.
    const float fS = static_cast<float>(fSeconds) * 3.2f / (1.0f / krP.m_fNormalScale0);
    SeaSetRegister(pfV, 13, fS * krP.m_fMoveX, fS * krP.m_fMoveY, 0.0f, 0.0f);
    p_rxDevice.SetVertexShaderConstantF(0, pfV, 15);

    float afP[60] = {};
    float afColor[4];
    SeaColorRegister(pkFog != nullptr ? pkFog->m_iColor : 0u, afColor);
    std::copy(afColor, afColor + 4, afP);
    SeaColorRegister(m_xScape->GetSeaFloorColor(), afColor);
    std::copy(afColor, afColor + 4, afP + 4);
    SeaSetRegister(afP, 4, krP.m_fRefract, krP.m_fRefract, krP.m_fRefract, 1.0f);
    SeaSetRegister(afP, 5, -krP.m_fReflectNear, -krP.m_fReflectNear, -krP.m_fReflectNear, 1.0f);
    SeaSetRegister(afP, 11, -krP.m_fReflectFar, -krP.m_fReflectFar, -krP.m_fReflectFar, 1.0f);
    const float fDim = 1.0f - krP.m_fBrighten;
    // Registers 9 and 10 are weights that add up to 1: a brighten value of 0.2 gives 0.8 and 0.2.
    SeaSetRegister(afP, 9, fDim, fDim, fDim, fDim);
    SeaSetRegister(afP, 10, krP.m_fBrighten, krP.m_fBrighten, krP.m_fBrighten, krP.m_fBrighten);
    SeaColorRegister(m_xSky->GetRowColor(CSkyMgr::kiRowSea), afColor);
    std::copy(afColor, afColor + 4, afP + 48);
    SeaSetRegister(afP, 14, krP.m_fIntensity0, 1.0f - krP.m_fIntensity0, 0.0f, 0.0f);
    p_rxDevice.SetPixelShaderConstantF(0, afP, 15);
}

// The reflection overlay writes fog states straight to the device, behind the light renderer's
// back. Clearing m_bApplied marks the fog as not yet set before ApplyFog is asked to set it again.
void CScapeSeaRenderer::ReapplyFog()
{
    if (m_xLights.IsStarted()) {
        m_xLights->m_xFog.m_bApplied = false;
        m_xLights->ApplyFog();
    }
}

bool CScapeSeaRenderer::SceneFogOn() const
{
    return m_xLights.IsStarted() && m_xLights->m_xFog.m_bEnabled;
}

// Uses the material's texture as an environment map: the device generates coordinates from the
// camera-space reflection vector, and a texture matrix turns them into map positions. The overlay
// comes last because it multiplies what is already on screen.
void CScapeSeaRenderer::PresentSimpleWater(CDXGDevice& p_rxDevice)
{
    const CRenderStateList& krFog = SceneFogOn() ? m_xMaterials->m_xFogOn : m_xMaterials->m_xFogOff;
    m_xMaterialRenderer->SetMaterialByID(m_iWaterMaterial, 0u, 0u);
    // The fog list and the stage states below must follow the material, which could otherwise
    // overwrite them.
    m_xMaterialRenderer->SetMaterial(krFog, false);
    uint32_t iCoordIndex = 0;
    // Kept for the end of the draw, or generated coordinates would stay on stage 0 for later
    // draws.
    p_rxDevice.GetTextureStageState(0, D3DTSS_TEXCOORDINDEX, iCoordIndex);
    p_rxDevice.SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    p_rxDevice.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    p_rxDevice.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    p_rxDevice.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    p_rxDevice.SetRenderState(D3DRS_TEXTUREFACTOR, m_xSettings.m_iEnvStrength);
    p_rxDevice.SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);
    SeaSampler(p_rxDevice, 0, D3DTADDRESS_WRAP, D3DTEXF_LINEAR);
    p_rxDevice.SetSamplerState(1, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    p_rxDevice.SetSamplerState(1, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    p_rxDevice.SetSamplerState(1, D3DSAMP_MIPFILTER, D3DTEXF_POINT);

    Mat4 xView = p_rxDevice.GetCameraView().GetView();
    // A reflection vector is a direction, so the camera's position must not shift it. The inverse
    // of the remaining rotation turns it from camera space into world space.
    xView.At(3, 0) = xView.At(3, 1) = xView.At(3, 2) = 0.0f;
    Mat4 xInverse;
    xView.Invert(xInverse);
    const float fK = m_xSettings.m_fEnvMapScale;
    Mat4 xScale = MatIdentity();
    xScale.At(0, 0) = xScale.At(1, 1) = xScale.At(2, 2) = fK;
    // Row 3 is the translation. With fK = 0.5 a component x from -1 to 1 lands at 0.5 * x + 0.5,
    // which is 0 to 1.
    xScale.At(3, 0) = xScale.At(3, 1) = 0.5f;
    const Mat4 xTransform = MatMultiply(xInverse, xScale);
    D3DMATRIX xD3D;
    std::copy(std::begin(xTransform.m), std::end(xTransform.m), &xD3D.m[0][0]);
    p_rxDevice.SetTransform(D3DTS_TEXTURE0, xD3D);
    ReapplyFog();
    m_xMaterialRenderer->SetMaterial(krFog, false);

    BuildBlocks(&CScapeSeaRenderer::BuildSimpleWaterTile, "Scape.WaterPlanes1", "Scape.WaterPlanes2",
                m_apxSimpleSections);
    m_xWaterWriter.UnlockAndFlush();

    p_rxDevice.SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, iCoordIndex);
    p_rxDevice.SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    m_xMaterialRenderer->SetMaterialByID(m_iWaterMaterial, 0u, 0u);
    PresentReflection(p_rxDevice);
}

// Multiplies the filter's reflection picture onto the water already drawn. Without a picture it
// returns before touching device states, so the fog needs reapplying only after a full draw.
void CScapeSeaRenderer::PresentReflection(CDXGDevice& p_rxDevice)
{
    IWaterScreenFilters* pxFilters = GetScreenFilters();
    if (!m_bReflectHeld && pxFilters != nullptr) {
        m_bReflectHeld = pxFilters->HoldReflectionFilter();
        YRefPtr<CDXGVStream> xStream(p_rxDevice.CreateVStream(kVF_PDUV1, D3DPrimitive::kiTriangleList, 486, 2304,
                                                              kpkSeaPassOwner, "ReflectStream", kiBufferDynamic));
        m_xReflectWriter.SetStream(xStream.Get());
    }
    CDXGBaseTexture* pxReflection =
        pxFilters != nullptr && m_bReflectHeld ? pxFilters->GetReflectionTexture() : nullptr;
    if (pxReflection == nullptr) {
        return;
    }
    p_rxDevice.SetTexture(pxReflection, 0);
    p_rxDevice.ClearTexture(1);
    SeaSampler(p_rxDevice, 0, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR);
    p_rxDevice.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    p_rxDevice.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    p_rxDevice.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    p_rxDevice.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    p_rxDevice.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    p_rxDevice.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    p_rxDevice.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    p_rxDevice.SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    p_rxDevice.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    p_rxDevice.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    p_rxDevice.SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    // The result is screen * texture: 0.8 under a texel of 0.5 gives 0.4, and a white texel
    // changes nothing.
    p_rxDevice.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    p_rxDevice.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_SRCCOLOR);
    p_rxDevice.SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    p_rxDevice.SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    p_rxDevice.SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    p_rxDevice.SetRenderState(D3DRS_FOGENABLE, SceneFogOn() ? TRUE : FALSE);
    // White is neutral in a multiply, so fog fades the overlay out with distance. Any darker fog
    // colour would darken far water.
    p_rxDevice.SetRenderState(D3DRS_FOGCOLOR, 0xFFFFFFFFu);
    BuildBlocks(&CScapeSeaRenderer::BuildReflectionTile, "Scape.WaterReflect1", "Scape.WaterReflect2",
                m_apxReflectSections);
    m_xReflectWriter.UnlockAndFlush();
    p_rxDevice.SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    p_rxDevice.SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    ReapplyFog();
}

// Reserves room for one grid in the shader writer and fills it for this block. If the lock fails,
// the tile is left out of this pass.
void CScapeSeaRenderer::BuildWaterTile(const CVisibleBlock& p_krBlock)
{
    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    int32_t iBase = 0;
    CDXGDevice* pxDevice = Device();
    if (pxDevice == nullptr || m_xTerrain.Get() == nullptr ||
        !m_xShaderWriter.Lock(kiWaterGridVertices, kiWaterGridIndices, pVertices, piIndices, iBase)) {
        return;
    }
    const SWaterShaderTile xTile{m_fSeaLevel, GetPreset().m_fDepthScale, SeaViewProjection(*pxDevice)};
    // iBase places the tile's indices within the shared buffer. The cast keeps 16 bits, so the
    // base must stay below 65536.
    BuildWaterShaderTile(*m_xTerrain.Get(), p_krBlock.m_iX, p_krBlock.m_iY, xTile, static_cast<uint16_t>(iBase),
                         static_cast<SWaterShaderVertex*>(pVertices), piIndices);
}

void CScapeSeaRenderer::BuildSimpleWaterTile(const CVisibleBlock& p_krBlock)
{
    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    int32_t iBase = 0;
    CDXGDevice* pxDevice = Device();
    // One quad per block: four vertices, and six indices for its two triangles.
    if (pxDevice == nullptr || m_xTerrain.Get() == nullptr || !m_xWaterWriter.Lock(4, 6, pVertices, piIndices, iBase)) {
        return;
    }
    SWaterSimpleTile xTile{};
    xTile.m_fSeaLevel = m_fSeaLevel;
    xTile.m_iMinAlpha = m_iMinAlpha;
    xTile.m_iMaxSurfaceAlpha = m_xSettings.m_iMaxSurfaceAlpha;
    xTile.m_iSkyColor = m_xSky.Get() != nullptr ? m_xSky->GetRowColor(CSkyMgr::kiRowAmbient) : 0xFFFFFFFFu;
    xTile.m_vEye = pxDevice->GetCameraView().GetEye();
    xTile.m_fTime = static_cast<double>(GetGameClock().GetTime()) / 1e6;
    xTile.m_fTimeFactor = m_xSettings.m_fTimeFactor;
    xTile.m_fTextureScale = m_xSettings.m_fTextureScale;
    xTile.m_bPerturb = m_xSettings.m_bAdvancedPerturbation;
    BuildWaterSimpleTile(*m_xTerrain.Get(), p_krBlock.m_iX, p_krBlock.m_iY, xTile, static_cast<uint16_t>(iBase),
                         static_cast<SWaterSimpleVertex*>(pVertices), piIndices);
}

// Works from the sea level and block position alone, so unlike the other two builders it needs no
// terrain.
void CScapeSeaRenderer::BuildReflectionTile(const CVisibleBlock& p_krBlock)
{
    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    int32_t iBase = 0;
    CDXGDevice* pxDevice = Device();
    if (pxDevice == nullptr ||
        !m_xReflectWriter.Lock(kiWaterGridVertices, kiWaterGridIndices, pVertices, piIndices, iBase)) {
        return;
    }
    const D3DPRESENT_PARAMETERS& krParams = pxDevice->GetPresentParams();
    // The callback and the device travel together, because SeaProjectToScreen casts the pointer
    // back to a device.
    BuildWaterReflectTile(p_krBlock.m_iX, p_krBlock.m_iY, m_fSeaLevel, SeaProjectToScreen, pxDevice,
                          static_cast<float>(krParams.BackBufferWidth), static_cast<float>(krParams.BackBufferHeight),
                          static_cast<uint16_t>(iBase), static_cast<SWaterReflectVertex*>(pVertices), piIndices);
}

}  // namespace Vesk
