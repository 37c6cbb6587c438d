// The script shell over a real system with the base library, the binding
// self-test classes and CShellBase (flags 0x70): inputs are compiled into
// the running program and run, prompt variables keep their values, stored
// procedures come along with every input, and what the shell cannot do is
// reported through OnError.
#include "ZslPrintCapture.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "zsl/zslProcess.h"
#include "zsl/zslShell.h"
#include "zsl/zslSystem.h"
#include "zsl/zslVMContext.h"
#include "zslc/zslcBuildDriver.h"
#include "zslcPrefixCheck.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kiShellTestFlags = 0x70;

// The base class of the prompt, as a host's scripts would give it.
const char* const kpkShellFixture = "class CShell inherit CShellBase\n"
                                    "    export proc void Hello()\n"
                                    "        Print(\"hello\");\n"
                                    "    endproc\n"
                                    "endclass\n"
                                    "class CNoisy\n"
                                    "    export var int m_iVal;\n"
                                    "    export constructor()\n"
                                    "        SPRINT(\"ctor \");\n"
                                    "    endconstructor\n"
                                    "    export destructor()\n"
                                    "        SPRINT(\"dtor \");\n"
                                    "    enddestructor\n"
                                    "endclass\n";

// Gathers what the shell reports. Prints are joined into one text, while errors stay separate
// entries in the order they came, so tests can check both their count and their sequence.
class CRecordingShell : public CShellBase
{
public:
    void OnPrint(const YStr& p_krText) override { m_sPrinted += p_krText.c_str(); }
    void OnError(const YStr& p_krText) override { m_vsErrors.push_back(p_krText.c_str()); }

    std::string m_sPrinted;
    std::vector<std::string> m_vsErrors;
};

std::string ShellReadFile(const std::string& p_krPath)
{
    std::ifstream xFile(p_krPath);
    std::stringstream xText;
    xText << xFile.rdbuf();
    return xText.str();
}

// Each test gets its own folder, system and shell, with the fixture script already compiled. The
// shell is declared after the system and the compiler it works with, so it is destroyed before
// them.
class ShellTest : public ::testing::Test
{
protected:
    ShellTest() : m_xDir("zslshell")
    {
        SetPrefixChecksEnabled(true);
        m_xSystem.CreateProcess(kiShellTestFlags);
        // Handed over by pointer and needed by the Compile call below as well as by later shell
        // inputs, so the compiler lives as a member next to the system.
        m_xSystem.SetCompiler(&m_xCompiler);
        m_sFixture = WriteFixture(kpkShellFixture);
        DynArray<YStr> vsFiles;
        vsFiles.AddEntry(YStr(m_sFixture.c_str()));
        EXPECT_TRUE(m_xSystem.Compile(vsFiles, false, true)) << m_xSystem.GetLastError().c_str();
        // Capitals in both file names: the system records script paths in
        // lower case and must still find them where case counts.
        m_xShell.Init(&m_xSystem, "CShellTest", m_xDir.Path().string().c_str());
    }
    // Prompt variables can hold script objects whose destructors run script code. Clearing them in
    // the destructor body does this while the system member still exists.
    ~ShellTest() override { m_xShell.ClearVariables(); }

    // Writes to the same path on each call, so a test can overwrite the fixture and have the
    // system find the change under the name it already knows.
    std::string WriteFixture(const char* p_pkText)
    {
        EXPECT_TRUE(m_xDir.Write("CShell.zsl", p_pkText));
        return (m_xDir / "CShell.zsl").string();
    }

    // What the input printed; the operand stack must be as before.
    std::string Run(const char* p_pkInput)
    {
        // Just the printed text starts fresh. Errors pile up over the whole test, so error counts
        // cover all inputs so far.
        m_xShell.m_sPrinted.clear();
        const int32_t iDepth = m_xSystem.GetProcess()->GetDefCtx().m_xStack.GetTop();
        // Execute is expected to return true even for inputs that do not compile. Tests of bad
        // input go through here too and look at m_vsErrors instead.
        EXPECT_TRUE(m_xShell.Execute(YStr(p_pkInput)));
        EXPECT_EQ(m_xSystem.GetProcess()->GetDefCtx().m_xStack.GetTop(), iDepth) << p_pkInput;
        return m_xShell.m_sPrinted;
    }

    tltest::CTempDir m_xDir;
    CZSLSystem m_xSystem;
    CScriptCompiler m_xCompiler;
    CRecordingShell m_xShell;
    std::string m_sFixture;
};

}  // namespace

