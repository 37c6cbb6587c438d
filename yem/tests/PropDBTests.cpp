/*
 * Checks the property tree and its forms: the text writer and reader, slash separated paths, node
 * editing, typed values, the binary archive and files on disk. Most tests build a small tree and
 * compare its full text, because that shows names, values, order and nesting at once. Failing
 * input is checked twice, for its message and for what is left in the tree. The modified mark is
 * followed throughout, so tests clear it just before the step they look at. Log captures count the
 * lines written when a text or path is refused.
 */
#include "testing/tlByteStream.h"
#include "testing/tlLogCapture.h"
#include "PropDBTestSupport.h"
#include "yem/yArc.h"
#include "yem/yPropDB.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using CNode = CPropDB::CNode;

// Uses the stored length instead of searching for a terminating zero, so a stray zero byte inside
// the text would show up in a comparison.
std::string Str(const YStr& p_krText)
{
    return std::string(p_krText.c_str(), static_cast<size_t>(p_krText.GetLength()));
}

// Gives an empty string both for success and for a failure without a message, so tests that must
// tell these apart also look at IsOk or IsFailed.
std::string FirstError(const YOK& p_krResult)
{
    return p_krResult.GetNumErrors() > 0 ? Str(p_krResult.GetError(0)) : std::string();
}

// The database the documentation shows: a group with one key and an empty
// key.
void FillSample(CPropDB& po_rxDB)
{
    po_rxDB.SetValueS("Global/MultiCoreSafeTimer", "1");
    // GetNode creates the missing node without a value, which the writer shows as an empty pair of
    // quotes.
    po_rxDB.GetNode("Empty");
}

// A group without a value goes straight to its brace, while a node without children shows its
// value even when that is empty. Children keep the order in which they were created.
const char* const kpkSampleText = "Root {\r\n"
                                  "\tGlobal {\r\n"
                                  "\t\tMultiCoreSafeTimer = '1'\r\n"
                                  "\t}\r\n"
                                  "\tEmpty = ''\r\n"
                                  "}\r\n";

// ---- writer ----

TEST(PropDBText, WritesTabsQuotesAndCrLfExactly)
{
    CPropDB xDB;
    EXPECT_EQ("Root = ''\r\n", Str(xDB.ToText()));
    FillSample(xDB);
    EXPECT_EQ(kpkSampleText, Str(xDB.ToText()));
}

TEST(PropDBText, WritesAGroupValueBeforeTheBraceInAQuoteItLacks)
{
    CPropDB xDB;
    // The empty name addresses the node itself, so this gives the top node a value next to its
    // children.
    xDB.GetRoot()->SetValueS("", "top");
    xDB.SetValueS("G", "it's");
    xDB.SetValueS("G/K", "a b");
    // The value of G holds a single quote, so it is written in double quotes; the others keep the
    // normal single ones.
    EXPECT_EQ("Root = 'top' {\r\n\tG = \"it's\" {\r\n\t\tK = 'a b'\r\n\t}\r\n}\r\n", Str(xDB.ToText()));
}

// Every value comes back exactly, whatever quotes, braces and line breaks
// it holds, or the writer refuses it (logged) and a saved file keeps its
// last content: no value or name can add structure to the file.
TEST(PropDBText, ValuesReadBackExactlyOrAreRefused)
{
    // Single quotes are the normal form and double quotes serve values holding a single one. A
    // value with both kinds is written bare, which works only without white space and without a
    // leading quote, as in a'b"c}. The next three values fit no form. The last five rows refuse
    // the name instead: a line break, a trailing brace or equals sign, a leading brace or a quote
    // would be read as structure.
    const struct
    {
        const char* m_pkName;
        const char* m_pkValue;
        const char* m_pkLine;  // null: refused
    } kaxCases[] = {
        {"Name", "O'Brien", "\tName = \"O'Brien\"\r\n"},
        {"Quote", "say \"hi\"", "\tQuote = 'say \"hi\"'\r\n"},
        {"Block", "x'\r\n}\r\nLimits {", "\tBlock = \"x'\r\n}\r\nLimits {\"\r\n"},
        {"Both", "a'b\"c}", "\tBoth = a'b\"c}\r\n"},
        {"Brace", "}", "\tBrace = '}'\r\n"},
        {"All", "'\"\r\n}", nullptr},
        {"LeadingQuote", "'a\"b", nullptr},
        {"BlankWithBoth", "it's \"x\"", nullptr},
        {"a\r\nb", "1", nullptr},
        {"a {", "1", nullptr},
        {"a =", "1", nullptr},
        {"}x", "1", nullptr},
        {"it's", "1", nullptr},
    };
    for (const auto& rkCase : kaxCases) {
        tltest::CLogCapture xLog;
        CPropDB xDB;
        xDB.SetValueS(rkCase.m_pkName, rkCase.m_pkValue);
        // A sibling after the tested value shows whether that value swallowed or added structure
        // when the text is read back.
        xDB.SetValueS("After", "1");
        const std::string sText = Str(xDB.ToText());
        if (rkCase.m_pkLine == nullptr) {
            // One node that cannot be written empties the whole text, not just its own line, and
            // leaves a single log line.
            EXPECT_EQ("", sText) << rkCase.m_pkName;
            EXPECT_EQ(1u, xLog.Texts("Yem.PropDB").size()) << rkCase.m_pkName;
            continue;
        }
        EXPECT_EQ(std::string("Root {\r\n") + rkCase.m_pkLine + "\tAfter = '1'\r\n}\r\n", sText) << rkCase.m_pkName;
        CPropDB xRead;
        ASSERT_TRUE(xRead.LoadFromString(sText.c_str()).IsOk()) << rkCase.m_pkName;
        // A value that broke out of its quotes would change this count, even if its own text still
        // matched.
        ASSERT_EQ(2, xRead.GetRoot()->NumChildren()) << rkCase.m_pkName;
        EXPECT_EQ(rkCase.m_pkValue, Str(xRead.GetRoot()->GetChild(0)->Value())) << rkCase.m_pkName;
        EXPECT_TRUE(xLog.Texts("Yem.PropDB").empty()) << rkCase.m_pkName;
    }
}

// Dumps name nodes with a blank ("tri#1 Root/"): written as they stand.
TEST(PropDBText, NamesWithABlankAreWrittenAsTheyStand)
{
    CPropDB xDB;
    xDB.SetValueS("tri#1 Units", "Alarm");
    EXPECT_EQ("Root {\r\n\ttri#1 Units = 'Alarm'\r\n}\r\n", Str(xDB.ToText()));
}

TEST(PropDBText, NodeTextStartsAtTheGivenDepthAndAppends)
{
    CPropDB xDB;
    xDB.SetValueS("G/K", "1");
    YStr sText("x");
    // The text is added behind the x already there. Depth 2 puts two tabs before the group and its
    // brace and three before the child.
    xDB.GetRoot()->Find("G")->ToText(sText, 2);
    EXPECT_EQ("x\t\tG {\r\n\t\t\tK = '1'\r\n\t\t}\r\n", Str(sText));
}

