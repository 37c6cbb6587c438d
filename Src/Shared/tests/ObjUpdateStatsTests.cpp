/*
 * Checks the counters kept for object and player updates, the table of message sizes per row, and
 * the packet log that writes this table to a file. Sizes and flags go in through AddSize, AddFlags
 * or AddSample and are compared as text, so column order, names and separators are part of what is
 * fixed here. The message table takes its start second from a replaceable clock, and the tests
 * install a fixed one before they build a table whose start matters. The log then writes a table
 * and starts it anew whenever a later second arrives.
 */
#include "ModelTestSupport.h"
#include "zem/zemObjUpdateStats.h"
#include "zem/zemMsgKindStats.h"
#include "zemPacketLog.h"
#include "zem/zemUpdateFlags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using modeltest::CLogCapture;
using modeltest::CTempDir;
using ZEM::CMsgKindStats;
using ZEM::CObjInfoStat;

// A fixed clock for the message tables while a test runs.
class CFakeClock
{
public:
    // SetClock hands back the clock it replaces, and the destructor puts that one back, so later
    // tests are not left with the fixed time. Create this object before a table, because a fresh
    // table reads the clock for its start.
    explicit CFakeClock(int64_t p_iSecond) : m_pfOld(CMsgKindStats::SetClock(&Now)) { Second() = p_iSecond; }
    ~CFakeClock() { CMsgKindStats::SetClock(m_pfOld); }
    // A copy would restore the old clock when it is destroyed, while the original is still in use.
    CFakeClock(const CFakeClock&) = delete;
    CFakeClock& operator=(const CFakeClock&) = delete;

    static int64_t& Second()
    {
        static int64_t s_iSecond = 0;
        return s_iSecond;
    }

private:
    static int64_t Now() { return Second(); }

    CMsgKindStats::ClockFunc m_pfOld;
};

// Turns each flag record into "name=count", in the order in which the records are stored.
std::vector<std::string> FlagLines(const CObjInfoStat& p_krStat)
{
    std::vector<std::string> vsLines;
    for (int32_t i = 0; i < p_krStat.NumFlagRecords(); ++i) {
        const CObjInfoStat::TFlagRecord& krRecord = p_krStat.GetFlagRecord(i);
        vsLines.push_back(std::string(CObjInfoStat::KeyName(krRecord.m_dwKey)) + "=" +
                          std::to_string(krRecord.m_iCount));
    }
    return vsLines;
}

TEST(ObjInfoStat, FlagsAndTheirGroupsAreCountedOncePerUpdate)
{
    struct TCase
    {
        uint32_t m_dwMask;
        std::vector<std::string> m_vsLines;
    };
    // A group line such as UF_FOW_DEPENDANT rises by one per update, however many of its flags are
    // set. Masks made only of uncounted bits leave no record.
    const TCase kaxCases[] = {
        {0x21, {"UF_PosRot=1", "UF_Inventory=1", "UF_OBJBASE_ITEMS=1", "UF_FOW_DEPENDANT=1"}},
        {0x802, {"UF_Name=1", "UF_FOW=1", "UF_OBJBASE_ITEMS=1"}},
        {0x1000040, {"UF_Gfx=1", "UF_SrvPos=1", "UF_FOW_DEPENDANT=1"}},
        {0x4000, {}},
        {0x8000 | 0x20000 | 0x40000 | 0x80000 | 0x2000, {}},
    };
    for (const TCase& krCase : kaxCases) {
        CObjInfoStat xStat;
        xStat.AddFlags(krCase.m_dwMask);
        EXPECT_EQ(FlagLines(xStat), krCase.m_vsLines) << std::hex << krCase.m_dwMask;
    }
}

TEST(ObjInfoStat, CountsAccumulateInOrderOfFirstOccurrence)
{
    CObjInfoStat xStat;
    xStat.AddFlags(ZEM::UF_Anim);
    xStat.AddFlags(ZEM::UF_PosRot | ZEM::UF_Anim);
    // The first update creates UF_Anim and its group. The second raises both to 2 and appends
    // UF_PosRot with its own group behind them.
    EXPECT_EQ(FlagLines(xStat),
              (std::vector<std::string>{"UF_Anim=2", "UF_FOW_DEPENDANT=2", "UF_PosRot=1", "UF_OBJBASE_ITEMS=1"}));
    xStat.AddSize(ZEM::UF_Attribs, 30);
    xStat.AddSize(0x12345, 7);
    xStat.AddSize(ZEM::UF_Attribs, 12);
    // Sizes add up per key, here 30 + 12 = 42 in two calls, and a key without a name is printed as
    // unknown.
    EXPECT_EQ(xStat.ToString(), YStr("UF_Attribs: cnt: 2, size: 42\nunknown: cnt: 1, size: 7\nFlags:\n"
                                     "UF_Anim: cnt: 2\nUF_FOW_DEPENDANT: cnt: 2\nUF_PosRot: cnt: 1\n"
                                     "UF_OBJBASE_ITEMS: cnt: 1\n"));
}

