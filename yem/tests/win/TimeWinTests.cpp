/*
 * Checks CTime: reading text, building times from fields, splitting them into calendar parts and
 * formatting them. Results depend on the process's time zone, so each test sets one through
 * ZoneSetting, mostly a fixed two hours ahead of UTC, and expected values are UTC seconds less
 * that offset. Failures are expected as values: a null time, -1 for a field or empty text. The
 * time zone belongs to the whole process, so these tests cannot share it with threads that need
 * another one.
 */
#include "yem/yTime.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// The process's time zone, set for the life of the object.
class ZoneSetting
{
public:
    explicit ZoneSetting(const char* p_pkZone)
    {
        const char* pkOld = std::getenv("TZ");
        m_bHadOld = pkOld != nullptr;
        // Copied before Apply runs, because changing the environment may invalidate the pointer
        // from getenv.
        m_sOld = m_bHadOld ? pkOld : "";
        Apply(p_pkZone);
    }
    ~ZoneSetting() { Apply(m_bHadOld ? m_sOld.c_str() : nullptr); }

private:
    static void Apply(const char* p_pkZone)
    {
        // With null the text is just "TZ=", which removes the variable in the Microsoft C library;
        // this is how the destructor restores an unset one.
        _putenv((std::string("TZ=") + (p_pkZone != nullptr ? p_pkZone : "")).c_str());
        // The library keeps its own copy of the zone data and has to be told to read TZ again.
        _tzset();
    }

    bool m_bHadOld = false;
    std::string m_sOld;
};

// 2006-05-01 00:00:00 UTC.
const int64_t kiMay2006Utc = 1146441600;

// Local time two hours ahead of UTC all year.
class TimeTest : public testing::Test
{
protected:
    // In TZ text the number is what must be added to local time to reach UTC, so -2 means two
    // hours ahead. No second zone name follows, hence no daylight saving.
    ZoneSetting m_xZone{"ABC-2"};
};

TEST_F(TimeTest, DateTimeTextIsReadInLocalTime)
{
    struct Case
    {
        const char* m_pkText;
        int64_t m_iTime;
    };
    // Short years from 80 up belong to the 1900s and those below to the 2000s: 80 gives 1980, 79
    // gives 2079 and 5 gives 2005. Local midnight is 22:00 UTC on the day before, hence the 7200
    // taken off; 10:20:30 adds 36000 + 1200 + 30 = 37230.
    const Case vxCases[] = {
        {"2006-05-01 00:00:00", kiMay2006Utc - 7200},
        {"06-5-1 0:0:0", kiMay2006Utc - 7200},
        {"  2006-05-01   0:0:0 and more", kiMay2006Utc - 7200},
        {"2006-05-01 10:20:30", kiMay2006Utc - 7200 + 37230},
        {"99-12-31 23:59:59", 946684799 - 7200},
        {"5-01-01 00:00:00", 1104537600 - 7200},
        {"80-01-01 00:00:00", 315532800 - 7200},
        {"79-01-01 00:00:00", 3439756800 - 7200},
        {"2006-02-31 00:00:00", 1141344000 - 7200},  // the C library rolls over to 3 March
    };
    for (const Case& krCase : vxCases) {
        EXPECT_EQ(krCase.m_iTime, CTime::FromDateTimeText(krCase.m_pkText).GetValue()) << krCase.m_pkText;
    }
}

TEST_F(TimeTest, InvalidDateTimeTextGivesTheNullTime)
{
    // Covers fields just outside their range, missing seconds, wrong separators, text without a
    // date, and numbers too large for 32 bits.
    const char* const vpkTexts[] = {
        "2006-13-01 10:00:00",
        "2006-00-01 10:00:00",
        "2006-05-32 10:00:00",
        "2006-05-00 10:00:00",
        "2006-05-01 24:00:00",
        "2006-05-01 10:60:00",
        "2006-05-01 10:00:60",
        "2006-05-01 -1:00:00",
        "2006-05-01 10:00",
        "2006-05-01T10:00:00",
        "2006/05/01 10:00:00",
        "",
        "garbage",
        "99999999999-01-01 00:00:00",
        "2006-05-01 10:00:99999999999",
    };
    for (const char* pkText : vpkTexts) {
        EXPECT_TRUE(CTime::FromDateTimeText(pkText).IsNull()) << pkText;
    }
    EXPECT_TRUE(CTime::FromDateTimeText(nullptr).IsNull());
}

TEST_F(TimeTest, DatesAreBuiltFromTheFieldsAsGiven)
{
    EXPECT_EQ(kiMay2006Utc - 7200, CTime::TimeFromDate(2006, 5, 1).GetValue());
    EXPECT_EQ(kiMay2006Utc - 7200 + 37230, CTime::TimeFromDateTime(2006, 5, 1, 10, 20, 30).GetValue());
    // 31 April comes out as 1 May.
    EXPECT_EQ(kiMay2006Utc - 7200, CTime::TimeFromDate(2006, 4, 31).GetValue());  // passed on unchecked
}

