/*
 * Exercises the 16-bit drawing surface and the code that draws through it: clipping, blending into
 * 4-bit channels, glyph text, UTF-8 decoding, the paint context and the colour and font tables.
 * The drawing tests mostly use a 16 x 12 pixel buffer that the device writes in place, then read
 * the result straight from that buffer. The test font supplies solid glyphs and records the codes
 * it is asked to rasterise, so a glyph served from the cache can be told from one made anew. Log
 * lines are captured where a refusal or fallback has to be reported.
 */
#include "testing/tlLogCapture.h"
#include "wefa/wefaBitmap.h"
#include "wefa/wefaBitmapDevice.h"
#include "wefa/wefaBmpFont.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaTextTables.h"
#include "wefa/wefaUtf8.h"
#include "yem/yImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

using namespace Weve;

namespace {
struct SSurface
{
    // The pixels must stay declared before the device: members are built in this order, and the
    // device is given the vector's data pointer.
    std::vector<uint16_t> m_aiPixels = std::vector<uint16_t>(16 * 12, 0);
    CBitmapDevice m_xDevice{m_aiPixels.data(), 16, 12, 16};
    uint16_t At(int32_t p_iX, int32_t p_iY) const { return m_aiPixels[static_cast<size_t>(p_iX + p_iY * 16)]; }
    // Counts pixels that differ from the zero background, so a test must draw in a colour that
    // does not pack to 0.
    int32_t CountSet() const
    {
        int32_t iCount = 0;
        for (const uint16_t iPixel : m_aiPixels) {
            iCount += iPixel != 0 ? 1 : 0;
        }
        return iCount;
    }
};

// A test font: every code is a solid 3 x 4 glyph, the space empty.
class CTestFont : public CBmpFont
{
public:
    explicit CTestFont(bool p_bFixed = false) : CBmpFont(MakeSpec(p_bFixed)) { SetMetrics(16, 12, 4); }
    // Grows by one for each rasterise call, the refused space included. A code found in the glyph
    // cache adds nothing.
    std::vector<uint32_t> m_aiRasterised;

protected:
    bool RasteriseGlyph(uint32_t p_iCode, CBmpGlyph& po_rxGlyph) override
    {
        m_aiRasterised.push_back(p_iCode);
        // Returning false supplies no glyph. The space then gets its advance from the font
        // metrics, as the text width test checks.
        if (p_iCode == ' ') {
            return false;
        }
        po_rxGlyph.m_iWidth = p_iCode == 'e' ? 6 : 3;
        po_rxGlyph.m_iHeight = 4;
        // The origin equals the height, so the glyph stands on the baseline: text drawn at y 6
        // fills rows 2 to 5.
        po_rxGlyph.m_iOriginY = 4;
        po_rxGlyph.m_aiCoverage.assign(static_cast<size_t>(po_rxGlyph.m_iWidth * 4), 255);
        return true;
    }

private:
    static SFontSpec MakeSpec(bool p_bFixed)
    {
        SFontSpec xSpec;
        xSpec.m_bFixed = p_bFixed;
        return xSpec;
    }
};
}  // namespace

