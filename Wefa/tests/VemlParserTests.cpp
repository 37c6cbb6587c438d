// The help markup reader: a table of texts and the trees they give, the
// error documents, topic names and look-ups, the topic tree, files, and
// hostile texts that must stay bounded.
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "wefa/wefaVemlParser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Weve;

namespace {

// Only CR and LF are turned into readable escapes; quotes and backslashes pass as they are, so the
// text a\{br} is printed with its single backslash. The walk stops at the terminating null.
std::string VemlQuoted(const YStr& p_krText)
{
    std::string sOut = "\"";
    for (const char* pkChar = p_krText.c_str(); *pkChar != 0; ++pkChar) {
        sOut += *pkChar == '\r' ? std::string("\\r") : *pkChar == '\n' ? std::string("\\n") : std::string(1, *pkChar);
    }
    return sOut + "\"";
}

// kind#number[arg|arg](children); text nodes as their quoted text.
std::string VemlDump(const CVemlNode& p_krNode)
{
    // The short form needs exactly one argument and no children. A text node of another shape
    // falls through to the full form, so a misbuilt one shows up in the comparison.
    if (p_krNode.GetKind() == VT_Text && p_krNode.GetArgs().size() == 1 && p_krNode.NumChildren() == 0) {
        return VemlQuoted(p_krNode.GetArgs()[0]);
    }
    std::string sOut = CVemlNode::NameOfKind(p_krNode.GetKind());
    if (CVemlNode::HeadingLevel(p_krNode.GetKind()) != 0) {
        // Trailing zeros are dropped but inner ones stay: a section before the first chapter
        // prints #0.1, a subsection directly under chapter 2 prints #2.0.1. The loop stops at
        // index 0, so a heading prints at least one number.
        int32_t iLast = CVemlNode::kiLevels - 1;
        while (iLast > 0 && p_krNode.GetNumber(iLast) == 0) {
            --iLast;
        }
        for (int32_t i = 0; i <= iLast; ++i) {
            sOut += (i == 0 ? "#" : ".") + std::to_string(p_krNode.GetNumber(i));
        }
    }
    // Empty arguments still get their separator, so x followed by two empty words prints [x||]. A
    // node without arguments gets no brackets.
    for (size_t i = 0; i < p_krNode.GetArgs().size(); ++i) {
        sOut += (i == 0 ? "[" : "|") + std::string(p_krNode.GetArgs()[i].c_str());
    }
    sOut += p_krNode.GetArgs().empty() ? "" : "]";
    // Children are dumped by recursion and joined by blanks, so the result nests as the tree does.
    // The recursion goes as deep as the tree, which makes this suited to the small table texts.
    for (int32_t i = 0; i < p_krNode.NumChildren(); ++i) {
        sOut += (i == 0 ? "(" : " ") + VemlDump(*p_krNode.GetChild(i));
    }
    return sOut + (p_krNode.NumChildren() > 0 ? ")" : "");
}

// Parse hands over a raw pointer that the caller must delete; the unique_ptr takes it at once. The
// parser is gone when this returns, so tests that ask for the error line keep a parser of their
// own.
std::unique_ptr<CVemlDocument> VemlParse(const char* p_pkText)
{
    CVemlParser xParser;
    return std::unique_ptr<CVemlDocument>(xParser.Parse(p_pkText));
}

// One line per node: tabs for its depth, "name = value".
std::string VemlPropDump(const CPropDB::CNode& p_krNode, int32_t p_iDepth)
{
    std::string sOut;
    for (int32_t i = 0; i < p_krNode.NumChildren(); ++i) {
        const CPropDB::CNode& krChild = *p_krNode.GetChild(i);
        // A child's own line is written before its subtree, which gives document order. The start
        // node itself is not printed, so a dump of the root at depth 0 begins with the top topics.
        sOut += std::string(static_cast<size_t>(p_iDepth), '\t') + krChild.Name().c_str() + " = " +
                krChild.Value().c_str() + "\n" + VemlPropDump(krChild, p_iDepth + 1);
    }
    return sOut;
}

// Counts the nodes on the longest path, the start node included: a lone node gives 1, a root with
// one text child gives 2. That is why the limits below are compared with kiMaxDepth + 1, where the
// extra one is the root.
int32_t VemlDepth(const CVemlNode& p_krNode)
{
    int32_t iDeepest = 0;
    for (int32_t i = 0; i < p_krNode.NumChildren(); ++i) {
        iDeepest = std::max(iDeepest, VemlDepth(*p_krNode.GetChild(i)));
    }
    return iDeepest + 1;
}

}  // namespace

