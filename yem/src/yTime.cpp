#include "yTime.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Bytes strftime may write, terminating zero included.
const size_t kiTextBytes = 128;

// Conversions msvcrt's strftime knows (with an optional '#'). Any other goes
// to its invalid-parameter handler, which may end the program, and formats
// can come from scripts.
const char kacFormatLetters[] = "aAbBcdHIjmMpSUwWxXyYzZ%";

bool ToLocal(int64_t p_iTime, tm& po_rxParts)
{
#if defined(_WIN32)
    const __time64_t iTime = p_iTime;
    return _localtime64_s(&po_rxParts, &iTime) == 0;
#else
    const time_t iTime = static_cast<time_t>(p_iTime);
    return localtime_r(&iTime, &po_rxParts) != nullptr;
#endif
}

int64_t FromLocal(tm& p_rxParts)
{
#if defined(_WIN32)
    return _mktime64(&p_rxParts);
#else
    return mktime(&p_rxParts);
#endif
}

// mktime of the fields as local standard time; -1 when they cannot be placed.
int64_t MakeLocal(int64_t p_iYear, int64_t p_iMonth, int32_t p_iDay, int32_t p_iHour, int32_t p_iMinute,
                  int32_t p_iSecond)
{
    const int64_t iYears = p_iYear - 1900;
    const int64_t iMonths = p_iMonth - 1;
    if (iYears < INT_MIN || iYears > INT_MAX || iMonths < INT_MIN) {
        return -1;
    }
    tm xParts{};
    xParts.tm_year = static_cast<int>(iYears);
    xParts.tm_mon = static_cast<int>(iMonths);
    xParts.tm_mday = p_iDay;
    xParts.tm_hour = p_iHour;
    xParts.tm_min = p_iMinute;
    xParts.tm_sec = p_iSecond;
    return FromLocal(xParts);
}

// One "%d" of scanf: white space, a sign and digits; false unless a number
// in the 32-bit range was read.
bool ReadNumber(const char*& p_rpkText, int32_t& po_riValue)
{
    char* pcEnd = nullptr;
    errno = 0;
    const long long iValue = std::strtoll(p_rpkText, &pcEnd, 10);
    if (pcEnd == p_rpkText || errno == ERANGE || iValue < INT32_MIN || iValue > INT32_MAX) {
        return false;
    }
    p_rpkText = pcEnd;
    po_riValue = static_cast<int32_t>(iValue);
    return true;
}

bool ReadChar(const char*& p_rpkText, char p_cExpected)
{
    if (*p_rpkText != p_cExpected) {
        return false;
    }
    ++p_rpkText;
    return true;
}

bool IsKnownFormat(const char* p_pkFormat)
{
    for (const char* pkAt = std::strchr(p_pkFormat, '%'); pkAt != nullptr; pkAt = std::strchr(pkAt, '%')) {
        ++pkAt;
        if (*pkAt == '#') {
            ++pkAt;
        }
        if (*pkAt == 0 || std::strchr(kacFormatLetters, *pkAt) == nullptr) {
            return false;
        }
        ++pkAt;
    }
    return true;
}

int32_t LocalField(int64_t p_iTime, int tm::*p_piField, int32_t p_iOffset)
{
    tm xParts{};
    return ToLocal(p_iTime, xParts) ? xParts.*p_piField + p_iOffset : -1;
}

}

CTime CTime::CurrentTime()
{
#if defined(_WIN32)
    return CTime(_time64(nullptr));
#else
    return CTime(time(nullptr));
#endif
}

CTime CTime::FromText(const char* p_pkText)
{
    const long long iValue = p_pkText != nullptr ? std::strtoll(p_pkText, nullptr, 10) : 0;
    return CTime(iValue < INT32_MIN ? INT32_MIN : (iValue > INT32_MAX ? INT32_MAX : iValue));
}

