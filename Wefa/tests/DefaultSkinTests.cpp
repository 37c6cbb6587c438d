/*
 * Checks the default skin by drawing into a small 16-bit bitmap in memory and comparing pixels
 * with colours looked up from the same skin. A recording device stands under the skin: frames,
 * fills and images reach the pixel store, while text leaves only its colour behind and fonts are
 * noted as they are made and released. Each drawing case builds a new device, skin and paint
 * context, so pixels start at 0, and 0 in an expectation means untouched. The skin borrows the
 * device and gives its fonts back on destruction, so the device has to outlive it.
 */
#include "wefa/wefaBitmapDevice.h"
#include "wefa/wefaBmpFont.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaVisualization.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Weve;

namespace {
// The pixels exist before the device that draws into them.
struct SSkinTestStore
{
    // The store starts as all zeros, which the pixel checks rely on to tell drawn from untouched.
    SSkinTestStore(int32_t p_iWidth, int32_t p_iHeight) : m_aiStore(static_cast<size_t>(p_iWidth * p_iHeight), 0) {}
    std::vector<uint16_t> m_aiStore;
};

// A bitmap device that records the fonts it makes and the text colours it is asked for.
class CSkinTestDevice : public SSkinTestStore, public CBitmapDevice
{
public:
    // Bases are constructed in the order they are declared, so the vector is already allocated
    // when data() is passed on. With the two bases swapped, the pointer would be read from a
    // vector that does not exist yet.
    CSkinTestDevice(int32_t p_iWidth, int32_t p_iHeight)
        : SSkinTestStore(p_iWidth, p_iHeight), CBitmapDevice(m_aiStore.data(), p_iWidth, p_iHeight, p_iWidth)
    {
    }
    using CBitmapDevice::DrawText;
    using CBitmapDevice::ReleaseFont;
    // Makes a font without loading one: the request is copied into the specification, except for
    // the unnamed fourth argument, and the metrics are fixed. Layout numbers in the tests can
    // therefore be worked out by hand.
    CFont* CreateFont(int32_t p_iSize, const YStr& p_krFace, int32_t, bool p_bFixed, int32_t p_iWeight,
                      int32_t p_iStyle) override
    {
        SFontSpec xSpec;
        xSpec.m_iSize = p_iSize;
        xSpec.m_sFace = p_krFace;
        xSpec.m_bFixed = p_bFixed;
        xSpec.m_iWeight = p_iWeight;
        xSpec.m_iStyle = p_iStyle;
        CBmpFont* pxFont = new CBmpFont(xSpec);
        // The expectations for text highlights and the group box line are worked out from these
        // three numbers, so changing them moves those pixels.
        pxFont->SetMetrics(12, 10, 2);
        m_apxMade.push_back(pxFont);
        return pxFont;
    }
    // Notes the pointer before deleting the font. The list is only compared with the list of made
    // fonts, and its entries must not be dereferenced.
    void ReleaseFont(CFont* p_pxFont) override
    {
        m_apxReleased.push_back(p_pxFont);
        delete p_pxFont;
    }
    // Five pixels per character whatever the font, so "ab" is 10 wide.
    int32_t GetTextWidth(CFont*, const YStr& p_krText) override { return 5 * p_krText.GetLength(); }
    // Writes no pixels, so a pixel found in a text test comes from the highlight behind the text
    // and not from a glyph.
    void DrawText(CFont*, int32_t, int32_t, const YStr&, const YColor& p_krColor, const YRct&, YRct*) override
    {
        m_axTextColors.push_back(p_krColor);
    }
    // Rows lie one after another with no padding, since the constructor passes the width as the
    // last argument too. There is no range check, so callers stay inside the device.
    uint16_t At(int32_t p_iX, int32_t p_iY) const { return m_aiStore[p_iY * GetSize().x + p_iX]; }

