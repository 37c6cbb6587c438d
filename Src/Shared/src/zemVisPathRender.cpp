/*
 * Draws a path as debug lines through the caller's line interface. A timed path is sampled through
 * GetPos at fixed time steps and closed at its last position; an untimed one joins its keys
 * directly, raised one unit in z, with a vertical tick at each key.
 */
#include "zemVisPathMath.h"

#include "zem/zemVisPath.h"

#include <algorithm>
#include <cmath>

namespace ZEM {

namespace {

constexpr double kfVisRenderStep = 0.2;
// A path spans at most 65,535 ticks: about 6,554 samples.
constexpr int32_t kiVisRenderMaxSamples = 8192;

}  // namespace

void CVisualisationPath::DebugRender(IVisPathLines& p_rxLines, uint32_t p_dwLineColor, uint32_t p_dwTickColor)
{
    if (IsTimed()) {
        const double fSpan = (m_fEnd - m_fStart) / kfVisRenderStep;
        // The clamp comes before the cast so that the value fits an int; a zero, negative or NaN
        // span gives no samples.
        const int32_t iSamples = fSpan > 0.0 ? static_cast<int32_t>(std::min(fSpan, double{kiVisRenderMaxSamples})) : 0;
        Vec3 vPrev;
        bool bHavePrev = GetPos(m_fStart, vPrev);
        for (int32_t i = 1; i <= iSamples && bHavePrev; ++i) {
            Vec3 vPos;
            if (GetPos(m_fStart + i * kfVisRenderStep, vPos)) {
                p_rxLines.DrawLine(vPrev, vPos, p_dwLineColor);
                vPrev = vPos;
            }
        }
        Vec3 vLast;
        if (bHavePrev && GetLastPos(vLast)) {
            p_rxLines.DrawLine(vPrev, vLast, p_dwLineColor);
        }
        return;
    }
    const Vec3 vUp(0.0f, 0.0f, 1.0f);
    for (int32_t i = 0; i < m_vxPosKeys.NumEntries(); ++i) {
        const Vec3 vRaised = VpAdd(m_vxPosKeys[i].m_vPos, vUp);
        if (i > 0) {
            p_rxLines.DrawLine(VpAdd(m_vxPosKeys[i - 1].m_vPos, vUp), vRaised, p_dwLineColor);
        }
        p_rxLines.DrawLine(vRaised, VpAdd(vRaised, vUp), p_dwTickColor);
    }
}

}  // namespace ZEM
