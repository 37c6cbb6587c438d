/*
 * Checks the tree that divides a rectangle among named boxes of fixed, proportional and filling
 * size, with the axis changing at each level. A test adds boxes under a named parent, may attach
 * windows to them, calls Layout and compares box rectangles or the geometry the windows received.
 * The window class here only records what it is given, except that it can insist on a minimum
 * width. Failure cases check the log line and that the tree remains usable.
 */
#include "testing/tlLogCapture.h"
#include "wefa/wefaBoxLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Weve;

namespace {
// A window that keeps a minimum size, as real windows clamp theirs.
class CLayoutTestWindow : public CLayoutWindow
{
public:
    explicit CLayoutTestWindow(int32_t p_iMinWidth = 0) : m_iMinWidth(p_iMinWidth) {}
    void SetSize(int32_t p_iWidth, int32_t p_iHeight) override
    {
        // The width kept can exceed the width asked for, so the layout has to read it back with
        // GetWidth before it can centre the window.
        m_iWidth = std::max(p_iWidth, m_iMinWidth);
        m_iHeight = p_iHeight;
    }
    int32_t GetWidth() const override { return m_iWidth; }
    int32_t GetHeight() const override { return m_iHeight; }
    void SetPos(int32_t p_iX, int32_t p_iY) override
    {
        m_iX = p_iX;
        m_iY = p_iY;
    }
    int32_t m_iMinWidth;
    int32_t m_iWidth = -1, m_iHeight = -1, m_iX = -1, m_iY = -1;
};

void LayoutExpectBox(CBoxLayout& p_rxLayout, const char* p_pkName, float p_fX, float p_fY, float p_fW, float p_fH)
{
    const CLayoutBox* pxBox = p_rxLayout.FindBox(p_pkName);
    // ASSERT leaves this helper alone, not the calling test, which goes on with its next check.
    ASSERT_NE(pxBox, nullptr) << p_pkName;
    EXPECT_EQ(pxBox->m_fX, p_fX) << p_pkName;
    EXPECT_EQ(pxBox->m_fY, p_fY) << p_pkName;
    EXPECT_EQ(pxBox->m_fWidth, p_fW) << p_pkName;
    EXPECT_EQ(pxBox->m_fHeight, p_fH) << p_pkName;
}
}  // namespace

TEST(BoxLayout, FixedPropAndFillShareTheExtent)
{
    CBoxLayout xLayout("root");
    ASSERT_NE(xLayout.AddBox("root", BT_Fixed, 50.0f, "a"), nullptr);
    ASSERT_NE(xLayout.AddBox("root", BT_Prop, 0.5f, "b"), nullptr);
    ASSERT_NE(xLayout.AddBox("root", BT_Fill, 1.0f, "c"), nullptr);
    ASSERT_NE(xLayout.AddBox("root", BT_Fill, 3.0f, "d"), nullptr);
    CLayoutTestWindow xWindow;
    ASSERT_TRUE(xLayout.AttachWindow(&xWindow, "d"));
    // The fixed box takes 50 of 300. Half of the remaining 250 is 125, and the other 125 is shared
    // 1 to 3 as 31.25 and 93.75. The edge at 206.25 becomes 206, so the widths are 31 and 94 and
    // still add up to 300.
    xLayout.Layout(0, 0, 300, 100);
    LayoutExpectBox(xLayout, "a", 0, 0, 50, 100);
    LayoutExpectBox(xLayout, "b", 50, 0, 125, 100);
    LayoutExpectBox(xLayout, "c", 175, 0, 31, 100);
    LayoutExpectBox(xLayout, "d", 206, 0, 94, 100);
    EXPECT_EQ(xWindow.m_iWidth, 94);
    EXPECT_EQ(xWindow.m_iX, 206);
}

