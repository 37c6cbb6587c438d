#include "zslc/zslcLexer.h"
#include "zslcParseCursor.h"
#include "zslcParseExpr.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The tree of the expression in p_pkSource (a ";" is appended), or
// "error: " and the parser's message.
std::string Parse(const std::string& p_krSource, int32_t p_iContext = kiExprStatement)
{
    CScriptLexer xLexer;
    xLexer.SetFileName("t.zsl");
    if (!xLexer.TokenizeSource((p_krSource + ";").c_str())) {
        return std::string("lexer: ") + xLexer.GetError().GetMessage().c_str();
    }
    CParseCursor xCursor(xLexer);
    CExprStmt xHolder;
    if (!ParseExpression(xHolder, xCursor, p_iContext)) {
        return std::string("error: ") + xLexer.GetError().GetMessage().c_str();
    }
    const CScriptToken xNext = xCursor.Peek();
    EXPECT_EQ(xNext.m_iKind, kiTokSemicolon) << p_krSource << ": the terminator is left for the caller";
    return DumpExpression(xHolder.GetExpression()).c_str();
}

struct CCase
{
    const char* m_pkSource;
    const char* m_pkExpected;
};

void CheckTable(const CCase* p_pkCases, size_t p_iCount)
{
    for (size_t i = 0; i < p_iCount; ++i) {
        EXPECT_EQ(Parse(p_pkCases[i].m_pkSource), p_pkCases[i].m_pkExpected) << "source: " << p_pkCases[i].m_pkSource;
    }
}

#define CHECK_TABLE(table) CheckTable(table, sizeof(table) / sizeof(table[0]))

TEST(ParseExpression, GroupsOperatorsByPrecedenceAndSide)
{
    const CCase kaxCases[] = {
        {"a - b - c", "op_Sub(op_Sub(a,b),c)"},
        {"a - b + c", "op_Add(op_Sub(a,b),c)"},
        {"a + b - c - d", "op_Add(a,op_Sub(op_Sub(b,c),d))"},
        // No negation is needed: types with subtraction only still work.
        {"a - b * c", "op_Sub(a,op_Mul(b,c))"},
        {"a / b * c", "op_Div(a,op_Mul(b,c))"},
        {"a = b = c", "op_Assign(a,op_Assign(b,c))"},
        {"a | b $ c & d", "op_BitExclOr(op_BitInclOr(a,b),op_BitAnd(c,d))"},
        {"a < b == c && d || e", "op_LogicalOr(op_LogicalAnd(op_Equal(op_Less(a,b),c),d),e)"},
        {"x += 1 << 2", "op_AddAssign(x,op_ShiftLeft(int'1',int'2'))"},
        {"a <<= b >> c", "op_LeftShiftAssign(a,op_ShiftRight(b,c))"},
        {"a != b >= c", "op_NotEqual(a,op_GreaterEqual(b,c))"},
        {"a - -b", "op_Sub(a,op_Negation(b))"},
        {"a=-b", "op_Assign(a,op_Negation(b))"},
        {"!a && ~b", "op_LogicalAnd(op_LogicalNot(a),op_Complement(b))"},
        {"i++ + --j", "op_Add(op_PostIncr(i),op_PreDecr(j))"},
        {"(a + b) * c", "op_Mul((op_Add(a,b)),c)"},
        // Joined symbols inside groups; a space keeps "- -" two operators.
        {"f((a <<= b), x[c - - d])", "f(own,(op_LeftShiftAssign(a,b)),op_Index(x,op_Sub(c,op_Negation(d))))"},
        {"(a[--i] >= b)", "(op_GreaterEqual(op_Index(a,op_PreDecr(i)),b))"},
    };
    CHECK_TABLE(kaxCases);
}

TEST(ParseExpression, BuildsCallsMembersAndOperands)
{
    const CCase kaxCases[] = {
        {"f(a, b)", "f(own,a,b)"},
        {"o.f(a)", "f(o,a)"},
        {"a.b.c", "a.b.c"},
        {"x.y[1]", "op_Index(x.y,int'1')"},
        {"x.y[1]++", "op_PostIncr(op_Index(x.y,int'1'))"},
        {"f(-a, !b)", "f(own,op_Negation(a),op_LogicalNot(b))"},
        {"new CFoo(1, 2)", "op_New(CFoo,int'1',int'2')"},
        {"new CFoo", "op_New(CFoo)"},
        {"delete p", "op_Delete(p)"},
        {"this.a", "this.a"},
        {"cast<CFoo>(x)", "cast<CFoo>(own,x)"},
        {"f(a < b, c > d)", "f(own,op_Less(a,b),op_Greater(c,d))"},
        {"^p = q^", "op_Assign(^p,q^)"},
        {"f()^", "f(own)^"},
        {"a = true", "op_Assign(a,true)"},
        {"\"ab\" + 'c'", "op_Add(string'ab',char'c')"},
        {"__DBGPOS__", "string'File: t.zsl Line: 1'"},
    };
    CHECK_TABLE(kaxCases);
}