TEST(BitmapDevice, ReadsOutsideGiveZeroAndWritesOutsideAreIgnored)
{
    SSurface xS;
    xS.m_xDevice.SetPixel(0, 0, YColor(0xFFFFFFFFu));
    EXPECT_EQ(xS.m_xDevice.GetPixel(0, 0).GetARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(xS.m_xDevice.GetPixel(-1, 0).GetARGB(), 0u);
    EXPECT_EQ(xS.m_xDevice.GetPixel(16, 0).GetARGB(), 0u);
    // Without a bounds check x 16 in row 0 would land on index 16, the first pixel of row 1, and
    // (-1, 3) on index 47, the last of row 2. The count of 1 rules out both.
    xS.m_xDevice.SetPixel(16, 0, YColor(0xFFFFFFFFu));
    xS.m_xDevice.SetPixel(-1, 3, YColor(0xFFFFFFFFu));
    EXPECT_EQ(xS.CountSet(), 1);
}

TEST(BitmapDevice, LinesRectsAndFillsAreClipped)
{
    struct SCase
    {
        int32_t m_iX1, m_iY1, m_iX2, m_iY2;
        int32_t m_iExpected;
    };
    // End points are drawn: y -10 to 3 leaves rows 0 to 3, four pixels. The full-range diagonal
    // gives one pixel in each of 12 rows, the full-range horizontal 16. INT_MAX - INT_MIN does not
    // fit in 32 bits, so these two lines also test the clipping arithmetic.
    const SCase axLines[] = {
        {5, -10, 5, 3, 4},
        {5, -10, 5, -2, 0},
        {20, 4, 30, 4, 0},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 12},
        {INT_MIN, 2, INT_MAX, 2, 16},
    };
    for (const SCase& rkCase : axLines) {
        SSurface xS;
        xS.m_xDevice.DrawLine(rkCase.m_iX1, rkCase.m_iY1, rkCase.m_iX2, rkCase.m_iY2, YColor(0xFFFFFFFFu));
        EXPECT_EQ(xS.CountSet(), rkCase.m_iExpected) << rkCase.m_iX1 << "," << rkCase.m_iY1;
    }
    SSurface xVertical;
    xVertical.m_xDevice.DrawLine(5, -10, 5, 3, YColor(0xFFFFFFFFu));
    EXPECT_NE(xVertical.At(5, 0), 0);
    EXPECT_NE(xVertical.At(5, 3), 0);

    SSurface xRect;
    // Left and right are both 4, so the rectangle has no width and no outline.
    xRect.m_xDevice.DrawRect(4, 4, 4, 9, YColor(0xFFFFFFFFu));
    EXPECT_EQ(xRect.CountSet(), 0);

    SSurface xFill;
    xFill.m_xDevice.FillRectOpaque(-5, -5, 3, 2, YColor(0x80FF0000u));
    // Right and bottom are exclusive: columns 0 to 2 and rows 0 to 1 remain, 3 x 2 = 6 pixels.
    EXPECT_EQ(xFill.CountSet(), 6);
    // Packing keeps the top four bits of each channel, so 0x80FF0000 becomes 0x8F00. The alpha is
    // stored and not used for mixing.
    EXPECT_EQ(xFill.At(2, 1), 0x8F00);
    // Edges in reverse order count as empty; they are not swapped.
    xFill.m_xDevice.FillRectOpaque(3, 2, 0, 0, YColor(0xFFFFFFFFu));
    EXPECT_EQ(xFill.CountSet(), 6);
}

TEST(BitmapDevice, BlendingKeepsTargetAlphaAndCopiesNearOpaque)
{
    CBitmap xSource(1, 1, true);
    // In the 4-4-4-4 layout this is black with alpha 8. Over the white target with alpha 7, red
    // drops from F to 7 while the target's alpha nibble stays.
    xSource.GetPixelsForWrite()[0] = 0x8000;
    SSurface xS;
    xS.m_xDevice.FillRectOpaque(0, 0, 16, 12, YColor(0x7FFFFFFFu));
    xS.m_xDevice.DrawBitmap(YPnt(1, 1), xSource, true);
    EXPECT_EQ(xS.At(1, 1) >> 12, 0x7);
    EXPECT_EQ(xS.At(1, 1) & 0xF00, 0x700);

    YImage xImage;
    ASSERT_TRUE(xImage.Create(2, 1, 32));
    auto* pPixels = reinterpret_cast<uint32_t*>(xImage.GetPixels());
    // Alpha 0xFA is close enough to opaque that the pixel is copied, alpha included. Alpha 0x64 is
    // 100, so white falls to about 255 - 100 = 155, or 0x9B, which is stored as 9 beside the
    // unchanged alpha 7.
    pPixels[0] = 0xFA000000u;
    pPixels[1] = 0x64000000u;
    xS.m_xDevice.DrawImage(YPnt(4, 4), xImage, true);
    EXPECT_EQ(xS.At(4, 4), 0xF000);
    EXPECT_EQ(xS.At(5, 4), 0x7999);
}

TEST(BitmapDevice, RefusesUnsoundBuffers)
{
    std::vector<uint16_t> aiPixels(64, 0);
    tltest::CLogCapture xLog;
    // In turn a negative width, a negative height, and a stride of 7 that is shorter than the
    // width of 8.
    const struct
    {
        int32_t m_iW, m_iH, m_iStride;
    } axCases[] = {{-1, 4, 8}, {8, -4, 8}, {8, 4, 7}};
    for (const auto& rkCase : axCases) {
        CBitmapDevice xDevice(aiPixels.data(), rkCase.m_iW, rkCase.m_iH, rkCase.m_iStride);
        EXPECT_EQ(xDevice.GetSize().x, 0);
        // A refused device has size 0, so this fill must not write. With the stride of 8 it would
        // cover the whole 64-pixel buffer.
        xDevice.FillRectOpaque(0, 0, 8, 8, YColor(0xFFFFFFFFu));
    }
    // One line for each refused buffer.
    EXPECT_EQ(tltest::CLogCapture::Texts(CDevAbstraction::kpkLogChannel).size(), 3u);
    for (const uint16_t iPixel : aiPixels) {
        EXPECT_EQ(iPixel, 0);
    }
}

