/*
 * Clamps a sound cone's settings and reports whether its direction is usable.
 */
#include "veskLogic/veskSoundCone.h"

#include <algorithm>
#include <cmath>

namespace Vesk {

bool SSoundCone::Normalise()
{
    m_iInnerAngle = std::clamp(m_iInnerAngle, 0, 360);
    // The inner angle bounds the outer from below: 90 and 45 become 90 and 90.
    m_iOuterAngle = std::clamp(m_iOuterAngle, m_iInnerAngle, 360);
    m_iOutsideVolume = std::clamp(m_iOutsideVolume, 0, 100);
    if (!std::isfinite(m_vDir.x) || !std::isfinite(m_vDir.y) || !std::isfinite(m_vDir.z)) {
        return false;
    }
    m_vDir.Normalize();
    return m_vDir.x != 0.0f || m_vDir.y != 0.0f || m_vDir.z != 0.0f;
}

}  // namespace Vesk
