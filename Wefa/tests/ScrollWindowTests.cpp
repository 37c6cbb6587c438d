// The scrolled item view: which bars show, the offset kept inside the
// content, modes and their attribute words, the wheel, and the bars kept
// through child removal.
#include "TextFloatTestSupport.h"
#include "wefa/wefaScrollWindow.h"

using namespace Weve;
using namespace wefatest;

namespace {

class ScrollWindow : public CWindowTest
{
protected:
    CScrollWindow2* MakeView()
    {
        CScrollWindow2* pxView = Make<CScrollWindow2>();
        EXPECT_EQ(PntText(pxView->GetSize()), "200,200");
        return pxView;
    }
    static bool BarVisible(const CScrollWindow2* p_pkView, int32_t p_iBar)
    {
        return p_pkView->GetScrollBar(p_iBar)->HasFlag(WF_Visible);
    }
};

struct SBarCase
{
    int32_t m_iWidth;
    int32_t m_iHeight;
    bool m_bHorz;
    bool m_bVert;
};

}  // namespace

TEST_F(ScrollWindow, AutoModeShowsTheBarsTheContentNeeds)
{
    // clang-format off
    const SBarCase axCases[] = {
        {100, 100, false, false},
        {100, 300, false, true},
        {190, 300, true,  true},   // the vertical bar took 15 of the width
        {300, 100, true,  false},
        {190, 190, false, false},
        {100, 100, false, false},  // back again: both hidden
    };
    // clang-format on
    CScrollWindow2* pxView = MakeView();
    for (const SBarCase& krCase : axCases) {
        pxView->SetContentSize(krCase.m_iWidth, krCase.m_iHeight);
        EXPECT_EQ(pxView->HasScrollBar(SB_Horz), krCase.m_bHorz) << krCase.m_iWidth << "x" << krCase.m_iHeight;
        EXPECT_EQ(pxView->HasScrollBar(SB_Vert), krCase.m_bVert) << krCase.m_iWidth << "x" << krCase.m_iHeight;
        EXPECT_EQ(BarVisible(pxView, SB_Horz), krCase.m_bHorz);
        EXPECT_EQ(BarVisible(pxView, SB_Vert), krCase.m_bVert);
    }
    // Both shown: the bars sit at the bottom and right edges, short of the corner.
    pxView->SetContentSize(190, 300);
    const CScrollBar* pxBarV = pxView->GetScrollBar(SB_Vert);
    const CScrollBar* pxBarH = pxView->GetScrollBar(SB_Horz);
    EXPECT_EQ(PntText(pxBarV->GetStoredPos()), "185,0");
    EXPECT_EQ(PntText(pxBarV->GetSize()), "15,185");
    EXPECT_EQ(PntText(pxBarH->GetStoredPos()), "0,185");
    EXPECT_EQ(PntText(pxBarH->GetSize()), "185,15");
    // Range content - 1 and page the visible height: the limit is the overflow.
    EXPECT_EQ(pxBarV->GetScrollRange(), 299);
    EXPECT_EQ(pxBarV->GetPageSize(), 185);
    EXPECT_EQ(pxBarV->GetScrollLimit(), 115);
    pxView->ScrollToV(1000);
    Mgr().Tick();
    EXPECT_EQ(pxView->GetScrollPosV(), 115);
}

TEST_F(ScrollWindow, NeverAndAlwaysModes)
{
    CScrollWindow2* pxView = MakeView();
    pxView->SetScrollType(SB_Vert, ST_NEVER);
    pxView->SetScrollType(SB_Horz, ST_ALWAYS);
    pxView->SetContentSize(100, 300);
    EXPECT_FALSE(pxView->HasScrollBar(SB_Vert));
    EXPECT_FALSE(BarVisible(pxView, SB_Vert));
    EXPECT_TRUE(pxView->HasScrollBar(SB_Horz));
    EXPECT_TRUE(BarVisible(pxView, SB_Horz));
    // Without a shown bar nothing scrolls the content.
    pxView->ScrollToV(50);
    Mgr().Tick();
    EXPECT_EQ(pxView->GetScrollPosV(), 0);
    EXPECT_EQ(PntText(pxView->GetClientOffset()), "0,0");
    // Out-of-range modes are not stored.
    pxView->SetScrollType(SB_Vert, ST_NUMTYPES);
    EXPECT_EQ(pxView->GetScrollType(SB_Vert), ST_NEVER);
}

