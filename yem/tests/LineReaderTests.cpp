/*
 * Checks how YLineCursor finds lines by number in a text held in memory. The fixture's Use hands
 * the text to the cursor and Line turns each answer into one string, so found lines and failures
 * compare alike. The cursor keeps its place between calls, which is why the tests ask for lines
 * forwards, backwards and past the end.
 */
#include "yem/yLineReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class LineCursorTest : public testing::Test
{
protected:
    void Use(const std::string& p_krText)
    {
        // The cursor receives a bare pointer and a size, so the text is kept in a member that
        // outlives the calls to Line.
        m_sText = p_krText;
        m_xCursor.SetView(m_sText.data(), static_cast<uint32_t>(m_sText.size()));
    }

    // The line's text, or the reader's answer text prefixed with "false:".
    std::string Line(int32_t p_iLine)
    {
        YStr sLine;
        const bool bFound = m_xCursor.GetLine(p_iLine, sLine);
        return (bFound ? "" : "false:") + std::string(sLine.c_str());
    }

    std::string m_sText;
    YLineCursor m_xCursor;
};

TEST_F(LineCursorTest, SplitsAtLineFeedsAndCarriageReturnLineFeeds)
{
    Use("ab\ncd\r\nef");
    EXPECT_EQ("ab", Line(0));
    EXPECT_EQ("cd", Line(1));
    EXPECT_EQ("ef", Line(2));
    EXPECT_EQ("false:<invalidline>", Line(3)) << "the last line is known now";
    EXPECT_EQ("cd", Line(1)) << "a backward jump rescans";
}

TEST_F(LineCursorTest, JumpsStraightToALaterLine)
{
    Use("ab\ncd\r\nef");
    EXPECT_EQ("ef", Line(2));
    EXPECT_EQ("ab", Line(0));
}

TEST_F(LineCursorTest, KeepsLoneCarriageReturnsAndEmptyLines)
{
    Use("a\rb\n\nc\r\r\n");
    const std::vector<std::string> vsExpected = {"a\rb", "", "c\r", ""};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(vsExpected[i], Line(i)) << "line " << i;
        EXPECT_EQ(i == 3, m_xCursor.IsPastLastBreak()) << "line " << i;
    }
    EXPECT_EQ("false:<invalidline>", Line(4));
}

TEST_F(LineCursorTest, LinesBeyondTheEndOrBelowZeroAreInvalid)
{
    Use("one\ntwo");
    EXPECT_EQ("false:<invalidline>", Line(-1));
    EXPECT_EQ("false:<invalidline>", Line(5)) << "found by scanning to the end";
    EXPECT_EQ("one", Line(0)) << "the failed scan went back to the start";
    EXPECT_EQ("two", Line(1));
}

TEST_F(LineCursorTest, AnswersNoFileWithoutText)
{
    EXPECT_EQ("false:<nofile>", Line(0));
    Use("x");
    // A null view must drop the earlier text and answer as a cursor that never had one.
    m_xCursor.SetView(nullptr, 0);
    EXPECT_EQ("false:<nofile>", Line(0));
}

}  // namespace
