// The script classes of the scrolling windows, the formatted-text window
// and the help view as scripts use them: a probe window of a script class
// makes them with "new" and runs one case per call, leaving its answer in
// its own text.
#include "ControlTestSupport.h"
#include "ScriptWindowSupport.h"
#include "wefa/wefaBarScrollWindow.h"
#include "wefa/wefaBasicScrollWindow.h"
#include "wefa/wefaTextFloatBox.h"
#include "wefa/wefaVemlView.h"
#include "wefa/wefaWindowMsg.h"
#include "zsl/zslProcess.h"
#include "zsl/zslScriptPath.h"
#include "zsl/zslVMError.h"

#include <string>

namespace {

using namespace Weve;

const char* const kpkScrollProbe = R"zsl(
class CScrollProbe inherit CWindow
    var ^CScrollWindow m_pxScroll;
    var ^CScrollWindow2 m_pxView;
    var ^CBasicScrollWindow m_pxBasic;
    var ^CTextFloatBox m_pxText;
    var ^CVemlView m_pxVeml;
    export constructor()
    endconstructor
    export destructor()
    enddestructor
    proc string B(bool p_b)
        if (p_b) then
            return "1";
        endif
        return "0";
    endproc
    proc string Bars()
        return B(m_pxScroll^.HasHScrollbar()) + m_pxScroll^.GetHScrollRange().ToString();
    endproc
    export proc bool Run(int p_iCase)
        var point xExact = {200, 50};
        var point xWide = {201, 50};
        var point xNarrow = {100, 50};
        var point xLarge = {400, 500};
        var point xHit = {3, -20};
        var ^CWindow pxAny;
        if (p_iCase == 1) then
            m_pxScroll = new CScrollWindow();
            AddChild(m_pxScroll);
            m_pxScroll^.SetSize(200, 200);
            m_pxView = new CScrollWindow2();
            AddChild(m_pxView);
            m_pxBasic = new CBasicScrollWindow();
            AddChild(m_pxBasic);
            m_pxBasic^.SetSize(50, 40);
            m_pxText = new CTextFloatBox();
            AddChild(m_pxText);
            m_pxText^.SetSize(200, 100);
            m_pxVeml = new CVemlView();
            AddChild(m_pxVeml);
            m_pxVeml^.SetSize(200, 100);
        endif
        if (p_iCase == 2) then
            m_pxScroll^.SetClientAreaSize(xExact);
            SetText(Bars() + "/");
            m_pxScroll^.SetClientAreaSize(xWide);
            SetText(GetText() + Bars() + "/");
            m_pxScroll^.SetClientAreaSize(xNarrow);
            SetText(GetText() + Bars() + "/" + m_pxScroll^.GetHSize().ToString());
        endif
        if (p_iCase == 3) then
            m_pxScroll^.SetClientAreaSize(xLarge);
            m_pxScroll^.SetScrollPos(50, 60);
        endif
        if (p_iCase == 4) then
            SetText(m_pxScroll^.GetHScrollPos().ToString() + "," + m_pxScroll^.GetVScrollPos().ToString());
        endif
        if (p_iCase == 5) then
            m_pxBasic^.SetClientAreaSize(xLarge);
            SetText(m_pxBasic^.SetHScrollPos(1000).ToString() + "," + m_pxBasic^.SetVScrollPos(-5).ToString() + "," + m_pxBasic^.GetVScrollRange().ToString());
        endif
        if (p_iCase == 6) then
            m_pxView^.SetScrollType(01b, 010b);
            SetText(B(m_pxView^.GetScrollType(01b) == 010b) + B(m_pxView^.HasScrollBar(01b)));
        endif
        if (p_iCase == 7) then
            pxAny = m_pxView;
            pxAny^.DeleteAllChildren();
        endif
        if (p_iCase == 8) then
            pxAny = m_pxText;
            pxAny^.DeleteAllChildren();
        endif
        if (p_iCase == 9) then
            pxAny = m_pxVeml;
            pxAny^.DeleteAllChildren();
        endif
        if (p_iCase == 10) then
            m_pxText^.AppendFromNativeString("Hello world", true);
        endif
        if (p_iCase == 13) then
            SetText(m_pxText^.HitTest(xHit, 0).ToString() + "," + m_pxText^.HitTest(xHit, 40).ToString());
        endif
        if (p_iCase == 11) then
            m_pxVeml^.SetDocRootPath(m_pxVeml^.GetText());
            SetText(m_pxVeml^.GetDocRootPath());
        endif
        if (p_iCase == 12) then
            m_pxVeml^.Navigate("doc.veml");
        endif
        return true;
    endproc
endclass
)zsl";

