/*
 * Draws with GDI fonts and devices and checks the outcome by reading pixels back. The tests of
 * lines, text width and shadows paint into a shown window through GdiTestPaint, which hands a
 * white, opened device to a callback; GdiTestInk then finds the box of everything drawn on it.
 * Other checks need no window: they take fonts from a bitmap device without pixels and look at the
 * font objects, their glyphs or the image from WefaGdiRenderText. Each font is released through
 * the device it came from, after its last use.
 */
#include "testing/win/tlTestWindow.h"
#include "wefa/wefaBitmapDevice.h"
#include "wefa/win/wefaGdiDevice.h"
#include "win/wefaGdiFont.h"
#include "wefaPlatformText.h"

#include <gtest/gtest.h>

#include <windows.h>
// The toolkit's names, not the ANSI/wide switch of the platform headers.
#undef CreateFont
#undef DrawText

#include <algorithm>
#include <string>

using namespace Weve;

namespace {
// The box starts inside out, so the first pixel found sets all four edges through min and max. If
// nothing was found, m_iLeft is still INT32_MAX, which serves as the test for an empty box.
struct SInk
{
    int32_t m_iLeft = INT32_MAX, m_iTop = INT32_MAX, m_iRight = INT32_MIN, m_iBottom = INT32_MIN;
    // Both edges are inclusive: ink from 2 to 7 is 6 wide. At least one pixel must have been
    // found, since the starting values would overflow here.
    int32_t Width() const { return m_iRight - m_iLeft + 1; }
};

// The box of every pixel that is not white.
SInk GdiTestInk(CDevAbstraction& p_rxDevice, int32_t p_iWidth, int32_t p_iHeight)
{
    SInk xInk;
    for (int32_t iY = 0; iY < p_iHeight; ++iY) {
        for (int32_t iX = 0; iX < p_iWidth; ++iX) {
            // The mask drops alpha, so only the colour decides whether a pixel counts as ink.
            if ((p_rxDevice.GetPixel(iX, iY).GetARGB() & 0xFFFFFF) != 0xFFFFFF) {
                xInk.m_iLeft = std::min(xInk.m_iLeft, iX);
                xInk.m_iTop = std::min(xInk.m_iTop, iY);
                xInk.m_iRight = std::max(xInk.m_iRight, iX);
                xInk.m_iBottom = std::max(xInk.m_iBottom, iY);
            }
        }
    }
    return xInk;
}

// A shown window painted through a GDI device between BeginPaint and
// EndPaint; the callback draws and reads back.
template <class FUNC>
void GdiTestPaint(int32_t p_iWidth, int32_t p_iHeight, FUNC p_fDraw)
{
    tltest::CTestWindow xWindow(p_iWidth, p_iHeight);
    ShowWindow(xWindow.Get(), SW_SHOWNOACTIVATE);
    UpdateWindow(xWindow.Get());
    CGdiDevice xDevice(xWindow.Get());
    // UpdateWindow has already dealt with the first paint, so the window is made dirty again to
    // give BeginPaint an area to paint.
    InvalidateRect(xWindow.Get(), nullptr, FALSE);
    // A failed assertion returns from this helper only, and the callback is then not run.
    ASSERT_TRUE(xDevice.BeginPaint());
    xDevice.FillRect(0, 0, p_iWidth, p_iHeight, YColor(0xFFFFFFFFu), false);
    p_fDraw(xDevice);
    xDevice.EndPaint(true);
    // The device is taken off the register while it still exists; it is destroyed before the
    // window, being declared after it.
    CDevAbstraction::UnregisterDevice(&xDevice);
}
}  // namespace

