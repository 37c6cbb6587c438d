// The base library's time and time span as scripts see them (library flag
// 0x10): span arithmetic and its cut to 32 bits, the two int constructors,
// date text read in local standard time, and time differences. Time zones
// are set through TZ as the base library's time tests set them.
#include "ZslcCompileRig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// The process's time zone, set for the life of the object.
class CTimeZoneSetting
{
public:
    explicit CTimeZoneSetting(const char* p_pkZone)
    {
        const char* pkOld = std::getenv("TZ");
        m_bHadOld = pkOld != nullptr;
        m_sOld = m_bHadOld ? pkOld : "";
        Apply(p_pkZone);
    }
    ~CTimeZoneSetting() { Apply(m_bHadOld ? m_sOld.c_str() : nullptr); }
    CTimeZoneSetting(const CTimeZoneSetting&) = delete;
    CTimeZoneSetting& operator=(const CTimeZoneSetting&) = delete;

private:
    static void Apply(const char* p_pkZone)
    {
#ifdef _WIN32
        _putenv((std::string("TZ=") + (p_pkZone != nullptr ? p_pkZone : "")).c_str());
        _tzset();
#else
        if (p_pkZone != nullptr) {
            setenv("TZ", p_pkZone, 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
#endif
    }

    bool m_bHadOld = false;
    std::string m_sOld;
};

std::string RunTimeScript(const std::string& p_krBody)
{
    return RunMainBody(p_krBody, 0x10);
}

TEST(BaseLibTime, SpanArithmeticAndItsCutTo32Bits)
{
    const char* pkBody = R"(
        var CTimeSpan xD;
        xD = CTimeSpan.OneDay() * 2.5;
        SPRINT(xD.ToString() + " ");
        IPRINT(xD.GetDays());
        IPRINT(xD.GetHours());
        var ^CTimeSpan pxN;
        pxN = new CTimeSpan(-90);
        var CTimeSpan xN;
        xN = pxN^;
        delete pxN;
        IPRINT(xN.GetMinutes());
        IPRINT(xN.GetSeconds());
        SPRINT(xN.ToString() + "\n");
        var CTimeSpan xZero;
        xZero = xD / 0.0;
        SPRINT(xZero.ToString() + " ");
        // 0 times the infinite 1 / 0: NaN without the VM's own division.
        var Quat qZero;
        qZero.Clear();
        var real fNaN;
        fNaN = qZero.GetNormalized().GetX();
        SPRINT((xD * fNaN).ToString() + " ");
        SPRINT((xD * 100000.0).ToString() + " ");
        SPRINT((xD * -9999.0).ToString() + "\n");
        var ^CTimeSpan pxA;
        pxA = new CTimeSpan(100);
        var CTimeSpan xA;
        xA = pxA^;
        delete pxA;
        xA *= 1.5;
        SPRINT(xA.ToString() + " ");
        xA /= 4.0;
        SPRINT(xA.ToString() + " ");
        xA += CTimeSpan.OneMinute();
        xA -= CTimeSpan.OneSecond();
        SPRINT(xA.ToString() + " ");
        SPRINT((xA + CTimeSpan.OneHour() - CTimeSpan.FromString("-7")).ToString() + "\n");
        BPRINT(xN < xA);
        BPRINT(xN >= xA);
        BPRINT(xA == CTimeSpan.FromString("96"));
        BPRINT(xA != xN);
)";
    EXPECT_EQ(RunTimeScript(pkBody), "216000 2 \n60 \n-1 \n-90 \n-90\n-2147483648 -2147483648 -2147483648 "
                                     "-2147483648\n150 37 96 3703\ntrue \nfalse \ntrue \ntrue \n");
}

TEST(BaseLibTime, IntConstructorsAndTicks)
{
    const char* pkBody = R"(
        var ^CTime pxT;
        pxT = new CTime(-1);
        var CTime xT;
        xT = pxT^;
        delete pxT;
        IPRINT(xT.GetTotalSeconds());
        IPRINT(xT.GetTotalDays());
        var CTime xTick;
        xTick = CTime.TimeFromSystemTick(-1);
        IPRINT(xTick.GetTotalSeconds());
        IPRINT(xTick.GetTotalDays());
        BPRINT(xTick < CTime.GetNullTime());
        BPRINT(xT > xTick);
)";
    // 4294967295 seconds are 49710 days; -1 second is day 0.
    EXPECT_EQ(RunTimeScript(pkBody), "-1 \n49710 \n-1 \n0 \ntrue \ntrue \n");
}

