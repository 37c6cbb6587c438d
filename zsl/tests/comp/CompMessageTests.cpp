/*
 * Checks how compile errors become text and which outputs receive that text. The table test feeds
 * CCompileError::Set a stage, a code, two texts and a line and compares the whole message, while
 * another test walks the formats themselves and checks their conversions against the argument
 * order. The report tests put a recording sink in place of the shared one and read back what
 * Report sent to it. Prefix violations live in a shared list, so their test clears it before and
 * after use.
 */
#include "zsl/zslCompileError.h"
#include "zslcMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct CMessageCase
{
    int32_t m_iStage;
    int32_t m_iCode;
    const char* m_pkText1;
    const char* m_pkText2;
    // Counted from 0, while the message counts from 1: 9 prints as 10 and 0 as 1.
    int32_t m_iLine;
    const char* m_pkExpected;
};

TEST(CompMessages, SetFormatsStageFileLineAndTexts)
{
    const CMessageCase kaxCases[] = {
        // Each stage's prefix; the trailing blank of code 31 stays.
        {0, 31, "x", "", 9, "(Parser) a.zsl: 10: unexpected symbol 'x' "},
        {1, 19, "CA", "", 0, "(Backend) a.zsl: 1: class inherits itself (CA)"},
        {2, 26, "iX", "", 41, "(CodeGen) a.zsl: 42: undeclared variable 'iX'"},
        {3, 7, "bad", "", 0, "(VM) a.zsl: 1: internal error: bad"},
        {4, 7, "a", "b", 0, "(Wrapper) a.zsl: 1: internal error: ab"},
        // Any other stage: no prefix.
        {9, 99, "", "", 0, "a.zsl: 1: unreachable code"},
        {-1, 99, "", "", 0, "a.zsl: 1: unreachable code"},
        // Line -1 prints 0.
        {0, 105, "", "", -1, "(Parser) a.zsl: 0: newline in constant"},
        // Code 20's comma after the file name.
        {1, 20, "CBase", "", 2,
         "(Backend) a.zsl, 3: cannot derive from class CBase because it has no default "
         "constuctor (might be a static class)"},
        // Messages without file and line.
        {0, 53, "bad token", "ignored", 5, "(Parser) Scanner detected error: bad token"},
        {0, 55, "x.zsl", "", 5, "(Parser) File not found: x.zsl"},
        {5, 57, "CA", "CB", 0,
         "(System) Incompatible object for call; the method reference you provided is for "
         "class CA but the object you provided if of type CB"},
        // Two texts in their places, also reversed.
        {2, 5, "int", "bool", 3, "(CodeGen) a.zsl: 4: incompatible return type, expected 'int' but found 'bool'"},
        {5, 58, "Tick", "CGame", 4,
         "(System) a.zsl: 5: Attempt to do a static call of a non-static method (method "
         "Tick in class CGame)"},
        {2, 70, "CA", "Run", 6, "(CodeGen) a.zsl:     stack is corrupted: in CA.Run by: 7"},
        {0, 71, "export", "static", 2,
         "(Parser) a.zsl: 3: 'export' must stand before: 'static', not 'static' before "
         "'export'."},
        // Unknown codes (also negative ones, read unsigned) quote both texts.
        {2, 200, "t1", "t2", 0, "(CodeGen) a.zsl: 1: unknown error 't1' 't2'"},
        {2, 107, "", "", 0, "(CodeGen) a.zsl: 1: unknown error '' ''"},
        {0, -1, "t1", "", 0, "(Parser) a.zsl: 1: unknown error 't1' ''"},
        // Texts are never formats.
        {0, 31, "%n%s%d", "%x", 0, "(Parser) a.zsl: 1: unexpected symbol '%n%s%d' %x"},
        {0, 53, "%n", "", 0, "(Parser) Scanner detected error: %n"},
        // Null texts read as empty.
        {1, 7, nullptr, nullptr, 0, "(Backend) a.zsl: 1: internal error: "},
    };
    for (const CMessageCase& rkCase : kaxCases) {
        SCOPED_TRACE(rkCase.m_pkExpected);
        // A new record for each row, so no text or file name carries over. The name has to be in
        // place before Set, which is the call that puts it into the message.
        CCompileError xError;
        xError.SetFileName(YStr("a.zsl"));
        xError.Set(rkCase.m_iStage, rkCase.m_iCode, rkCase.m_pkText1, rkCase.m_pkText2, rkCase.m_iLine);
        EXPECT_STREQ(xError.GetMessage().c_str(), rkCase.m_pkExpected);
    }
}

TEST(CompMessages, RecordStartsAsNoErrorAndAnEmptyFileNamePrintsEmpty)
{
    CCompileError xError;
    EXPECT_EQ(xError.GetMessage(), YStr("no error"));
    EXPECT_EQ(xError.GetFileName(), YStr("<unknown file>"));
    xError.Set(0, 31, "x", "", 0);
    EXPECT_EQ(xError.GetMessage(), YStr("(Parser) <unknown file>: 1: unexpected symbol 'x' "));
    // An empty name replaces the placeholder instead of bringing it back, so nothing stands
    // between the prefix and the colon.
    xError.SetFileName(YStr());
    xError.Set(0, 31, "x", "", 0);
    EXPECT_EQ(xError.GetMessage(), YStr("(Parser) : 1: unexpected symbol 'x' "));
}

