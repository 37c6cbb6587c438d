// Console (0x02) and System (0x01) as scripts see them: the type ids of
// the modules together, Console's texts through the one print path, its
// line input from a pipe, the Execute switch, limits under the host's
// ceiling, the cycle count's borrow, the section report's header, the
// process dump's and the exports' file names, and the usage report.
#include "ZslcCompileRig.h"
#include "zsl/zslScriptPath.h"
#include "zslSystemLib.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslConsole.h"
#include "zsl/zslInstance.h"
#include "zsl/zslProcess.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslInterp.h"
#include "zsl/zslVMError.h"
#include "testing/tlTempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// The System bit 0x01 and the Console bit 0x02 plus 0x08. The scripts here also call Math.
constexpr uint32_t kiSysLibFlags = 0x0B;

std::string RunSysLibScript(const std::string& p_krBody)
{
    return RunMainBody(p_krBody + "\n", kiSysLibFlags);
}

// Console reads from a real pipe holding the text while it lives.
class CSysLibPipeInput
{
public:
    // Writes the whole text before anyone reads, so it has to fit into the pipe's buffer, or the
    // write would block for good.
    explicit CSysLibPipeInput(const std::string& p_krText)
    {
        int aiEnds[2] = {-1, -1};
#ifdef _WIN32
        // Binary mode keeps the line ends as given.
        _pipe(aiEnds, 65536, _O_BINARY);
        _write(aiEnds[1], p_krText.data(), static_cast<unsigned>(p_krText.size()));
        // With the write end closed, the reader meets the end of input after the text instead of
        // waiting for more.
        _close(aiEnds[1]);
        m_pxRead = _fdopen(aiEnds[0], "rb");
#else
        if (pipe(aiEnds) == 0) {
            const ssize_t iWritten = write(aiEnds[1], p_krText.data(), p_krText.size());
            (void)iWritten;
            // Closed for the same reason as above: the last reads of the test rely on reaching the
            // end of input.
            close(aiEnds[1]);
            m_pxRead = fdopen(aiEnds[0], "rb");
        }
#endif
        // Passes null if the pipe could not be made.
        ZslConsoleSetInput(m_pxRead);
    }
    ~CSysLibPipeInput()
    {
        // Console must let go of the stream before it is closed, or a later read would use a
        // closed FILE.
        ZslConsoleSetInput(nullptr);
        if (m_pxRead != nullptr) {
            std::fclose(m_pxRead);
        }
    }
    // A copy would close the same stream a second time.
    CSysLibPipeInput(const CSysLibPipeInput&) = delete;
    CSysLibPipeInput& operator=(const CSysLibPipeInput&) = delete;

private:
    FILE* m_pxRead = nullptr;
};

// Global because the print callback is a lambda without captures and can reach no local string.
std::string g_sSysLibPrinted;

// The usage report of the system, as printed.
std::string SysLibUsage(const CZSLSystem& p_krSystem)
{
    // The print settings are shared by the whole process, so they are saved here and put back
    // after the report. Otherwise later tests would print into this text.
    const CInterpIO xSaved = InterpIO();
    g_sSysLibPrinted.clear();
    InterpIO().m_pfnPrint = [](const char* p_pkText) { g_sSysLibPrinted += p_pkText; };
    // Leaves out the native classes and lists the script classes with both used and unused
    // methods.
    p_krSystem.DumpFunctionUsage(false, true, true, true);
    InterpIO() = xSaved;
    return g_sSysLibPrinted;
}

// Main with the body under the host's limits.
SScriptRun RunSysLibLimited(const std::string& p_krSource, int32_t p_iDepth, int32_t p_iInstructions)
{
    // The limits are set on the rig's system before Main runs, so they are the ceiling that the
    // script's own requests meet.
    return RunScriptKeepingOn(p_krSource, kiSysLibFlags, [&](CCompileRig& p_rxRig) {
        p_rxRig.System().SetExecutionLimits(p_iDepth, p_iInstructions, -1);
    });
}

std::string SysLibReadFile(const std::filesystem::path& p_krPath)
{
    // Text mode: the files are written with the platform's line end.
    std::ifstream xIn(p_krPath);
    return std::string((std::istreambuf_iterator<char>(xIn)), std::istreambuf_iterator<char>());
}

}  // namespace

