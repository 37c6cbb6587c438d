// Every script in the e2e fixture folder compiles and runs with exactly
// the printed output of its ".out" file: optimised, unoptimised, and after
// a trip through the compiled archive into a fresh script system.
#include "zslc/zslcBuildDriver.h"
#include "testing/tlTempDir.h"
#include "zsl/zslInterp.h"
#include "zsl/zslProcess.h"
#include "zsl/zslScriptMethod.h"
#include "zsl/zslSystem.h"
#include "zsl/zslVMError.h"
#include "ZslcCompileRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The folder comes from the ZSL_E2E_DIR macro. A fixture is a pair of files there with one stem:
// NAME.zsl is the script and NAME.out is the text it must print.
const fs::path kxFixtureDir = ZSL_E2E_DIR;

// Bounds that turn a miscompiled endless loop or recursion into a failure.
constexpr int32_t kiMaxCallDepth = 200;
constexpr int32_t kiMaxInstructions = 20000000;

// The terminate hook is a plain function that gets only an int32_t, so the report reaches RunMain
// through this global. RunMain clears it before each call, so two hosts must not run scripts at
// the same time.
bool g_bTerminated = false;

// A fatal VM report must fail the fixture, not end the test program.
void RecordTerminate(int32_t)
{
    g_bTerminated = true;
}

bool ReadFile(const fs::path& p_krPath, std::string& po_rsText)
{
    // Binary mode keeps line ends as they are on disk, so a CR before the LF counts as a
    // difference in the comparison.
    std::ifstream xIn(p_krPath, std::ios::binary);
    std::ostringstream xText;
    xText << xIn.rdbuf();
    po_rsText = xText.str();
    // A file that can't be opened leaves the stream failed and gives false. An empty file gives
    // true and an empty text, because the failed insertion marks xText and not xIn.
    return static_cast<bool>(xIn);
}

std::vector<std::string> FixtureNames()
{
    std::vector<std::string> vsNames;
    std::error_code xError;
    // With the error code overload a missing folder gives an empty list instead of an exception;
    // EveryScriptHasItsExpectedOutput then fails on the empty list.
    for (const fs::directory_entry& rkEntry : fs::directory_iterator(kxFixtureDir, xError)) {
        if (rkEntry.path().extension() == ".zsl") {
            vsNames.push_back(rkEntry.path().stem().string());
        }
    }
    // Directory order is unspecified, so sorting keeps the order of the tests stable.
    std::sort(vsNames.begin(), vsNames.end());
    return vsNames;
}

std::vector<std::string> SplitLines(const std::string& p_krText)
{
    std::vector<std::string> vsLines;
    std::istringstream xIn(p_krText);
    // getline drops the line end and adds no empty last line, so "a\n" and "a" both give one line.
    // LineDiff reports that difference separately.
    for (std::string sLine; std::getline(xIn, sLine);) {
        vsLines.push_back(sLine);
    }
    return vsLines;
}

// A line diff ("-" expected only, "+" printed only), shown with visible
// line ends so trailing blanks count.
std::string LineDiff(const std::string& p_krExpected, const std::string& p_krGot)
{
    const std::vector<std::string> vsA = SplitLines(p_krExpected);
    const std::vector<std::string> vsB = SplitLines(p_krGot);
    const size_t iA = vsA.size();
    const size_t iB = vsB.size();
    // Entry [i][j] is the length of the longest common subsequence of the lines from i on in vsA
    // and from j on in vsB. The extra row and column stay 0 and stand for an exhausted side.
    std::vector<std::vector<int32_t>> vviCommon(iA + 1, std::vector<int32_t>(iB + 1, 0));
    // Filled from the back, because each entry needs its neighbours at i + 1 and j + 1.
    for (size_t i = iA; i-- > 0;) {
        for (size_t j = iB; j-- > 0;) {
            vviCommon[i][j] =
                vsA[i] == vsB[j] ? vviCommon[i + 1][j + 1] + 1 : std::max(vviCommon[i + 1][j], vviCommon[i][j + 1]);
        }
    }
    std::string sDiff;
    size_t i = 0;
    size_t j = 0;
    // Equal lines are taken together; otherwise the step that keeps the longer common rest wins,
    // and a tie prints "+" first. Expected a, b against printed a, c gives "  a$", "+ c$", "- b$".
    // The i == iA test must come before the table lookup, which would otherwise read past the last
    // row.
    while (i < iA || j < iB) {
        if (i < iA && j < iB && vsA[i] == vsB[j]) {
            sDiff += "  " + vsA[i++] + "$\n";
            ++j;
        } else if (j < iB && (i == iA || vviCommon[i][j + 1] >= vviCommon[i + 1][j])) {
            sDiff += "+ " + vsB[j++] + "$\n";
        } else {
            sDiff += "- " + vsA[i++] + "$\n";
        }
    }
    if (!p_krGot.empty() && p_krGot.back() != '\n') {
        sDiff += "(the printed text does not end with a line end)\n";
    }
    return sDiff;
}

