/*
 * Runs YLexer over short texts and compares the tokens it reports, in order, with expected lists.
 * CRecordingLexer is the sink: Tokenize calls its AddToken for each token, and it stores kind,
 * text and position, and can answer with a value that stops the scan. The tests cover token
 * splitting, quoting, positions, control by the sink, the length limit and unusual bytes. A
 * recorder keeps its tokens between scans, so a test that reuses one clears m_vxSeen first.
 */
#include "yem/yLexer.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

struct CSeen
{
    std::string m_sToken;  // "kind name:text"
    int32_t m_iLine;
    int32_t m_iColumn;
};

// Records every token; answers m_iStopResult for the m_iStopAfter-th token.
class CRecordingLexer : public YLexer
{
public:
    int32_t AddToken(uint32_t p_iKind, const char* p_pkText, int32_t p_iLine, int32_t p_iColumn) override
    {
        YLexer::AddToken(p_iKind, p_pkText, p_iLine, p_iColumn);
        m_vxSeen.push_back({std::string(TokenKindName(p_iKind)) + ":" + p_pkText, p_iLine, p_iColumn});
        // The count is the size of m_vxSeen, so the empty whitespace token at the start is
        // included and clearing the list restarts it. With the default of -1 no token matches and
        // the scan runs to the end.
        return static_cast<int32_t>(m_vxSeen.size()) == m_iStopAfter ? m_iStopResult : 0;
    }
    bool IsReady() override { return m_bReady; }
    int32_t OnFinished() override
    {
        ++m_iFinished;
        return 0;
    }

    std::vector<std::string> Tokens() const
    {
        std::vector<std::string> vsTokens;
        for (const CSeen& krSeen : m_vxSeen) {
            vsTokens.push_back(krSeen.m_sToken);
        }
        return vsTokens;
    }

    std::vector<CSeen> m_vxSeen;
    int32_t m_iStopAfter = -1;
    int32_t m_iStopResult = 0;
    int32_t m_iFinished = 0;
    bool m_bReady = true;
};

// Expects a complete scan, so it suits only texts that are neither stopped nor refused.
std::vector<std::string> TokensOf(const char* p_pkText)
{
    CRecordingLexer xLexer;
    EXPECT_EQ(xLexer.Tokenize(p_pkText), YLexer::kiTokenizeDone) << p_pkText;
    return xLexer.Tokens();
}

struct CTokenCase
{
    const char* m_pkText;
    std::vector<std::string> m_vsTokens;
};

}  // namespace

TEST(Lexer, SplitsMixedTextIntoTheExpectedTokens)
{
    // A text that is not empty opens with an empty whitespace token, while "" yields EOF alone.
    // Operators and brackets come one character at a time, so "<=" is two tokens, but a run of
    // unknown characters such as "@@" stays together. A double-quoted string that crosses a line
    // feed is reported in two parts: the first keeps the line feed, an EOL follows, and the rest
    // is again a qstring. A line comment's text leaves the line feed out.
    const CTokenCase kaxCases[] = {
        {"a.b+12.5e3", {"whitespace:", "ident:a.b", "op:+", "number:12.5e3", "EOF:"}},
        {"x<=y", {"whitespace:", "ident:x", "op:<", "op:=", "ident:y", "EOF:"}},
        {"f(x, 'y\\'z')",
         {"whitespace:", "ident:f", "(:(", "ident:x", ",:,", "whitespace: ", "tstring:'y\\'z'", "):)", "EOF:"}},
        {"0x1F 1e5 .5 2.5f _a#1",
         {"whitespace:", "number:0x1F", "whitespace: ", "number:1e5", "whitespace: ", "number:.5",
          "whitespace: ", "number:2.5f", "whitespace: ", "ident:_a#1", "EOF:"}},
        {"{[;:]}((++", {"whitespace:", "{:{", "[:[", ";:;", ":::", "]:]", "}:}", "(:(", "(:(", "op:+", "op:+", "EOF:"}},
        {"a \t /* b */ c",
         {"whitespace:", "ident:a", "whitespace: ", "comment:/* b */", "whitespace: ", "ident:c", "EOF:"}},
        {"// note\nx", {"whitespace:", "eolcomment:// note", "EOL:", "ident:x", "EOF:"}},
        {"@@ `1", {"whitespace:", "???:@@", "whitespace: ", "???:`", "number:1", "EOF:"}},
        {"\"ab\ncd\" x", {"whitespace:", "qstring:\"ab\n", "EOL:", "qstring:cd\"", "whitespace: ", "ident:x", "EOF:"}},
        {"", {"EOF:"}},
    };
    for (const CTokenCase& krCase : kaxCases) {
        EXPECT_EQ(TokensOf(krCase.m_pkText), krCase.m_vsTokens) << krCase.m_pkText;
    }
}

