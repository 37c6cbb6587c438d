#pragma once
// Ground marks (animated dashed rings) and the square patches of glows and
// splats: the numbers behind their geometry.
#include <cstdint>

namespace Vesk {

class CDebrisGround;
struct SDebrisVertex;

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

// Patch kinds: a glow of an atlas cell, the default glow, a splat.
enum EGroundPatch : int32_t
{
    kiPatchGlow,
    kiPatchDefault,
    kiPatchSplat
};

// The nine vertices of a mark segment around p_pkfPos: followed terrain
// plus the lift, at least the floor + 0.25; else the position's z.
void WriteGroundMarkSegment(SDebrisVertex* po_pxVertices, const float* p_pkfPos, const SGroundMarkSegment& p_krSeg,
                            float p_fStep, float p_fLift, const CDebrisGround& p_krGround);
// The 3 x 3 patch of a glow or splat: followed terrain + 0.2, no lower bound.
void WriteGroundPatch(SDebrisVertex* po_pxVertices, const float* p_pkfPos, float p_fHalfSize, uint32_t p_iColour,
                      int32_t p_iCell, EGroundPatch p_eKind, const CDebrisGround& p_krGround);

// The eight triangles of the 3 x 3 patch and of a mark segment.
extern const uint16_t kaiGroundPatchIndices[24];
extern const uint16_t kaiGroundMarkIndices[24];

}  // namespace Vesk