TEST(ObjInfoStat, TotalsStopAtTheLargestInt)
{
    CObjInfoStat xStat;
    xStat.AddSize(ZEM::UF_Gfx, 2000000000);
    xStat.AddSize(ZEM::UF_Gfx, 2000000000);
    // The sum would be 4000000000, beyond a signed 32-bit value, so it stays at the limit while
    // the count goes on.
    EXPECT_EQ(xStat.GetSizes().GetRecord(0).m_iBytes, 2147483647);
    EXPECT_EQ(xStat.GetSizes().GetRecord(0).m_iCount, 2);
}

TEST(ObjInfoStat, DumpFramesBothLists)
{
    CLogCapture xLog;
    CObjInfoStat xStat;
    xStat.Dump();
    // The "Flags:" line appears even when both lists are empty.
    EXPECT_EQ(xLog.Dumps(), (std::vector<std::string>{"--------CObjInfoStat::Dump Begin-------------",
                                                      "Flags:", "--------CObjInfoStat::Dump End-------------"}));
    xLog.Clear();
    xStat.AddSize(ZEM::UF_VisPath, 5);
    xStat.AddFlags(ZEM::UF_VisPath);
    xStat.Dump();
    EXPECT_EQ(xLog.Dumps(), (std::vector<std::string>{"--------CObjInfoStat::Dump Begin-------------",
                                                      "UF_VisPath: cnt: 1, size: 5", "Flags:", "UF_VisPath: cnt: 1",
                                                      "--------CObjInfoStat::Dump End-------------"}));
}

TEST(PlayerInfoStat, DumpNamesThePlayerUpdateKeys)
{
    CLogCapture xLog;
    ZEM::CPlayerInfoStat xStat;
    xStat.AddSize(2, 10);
    xStat.AddSize(16, 3);
    xStat.AddSize(32, 1);
    xStat.AddSize(2, 5);
    xStat.Dump();
    // Key 2 collects 10 + 5 = 15. Unlike the object dump, this one has no begin, end or flags
    // lines.
    EXPECT_EQ(xLog.Dumps(), (std::vector<std::string>{"UF_SlotID: cnt: 2, size: 15", "UF_TeamID: cnt: 1, size: 3",
                                                      "unknown: cnt: 1, size: 1"}));
}

std::string ZeroLine(const std::string& p_krStart, char p_cSeparator)
{
    std::string sLine = p_krStart + p_cSeparator;
    // 51 zeros are the total and the 50 rows, 0 to 49. The separator also follows the last value.
    for (int32_t i = 0; i < 51; ++i) {
        sLine += std::string("0") + p_cSeparator;
    }
    return sLine + "\n";
}

TEST(MsgKindStats, AFreshTablePrintsItsStartAndZeros)
{
    CFakeClock xClock(1234);
    CMsgKindStats xStats;
    EXPECT_EQ(xStats.GetPeriodStart(), 1234);
    EXPECT_EQ(std::string(xStats.Format(false).c_str()), ZeroLine("1234", ' '));
    EXPECT_EQ(std::string(xStats.Format(true).c_str()), ZeroLine("1234", ';'));
}