const char* const kpkHelpClass = R"zsl(
class CMyHelp inherit CVemlView
    export constructor()
    endconstructor
    export destructor()
    enddestructor
    export proc void OnClickNavigate(int p_iLinkIndex, string p_sLink)
        SetToolTipText(GetToolTipText() + "nav(" + p_iLinkIndex.ToString() + "," + p_sLink + ")");
    endproc
endclass
)zsl";

class ScrollBindScript : public wefatest::CScriptProbeTest
{
protected:
    void SetUp() override
    {
        CScriptProbeTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartProbe(std::string(kpkScrollProbe) + kpkHelpClass, "CScrollProbe"));
        ASSERT_EQ(Run(1), kiScriptTrue);
    }
    void TearDown() override
    {
        CScriptProbeTest::TearDown();
        CZslScriptPaths::SetRoots(nullptr, nullptr, nullptr, nullptr);
    }
    int32_t Run(int32_t p_iCase) { return CallRun(p_iCase); }
    std::string Text(int32_t p_iCase) { return CScriptProbeTest::Run(p_iCase); }
};

}  // namespace

TEST_F(ScrollBindScript, ScrollWindowBarsFollowTheClientWidth)
{
    // Exactly as wide as the viewport: no bar. One pixel wider: the bar,
    // whose 15 pixels make the client (kept at least as large as the
    // viewport, so 200 high) overflow downwards too, so the vertical bar
    // narrows the viewport to 185: a range of 16. Narrower: no bar and
    // range 0, the client kept as wide as the viewport was.
    EXPECT_EQ(Text(2), "00/116/00/185");
}

TEST_F(ScrollBindScript, SetScrollPosMovesViewportAndBarsTogether)
{
    auto* pxScroll = Child<CScrollWindow>(0);
    ASSERT_NE(pxScroll, nullptr);
    Run(3);
    EXPECT_EQ(Text(4), "50,60");
    EXPECT_EQ(pxScroll->GetHScrollBar()->GetScrollPos(), 50);
    EXPECT_EQ(pxScroll->GetVScrollBar()->GetScrollPos(), 60);
    // A new layout keeps the place: it scrolls to where the bars stand.
    pxScroll->SetSize(190, 190);
    EXPECT_EQ(Text(4), "50,60");
}

TEST_F(ScrollBindScript, BasicScrollWindowClampsToItsRange)
{
    // 400 x 500 in 50 x 40.
    EXPECT_EQ(Text(5), "350,0,460");
    auto* pxBasic = Child<CBasicScrollWindow>(2);
    ASSERT_NE(pxBasic, nullptr);
    EXPECT_EQ(wefatest::PntText(pxBasic->GetClientWindow()->GetStoredPos()), "-350,0");
}

TEST_F(ScrollBindScript, ScrollViewTypesByBar)
{
    EXPECT_EQ(Text(6), "10");
    EXPECT_EQ(Child<CScrollWindow2>(1)->GetScrollType(SB_Vert), ST_NEVER);
}

// A compiled script reaching the removed slot through a CWindow pointer
// fails the call with VM error 3 and leaves the children.
TEST_F(ScrollBindScript, DeleteAllChildrenIsRefusedOnScrollViews)
{
    Process().GetMonitor().m_bExceptionsDisabled = true;
    for (int32_t iCase : {7, 8, 9}) {
        CWindow* pxView = m_pxProbe->GetChildWindow(iCase == 7 ? 1 : iCase - 5);
        ASSERT_NE(pxView, nullptr) << iCase;
        const int32_t iChildren = pxView->NumChildWindows();
        EXPECT_EQ(Run(iCase), kiScriptFailed) << iCase;
        EXPECT_EQ(Process().GetMonitor().m_iLastVMError, 3) << iCase;
        EXPECT_EQ(pxView->NumChildWindows(), iChildren) << iCase;
    }
}

TEST_F(ScrollBindScript, TextFloatBoxMethodsReachTheTextWindow)
{
    auto* pxText = Child<CTextFloatBox>(3);
    ASSERT_NE(pxText, nullptr);
    Run(10);
    ASSERT_GT(pxText->GetDocument().NumItems(), 0);
    EXPECT_STREQ(pxText->GetDocument().GetItem(0).m_sText.c_str(), "Hello");
    // Laid out on the next frame; the point lies above the first word,
    // within a tolerance of 40 pixels.
    Mgr().Redraw();
    EXPECT_EQ(Text(13), "-1,0");
}

