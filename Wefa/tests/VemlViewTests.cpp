// The help document view over documents built in code: node paths, tables,
// links and their clicks, hidden help texts, redirection, missing and
// refused files, and the fallback fonts.
#include "TextFloatTestSupport.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "wefa/wefaVemlView.h"

#include <functional>
#include <map>

using namespace Weve;
using namespace wefatest;

namespace {

using FVemlBuild = std::function<void(CVemlNode&)>;

// Documents come from builders by file name; every load is recorded.
class CTestVemlView : public CVemlView
{
public:
    // The name is recorded before the look-up, so a missing file leaves an entry too. A test can
    // thus tell a file that was asked for and not found from a name refused before any load. The
    // document returned is new and passes to the caller; null means there is no such file.
    CVemlDocument* LoadDocument(const YStr& p_krFileName) override
    {
        m_asLoads.push_back(p_krFileName.c_str());
        auto itBuild = m_xFiles.find(p_krFileName.c_str());
        if (itBuild == m_xFiles.end()) {
            return nullptr;
        }
        auto* pxDoc = new CVemlDocument();
        itBuild->second(pxDoc->GetRoot());
        return pxDoc;
    }
    std::map<std::string, FVemlBuild> m_xFiles;
    std::vector<std::string> m_asLoads;
};

// Stands for the script side of a link click. It answers one method, OnClickNavigate, and keeps
// the link's index and target for the test to compare; other methods are reported as not there.
class CNavScript : public CWindowScriptObject
{
public:
    int32_t CallMethod(const char* p_pkMethod, const SScriptArgs& p_krArgs) override
    {
        if (std::string(p_pkMethod) != "OnClickNavigate") {
            return kiScriptNoMethod;
        }
        m_aiIndex.push_back(p_krArgs.m_iValue);
        m_asTarget.push_back(p_krArgs.m_sText.c_str());
        // Reporting the call as handled is what the click test relies on: the view then leaves the
        // navigation to the script.
        return kiScriptTrue;
    }
    YStr GetClassName() const override { return "CNavScript"; }
    // Nothing to free: the test keeps the object as a local variable.
    void DeleteInstance() override {}
    std::vector<int32_t> m_aiIndex;
    std::vector<std::string> m_asTarget;
};

// AddArgs returns its node, so each chain goes down one step: the text becomes a child of its
// chapter. Shown whole, the titles and texts read "Alpha one Beta two", the string most of the
// path tests compare with.
void VemlTwoChapters(CVemlNode& p_rxRoot)
{
    p_rxRoot.AddChild(VT_Chapter)->AddArgs({"-name", "a", "Alpha"})->AddChild(VT_Text)->AddArgs({"one"});
    p_rxRoot.AddChild(VT_Chapter)->AddArgs({"-name", "b", "Beta"})->AddChild(VT_Text)->AddArgs({"two"});
}

class VemlView : public CTextBoxTest
{
protected:
    // The view comes with doc.veml ready to load; tests add further builders to m_xFiles before
    // they navigate.
    CTestVemlView* MakeView()
    {
        CTestVemlView* pxView = MakeOnDesktop<CTestVemlView>(300, 200);
        pxView->m_xFiles["doc.veml"] = VemlTwoChapters;
        return pxView;
    }
    // The visible words, joined by blanks.
    static std::string Words(CVemlView* p_pxView)
    {
        std::string sWords;
        const CTextFloatDocument& krDoc = p_pxView->GetDocument();
        for (int32_t i = 0; i < krDoc.NumItems(); ++i) {
            // Invisible items, such as the tab marks that Tabs collects, stay out of the joined
            // text.
            if (krDoc.GetItem(i).IsVisible()) {
                sWords += (sWords.empty() ? "" : " ") + std::string(krDoc.GetItem(i).m_sText.c_str());
            }
        }
        return sWords;
    }
    // Gives the position of each percent tab in document order, so a table's rows follow one
    // another in one list.
    static std::vector<double> Tabs(CVemlView* p_pxView)
    {
        std::vector<double> afTabs;
        const CTextFloatDocument& krDoc = p_pxView->GetDocument();
        for (int32_t i = 0; i < krDoc.NumItems(); ++i) {
            if (krDoc.GetItem(i).m_iType == TFT_TabPercent) {
                afTabs.push_back(krDoc.GetItem(i).m_fX);
            }
        }
        return afTabs;
    }
    // The first visible item whose text equals the whole word, or null. The pointer leads into the
    // view's document, so it has to be fetched again after the view navigates or lays out anew.
    static const CTextFloatItem* Item(CVemlView* p_pxView, const char* p_pkText)
    {
        const CTextFloatDocument& krDoc = p_pxView->GetDocument();
        for (int32_t i = 0; i < krDoc.NumItems(); ++i) {
            if (krDoc.GetItem(i).IsVisible() && krDoc.GetItem(i).m_sText == p_pkText) {
                return &krDoc.GetItem(i);
            }
        }
        return nullptr;
    }
};

}  // namespace