// Some rows are easy to break. A doubled backslash before a brace keeps the tag as text. A full
// stop or comma after a closing ref joins the link text when a blank or the end follows, and that
// blank is dropped; in ".x" it stays outside. A new chapter ends the open section and restarts its
// count, so D becomes 2.1. Tag words are case sensitive: Chapter gives an invalid node that still
// keeps its argument and text.
TEST(VemlParser, TextsGiveTheirTrees)
{
    // clang-format off
    const struct { const char* m_pkText; const char* m_pkTree; } axCases[] = {
        {"",                                              "root"},
        {"a\\{br}b",                                      "root(\"a\" br \"b\")"},
        {"a\\\\{br}",                                     "root(\"a\\{br}\")"},
        {"x\\y \\}",                                      "root(\"x\\y \\}\")"},
        {"\\{list}\r\n- one\r\n- two\r\n\\{/list}",       "root(list(invalid(\"one\\r\") invalid(\"two\\r\\n\")))"},
        {"\\{list}\\{li}a\\{li}b\\{/list}",               "root(list(invalid(\"a\") invalid(\"b\")))"},
        {"\\{nlist}\n- a\\{/nlist}",                      "root(nlist(\"\\n- a\"))"},
        {"\\{custom warn color red}\\{warn}x\\{/warn}",   "root(color[red](\"x\"))"},
        {"\\{warn}x\\{custom warn b}",                    "root(invalid(\"x\"))"},
        {"see \\{ref topic}here\\{/ref}. Next",           "root(\"see \" ref[topic](\"here.\") \"Next\")"},
        {"\\{ref t}a\\{/ref},",                           "root(ref[t](\"a,\"))"},
        {"\\{ref t}a\\{/ref}.x",                          "root(ref[t](\"a\") \".x\")"},
        {"\\{section A}\\{section B}",                    "root(section#0.1[A] section#0.2[B])"},
        {"\\{chapter A}\\{section B}\\{chapter C}\\{section D}",
         "root(chapter#1[A](section#1.1[B]) chapter#2[C](section#2.1[D]))"},
        {"\\{chapter A}\\{chapter B}\\{subsection C}",    "root(chapter#1[A] chapter#2[B](subsection#2.0.1[C]))"},
        {"\\{helpitem \"Big Title\"}",                    "root(helpitem[Big Title])"},
        {"\\{helpitem \"a b c}",                          "root(helpitem[a b ])"},
        {"\\{helpitem x \"\" \"}",                        "root(helpitem[x||])"},
        {"\\{tooltipshort Hint}",                         "root(helptext[Hint|type:tooltipshort])"},
        {"\\{/list}x",                                    "root(\"x\")"},
        {"\\{helpitem x}\\{section y}text\\{/helpitem}more",
         "root(helpitem[x](section#0.1[y](\"text\") \"more\"))"},
        {"abc\\{br",                                      "root(\"abc\" \"{br\")"},
        {"\\{}\\{  \t }a\\{p}  \r\n \\{img  pic.tga\t-ralign}",  "root(\"a\" p img[pic.tga|-ralign])"},
        {"\\{Chapter A}x",                                "root(invalid[A](\"x\"))"},
    };
    // clang-format on
    for (const auto& krCase : axCases) {
        // A fresh parser per row keeps heading numbers and custom tags of one text out of the
        // next.
        std::unique_ptr<CVemlDocument> pxDoc = VemlParse(krCase.m_pkText);
        ASSERT_NE(pxDoc, nullptr);
        // The whole tree is compared as one string; the source text is streamed so that a failing
        // row can be told from the others.
        EXPECT_EQ(VemlDump(pxDoc->GetRoot()), krCase.m_pkTree) << krCase.m_pkText;
    }
}

