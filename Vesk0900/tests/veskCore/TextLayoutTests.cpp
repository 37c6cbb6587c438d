/*
 * Checks text wrapping onto a page of 128 by 128 pixels, the packing of text rectangles into such
 * a page, and the copy of text pixels into a target. The layout asks a painter to measure and
 * draw, so painters with fixed sizes make each break and position predictable. The shelf tests run
 * placements in sequence, since each position depends on the ones before.
 */
#include "veskCore/veskTextLayout.h"
#include "veskCore/veskTextShelf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vesk;

namespace {

// 8 pixels a character and 16 high; "W" is wider than a whole page and "T"
// taller. Records what is drawn.
class CFixedPainter : public ITextPainter
{
public:
    // Widths add up, while one "T" sets the height to 130 for the whole measured piece, whatever
    // follows it.
    void Measure(const char* p_pkText, int32_t p_iCount, int32_t& po_riWidth, int32_t& po_riHeight) override
    {
        po_riWidth = 0;
        po_riHeight = 16;
        for (int32_t i = 0; i < p_iCount; ++i) {
            po_riWidth += p_pkText[i] == 'W' ? 200 : 8;
            po_riHeight = p_pkText[i] == 'T' ? 130 : po_riHeight;
        }
        ++m_iMeasures;
    }
    void Draw(int32_t p_iX, int32_t p_iY, const char* p_pkText, int32_t p_iCount) override
    {
        // Stored as "x,y:text", so one string comparison covers both position and content.
        m_vsDrawn.push_back(std::to_string(p_iX) + "," + std::to_string(p_iY) + ":" + std::string(p_pkText, p_iCount));
    }

    std::vector<std::string> m_vsDrawn;
    int32_t m_iMeasures = 0;
};

// Line heights of 0: a wrap would never fill the page.
class CFlatPainter : public ITextPainter
{
public:
    void Measure(const char*, int32_t p_iCount, int32_t& po_riWidth, int32_t& po_riHeight) override
    {
        po_riWidth = p_iCount * 8;
        po_riHeight = 0;
    }
    void Draw(int32_t, int32_t, const char*, int32_t) override {}
};

}  // namespace

TEST(TextLayout, WrapsByCharactersWithTheFixedMeasurer)
{
    struct SCase
    {
        std::string m_sText;
        bool m_bDrawn;
        int32_t m_iWidth;
        int32_t m_iHeight;
        int32_t m_iLines;
    };
    // 16 characters of 8 pixels fill the page width of 128 exactly, so one more forces a second
    // line.
    const std::string s16(16, 'a');
    // 500 characters would need 32 lines, but the page ends after 128 / 16 = 8. "aTa" is 130 high,
    // which not even one line can hold, so nothing is drawn and all sizes stay 0.
    const SCase axCases[] = {
        {s16, true, 128, 16, 1},       {"abc", true, 24, 16, 1},
        {s16 + "b", true, 128, 32, 2}, {std::string(500, 'c'), true, 128, 128, 8},
        {"", false, 0, 0, 0},          {"aTa", false, 0, 0, 0},
        {"aaW", true, 128, 128, 8},
    };
    for (const SCase& krCase : axCases) {
        CFixedPainter xPainter;
        STextLayout xLayout;
        EXPECT_EQ(LayoutText(xPainter, YStr(krCase.m_sText.c_str()), xLayout), krCase.m_bDrawn) << krCase.m_sText;
        EXPECT_EQ(xLayout.m_iWidth, krCase.m_iWidth) << krCase.m_sText;
        EXPECT_EQ(xLayout.m_iHeight, krCase.m_iHeight) << krCase.m_sText;
        EXPECT_EQ(xLayout.m_iLines, krCase.m_iLines) << krCase.m_sText;
    }
}

TEST(TextLayout, DrawsEachLineBelowTheOtherAndCutsAfterThePage)
{
    CFixedPainter xPainter;
    STextLayout xLayout;
    ASSERT_TRUE(LayoutText(xPainter, YStr((std::string(16, 'a') + "bb").c_str()), xLayout));
    EXPECT_EQ(xPainter.m_vsDrawn, (std::vector<std::string>{"0,0:" + std::string(16, 'a'), "0,16:bb"}));

    CFixedPainter xLong;
    // 147 characters make nine full lines and a rest of 3. Only eight are drawn, the last at 7 *
    // 16 = 112.
    ASSERT_TRUE(LayoutText(xLong, YStr(std::string(16 * 9 + 3, 'z').c_str()), xLayout));
    ASSERT_EQ(xLong.m_vsDrawn.size(), 8u);
    EXPECT_EQ(xLong.m_vsDrawn.back(), "0,112:" + std::string(16, 'z'));

    // The over-wide character is never drawn; its empty lines fill the page.
    CFixedPainter xWide;
    ASSERT_TRUE(LayoutText(xWide, YStr("abWcd"), xLayout));
    EXPECT_EQ(xWide.m_vsDrawn.front(), "0,0:ab");
    EXPECT_EQ(xWide.m_vsDrawn.size(), 8u);
    for (size_t i = 1; i < xWide.m_vsDrawn.size(); ++i) {
        // A recorded line that ends in the colon has no text after it.
        EXPECT_EQ(xWide.m_vsDrawn[i].back(), ':');
    }
}

