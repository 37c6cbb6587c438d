// The menu bar's layout and membership, and the sizable frame: its hit
// band, edge dragging within the limits (also with the pointer far off
// the screen), cursors by zone and its attributes.
#include "ControlTestSupport.h"
#include "wefa/wefaFrame.h"
#include "wefa/wefaMenu.h"

using namespace Weve;
using namespace wefatest;

namespace {

// Turns a point into a pair, which gtest can compare and print in full when a check fails.
std::pair<int32_t, int32_t> MfPt(const YPnt& p_krPnt)
{
    return {p_krPnt.x, p_krPnt.y};
}

// A bar button whose caption measures the given width, 10 high.
class CFixedDropButton : public CDropButton
{
public:
    explicit CFixedDropButton(int32_t p_iWidth) : m_iWidth(p_iWidth) {}
    // Replaces measuring the caption with a fixed size, so the expected layout can be worked out
    // by hand without knowing the font.
    void AutoSize(bool) override { SetSize(m_iWidth, 10); }
    int32_t m_iWidth;
};

class MenuFrame : public CControlTest
{
protected:
    // A frame of 100 x 100 at (50, 50) on the recording parent.
    CFrame* MakeFrame()
    {
        // Add() also registers the frame for the tear-down; a test that deletes the frame itself
        // has to take that entry out again.
        CFrame* pxFrame = Add<CFrame>();
        pxFrame->SetPos(50, 50);
        pxFrame->SetSize(100, 100);
        Mgr().Tick();
        return pxFrame;
    }
    // Hovers over the start point, presses, jumps to the end in a single move and releases. As
    // there are no moves in between, limits have to hold even for one very large step.
    void Drag(int32_t p_iFromX, int32_t p_iFromY, int32_t p_iToX, int32_t p_iToY)
    {
        // Apart from the last press: not a double click.
        Feed({{kiInMove, p_iFromX, p_iFromY, 400},
              {kiInLDown, p_iFromX, p_iFromY},
              {kiInMove, p_iToX, p_iToY},
              {kiInLUp, p_iToX, p_iToY}});
    }
};

}  // namespace

TEST_F(MenuFrame, TheBarLaysOutItsButtonsAndIsAsWideAsItsParent)
{
    CMenu* pxMenu = Add<CMenu>();
    pxMenu->UpdateVisualization();
    int32_t iCell = 0;
    int32_t iAscent = 0;
    int32_t iDescent = 0;
    CVisualizationMgr::Get()
        .GetVisualization(&m_xDevice, CFourCC("PRAC"))
        ->GetFontMetrics(FONT_Normal, iCell, iAscent, iDescent);
    // Integer arithmetic, multiplied before dividing, so the fraction is dropped in the same way
    // as in the expected height of the bar.
    EXPECT_EQ(MfPt(pxMenu->GetSize()), MfPt(YPnt(kiScreenWidth, iCell * 12 / 10)))
        << "no buttons: the font height x 1.2";

    auto* pxFirst = new CFixedDropButton(50);
    auto* pxSecond = new CFixedDropButton(70);
    EXPECT_EQ(pxMenu->AddDropButton(pxFirst), 0);
    EXPECT_EQ(pxMenu->AddDropButton(pxSecond), 1);
    pxMenu->UpdateVisualization();
    // Metric 46 of the default skin is 15; the text-box frame adds 2 + 2.
    EXPECT_EQ(MfPt(pxFirst->GetPos()), MfPt(YPnt(0, 0)));
    // The second button starts where the first ends: its width of 50 plus 15 gives 65.
    EXPECT_EQ(MfPt(pxSecond->GetPos()), MfPt(YPnt(65, 0)));
    // The same 15 widens the second button from 70 to 85, and the frame's 2 + 2 raise its height
    // from 10 to 14.
    EXPECT_EQ(MfPt(pxSecond->GetSize()), MfPt(YPnt(85, 14)));
    EXPECT_EQ(MfPt(pxMenu->GetSize()), MfPt(YPnt(kiScreenWidth, 15)));

    CDropButton xStranger;
    // -1 means that the button is not in the bar. 0 is a success, namely the removal of the last
    // button, as the later checks show.
    EXPECT_EQ(pxMenu->DeleteDropButton(&xStranger), -1);
    EXPECT_EQ(pxMenu->DeleteDropButton(pxFirst), 1) << "the number of buttons left";
    // Removing a button only detaches it; the object remains and the test has to delete it.
    EXPECT_EQ(pxFirst->GetParentHandle(), 0u);
    EXPECT_EQ(pxMenu->DeleteDropButton(pxFirst), -1);
    delete pxFirst;
    EXPECT_EQ(pxMenu->DeleteDropButton(pxSecond), 0);
    EXPECT_EQ(pxMenu->DeleteDropButton(pxSecond), -1) << "an empty menu";
    delete pxSecond;
}