TEST(BitmapDevice, GlyphTextAdvancesStopsAtTheClipAndDecodesUtf8)
{
    CTestFont xFont;
    SSurface xS;
    // The space has no glyph, so its width is a quarter of the first metric plus one: 16 / 4 + 1 =
    // 5.
    EXPECT_EQ(xS.m_xDevice.GetTextWidth(&xFont, " "), 16 / 4 + 1);
    // Each glyph is 3 wide and followed by one pixel of spacing: 2 x 4 = 8.
    EXPECT_EQ(xS.m_xDevice.GetTextWidth(&xFont, "ab"), 8);
    // Measuring has already asked for glyphs, so the draw is judged by the difference.
    const uint32_t iRequests = xFont.GetRequests();
    xS.m_xDevice.DrawGlyphText(&xFont, 0, 6, "abcdefgh", YColor(0xFFFFFFFFu), YRct(0, 0, 5, 12));
    EXPECT_EQ(xFont.GetRequests() - iRequests, 2u);  // 'b' starts at 4, then the pen is past the clip
    // 'a' covers columns 0 to 2. 'b' covers 4 to 6, but the clip ends before 5, so column 4 is all
    // that is left of it.
    EXPECT_EQ(xS.At(2, 2), 0xFFFF);
    EXPECT_EQ(xS.At(4, 2), 0xFFFF);
    EXPECT_EQ(xS.At(5, 2), 0);

    xFont.m_aiRasterised.clear();
    xS.m_xDevice.DrawText(&xFont, 0, 6, "\xC3\xA4", YColor(0xFFFFFFFFu));
    // The bytes C3 A4 hold the bits 0x03 and 0x24, and (0x03 << 6) + 0x24 = 0xE4. A single request
    // shows that they were read as one character and not as two.
    ASSERT_EQ(xFont.m_aiRasterised.size(), 1u);
    EXPECT_EQ(xFont.m_aiRasterised[0], 0xE4u);

    // A long text rasterises only what reaches the surface.
    xFont.m_aiRasterised.clear();
    xS.m_xDevice.DrawText(&xFont, 0, 6, YStr(std::string(100000, 'x').c_str()), YColor(0xFFFFFFFFu));
    EXPECT_LT(xFont.m_aiRasterised.size(), 2u);

    CTestFont xFixed(true);
    // For a fixed-pitch font the space takes 6, the width this font gives to 'e', where the
    // proportional rule would give 5.
    EXPECT_EQ(xFixed.GetGlyph(' ').m_iOriginX, 6);
}

TEST(BitmapDevice, GlyphCoverageBlendsIntoTheNibblesAndTruncates)
{
    // A one-row glyph of rising coverage over 0x5A3C in 0xC0F01080: the
    // target nibble widened (17 x v), mixed by c / 256, narrowed by
    // truncation; partial coverage takes the text's alpha.
    class CRowFont : public CBmpFont
    {
    public:
        CRowFont() : CBmpFont(SFontSpec()) { SetMetrics(16, 12, 4); }

    protected:
        bool RasteriseGlyph(uint32_t, CBmpGlyph& po_rxGlyph) override
        {
            // The coverages include both ends and their neighbours: 0 must leave the pixel alone,
            // alpha included, while 1 already changes the alpha. 254 is still mixed and 255 gives
            // the plain text colour.
            po_rxGlyph.m_aiCoverage = {0, 1, 64, 128, 200, 254, 255};
            po_rxGlyph.m_iWidth = 7;
            po_rxGlyph.m_iHeight = 1;
            return true;
        }
    };
    // For coverage 64, red A widens to 170 and moves a quarter of the way to 240, giving 187 or
    // 0xBB, stored as B. Green goes from 51 to 42, stored as 2, and blue from 204 to 185, stored
    // as B. With the text's alpha C that makes 0xCB2B. Rounding instead of truncating would change
    // several entries.
    const std::vector<uint16_t> kaiWant = {0x5A3C, 0xCA3C, 0xCB2B, 0xCC2A, 0xCE19, 0xCE18, 0xCF18};
    const YColor kxText(0xC0F01080u);
    CRowFont xFont;
    SSurface xS;
    std::fill(xS.m_aiPixels.begin(), xS.m_aiPixels.end(), uint16_t{0x5A3C});
    xS.m_xDevice.DrawGlyphText(&xFont, 0, 0, "g", kxText, YRct(0, 0, 16, 12));
    // The generic writer of devices without their own gives the same row.
    xS.m_xDevice.DrawGlyph(xFont.GetGlyph('g'), 0, 1, kxText, YRct(0, 0, 16, 12));
    for (int32_t iRow = 0; iRow < 2; ++iRow) {
        for (int32_t i = 0; i < 7; ++i) {
            EXPECT_EQ(xS.At(i, iRow), kaiWant[static_cast<size_t>(i)]) << "row " << iRow << " coverage index " << i;
        }
    }
}