TEST(BaseLibTime, DateTextIsLocalStandardTime)
{
    const char* pkBody = R"(
        var CTime xT;
        xT = CTime.FromString("2006-09-01 12:30:00");
        IPRINT(xT.GetTotalSeconds());
        SPRINT(xT.ToString() + "\n");
        IPRINT(CTime.FromString("06-09-01 12:30:00").GetYear());
        IPRINT(CTime.FromString("85-01-01 00:00:00").GetYear());
        BPRINT(CTime.FromString("2006-13-01 12:30:00") == CTime.GetNullTime());
        BPRINT(CTime.FromString("first of May") == CTime.GetNullTime());
        SPRINT("<" + xT.ToFormatString("%Q") + ">");
        SPRINT("<" + xT.ToFormatString("%M%%") + ">\n");
        IPRINT(xT.GetMonth());
        IPRINT(xT.GetDay());
        IPRINT(xT.GetDayOfWeek());
        IPRINT(xT.GetDayOfYear());
        SPRINT(xT.GetDatePart().ToString() + "\n");
)";
    // 2006-09-01 00:00:00 UTC is 1157068800.
    const std::string sRest = "2006 \n1985 \ntrue \ntrue \n<><30%>\n9 \n1 \n5 \n244 \n2006-09-01 00:00:00\n";
    {
        CTimeZoneSetting xZone("ABC-2");
        EXPECT_EQ(RunTimeScript(pkBody), "1157106600 \n2006-09-01 12:30:00\n" + sRest);
    }
    {
        // Daylight saving time is in force on that day, and the fields are
        // read as standard time, one hour ahead of UTC.
        CTimeZoneSetting xZone("CET-1CEST");
        const std::string sPrinted = RunTimeScript(pkBody);
        EXPECT_EQ(sPrinted.substr(0, 12), "1157110200 \n");
#ifndef _WIN32
        // So the text shows one hour more. (Wine's C runtime applies no
        // daylight saving rules of TZ when it breaks a time down.)
        EXPECT_EQ(sPrinted, "1157110200 \n2006-09-01 13:30:00\n" + sRest);
#endif
    }
}

TEST(BaseLibTime, TimeMinusTimeIsASpanThatAddsBack)
{
    const char* pkBody = R"(
        var CTime xA;
        xA = CTime.TimeFromDateTime(2006, 5, 1, 10, 20, 30);
        var CTime xB;
        xB = CTime.TimeFromDate(2006, 4, 30);
        var CTimeSpan xS;
        xS = xA - xB;
        SPRINT(xS.ToString() + " ");
        IPRINT(xS.GetHours());
        BPRINT(xB + xS == xA);
        var ^CTime pxC;
        pxC = new CTime(xB);
        var CTime xC;
        xC = pxC^;
        delete pxC;
        xC += xS;
        BPRINT(xC == xA);
        xC -= xS;
        BPRINT(xC == xB);
        BPRINT(xA - xS == xB);
        SPRINT((xB - xA).ToString() + "\n");
        SPRINT(xA.GetTimePart().ToString() + "\n");
)";
    CTimeZoneSetting xZone("ABC-2");
    EXPECT_EQ(RunTimeScript(pkBody), "123630 34 \ntrue \ntrue \ntrue \ntrue \n-123630\n1970-01-01 10:20:30\n");
}

}  // namespace
