#pragma once
// The full-screen quads of the occlusion renderer, in the screen vertex
// layout VF_TPRDUV1, with their two triangles' indices.
#include <cstdint>

namespace Vesk {

struct COccVertex
{
    float m_fX, m_fY, m_fZ, m_fRhw;
    uint32_t m_iColour;
    float m_fU, m_fV;
};
static_assert(sizeof(COccVertex) == 28, "VF_TPRDUV1 is 28 bytes");

constexpr uint16_t kaiOccQuadIndices[6] = {0, 2, 1, 0, 3, 2};
// The mask texture repeats about every this many pixels.
constexpr float kfOccMaskTile = 64.0f;
constexpr uint32_t kiOccGroupAlpha = 0xAF000000u;

// Half-pixel shifted so that texels meet pixels; white.
void OccMaskQuad(float p_fWidth, float p_fHeight, COccVertex (&po_raxQuad)[4]);
void OccFillQuad(float p_fWidth, float p_fHeight, uint32_t p_iColour, COccVertex (&po_raxQuad)[4]);

// Group i's fill: row 3, column i of the party table at alpha 0xAF; without
// a table the module's fill colour at that alpha, so hidden units still show.
uint32_t OccGroupColour(const uint32_t* p_pkPartyTable, int32_t p_iGroup, uint32_t p_iFillColour);

}  // namespace Vesk
