/*
 * Checks the script lexer from raw text to token list, along with the keyword and operator tables
 * and the pool that shares token texts. Most tests tokenize a source through one lexer object and
 * compare a printed dump of its tokens, or the error message, with an expected string. Others walk
 * the list with PeekToken and ExpectIdentifier. A refused source must leave an empty list and must
 * not affect the next one.
 */
#include "zslc/zslcLexer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// One line per token: kind, code, line, text (control characters as \xNN).
std::string Dump(const CScriptLexer& p_krLexer)
{
    // In the accepted sources of these tests the dump opens with a whitespace token, even for an
    // empty text; the peek test uses that token as its starting position.
    std::string sOut;
    for (int32_t i = 0; i < p_krLexer.GetTokenCount(); ++i) {
        const CScriptToken* pkToken = p_krLexer.GetToken(i);
        char acHead[64];
        std::snprintf(acHead, sizeof acHead, "%s %d %d '", YLexer::TokenKindName(pkToken->m_iKind), pkToken->m_iCode,
                      pkToken->m_iLine);
        sOut += acHead;
        for (const char* pkAt = pkToken->m_sText.c_str(); *pkAt != 0; ++pkAt) {
            // The cast matters where char is signed: byte 0xC3 would be -61, count as a control
            // character and be printed as an escape, whereas the expected dumps hold such bytes
            // unchanged.
            if (static_cast<unsigned char>(*pkAt) < 32) {
                char acHex[8];
                std::snprintf(acHex, sizeof acHex, "\\x%02X", static_cast<unsigned char>(*pkAt));
                sOut += acHex;
            } else {
                sOut += *pkAt;
            }
        }
        sOut += "'\n";
    }
    return sOut;
}

class LexerTest : public ::testing::Test
{
protected:
    // The name turns up in the messages, as in "(Parser) t.zsl: 1:".
    void SetUp() override { m_xLexer.SetFileName(YStr("t.zsl")); }

    // A refused source is reported with its message, but the test goes on and returns the dump of
    // whatever list there is.
    std::string Lex(const char* p_pkSource)
    {
        EXPECT_TRUE(m_xLexer.TokenizeSource(p_pkSource)) << m_xLexer.GetError().GetMessage().c_str();
        return Dump(m_xLexer);
    }

    // One object serves all rows of a table, so the tests also cover that a new source replaces
    // the previous tokens.
    CScriptLexer m_xLexer;
};

struct CGoldenCase
{
    const char* m_pkName;
    const char* m_pkSource;
    const char* m_pkDump;
};

