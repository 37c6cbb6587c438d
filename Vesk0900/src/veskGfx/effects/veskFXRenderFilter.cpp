/*
 * Draws the final screen layers of a chain from the output textures of its texture filters.
 * InitRsc builds geometry for the current target size, Render draws it each frame, and ReleaseRsc
 * drops it around a device reset. The device is reached through the owning chain, so a filter
 * without an owner builds and draws nothing. The mirage differs in that it computes its geometry
 * per source at draw time.
 */
#include "veskGfx/effects/veskFXRenderFilter.h"

#include "veskCore/veskGeometry.h"
#include "veskGfx/effects/veskFXPostEffects.h"

#include "veskCore/veskWave.h"

#include "yem/yRandom.h"

#include <cmath>

namespace Vesk {

// Resources go first, while the owner still leads to the device. Dropping the inputs then gives up
// this filter's references to them.
void CFXRenderFilter::Done()
{
    ReleaseRsc();
    for (YRefPtr<CFXTextureFilter>& rxInput : m_axInputs) {
        rxInput = nullptr;
    }
}

// An index outside 0 to 7 is ignored, and null empties the slot.
void CFXRenderFilter::SetTexture(int32_t p_iInput, CFXTextureFilter* p_pxFilter)
{
    if (p_iInput >= 0 && p_iInput < kiInputs) {
        m_axInputs[p_iInput] = p_pxFilter;
    }
}

CFXTextureFilter* CFXRenderFilter::GetInput(int32_t p_iInput) const
{
    return p_iInput >= 0 && p_iInput < kiInputs ? m_axInputs[p_iInput].Get() : nullptr;
}

CPostFxDevice* CFXRenderFilter::Device() const
{
    return m_pxOwner != nullptr ? &m_pxOwner->Device() : nullptr;
}

// Asked anew for each draw: the input's read side moves at frame end, so a stored pointer would go
// stale.
CDXGTexture* CFXRenderFilter::InputTexture(int32_t p_iInput) const
{
    CFXTextureFilter* pxInput = GetInput(p_iInput);
    return pxInput != nullptr ? pxInput->GetOutputTexture() : nullptr;
}

void CFXRenderFilterTextureQuad::SetTexCoords(float p_fLeftU, float p_fRightU, float p_fTopV, float p_fBottomV)
{
    m_afUV[0] = p_fLeftU;
    m_afUV[1] = p_fRightU;
    m_afUV[2] = p_fTopV;
    m_afUV[3] = p_fBottomV;
}

// The old quad goes first, so a failed rebuild leaves none instead of one made for another screen
// size. Rectangle and texture coordinates are baked in here; changing them later shows only after
// the next InitRsc, while factor and blend mode are read at each draw.
void CFXRenderFilterTextureQuad::InitRsc()
{
    m_pxQuad.reset();
    CPostFxDevice* pxDevice = Device();
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    if (pxDevice == nullptr || !pxDevice->GetTargetSize(iWidth, iHeight)) {
        return;
    }
    SScreenVertexUV axQuad[4];
    FillTextureQuad(ScreenQuadRect(m_xRect, iWidth, iHeight), m_afUV[0], m_afUV[1], m_afUV[2], m_afUV[3], axQuad);
    m_pxQuad = pxDevice->CreateTextureQuad(axQuad);
}

void CFXRenderFilterTextureQuad::Render()
{
    CPostFxDevice* pxDevice = Device();
    if (pxDevice == nullptr || m_pxQuad == nullptr) {
        return;
    }
    pxDevice->DrawTextureQuad(*m_pxQuad, InputTexture(0), m_iFactor, m_bAdditive);
}

// The colour is baked into the vertices, so SetColour needs a new InitRsc to show. Flags and state
// list are passed at each draw and take effect at once.
void CFXRenderFilterStencilOverdraw::InitRsc()
{
    m_pxQuad.reset();
    CPostFxDevice* pxDevice = Device();
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    if (pxDevice == nullptr || !pxDevice->GetTargetSize(iWidth, iHeight)) {
        return;
    }
    SScreenVertex axQuad[4];
    FillOverdrawQuad(iWidth, iHeight, m_iColour, axQuad);
    m_pxQuad = pxDevice->CreateScreenQuads("StencilOverdraw", "Vesk::CFXRenderFilterStencilOverdraw::InitRsc",
                                           std::vector<SScreenVertex>(axQuad, axQuad + 4),
                                           std::vector<uint16_t>(kaiOverdrawIndices, kaiOverdrawIndices + 6));
}

void CFXRenderFilterStencilOverdraw::Render()
{
    CPostFxDevice* pxDevice = Device();
    if (pxDevice != nullptr && m_pxQuad != nullptr) {
        pxDevice->DrawOverdraw(*m_pxQuad, m_pkStates, m_iMaterialFlags, InputTexture(0), m_bOwnStates);
    }
}

// Sets up one value and one wave phase per grid point, then makes the buffers from a first Update.
void CFXRenderFilterFogOverlay::InitRsc()
{
    m_pxGrid.reset();
    CPostFxDevice* pxDevice = Device();
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    if (pxDevice == nullptr || !pxDevice->GetTargetSize(iWidth, iHeight)) {
        return;
    }
    m_xSize = FogGridSize(iWidth, iHeight);
    const size_t iCount = size_t(m_xSize.m_iColumns) * size_t(m_xSize.m_iRows);
    const std::vector<uint16_t> viIndices = FogGridIndices(m_xSize);
    // No indices means no grid to draw, and Render then returns early.
    if (viIndices.empty()) {
        return;
    }
    m_vfValues.assign(iCount, 0.0f);
    m_viPhases.assign(iCount, 0);
    // Kept as the engine always did: the shared generator is reseeded, so
    // the haze looks the same after every device reset.
    g_xRandom.Seed(uint32_t(m_xSize.m_iRows + m_xSize.m_iColumns));
    // Only inner points get a random phase, from 0 to 32767; the border keeps 0. A grid of 5
    // columns and 4 rows has rows 1 to 2 and columns 1 to 3 inside, six points, the first at index
    // 1 * 5 + 1 = 6.
    for (int32_t i = 1; i + 1 < m_xSize.m_iRows; ++i) {
        for (int32_t j = 1; j + 1 < m_xSize.m_iColumns; ++j) {
            m_viPhases[size_t(i * m_xSize.m_iColumns + j)] = int32_t(g_xRandom.Rand() & 0x7fff);
        }
    }
    // Fills m_vxVertices, which the buffer creation below needs.
    Update();
    m_pxGrid =
        pxDevice->CreateScreenQuads("FogOverlay", "Vesk::CFXRenderFilterFogOverlay::InitRsc", m_vxVertices, viIndices);
}

// Raw wave values overwrite last frame's smoothed ones at the inner points before smoothing, so
// the smoothing does not pile up there over the frames.
void CFXRenderFilterFogOverlay::Update()
{
    for (int32_t i = 1; i + 1 < m_xSize.m_iRows; ++i) {
        for (int32_t j = 1; j + 1 < m_xSize.m_iColumns; ++j) {
            const size_t iAt = size_t(i * m_xSize.m_iColumns + j);
            m_vfValues[iAt] = *GetWaveValue(m_viPhases[iAt]);
        }
    }
    SmoothFogGrid(m_xSize, m_vfValues);
    FillFogGrid(m_xSize, m_vfValues, m_iTint, m_vxVertices);
}

void CFXRenderFilterFogOverlay::Render()
{
    CPostFxDevice* pxDevice = Device();
    if (pxDevice == nullptr || m_pxGrid == nullptr) {
        return;
    }
    Update();
    // Reuses the buffer, which fits because the grid size changes only in InitRsc.
    m_pxGrid->Refill(m_vxVertices);
    pxDevice->DrawFogOverlay(*m_pxGrid, InputTexture(0), m_pkExtraStates);
}

void CFXRenderFilterMirage::InitRsc()
{
    CPostFxDevice* pxDevice = Device();
    m_bStream = pxDevice != nullptr && pxDevice->CreateMirageStream();
}

// Needs the owner still set, or the stream could not be given back to the device.
void CFXRenderFilterMirage::ReleaseRsc()
{
    CPostFxDevice* pxDevice = Device();
    if (pxDevice != nullptr) {
        pxDevice->ReleaseMirageStream();
    }
    m_bStream = false;
}

void CFXRenderFilterMirage::AddSource(std::unique_ptr<SMirageSourceRecord> p_pxSource)
{
    if (p_pxSource != nullptr) {
        m_vxSources.push_back(std::move(p_pxSource));
    }
}

// Matches by address and frees the record, so the caller's pointer is dead afterwards. Null or an
// unknown pointer removes nothing.
void CFXRenderFilterMirage::RemoveSource(const SMirageSourceRecord* p_pkSource)
{
    std::erase_if(m_vxSources, [p_pkSource](const auto& p_krxSource) { return p_krxSource.get() == p_pkSource; });
}

// The sources stay in the list after drawing; whoever added them takes them out with RemoveSource.
// EndMirage is called only after a successful BeginMirage, but the section is closed either way.
void CFXRenderFilterMirage::Render()
{
    CPostFxDevice* pxDevice = Device();
    CDXGTexture* pxCapture = InputTexture(0);
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    Vec3 vEye;
    if (m_vxSources.empty() || pxDevice == nullptr || !m_bStream || pxCapture == nullptr ||
        !pxDevice->GetTargetSize(iWidth, iHeight) || iWidth <= 0 || iHeight <= 0 || !pxDevice->GetEye(vEye)) {
        return;
    }
    pxDevice->OpenSection("Mirage");
    if (pxDevice->BeginMirage(pxCapture)) {
        const float fSeconds = pxDevice->GetGameSeconds();
        for (const auto& krxSource : m_vxSources) {
            if (!DrawSource(*pxDevice, *krxSource, vEye, float(iWidth), float(iHeight), fSeconds)) {
                break;
            }
        }
        pxDevice->EndMirage();
    }
    pxDevice->CloseSection();
}

// A source that is skipped still returns true, so the loop goes on to the next; only a refused
// grid ends it.
bool CFXRenderFilterMirage::DrawSource(CPostFxDevice& p_rxDevice, const SMirageSourceRecord& p_krSource,
                                       const Vec3& p_krvEye, float p_fWidth, float p_fHeight, float p_fSeconds)
{
    const Vec3 vToEye = p_krvEye - p_krSource.m_vPos;
    const float fFade = MirageFade(std::sqrt(vToEye.x * vToEye.x + vToEye.y * vToEye.y + vToEye.z * vToEye.z));
    // Written as a negation so that a NaN fade is skipped as well.
    if (!(fFade > 0.0f)) {
        return true;
    }
    const Vec3 vFoot = p_rxDevice.ProjectToScreen(p_krSource.m_vPos);
    // Height runs along world z: a source at z 10 with height 3 has its top at 13. Only the top
    // decides whether the source is drawn, even when the foot is off the screen.
    const Vec3 vTop = p_rxDevice.ProjectToScreen(p_krSource.m_vPos + Vec3(0.0f, 0.0f, p_krSource.m_fHeight));
    if (!MirageTopOnScreen(vTop.x, vTop.y, p_fWidth, p_fHeight)) {
        return true;
    }
    const SMirageSource xSource{vFoot.x, vFoot.y, vFoot.z, vTop.y, p_krSource.m_fHeight, fFade};
    SScreenVertex axGrid[kiMirageVertices];
    FillMirageGrid(xSource, p_fSeconds, p_fWidth, p_fHeight, m_iColour, axGrid);
    return p_rxDevice.DrawMirageGrid(axGrid);
}

}  // namespace Vesk