    std::vector<CFont*> m_apxMade;
    std::vector<CFont*> m_apxReleased;
    std::vector<YColor> m_axTextColors;
};

// Member order matters: the skin and the context take the device's address, and members are
// destroyed in reverse, so the skin can still release its fonts through the device.
struct SSkinTest
{
    SSkinTest(int32_t p_iWidth, int32_t p_iHeight) : m_xDevice(p_iWidth, p_iHeight)
    {
        m_xContext.SetClip(YRct(0, 0, p_iWidth, p_iHeight));
    }
    // The expected pixel for a palette entry, narrowed to the 16-bit format that the store holds.
    uint16_t Role(int32_t p_iColor) const { return NarrowColor4444(m_xSkin.GetColor(p_iColor)); }

    CSkinTestDevice m_xDevice;
    CDefaultVisualization m_xSkin{&m_xDevice};
    CPaintContext m_xContext{&m_xDevice};
};
}  // namespace

TEST(DefaultSkin, ColoursComeFromTheSystem)
{
    SSkinTest xS(4, 4);
    EXPECT_EQ(xS.m_xSkin.GetColor(COL_SubTitleText).GetARGB(), 0xFFFFFFFFu);
    // Full alpha also matters to the other tests: an opaque colour narrows to 0xF in the top four
    // bits, so even opaque black differs from an untouched 0.
    for (int32_t i = 0; i < COL_NumColors; ++i) {
        EXPECT_EQ(xS.m_xSkin.GetColor(i).GetAlpha(), 255) << i;
    }
}

TEST(DefaultSkin, MetricsComeFromTheBuiltInImageSizes)
{
    SSkinTest xS(4, 4);
    // The position in the table is the metric's index. Entries left out at the end would count as
    // 0, so a newly added metric needs its value here.
    const int32_t aiExpected[CVisualization::kiNumMetrics] = {
        0, 17, 2,  2, 13, 13, 14, 14, 15, 8, 8, 15, 14, 13, 15, 15, 11, 13, 11, 11, 10, 17, 17, 10, 0,
        0, -1, -1, 1, 1,  0,  0,  -1, -1, 4, 5, 5,  20, 5,  5,  22, 15, 2,  10, 10, 4,  15, 22, 90, 21,
    };
    for (int32_t i = 0; i < CVisualization::kiNumMetrics; ++i) {
        EXPECT_EQ(xS.m_xSkin.GetMetrics()[i], aiExpected[i]) << "metric " << i;
    }
}

TEST(DefaultSkin, BevelFramesDrawTheirEightLines)
{
    // a/b = outer/inner top-left edge, c/d = inner/outer bottom-right edge, '.' untouched.
    const char* const apkRows[5] = {"aaaaad", "abbbcd", "ab..cd", "accccd", "dddddd"};
    // The four roles are in the order a, b, c, d of the picture above. The sunken text box has its
    // shadow at the top left, the two raised frames have their light there.
    const struct
    {
        int32_t m_iType;
        int32_t m_aiRoles[4];
    } axCases[] = {
        {FT_TextBox, {COL_FrameShadow, COL_FrameDark, COL_FrameMedium, COL_FrameLight}},
        {FT_BtnUp, {COL_FrameLight, COL_FrameMedium, COL_FrameShadow, COL_FrameDark}},
        {FT_WindowFixed, {COL_FrameLight, COL_FrameMedium, COL_FrameShadow, COL_FrameDark}},
    };
    for (const auto& xCase : axCases) {
        SSkinTest xS(8, 7);
        // The right and bottom edges are exclusive: the frame covers columns 1 to 6 and rows 1 to
        // 5, leaving a margin of one pixel all round to catch drawing outside it.
        xS.m_xSkin.DrawFrame(xS.m_xContext, YRct(1, 1, 7, 6), xCase.m_iType, 0);
        for (int32_t iY = 0; iY < 7; ++iY) {
            for (int32_t iX = 0; iX < 8; ++iX) {
                const bool bInside = iX >= 1 && iX < 7 && iY >= 1 && iY < 6;
                const char cRole = bInside ? apkRows[iY - 1][iX - 1] : '.';
                // For example, pixel (6, 1) reads row 0, column 5 of the picture, a 'd', so the
                // outer bottom-right line owns the top-right corner.
                const uint16_t iExpected = cRole == '.' ? 0 : xS.Role(xCase.m_aiRoles[cRole - 'a']);
                EXPECT_EQ(xS.m_xDevice.At(iX, iY), iExpected) << xCase.m_iType << " at " << iX << "," << iY;
            }
        }
    }
}