TEST_F(VemlView, NodePathsShowTheWholeDocumentOrOneNode)
{
    CTestVemlView* pxView = MakeView();
    pxView->Navigate("doc.veml");
    EXPECT_EQ(Words(pxView), "Alpha one Beta two");
    // A path without a file part stays in the current file, and the blanks after the node name do
    // not count.
    pxView->Navigate("#b  ");
    EXPECT_EQ(Words(pxView), "Beta two");
    // An unknown node is no error: the view falls back to the whole document.
    pxView->Navigate("doc.veml#nosuch");
    EXPECT_EQ(Words(pxView), "Alpha one Beta two");
    // The same file is loaded once.
    EXPECT_EQ(pxView->m_asLoads, std::vector<std::string>{"doc.veml"});
    // With this off, a node path still selects its file but no longer hides the other nodes.
    pxView->SetShowOnlyActiveNode(false);
    pxView->Navigate("doc.veml#b");
    EXPECT_EQ(Words(pxView), "Alpha one Beta two");
    // The current file is kept without the node part of the path.
    EXPECT_EQ(std::string(pxView->GetCurrentFile().c_str()), "doc.veml");
}

TEST_F(VemlView, TableCellsSitAtTheFirstRowsTabs)
{
    CTestVemlView* pxView = MakeView();
    pxView->m_xFiles["table.veml"] = [](CVemlNode& p_rxRoot) {
        CVemlNode* pxTable = p_rxRoot.AddChild(VT_Table);
        CVemlNode* pxRow = pxTable->AddChild(VT_Tr);
        for (const char* pkCell : {"c1", "c2", "c3"}) {
            pxRow->AddChild(VT_Td)->AddChild(VT_Text)->AddArgs({pkCell});
        }
        pxRow = pxTable->AddChild(VT_Tr);
        for (const char* pkCell : {"d1", "d2", "d3", "d4"}) {
            pxRow->AddChild(VT_Td)->AddChild(VT_Text)->AddArgs({pkCell});
        }
    };
    pxView->Navigate("table.veml");
    // The first row fixes the columns: three cells give steps of 100 / 3 = 33 in whole numbers, so
    // 0, 33 and 66. The second row reuses these tabs, and its fourth cell has no column and is
    // dropped, which is why d4 is missing below.
    EXPECT_EQ(Tabs(pxView), (std::vector<double>{0, 33, 66, 0, 33, 66}));
    EXPECT_EQ(Words(pxView), "c1 c2 c3 d1 d2 d3");
}

