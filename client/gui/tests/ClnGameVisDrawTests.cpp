/*
 * Draws the game skin's frames, backgrounds, texts and controls onto a small in-memory device and
 * checks single pixels or recorded text calls. Each picture part gets a colour made from its set
 * and part number, so one pixel tells which picture was used and where it landed. A test builds a
 * canvas, puts in the pictures or colours it needs, calls one drawing method and reads the result
 * back. Tests that draw several cases on one canvas clear the device or its text list between
 * them, since both keep what earlier calls left.
 */
#include "ClnGameVisTestSupport.h"
#include "testing/tlLogCapture.h"
#include "wefa/wefaVisMetrics.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Weve;
using cln::CGameVisualization;
using gamevistest::CSkin;
using gamevistest::SCanvas;

namespace {
// Corners 2 x 2, top and bottom 3 wide, sides 3 high, centre 4 x 4.
constexpr int32_t kaiGameDrawSizes[9][2] = {{2, 2}, {3, 2}, {2, 2}, {2, 3}, {4, 4}, {2, 3}, {2, 2}, {3, 2}, {2, 2}};

// Joins the canvas with a skin on the same device. The base class is constructed before the
// members, so the device already exists when m_xSkin takes its address.
struct SGameDraw : SCanvas
{
    SGameDraw(int32_t p_iWidth, int32_t p_iHeight) : SCanvas(p_iWidth, p_iHeight) { m_xSkin.SetDefaultColors(); }
    // Each set's parts coloured 0xF000 + set * 16 + part.
    void PutSets()
    {
        for (int32_t iSet = 0; iSet < CGameVisualization::SET_Count; ++iSet) {
            // Parts 0 to 8 fit in the lowest hex digit and the set number sits above it: set 3,
            // part 4 is 0xF034. The leading F keeps the pixels opaque.
            m_xSkin.PutSet(iSet, kaiGameDrawSizes, static_cast<uint16_t>(0xF000 + iSet * 16));
        }
    }
    // Must use the same formula as PutSets, or the checks would look for colours that were never
    // drawn.
    static uint16_t SetColour(int32_t p_iSet, int32_t p_iPart)
    {
        return static_cast<uint16_t>(0xF000 + p_iSet * 16 + p_iPart);
    }

    CSkin m_xSkin{&m_xDevice};
};
}  // namespace

TEST(GameVisDraw, NinePartFrameDrawsCornersAndClippedEdgesButNoCentre)
{
    SGameDraw xS(12, 10);
    xS.PutSets();
    // 10 x 9 at (1, 1): the top edge runs 6 pixels (two copies), the sides 5 (two copies, the second cut).
    xS.m_xSkin.DrawFrame(xS.m_xContext, YRct(1, 1, 11, 10), FT_ToolTip, 0);
    // The rectangle's right and bottom edges are exclusive, so the frame covers x 1 to 10 and y 1
    // to 9. The corners take two pixels at each end, leaving x 3 to 8 for the top edge and y 3 to
    // 7 for the sides.
    const auto fnAt = [&xS](int32_t x, int32_t y) { return xS.At(x, y); };
    EXPECT_EQ(fnAt(1, 1), SGameDraw::SetColour(0, 0));
    EXPECT_EQ(fnAt(9, 1), SGameDraw::SetColour(0, 2));
    EXPECT_EQ(fnAt(10, 2), SGameDraw::SetColour(0, 2));
    EXPECT_EQ(fnAt(3, 1), SGameDraw::SetColour(0, 1));
    // Last column of the top edge's second copy, directly before the right corner starts at x 9.
    EXPECT_EQ(fnAt(8, 2), SGameDraw::SetColour(0, 1));
    EXPECT_EQ(fnAt(1, 8), SGameDraw::SetColour(0, 6));
    EXPECT_EQ(fnAt(10, 9), SGameDraw::SetColour(0, 8));
    EXPECT_EQ(fnAt(5, 9), SGameDraw::SetColour(0, 7));
    EXPECT_EQ(fnAt(1, 3), SGameDraw::SetColour(0, 3));
    // Last row of the left side. The first copy covers y 3 to 5; the second has room for only two
    // of its three rows.
    EXPECT_EQ(fnAt(2, 7), SGameDraw::SetColour(0, 3));
    EXPECT_EQ(fnAt(10, 7), SGameDraw::SetColour(0, 5));
    EXPECT_EQ(fnAt(5, 5), 0) << "the centre is the background's";
    EXPECT_EQ(fnAt(0, 0), 0);
    EXPECT_EQ(fnAt(11, 9), 0);
}

