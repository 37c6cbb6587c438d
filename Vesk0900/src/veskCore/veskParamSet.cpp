/*
 * Supplies the defaults for parameter sets: a parameter is a real named "value" with the full
 * range of a double unless a subclass overrides that.
 */
#include "veskCore/veskParamSet.h"

#include <cstring>
#include <limits>

namespace Vesk {

YStr CParamSet::GetParamName(int32_t) const
{
    return YStr("value");
}

int32_t CParamSet::GetParamType(int32_t) const
{
    return kiTypeReal;
}

double CParamSet::GetMin(int32_t) const
{
    return std::numeric_limits<double>::lowest();
}

double CParamSet::GetMax(int32_t) const
{
    return std::numeric_limits<double>::max();
}

// Compares through the virtual GetParamName, so overridden names count; among duplicates the
// lowest index wins.
int32_t CParamSet::FindParam(const char* p_pkName) const
{
    if (p_pkName == nullptr) {
        return -1;
    }
    const int32_t iCount = GetCount();
    for (int32_t i = 0; i < iCount; ++i) {
        if (std::strcmp(GetParamName(i).c_str(), p_pkName) == 0) {
            return i;
        }
    }
    return -1;
}

}  // namespace Vesk
