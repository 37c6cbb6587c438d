#pragma once
// The map-cell rectangle that a camera can see: the ground points along the
// four corner rays of the view, sampled at a few heights, widened by a cell
// on every side and clipped to the map.
#include "yem/yRect.h"
#include "yem/yVec.h"

#include <cstdint>

namespace Vesk {

struct CCullInput
{
    Vec3 m_vEye;
    // Directions from the eye through the view's corners.
    Vec3 m_avCorners[4];
    float m_fFov = 0.78539816f;
    float m_fViewDepth = 500.0f;
    float m_fHeightStep = 25.0f;
    int32_t m_iMapWidth = 160;
    int32_t m_iMapHeight = 160;
};

struct CCullResult
{
    YRct m_xRect;
    float m_fViewDistance = 500.0f;
    float m_fMinX = 0.0f;
    float m_fMinY = 0.0f;
    float m_fMaxX = 0.0f;
    float m_fMaxY = 0.0f;
    Vec3 m_avCornerPoints[4];
};

// World units per map cell.
constexpr float kfCullCellSize = 32.0f;

// The cosine as the renderers' 256-entry sine table gives it.
float CullTableCos(float p_fRadians);

// A field of view whose cosine is not positive, or any value that is not
// finite, gives the empty rectangle.
void ComputeCullRect(const CCullInput& p_krIn, CCullResult& po_rxOut);

}  // namespace Vesk