TEST_F(VemlView, LinksAreNumberedAndClicksReachTheScript)
{
    CTestVemlView* pxView = MakeView();
    pxView->m_xFiles["links.veml"] = [](CVemlNode& p_rxRoot) {
        CVemlNode* pxText = p_rxRoot.AddChild(VT_Text);
        // The refs are children of a text node rather than of the root, so the numbering has to
        // reach nested links as well.
        pxText->AddChild(VT_Ref)->AddArgs({"doc.veml#a"})->AddChild(VT_Text)->AddArgs({"first"});
        pxText->AddChild(VT_Ref)->AddArgs({"doc.veml#b"})->AddChild(VT_Text)->AddArgs({"second"});
        pxText->AddChild(VT_Text)->AddArgs({"plain"});
    };
    pxView->Navigate("links.veml");
    ASSERT_EQ(pxView->GetLinks().size(), 2u);
    // Ids start at 1 because an item outside any link carries 0, as "plain" does.
    EXPECT_EQ(pxView->GetLinks()[0].m_iId, 1);
    EXPECT_EQ(pxView->GetLinks()[1].m_iId, 2);
    EXPECT_EQ(Item(pxView, "second")->m_iLink, 2);
    EXPECT_EQ(Item(pxView, "plain")->m_iLink, 0);
    // Items are placed by the layout, so it has to run before the position of "second" is read.
    pxView->Relayout();
    const CTextFloatItem* pxSecond = Item(pxView, "second");
    const YPnt xAbs = pxView->GetAbsPos();
    // The item's place is relative to the view; adding the view's absolute position gives the
    // mouse message its coordinates. The small offsets move the point from the item's corner onto
    // the word.
    const int32_t iWord = WefaPackPos(xAbs.x + static_cast<int32_t>(pxSecond->m_fX) + 30,
                                      xAbs.y + static_cast<int32_t>(pxSecond->m_fY) + 2);
    Mgr().SendMessage(WefaMakeMessage(UIMsg::sMMove, iWord, 0), pxView->GetHandle());
    EXPECT_EQ(pxView->GetHighlightLink(), 2);
    CNavScript xScript;
    pxView->AttachScriptObject(&xScript);
    Mgr().SendMessage(WefaMakeMessage(UIMsg::sMLUp, iWord, 0), pxView->GetHandle());
    // The script gets the position in the link list, counted from 0, while the highlight above is
    // the id, counted from 1. Both mean the second link.
    EXPECT_EQ(xScript.m_aiIndex, std::vector<int32_t>{1});
    EXPECT_EQ(xScript.m_asTarget, std::vector<std::string>{"doc.veml#b"});
    // Without a script object the view navigates itself.
    pxView->AttachScriptObject(nullptr);
    Mgr().SendMessage(WefaMakeMessage(UIMsg::sMLUp, iWord, 0), pxView->GetHandle());
    EXPECT_EQ(Words(pxView), "Beta two");
    // Links belong to what is shown: doc.veml has none, so the two from the old page are gone.
    EXPECT_TRUE(pxView->GetLinks().empty());
}

TEST_F(VemlView, TooltipHelpIsHiddenWhateverItsCase)
{
    CTestVemlView* pxView = MakeView();
    pxView->m_xFiles["help.veml"] = [](CVemlNode& p_rxRoot) {
        CVemlNode* pxItem = p_rxRoot.AddChild(VT_HelpItem)->AddArgs({"-name", "unit", "Unit"});
        // The type is matched without regard to case. Short and medium tooltips are hidden, the
        // long text stays. The last two items vanish as a whole, one through a tooltip type among
        // its own arguments, the other through "-nodisplay".
        pxItem->AddChild(VT_HelpText)->AddArgs({"TYPE:TOOLTIPSHORT"})->AddChild(VT_Text)->AddArgs({"short"});
        pxItem->AddChild(VT_HelpText)->AddArgs({"type:TooltipMedium"})->AddChild(VT_Text)->AddArgs({"medium"});
        pxItem->AddChild(VT_HelpText)->AddArgs({"type:long"})->AddChild(VT_Text)->AddArgs({"long"});
        p_rxRoot.AddChild(VT_HelpItem)->AddArgs({"-name", "tip", "type:TOOLTIPSHORT"});
        p_rxRoot.AddChild(VT_HelpItem)->AddArgs({"-name", "quiet", "-nodisplay"})->AddChild(VT_P);
    };
    pxView->Navigate("help.veml");
    EXPECT_EQ(Words(pxView), "Unit long");
    std::vector<CVemlTopic> axTopics;
    // Hiding affects the display alone: the two hidden help items are still counted as topics
    // beside "unit". Each topic is a pair of name and title.
    EXPECT_EQ(pxView->BuildTopicTree(axTopics), 3);
    EXPECT_STREQ(axTopics[0].first.c_str(), "unit");
    EXPECT_STREQ(axTopics[0].second.c_str(), "Unit");
}

