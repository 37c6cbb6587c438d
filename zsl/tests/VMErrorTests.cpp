/*
 * Checks the texts built for virtual machine errors and what a report does with them. The text
 * tests open frames on a context and set IP by hand, without running any code, then compare the
 * location, call stack, trace and register texts. The report tests replace the monitor's hooks for
 * ending the program, showing a box and reading the clock, so a fatal report returns and can be
 * examined through a global record, captured stderr and a crash log in a temporary folder. The
 * last test leaves the hooks at their defaults and checks the real exit in a child process.
 */
#include "zsl/zslCrashLog.h"
#include "zsl/zslMethodSig.h"
#include "zsl/zslProcess.h"
#include "zsl/zslProgramMethods.h"
#include "zsl/zslProgramProcs.h"
#include "zsl/zslScriptClass.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

// Codes 0 and 13 are the ends of the known range; -1 and 14 lie just outside it and must give the
// fallback text instead of reading past the table.
TEST(VMErrorText, EveryCodeHasItsTextAndOthersAreUnknown)
{
    const struct
    {
        int32_t m_iCode;
        const char* m_pkText;
    } kaxCases[] = {
        {0, "none"},
        {1, "illegal opcode encountered"},
        {3, "pure virtual function call"},
        {9, "maximum call depth exceeded (possibly endless recursion)"},
        {10, "maximum stack size exceeded"},
        {11, "maximum number of instructions per call exceeded (possibly endless loop)"},
        {13, "internal"},
        {14, "unknown"},
        {-1, "unknown"},
    };
    for (const auto& rkCase : kaxCases) {
        EXPECT_STREQ(GetVMErrorText(rkCase.m_iCode), rkCase.m_pkText) << rkCase.m_iCode;
    }
}

TEST(CrashTime, IsStampedWithPaddedFields)
{
    // The fields run from day, month and year to hours, minutes, seconds and milliseconds. Single
    // digits are padded to two places and milliseconds to three, so 45 becomes 045.
    EXPECT_STREQ(FormatCrashTime(CCrashTime{5, 3, 2026, 7, 8, 9, 45}).c_str(), "Crashtime: 05.03.2026 07:08:09,045\n");
}

// A process with one script class "CWalk" (source "walk.zsl"), method 3
// "Step(int)", and procedures whose line table entry i holds line i.
class VMTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_xProcess.GetMonitor().m_bExceptionsDisabled = true;
        m_pxClass = new CScriptClassDesc(&m_xProcess);
        m_pxClass->m_sName = "CWalk";
        m_pxClass->m_iTypeId = m_xProcess.GetTypeMgr().AddScriptType(m_pxClass->m_sName, m_pxClass);
        m_pxClass->m_iSourceRecord = 0;
        m_xProcess.SetSourceFileName(0, YStr("walk.zsl"));
        // Slots 0 to 3. Only slot 3 gets a signature, and frames opened with VI 3 are named after
        // it.
        m_pxClass->m_xMethods.SetSlotCount(4);
        m_pxClass->m_xMethods.NewEntry(3)->m_xSignature =
            CMethodSignature(YStr("Step"), CTypeRef(kiTypeInt, kiQualValue));
    }
    // Code and line table grow together, one line entry per code word. The code words are
    // placeholders, as these tests never run them. An entry of -1 means that the instruction has
    // no line of its own.
    CProcCode* AddProc(std::vector<int32_t> p_viLines)
    {
        auto* pxProc = new CProcCode(m_pxClass, YStr("Step"));
        for (int32_t iLine : p_viLines) {
            pxProc->m_viCode.AddEntry(0);
            pxProc->m_viLines.AddEntry(iLine);
        }
        m_xProcess.GetProcTable().Add(pxProc);
        return pxProc;
    }
    // Entry i holds i, the lookup reads entry IP - 1 and the text adds 1, so for IP 1 to 64 the
    // printed line equals the IP. This lets the tests below tell frames apart by their line.
    CProcCode* CountingProc()
    {
        std::vector<int32_t> viLines;
        for (int32_t i = 0; i < 64; ++i) {
            viLines.push_back(i);
        }
        return AddProc(viLines);
    }
    // A script frame of CWalk::Step stopped before the instruction at p_iIP.
    void PushStep(CProcCode* p_pxProc, int32_t p_iIP)
    {
        ASSERT_TRUE(m_rxContext.PushFrame(m_pxClass, nullptr, p_pxProc, 0, 0, 3));
        // Set after the push, because PushFrame was given IP 0 for the new frame. The next
        // PushStep saves this value as the return position.
        m_rxContext.m_iIP = p_iIP;
    }
    // Expects text that ends with a line feed: the loop stops when the position after the last one
    // equals the size.
    static int CountLinesStartingWith(const std::string& p_krText, const std::string& p_krPrefix)
    {
        int iCount = 0;
        for (size_t iPos = 0; iPos < p_krText.size(); iPos = p_krText.find('\n', iPos) + 1) {
            iCount += p_krText.compare(iPos, p_krPrefix.size(), p_krPrefix) == 0 ? 1 : 0;
        }
        return iCount;
    }

    CZSLProcess m_xProcess;
    CVMContext& m_rxContext = m_xProcess.GetDefCtx();
    CScriptClassDesc* m_pxClass = nullptr;
};