TEST(GdiFont, FontsAreMadeAsAskedAndNeverShared)
{
    CBitmapDevice xDevice(nullptr, 0, 0, 0);
    CFont* pxFirst = xDevice.GetFont("Tahoma,16,bold,russian,italic");
    CFont* pxSecond = xDevice.GetFont("Tahoma,16,bold,russian,italic");
    ASSERT_NE(pxFirst, nullptr);
    // The same description asked for twice must give two objects with two GDI handles, which is
    // why both are released below.
    EXPECT_NE(pxFirst, pxSecond);
    auto* pxGdi = dynamic_cast<CGdiBmpFont*>(pxFirst);
    ASSERT_NE(pxGdi, nullptr);
    EXPECT_NE(pxGdi->GetHandle(), static_cast<CGdiBmpFont*>(pxSecond)->GetHandle());
    LOGFONTA xLog = {};
    ASSERT_NE(GetObjectA(pxGdi->GetHandle(), sizeof(xLog), &xLog), 0);
    EXPECT_EQ(xLog.lfWeight, 700);
    EXPECT_EQ(xLog.lfCharSet, RUSSIAN_CHARSET);
    EXPECT_EQ(xLog.lfItalic, 1);
    // In a LOGFONT a positive height means the cell height; a negative one would mean the
    // character height.
    EXPECT_EQ(xLog.lfHeight, 16);
    EXPECT_EQ(xLog.lfQuality, ANTIALIASED_QUALITY);
    EXPECT_STREQ(xLog.lfFaceName, "Tahoma");
    EXPECT_GT(pxGdi->GetCellHeight(), 0);
    // The description has no space between the height and "Variable" but one at its end, and lists
    // italic before russian although they were asked for the other way round. With a cell height
    // of 16 it reads "BMP Font Tahoma 16Variable bold italic russian ".
    EXPECT_EQ(pxGdi->GetDescription().c_str(), std::string("BMP Font Tahoma ") +
                                                   std::to_string(pxGdi->GetCellHeight()) +
                                                   "Variable bold italic russian ");
    xDevice.ReleaseFont(pxFirst);
    xDevice.ReleaseFont(pxSecond);
}

TEST(GdiFont, GlyphsAreRasterisedAndBlanksAdvance)
{
    CBitmapDevice xDevice(nullptr, 0, 0, 0);
    CFont* pxFont = xDevice.CreateFont(16, "Tahoma", 0, false, 5, 0);
    auto* pxBmp = static_cast<CBmpFont*>(pxFont);
    const CBmpGlyph& rkH = pxBmp->GetGlyph('H');
    EXPECT_GT(rkH.m_iWidth, 0);
    EXPECT_EQ(rkH.m_aiCoverage.size(), static_cast<size_t>(rkH.m_iWidth * rkH.m_iHeight));
    // At least one pixel of the letter must be fully covered, so the coverage uses the range up to
    // 255.
    EXPECT_EQ(*std::max_element(rkH.m_aiCoverage.begin(), rkH.m_aiCoverage.end()), 255);
    const CBmpGlyph& rkSpace = pxBmp->GetGlyph(' ');
    EXPECT_TRUE(rkSpace.m_aiCoverage.empty());
    // A blank has no coverage; its advance is kept in m_iOriginX as a quarter of the cell height,
    // rounded down, so a cell of 16 gives 4.
    EXPECT_EQ(rkSpace.m_iOriginX, pxBmp->GetCellHeight() / 4);
    EXPECT_EQ(pxBmp->GetGlyph(0xE4).m_iCode, 0xE4u);
    xDevice.ReleaseFont(pxFont);
}

TEST(GdiDevice, LinesLeaveOutTheEndPoint)
{
    GdiTestPaint(32, 32, [](CGdiDevice& p_rxDevice) {
        // From x = 2 to x = 8 the pixels 2 to 7 are set, and 8 stays white.
        p_rxDevice.DrawLine(2, 5, 8, 5, YColor(0xFF000000u));
        EXPECT_EQ(p_rxDevice.GetPixel(7, 5).GetARGB(), 0xFF000000u);
        EXPECT_EQ(p_rxDevice.GetPixel(8, 5).GetARGB(), 0xFFFFFFFFu);
        EXPECT_EQ(p_rxDevice.GetPixel(2, 5).GetARGB(), 0xFF000000u);
    });
}

TEST(GdiDevice, DrawnTextMatchesItsMeasuredWidth)
{
    // Ink differences cancel the side bearings: four added glyphs add their
    // advance. Non-Latin text is measured as the UTF-16 it is drawn as.
    for (const char* pkGlyph : {"H", "\xC3\x84"}) {
        GdiTestPaint(240, 60, [pkGlyph](CGdiDevice& p_rxDevice) {
            CFont* pxFont = p_rxDevice.GetFont("Tahoma,16");
            const std::string sTwo = std::string(pkGlyph) + pkGlyph;
            // For the second glyph this is 12 bytes of UTF-8 but six UTF-16 units, so a measure
            // taken per byte would show up in the difference.
            const std::string sSix = sTwo + sTwo + sTwo;
            // A shadow would count as ink and widen both boxes.
            p_rxDevice.SetAutoShadow(false);
            p_rxDevice.DrawText(pxFont, 20, 30, sTwo.c_str(), YColor(0xFF000000u));
            const SInk xTwo = GdiTestInk(p_rxDevice, 240, 60);
            // The first text is wiped, or its ink would be part of the second box.
            p_rxDevice.FillRect(0, 0, 240, 60, YColor(0xFFFFFFFFu), false);
            p_rxDevice.DrawText(pxFont, 20, 30, sSix.c_str(), YColor(0xFF000000u));
            const SInk xSix = GdiTestInk(p_rxDevice, 240, 60);
            const int32_t iAdded =
                p_rxDevice.GetTextWidth(pxFont, sSix.c_str()) - p_rxDevice.GetTextWidth(pxFont, sTwo.c_str());
            EXPECT_GT(iAdded, 0);
            // Wine draws hinted advances, a pixel per glyph off the measure at
            // most; measuring the UTF-8 bytes would be a glyph off per letter.
            EXPECT_NEAR(xSix.Width() - xTwo.Width(), iAdded, 4) << pkGlyph;
            p_rxDevice.ReleaseFont(pxFont);
        });
    }
}