TEST(TextLayout, LinesWithoutHeightEndTheLayout)
{
    CFlatPainter xPainter;
    STextLayout xLayout;
    EXPECT_FALSE(LayoutText(xPainter, YStr(std::string(40, 'x').c_str()), xLayout));
    // This text fits on one line, so zero height is refused even where no wrap is needed.
    EXPECT_FALSE(LayoutText(xPainter, YStr("short"), xLayout));
}

TEST(TextShelf, PlacesInRowsAndNeverReusesSpace)
{
    struct SStep
    {
        int32_t m_iWidth;
        int32_t m_iHeight;
        bool m_bPlaced;
        int32_t m_iX;
        int32_t m_iY;
    };
    // After a first 60 x 20 at (0, 0).
    const SStep axSteps[] = {
        {60, 20, true, 60, 0}, {60, 20, true, 0, 20}, {10, 30, true, 60, 20}, {129, 1, false, 0, 0},
        {-1, 5, false, 0, 0},  {70, 80, false, 0, 0}, {128, 78, true, 0, 50}, {1, 1, false, 0, 0},
    };
    // One shelf takes all steps. The third box would reach 180, so a row opens at y 20; the box of
    // height 30 pushes the next row to 50. There 50 + 80 passes 128 and is refused, while 50 + 78
    // fits exactly and leaves no room for even one pixel.
    CTextShelf xShelf;
    ASSERT_TRUE(xShelf.Start(60, 20));
    for (const SStep& krStep : axSteps) {
        int32_t iX = -1;
        int32_t iY = -1;
        const bool bPlaced = xShelf.Place(krStep.m_iWidth, krStep.m_iHeight, iX, iY);
        EXPECT_EQ(bPlaced, krStep.m_bPlaced) << krStep.m_iWidth << "x" << krStep.m_iHeight;
        // A refused box has no position, so the zeros in those steps are not compared.
        if (bPlaced) {
            EXPECT_EQ(iX, krStep.m_iX);
            EXPECT_EQ(iY, krStep.m_iY);
        }
    }
    CTextShelf xFull;
    ASSERT_TRUE(xFull.Start(128, 128));
    int32_t iX = 0;
    int32_t iY = 0;
    EXPECT_FALSE(xFull.Place(128, 128, iX, iY));
    EXPECT_FALSE(xFull.Start(129, 1));
}

TEST(TextShelf, BlitSwapsColourBytesAndMakesNonBlackOpaque)
{
    std::vector<uint8_t> vcBitmap(CTextShelf::kiBitmapPitch * 2, 0);
    const uint8_t acPixels[][3] = {{0, 0, 0}, {1, 0, 0}, {0x10, 0x20, 0x30}};
    for (int i = 0; i < 3; ++i) {
        for (int c = 0; c < 3; ++c) {
            // The pixels go into the second bitmap row, so the copy must step by the bitmap's
            // pitch to find them.
            vcBitmap[CTextShelf::kiBitmapPitch + i * 3 + c] = acPixels[i][c];
        }
    }
    const int32_t iPitch = 8 * 4;
    // The fill value marks bytes that the copy has not touched.
    std::vector<uint8_t> vcTarget(iPitch * 4, 0xEE);
    BlitTextPixels(vcBitmap.data(), 3, 2, vcTarget.data(), iPitch, 2, 1);
    // The rectangle starts at (2, 1), so source row 1 lands in target row 2, and x 2 is 8 bytes
    // in.
    const uint8_t* pkRow = vcTarget.data() + 2 * iPitch + 2 * 4;
    // Source bytes 0x10, 0x20, 0x30 come out reversed with 255 added. One non-zero byte is enough
    // for that, as (1, 0, 0) shows; black gets 0 in all four bytes.
    EXPECT_EQ(std::vector<uint8_t>(pkRow, pkRow + 12),
              (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 1, 255, 0x30, 0x20, 0x10, 255}));
    // Outside the rectangle nothing changes.
    EXPECT_EQ(vcTarget[iPitch + 1 * 4], 0xEE);
    // The copy covers x 2 to 4 and y 1 to 2, so x 5 and row 3 are the first places beyond it.
    EXPECT_EQ(vcTarget[2 * iPitch + 5 * 4], 0xEE);
    EXPECT_EQ(vcTarget[3 * iPitch + 2 * 4], 0xEE);
}