TEST(DefaultSkin, FramesAndBackgroundsWithoutALookDrawNothingOrFallBack)
{
    // FT_NumFrameTypes is one of the cases, so a type equal to the count must draw nothing as
    // well.
    for (int32_t iType : {FT_None, FT_Custom1, FT_Custom5Down, FT_NumFrameTypes}) {
        SSkinTest xS(8, 8);
        xS.m_xSkin.DrawFrame(xS.m_xContext, YRct(0, 0, 8, 8), iType, 0);
        EXPECT_TRUE(std::all_of(xS.m_xDevice.m_aiStore.begin(), xS.m_xDevice.m_aiStore.end(), [](uint16_t p_iPixel) {
            return p_iPixel == 0;
        })) << iType;
    }
    SSkinTest xS(4, 4);
    xS.m_xSkin.FillBackground(xS.m_xContext, YRct(0, 0, 4, 4), BG_Button);
    // (3, 3) is the last pixel inside the exclusive 4 by 4 rectangle, and it holds the plain
    // background colour although a button background was asked for.
    EXPECT_EQ(xS.m_xDevice.At(3, 3), xS.Role(COL_Background));
}

TEST(DefaultSkin, CaptionIsFlatWhenNarrowAndDitheredWhenWide)
{
    SSkinTest xNarrow(24, 17);
    // At width 19 the last caption column is 18. Column 19 must stay untouched over the full
    // height of 17.
    xNarrow.m_xSkin.DrawCaption(xNarrow.m_xContext, YPnt(0, 0), 19, YStr(), true);
    for (int32_t iY = 0; iY < 17; ++iY) {
        EXPECT_EQ(xNarrow.m_xDevice.At(18, iY), xNarrow.Role(COL_TitleBar));
        EXPECT_EQ(xNarrow.m_xDevice.At(19, iY), 0);
    }

    SSkinTest xS(100, 17);
    xS.m_xSkin.SetColor(COL_TitleBarInactive, YColor(0xFF102030u));
    xS.m_xSkin.SetColor(COL_TitleBarInactiveRight, YColor(0xFFF8F0E0u));
    xS.m_xSkin.DrawCaption(xS.m_xContext, YPnt(0, 0), 100, YStr(), false);
    const uint32_t iLeft = 0xFF102030u, iRight = 0xFFF8F0E0u;
    // Added to each channel after blending, picked by the diagonal (x + y) & 3. The steps stay
    // below 16, the size of one step in a 4-bit channel.
    const int32_t aiStep[4] = {0, 3, 7, 11};
    for (int32_t iX = 0; iX < 100; ++iX) {
        // The weight is out of 256 but stops short of it: the last column gives 99 * 255 / 100 =
        // 252, so the right colour is approached and not reached. Column 50 gives 127, which
        // blends blue 0x30 and 0xE0 to 135.
        const uint32_t iW = static_cast<uint32_t>(iX * 255 / 100);
        for (int32_t iY = 0; iY < 17; ++iY) {
            uint32_t iColor = 0;
            for (int32_t iShift = 0; iShift < 32; iShift += 8) {
                const uint32_t iBase =
                    (iW * ((iRight >> iShift) & 0xFF) + (256 - iW) * ((iLeft >> iShift) & 0xFF)) / 256;
                // The cap is needed for alpha: both ends are 255, the blend is 255, and a step of
                // 11 would make 266, which no longer fits the byte.
                iColor |= std::min<uint32_t>(iBase + aiStep[(iX + iY) & 3], 255u) << iShift;
            }
            ASSERT_EQ(xS.m_xDevice.At(iX, iY), NarrowColor4444(YColor(iColor))) << iX << "," << iY;
        }
    }
}