TEST(GameVisDraw, FrameTypesPickTheirSetWithTheDisabledLooks)
{
    // Frame types mostly serve as set numbers themselves. The exceptions are the point of the
    // table: a disabled text box has its own set, normal and active buttons share one disabled
    // set, and a sizable window uses the fixed window's pictures. Tooltip, hovered and pressed
    // frames ignore the disabled flag.
    const struct
    {
        int32_t m_iType;
        int32_t m_iDisabled;
        int32_t m_iSet;  // -1: nothing drawn
    } axCases[] = {
        {FT_None, 0, -1},
        {FT_NumFrameTypes, 0, -1},
        {FT_ToolTip, 1, FT_ToolTip},
        {FT_TextBox, 0, FT_TextBox},
        {FT_TextBox, 1, CGameVisualization::SET_TextBoxDisabled},
        {FT_BtnUp, 0, FT_BtnUp},
        {FT_BtnUp, 1, CGameVisualization::SET_ButtonDisabled},
        {FT_BtnUpActive, 0, FT_BtnUp},
        {FT_BtnUpActive, 1, CGameVisualization::SET_ButtonDisabled},
        {FT_BtnUpHovered, 1, FT_BtnUpHovered},
        {FT_BtnDown, 1, FT_BtnDown},
        {FT_WindowSizable, 0, FT_WindowFixed},
        {FT_WindowFixed, 0, FT_WindowFixed},
        {FT_Custom5Down, 0, FT_Custom5Down},
    };
    for (const auto& xCase : axCases) {
        // A new canvas for each case, so the blank check for the types that draw nothing cannot
        // see an earlier frame.
        SGameDraw xS(8, 8);
        xS.PutSets();
        xS.m_xSkin.DrawFrame(xS.m_xContext, YRct(0, 0, 8, 8), xCase.m_iType, xCase.m_iDisabled);
        if (xCase.m_iSet < 0) {
            EXPECT_TRUE(xS.Blank()) << xCase.m_iType;
        } else {
            EXPECT_EQ(xS.At(0, 0), SGameDraw::SetColour(xCase.m_iSet, 0)) << xCase.m_iType << "/" << xCase.m_iDisabled;
            // The opposite corner is checked as well, so a frame that mixes parts of two sets
            // fails.
            EXPECT_EQ(xS.At(7, 7), SGameDraw::SetColour(xCase.m_iSet, 8)) << xCase.m_iType << "/" << xCase.m_iDisabled;
        }
    }
}

TEST(GameVisDraw, FrameInsetsByType)
{
    SGameDraw xS(4, 4);
    xS.PutSets();
    // Top-left 5 x 6, top-right 7 wide, bottom-centre 3 high; the window set lacks its centre-right.
    xS.m_xSkin.Put(FT_TabActive, 0, 5, 6, 1);
    // Unusual sizes show which part each inset is read from. For the tab, left 5 and top 6 can
    // come only from part 0, right 7 only from part 2 and bottom 3 only from part 7.
    xS.m_xSkin.Put(FT_TabActive, 2, 7, 1, 1);
    xS.m_xSkin.Put(FT_TabActive, 7, 1, 3, 1);
    // For the group box, left and top come from the edge parts instead: part 3 gives 6 and part 1
    // gives 9, although its corner is 2 x 2.
    xS.m_xSkin.Put(FT_GroupBox, 3, 6, 1, 1);
    xS.m_xSkin.Put(FT_GroupBox, 1, 1, 9, 1);
    // An empty part gives an inset of 0 and does not fall back to the 2-pixel corners above and
    // below it.
    xS.m_xSkin.Put(FT_WindowFixed, 5, 0, 0, 1);
    const struct
    {
        int32_t m_iType;
        YRct m_xInsets;
    } axCases[] = {
        {FT_BtnUp, YRct(0, 0, 0, 0)},    {FT_BtnUpActive, YRct(0, 0, 0, 0)}, {FT_BtnUpHovered, YRct(0, 0, 0, 0)},
        {FT_BtnDown, YRct(0, 0, 0, 0)},  {FT_Custom5, YRct(3, 5, 12, 3)},    {FT_TabActive, YRct(5, 6, 7, 3)},
        {FT_GroupBox, YRct(6, 9, 2, 2)}, {FT_WindowFixed, YRct(2, 2, 0, 2)}, {FT_None, YRct(0, 0, 0, 0)},
    };
    // The button types report no insets although their pictures have borders, and FT_Custom5
    // reports fixed values that do not follow its part sizes.
    for (const auto& xCase : axCases) {
        const YRct xGot = xS.m_xSkin.GetFrameInsets(xCase.m_iType);
        EXPECT_EQ(xGot.left, xCase.m_xInsets.left) << xCase.m_iType;
        EXPECT_EQ(xGot.top, xCase.m_xInsets.top) << xCase.m_iType;
        EXPECT_EQ(xGot.right, xCase.m_xInsets.right) << xCase.m_iType;
        EXPECT_EQ(xGot.bottom, xCase.m_xInsets.bottom) << xCase.m_iType;
    }
}

