/*
 * Marks fogged ground in the stencil buffer by drawing closed lid volumes over the tiles drawn
 * this frame. Render clears the stencil, runs RenderLayer once per softness layer and then puts
 * the stencil masks and material state back. RenderLayer writes a lid for each fogged cell into
 * the shared stream m_xLids, while m_xCap watches the same quads to work out the piece that closes
 * the volume at the near plane. LockLids draws the stream early when it runs full, and DrawLids
 * switches the material state through ApplyWanted only when it differs from the current one. The
 * stream exists only between creation and the next device reset or OnDone.
 */
#include "veskGfx/effects/win/veskFOWRenderer.h"

#include "veskCore/veskDXGStream.h"
#include "veskCore/veskRenderSection.h"
#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskGfx/veskFOWLandscape.h"
#include "veskGfx/veskFOWMap.h"
#include "veskGfx/veskForestMgr.h"
#include "veskGfx/effects/win/veskStencilShapeRenderer.h"
#include "veskGfx/landscape/win/veskForestRenderer.h"

#include <algorithm>
#include <cstring>

namespace Vesk {

namespace {

// Added to the viewport's MinZ so that the cap's rectangle lies just behind the near plane and is
// not clipped away by it.
constexpr float kfFowLidNearDepth = 0.0001f;
constexpr float kfFowLidMinSum = 0.0001f;
constexpr int32_t kiFowLidTileBytes = 56;
// One cell is four quads of 4 vertices and 6 indices. The stream's 512 vertices and 768 indices
// both hold exactly 32 cells, so neither runs out first.
constexpr uint32_t kiFowLidCellVertices = 16;
constexpr uint32_t kiFowLidCellIndices = 24;

struct SFowLidVertex
{
    float m_fX, m_fY, m_fZ;
    uint32_t m_iColor;
};
static_assert(sizeof(SFowLidVertex) == 16, "VF_PD is 16 bytes");

}  // namespace

CFOWRenderer::CFOWRenderer() = default;

CFOWRenderer::~CFOWRenderer()
{
    m_xLids = nullptr;
}

CDXGDevice* CFOWRenderer::Device() const
{
    return m_xDevice.Get() != nullptr ? m_xDevice->GetDevice() : nullptr;
}

template <class T>
T* CFOWRenderer::BindPart(int32_t p_iRow, const char* p_pkId, const char* p_pkClass)
{
    CModule* pxModule = GetMgr() != nullptr ? GetMgr()->FindModuleByID(CEvtClass(p_pkId), p_iRow) : nullptr;
    // The cast goes sideways from the module to the interface. A module that is absent and one
    // that lacks the interface both end as null and are both reported.
    T* pxPart = dynamic_cast<T*>(pxModule);
    if (pxPart == nullptr) {
        CModuleMgr::ReportMissingModule(ClassName(), p_pkClass);
    }
    return pxPart;
}

void CFOWRenderer::OnInit(CModuleParam* p_pxParam)
{
    const int32_t iRow = p_pxParam != nullptr ? p_pxParam->m_iRow : -1;
    m_xMap.BindRequired(iRow, this, ClassName());
    m_pxTiles = BindPart<IFOWDrawnTiles>(iRow, "SCAPERND", "Vesk::CScapeRenderer");
    m_xDevice.BindRequired(iRow, this, ClassName());
    m_xMaterials.BindRequired(iRow, this, ClassName());
    m_pxTerrain = BindPart<IFOWTerrain>(iRow, "TERRAIN", "Vesk::CTerrain");
    m_xShapes.BindRequired(iRow, this, ClassName());
    // Required as they always were, though nothing of them is drawn here.
    m_xForest.BindRequired(iRow, this, ClassName());
    m_xForestRenderer.BindRequired(iRow, this, ClassName());
    // The stream is made through m_xDevice, so this must follow its binding.
    CreateStream("Vesk::CFOWRenderer::OnInit", "FOW (Init)");
    // Equal sets mean no switch is pending, so ApplyWanted does nothing until Render asks for the
    // fog set.
    m_iCurrentSet = kiRestoreSet;
    m_iWantedSet = kiRestoreSet;
    SetState(kiStarted);
}

void CFOWRenderer::OnDone()
{
    SetState(0);
    m_xLids = nullptr;
}

bool CFOWRenderer::WriteConfig(CPropDB::CNode* /*p_pxNode*/)
{
    return true;
}

void CFOWRenderer::OnResetReleaseRessources()
{
    m_xLids = nullptr;
}

void CFOWRenderer::OnResetRecreateRessources()
{
    CreateStream("Vesk::CFOWRenderer::OnResetRecreateRessources", "FOW (Reset)");
}

void CFOWRenderer::CreateStream(const char* p_pkCaller, const char* p_pkName)
{
    // Without a device m_xLids is left as it was; Render checks it for null before drawing.
    if (CDXGDevice* pxDevice = Device()) {
        m_xLids = pxDevice->CreateVStream(kVF_PD, D3DPrimitive::kiTriangleList, kiLidVertices, kiLidIndices, p_pkCaller,
                                          p_pkName, 0);
    }
}

void CFOWRenderer::SetLook(float p_fLidOffset, int32_t p_iLayers, float p_fSoftnessWidth)
{
    m_fLidOffset = p_fLidOffset;
    // Each layer owns one bit of an 8-bit stencil, hence at most eight. 12 layers become 8 and
    // soft, 0 becomes 1 and hard.
    m_iLayers = std::clamp(p_iLayers, 1, kiMaxLayers);
    m_bSoft = m_iLayers >= 2;
    m_fSoftnessWidth = p_fSoftnessWidth;
}

void CFOWRenderer::PresentPass(CUpdateContext& /*p_rxCtx*/, CRenderContext& /*p_rxRCtx*/)
{
    if (m_bShown) {
        Render();
    }
}

void CFOWRenderer::ApplyWanted()
{
    // Material state is touched only on a change, so the repeated DrawLids calls of one frame set
    // it up once.
    if (m_iWantedSet == m_iCurrentSet) {
        return;
    }
    CMaterialRenderer& rxMat = *m_xMaterials.Get();
    if (m_iWantedSet == kiFogVolumeSet) {
        rxMat.SetMaterialByID(-1, 0, 0);
        rxMat.SetMaterial(rxMat.m_xStencilInvert, true);
        // The layer's masks go straight to the device after the set, so
        // that the set's own read mask never replaces them.
        Device()->SetStencilMasks(m_iLayerRead, m_iLayerWrite);
    } else {
        rxMat.SetMaterial(rxMat.m_xStencilDisable, true);
    }
    m_iCurrentSet = m_iWantedSet;
}

void CFOWRenderer::DrawLids()
{
    ApplyWanted();
    Device()->DrawStream(*m_xLids, true);
    m_xLids->MarkDrawn();
}

void CFOWRenderer::Render()
{
    CDXGDevice* pxDevice = Device();
    CFOWMap* pxMap = m_xMap.Get();
    // m_xShapes is not part of this test because the stencil clear below has a fallback for it.
    if (pxDevice == nullptr || pxMap == nullptr || m_xMaterials.Get() == nullptr || m_pxTiles == nullptr ||
        m_pxTerrain == nullptr || m_xLids.Get() == nullptr) {
        return;
    }
    // The fade view reads the grid by width and height, so a grid of another size must not get
    // through. The product is taken in 64 bits so that large maps cannot overflow it.
    const int64_t iCells = static_cast<int64_t>(pxMap->GetWidth()) * pxMap->GetHeight();
    if (pxMap->NumLayers() < 1 || iCells != static_cast<int64_t>(pxMap->GetFadeGrid().size())) {
        return;
    }
    CRenderSection xSection("FOW", pxDevice);
    xSection.Begin();
    // The lids invert bits, so a bit shows an odd number of crossings only if the stencil starts
    // at zero.
    if (m_xShapes.Get() != nullptr) {
        m_xShapes->ClearStencil();
    } else {
        pxDevice->Clear(false, false, 0, 1.0f, true, 0);
    }
    m_iWantedSet = kiFogVolumeSet;
    uint32_t iSavedRead = 255;
    uint32_t iSavedWrite = 255;
    pxDevice->GetStencilMasks(iSavedRead, iSavedWrite);
    const int32_t iLayers = m_bSoft ? m_iLayers : 1;
    for (int32_t i = 0; i < iLayers; ++i) {
        RenderLayer(i, iLayers);
    }
    // RenderLayer narrows the masks to single bits; left that way, later stencil work would write
    // only the last layer's bit.
    pxDevice->SetStencilMasks(iSavedRead, iSavedWrite);
    m_iWantedSet = kiRestoreSet;
    // No DrawLids call follows in this pass, so the switch back to disabled stencil has to be made
    // here.
    if (m_iCurrentSet == kiFogVolumeSet) {
        ApplyWanted();
    }
    xSection.End();
}

void CFOWRenderer::NearRectangle(Vec3 (&po_ravRect)[4]) const
{
    CDXGDevice* pxDevice = Device();
    const D3DVIEWPORT9& krView = pxDevice->GetViewport();
    const float fW = static_cast<float>(krView.Width);
    const float fH = static_cast<float>(krView.Height);
    const float fZ = krView.MinZ + kfFowLidNearDepth;
    // The corners run around the rim, from top left over top right and bottom right to bottom
    // left.
    const float afCorners[4][2] = {{0.0f, 0.0f}, {fW, 0.0f}, {fW, fH}, {0.0f, fH}};
    for (int32_t k = 0; k < 4; ++k) {
        po_ravRect[k] = pxDevice->UnprojectPoint(Vec3(afCorners[k][0], afCorners[k][1], fZ));
    }
}

void CFOWRenderer::RenderLayer(int32_t p_iLayer, int32_t p_iLayers)
{
    const uint32_t iBit = 1u << p_iLayer;
    // The layer writes its own bit and tests all the others, so marks of earlier layers can hold
    // it off. Layer 2 writes 0x04 and reads 0xFB.
    m_iLayerRead = ~iBit & 0xFFu;
    m_iLayerWrite = iBit;
    // From the second layer on ApplyWanted finds the fog set already active and returns early, so
    // the new masks must be set here.
    Device()->SetStencilMasks(m_iLayerRead, m_iLayerWrite);
    Vec3 avRect[4];
    NearRectangle(avRect);
    // The cap has a fixed order: Begin with the near rectangle, TestQuad for every lid quad,
    // Finish, then Build in WriteCap.
    m_xCap.Begin(avRect);
    const CFOWMap& krMap = *m_xMap.Get();
    const SFOWFadeView xFade{krMap.GetFadeGrid().data(), krMap.GetWidth(), krMap.GetHeight()};
    SFOWLidParams xParams;
    xParams.m_fLidOffset = m_fLidOffset;
    // Splits the softness width evenly over the layers, starting at zero. Width 4 with 4 layers
    // gives 0, 1, 2 and 3.
    xParams.m_fLayerOffset = m_fSoftnessWidth / static_cast<float>(p_iLayers) * static_cast<float>(p_iLayer);
    xParams.m_fWaterLevel = m_pxTiles->GetWaterLevel();
    // A terrain block is two cells wide, so 64 blocks have cell columns 0 to 127.
    xParams.m_iLastColumn = 2 * m_pxTerrain->GetBlocksX() - 1;
    xParams.m_iLastRow = 2 * m_pxTerrain->GetBlocksY() - 1;
    const uint8_t* pkTiles = m_pxTiles->GetDrawnTiles();
    const int32_t iTiles = pkTiles != nullptr ? m_pxTiles->NumDrawnTiles() : 0;
    for (int32_t t = 0; t < iTiles; ++t) {
        int16_t aiPos[2];
        // The tile's block position is two 16-bit values at byte 2 of its record; copying them out
        // needs no assumption about the alignment of the byte array.
        std::memcpy(aiPos, pkTiles + static_cast<size_t>(t) * kiFowLidTileBytes + 2, sizeof aiPos);
        for (int32_t iCell = 0; iCell < 4; ++iCell) {
            // Bit 0 of iCell picks the column and bit 1 the row. Tile (5, 7) covers columns 10 and
            // 11 and rows 14 and 15.
            const int32_t iM = 2 * aiPos[0] + (iCell & 1);
            const int32_t iL = 2 * aiPos[1] + (iCell >> 1);
            float afCorners[4];
            xFade.CornerValues(iM, iL, afCorners);
            // A cell is skipped only when its corners add up to practically nothing; one fogged
            // corner is enough to need a lid.
            if (afCorners[0] + afCorners[1] + afCorners[2] + afCorners[3] >= kfFowLidMinSum) {
                WriteCell(iM, iL, afCorners, xParams);
            }
        }
    }
    // Lids and cap must both be drawn before the next layer changes the stencil masks. The cap
    // comes second because it depends on every quad of the layer.
    DrawLids();
    m_xCap.Finish();
    WriteCap();
    DrawLids();
}

bool CFOWRenderer::LockLids(uint32_t p_iVertices, uint32_t p_iIndices, void*& po_rpVertices, uint16_t*& po_rpiIndices,
                            uint32_t& po_riBase)
{
    CDXGVStream& rxStream = *m_xLids;
    // Drawing early is harmless to the result, since the pieces of a layer share the same state.
    // With 32 cells written, the next would need 528 vertices, so the stream is drawn first.
    if (rxStream.GetWrittenVertices() + p_iVertices > rxStream.GetVertexCapacity() ||
        rxStream.GetWrittenIndices() + p_iIndices > rxStream.GetIndexCapacity()) {
        DrawLids();
    }
    // Read after the possible draw, because that can change the write position.
    po_riBase = rxStream.GetWrittenVertices();
    return rxStream.Lock(p_iVertices, p_iIndices, po_rpVertices, po_rpiIndices);
}

void CFOWRenderer::WriteCell(int32_t p_iM, int32_t p_iL, const float (&p_krafCorners)[4],
                             const SFOWLidParams& p_krParams)
{
    const IFOWTerrain* pkTerrain = m_pxTerrain;
    Vec3 avQuads[4][4];
    FOWCellLid(
        p_iM, p_iL, p_krafCorners, p_krParams,
        [pkTerrain](float p_fX, float p_fY) { return pkTerrain->GetGroundHeight(p_fX, p_fY); }, avQuads);
    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    uint32_t iBase = 0;
    // A cell that gets no room is dropped before TestQuad, so the cap is not built from quads that
    // were never written.
    if (!LockLids(kiFowLidCellVertices, kiFowLidCellIndices, pVertices, piIndices, iBase)) {
        return;
    }
    SFowLidVertex* pxOut = static_cast<SFowLidVertex*>(pVertices);
    for (int32_t q = 0; q < 4; ++q) {
        m_xCap.TestQuad(avQuads[q]);
        // Indices count from the start of the stream, not of this lock. With base 32, quad 1
        // starts at 36 and gives triangles 36, 37, 38 and 36, 38, 39.
        const uint16_t iFirst = static_cast<uint16_t>(iBase + 4 * q);
        for (int32_t c = 0; c < 4; ++c) {
            pxOut[4 * q + c] = {avQuads[q][c].x, avQuads[q][c].y, avQuads[q][c].z, 0xFFFFFFFFu};
        }
        const uint16_t aiTris[6] = {0, 1, 2, 0, 2, 3};
        for (int32_t i = 0; i < 6; ++i) {
            piIndices[6 * q + i] = static_cast<uint16_t>(iFirst + aiTris[i]);
        }
    }
    m_xLids->Unlock(0, 0);
}

void CFOWRenderer::WriteCap()
{
    m_xCap.Build(m_vvCapVertices, m_viCapIndices);
    const uint32_t iVertices = static_cast<uint32_t>(m_vvCapVertices.size());
    const uint32_t iIndices = static_cast<uint32_t>(m_viCapIndices.size());
    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    uint32_t iBase = 0;
    // No cap vertices means there is nothing to close, and the stream is not locked for an empty
    // range.
    if (iVertices == 0 || !LockLids(iVertices, iIndices, pVertices, piIndices, iBase)) {
        return;
    }
    SFowLidVertex* pxOut = static_cast<SFowLidVertex*>(pVertices);
    for (uint32_t i = 0; i < iVertices; ++i) {
        pxOut[i] = {m_vvCapVertices[i].x, m_vvCapVertices[i].y, m_vvCapVertices[i].z, 0xFFFFFFFFu};
    }
    for (uint32_t i = 0; i < iIndices; ++i) {
        // The cap's own indices start at zero and are moved to where its vertices landed in the
        // stream.
        piIndices[i] = static_cast<uint16_t>(iBase + m_viCapIndices[i]);
    }
    m_xLids->Unlock(0, 0);
}

}  // namespace Vesk
