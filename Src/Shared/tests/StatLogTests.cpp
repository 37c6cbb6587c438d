/*
 * Checks the text that CStatLog produces, both as single lines and as whole files on disk. A fixed
 * clock, a made-up host and a temporary config go in through CEnv, so stamps, file names and
 * SYSINFO lines can be compared literally. The formatting tests call FormatLine on a log that was
 * not opened, while the others go through Open, Write and Close or the destructor and then read
 * the file back. The last two tests cover refusals: logging switched off, unsuitable document
 * types and a folder that can't be made.
 */
#include "ConfigTestSupport.h"
#include "zem/zemStatLog.h"
#include "zem/zemVersionInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace ZEM;

namespace {

// 2007-01-19 13:38:05.250 UTC.
constexpr int64_t kiStatTestTime = 1169213885250;

int64_t StatTestClock()
{
    return kiStatTestTime;
}

bool StatTestMakeFolder(const char* p_pkPath)
{
    // create_directories also returns false when the folder already exists, so the answer comes
    // from is_directory and a second Open into the same folder still succeeds.
    std::error_code xError;
    std::filesystem::create_directories(p_pkPath, xError);
    return std::filesystem::is_directory(p_pkPath);
}

void StatTestHost(SStatHostInfo& po_rxInfo)
{
    po_rxInfo.m_sOsText = "Windows XP Service Pack 2";
    po_rxInfo.m_viOsVersion = {5, 1, 2, 2600};
    // The blanks at both ends are there to be trimmed; the preamble is expected to show "Intel
    // Pentium 4".
    po_rxInfo.m_sCpuText = "  Intel Pentium 4 ";
    po_rxInfo.m_iTotalMem = int64_t(512) * 1024 * 1024;
    // The preamble gives whole kilobytes, rounded down: 3 * 1024 * 1024 + 1023 bytes become
    // RAMAVAIL 3072, not 3073.
    po_rxInfo.m_iAvailMem = int64_t(3) * 1024 * 1024 + 1023;
    po_rxInfo.m_sNicAddress = "00112233aabb";
    po_rxInfo.m_sHostName = "gamebox";
    po_rxInfo.m_viLocalAddress = {192, 168, 1, 5};
    // Only the first two addresses are expected as LOCALIP lines. {0, 1, 2, 3} is not printed, and
    // neither is the address behind it.
    po_rxInfo.m_vxAddresses = {{192, 168, 1, 5}, {10, 0, 0, 7}, {0, 1, 2, 3}, {10, 0, 0, 8}};
}

const char* const kpkStatTestStamp = "2007-01-19 13:38:05.250";

class StatLogTest : public ::testing::Test
{
protected:
    CStatLog::CEnv Env()
    {
        // The log gets a pointer to the fixture's config, so a log must not outlive the fixture.
        return CStatLog::CEnv{&m_xConfig.Get(), &StatTestClock, &StatTestMakeFolder, &StatTestHost};
    }
    std::string LogsFolder() { return std::string(m_xConfig.Get().GetDocumentsProductPath().c_str()) + "Logs"; }
    static std::string ReadFile(const std::string& p_krPath)
    {
        // Binary mode keeps CR LF as written; text mode on Windows would turn it into LF and Lines
        // would find no line ends.
        std::ifstream xIn(p_krPath, std::ios::binary);
        std::stringstream xText;
        xText << xIn.rdbuf();
        return xText.str();
    }
    // The lines without their CR LF; a line without one fails the test.
    static std::vector<std::string> Lines(const std::string& p_krText)
    {
        std::vector<std::string> vsLines;
        size_t iStart = 0;
        for (size_t iEnd; (iEnd = p_krText.find("\r\n", iStart)) != std::string::npos; iStart = iEnd + 2) {
            vsLines.push_back(p_krText.substr(iStart, iEnd - iStart));
        }
        // After the loop iStart stands behind the last CR LF, so it equals the size only when
        // nothing follows. An empty text passes and gives no lines.
        EXPECT_EQ(iStart, p_krText.size()) << "text after the last CR LF";
        return vsLines;
    }
    std::string Line(CStatLog& p_rxLog, const char* p_pkName, const char* p_pkSignature,
                     std::initializer_list<CStatLogValue> p_xValues)
    {
        return p_rxLog.FormatLine(kiStatTestTime, p_pkName, p_pkSignature, p_xValues).c_str();
    }