TEST(DefaultSkin, CheckBoxShowsTheImageOfItsMark)
{
    // The reference: an empty box with the image drawn by hand at the inner top-left.
    const auto fnDraw = [](int32_t p_iMark, const char* p_pkImage) {
        SSkinTest xS(16, 16);
        xS.m_xSkin.DrawCheckBox(xS.m_xContext, YPnt(1, 1), p_iMark, false, 0);
        if (p_pkImage != nullptr) {
            CBitmap xImage{YStr(p_pkImage)};
            // Shows that the image was really loaded. With an empty image the reference would be
            // just the empty box.
            EXPECT_GT(xImage.GetWidth(), 0) << p_pkImage;
            // The box is at (1, 1), so (3, 3) leaves two pixels for its frame.
            xS.m_xContext.DrawBitmapAt(YPnt(3, 3), xImage, true);
        }
        return xS.m_xDevice.m_aiStore;
    };
    const std::vector<uint16_t> aiEmpty = fnDraw(CB_Unchecked, nullptr);
    EXPECT_EQ(fnDraw(CB_Default, nullptr), fnDraw(CB_Unchecked, "default.tga"));
    EXPECT_EQ(fnDraw(CB_Checked, nullptr), fnDraw(CB_Unchecked, "check.tga"));
    // Together with the next line this rules out marks that draw nothing or look the same, which
    // the equalities above could let through.
    EXPECT_NE(fnDraw(CB_Checked, nullptr), fnDraw(CB_Default, nullptr));
    EXPECT_NE(fnDraw(CB_Default, nullptr), aiEmpty);
    // A mark value with no image of its own is drawn as an empty box.
    EXPECT_EQ(fnDraw(3, nullptr), aiEmpty);

    SSkinTest xS(16, 16);
    xS.m_xSkin.DrawCheckBox(xS.m_xContext, YPnt(1, 1), CB_Unchecked, true, 0);
    // The middle of the box takes the disabled fill, while the corner keeps the normal frame
    // colour.
    EXPECT_EQ(xS.m_xDevice.At(7, 7), xS.Role(COL_BackgroundDisabledEditable));
    EXPECT_EQ(xS.m_xDevice.At(1, 1), xS.Role(COL_FrameShadow));
}

TEST(DefaultSkin, TabFrameSitsAtItsRectangle)
{
    SSkinTest xAtZero(48, 32);
    SSkinTest xAtSeven(48, 32);
    xAtZero.m_xSkin.DrawFrame(xAtZero.m_xContext, YRct(0, 0, 33, 30), FT_TabCtrl, 0);
    // The same 33 by 30 size as the first frame, moved 7 to the right, so the two pictures must
    // match after a shift.
    xAtSeven.m_xSkin.DrawFrame(xAtSeven.m_xContext, YRct(7, 0, 40, 30), FT_TabCtrl, 0);
    const YRct xInsets = xAtSeven.m_xSkin.GetFrameInsets(FT_TabCtrl);
    ASSERT_GT(xInsets.left, 0);
    bool bLeftEdgeDrawn = false;
    for (int32_t iY = 0; iY < 32; ++iY) {
        for (int32_t iX = 0; iX < 48; ++iX) {
            // Column 10 here is compared with column 3 of the frame at zero, and columns 0 to 6
            // must stay empty.
            const uint16_t iExpected = iX >= 7 ? xAtZero.m_xDevice.At(iX - 7, iY) : 0;
            ASSERT_EQ(xAtSeven.m_xDevice.At(iX, iY), iExpected) << iX << "," << iY;
        }
        // Two blank pictures would match as well, so at least one pixel of the left edge has to be
        // drawn.
        bLeftEdgeDrawn = bLeftEdgeDrawn || xAtSeven.m_xDevice.At(7, iY) != 0;
    }
    EXPECT_TRUE(bLeftEdgeDrawn);
}