TEST_F(MenuFrame, ANewFrame)
{
    CFrame* pxFrame = Add<CFrame>();
    EXPECT_EQ(MfPt(pxFrame->GetSize()), MfPt(YPnt(10, 10)));
    EXPECT_TRUE(pxFrame->GetSizable());
    EXPECT_EQ(MfPt(pxFrame->GetMinSize()), MfPt(YPnt(5, 5)));
    // -1 stands for no limit in that direction, as the dragging cases use it.
    EXPECT_EQ(MfPt(pxFrame->GetMaxSize()), MfPt(YPnt(-1, -1)));
    EXPECT_TRUE(pxFrame->HasFlag(WF_Transparent));
    EXPECT_EQ(pxFrame->GetClassDescription(), YStr("CFrame"));
}

TEST_F(MenuFrame, OnlyTheBorderBandHitsTheFrame)
{
    CFrame* pxFrame = MakeFrame();
    CRecWindow* pxInner = Make<CRecWindow>("inner");
    pxInner->SetPos(40, 40);
    pxInner->SetSize(20, 20);
    // The frame covers 50 to 150, so the child at (40, 40) inside it covers 90 to 110 on the
    // parent.
    pxFrame->AddChild(pxInner);
    struct SCase
    {
        YPnt m_xAt;
        const CWindow* m_pkHit;
    };
    // Points 3 and 4 inside the edge hit the frame, while points 6 inside fall through to the
    // parent. The child is hit although the frame's own interior is not, and one step outside the
    // frame belongs to the parent again.
    const SCase axCases[] = {
        {{53, 100}, pxFrame},     {{56, 100}, m_pxParent}, {{100, 146}, pxFrame},
        {{100, 144}, m_pxParent}, {{100, 100}, pxInner},   {{49, 100}, m_pxParent},
    };
    for (const SCase& krCase : axCases) {
        EXPECT_EQ(Mgr().GetWindowFromPoint(krCase.m_xAt), krCase.m_pkHit) << krCase.m_xAt.x << "," << krCase.m_xAt.y;
    }
}

TEST_F(MenuFrame, DraggingEdgesStaysWithinTheLimits)
{
    struct SCase
    {
        const char* m_pkWhat;
        YPnt m_xFrom;
        YPnt m_xTo;
        YPnt m_xMax;
        YPnt m_xPos;
        YPnt m_xSize;
    };
    // The edge goes to the pointer itself and not by the distance moved: from 52 to 20 the top
    // lands on 20, giving 150 - 20 = 130. The opposite edge stays at 150, so a minimum of 5 stops
    // the dragged one at 145. In the last case 150 + 32768 gives 32918, more than 16 signed bits
    // can hold.
    const SCase axCases[] = {
        {"top edge down to the minimum, the bottom stays", {100, 52}, {100, 200}, {-1, -1}, {50, 145}, {100, 5}},
        {"top edge up", {100, 52}, {100, 20}, {-1, -1}, {50, 20}, {100, 130}},
        {"right edge to the maximum", {148, 100}, {300, 100}, {120, -1}, {50, 50}, {120, 100}},
        {"left edge in to the minimum", {52, 100}, {300, 100}, {-1, -1}, {145, 50}, {5, 100}},
        {"bottom-right corner far off the screen", {148, 148}, {32767, 32767}, {300, 200}, {50, 50}, {300, 200}},
        {"top-left corner far off the screen", {52, 52}, {-32768, -32768}, {-1, -1}, {-32768, -32768}, {32918, 32918}},
    };
    for (const SCase& krCase : axCases) {
        SCOPED_TRACE(krCase.m_pkWhat);
        CFrame* pxFrame = MakeFrame();
        pxFrame->SetMaxSize(krCase.m_xMax);
        m_axLog.clear();
        Drag(krCase.m_xFrom.x, krCase.m_xFrom.y, krCase.m_xTo.x, krCase.m_xTo.y);
        EXPECT_EQ(MfPt(pxFrame->GetPos()), MfPt(krCase.m_xPos));
        EXPECT_EQ(MfPt(pxFrame->GetSize()), MfPt(krCase.m_xSize));
        // After the release no edge may still be held and the mouse capture must be gone, or later
        // input would keep going to the frame.
        EXPECT_EQ(pxFrame->GetResizeEdges(), 0);
        EXPECT_EQ(Mgr().NumCaptureEntries(), 0);
        const std::vector<std::string> asWho = Who("sFrmSize");
        ASSERT_FALSE(asWho.empty());
        EXPECT_EQ(asWho.front(), "parent");
        // Takes out the handle that MakeFrame() registered last, because the frame is deleted here
        // and the tear-down must not look for it. Each case needs a new frame at the starting
        // size.
        m_aiControls.pop_back();
        delete pxFrame;
    }
}