TEST_F(LexerTest, GoldenTokenStreams)
{
    const CGoldenCase kaxCases[] = {
        {"empty file", "", "whitespace 0 0 ' '\nEOF 39 0 ''\n"},
        {"keywords by exact case; line ends and separators by kind", "class CA\n  Class; endif,(\n",
         "whitespace 0 0 ' '\n"
         "ident 1 0 'class'\n"
         "whitespace 0 0 ' '\n"
         "ident 0 0 'CA'\n"
         "EOL 40 0 ''\n"
         "whitespace 0 1 ' '\n"
         "ident 0 1 'Class'\n"
         "; 1073741825 1 ';'\n"
         "whitespace 0 1 ' '\n"
         "ident -2147483647 1 'endif'\n"
         ", 1073741826 1 ','\n"
         "( 36 1 '('\n"
         "EOL 40 1 ''\n"
         "EOF 39 2 ''\n"},
        {"carets stay inside identifiers", "^array ^p q^ a^b ^",
         "whitespace 0 0 ' '\n"
         "ident 6 0 '^array'\n"
         "whitespace 0 0 ' '\n"
         "ident 0 0 '^p'\n"
         "whitespace 0 0 ' '\n"
         "ident 0 0 'q^'\n"
         "whitespace 0 0 ' '\n"
         "ident 0 0 'a^b'\n"
         "whitespace 0 0 ' '\n"
         "ident 0 0 '^'\n"
         "EOF 39 0 ''\n"},
        {"every operator character is a token; numbers stop at a dot", "x=-1.5f;a..b",
         "whitespace 0 0 ' '\n"
         "ident 0 0 'x'\n"
         "op 0 0 '='\n"
         "op 0 0 '-'\n"
         "number 0 0 '1'\n"
         "dot 0 0 '.'\n"
         "number 0 0 '5f'\n"
         "; 1073741825 0 ';'\n"
         "ident 0 0 'a'\n"
         "dot 0 0 '..'\n"
         "ident 0 0 'b'\n"
         "EOF 39 0 ''\n"},
        {"escapes", "\"a\\tb\\qc\\\\d\\\"e\\?\"",
         "whitespace 0 0 ' '\n"
         "qstring 0 0 '\"a\\x09bqc\\d\"e?\"'\n"
         "EOF 39 0 ''\n"},
        {"strings across a CRLF line break join", "s = \"ab\"  \r\n   \"cd\";",
         "whitespace 0 0 ' '\n"
         "ident 0 0 's'\n"
         "whitespace 0 0 ' '\n"
         "op 0 0 '='\n"
         "whitespace 0 0 ' '\n"
         "qstring 0 0 '\"abcd\"'\n"
         "; 1073741825 1 ';'\n"
         "EOF 39 1 ''\n"},
        {"backslash continuation in a CRLF file keeps every character", "\"ab\\\r\ncd\\\r\nef\" x",
         "whitespace 0 0 ' '\n"
         "qstring 0 0 '\"abcdef\"'\n"
         "ident 0 2 'x'\n"
         "EOF 39 2 ''\n"},
        {"backslash continuation in an LF file", "\"ab\\\ncd\"\nx",
         "whitespace 0 0 ' '\n"
         "qstring 0 0 '\"abcd\"'\n"
         "ident 0 2 'x'\n"
         "EOF 39 2 ''\n"},
        {"comments vanish, their line ends stay", "a // c\nb /* x\ny */ c",
         "whitespace 0 0 ' '\n"
         "ident 0 0 'a'\n"
         "whitespace 0 0 ' '\n"
         "EOL 40 0 ''\n"
         "ident 0 1 'b'\n"
         "whitespace 0 1 ' '\n"
         "EOL 40 1 ''\n"
         "whitespace 0 2 ' '\n"
         "ident 0 2 'c'\n"
         "EOF 39 2 ''\n"},
        {"literals that are well formed", "0FFh 12f 'a' '\\n' @",
         "whitespace 0 0 ' '\n"
         "number 0 0 '0FFh'\n"
         "whitespace 0 0 ' '\n"
         "number 0 0 '12f'\n"
         "whitespace 0 0 ' '\n"
         "tstring 0 0 ''a''\n"
         "whitespace 0 0 ' '\n"
         "tstring 0 0 ''\\x0A''\n"
         "whitespace 0 0 ' '\n"
         "??? 0 0 '@'\n"
         "EOF 39 0 ''\n"},
    };
    for (const CGoldenCase& rkCase : kaxCases) {
        SCOPED_TRACE(rkCase.m_pkName);
        EXPECT_EQ(Lex(rkCase.m_pkSource), rkCase.m_pkDump);
    }
}

struct CBadCase
{
    const char* m_pkSource;
    const char* m_pkMessage;
};

TEST_F(LexerTest, RejectsBadLiteralsAndOpenStringsWithEmptyList)
{
    const CBadCase kaxCases[] = {
        {"x = 1a2;", "(Parser) t.zsl: 1: invalid constant '1a2' (letter inside a number)"},
        {"\n0x10", "(Parser) t.zsl: 2: invalid constant '0x10' (letter inside a number)"},
        {"1e5", "(Parser) t.zsl: 1: invalid constant '1e5' (letter inside a number)"},
        {"c = '';", "(Parser) t.zsl: 1: invalid constant '''' (empty character literal)"},
        {"x\ns = \"ab\ncd\";", "(Parser) t.zsl: 2: newline in constant"},
        {"s = \"ab\r\ncd\";", "(Parser) t.zsl: 1: newline in constant"},
        {"s = \"ab\\\\\ncd\";", "(Parser) t.zsl: 1: newline in constant"},
        {"c = 'a\n';", "(Parser) t.zsl: 1: newline in constant"},
        {"c = '\\\n';", "(Parser) t.zsl: 1: newline in constant"},
        {"x\n\ns = \"abc", "(Parser) t.zsl: 3: newline in constant"},
        {"s = \"abc\\\ndef", "(Parser) t.zsl: 1: newline in constant"},
    };
    for (const CBadCase& rkCase : kaxCases) {
        SCOPED_TRACE(rkCase.m_pkSource);
        EXPECT_FALSE(m_xLexer.TokenizeSource(rkCase.m_pkSource));
        // A refusal drops the tokens that came before the bad literal as well, such as the x and =
        // of the first row.
        EXPECT_EQ(m_xLexer.GetTokenCount(), 0);
        // The whole text is compared, so a change in wording, file name or line shows up here.
        EXPECT_STREQ(m_xLexer.GetError().GetMessage().c_str(), rkCase.m_pkMessage);
        // Nothing of the failed text carries over into the next one.
        EXPECT_EQ(Lex("\"a\"\n\"b\""), "whitespace 0 0 ' '\nqstring 0 0 '\"ab\"'\nEOF 39 1 ''\n");
    }
}