TEST_F(ScrollBindScript, DocRootPathIsKeptAsSetAndReadOnNavigate)
{
    tltest::CTempDir xDir("wefa_docroot_");
    ASSERT_TRUE(xDir.Write("one/doc.veml", "\\{chapter -name a Alpha}first"));
    ASSERT_TRUE(xDir.Write("two/doc.veml", "\\{chapter -name a Alpha}second"));
    const std::string sRoot = xDir.Path().generic_string();
    CZslScriptPaths::SetRoots(sRoot.c_str(), nullptr, nullptr, nullptr);
    auto* pxVeml = Child<CVemlView>(4);
    ASSERT_NE(pxVeml, nullptr);
    const auto fnShown = [pxVeml] {
        std::string sWords;
        const CTextFloatDocument& krDoc = pxVeml->GetDocument();
        for (int32_t i = 0; i < krDoc.NumItems(); ++i) {
            sWords += krDoc.GetItem(i).IsVisible() ? std::string(krDoc.GetItem(i).m_sText.c_str()) + " " : "";
        }
        return sWords;
    };
    pxVeml->SetText("one");
    EXPECT_EQ(Text(11), "one");
    Run(12);
    EXPECT_EQ(fnShown(), "Alpha first ");
    // The new root is answered as written; the document stays until Navigate.
    pxVeml->SetText("two/");
    EXPECT_EQ(Text(11), "two/");
    EXPECT_EQ(fnShown(), "Alpha first ");
    Run(12);
    EXPECT_EQ(fnShown(), "Alpha second ");
    // A root outside the script roots is refused and the old one kept.
    for (const char* pkRoot : {"..", "../two", "C:/Windows"}) {
        const tltest::CLogCapture xLog;
        pxVeml->SetText(pkRoot);
        EXPECT_EQ(Text(11), "two/") << pkRoot;
        EXPECT_TRUE(xLog.Has("SetDocRootPath: '" + std::string(pkRoot) + "' refused")) << pkRoot;
    }
    Run(12);
    EXPECT_EQ(fnShown(), "Alpha second ");
}

// A script help view's own OnClickNavigate hears the link click in place
// of the view's navigation.
TEST_F(ScrollBindScript, AScriptHelpViewHearsLinkClicks)
{
    tltest::CTempDir xDir("wefa_helplinks_");
    ASSERT_TRUE(xDir.Write("links.veml", "see \\{ref doc.veml#b}second\\{/ref} plain"));
    auto* pxHelp = dynamic_cast<CVemlView*>(MakeScriptWindow("CMyHelp"));
    ASSERT_NE(pxHelp, nullptr);
    m_pxDesktop->AddChild(pxHelp);
    pxHelp->SetSize(300, 100);
    pxHelp->SetDocRootPath(xDir.Path().generic_string().c_str());
    pxHelp->Navigate("links.veml");
    pxHelp->Relayout();
    const CTextFloatDocument& krDoc = pxHelp->GetDocument();
    const CTextFloatItem* pkLink = nullptr;
    for (int32_t i = 0; i < krDoc.NumItems() && pkLink == nullptr; ++i) {
        pkLink = krDoc.GetItem(i).m_sText == "second" ? &krDoc.GetItem(i) : nullptr;
    }
    ASSERT_NE(pkLink, nullptr);
    // Inside the link's word, clear of the 10 pixels of tolerance the words
    // before it get.
    const YPnt xAbs = pxHelp->GetAbsPos();
    const int32_t iWord =
        WefaPackPos(xAbs.x + static_cast<int32_t>(pkLink->m_fX) + 30, xAbs.y + static_cast<int32_t>(pkLink->m_fY) + 2);
    Mgr().SendMessage(WefaMakeMessage(UIMsg::sMMove, iWord, 0), pxHelp->GetHandle());
    Mgr().SendMessage(WefaMakeMessage(UIMsg::sMLUp, iWord, 0), pxHelp->GetHandle());
    EXPECT_STREQ(pxHelp->GetToolTipText().c_str(), "nav(0,doc.veml#b)");
    EXPECT_STREQ(pxHelp->GetCurrentFile().c_str(), (xDir.Path().generic_string() + "/links.veml").c_str());
}
