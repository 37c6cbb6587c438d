#pragma once
// A periodic curve: keys (time, value) in time order, the time wrapped by the
// period (the largest key time), cosine blending between neighbours.
#include "yem/DynArray.h"

namespace Vesk {

class CCurve
{
public:
    // A negative period marks the empty curve; keys raise it to their time.
    explicit CCurve(float p_fPeriod = -1.0f) : m_fPeriod(p_fPeriod) {}

    // An equal time goes before the key already there.
    void AddKey(float p_fTime, float p_fValue);
    // 0 for the empty curve. Curves start at 0 and end at the period, so the
    // period's end reads the value at time 0.
    float Evaluate(float p_fTime) const;

    float GetPeriod() const { return m_fPeriod; }
    int32_t GetKeyCount() const { return m_vfTimes.NumEntries(); }
    // Key p_iIndex, 0..GetKeyCount() - 1.
    float GetKeyTime(int32_t p_iIndex) const { return m_vfTimes[p_iIndex]; }
    float GetKeyValue(int32_t p_iIndex) const { return m_vfValues[p_iIndex]; }

private:
    float m_fPeriod;
    DynArray<float> m_vfTimes;
    DynArray<float> m_vfValues;
};

}  // namespace Vesk