// One script system with its compiler; fatal reports are recorded and the
// crash log goes into the test's folder.
struct CScriptHost
{
    // If the process can't be created, m_bReady stays false and no hooks or limits are set.
    // Callers must check it before RunMain, which uses the process without a test.
    explicit CScriptHost(const fs::path& p_krCrashLog)
    {
        m_xSystem.SetCompiler(&m_xCompiler);
        m_bReady = m_xSystem.CreateProcess(0);
        if (m_bReady) {
            CVMMonitor& rxMonitor = m_xSystem.GetProcess()->GetMonitor();
            rxMonitor.m_xHooks.m_pfnTerminate = &RecordTerminate;
            rxMonitor.m_xHooks.m_pfnShowBox = nullptr;
            rxMonitor.m_sCrashLogPath = p_krCrashLog.string().c_str();
            m_xSystem.SetExecutionLimits(kiMaxCallDepth, kiMaxInstructions, -1);
        }
    }

    // Calls CMain.Main; false with po_rsError telling why.
    bool RunMain(std::string& po_rsPrinted, std::string& po_rsError)
    {
        g_bTerminated = false;
        // Tells a missing CMain.Main apart from a call that started and failed, so each gets its
        // own message.
        bool bResolved = false;
        const bool bCalled = CallStaticCaptured(m_xSystem, "CMain", "Main", po_rsPrinted, &bResolved);
        if (!bResolved) {
            po_rsError = "no static method CMain.Main";
        } else if (!bCalled || g_bTerminated) {
            const int32_t iCode = m_xSystem.GetProcess()->GetMonitor().m_iLastVMError;
            po_rsError = std::string("the call failed, VM error ") + std::to_string(iCode) + " (" +
                         GetVMErrorText(iCode) + "): " + m_xSystem.GetLastError().c_str();
        }
        return bCalled && !g_bTerminated;
    }

    // Declared before m_xSystem, which is given its address: members are destroyed in reverse
    // order, so the compiler outlives the system.
    CScriptCompiler m_xCompiler;
    CZSLSystem m_xSystem;
    bool m_bReady = false;
};

enum class EWay
{
    kOptimised,
    kUnoptimised,
    kArchive
};

const char* WayName(EWay p_eWay)
{
    switch (p_eWay) {
    case EWay::kOptimised:
        return "optimised";
    case EWay::kUnoptimised:
        return "unoptimised";
    // A new EWay value would be reported as the archive until it has its own case.
    default:
        return "through the archive";
    }
}

// The parameter is the stem of a fixture. The test body must write the script into m_xDir before
// it calls Run, which compiles that copy.
class E2EFixtureTest : public ::testing::TestWithParam<std::string>
{
protected:
    // Compiles the fixture (copied into the test folder, whose name the
    // script system may record in lower case) and runs it one way.
    bool Run(EWay p_eWay, std::string& po_rsPrinted, std::string& po_rsError)
    {
        const fs::path xSource = m_xDir / (GetParam() + ".zsl");
        auto pxHost = std::make_unique<CScriptHost>(m_xDir / "crash.log");
        if (!pxHost->m_bReady) {
            po_rsError = "no script process";
            return false;
        }
        // Has to be set before CompileFile. The archive way compiles optimised too, so if it alone
        // fails, the saving or loading is the place to look.
        pxHost->m_xSystem.SetOptimizeCode(p_eWay != EWay::kUnoptimised);
        if (!pxHost->m_xSystem.CompileFile(xSource.string().c_str(), false)) {
            po_rsError = std::string("compiling failed: ") + pxHost->m_xSystem.GetLastError().c_str();
            return false;
        }
        if (p_eWay == EWay::kArchive) {
            const std::string sArchive = (m_xDir / "program.zbc").string();
            if (!pxHost->m_xSystem.SaveBinary(sArchive.c_str(), CArchiveComponentList())) {
                po_rsError = std::string("saving the archive failed: ") + pxHost->m_xSystem.GetLastError().c_str();
                return false;
            }
            // Nothing of the compiling system may survive into the run.
            pxHost = std::make_unique<CScriptHost>(m_xDir / "crash.log");
            // A host that isn't ready skips the load and is reported with the same message as a
            // failed load.
            if (!pxHost->m_bReady || !pxHost->m_xSystem.LoadBinary(sArchive.c_str(), CArchiveComponentList())) {
                po_rsError = std::string("loading the archive failed: ") + pxHost->m_xSystem.GetLastError().c_str();
                return false;
            }
            // Only the loaded program needs this call here, ahead of Main; the other two ways go
            // straight from CompileFile to RunMain.
            pxHost->m_xSystem.CreateStaticMembers();
        }
        return pxHost->RunMain(po_rsPrinted, po_rsError);
    }