TEST(BmpFont, GlyphCacheEvictsLeastRecentlyUsedOfItsTenSlots)
{
    // From the start, and with the request count running past 2^31 and
    // past 2^32 while the slots fill.
    for (const uint32_t iStart : {0u, 0x7FFFFFFBu, 0xFFFFFFFBu}) {
        SCOPED_TRACE(iStart);
        CTestFont xFont;
        xFont.SetRequests(iStart);
        for (uint32_t i = 0; i < 10; ++i) {
            // Codes that lie a multiple of kiGlyphSlots apart compete for the same ten slots, so
            // this loop fills them exactly.
            xFont.GetGlyph('a' + i * CBmpFont::kiGlyphSlots);
        }
        xFont.GetGlyph('a');  // now the most recent
        xFont.m_aiRasterised.clear();
        // The eleventh code has to push one out. 'a' was just used again, so the second code is
        // the oldest and goes; 'a' is still a hit, and asking for the second code rasterises it
        // anew.
        xFont.GetGlyph('a' + 10u * CBmpFont::kiGlyphSlots);
        xFont.GetGlyph('a');
        EXPECT_EQ(xFont.m_aiRasterised.size(), 1u);
        xFont.GetGlyph('a' + 1u * CBmpFont::kiGlyphSlots);
        EXPECT_EQ(xFont.m_aiRasterised.size(), 2u);
        // The hits are the two repeated requests for 'a'. The requests are 10 + 4 = 14, and the
        // unsigned difference stays right when the counter wraps.
        EXPECT_EQ(xFont.GetHits(), 2u);
        EXPECT_EQ(xFont.GetRequests() - iStart, 14u);
    }
}

TEST(BmpFont, KerningPairsInAnyOrderAreFound)
{
    CTestFont xFont;
    // The pairs are deliberately unsorted, so lookups must not depend on the order they arrive in.
    xFont.SetKerningPairs({{'W', 'a', -2}, {'A', 'V', -3}, {'A', 'T', -1}, {'T', 'o', -4}});
    EXPECT_EQ(xFont.GetKerning('A', 'V'), -3);
    EXPECT_EQ(xFont.GetKerning('A', 'T'), -1);
    EXPECT_EQ(xFont.GetKerning('T', 'o'), -4);
    EXPECT_EQ(xFont.GetKerning('W', 'a'), -2);
    // A pair is directed: the value given for A before V says nothing about V before A.
    EXPECT_EQ(xFont.GetKerning('V', 'A'), 0);
    EXPECT_EQ(xFont.GetKind(), kiFontKindBmp);
}

TEST(Utf8, DecodesLeniently)
{
    int32_t iUsed = 0;
    const uint8_t aiUmlaut[] = {0xC3, 0xA4};
    EXPECT_EQ(Utf8Decode(aiUmlaut, 2, iUsed), 0xE4u);
    EXPECT_EQ(iUsed, 2);
    const uint8_t aiBroken[] = {0xC3, 0x41};
    // 0x41 does not continue the sequence, so the result is the low five bits of 0xC3, which are
    // 0x03. One byte is used up, and the 0x41 is still there to be read as the next character.
    EXPECT_EQ(Utf8Decode(aiBroken, 2, iUsed), 0x03u);
    EXPECT_EQ(iUsed, 1);
    const uint8_t aiCut[] = {0xE2, 0x82};
    Utf8Decode(aiCut, 2, iUsed);
    // 0xE2 announces three bytes but two are left. The count must stop at the end of the input, or
    // a caller stepping by it would run past the buffer.
    EXPECT_EQ(iUsed, 2);
    std::vector<uint16_t> aiWide;
    Utf8ToWide("a\xE2\x82\xAC", aiWide, false);
    EXPECT_EQ(aiWide, (std::vector<uint16_t>{'a', 0x20AC}));
}

