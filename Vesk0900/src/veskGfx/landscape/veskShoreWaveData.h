#pragma once
// The wave records' forms: cut from the coast lines, stored in the cache
// file and turned into buffer vertices.
#include "veskGfx/veskScapeShoreMap.h"

#include <vector>

class YArc;

namespace Vesk {

// The cache file's per-block data, checked against the map's size and the
// rules of the strips. False, p_pkFault naming the check and the output
// empty, for anything else.
bool ReadShoreWaveCache(YArc& p_rxArc, int32_t p_iBlocks, std::vector<SShoreBlockWaves>& po_rvxBlocks,
                        const char*& po_rpkFault);
void WriteShoreWaveCache(YArc& p_rxArc, const std::vector<SShoreBlockWaves>& p_krvxBlocks);

// A strip's vertices (format 10: position, colour, across, along) and
// 16-bit triangle list indices, as the block buffers hold them.
struct SShoreVertex
{
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    float m_fZ = 0.0f;
    uint32_t m_iColour = 0;
    float m_fAcross = 0.0f;
    float m_fAlong = 0.0f;
};
static_assert(sizeof(SShoreVertex) == 24, "vertex format 10");
// The wave records of every block from the closed lines: a strip per run of
// steps whose earlier land point lies in the block. Blocks are row-major.
void CutShoreSegments(const std::vector<SShoreLine>& p_krvxLines, int32_t p_iWidth, int32_t p_iHeight, float p_fUScale,
                      std::vector<SShoreBlockWaves>& po_rvxBlocks);
bool BuildShoreStrip(const SShoreBlockWaves& p_krWaves, float p_fAlpha, std::vector<SShoreVertex>& po_rvxVertices,
                     std::vector<uint16_t>& po_rviIndices);

}  // namespace Vesk
