/*
 * Checks the texts that WriteCrashReport hands to its output callback, one item per call, and
 * their order. Both callbacks are plain functions without a context argument, so data passes
 * through file-level statics: a test sets s_sInfo, Info returns it, and Collect appends to
 * s_vsItems. The list must be cleared before each report, or items of the previous one stay in it.
 */
#include "yCrashReport.h"
#include "yem/yPlatform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> s_vsItems;
YStr s_sInfo;

void Collect(const char* p_pkText)
{
    s_vsItems.push_back(p_pkText);
}

YStr Info()
{
    return s_sInfo;
}

const std::string kHeader = "Exception information -----------------\nWin32Exception at ";
const std::string kViolation =
    ": EXCEPTION_ACCESS_VIOLATION: The thread tried to read from or write to a virtual address for which it does "
    "not have the appropriate access.";

struct ReportCase
{
    const char* pkName;
    YCrashFacts xFacts;
    const char* pkInfo;  // null: no information function
    // The code address is printed with at least eight hex digits, so 0x401000 becomes 00401000. An
    // info line is expected just for non-empty text, an access line just when the data address is
    // known.
    std::vector<std::string> vsExpected;
};

YCrashFacts Facts(uint64_t p_iCode, uint64_t p_iData, bool p_bWrite, bool p_bHasData)
{
    YCrashFacts xFacts;
    xFacts.m_iCodeAddress = p_iCode;
    xFacts.m_iDataAddress = p_iData;
    xFacts.m_bWrite = p_bWrite;
    xFacts.m_bHasDataAddress = p_bHasData;
    return xFacts;
}

TEST(CrashReport, PrintsHeaderInformationAndAccessInOrder)
{
    const ReportCase vxCases[] = {
        {"read, no info",
         Facts(0x401000, 0x10, false, true),
         "",
         {kHeader + "00401000" + kViolation, "Invalid read access to 0x00000010"}},
        {"write with info",
         Facts(0x401000, 0x4560, true, true),
         "script line 7",
         {kHeader + "00401000" + kViolation, "Info: script line 7", "Invalid write access to 0x00004560"}},
        {"64-bit addresses keep every digit",
         Facts(0x7ff6a0001234, 0xfffff80000001000, true, true),
         nullptr,
         {kHeader + "7ff6a0001234" + kViolation, "Invalid write access to 0xfffff80000001000"}},
        {"unknown data address",
         Facts(0x401000, 0x10, false, false),
         "x",
         {kHeader + "00401000" + kViolation, "Info: x"}},
    };
    for (const ReportCase& krCase : vxCases) {
        s_vsItems.clear();
        s_sInfo = krCase.pkInfo;
        WriteCrashReport(krCase.xFacts, krCase.pkInfo != nullptr ? &Info : nullptr, &Collect);
        EXPECT_EQ(krCase.vsExpected, s_vsItems) << krCase.pkName;
    }
    s_sInfo.Empty();
}

TEST(CrashReport, LongInformationIsCutToTheDebugOutputLength)
{
    s_vsItems.clear();
    // The limit covers the whole item, prefix included: 5000 characters plus "Info: " come out as
    // exactly kiDebugPrintfMax. The access line must still follow uncut.
    s_sInfo = YStr(std::string(5000, 'i').c_str());
    WriteCrashReport(Facts(1, 2, false, true), &Info, &Collect);
    s_sInfo.Empty();
    ASSERT_EQ(3u, s_vsItems.size());
    EXPECT_EQ(size_t(kiDebugPrintfMax), s_vsItems[1].size());
    EXPECT_EQ("Info: iii", s_vsItems[1].substr(0, 9));
    EXPECT_EQ("Invalid read access to 0x00000002", s_vsItems[2]);
}

}  // namespace
