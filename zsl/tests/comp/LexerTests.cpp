#include "zslc/zslcLexer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// One line per token: kind, code, line, text (control characters as \xNN).
std::string Dump(const CScriptLexer& p_krLexer)
{
    std::string sOut;
    for (int32_t i = 0; i < p_krLexer.GetTokenCount(); ++i) {
        const CScriptToken* pkToken = p_krLexer.GetToken(i);
        char acHead[64];
        std::snprintf(acHead, sizeof acHead, "%s %d %d '", YLexer::TokenKindName(pkToken->m_iKind), pkToken->m_iCode,
                      pkToken->m_iLine);
        sOut += acHead;
        for (const char* pkAt = pkToken->m_sText.c_str(); *pkAt != 0; ++pkAt) {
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
    void SetUp() override { m_xLexer.SetFileName(YStr("t.zsl")); }

    std::string Lex(const char* p_pkSource)
    {
        EXPECT_TRUE(m_xLexer.TokenizeSource(p_pkSource)) << m_xLexer.GetError().GetMessage().c_str();
        return Dump(m_xLexer);
    }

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
        EXPECT_EQ(m_xLexer.GetTokenCount(), 0);
        EXPECT_STREQ(m_xLexer.GetError().GetMessage().c_str(), rkCase.m_pkMessage);
        // Nothing of the failed text carries over into the next one.
        EXPECT_EQ(Lex("\"a\"\n\"b\""), "whitespace 0 0 ' '\nqstring 0 0 '\"ab\"'\nEOF 39 1 ''\n");
    }
}

TEST_F(LexerTest, PeekSkipsByMaskAndStopsAtEndOfFile)
{
    Lex("class  CA\n;");
    int32_t iPos = 0;
    CScriptToken xToken;
    EXPECT_EQ(m_xLexer.PeekToken(xToken, iPos, false), 1);
    EXPECT_EQ(xToken.m_iCode, kiKwClass);
    EXPECT_EQ(iPos, 0);
    EXPECT_EQ(m_xLexer.PeekToken(xToken, iPos, true), 1);
    EXPECT_EQ(iPos, 1);
    // The expression scanner's mask sees the blanks.
    EXPECT_EQ(m_xLexer.PeekToken(xToken, iPos, false, kiSkipComments), 1);
    EXPECT_EQ(xToken.m_iKind, kiTokWhitespace);
    YStr sName;
    EXPECT_TRUE(m_xLexer.ExpectIdentifier(sName, iPos));
    EXPECT_EQ(sName, YStr("CA"));
    // Line end and the (empty) whitespace that starts the next line.
    EXPECT_EQ(m_xLexer.PeekToken(xToken, iPos, true), 3);
    EXPECT_EQ(xToken.m_iKind, kiTokSemicolon);
    EXPECT_EQ(m_xLexer.PeekToken(xToken, iPos, true), 1);
    EXPECT_EQ(xToken.m_iKind, kiTokEOF);
    const int32_t iEnd = iPos;
    EXPECT_EQ(m_xLexer.PeekToken(xToken, iPos, true), 0);
    EXPECT_EQ(xToken.m_iKind, kiTokEOF);
    EXPECT_EQ(iPos, iEnd);
    // A position outside the list reads as the end, never past it.
    int32_t iOutside = 99;
    EXPECT_EQ(m_xLexer.PeekToken(xToken, iOutside, true), 0);
    EXPECT_EQ(xToken.m_iKind, kiTokEOF);
    EXPECT_EQ(xToken.m_iLine, 1);
}

TEST_F(LexerTest, ExpectIdentifierRefusesKeywordsAndOtherTokens)
{
    const char* const kapkSources[] = {"endclass", "42", "(", ""};
    for (const char* pkSource : kapkSources) {
        SCOPED_TRACE(pkSource);
        Lex(pkSource);
        int32_t iPos = 0;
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
    EXPECT_EQ(xLexer.GetOperatorName(kiOperatorNameCount), YStr(""));
    EXPECT_STREQ(ZslcBinaryOperatorMethod("$="), "op_BitExclOrAssign");
    EXPECT_STREQ(ZslcBinaryOperatorMethod("<<="), "op_LeftShiftAssign");
    EXPECT_EQ(ZslcBinaryOperatorMethod("!"), nullptr);
    EXPECT_STREQ(ZslcDeclaredOperatorMethod("++"), "op_PostIncr");
    EXPECT_STREQ(ZslcDeclaredOperatorMethod("~"), "op_Complement");
    EXPECT_STREQ(ZslcDeclaredOperatorMethod("=="), "op_Equal");
    EXPECT_EQ(ZslcDeclaredOperatorMethod("+++"), nullptr);
    EXPECT_FALSE(ZslcIsKeyword(kiKwCloseParen));
    EXPECT_FALSE(ZslcIsKeyword(kiKwEOL));
    EXPECT_FALSE(ZslcIsKeyword(kiKwComma));
    EXPECT_TRUE(ZslcIsKeyword(kiKwInherit));
    EXPECT_TRUE(ZslcIsKeyword(kiKwElse));
}

}  // namespace
