/*
 * Drives the export of script sources to C++ headers and sources through the real system object.
 * The fixture writes a script into a temporary folder and hands its path to a compile or an
 * export; the tests then read the generated .h and .cpp back and compare them with golden files or
 * search them for fragments. Other tests look at what a failed run leaves behind, and at whether
 * an export disturbs classes already compiled. The folder, compiler and system are fixture
 * members, which GoogleTest builds anew for each test, so no test sees the output of another.
 */
#include "zslc/zslcBuildDriver.h"
#include "testing/tlTempDir.h"
#include "zsl/zslProcess.h"
#include "zsl/zslScriptClass.h"
#include "zsl/zslSystem.h"
#include "zsl/zslTypeMgr.h"
#include "ZslcCompileRig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The fixtures lie in a sibling of ZSL_E2E_DIR: a value of "x/e2e" gives "x/export". The value
// must not end in a slash, since parent_path() of "x/e2e/" is "x/e2e" itself.
const std::filesystem::path kxExportFixtureDir = std::filesystem::path(ZSL_E2E_DIR).parent_path() / "export";

// Reads in binary mode, so line endings reach the golden comparison as they are on disk. A file
// that can't be opened reads as an empty string, not as an error.
std::string ExportRunRead(const std::filesystem::path& p_krPath)
{
    std::ifstream xIn(p_krPath, std::ios::binary);
    std::stringstream xText;
    xText << xIn.rdbuf();
    return xText.str();
}

class ExportRunTest : public ::testing::Test
{
protected:
    ExportRunTest() : m_xDir("zslexport")
    {
        // Types() reaches the type manager through GetProcess(), so the process has to exist
        // before a test body runs.
        m_xSystem.CreateProcess(0);
        m_xSystem.SetCompiler(&m_xCompiler);
    }

    // Returns the full path, the form Compile and Export take. Putting the same name again
    // replaces the text. A failed write is reported with EXPECT because the ASSERT macros return
    // without a value, which a function returning a string can't do.
    std::string Put(const char* p_pkName, const std::string& p_krText)
    {
        EXPECT_TRUE(m_xDir.Write(p_pkName, p_krText));
        return (m_xDir / p_pkName).string();
    }
    bool Compile(const std::vector<std::string>& p_krFiles, bool p_bIncremental)
    {
        DynArray<YStr> vsFiles;
        for (const std::string& rkFile : p_krFiles) {
            vsFiles.AddEntry(YStr(rkFile.c_str()));
        }
        return m_xSystem.Compile(vsFiles, p_bIncremental, true);
    }
    // Takes only the files. Output folders and the namespace are read from the settings held by
    // m_xCompiler, so a test that needs others sets them there before it calls this.
    bool Export(const std::vector<std::string>& p_krFiles)
    {
        DynArray<YStr> vsFiles;
        for (const std::string& rkFile : p_krFiles) {
            vsFiles.AddEntry(YStr(rkFile.c_str()));
        }
        return m_xSystem.ExportSources(vsFiles);
    }
    std::string LastError() const { return m_xSystem.GetLastError().c_str(); }
    CTypeMgr& Types() { return m_xSystem.GetProcess()->GetTypeMgr(); }
    // Looks the name up afresh on each call. Tests keep the pointer from one call and compare it
    // with a later one to tell whether the class was replaced in between.
    CClassDesc* Desc(const char* p_pkName) { return Types().GetClassDesc(Types().FindTypeByName(p_pkName)); }

    // The system is given the address of m_xCompiler, so the compiler is declared before it:
    // members are destroyed in reverse order, and the system goes while the compiler still exists.
    // The folder goes last.
    tltest::CTempDir m_xDir;
    CScriptCompiler m_xCompiler;
    CZSLSystem m_xSystem;
};

}  // namespace