TEST(ParseExpression, ReadsNumberAndBraceLiterals)
{
    const CCase kaxCases[] = {
        {"1.5", "real'1.5'"},
        {".5", "real'.5'"},
        {"2.5f", "real'2.5'"},
        {"0ffh", "bitset'0ffh'"},
        {"0101b", "bitset'0101b'"},
        {"012d", "bitset'012d'"},
        {"{1, 2}", "point'1 2 '"},
        {"{1, -2}", "point'1 -2 '"},
        {"{1, 2, 3, 4}", "rect'1 2 3 4 '"},
        {"{1.0, 2, 3}", "vec3'1.0 2 3 '"},
        {"{{1, 2, 3, 4}}", "color'1 2 3 4 '"},
        {"{{1.5, 2, 3, 4}}", "mat2'1.5 2 3 4 '"},
        {"{{1, 2}, {3.0, 4}}", "mat2'1 2 3.0 4 '"},
        {"p = {-1.5, 2.0}", "op_Assign(p,vec2'-1.5 2.0 ')"},
    };
    CHECK_TABLE(kaxCases);
}

TEST(ParseExpression, FoldsIntegerLiteralsWithWrapAround)
{
    const CCase kaxCases[] = {
        {"1 - 2 + 3", "int'2'"},
        {"-5", "int'-5'"},
        {"7 / 2 * 1", "int'3'"},
        {"-7 / 2", "int'-3'"},
        {"-7 % 3", "int'-1'"},
        {"2147483647 + 1", "int'-2147483648'"},
        {"65536 * 65536", "int'0'"},
        {"-2147483647 - 2", "int'2147483647'"},
        // Only literal pairs fold; groups, shifts, reals and variables stay.
        {"1 + a + 2", "op_Add(int'1',op_Add(a,int'2'))"},
        {"(1 + 2) * 3", "op_Mul((int'3'),int'3')"},
        {"1 << 2", "op_ShiftLeft(int'1',int'2')"},
        {"1.5 + 1", "op_Add(real'1.5',int'1')"},
        {"x = 2 * 3", "op_Assign(x,int'6')"},
    };
    CHECK_TABLE(kaxCases);
}

TEST(ParseExpression, ReportsMalformedExpressions)
{
    const CCase kaxCases[] = {
        {"10 / 0", "error: (Parser) t.zsl: 1: division by zero in constant expression: Calculating: 10/0"},
        {"10 % 0", "error: (Parser) t.zsl: 1: division by zero in constant expression: Calculating: 10%0"},
        {"1 / 2 * 0", "error: (Parser) t.zsl: 1: division by zero in constant expression: Calculating: 1/0"},
        // "--" before a name is a decrement, which leaves two items.
        {"a --b", "error: (Parser) t.zsl: 1: invalid expression "},
        {"f(a,)",
         "error: (Parser) t.zsl: 1: in function call f after comma behind 0. parameter there is a param  missing: "},
        {"f(a,,b)",
         "error: (Parser) t.zsl: 1: unexpected symbol 'two commas following 1. parameter in function call of f' "},
        {"f(a<b,c>d)", "error: (Parser) t.zsl: 1: ','(Comma) after 1 . parameter is missing: in function call f"},
        {"a b", "error: (Parser) t.zsl: 1:  missing: keyword 'var in proc body"},
        {"(a) b", "error: (Parser) t.zsl: 1:  missing: ,"},
        {"(a)(b)", "error: (Parser) t.zsl: 1: unexpected '(': should be ' operator, ) or ;'"},
        {"a endif", "error: (Parser) t.zsl: 1: unexpected keyword 'endif' error occured during parsing an expression. "
                    "Possible error: missing ';', endif, endfor, ..."},
        {"a +", "error: (Parser) t.zsl: 1: invalid expression near '+' in the expression (converted version): a+"},
        {"x = (a", "error: (Parser) t.zsl: 1: ) missing: "},
        {"x = a]", "error: (Parser) t.zsl: 1: unexpected symbol ']' "},
        {"a[1", "error: (Parser) t.zsl: 1: ] '' expected"},
        {"x = ()", "error: (Parser) t.zsl: 1: internal error: Couldn't resolve expression a TT_Sub is still present"},
        {"12h", "error: (Parser) t.zsl: 1: invalid constant '12h'  should be: 0...h or 0...b or 0...d"},
        {"0102b", "error: (Parser) t.zsl: 1: unexpected '2': should be '0 or 1'"},
        {"'abcd'", "error: (Parser) t.zsl: 1: too many characters in constant"},
        {"{1, 2, 3}", "error: (Parser) t.zsl: 1: corrupt point or rect "},
        {"{1, a}", "error: (Parser) t.zsl: 1: unexpected symbol 'a' ExprTokenType=TT_Ident"},
        {"{{{1}}}", "error: (Parser) t.zsl: 1: unexpected symbol '{' "},
        {"a^b", "error: (Parser) t.zsl: 1: unexpected symbol '^' (perhaps it is only ambigous)"},
        {"new 5", "error: (Parser) t.zsl: 1: unexpected symbol '5' "},
        {"delete", "error: (Parser) t.zsl: 1:  missing: operand of delete"},
        {"a.", "error: (Parser) t.zsl: 1:  missing:  right side of '.'"},
        {"a : b", "error: (Parser) t.zsl: 1: unexpected symbol ':' "},
    };
    CHECK_TABLE(kaxCases);
}

