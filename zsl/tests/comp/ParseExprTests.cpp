/*
 * Checks the expression parser by turning its trees into text and comparing that with tables of
 * expected strings. Each helper tokenizes a source, puts a cursor on the tokens, parses into a
 * CExprStmt and returns either the dumped tree or the error, so one string comparison covers both
 * outcomes. A second set of helpers runs the same source through the shared walks and through the
 * steps in order and demands equal results, on chosen sources and on generated ones. The remaining
 * tests cover the context argument, where an expression stops, and the limits on depth and size.
 */
#include "zslc/zslcLexer.h"
#include "zslcParseCursor.h"
#include "zslcParseExpr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The tree of the expression in p_pkSource (a ";" is appended), or
// "error: " and the parser's message.
std::string Parse(const std::string& p_krSource, int32_t p_iContext = kiExprStatement)
{
    CScriptLexer xLexer;
    // The name shows up in every expected message and in the string that __DBGPOS__ turns into.
    xLexer.SetFileName("t.zsl");
    // The appended semicolon ends the expression. A refusal here gets the prefix "lexer: ", so a
    // table row that expects "error: " also proves that the lexer accepted the text.
    if (!xLexer.TokenizeSource((p_krSource + ";").c_str())) {
        return std::string("lexer: ") + xLexer.GetError().GetMessage().c_str();
    }
    CParseCursor xCursor(xLexer);
    CExprStmt xHolder;
    if (!ParseExpression(xHolder, xCursor, p_iContext)) {
        // The parser leaves its message in the lexer that the cursor was built on, so it is read
        // from there.
        return std::string("error: ") + xLexer.GetError().GetMessage().c_str();
    }
    // Peek leaves the token in place. EXPECT is used because ASSERT returns without a value, which
    // a function returning a string cannot do.
    const CScriptToken xNext = xCursor.Peek();
    EXPECT_EQ(xNext.m_iKind, kiTokSemicolon) << p_krSource << ": the terminator is left for the caller";
    return DumpExpression(xHolder.GetExpression()).c_str();
}

// One table row: a source without its semicolon, and the exact text Parse must return for it, be
// it a tree or an error.
struct CCase
{
    const char* m_pkSource;
    const char* m_pkExpected;
};

// Goes on after a mismatch, so one run shows every row that differs, each with its source.
void CheckTable(const CCase* p_pkCases, size_t p_iCount)
{
    for (size_t i = 0; i < p_iCount; ++i) {
        EXPECT_EQ(Parse(p_pkCases[i].m_pkSource), p_pkCases[i].m_pkExpected) << "source: " << p_pkCases[i].m_pkSource;
    }
}

// Takes the row count from the array's size, so it works only on a real array. A pointer would
// compile and give a wrong count.
#define CHECK_TABLE(table) CheckTable(table, sizeof(table) / sizeof(table[0]))

// Every field of a tree, for comparing two trees exactly.
void DumpFull(std::string& po_rsOut, const CExprToken* p_pkToken)
{
    // A token becomes type:text@line, "f" and its flags, then its children in brackets.
    // DumpExpression prints less, so two trees that look alike there can still differ here.
    po_rsOut += std::to_string(p_pkToken->m_iType) + ":" + p_pkToken->m_sText.c_str() + "@" +
                std::to_string(p_pkToken->m_iLine) + "f" + std::to_string(p_pkToken->m_iFlags) + "[";
    for (int32_t i = 0; i < p_pkToken->GetChildCount(); ++i) {
        DumpFull(po_rsOut, p_pkToken->GetChild(i));
        po_rsOut += ",";
    }
    po_rsOut += "]";
    // The template hangs beside the children, not among them, so it needs a visit of its own. A
    // token without one prints nothing, which keeps the two cases distinct.
    if (p_pkToken->GetTemplate() != nullptr) {
        po_rsOut += "<";
        DumpFull(po_rsOut, p_pkToken->GetTemplate());
        po_rsOut += ">";
    }
}