// Checked in after review: header and source of the declarations fixture.
TEST_F(ExportRunTest, DeclarationsMatchTheReviewedFiles)
{
    const std::string sFile = Put("decls.zsl", ExportRunRead(kxExportFixtureDir / "decls.zsl"));
    // Compiling first gives the program a CMain, without which the later check that the export put
    // the old classes back would have nothing to compare.
    ASSERT_TRUE(Compile({sFile}, true)) << LastError();
    CClassDesc* pxBefore = Desc("CMain");
    ASSERT_TRUE(Export({sFile})) << LastError();
    EXPECT_EQ(ExportRunRead(m_xDir / "decls.h"), ExportRunRead(kxExportFixtureDir / "decls.h.golden"));
    EXPECT_EQ(ExportRunRead(m_xDir / "decls.cpp"), ExportRunRead(kxExportFixtureDir / "decls.cpp.golden"));
    // The export put the previous classes back and stored no time stamps:
    // an incremental compile still builds the file.
    EXPECT_EQ(Desc("CMain"), pxBefore);
    EXPECT_EQ(Types().NumPendingEntries(), 0);

    // The notice about skipped files goes to stdout, so the second export of the same source runs
    // under a capture. GetCapturedStdout ends the capture as well as returning the text.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(Export({sFile})) << LastError();
    const std::string sPrinted = testing::internal::GetCapturedStdout();
    // The search starts at the file name because the printed line holds the full path, and the
    // temporary folder is part of it.
    EXPECT_NE(sPrinted.find("decls.h' ... skipping (no relevant changes detected)\n"), std::string::npos) << sPrinted;
    EXPECT_NE(sPrinted.find("decls.cpp' ... skipping (no relevant changes detected)\n"), std::string::npos);
}

TEST_F(ExportRunTest, AnExportLeavesTheProgramAndTheNextCompileAlone)
{
    const std::string sFile = Put("a.zsl", "class CA export static proc void Show() endproc endclass\n");
    ASSERT_TRUE(Compile({sFile}, true)) << LastError();
    CClassDesc* pxBefore = Desc("CA");
    // A changed file: the export reads it, the program keeps the old class.
    Put("a.zsl", "class CA export static proc void Show() endproc export static proc void Other() endproc endclass\n");
    // Both writes may fall within one tick of the file system's clock. Moving the stamp five
    // seconds on makes the file newer for certain, so the incremental compile below can notice the
    // change.
    std::filesystem::last_write_time(sFile, std::filesystem::last_write_time(sFile) + std::chrono::seconds(5));
    ASSERT_TRUE(Export({sFile})) << LastError();
    EXPECT_EQ(Desc("CA"), pxBefore);
    // The new method is in the header although Desc("CA") still gives the old class, so the export
    // worked from the file and not from the compiled program.
    EXPECT_NE(ExportRunRead(m_xDir / "a.h").find("\tstatic void Other();\n"), std::string::npos);
    ASSERT_TRUE(Compile({sFile}, true)) << LastError();
    // The incremental compile replaces the class, which it would not do if the export had marked
    // the changed file as already built.
    EXPECT_NE(Desc("CA"), pxBefore);
}

TEST_F(ExportRunTest, FailuresWriteNothingOfTheirFile)
{
    const struct
    {
        const char* m_pkName;
        // The output file that exists before the export, or null for the cases that fail while a
        // body is translated. It also selects the script's name and the check made at the end of
        // the loop.
        const char* m_pkTarget;
        const char* m_pkTargetText;
        const char* m_pkSource;
        const char* m_pkMessage;
    } kaxCases[] = {
        {"hand-written target", "hw.cpp", "int f() { return 1; }\n", "class CHw endclass\n", "can't write: '"},
        {"real format from run-time text", nullptr, nullptr,
         "class CBody export static proc void Run(real p_fX, string p_sF)\nvar string sA = p_fX.ToString(p_sF);\n"
         "endproc endclass\n",
         "body.zsl (1):unsupported real format: p_sF"},
        {"real format literal with more than digits", nullptr, nullptr,
         "class CBody export static proc void Run(real p_fX)\nvar string sA = p_fX.ToString(\"%n\");\n"
         "endproc endclass\n",
         "body.zsl (1):unsupported real format: gs_s_n"},
        {"unknown local type", nullptr, nullptr,
         "class CBody export static proc void Run()\n\n\nvar CNone xA;\nendproc endclass\n",
         "body.zsl (3):unknown type: CNone"},
        {"unknown variable", nullptr, nullptr,
         "class CBody export static proc void Run()\n\nm_iNone = 1;\nendproc endclass\n",
         "body.zsl (2):unknown var: m_iNone"},
    };
    for (const auto& rkCase : kaxCases) {
        // The output takes its name from the script, so hw.zsl leads to hw.cpp, the file put there
        // by hand. The other cases share body.zsl, each overwriting the last.
        const std::string sName = std::string(rkCase.m_pkTarget != nullptr ? "hw" : "body") + ".zsl";
        const std::string sFile = Put(sName.c_str(), rkCase.m_pkSource);
        if (rkCase.m_pkTarget != nullptr) {
            Put(rkCase.m_pkTarget, rkCase.m_pkTargetText);
        }
        EXPECT_FALSE(Export({sFile})) << rkCase.m_pkName;
        EXPECT_NE(LastError().find(rkCase.m_pkMessage), std::string::npos) << rkCase.m_pkName << ": " << LastError();
        if (rkCase.m_pkTarget != nullptr) {
            EXPECT_EQ(ExportRunRead(m_xDir / rkCase.m_pkTarget), rkCase.m_pkTargetText);
        } else {
            // The cases share one folder, so this holds for a later case only because no earlier
            // one left a body.cpp either.
            EXPECT_FALSE(std::filesystem::exists(m_xDir / "body.cpp"));
        }
    }
}