CTime CTime::FromDateTimeText(const char* p_pkText)
{
    if (p_pkText == nullptr) {
        return CTime();
    }
    int32_t iYear = 0, iMonth = 0, iDay = 0, iHour = 0, iMinute = 0, iSecond = 0;
    const char* pkAt = p_pkText;
    const bool bRead = ReadNumber(pkAt, iYear) && ReadChar(pkAt, '-') && ReadNumber(pkAt, iMonth) &&
                       ReadChar(pkAt, '-') && ReadNumber(pkAt, iDay) && ReadNumber(pkAt, iHour) &&
                       ReadChar(pkAt, ':') && ReadNumber(pkAt, iMinute) && ReadChar(pkAt, ':') &&
                       ReadNumber(pkAt, iSecond);
    if (!bRead || iMonth < 1 || iMonth > 12 || iDay < 1 || iDay > 31 || iHour < 0 || iHour > 23 || iMinute < 0 ||
        iMinute > 59 || iSecond < 0 || iSecond > 59) {
        return CTime();
    }
    int64_t iFullYear = iYear;
    if (iYear < 1000) {
        iFullYear += iYear >= 80 ? 1900 : 2000;
    }
    const int64_t iTime = MakeLocal(iFullYear, iMonth, iDay, iHour, iMinute, iSecond);
    // An impossible date is invalid text like any other, not 1969-12-31.
    return CTime(iTime == -1 ? 0 : iTime);
}

CTime CTime::TimeFromDate(int32_t p_iYear, int32_t p_iMonth, int32_t p_iDay)
{
    return CTime(MakeLocal(p_iYear, p_iMonth, p_iDay, 0, 0, 0));
}

CTime CTime::TimeFromDateTime(int32_t p_iYear, int32_t p_iMonth, int32_t p_iDay, int32_t p_iHour,
                              int32_t p_iMinute, int32_t p_iSecond)
{
    return CTime(MakeLocal(p_iYear, p_iMonth, p_iDay, p_iHour, p_iMinute, p_iSecond));
}

CTime CTime::GetDatePart() const
{
    tm xParts{};
    if (!ToLocal(m_iTime, xParts)) {
        return CTime(-1);
    }
    xParts.tm_hour = 0;
    xParts.tm_min = 0;
    xParts.tm_sec = 0;
    return CTime(FromLocal(xParts));
}

CTime CTime::GetTimePart() const
{
    tm xParts{};
    if (!ToLocal(m_iTime, xParts)) {
        return CTime(-1);
    }
    xParts.tm_year = 70;
    xParts.tm_mon = 0;
    xParts.tm_mday = 1;
    return CTime(FromLocal(xParts));
}

int32_t CTime::GetSecond() const
{
    return LocalField(m_iTime, &tm::tm_sec, 0);
}

int32_t CTime::GetMinute() const
{
    return LocalField(m_iTime, &tm::tm_min, 0);
}

int32_t CTime::GetHour() const
{
    return LocalField(m_iTime, &tm::tm_hour, 0);
}

int32_t CTime::GetDay() const
{
    return LocalField(m_iTime, &tm::tm_mday, 0);
}

int32_t CTime::GetMonth() const
{
    return LocalField(m_iTime, &tm::tm_mon, 1);
}

int32_t CTime::GetYear() const
{
    tm xParts{};
    if (!ToLocal(m_iTime, xParts)) {
        return -1;
    }
    const int64_t iYear = static_cast<int64_t>(xParts.tm_year) + 1900;
    return iYear <= INT32_MAX ? static_cast<int32_t>(iYear) : -1;
}

int32_t CTime::GetDayOfWeek() const
{
    return LocalField(m_iTime, &tm::tm_wday, 0);
}

int32_t CTime::GetDayOfYear() const
{
    return LocalField(m_iTime, &tm::tm_yday, 1);
}

YStr CTime::ToNumberString() const
{
    return YStr::Create("%d", static_cast<int32_t>(static_cast<uint32_t>(m_iTime)));
}

YStr CTime::ToLongString() const
{
    return ToFormatString("%Y-%m-%d %H:%M:%S");
}

YStr CTime::ToLocaleString() const
{
    return ToFormatString("%#c");
}

YStr CTime::ToFormatString(const char* p_pkFormat) const
{
    tm xParts{};
    if (p_pkFormat == nullptr || !IsKnownFormat(p_pkFormat) || !ToLocal(m_iTime, xParts)) {
        return YStr();
    }
    char vcText[kiTextBytes];
    // strftime leaves the buffer undefined when the text does not fit.
    if (std::strftime(vcText, sizeof(vcText), p_pkFormat, &xParts) == 0) {
        return YStr();
    }
    return YStr(vcText);
}
