/*
 * Fixes how YCmdLine cuts a command line into arguments and how it looks them up.
 */
#include "yem/yCmdLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> ArgsOf(const YCmdLine& p_krLine)
{
    std::vector<std::string> vsArgs;
    for (int32_t i = 0; i < p_krLine.NumArgs(); ++i) {
        vsArgs.push_back(p_krLine.GetArg(i).c_str());
    }
    return vsArgs;
}

TEST(CmdLine, SplitsAtBlanksAndKeepsQuotedBlanks)
{
    // A quote counts only at the start of an argument and then runs to the same quote character or
    // to the end of the text. What stands between the closing quote and the next blank is dropped,
    // so 'it''s' gives just it. A tab is no separator.
    const struct
    {
        const char* m_pkText;
        std::vector<std::string> m_vsArgs;
    } s_vxCases[] = {
        {"prog.exe  \"a b\"c  'd' e", {"prog.exe", "a b", "d", "e"}},
        {"  lead and trail  ", {"lead", "and", "trail"}},
        {"tab\tstays inside", {"tab\tstays", "inside"}},
        {"x \"\" y", {"x", "", "y"}},
        {"\"unterminated quote", {"unterminated quote"}},
        {"'single \"inner\" double'", {"single \"inner\" double"}},
        {"'it''s' next", {"it", "next"}},
        {"mid\"dle quote\"", {"mid\"dle", "quote\""}},
        {"\"c:\\program files\\game.exe\" -leveled", {"c:\\program files\\game.exe", "-leveled"}},
        {"", {}},
        {"    ", {}},
    };
    for (const auto& krCase : s_vxCases) {
        const YCmdLine xLine(krCase.m_pkText);
        EXPECT_EQ(krCase.m_vsArgs, ArgsOf(xLine)) << krCase.m_pkText;
        EXPECT_STREQ(krCase.m_pkText, xLine.GetText().c_str());
    }
    EXPECT_EQ(0, YCmdLine(nullptr).NumArgs());
}

TEST(CmdLine, ParseReplacesTheArguments)
{
    YCmdLine xLine("one two three");
    xLine.Parse("four");
    EXPECT_EQ(std::vector<std::string>{"four"}, ArgsOf(xLine));
    // Indexes outside the list give an empty string.
    EXPECT_TRUE(xLine.GetArg(1).IsEmpty());
    EXPECT_TRUE(xLine.GetArg(-1).IsEmpty());
    EXPECT_TRUE(xLine.GetExePath().IsEmpty());
}

TEST(CmdLine, FindArgComparesWithOrWithoutCase)
{
    // The arguments are numbered 0 to 4, with the quoted empty one at 2. The first match wins, so
    // 3 rather than 4, and only a whole argument matches. A null name searches for the empty
    // argument.
    const YCmdLine xLine("game.exe -window \"\" -leveled -leveled");
    EXPECT_EQ(3, xLine.FindArg("-LEVELED", false));
    EXPECT_EQ(-1, xLine.FindArg("-LEVELED", true));
    EXPECT_EQ(3, xLine.FindArg("-leveled", true));
    EXPECT_EQ(-1, xLine.FindArg("-level", false));
    EXPECT_EQ(2, xLine.FindArg("", true));
    EXPECT_EQ(2, xLine.FindArg(nullptr, false));
    EXPECT_EQ(-1, YCmdLine("a b").FindArg(nullptr, true));
}

}  // namespace