// ---- reader ----

struct ParseCase
{
    const char* m_pkName;
    const char* m_pkText;
    const char* m_pkError;  // null: success
    // Also given for failing texts, where it is the part of the tree that must survive the error.
    const char* m_pkTree;   // the tree written back
};

class PropDBParse : public testing::TestWithParam<ParseCase>
{};

TEST_P(PropDBParse, ReadsTheTreeOrFailsWithItsMessage)
{
    const ParseCase& krCase = GetParam();
    CPropDB xDB;
    // The mark is set first so that the last check proves that loading clears it, after a failure
    // too.
    xDB.SetModified();
    YOK xResult = xDB.LoadFromString(krCase.m_pkText);
    if (krCase.m_pkError == nullptr) {
        EXPECT_TRUE(xResult.IsOk()) << Str(xResult.ToString());
    } else {
        ASSERT_TRUE(xResult.IsFailed());
        EXPECT_EQ(krCase.m_pkError, FirstError(xResult));
    }
    EXPECT_EQ(krCase.m_pkTree, Str(xDB.ToText()));
    EXPECT_FALSE(xDB.IsModified());
}

const char* const kpkEof = "unexpected end of file";

// Names and unquoted values end at white space, so A=1 without blanks is one name with an empty
// value. A child that fails is removed, while siblings finished before it stay: B goes, A remains.
// That explains the two apostrophe cases. In 'O'Brien' the text touches the closing quote and Name
// itself fails. In 'O' Brien' the value O is complete, so Name stays and the error falls on the
// next name, Brien'. The top node is never removed.
INSTANTIATE_TEST_SUITE_P(
    Texts, PropDBParse,
    testing::Values(
        ParseCase{"Empty", "", kpkEof, "Root = ''\r\n"},
        ParseCase{"OnlyWhiteSpace", " \t\r\n", kpkEof, "Root = ''\r\n"},
        ParseCase{"EndAfterEquals", "Root =  \r\n", kpkEof, "Root = ''\r\n"},
        ParseCase{"EndAfterOpeningBrace", "Root {\r\n", kpkEof, "Root = ''\r\n"},
        ParseCase{"EndAfterAChild", "Root {\r\n\tA = '1'\r\n", kpkEof, "Root {\r\n\tA = '1'\r\n}\r\n"},
        ParseCase{"FailedChildIsRemoved", "Root {\r\n\tA = '1'\r\n\tB {\r\n\t\tC = '2'\r\n", kpkEof,
                  "Root {\r\n\tA = '1'\r\n}\r\n"},
        ParseCase{"NewDatabaseLine", "Root = ''\r\n", nullptr, "Root = ''\r\n"},
        ParseCase{"EmptyBlock", "Root {\r\n}\r\n", nullptr, "Root = ''\r\n"},
        ParseCase{"TopNameIsTaken", "Top = 'v'", nullptr, "Top = 'v'\r\n"},
        ParseCase{"BareName", "Root", nullptr, "Root = ''\r\n"},
        ParseCase{"QuotedBlankKept", "Root = 'a b'", nullptr, "Root = 'a b'\r\n"},
        ParseCase{"UnquotedEndsAtBlank", "Root = a b", "text after the top node", "Root = 'a'\r\n"},
        ParseCase{"MissingClosingQuote", "Root = 'abc \r\n", "unterminated quoted value", "Root = ''\r\n"},
        ParseCase{"MissingClosingDoubleQuote", "Root {\r\n\tA = \"it's\r\n}", "unterminated quoted value",
                  "Root = ''\r\n"},
        ParseCase{"DoubleQuotesHoldSingleOnes", "Root = \"it's\"", nullptr, "Root = \"it's\"\r\n"},
        ParseCase{"QuotedValueSpansLines", "Root = 'a\r\nb'", nullptr, "Root = 'a\r\nb'\r\n"},
        ParseCase{"DoubledQuoteDamagesTheText", "Root {\r\n\tA = 'x''y'\r\n}", "text right after a quoted value",
                  "Root = ''\r\n"},
        ParseCase{"AQuoteInANameDamagesTheText", "Root {\r\n\tA='1'\r\n}", "quote in a node name", "Root = ''\r\n"},
        ParseCase{"EqualsJoinedToTheNameBelongsToIt", "Root {\r\n\tA=1\r\n}", nullptr, "Root {\r\n\tA=1 = ''\r\n}\r\n"},
        ParseCase{"NameWithoutValueInABlock", "Root {\r\n\tA\r\n\tB = 2\r\n}", nullptr,
                  "Root {\r\n\tA = ''\r\n\tB = '2'\r\n}\r\n"},
        ParseCase{"GroupWithValueAndLooseLayout", "R = 'v' {A {B = '1'} C = ''}", nullptr,
                  "R = 'v' {\r\n\tA {\r\n\t\tB = '1'\r\n\t}\r\n\tC = ''\r\n}\r\n"},
        ParseCase{"TextAfterTheTopNodeDamagesTheText", "Root = '1'\r\nOther = '2'", "text after the top node",
                  "Root = '1'\r\n"},
        ParseCase{"AnApostropheWrittenUnescapedDamagesTheText", "Root {\r\n\tName = 'O'Brien'\r\n}\r\n",
                  "text right after a quoted value", "Root = ''\r\n"},
        ParseCase{"AnApostropheAndBlankWrittenUnescapedDamageTheText", "Root {\r\n\tName = 'O' Brien'\r\n}\r\n",
                  "quote in a node name", "Root {\r\n\tName = 'O'\r\n}\r\n"}),
    [](const testing::TestParamInfo<ParseCase>& p_krInfo) { return p_krInfo.param.m_pkName; });

TEST(PropDBText, WrittenTextReadsBackToTheSameTree)
{
    CPropDB xDB;
    FillSample(xDB);
    xDB.SetValueS("Global/Deep/Er", "x y");
    // A group with a value of its own joins the sample, so the round trip covers this form as
    // well.
    xDB.GetRoot()->Find("Global")->SetValueS("", "gv");
    CPropDB xRead;
    ASSERT_TRUE(xRead.LoadFromString(xDB.ToText().c_str()).IsOk());
    EXPECT_EQ(Str(xDB.ToText()), Str(xRead.ToText()));
}

// Nested(2) gives "N {N {Leaf = '1'}}". The top N is at depth 0 and the leaf at depth 2, so the
// argument is the depth of the tree.
std::string Nested(int32_t p_iLevels)
{
    std::string sText;
    for (int32_t i = 0; i < p_iLevels; ++i) {
        sText += "N {";
    }
    sText += "Leaf = '1'";
    sText.append(static_cast<size_t>(p_iLevels), '}');
    return sText;
}

