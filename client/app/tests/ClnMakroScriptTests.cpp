// Macro script parsing: lines, tokens, statements with their required
// arguments, values and the reports of a failing line.
#include "macro/clnMakroStep.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The outcome of one parse: the return value, the steps, and the reports as pairs of text and line
// number in the order they arrived.
struct SMakroParsed
{
    bool m_bOk = false;
    std::vector<cln::CMakroStep> m_vxSteps;
    std::vector<std::pair<std::string, int32_t>> m_vxReports;
};

SMakroParsed ParseMakro(const std::string& p_krText)
{
    SMakroParsed xResult;
    // Pointer and size are passed apart, so a NUL inside the text reaches the parser instead of
    // ending the script early.
    xResult.m_bOk = cln::ParseMakroScript(p_krText.data(), p_krText.size(), xResult.m_vxSteps,
                                          [&xResult](const YStr& p_krText, int32_t p_iLine) {
                                              xResult.m_vxReports.emplace_back(p_krText.c_str(), p_iLine);
                                          });
    return xResult;
}

// For lines that must parse to exactly one step. The checks are EXPECT, since ASSERT can't be used
// in a function that returns a value; a failed parse therefore goes on and yields a default step.
cln::CMakroStep ParseOne(const std::string& p_krLine)
{
    const SMakroParsed xParsed = ParseMakro(p_krLine);
    EXPECT_TRUE(xParsed.m_bOk) << p_krLine;
    EXPECT_EQ(xParsed.m_vxSteps.size(), 1u) << p_krLine;
    return xParsed.m_vxSteps.empty() ? cln::CMakroStep() : xParsed.m_vxSteps.front();
}

}  // namespace

// Keywords are matched without regard to case, and an unknown statement such as "dance now" still
// parses, as kind 0. "nan" and "1e99", too large for a float, both read as 0.
TEST(MakroScript, StatementsFillTheirStepFields)
{
    // One line and the fields it must fill; which field an argument lands in depends on the
    // statement. For waitunits the second number is the prc value over 100, held to 0..1: 150
    // gives 1, -20 gives 0, 40 gives 0.4. For group it is the owner, with -2 when none is given.
    // For echo the first number is the time, 1 by default. clearkeys shares kind 10 with bindkey
    // and is told apart by the text "clear".
    struct Case
    {
        const char* m_pkLine;
        int32_t m_iKind;
        const char* m_pkTextA;
        const char* m_pkTextB;
        const char* m_pkObjects;
        float m_fNumberA;
        float m_fNumberB;
    };
    // clang-format off
    const Case kaxCases[] = {
        {"waittime time 2", 12, "", "", "", 2.0f, 0.0f},
        {"WaitTime TIME 2", 12, "", "", "", 2.0f, 0.0f},
        {"echo text \"two words\"", 17, "two words", "", "", 1.0f, 0.0f},
        {"echo text two words", 17, "two", "", "", 1.0f, 0.0f},
        {"echo text hi time 3.5", 17, "hi", "", "", 3.5f, 0.0f},
        {"group name \"\" obj x", 8, "obj", "", "", 0.0f, -2.0f},
        {"group name g obj \"a, b\" type BLDG owner 3", 8, "g", "BLDG", "a, b", 0.0f, 3.0f},
        {"waitunits obj g pos \"1 2 3\" range 5 prc 150", 13, "", "", "g", 5.0f, 1.0f},
        {"waitunits obj g pos 1,2,3 range 5 prc -20", 13, "", "", "g", 5.0f, 0.0f},
        {"waitunits obj g pos 1,2,3 range 5 prc 40", 13, "", "", "g", 5.0f, 0.4f},
        {"clearkeys", 10, "clear", "", "", 0.0f, 0.0f},
        {"bindkey key F10 action a", 10, "F10", "a", "", 0.0f, 0.0f},
        {"dance now", 0, "", "", "", 0.0f, 0.0f},
        {"showui state 1", 6, "", "", "", 1.0f, 0.0f},
        {"camerafollow obj g mode 2", 5, "", "", "g", 2.0f, 0.0f},
        {"command action Attack obj g params \"x y\"", 7, "Attack", "x y", "g", 0.0f, 0.0f},
        {"screenshot file shot.tga", 22, "shot.tga", "", "", 0.0f, 0.0f},
        {"debug mode 2", 18, "", "", "", 2.0f, 0.0f},
        {"waittime time nan", 12, "", "", "", 0.0f, 0.0f},
        {"waittime time 1e99", 12, "", "", "", 0.0f, 0.0f},
        {"end", 1, "", "", "", 0.0f, 0.0f},
        {"quitexe", 24, "", "", "", 0.0f, 0.0f},
    };
    // clang-format on
    for (const Case& krCase : kaxCases) {
        // In the row with name \"\" the empty quotes give no token, so the name takes the next
        // word, "obj". That word is then no longer a keyword, and the object list stays empty.
        const cln::CMakroStep xStep = ParseOne(krCase.m_pkLine);
        EXPECT_EQ(xStep.m_iKind, krCase.m_iKind) << krCase.m_pkLine;
        EXPECT_STREQ(xStep.m_sTextA.c_str(), krCase.m_pkTextA) << krCase.m_pkLine;
        EXPECT_STREQ(xStep.m_sTextB.c_str(), krCase.m_pkTextB) << krCase.m_pkLine;
        EXPECT_STREQ(xStep.m_sObjects.c_str(), krCase.m_pkObjects) << krCase.m_pkLine;
        // Compares with a small tolerance, as 0.4 has no exact binary form.
        EXPECT_FLOAT_EQ(xStep.m_fNumberA, krCase.m_fNumberA) << krCase.m_pkLine;
        EXPECT_FLOAT_EQ(xStep.m_fNumberB, krCase.m_fNumberB) << krCase.m_pkLine;
    }
}