TEST_F(TimeTest, CalendarFieldsAreLocal)
{
    const CTime xNewYear = CTime::TimeFromDateTime(2006, 1, 1, 0, 0, 0);  // a Sunday
    EXPECT_EQ(2006, xNewYear.GetYear());
    EXPECT_EQ(1, xNewYear.GetMonth());
    EXPECT_EQ(1, xNewYear.GetDay());
    EXPECT_EQ(1, xNewYear.GetDayOfYear());
    // Days of the week count from 0 for Sunday, while months, days and days of the year count from
    // 1.
    EXPECT_EQ(0, xNewYear.GetDayOfWeek());

    const CTime xLate = CTime(kiMay2006Utc + 37230);  // 12:20:30 local
    EXPECT_EQ(12, xLate.GetHour());
    EXPECT_EQ(20, xLate.GetMinute());
    EXPECT_EQ(30, xLate.GetSecond());
    EXPECT_EQ(1, xLate.GetDayOfWeek());
    // 31 + 28 + 31 + 30 + 1 = 121.
    EXPECT_EQ(121, xLate.GetDayOfYear());
    EXPECT_EQ(366, CTime::TimeFromDate(2008, 12, 31).GetDayOfYear());
}

TEST_F(TimeTest, DateAndTimePartsSplitTheLocalTime)
{
    const CTime xTime = CTime::TimeFromDateTime(2006, 5, 1, 10, 20, 30);
    EXPECT_EQ(CTime::TimeFromDate(2006, 5, 1), xTime.GetDatePart());
    EXPECT_EQ(CTime::TimeFromDateTime(1970, 1, 1, 10, 20, 30), xTime.GetTimePart());
    // The time part is a moment on 1 January 1970 in local time, not a number of seconds since
    // midnight: 10:20:30 gives 30030 here instead of 37230.
    EXPECT_EQ(37230 - 7200, xTime.GetTimePart().GetValue());
}

TEST_F(TimeTest, TextForms)
{
    const CTime xTime = CTime::TimeFromDateTime(2006, 5, 1, 10, 20, 30);
    EXPECT_STREQ("2006-05-01 10:20:30", xTime.ToLongString().c_str());
    EXPECT_STREQ("01.05.2006 10h", xTime.ToFormatString("%d.%m.%Y %Hh").c_str());
    EXPECT_STREQ("Monday %", xTime.ToFormatString("%A %%").c_str());
    // The layout depends on the locale, so the test looks just for the year.
    EXPECT_NE(nullptr, std::strstr(xTime.ToLocaleString().c_str(), "2006")) << xTime.ToLocaleString().c_str();
}

TEST_F(TimeTest, FormatsTheLibraryCouldRejectGiveEmptyText)
{
    const CTime xTime = CTime::TimeFromDate(2006, 5, 1);
    // The Microsoft library treats a bad format as an invalid parameter, which by default ends the
    // process, so such formats must not reach it. %F is refused as well, although standard C knows
    // it.
    for (const char* pkFormat : {"%Q", "%Y %", "%#", "%Ey", "%F"}) {
        EXPECT_TRUE(xTime.ToFormatString(pkFormat).IsEmpty()) << pkFormat;
    }
    EXPECT_TRUE(xTime.ToFormatString(nullptr).IsEmpty());
}

TEST_F(TimeTest, TextBeyondOneHundredTwentySevenCharactersIsEmpty)
{
    const CTime xTime = CTime::TimeFromDate(2006, 5, 1);
    EXPECT_EQ(127, xTime.ToFormatString(std::string(127, 'x').c_str()).GetLength());
    EXPECT_TRUE(xTime.ToFormatString(std::string(128, 'x').c_str()).IsEmpty());
    std::string sYears;
    // The format has 80 characters but would expand to 160, which shows that the limit applies to
    // the result too.
    for (int32_t i = 0; i < 40; ++i) {
        sYears += "%Y";
    }
    EXPECT_TRUE(xTime.ToFormatString(sYears.c_str()).IsEmpty());
}

TEST(Time, ValuesBeyondTheCalendarFailSoftly)
{
    ZoneSetting xZone("ABC-2");
    // Both ends of the 64-bit range lie far outside any calendar date the library can convert.
    for (int64_t iValue : {INT64_MAX, INT64_MIN}) {
        const CTime xTime(iValue);
        EXPECT_EQ(-1, xTime.GetYear());
        EXPECT_EQ(-1, xTime.GetMonth());
        EXPECT_EQ(-1, xTime.GetDayOfYear());
        EXPECT_EQ(-1, xTime.GetDatePart().GetValue());
        EXPECT_EQ(-1, xTime.GetTimePart().GetValue());
        EXPECT_TRUE(xTime.ToLongString().IsEmpty());
    }
}

TEST(Time, FieldsAreReadAsStandardTimeWhenDaylightSavingIsInForce)
{
    ZoneSetting xZone("CET-1CEST");
    const CTime xTime = CTime::FromDateTimeText("06-5-1 0:0:0");
    // Daylight saving is in force on 1 May, when midnight would be 7200 seconds before UTC
    // midnight. The expected 3600 shows that the fields are taken as standard time.
    EXPECT_EQ(kiMay2006Utc - 3600, xTime.GetValue());
    EXPECT_EQ(CTime::TimeFromDate(2006, 5, 1), xTime);
}

TEST_F(TimeTest, DatesOutsideTheLibraryRangeGiveTheNullTime)
{
    // The C library places nothing before 1970 or after 3000.
    EXPECT_TRUE(CTime::FromDateTimeText("1969-12-31 00:00:00").IsNull());
    EXPECT_TRUE(CTime::FromDateTimeText("3001-01-01 00:00:00").IsNull());
    EXPECT_EQ(-1, CTime::TimeFromDate(3001, 1, 1).GetValue());
    // One day before 1970 can be stored as a value, but its calendar fields cannot be read.
    EXPECT_EQ(-1, CTime(-86400).GetYear());
}

}  // namespace