// The whole tree and the position after it, or "error" (the shared walks
// store no message).
std::string ParseBy(EExprWalks p_eWalks, const std::string& p_krSource)
{
    CScriptLexer xLexer;
    xLexer.SetFileName("t.zsl");
    if (!xLexer.TokenizeSource((p_krSource + ";").c_str())) {
        // A bare marker, which ExpectSameBothWays looks for in order to skip the source.
        return "lexer";
    }
    CParseCursor xCursor(xLexer);
    CExprStmt xHolder;
    if (!ParseExpressionBy(p_eWalks, xHolder, xCursor, kiExprStatement)) {
        return "error";
    }
    // The cursor position goes in front, so two ways that build equal trees but consume a
    // different number of tokens still compare as different.
    std::string sOut = std::to_string(xCursor.GetPos()) + " ";
    // Starts at the holder's root rather than at GetExpression(), so the fields of the root token
    // are compared as well.
    DumpFull(sOut, &xHolder.m_xRoot);
    return sOut;
}

// The tree and the position after it, or the message: of ParseExpression,
// or of the steps in order.
std::string ParseOrReport(const std::string& p_krSource, bool p_bInOrder)
{
    CScriptLexer xLexer;
    xLexer.SetFileName("t.zsl");
    // Expected to hold, since ExpectSameBothWays calls this only for sources that ParseBy has
    // already tokenized.
    EXPECT_TRUE(xLexer.TokenizeSource((p_krSource + ";").c_str()));
    CParseCursor xCursor(xLexer);
    CExprStmt xHolder;
    // The in-order run serves as the reference; the other branch is the entry point that the rest
    // of the tests use, with its messages.
    const bool bOk = p_bInOrder ? ParseExpressionBy(EExprWalks::kiInOrder, xHolder, xCursor, kiExprStatement)
                                : ParseExpression(xHolder, xCursor, kiExprStatement);
    if (!bOk) {
        return std::string("error: ") + xLexer.GetError().GetMessage().c_str();
    }
    return std::to_string(xCursor.GetPos()) + " " + DumpExpression(xHolder.GetExpression()).c_str();
}

// Compares twice. The first check holds the shared walks against the steps in order, field by
// field but with errors reduced to one word. The second holds ParseExpression against the steps in
// order with the full message, so a malformed source must also be reported for the same reason.
void ExpectSameBothWays(const std::string& p_krSource)
{
    const std::string sShared = ParseBy(EExprWalks::kiShared, p_krSource);
    // Without tokens there is nothing to parse. Noise put into a generated source can lead here,
    // so it does not count as a failure.
    if (sShared == "lexer") {
        return;
    }
    EXPECT_EQ(sShared, ParseBy(EExprWalks::kiInOrder, p_krSource)) << "source: " << p_krSource;
    EXPECT_EQ(ParseOrReport(p_krSource, false), ParseOrReport(p_krSource, true)) << "source: " << p_krSource;
}

TEST(ParseExpression, SharedWalksBuildWhatTheStepsInOrderBuild)
{
    // No expected trees are listed, as the two ways check each other. The malformed sources matter
    // as much as the good ones: where several faults compete, both ways must pick the same one.
    const char* const kapkSources[] = {
        // Arguments that move under "new" after the member step of their list.
        "new CFoo((a))",
        "new CFoo(a.b, c[1], (d))",
        "new CFoo(a)[1]",
        "delete f(x) + 1, y",
        // Postfix inside groups that a member chain looks through.
        "x.(^(y))[1]",
        "x.(a)[1]",
        "o.(f(x))[2]",
        "a[(b)]",
        "f(x)[1].g(y)++",
        "^(a).b",
        "(a)^ + f()^",
        "cast<CFoo>(x).y",
        "a.b.c(d).e[f]",
        "this.a = super.b(1)",
        "{1, 2}.x",
        // Prefix, levels and folding across levels.
        "-(1 + 2) * 3",
        "f(-1, !b, ~c, +d)",
        "1 - 2 - 3 * (4 / 2)",
        "x[1 - - 1]",
        "++a + b--",
        "a = b += -c <<= 2",
        "f(1 + 2, g(3 * 4, -5))",
        "^p = q^",
        "f(a < b, c > d)",
        // Malformed: several errors in different lists and steps.
        "f(1 / 0, 2 / 0)",
        "f(g(1 / 0), 2 / 0)",
        "new CFoo(.x)",
        "f(a,) + (b",
        "(a] + b)",
        "f(a,,b) + g(c d)",
        "a + (b +) * (c [)",
        "x.(a b)",
        "(a).()",
        "new",
        "delete ()",
        "a --b + (c ++ d)",
        "f(a) g(b)",
        "{1, a} + (1/0)",
        "a.1 + b",
        "f(,)",
    };
    for (const char* pkSource : kapkSources) {
        ExpectSameBothWays(pkSource);
    }
}

