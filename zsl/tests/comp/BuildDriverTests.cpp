/*
 * Runs whole builds of script sources through CZSLSystem::Compile and checks what is left
 * afterwards. Tests write sources into a temporary directory, compile them fully or incrementally,
 * and read the outcome from the last error, the registered class descriptors, the printed text of
 * a called method, or the number of builders created. Builds within a test share one process
 * unless the test creates a new one, so each compile meets the classes and file states left by the
 * one before. Rewriting a file goes through the fixture's Write, because a changed time stamp is
 * what makes an incremental compile pick it up.
 */
#include "zslc/zslcBuildDriver.h"
#include "zslcMessages.h"
#include "zslcPrefixCheck.h"
#include "testing/tlTempDir.h"
#include "zsl/zslInterp.h"
#include "zsl/zslProgramMethods.h"
#include "zsl/zslProgramProcs.h"
#include "zsl/zslProcess.h"
#include "zsl/zslScriptClass.h"
#include "zsl/zslScriptMethod.h"
#include "zsl/zslSystem.h"
#include "zsl/zslTypeMgr.h"
#include "ZslcCompileRig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Counts the builders, i.e. the builds the front started.
class CCountingCompiler : public CScriptCompiler
{
public:
    std::unique_ptr<CScriptBuilder> CreateBuilder(CZSLSystem& p_rxSystem) override
    {
        // Counted before delegating, so a build that fails later is included, and so is a builder
        // that a test creates by hand.
        ++m_iBuilders;
        return CScriptCompiler::CreateBuilder(p_rxSystem);
    }
    int32_t m_iBuilders = 0;
};

// Replaces one text by another in the source. The result is fixed at construction and does not
// depend on whether the old text occurred, so one class serves both as a working and as a refusing
// filter.
class CReplaceFilter : public CSourceFilter
{
public:
    CReplaceFilter(const char* p_pkName, const char* p_pkOld, const char* p_pkNew, bool p_bResult = true)
        : m_sName(p_pkName), m_sOld(p_pkOld), m_sNew(p_pkNew), m_bResult(p_bResult)
    {
    }
    bool Filter(YStr& p_rsText) override
    {
        // Counted first and whatever the result, so zero calls prove that the build never reached
        // this filter.
        ++m_iCalls;
        p_rsText.Replace(m_sOld.c_str(), m_sNew.c_str());
        return m_bResult;
    }
    // The name ends up in the build's error text when the filter refuses, as in "Filter detected
    // an error: refuse".
    YStr GetName() const override { return m_sName; }

    YStr m_sName;
    YStr m_sOld;
    YStr m_sNew;
    bool m_bResult;
    int32_t m_iCalls = 0;
};

class BuildDriverTest : public ::testing::Test
{
protected:
    BuildDriverTest() : m_xDir("zslbuild")
    {
        // The prefix checks are set through free functions and not through m_xSystem, so each test
        // sets them again instead of relying on what an earlier test left.
        SetPrefixCheckMask(kiPrefixCheckAll);
        SetPrefixChecksEnabled(true);
        // The process has to exist before a test asks for types, since Types() dereferences it.
        m_xSystem.CreateProcess(0);
        m_xSystem.SetCompiler(&m_xCompiler);
    }

    // Writes the file and moves its time stamp on, so that an incremental
    // compile sees it changed without waiting for the clock.
    std::string Write(const char* p_pkName, const std::string& p_krText)
    {
        const std::filesystem::path xPath = m_xDir / p_pkName;
        const bool bExisted = std::filesystem::exists(xPath);
        // Read before the write, which would replace the old stamp with the current time.
        const auto xBefore = bExisted ? std::filesystem::last_write_time(xPath) : std::filesystem::file_time_type();
        EXPECT_TRUE(m_xDir.Write(p_pkName, p_krText));
        if (bExisted) {
            // The step grows with each rewrite: a file stamped t gets t+1s on the first rewrite
            // and t+3s on the second. Two writes within one clock tick therefore still differ. The
            // counter is shared by all files of the test, and a file written for the first time
            // keeps its natural stamp.
            std::filesystem::last_write_time(xPath, xBefore + std::chrono::seconds(++m_iBumps));
        }
        return Path(p_pkName);
    }
    std::string Path(const char* p_pkName) const { return (m_xDir / p_pkName).string(); }
    // The form in which builder file lists and error messages give a path. Compile is handed the
    // plain Path, so expectations have to use this one.
    std::string Normal(const char* p_pkName) const { return NormalizeScriptPath(Path(p_pkName).c_str()).c_str(); }