TEST(GameVisDraw, BackgroundsByKind)
{
    {
        SGameDraw xS(8, 8);
        xS.PutSets();
        xS.m_xSkin.FillBackground(xS.m_xContext, YRct(0, 0, 8, 8), BG_Button);
        // Checked before anything else is drawn, since the fills that follow use the same canvas.
        EXPECT_TRUE(xS.Blank());
        xS.m_xSkin.FillBackground(xS.m_xContext, YRct(1, 1, 3, 3), BG_Selection);
        // A selection is a flat fill in the skin's colour, narrowed to the device's four bits per
        // channel. It covers pixels 1 and 2, so (3, 3) stays empty.
        EXPECT_EQ(xS.At(2, 2), NarrowColor4444(xS.m_xSkin.GetColor(COL_BackgroundSelection)));
        EXPECT_EQ(xS.At(3, 3), 0);
        // The normal background is the centre part of the fixed window's set, here exactly one 4 x
        // 4 tile.
        xS.m_xSkin.FillBackground(xS.m_xContext, YRct(4, 4, 8, 8), BG_Normal);
        EXPECT_EQ(xS.At(7, 7), SGameDraw::SetColour(FT_WindowFixed, 4));
    }
    {
        // The custom set's centre tiles only inside its borders (2 left, 2 top, 2 right, 2 bottom).
        SGameDraw xS(10, 10);
        xS.PutSets();
        // The borders leave 2 to 7 in both directions. That is six pixels for a tile of four, so
        // the second copy is cut and must not reach 8.
        xS.m_xSkin.FillBackground(xS.m_xContext, YRct(0, 0, 10, 10), BG_Custom1);
        EXPECT_EQ(xS.At(1, 1), 0);
        EXPECT_EQ(xS.At(2, 2), SGameDraw::SetColour(FT_Custom1, 4));
        EXPECT_EQ(xS.At(7, 7), SGameDraw::SetColour(FT_Custom1, 4));
        EXPECT_EQ(xS.At(8, 8), 0);
    }
    {
        SGameDraw xS(10, 10);
        xS.m_xSkin.PutImage(CGameVisualization::IM_RailV, 2, 2, 0xF00A);
        xS.m_xSkin.PutImage(CGameVisualization::IM_RailH, 2, 2, 0xF00B);
        // The rectangle's shape chooses the picture: 6 x 2 takes the horizontal rail and 2 x 6 the
        // vertical one. The clicked kind uses the same pictures as the normal one.
        xS.m_xSkin.FillBackground(xS.m_xContext, YRct(0, 0, 6, 2), BG_Scrollbar);
        xS.m_xSkin.FillBackground(xS.m_xContext, YRct(0, 4, 2, 10), BG_ScrollbarClicked);
        xS.m_xSkin.FillBackground(xS.m_xContext, YRct(6, 6, 10, 10), BG_Scrollbar);
        EXPECT_EQ(xS.At(5, 1), 0xF00B);
        EXPECT_EQ(xS.At(1, 9), 0xF00A);
        EXPECT_EQ(xS.At(9, 9), 0xF00A) << "a square rail is vertical";
    }
}

