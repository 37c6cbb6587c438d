// Natives of the script classes CTimeSpan and CTime: signed 64-bit counts
// of seconds; CTime's calendar fields and texts are local time.
#include "zslBaseLib.zslbind.h"

#include <climits>

namespace {

// Unit lengths in seconds, used both as divisors by the getters and as the values of OneDay,
// OneHour and OneMinute.
const int64_t kiTimeDay = 86400;
const int64_t kiTimeHour = 3600;
const int64_t kiTimeMinute = 60;

// The quotient's low 32 bits, as the script's int.
int32_t TimeQuotient(int64_t p_iValue, int64_t p_iDivisor)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p_iValue / p_iDivisor));
}

// Keeps the low 32 bits, so a span outside the int range wraps: 4294967301 becomes 5.
int32_t TimeLowWord(int64_t p_iValue)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p_iValue));
}

}  // namespace

YStr ZslValueText_CTimeSpan(const CTimeSpan& p_krValue)
{
    // The narrowing is needed because %d takes an int and would misread a 64-bit argument. The
    // text is the bare number of seconds, so two minutes print as 120.
    return YStr::Create("%d", TimeLowWord(p_krValue.GetValue()));
}

YStr ZslValueText_CTime(const CTime& p_krValue)
{
    // The same text as the CTime native ToString, so both ways of printing a time must change
    // together.
    return p_krValue.ToLongString();
}