TEST(MsgKindStats, TotalCountsRowsFromThreeAndBadRowsAreIgnored)
{
    CFakeClock xClock(7);
    CMsgKindStats xStats;
    xStats.AddSample(0, 100);
    xStats.AddSample(2, 50);
    xStats.AddSample(3, 4);
    xStats.AddSample(3, 6);
    xStats.AddSample(49, 1);
    xStats.AddSample(50, 1000);
    xStats.AddSample(-1, 1000);
    // After the start second 7 comes the total 4 + 6 + 1 = 11. Rows 0 and 2 keep their 100 and 50
    // but stay out of it, and rows -1 and 50 do not exist.
    std::string sExpected = "7;11;100;0;50;10;";
    for (int32_t i = 4; i < 49; ++i) {
        sExpected += "0;";
    }
    sExpected += "1;\n";
    EXPECT_EQ(std::string(xStats.Format(true).c_str()), sExpected);
    EXPECT_EQ(xStats.GetRowSampleCount(3), 2);

    CFakeClock::Second() = 9;
    // Reset reads the clock again, so the new period begins at 9.
    xStats.Reset();
    EXPECT_EQ(std::string(xStats.Format(true).c_str()), ZeroLine("9", ';'));
}

TEST(MsgKindStats, HeaderListsTheNamedColumns)
{
    const std::string sHeader = CMsgKindStats::Get().GetHeader().c_str();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(sHeader.rfind("Zeit;Gesamt;ObjInfoGesamt;DoSrvArcDataSum;ObjInfoHeader;UF_VisPath;", 0), 0u);
    EXPECT_NE(sHeader.find(";UF_Inventory;LevelInfoUpdate;"), std::string::npos);
    EXPECT_EQ(sHeader.substr(sHeader.size() - 20), "Newsticker;NewSpirit");
    // 45 separators mean 46 columns, with none after the last.
    EXPECT_EQ(std::count(sHeader.begin(), sHeader.end(), ';'), 45);
}

std::vector<std::string> FileLines(const std::string& p_krPath)
{
    std::ifstream xFile(p_krPath);
    std::vector<std::string> vsLines;
    for (std::string sLine; std::getline(xFile, sLine);) {
        vsLines.push_back(sLine);
    }
    return vsLines;
}

TEST(PacketLog, WritesOneLinePerFinishedSecond)
{
    CTempDir xDir;
    CFakeClock xClock(100);
    CMsgKindStats xStats;
    const std::string sPath = xDir.Path() + "/client.exe_PacketsOnClient_Date_Time_log.csv";
    EXPECT_EQ(std::string(ZEM::CPacketLog::MakeFileName(YStr((xDir.Path() + "/client.exe").c_str())).c_str()), sPath);
    {
        ZEM::CPacketLog xLog;
        ASSERT_TRUE(xLog.Open(YStr(sPath.c_str()), xStats));
        xStats.AddSample(5, 20);
        // Second 100 is still running, so nothing is written yet.
        EXPECT_FALSE(xLog.Update(100, xStats));
        EXPECT_TRUE(xLog.Update(101, xStats));
        // The new start is the second passed to Update; the fake clock still says 100.
        EXPECT_EQ(xStats.GetPeriodStart(), 101);
        EXPECT_EQ(xStats.GetRowSum(5), 0);
        EXPECT_TRUE(xLog.Update(103, xStats)) << "a quiet second still gets its line";
    }
    // The log object is gone before the file is read. Two heading lines and two data lines are
    // expected: the jump from 101 to 103 adds one line, not two.
    const std::vector<std::string> vsLines = FileLines(sPath);
    ASSERT_EQ(vsLines.size(), 4u);
    EXPECT_EQ(vsLines[0].rfind("0;1;2;", 0), 0u);
    EXPECT_EQ(vsLines[0].substr(vsLines[0].size() - 6), "48;49;");
    EXPECT_EQ(vsLines[1], std::string(xStats.GetHeader().c_str()));
    // Start 100, total 20, rows 0 to 4 empty, then 20 in row 5.
    EXPECT_EQ(vsLines[2].rfind("100;20;0;0;0;0;0;20;0;", 0), 0u);
    EXPECT_EQ(vsLines[3] + "\n", ZeroLine("101", ';'));
}

TEST(PacketLog, AFileThatCannotBeOpenedIsReported)
{
    CTempDir xDir;
    CLogCapture xCapture;
    CMsgKindStats xStats;
    ZEM::CPacketLog xLog;
    // The folders in this path were never created, so the file cannot be opened. Update then
    // writes nothing and adds no second log line.
    EXPECT_FALSE(xLog.Open(YStr((xDir.Path() + "/missing/folder/log.csv").c_str()), xStats));
    EXPECT_FALSE(xLog.IsOpen());
    EXPECT_FALSE(xLog.Update(1000, xStats));
    EXPECT_EQ(xCapture.Lines().size(), 1u);
}

}  // namespace
