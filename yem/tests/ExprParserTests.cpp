/*
 * Parses short expressions and compares the resulting trees, written out as one line of text, with
 * the expected ones. Show and ShowParse do the writing, ExpectTrees runs a table of cases, and
 * Depth measures how far a tree reaches below its root. The tables fix how operators, calls and
 * leftovers come out, and the later tests push the parser to its limits on depth, tokens and token
 * length, feed it random text and look at the tokens it keeps.
 */
#include "yExprParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>

namespace {

// One line per tree: operations as name(args), groups as (...), strings
// quoted, leftover operators and brackets in angle brackets; the root's
// nodes separated by " | ".
std::string Show(const YExprNode* p_pkNode)
{
    std::string sArgs;
    for (int32_t i = 0; i < p_pkNode->NumChildren(); ++i) {
        // Children are written first, by recursion, so a node only has to wrap the finished list
        // in its own form.
        sArgs += (i > 0 ? "," : "") + Show(p_pkNode->GetChild(i));
    }
    const std::string sText = p_pkNode->m_sText.c_str();
    switch (p_pkNode->m_iKind) {
    case YExprNode::kiOperation:
        return sText + "(" + sArgs + ")";
    case YExprNode::kiGroup:
        return "(" + sArgs + ")";
    case YExprNode::kiString:
        return "'" + sText + "'";
    case YExprNode::kiIdent:
    case YExprNode::kiNumber:
        return sText;
    default:
        return "<" + sText + ">";
    }
}

std::string ShowParse(const char* p_pkText)
{
    YExprParser xParser;
    std::unique_ptr<YExprNode> pxRoot = xParser.Parse(p_pkText);
    // A refused text gives no tree at all, while a text with no tokens gives a root without
    // children, shown as an empty line.
    if (!pxRoot) {
        return "null";
    }
    EXPECT_EQ(pxRoot->m_iKind, YExprNode::kiGroup);
    std::string sShown;
    for (int32_t i = 0; i < pxRoot->NumChildren(); ++i) {
        sShown += (i > 0 ? " | " : "") + Show(pxRoot->GetChild(i));
    }
    return sShown;
}

struct CParseCase
{
    const char* m_pkText;
    const char* m_pkTree;
};

void ExpectTrees(const CParseCase* p_pkCases, size_t p_iCount)
{
    for (size_t i = 0; i < p_iCount; ++i) {
        // The source text is added to the message, since the line number is the same for each
        // case.
        EXPECT_EQ(ShowParse(p_pkCases[i].m_pkText), p_pkCases[i].m_pkTree) << p_pkCases[i].m_pkText;
    }
}

// A node without children has depth 0 and each level below adds one, so the root of a lone operand
// has depth 1.
int32_t Depth(const YExprNode* p_pkNode)
{
    int32_t iDeepest = 0;
    for (int32_t i = 0; i < p_pkNode->NumChildren(); ++i) {
        iDeepest = std::max(iDeepest, 1 + Depth(p_pkNode->GetChild(i)));
    }
    return iDeepest;
}

}  // namespace

TEST(ExprParser, BuildsCallsUnaryOperatorsAndOperands)
{
    // Whether a minus is unary depends on the node before it: in f(a, b) - -c the first follows a
    // call and subtracts, the second follows an operator and negates. The missing comma nodes also
    // turn a, (b) into the call a(b). Blanks may split an operator, as in ! =.
    const CParseCase kaxCases[] = {
        {"f(a, b) - -c", "sub(f(a,b),neg(c))"},
        {"- - c", "neg(neg(c))"},
        {"!x || ~y", "logor(not(x),inv(y))"},
        // Commas make no nodes, so a sign after one is binary.
        {"max(a, -b)", "max(sub(a,b))"},
        {"max(1, (-b))", "max(1,(neg(b)))"},
        {"max(a, (b))", "max(a(b))"},
        {"f()", "f()"},
        {"(a + b) * c", "mul((add(a,b)),c)"},
        {"'it' + \"s\"", "add('it','s')"},
        {"a, b; c", "a | b | c"},
        {"x<=y", "lessequal(x,y)"},
        {"a ! = b", "notequal(a,b)"},
        {"a += 1", "assignadd(a,1)"},
        {"", ""},
    };
    ExpectTrees(kaxCases, std::size(kaxCases));
}

// Each operator is its own level in the pass order, all left associative.
TEST(ExprParser, KeepsTheOneLevelPerOperatorPrecedence)
{
    // This is not the C order. Multiplication is joined before division, so 8 / 2 * 2 is 8 / (2 *
    // 2), and addition before subtraction, so a - b + c is a - (b + c). && binds tighter than ==.
    // Text written with C rules in mind needs brackets.
    const CParseCase kaxCases[] = {
        {"2 + 3 * 4", "add(2,mul(3,4))"},
        {"8 / 2 * 2", "div(8,mul(2,2))"},
        {"a - b + c", "sub(a,add(b,c))"},
        {"a - b - c", "sub(sub(a,b),c)"},
        {"2 ^ 3 * 4", "mul(pow(2,3),4)"},
        {"a % b / c", "mod(a,div(b,c))"},
        {"a | b & c", "binor(a,binand(b,c))"},
        {"a == b && c == d", "equal(equal(a,logand(b,c)),d)"},
        {"a || b && c", "logor(a,logand(b,c))"},
        {"a < b == c", "less(a,equal(b,c))"},
        {"a <= b > c", "lessequal(a,greater(b,c))"},
        {"a = b = c", "assign(assign(a,b),c)"},
        {"a -= b + c", "assignsub(a,add(b,c))"},
        {"a %= b ^= c", "assignmod(a,assignpow(b,c))"},
    };
    ExpectTrees(kaxCases, std::size(kaxCases));
}