TEST(PaintContext, ClipsLinesAndOutlines)
{
    SSurface xS;
    CPaintContext xContext(&xS.m_xDevice);
    xContext.SetClip(YRct(2, 2, 10, 8));
    // The line stays in columns 0 and 1, left of the clip, although its rows cross the clip's
    // height.
    xContext.DrawLine(YPnt(0, 0), YPnt(1, 11), YColor(0xFFFFFFFFu));
    EXPECT_EQ(xS.CountSet(), 0);
    xContext.DrawLine(YPnt(-5, 4), YPnt(30, 4), YColor(0xFFFFFFFFu));
    // Columns 2 to 9 are inside the clip, as its right edge 10 is exclusive: 8 pixels.
    EXPECT_EQ(xS.CountSet(), 8);
    EXPECT_NE(xS.At(9, 4), 0);
    EXPECT_EQ(xS.At(10, 4), 0);
    xContext.DrawLine(YPnt(INT_MIN, INT_MIN), YPnt(INT_MAX, INT_MAX), YColor(0xFFFFFFFFu));

    SSurface xR;
    CPaintContext xRect(&xR.m_xDevice);
    xRect.SetClip(YRct(0, 0, 8, 8));
    xRect.DrawRect(YRct(4, 2, 12, 6), YColor(0xFFFFFFFFu));
    EXPECT_NE(xR.At(4, 3), 0);  // left side inside
    EXPECT_EQ(xR.At(7, 3), 0);  // right side outside: not drawn at the clip
    EXPECT_NE(xR.At(7, 2), 0);  // top line reaches the border
}

TEST(TextTables, ColoursAndFontsFallBack)
{
    CTextColorTable xColors;
    xColors.SetStandardColors();
    EXPECT_EQ(xColors.GetColor("lightblue"), YColor(80, 120, 255, 255));
    tltest::CLogCapture xLog;
    // An unknown name gives opaque black and a log line that names it.
    EXPECT_EQ(xColors.GetColor("Red").GetARGB(), 0xFF000000u);
    EXPECT_TRUE(tltest::CLogCapture::Has("Unknown color 'Red'"));

    SSurface xS;
    CTextFontTable xFonts;
    xFonts.SetDevice(&xS.m_xDevice);
    xFonts.SetStandardFonts();
    CTestFont xFallback;
    // Entry 7 has no font, so the caller's fallback comes back. Entry 1 is made by the device and
    // kept, which is why the second request returns the same pointer.
    EXPECT_EQ(xFonts.GetFont(7, &xFallback), &xFallback);
    CFont* pxMade = xFonts.GetFont(1, &xFallback);
    EXPECT_NE(pxMade, &xFallback);
    EXPECT_EQ(xFonts.GetFont(1, &xFallback), pxMade);
    xFonts.SetFontObject(2, &xFallback);
    // A font object set directly gets a face text of two characters per pointer byte, 16 where
    // pointers have 8 bytes.
    EXPECT_EQ(xFonts.GetFace(2).GetLength(), static_cast<int32_t>(sizeof(void*) * 2));
    EXPECT_EQ(xFonts.GetFont(2, nullptr), &xFallback);
}

TEST(PaintContext, FontShadowSettingsReachTheDevice)
{
    SSurface xS;
    // After the 10 come nine values: 1 2 3 4 are the shadow colour chosen for white text and 6 7 8
    // 9 the one for black text. The 5 between them belongs to neither.
    CFont* pxShadowed = xS.m_xDevice.GetFont("Tahoma,12,autoshadow=on 10 1 2 3 4 5 6 7 8 9");
    CFont* pxPlain = xS.m_xDevice.GetFont("Tahoma,12");
    CPaintContext xContext(&xS.m_xDevice);
    xContext.SetClip(YRct(0, 0, 16, 12));
    xContext.DrawText(pxShadowed, 0, 8, "a", YColor(0xFFFFFFFFu));
    // Drawing with a font carries its shadow settings to the device, so the state is read after
    // each draw. The plain font has to switch the shadow off again, or it would inherit the one
    // before.
    EXPECT_TRUE(xS.m_xDevice.GetAutoShadow());
    EXPECT_EQ(xS.m_xDevice.ChooseShadow(YColor(0xFFFFFFFFu)), YColor(1, 2, 3, 4));
    EXPECT_EQ(xS.m_xDevice.ChooseShadow(YColor(0xFF000000u)), YColor(6, 7, 8, 9));
    xContext.DrawText(pxPlain, 0, 8, "a", YColor(0xFFFFFFFFu));
    EXPECT_FALSE(xS.m_xDevice.GetAutoShadow());
    xContext.DrawText(nullptr, 0, 8, "a", YColor(0xFFFFFFFFu));
    xS.m_xDevice.ReleaseFont(pxShadowed);
    xS.m_xDevice.ReleaseFont(pxPlain);
}
