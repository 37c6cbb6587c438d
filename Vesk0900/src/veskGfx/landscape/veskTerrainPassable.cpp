/*
 * Refuses a ground point on the first failed test: the class of its cell, the height at its even
 * grid point, then the height spread over the 3 x 3 samples around that. No state is kept between
 * calls.
 */
#include "veskGfx/landscape/veskTerrainPassable.h"

#include "veskGfx/veskTerrain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Vesk {

namespace {

// Classes 0, 1, 2, 3, 5 and 6 are walkable.
constexpr uint32_t kiWalkableClasses = 0x6F;
constexpr float kfMinHeight = 15.0f;
constexpr float kfMaxSpread = 3.5f;
// 2^31: the first float past int32_t's range.
constexpr float kfIntRange = 2147483648.0f;

bool InIntRange(float p_fValue)
{
    // Casting a float outside int32_t's range is undefined, so EvenSample relies on this test
    // having passed.
    return std::isfinite(p_fValue) && p_fValue > -kfIntRange && p_fValue < kfIntRange;
}

// Truncated toward zero, lowest bit cleared: the 2-unit sample grid.
int64_t EvenSample(float p_fValue)
{
    // 5.9 becomes 5 and then 4; -3.7 becomes -3 and then -4.
    return static_cast<int64_t>(static_cast<int32_t>(p_fValue) & ~int32_t(1));
}

}  // namespace

bool IsTerrainPointPassable(const CTerrain* p_pkTerrain, float p_fX, float p_fY)
{
    if (p_pkTerrain == nullptr || !InIntRange(p_fX) || !InIntRange(p_fY)) {
        return false;
    }
    const int32_t iClass = p_pkTerrain->GetCellClass(p_fX + 2.0f, p_fY + 2.0f, false);
    // The range test comes first because a shift by a negative count is undefined. For class 4,
    // 0x6F >> 4 is 6, whose low bit is 0, so it is refused.
    if (iClass < 0 || iClass > 7 || ((kiWalkableClasses >> iClass) & 1u) == 0) {
        return false;
    }
    const int64_t iX = EvenSample(p_fX);
    const int64_t iY = EvenSample(p_fY);
    const float fCentre = p_pkTerrain->GetHeight(static_cast<float>(iX), static_cast<float>(iY), false);
    if (fCentre < kfMinHeight) {
        return false;
    }
    float fMin = fCentre;
    float fMax = fCentre;
    for (int64_t iDY = -1; iDY <= 1; ++iDY) {
        for (int64_t iDX = -1; iDX <= 1; ++iDX) {
            const float fHeight =
                p_pkTerrain->GetHeight(static_cast<float>(iX + 2 * iDX), static_cast<float>(iY + 2 * iDY), false);
            fMin = std::min(fMin, fHeight);
            fMax = std::max(fMax, fHeight);
        }
    }
    return fMax - fMin < kfMaxSpread;
}

}  // namespace Vesk