TEST(DefaultSkin, TextColourAndHighlightFollowTheFlags)
{
    // In the second row both flags are set: disabled decides the text colour, while selected still
    // decides the fill.
    const struct
    {
        int32_t m_iFlags;
        int32_t m_iText;
        int32_t m_iFill;  // -1: no fill
    } axCases[] = {{TP_Normal, COL_Text, -1},
                   {TP_Disabled | TP_Selected, COL_TextDisabled, COL_BackgroundSelection},
                   {TP_Selected, COL_TextSelected, COL_BackgroundSelection},
                   {TP_Hovered, COL_TextHovered, COL_BackgroundHover}};
    for (const auto& xCase : axCases) {
        SSkinTest xS(20, 16);
        // Opaque and different from each other, so a missing or swapped highlight shows up in the
        // pixels.
        xS.m_xSkin.SetColor(COL_BackgroundSelection, YColor(0xFF00FF00u));
        xS.m_xSkin.SetColor(COL_BackgroundHover, YColor(0xFF0000FFu));
        xS.m_xSkin.DrawText(xS.m_xContext, FONT_Normal, YPnt(2, 12), YStr("ab"), xCase.m_iFlags);
        ASSERT_EQ(xS.m_xDevice.m_axTextColors.size(), 1u);
        EXPECT_EQ(xS.m_xDevice.m_axTextColors[0].GetARGB(), xS.m_xSkin.GetColor(xCase.m_iText).GetARGB());
        // Ascent 10, descent 2, width 5 per character: (2, 2) .. (12, 14).
        const uint16_t iFill = xCase.m_iFill < 0 ? 0 : xS.Role(xCase.m_iFill);
        // The first and last pixel of the highlight, followed by one just past its right edge and
        // one just above its top.
        EXPECT_EQ(xS.m_xDevice.At(2, 2), iFill) << xCase.m_iFlags;
        EXPECT_EQ(xS.m_xDevice.At(11, 13), iFill) << xCase.m_iFlags;
        EXPECT_EQ(xS.m_xDevice.At(12, 13), 0) << xCase.m_iFlags;
        EXPECT_EQ(xS.m_xDevice.At(2, 1), 0) << xCase.m_iFlags;
    }
    SSkinTest xS(20, 16);
    // The override replaces the normal text colour only: disabled text keeps its own, and clearing
    // brings the palette colour back.
    xS.m_xSkin.SetTextColorOverride(YColor(0xFF123456u));
    xS.m_xSkin.DrawText(xS.m_xContext, FONT_Normal, YPnt(2, 12), YStr("ab"), TP_Normal);
    xS.m_xSkin.DrawText(xS.m_xContext, FONT_Normal, YPnt(2, 12), YStr("ab"), TP_Disabled);
    xS.m_xSkin.ClearTextColorOverride();
    xS.m_xSkin.DrawText(xS.m_xContext, FONT_Normal, YPnt(2, 12), YStr("ab"), TP_Normal);
    ASSERT_EQ(xS.m_xDevice.m_axTextColors.size(), 3u);
    EXPECT_EQ(xS.m_xDevice.m_axTextColors[0].GetARGB(), 0xFF123456u);
    EXPECT_EQ(xS.m_xDevice.m_axTextColors[1].GetARGB(), xS.m_xSkin.GetColor(COL_TextDisabled).GetARGB());
    EXPECT_EQ(xS.m_xDevice.m_axTextColors[2].GetARGB(), xS.m_xSkin.GetColor(COL_Text).GetARGB());
}

TEST(DefaultSkin, DestructorReleasesExactlyTheFontsItMade)
{
    CSkinTestDevice xDevice(4, 4);
    {
        // The inner block ends the skin's life while the device is still there to be looked at.
        CDefaultVisualization xSkin(&xDevice);
        // Three fonts serve more font roles than that, since the group font is the normal font
        // again.
        ASSERT_EQ(xDevice.m_apxMade.size(), 3u);
        EXPECT_EQ(xSkin.GetFont(FONT_Group), xSkin.GetFont(FONT_Normal));
        EXPECT_NE(xSkin.GetFont(FONT_SubTitle), xSkin.GetFont(FONT_Normal));
        EXPECT_EQ(xSkin.GetFont(FONT_NumFonts), nullptr);
        EXPECT_TRUE(xDevice.m_apxReleased.empty());
    }
    // Comparing the vectors checks the order as well: the fonts are released in the order they
    // were made, each once.
    EXPECT_EQ(xDevice.m_apxReleased, xDevice.m_apxMade);
}

