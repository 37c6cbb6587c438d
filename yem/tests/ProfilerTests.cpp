/*
 * Checks the profiler's timing arithmetic, its callstack listing and the exact text of its
 * reports. Time comes from two globals that stand in for the hardware counter and its clock rate,
 * so a test sets the counter, opens a scope, moves the counter on and lets the scope close. The
 * fixture resets both globals before it builds a new profiler, which keeps tests independent of
 * their order. Expected reports are compared byte for byte, so a change of column width or
 * rounding shows up here. The last two tests cover the free counter functions and need no fixture.
 */
#include "yem/yProfiler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The profiler receives plain function pointers, which cannot carry state, so the faked time has
// to live in globals that the functions below read.
uint64_t g_iNow = 0;
int32_t g_iClockMHz = 0;

uint64_t FakeCounter()
{
    return g_iNow;
}

int32_t FakeClockMHz()
{
    return g_iClockMHz;
}

// The context must point to a vector of strings. Storing the line as a std::string copies its
// text, so it stays readable after the callback returns.
void CollectLine(void* p_pContext, const char* p_pkLine)
{
    static_cast<std::vector<std::string>*>(p_pContext)->push_back(p_pkLine);
}

// The columns are 10, 12, 12, 9 and 9 characters wide, 52 together, and one blank follows. That
// puts the name at offset 53, so a change of widths must change kiNameColumn too.
const char kacHeader[] = "     Calls      ms Tot      ms Own  Avg Tot  Avg Own Desc\n";
// Column where a report row's section name starts.
const size_t kiNameColumn = 53;

// A profiler on a counter the test moves by hand; the clock is 1 MHz, so
// 1000 ticks are one millisecond.
class ProfilerFixture : public ::testing::Test
{
protected:
    // The globals are set before the profiler is built, so it sees a counter of 0 and a 1 MHz
    // clock from its first read on.
    ProfilerFixture()
    {
        g_iNow = 0;
        g_iClockMHz = 1;
        m_pxProfiler = std::make_unique<YProfiler>(&FakeCounter, &FakeClockMHz);
    }

    // Returns the section itself, so tests can read and set its counters directly. Tests hold
    // several of these pointers while they register more sections, so a section must not move when
    // the table grows.
    YProfiler::CSection* Section(const char* p_pkDesc, int32_t p_iLine = 1)
    {
        return m_pxProfiler->GetSectionAt(m_pxProfiler->GetSection("f.cpp", p_iLine, p_pkDesc));
    }

    // Opens a scope at p_iFrom and closes it at p_iTo.
    void Run(YProfiler::CSection* p_pxSection, uint64_t p_iFrom, uint64_t p_iTo)
    {
        // The counter must hold the start time before the scope object exists, because opening the
        // scope takes its start from there.
        g_iNow = p_iFrom;
        YSCP xScope(*m_pxProfiler, p_pxSection);
        // The scope closes at the end of this function, after this assignment, so p_iTo is the
        // time its destructor sees.
        g_iNow = p_iTo;
    }

    // The result includes the begin and end lines, so a profiler without open scopes gives two
    // lines and each open scope adds one.
    std::vector<std::string> Callstack() const
    {
        std::vector<std::string> vsLines;
        m_pxProfiler->DumpCallstack(&CollectLine, &vsLines);
        return vsLines;
    }

    // First letters of the section names in report order.
    std::string ReportOrder(int32_t p_iKey, int32_t p_iLimit = -1)
    {
        YStr sText;
        m_pxProfiler->Report(p_iKey, sText, p_iLimit);
        std::istringstream xLines(sText.c_str());
        std::string sLine;
        // The first line is the column header and is read only to be dropped.
        std::getline(xLines, sLine);
        std::string sOrder;
        while (std::getline(xLines, sLine)) {
            // A row shorter than the name column makes at() throw, which fails the test instead of
            // reading past the string. Section names in such a test need different first letters
            // to be told apart.
            sOrder += sLine.at(kiNameColumn);
        }
        return sOrder;
    }

    std::unique_ptr<YProfiler> m_pxProfiler;
};