    tltest::CTempDir m_xDir{"zsl_e2e_"};
};

TEST(E2EFixtures, EveryScriptHasItsExpectedOutput)
{
    const std::vector<std::string> vsNames = FixtureNames();
    // Without this check a wrong folder would leave the loop with nothing to test, and it would
    // pass.
    ASSERT_FALSE(vsNames.empty()) << "no fixtures in " << kxFixtureDir.string();
    for (const std::string& rkName : vsNames) {
        EXPECT_TRUE(fs::exists(kxFixtureDir / (rkName + ".out"))) << rkName << ".zsl has no " << rkName << ".out";
    }
}

TEST_P(E2EFixtureTest, PrintsTheExpectedOutputOptimisedUnoptimisedAndThroughTheArchive)
{
    std::string sSource;
    std::string sExpected;
    ASSERT_TRUE(ReadFile(kxFixtureDir / (GetParam() + ".zsl"), sSource)) << GetParam();
    ASSERT_TRUE(ReadFile(kxFixtureDir / (GetParam() + ".out"), sExpected)) << GetParam() << ".out";
    ASSERT_TRUE(m_xDir.Write(GetParam() + ".zsl", sSource));
    // The checks in the loop are EXPECTs, so a failure in one way still lets the remaining ways
    // run and report.
    for (EWay eWay : {EWay::kOptimised, EWay::kUnoptimised, EWay::kArchive}) {
        std::string sPrinted;
        std::string sError;
        const bool bRan = Run(eWay, sPrinted, sError);
        EXPECT_TRUE(bRan) << "fixture " << GetParam() << ", " << WayName(eWay) << ": " << sError
                          << (sPrinted.empty()
                                  ? ""
                                  : "\nprinted so far (- expected, + printed):\n" + LineDiff(sExpected, sPrinted));
        if (bRan) {
            // EXPECT_EQ would add both whole texts to the message; this form shows just the line
            // diff.
            EXPECT_TRUE(sPrinted == sExpected)
                << "fixture " << GetParam() << ", " << WayName(eWay) << ", diff (- expected, + printed):\n"
                << LineDiff(sExpected, sPrinted);
        }
    }
}

// Messages of every compile stage name the file and the line where the
// script went wrong, so that a host can show the author where to look.
TEST(E2EFixtures, CompileErrorsNameTheSourceFileAndLine)
{
    const struct
    {
        const char* m_pkStage;
        const char* m_pkBody;
    } kaxCases[] = {
        {"(Parser) ", "        var int iX;\n        iX = = 2;\n"},
        {"(CodeGen) ", "        var int iX;\n        iX = \"text\";\n"},
    };
    tltest::CTempDir xDir("zsl_e2e_errors_");
    const fs::path xSource = xDir / "broken.zsl";
    for (const auto& krCase : kaxCases) {
        ASSERT_TRUE(xDir.Write("broken.zsl", std::string("class CMain\n    export static proc void Main()\n") +
                                                 krCase.m_pkBody + "    endproc\nendclass\n"));
        // A new host for each case keeps the error of one case out of the next.
        CScriptHost xHost(xDir / "crash.log");
        ASSERT_TRUE(xHost.m_bReady);
        EXPECT_FALSE(xHost.m_xSystem.CompileFile(xSource.string().c_str(), false)) << krCase.m_pkStage;
        const std::string sExpected =
            krCase.m_pkStage + std::string(NormalizeScriptPath(xSource.string().c_str()).c_str()) + ": 4: ";
        const std::string sError = xHost.m_xSystem.GetLastError().c_str();
        // Only the beginning is compared, so the wording after the line number may change freely.
        EXPECT_EQ(sError.substr(0, sExpected.size()), sExpected) << sError;
    }
}

// The stem is also the test name, and GoogleTest accepts only letters, digits and underscores
// there: a fixture called my-script.zsl would be refused. New fixtures are picked up from the
// folder without a change here.
INSTANTIATE_TEST_SUITE_P(Zsl, E2EFixtureTest, ::testing::ValuesIn(FixtureNames()),
                         [](const ::testing::TestParamInfo<std::string>& p_krInfo) { return p_krInfo.param; });

}  // namespace
