/*
 * Checks the exporter's building blocks one by one, without compiling a script: literals, escapes,
 * names of constants, operators and types, output paths, include guards, and the step that writes
 * a file only when its text has changed. The helpers are called as statics or on an exporter with
 * a null type manager, except for registered types, where a process supplies the type tables. The
 * file tests use a temporary folder of their own. When a call returns false, the reason is read
 * with GetMessage from the same exporter object.
 */
#include "zslcExporter.h"

#include "zsl/zslClassDesc.h"
#include "zsl/zslProcess.h"
#include "zsl/zslType.h"
#include "zsl/zslTypeMgr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Binary mode keeps the bytes as written, so a comparison with "\n" also holds where text mode
// would convert line ends.
std::string ExpTestRead(const std::filesystem::path& p_krPath)
{
    std::ifstream xIn(p_krPath, std::ios::binary);
    std::stringstream xText;
    xText << xIn.rdbuf();
    return xText.str();
}

// Replaces any earlier content. The stream closes when the function returns, so the exporter then
// finds the complete file.
void ExpTestWrite(const std::filesystem::path& p_krPath, const std::string& p_krText)
{
    std::ofstream xOut(p_krPath, std::ios::binary);
    xOut << p_krText;
}

class ExporterFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The test's name is part of the folder's name, which keeps the tests of this fixture
        // apart. The name is the same in every run, so whatever an aborted run left there is
        // removed first.
        m_xDir = std::filesystem::temp_directory_path() /
                 ("zslexp_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(m_xDir);
        std::filesystem::create_directories(m_xDir);
    }
    void TearDown() override
    {
        std::error_code xErr;
        // One test takes the write permission off foo.cpp, and Windows refuses to delete a
        // read-only file, so it is given back first. The error code overloads keep a test that has
        // no foo.cpp from throwing here.
        std::filesystem::permissions(m_xDir / "foo.cpp", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, xErr);
        std::filesystem::remove_all(m_xDir, xErr);
    }
    YStr PathOf(const char* p_pkName) const { return YStr((m_xDir / p_pkName).string().c_str()); }

    std::filesystem::path m_xDir;
};

}  // namespace

// Zero becomes a plain number, some control characters their named escape, and printable ones
// stand in quotes. The quote, the backslash, the brace and the remaining values are written as two
// upper-case hex digits: 200 is 0xC8 and gives '\xC8'.
TEST(ExporterTables, CharLiteralForms)
{
    const struct
    {
        uint8_t m_uChar;
        const char* m_pkText;
    } kaxCases[] = {{0, "0"},        {7, "'\\a'"},    {9, "'\\t'"},     {13, "'\\r'"},    {'a', "'a'"},  {' ', "' '"},
                    {39, "'\\x27'"}, {92, "'\\x5C'"}, {200, "'\\xC8'"}, {'{', "'\\x7B'"}, {1, "'\\x01'"}};
    for (const auto& rkCase : kaxCases) {
        EXPECT_STREQ(CScriptExporter::CharLiteral(rkCase.m_uChar).c_str(), rkCase.m_pkText) << int(rkCase.m_uChar);
    }
}

TEST(ExporterTables, EscapeDoublesBackslashesBeforeOtherEscapes)
{
    // The input has both a backslash followed by the letter n and a real line break. The first
    // comes out as two backslashes and n, the second as one backslash and n. Doubling the
    // backslashes last would also double those added for the quotes.
    EXPECT_STREQ(CScriptExporter::EscapeString(YStr("a\\n\"b\"\n\t\a")).c_str(), "a\\\\n\\\"b\\\"\\n\\t\\a");
}

TEST(ExporterTables, StringConstantNamesAndCollisions)
{
    CScriptExporter xExp(nullptr);
    // A run of characters that can't stand in a name gives one underscore: the comma and blank
    // together make one, the exclamation mark another.
    EXPECT_STREQ(xExp.GetStringConstantName(YStr("Hello, world!")).c_str(), "gs_sHello_world_");
    // This text and the next two reduce to the name already taken, so digits are added. The digits
    // come from a seed that advances with use, so the expected names hold only for this order of
    // calls.
    EXPECT_STREQ(xExp.GetStringConstantName(YStr("Hello world!")).c_str(), "gs_sHello_world__8");
    EXPECT_STREQ(xExp.GetStringConstantName(YStr("Hello  world!")).c_str(), "gs_sHello_world__9");
    EXPECT_STREQ(xExp.GetStringConstantName(YStr("Hello world.")).c_str(), "gs_sHello_world__87");
    // The same text is one constant; name bytes are ASCII only.
    EXPECT_STREQ(xExp.GetStringConstantName(YStr("Hello, world!")).c_str(), "gs_sHello_world_");
    EXPECT_STREQ(xExp.GetStringConstantName(YStr("\xC3\xA9t\xC3\xA9")).c_str(), "gs_s_t_");
    // Six calls were made with five different texts; the repeated one added no constant.
    EXPECT_EQ(xExp.GetStringConstants().size(), 5u);
    // Another file defines the text again; the seed is not reset.
    xExp.BeginFile();
    EXPECT_TRUE(xExp.GetStringConstants().empty());
    // After BeginFile no constant holds the short name, so the text gets it again without digits.
    EXPECT_STREQ(xExp.GetStringConstantName(YStr("Hello, world!")).c_str(), "gs_sHello_world_");
    EXPECT_EQ(xExp.GetStringConstants().size(), 1u);
}