TEST(PropDBText, NestingIsReadUpToTheLimit)
{
    CPropDB xDB;
    ASSERT_TRUE(xDB.LoadFromString(Nested(CPropDB::kiMaxDepth).c_str()).IsOk());
    EXPECT_EQ(CPropDB::kiMaxDepth, DepthOf(xDB.GetRoot()));
}

TEST(PropDBText, HostileDeepNestingFailsWithoutExhaustingTheStack)
{
    CPropDB xDB;
    // One level above the limit fails. The unfinished child is removed at each level on the way
    // out, so the top node ends without children.
    YOK xResult = xDB.LoadFromString(Nested(CPropDB::kiMaxDepth + 1).c_str());
    ASSERT_TRUE(xResult.IsFailed());
    EXPECT_EQ("nesting too deep", FirstError(xResult));
    EXPECT_EQ(0, xDB.GetRoot()->NumChildren());

    // None of these 200000 blocks is closed. The reader has to stop at its depth limit, since a
    // call for each level could use up the stack.
    std::string sHostile;
    for (int32_t i = 0; i < 200000; ++i) {
        sHostile += "A {";
    }
    EXPECT_TRUE(xDB.LoadFromString(sHostile.c_str()).IsFailed());
}

TEST(PropDBText, NullAndZeroBytesCountAsWhiteSpace)
{
    CPropDB xDB;
    // A null text is treated like an empty one and gives the same end of file error.
    EXPECT_EQ(kpkEof, FirstError(xDB.LoadFromString(nullptr)));

    std::FILE* pxFile = std::tmpfile();
    ASSERT_NE(nullptr, pxFile);
    // An octal escape takes up to three octal digits, so the character after each zero must not be
    // one of 0 to 7. A file is used because a C string would end at the first zero.
    const char vcText[] = "Root {\0A = '1'\0}";
    // Subtracting 1 leaves out the terminating zero of the literal but keeps the two inside the
    // text.
    std::fwrite(vcText, 1, sizeof vcText - 1, pxFile);
    std::rewind(pxFile);
    EXPECT_TRUE(xDB.LoadFromFILE(pxFile).IsOk());
    std::fclose(pxFile);
    EXPECT_EQ("1", Str(xDB.GetValueS("A", "none")));
}

// ---- paths ----

TEST(PropDBPath, CreatesOnceAndReportsIt)
{
    CPropDB xDB;
    bool bCreated = false;
    CNode* pxKey = xDB.FindNode("Group/Key", true, &bCreated);
    ASSERT_NE(nullptr, pxKey);
    EXPECT_TRUE(bCreated);
    EXPECT_TRUE(xDB.IsModified());
    EXPECT_EQ("Key", Str(pxKey->Name()));
    EXPECT_EQ("Group", Str(pxKey->GetParent()->Name()));

    // Cleared so that the next lookup, which finds the node again, can show that finding alone
    // does not mark the database.
    xDB.SetModified(false);
    // The backslash separates segments just as the slash does, so this is the same node.
    EXPECT_EQ(pxKey, xDB.FindNode("Group\\Key", true, &bCreated));
    EXPECT_FALSE(bCreated);
    EXPECT_FALSE(xDB.IsModified());
    EXPECT_EQ(nullptr, xDB.FindNode("Group/Other", false, &bCreated));
    EXPECT_FALSE(bCreated);
}

// Chained creating finds end at the depth the readers accept, with one log
// line; a path that would pass it leaves nothing behind.
TEST(PropDBPath, CreatingStopsAtTheDepthLimit)
{
    tltest::CLogCapture xLog;
    CPropDB xDB;
    CNode* pxNode = xDB.GetRoot();
    int32_t iCalls = 0;
    // The bound of 100000 only ends the loop should the depth limit stop working.
    for (; pxNode != nullptr && iCalls < 100000; ++iCalls) {
        pxNode = pxNode->FindPath("a", true);
    }
    // kiMaxDepth calls each add one level. The next returns null and is counted too, hence one
    // more call than levels.
    EXPECT_EQ(CPropDB::kiMaxDepth + 1, iCalls);
    EXPECT_EQ(CPropDB::kiMaxDepth, DepthOf(xDB.GetRoot()));
    EXPECT_EQ(1u, xLog.Texts("Yem.PropDB").size());

    CNode* pxAbove = xDB.GetRoot();
    // Goes down kiMaxDepth - 1 levels, so exactly one more level fits below pxAbove.
    for (int32_t i = 1; i < CPropDB::kiMaxDepth; ++i) {
        pxAbove = pxAbove->GetChild(0);
    }
    EXPECT_NE(nullptr, pxAbove->FindPath("a", false));
    // Node c alone would still fit, but d would pass the limit. The depth has to be checked before
    // c is created, so the count below stays at 1.
    EXPECT_EQ(nullptr, pxAbove->FindPath("c/d", true));
    EXPECT_EQ(1, pxAbove->NumChildren());
    // The second line comes from the refused c/d; the lookup that does not create logs nothing.
    EXPECT_EQ(2u, xLog.Texts("Yem.PropDB").size());
}

// A tree deeper than any reader makes (nodes moved under each other) goes
// without recursion.
TEST(PropDBNode, AVeryDeepTreeIsDeletedWithoutRecursion)
{
    // The tree grows upwards, each new node taking the old top as its child, so 300000 levels
    // arise without passing the path or reader limits. Deleting it with one nested call per level
    // could exhaust the stack.
    CNode* pxTop = new CNode("a");
    for (int32_t i = 0; i < 300000; ++i) {
        CNode* pxAbove = new CNode("a");
        ASSERT_TRUE(pxAbove->AddChild(pxTop));
        pxTop = pxAbove;
    }
    CPropDB xDB;
    // The root takes ownership of the tree here, so Clear is what deletes it.
    ASSERT_TRUE(xDB.GetRoot()->AddChild(pxTop));
    xDB.Clear();
    EXPECT_EQ(0, xDB.GetRoot()->NumChildren());
}

TEST(PropDBPath, EmptySegmentsNameEmptyChildren)
{
    CPropDB xDB;
    xDB.GetNode("Group/Key");
    EXPECT_EQ(nullptr, xDB.FindNode("Group/", false));
    // The trailing slash ends the path with an empty segment, and this creates a child whose name
    // is empty. That differs from the value setters, where an empty name means the node itself.
    CNode* pxEmpty = xDB.GetNode("Group/");
    ASSERT_NE(nullptr, pxEmpty);
    EXPECT_TRUE(pxEmpty->Name().IsEmpty());
    EXPECT_EQ(pxEmpty, xDB.GetRoot()->Find("Group")->Find(""));
    // This path starts with two empty segments and does not skip to Key. A null path gives null
    // even when creating is asked for.
    EXPECT_EQ(nullptr, xDB.FindNode("//Key", false));
    EXPECT_EQ(nullptr, xDB.FindNode(nullptr, true));
}