TEST(ParseExpression, StrayOperandTextDependsOnContext)
{
    EXPECT_EQ(Parse("a b", kiExprInConstruct),
              "error: (Parser) t.zsl: 1:  missing: ','(comma) in paramlist or keyword 'var' in a proc body");
}

TEST(ParseExpression, EndsBeforeCommaOrCloseParenAtTopLevel)
{
    CScriptLexer xLexer;
    ASSERT_TRUE(xLexer.TokenizeSource("f(a, b), c) x"));
    CParseCursor xCursor(xLexer);
    CExprStmt xFirst;
    ASSERT_TRUE(ParseExpression(xFirst, xCursor, kiExprInConstruct));
    EXPECT_EQ(std::string(DumpExpression(xFirst.GetExpression()).c_str()), "f(own,a,b)");
    EXPECT_EQ(xCursor.Next().m_iKind, kiTokComma);
    CExprStmt xSecond;
    ASSERT_TRUE(ParseExpression(xSecond, xCursor, kiExprInConstruct));
    EXPECT_EQ(std::string(DumpExpression(xSecond.GetExpression()).c_str()), "c");
    EXPECT_EQ(xCursor.Next().m_iKind, kiTokCloseParen);
    // An expression that is only ")" is empty and consumes nothing.
    CScriptLexer xEmpty;
    ASSERT_TRUE(xEmpty.TokenizeSource(" )"));
    CParseCursor xAt(xEmpty);
    CExprStmt xNone;
    ASSERT_TRUE(ParseExpression(xNone, xAt, kiExprInConstruct));
    EXPECT_EQ(xNone.GetExpression(), nullptr);
    EXPECT_EQ(xAt.GetPos(), 0);
}

TEST(ParseExpression, RefusesDeepNestingAndHugeExpressionsWithAMessage)
{
    const std::string sDeep = std::string(300, '(') + "1" + std::string(300, ')');
    EXPECT_EQ(Parse(sDeep), "error: (Parser) t.zsl: 1: too many nesting levels in expression");
    std::string sChain = "a";
    for (int i = 0; i < 200; ++i) {
        sChain += ".a";
    }
    EXPECT_EQ(Parse(sChain), "error: (Parser) t.zsl: 1: too many nesting levels in expression");
    std::string sLong = "a";
    for (int i = 0; i < 5000; ++i) {
        sLong += "+a";
    }
    EXPECT_EQ(Parse(sLong), "error: (Parser) t.zsl: 1: too many items in expression");
    // A long flat sum that fits stays a right-grouped chain.
    std::string sSum = "a";
    for (int i = 0; i < 100; ++i) {
        sSum += " + a";
    }
    EXPECT_EQ(Parse(sSum).rfind("op_Add(a,op_Add(a,", 0), 0u);
}

}  // namespace