// Ids start at 256 and follow the order in which the modules add their classes. Nested classes
// come before the class around them: Profiler.YSCP is 260 and Profiler itself 262. A class added
// in between would shift the ids after it, up to Console at 266.
TEST(SystemLib, TypeIdsOfMathSystemAndConsoleTogether)
{
    CCompileRig xRig(true, kiSysLibFlags);
    const CTypeMgr& krTypes = xRig.Process().GetTypeMgr();
    const char* const kapkNames[] = {"Math",
                                     "Random",
                                     "System",
                                     "Network",
                                     "Profiler.YSCP",
                                     "Profiler.TCPUTime",
                                     "Profiler",
                                     "CIntrospection.CMemberInfo",
                                     "CIntrospection.CClassInfo",
                                     "CIntrospection",
                                     "Console"};
    for (int32_t i = 0; i < 11; ++i) {
        EXPECT_EQ(krTypes.FindTypeByName(kapkNames[i]), 256 + i) << kapkNames[i];
    }
}

// The texts are printed as they stand, so "%s" and "%n" come out unchanged. Print adds nothing
// between values, which is why 0.500000 and 0x000000FF run together in the second case.
TEST(SystemLib, ConsoleWritesThroughTheOnePrintPath)
{
    const struct
    {
        const char* m_pkBody;
        const char* m_pkPrinted;
    } kaxCases[] = {
        {"Console.Print(\"100%s %n\");", "100%s %n"},
        {"Console.Print(0.5); Console.Print(Math.IntToBitset(255)); Console.Print(true); Console.Print(-3);",
         "0.5000000x000000FFtrue-3"},
        {"Console.PrintLn(0.5); Console.PrintLn(false); Console.PrintLn(); Console.PrintLn(\"a%d\"); "
         "Console.PrintLn(Math.IntToBitset(-1)); Console.PrintLn(7);",
         "0.500000\nfalse\n\na%d\n0xFFFFFFFF\n7\n"},
        // Script prints and Console prints keep their order.
        {"IPRINT(1); Console.Print(\"x\"); IPRINT(2);", "1 \nx2 \n"},
        {"Console.Print(\"\"); Console.ShowLogo();", "------------------------------------------------------\n"
                                                     "--           ZSL Console: Version 0.2               --\n"
                                                     "------------------------------------------------------\n"},
    };
    for (const auto& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkBody);
        EXPECT_EQ(RunSysLibScript(krCase.m_pkBody), krCase.m_pkPrinted);
    }
}

TEST(SystemLib, ConsoleReadsLinesFromAPipe)
{
    // Longer than one string read keeps: 257 characters arrive, and the rest of the line is
    // dropped, so the next read starts at "next".
    const std::string sLong(300, 'z');
    const CSysLibPipeInput xInput("42ab\nab\n-7\n" + sLong + "\nnext\n2.5x\n");
    // Each read takes a whole line. "42ab" gives 42 and the "ab" after it is lost, the line "ab"
    // gives 0, and "2.5x" gives 2.5. The last three reads are past the end of the input and give
    // an empty string, 0 and 0.0.
    EXPECT_EQ(RunSysLibScript("IPRINT(Console.ReadInt()); IPRINT(Console.ReadInt()); IPRINT(Console.ReadInt());"
                              "IPRINT(Console.ReadString().GetLength()); SPRINT(Console.ReadString() + \"|\");"
                              "RPRINT(Console.ReadReal());"
                              "SPRINT(Console.ReadString() + \"|\"); IPRINT(Console.ReadInt()); "
                              "RPRINT(Console.ReadReal());"),
              "42 \n0 \n-7 \n257 \nnext|2.500000 \n|0 \n0.000000 \n");
}

TEST(SystemLib, ConsoleExecuteOnlyWhenTheHostSwitchedItOn)
{
    // The switch is off by default, and a refused call gives -1 instead of the command's exit
    // code.
    EXPECT_FALSE(ZslConsoleExecuteAllowed());
    EXPECT_EQ(RunSysLibScript("IPRINT(Console.Execute(\"exit 7\"));"), "-1 \n");
    ZslConsoleAllowExecute(true);
    const std::string sOn = RunSysLibScript("IPRINT(Console.Execute(\"exit 7\"));");
    // Switched off before the result is checked, as the switch outlives this test.
    ZslConsoleAllowExecute(false);
    EXPECT_EQ(sOn, "7 \n");
}