// Every format takes its arguments in the order Set passes them: a "%s"
// where an int arrives (or the reverse) would read garbage or crash.
TEST(CompMessages, EveryFormatMatchesTheArgumentsSetPasses)
{
    // Runs one step past the last code, so the fallback format for unknown codes is checked as
    // well.
    for (uint32_t iCode = 0; iCode <= kiMsgLastCode + 1; ++iCode) {
        SCOPED_TRACE(iCode);
        std::string sPassed;
        switch (ZslcMessageArgOrder(iCode)) {
        case kiArgsText1:
            sPassed = "s";
            break;
        case kiArgsTexts:
            sPassed = "ss";
            break;
        case kiArgsFileTextsLine:
            sPassed = "sssd";
            break;
        case kiArgsOrder:
            sPassed = "sdssss";
            break;
        default:
            sPassed = "sdss";
            break;
        }
        std::string sUsed;
        for (const char* pkAt = ZslcMessageFormat(iCode); *pkAt != 0; ++pkAt) {
            if (*pkAt != '%') {
                continue;
            }
            ++pkAt;
            // Only plain conversions pass: "%%", a width or a lone '%' at the end stops the test
            // here, before the loop could step past the terminator.
            ASSERT_TRUE(*pkAt == 's' || *pkAt == 'd' || *pkAt == 'i') << "conversion %" << *pkAt;
            sUsed += *pkAt == 's' ? 's' : 'd';
        }
        // A format may use fewer arguments than are passed, but not more, and those it uses must
        // match from the left: "sd" fits "sdss", "ss" does not.
        EXPECT_EQ(sPassed.compare(0, sUsed.size(), sUsed), 0) << sUsed << " vs " << sPassed;
    }
}

// The three outputs write to one list with a tag in front, so a test sees the order across outputs
// as well as the texts.
class CRecordingSink : public CCompileReportSink
{
public:
    void WriteStdout(const char* p_pkText) override { m_vsCalls.push_back(std::string("out:") + p_pkText); }
    void WriteLog(const char* p_pkText) override { m_vsCalls.push_back(std::string("log:") + p_pkText); }
    void ShowMessageBox(const char* p_pkText, const char* p_pkTitle) override
    {
        m_vsCalls.push_back(std::string("box:") + p_pkTitle + ":" + p_pkText);
    }

    std::vector<std::string> m_vsCalls;
};

class CompReportTest : public ::testing::Test
{
protected:
    void SetUp() override { m_pxPrevious = CCompileError::SetReportSink(&m_xSink); }
    // Puts the earlier sink back while m_xSink still exists; otherwise the static setting would
    // outlive the recorder it points to.
    void TearDown() override { CCompileError::SetReportSink(m_pxPrevious); }

    CRecordingSink m_xSink;
    CCompileReportSink* m_pxPrevious = nullptr;
};

TEST_F(CompReportTest, FlagsSelectOutputsInTheOrderStdoutLogBox)
{
    CCompileError xError;
    xError.SetMessage(YStr("50%n done %s"));
    xError.Report(0);
    xError.Report(1);
    EXPECT_TRUE(m_xSink.m_vsCalls.empty());
    // 14 is 2 + 4 + 8 and reaches all three outputs; 10 below lacks the 4, and stdout is what
    // drops out.
    xError.Report(14);
    const std::vector<std::string> kvsAll = {"out:50%n done %s", "log:50%n done %s", "box:ZSL Error:50%n done %s"};
    EXPECT_EQ(m_xSink.m_vsCalls, kvsAll);
    m_xSink.m_vsCalls.clear();
    xError.Report(10);
    const std::vector<std::string> kvsShell = {"log:50%n done %s", "box:ZSL Error:50%n done %s"};
    EXPECT_EQ(m_xSink.m_vsCalls, kvsShell);
}

TEST(CompReport, DefaultSinkPrintsVerbatimAndShowsNoBox)
{
    CCompileError xError;
    xError.SetMessage(YStr("%n%s 100%"));
    testing::internal::CaptureStdout();
    // Without an installed sink the box flag must not block a batch run.
    xError.Report(CCompileError::kiReportStdout | CCompileError::kiReportLog | CCompileError::kiReportBox);
    // The exact match also shows that no newline is appended and that neither the log nor the box
    // adds anything to stdout.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "%n%s 100%");
}

TEST(CompMessages, PrefixViolationsAreCollectedInOrderAndJoinedWithNewlines)
{
    ZslcClearPrefixViolations();
    YStr sOut("keep");
    // With an empty list the call returns false and leaves sOut as it was. With entries it appends
    // to sOut, one newline after each entry, the last one included.
    EXPECT_FALSE(GetCompilerErrorText(sOut));
    EXPECT_EQ(sOut, YStr("keep"));
    ZslcAddPrefixViolation(YStr("a.zsl: 3: member x"));
    ZslcAddPrefixViolation(YStr("a.zsl: 9: local %n"));
    EXPECT_TRUE(GetCompilerErrorText(sOut));
    EXPECT_EQ(sOut, YStr("keepa.zsl: 3: member x\na.zsl: 9: local %n\n"));
    ZslcClearPrefixViolations();
    EXPECT_EQ(ZslcPrefixViolationCount(), 0);
}

}  // namespace