TEST(ExprParser, LeavesUnmatchedBracketsAndMissingOperandsInTheTree)
{
    // These inputs still give a tree, so a caller must look for leftover nodes and not rely on a
    // null result. There is no &= operator, so its two signs stay separate. A line end closes an
    // open string, and the quote after it starts a second one.
    const CParseCase kaxCases[] = {
        {"(a", "<(> | a"},         {"a)", "a | <)>"},  {"((a)", "<(> | (a)"}, {"(a)) + b", "(a) | <)> | <+> | b"},
        {"a +", "a | <+>"},        {"* b", "<*> | b"}, {"- (", "<-> | <(>"},  {"a &= b", "a | <&> | <=> | b"},
        {"\"ab\n\"", "'ab' | ''"},
    };
    ExpectTrees(kaxCases, std::size(kaxCases));
}

TEST(ExprParser, FailsCleanlyOnInputBeyondItsBounds)
{
    const int32_t iTooDeep = YExprParser::kiMaxDepth + 1;
    std::string sLongChain = "a";
    for (int i = 0; i < iTooDeep; ++i) {
        // Left association puts each further addition on top of the earlier ones, so a chain
        // without brackets grows as deep as nested ones.
        sLongChain += "+a";
    }
    // Commas make no nodes, so that entry reaches the token limit without any depth.
    const std::string kasHostile[] = {
        std::string(100000, '(') + "a" + std::string(100000, ')'),
        std::string(100000, '('),
        std::string(iTooDeep, '(') + "a" + std::string(iTooDeep, ')'),
        std::string(iTooDeep, '-') + "a",
        sLongChain,
        std::string(YExprParser::kiMaxTokens + 1, ','),
        std::string(YLexer::kiMaxTokenLength + 1, 'x'),
    };
    // One parser takes all the texts, so a refused one must not affect the next.
    YExprParser xParser;
    for (const std::string& krText : kasHostile) {
        EXPECT_FALSE(xParser.Parse(krText.c_str())) << krText.substr(0, 16) << " (" << krText.size() << ")";
    }

    // Just inside the bounds.
    const int32_t iNesting = YExprParser::kiMaxDepth - 1;
    std::unique_ptr<YExprNode> pxRoot =
        xParser.Parse((std::string(iNesting, '(') + "a" + std::string(iNesting, ')')).c_str());
    ASSERT_TRUE(pxRoot);
    EXPECT_EQ(Depth(pxRoot.get()), YExprParser::kiMaxDepth);
    pxRoot = xParser.Parse((std::string(iNesting, '-') + "a").c_str());
    ASSERT_TRUE(pxRoot);
    EXPECT_EQ(Depth(pxRoot.get()), YExprParser::kiMaxDepth);
    EXPECT_TRUE(xParser.Parse(std::string(YExprParser::kiMaxTokens, ',').c_str()));
}

TEST(ExprParser, RandomTextNeverExceedsTheDepthBound)
{
    const char kacAlphabet[] = "()+-*/!=<>&|^%~ab1 ,\"'\n";
    std::mt19937 xRandom(12345);
    // sizeof counts the terminating zero, so the last character is at sizeof - 2. Picking the zero
    // would cut the text short for the parser.
    std::uniform_int_distribution<int> xPick(0, static_cast<int>(sizeof(kacAlphabet)) - 2);
    std::uniform_int_distribution<int> xLength(0, 400);
    YExprParser xParser;
    for (int iRound = 0; iRound < 600; ++iRound) {
        std::string sText;
        for (int i = xLength(xRandom); i > 0; --i) {
            sText += kacAlphabet[xPick(xRandom)];
        }
        std::unique_ptr<YExprNode> pxRoot = xParser.Parse(sText.c_str());
        // Refusing a text is allowed here; only a returned tree has to keep within the bound.
        if (pxRoot) {
            ASSERT_LE(Depth(pxRoot.get()), YExprParser::kiMaxDepth) << sText;
        }
    }
}

TEST(ExprParser, KeepsTheTokensOfTheLastTextOnly)
{
    YExprParser xParser;
    ASSERT_TRUE(xParser.Parse("  long + list"));
    ASSERT_TRUE(xParser.Parse(" a\n b"));
    const YExprParser::TokenList& krTokens = xParser.GetTokens();
    // Four tokens, with none left from the first text. The blank before a leaves no token, while
    // the one after the line end does.
    ASSERT_EQ(krTokens.NumEntries(), 4);
    EXPECT_EQ(krTokens[0].m_iKind, YLexer::kiIdent);
    EXPECT_EQ(krTokens[1].m_iKind, YLexer::kiEOL);
    EXPECT_EQ(krTokens[2].m_iKind, YLexer::kiWhitespace);
    EXPECT_EQ(krTokens[3].m_sText, "b");
}