TEST(GameVisDraw, ScrollThumbUsesTheVerticalKnobUnlessWider)
{
    const struct
    {
        YRct m_xRect;
        int32_t m_iSet;
    } axCases[] = {
        {YRct(0, 0, 6, 6), CGameVisualization::SET_KnobV},
        {YRct(0, 0, 4, 8), CGameVisualization::SET_KnobV},
        {YRct(0, 0, 8, 4), CGameVisualization::SET_KnobH},
    };
    for (const auto& xCase : axCases) {
        SGameDraw xS(8, 8);
        xS.PutSets();
        // Only a width greater than the height selects the horizontal knob; the 6 x 6 case pins
        // the tie to the vertical one.
        xS.m_xSkin.DrawScrollThumb(xS.m_xContext, xCase.m_xRect);
        EXPECT_EQ(xS.At(0, 0), SGameDraw::SetColour(xCase.m_iSet, 0)) << xCase.m_iSet;
    }
}

TEST(GameVisDraw, GroupBoxTitleBandEndsAt200)
{
    SGameDraw xS(520, 40);
    xS.PutSets();
    for (int32_t iPart = 3; iPart < 9; ++iPart) {
        xS.m_xSkin.Put(CGameVisualization::SET_GroupTitle, iPart, 0, 0, 0);  // the title has its top row only
    }
    // The box is 500 wide, well past the limit, so the title band has to stop by itself and not at
    // the frame's edge.
    xS.m_xSkin.DrawGroupBox(xS.m_xContext, YRct(0, 0, 500, 40), YStr("Group"));
    // The title's right part ends at x 200.
    EXPECT_EQ(xS.At(198, 2), SGameDraw::SetColour(CGameVisualization::SET_GroupTitle, 2));
    EXPECT_EQ(xS.At(199, 3), SGameDraw::SetColour(CGameVisualization::SET_GroupTitle, 2));
    // First pixel after the band. It is empty because the group box's own frame draws no centre
    // there.
    EXPECT_EQ(xS.At(200, 2), 0);
    EXPECT_EQ(xS.At(2, 2), SGameDraw::SetColour(CGameVisualization::SET_GroupTitle, 0));
    EXPECT_EQ(xS.At(0, 0), SGameDraw::SetColour(FT_GroupBox, 0));
    EXPECT_EQ(xS.At(499, 39), SGameDraw::SetColour(FT_GroupBox, 8));
    ASSERT_EQ(xS.m_xDevice.m_axTexts.size(), 1u);
    EXPECT_EQ(xS.m_xDevice.m_axTexts[0].m_iX, 4) << "band left + title left width";
}

TEST(GameVisDraw, AlignedTextPlacesByAlignmentOnTheNormalFontsBaseline)
{
    gamevistest::CDevice xDevice(4, 4);
    CPaintContext xContext(&xDevice);
    CSkin xSkin(&xDevice);
    xSkin.SetDefaultColors();
    // The device's font has ascent 10 and descent 2, which is the line height of 12 used in the
    // expected y.
    CFont* pxNormal = xDevice.CreateFont(16, YStr(), 0, false, 0, 0);
    xSkin.SetFont(FONT_Normal, pxNormal);
    const struct
    {
        int32_t m_iAlign;
        int32_t m_iX;
    } axCases[] = {{1, 10}, {2, 100 - 15}, {0, 10 + (90 - 10) / 2}, {7, 10 + (90 - 10) / 2}};
    for (const auto& xCase : axCases) {
        xDevice.m_axTexts.clear();
        // "ab" is 10 wide; the blank after it 5 more.
        xSkin.DrawTextAligned(xContext, FONT_Button, YRct(10, 20, 100, 40), xCase.m_iAlign, YStr("ab"), 0);
        ASSERT_EQ(xDevice.m_axTexts.size(), 1u);
        EXPECT_EQ(xDevice.m_axTexts[0].m_iX, xCase.m_iX) << xCase.m_iAlign;
        // The text is asked for in the button font, yet its baseline comes from the normal one:
        // the 12-pixel line is centred in the 20-pixel rectangle, and the ascent leads to y 34.
        EXPECT_EQ(xDevice.m_axTexts[0].m_iY, 20 + (20 - 12) / 2 + 10) << xCase.m_iAlign;
    }
    // The slot is emptied before the font goes back to the device, so the skin no longer holds a
    // font that the test has released itself.
    xSkin.SetFont(FONT_Normal, nullptr);
    xDevice.ReleaseFont(pxNormal);
}