// Random expressions, most of them well formed, some with a token changed.
class CExprGenerator
{
public:
    // The seed fixes the draws, so running the test again repeats the same expressions.
    explicit CExprGenerator(uint32_t p_iSeed) : m_iState(p_iSeed) {}

    std::string Make()
    {
        std::string sOut = Expr(0);
        // About one source in four gets one piece of noise inserted; nothing is removed.
        if (Pick(4) == 0) {
            static const char* const kapkNoise[] = {"(", ")", "[", "]", ",", ".", "-", "^", "<", ">", "new ", " "};
            // The + 1 allows the position after the last character. The noise may also land inside
            // a token and split it.
            const size_t iAt = Pick(static_cast<uint32_t>(sOut.size() + 1));
            sOut.insert(iAt, kapkNoise[Pick(sizeof kapkNoise / sizeof kapkNoise[0])]);
        }
        return sOut;
    }

private:
    // Returns a number from 0 to p_iRange - 1, so the range must not be 0. The multiplication
    // wraps in 32 bits, and the low eight bits are dropped because in such a generator they repeat
    // after few steps. From seed 167 the state becomes 3898431828, shifted 15228249, and for a
    // range of 16 the result is 9.
    uint32_t Pick(uint32_t p_iRange)
    {
        m_iState = m_iState * 1103515245u + 12345u;
        return (m_iState >> 8) % p_iRange;
    }

    // Leaves the blank out one time in three, so neighbouring symbols can run together: "a", "-"
    // and "-b" become "a--b", which is read as a decrement.
    std::string Blank() { return Pick(3) == 0 ? "" : " "; }

    // Makes none, one or two arguments. Each is one level deeper than the call, which keeps nested
    // calls bounded.
    std::string Args(int32_t p_iDepth)
    {
        std::string sOut = "(";
        const uint32_t iCount = Pick(3);
        for (uint32_t i = 0; i < iCount; ++i) {
            sOut += (i > 0 ? ", " : "") + Expr(p_iDepth + 1);
        }
        return sOut + ")";
    }

    // Operands that need no further recursion. The "0" is there so that some sources divide by a
    // literal zero, which folding must refuse.
    std::string Leaf()
    {
        static const char* const kapkLeaves[] = {"a",    "b",    "o.c",    "this.d",    "1",     "2",
                                                 "0",    "1.5",  "{1, 2}", "'c'",       "\"s\"", "true",
                                                 "null", "x[1]", "f()",    "super.g(1)"};
        return kapkLeaves[Pick(sizeof kapkLeaves / sizeof kapkLeaves[0])];
    }

    std::string Expr(int32_t p_iDepth)
    {
        // Ends the recursion: Make starts at depth 0 and each nested call adds one, so at depth 5
        // only a leaf is possible.
        if (p_iDepth > 4) {
            return Leaf();
        }
        static const char* const kapkOps[] = {"+", "-", "*", "/",  "%",  "<<", "<",  ">=", "==",  "!=",
                                              "&", "|", "$", "&&", "||", "=",  "+=", "-=", "<<=", ">>="};
        // Drawn before the form is chosen, and for some forms not used. It still advances the
        // generator, so the very first draw of a run is a leaf at depth 5.
        const std::string sSub = Expr(p_iDepth + 1);
        // Twelve of the 14 values have a form of their own; 12 and 13 share the default, a binary
        // operator.
        switch (Pick(14)) {
        case 0:
            return Leaf();
        case 1:
            return "f" + Args(p_iDepth);
        case 2:
            return "o.f" + Args(p_iDepth) + (Pick(2) == 0 ? ".g()" : "");
        case 3:
            return "x[" + sSub + "]";
        case 4:
            return "(" + sSub + ")" + (Pick(3) == 0 ? "[1]" : "");
        case 5:
            return (Pick(2) == 0 ? "-" : "!") + sSub;
        case 6:
            return "new C" + (Pick(2) == 0 ? Args(p_iDepth) : std::string());
        case 7:
            return "delete " + sSub;
        case 8:
            return "^(" + sSub + ")";
        case 9:
            return "a" + std::string(Pick(2) == 0 ? "++" : "--");
        case 10:
            return "cast<C>(" + sSub + ")";
        case 11:
            return "o.(" + sSub + ")[0]";
        default:
            // No parentheses are added around the two sides, so precedence alone decides how
            // neighbouring operators group.
            return sSub + Blank() + kapkOps[Pick(sizeof kapkOps / sizeof kapkOps[0])] + Blank() + Expr(p_iDepth + 1);
        }
    }

