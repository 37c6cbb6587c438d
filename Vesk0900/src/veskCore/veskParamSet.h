#pragma once
// Records that expose a fixed list of named real-valued parameters with
// ranges, so editors and the sequencer can read and write them generically.
#include "yem/yStr.h"

#include <cstdint>

namespace Vesk {

class CParamSet
{
public:
    // The script type id of a real number.
    static constexpr int32_t kiTypeReal = 3;

    virtual ~CParamSet() = default;

    virtual YStr GetName() const { return YStr("unnamed"); }
    virtual int32_t GetCount() const = 0;
    virtual YStr GetParamName(int32_t p_iIndex) const;
    virtual int32_t GetParamType(int32_t p_iIndex) const;
    virtual double GetValue(int32_t p_iIndex) const = 0;
    // Indices outside 0..GetCount()-1 are ignored.
    virtual void SetValue(int32_t p_iIndex, double p_fValue) = 0;
    virtual double GetMin(int32_t p_iIndex) const;
    virtual double GetMax(int32_t p_iIndex) const;

    // The index of the parameter of that name (case-sensitive), else -1.
    int32_t FindParam(const char* p_pkName) const;

protected:
    CParamSet() = default;
    CParamSet(const CParamSet&) = default;
    CParamSet& operator=(const CParamSet&) = default;
};

}  // namespace Vesk