    modeltest::CTempConfig m_xConfig;
};

TEST_F(StatLogTest, RecordLinesHaveTheirFieldsAndQuoting)
{
    CStatLog xLog(Env());
    const std::string sStamp = std::string("0,") + kpkStatTestStamp + ",";
    // A line is filled up to six value fields, so two values leave four empty ones. Quotes inside
    // a string value are doubled.
    EXPECT_EQ(Line(xLog, "EVT", "is", {5, "a\"b"}), sStamp + "EVT,5,\"a\"\"b\",,,,\r\n");
    EXPECT_EQ(Line(xLog, "LOGSTART", "", {}), sStamp + "LOGSTART,,,,,,\r\n");
    // Six fields are a minimum, not a limit: a seventh value makes the line longer.
    EXPECT_EQ(Line(xLog, "SEVEN", "iiiiiii", {1, 2, 3, 4, 5, 6, 7}), sStamp + "SEVEN,1,2,3,4,5,6,7\r\n");
    EXPECT_EQ(Line(xLog, "VEC", "v", {std::array<float, 3>{1.0f, 2.5f, 3.0f}}), sStamp + "VEC,\"[1 2.5 3]\",,,,,\r\n");
    EXPECT_EQ(Line(xLog, "REAL", "dfx", {0.1, 0.1}), sStamp + "REAL,0.100000,0.100000,,,,\r\n");
    EXPECT_EQ(Line(xLog, "BIG", "d", {1.0e10}), sStamp + "BIG,10000000000.000000,,,,,\r\n");
    const std::string sHuge = Line(xLog, "HUGE", "f", {-1.0e308});
    // -1e308 has 309 digits before the point; with the sign and ".000000" the field is 317
    // characters long and must not be cut.
    EXPECT_EQ(sHuge.size(),
              sStamp.size() + std::string("HUGE,-1").size() + 308 + std::string(".000000,,,,,\r\n").size());

    xLog.SetPrefix("a,b");
    EXPECT_EQ(xLog.GetPrefix(), "a,b");
    // The prefix and the name are quoted only when their text needs it; "0" and "EVT" above stay
    // bare.
    EXPECT_EQ(Line(xLog, "x\r\ny", "", {}), std::string("\"a,b\",") + kpkStatTestStamp + ",\"x\r\ny\",,,,,,\r\n");
    xLog.SetPrefix("q\"1");
    EXPECT_EQ(Line(xLog, "EVT", "", {}), std::string("\"q\"\"1\",") + kpkStatTestStamp + ",EVT,,,,,,\r\n");
}

TEST_F(StatLogTest, ValuesOfTheWrongKindOrMissingGiveEmptyFields)
{
    CStatLog xLog(Env());
    const std::string sStamp = std::string("0,") + kpkStatTestStamp + ",";
    modeltest::CLogCapture xCapture;
    // The i meets a text, the s meets a number and the v has no value left: three empty fields and
    // one log line for each.
    EXPECT_EQ(Line(xLog, "BAD", "isv", {"text", 5}), sStamp + "BAD,,,,,,\r\n");
    EXPECT_EQ(xCapture.Lines().size(), 3u);
    xCapture.Clear();
    // A wrong value still uses up its place, so the 4 lands in the second field and not in the
    // first.
    EXPECT_EQ(Line(xLog, "LATER", "si", {3, 4}), sStamp + "LATER,,4,,,,\r\n");
    EXPECT_EQ(xCapture.Lines().size(), 1u);
}

TEST(StatLogTimeTest, TimesFormatInUtc)
{
    const struct
    {
        int64_t m_iMs;
        const char* m_pkText;
    } kaxCases[] = {
        {0, "1970-01-01 00:00:00.000"},
        {kiStatTestTime, "2007-01-19 13:38:05.250"},
        {951782400999, "2000-02-29 00:00:00.999"},
        {-1, "1969-12-31 23:59:59.999"},
        {4102444799000, "2099-12-31 23:59:59.000"},
    };
    for (const auto& krCase : kaxCases) {
        // For -1 the division must round down, not toward zero, to reach the last millisecond of
        // 1969.
        EXPECT_EQ(CStatLog::FormatTime(krCase.m_iMs), krCase.m_pkText) << krCase.m_iMs;
    }
}

TEST_F(StatLogTest, OpenWritesThePreambleAndCloseEndsTheDocument)
{
    m_xConfig.Get().SetS("Global/HostID", "77");
    CStatLog xLog(Env());
    ASSERT_TRUE(xLog.Open("Test"));
    // The 13 digits of the clock's time are padded with zeros to 16 in the file name.
    const std::string sPath = LogsFolder() + "/Test_0001169213885250.log";
    EXPECT_EQ(std::filesystem::path(xLog.GetFileName().c_str()), std::filesystem::path(sPath));
    xLog.Write("EVT", "is", {5, "a\"b"});
    xLog.Close();
    EXPECT_FALSE(xLog.IsOpen());

    const std::string sVersion = CVersionInfo::GetVersionString().c_str();
    std::vector<std::string> vsExpected = {
        "LOGSTART,,,,,,",
        "DOCTYPE,\"Test\",,,,,",
        "DOCVERSION,\"1.0\",,,,,",
        "SYSINFO,\"HOSTID\",\"77\",,,,",
        "SYSINFO,\"OSVERSION\",\"Windows XP Service Pack 2\",\"5.1.2.2600\",,,",
        "SYSINFO,\"CPU\",\"Intel Pentium 4\",,,,",
        "SYSINFO,\"RAMTOTAL\",524288,,,,",
        "SYSINFO,\"RAMAVAIL\",3072,,,,",
        "SYSINFO,\"NICADDRESS\",\"00112233aabb\",,,,",
        "SYSINFO,\"GAMEVERSION\",\"" + sVersion + "\",,,,",
        "SYSINFO,\"TCPINFO\",\"gamebox\",\"192.168.1.5\",,,",
        "SYSINFO,\"LOCALIP\",\"192.168.1.5\",,,,",
        "SYSINFO,\"LOCALIP\",\"10.0.0.7\",,,,",
        "EVT,5,\"a\"\"b\",,,,",
        "LOGEND,,,,,,",
    };
    for (std::string& rsLine : vsExpected) {
        // The prefix stays "0" although HostID is 77; the host id shows only in its SYSINFO line.
        rsLine = std::string("0,") + kpkStatTestStamp + "," + rsLine;
    }
    EXPECT_EQ(Lines(ReadFile(sPath)), vsExpected);
    // Looking up the missing switch must not add it to the config.
    EXPECT_FALSE(m_xConfig.Get().Exists("Global/EnableStatLogging"));
}

TEST_F(StatLogTest, SecondOpenEndsTheFirstDocumentAndTheEndWritesLogEnd)
{
    std::string sFirst;
    std::string sSecond;
    {
        // The inner scope destroys the log before the files are read, since the second LOGEND
        // comes from the destructor.
        CStatLog xLog(Env());
        ASSERT_TRUE(xLog.Open("First"));
        sFirst = xLog.GetFileName().c_str();
        ASSERT_TRUE(xLog.Open("Second"));
        sSecond = xLog.GetFileName().c_str();
        xLog.Write("AFTER", "", {});
    }
    const std::string sEnd = std::string("0,") + kpkStatTestStamp + ",LOGEND,,,,,,";
    std::vector<std::string> vsFirst = Lines(ReadFile(sFirst));
    std::vector<std::string> vsSecond = Lines(ReadFile(sSecond));
    ASSERT_GE(vsFirst.size(), 2u);
    ASSERT_GE(vsSecond.size(), 3u);
    EXPECT_EQ(vsFirst.back(), sEnd);
    EXPECT_EQ(ReadFile(sFirst).find(",AFTER,"), std::string::npos);
    EXPECT_EQ(vsSecond.back(), sEnd);
    EXPECT_NE(vsSecond[vsSecond.size() - 2].find(",AFTER,"), std::string::npos);
}

TEST_F(StatLogTest, OpenFailsWhenOffOrTheTypeIsNoPlainName)
{
    {
        CStatLog xLog(Env());
        ASSERT_TRUE(xLog.Open("Good"));
        m_xConfig.Get().SetS("Global/EnableStatLogging", "0");
        // The refused Open still ends the document that was open before, so the Write below has no
        // file to go to.
        EXPECT_FALSE(xLog.Open("Test"));
        EXPECT_FALSE(xLog.IsOpen());
        xLog.Write("EVT", "", {});
        m_xConfig.Get().SetS("Global/EnableStatLogging", "1");
    }
    const char* const kapkBad[] = {"..\\x", "../x", "a/b", "a\\b", "C:x", "x\"y", "a|b", nullptr};
    for (const char* pkType : kapkBad) {
        modeltest::CLogCapture xCapture;
        CStatLog xLog(Env());
        EXPECT_FALSE(xLog.Open(pkType)) << (pkType != nullptr ? pkType : "null");
        EXPECT_FALSE(xLog.IsOpen());
        EXPECT_EQ(xCapture.Lines().size(), 1u);
    }
    // Only the one good document exists anywhere below the folders.
    size_t iLogs = 0;
    for (const auto& krEntry : std::filesystem::recursive_directory_iterator(m_xConfig.Dir().Path())) {
        // Counting files, not only return values, shows that a refused type left nothing behind,
        // even outside the Logs folder.
        iLogs += krEntry.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(iLogs, 1u);
}

TEST_F(StatLogTest, FolderThatCannotBeMadeFailsTheOpen)
{
    CStatLog::CEnv xEnv = Env();
    xEnv.m_pfMakeFolder = [](const char*) { return false; };
    CStatLog xLog(xEnv);
    modeltest::CLogCapture xCapture;
    EXPECT_FALSE(xLog.Open("Test"));
    EXPECT_FALSE(xLog.IsOpen());
    EXPECT_TRUE(xCapture.Has("can't create folder"));
}

}  // namespace