    bool Compile(const std::vector<std::string>& p_krFiles, bool p_bIncremental)
    {
        DynArray<YStr> vsFiles;
        for (const std::string& rkFile : p_krFiles) {
            vsFiles.AddEntry(YStr(rkFile.c_str()));
        }
        return m_xSystem.Compile(vsFiles, p_bIncremental, true);
    }
    std::string LastError() const { return m_xSystem.GetLastError().c_str(); }

    CTypeMgr& Types() { return m_xSystem.GetProcess()->GetTypeMgr(); }
    // Looks the name up on each call and so gives the descriptor registered now. Call it again
    // after a successful compile, because a rebuild may have put another object in place. The cast
    // gives null for a type that is not a script class.
    CScriptClassDesc* Desc(const char* p_pkName)
    {
        return dynamic_cast<CScriptClassDesc*>(Types().GetClassDesc(Types().FindTypeByName(p_pkName)));
    }

    // Calls the static method without arguments; the printed text.
    std::string Run(const char* p_pkClass, const char* p_pkMethod)
    {
        std::string sPrinted;
        // The marker keeps a failed call apart from a method that ran and printed nothing.
        return CallStaticCaptured(m_xSystem, p_pkClass, p_pkMethod, sPrinted) ? sPrinted : "<call failed>";
    }

    tltest::CTempDir m_xDir;
    // Declared before m_xSystem and so destroyed after it: the system holds a pointer to this
    // compiler.
    CCountingCompiler m_xCompiler;
    CZSLSystem m_xSystem;
    int32_t m_iBumps = 0;
};

TEST_F(BuildDriverTest, NothingToCompileSucceedsWithoutABuild)
{
    // An empty file list is a success in both modes, and no builder is created for it.
    EXPECT_TRUE(Compile({}, true));
    EXPECT_TRUE(Compile({}, false));
    EXPECT_EQ(m_xCompiler.m_iBuilders, 0);

    const std::string sFile = Write("a.zsl", "class CA endclass\n");
    ASSERT_TRUE(Compile({sFile}, true)) << LastError();
    EXPECT_EQ(m_xCompiler.m_iBuilders, 1);
    EXPECT_TRUE(m_xSystem.IsProgramChanged());
    // Same file, same stamp: the call succeeds, but the builder count stays at 1 and the program
    // no longer counts as changed.
    ASSERT_TRUE(Compile({sFile}, true)) << LastError();
    EXPECT_EQ(m_xCompiler.m_iBuilders, 1);
    EXPECT_FALSE(m_xSystem.IsProgramChanged());
}

// base.zsl holds a base class; derived.zsl derives from it, user.zsl refers
// to it, indirect.zsl to the derived class; other.zsl is unrelated.
class DependentFilesTest : public BuildDriverTest
{
protected:
    void SetUp() override
    {
        m_vsFiles = {Write("base.zsl", "class CBase var int m_iA; endclass\n"),
                     Write("derived.zsl", "class CDerived inherit CBase endclass\n"),
                     Write("user.zsl", "class CUser var ^CBase m_pxBase; endclass\n"),
                     Write("other.zsl", "class COther var int m_iB; endclass\n"),
                     Write("indirect.zsl", "class CIndirect var ^CDerived m_pxDerived; endclass\n")};
        // A fatal failure in SetUp keeps the test body from running, so the tests below can
        // dereference Desc() of these classes.
        ASSERT_TRUE(Compile(m_vsFiles, true)) << LastError();
    }
    std::vector<std::string> m_vsFiles;
};

TEST_F(DependentFilesTest, RebuildPreparationAddsTheFilesOfDerivedAndReferringClasses)
{
    // Only the changed file goes in; PrepareRebuild extends this same list in place.
    DynArray<YStr> vsFiles;
    vsFiles.AddEntry(YStr(Normal("base.zsl").c_str()));
    auto pxBuilder = m_xCompiler.CreateBuilder(m_xSystem);
    pxBuilder->PrepareRebuild(vsFiles);

    std::vector<std::string> vsGot;
    for (const YStr& rkFile : vsFiles) {
        vsGot.emplace_back(rkFile.c_str());
    }
    // The comparison includes the order. indirect.zsl never names CBase and gets in only through
    // CDerived, so dependants are followed over more than one step. It stands before user.zsl
    // although it was passed to the compile after it.
    EXPECT_EQ(vsGot, (std::vector<std::string>{Normal("base.zsl"), Normal("derived.zsl"), Normal("indirect.zsl"),
                                               Normal("user.zsl")}));
    // Being left out of the list is not enough: the unrelated class must not be marked either.
    EXPECT_FALSE(Desc("COther")->m_bRebuild);
}