TEST_F(VMTextTest, CodeLocationFindsTheLineOfThePreviousInstruction)
{
    const struct
    {
        std::vector<int32_t> m_viLines;
        int32_t m_iIP;
        int32_t m_iLine;
    } kaxCases[] = {
        {{4, -1, -1, 9}, 0, 5},  // IP 0 reads entry 0
        {{4, -1, -1, 9}, 1, 5},
        {{4, -1, -1, 9}, 3, 5},  // unmarked entries step back
        {{4, -1, -1, 9}, 4, 10},
        {{4, -1, -1, 9}, 99, 10},  // beyond the table: the last entry
        {{-1, -1}, 2, 0},          // nothing recorded before
        {{}, 3, -1},               // no line table
    };
    for (const auto& rkCase : kaxCases) {
        const CProcCode* pkProc = AddProc(rkCase.m_viLines);
        EXPECT_EQ(std::string(GetCodeLocationText(pkProc, rkCase.m_iIP).c_str()),
                  "File: 'walk.zsl', Line: " + std::to_string(rkCase.m_iLine))
            << "IP " << rkCase.m_iIP;
    }
    // A procedure without a class has no source record to take a file name from.
    const CProcCode xOrphan(nullptr, YStr("Free"));
    EXPECT_STREQ(GetCodeLocationText(&xOrphan, 1).c_str(), "File: '<nofilename>', Line: -1");
}

TEST_F(VMTextTest, CallStackTextNamesTheCurrentMethodAndLine)
{
    EXPECT_STREQ(m_rxContext.GetCallStackText().c_str(), "Terminator\n");
    ASSERT_TRUE(m_rxContext.PushMarkerFrame());
    PushStep(CountingProc(), 9);
    EXPECT_STREQ(m_rxContext.GetCallStackText().c_str(), "CWalk::Step@int, in File: 'walk.zsl', Line: 9\n");
    // VI 0 is the constructor slot, which is named by its role rather than by a signature. The
    // empty line table brings the text about missing line information.
    ASSERT_TRUE(m_rxContext.PushFrame(m_pxClass, nullptr, AddProc({}), 0, 0, 0));
    EXPECT_STREQ(m_rxContext.GetCallStackText().c_str(),
                 "CWalk::constructor - no line info available, debug mode is disabled!\n");
}