// A pointer member needs no more than a forward declaration, so two headers can name each other's
// class. A member by value needs the complete class first, and two files can't both come first.
TEST_F(ExportRunTest, FilesUsingEachOtherByPointerExportByValueFail)
{
    const std::string sA = Put("pa.zsl", "class CPa var ^CPb m_pxB; endclass\n");
    const std::string sB = Put("pb.zsl", "class CPb var ^CPa m_pxA; endclass\n");
    ASSERT_TRUE(Export({sA, sB})) << LastError();
    EXPECT_NE(ExportRunRead(m_xDir / "pa.h").find("class CPb;\n"), std::string::npos);

    const std::string sC = Put("va.zsl", "class CVa var CVb m_xB; endclass\n");
    const std::string sD = Put("vb.zsl", "class CVb var CVa m_xA; endclass\n");
    EXPECT_FALSE(Export({sC, sD}));
    EXPECT_NE(LastError().find("circular dependecy:\n"), std::string::npos) << LastError();
    // The cycle has to be found before the first file is written, or va.h would already be there.
    EXPECT_FALSE(std::filesystem::exists(m_xDir / "va.h"));

    // Within one file: a class declared before the class it holds by value
    // comes after it; holding each other by value is a cycle.
    const std::string sE =
        Put("order.zsl", "class COuter var CInner m_xIn; endclass\nclass CInner var int m_iX; endclass\n");
    ASSERT_TRUE(Export({sE})) << LastError();
    const std::string sHeader = ExportRunRead(m_xDir / "order.h");
    // The line break in the searched text keeps a forward declaration, "class CInner;", from
    // matching. If CInner were absent, find would give npos, the largest size_t, and the
    // comparison would fail.
    EXPECT_LT(sHeader.find("class CInner\n"), sHeader.find("class COuter\n")) << sHeader;
    const std::string sF = Put("cycle.zsl", "class CCa var CCb m_xB; endclass\nclass CCb var CCa m_xA; endclass\n");
    EXPECT_FALSE(Export({sF}));
    EXPECT_NE(LastError().find("circular dependecy:\n"), std::string::npos) << LastError();
    EXPECT_FALSE(std::filesystem::exists(m_xDir / "cycle.h"));
}

// Checked in after review: statements, expressions and the constants of
// every kind the source file defines.
TEST_F(ExportRunTest, StatementsMatchTheReviewedFiles)
{
    const std::string sFile = Put("stmts.zsl", ExportRunRead(kxExportFixtureDir / "stmts.zsl"));
    // No compile comes before this export: the sources alone are enough for it.
    ASSERT_TRUE(Export({sFile})) << LastError();
    EXPECT_EQ(ExportRunRead(m_xDir / "stmts.h"), ExportRunRead(kxExportFixtureDir / "stmts.h.golden"));
    EXPECT_EQ(ExportRunRead(m_xDir / "stmts.cpp"), ExportRunRead(kxExportFixtureDir / "stmts.cpp.golden"));
}

