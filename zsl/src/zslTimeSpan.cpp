/*
 * Arithmetic on second counts: sums and differences wrap in 64 bits, while scaling and division go
 * through double and return as a 32-bit int.
 */
#include "zslBaseLibValues.h"

#include <cmath>

int64_t ZslWrapAdd(int64_t p_iA, int64_t p_iB)
{
    return static_cast<int64_t>(static_cast<uint64_t>(p_iA) + static_cast<uint64_t>(p_iB));
}

int32_t ZslTruncToInt32(double p_fValue)
{
    // The range test is false for NaN too; a cast of such a value would be
    // undefined.
    if (!(p_fValue > -2147483649.0 && p_fValue < 2147483648.0)) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(p_fValue);
}

CTimeSpan CTimeSpan::Plus(int64_t p_iSeconds) const
{
    return CTimeSpan(ZslWrapAdd(m_iSpan, p_iSeconds));
}

CTimeSpan CTimeSpan::Minus(int64_t p_iSeconds) const
{
    // Negated as unsigned, since the smallest int64_t has no positive counterpart.
    return CTimeSpan(ZslWrapAdd(m_iSpan, static_cast<int64_t>(0 - static_cast<uint64_t>(p_iSeconds))));
}

CTimeSpan CTimeSpan::Scaled(double p_fFactor) const
{
    return CTimeSpan(ZslTruncToInt32(static_cast<double>(m_iSpan) * p_fFactor));
}

CTimeSpan CTimeSpan::Divided(double p_fDivisor) const
{
    // Zero is caught before dividing and gives the same INT32_MIN as an out-of-range result.
    return CTimeSpan(p_fDivisor == 0.0 ? INT32_MIN : ZslTruncToInt32(static_cast<double>(m_iSpan) / p_fDivisor));
}