// The dump of a text, or "error: " and the message when it was refused.
std::string Outcome(CScriptLexer& p_rxLexer, const std::string& p_krSource)
{
    // The source is passed as a C string, so a zero byte inside it ends the text there.
    if (!p_rxLexer.TokenizeSource(p_krSource.c_str())) {
        return std::string("error: ") + p_rxLexer.GetError().GetMessage().c_str();
    }
    return Dump(p_rxLexer);
}

struct CEdgeCase
{
    // A std::string, because one source contains a zero byte and has to be built with an explicit
    // length; a plain literal pointer would not carry its size.
    std::string m_sSource;
    std::string m_sOutcome;
};

TEST_F(LexerTest, EdgesOfTheTextCommentsAndLiterals)
{
    const CEdgeCase kaxCases[] = {
        // The last token ends at the end of the text, without a line end.
        {"a", "whitespace 0 0 ' '\nident 0 0 'a'\nEOF 39 0 ''\n"},
        {"x \r\n\ty",
         "whitespace 0 0 ' '\nident 0 0 'x'\nwhitespace 0 0 ' '\nEOL 40 0 ''\nwhitespace 0 1 ' '\nident 0 1 'y'\nEOF 39 1 ''\n"},
        {"// c\nz //", "whitespace 0 0 ' '\nEOL 40 0 ''\nident 0 1 'z'\nwhitespace 0 1 ' '\nEOF 39 1 ''\n"},
        // Block comments do not nest; "/*/" closes one.
        {"a /* b /* c */ d */ e",
         "whitespace 0 0 ' '\nident 0 0 'a'\nwhitespace 0 0 ' '\nwhitespace 0 0 ' '\nident 0 0 'd'\nwhitespace 0 0 ' '\nop 0 0 '*'\nop 0 0 '/'\nwhitespace 0 0 ' '\nident 0 0 'e'\nEOF 39 0 ''\n"},
        {"/*/ x */y/**/z",
         "whitespace 0 0 ' '\nwhitespace 0 0 ' '\nident 0 0 'x'\nwhitespace 0 0 ' '\nop 0 0 '*'\nop 0 0 '/'\nident 0 0 'y'\nident 0 0 'z'\nEOF 39 0 ''\n"},
        // A block comment left open runs to the end of the text.
        {"a /* open\n b", "whitespace 0 0 ' '\nident 0 0 'a'\nwhitespace 0 0 ' '\nEOL 40 0 ''\nEOF 39 1 ''\n"},
        // Escaped quotes and backslashes; an open literal fails at its line.
        {"\"a\\\"b\\\\\" \"c\"", "whitespace 0 0 ' '\nqstring 0 0 '\"a\"b\\c\"'\nEOF 39 0 ''\n"},
        {"'\\'' '\\\\'",
         "whitespace 0 0 ' '\ntstring 0 0 '''''\nwhitespace 0 0 ' '\ntstring 0 0 ''\\''\nEOF 39 0 ''\n"},
        {"x 'a", "error: (Parser) t.zsl: 1: newline in constant"},
        {"x\n\"a\\\"", "error: (Parser) t.zsl: 2: newline in constant"},
        {"s = \"ab\\\n\"x",
         "whitespace 0 0 ' '\nident 0 0 's'\nwhitespace 0 0 ' '\nop 0 0 '='\nwhitespace 0 0 ' '\nqstring 0 0 '\"ab\"'\nident 0 1 'x'\nEOF 39 1 ''\n"},
        // Bytes 0x80-0xA0 are blanks, the others above 0x7F unknown tokens;
        // a zero byte ends the text.
        {"a\xC3\xA9"
         "b \x80x\xA0 \xFF\xFE+",
         "whitespace 0 0 ' '\nident 0 0 'a'\n??? 0 0 '\xC3\xA9'\nident 0 0 'b'\nwhitespace 0 0 ' '\nident 0 0 'x'\nwhitespace 0 0 ' '\n??? 0 0 '\xFF\xFE'\nop 0 0 '+'\nEOF 39 0 ''\n"},
        {std::string("ab\0cd", 5), "whitespace 0 0 ' '\nident 0 0 'ab'\nEOF 39 0 ''\n"},
        {"1.5f 0x1F<<=a.b;",
         "whitespace 0 0 ' '\nnumber 0 0 '1'\ndot 0 0 '.'\nnumber 0 0 '5f'\nwhitespace 0 0 ' '\nnumber 0 0 '0x1F'\nop 0 0 '<'\nop 0 0 '<'\nop 0 0 '='\nident 0 0 'a'\ndot 0 0 '.'\nident 0 0 'b'\n; 1073741825 0 ';'\nEOF 39 0 ''\n"},
        {"'a' \"b\"", "whitespace 0 0 ' '\ntstring 0 0 ''a''\nwhitespace 0 0 ' '\nqstring 0 0 '\"b\"'\nEOF 39 0 ''\n"},
        {"\n\n  \nx",
         "whitespace 0 0 ' '\nEOL 40 0 ''\nwhitespace 0 1 ' '\nEOL 40 1 ''\nwhitespace 0 2 ' '\nEOL 40 2 ''\nwhitespace 0 3 ' '\nident 0 3 'x'\nEOF 39 3 ''\n"},
    };
    for (const CEdgeCase& rkCase : kaxCases) {
        SCOPED_TRACE(rkCase.m_sSource);
        EXPECT_EQ(Outcome(m_xLexer, rkCase.m_sSource), rkCase.m_sOutcome);
    }
}