TEST(SystemLib, ScriptLimitsStayUnderTheHostCeiling)
{
    const std::string kLoop = "var int i = 0; while (i < ITER) do i += 1; endwhile SPRINT(\"done\");";
    // Puts the loop count in place of ITER and the limit request in front of the loop.
    const auto fnSource = [&](const std::string& p_krSet, int32_t p_iIterations) {
        std::string sBody = kLoop;
        sBody.replace(sBody.find("ITER"), 4, std::to_string(p_iIterations));
        return MainClassSource(p_krSet + sBody + "\n");
    };
    // The host allows 10000 instructions, which 5000 rounds of the loop exceed. Had any of the
    // three requests lifted the ceiling, the loop would end and print "done".
    for (const char* pkRequest : {"-1", "0", "100000"}) {
        SCOPED_TRACE(pkRequest);
        const SScriptRun xRun = RunSysLibLimited(
            fnSource(std::string("System.SetMaxInstructionsPerCall(") + pkRequest + ");", 5000), 50, 10000);
        EXPECT_EQ(xRun.m_iError, kiVMErrInstructions);
        EXPECT_EQ(xRun.m_sPrinted.find("done"), std::string::npos);
    }
    // A request below the ceiling does count: 150 rounds pass 500 instructions though they are far
    // from 10000, while 10 rounds fit.
    const SScriptRun xLow = RunSysLibLimited(fnSource("System.SetMaxInstructionsPerCall(500);", 150), 50, 10000);
    EXPECT_EQ(xLow.m_iError, kiVMErrInstructions);
    const SScriptRun xFits = RunSysLibLimited(fnSource("System.SetMaxInstructionsPerCall(500);", 10), 50, 10000);
    EXPECT_EQ(xFits.m_iError, kiVMErrNone);
    EXPECT_EQ(xFits.m_sPrinted, "done");

    const std::string sDeep = "class CMain\n"
                              "    static proc int Deep(int p_iN)\n"
                              "        if (p_iN <= 0) then return 0; endif\n"
                              "        return Deep(p_iN - 1) + 1;\n"
                              "    endproc\n"
                              "    export static proc void Main()\n"
                              "        System.SetMaxCallDepth(DEPTH);\n"
                              "        IPRINT(Deep(CALLS));\n"
                              "    endproc\nendclass\n";
    // Runs Deep under a host depth of 50 and without an instruction limit, so that depth alone can
    // stop it.
    const auto fnDeep = [&](int32_t p_iDepth, int32_t p_iCalls) {
        std::string sSource = sDeep;
        sSource.replace(sSource.find("DEPTH"), 5, std::to_string(p_iDepth));
        sSource.replace(sSource.find("CALLS"), 5, std::to_string(p_iCalls));
        return RunSysLibLimited(sSource, 50, -1);
    };
    // Deep(n) nests n + 1 frames under Main, and the host's call counts
    // too: depth 10 takes Deep(7), and its next nested call fails.
    EXPECT_EQ(fnDeep(10, 7).m_iError, kiVMErrNone);
    // Deep(8) needs 9 frames, with Main and the host's call 11, one more than allowed.
    EXPECT_EQ(fnDeep(10, 8).m_iError, kiVMErrCallDepth);
    // 60 is cut to the host's 50.
    EXPECT_EQ(fnDeep(60, 47).m_iError, kiVMErrNone);
    // Deep(47) takes 48 frames and two more for Main and the host's call, exactly 50. Deep(48)
    // would need 51.
    EXPECT_EQ(fnDeep(60, 48).m_iError, kiVMErrCallDepth);
}

TEST(SystemLib, LimitRequestsAgainstTheCeiling)
{
    // The arguments are the request, the host's ceiling and the value to fall back on. Without a
    // ceiling (-1) the request passes unchanged, even 0 or -1. Under a ceiling of 50, a request of
    // 0 or less gives the fallback 7, 60 is cut to 50, and 1 stays 1.
    EXPECT_EQ(SystemLibScriptLimit(-1, -1, 7, "t"), -1);
    EXPECT_EQ(SystemLibScriptLimit(0, -1, 7, "t"), 0);
    EXPECT_EQ(SystemLibScriptLimit(-1, 50, 7, "t"), 7);
    EXPECT_EQ(SystemLibScriptLimit(0, 50, 7, "t"), 7);
    EXPECT_EQ(SystemLibScriptLimit(60, 50, 7, "t"), 50);
    EXPECT_EQ(SystemLibScriptLimit(1, 50, 7, "t"), 1);
}

