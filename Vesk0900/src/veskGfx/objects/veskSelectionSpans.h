#pragma once
// Selection circles on the ground: the queue of one frame and the merged
// outlines ("spans") drawn around circles of one colour that overlap.
#include "yem/yVec.h"

#include <cstdint>
#include <vector>

namespace Vesk {

struct SSelectionCircle
{
    Vec3 m_vPos;
    float m_fRadius = 0.0f;
    float m_fRadius2 = 0.0f;
    int32_t m_iColour = 0;
};

struct SSelectionSpan
{
    std::vector<Vec2> m_vxPoints;
    int32_t m_iColour = -1;
};

// Samples per circle and ring segments stay bounded for absurd radii.
constexpr int32_t kiMaxCircleSamples = 4096;

// The footprint radius of an object box from its first two edges, at least 1.
float SelectionRadius(const Vec3& p_krvEdge0, const Vec3& p_krvEdge1);
// Ring segments for a radius: 5..30.
int32_t SelectionRingSegments(float p_fRadius);
// Texture column of a colour index in the selection texture.
float SelectionColumnU(int32_t p_iColour);
// Appends unless a queued circle covers the new one; a position or radius
// that is not finite is never queued. True when appended.
bool QueueSelectionCircle(std::vector<SSelectionCircle>& p_rvxQueue, const Vec3& p_krvPos, float p_fRadius,
                          int32_t p_iColour);
// Widens the circles and returns the outlines to draw, each with at least
// three points.
std::vector<SSelectionSpan> BuildSelectionSpans(std::vector<SSelectionCircle> p_vxCircles);

}  // namespace Vesk