TEST(Lexer, DoubleQuotedStringEndsOnlyAtAnUnescapedQuote)
{
    // Backslashes pair up from the left. After two, the quote is free and ends the string, so b
    // becomes an identifier; after three, the last one escapes the quote and the string goes on.
    // Four quotes in a row are two empty strings.
    const CTokenCase kaxCases[] = {
        {"\"a\\\"b\" c", {"whitespace:", "qstring:\"a\\\"b\"", "whitespace: ", "ident:c", "EOF:"}},
        {"\"a\\\\\"b", {"whitespace:", "qstring:\"a\\\\\"", "ident:b", "EOF:"}},
        {"\"a\\\\\\\"b\"", {"whitespace:", "qstring:\"a\\\\\\\"b\"", "EOF:"}},
        {"\"\"\"\"", {"whitespace:", "qstring:\"\"", "qstring:\"\"", "EOF:"}},
    };
    for (const CTokenCase& krCase : kaxCases) {
        EXPECT_EQ(TokensOf(krCase.m_pkText), krCase.m_vsTokens) << krCase.m_pkText;
    }
}

// Lines and columns count from 0. In "ab cd" the space is at column 2 and cd at 3, and the EOL
// token takes the line feed's own place, column 5. The line after "x;" opens with an empty
// whitespace token at the same position as y.
TEST(Lexer, ReportsTheLineAndColumnOfEachTokensFirstCharacter)
{
    CRecordingLexer xLexer;
    ASSERT_EQ(xLexer.Tokenize("ab cd\n  x;\ny"), 0);
    struct CWant
    {
        const char* m_pkToken;
        int32_t m_iLine;
        int32_t m_iColumn;
    };
    // The ";" stands right before a line feed and still keeps its own line.
    const CWant kaxWant[] = {
        {"whitespace:", 0, 0}, {"ident:ab", 0, 0},     {"whitespace: ", 0, 2}, {"ident:cd", 0, 3},
        {"EOL:", 0, 5},        {"whitespace: ", 1, 0}, {"ident:x", 1, 2},      {";:;", 1, 3},
        {"EOL:", 1, 4},        {"whitespace:", 2, 0},  {"ident:y", 2, 0},      {"EOF:", 2, 1},
    };
    // Must stop the test on a mismatch, because the loop below indexes both lists up to the same
    // size.
    ASSERT_EQ(xLexer.m_vxSeen.size(), std::size(kaxWant));
    for (size_t i = 0; i < std::size(kaxWant); ++i) {
        EXPECT_EQ(xLexer.m_vxSeen[i].m_sToken, kaxWant[i].m_pkToken) << i;
        EXPECT_EQ(xLexer.m_vxSeen[i].m_iLine, kaxWant[i].m_iLine) << i;
        EXPECT_EQ(xLexer.m_vxSeen[i].m_iColumn, kaxWant[i].m_iColumn) << i;
    }
}