TEST_F(ProfilerFixture, SectionsAreFoundByTheirWholeName)
{
    const int32_t iFirst = m_pxProfiler->GetSection("a.cpp", 10, "Draw");
    EXPECT_EQ(iFirst, m_pxProfiler->GetSection("a.cpp", 10, "Draw"));
    EXPECT_NE(iFirst, m_pxProfiler->GetSection("a.cpp", 11, "Draw"));
    EXPECT_NE(iFirst, m_pxProfiler->GetSection("a.cpp", 10, "draw"));
    EXPECT_STREQ("Draw (a.cpp,10)", m_pxProfiler->GetSectionAt(iFirst)->m_acName);

    // A null description is replaced by a fixed text and still gets its own section. With the two
    // lines of "Draw" and the lower case "draw" that makes four; the repeated lookup added none.
    const int32_t iUnknown = m_pxProfiler->GetSection("b.cpp", 7, nullptr);
    EXPECT_STREQ("<unknown> (b.cpp,7)", m_pxProfiler->GetSectionAt(iUnknown)->m_acName);
    EXPECT_EQ(4, m_pxProfiler->NumSections());
}

TEST_F(ProfilerFixture, LongNamesAreCutTo255Characters)
{
    // The 300 characters alone pass the limit, so the file and line that normally follow the
    // description are cut off as well.
    const std::string ksLong(300, 'x');
    const int32_t iIndex = m_pxProfiler->GetSection("a.cpp", 1, ksLong.c_str());
    EXPECT_EQ(255u, std::strlen(m_pxProfiler->GetSectionAt(iIndex)->m_acName));
    // Names that differ only past the cut share the section.
    EXPECT_EQ(iIndex, m_pxProfiler->GetSection("a.cpp", 1, (ksLong + "y").c_str()));
}

TEST_F(ProfilerFixture, SectionIndicesOutsideTheTableGiveNull)
{
    Section("Only");
    // With one section in the table, -1 lies just below the valid range, 1 is the first index past
    // it and 1000 is far outside.
    for (int32_t iIndex : {-1, 1, 1000}) {
        EXPECT_EQ(nullptr, m_pxProfiler->GetSectionAt(iIndex)) << iIndex;
    }
}

TEST_F(ProfilerFixture, NestedScopesSplitInclusiveAndExclusiveTime)
{
    YProfiler::CSection* pxOuter = Section("Outer");
    YProfiler::CSection* pxFirst = Section("First");
    YProfiler::CSection* pxSecond = Section("Second");
    YProfiler::CSection* pxInner = Section("Inner");
    {
        g_iNow = 100;
        YSCP xOuter(*m_pxProfiler, pxOuter);
        Run(pxFirst, 110, 130);
        {
            g_iNow = 140;
            YSCP xSecond(*m_pxProfiler, pxSecond);
            Run(pxInner, 150, 160);
            // Second runs from 140 to 190. The counter moves before the brace because the scope
            // reads it on closing.
            g_iNow = 190;
        }
        g_iNow = 300;
    }
    struct Expect
    {
        YProfiler::CSection* m_pxSection;
        int64_t m_iTotal;
        int64_t m_iOwn;
    };
    // Outer lasts 300 - 100 = 200 ticks and loses only its direct children, 20 + 50, which leaves
    // 130. Second lasts 50 and loses the 10 of Inner. Taking Inner from Outer as well would count
    // those 10 ticks twice.
    const Expect vxExpect[] = {{pxOuter, 200, 130}, {pxFirst, 20, 20}, {pxSecond, 50, 40}, {pxInner, 10, 10}};
    for (const Expect& krExpect : vxExpect) {
        EXPECT_EQ(1, krExpect.m_pxSection->m_iCalls) << krExpect.m_pxSection->m_acName;
        EXPECT_EQ(krExpect.m_iTotal, krExpect.m_pxSection->m_iTotalTicks) << krExpect.m_pxSection->m_acName;
        EXPECT_EQ(krExpect.m_iOwn, krExpect.m_pxSection->m_iOwnTicks) << krExpect.m_pxSection->m_acName;
    }
    // Only the begin and end lines are left, so each scope removed its entry on closing.
    EXPECT_EQ(2u, Callstack().size());
}

TEST_F(ProfilerFixture, RecursiveScopesCountEveryCall)
{
    YProfiler::CSection* pxSection = Section("Recurse");
    {
        g_iNow = 0;
        YSCP xOuter(*m_pxProfiler, pxSection);
        Run(pxSection, 10, 40);
        g_iNow = 100;
    }
    EXPECT_EQ(2, pxSection->m_iCalls);
    // The total adds both calls, 100 + 30 = 130, and so exceeds the 100 ticks that really passed.
    // Own time does not: the inner call gives 30 and the outer 100 - 30 = 70.
    EXPECT_EQ(130, pxSection->m_iTotalTicks);
    EXPECT_EQ(100, pxSection->m_iOwnTicks);
}

