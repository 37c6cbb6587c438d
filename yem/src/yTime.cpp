#include "yem/yTime.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Conversions msvcrt's strftime knows (with an optional '#'). Any other goes
// to its invalid-parameter handler, which may end the program, and formats
// can come from scripts.
const char kacFormatLetters[] = "aAbBcdHIjmMpSUwWxXyYzZ%";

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

}  // namespace

CTime CTime::FromText(const char* p_pkText)
{
    return CTime(YTextToInt32(p_pkText));
}

bool CTime::ReadDateTimeText(const char* p_pkText, CDateFields& po_rxFields)
{
    if (p_pkText == nullptr) {
        return false;
    }
    CDateFields xRead;
    const char* pkAt = p_pkText;
    const bool bRead = ReadNumber(pkAt, xRead.m_iYear) && ReadChar(pkAt, '-') && ReadNumber(pkAt, xRead.m_iMonth) &&
                       ReadChar(pkAt, '-') && ReadNumber(pkAt, xRead.m_iDay) && ReadNumber(pkAt, xRead.m_iHour) &&
                       ReadChar(pkAt, ':') && ReadNumber(pkAt, xRead.m_iMinute) && ReadChar(pkAt, ':') &&
                       ReadNumber(pkAt, xRead.m_iSecond);
    if (!bRead || xRead.m_iMonth < 1 || xRead.m_iMonth > 12 || xRead.m_iDay < 1 || xRead.m_iDay > 31 ||
        xRead.m_iHour < 0 || xRead.m_iHour > 23 || xRead.m_iMinute < 0 || xRead.m_iMinute > 59 || xRead.m_iSecond < 0 ||
        xRead.m_iSecond > 59) {
        return false;
    }
    // Below 1000 every year gets a century, so no sum leaves the 32-bit range.
    if (xRead.m_iYear < 1000) {
        xRead.m_iYear += xRead.m_iYear >= 80 ? 1900 : 2000;
    }
    po_rxFields = xRead;
    return true;
}

bool CTime::IsKnownFormat(const char* p_pkFormat)
{
    if (p_pkFormat == nullptr) {
        return false;
    }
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

YStr CTime::ToNumberString() const
{
    return YStr::Create("%d", static_cast<int32_t>(static_cast<uint32_t>(m_iTime)));
}