TEST(SystemLib, CycleCountsAndTheSectionReport)
{
    // xA is never set and counts as zero, so xA - xB goes below zero. Adding xB again must bring
    // back exactly 0, which is the 0.000000 in the output.
    EXPECT_EQ(RunSysLibScript("var Profiler.TCPUTime xA; var Profiler.TCPUTime xB; xB = Profiler.GetCPUTime();"
                              "var Profiler.TCPUTime xD = xA - xB; var Profiler.TCPUTime xE = xD + xB;"
                              "var Profiler.TCPUTime xT = Profiler.GetCPUTime() - xB;"
                              "BPRINT(xT.GetMS() >= 0.0); RPRINT(xE.GetMS());"),
              "true \n0.000000 \n");
    // 0 - 1 borrows to -1; an unknown clock gives 0 instead of dividing by zero.
    EXPECT_FLOAT_EQ(SystemLibCyclesToMs(static_cast<int64_t>(uint64_t{0} - uint64_t{1}), 1), -0.001f);
    EXPECT_EQ(SystemLibCyclesToMs(123456, 0), 0.0f);
    // The clock is in MHz: at 3000 MHz one millisecond has 3000 * 1000 = 3000000 cycles.
    EXPECT_FLOAT_EQ(SystemLibCyclesToMs(3000000, 3000), 1.0f);

    const std::string sHeader =
        RunSysLibScript("var string sAll; Profiler.YSCP.Dump(Profiler.YSCP.DSM_ByCalls, sAll);"
                        "var string s0; Profiler.YSCP.Dump(Math.IntToBitset(9), s0, 0);"
                        "var string sNeg; Profiler.YSCP.Dump(Profiler.YSCP.DSM_ByName, sNeg, -3);"
                        "SPRINT(s0); SPRINT(\"|\"); SPRINT(sNeg);");
    // The script prints a bar between the two reports, so the text before it belongs to the row
    // limit 0 and the text after it to -3.
    const size_t iBar = sHeader.find('|');
    ASSERT_NE(iBar, std::string::npos);
    const std::string sZero = sHeader.substr(0, iBar);
    EXPECT_FALSE(sZero.empty());
    EXPECT_EQ(sZero, sHeader.substr(iBar + 1));
    // The first line break is also the last character, so the report is the header line alone. A
    // limit of 0 or less gives no rows.
    EXPECT_EQ(sZero.find('\n'), sZero.size() - 1) << sZero;
}

TEST(SystemLib, ExportsRefuseNamesOutsideTheRoots)
{
    const std::filesystem::path xDir = std::filesystem::temp_directory_path() / "zsl_syslib_exports";
    // The folder name is fixed, so leftovers of a run that was cut short are removed first.
    std::filesystem::remove_all(xDir);
    std::filesystem::create_directories(xDir);
    // Forward slashes let the path stand in a script string without escapes.
    const std::string sDir = xDir.generic_string();
    // The roots are shared by the whole process, which is why they are set back to null at the end
    // of the test.
    CZslScriptPaths::SetRoots(sDir.c_str(), nullptr, nullptr, sDir.c_str());
    const std::string sBody =
        "BPRINT(System.ExportProcessDump(\"" + sDir + "/dump.txt\"));" + "BPRINT(System.ExportProcessDump(\"" + sDir +
        "/missing/dump.txt\"));" + "BPRINT(Profiler.ExportCSV(\"" + sDir + "/perf.csv\"));" +
        "BPRINT(Profiler.ExportCSV(\"..\\\\..\\\\x\"));" +
        "BPRINT(Profiler.ExportCSV(\"\\\\\\\\server\\\\share\\\\x\"));" + "BPRINT(System.ExportProcessDump(\"NUL\"));" +
        "BPRINT(System.ExportProcessDump(\"C:\\\\Windows\\\\x\"));";
    // In order: a file in the root works, a file in a folder that does not exist fails, and the
    // CSV in the root works. A path going up, a network share, a device name and an absolute path
    // elsewhere are refused.
    EXPECT_EQ(RunSysLibScript(sBody), "true \nfalse \ntrue \nfalse \nfalse \nfalse \nfalse \n");
    // rfind with start 0 can match at the very beginning only, so this tests what the dump starts
    // with.
    EXPECT_EQ(SysLibReadFile(xDir / "dump.txt").rfind("ZSLProcess: ", 0), 0u);
    // With nothing measured the export still succeeds and says so in the file.
    EXPECT_NE(SysLibReadFile(xDir / "perf.csv").find("No ZSL Perf Stats"), std::string::npos);
    CZslScriptPaths::SetRoots(nullptr, nullptr, nullptr, nullptr);
    std::filesystem::remove_all(xDir);
}