TEST_F(ProfilerFixture, ScopeEndingOutOfOrderLeavesNoStaleEntry)
{
    YProfiler::CSection* pxOuter = Section("Outer");
    YProfiler::CSection* pxEarly = Section("Early");
    YProfiler::CSection* pxLate = Section("Late");
    g_iNow = 0;
    YSCP xOuter(*m_pxProfiler, pxOuter);
    // The scope lives on the heap so that it can end before xLate, which was opened after it.
    // Ordinary block scopes could not close in this order.
    auto pxEarlyScope = std::make_unique<YSCP>(*m_pxProfiler, pxEarly);
    {
        YSCP xLate(*m_pxProfiler, pxLate);
        g_iNow = 10;
        pxEarlyScope.reset();
        const std::vector<std::string> kvsLines = Callstack();
        // Begin, two open scopes and end make four lines. Late moves up from position 2 to 1, and
        // the count after the slash drops to 2.
        ASSERT_EQ(4u, kvsLines.size());
        EXPECT_EQ("  0/  2: Outer (f.cpp,1)", kvsLines[1]);
        EXPECT_EQ("  1/  2: Late (f.cpp,1)", kvsLines[2]);
        // A later scope closing must not write into the ended one.
        Run(pxEarly, 10, 15);
    }
    // One call comes from the early reset and one from the Run above. Only Outer is still open,
    // hence three lines below.
    EXPECT_EQ(2, pxEarly->m_iCalls);
    EXPECT_EQ(3u, Callstack().size());
}

TEST_F(ProfilerFixture, NullSectionTimesNothing)
{
    {
        // A scope on a null section must put no entry on the callstack, and its destructor must
        // cope with having nothing to close.
        YSCP xScope(*m_pxProfiler, nullptr);
        EXPECT_EQ(2u, Callstack().size());
    }
    EXPECT_EQ(0, m_pxProfiler->NumSections());
}

TEST_F(ProfilerFixture, CountsWrapSilently)
{
    YProfiler::CSection* pxSection = Section("Wrap");
    pxSection->m_iCalls = INT64_MAX;
    pxSection->m_iTotalTicks = INT64_MAX;
    Run(pxSection, 0, 2);
    // One call on top of INT64_MAX wraps to INT64_MIN, and two ticks on top of it give INT64_MIN +
    // 1. A plain signed addition would be undefined behaviour at this point.
    EXPECT_EQ(INT64_MIN, pxSection->m_iCalls);
    EXPECT_EQ(INT64_MIN + 1, pxSection->m_iTotalTicks);
}

TEST_F(ProfilerFixture, CallstackListsOpenScopesOutermostFirst)
{
    EXPECT_EQ((std::vector<std::string>{"YSCP Callstack Begin", "YSCP Callstack End"}), Callstack());
    YSCP xOuter(*m_pxProfiler, Section("Outer", 3));
    YSCP xInner(*m_pxProfiler, Section("Inner", 4));
    EXPECT_EQ((std::vector<std::string>{"YSCP Callstack Begin", "  0/  2: Outer (f.cpp,3)", "  1/  2: Inner (f.cpp,4)",
                                        "YSCP Callstack End"}),
              Callstack());
}

// Three sections whose values put them in a different order under each key.
class ProfilerSortFixture : public ProfilerFixture
{
protected:
    // The averages per call matter as well: total 60, 75 and 30 ms and own 50, 15 and about 23.3
    // ms for Z, Y and X. Changing one number can make two keys give the same order and weaken the
    // test.
    ProfilerSortFixture()
    {
        Set(Section("Z"), 1, 60000, 50000);
        Set(Section("Y"), 2, 150000, 30000);
        Set(Section("X"), 3, 90000, 70000);
    }

    // Writes the counters directly, so the values are exact and no scope has to run.
    static void Set(YProfiler::CSection* p_pxSection, int64_t p_iCalls, int64_t p_iTotal, int64_t p_iOwn)
    {
        p_pxSection->m_iCalls = p_iCalls;
        p_pxSection->m_iTotalTicks = p_iTotal;
        p_pxSection->m_iOwnTicks = p_iOwn;
    }
};

TEST_F(ProfilerSortFixture, EachKeyOrdersLargestFirst)
{
    // By position the orders come from name, calls, own time, total time, average own time and
    // average total time. Names run largest first too, so Z leads. The index is the key's number,
    // so renumbering the keys breaks this table.
    const char* const kvpkOrder[] = {"ZYX", "XYZ", "XZY", "YXZ", "ZXY", "YZX"};
    for (int32_t iKey = 0; iKey < 6; ++iKey) {
        EXPECT_EQ(kvpkOrder[iKey], ReportOrder(iKey)) << "key " << iKey;
    }
}