TEST_F(DependentFilesTest, IncrementalCompileOfTheBaseRebuildsItsDependantsOnly)
{
    // The pointer is kept to show that COther keeps its very descriptor, while the rebuilt classes
    // are compared by generation.
    CScriptClassDesc* pxOther = Desc("COther");
    const int32_t iDerivedGeneration = Desc("CDerived")->m_iGeneration;
    const int32_t iUserGeneration = Desc("CUser")->m_iGeneration;

    // The change is a constant and not a member variable, because a changed member set makes the
    // build of an existing program fail, as the "member change" case further down shows.
    Write("base.zsl", "class CBase var int m_iA; const int LIMIT = 3; endclass\n");
    ASSERT_TRUE(Compile(m_vsFiles, true)) << LastError();

    // Exactly one more generation: a dependant is rebuilt once, although all files are passed to
    // the compile.
    EXPECT_EQ(Desc("CDerived")->m_iGeneration, iDerivedGeneration + 1);
    EXPECT_EQ(Desc("CUser")->m_iGeneration, iUserGeneration + 1);
    // The rebuilt derived class must refer to the id under which CBase is registered now.
    EXPECT_EQ(Desc("CDerived")->m_iBaseTypeId, Types().FindTypeByName("CBase"));
    EXPECT_EQ(Desc("COther"), pxOther);
    EXPECT_EQ(Types().NumPendingEntries(), 0);
    // Nothing changed since: the next incremental compile builds nothing.
    const int32_t iBuilders = m_xCompiler.m_iBuilders;
    ASSERT_TRUE(Compile(m_vsFiles, true));
    EXPECT_EQ(m_xCompiler.m_iBuilders, iBuilders);
}

// A failed build of an existing program: the message, and the previous
// classes still registered as they were.
TEST_F(BuildDriverTest, FailedBuildsKeepThePreviousClasses)
{
    const std::string sFile = Write("a.zsl", "class CA var int m_iX; endclass\n");
    ASSERT_TRUE(Compile({sFile}, true)) << LastError();
    CScriptClassDesc* pxBefore = Desc("CA");
    const std::string sMissing = Normal("missing.zsl");
    const std::string sRunning = "(Backend) : 0: Running System Rebuild failed, class members of 'CA' changed "
                                 "(restart program to invoke normal build)";

    // An empty m_sError means that the message is only searched for the unknown class name instead
    // of being compared as a whole.
    struct SCase
    {
        const char* m_pkName;
        const char* m_pkSource;
        bool m_bWithMissingFile;
        std::string m_sError;
    } const axCases[] = {
        {"missing file", "class CA var int m_iX; endclass class CNew endclass\n", true,
         "(Parser) Scanner detected error: File not found: '" + sMissing + "'"},
        {"unknown base", "class CA inherit CNowhere var int m_iX; endclass\n", false, ""},
        {"member change", "class CA var int m_iX; var int m_iY; endclass\n", false, sRunning},
    };
    for (const SCase& rkCase : axCases) {
        SCOPED_TRACE(rkCase.m_pkName);
        // Each case overwrites a.zsl again, and Write moves the stamp on, so the incremental
        // compile does not skip it.
        std::vector<std::string> vsFiles{Write("a.zsl", rkCase.m_pkSource)};
        if (rkCase.m_bWithMissingFile) {
            // The path is passed on without the file being written. a.zsl itself is valid in this
            // case, so CNew could be left behind if classes were registered before the whole build
            // succeeded.
            vsFiles.push_back(Path("missing.zsl"));
        }
        EXPECT_FALSE(Compile(vsFiles, true));
        if (!rkCase.m_sError.empty()) {
            EXPECT_EQ(LastError(), rkCase.m_sError);
        } else {
            EXPECT_NE(LastError().find("CNowhere"), std::string::npos) << LastError();
        }
        // Same object and still one member, also after the case whose source declares two.
        EXPECT_EQ(Desc("CA"), pxBefore);
        EXPECT_EQ(pxBefore->m_vxMembers.NumEntries(), 1);
        // Nothing prepared by the failed build may stay pending, or a later commit could bring it
        // into force.
        EXPECT_EQ(Types().NumPendingEntries(), 0);
        EXPECT_EQ(Types().FindTypeByName("CNew"), -1);
        // Not silently taken as built: the same files fail again.
        EXPECT_FALSE(Compile(vsFiles, true));
    }
}

