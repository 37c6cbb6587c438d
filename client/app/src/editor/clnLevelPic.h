#pragma once
// The level editor's overview picture of the current level: the map turned
// by 45 degrees and by the quarter turn of the level's default camera, so
// that it matches the view the player starts with; land by cell class and
// slope, water and forest coloured from the terrain set's minimap palette.
#include "yem/yStr.h"

#include <array>
#include <cstdint>

class YImage;

namespace Vesk {
class CForestCell;
class CForestMgr;
class CTerrain;
}  // namespace Vesk

namespace cln {

// What the picture reads at call time.
struct SLevelPicSource
{
    const Vesk::CTerrain* m_pkTerrain = nullptr;
    // Null: no forest is drawn.
    const Vesk::CForestMgr* m_pkForest = nullptr;
    // Palettes and the written file lie below it.
    YStr m_sDataRoot;
    // The terrain set whose palette colours the picture.
    YStr m_sMapType;
    // "Base/DefaultCamera" in radians; -1 when the level lacks it.
    float m_fDefaultCamera = -1.0f;
};

// Colours 0-4 passable land by slope class, 5-9 the same for impassable
// land, 10 shallow and 11 deep water, 12 forest.
using TLevelPicPalette = std::array<uint32_t, 13>;

// One sample of the picture's walk: the pixel it lands on and the world
// point it reads.
struct SLevelPicSample
{
    int32_t m_iX = 0;
    int32_t m_iY = 0;
    float m_fWorldX = 0.0f;
    float m_fWorldY = 0.0f;
};

class CLevelPic
{
public:
    static constexpr int32_t kiMaxSize = 8192;
    static constexpr int32_t kiJpegQuality = 75;
    // The map's rim that is never drawn.
    static constexpr float kfBorder = 128.0f;

    // 0..3 from the camera angle; 0 for a missing (-1) or negative angle.
    static int32_t QuarterTurn(float p_fAngle);
    // The sample (o, i) of the walk over -a..a-1 for a picture of a x a and
    // a map of W x H units; false when it falls outside the picture or on
    // the map's rim.
    static bool Sample(int32_t p_iSize, int32_t p_iTurn, float p_fWidth, float p_fHeight, int32_t p_iOuter,
                       int32_t p_iInner, SLevelPicSample& po_rxSample);
    // Row 0's first thirteen pixels of "Data/Base/Texture/Scape/<type>/
    // minimap_colors.tga" below the data root. False, with a log line, for
    // a type that is no plain name, a missing file or a narrower image.
    static bool LoadPalette(const YStr& p_krDataRoot, const YStr& p_krMapType, TLevelPicPalette& po_raiColours);
    // The a x a picture, 32 bits, undrawn pixels 0. False for a size
    // outside 1..kiMaxSize or without a terrain.
    static bool Render(const SLevelPicSource& p_krSource, const TLevelPicPalette& p_krPalette, int32_t p_iSize,
                       YImage& po_rxPicture);
    // The whole export to the name below the data root: ".tga" (any case)
    // writes a TGA, ".jpg" a JPEG of quality 75. False, with a log line and
    // nothing written, for a size outside 1..kiMaxSize, a name that leaves
    // the data root, another extension or a missing palette.
    static bool Generate(const SLevelPicSource& p_krSource, int32_t p_iSize, const YStr& p_krFileName);

private:
    // The forest cell of the previous sample, kept while the next one
    // falls into the same cell.
    struct SForestCache
    {
        int32_t m_iCol = -1;
        int32_t m_iRow = -1;
        const Vesk::CForestCell* m_pkCell = nullptr;
    };

    static uint32_t SampleColour(const SLevelPicSource& p_krSource, const TLevelPicPalette& p_krPalette, float p_fX,
                                 float p_fY, SForestCache& p_rxForest);
};

}  // namespace cln