// CTimeSpan
CTimeSpan* ZslNative_CTimeSpan_constructor(CClassInstance*)
{
    return new CTimeSpan();
}
CTimeSpan* ZslNative_CTimeSpan_op_Assign(CTimeSpan* p_pxSelf, const CTimeSpan& p_kxrO)
{
    *p_pxSelf = p_kxrO;
    return p_pxSelf;
}
CTimeSpan* ZslNative_CTimeSpan_constructor_2(CClassInstance*, const CTimeSpan& p_kxrO)
{
    return new CTimeSpan(p_kxrO);
}
CTimeSpan* ZslNative_CTimeSpan_constructor_3(CClassInstance*, int32_t p_iV)
{
    // The int is passed as signed, so a negative number makes a negative span, unlike the int
    // constructor of CTime.
    return new CTimeSpan(p_iV);
}
CTimeSpan ZslNative_CTimeSpan_FromString(const YStr& p_ksrText)
{
    // The text is read as one 32-bit number of seconds, the form ToString writes, not as hours and
    // minutes.
    return CTimeSpan(YTextToInt32(p_ksrText.c_str()));
}
// The getters return the whole span in one unit, not the part left over from larger units: 90061
// seconds are 1 day, 25 hours or 1501 minutes. Negative spans are cut toward zero, so -90000
// seconds are -1 day.
int32_t ZslNative_CTimeSpan_GetDays(CTimeSpan* p_pxSelf)
{
    return TimeQuotient(p_pxSelf->GetValue(), kiTimeDay);
}
int32_t ZslNative_CTimeSpan_GetHours(CTimeSpan* p_pxSelf)
{
    return TimeQuotient(p_pxSelf->GetValue(), kiTimeHour);
}
int32_t ZslNative_CTimeSpan_GetMinutes(CTimeSpan* p_pxSelf)
{
    return TimeQuotient(p_pxSelf->GetValue(), kiTimeMinute);
}
int32_t ZslNative_CTimeSpan_GetSeconds(CTimeSpan* p_pxSelf)
{
    // No division is needed for seconds, only the narrowing to the script's int.
    return TimeLowWord(p_pxSelf->GetValue());
}
CTimeSpan ZslNative_CTimeSpan_OneDay()
{
    return CTimeSpan(kiTimeDay);
}
CTimeSpan ZslNative_CTimeSpan_OneHour()
{
    return CTimeSpan(kiTimeHour);
}
CTimeSpan ZslNative_CTimeSpan_OneMinute()
{
    return CTimeSpan(kiTimeMinute);
}
CTimeSpan ZslNative_CTimeSpan_OneSecond()
{
    return CTimeSpan(1);
}
YStr ZslNative_CTimeSpan_ToString(CTimeSpan* p_pxSelf)
{
    return ZslValueText_CTimeSpan(*p_pxSelf);
}
CTimeSpan ZslNative_CTimeSpan_op_Add(CTimeSpan* p_pxSelf, const CTimeSpan& p_kxrO)
{
    // Plus wraps in 64 bits, so sums keep the full range, whereas op_Mul and op_Div return through
    // a 32-bit value.
    return p_pxSelf->Plus(p_kxrO.GetValue());
}
CTimeSpan* ZslNative_CTimeSpan_op_AddAssign(CTimeSpan* p_pxSelf, const CTimeSpan& p_kxrO)
{
    *p_pxSelf = p_pxSelf->Plus(p_kxrO.GetValue());
    return p_pxSelf;
}
CTimeSpan ZslNative_CTimeSpan_op_Div(CTimeSpan* p_pxSelf, float p_fFactor)
{
    // A factor of 0 is allowed: Divided answers it with INT32_MIN seconds.
    return p_pxSelf->Divided(p_fFactor);
}
CTimeSpan ZslNative_CTimeSpan_op_DivAssign(CTimeSpan* p_pxSelf, float p_fFactor)
{
    *p_pxSelf = p_pxSelf->Divided(p_fFactor);
    // Returns a copy of the changed span, where op_AddAssign and op_SubAssign return the object
    // itself.
    return *p_pxSelf;
}
bool ZslNative_CTimeSpan_op_Equal(CTimeSpan* p_pxSelf, const CTimeSpan& p_kxrO)
{
    return *p_pxSelf == p_kxrO;
}
bool ZslNative_CTimeSpan_op_Greater(CTimeSpan* p_pxSelf, const CTimeSpan& p_kxrO)
{
    return *p_pxSelf > p_kxrO;
}
bool ZslNative_CTimeSpan_op_GreaterEqual(CTimeSpan* p_pxSelf, const CTimeSpan& p_kxrO)
{
    return *p_pxSelf >= p_kxrO;
}
bool ZslNative_CTimeSpan_op_Less(CTimeSpan* p_pxSelf, const CTimeSpan& p_kxrO)
{
    return *p_pxSelf < p_kxrO;
}
bool ZslNative_CTimeSpan_op_LessEqual(CTimeSpan* p_pxSelf, const CTimeSpan& p_kxrO)
{
    return *p_pxSelf <= p_kxrO;
}
CTimeSpan ZslNative_CTimeSpan_op_Mul(CTimeSpan* p_pxSelf, float p_fFactor)
{
    // Fractions of a second are dropped: 5 seconds times 0.5 give 2.
    return p_pxSelf->Scaled(p_fFactor);
}
CTimeSpan ZslNative_CTimeSpan_op_MulAssign(CTimeSpan* p_pxSelf, float p_fFactor)
{
    *p_pxSelf = p_pxSelf->Scaled(p_fFactor);
    return *p_pxSelf;
}
bool ZslNative_CTimeSpan_op_NotEqual(CTimeSpan* p_pxSelf, const CTimeSpan& p_kxrO)
{
    return *p_pxSelf != p_kxrO;
}
CTimeSpan ZslNative_CTimeSpan_op_Sub(CTimeSpan* p_pxSelf, const CTimeSpan& p_kxrO)
{
    // Minus wraps like Plus; a larger right side gives a negative span.
    return p_pxSelf->Minus(p_kxrO.GetValue());
}
CTimeSpan* ZslNative_CTimeSpan_op_SubAssign(CTimeSpan* p_pxSelf, const CTimeSpan& p_kxrO)
{
    *p_pxSelf = p_pxSelf->Minus(p_kxrO.GetValue());
    return p_pxSelf;
}