TEST(GameVisDraw, TextColourByStateOverrideAndFont)
{
    SGameDraw xS(40, 20);
    CSkin& rxSkin = xS.m_xSkin;
    for (int32_t i = 0; i < COL_NumColors; ++i) {
        // Gives every colour slot its own value, so the recorded colour identifies the slot it
        // came from.
        rxSkin.SetColor(i, YColor(static_cast<uint32_t>(0xFF000000u + i * 0x11)));
    }
    const YColor xOverride(0xFF123456u);
    // The rows fix the order of precedence: disabled beats selected, selected beats hovered,
    // hovered beats the override, and the override beats the font's own colour. A font without a
    // colour of its own, such as FONT_Veml3, uses COL_Text.
    const struct
    {
        int32_t m_iFont;
        int32_t m_iFlags;
        bool m_bOverride;
        uint32_t m_iColour;
    } axCases[] = {
        {FONT_Normal, 0, false, rxSkin.GetColor(COL_Text).GetARGB()},
        {FONT_TextBox, 0, false, rxSkin.GetColor(COL_TextBoxText).GetARGB()},
        {FONT_Button, 0, false, rxSkin.GetColor(COL_ButtonText).GetARGB()},
        {FONT_ToolTip, 0, false, rxSkin.GetColor(COL_ToolTipText).GetARGB()},
        {FONT_Group, 0, false, rxSkin.GetColor(COL_GroupText).GetARGB()},
        {FONT_Title, 0, false, rxSkin.GetColor(COL_TitleBarText).GetARGB()},
        {FONT_SubTitle, 0, false, rxSkin.GetColor(COL_SubTitleText).GetARGB()},
        {FONT_Veml3, 0, false, rxSkin.GetColor(COL_Text).GetARGB()},
        {FONT_Button, 0, true, xOverride.GetARGB()},
        {FONT_Button, TP_Disabled | TP_Selected, true, rxSkin.GetColor(COL_TextDisabled).GetARGB()},
        {FONT_Button, TP_Selected | TP_Hovered, false, rxSkin.GetColor(COL_TextSelected).GetARGB()},
        {FONT_Button, TP_Hovered, true, rxSkin.GetColor(COL_TextHovered).GetARGB()},
    };
    for (const auto& xCase : axCases) {
        xS.m_xDevice.m_axTexts.clear();
        if (xCase.m_bOverride) {
            rxSkin.SetTextColorOverride(xOverride);
        }
        rxSkin.DrawText(xS.m_xContext, xCase.m_iFont, YPnt(0, 10), YStr("x"), xCase.m_iFlags);
        // Cleared after each case, so a row without an override is not drawn in the previous row's
        // colour.
        rxSkin.ClearTextColorOverride();
        ASSERT_EQ(xS.m_xDevice.m_axTexts.size(), 1u);
        EXPECT_EQ(xS.m_xDevice.m_axTexts[0].m_iColour, xCase.m_iColour) << xCase.m_iFont << "/" << xCase.m_iFlags;
    }
}