    uint32_t m_iState;
};

TEST(ParseExpression, SharedWalksAgreeWithTheStepsInOrderOnRandomExpressions)
{
    CExprGenerator xGenerator(167u);
    for (int32_t i = 0; i < 2000; ++i) {
        const std::string sSource = xGenerator.Make();
        ExpectSameBothWays(sSource);
        // EXPECT failures in the helper do not stop the loop by themselves, so the test asks for
        // them after each source.
        if (HasFailure()) {
            break;  // one source is enough to see the fault
        }
    }
}

TEST(ParseExpression, GroupsOperatorsByPrecedenceAndSide)
{
    // The grouping differs from C in places. "*" binds tighter than "/", so "a / b * c" with 8, 4
    // and 2 means 8 / (4 * 2) = 1, not 4. "-" binds tighter than "+", so "a + b - c - d" subtracts
    // first. "$", the exclusive or, is the loosest of the three bit operators, where C puts "|"
    // last.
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
    // A call prints its object first: "o.f(a)" gives o, a plain "f(a)" gives "own", and a cast
    // does the same. "new CFoo" and a call with arguments share the form op_New. Blanks matter in
    // "f(a < b, c > d)": written so it holds two comparisons, while "f(a<b,c>d)" is refused in the
    // table of malformed sources.
    const CCase kaxCases[] = {
        {"f(a, b)", "f(own,a,b)"},
        {"o.f(a)", "f(o,a)"},
        {"a.b.c", "a.b.c"},
        {"x.y[1]", "op_Index(x.y,int'1')"},
        // A group first in the brackets is an operand, not a call of the array.
        {"a[(b)]", "op_Index(a,(b))"},
        {"a[(i) + 1]", "op_Index(a,op_Add((i),int'1'))"},
        {"a[(i)][(j)]", "op_Index(op_Index(a,(i)),(j))"},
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
    // The count and kind of the numbers choose the type. Two integers make a point and four a
    // rect, while a single real among them makes a vector: {1.0, 2, 3} is a vec3. In double braces
    // four integers are a color, and one real makes them a mat2. The numbers keep their spelling,
    // except that the "f" suffix is dropped.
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
    // Results wrap in 32 bits: 65536 * 65536 is 2 to the power 32 and leaves 0, and -2147483647 -
    // 2 comes round to 2147483647. Division cuts toward zero, so -7 / 2 is -3 and -7 % 3 is -1.
    // Folding follows the grouping: "7 / 2 * 1" first makes 2 * 1, then 7 / 2 = 3.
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
    // The message shows the operands as they stand when the fold fails. "1 / 2 * 0" multiplies
    // first, 2 * 0 = 0, and so reports 1/0. Malformed constants such as 12h, 0102b and 'abcd' pass
    // the lexer and are refused only here.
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
        // Several faults: the first in the order of the steps is reported,
        // whichever list holds it (the outer list's fold before the inner
        // one's, member access before a "new" without a type).
        {"f(g(1 / 0), 2 / 0)", "error: (Parser) t.zsl: 1: division by zero in constant expression: Calculating: 2/0"},
        {"(a +) * f(b,)",
         "error: (Parser) t.zsl: 1: invalid expression near '+' in the expression (converted version): a+"},
        {"x[(a.)] + new", "error: (Parser) t.zsl: 1: syntax error ."},
        {"new CFoo(.x)", "error: (Parser) t.zsl: 1: syntax error ."},
        {"((a +)) + (b[1)", "error: (Parser) t.zsl: 1: ] '' expected"},
    };
    CHECK_TABLE(kaxCases);
}

