#pragma once
// Ground marks (animated dashed rings) and the square patches of glows and
// splats: the numbers behind their geometry.
#include <cstdint>

namespace Vesk {

// A mark of a huge size would lock the shared stream millions of times.
constexpr int32_t kiMaxMarkSegments = 4096;

struct SGroundMarkEntry
{
    float m_afPos[3];
    float m_fSize;
    float m_fInner;
    float m_fOuter;
    uint32_t m_iColourA;
    uint32_t m_iColourB;
};

struct SGroundSplatEntry
{
    float m_afPos[3];
    float m_fSize;
    uint32_t m_iColour;
};

// One segment of a mark: its middle angle, three radii and the colour of
// its middle vertex.
struct SGroundMarkSegment
{
    float m_fAngle;
    float m_afRadius[3];
    uint32_t m_iCentreColour;
};

// 64 plus 1.5 size, made even; 2..kiMaxMarkSegments.
int32_t GroundMarkSegments(float p_fSize);
// Height above the terrain: 0.05 size within 0.2..1.0.
float GroundMarkLift(float p_fSize);
SGroundMarkSegment GroundMarkSegmentAt(int32_t p_iSegment, float p_fStep, float p_fPhase, float p_fSize, float p_fInner,
                                       float p_fOuter, uint32_t p_iColourA, uint32_t p_iColourB);

// The process-wide rotation of all marks; advanced once per drawn mark.
float GroundMarkPhase();
float AdvanceGroundMarkPhase();

// Texture of patch vertex (row j, column k, each -1..1) of a glow with an
// atlas cell of the unit decals, and of the default glow.
void GroundGlowUV(int32_t p_iCell, int32_t p_iRow, int32_t p_iColumn, float& po_rfU, float& po_rfV);
void GroundGlowDefaultUV(int32_t p_iRow, int32_t p_iColumn, float& po_rfU, float& po_rfV);
void GroundSplatUV(int32_t p_iRow, int32_t p_iColumn, float& po_rfU, float& po_rfV);

// The eight triangles of the 3 x 3 patch and of a mark segment.
extern const uint16_t kaiGroundPatchIndices[24];
extern const uint16_t kaiGroundMarkIndices[24];

}  // namespace Vesk