TEST(GameVisDraw, SelectedAndHoveredTextGetTheirBackgroundUnderTheText)
{
    SGameDraw xS(40, 20);
    CFont* pxFont = xS.m_xDevice.CreateFont(16, YStr(), 0, false, 0, 0);  // ascent 10, descent 2
    xS.m_xSkin.SetFont(FONT_Normal, pxFont);
    xS.m_xSkin.SetColor(COL_BackgroundHover, YColor(0xFF00FF00u));
    // The baseline at y 12 with ascent 10 and descent 2 gives rows 2 to 13. Three characters of 5
    // pixels from x 4 give columns 4 to 18. The checks below sit on both ends of that area and
    // just outside it.
    xS.m_xSkin.DrawText(xS.m_xContext, FONT_Normal, YPnt(4, 12), YStr("abc"), TP_Selected);
    const uint16_t iSelection = NarrowColor4444(xS.m_xSkin.GetColor(COL_BackgroundSelection));
    EXPECT_EQ(xS.At(4, 2), iSelection);
    EXPECT_EQ(xS.At(18, 13), iSelection);
    EXPECT_EQ(xS.At(19, 13), 0);
    EXPECT_EQ(xS.At(4, 14), 0);
    EXPECT_EQ(xS.At(4, 1), 0);
    xS.m_xDevice.Clear();
    xS.m_xSkin.DrawText(xS.m_xContext, FONT_Normal, YPnt(4, 12), YStr("abc"), TP_Hovered);
    EXPECT_EQ(xS.At(4, 2), 0xF0F0);
    xS.m_xDevice.Clear();
    xS.m_xSkin.DrawText(xS.m_xContext, FONT_Normal, YPnt(4, 12), YStr("abc"), TP_Disabled);
    // The device records texts without plotting them, so a disabled text, which has no background,
    // leaves no pixels at all.
    EXPECT_TRUE(xS.Blank());
    xS.m_xSkin.SetFont(FONT_Normal, nullptr);
    xS.m_xDevice.ReleaseFont(pxFont);
}

TEST(GameVisDraw, SliderRailFillsFromBothCapsToTheKnob)
{
    SGameDraw xS(32, 4);
    xS.m_xSkin.PutImage(CGameVisualization::IM_SliderLeft, 2, 2, 0xF001);
    xS.m_xSkin.PutImage(CGameVisualization::IM_SliderRight, 3, 2, 0xF002);
    // Bars of two pixel columns each, so the clipped copies show which side was cut.
    const auto fnBar = [&xS](int32_t p_iImage, uint16_t p_iLeft, uint16_t p_iRight) {
        CBitmapPtr xBar(new CBitmap(4, 2, true));
        uint16_t* p = xBar->GetPixelsForWrite();
        for (int32_t i = 0; i < 8; ++i) {
            // The bitmap is 4 x 2, so i % 4 is the column: the first two columns get one colour
            // and the last two the other, in both rows.
            p[i] = (i % 4) < 2 ? p_iLeft : p_iRight;
        }
        xS.m_xSkin.SetImage(p_iImage, xBar);
    };
    fnBar(CGameVisualization::IM_SliderBarLeft, 0xF0A0, 0xF0B0);
    fnBar(CGameVisualization::IM_SliderBarRight, 0xF0C0, 0xF0D0);
    // Rail 0..30: left cap 0-1, right cap 27-29, knob at 16.
    xS.m_xSkin.DrawSliderTrack(xS.m_xContext, YRct(0, 0, 30, 2), 16, false);
    // The left bar starts at its cap and fills x 2 to 15, three full copies and then "aa", cut at
    // the knob. The right bar is laid out from the right cap backwards: two full copies cover 19
    // to 26, and the copy next to the knob keeps only its last three columns, "cdd". The two dots
    // lie beyond the rail.
    const char* const pkRow = "LLaabbaabbaabbaacddccddccddRRR..";
    for (int32_t iX = 0; iX < 32; ++iX) {
        // Stays 0 for the dots, which means that nothing may be drawn there.
        uint16_t iExpected = 0;
        switch (pkRow[iX]) {
        case 'L':
            iExpected = 0xF001;
            break;
        case 'R':
            iExpected = 0xF002;
            break;
        case 'a':
            iExpected = 0xF0A0;
            break;
        case 'b':
            iExpected = 0xF0B0;
            break;
        case 'c':
            iExpected = 0xF0C0;
            break;
        case 'd':
            iExpected = 0xF0D0;
            break;
        default:
            break;
        }
        EXPECT_EQ(xS.At(iX, 0), iExpected) << "x " << iX;
    }
    xS.m_xDevice.Clear();
    xS.m_xSkin.DrawSliderTrack(xS.m_xContext, YRct(0, 0, 30, 2), 15, true);
    xS.m_xSkin.DrawSliderThumb(xS.m_xContext, YPnt(0, 0), true, 0, false);
    // The track and the thumb are both drawn before this one check, so neither may leave a pixel.
    EXPECT_TRUE(xS.Blank()) << "vertical sliders have no pictures";
}

