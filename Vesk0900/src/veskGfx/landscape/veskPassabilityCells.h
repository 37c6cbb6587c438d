#pragma once
// What the passability debug view draws for one 32 x 32-unit terrain block:
// a small quad per sample cell, green where the passability test passes and
// magenta where it fails, the passable quads first.
#include "yem/yVec.h"

#include <cstdint>
#include <vector>

namespace Vesk {

class CTerrain;

// Position and diffuse colour: the engine's 16-byte vertex format 7.
struct SPassabilityVertex
{
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    float m_fZ = 0.0f;
    uint32_t m_iColour = 0;
};

struct SPassabilityBlock
{
    static constexpr uint32_t kiPassableColour = 0x7F4EFF00u;
    static constexpr uint32_t kiBlockedColour = 0x7FFF00F0u;

    std::vector<SPassabilityVertex> m_vxVertices;
    std::vector<uint16_t> m_viIndices;
    int32_t m_iPassable = 0;
    int32_t m_iBlocked = 0;
    // Per cell in sampling order (rows, then columns): 1 = passable.
    std::vector<uint8_t> m_viFlags;
    std::vector<Vec3> m_vCells;
};

// Samples the block's cells (cell size 2 gives 256); a size that is not at
// least 0.5 is taken as 2, so the quads always fit 16-bit indices.
void BuildPassabilityBlock(const CTerrain* p_pkTerrain, int32_t p_iBlockX, int32_t p_iBlockY, float p_fCell,
                           SPassabilityBlock& po_rxBlock);

}  // namespace Vesk