TEST_F(ScrollWindow, ScrollingMovesTheOffsetAndShrinkingPullsItBack)
{
    CScrollWindow2* pxView = MakeView();
    pxView->SetContentSize(100, 300);
    pxView->ScrollToV(1000);
    Mgr().Tick();
    EXPECT_EQ(pxView->GetScrollPosV(), 100);
    EXPECT_EQ(PntText(pxView->GetClientOffset()), "0,-100");
    // The bar stays fixed at the right edge while the content moves.
    EXPECT_EQ(PntText(pxView->GetScrollBar(SB_Vert)->GetStoredPos()), "185,100");
    pxView->SetContentSize(100, 250);
    Mgr().Tick();
    EXPECT_EQ(PntText(pxView->GetClientOffset()), "0,-50");
    EXPECT_EQ(pxView->GetScrollPosV(), 50);
    pxView->SetContentSize(100, 100);
    Mgr().Tick();
    EXPECT_EQ(PntText(pxView->GetClientOffset()), "0,0");
}

TEST_F(ScrollWindow, WheelMovesTheBarBySteps)
{
    CScrollWindow2* pxView = MakeView();
    pxView->SetContentSize(100, 1000);
    pxView->GetScrollBar(SB_Horz)->SetScrollSpeed(10);
    Mgr().SendMessage(WefaMakeMessage(UIMsg::sMWheel, -240, 0), pxView->GetHandle());
    EXPECT_EQ(pxView->GetScrollBar(SB_Vert)->GetScrollPos(), 20);
    // The word as input translation makes it: the delta in 16 unsigned bits.
    Mgr().SendMessage(WefaMakeMessage(UIMsg::sMWheel, 0xFFFF & -240, 0), pxView->GetHandle());
    EXPECT_EQ(pxView->GetScrollBar(SB_Vert)->GetScrollPos(), 40);
    Mgr().SendMessage(WefaMakeMessage(UIMsg::sMWheel, 120, 0), pxView->GetHandle());
    EXPECT_EQ(pxView->GetScrollBar(SB_Vert)->GetScrollPos(), 30);
    Mgr().Tick();
    EXPECT_EQ(PntText(pxView->GetClientOffset()), "0,-30");
}

TEST_F(ScrollWindow, ScrollTypeAttributesTakeOnlyTheirWords)
{
    CScrollWindow2* pxView = MakeView();
    YStr sValue;
    // clang-format off
    const struct { const char* m_pkKey; const char* m_pkValue; const char* m_pkRead; } axCases[] = {
        {"scrolltype_v", "never",    "never"},
        {"scrolltype_v", "sideways", "never"},
        {"scrolltype_v", "Always",   "never"},
        {"scrolltype_v", "always",   "always"},
        {"scrolltype_h", "",         "auto"},
        {"scrolltype_h", "never",    "never"},
    };
    // clang-format on
    for (const auto& krCase : axCases) {
        EXPECT_TRUE(pxView->SetAttrib(krCase.m_pkKey, krCase.m_pkValue));
        ASSERT_TRUE(pxView->GetAttrib(krCase.m_pkKey, sValue));
        EXPECT_STREQ(sValue.c_str(), krCase.m_pkRead) << krCase.m_pkKey << "=" << krCase.m_pkValue;
    }
    EXPECT_EQ(pxView->GetScrollType(SB_Vert), ST_ALWAYS);
    // Other keys go to the window.
    EXPECT_TRUE(pxView->SetAttrib("width", "150"));
    EXPECT_EQ(pxView->GetWidth(), 150);
}

TEST_F(ScrollWindow, RemovingAllChildrenKeepsTheBars)
{
    CScrollWindow2* pxView = MakeView();
    pxView->AddChild(Make<CRecWindow>("one"));
    pxView->AddChild(Make<CRecWindow>("two"));
    EXPECT_EQ(pxView->NumChildWindows(), 4);
    pxView->RemoveAllChildren();
    EXPECT_EQ(pxView->NumChildWindows(), 2);
    pxView->AddChild(Make<CRecWindow>("three"));
    pxView->DeleteAllChildren();
    ASSERT_EQ(pxView->NumChildWindows(), 2);
    EXPECT_NE(pxView->GetChildIndex(pxView->GetScrollBar(SB_Horz)->GetHandle()), -1);
    EXPECT_NE(pxView->GetChildIndex(pxView->GetScrollBar(SB_Vert)->GetHandle()), -1);
    pxView->SetContentSize(100, 300);
    EXPECT_TRUE(BarVisible(pxView, SB_Vert));
}
