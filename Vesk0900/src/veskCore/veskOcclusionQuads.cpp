/*
 * Fills four-vertex quads in screen space and picks the group fill colours. Both quads list their
 * corners as bottom left, bottom right, top right, top left, the order that kaiOccQuadIndices
 * expects, with z and rhw at 1.
 */
#include "veskCore/veskOcclusionQuads.h"

namespace Vesk {

namespace {

void OccCorner(COccVertex& po_rxVertex, float p_fX, float p_fY, uint32_t p_iColour, float p_fU, float p_fV)
{
    po_rxVertex = COccVertex{p_fX, p_fY, 1.0f, 1.0f, p_iColour, p_fU, p_fV};
}

}  // namespace

void OccMaskQuad(float p_fWidth, float p_fHeight, COccVertex (&po_raxQuad)[4])
{
    const float fRight = p_fWidth - 0.5f;
    const float fBottom = p_fHeight - 0.5f;
    // The mask tiles instead of stretching: a width of 1024 gives fRight 1023.5 and fU about 15.99
    // repeats.
    const float fU = fRight / kfOccMaskTile;
    const float fV = fBottom / kfOccMaskTile;
    OccCorner(po_raxQuad[0], -0.5f, fBottom, 0xFFFFFFFFu, 0.0f, fV);
    OccCorner(po_raxQuad[1], fRight, fBottom, 0xFFFFFFFFu, fU, fV);
    OccCorner(po_raxQuad[2], fRight, -0.5f, 0xFFFFFFFFu, fU, 0.0f);
    OccCorner(po_raxQuad[3], -0.5f, -0.5f, 0xFFFFFFFFu, 0.0f, 0.0f);
}

void OccFillQuad(float p_fWidth, float p_fHeight, uint32_t p_iColour, COccVertex (&po_raxQuad)[4])
{
    OccCorner(po_raxQuad[0], 0.0f, p_fHeight, p_iColour, 0.0f, 1.0f);
    OccCorner(po_raxQuad[1], p_fWidth, p_fHeight, p_iColour, 1.0f, 1.0f);
    OccCorner(po_raxQuad[2], p_fWidth, 0.0f, p_iColour, 1.0f, 0.0f);
    OccCorner(po_raxQuad[3], 0.0f, 0.0f, p_iColour, 0.0f, 0.0f);
}

uint32_t OccGroupColour(const uint32_t* p_pkPartyTable, int32_t p_iGroup, uint32_t p_iFillColour)
{
    constexpr int32_t kiColumns = 8;
    constexpr int32_t kiRow = 3;
    if (p_pkPartyTable == nullptr || p_iGroup < 0 || p_iGroup >= kiColumns) {
        return (p_iFillColour & 0x00FFFFFFu) | kiOccGroupAlpha;
    }
    // Group 2 reads entry 3 * 8 + 2 = 26, so the table needs 32 entries; its own alpha is masked
    // off first.
    return (p_pkPartyTable[kiRow * kiColumns + p_iGroup] & 0x00FFFFFFu) | kiOccGroupAlpha;
}

}  // namespace Vesk