TEST(GameVisDraw, CaptionButtonPositions)
{
    SGameDraw xS(4, 4);
    xS.PutSets();  // text-box borders 2 each side
    xS.m_xSkin.SetMetric(VM_CaptionHeight, 20);
    xS.m_xSkin.SetMetric(VM_CaptionButtonWidth, 14);
    xS.m_xSkin.SetMetric(VM_CaptionButtonHeight, 12);
    // The gap that centres a 12-pixel button in a 20-pixel caption, 4 here. It is used as the
    // distance from the right edge too.
    const int32_t d = (20 - 12) / 2;
    const struct
    {
        int32_t m_iButton;
        int32_t m_iX;
        int32_t m_iY;
    } axCases[] = {
        {BT_Close, 300 - 14 - 2 - d, d + 2},
        {BT_Minimize, 300 - 42 - 2 - d, d + 2},
        {BT_Maximize, 300 - 28 - 2 - d, d + 2},
        {BT_RestoreSize, 0, 0},
        {-1, 0, 0},
    };
    // Buttons count back from the right in steps of 14, after a border of 2 and the gap of 4:
    // close at 280, maximise at 266, minimise at 252, all at y 6. The restore button and unknown
    // ids get (0, 0).
    for (const auto& xCase : axCases) {
        const YPnt xPos = xS.m_xSkin.GetCaptionButtonPos(300, 0, xCase.m_iButton);
        EXPECT_EQ(xPos.x, xCase.m_iX) << xCase.m_iButton;
        EXPECT_EQ(xPos.y, xCase.m_iY) << xCase.m_iButton;
    }
}

TEST(GameVisDraw, CheckMarksAndRadiosByState)
{
    SGameDraw xS(4, 4);
    // Relies on the image numbers of each group being consecutive. A picture left out here would
    // read back as 0 instead of its own colour.
    for (int32_t i = CGameVisualization::IM_CheckChecked; i <= CGameVisualization::IM_CheckUncheckedDisabled; ++i) {
        xS.m_xSkin.PutImage(i, 2, 2, static_cast<uint16_t>(0xF000 + i));
    }
    for (int32_t i = CGameVisualization::IM_RadioSelected; i <= CGameVisualization::IM_RadioClearPressed; ++i) {
        xS.m_xSkin.PutImage(i, 2, 2, static_cast<uint16_t>(0xF000 + i));
    }
    using G = CGameVisualization;
    // Pressed wins over disabled: a disabled, checked box that is pressed shows the pressed
    // picture. CB_Default has no picture and leaves the pixel empty.
    const struct
    {
        int32_t m_iMark;
        bool m_bDisabled;
        int32_t m_iPressed;
        int32_t m_iImage;  // -1: nothing
    } axChecks[] = {
        {CB_Checked, false, 0, G::IM_CheckChecked},
        {CB_Checked, false, 1, G::IM_CheckCheckedPressed},
        {CB_Checked, true, 1, G::IM_CheckCheckedPressed},
        {CB_Checked, true, 0, G::IM_CheckCheckedDisabled},
        {CB_Unchecked, false, 0, G::IM_CheckUnchecked},
        {CB_Unchecked, false, 1, G::IM_CheckUncheckedPressed},
        {CB_Unchecked, true, 0, G::IM_CheckUncheckedDisabled},
        {CB_Default, false, 0, -1},
    };
    for (const auto& xCase : axChecks) {
        xS.m_xDevice.Clear();
        xS.m_xSkin.DrawCheckBox(xS.m_xContext, YPnt(1, 1), xCase.m_iMark, xCase.m_bDisabled, xCase.m_iPressed);
        EXPECT_EQ(xS.At(1, 1), xCase.m_iImage < 0 ? 0 : 0xF000 + xCase.m_iImage)
            << xCase.m_iMark << xCase.m_bDisabled << xCase.m_iPressed;
    }
    // Radio buttons follow the same order, so the disabled pictures appear only when the button is
    // not pressed.
    const struct
    {
        bool m_bSelected;
        bool m_bPressed;
        int32_t m_iDisabled;
        int32_t m_iImage;
    } axRadios[] = {
        {true, false, 0, G::IM_RadioSelected},         {true, true, 1, G::IM_RadioSelectedPressed},
        {true, false, 1, G::IM_RadioSelectedDisabled}, {false, false, 0, G::IM_RadioClear},
        {false, true, 0, G::IM_RadioClearPressed},     {false, false, 1, G::IM_RadioClearDisabled},
    };
    for (const auto& xCase : axRadios) {
        xS.m_xDevice.Clear();
        xS.m_xSkin.DrawRadioButton(xS.m_xContext, YPnt(1, 1), xCase.m_bSelected, xCase.m_bPressed, xCase.m_iDisabled);
        EXPECT_EQ(xS.At(1, 1), 0xF000 + xCase.m_iImage) << xCase.m_bSelected << xCase.m_bPressed << xCase.m_iDisabled;
    }
}