// Pins the limit from both sides: tokens of exactly kiMaxTokenLength characters pass, longer ones
// fail.
TEST_F(LexerTest, LongTokensUpToTheTokenizersLimit)
{
    // Exactly as long as allowed; the number after it shows that scanning goes on normally.
    const std::string sName(YLexer::kiMaxTokenLength, 'n');
    const std::string sDump = Outcome(m_xLexer, sName + " 1");
    EXPECT_EQ(sDump,
              "whitespace 0 0 ' '\nident 0 0 '" + sName + "'\nwhitespace 0 0 ' '\nnumber 0 0 '1'\nEOF 39 0 ''\n");
    // The two quotes belong to the token, so the text between them may have two characters less
    // than the limit.
    const std::string sText(YLexer::kiMaxTokenLength - 2, 's');
    EXPECT_EQ(Outcome(m_xLexer, "\"" + sText + "\""),
              "whitespace 0 0 ' '\nqstring 0 0 '\"" + sText + "\"'\nEOF 39 0 ''\n");
    // One character more is refused, whatever kind the token is.
    const std::string sMore(YLexer::kiMaxTokenLength, 'n');
    // The first three start with a token of one character over the limit, the comments with two
    // over it. Comments leave no token, yet their length is limited too.
    const std::string kasSources[] = {"n" + sMore, " " + std::string(sMore.size(), ' ') + "x", "\"" + sMore,
                                      "//" + sMore, "/*" + sMore};
    for (const std::string& sSource : kasSources) {
        // Three characters tell the rows apart; the full sources are longer than the token limit
        // and would flood the trace.
        SCOPED_TRACE(sSource.substr(0, 3));
        EXPECT_EQ(Outcome(m_xLexer, sSource), "error: (Parser) Scanner detected error: token too long");
        EXPECT_EQ(m_xLexer.GetTokenCount(), 0);
    }
}