TEST(MakroScript, VectorsTakeEveryFormAndNonFiniteComponentsReadAsZero)
{
    const cln::CMakroStep xStep = ParseOne("cameramove eye \"[1 2 3]\" lookat \"4 5 6\" time 2");
    EXPECT_EQ(xStep.m_iKind, 4);
    // The values differ per component, so y = 2 and z = 6 also show that the order is kept and
    // that eye and lookat are not mixed up.
    EXPECT_EQ(xStep.m_vPos.y, 2.0f);
    EXPECT_EQ(xStep.m_vLookAt.z, 6.0f);
    EXPECT_EQ(xStep.m_fNumberA, 2.0f);
    for (const char* pkText : {"[1,2,3]", "1,2,3", "[1 2 3]", "1 2 3"}) {
        const Vec3 vRead = cln::ReadMakroVector(pkText);
        // 1 + 2 + 3 = 6 shows that all three numbers were read, with or without brackets and with
        // commas or blanks between them.
        EXPECT_EQ(vRead.x + vRead.y + vRead.z, 6.0f) << pkText;
    }
    const Vec3 vNan = cln::ReadMakroVector("nan,inf,4");
    EXPECT_EQ(vNan.x, 0.0f);
    EXPECT_EQ(vNan.y, 0.0f);
    EXPECT_EQ(vNan.z, 4.0f);
}

TEST(MakroScript, CommentsAndBlankLinesCountAsLines)
{
    const SMakroParsed xParsed = ParseMakro("   # waittime time 1\n\nwaittime time 1\r\n");
    ASSERT_TRUE(xParsed.m_bOk);
    ASSERT_EQ(xParsed.m_vxSteps.size(), 1u);
    EXPECT_STREQ(xParsed.m_vxSteps[0].m_sLine.c_str(), "Line 3, waittime time 1");

    // A script without a single statement is valid and empty; it is not an error.
    const SMakroParsed xComments = ParseMakro("# one\n  # two\n");
    EXPECT_TRUE(xComments.m_bOk);
    EXPECT_TRUE(xComments.m_vxSteps.empty());
}