TEST(Lexer, SinkAndReadinessControlTheScan)
{
    CRecordingLexer xStopped;
    // The second token is "a", after the empty whitespace token. The sink's 7 becomes Tokenize's
    // result, and OnFinished is not called for a stopped scan.
    xStopped.m_iStopAfter = 2;
    xStopped.m_iStopResult = 7;
    EXPECT_EQ(xStopped.Tokenize("a b c"), 7);
    EXPECT_EQ(xStopped.m_vxSeen.size(), 2u);
    EXPECT_EQ(xStopped.m_iFinished, 0);

    CRecordingLexer xNotReady;
    xNotReady.m_bReady = false;
    EXPECT_EQ(xNotReady.Tokenize("a b c"), YLexer::kiTokenizeNotReady);
    // A lexer that is not ready reports no token at all, not even EOF.
    EXPECT_TRUE(xNotReady.m_vxSeen.empty());

    CRecordingLexer xNull;
    // A null text scans like an empty one: one EOF token, then OnFinished.
    EXPECT_EQ(xNull.Tokenize(nullptr), 0);
    EXPECT_EQ(xNull.Tokens(), std::vector<std::string>{"EOF:"});
    EXPECT_EQ(xNull.m_iFinished, 1);
}

TEST(Lexer, RefusesATokenLongerThanTheLimitAndStaysUsable)
{
    CRecordingLexer xLexer;
    std::string sLongest(YLexer::kiMaxTokenLength, 'a');
    ASSERT_EQ(xLexer.Tokenize(sLongest.c_str()), 0);
    ASSERT_EQ(xLexer.m_vxSeen.size(), 3u);
    // The text is a single identifier of exactly the limit, which must still pass whole.
    EXPECT_EQ(xLexer.m_vxSeen[1].m_sToken.size(), sLongest.size() + 6);  // "ident:"

    // The opening quote makes this token one character longer than the limit. The token is not
    // reported in part, and no EOF follows; only the whitespace token sent before it remains.
    const std::string sTooLong = "\"" + sLongest;
    xLexer.m_vxSeen.clear();
    EXPECT_EQ(xLexer.Tokenize(sTooLong.c_str()), YLexer::kiTokenizeTooLong);
    EXPECT_EQ(xLexer.Tokens(), std::vector<std::string>{"whitespace:"});

    xLexer.m_vxSeen.clear();
    // Shows that no text of the refused token is left over to run into the next scan.
    EXPECT_EQ(xLexer.Tokenize("x"), 0);
    EXPECT_EQ(xLexer.Tokens(), (std::vector<std::string>{"whitespace:", "ident:x", "EOF:"}));
}

TEST(Lexer, EveryByteValueScansWithoutHarm)
{
    std::string sAll;
    // Starts at 1 because a zero byte would end the text. Values from 128 up are negative where
    // char is signed, so the lexer must not use them directly as a table index.
    for (int i = 1; i < 256; ++i) {
        sAll += static_cast<char>(i);
    }
    // The second copy is scanned in whatever state the first one left, such as inside an open
    // string.
    const std::string sTwice = sAll + sAll;
    CRecordingLexer xLexer;
    ASSERT_EQ(xLexer.Tokenize(sTwice.c_str()), 0);
    EXPECT_EQ(xLexer.m_vxSeen.back().m_sToken, "EOF:");
    EXPECT_EQ(xLexer.m_iFinished, 1);
}

TEST(Lexer, NamesEveryTokenKind)
{
    EXPECT_STREQ(YLexer::TokenKindName(YLexer::kiDot), "dot");
    EXPECT_STREQ(YLexer::TokenKindName(YLexer::kiEnded), "???");
    EXPECT_STREQ(YLexer::TokenKindName(YLexer::kiUnknown), "???");
    // A number without a name must also give a text and not null, since the recorder builds a
    // std::string from the result.
    EXPECT_STREQ(YLexer::TokenKindName(3), "???");
}