TEST(PropDBPath, PathsOverTheLimitsAreRefusedWhole)
{
    struct Case
    {
        std::string m_sPath;
        bool m_bAccepted;
    };
    std::string sSegments64;
    for (int32_t i = 0; i < CPropDB::kiMaxPathSegments; ++i) {
        sSegments64 += i == 0 ? "s" : "/s";
    }
    // With the slash and the y this is exactly kiMaxPathChars long, so one more character makes it
    // too long.
    const std::string sLong = std::string(CPropDB::kiMaxPathChars - 2, 'x') + "/y";
    // A path of n slashes has n + 1 empty segments, so the last entry is one segment too long
    // although its characters would fit.
    const Case vxCases[] = {
        {sLong, true},       {sLong + "z", false},        {std::string(100000, 'q'), false},
        {sSegments64, true}, {sSegments64 + "/s", false}, {std::string(CPropDB::kiMaxPathSegments, '/'), false},
    };
    for (const Case& krCase : vxCases) {
        CPropDB xDB;
        bool bCreated = false;
        CNode* pxNode = xDB.FindNode(krCase.m_sPath.c_str(), true, &bCreated);
        EXPECT_EQ(krCase.m_bAccepted, pxNode != nullptr) << krCase.m_sPath.size();
        EXPECT_EQ(krCase.m_bAccepted, bCreated);
        EXPECT_EQ(krCase.m_bAccepted, xDB.IsModified());
        // A refused path leaves no part of itself behind: the root has no child, and the database
        // is neither created in nor marked.
        EXPECT_EQ(krCase.m_bAccepted ? 1 : 0, xDB.GetRoot()->NumChildren());
        EXPECT_EQ(pxNode, xDB.GetRoot()->FindPath(krCase.m_sPath.c_str(), false));
    }
}

TEST(PropDBPath, NodePathsStartAtTheNode)
{
    CPropDB xDB;
    CNode* pxGroup = xDB.GetNode("A/B");
    xDB.SetModified(false);
    CNode* pxDeep = pxGroup->FindPath("C/D", true);
    ASSERT_NE(nullptr, pxDeep);
    EXPECT_EQ(pxDeep, xDB.FindNode("A/B/C/D", false));
    // The path was followed from a node, not from the database, yet the change still reaches the
    // database's mark.
    EXPECT_TRUE(xDB.IsModified());
}

// ---- node values ----

TEST(PropDBNode, NumbersAreWrittenInTheirForms)
{
    CNode xNode("N");
    struct Case
    {
        double m_fValue;
        const char* m_pkText;
    };
    // Children get a short form without trailing zeros. The two float limits are stored under
    // names, which GetValueR and GetValue turn back into numbers.
    const Case vxCases[] = {{0.0, "0"},
                            {2.5, "2.5"},
                            {-3.4028234663852886e38, "FLT_NEG_MIN"},
                            {3.4028234663852886e38, "FLT_POS_MAX"},
                            {1e-5, "1e-05"}};
    for (const Case& krCase : vxCases) {
        EXPECT_EQ(krCase.m_pkText, Str(xNode.AddValue("D", krCase.m_fValue)->Value()));
    }
    EXPECT_EQ("-7", Str(xNode.AddValue("I", -7)->Value()));
    // With an empty name AddValue sets this node and returns it. The value then takes the form
    // with six decimals, 2.500000, unlike the 2.5 of a child.
    EXPECT_EQ(&xNode, xNode.AddValue("", 2.5));
    EXPECT_EQ("2.500000", Str(xNode.Value()));
    EXPECT_EQ(&xNode, xNode.AddValue("", 4));
    EXPECT_EQ("4", Str(xNode.Value()));
    // Five children named D and one named I: AddValue adds a child even if the name is already
    // there.
    EXPECT_EQ(6, xNode.NumChildren());
    EXPECT_EQ("3.250000", Str(xNode.SetValueR("R", 3.25)->Value()));
}

TEST(PropDBNode, ReadsNamedFloatExtremesAndPlainNumbers)
{
    CNode xNode("N", "12");
    xNode.AddValue("Max", "FLT_POS_MAX");
    xNode.AddValue("Min", "FLT_NEG_MIN");
    xNode.AddValue("Num", "2.75xyz");
    xNode.AddValue("Big", "99999999999");
    EXPECT_EQ(3.4028234663852886e38, xNode.GetValueR("Max", 1.0));
    double fValue = 0.0;
    ASSERT_TRUE(xNode.GetValue("Min", fValue));
    EXPECT_EQ(-3.4028234663852886e38, fValue);
    EXPECT_EQ(2.75, xNode.GetValueR("Num", 0.0));
    int32_t iValue = 0;
    ASSERT_TRUE(xNode.GetValue("Num", iValue));
    // An integer read takes the leading digits and stops at the point, so 2.75xyz gives 2.
    EXPECT_EQ(2, iValue);
    // The value does not fit 32 bits and is held at the largest integer instead of wrapping.
    EXPECT_EQ(INT32_MAX, xNode.GetValueI("Big", 0));
    ASSERT_TRUE(xNode.GetValue("", iValue));
    EXPECT_EQ(12, iValue);
    EXPECT_EQ(12, xNode.ValueI());
    // ValueR does not know the named limits. Text without a leading number reads as 0, so such
    // values need GetValueR or GetValue.
    EXPECT_EQ(0.0, CNode("X", "FLT_POS_MAX").ValueR());
    EXPECT_FALSE(xNode.GetValue("Absent", iValue));
    // The failed read above leaves the variable as it was, so a caller can preset a default.
    EXPECT_EQ(12, iValue);
}

TEST(PropDBNode, CreatingGettersStoreTheDefault)
{
    CNode xNode("N");
    // On a node a getter that finds nothing adds the child with the default. The getters of the
    // database do not, so the two cannot be swapped freely.
    EXPECT_EQ("d", Str(xNode.GetValueS("S", "d")));
    EXPECT_EQ(7, xNode.GetValueI("I", 7));
    EXPECT_EQ(0.5, xNode.GetValueR("R", 0.5));
    EXPECT_EQ("", Str(xNode.GetValueS("E")));
    EXPECT_EQ("d", Str(xNode.Find("S")->Value()));
    EXPECT_EQ("7", Str(xNode.Find("I")->Value()));
    EXPECT_EQ("0.500000", Str(xNode.Find("R")->Value()));
    EXPECT_NE(nullptr, xNode.Find("E"));
    // The stored value wins over the new default.
    EXPECT_EQ("d", Str(xNode.GetValueS("S", "other")));
    EXPECT_EQ(4, xNode.NumChildren());
}