TEST(SystemLib, VersionTextsAndStaticClassesWithoutInstances)
{
    // The expected output is the version text alone: a failed Assert prints nothing here and does
    // not end the script with an error text.
    EXPECT_EQ(RunSysLibScript("SPRINT(System.GetVersionString()); System.Assert(false); System.Assert(false, \"x\");"),
              "Zsl V 0.1.4400 Build 19945");
    CCompileRig xRig(true, kiSysLibFlags);
    CTypeMgr& rxTypes = xRig.Process().GetTypeMgr();
    for (const char* pkName : {"System", "Network", "Profiler", "Profiler.YSCP"}) {
        // These classes have static methods only to offer, so asking for an object gives null
        // rather than an empty instance.
        EXPECT_EQ(rxTypes.GetClassDesc(rxTypes.FindTypeByName(pkName))->NewInstance(), nullptr) << pkName;
    }
    CClassInstance* pxConsole = rxTypes.GetClassDesc(rxTypes.FindTypeByName("Console"))->NewInstance();
    EXPECT_NE(pxConsole, nullptr);
    // NewInstance hands the object to its caller, so the test has to delete it.
    delete pxConsole;
}

TEST(SystemLib, QuickReferenceAndUsageReport)
{
    const std::filesystem::path xPath = std::filesystem::temp_directory_path() / "zsl_syslib_quickref.html";
    CZSLSystem xNoProcess;
    // A system without a process has no classes to list, but the page is still written with its
    // head and end.
    xNoProcess.WriteQuickRef(xPath.string().c_str(), true, true, false);
    EXPECT_EQ(SysLibReadFile(xPath), "<html><head><title>ZSL QuickRef</title></head>\n<body>\n</table>\n\n\n\n\n\n"
                                     "</body></html>\n");
    std::filesystem::remove(xPath);

    // Each pair of switches needs at least one set. Otherwise the message is the whole output, and
    // no report follows.
    EXPECT_EQ(RunSysLibScript("System.DumpFunctionUsage(false, false, true, true);"),
              "DumpFunctionUsage one of p_bWrapper and p_bScript must be true!");
    EXPECT_EQ(RunSysLibScript("System.DumpFunctionUsage(true, false, false, false);"),
              "DumpFunctionUsage one of p_bUsed and p_bUnused must be true!");
    // Native classes without a used method give their name lines alone;
    // the one method the script calls is listed.
    const std::string sUsed = RunSysLibScript("System.DumpFunctionUsage(true, false, true, false);");
    // Console directly followed by Math means that no method line stands between them.
    EXPECT_NE(sUsed.find("Console\nMath\n"), std::string::npos);
    EXPECT_NE(sUsed.find("System\n\t1 DumpFunctionUsage@bool@bool@bool@bool\n"), std::string::npos);
    // Method lines begin with a tab. First and last tab being the same one proves that a single
    // method is listed.
    EXPECT_EQ(sUsed.find('\t'), sUsed.rfind('\t'));
    const std::string sAll = RunSysLibScript("System.DumpFunctionUsage(true, false, true, true);");
    // With unused methods asked for as well, those without a call appear with the count 0.
    EXPECT_NE(sAll.find("Math\n\t0 ACos@real\n"), std::string::npos);
}

// The marks come from the code: a load gives back what the compile set.
TEST(SystemLib, UsageMarksAreTheSameAfterSaveAndLoad)
{
    CCompileRig xRig(true, kiSysLibFlags);
    ASSERT_TRUE(xRig.Compile("class CLib\n"
                             "    export static proc int Used()\n        return 1;\n    endproc\n"
                             "    export static proc int Unused(int p_iX)\n        return p_iX;\n    endproc\n"
                             "endclass\n"
                             "class CMain\n"
                             "    export static proc void Main()\n        IPRINT(CLib.Used());\n    endproc\n"
                             "endclass\n"))
        << xRig.Error();
    const std::string sCompiled = SysLibUsage(xRig.System());
    // Nothing has been run, so the counts are calls found in the code: Used is called once by
    // Main. Main itself has 0, as no script code calls it.
    EXPECT_EQ(sCompiled, "CLib\n\t1 Used\n\t0 Unused@int\nCMain\n\t0 Main\n");

    tltest::CTempDir xDir("zsl_usage_");
    const std::string sArchive = (xDir / "usage.zbc").string();
    ASSERT_TRUE(xRig.System().SaveBinary(sArchive.c_str(), CArchiveComponentList()));
    CZSLSystem xLoaded;
    // The process gets the same flags as the one that saved, so the native classes the archive
    // refers to are there. No compiler is set on this system, so the marks can come from the
    // loaded code alone.
    ASSERT_TRUE(xLoaded.CreateProcess(kiSysLibFlags));
    ASSERT_TRUE(xLoaded.LoadBinary(sArchive.c_str(), CArchiveComponentList())) << xLoaded.GetLastError().c_str();
    EXPECT_EQ(SysLibUsage(xLoaded), sCompiled);
}

