/*
 * Runs the layout checker for property files over small files and compares its first complaint,
 * word for word. Each case is written to a temporary file of its own, checked and removed again. A
 * case states the expected message and line, and the test adds the path to form the full text. One
 * case takes its text from the real writer, which ties the checker to the format CPropDB produces.
 */
#include "yem/yPropDBCheck.h"
#include "yem/yPropDB.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Message beginnings, spelled out with their exact blanks.
const char* const kpkIndent = "PropDBCheck error: Wrong indentation at line ";
// Two blanks follow the colon here, one in the message above and three in those below. The
// comparison is exact, so evening them out breaks the tests.
const char* const kpkNoAssign = "PropDBCheck error:  Value without assignment at line ";
const char* const kpkBlankEquals = "PropDBCheck error:   Missing whitespace between KeyName and = at line ";
const char* const kpkBadKey = "PropDBCheck error:   Invalid key name at line ";
const char* const kpkStartTick = "PropDBCheck error:   Value doesn't start with tick at line ";
const char* const kpkEndTick = "PropDBCheck error:   Value doesn't end with tick at line ";
const char* const kpkBlankBrace = "PropDBCheck error:   Missing whitespace between KeyName and { at line ";
// This fault belongs to the whole file, so the text goes straight to the path without a line
// number.
const char* const kpkLevels = "PropDBCheck error:   File doesn't close all levels, file: ";

struct CheckCase
{
    // Becomes part of the temporary file's name and the name of the test, so it must be unique and
    // made of letters, digits or underscores.
    const char* m_pkName;
    std::string m_sText;
    const char* m_pkMessage;  // null: the file passes; kpkLevels: no line number
    int32_t m_iLine;
};

class PropDBCheckFile : public testing::TestWithParam<CheckCase>
{
protected:
    void SetUp() override
    {
        m_sPath =
            (std::filesystem::temp_directory_path() / (std::string("propdbcheck_") + GetParam().m_pkName)).string();
        // Binary mode keeps the line ends exactly as the case spells them. The unnamed stream is
        // destroyed at the end of the statement, so the file is flushed and closed before the
        // checker opens it.
        std::ofstream(m_sPath, std::ios::binary) << GetParam().m_sText;
    }
    void TearDown() override { std::filesystem::remove(m_sPath); }

    std::string m_sPath;
};

TEST_P(PropDBCheckFile, ReportsTheFirstLayoutFault)
{
    const CheckCase& krCase = GetParam();
    YOK xResult = PropDBCheck(m_sPath.c_str());
    if (krCase.m_pkMessage == nullptr) {
        EXPECT_TRUE(xResult.IsOk()) << xResult.ToString().c_str();
        return;
    }
    // Exactly one error is expected, so the checker has to stop at its first fault even if the
    // rest of the file is damaged as well.
    ASSERT_EQ(1, xResult.GetNumErrors());
    std::string sExpected = krCase.m_pkMessage;
    // Compares pointers, not text. That works because the cases store this very constant; a copy
    // of the text would be treated as a message with a line number.
    if (krCase.m_pkMessage != kpkLevels) {
        sExpected += std::to_string(krCase.m_iLine) + ", file: ";
    }
    EXPECT_EQ(sExpected + m_sPath, xResult.GetError(0).c_str());
}

std::string WriterOutput()
{
    CPropDB xDB;
    xDB.SetValueS("Global/MultiCoreSafeTimer", "1");
    xDB.SetValueS("Global/Sub/Deep", "x y");
    // An empty name sets the value of the node itself, so Global is written with both a value and
    // a block.
    xDB.GetRoot()->Find("Global")->SetValueS("", "v");
    xDB.GetNode("Empty");
    // The std::string is built from the characters before the temporary YStr goes away.
    return xDB.ToText().c_str();
}

INSTANTIATE_TEST_SUITE_P(
    Files, PropDBCheckFile,
    testing::Values(CheckCase{"WriterOutput", WriterOutput(), nullptr, 0}, CheckCase{"EmptyFile", "", nullptr, 0},
                    CheckCase{"OneLineBlockWithValue", "Root {\r\n\tA = 'x' { B = '1' }\r\n}\r\n", nullptr, 0},
                    CheckCase{"OneCharacterValue", "Root {\n\tA = 1\n\tB = \n}\n", nullptr, 0},
                    CheckCase{"LongValue", "Root {\n\tA = '" + std::string(6000, 'v') + "'\n}\n", nullptr, 0},
                    CheckCase{"OneLineBlockWithoutValue", "Root {\r\n\tA { B = '1' }\r\n}\r\n", kpkNoAssign, 2},
                    CheckCase{"KeyTouchingEquals", "Root {\r\n\tKey= '1'\r\n}\r\n", kpkBlankEquals, 2},
                    CheckCase{"EqualsFirst", "= '1'\r\n", kpkBlankEquals, 1},
                    CheckCase{"UnclosedBlock", "Root {\r\n\tA = '1'\r\n", kpkLevels, 0},
                    CheckCase{"MissingTab", "Root {\r\nA = '1'\r\n}\r\n", kpkIndent, 2},
                    CheckCase{"ExtraClose", "Root {\r\n}\r\n}\r\n", kpkIndent, 3},
                    CheckCase{"BlankLinesCount", "\r\n\r\nRoot {\r\n  \t\r\nX = '1'\r\n}", kpkIndent, 5},
                    CheckCase{"KeyWithBlank", "Root {\r\n\tA B = '1'\r\n}\r\n", kpkBadKey, 2},
                    CheckCase{"NoOpeningTick", "Root {\r\n\tA = 1'\r\n}\r\n", kpkStartTick, 2},
                    CheckCase{"NoClosingTick", "Root {\r\n\tA = '12\r\n}\r\n", kpkEndTick, 2},
                    CheckCase{"NoClosingTickBeforeBrace", "Root {\r\n\tA = 'x {\r\n\t}\r\n}\r\n", kpkEndTick, 2},
                    CheckCase{"BraceTouchingName", "Root{\r\n}\r\n", kpkBlankBrace, 1},
                    CheckCase{"NameAlone", "Root {\r\n\tA\r\n}\r\n", kpkNoAssign, 2},
                    CheckCase{"EmptyOneLineBlock", "Root {\r\n\tA = 'x' {}\r\n}\r\n", kpkNoAssign, 2}),
    [](const testing::TestParamInfo<CheckCase>& p_krInfo) { return p_krInfo.param.m_pkName; });

TEST(PropDBCheck, AMissingFileNamesThePath)
{
    const std::string sPath = (std::filesystem::temp_directory_path() / "propdbcheck_missing.cfg").string();
    YOK xResult = PropDBCheck(sPath.c_str());
    ASSERT_EQ(1, xResult.GetNumErrors());
    EXPECT_EQ("PropDBCheck error: Can't open file: " + sPath, xResult.GetError(0).c_str());
    // A null path gives the same message with nothing after the colon.
    EXPECT_EQ(std::string("PropDBCheck error: Can't open file: "), PropDBCheck(nullptr).GetError(0).c_str());
}

}  // namespace