TEST(MakroScript, AMissingRequiredArgumentRejectsTheWholeScript)
{
    // The first line is fine, yet its step is gone too: one bad line empties the whole result. The
    // line yields two reports with the same number, first the reason and then its text.
    const SMakroParsed xParsed = ParseMakro("waittime time 1\ncameramove time 3\n");
    EXPECT_FALSE(xParsed.m_bOk);
    EXPECT_TRUE(xParsed.m_vxSteps.empty());
    ASSERT_EQ(xParsed.m_vxReports.size(), 2u);
    EXPECT_EQ(xParsed.m_vxReports[0], std::make_pair(std::string("At least one position required"), 2));
    EXPECT_EQ(xParsed.m_vxReports[1], std::make_pair(std::string("cameramove time 3"), 2));

    // A line and the first reason it must fail with. The waitunits rows show the order of the
    // checks: without obj that is reported, then pos, then the range that pos needs. In "echo
    // text" the keyword is there but has no value, which counts as missing.
    struct Case
    {
        const char* m_pkLine;
        const char* m_pkMessage;
    };
    // clang-format off
    const Case kaxCases[] = {
        {"start", "NAME required"}, {"break", "NAME required"}, {"camerafollow obj a", "MODE required"},
        {"showui", "state required"}, {"command obj a", "ACTION required"}, {"group obj a", "NAME required"},
        {"group name g pos 1,2,3", "RANGE required for POS"}, {"groupclear", "NAME required"},
        {"bindkey action a", "KEY required"}, {"bindkey key a", "ACTION required"}, {"action", "NAME required"},
        {"waittime", "TIME required"}, {"waitunits pos 1,1,1 range 2", "OBJ required"},
        {"waitunits obj a", "POS required"}, {"waitunits obj a pos 1,1,1", "RANGE required for POS"},
        {"echo time 2", "TEXT required"}, {"debug", "MODE required"}, {"loadscript", "FILE required"},
        {"loadlevel", "FILE required"}, {"logfile", "FILE required"}, {"screenshot", "FILE required"},
        {"log", "TEXT required"}, {"echo text", "TEXT required"},
    };
    // clang-format on
    for (const Case& krCase : kaxCases) {
        const SMakroParsed xCase = ParseMakro(krCase.m_pkLine);
        EXPECT_FALSE(xCase.m_bOk) << krCase.m_pkLine;
        // Stops here when nothing was reported, since front() and back() below need at least one
        // entry.
        ASSERT_FALSE(xCase.m_vxReports.empty()) << krCase.m_pkLine;
        EXPECT_EQ(xCase.m_vxReports.front().first, krCase.m_pkMessage) << krCase.m_pkLine;
        EXPECT_EQ(xCase.m_vxReports.back().first, krCase.m_pkLine);
    }
}

TEST(MakroScript, LongLinesAreReadInPiecesAndNulEndsTheBufferText)
{
    // The line has 10 + 4990 = 5000 characters and is read in pieces of at most 4095. The first
    // piece keeps 4095 - 10 = 4085 x as its text; the other 905 form a line of their own.
    const std::string sLong = "echo text " + std::string(4990, 'x');
    const SMakroParsed xParsed = ParseMakro("waittime time 1\n" + sLong + "\n");
    ASSERT_TRUE(xParsed.m_bOk);
    ASSERT_EQ(xParsed.m_vxSteps.size(), 3u);
    EXPECT_EQ(xParsed.m_vxSteps[1].m_iKind, 17);
    EXPECT_EQ(xParsed.m_vxSteps[1].m_sTextA.GetLength(), 4095 - 10);
    EXPECT_EQ(xParsed.m_vxSteps[2].m_iKind, 0) << "the rest is a line of x";
    // The second piece takes a line number as well, so reports after such a line count one higher
    // than the lines of the file.
    EXPECT_EQ(std::string(xParsed.m_vxSteps[2].m_sLine.c_str()).rfind("Line 3, xxx", 0), 0u);

    // The length is given because the string would otherwise end at the inner NUL. The literal has
    // 22 characters, and 23 takes in its closing NUL too, which adds no step.
    const SMakroParsed xNul = ParseMakro(std::string("echo text a\0 junk\nend\n", 23));
    ASSERT_TRUE(xNul.m_bOk);
    ASSERT_EQ(xNul.m_vxSteps.size(), 2u);
    EXPECT_STREQ(xNul.m_vxSteps[0].m_sLine.c_str(), "Line 1, echo text a");
    EXPECT_STREQ(xNul.m_vxSteps[1].m_sLine.c_str(), "Line 2, end");
}

TEST(MakroScript, TokensSkipEmptyQuotesAndAnUnclosedQuoteRunsToTheEnd)
{
    // Blanks and tabs part the tokens. The empty quotes leave no token, so "b c" moves up to index
    // 1.
    const std::vector<YStr> vsTokens = cln::SplitMakroTokens("a \"\" \"b c\" d\t\"e f");
    ASSERT_EQ(vsTokens.size(), 4u);
    EXPECT_STREQ(vsTokens[1].c_str(), "b c");
    EXPECT_STREQ(vsTokens[2].c_str(), "d");
    EXPECT_STREQ(vsTokens[3].c_str(), "e f");
}
