// The engine's sine table, filled at first use.
#include "veskCore/veskSineTable.h"

#include <cmath>

namespace Vesk {

namespace {

struct SSineTableData
{
    float m_afSin[kiSineSteps];

    SSineTableData()
    {
        for (int32_t k = 0; k < kiSineSteps; ++k) {
            // Computed in double and narrowed only at the end.
            m_afSin[k] = static_cast<float>(std::sin(6.283185307179586 * k / kiSineSteps));
        }
    }
};

}  // namespace

const float* SineTable()
{
    // Built on the first call; later calls return the same array.
    static const SSineTableData s_xTable;
    return s_xTable.m_afSin;
}

int32_t SineIndex(float p_fAngle)
{
    const double fSteps = std::nearbyint(static_cast<double>(p_fAngle) * kiSineSteps / 6.283185307179586);
    // Catches NaN, infinity and angles too large to index; they map to entry 0.
    if (!std::isfinite(fSteps) || std::fabs(fSteps) > 2147483520.0) {
        return 0;
    }
    // The mask wraps negative steps as well: minus a quarter turn is -64, which becomes 192.
    return static_cast<int32_t>(static_cast<int64_t>(fSteps) & (kiSineSteps - 1));
}

float TableSin(float p_fAngle)
{
    return SineTable()[SineIndex(p_fAngle)];
}

float TableCos(float p_fAngle)
{
    return SineTable()[(SineIndex(p_fAngle) + kiSineSteps / 4) & (kiSineSteps - 1)];
}

}  // namespace Vesk