TEST(GameVisDraw, PictureButtonsByState)
{
    SGameDraw xS(20, 20);
    using G = CGameVisualization;
    // Every image gets its own colour, so choosing a neighbouring picture by mistake is noticed
    // whichever one it is.
    for (int32_t i = 0; i < G::IM_Count; ++i) {
        xS.m_xSkin.PutImage(i, 2, 2, static_cast<uint16_t>(0xF000 + i));
    }
    // Clears first, so a call that draws nothing returns 0 and not the previous button's pixel.
    // The probe at (3, 3) is the position given to most of the calls below.
    const auto fnFirst = [&xS](const std::function<void()>& p_krDraw) {
        xS.m_xDevice.Clear();
        p_krDraw();
        return xS.At(3, 3);
    };
    auto& rxSkin = xS.m_xSkin;
    auto& rxContext = xS.m_xContext;
    EXPECT_EQ(fnFirst([&] { rxSkin.DrawScrollButton(rxContext, YPnt(3, 3), BT_LeftArrow, FT_BtnUp); }),
              0xF000 + G::IM_ScrollLeft);
    EXPECT_EQ(fnFirst([&] { rxSkin.DrawScrollButton(rxContext, YPnt(3, 3), BT_RightArrow, FT_BtnDown); }),
              0xF000 + G::IM_ScrollRightPressed);
    // Hovering has no picture of its own on scroll buttons: the normal one is expected, and only
    // FT_BtnDown selects a pressed one.
    EXPECT_EQ(fnFirst([&] { rxSkin.DrawScrollButton(rxContext, YPnt(3, 3), BT_UpArrow, FT_BtnUpHovered); }),
              0xF000 + G::IM_ScrollUp);
    EXPECT_EQ(fnFirst([&] { rxSkin.DrawDropButton(rxContext, YRct(3, 3, 9, 9), FT_BtnDown); }),
              0xF000 + G::IM_DropPressed);
    EXPECT_EQ(fnFirst([&] { rxSkin.DrawDropButton(rxContext, YRct(3, 3, 9, 9), FT_BtnUp); }), 0xF000 + G::IM_Drop);
    // The flag selects the plus sign when true and the minus sign when false.
    EXPECT_EQ(fnFirst([&] { rxSkin.DrawTreeExpander(rxContext, YPnt(3, 3), true); }), 0xF000 + G::IM_TreePlus);
    EXPECT_EQ(fnFirst([&] { rxSkin.DrawTreeExpander(rxContext, YPnt(3, 3), false); }), 0xF000 + G::IM_TreeMinus);
    EXPECT_EQ(fnFirst([&] { rxSkin.DrawSpinButton(rxContext, YPnt(3, 3), BT_LeftArrow, FT_BtnUp); }),
              0xF000 + G::IM_SpinLeft);
    EXPECT_EQ(fnFirst([&] { rxSkin.DrawSliderThumb(rxContext, YPnt(3, 3), false, 0, false); }),
              0xF000 + G::IM_SliderKnob);
    // This rectangle starts at (2, 2), not at the probe, but a 2 x 2 arrow still covers (3, 3)
    // whether it sits in the corner or in the middle.
    EXPECT_EQ(fnFirst([&] { rxSkin.DrawSubmenuArrow(rxContext, YRct(2, 2, 6, 6)); }), 0xF000 + G::IM_ArrowRight);
}