TEST(DefaultSkin, GroupBoxCaptionBreaksTheEtchedLine)
{
    // Test font: cell 12, so the top line is 6 down; caption "ab" is 10 wide, its area 10..20.
    SSkinTest xS(40, 30);
    xS.m_xSkin.SetColor(COL_Background, YColor(0xFF808080u));
    xS.m_xSkin.SetColor(COL_FrameDark, YColor(0xFF101010u));
    xS.m_xSkin.SetColor(COL_FrameLight, YColor(0xFFF0F0F0u));
    xS.m_xSkin.DrawGroupBox(xS.m_xContext, YRct(0, 0, 40, 30), YStr("ab"));
    // Along row 6 the dark line runs at 5, gives way to the background at 15 inside the caption
    // area, and goes on at 25. The light line lies one row below it.
    EXPECT_EQ(xS.m_xDevice.At(5, 6), 0xF111u);
    EXPECT_EQ(xS.m_xDevice.At(15, 6), 0xF888u);
    EXPECT_EQ(xS.m_xDevice.At(25, 6), 0xF111u);
    EXPECT_EQ(xS.m_xDevice.At(5, 7), 0xFFFFu);
    // At the bottom right the light line is the outermost pixel and the dark one sits one step
    // inside.
    EXPECT_EQ(xS.m_xDevice.At(39, 29), 0xFFFFu);
    EXPECT_EQ(xS.m_xDevice.At(38, 28), 0xF111u);
    EXPECT_EQ(xS.m_xDevice.m_axTextColors.size(), 1u);

    // Too narrow for a caption: the line stays whole and no text is drawn.
    SSkinTest xNarrow(20, 20);
    xNarrow.m_xSkin.DrawGroupBox(xNarrow.m_xContext, YRct(0, 0, 20, 20), YStr("ab"));
    // At width 20 the caption area 10..20 would run right up to the box's edge.
    EXPECT_TRUE(xNarrow.m_xDevice.m_axTextColors.empty());
}

TEST(DefaultSkin, SliderTrackIsASunkenStripAcrossTheMiddle)
{
    for (bool bVertical : {false, true}) {
        SSkinTest xS(10, 10);
        // Opaque greys with equal channels, so the expected pixels can be read off directly: 0x20
        // becomes 2 and 0xE0 becomes E.
        xS.m_xSkin.SetColor(COL_FrameShadow, YColor(0xFF202020u));
        xS.m_xSkin.SetColor(COL_FrameLight, YColor(0xFFE0E0E0u));
        xS.m_xSkin.DrawSliderTrack(xS.m_xContext, YRct(0, 0, 10, 10), 0, bVertical);
        // Thickness 4 centred in 10: 3..6.
        const auto fnAt = [&](int32_t p_iAlong, int32_t p_iAcross) {
            // Swaps the axes for the vertical track, so the same four checks serve both
            // directions.
            return bVertical ? xS.m_xDevice.At(p_iAcross, p_iAlong) : xS.m_xDevice.At(p_iAlong, p_iAcross);
        };
        // Shadow on the first row of the strip, light on its last, and nothing on rows 2 and 7
        // just outside.
        EXPECT_EQ(fnAt(0, 3), 0xF222u) << bVertical;
        EXPECT_EQ(fnAt(9, 6), 0xFEEEu) << bVertical;
        EXPECT_EQ(fnAt(5, 2), 0) << bVertical;
        EXPECT_EQ(fnAt(5, 7), 0) << bVertical;
    }
}
