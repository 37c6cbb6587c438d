/*
 * Picks the height geometry stands on; lift and lower bound apply to terrain heights, not to the
 * caller's.
 */
#include "veskGfx/objects/veskDebrisGround.h"

#include "veskGfx/veskTerrain.h"

#include <algorithm>

namespace Vesk {

float CDebrisGround::Z(float p_fX, float p_fY, float p_fLift, float p_fLow, float p_fGiven) const
{
    if (m_pkTerrain == nullptr) {
        return p_fGiven;
    }
    return std::max(m_pkTerrain->GetHeight(p_fX, p_fY, false) + p_fLift, p_fLow);
}

}  // namespace Vesk