TEST_F(ShellTest, VariablesKeepTheirValuesAndExpressionsPrint)
{
    EXPECT_EQ(Run("var int i = 5;"), "");
    EXPECT_EQ(Run("i"), "5");
    Run("i = i * 2;");
    // 5 * 2 from the previous input: an assignment in one input is seen by the next.
    EXPECT_EQ(Run("i"), "10");
    EXPECT_EQ(Run("var string s = \"ab\"; s = s + \"c\";"), "");
    EXPECT_EQ(Run("s"), "abc");
    EXPECT_EQ(Run(""), "");
    // Hello is a method of the fixture's CShell, so it can be called by its bare name once that
    // class is the base of the prompt.
    m_xShell.SetBaseShellClass(YStr("CShell"));
    EXPECT_EQ(Run("Hello();"), "hello");
    // The message after << is evaluated only when the check fails, so element 0 exists whenever it
    // is read.
    EXPECT_TRUE(m_xShell.m_vsErrors.empty()) << m_xShell.m_vsErrors[0];
    // A re-declared int keeps its value.
    Run("var int i;");
    EXPECT_EQ(Run("i"), "10");
}

TEST_F(ShellTest, StoredProceduresComeWithEveryInput)
{
    EXPECT_EQ(Run("proc int Twice(int p_i) return p_i * 2; endproc"), "");
    // Entering a procedure stores it and prints nothing.
    EXPECT_EQ(m_xShell.NumProcs(), 1);
    EXPECT_EQ(Run("Twice(4)"), "8");
    Run("proc int Twice(int p_i) return p_i * 3; endproc");
    // The same name with the same parameter types replaces the stored procedure: the count stays 1
    // and Twice(4) goes from 8 to 12.
    EXPECT_EQ(m_xShell.NumProcs(), 1);
    EXPECT_EQ(Run("Twice(4)"), "12");
    Run("proc int Twice(ref string p_s) return 7; endproc");
    // Another parameter list makes an overload beside the first. Twice(4) still picks the int
    // version and gives 12, not 7.
    EXPECT_EQ(m_xShell.NumProcs(), 2);
    EXPECT_EQ(Run("Twice(4)"), "12");
    // Locals of a stored procedure are its own.
    Run("proc int Local() var int iT = 6; return iT; endproc");
    EXPECT_EQ(Run("Local()"), "6");
    Run("var int k = 3;");
    // Reset drops the stored procedures but not the prompt variables, so k is still 3 afterwards.
    Run("Reset();");
    EXPECT_EQ(m_xShell.NumProcs(), 0);
    EXPECT_EQ(Run("k"), "3");
    EXPECT_TRUE(m_xShell.m_vsErrors.empty()) << m_xShell.m_vsErrors[0];
}

// Calls ExtractProcs directly on a shell without a system, as this step is pure text work.
// "endprocx" does not close a procedure, nor does "reproc" open one. A semicolon after endproc
// stays when other text is around it, while an input of nothing but procedures leaves an empty
// text. A procedure without endproc is left in place, and one with a malformed head is cut out but
// not stored.
TEST(ShellText, OnlyDelimitedProcAndEndprocAreKeywords)
{
    const struct
    {
        const char* m_pkInput;
        const char* m_pkLeft;
        int32_t m_iProcs;
    } kaxCases[] = {
        {"proc void A() endproc;", "", 1},
        {"reproc(1);", "reproc(1);", 0},
        {"x; proc void A() endprocx; endproc; y;", "x; ; y;", 1},
        {"proc void A() endproc; proc void B() endproc;", "", 2},
        {"proc void A() i = 1;", "proc void A() i = 1;", 0},
        {"proc void A)( endproc;", "", 0},
    };
    for (const auto& rkCase : kaxCases) {
        CShellBase xShell;
        YStr sText(rkCase.m_pkInput);
        xShell.ExtractProcs(sText);
        EXPECT_STREQ(sText.c_str(), rkCase.m_pkLeft) << rkCase.m_pkInput;
        EXPECT_EQ(xShell.NumProcs(), rkCase.m_iProcs) << rkCase.m_pkInput;
    }
}