TEST(PropDBNode, SetValueReportsOnlyRealChanges)
{
    CPropDB xDB;
    CNode* pxRoot = xDB.GetRoot();
    bool bChanged = true;
    CNode* pxChild = pxRoot->SetValueS("K", "", &bChanged);
    // The new child starts out empty, so setting an empty value is no change. The database is
    // marked all the same, because a child was added.
    EXPECT_FALSE(bChanged);
    EXPECT_TRUE(xDB.IsModified());
    xDB.SetModified(false);
    EXPECT_EQ(pxChild, pxRoot->SetValueS("K", "v", &bChanged));
    EXPECT_TRUE(bChanged);
    EXPECT_TRUE(xDB.IsModified());
    xDB.SetModified(false);
    pxRoot->SetValueI("K", 5, &bChanged);
    EXPECT_TRUE(bChanged);
    pxRoot->SetValueS("K", "5", &bChanged);
    // Values are compared as text, so the integer 5 written before and the string "5" are equal.
    EXPECT_FALSE(bChanged);
    EXPECT_EQ(1, pxRoot->NumChildren());
}

// ---- node structure ----

TEST(PropDBNode, FindsTheFirstOfEqualNamesExactly)
{
    CNode xNode("N");
    CNode* pxFirst = xNode.AddValue("a", "1");
    xNode.AddValue("a", "2");
    xNode.AddValue("A", "3");
    EXPECT_EQ(pxFirst, xNode.Find("a"));
    EXPECT_EQ(2, xNode.FindChildIndex("A"));
    EXPECT_EQ(-1, xNode.FindChildIndex("b"));
    EXPECT_EQ(nullptr, xNode.GetChild(3));
    EXPECT_EQ(nullptr, xNode.GetChild(-1));
    EXPECT_TRUE(xNode.DeleteChild("a"));
    // Only the first child of that name was removed, so the second one is found now.
    EXPECT_EQ("2", Str(xNode.Find("a")->Value()));
    EXPECT_FALSE(xNode.DeleteChild("zz"));
    EXPECT_FALSE(xNode.DeleteChild(5));
}

TEST(PropDBNode, StructureChangesMarkTheDatabaseAsDocumented)
{
    CPropDB xDB;
    CNode* pxRoot = xDB.GetRoot();
    struct Case
    {
        const char* m_pkName;
        bool m_bMarks;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*m_pfChange)(CNode& p_rxRoot);
    };
    const Case vxCases[] = {
        {"AddChild", true, [](CNode& p_rxRoot) { p_rxRoot.AddChild(new CNode("X")); }},
        {"InsertNode", true, [](CNode& p_rxRoot) { p_rxRoot.InsertNode(0); }},
        {"DeleteChildByIndex", true, [](CNode& p_rxRoot) { p_rxRoot.DeleteChild(0); }},
        {"DeleteChildByName", true, [](CNode& p_rxRoot) { p_rxRoot.DeleteChild("B"); }},
        {"SwapChildren", false, [](CNode& p_rxRoot) { p_rxRoot.SwapChildren(0, 1); }},
        {"DeleteChildren", false, [](CNode& p_rxRoot) { p_rxRoot.DeleteChildren(); }},
    };
    for (const Case& krCase : vxCases) {
        // Runs for each case without clearing the tree, so at least two children exist for the
        // index, name and swap cases whatever the case before left behind.
        pxRoot->AddValue("A", "1");
        pxRoot->AddValue("B", "2");
        // Adding A and B marked the database, so the mark is cleared to show only the effect of
        // the tested change.
        xDB.SetModified(false);
        krCase.m_pfChange(*pxRoot);
        // SwapChildren and DeleteChildren leave the mark alone. Code that wants such a change
        // noticed has to call SetModified itself.
        EXPECT_EQ(krCase.m_bMarks, xDB.IsModified()) << krCase.m_pkName;
    }
}

TEST(PropDBNode, InsertSwapAndSortPredicateWorkOnPositions)
{
    CNode xNode("N");
    xNode.AddValue("b", "");
    xNode.AddValue("c", "");
    CNode* pxNew = xNode.InsertNode(0);
    ASSERT_NE(nullptr, pxNew);
    pxNew->SetName("a");
    EXPECT_EQ(&xNode, pxNew->GetParent());
    // There are three children by now, so 4 lies beyond the end. A refused position gives null and
    // adds nothing.
    EXPECT_EQ(nullptr, xNode.InsertNode(4));
    EXPECT_EQ(nullptr, xNode.InsertNode(-1));
    xNode.SwapChildren(0, 2);
    // Index 9 does not exist and the call is ignored. The swap before it turned a, b, c into c, b,
    // a, which the next lines check.
    xNode.SwapChildren(0, 9);
    EXPECT_EQ("c", Str(xNode.GetChild(0)->Name()));
    EXPECT_EQ("a", Str(xNode.GetChild(2)->Name()));
    EXPECT_TRUE(xNode.GetChild(0)->NameGreater(*xNode.GetChild(1)));
    EXPECT_FALSE(xNode.GetChild(1)->NameGreater(*xNode.GetChild(0)));
    // A name is not greater than itself. Sorting needs this strict order, since a predicate that
    // is true for equal names breaks the rules of std::sort.
    EXPECT_FALSE(xNode.GetChild(1)->NameGreater(*xNode.GetChild(1)));
}

TEST(PropDBNode, AddChildMovesNodesAndRefusesCycles)
{
    CPropDB xDB;
    CNode* pxA = xDB.GetNode("A");
    CNode* pxB = xDB.GetNode("A/B");
    CNode* pxC = xDB.GetNode("C");
    // The node keeps its address and leaves its old parent, so there is still just one owner to
    // delete it.
    EXPECT_TRUE(pxC->AddChild(pxB));
    EXPECT_EQ(0, pxA->NumChildren());
    EXPECT_EQ(pxC, pxB->GetParent());
    EXPECT_EQ(pxB, xDB.FindNode("C/B", false));

    // C is the parent of B now, so this would close a circle. The root is refused below for the
    // same reason, being above B as well.
    EXPECT_FALSE(pxB->AddChild(pxC));
    EXPECT_FALSE(pxB->AddChild(pxB));
    EXPECT_FALSE(pxB->AddChild(nullptr));
    EXPECT_FALSE(pxB->AddChild(xDB.GetRoot()));
    CPropDB xOther;
    // No circle here, but a root belongs to its database. Taking it would leave two owners for one
    // node.
    EXPECT_FALSE(pxB->AddChild(xOther.GetRoot()));
    EXPECT_EQ(0, pxB->NumChildren());
}