TEST_F(VMTextTest, StackTraceFoldsRepeatedFramesAndKeepsCounting)
{
    CProcCode* pxProc = CountingProc();
    ASSERT_TRUE(m_rxContext.PushMarkerFrame());
    PushStep(pxProc, 2);
    for (int i = 0; i < 3; ++i) {
        PushStep(pxProc, 9);
    }
    PushStep(pxProc, 4);
    const int32_t iDepth = m_rxContext.GetCallDepth();

    EXPECT_STREQ(m_rxContext.GetStackTraceText().c_str(), "      CWalk::Step@int\n"
                                                          "<---0 CWalk::Step@int, in File: 'walk.zsl', Line: 9\n"
                                                          "      [...]\n"
                                                          "<---3 CWalk::Step@int, in File: 'walk.zsl', Line: 2\n"
                                                          "<-- ??? (outside ZSL)\n");
    EXPECT_EQ(m_rxContext.GetCallDepth(), iDepth) << "the walk runs on a copy";
    // The walk closes frames as it goes; run on the context itself, it would have lost the current
    // IP.
    EXPECT_EQ(m_rxContext.m_iIP, 4);
}

TEST_F(VMTextTest, StackTraceOfFortyFramesStopsAfterThirtyOneLines)
{
    CProcCode* pxProc = CountingProc();
    ASSERT_TRUE(m_rxContext.PushMarkerFrame());
    for (int32_t i = 1; i <= 40; ++i) {
        PushStep(pxProc, i);
    }
    const std::string sTrace = m_rxContext.GetStackTraceText().c_str();
    EXPECT_EQ(CountLinesStartingWith(sTrace, "<"), 31);
    EXPECT_NE(sTrace.find("\n<---7 CWalk::Step@int, in File: 'walk.zsl', Line: 32\n"), std::string::npos);
    EXPECT_EQ(sTrace.substr(sTrace.size() - 10), "    [...]\n");
}

TEST_F(VMTextTest, TopLevelFrameOpenedWithVIMinusOneShowsAsTerminator)
{
    CProcCode* pxProc = CountingProc();
    ASSERT_TRUE(m_rxContext.PushMarkerFrame());
    // Set between the marker and the first script frame, so it is saved as the caller's VI. The
    // walk then ends in Terminator, not in the "outside ZSL" line that an ordinary marker frame
    // gives.
    m_rxContext.m_iVI = -1;
    PushStep(pxProc, 5);
    PushStep(pxProc, 6);
    EXPECT_STREQ(m_rxContext.GetStackTraceText().c_str(), "      CWalk::Step@int\n"
                                                          "<---0 CWalk::Step@int, in File: 'walk.zsl', Line: 5\n"
                                                          "<---1 Terminator\n");
}

TEST_F(VMTextTest, CrashReportHasLocationTraceAndRegisters)
{
    ASSERT_TRUE(m_rxContext.PushMarkerFrame());
    PushStep(CountingProc(), 9);
    m_rxContext.m_iFP = 0;
    const std::string sReport = m_rxContext.GetCrashReportText().c_str();
    const size_t iLocation = sReport.find("** Location: \nCWalk::Step@int, in File: 'walk.zsl', Line: 9\n");
    const size_t iTrace = sReport.find("** Stack Trace: \n      CWalk::Step@int\n");
    const size_t iRegisters = sReport.find("** Registers: \nCS = ");
    EXPECT_EQ(iLocation, 0u);
    EXPECT_LT(iLocation, iTrace);
    EXPECT_LT(iTrace, iRegisters);
    EXPECT_NE(sReport.find("IP = 9 \t\t\n"), std::string::npos);
    // VI shows the method slot, 3, that PushStep opened the frame with.
    EXPECT_NE(sReport.find("FP = 0 \t\tVI =        3 \t\t\n"), std::string::npos);
}

// ---- the report ----

struct CReportRecord
{
    // Raised on every request to end the program, so that a second request can be told from the
    // first.
    int m_iTerminated = 0;
    int32_t m_iExitCode = 0;
    std::vector<std::string> m_vsCaptions;
    std::vector<bool> m_vbQuestions;
    // The reply that RecordBox gives; true means that the user chose to continue.
    bool m_bAnswer = true;
};
// Global because the hooks are plain function pointers and carry no test object. It outlives each
// test, so SetUp has to reset it.
CReportRecord g_xRecord;