// A path changes only when its node names a redirect target found in the same document. A missing
// target, a path without a node and a file that cannot be had come back as given. Nothing has been
// navigated to yet, so "#old" has no current file to look in and stays too.
TEST_F(VemlView, RedirectionFollowsATargetThatExists)
{
    CTestVemlView* pxView = MakeView();
    pxView->m_xFiles["other.veml"] = [](CVemlNode& p_rxRoot) {
        p_rxRoot.AddChild(VT_Chapter)->AddArgs({"-name", "old", "-redirect", "new"});
        p_rxRoot.AddChild(VT_Chapter)->AddArgs({"-name", "gone", "-redirect", "nowhere"});
        p_rxRoot.AddChild(VT_Chapter)->AddArgs({"-name", "new"});
    };
    // clang-format off
    const struct { const char* m_pkPath; const char* m_pkResult; } axCases[] = {
        {"other.veml#old",  "other.veml#new"},
        {"other.veml#gone", "other.veml#gone"},
        {"other.veml",      "other.veml"},
        {"#old",            "#old"},
        {"../x.veml#old",   "../x.veml#old"},
    };
    // clang-format on
    for (const auto& krCase : axCases) {
        EXPECT_STREQ(pxView->GetRedirectedNodePath(krCase.m_pkPath).c_str(), krCase.m_pkResult) << krCase.m_pkPath;
    }
}

TEST_F(VemlView, MissingAndRefusedFilesShowDocumentNotFound)
{
    tltest::CLogCapture xLog;
    CTestVemlView* pxView = MakeView();
    pxView->SetDocRootPath("help/");
    // The root path is put in front of the typed name, so the builder is registered under the
    // joined name.
    pxView->m_xFiles["help/doc.veml"] = VemlTwoChapters;
    pxView->Navigate("doc.veml");
    EXPECT_STREQ(pxView->GetCurrentFolder().c_str(), "help/");
    pxView->Navigate("missing.veml#x");
    // The message shows the joined path without its node. The current file is emptied as well, so
    // a failed load does not leave the previous name in place.
    EXPECT_EQ(Words(pxView), "Document not found: help/missing.veml");
    EXPECT_TRUE(pxView->GetCurrentFile().IsEmpty());
    const std::vector<std::string> asPlain = tltest::CLogCapture::Texts(YLogHook::kpkDebugger);
    ASSERT_FALSE(asPlain.empty());
    EXPECT_EQ(asPlain.back(), "Error: Document not found 'help/missing.veml'");
    // The count is taken after the missing file, which did reach LoadDocument; the refused names
    // below must add nothing to it.
    const size_t iLoads = pxView->m_asLoads.size();
    // Names that leave the root are refused without a load; the name shows as typed.
    for (const char* pkPath : {"../secret.veml", "C:\\x.veml", "a/../../b.veml#n", "\\\\server\\x.veml"}) {
        pxView->Navigate(pkPath);
        // rfind with start 0 can match at the front alone, so a result of 0 means the text begins
        // with the message. The third path enters a folder before it climbs out of the root, which
        // a check of the first characters would miss.
        EXPECT_EQ(Words(pxView).rfind("Document not found:", 0), 0u) << pkPath;
    }
    EXPECT_EQ(pxView->m_asLoads.size(), iLoads);
}