// The shell's own message comes first and the compiler's second. The wording of the second is left
// open. The variable must not be kept, or it would come back with each later input.
TEST_F(ShellTest, UnknownTypeIsReportedThenTheCompileError)
{
    Run("var CFoo x;");
    ASSERT_EQ(m_xShell.m_vsErrors.size(), 2u);
    EXPECT_EQ(m_xShell.m_vsErrors[0], "invalid type: 'CFoo'");
    EXPECT_EQ(m_xShell.NumVariables(), 0);
}

TEST_F(ShellTest, ShellFileHasTheExpectedLayout)
{
    CRecordingShell xShell;
    // The leading C of the class name is dropped for the file name: CClientShell is written to
    // ClientShell.zsl.
    xShell.Init(&m_xSystem, "CClientShell", m_xDir.Path().string().c_str());
    xShell.SetBaseShellClass(YStr("CShell"));
    xShell.DeclareVariables(YStr("var int i; var string s;"));
    // With true the text is taken as an expression and wrapped in Print and ToString. The prompt
    // variables become parameters of Main, the int by value and the string by ref.
    xShell.WriteShellFile(YStr("i + 1"), true);
    EXPECT_EQ(ShellReadFile((m_xDir / "ClientShell.zsl").string()),
              "class CClientShell inherit CShell\n\tproc void Main(int i, ref string s)\n"
              "\t\tPrint((i + 1).ToString());\n\tendproc;\nendclass;");
    // With false the text goes in as statements, and each of its lines gets the two tabs of the
    // body.
    xShell.WriteShellFile(YStr("i = 1;\ni = 2;"), false);
    EXPECT_NE(ShellReadFile((m_xDir / "ClientShell.zsl").string()).find("\t\ti = 1;\n\t\ti = 2;\n"), std::string::npos);
    xShell.ClearVariables();
}

TEST_F(ShellTest, BackslashJoinsLines)
{
    Run("var int j = 1 +\\\n 2;");
    // The backslash is gone but the line break stays, followed by the two tabs of the body, so the
    // compiler sees one statement over two lines and j becomes 3.
    EXPECT_NE(ShellReadFile((m_xDir / "ShellTest.zsl").string()).find("1 +\n\t\t 2;"), std::string::npos);
    EXPECT_EQ(Run("j"), "3");
}

TEST_F(ShellTest, ClassVariableIsRebuiltOnRedeclaration)
{
    // SPRINT in the constructor and destructor does not go through the shell's OnPrint, so it
    // needs a capture of its own.
    zsltest::CPrintCapture xCapture;
    Run("var CNoisy n;");
    EXPECT_EQ(xCapture.Text(), "ctor ");
    Run("n.m_iVal = 4;");
    EXPECT_EQ(Run("n.m_iVal"), "4");
    xCapture.Text().clear();
    Run("var CNoisy n;");
    // Unlike an int, a class variable does not keep its value when declared again. The old object
    // is destroyed before the new one is built, and the 4 in m_iVal is back to 0.
    EXPECT_EQ(xCapture.Text(), "dtor ctor ");
    EXPECT_EQ(Run("n.m_iVal"), "0");
    xCapture.Text().clear();
    m_xShell.ClearVariables();
    EXPECT_EQ(xCapture.Text(), "dtor ");
}

TEST_F(ShellTest, BaseClassMustDeriveFromCShellBase)
{
    m_xShell.SetBaseShellClass(YStr("CShell"));
    EXPECT_STREQ(m_xShell.GetBaseClassName().c_str(), "CShell");
    // CNoisy exists but has the wrong base, and X does not exist at all. Each gets its own
    // message, and a refused class leaves the former base in force.
    m_xShell.SetBaseShellClass(YStr("CNoisy"));
    m_xShell.SetBaseShellClass(YStr("X"));
    EXPECT_STREQ(m_xShell.GetBaseClassName().c_str(), "CShell");
    ASSERT_EQ(m_xShell.m_vsErrors.size(), 2u);
    EXPECT_EQ(m_xShell.m_vsErrors[0], "base class mus't be 'CShellBase' or inherited from 'CShellBase'");
    EXPECT_EQ(m_xShell.m_vsErrors[1], "invalid class 'X'");
    m_xShell.SetBaseShellClass(YStr("CShellBase"));
    EXPECT_STREQ(m_xShell.GetBaseClassName().c_str(), "CShellBase");
    // From script code too.
    Run("SetBaseShellClass(\"CShell\");");
    EXPECT_STREQ(m_xShell.GetBaseClassName().c_str(), "CShell");
    // The new base is checked from the input after the one that set it.
    EXPECT_EQ(Run("Hello();"), "hello");
}