TEST_F(LexerTest, PeekSkipsByMaskAndStopsAtEndOfFile)
{
    // The tokens are, by position: 0 leading whitespace, 1 class, 2 whitespace, 3 CA, 4 line end,
    // 5 whitespace, 6 semicolon, 7 end of file. The positions and counts below follow from this
    // list.
    Lex("class  CA\n;");
    int32_t iPos = 0;
    CScriptToken xToken;
    // The search begins behind iPos, and the return value is the distance to the token found. With
    // false as the third argument the position stays put, so the same token can be fetched again.
    EXPECT_EQ(m_xLexer.PeekToken(xToken, iPos, false), 1);
    EXPECT_EQ(xToken.m_iCode, kiKwClass);
    EXPECT_EQ(iPos, 0);
    EXPECT_EQ(m_xLexer.PeekToken(xToken, iPos, true), 1);
    EXPECT_EQ(iPos, 1);
    // The expression scanner's mask sees the blanks.
    EXPECT_EQ(m_xLexer.PeekToken(xToken, iPos, false, kiSkipComments), 1);
    EXPECT_EQ(xToken.m_iKind, kiTokWhitespace);
    YStr sName;
    // Starts at position 1, skips the blank at 2 and leaves the position on CA at 3.
    EXPECT_TRUE(m_xLexer.ExpectIdentifier(sName, iPos));
    EXPECT_EQ(sName, YStr("CA"));
    // Line end and the (empty) whitespace that starts the next line.
    EXPECT_EQ(m_xLexer.PeekToken(xToken, iPos, true), 3);
    EXPECT_EQ(xToken.m_iKind, kiTokSemicolon);
    EXPECT_EQ(m_xLexer.PeekToken(xToken, iPos, true), 1);
    EXPECT_EQ(xToken.m_iKind, kiTokEOF);
    const int32_t iEnd = iPos;
    // Nothing follows the end of file, so the distance is 0 and the position stays. A caller that
    // loops must stop on the end token or on this 0.
    EXPECT_EQ(m_xLexer.PeekToken(xToken, iPos, true), 0);
    EXPECT_EQ(xToken.m_iKind, kiTokEOF);
    EXPECT_EQ(iPos, iEnd);
    // A position outside the list reads as the end, never past it.
    int32_t iOutside = 99;
    EXPECT_EQ(m_xLexer.PeekToken(xToken, iOutside, true), 0);
    EXPECT_EQ(xToken.m_iKind, kiTokEOF);
    // The end token lies on the second line, counted from zero.
    EXPECT_EQ(xToken.m_iLine, 1);
}

TEST_F(LexerTest, ExpectIdentifierRefusesKeywordsAndOtherTokens)
{
    // A keyword, a number, a separator and a text that ends at once: in none of them is the first
    // token after the leading whitespace a plain identifier.
    const char* const kapkSources[] = {"endclass", "42", "(", ""};
    for (const char* pkSource : kapkSources) {
        SCOPED_TRACE(pkSource);
        Lex(pkSource);
        int32_t iPos = 0;
        // A marker value, to show that the output argument is left alone on failure.
        YStr sName("kept");
        EXPECT_FALSE(m_xLexer.ExpectIdentifier(sName, iPos));
        EXPECT_EQ(sName, YStr("kept"));
        EXPECT_STREQ(m_xLexer.GetError().GetMessage().c_str(), "(Parser) t.zsl: 1:  identifier expected ");
    }
}

TEST(ScriptVocabulary, OperatorSymbolsNameTheirMethods)
{
    CScriptLexer xLexer;
    EXPECT_EQ(xLexer.GetOperatorName(kiOpnNegation), YStr("op_Negation"));
    // One past the last valid index: the answer is an empty text, not a read beyond the table.
    EXPECT_EQ(xLexer.GetOperatorName(kiOperatorNameCount), YStr(""));
    EXPECT_STREQ(ZslcBinaryOperatorMethod("$="), "op_BitExclOrAssign");
    EXPECT_STREQ(ZslcBinaryOperatorMethod("<<="), "op_LeftShiftAssign");
    // "!" takes one operand, so the table of binary operators must not know it.
    EXPECT_EQ(ZslcBinaryOperatorMethod("!"), nullptr);
    // A declaration of "++" maps to the postfix method, while the symbol alone would fit the
    // prefix form just as well.
    EXPECT_STREQ(ZslcDeclaredOperatorMethod("++"), "op_PostIncr");
    EXPECT_STREQ(ZslcDeclaredOperatorMethod("~"), "op_Complement");
    EXPECT_STREQ(ZslcDeclaredOperatorMethod("=="), "op_Equal");
    EXPECT_EQ(ZslcDeclaredOperatorMethod("+++"), nullptr);
    // Separators and line ends have codes from the same numbering as keywords, so a code being set
    // does not by itself make a token a keyword.
    EXPECT_FALSE(ZslcIsKeyword(kiKwCloseParen));
    EXPECT_FALSE(ZslcIsKeyword(kiKwEOL));
    EXPECT_FALSE(ZslcIsKeyword(kiKwComma));
    EXPECT_TRUE(ZslcIsKeyword(kiKwInherit));
    EXPECT_TRUE(ZslcIsKeyword(kiKwElse));
}

