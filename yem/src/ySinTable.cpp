#include "ySinTable.h"

#include <cmath>
#include <numbers>

namespace {

// Renderers built during static initialisation may already look up sines.
[[maybe_unused]] const YSinTable& s_krTableBuiltBeforeMain = YSinTable::Get();

}  // namespace

YSinTable::YSinTable() : m_dScale(kdIndexScale)
{
    for (int32_t i = 0; i < kiEntries; ++i) {
        m_vdSin[i] = std::sin(i * 2.0 * std::numbers::pi / kiEntries);
        m_vfSin[i] = static_cast<float>(m_vdSin[i]);
    }
}

const YSinTable& YSinTable::Get()
{
    static const YSinTable s_xTable;
    return s_xTable;
}

int32_t YSinTable::IndexOf(float p_fRadians)
{
    // Rounds as the processor does (to nearest, ties to even); any angle,
    // however large, still lands on an entry.
    const long long iIndex = std::llrint(p_fRadians * kdIndexScale);
    return static_cast<int32_t>(static_cast<unsigned long long>(iIndex) & (kiEntries - 1));
}