TEST_F(ShellTest, ReloadScriptsRecompilesAChangedFixtureAfterTheRun)
{
    m_xShell.SetBaseShellClass(YStr("CShell"));
    std::string sChanged(kpkShellFixture);
    // 7 is the length of "hello" with its two quotes.
    sChanged.replace(sChanged.find("\"hello\""), 7, "\"again\"");
    WriteFixture(sChanged.c_str());
    // Moves the write time well past the first one, so that the file counts as changed even if
    // both writes fell into one tick of the file clock.
    std::filesystem::last_write_time(m_sFixture,
                                     std::filesystem::last_write_time(m_sFixture) + std::chrono::seconds(5));
    // ReloadScripts takes effect after the input has ended, so this run still prints the old text
    // and the next one the new.
    EXPECT_EQ(Run("Hello(); ReloadScripts();"), "hello");
    EXPECT_EQ(Run("Hello();"), "again");
}

TEST_F(ShellTest, PrintFormsAndUnattachedInstances)
{
    const struct
    {
        const char* m_pkInput;
        const char* m_pkPrinted;
    } kaxCases[] = {
        {"Print(true);", "true"},
        {"var bitset dwB = 0FFh; Print(dwB);", "0x000000FF"},
        {"var vec2 vV = {1.0, 2.0}; Print(vV);", "[1 2]"},
        {"var mat2 mM = {{1.0, 2.0}, {3.0, 4.0}}; Print(mM);", "     1      2\n     3      4\n"},
        {"Print(12);", "12"},
        {"Print(\"a%sb\");", "a%sb"},
    };
    // All cases run in one shell and their variables live on, so each case declares names of its
    // own.
    for (const auto& rkCase : kaxCases) {
        EXPECT_EQ(Run(rkCase.m_pkInput), rkCase.m_pkPrinted)
            << rkCase.m_pkInput << (m_xShell.m_vsErrors.empty() ? "" : m_xShell.m_vsErrors.back());
    }
    tltest::CLogCapture xLog;
    // An object made by the script itself has no shell behind it. Its prints reach no OnPrint and
    // leave a log line instead.
    EXPECT_EQ(Run("var CShellBase o; o.Print(5); o.Reset();"), "");
    EXPECT_TRUE(tltest::CLogCapture::Has("not attached to a shell"));
    testing::internal::CaptureStdout();
    // The text must come out as it is, with the percent signs not taken as format marks.
    Run("DbgPrint(\"%s%n\");");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("%s%n"), std::string::npos);
}

// The inputs are an unclosed procedure, stray brackets, a 100000 character name and 2000 type
// names in a row. What counts is the last line: the same shell still works afterwards.
TEST_F(ShellTest, HostileInputsEndWithoutHarm)
{
    Run("proc void A() i = 1;");
    Run(")(");
    Run("proc )( endproc");
    std::string sLong(100000, 'x');
    Run(sLong.c_str());
    std::string sDecls;
    for (int i = 0; i < 2000; ++i) {
        sDecls += "int ";
    }
    Run(sDecls.c_str());
    EXPECT_FALSE(m_xShell.m_vsErrors.empty());
    EXPECT_EQ(Run("1 + 1"), "2");
}

TEST(ShellText, ShellFileNameStaysInsideTheHostsFolder)
{
    tltest::CTempDir xDir("zslshellname");
    const std::string sFolder = xDir.Path().string();
    // Without the leading C these names would give a path out of the folder, with either kind of
    // slash, the device name CON and a name with a colon.
    for (const char* pkName : {"C../../x", "C..\\x", "CCON", "Ca:b"}) {
        CShellBase xShell;
        EXPECT_FALSE(xShell.Init(nullptr, pkName, sFolder.c_str())) << pkName;
        tltest::CLogCapture xLog;
        // A shell whose Init was refused must not write anywhere, so writing ends in a log line.
        xShell.WriteShellFile(YStr("1"), true);
        EXPECT_TRUE(tltest::CLogCapture::Has("Shell.zsl can't be opened")) << pkName;
    }
    CShellBase xShell;
    EXPECT_TRUE(xShell.Init(nullptr, "CClientShell", sFolder.c_str()));
    EXPECT_EQ(std::filesystem::path(xShell.GetFilePath().c_str()).filename().string(), "ClientShell.zsl");
}