// Maps a script method name to its C++ symbol and a set of flags. Each operator here has bit 0x01
// set, while a plain method gives 0 and its own name. "new " and "delete " end in a blank, which
// keeps them apart from the word that follows.
TEST(ExporterTables, OperatorNames)
{
    const struct
    {
        const char* m_pkMethod;
        const char* m_pkSymbol;
        uint32_t m_uFlags;
    } kaxCases[] = {{"op_Add", "+", 0x01},
                    {"op_Equal", "==", 0x21},
                    {"op_LogicalOr", "||", 0x21},
                    {"op_LogicalAnd", "&&", 0x01},
                    {"op_Negation", "-", 0x03},
                    {"op_Index", "[]", 0x05},
                    {"op_New", "new ", 0x0B},
                    {"op_Delete", "delete ", 0x13},
                    {"op_BitInclOrAssign", "|=", 0x01},
                    {"op_LeftShiftAssign", "<<=", 0x01},
                    {"Update", "Update", 0}};
    for (const auto& rkCase : kaxCases) {
        // Declared inside the loop, so the text of an earlier case can't satisfy a later one.
        YStr sSymbol;
        EXPECT_EQ(CScriptExporter::OperatorName(YStr(rkCase.m_pkMethod), sSymbol), rkCase.m_uFlags)
            << rkCase.m_pkMethod;
        EXPECT_STREQ(sSymbol.c_str(), rkCase.m_pkSymbol);
    }
}

TEST(ExporterTables, ValueAndArrayTypeNamesAndDefaults)
{
    CScriptExporter xExp(nullptr);
    YStr sName;
    ASSERT_TRUE(xExp.TypeName(kiTypeReal, sName));
    EXPECT_STREQ(sName.c_str(), "float");
    ASSERT_TRUE(xExp.TypeName(kiTypeBitset, sName));
    EXPECT_STREQ(sName.c_str(), "dword");
    // An int element is wrapped in YInitType0, a string element is not, and a pointer element
    // loses the wrapper again. The blank in "> >" matters to compilers older than C++11, which
    // read ">>" as a shift.
    ASSERT_TRUE(xExp.TypeName(kiTypeArray, sName, kiTypeInt));
    EXPECT_STREQ(sName.c_str(), "DynArray<YInitType0<int> >");
    ASSERT_TRUE(xExp.TypeName(kiTypeArray, sName, kiTypeString));
    EXPECT_STREQ(sName.c_str(), "DynArray<YStr>");
    ASSERT_TRUE(xExp.TypeName(kiTypeArray, sName, kiTypeInt, true));
    EXPECT_STREQ(sName.c_str(), "DynArray<int*>");
    EXPECT_FALSE(xExp.TypeName(9000, sName));
    EXPECT_STREQ(xExp.GetMessage().c_str(), ": Unknown Type: 9000\n");

    // The second argument says that the variable is a pointer, and it outweighs the type: a string
    // pointer starts as NULL. A vec3 held by value gets no initializer text at all.
    EXPECT_STREQ(CScriptExporter::DefaultInitializer(kiTypeString, true).c_str(), "=NULL");
    EXPECT_STREQ(CScriptExporter::DefaultInitializer(kiTypeReal, false).c_str(), "=0");
    EXPECT_STREQ(CScriptExporter::DefaultInitializer(kiTypeBool, false).c_str(), "=false");
    EXPECT_STREQ(CScriptExporter::DefaultInitializer(kiTypeVec3, false).c_str(), "");
    EXPECT_EQ(CScriptExporter::Indent(70).GetLength(), 70);
}

TEST(ExporterTables, OutputPathsAndGuard)
{
    // Only the last extension is replaced, so "ui.main.zsl" keeps "ui.main". In "a.b/noext" the
    // dot belongs to the folder, so the new extension is appended. The guard uses the file name
    // without its folder, in upper case and with underscores for dots.
    EXPECT_STREQ(CScriptExporter::OutputPath(YStr("a.b/ui.main.zsl"), ".h").c_str(), "a.b/ui.main.h");
    EXPECT_STREQ(CScriptExporter::OutputPath(YStr("a.b/noext"), ".cpp").c_str(), "a.b/noext.cpp");
    EXPECT_STREQ(CScriptExporter::IncludeGuard(YStr("c:\\x\\ui.main.zsl")).c_str(), "ZSLCPP_UI_MAIN_H_INCLUDED");
}