TEST(PropDBNode, CopyFromTakesADeepCopyEvenOfItsOwnDescendant)
{
    CPropDB xDB;
    xDB.SetValueS("A/B/C", "1");
    xDB.SetValueS("A/D", "2");
    CNode* pxA = xDB.GetNode("A");
    // The source is inside the tree being replaced, so its content must be copied before the old
    // children are deleted. A takes over name, value and children of B, and D is gone.
    pxA->CopyFrom(*pxA->Find("B"));
    EXPECT_EQ("B", Str(pxA->Name()));
    ASSERT_EQ(1, pxA->NumChildren());
    EXPECT_EQ("1", Str(pxA->Find("C")->Value()));
    EXPECT_EQ(pxA, pxA->Find("C")->GetParent());

    CNode xCopy("X", "x");
    xCopy.AddValue("Old", "o");
    xCopy.CopyFrom(*xDB.GetRoot());
    // Copying a node onto itself must leave it alone; clearing the target first would lose the
    // content.
    xCopy.CopyFrom(xCopy);
    // Emptying the source before the comparison shows that the copy shares no nodes with it.
    xDB.Clear();
    EXPECT_EQ("Root {\r\n\tB {\r\n\t\tC = '1'\r\n\t}\r\n}\r\n", [&] {
        YStr sText;
        xCopy.ToText(sText, 0);
        return Str(sText);
    }());
}

TEST(PropDBNode, JoinAddsMissingChildrenAndKeepsExistingValues)
{
    CPropDB xOurs;
    CPropDB xTheirs;
    ASSERT_TRUE(xOurs.LoadFromString("Root { A = '9' }").IsOk());
    ASSERT_TRUE(xTheirs.LoadFromString("Root { A = '1' { X = 'x' } B = '2' { Y = 'y' } }").IsOk());
    xOurs.Join(xTheirs);
    // A exists on both sides and keeps 9, but still gains the missing child X. B is missing and
    // arrives whole, with value and child.
    EXPECT_EQ("Root {\r\n\tA = '9' {\r\n\t\tX = 'x'\r\n\t}\r\n\tB = '2' {\r\n\t\tY = 'y'\r\n\t}\r\n}\r\n",
              Str(xOurs.ToText()));
    EXPECT_TRUE(xOurs.IsModified());

    CNode* pxA = xOurs.GetNode("A");
    // Joining a node with itself, or with a descendant that has no children, must end and add
    // nothing.
    pxA->Join(*pxA);
    pxA->Join(*pxA->Find("X"));
    EXPECT_EQ(1, pxA->NumChildren());
}

TEST(PropDBNode, OnlyADatabaseRootNamedRootWithoutValueCollectsChanges)
{
    CPropDB xDB;
    // The top node takes the name from the text and is no longer called Root, so the changes below
    // do not mark the database.
    ASSERT_TRUE(xDB.LoadFromString("Settings { A = '1' }").IsOk());
    xDB.GetRoot()->AddValue("B", "2");
    xDB.GetNode("A")->SetValueS("", "changed");
    EXPECT_FALSE(xDB.IsModified());

    // Here the name fits, but the top node's own value is enough to stop the mark.
    ASSERT_TRUE(xDB.LoadFromString("Root = 'v' { A = '1' }").IsOk());
    xDB.GetRoot()->AddValue("B", "2");
    EXPECT_FALSE(xDB.IsModified());

    // A loose tree whose top is named "Root" belongs to no database.
    CNode xLoose("Root");
    // Looking upwards for a database to mark ends at a node called Root that has none, and this
    // must do no harm.
    xLoose.AddValue("C", "3")->SetValueS("", "4");
    EXPECT_EQ("4", Str(xLoose.Find("C")->Value()));
}

// ---- database values ----

TEST(PropDBValues, GettersLeaveTheTreeAlone)
{
    CPropDB xDB;
    xDB.SetValueS("G/S", "text");
    xDB.SetValueS("G/F", "FLT_POS_MAX");
    xDB.SetValueS("G/R", "1.5");
    xDB.SetValueI("G/I", -3);
    xDB.SetModified(false);
    EXPECT_EQ("text", Str(xDB.GetValueS("G/S", "d")));
    EXPECT_EQ("d", Str(xDB.GetValueS("G/None", "d")));
    EXPECT_EQ(1.5f, xDB.GetValueF("G/R", 0.0f));
    // The node exists, so the default 9 is not used. Its text is a name this getter does not know,
    // so it reads as 0.
    EXPECT_EQ(0.0f, xDB.GetValueF("G/F", 9.0f));
    EXPECT_EQ(9.0f, xDB.GetValueF("G/None", 9.0f));
    EXPECT_EQ(-3, xDB.GetValueI("G/I", 0));
    EXPECT_EQ(8, xDB.GetValueI("G/None", 8));
    EXPECT_TRUE(xDB.GetValueB("G/I", false));
    // A boolean is true for a number other than 0, so -3 above is true and the word here is false,
    // although the default is true.
    EXPECT_FALSE(xDB.GetValueB("G/S", true));
    EXPECT_TRUE(xDB.GetValueB("G/None", true));
    // Still S, F, R and I: the lookups of None added nothing.
    EXPECT_EQ(4, xDB.GetRoot()->Find("G")->NumChildren());
    EXPECT_FALSE(xDB.IsModified());
}

TEST(PropDBValues, GetSetStoresTheDefaultOnlyWhenCreating)
{
    CPropDB xDB;
    EXPECT_EQ(12, xDB.GetSetValueI("K/I", 12));
    EXPECT_TRUE(xDB.GetSetValueB("K/B", true));
    EXPECT_FALSE(xDB.GetSetValueB("K/B0", false));
    EXPECT_EQ("s", Str(xDB.GetSetValueS("K/S", "s")));
    EXPECT_TRUE(xDB.IsModified());
    // Booleans are stored as 1 and 0, and the false one is written out too, so it is found the
    // next time.
    EXPECT_EQ("Root {\r\n\tK {\r\n\t\tI = '12'\r\n\t\tB = '1'\r\n\t\tB0 = '0'\r\n\t\tS = 's'\r\n\t}\r\n}\r\n",
              Str(xDB.ToText()));
    xDB.SetModified(false);
    EXPECT_EQ(12, xDB.GetSetValueI("K/I", 99));
    EXPECT_TRUE(xDB.GetSetValueB("K/B", false));
    EXPECT_EQ("s", Str(xDB.GetSetValueS("K/S", "other")));
    EXPECT_FALSE(xDB.IsModified());
}

TEST(PropDBValues, SetMarksOnlyRealChanges)
{
    CPropDB xDB;
    xDB.SetValueI("A", 3);
    EXPECT_TRUE(xDB.IsModified());
    xDB.SetModified(false);
    // The integer was stored as the text 3, so setting the same text changes nothing.
    xDB.SetValueS("A", "3");
    EXPECT_FALSE(xDB.IsModified());
    xDB.SetValueS("A", "4");
    EXPECT_TRUE(xDB.IsModified());
}

