/*
 * Moves a volume linearly towards a target percentage. SetRamp fixes the target and rate, and
 * Advance steps the gain and refreshes the whole-percent level.
 */
#include "veskLogic/veskVolumeTrack.h"

namespace Vesk {

void CVolumeTrack::SetRamp(int32_t p_iPercent, int32_t p_iMs)
{
    if (p_iMs <= 0) {
        m_fCurrent = m_fTarget = static_cast<float>(p_iPercent) * 0.01f;
        m_fRate = 0.0f;
        m_iLevel = p_iPercent;
        return;
    }
    if (p_iPercent != m_iLevel) {
        m_fCurrent = static_cast<float>(m_iLevel) * 0.01f;
        m_fTarget = static_cast<float>(p_iPercent) * 0.01f;
        // Gain per millisecond: from 0 to 50 percent in 1000 ms is 0.0005, which Advance
        // multiplies by seconds times 1000.
        m_fRate = (m_fTarget - m_fCurrent) / static_cast<float>(p_iMs);
    }
}

void CVolumeTrack::Advance(double p_fSec)
{
    if (m_fRate == 0.0f) {
        return;
    }
    m_fCurrent += static_cast<float>(m_fRate * p_fSec * 1000.0);
    if ((m_fRate > 0.0f && m_fCurrent >= m_fTarget) || (m_fRate < 0.0f && m_fCurrent <= m_fTarget)) {
        m_fCurrent = m_fTarget;
        m_fRate = 0.0f;
    }
    m_iLevel = static_cast<int32_t>(m_fCurrent * 100.0f);
}

}  // namespace Vesk
