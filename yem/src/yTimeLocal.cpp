// The local-time side of CTime over the platform's three conversions
// (yTimeLocal.h).
#include "yTimeLocal.h"
#include "yem/yTime.h"

#include <climits>
#include <ctime>

namespace {

// Bytes strftime may write, terminating zero included.
const size_t kiTimeTextBytes = 128;

// mktime of the fields as local standard time; -1 when they cannot be placed.
int64_t TimeMakeLocal(int64_t p_iYear, int64_t p_iMonth, int32_t p_iDay, int32_t p_iHour, int32_t p_iMinute,
                      int32_t p_iSecond)
{
    const int64_t iYears = p_iYear - 1900;
    const int64_t iMonths = p_iMonth - 1;
    // The callers pass 32-bit values, so subtracting 1 can take the month below INT_MIN but not
    // above INT_MAX; one bound is enough.
    if (iYears < INT_MIN || iYears > INT_MAX || iMonths < INT_MIN) {
        return -1;
    }
    // Zeroing also sets tm_isdst to 0, which makes mktime read the fields as standard time.
    tm xParts{};
    xParts.tm_year = static_cast<int>(iYears);
    xParts.tm_mon = static_cast<int>(iMonths);
    xParts.tm_mday = p_iDay;
    xParts.tm_hour = p_iHour;
    xParts.tm_min = p_iMinute;
    xParts.tm_sec = p_iSecond;
    return YTimeFromLocal(xParts);
}

// The offset turns a zero-based tm field into a one-based one. It is not added to the -1 that
// reports a failed conversion.
int32_t TimeLocalField(int64_t p_iTime, int tm::*p_piField, int32_t p_iOffset)
{
    tm xParts{};
    return YTimeToLocal(p_iTime, xParts) ? xParts.*p_piField + p_iOffset : -1;
}

}  // namespace

CTime CTime::CurrentTime()
{
    return CTime(YTimeNow());
}

// ReadDateTimeText allows day 31 in every month, and mktime carries the excess over: 2023-02-31
// becomes 3 March.
CTime CTime::FromDateTimeText(const char* p_pkText)
{
    CDateFields xFields;
    if (!ReadDateTimeText(p_pkText, xFields)) {
        return CTime();
    }
    const int64_t iTime = TimeMakeLocal(xFields.m_iYear, xFields.m_iMonth, xFields.m_iDay, xFields.m_iHour,
                                        xFields.m_iMinute, xFields.m_iSecond);
    // An impossible date is invalid text like any other, not 1969-12-31.
    return CTime(iTime == -1 ? 0 : iTime);
}

// Gives local midnight. Unlike FromDateTimeText, a date that cannot be placed stays -1 here.
CTime CTime::TimeFromDate(int32_t p_iYear, int32_t p_iMonth, int32_t p_iDay)
{
    return CTime(TimeMakeLocal(p_iYear, p_iMonth, p_iDay, 0, 0, 0));
}

CTime CTime::TimeFromDateTime(int32_t p_iYear, int32_t p_iMonth, int32_t p_iDay, int32_t p_iHour, int32_t p_iMinute,
                              int32_t p_iSecond)
{
    return CTime(TimeMakeLocal(p_iYear, p_iMonth, p_iDay, p_iHour, p_iMinute, p_iSecond));
}

// Goes through the local fields because local midnight need not fall on a multiple of 86400
// seconds.
CTime CTime::GetDatePart() const
{
    tm xParts{};
    if (!YTimeToLocal(m_iTime, xParts)) {
        return CTime(-1);
    }
    xParts.tm_hour = 0;
    xParts.tm_min = 0;
    xParts.tm_sec = 0;
    return CTime(YTimeFromLocal(xParts));
}

// Moves the time of day to 1970-01-01 in local time, so the result also contains the zone's offset
// from UTC. tm_year counts from 1900, hence 70.
CTime CTime::GetTimePart() const
{
    tm xParts{};
    if (!YTimeToLocal(m_iTime, xParts)) {
        return CTime(-1);
    }
    xParts.tm_year = 70;
    xParts.tm_mon = 0;
    xParts.tm_mday = 1;
    return CTime(YTimeFromLocal(xParts));
}

int32_t CTime::GetSecond() const
{
    return TimeLocalField(m_iTime, &tm::tm_sec, 0);
}

int32_t CTime::GetMinute() const
{
    return TimeLocalField(m_iTime, &tm::tm_min, 0);
}

int32_t CTime::GetHour() const
{
    return TimeLocalField(m_iTime, &tm::tm_hour, 0);
}

int32_t CTime::GetDay() const
{
    return TimeLocalField(m_iTime, &tm::tm_mday, 0);
}

int32_t CTime::GetMonth() const
{
    return TimeLocalField(m_iTime, &tm::tm_mon, 1);
}

int32_t CTime::GetYear() const
{
    tm xParts{};
    if (!YTimeToLocal(m_iTime, xParts)) {
        return -1;
    }
    // Adds in 64 bits because tm_year plus 1900 can exceed the int range, which is why
    // TimeLocalField is not used here.
    const int64_t iYear = static_cast<int64_t>(xParts.tm_year) + 1900;
    return iYear <= INT32_MAX ? static_cast<int32_t>(iYear) : -1;
}

// Counts from Sunday as 0 to Saturday as 6.
int32_t CTime::GetDayOfWeek() const
{
    return TimeLocalField(m_iTime, &tm::tm_wday, 0);
}

// Counts from 1, so 1 January is day 1.
int32_t CTime::GetDayOfYear() const
{
    return TimeLocalField(m_iTime, &tm::tm_yday, 1);
}

// Uses the layout that FromDateTimeText reads.
YStr CTime::ToLongString() const
{
    return ToFormatString("%Y-%m-%d %H:%M:%S");
}

YStr CTime::ToLocaleString() const
{
    // In msvcrt the '#' selects the long form of the locale's date and time.
    return ToFormatString("%#c");
}

YStr CTime::ToFormatString(const char* p_pkFormat) const
{
    tm xParts{};
    // IsKnownFormat has to pass before strftime sees the format.
    if (p_pkFormat == nullptr || !IsKnownFormat(p_pkFormat) || !YTimeToLocal(m_iTime, xParts)) {
        return YStr();
    }
    char vcText[kiTimeTextBytes];
    // strftime leaves the buffer undefined when the text does not fit.
    if (std::strftime(vcText, sizeof(vcText), p_pkFormat, &xParts) == 0) {
        return YStr();
    }
    return YStr(vcText);
}
