#pragma once
// The level editor's terrain brushes shown where they would act: a height
// brush as vertex-coloured samples two units apart whose alpha follows the
// weights, a material brush as cells of one landscape texture.
#include <cstdint>

namespace Vesk {

class CDebrisGround;
class CTerrainBrush;
class CVStreamWriter;

// Columns per chunk of a height brush: two rows of them fill the stream.
constexpr int32_t kiBrushChunkColumns = 2000;

// The alpha of a weight: A x value / strength, its low eight bits; 0 when
// the strength is 0 or the result is not finite.
uint32_t HeightBrushAlpha(uint32_t p_iAlpha, float p_fValue, float p_fStrength);
// One lock per row pair of each chunk; at p_pkfPos's height where the
// terrain is not followed.
void WriteHeightBrush(CVStreamWriter& p_rxWriter, const float* p_pkfPos, const CTerrainBrush& p_krBrush,
                      uint32_t p_iColour, const CDebrisGround& p_krGround);

// The texture combination of the brush's first cell at all four corners:
// the whole preview shows that one material.
uint16_t MaterialBrushKey(const CTerrainBrush& p_krBrush);

// ua, va, ub, vb of the texture's rectangle in its page.
struct SBrushTexRect
{
    float m_afRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
};
// Cells of the brush's scale centred on the position; neighbouring cells
// show the rectangle mirrored.
void WriteMaterialBrush(CVStreamWriter& p_rxWriter, const float* p_pkfPos, const CTerrainBrush& p_krBrush,
                        uint8_t p_iAlpha, const SBrushTexRect& p_krRect, const CDebrisGround& p_krGround);

}  // namespace Vesk
