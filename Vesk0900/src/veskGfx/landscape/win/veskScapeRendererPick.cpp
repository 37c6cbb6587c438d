// CScapeRenderer's secondary services over the drawn blocks: picking, the
// grid overlay, the sea floor, the wave sea level and the water vertex.
#include "veskCore/veskRenderSection.h"
#include "veskCore/win/veskDXGBuffer.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskGfx/veskTerrain.h"
#include "veskGfx/landscape/win/veskScapeRenderer.h"

#include <cstring>

namespace Vesk {

// Serves ray picks, sea-level queries, the sea floor and the grid overlay from two shared members,
// the terrain reference and the block walk. Picks and the grid go through the walk's in-map
// blocks, so a block missing from that list is neither hit nor gridded. The wave sea level and the
// water vertex are worked out by free functions that get the renderer's own sea level. The sea
// floor is built in local arrays, copied into its buffer and published as a triangle count, which
// the tiles pass reads before drawing.
int32_t CScapeRenderer::IntersectRayAll(const CRay& p_krRay, std::vector<Vec3>& po_rvxHits, bool)
{
    if (m_xTerrain.Get() == nullptr) {
        po_rvxHits.clear();
        return 0;
    }
    return ScapeIntersectRayAll(*m_xTerrain.Get(), m_xWalk.GetInMap(), p_krRay, po_rvxHits);
}

// Takes the first entry in the order ScapeIntersectRayAll left the list. On a miss the caller's
// vector keeps its old value.
bool CScapeRenderer::IntersectRay(const CRay& p_krRay, Vec3& po_rvHit, bool p_bDebugDraw)
{
    std::vector<Vec3> vxHits;
    if (IntersectRayAll(p_krRay, vxHits, p_bDebugDraw) == 0) {
        return false;
    }
    po_rvHit = vxHits.front();
    return true;
}

float CScapeRenderer::GetWaveSeaLevel(float p_fX, float p_fY, float, float p_fGround) const
{
    if (m_xTerrain.Get() == nullptr) {
        return m_fSeaLevel;
    }
    return ScapeWaveSeaLevel(*m_xTerrain.Get(), m_fSeaLevel, p_fX, p_fY, p_fGround);
}

void CScapeRenderer::MakeWaterVertex(SScapeWaterVertex& po_rxVertex, const Vec3& p_krvPoint, const Vec3& p_krvEye,
                                     uint32_t p_iColor) const
{
    po_rxVertex = MakeScapeWaterVertex(p_krvPoint, p_krvEye, p_iColor, m_fSeaLevel);
}

void CScapeRenderer::BuildSeaFloor()
{
    // Zeroed first, so every early return below leaves DrawSeaFloor nothing to draw while the
    // dirty flag stays set for another try.
    m_iSeaFloorTriangles = 0;
    CDXGVBuffer* pxBuffer = m_xSeaFloor.Get();
    if (pxBuffer == nullptr || m_xTerrain.Get() == nullptr) {
        return;
    }
    SScapeFloorVertex axVertices[kiScapeFloorVertices];
    uint16_t aiIndices[kiScapeFloorIndices];
    // A map without size stays marked, so the next frame tries again.
    if (!BuildScapeSeaFloor(m_xTerrain->GetWidthBlocks(), m_xTerrain->GetHeightBlocks(), m_iSeaFloorColor, axVertices,
                            aiIndices)) {
        return;
    }
    void* pVertices = pxBuffer->LockVertices(0, kiScapeFloorVertices, true);
    if (pVertices == nullptr) {
        return;
    }
    std::memcpy(pVertices, axVertices, sizeof(axVertices));
    pxBuffer->UnlockVertices();
    uint16_t* piIndices = pxBuffer->LockIndices(0, kiScapeFloorIndices, true);
    if (piIndices == nullptr) {
        return;
    }
    std::memcpy(piIndices, aiIndices, sizeof(aiIndices));
    pxBuffer->UnlockIndices();
    // Count and flag change only after both copies went through, so a half-written buffer is not
    // drawn.
    m_iSeaFloorTriangles = kiScapeFloorIndices / 3;
    m_bSeaFloorDirty = false;
}

void CScapeRenderer::RenderGrid()
{
    // Squares along one block side; 0 means no grid is wanted.
    const int32_t n = ScapeGridSquares(m_iGridMode);
    CDXGDevice* pxDevice = DrawDevice();
    if (n == 0 || m_xTerrain.Get() == nullptr || !m_xTerrain->HasMap() || m_xGridWriter.GetStream() == nullptr ||
        pxDevice == nullptr) {
        return;
    }
    if (m_pxGridSection == nullptr) {
        m_pxGridSection = std::make_unique<CRenderSection>("Scape.Grid", pxDevice);
    }
    m_pxGridSection->Begin();
    m_xMaterialRenderer->SetMaterial(m_xGridStates, true);
    // Corner points are shared between squares, and each square takes eight indices: n = 4 needs
    // 25 vertices and 128 indices per block.
    const uint32_t iVertices = static_cast<uint32_t>((n + 1) * (n + 1));
    const uint32_t iIndices = static_cast<uint32_t>(8 * n * n);
    for (const CVisibleBlock& rkBlock : m_xWalk.GetInMap()) {
        void* pVertices = nullptr;
        uint16_t* piIndices = nullptr;
        int32_t iBase = 0;
        // The writer stays locked from block to block, so iBase tells the builder where this
        // block's vertices start. A failed lock skips only this block.
        if (m_xGridWriter.Lock(iVertices, iIndices, pVertices, piIndices, iBase)) {
            BuildScapeGridBlock(*m_xTerrain.Get(), rkBlock.m_iX, rkBlock.m_iY, n, m_iGridColor,
                                static_cast<SScapeGridVertex*>(pVertices), piIndices, iBase);
        }
    }
    // With an empty block list, or when no lock succeeded, there is nothing to flush.
    if (m_xGridWriter.IsLocked()) {
        m_xGridWriter.UnlockAndFlush();
    }
    m_pxGridSection->End();
}

}  // namespace Vesk