TEST_F(ExportRunTest, OutputFoldersAndNamespaceFromTheSettings)
{
    const std::string sFile = Put("a.zsl", "class CA export static proc void Show() endproc endclass\n");
    // Writing into a folder that does not exist fails, so both are made before the export.
    std::filesystem::create_directories(m_xDir / "inc");
    std::filesystem::create_directories(m_xDir / "src");
    SScriptExportSettings xSettings;
    xSettings.m_sHeaderDir = (m_xDir / "inc").string().c_str();
    xSettings.m_sSourceDir = (m_xDir / "src").string().c_str();
    xSettings.m_sNamespace = "Game";
    m_xCompiler.SetExportSettings(xSettings);
    ASSERT_TRUE(Export({sFile})) << LastError();
    EXPECT_FALSE(std::filesystem::exists(m_xDir / "a.h"));
    // With these settings the file names also carry a prefix: a.zsl becomes ZSLCPP_a.h and
    // ZSLCPP_a.cpp, each in its own folder.
    const std::string sHeader = ExportRunRead(m_xDir / "inc" / "ZSLCPP_a.h");
    const std::string sSource = ExportRunRead(m_xDir / "src" / "ZSLCPP_a.cpp");
    // The namespace has to open ahead of the forward declarations and close before the warning
    // state is restored, in the header and in the source alike.
    EXPECT_NE(sHeader.find("namespace Game{\n\nclass CA;\n"), std::string::npos) << sHeader;
    EXPECT_NE(sHeader.find("}; //Game\n\n#pragma warning(pop)\n"), std::string::npos) << sHeader;
    EXPECT_NE(sSource.find("namespace Game{\n\n\nCClassInstance*CA::GetZSLInst()"), std::string::npos) << sSource;
    EXPECT_NE(sSource.find("}; //Game\n\n\n#pragma warning(pop)\n"), std::string::npos) << sSource;
}

// Bodies that a second run translates again come out the same: the string
// constants' names do not depend on earlier runs.
TEST_F(ExportRunTest, ASecondExportOfBodiesChangesNothing)
{
    // Both texts reduce to the same name, since the blank and the hyphen each become an
    // underscore. The first one takes gs_sa_b, so "a-b" gets a digit added: gs_sa_b8.
    const std::string sFile =
        Put("s.zsl", "class CS export static proc void Run()\nSPRINT(\"a b\");SPRINT(\"a-b\");\nendproc endclass\n");
    ASSERT_TRUE(Export({sFile})) << LastError();
    const std::string sFirst = ExportRunRead(m_xDir / "s.cpp");
    EXPECT_NE(sFirst.find("static const YStr gs_sa_b8(\"a-b\");"), std::string::npos) << sFirst;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(Export({sFile})) << LastError();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("s.cpp' ... skipping"), std::string::npos);
    EXPECT_EQ(ExportRunRead(m_xDir / "s.cpp"), sFirst);
}

// A value type's method returns the type its runtime table names, so a
// method called on the result takes that type's form: vector "ToString"
// becomes "ToYStr", a real's and an int's become their formats.
TEST_F(ExportRunTest, ValueMethodResultsTakeTheirOwnTypesForms)
{
    const std::string sFile = Put("v.zsl", "class CV export static proc void Run()\n"
                                           "var mat4 mT; var vec3 vQ; var vec2 vA; var string sT;\n"
                                           "SPRINT((mT * vQ).ToString());\n"
                                           "SPRINT(mT.GetRotVec().ToString());\n"
                                           "SPRINT((vA * vA).ToString());\n"
                                           "SPRINT(sT.GetLength().ToString());\n"
                                           "SPRINT(mT.ToString());\n"
                                           "endproc endclass\n");
    ASSERT_TRUE(Export({sFile})) << LastError();
    const std::string sSource = ExportRunRead(m_xDir / "v.cpp");
    // Each fragment runs from the tab to the line break, so it has to be a whole statement. The
    // product of two vec2 is a real and gets "%.4f", the string's length is an int and gets "%i",
    // and the matrix keeps ToString.
    for (const char* pkLine : {"\tSPRINT((mT*vQ).ToYStr());\n", "\tSPRINT(mT.GetRotVec().ToYStr());\n",
                               "\tSPRINT((YStr::Create(\"%.4f\",(vA*vA))));\n",
                               "\tSPRINT((YStr::Create(\"%i\",sT.GetLength())));\n", "\tSPRINT(mT.ToString());\n"}) {
        EXPECT_NE(sSource.find(pkLine), std::string::npos) << pkLine << sSource;
    }
}
