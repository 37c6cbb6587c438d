#pragma once
// The shore class of one square (a block or a sub-cell) from the crossings
// of the sea level along its perimeter.
#include "veskGfx/veskScapeShoreMap.h"

namespace Vesk {

// The square's shore class from its perimeter samples: step size / 32.
// Class 0 or 4 without a crossing (direction and distance untouched), else
// 1 or 2 with the segment, direction and distance 0.
struct SShoreSquare
{
    int32_t m_iClass = kSC_Dry;
    float m_fDirX = -10.0f;
    float m_fDirY = -10.0f;
    float m_fDistance = 1000000.0f;
    CSegment m_xSegment;
};
SShoreSquare ClassifyShoreSquare(const CTerrain& p_krTerrain, float p_fX, float p_fY, float p_fSize);

// The class and segment from the crossings found: the first (with the
// height step m there), the last and the one before the last.
SShoreSquare ShoreSquareFromCrossings(const Vec3& p_krvFirst, float p_fStepAtFirst, const Vec3& p_krvLast,
                                      const Vec3& p_krvBeforeLast, int32_t p_iCrossings, float p_fStep);

}  // namespace Vesk
