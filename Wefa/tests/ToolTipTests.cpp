// The tooltip window: kept inside its parent, sized to its text with a
// space of margin, painted with the skin's tooltip background and frame.
#include "ControlTestSupport.h"
#include "wefa/wefaToolTip.h"
#include "wefa/wefaVisualization.h"

using namespace Weve;
using namespace wefatest;

namespace {
class ToolTip : public CControlTest
{};
}  // namespace

TEST_F(ToolTip, StaysInsideItsParent)
{
    CToolTip* pxTip = Add<CToolTip>();
    EXPECT_STREQ(pxTip->GetText().c_str(), "Tooltip");
    EXPECT_FALSE(pxTip->HasFlag(WF_CanReceiveFocus));
    EXPECT_FALSE(pxTip->HasFlag(WF_MsgHitTest));
    // Placing runs the label's update, which sizes it to its text.
    pxTip->SetPos(0, 0);
    // Read only after the SetPos above, because the size is not settled before it.
    const int32_t iW = pxTip->GetWidth();
    const int32_t iH = pxTip->GetHeight();
    ASSERT_GT(iW, 0);
    struct SCase
    {
        int32_t m_iX, m_iY, m_iWantX, m_iWantY;
    };
    // The right and bottom limits are one less than an exact fit, so a column and a row stay free
    // there, while a negative position clamps to 0 on its own axis. The last case starts at the
    // limit and must not move.
    const SCase axCases[] = {
        {300, 100, kiScreenWidth - iW - 1, 100},
        {10, 235, 10, kiScreenHeight - iH - 1},
        {300, 235, kiScreenWidth - iW - 1, kiScreenHeight - iH - 1},
        {-7, 20, 0, 20},
        {30, -1, 30, 0},
        {kiScreenWidth - iW - 1, kiScreenHeight - iH - 1, kiScreenWidth - iW - 1, kiScreenHeight - iH - 1},
    };
    for (const SCase& krCase : axCases) {
        pxTip->SetPos(krCase.m_iX, krCase.m_iY);
        EXPECT_EQ(PntText(pxTip->GetPos()), PntText(YPnt(krCase.m_iWantX, krCase.m_iWantY)))
            << krCase.m_iX << "," << krCase.m_iY;
    }
}

TEST_F(ToolTip, WidthIsTextAndTwoSpaces)
{
    CToolTip* pxTip = Add<CToolTip>();
    pxTip->SetSize(1, 1);
    const int32_t iSpace = CBlockFontDevice::kiAdvance;
    pxTip->SetText("abcd");
    // True fits the width exactly, false only lets it grow: after the eight-letter text at 10
    // advances, "ab" stays at 10 with false and shrinks to 4 with true. The block font makes a
    // space as wide as a letter.
    pxTip->AutoSize(true);
    EXPECT_EQ(pxTip->GetWidth(), 4 * CBlockFontDevice::kiAdvance + 2 * iSpace);
    const int32_t iHeight = pxTip->GetHeight();
    EXPECT_GT(iHeight, 0);
    pxTip->SetText("abcdefgh");
    pxTip->AutoSize(false);
    EXPECT_EQ(pxTip->GetWidth(), 8 * CBlockFontDevice::kiAdvance + 2 * iSpace);
    pxTip->SetText("ab");
    pxTip->AutoSize(false);
    EXPECT_EQ(pxTip->GetWidth(), 8 * CBlockFontDevice::kiAdvance + 2 * iSpace);
    pxTip->AutoSize(true);
    EXPECT_EQ(pxTip->GetWidth(), 2 * CBlockFontDevice::kiAdvance + 2 * iSpace);
    EXPECT_EQ(pxTip->GetHeight(), iHeight);
}

TEST_F(ToolTip, PaintsTooltipBackgroundAndFrame)
{
    CToolTip* pxTip = Add<CToolTip>();
    pxTip->SetText("ab");
    pxTip->SetPos(20, 30);
    Redraw();
    const int32_t iR = 20 + pxTip->GetWidth() - 1;
    const int32_t iB = 30 + pxTip->GetHeight() - 1;
    // The background is sampled at (22, 32), two pixels inside the corner, which needs a height
    // above 4 to stay clear of the lower frame edge.
    ASSERT_GT(pxTip->GetHeight(), 4);
    CVisualization* pxSkin = CVisualizationMgr::Get().GetVisualization(&m_xDevice, pxTip->GetVisualizationId());
    ASSERT_NE(pxSkin, nullptr);
    const YColor xBack = pxSkin->GetColor(COL_BackgroundToolTip);
    const YColor xFrame = pxSkin->GetColor(COL_Line);
    // Were both colours equal, the background and frame checks could not tell one from the other.
    ASSERT_NE(xBack.GetARGB(), xFrame.GetARGB());
    // The device keeps four bits a channel.
    EXPECT_EQ(Pixel(22, 32).GetARGB() & 0xF0F0F0F0u, xBack.GetARGB() & 0xF0F0F0F0u);
    for (const YPnt& krEdge : {YPnt(20, 30), YPnt(iR, 30), YPnt(20, iB), YPnt(iR, iB), YPnt(25, 30)}) {
        EXPECT_EQ(Pixel(krEdge.x, krEdge.y).GetARGB() & 0xF0F0F0F0u, xFrame.GetARGB() & 0xF0F0F0F0u)
            << krEdge.x << "," << krEdge.y;
    }
}
