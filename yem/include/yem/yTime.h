#pragma once
#include "yem/yStr.h"

#include <compare>
#include <cstdint>

// Seconds since 1970-01-01 00:00:00 UTC; 0 is the null time. Calendar fields
// and text forms use the local time zone. Where the C library cannot break a
// value down (far before 1970 or beyond its range) the fields are -1, the
// date and time parts are -1 and the texts are empty. The clock and the
// local time zone come from the platform's C library (yTimeLocal.h).
class CTime
{
public:
    // The fields of a "year-month-day hour:minute:second" text.
    struct CDateFields
    {
        int32_t m_iYear = 0;
        int32_t m_iMonth = 0;
        int32_t m_iDay = 0;
        int32_t m_iHour = 0;
        int32_t m_iMinute = 0;
        int32_t m_iSecond = 0;
    };

    CTime() = default;
    explicit CTime(int64_t p_iSeconds) : m_iTime(p_iSeconds) {}

    static CTime CurrentTime();
    // Decimal text as a 32-bit number, widened with its sign; values beyond
    // the 32-bit range saturate.
    static CTime FromText(const char* p_pkText);
    // "year-month-day hour:minute:second" read as local standard time; a
    // two- or three-digit year is completed (80..999 +1900, below 80 +2000).
    // Text that is short, out of range or no calendar date gives the null time.
    static CTime FromDateTimeText(const char* p_pkText);
    // Local standard time of the fields as given (no range checks); -1 when
    // the C library cannot place them.
    static CTime TimeFromDate(int32_t p_iYear, int32_t p_iMonth, int32_t p_iDay);
    static CTime TimeFromDateTime(int32_t p_iYear, int32_t p_iMonth, int32_t p_iDay, int32_t p_iHour, int32_t p_iMinute,
                                  int32_t p_iSecond);
    // FromDateTimeText's reading without the calendar: the fields with the
    // year completed; false for text that is short or has a field out of
    // range (a day is only checked against 1..31).
    static bool ReadDateTimeText(const char* p_pkText, CDateFields& po_rxFields);

    int64_t GetValue() const { return m_iTime; }
    bool IsNull() const { return m_iTime == 0; }

    // The same day at 00:00:00 local time.
    CTime GetDatePart() const;
    // The time of day placed on 1 January 1970, local time.
    CTime GetTimePart() const;

    int32_t GetSecond() const;
    int32_t GetMinute() const;
    int32_t GetHour() const;
    int32_t GetDay() const;
    int32_t GetMonth() const;      // 1..12
    int32_t GetYear() const;       // full year
    int32_t GetDayOfWeek() const;  // 0..6, Sunday 0
    int32_t GetDayOfYear() const;  // 1..366

    // "%d" of the low 32 bits.
    YStr ToNumberString() const;
    // "%Y-%m-%d %H:%M:%S".
    YStr ToLongString() const;
    // The locale's long date and time.
    YStr ToLocaleString() const;
    // strftime with the caller's format, at most 127 characters. Formats the
    // C library could reject (unknown conversions) give the empty string.
    YStr ToFormatString(const char* p_pkFormat) const;
    // Whether the C library knows every conversion of the strftime format;
    // false for null.
    static bool IsKnownFormat(const char* p_pkFormat);

    auto operator<=>(const CTime& p_krOther) const = default;

private:
    int64_t m_iTime = 0;
};

static_assert(sizeof(CTime) == 8, "a time is one 64-bit count");
