// Natives of the script class CTime.
#include "zslBaseLib.zslbind.h"

namespace {

// Whole units in the count, cut toward zero and reduced to the low 32 bits. For 90061 seconds the
// divisors 86400, 3600 and 60 give 1, 25 and 1501.
int32_t CalendarQuotient(const CTime& p_krTime, int64_t p_iDivisor)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p_krTime.GetValue() / p_iDivisor));
}

// All shifts of a CTime by a span go through here, so adding and subtracting wrap in the same way
// at the ends of the 64-bit range.
CTime CalendarShifted(const CTime& p_krTime, int64_t p_iSeconds)
{
    return CTime(ZslWrapAdd(p_krTime.GetValue(), p_iSeconds));
}

// Negates in unsigned arithmetic because negating the smallest int64_t directly would overflow;
// that one value comes back unchanged. 5 becomes -5.
int64_t CalendarNegated(int64_t p_iSeconds)
{
    return static_cast<int64_t>(0 - static_cast<uint64_t>(p_iSeconds));
}

}  // namespace

CTime* ZslNative_CTime_constructor(CClassInstance*)
{
    return new CTime();
}
CTime* ZslNative_CTime_op_Assign(CTime* p_pxSelf, const CTime& p_kxrO)
{
    *p_pxSelf = p_kxrO;
    return p_pxSelf;
}
CTime* ZslNative_CTime_constructor_2(CClassInstance*, const CTime& p_kxrO)
{
    return new CTime(p_kxrO);
}
// The cast to unsigned is what stops sign extension: -1 becomes 4294967295 seconds, not -1.
CTime* ZslNative_CTime_constructor_3(CClassInstance*, int32_t p_iV)
{
    // The int is the low half; the high half stays 0.
    return new CTime(static_cast<uint32_t>(p_iV));
}
CTime ZslNative_CTime_CurrentTime()
{
    return CTime::CurrentTime();
}
CTime ZslNative_CTime_FromString(const YStr& p_ksrText)
{
    return CTime::FromDateTimeText(p_ksrText.c_str());
}
CTime ZslNative_CTime_GetDatePart(CTime* p_pxSelf)
{
    return p_pxSelf->GetDatePart();
}
// A calendar field of the date, in contrast to GetTotalDays, which divides the whole count.
int32_t ZslNative_CTime_GetDay(CTime* p_pxSelf)
{
    return p_pxSelf->GetDay();
}
int32_t ZslNative_CTime_GetDayOfWeek(CTime* p_pxSelf)
{
    return p_pxSelf->GetDayOfWeek();
}
int32_t ZslNative_CTime_GetDayOfYear(CTime* p_pxSelf)
{
    return p_pxSelf->GetDayOfYear();
}
int32_t ZslNative_CTime_GetHour(CTime* p_pxSelf)
{
    return p_pxSelf->GetHour();
}
int32_t ZslNative_CTime_GetMinute(CTime* p_pxSelf)
{
    return p_pxSelf->GetMinute();
}
int32_t ZslNative_CTime_GetMonth(CTime* p_pxSelf)
{
    return p_pxSelf->GetMonth();
}
// The null time is simply a default-constructed CTime, the same value the script's plain
// constructor yields.
CTime ZslNative_CTime_GetNullTime()
{
    return CTime();
}
int32_t ZslNative_CTime_GetSecond(CTime* p_pxSelf)
{
    return p_pxSelf->GetSecond();
}
CTime ZslNative_CTime_GetTimePart(CTime* p_pxSelf)
{
    return p_pxSelf->GetTimePart();
}
// Counts whole days in the raw value, without the local-time conversion that the calendar fields
// use.
int32_t ZslNative_CTime_GetTotalDays(CTime* p_pxSelf)
{
    return CalendarQuotient(*p_pxSelf, 86400);
}
// The total, not the hour of the day: 90000 seconds give 25.
int32_t ZslNative_CTime_GetTotalHours(CTime* p_pxSelf)
{
    return CalendarQuotient(*p_pxSelf, 3600);
}
int32_t ZslNative_CTime_GetTotalMinutes(CTime* p_pxSelf)
{
    return CalendarQuotient(*p_pxSelf, 60);
}
int32_t ZslNative_CTime_GetTotalSeconds(CTime* p_pxSelf)
{
    // Dividing by 1 leaves only the narrowing, so a count of 4294967301 returns 5.
    return CalendarQuotient(*p_pxSelf, 1);
}
int32_t ZslNative_CTime_GetYear(CTime* p_pxSelf)
{
    return p_pxSelf->GetYear();
}
CTime ZslNative_CTime_TimeFromDate(int32_t p_iYear, int32_t p_iMonth, int32_t p_iDay)
{
    return CTime::TimeFromDate(p_iYear, p_iMonth, p_iDay);
}
CTime ZslNative_CTime_TimeFromDateTime(int32_t p_iYear, int32_t p_iMonth, int32_t p_iDay, int32_t p_iHour,
                                       int32_t p_iMinute, int32_t p_iSecond)
{
    return CTime::TimeFromDateTime(p_iYear, p_iMonth, p_iDay, p_iHour, p_iMinute, p_iSecond);
}
CTime ZslNative_CTime_TimeFromSystemTick(int32_t p_iTick)
{
    // The tick is handed over as a signed int, without the unsigned cast that constructor_3
    // applies.
    return CTime(p_iTick);
}
YStr ZslNative_CTime_ToFormatString(CTime* p_pxSelf, const YStr& p_ksrFormat)
{
    return p_pxSelf->ToFormatString(p_ksrFormat.c_str());
}
YStr ZslNative_CTime_ToLongString(CTime* p_pxSelf)
{
    return p_pxSelf->ToLocaleString();
}
YStr ZslNative_CTime_ToString(CTime* p_pxSelf)
{
    return p_pxSelf->ToLongString();
}
// Yields a new time and leaves the operand alone; op_AddAssign computes the same sum but stores it
// in the object.
CTime ZslNative_CTime_op_Add(CTime* p_pxSelf, const CTimeSpan& p_kxrA)
{
    return CalendarShifted(*p_pxSelf, p_kxrA.GetValue());
}
CTime* ZslNative_CTime_op_AddAssign(CTime* p_pxSelf, const CTimeSpan& p_kxrA)
{
    *p_pxSelf = CalendarShifted(*p_pxSelf, p_kxrA.GetValue());
    // Returns the object itself, so a chained operation works on the changed time and not on a
    // copy.
    return p_pxSelf;
}
bool ZslNative_CTime_op_Equal(CTime* p_pxSelf, const CTime& p_kxrO)
{
    return *p_pxSelf == p_kxrO;
}
bool ZslNative_CTime_op_Greater(CTime* p_pxSelf, const CTime& p_kxrO)
{
    return *p_pxSelf > p_kxrO;
}
bool ZslNative_CTime_op_GreaterEqual(CTime* p_pxSelf, const CTime& p_kxrO)
{
    return *p_pxSelf >= p_kxrO;
}
bool ZslNative_CTime_op_Less(CTime* p_pxSelf, const CTime& p_kxrO)
{
    return *p_pxSelf < p_kxrO;
}
bool ZslNative_CTime_op_LessEqual(CTime* p_pxSelf, const CTime& p_kxrO)
{
    return *p_pxSelf <= p_kxrO;
}
bool ZslNative_CTime_op_NotEqual(CTime* p_pxSelf, const CTime& p_kxrO)
{
    return *p_pxSelf != p_kxrO;
}
CTime ZslNative_CTime_op_Sub(CTime* p_pxSelf, const CTimeSpan& p_kxrA)
{
    // Subtraction is the addition of the negated span, which keeps a single wrapping path: 1000
    // less a span of 300 is 1000 + (-300) = 700.
    return CalendarShifted(*p_pxSelf, CalendarNegated(p_kxrA.GetValue()));
}
CTimeSpan ZslNative_CTime_op_Sub_2(CTime* p_pxSelf, const CTime& p_kxrO)
{
    // The difference of two times is a span, negative when the other time is later: 100 less 250
    // gives -150 seconds.
    return CTimeSpan(ZslWrapAdd(p_pxSelf->GetValue(), CalendarNegated(p_kxrO.GetValue())));
}
// Same arithmetic as op_Sub, written back to the object, which is then returned.
CTime* ZslNative_CTime_op_SubAssign(CTime* p_pxSelf, const CTimeSpan& p_kxrA)
{
    *p_pxSelf = CalendarShifted(*p_pxSelf, CalendarNegated(p_kxrA.GetValue()));
    return p_pxSelf;
}