TEST_F(BuildDriverTest, AFileWithoutClassesFailsWithAnEmptyParseTree)
{
    const std::string sFile = Write("empty.zsl", "// nothing here\n");
    EXPECT_FALSE(Compile({sFile}, false));
    EXPECT_EQ(LastError(), "(Backend) <unknown file>: 0: internal error: Parse tree is empty");
}

TEST_F(BuildDriverTest, PrefixViolationsFailTheBuildEveryTimeUntilFixed)
{
    const std::string sFile = Write("a.zsl", "class CA\n var int count;\n endclass\n");
    // The message gives 1 for a variable on the second line of the source, and the line break at
    // its end is part of the compared text.
    const std::string sLine = Normal("a.zsl") + "(1) : invalid prefix of member variable count. must be m_i\n";
    EXPECT_FALSE(Compile({sFile}, true));
    EXPECT_EQ(LastError(), sLine);
    // Compiled again without a rewrite: a file whose build failed must not count as up to date, or
    // this call would succeed.
    EXPECT_FALSE(Compile({sFile}, true));
    EXPECT_EQ(LastError(), sLine);

    Write("a.zsl", "class CA\n var int m_iCount;\n endclass\n");
    EXPECT_TRUE(Compile({sFile}, true)) << LastError();
    EXPECT_EQ(Desc("CA")->m_vxMembers.NumEntries(), 1);
}

TEST_F(BuildDriverTest, SourceFiltersRewriteInOrderAndAFailingOneStopsTheBuild)
{
    const std::string sFile = Write("a.zsl", "class CPLACEHOLDER endclass\n");
    // Turns CPLACEHOLDER into CRenamed before parsing. The test keeps its own shared pointers, so
    // the filters can still be inspected after the build.
    auto pxRename = std::make_shared<CReplaceFilter>("rename", "PLACEHOLDER", "Renamed");
    auto pxRefuse = std::make_shared<CReplaceFilter>("refuse", "", "", false);
    auto pxAfter = std::make_shared<CReplaceFilter>("after", "", "");
    CBuildInputList& rxInputs = m_xSystem.GetBuildInputs();
    // A plain input among the filters must not disturb the build.
    rxInputs.AddEntry(std::make_shared<CBuildInput>());
    rxInputs.AddEntry(pxRename);
    // A full compile, since the file on disk stays the same and only the list of inputs changes
    // between the two builds.
    ASSERT_TRUE(Compile({sFile}, false)) << LastError();
    EXPECT_GE(Types().FindTypeByName("CRenamed"), kiFirstScriptType);
    EXPECT_EQ(Types().FindTypeByName("CPLACEHOLDER"), -1);

    rxInputs.AddEntry(pxRefuse);
    rxInputs.AddEntry(pxAfter);
    EXPECT_FALSE(Compile({sFile}, false));
    EXPECT_EQ(LastError(), "(Parser) Filter detected an error: refuse");
    // The filters run in list order and the refusing one ends the run, so the entry behind it is
    // never called.
    EXPECT_EQ(pxAfter->m_iCalls, 0);
}

TEST_F(BuildDriverTest, RebuildHandsTheStaticMembersOverAndKeepsThemOnFailure)
{
    const std::string sFile = Write("a.zsl", "class CA static var int ms_iCount; endclass\n");
    ASSERT_TRUE(Compile({sFile}, true)) << LastError();
    CScriptClassDesc* pxFirst = Desc("CA");
    ASSERT_TRUE(pxFirst->m_bStaticsCreated);
    ASSERT_EQ(pxFirst->m_vpxStatics.NumEntries(), 1);
    // The holder's address stands for the static's identity: the same instance in the next
    // descriptor means that its value survives the rebuild.
    CClassInstance* pxHolder = pxFirst->m_vpxStatics[0];

    Write("a.zsl", "class CA static var int ms_iCount; const int LIMIT = 2; endclass\n");
    ASSERT_TRUE(Compile({sFile}, true)) << LastError();
    CScriptClassDesc* pxSecond = Desc("CA");
    ASSERT_EQ(pxSecond->m_vpxStatics.NumEntries(), 1);
    EXPECT_EQ(pxSecond->m_vpxStatics[0], pxHolder);

    // A second static changes the set of members, which fails the build. The handover must not
    // have emptied the old descriptor by then, so its holder is checked once more.
    Write("a.zsl", "class CA static var int ms_iCount; static var int ms_iMore; endclass\n");
    EXPECT_FALSE(Compile({sFile}, true));
    EXPECT_EQ(Desc("CA"), pxSecond);
    ASSERT_EQ(pxSecond->m_vpxStatics.NumEntries(), 1);
    EXPECT_EQ(pxSecond->m_vpxStatics[0], pxHolder);
}