TEST(VemlViewAlone, ResetStylesWithoutSkinFontsUsesTheFallbacks)
{
    // The window manager is shared, so one left by an earlier test is shut first; the next one can
    // then start with the platform set here.
    Weve::CWindowMgr::ShutStatic();
    CTestUIPlatform xPlatform;
    Weve::CWindowMgr::SetNextPlatform(&xPlatform);
    {
        // The inner block ends the view's life before the manager is shut, and the platform,
        // declared outside it, outlives both. The pointer to it is cleared last, as it would
        // dangle once the test returns.
        CVemlView xView;
        xView.ResetStyles();
        const CTextFontTable& krFonts = xView.GetFontTable();
        ASSERT_EQ(krFonts.NumFonts(), 6);
        for (int32_t i = 0; i < 6; ++i) {
            EXPECT_STREQ(krFonts.GetFace(i).c_str(), "Trebuchet MS");
        }
        CTextFloatStyle xStyle;
        ASSERT_TRUE(xView.GetDocument().GetStyle("h3", xStyle));
        EXPECT_EQ(xStyle.m_iFn, 3);
        EXPECT_EQ(xStyle.m_iMl, 10);
        EXPECT_EQ(xStyle.m_iPs, 6);
    }
    Weve::CWindowMgr::ShutStatic();
    Weve::CWindowMgr::SetNextPlatform(nullptr);
}

TEST_F(VemlView, ImagesStayInsideTheDocumentFolder)
{
    tltest::CLogCapture xLog;
    CTestVemlView* pxView = MakeView();
    pxView->SetDocRootPath("help/");
    pxView->m_xFiles["help/pics.veml"] = [](CVemlNode& p_rxRoot) {
        // The option stands before the file name and in mixed case, and still makes the picture
        // float right.
        p_rxRoot.AddChild(VT_Img)->AddArgs({"-RAlign", "pic.tga"});
        // Two steps up from "help/" lead out of the document folder, so this picture has to be
        // refused by name.
        p_rxRoot.AddChild(VT_Img)->AddArgs({"../../secret.tga"});
        // The colour argument contains a closing brace followed by more text. The word after it
        // must come out as plain text with no link.
        p_rxRoot.AddChild(VT_Color)->AddArgs({"red,su9}x"})->AddChild(VT_Text)->AddArgs({"word"});
    };
    pxView->Navigate("pics.veml");
    const CTextFloatItem* pxPic = Item(pxView, "help/pic.tga");
    ASSERT_NE(pxPic, nullptr);
    EXPECT_EQ(pxPic->m_iType, TFT_FloatRight);
    pxView->Relayout();
    EXPECT_TRUE(xLog.Has("Formatted text: image name 'help/../../secret.tga' refused"));
    // An attribute cannot end its group and open commands of its own.
    EXPECT_EQ(Item(pxView, "word")->m_iLink, 0);
}

TEST_F(VemlView, AHelpDocumentOnDiskShows)
{
    tltest::CTempDir xDir("vemlview");
    ASSERT_TRUE(xDir.Write("help/doc.veml", "\\{chapter -name a Alpha}one\\{chapter -name b Beta}two\\{/chapter}"));
    // This uses CVemlView itself, so the file goes through the view's own loading and not through
    // a builder.
    CVemlView* pxView = MakeOnDesktop<CVemlView>(300, 200);
    // generic_string gives forward slashes on every system; the slash at the end is needed because
    // file names are appended to the root.
    pxView->SetDocRootPath((xDir.Path().generic_string() + "/help/").c_str());
    pxView->Navigate("doc.veml#b");
    EXPECT_EQ(Words(pxView), "Beta two");
    // Sections are found without regard to case here, unlike with FindTopic. Argument 1 is the key
    // that follows "-name".
    EXPECT_STREQ(pxView->FindSection("B")->GetArgs()[1].c_str(), "b");
    pxView->Navigate("doc.veml");
    EXPECT_EQ(Words(pxView), "Alpha one Beta two");
}