// The keyword look-up chains keywords by length and first letter (case and
// a few other characters share a chain): only the exact text is a keyword.
TEST(ScriptVocabulary, KeywordCodesOnlyForTheExactText)
{
    // The near misses aim at the chains: "endfo" and "endforx" differ from a keyword in length,
    // "endforr" merely repeats its last letter, and "ELSE" differs in case. '^' (0x5E) and '~'
    // (0x7E) differ in the same bit as upper and lower case letters, which makes "~array" the
    // counterpart of "^array".
    const struct
    {
        const char* m_pkText;
        int32_t m_iCode;
    } kaxCases[] = {
        {"do", kiKwDo},
        {"if", kiKwIf},
        {"endfor", kiKwEndFor},
        {"elseif", kiKwElseIf},
        {"export", kiKwExport},
        {"endclass", kiKwEndClass},
        {"endwhile", kiKwEndWhile},
        {"^array", kiKwPtrArray},
        {"delete_array", kiKwDeleteArray},
        {"endconstructor", kiKwEndConstructor},
        {"", kiKwNone},
        {"ELSE", kiKwNone},
        {"Endfor", kiKwNone},
        {"endfo", kiKwNone},
        {"endforx", kiKwNone},
        {"endforr", kiKwNone},
        {"~array", kiKwNone},
        {"endconstructo", kiKwNone},
        {"endconstructors", kiKwNone},
        {"endconstructorsxyz", kiKwNone},
        {"iCount", kiKwNone},
    };
    for (const auto& rkCase : kaxCases) {
        SCOPED_TRACE(rkCase.m_pkText);
        EXPECT_EQ(ZslcKeywordCode(kiTokIdent, rkCase.m_pkText), rkCase.m_iCode);
    }
    // A null text is a legal argument and counts as no keyword.
    EXPECT_EQ(ZslcKeywordCode(kiTokIdent, nullptr), kiKwNone);
}

// The pool grows while texts are handed out: a text handed out before the
// growth is still the one string of its characters after it; texts that
// differ in length only (embedded zero included) or in one byte stay apart.
TEST(TokenTextPool, EqualTextsShareOneStringAcrossGrowth)
{
    CTokenTextPool xPool;
    // Kept as references and later compared by address, so growth must not move the strings
    // already handed out.
    const YStr& rkFirst = xPool.Get("name", 4);
    const YStr& rkEmpty = xPool.Get("", 0);
    std::vector<std::string> vsTexts;
    // Enough different texts to make the pool grow while the two references above are held.
    for (int32_t i = 0; i < 3000; ++i) {
        vsTexts.push_back("t" + std::to_string(i));
    }
    for (const std::string& rkText : vsTexts) {
        xPool.Get(rkText.data(), rkText.size());
    }
    EXPECT_EQ(rkFirst, YStr("name"));
    EXPECT_TRUE(rkEmpty.IsEmpty());
    // Equal addresses prove that the text was found again; equal characters alone would also hold
    // for a second copy.
    EXPECT_EQ(&xPool.Get("name", 4), &rkFirst);
    EXPECT_EQ(&xPool.Get("", 0), &rkEmpty);
    for (const std::string& rkText : vsTexts) {
        const YStr& rkAgain = xPool.Get(rkText.data(), rkText.size());
        ASSERT_STREQ(rkAgain.c_str(), rkText.c_str());
        // Sharing is checked on the character buffer as well: two look-ups of one text must return
        // the same storage.
        ASSERT_EQ(rkAgain.GetStrBuffer(), xPool.Get(rkText.data(), rkText.size()).GetStrBuffer());
    }
    // Lengths 2 and 3 of this array look alike as C strings, "ab" in both cases; they differ only
    // by the zero byte, so the pool has to compare lengths.
    const char acNul[] = {'a', 'b', '\0', 'c'};
    EXPECT_NE(&xPool.Get("nam", 3), &rkFirst);
    EXPECT_NE(&xPool.Get("namf", 4), &rkFirst);
    EXPECT_NE(&xPool.Get(acNul, 2), &xPool.Get(acNul, 3));

    // The references taken earlier are not used after this point; the text is requested anew,
    // which shows that the pool still works once emptied.
    xPool.Clear();
    EXPECT_EQ(xPool.Get("name", 4), YStr("name"));
}

}  // namespace