TEST(BoxLayout, RoundingKeepsSharedEdges)
{
    CBoxLayout xLayout("root");
    CLayoutBox* pxBox = xLayout.AddBox("root", BT_Fixed, 1.0f, "box");
    pxBox->m_fX = 0.0f;
    pxBox->m_fWidth = 10.995f;
    xLayout.RoundBox(*pxBox);
    EXPECT_EQ(pxBox->m_fWidth, 11.0f);
    // The left edge 0.985 drops to 0 and the right edge 2.985 to 2, so the width stays 2. Above,
    // 10.995 went up to 11: a value is cut down unless it is very close to the next whole number.
    pxBox->m_fX = 0.985f;
    pxBox->m_fWidth = 2.0f;
    xLayout.RoundBox(*pxBox);
    EXPECT_EQ(pxBox->m_fX, 0.0f);
    EXPECT_EQ(pxBox->m_fWidth, 2.0f);
}

TEST(BoxLayout, PaddingShrinksAndCentresTheWindow)
{
    CBoxLayout xLayout("root");
    CLayoutTestWindow xWindow;
    CLayoutTestWindow xStubborn(96);
    CLayoutTestWindow xOther;
    xLayout.AddBox("root", BT_Fixed, 100.0f, "one");
    xLayout.AddBox("root", BT_Fixed, 100.0f, "two");
    ASSERT_TRUE(xLayout.AttachWindow(&xWindow, "one"));
    ASSERT_TRUE(xLayout.AttachWindow(&xStubborn, "two"));
    xLayout.Layout(10, 20, 200, 30);
    // New padding reaches the attached windows at once, without another Layout call. It counts on
    // both sides: 100 - 2 x 4 = 92 and 30 - 2 x 2 = 26.
    xLayout.SetCellPadding(4, 2);
    EXPECT_EQ(xWindow.m_iWidth, 92);
    EXPECT_EQ(xWindow.m_iHeight, 26);
    EXPECT_EQ(xWindow.m_iX, 14);
    EXPECT_EQ(xWindow.m_iY, 22);
    EXPECT_EQ(xStubborn.m_iWidth, 96);
    // The second box starts at 110 and is 100 wide. Its window was offered 92 but keeps 96, so it
    // is centred with (100 - 96) / 2 = 2 on the left.
    EXPECT_EQ(xStubborn.m_iX, 112);

    tltest::CLogCapture xLog;
    // A box holds one window. The second is refused until the first is detached, as the last line
    // of this test shows.
    EXPECT_FALSE(xLayout.AttachWindow(&xOther, "one"));
    EXPECT_TRUE(tltest::CLogCapture::Has("CBoxLayout: there is already a window associated with this name - one"));
    EXPECT_FALSE(xLayout.AttachWindow(&xOther, "three"));
    EXPECT_TRUE(tltest::CLogCapture::Has("CBoxLayout: no box with this name found - three"));
    EXPECT_TRUE(xLayout.DetachWindow(&xWindow));
    EXPECT_FALSE(xLayout.DetachWindow(&xWindow));
    EXPECT_TRUE(xLayout.AttachWindow(&xOther, "one"));
}

TEST(BoxLayout, UnknownStyleKeepsItsRectButLaysOutItsChildren)
{
    CBoxLayout xLayout("root");
    xLayout.AddBox("root", BT_Fixed, 10.0f, "a");
    CLayoutBox* pxOdd = xLayout.AddBox("root", 7, 1.0f, "odd");
    xLayout.AddBox("root", BT_Fixed, 20.0f, "b");
    xLayout.AddBox("odd", BT_Fill, 1.0f, "inner1");
    xLayout.AddBox("odd", BT_Fill, 1.0f, "inner2");
    // The rectangle is set by hand because the layout does not compute one for style 7. The box
    // also takes no room: "b" follows "a" directly at 10.
    pxOdd->m_fX = 100.0f;
    pxOdd->m_fY = 5.0f;
    pxOdd->m_fWidth = 40.0f;
    pxOdd->m_fHeight = 30.0f;
    xLayout.Layout(0, 0, 200, 50);
    LayoutExpectBox(xLayout, "odd", 100, 5, 40, 30);
    LayoutExpectBox(xLayout, "b", 10, 0, 20, 50);
    // The children split the kept rectangle along the other axis: height 30 gives 15 each, at y 5
    // and 20.
    LayoutExpectBox(xLayout, "inner1", 100, 5, 40, 15);
    LayoutExpectBox(xLayout, "inner2", 100, 20, 40, 15);
}