TEST(VemlParser, MisnestedClosingTagsGiveOneErrorText)
{
    tltest::CLogCapture xLog;
    // clang-format off
    const struct { const char* m_pkText; const char* m_pkError; } axCases[] = {
        {"\\{list}text\\{/chapter}",
         "Error parsing Veml file on line 1 : Missing close for 'list' tag. Parse-Error on '/chapter' tag in line 1."},
        {"\\{chapter A}\\{/list}",
         "Error parsing Veml file on line 1 : Missing open on 'list' tag. Parse-Error on '/list' tag in line 1."},
        // Only carriage returns count lines.
        {"a\r\nb\n\n\\{tooltip}\r\\{chapter x}\\{/code   more}\\{/x}",
         "Error parsing Veml file on line 3 : Missing close for 'helptext' tag. Parse-Error on '/code   more' tag in "
         "line 3."},
        {"\\{li}\\{/li}\\{x}\\{/nlist}",
         "Error parsing Veml file on line 1 : Missing close for 'x' tag. Parse-Error on '/nlist' tag in line 1."},
    };
    // clang-format on
    for (const auto& krCase : axCases) {
        CVemlParser xParser;
        std::unique_ptr<CVemlDocument> pxDoc(xParser.Parse(krCase.m_pkText));
        EXPECT_EQ(VemlDump(pxDoc->GetRoot()), "root(" + VemlQuoted(krCase.m_pkError) + ")") << krCase.m_pkText;
        // Two of the rows open a chapter before they fail, so this shows that headings gathered up
        // to the error are gone along with their nodes.
        EXPECT_TRUE(pxDoc->GetHeadings().empty());
        // A parse without errors leaves the line at -1, as the file test below checks.
        EXPECT_NE(xParser.GetErrorLine(), -1);
    }
    // Nothing after the failing tag is read.
    EXPECT_TRUE(xLog.Has("Help markup: Missing close for 'list' tag. Parse-Error on '/chapter' tag in line 1."));
}

TEST(VemlParser, TitleHeadingsAndTopicNames)
{
    std::unique_ptr<CVemlDocument> pxDoc =
        VemlParse("\\{document My  Help}\\{chapter A}\\{document Two}\\{section B}\\{helpitem -name x y}");
    // Words of both document tags are appended in turn, each followed by a blank. The double blank
    // in the first tag vanishes in the word split, and the last blank stays in the title.
    EXPECT_STREQ(pxDoc->GetTitle().c_str(), "My Help Two ");
    // Chapter and section count as headings; the document tags and the help item do not.
    ASSERT_EQ(pxDoc->GetHeadings().size(), 2u);
    EXPECT_EQ(pxDoc->GetHeadings()[1]->GetKind(), VT_Section);
    EXPECT_TRUE(VemlParse("")->GetTitle().IsEmpty());

    // clang-format off
    const struct { std::initializer_list<const char*> m_axArgs; const char* m_pkName; const char* m_pkTitle; } axCases[] = {
        {{"Big Title"},                        "big_title", "Big Title"},
        {{"-name", "Key", "Some", "Title"},    "key",       "Some Title"},
        {{"-name", "key"},                     "-name_key", "-name key"},
        {{"-name", "", "T"},                   "t",         "T"},
        {{},                                   "",          ""},
    };
    // clang-format on
    for (const auto& krCase : axCases) {
        // The node is built without the parser, so the rows test the naming rule alone. The name
        // is lower-cased with blanks turned to underscores. "-name" is taken as an option only
        // when a title follows the key; with two arguments both words become the title. An empty
        // key falls back to the title, so "T" gives "t".
        CVemlNode xNode(VT_HelpItem);
        xNode.AddArgs(krCase.m_axArgs);
        YStr sName;
        // The old value proves that the title is overwritten even for a node without arguments.
        YStr sTitle = "old";
        xNode.GetTopicName(sName, sTitle);
        EXPECT_STREQ(sName.c_str(), krCase.m_pkName) << krCase.m_pkTitle;
        EXPECT_STREQ(sTitle.c_str(), krCase.m_pkTitle);
    }
}