void RecordTerminate(int32_t p_iExitCode)
{
    ++g_xRecord.m_iTerminated;
    g_xRecord.m_iExitCode = p_iExitCode;
}

bool RecordBox(const char*, const char* p_pkCaption, bool p_bQuestion)
{
    g_xRecord.m_vsCaptions.push_back(p_pkCaption);
    g_xRecord.m_vbQuestions.push_back(p_bQuestion);
    return g_xRecord.m_bAnswer;
}

CCrashTime FixedTime()
{
    return CCrashTime{14, 12, 2026, 1, 2, 3, 4};
}

// A report that never ends the test program: the box and the program end
// are recorded, the crash log goes to a folder of its own.
class VMReportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_xRecord = CReportRecord();
        std::random_device xRandom;
        // create_directory returns false for a folder that already exists, so the loop tries
        // another number until this test has one of its own.
        do {
            m_xDir = std::filesystem::temp_directory_path() / ("zsl_report_" + std::to_string(xRandom()));
        } while (!std::filesystem::create_directory(m_xDir));
        m_sLog = (m_xDir / "zslcrashlog.txt").string();
        CVMMonitor& rxMonitor = m_xProcess.GetMonitor();
        rxMonitor.m_sCrashLogPath = m_sLog.c_str();
        rxMonitor.m_xHooks.m_pfnTerminate = &RecordTerminate;
        rxMonitor.m_xHooks.m_pfnShowBox = &RecordBox;
        rxMonitor.m_xHooks.m_pfnNow = &FixedTime;
    }
    void TearDown() override
    {
        std::error_code xError;
        // The error_code overload does not throw, so a folder that cannot be removed does not fail
        // the test.
        std::filesystem::remove_all(m_xDir, xError);
    }
    std::string ReadLog() const
    {
        // The log is a text file: Windows writes its line ends as CR LF.
        std::ifstream xIn(m_sLog, std::ios::binary);
        std::string sText(std::istreambuf_iterator<char>(xIn), (std::istreambuf_iterator<char>()));
        std::erase(sText, '\r');
        return sText;
    }
    void Report(int32_t p_iCode, bool p_bFatal)
    {
        ReportVMError(&m_xProcess.GetMonitor(), &m_xProcess.GetDefCtx(), p_iCode, p_bFatal);
    }

    CZSLProcess m_xProcess;
    std::filesystem::path m_xDir;
    std::string m_sLog;
};

TEST_F(VMReportTest, FatalReportAppendsToTheCrashLogAndEndsTheProgram)
{
    testing::internal::CaptureStderr();
    // The recording hook returns, so the program survives the first report and a second one can
    // show that the log is appended to, not overwritten.
    Report(kiVMErrDivByZero, true);
    Report(kiVMErrArrayBounds, true);
    const std::string sError = testing::internal::GetCapturedStderr();

    EXPECT_EQ(g_xRecord.m_iTerminated, 2);
    EXPECT_EQ(g_xRecord.m_iExitCode, 1);
    EXPECT_TRUE(g_xRecord.m_vsCaptions.empty()) << "message boxes are off by default";
    EXPECT_EQ(m_xProcess.GetMonitor().m_iLastVMError, kiVMErrArrayBounds);
    // Compared only as a prefix, because register values follow it. The context is idle, so
    // location and trace both say Terminator.
    const std::string sEntry = "\nCrashtime: 14.12.2026 01:02:03,004\n"
                               "ZSL Virtual Machine Runtime Exception: division by zero\n"
                               "** Location: \nTerminator\n** Stack Trace: \n      Terminator\n** Registers: \n";
    const std::string sLog = ReadLog();
    EXPECT_EQ(sLog.compare(0, sEntry.size(), sEntry), 0) << sLog;
    EXPECT_NE(sLog.find("\nCrashtime: 14.12.2026 01:02:03,004\n"
                        "ZSL Virtual Machine Runtime Exception: array bounds exceeded\n"),
              std::string::npos);
    EXPECT_NE(sError.find("ZSL Virtual Machine Runtime Exception: division by zero\n** Location: "), std::string::npos);
}

