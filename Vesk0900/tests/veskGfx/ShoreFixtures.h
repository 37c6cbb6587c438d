#pragma once
// Terrains for the shore map tests: the height maps written by
// testing/fixtures/make_terrain.py, and ramps made in place.
#include "veskGfx/veskTerrain.h"

#include "testing/tlByteStream.h"
#include "yem/yArc.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace shoretest {

inline bool LoadShoreTerrain(Vesk::CTerrain& p_rxTerrain, const char* p_pkName)
{
    std::ifstream xIn(std::string(TL_VESK_TERRAIN_DATA) + "/" + p_pkName, std::ios::binary);
    std::vector<uint8_t> viBytes{std::istreambuf_iterator<char>(xIn), std::istreambuf_iterator<char>()};
    tltest::ByteStream xStream(viBytes);
    YArc xArc;
    xArc.OpenRead(&xStream);
    return p_rxTerrain.Serialize(xArc);
}

// Every sample set from the function of its world position, then the shore
// map built.
template <class F>
void ShapeTerrain(Vesk::CTerrain& p_rxTerrain, int32_t p_iBlocksX, int32_t p_iBlocksY, F p_xHeight)
{
    p_rxTerrain.InitMap(32 * p_iBlocksX, 32 * p_iBlocksY, 0.0f);
    for (int32_t iBY = 0; iBY < p_iBlocksY; ++iBY) {
        for (int32_t iBX = 0; iBX < p_iBlocksX; ++iBX) {
            for (int32_t i = 0; i < 256; ++i) {
                const float fX = static_cast<float>(32 * iBX + 2 * (i % 16));
                const float fY = static_cast<float>(32 * iBY + 2 * (i / 16));
                p_rxTerrain.SetSampleHeight(iBX, iBY, i % 16, i / 16, p_xHeight(fX, fY));
            }
        }
    }
    p_rxTerrain.ResetBlockHeightCaches();
    p_rxTerrain.GetShoreMap().Build(p_rxTerrain);
}

// A coast rising east by the slope, through 16 at x = 80.3 (inside block 2).
inline void ShapeRamp(Vesk::CTerrain& p_rxTerrain, float p_fSlope)
{
    ShapeTerrain(p_rxTerrain, 4, 2,
                 [p_fSlope](float p_fX, float) { return std::clamp(16.0f + p_fSlope * (p_fX - 80.3f), 1.0f, 60.0f); });
}

}  // namespace shoretest