TEST(ParseExpression, StrayOperandTextDependsOnContext)
{
    // The malformed table has the same source under the default statement context. Both refuse it,
    // but inside a construct the message also suggests a comma, since there the text may be a
    // parameter list.
    EXPECT_EQ(Parse("a b", kiExprInConstruct),
              "error: (Parser) t.zsl: 1:  missing: ','(comma) in paramlist or keyword 'var' in a proc body");
}

TEST(ParseExpression, EndsBeforeCommaOrCloseParenAtTopLevel)
{
    CScriptLexer xLexer;
    // The comma inside f's parentheses belongs to the call; the one after them ends the first
    // expression. The last ")" has no partner in the text and ends the second, so x is not
    // reached.
    ASSERT_TRUE(xLexer.TokenizeSource("f(a, b), c) x"));
    CParseCursor xCursor(xLexer);
    CExprStmt xFirst;
    ASSERT_TRUE(ParseExpression(xFirst, xCursor, kiExprInConstruct));
    EXPECT_EQ(std::string(DumpExpression(xFirst.GetExpression()).c_str()), "f(own,a,b)");
    // The parser leaves the separator where it is. Taking it here both checks that and moves the
    // cursor to the start of the next expression.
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
    // An empty expression counts as success with a null tree, so a true result alone does not
    // promise that there is something to look at.
    EXPECT_EQ(xNone.GetExpression(), nullptr);
    EXPECT_EQ(xAt.GetPos(), 0);
}

TEST(ParseExpression, RefusesDeepNestingAndHugeExpressionsWithAMessage)
{
    // All 300 groups are closed, so depth is the only reason to refuse.
    const std::string sDeep = std::string(300, '(') + "1" + std::string(300, ')');
    EXPECT_EQ(Parse(sDeep), "error: (Parser) t.zsl: 1: too many nesting levels in expression");
    // A member chain looks flat in the source, but each dot adds a level to the tree, so it meets
    // the same limit as nested groups.
    std::string sChain = "a";
    for (int i = 0; i < 200; ++i) {
        sChain += ".a";
    }
    EXPECT_EQ(Parse(sChain), "error: (Parser) t.zsl: 1: too many nesting levels in expression");
    // This one is refused for its number of items, with a message of its own, not for its depth.
    std::string sLong = "a";
    for (int i = 0; i < 5000; ++i) {
        sLong += "+a";
    }
    EXPECT_EQ(Parse(sLong), "error: (Parser) t.zsl: 1: too many items in expression");
    // The limit itself: the innermost item of the deepest accepted tree is
    // an item without a list of its own, which the walks pass over but
    // still count.
    const auto Nest = [](int32_t p_iDepth) {
        return std::string(static_cast<size_t>(p_iDepth), '(') + "1" + std::string(static_cast<size_t>(p_iDepth), ')');
    };
    // The dump equals the source except for the literal. With kiMaxExprDepth - 1 opening
    // parentheses in front, the "1" has exactly that index: for a depth of 2, "((1))" has it at
    // index 2 and becomes "((int'1'))".
    EXPECT_EQ(Parse(Nest(kiMaxExprDepth - 1)), Nest(kiMaxExprDepth - 1).replace(kiMaxExprDepth - 1, 1, "int'1'"));
    EXPECT_EQ(Parse(Nest(kiMaxExprDepth)), "error: (Parser) t.zsl: 1: too many nesting levels in expression");
    // Gives p_iDots + 1 names joined by p_iDots dots.
    const auto Chain = [](int32_t p_iDots) {
        std::string sOut = "a";
        for (int32_t i = 0; i < p_iDots; ++i) {
            sOut += ".a";
        }
        return sOut;
    };
    // The longest accepted chain has one dot fewer than the deepest accepted nest has groups; one
    // more dot is refused below.
    EXPECT_EQ(Parse(Chain(kiMaxExprDepth - 2)), Chain(kiMaxExprDepth - 2));
    EXPECT_EQ(Parse(Chain(kiMaxExprDepth - 1)), "error: (Parser) t.zsl: 1: too many nesting levels in expression");
    // A long flat sum that fits stays a right-grouped chain.
    std::string sSum = "a";
    for (int i = 0; i < 100; ++i) {
        sSum += " + a";
    }
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix without writing out all 100 nested additions.
    EXPECT_EQ(Parse(sSum).rfind("op_Add(a,op_Add(a,", 0), 0u);
}

}  // namespace