TEST(PropDBValues, CopiesAreDeepAndOnlyAssignmentMarks)
{
    CPropDB xDB;
    FillSample(xDB);
    CPropDB xCopy(xDB);
    // The source is marked, but a copy constructed from it starts unmarked. Assigning to an
    // existing database marks it, as checked below.
    EXPECT_FALSE(xCopy.IsModified());
    xDB.Clear();
    EXPECT_FALSE(xDB.IsModified());
    EXPECT_EQ("Root = ''\r\n", Str(xDB.ToText()));
    EXPECT_EQ(kpkSampleText, Str(xCopy.ToText()));
    xDB = xCopy;
    EXPECT_TRUE(xDB.IsModified());
    const CPropDB& krSelf = xDB;
    // Assigning a database to itself must keep the tree, so the target cannot simply be cleared
    // before copying.
    xDB = krSelf;
    EXPECT_EQ(kpkSampleText, Str(xDB.ToText()));
}

// ---- archive form ----

// A caller's stream over bytes held in memory.
using MemStream = tltest::ByteStream;

// Writes four bytes, lowest first: 1 becomes 01 00 00 00. The unsigned copy makes the shifts well
// defined for negative values, and -1 becomes FF four times.
void PutI32(std::vector<uint8_t>& po_rviBytes, int32_t p_iValue)
{
    const uint32_t iBits = static_cast<uint32_t>(p_iValue);
    for (int32_t i = 0; i < 4; ++i) {
        po_rviBytes.push_back(static_cast<uint8_t>(iBits >> (8 * i)));
    }
}

void PutStr(std::vector<uint8_t>& po_rviBytes, const char* p_pkText)
{
    const size_t iLength = std::strlen(p_pkText);
    // The length includes the terminating zero, so "Root" is stored as 5 and five bytes, and an
    // empty text as 1 and one zero byte.
    PutI32(po_rviBytes, static_cast<int32_t>(iLength + 1));
    po_rviBytes.insert(po_rviBytes.end(), p_pkText, p_pkText + iLength + 1);
}

// One archived node without children.
void PutLeaf(std::vector<uint8_t>& po_rviBytes, const char* p_pkName, const char* p_pkValue)
{
    PutI32(po_rviBytes, 0);
    PutStr(po_rviBytes, p_pkName);
    PutStr(po_rviBytes, p_pkValue);
}

TEST(PropDBArchive, NodesTravelCountNameValueThenChildren)
{
    CPropDB xDB;
    xDB.SetValueS("K", "v");
    MemStream xStream;
    YArc xArc;
    ASSERT_TRUE(xArc.OpenWrite(&xStream));
    xDB.DoYArc(xArc);
    // Still open means that no damage was found; DoYArc leaves closing to its caller.
    EXPECT_TRUE(xArc.IsOpen());

    std::vector<uint8_t> viExpected;
    // The top node takes 4 + 9 + 5 bytes and the leaf 4 + 6 + 6, so the stream holds 34 bytes and
    // nothing before or after the tree.
    PutI32(viExpected, 1);
    PutStr(viExpected, "Root");
    PutStr(viExpected, "");
    PutLeaf(viExpected, "K", "v");
    EXPECT_EQ(viExpected, xStream.m_viBytes);
}

TEST(PropDBArchive, RoundTripReplacesTheTree)
{
    CPropDB xDB;
    FillSample(xDB);
    xDB.GetRoot()->SetName("Top");
    xDB.SetValueS("Global/Deep/K", "x y");
    MemStream xStream;
    YArc xWrite;
    ASSERT_TRUE(xWrite.OpenWrite(&xStream));
    xDB.DoYArc(xWrite);

    CPropDB xRead;
    // Gives the target old content, which must be gone after reading instead of being mixed with
    // the new tree.
    xRead.SetValueS("Stale", "1");
    YArc xArc;
    ASSERT_TRUE(xArc.OpenRead(&xStream));
    xRead.DoYArc(xArc);
    EXPECT_TRUE(xArc.IsOpen());
    EXPECT_EQ(Str(xDB.ToText()), Str(xRead.ToText()));
    EXPECT_EQ(nullptr, xRead.FindNode("Stale", false));
    // Parents are not part of the stored form, so reading has to set them again.
    EXPECT_EQ(xRead.GetRoot(), xRead.FindNode("Global", false)->GetParent());
}

TEST(PropDBArchive, DamagedCountsDropTheArchive)
{
    struct Case
    {
        const char* m_pkName;
        std::vector<uint8_t> m_viBytes;
    };
    std::vector<uint8_t> viHuge;
    // Claims far more children than the one that follows, so the reader must not reserve memory by
    // this count before the data has proved it.
    PutI32(viHuge, INT32_MAX);
    PutStr(viHuge, "Root");
    PutStr(viHuge, "");
    PutLeaf(viHuge, "A", "1");
    std::vector<uint8_t> viNegative;
    PutI32(viNegative, -1);
    PutStr(viNegative, "Root");
    PutStr(viNegative, "");
    std::vector<uint8_t> viDeep;
    // Writes kiMaxDepth + 1 nested nodes at depths 0 to kiMaxDepth, so the leaf after them lies
    // one level too deep.
    for (int32_t i = 0; i <= CPropDB::kiMaxDepth; ++i) {
        PutI32(viDeep, 1);
        PutStr(viDeep, "N");
        PutStr(viDeep, "");
    }
    PutLeaf(viDeep, "Leaf", "");
    const Case vxCases[] = {{"HugeCount", viHuge}, {"NegativeCount", viNegative}, {"TooDeep", viDeep}};
    for (const Case& krCase : vxCases) {
        MemStream xStream;
        xStream.m_viBytes = krCase.m_viBytes;
        YArc xArc;
        ASSERT_TRUE(xArc.OpenRead(&xStream));
        CPropDB xDB;
        xDB.DoYArc(xArc);
        // DoYArc reports damage by closing the archive, so a caller has to check IsOpen after
        // reading.
        EXPECT_FALSE(xArc.IsOpen()) << krCase.m_pkName;
        EXPECT_LE(DepthOf(xDB.GetRoot()), CPropDB::kiMaxDepth) << krCase.m_pkName;
    }
}

// ---- files ----

class PropDBFile : public testing::Test
{
protected:
    void SetUp() override
    {
        const testing::TestInfo* pkInfo = testing::UnitTest::GetInstance()->current_test_info();
        // Each test gets a directory named after itself, so tests running side by side do not
        // share files. It is removed first in case an aborted run left one behind.
        m_xDir = std::filesystem::temp_directory_path() / (std::string("propdb_") + pkInfo->name());
        std::filesystem::remove_all(m_xDir);
        std::filesystem::create_directories(m_xDir);
    }
    void TearDown() override { std::filesystem::remove_all(m_xDir); }

    std::string PathOf(const char* p_pkName) const { return (m_xDir / p_pkName).string(); }

