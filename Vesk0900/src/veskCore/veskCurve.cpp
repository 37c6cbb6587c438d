#include "veskCore/veskCurve.h"

#include "veskCore/veskInterp.h"

#include <algorithm>
#include <cmath>

namespace Vesk {

void CCurve::AddKey(float p_fTime, float p_fValue)
{
    m_fPeriod = std::max(m_fPeriod, p_fTime);
    const float* pkFirst = m_vfTimes.begin();
    const float* pkEnd = m_vfTimes.end();
    const int32_t iIndex = static_cast<int32_t>(std::lower_bound(pkFirst, pkEnd, p_fTime) - pkFirst);
    m_vfTimes[m_vfTimes.InsertEntry(iIndex)] = p_fTime;
    m_vfValues[m_vfValues.InsertEntry(iIndex)] = p_fValue;
}

float CCurve::Evaluate(float p_fTime) const
{
    const int32_t iCount = m_vfTimes.NumEntries();
    if (m_fPeriod < 0.0f || iCount == 0) {
        return 0.0f;
    }
    // All keys at 0: nothing to wrap by.
    if (m_fPeriod == 0.0f) {
        return m_vfValues[0];
    }
    const float fT = p_fTime - m_fPeriod * std::floor(p_fTime / m_fPeriod);
    int32_t i = 0;
    while (i < iCount && !(fT <= m_vfTimes[i])) {
        ++i;
    }
    // Rounding (or a non-finite time) can leave the wrapped time past the
    // last key; it then reads the last value rather than beyond the keys.
    if (i == iCount) {
        return m_vfValues[iCount - 1];
    }
    if (i == 0) {
        return m_vfValues[0];
    }
    if (fT == m_vfTimes[i - 1]) {
        return m_vfValues[i - 1];
    }
    if (fT == m_vfTimes[i]) {
        return m_vfValues[i];
    }
    const float fSpan = m_vfTimes[i] - m_vfTimes[i - 1];
    return CosineInterpolate((fT - m_vfTimes[i - 1]) / fSpan, m_vfValues[i - 1], m_vfValues[i]);
}

}  // namespace Vesk