TEST(SystemLib, HtmlPagesIndexRowsBaseHeadingsAndParameterLinks)
{
    std::string sSource;
    // Seven classes here and two below make nine, enough for two full index rows of four and a
    // last row with a single cell.
    for (int32_t i = 1; i <= 7; ++i) {
        sSource += "class CC" + std::to_string(i) + "\n    export proc void Run()\n    endproc\nendclass\n";
    }
    sSource += "class CItem\n"
               "    export proc void Take(ref CItem p_rxItem, ^CItem p_pxPtr, int p_iN)\n    endproc\n"
               "endclass\n"
               "class CMySink inherit CEvtSink\nendclass\n";
    CCompileRig xRig(true, 0x10);
    ASSERT_TRUE(xRig.Compile(sSource.c_str())) << xRig.Error();
    tltest::CTempDir xDir("zsl_htmldoc_");
    const std::filesystem::path xFolder = xDir / "doc";
    // The folder "doc" does not exist yet, so the export has to create it. Page names are the
    // prefix "p_" and the class name.
    xRig.System().ExportHtmlDoc(xFolder.string().c_str(), "index.html", "p_", false, true, false);

    // The cells of the first row alone carry a width. CEvtSink, the native base of CMySink, gets
    // no entry.
    EXPECT_EQ(
        SysLibReadFile(xFolder / "index.html"),
        "<html><head><title>ZSLDoc index</title></head><body style=\"font-size:70%; font-family:Tahoma\">\n"
        "<h1>ZSLDoc index</h1>\n<table>\n"
        "<tr><td width='23%'><a href=\"p_CC1.html\">CC1</a></td><td width='23%'><a href=\"p_CC2.html\">CC2</a></td>"
        "<td width='23%'><a href=\"p_CC3.html\">CC3</a></td><td width='23%'><a href=\"p_CC4.html\">CC4</a></td></tr>"
        "<tr><td><a href=\"p_CC5.html\">CC5</a></td><td><a href=\"p_CC6.html\">CC6</a></td>"
        "<td><a href=\"p_CC7.html\">CC7</a></td><td><a href=\"p_CItem.html\">CItem</a></td></tr>"
        "<tr><td><a href=\"p_CMySink.html\">CMySink</a></td></tr></table>\n</body></html>\n");
    const std::string sSink = SysLibReadFile(xFolder / "p_CMySink.html");
    // The heading ends right after the class name: the base CEvtSink is not mentioned, as it has
    // no page to link to.
    EXPECT_NE(sSink.find("<h1>CMySink</h1>\n"), std::string::npos);
    const std::string sItem = SysLibReadFile(xFolder / "p_CItem.html");
    // Parameters of a listed class link to its page, whether passed by ref or as a pointer, while
    // the plain int stays text.
    EXPECT_NE(sItem.find("(\n <a href=\"p_CItem.html\">ref CItem p_rxItem</a>  ,  <a href=\"p_CItem.html\">^CItem "
                         "p_pxPtr</a>  ,  int p_iN ) </td></tr>"),
              std::string::npos)
        << sItem;
    // CItem declares no constructor, yet its page has a row for one.
    EXPECT_NE(sItem.find("<td align=left>constructor</td>"), std::string::npos);

    // The quick reference links the base whether or not it is listed.
    const std::filesystem::path xQuick = xDir / "quick.html";
    xRig.System().WriteQuickRef(xQuick.string().c_str(), false, true, false);
    EXPECT_NE(SysLibReadFile(xQuick).find("<a name=\"CMySink\">CMySink</td><td align=left><a href=\"#CEvtSink\">"
                                          "CEvtSink</a></td>"),
              std::string::npos);
}