TEST_F(ProfilerSortFixture, LimitShowsTheFirstRows)
{
    EXPECT_EQ("X", ReportOrder(YProfiler::kiByCalls, 1));
    // A limit above the number of sections shows them all. Zero and -2 show none, while -1, the
    // default of ReportOrder, means no limit.
    EXPECT_EQ("XYZ", ReportOrder(YProfiler::kiByCalls, 10));
    EXPECT_EQ("", ReportOrder(YProfiler::kiByCalls, 0));
    EXPECT_EQ("", ReportOrder(YProfiler::kiByCalls, -2));
}

TEST_F(ProfilerFixture, ReportRowsFollowTheColumnFormat)
{
    YProfiler::CSection* pxSection = Section("Paint", 42);
    // At 1000 ticks per millisecond 10000 ticks print as 10.0 and 6000 as 6.0. Divided by 4 calls
    // they give the averages 2.50 and 1.50.
    pxSection->m_iCalls = 4;
    pxSection->m_iTotalTicks = 10000;
    pxSection->m_iOwnTicks = 6000;
    YStr sText;
    m_pxProfiler->Report(YProfiler::kiByName, sText, -1);
    EXPECT_STREQ(
        (std::string(kacHeader) + "         4        10.0         6.0     2.50     1.50 Paint (f.cpp,42)\n").c_str(),
        sText.c_str());
}

TEST_F(ProfilerFixture, UnmeasuredClockCountsOneTickAsOneMillisecond)
{
    // A rate of 0 would make the conversion divide by zero, so the profiler falls back to 1 ms per
    // tick and 5 ticks print as 5.0.
    g_iClockMHz = 0;
    YProfiler::CSection* pxSection = Section("Tick");
    EXPECT_EQ(1.0, m_pxProfiler->GetMsPerTick());
    Run(pxSection, 0, 5);
    YStr sText;
    m_pxProfiler->Report(YProfiler::kiByTotalTime, sText, -1);
    EXPECT_STREQ(
        (std::string(kacHeader) + "         1         5.0         5.0     5.00     5.00 Tick (f.cpp,1)\n").c_str(),
        sText.c_str());
}

TEST_F(ProfilerFixture, NewSectionsSeeTheCurrentClock)
{
    EXPECT_DOUBLE_EQ(0.001, m_pxProfiler->GetMsPerTick());
    // 2000 MHz are 2,000,000 ticks per millisecond, so one tick is 0.0000005 ms. The clock changes
    // before the section is registered, and the ratio is read afterwards.
    g_iClockMHz = 2000;
    Section("Later");
    EXPECT_DOUBLE_EQ(0.0000005, m_pxProfiler->GetMsPerTick());
}

TEST_F(ProfilerFixture, SnapshotStartsANewInterval)
{
    YProfiler::CSection* pxSection = Section("Work");
    Run(pxSection, 0, 3000);
    m_pxProfiler->Snapshot();

    YStr sText;
    // This report by average with a limit of 5 leaves out the section without calls since the
    // snapshot, so only the header remains. The unlimited one below still lists it.
    m_pxProfiler->Report(YProfiler::kiByAvgTotalTime, sText, 5);
    EXPECT_STREQ(kacHeader, sText.c_str());
    // Without calls since the snapshot the averages read 0.
    m_pxProfiler->Report(YProfiler::kiByAvgOwnTime, sText, -1);
    EXPECT_STREQ(
        (std::string(kacHeader) + "         0         0.0         0.0     0.00     0.00 Work (f.cpp,1)\n").c_str(),
        sText.c_str());

    // Only these 1000 ticks count, not the 3000 before the snapshot, so the row shows one call of
    // 1.0 ms.
    Run(pxSection, 5000, 6000);
    m_pxProfiler->Report(YProfiler::kiByAvgTotalTime, sText, 5);
    EXPECT_STREQ(
        (std::string(kacHeader) + "         1         1.0         1.0     1.00     1.00 Work (f.cpp,1)\n").c_str(),
        sText.c_str());
}