// Disabling exceptions wins over the fatal flag: the code is stored, but no log is written and the
// program goes on.
TEST_F(VMReportTest, DisabledExceptionsOnlyRecordTheCode)
{
    m_xProcess.GetMonitor().m_bExceptionsDisabled = true;
    Report(kiVMErrDivByZero, true);
    EXPECT_EQ(m_xProcess.GetMonitor().m_iLastVMError, kiVMErrDivByZero);
    EXPECT_FALSE(std::filesystem::exists(m_sLog));
    EXPECT_EQ(g_xRecord.m_iTerminated, 0);
}

// While a context unwinds, the error that started it has already been reported. Later failures on
// the way out must not replace its code, so the value here stays kiVMErrNone.
TEST_F(VMReportTest, UnwindingContextReportsNothingNew)
{
    m_xProcess.GetDefCtx().RequestUnwind();
    Report(kiVMErrPureVirtual, true);
    EXPECT_EQ(m_xProcess.GetMonitor().m_iLastVMError, kiVMErrNone);
    EXPECT_EQ(g_xRecord.m_iTerminated, 0);
}

// Only a fatal error asks a question, and only the answer no ends the program. A plain error shows
// its box as a notice, and the answer has no effect.
TEST_F(VMReportTest, MessageBoxDecidesWhetherTheProgramEnds)
{
    const struct
    {
        bool m_bFatal;
        bool m_bAnswer;
        const char* m_pkCaption;
        int m_iTerminated;
    } kaxCases[] = {
        {true, true, "ZSL VM Error! Continue?", 0},
        {true, false, "ZSL VM Error! Continue?", 1},
        {false, true, "ZSL VM Error!", 0},
    };
    m_xProcess.GetMonitor().m_bShowMessageBoxes = true;
    testing::internal::CaptureStderr();
    for (const auto& rkCase : kaxCases) {
        // Cleared for each case, since the captions and the termination count would otherwise add
        // up across the table.
        g_xRecord = CReportRecord();
        g_xRecord.m_bAnswer = rkCase.m_bAnswer;
        Report(kiVMErrInvalidPointer, rkCase.m_bFatal);
        ASSERT_EQ(g_xRecord.m_vsCaptions.size(), 1u);
        EXPECT_EQ(g_xRecord.m_vsCaptions[0], rkCase.m_pkCaption);
        EXPECT_EQ(g_xRecord.m_vbQuestions[0], rkCase.m_bFatal);
        EXPECT_EQ(g_xRecord.m_iTerminated, rkCase.m_iTerminated);
    }
    testing::internal::GetCapturedStderr();
}

TEST_F(VMReportTest, UnopenableCrashLogStillReportsAndEnds)
{
    // The parent folder does not exist and opening a file does not create it, so the log cannot be
    // written. The report must still reach stderr and end the program.
    m_xProcess.GetMonitor().m_sCrashLogPath = (m_xDir / "missing" / "zslcrashlog.txt").string().c_str();
    testing::internal::CaptureStderr();
    Report(kiVMErrInternal, true);
    const std::string sError = testing::internal::GetCapturedStderr();
    EXPECT_NE(sError.find("ZSL Virtual Machine Runtime Exception: internal\n"), std::string::npos);
    EXPECT_EQ(g_xRecord.m_iTerminated, 1);
}

TEST_F(VMReportTest, DefaultFatalReportExitsWithCodeOne)
{
    const std::string sLog = m_sLog;
    // The child process builds its own CZSLProcess, because the fixture's one has the recording
    // hooks and would not exit. Only the log path is redirected, and the pattern is matched
    // against the child's stderr.
    EXPECT_EXIT(
        {
            CZSLProcess xProcess;
            xProcess.GetMonitor().m_sCrashLogPath = sLog.c_str();
            ReportVMError(&xProcess.GetMonitor(), &xProcess.GetDefCtx(), kiVMErrCallDepth, true);
        },
        ::testing::ExitedWithCode(1), "maximum call depth exceeded");
}

}  // namespace