// The caller's code names the library's method by slot: a new method in
// front of it moves the slot, so the caller must be compiled again.
TEST_F(BuildDriverTest, IncrementalCompileRebuildsClassesThatCallAChangedClass)
{
    const std::vector<std::string> vsFiles{
        Write("lib.zsl", "class CLib export static proc void Say() SPRINT(\"old\"); endproc endclass\n"),
        Write("caller.zsl", "class CCaller\n"
                            " export static proc void Show() CLib.Say(); endproc\n"
                            " export static proc void Later() endproc\n"
                            "endclass\n")};
    ASSERT_TRUE(Compile(vsFiles, true)) << LastError();
    EXPECT_EQ(Run("CCaller", "Show"), "old");

    // Other takes the place that Say had before, and caller.zsl is not touched. With its old code
    // CCaller would reach the wrong slot, so "new" shows that it was compiled again.
    Write("lib.zsl", "class CLib\n"
                     " export static proc void Other() SPRINT(\"other\"); endproc\n"
                     " export static proc void Say() SPRINT(\"new\"); endproc\n"
                     "endclass\n");
    ASSERT_TRUE(Compile(vsFiles, true)) << LastError();
    EXPECT_EQ(Run("CCaller", "Show"), "new");
}

TEST_F(BuildDriverTest, TheSystemsOptimiseSwitchReachesTheCodeGenerator)
{
    const std::string sFile = Write("a.zsl", "class CA export static proc void Show()\n"
                                             " var int iA = 1; if (iA < 3) then SPRINT(\"small\"); endif\n"
                                             "endproc endclass\n");
    // Compiles the same file in a fresh process and gives the length of Show's code, or -1 if
    // there is none. The new process keeps the second measurement from reusing classes of the
    // first, and the printed text must be the same in both modes.
    auto fnWords = [this](bool p_bOptimize) {
        m_xSystem.CreateProcess(0);
        m_xSystem.SetOptimizeCode(p_bOptimize);
        EXPECT_TRUE(Compile({Path("a.zsl")}, false)) << LastError();
        EXPECT_EQ(Run("CA", "Show"), "small");
        const CMethodTable& rkMethods = Desc("CA")->m_xMethods;
        const CMethodEntry* pkEntry = rkMethods.GetOwnEntry(rkMethods.FindMethod("Show"));
        const CProcCode* pkCode =
            pkEntry != nullptr ? m_xSystem.GetProcess()->GetProcTable().Get(pkEntry->m_iProcId) : nullptr;
        return pkCode != nullptr ? pkCode->m_viCode.NumEntries() : -1;
    };
    const int32_t iPlain = fnWords(false);
    const int32_t iOptimised = fnWords(true);
    // Needed beside the next check: a missing procedure gives -1, which would pass as shorter than
    // the plain code.
    EXPECT_GT(iOptimised, 0);
    EXPECT_LT(iOptimised, iPlain);
}

TEST_F(BuildDriverTest, RunningProgramTakesProcedureChanges)
{
    // m_iX stays the same in all three versions, so only the procedure changes; another member
    // would be refused in an existing program.
    const std::string sFile = Write("a.zsl", "class CA var int m_iX;\n"
                                             " export static proc void Show() SPRINT(\"one\"); endproc\n"
                                             "endclass\n");
    ASSERT_TRUE(Compile({sFile}, true)) << LastError();
    m_xSystem.CreateStaticMembers();
    EXPECT_EQ(Run("CA", "Show"), "one");

    Write("a.zsl", "class CA var int m_iX;\n"
                   " export static proc void Show() SPRINT(\"two\"); endproc\n"
                   "endclass\n");
    ASSERT_TRUE(Compile({sFile}, true)) << LastError();
    EXPECT_EQ(Run("CA", "Show"), "two");

    // A failed build leaves the running code in force.
    Write("a.zsl", "class CA var int m_iX;\n"
                   " export static proc void Show() SPRINT(\"three\") endproc\n"
                   "endclass\n");
    // The semicolon after SPRINT is missing, so this source does not parse.
    EXPECT_FALSE(Compile({sFile}, true));
    EXPECT_EQ(Run("CA", "Show"), "two");

    // A new process gets a compiler of its own.
    ASSERT_TRUE(m_xSystem.CreateProcess(0));
    const std::string sNext =
        Write("b.zsl", "class CB export static proc void Show() SPRINT(\"new\"); endproc endclass\n");
    ASSERT_TRUE(Compile({sNext}, false)) << LastError();
    EXPECT_EQ(Run("CB", "Show"), "new");
}

}  // namespace