    static std::string Contents(const std::string& p_krPath)
    {
        // Binary mode shows the line ends as they are on disk, which the comparison with CR and LF
        // needs.
        std::ifstream xIn(p_krPath, std::ios::binary);
        std::ostringstream xText;
        xText << xIn.rdbuf();
        return xText.str();
    }

    std::filesystem::path m_xDir;
};

TEST_F(PropDBFile, SavesTheTextFormAndLoadsItBack)
{
    CPropDB xDB;
    FillSample(xDB);
    const std::string sPath = PathOf("settings.cfg");
    ASSERT_TRUE(xDB.Save(sPath.c_str()).IsOk());
    // Saving does not clear the mark; the caller does that with SetModified(false).
    EXPECT_TRUE(xDB.IsModified());
    EXPECT_EQ(kpkSampleText, Contents(sPath));

    CPropDB xRead(sPath.c_str());
    EXPECT_FALSE(xRead.IsModified());
    EXPECT_EQ(sPath, Str(xRead.GetPath()));
    EXPECT_EQ(kpkSampleText, Str(xRead.ToText()));

    xRead.SetValueS("Global/Added", "2");
    // Without a path Save uses the one remembered from loading.
    ASSERT_TRUE(xRead.Save().IsOk());
    CPropDB xAgain;
    ASSERT_TRUE(xAgain.Load(sPath.c_str()).IsOk());
    EXPECT_EQ("2", Str(xAgain.GetValueS("Global/Added", "")));
}

TEST_F(PropDBFile, LoadReadsFromTheFilePositionOn)
{
    std::FILE* pxFile = std::tmpfile();
    ASSERT_NE(nullptr, pxFile);
    std::fputs("skipped Root = 'x'", pxFile);
    // The first 8 characters, "skipped" and a blank, are passed over, so a text can sit behind
    // other data in an open file.
    std::fseek(pxFile, 8, SEEK_SET);
    CPropDB xDB;
    EXPECT_TRUE(xDB.LoadFromFILE(pxFile).IsOk());
    std::fclose(pxFile);
    EXPECT_EQ("Root = 'x'\r\n", Str(xDB.ToText()));
}

TEST_F(PropDBFile, FailuresComeBackWithTheirMessages)
{
    CPropDB xDB;
    xDB.SetModified();
    YOK xMissing = xDB.Load(PathOf("missing.cfg").c_str());
    EXPECT_TRUE(xMissing.IsFailed());
    // A missing file is a failure without a message, so callers must test IsFailed and not count
    // errors. The mark is cleared, and the path is not kept.
    EXPECT_EQ(0, xMissing.GetNumErrors());
    EXPECT_FALSE(xDB.IsModified());
    EXPECT_TRUE(xDB.GetPath().IsEmpty());

    const std::string sNoDir = PathOf("no/such/dir.cfg");
    EXPECT_EQ("can't write to file " + sNoDir, FirstError(xDB.Save(sNoDir.c_str())));
    // No path was ever remembered, so the message ends right after the fixed text.
    EXPECT_EQ("can't write to file ", FirstError(xDB.Save()));
    EXPECT_EQ("XML support is deprecated", FirstError(xDB.Save(PathOf("x.xml").c_str(), true)));
    EXPECT_EQ("XML support is deprecated", FirstError(xDB.SaveToFILE(stdout, true)));
    EXPECT_EQ("can't write to file", FirstError(xDB.SaveToFILE(nullptr)));
    EXPECT_EQ("can't load from file", FirstError(xDB.LoadFromFILE(nullptr)));
    // The XML form is refused before the file is opened, so not even an empty file is left.
    EXPECT_FALSE(std::filesystem::exists(PathOf("x.xml")));
}

TEST_F(PropDBFile, AValueWithoutATextFormLeavesTheFileAsItWas)
{
    const std::string sPath = PathOf("settings.cfg");
    CPropDB xDB;
    FillSample(xDB);
    ASSERT_TRUE(xDB.Save(sPath.c_str()).IsOk());
    // Holds both kinds of quotes, starts with one and has white space, so none of the written
    // forms can carry it.
    xDB.SetValueS("Player/Name", "'\"\r\n}");
    tltest::CLogCapture xLog;
    EXPECT_TRUE(xDB.Save().IsFailed());
    EXPECT_TRUE(xDB.SaveToFILE(stdout).IsFailed());
    // The text must be complete before the file is opened for writing, since opening it first
    // would already have emptied the good content.
    EXPECT_EQ(kpkSampleText, Contents(sPath));
    // One line for Save and one for SaveToFILE.
    EXPECT_EQ(2u, xLog.Texts("Yem.PropDB").size());
}

TEST_F(PropDBFile, AFailedParseStillRemembersThePath)
{
    const std::string sPath = PathOf("broken.cfg");
    std::ofstream(sPath) << "Root {\n\tA = '1'\n";
    CPropDB xDB;
    EXPECT_EQ(kpkEof, FirstError(xDB.Load(sPath.c_str())));
    // The file could be opened, so its path is kept although the text is broken, unlike with a
    // missing file. A was complete before the end and stays readable.
    EXPECT_EQ(sPath, Str(xDB.GetPath()));
    EXPECT_EQ("1", Str(xDB.GetValueS("A", "")));
}

TEST(PropDBRegistryName, OnlyTheTwoHivePrefixesAreRegistryNames)
{
    EXPECT_TRUE(CPropDB::IsRegistryName("HKCU:Software/X"));
    EXPECT_TRUE(CPropDB::IsRegistryName("HKLM:"));
    // The match is exact: upper case, at the very start and with the colon. Other names are
    // treated as file paths.
    EXPECT_FALSE(CPropDB::IsRegistryName("hkcu:Software"));
    EXPECT_FALSE(CPropDB::IsRegistryName("HKCU"));
    EXPECT_FALSE(CPropDB::IsRegistryName("C:/HKCU:"));
    EXPECT_FALSE(CPropDB::IsRegistryName(nullptr));
}

#if !defined(_WIN32)
TEST(PropDBRegistryName, WithoutARegistrySuchNamesAreRefused)
{
    CPropDB xDB;
    xDB.SetValueS("A", "1");
    YOK xLoad = xDB.Load("HKCU:Software/TLClientTests/PropDB");
    EXPECT_TRUE(xLoad.IsFailed());
    EXPECT_EQ(0, xLoad.GetNumErrors());
    // The refused load leaves the old tree alone. There is no message either, only the failed
    // state.
    EXPECT_EQ("1", Str(xDB.GetValueS("A", "")));
    EXPECT_EQ("can't set registry key", FirstError(xDB.Save("HKLM:Software/TLClientTests/PropDB")));
    // The name must not be taken for a file path after the refusal, which would leave a stray
    // directory behind.
    EXPECT_FALSE(std::filesystem::exists("HKLM:Software"));
}
#endif

}  // namespace