TEST(BoxLayout, AxesAlternateOverThreeLevels)
{
    // The second argument starts the root on the vertical axis; without it the other tests divide
    // the width first.
    CBoxLayout xLayout("root", 1);
    xLayout.AddBox("root", BT_Fixed, 20.0f, "top");
    xLayout.AddBox("root", BT_Fill, 1.0f, "rest");
    xLayout.AddBox("rest", BT_Fixed, 30.0f, "left");
    xLayout.AddBox("rest", BT_Fill, 1.0f, "right");
    xLayout.AddBox("right", BT_Prop, 0.25f, "upper");
    xLayout.AddBox("right", BT_Fill, 1.0f, "lower");
    xLayout.Layout(0, 0, 130, 100);
    LayoutExpectBox(xLayout, "top", 0, 0, 130, 20);
    LayoutExpectBox(xLayout, "rest", 0, 20, 130, 80);
    LayoutExpectBox(xLayout, "left", 0, 20, 30, 80);
    LayoutExpectBox(xLayout, "right", 30, 20, 100, 80);
    // The quarter is taken of the parent's 80, not of the full height: 20, which leaves 60 for
    // "lower".
    LayoutExpectBox(xLayout, "upper", 30, 20, 100, 20);
    LayoutExpectBox(xLayout, "lower", 30, 40, 100, 60);
}

TEST(BoxLayout, MissingParentLogsAndLeavesTheTree)
{
    CBoxLayout xLayout("root");
    xLayout.AddBox("root", BT_Fill, 1.0f, "only");
    tltest::CLogCapture xLog;
    EXPECT_EQ(xLayout.AddBox("ghost", BT_Fixed, 5.0f, "x"), nullptr);
    EXPECT_TRUE(tltest::CLogCapture::Has("CBoxLayout::AddBox(ghost,...) failed!"));
    EXPECT_EQ(xLayout.FindBox("x"), nullptr);
    // After the refused box the layout must still work, with the one real box filling the whole
    // area.
    xLayout.Layout(0, 0, 64, 32);
    LayoutExpectBox(xLayout, "only", 0, 0, 64, 32);
}

TEST(BoxLayout, HostileScalesReachWindowsClamped)
{
    const float afScales[] = {1e30f, -1e30f, std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN(), static_cast<float>(1e300)};
    for (const float fScale : afScales) {
        for (const int32_t iStyle : {BT_Fixed, BT_Prop, BT_Fill}) {
            CBoxLayout xLayout("root");
            xLayout.AddBox("root", iStyle, fScale, "huge");
            // The following box gets its position and share from what the extreme one leaves, so a
            // bad value could spread to it.
            xLayout.AddBox("root", BT_Fill, 1.0f, "after");
            CLayoutTestWindow xHuge;
            CLayoutTestWindow xAfter;
            xLayout.AttachWindow(&xHuge, "huge");
            xLayout.AttachWindow(&xAfter, "after");
            xLayout.Layout(0, 0, 100, 50);
            // Twice this padding does not fit in 32 bits, so the padding arithmetic is tested
            // together with the scales.
            xLayout.SetCellPadding(0x7FFFFFFF, -0x7FFFFFFF);
            for (const CLayoutTestWindow* pxWindow : {&xHuge, &xAfter}) {
                // Widened to 64 bits first, because the absolute value of INT_MIN does not fit in
                // an int.
                EXPECT_LE(std::abs(static_cast<int64_t>(pxWindow->m_iX)), 1 << 30) << fScale;
                EXPECT_LE(std::abs(static_cast<int64_t>(pxWindow->m_iWidth)), 1 << 30) << fScale;
            }
        }
    }
}
