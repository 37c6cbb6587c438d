/*
 * Draws screen-sized quads over the finished pass wherever the stencil marks say hidden objects
 * are. The device, material renderer and material manager are bound at init, and one dynamic
 * stream of a single quad serves every draw. PresentPass leads to PresentMarks, which reads the
 * mark flags kept in the material renderer, picks a stencil test and a material for each, and
 * sends a quad through DrawQuad. The flags are shared state: they are set elsewhere and cleared
 * here once drawn. A device reset drops the stream and builds it again through InitResources.
 */
#include "veskCore/win/veskOcclusionRenderer.h"

#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskDXGBuffer.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"

#include <cstring>

namespace Vesk {

namespace {

// The two flag sets differ only in bit 0x200, which the mask has and the fill lacks.
constexpr uint32_t kiOccMaskFlagsLo = 0xB02;
constexpr uint32_t kiOccFillFlagsLo = 0x902;
constexpr int32_t kiOccMaskKind = 1;

}  // namespace

COcclusionRenderer::COcclusionRenderer() = default;
COcclusionRenderer::~COcclusionRenderer() = default;

void COcclusionRenderer::OnInit(CModuleParam* p_pxParam)
{
    const int32_t iRow = p_pxParam != nullptr ? p_pxParam->m_iRow : -1;
    m_xDevice.BindRequired(iRow, this, ClassName());
    m_xRenderer.BindRequired(iRow, this, ClassName());
    m_xMaterials.BindRequired(iRow, this, ClassName());
    // Both public settings go back to their defaults, so values written before init are lost.
    m_iFillColour = kiDefaultFill;
    m_bHighlight = false;
    InitResources();
}

void COcclusionRenderer::InitResources()
{
    SetState(kiStarted);
    CDXGDevice* pxDevice = m_xDevice.Get() != nullptr ? m_xDevice->GetDevice() : nullptr;
    // Four vertices and six indices hold one quad as two triangles, the exact amount DrawQuad
    // locks.
    if (pxDevice != nullptr) {
        m_xStream = pxDevice->CreateVStream(kVF_TPRDUV1, D3DPT_TRIANGLELIST, 4, 6,
                                            "Vesk::COcclusionRenderer::InitResources", "ScreenStream", 0);
    }
    if (m_xMaterials.Get() != nullptr) {
        m_iMaskMaterial = m_xMaterials->GetMaterial(kpkMaskTexture, kiOccMaskFlagsLo, 0, true, kiOccMaskKind);
    }
}

void COcclusionRenderer::OnDone()
{
    SetState(0);
    // The stream goes before the reference to the module whose device created it.
    m_xStream = nullptr;
    m_xRenderer = CModuleRef<CMaterialRenderer>();
    m_xMaterials = CModuleRef<CMaterialMgr>();
    m_xDevice = CModuleRef<CDirectGraphics>();
}

void COcclusionRenderer::OnResetReleaseRessources()
{
    // Until InitResources makes a new stream, DrawQuad sees null and draws nothing.
    m_xStream = nullptr;
}

void COcclusionRenderer::OnResetRecreateRessources()
{
    InitResources();
}

bool COcclusionRenderer::WriteConfig(CPropDB::CNode* /*p_pxNode*/)
{
    return true;
}

void COcclusionRenderer::PresentPass(CUpdateContext&, CRenderContext&)
{
    PresentMarks();
}

void COcclusionRenderer::DrawQuad(const COccVertex (&p_kraxQuad)[4])
{
    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    if (m_xStream.Get() == nullptr || !m_xStream->Lock(4, 6, pVertices, piIndices)) {
        return;
    }
    // The parameter is a reference to an array, so sizeof covers all four vertices; with a plain
    // pointer it would give only the pointer's size.
    std::memcpy(pVertices, p_kraxQuad, sizeof p_kraxQuad);
    std::memcpy(piIndices, kaiOccQuadIndices, sizeof kaiOccQuadIndices);
    m_xStream->Unlock(0, 0);
    m_xStream->Flush();
}

void COcclusionRenderer::DrawFill(CMaterialRenderer& p_rxRenderer, uint32_t p_iColour)
{
    // Uses the device without a test, so call this only after PresentMarks has found it present.
    const D3DVIEWPORT9& krView = m_xDevice->GetDevice()->GetViewport();
    COccVertex axQuad[4];
    OccFillQuad(static_cast<float>(krView.Width), static_cast<float>(krView.Height), p_iColour, axQuad);
    p_rxRenderer.SetMaterialByID(-1, 0, 0);
    p_rxRenderer.BuildMaterialStates(kiOccFillFlagsLo);
    DrawQuad(axQuad);
}

void COcclusionRenderer::PresentMarks()
{
    CMaterialRenderer* pxRenderer = m_xRenderer.Get();
    CMaterialMgr* pxPresets = m_xMaterials.Get();
    CDXGDevice* pxDevice = m_xDevice.Get() != nullptr ? m_xDevice->GetDevice() : nullptr;
    if (pxRenderer == nullptr || pxPresets == nullptr || pxDevice == nullptr) {
        return;
    }
    // A reference, not a copy: clearing a flag below changes the material renderer's own state.
    CMaterialStencilMarks& rxMarks = pxRenderer->m_xStencilMarks;
    // The high mark is drawn whether or not the highlight is on.
    if (rxMarks.m_bHigh) {
        pxRenderer->SetMaterial(pxPresets->m_xFogOff, true);
        pxRenderer->SetMaterial(pxRenderer->m_xTestHigh, true);
        const D3DVIEWPORT9& krView = pxDevice->GetViewport();
        COccVertex axQuad[4];
        OccMaskQuad(static_cast<float>(krView.Width), static_cast<float>(krView.Height), axQuad);
        pxRenderer->SetMaterialByID(m_iMaskMaterial, 0, 0);
        DrawQuad(axQuad);
        pxRenderer->SetMaterial(pxPresets->m_xStencilOff, true);
        pxRenderer->SetMaterial(pxPresets->m_xFogOn, true);
        rxMarks.m_bHigh = false;
    }
    if (!m_bHighlight) {
        return;
    }
    // Fog and stencil are restored only after the last fill, so each fill just has to set its own
    // test.
    pxRenderer->SetMaterial(pxPresets->m_xFogOff, true);
    if (rxMarks.m_bMarkC) {
        pxRenderer->SetMaterial(pxRenderer->m_xTestAC, true);
        DrawFill(*pxRenderer, m_iFillColour);
    }
    for (int32_t i = 0; i < CMaterialStateLists::kiGroups; ++i) {
        if (rxMarks.m_abGroup[i]) {
            pxRenderer->SetMaterial(pxRenderer->m_axTestGroup[i], true);
            DrawFill(*pxRenderer, OccGroupColour(pxRenderer->GetPartyColors(), i, m_iFillColour));
        }
    }
    pxRenderer->SetMaterial(pxPresets->m_xStencilOff, true);
    pxRenderer->SetMaterial(pxPresets->m_xFogOn, true);
    // Must follow all fills, since they test against the marks; the flags are then cleared to
    // match.
    pxDevice->Clear(false, false, 0, 1.0f, true, 0);
    rxMarks.m_bMarkC = false;
    for (bool& rbGroup : rxMarks.m_abGroup) {
        rbGroup = false;
    }
}

}  // namespace Vesk
