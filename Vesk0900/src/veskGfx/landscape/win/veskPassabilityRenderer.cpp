/*
 * Draws a debug overlay that colours terrain cells by whether they can be passed. CreateBlock
 * turns the sampled cells of one block into a vertex buffer and keeps the cell results beside it
 * in the block's data. Render then walks the block list and draws the visible blocks that own a
 * buffer. A buffer that cannot be filled is dropped, so its block is skipped until CreateBlock
 * succeeds for it.
 */
#include "veskGfx/landscape/win/veskPassabilityRenderer.h"

#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskDXGBuffer.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskGfx/landscape/veskPassabilityCells.h"

#include <cstring>

namespace Vesk {

CPassabilityRenderer::CPassabilityRenderer(const CTerrain* p_pkTerrain) : m_pkTerrain(p_pkTerrain) {}

// Done here rather than left to the base destructor, where virtual calls would no longer reach
// this class's DestroyBlock.
CPassabilityRenderer::~CPassabilityRenderer()
{
    DropBlocks();
}

bool CPassabilityRenderer::Setup(int32_t p_iValue)
{
    m_iSetupValue = p_iValue;
    m_abRebuild[0] = true;
    m_abRebuild[1] = true;
    return true;
}

void CPassabilityRenderer::CreateBlock(STerrainOverlayBlock& p_rxBlock, CDXGDevice& p_rxDevice)
{
    SPassabilityBlock xCells;
    BuildPassabilityBlock(m_pkTerrain, p_rxBlock.m_iX, p_rxBlock.m_iY, m_fCellSize, xCells);
    // A rebuild finds the data of the earlier build and reuses it together with its buffer.
    auto* pxData = dynamic_cast<CPassabilityBlockData*>(p_rxBlock.m_pxData.get());
    if (pxData == nullptr) {
        p_rxBlock.m_pxData = std::make_unique<CPassabilityBlockData>();
        pxData = static_cast<CPassabilityBlockData*>(p_rxBlock.m_pxData.get());
    }
    const auto iVertices = static_cast<uint32_t>(xCells.m_vxVertices.size());
    const auto iIndices = static_cast<uint32_t>(xCells.m_viIndices.size());
    // The buffer of a block is made once and refilled on a rebuild.
    if (pxData->m_xBuffer.Get() == nullptr) {
        pxData->m_xBuffer = p_rxDevice.CreateVBuffer(kVF_PD, D3DPrimitive::kiTriangleList, iVertices, iIndices,
                                                     "Vesk::CPassabilityRenderer::CreateBlock", "PassabilityBlock", 0);
    }
    CDXGVBuffer* pxBuffer = pxData->m_xBuffer.Get();
    // The buffer keeps the size of its first build. A rebuild with another index count cannot
    // refill it, so it is dropped and the next call creates one that fits.
    if (pxBuffer == nullptr || pxBuffer->GetIndexCount() != iIndices) {
        pxData->m_xBuffer = YRefPtr<CDXGVBuffer>();
        return;
    }
    void* pVertices = pxBuffer->LockVertices(0, iVertices, false);
    uint16_t* piIndices = pxBuffer->LockIndices(0, iIndices, false);
    if (pVertices != nullptr) {
        std::memcpy(pVertices, xCells.m_vxVertices.data(), xCells.m_vxVertices.size() * sizeof(SPassabilityVertex));
        pxBuffer->UnlockVertices();
    }
    if (piIndices != nullptr) {
        std::memcpy(piIndices, xCells.m_viIndices.data(), xCells.m_viIndices.size() * sizeof(uint16_t));
        pxBuffer->UnlockIndices();
    }
    // One failed lock leaves the buffer half filled, so it is not kept for drawing.
    if (pVertices == nullptr || piIndices == nullptr) {
        pxData->m_xBuffer = YRefPtr<CDXGVBuffer>();
    }
    pxData->m_iPassable = xCells.m_iPassable;
    pxData->m_iBlocked = xCells.m_iBlocked;
    pxData->m_viFlags = std::move(xCells.m_viFlags);
    // Three floats per cell, so cell 2 starts at index 6.
    pxData->m_vfCells.clear();
    for (const Vec3& krvCell : xCells.m_vCells) {
        pxData->m_vfCells.insert(pxData->m_vfCells.end(), {krvCell.x, krvCell.y, krvCell.z});
    }
}

void CPassabilityRenderer::DestroyBlock(STerrainOverlayBlock& p_rxBlock)
{
    p_rxBlock.m_pxData.reset();
}

void CPassabilityRenderer::Render(CDXGDevice& p_rxDevice)
{
    // Unlit colours: fog would take them toward black, shaders and a
    // texture left by the terrain would replace them.
    uint32_t iFog = 0;
    // Fog is the state put back at the end; shaders and texture stay cleared.
    p_rxDevice.GetRenderState(D3DRS_FOGENABLE, iFog);
    p_rxDevice.SetRenderState(D3DRS_FOGENABLE, FALSE);
    p_rxDevice.ClearVertexShader();
    p_rxDevice.ClearPixelShader();
    p_rxDevice.SetTexture(nullptr, 0);
    for (const STerrainOverlayBlock& krBlock : m_vxBlocks) {
        const auto* pkData = static_cast<const CPassabilityBlockData*>(krBlock.m_pxData.get());
        if (krBlock.m_bVisible && pkData != nullptr && pkData->m_xBuffer.Get() != nullptr) {
            p_rxDevice.DrawVBuffer(pkData->m_xBuffer.Get());
        }
    }
    p_rxDevice.SetRenderState(D3DRS_FOGENABLE, iFog);
}

}  // namespace Vesk