TEST_F(ProfilerFixture, ResetKeepsRunningCountsUnlessAll)
{
    YProfiler::CSection* pxSection = Section("Work");
    Run(pxSection, 0, 3000);
    m_pxProfiler->Snapshot();
    Run(pxSection, 5000, 6000);

    // Reset(false) drops the snapshot but keeps the running counts, so both runs show again: 3000
    // + 1000 ticks are 4.0 ms over 2 calls.
    m_pxProfiler->Reset(false);
    YStr sText;
    m_pxProfiler->Report(YProfiler::kiByOwnTime, sText, -1);
    EXPECT_STREQ(
        (std::string(kacHeader) + "         2         4.0         4.0     2.00     2.00 Work (f.cpp,1)\n").c_str(),
        sText.c_str());

    // Reset(true) clears the running counts too. The section stays registered, so the report still
    // has its row and pxSection can still be read.
    m_pxProfiler->Reset(true);
    m_pxProfiler->Report(YProfiler::kiByOwnTime, sText, -1);
    EXPECT_STREQ(
        (std::string(kacHeader) + "         0         0.0         0.0     0.00     0.00 Work (f.cpp,1)\n").c_str(),
        sText.c_str());
    EXPECT_EQ(0, pxSection->m_iSnapCalls);
}

// Appends by the count fread returns, because the chunk has no terminating zero. The loop ends at
// the first read of 0 bytes, so the caller must rewind a file it has just written.
std::string ReadAll(FILE* p_pxFile)
{
    std::string sText;
    char acChunk[256];
    size_t iRead;
    while ((iRead = std::fread(acChunk, 1, sizeof(acChunk), p_pxFile)) > 0) {
        sText.append(acChunk, iRead);
    }
    return sText;
}

TEST_F(ProfilerSortFixture, DumpAndReportFileCarryTheReports)
{
    YStr sOwn;
    YStr sTotal;
    m_pxProfiler->Report(YProfiler::kiByOwnTime, sOwn, -1);
    m_pxProfiler->Report(YProfiler::kiByTotalTime, sTotal, -1);

    FILE* pxTemp = std::tmpfile();
    ASSERT_NE(nullptr, pxTemp);
    m_pxProfiler->Dump(YProfiler::kiByOwnTime, pxTemp);
    // C requires a reposition between writing and reading the same stream, and the comparison
    // needs the text from its start.
    std::rewind(pxTemp);
    EXPECT_EQ(std::string(sOwn.c_str()), ReadAll(pxTemp));
    std::fclose(pxTemp);

    const std::string ksPath = ::testing::TempDir() + "profiler_report.txt";
    ASSERT_TRUE(m_pxProfiler->WriteReportFile(ksPath.c_str()));
    FILE* pxFile = std::fopen(ksPath.c_str(), "r");
    ASSERT_NE(nullptr, pxFile);
    // The report file holds the report by own time, a separator and the report by total time, in
    // that order.
    EXPECT_EQ(std::string(sOwn.c_str()) + "\n\n----------\n\n" + sTotal.c_str(), ReadAll(pxFile));
    std::fclose(pxFile);
    std::remove(ksPath.c_str());

    // The directories in this path do not exist, so the file cannot be opened and the call must
    // report it by its return value.
    EXPECT_FALSE(m_pxProfiler->WriteReportFile((::testing::TempDir() + "no_such_dir/x/report.txt").c_str()));
}

TEST(PerfCounter, MillisecondsNeverDivideByZero)
{
    struct Case
    {
        int64_t m_iCount;
        int64_t m_iFrequency;
        int64_t m_iMs;
    };
    // The frequency is divided by 1000 first: 1999 / 1000 is 1, so 5999 counts give 5999 ms where
    // exact arithmetic gives about 3001. At 500 Hz that division would give 0, yet 1000 counts
    // still come out as 2000 ms. A frequency of 0 or less gives 0.
    const Case vxCases[] = {
        {10000000, 10000000, 1000},  // 10 MHz counter, one second
        {12345, 1000, 12345},
        {5999, 1999, 5999},  // integer division of the frequency first
        {0, 3000000000, 0},
        {1000, 500, 2000},  // slower than 1 kHz
        {1000, 0, 0},
        {1000, -5, 0},
    };
    for (const Case& krCase : vxCases) {
        EXPECT_EQ(krCase.m_iMs, PerfCountToMs(krCase.m_iCount, krCase.m_iFrequency))
            << krCase.m_iCount << " / " << krCase.m_iFrequency;
    }
}

TEST(TimeStampCounter, ReadsMoveForward)
{
    uint64_t iOut = 0;
    const uint64_t iFirst = ReadTimeStampCounter(iOut);
    EXPECT_EQ(iFirst, iOut);
    // Equal values are accepted, since two reads close together may return the same count.
    EXPECT_GE(ReadTimeStampCounterSerialized(), iFirst);
}

}  // namespace