TEST_F(MenuFrame, AFixedFrameDoesNotSize)
{
    CFrame* pxFrame = MakeFrame();
    EXPECT_TRUE(pxFrame->SetAttrib("sizable", "0"));
    EXPECT_EQ(pxFrame->GetCursor(), CFrame::kiCursorArrow);
    // The same kind of drag widens a sizable frame; here the width has to stay at 100.
    Drag(148, 100, 250, 100);
    EXPECT_EQ(pxFrame->GetWidth(), 100);
    YStr sValue;
    EXPECT_TRUE(pxFrame->GetAttrib("sizable", sValue));
    EXPECT_EQ(sValue, YStr("0"));
}

TEST_F(MenuFrame, CursorsByZone)
{
    CFrame* pxFrame = MakeFrame();
    struct SCase
    {
        YPnt m_xAt;
        int32_t m_iCursor;
    };
    // clang-format off
    const SCase axCases[] = {
        {{52, 52}, CFrame::kiCursorNWSE},    {{148, 148}, CFrame::kiCursorNWSE},
        {{148, 52}, CFrame::kiCursorNESW},   {{52, 148}, CFrame::kiCursorNESW},
        {{52, 100}, CFrame::kiCursorSizeWE}, {{148, 100}, CFrame::kiCursorSizeWE},
        {{100, 52}, CFrame::kiCursorSizeNS}, {{100, 148}, CFrame::kiCursorSizeNS},
        {{100, 100}, CFrame::kiCursorArrow},
    };
    // clang-format on
    for (const SCase& krCase : axCases) {
        // Called directly, without hit testing. That allows the middle of the frame to be checked
        // too, which real pointer input would not reach because only the border band hits.
        pxFrame->OnMouseMove(krCase.m_xAt);
        EXPECT_EQ(pxFrame->GetCursor(), krCase.m_iCursor) << krCase.m_xAt.x << "," << krCase.m_xAt.y;
    }
}

TEST_F(MenuFrame, Attributes)
{
    CFrame* pxFrame = MakeFrame();
    YStr sValue;
    // The key for the maximum height is spelled heght_max, for setting as well as reading. The
    // more usual spelling below leaves the value at 300.
    EXPECT_TRUE(pxFrame->SetAttrib("heght_max", "300"));
    EXPECT_EQ(pxFrame->GetMaxSize().y, 300);
    EXPECT_TRUE(pxFrame->GetAttrib("heght_max", sValue));
    EXPECT_EQ(sValue, YStr("300"));
    pxFrame->SetAttrib("height_max", "50");
    EXPECT_EQ(pxFrame->GetMaxSize().y, 300) << "not a key of the frame";

    struct SCase
    {
        const char* m_pkKey;
        const char* m_pkValue;
        const char* m_pkReads;
    };
    // Values are held in range when they are set: a negative maximum becomes -1, no limit, while a
    // minimum is kept between 0 and 32767. Numbers too large for an int32_t end at the same
    // bounds.
    const SCase axCases[] = {
        {"width_min", "20", "20"},
        {"height_min", "30", "30"},
        {"width_max", "400", "400"},
        {"width_max", "-5", "-1"},
        {"width_min", "99999999999", "32767"},
        {"height_min", "-99999999999", "0"},
    };
    for (const SCase& krCase : axCases) {
        EXPECT_TRUE(pxFrame->SetAttrib(krCase.m_pkKey, krCase.m_pkValue));
        // Read back as text, which shows the value the frame really kept and not the string it was
        // given.
        EXPECT_TRUE(pxFrame->GetAttrib(krCase.m_pkKey, sValue));
        EXPECT_EQ(sValue, YStr(krCase.m_pkReads)) << krCase.m_pkKey << " " << krCase.m_pkValue;
    }
}