TEST_F(ExporterFileTest, WritesThenSkipsUnchanged)
{
    CScriptExporter xExp(nullptr);
    const YStr sPath = PathOf("foo.cpp");
    ASSERT_TRUE(xExp.WriteIfChanged(sPath, YStr("#ifdef USE_ZSL_CPP\nA\n")));
    EXPECT_EQ(ExpTestRead(sPath.c_str()), "#ifdef USE_ZSL_CPP\nA\n");
    // The unchanged time stamp further down shows that the second call did not rewrite the file,
    // which equal content alone could not tell.
    const auto xStamp = std::filesystem::last_write_time(sPath.c_str());
    testing::internal::CaptureStdout();
    ASSERT_TRUE(xExp.WriteIfChanged(sPath, YStr("#ifdef USE_ZSL_CPP\nA\n")));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string("creating '") + sPath.c_str() + "' ... skipping (no relevant changes detected)\n");
    EXPECT_EQ(std::filesystem::last_write_time(sPath.c_str()), xStamp);
    ASSERT_TRUE(xExp.WriteIfChanged(sPath, YStr("#ifdef USE_ZSL_CPP\nB\n")));
    EXPECT_EQ(ExpTestRead(sPath.c_str()), "#ifdef USE_ZSL_CPP\nB\n");
    EXPECT_FALSE(std::filesystem::exists(std::string(sPath.c_str()) + ".new"));
}

TEST_F(ExporterFileTest, HandWrittenAndReadOnlyTargetsStayUntouched)
{
    CScriptExporter xExp(nullptr);
    const YStr sPath = PathOf("foo.cpp");
    // This text lacks the "#ifdef USE_ZSL_CPP" opening of generated files, so the exporter has to
    // leave it alone.
    ExpTestWrite(sPath.c_str(), "int main() { return 0; }\n");
    EXPECT_FALSE(xExp.WriteIfChanged(sPath, YStr("#ifdef USE_ZSL_CPP\n")));
    EXPECT_STREQ(xExp.GetMessage().c_str(), YStr::Create("can't write: '%s'\n", sPath.c_str()).c_str());
    EXPECT_EQ(ExpTestRead(sPath.c_str()), "int main() { return 0; }\n");

    // The target now does look generated, which leaves the missing write permission as the reason
    // for the refusal.
    ExpTestWrite(sPath.c_str(), "#ifdef USE_ZSL_CPP\nold\n");
    std::filesystem::permissions(sPath.c_str(),
                                 std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    EXPECT_FALSE(xExp.WriteIfChanged(sPath, YStr("#ifdef USE_ZSL_CPP\nnew\n")));
    EXPECT_EQ(ExpTestRead(sPath.c_str()), "#ifdef USE_ZSL_CPP\nold\n");
    // A folder that does not exist fails without a crash.
    EXPECT_FALSE(xExp.WriteIfChanged(PathOf("missing/foo.h"), YStr("x")));
}

TEST(ExporterTables, RegisteredTypeNamesByKind)
{
    CZSLProcess xProcess;
    CTypeMgr& rxTypes = xProcess.GetTypeMgr();
    // The wrapper type asks for a fixed id and gets that same id back, so the table below can use
    // 300 directly.
    ASSERT_EQ(rxTypes.RegisterWrapperType(YStr("Weve.CButton"), 300), 300);
    auto* pxDesc = new CClassDesc(&xProcess);
    pxDesc->m_sName = "CMain.CInner";
    const int32_t iScript = rxTypes.AddScriptType(pxDesc->m_sName, pxDesc);
    CScriptExporter xExp(&rxTypes);
    // A dot in a wrapper type's name becomes "::", one in a script class's name becomes "__".
    // Array elements follow the same rules, with a star added for pointers. The element id is -1
    // where the type is not an array.
    const struct
    {
        int32_t m_iTypeId;
        int32_t m_iElemTypeId;
        bool m_bElemPointer;
        const char* m_pkName;
    } kaxCases[] = {
        {300, -1, false, "Weve::CButton"},
        {iScript, -1, false, "CMain__CInner"},
        {kiTypeArray, 300, true, "DynArray<Weve::CButton*>"},
        {kiTypeArray, iScript, false, "DynArray<CMain__CInner>"},
        {kiTypeArray, kiTypeBool, false, "DynArray<YInitType0<bool> >"},
    };
    for (const auto& rkCase : kaxCases) {
        YStr sName;
        ASSERT_TRUE(xExp.TypeName(rkCase.m_iTypeId, sName, rkCase.m_iElemTypeId, rkCase.m_bElemPointer))
            << rkCase.m_pkName;
        EXPECT_STREQ(sName.c_str(), rkCase.m_pkName);
    }
}