TEST(VemlParser, FindTopicSearchesTopicsOnlyWhenAsked)
{
    std::unique_ptr<CVemlDocument> pxDoc =
        VemlParse("\\{chapter Intro}\\{ref target}t\\{/ref}\\{list}\\{helpitem -name deep D}\\{/helpitem}\\{/list}"
                  "\\{section -name target Tgt}");
    const CVemlNode& krRoot = pxDoc->GetRoot();
    // The ref in the chapter carries the same word and comes earlier in the text, so the flag
    // decides the answer: with true the ref is passed over and the section is found.
    const CVemlNode* pxTopic = krRoot.FindTopic("target", true);
    ASSERT_NE(pxTopic, nullptr);
    EXPECT_EQ(pxTopic->GetKind(), VT_Section);
    EXPECT_EQ(krRoot.FindTopic("target", false)->GetKind(), VT_Ref);
    EXPECT_EQ(krRoot.FindTopic("intro", true)->GetKind(), VT_Chapter);
    // The stored name is lower-cased but the searched one is taken as it is, so a capital letter
    // finds nothing.
    EXPECT_EQ(krRoot.FindTopic("Intro", true), nullptr);
    // A help item inside a list is out of reach of a topics-only search.
    EXPECT_EQ(krRoot.FindTopic("deep", true), nullptr);
    EXPECT_EQ(krRoot.FindTopic("deep", false)->GetKind(), VT_HelpItem);
    // A start node that is no topic gives nothing.
    const CVemlNode* pxRef = krRoot.FindTopic("target", false);
    // The ref itself matches the word, yet a topics-only search gives up at a start node of that
    // kind.
    EXPECT_EQ(pxRef->FindTopic("target", true), nullptr);
}

TEST(VemlParser, TopicsGoIntoAPropertyTreeByTheirNumbers)
{
    std::unique_ptr<CVemlDocument> pxDoc =
        VemlParse("\\{helpitem -name top Top Item}\\{/helpitem}\\{helpitem}\\{/helpitem}"
                  "\\{chapter -name intro Intro}\\{helpitem -name a1 Item A}\\{/helpitem}"
                  "\\{list}\\{helpitem -name nested N}\\{/helpitem}\\{/list}"
                  "\\{section Details}\\{chapter Second}\\{subsection Deep}\\{chapter}");
    CPropDB xTree;
    // Each entry has the topic's title as its name and the topic name as its value. The help item
    // without arguments leaves no entry, but the chapter without arguments leaves an empty one.
    // Deep is numbered 2.0.1 and still sits one tab below Second: the skipped section level adds
    // no entry. The item inside the list is left out, as in a topics-only search.
    pxDoc->AddTopicsToTree(*xTree.GetRoot());
    EXPECT_EQ(VemlPropDump(*xTree.GetRoot(), 0), "Top Item = top\n"
                                                 "Intro = intro\n"
                                                 "\tItem A = a1\n"
                                                 "\tDetails = details\n"
                                                 "Second = second\n"
                                                 "\tDeep = deep\n"
                                                 " = \n");
}

TEST(VemlParser, FilesAreReadWholeAndMissingOnesGiveNull)
{
    tltest::CTempDir xDir("veml");
    ASSERT_TRUE(xDir.Write("help.veml", "\\{chapter -name a Alpha}\r\nText\\{br}more"));
    CVemlParser xParser;
    std::unique_ptr<CVemlDocument> pxDoc(xParser.LoadFile((xDir / "help.veml").string().c_str()));
    ASSERT_NE(pxDoc, nullptr);
    // The CR LF after the heading must arrive unchanged. The chapter keeps its raw arguments,
    // "-name" included; they are taken apart when a topic name is asked for.
    EXPECT_EQ(VemlDump(pxDoc->GetRoot()), "root(chapter#1[-name|a|Alpha](\"\\r\\nText\" br \"more\"))");
    EXPECT_EQ(xParser.GetErrorLine(), -1);

    const std::string sMissing = (xDir / "none.veml").string();
    EXPECT_EQ(xParser.LoadFile(sMissing.c_str()), nullptr);
    // Lines in a text count from 1, so 0 marks a file that could not be opened and -1 marks no
    // error. The parser is the one that just succeeded, so the state of the last load replaces the
    // earlier one.
    EXPECT_EQ(xParser.GetErrorLine(), 0);
    EXPECT_STREQ(xParser.GetErrorMessage().c_str(), "cant open file");
    EXPECT_STREQ(xParser.GetErrorContext().c_str(), sMissing.c_str());
    EXPECT_EQ(std::unique_ptr<CVemlDocument>(CVemlDocument::LoadFile(sMissing.c_str())), nullptr);

    // The capture starts here so that the single line counted below belongs to the oversized file.
    tltest::CLogCapture xLog;
    // One byte over the limit is enough for a refusal.
    ASSERT_TRUE(xDir.Write("big.veml", std::string(static_cast<size_t>(CVemlParser::kiMaxFileBytes) + 1, 'a')));
    EXPECT_EQ(xParser.LoadFile((xDir / "big.veml").string().c_str()), nullptr);
    EXPECT_EQ(xLog.Lines().size(), 1u);
}