TEST(GdiDevice, ShadowedTextCoversFiveMorePixelsEachSide)
{
    CBitmapDevice xDevice(nullptr, 0, 0, 0);
    CFont* pxFont = xDevice.GetFont("Tahoma,16");
    const int32_t iAscent = static_cast<CBmpFont*>(pxFont)->GetAscent();
    STextImage xPlain, xShadow;
    ASSERT_TRUE(WefaGdiRenderText(pxFont, "Hello", YColor(), YColor(0xFF000000u), 0, 1000, xPlain));
    const int32_t iPlainWidth = xPlain.m_iWidth, iPlainHeight = xPlain.m_iHeight;
    ASSERT_TRUE(WefaGdiRenderText(pxFont, "Hello", YColor(0x9B000000u), YColor(0xFFFFFFFFu), 0, 1000, xShadow));
    EXPECT_EQ(xPlain.m_iOffsetX, 0);
    EXPECT_EQ(xPlain.m_iOffsetY, -iAscent);
    // Five pixels on both sides add 10 to each dimension, and the offsets move by -5, so the
    // glyphs themselves stay where the plain image has them.
    EXPECT_EQ(xShadow.m_iWidth, iPlainWidth + 10);
    EXPECT_EQ(xShadow.m_iHeight, iPlainHeight + 10);
    EXPECT_EQ(xShadow.m_iOffsetX, -5);
    EXPECT_EQ(xShadow.m_iOffsetY, -iAscent - 5);

    // The shadow shows around the glyphs on a real window, too.
    GdiTestPaint(120, 60, [pxFont](CGdiDevice& p_rxDevice) {
        p_rxDevice.SetAutoShadow(false);
        p_rxDevice.DrawText(pxFont, 20, 30, "HHHH", YColor(0xFF000000u));
        const SInk xInk = GdiTestInk(p_rxDevice, 120, 60);
        p_rxDevice.FillRect(0, 0, 120, 60, YColor(0xFFFFFFFFu), false);
        p_rxDevice.SetAutoShadow(true);
        p_rxDevice.DrawText(pxFont, 20, 30, "HHHH", YColor(0xFF000000u));
        const SInk xHalo = GdiTestInk(p_rxDevice, 120, 60);
        // The window check is looser than the image check: the halo has to reach at least one
        // pixel further on the left and on the right.
        EXPECT_GE(xInk.m_iLeft - xHalo.m_iLeft, 1);
        EXPECT_GE(xHalo.m_iRight - xInk.m_iRight, 1);
    });
    xDevice.ReleaseFont(pxFont);
}

TEST(GdiDevice, LongTextsKeepTheCanvasBounded)
{
    CBitmapDevice xDevice(nullptr, 0, 0, 0);
    CFont* pxFont = xDevice.GetFont("Tahoma,16");
    const YStr sLong(std::string(100000, 'W').c_str());
    STextImage xImage;
    ASSERT_TRUE(WefaGdiRenderText(pxFont, sLong, YColor(), YColor(0xFF000000u), 0, 200, xImage));
    EXPECT_LE(xImage.m_iWidth, 200);
    // The row length has to follow the 200 visible pixels, not the 100000 letters: at most 294
    // here.
    EXPECT_LE(xImage.m_iStride, 200 + 30 + 64);
    GdiTestPaint(200, 60, [pxFont, &sLong](CGdiDevice& p_rxDevice) {
        // The text starts 300000 pixels left of the window, so its letters must advance by more
        // than 3 pixels on average to reach it. Ink in the window shows that a part from the
        // middle of the text is drawn, not just its beginning.
        p_rxDevice.DrawText(pxFont, -300000, 30, sLong, YColor(0xFF000000u));
        EXPECT_NE(GdiTestInk(p_rxDevice, 200, 60).m_iLeft, INT32_MAX);
    });
    xDevice.ReleaseFont(pxFont);
}
