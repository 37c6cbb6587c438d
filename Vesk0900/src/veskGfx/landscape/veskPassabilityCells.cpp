/*
 * Samples a block at its cell centres for height and passability, then turns the stored samples
 * into small coloured quads. Two passes over the same samples put the passable quads first, so the
 * first 6 * m_iPassable indices belong to them. Without a terrain, the heights fall back to the
 * outside height.
 */
#include "veskGfx/landscape/veskPassabilityCells.h"

#include "veskGfx/landscape/veskTerrainPassable.h"
#include "veskGfx/veskTerrain.h"

#include <cmath>

namespace Vesk {

namespace {

constexpr float kfBlockUnits = 32.0f;
constexpr float kfLift = 0.5f;

void AddQuad(const Vec3& p_krvCell, float p_fHalf, uint32_t p_iColour, SPassabilityBlock& po_rxBlock)
{
    // The smallest cell, 0.5, gives 64 x 64 quads and 16384 vertices, well within 16 bits.
    const uint16_t iBase = static_cast<uint16_t>(po_rxBlock.m_vxVertices.size());
    for (int32_t iCorner = 0; iCorner < 4; ++iCorner) {
        SPassabilityVertex xVertex;
        // Bit 0 of the corner picks the x side and bit 1 the y side, so both triangles share the
        // diagonal 1-2.
        xVertex.m_fX = p_krvCell.x + ((iCorner & 1) != 0 ? p_fHalf : -p_fHalf);
        xVertex.m_fY = p_krvCell.y + ((iCorner & 2) != 0 ? p_fHalf : -p_fHalf);
        xVertex.m_fZ = p_krvCell.z + kfLift;
        xVertex.m_iColour = p_iColour;
        po_rxBlock.m_vxVertices.push_back(xVertex);
    }
    for (uint16_t iCorner : {0, 1, 2, 2, 1, 3}) {
        po_rxBlock.m_viIndices.push_back(static_cast<uint16_t>(iBase + iCorner));
    }
}

}  // namespace

void BuildPassabilityBlock(const CTerrain* p_pkTerrain, int32_t p_iBlockX, int32_t p_iBlockY, float p_fCell,
                           SPassabilityBlock& po_rxBlock)
{
    // A step of zero or NaN would break the loops below. A size of 64 or more is accepted but puts
    // the first centre outside the block, which leaves it empty.
    const float fCell = std::isfinite(p_fCell) && p_fCell >= 0.5f ? p_fCell : 2.0f;
    po_rxBlock = SPassabilityBlock();
    const float fX0 = static_cast<float>(p_iBlockX) * kfBlockUnits;
    const float fY0 = static_cast<float>(p_iBlockY) * kfBlockUnits;
    // Size 2 samples block 0 at 1, 3, ... 31, which is 16 per axis.
    for (float fY = fY0 + fCell * 0.5f; fY < fY0 + kfBlockUnits; fY += fCell) {
        for (float fX = fX0 + fCell * 0.5f; fX < fX0 + kfBlockUnits; fX += fCell) {
            const float fZ = p_pkTerrain != nullptr ? p_pkTerrain->GetHeight(fX, fY, false) : CTerrain::kfOutsideHeight;
            po_rxBlock.m_vCells.emplace_back(fX, fY, fZ);
            po_rxBlock.m_viFlags.push_back(IsTerrainPointPassable(p_pkTerrain, fX, fY) ? 1 : 0);
        }
    }
    // Passable quads from the start, the blocked ones after all of them.
    for (uint8_t iWanted : {uint8_t(1), uint8_t(0)}) {
        for (size_t i = 0; i < po_rxBlock.m_vCells.size(); ++i) {
            if (po_rxBlock.m_viFlags[i] == iWanted) {
                AddQuad(po_rxBlock.m_vCells[i], fCell / 6.0f,
                        iWanted != 0 ? SPassabilityBlock::kiPassableColour : SPassabilityBlock::kiBlockedColour,
                        po_rxBlock);
                (iWanted != 0 ? po_rxBlock.m_iPassable : po_rxBlock.m_iBlocked) += 1;
            }
        }
    }
}

}  // namespace Vesk