TEST(VemlParser, HostileTextsStayBounded)
{
    tltest::CLogCapture xLog;
    std::string sText;
    // None of these tags is closed, so each would nest in the one before. Without a depth limit
    // the recursive walks, VemlDepth among them, would run 250,000 calls deep.
    for (int32_t i = 0; i < 250000; ++i) {
        sText += "\\{i}";
    }
    std::unique_ptr<CVemlDocument> pxDoc = VemlParse(sText.c_str());
    EXPECT_EQ(VemlDepth(pxDoc->GetRoot()), CVemlNode::kiMaxDepth + 1);
    // The limit is reported once for the text, not once for each tag beyond it.
    EXPECT_EQ(xLog.Lines().size(), 1u);

    sText = "\\{list}";
    // The limit is on depth, not breadth: all 100,000 items must remain children of the one list.
    for (int32_t i = 0; i < 100000; ++i) {
        sText += "\n- item";
    }
    pxDoc = VemlParse((sText + "\\{/list}").c_str());
    ASSERT_EQ(pxDoc->GetRoot().NumChildren(), 1);
    EXPECT_EQ(pxDoc->GetRoot().GetChild(0)->NumChildren(), 100000);

    sText.clear();
    for (int32_t i = 0; i < 100000; ++i) {
        // Step i defines the tag c<i> and uses c<i/2>, so the last step, 99999, looks up c49999
        // among 100,000 definitions. A search through them one by one would make the run
        // quadratic. Definitions leave no node, so the root gets one colour node per step.
        sText += "\\{custom c" + std::to_string(i) + " color red}\\{c" + std::to_string(i / 2) + "}x\\{/c" +
                 std::to_string(i / 2) + "}";
    }
    pxDoc = VemlParse(sText.c_str());
    EXPECT_EQ(pxDoc->GetRoot().NumChildren(), 100000);
    EXPECT_EQ(pxDoc->GetRoot().GetChild(99999)->GetKind(), VT_Color);

    sText.clear();
    for (int32_t i = 0; i < 100000; ++i) {
        // Help item and ref are left open, and the next chapter has to end both. The chapters
        // therefore become siblings, which the count of 100,000 entries at the top of the property
        // tree confirms.
        sText += "\\{chapter c}\\{helpitem h}\\{ref r}";
    }
    pxDoc = VemlParse(sText.c_str());
    EXPECT_LE(VemlDepth(pxDoc->GetRoot()), CVemlNode::kiMaxDepth + 1);
    EXPECT_EQ(pxDoc->GetRoot().FindTopic("nothing", true), nullptr);
    CPropDB xTree;
    pxDoc->AddTopicsToTree(*xTree.GetRoot());
    EXPECT_EQ(xTree.GetRoot()->NumChildren(), 100000);

    // One huge tag is split into words from its first 4,095 characters.
    pxDoc = VemlParse(("\\{helpitem " + std::string(5000, 'w') + " tail}").c_str());
    ASSERT_EQ(pxDoc->GetRoot().NumChildren(), 1);
    EXPECT_EQ(pxDoc->GetRoot().GetChild(0)->GetArgs().size(), 1u);
    // The nine characters are "helpitem" and its blank, which count against the limit: 4,095 - 9
    // leaves 4,086 of the 5,000 letters. The word "tail" lies beyond the cut, hence the single
    // argument.
    EXPECT_EQ(pxDoc->GetRoot().GetChild(0)->GetArgs()[0].GetLength(), CVemlParser::kiMaxWordChars - 9);
}
