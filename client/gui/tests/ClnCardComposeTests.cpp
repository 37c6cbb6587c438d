/*
 * Tests what a blend specification such as "0, layer a, blur 5" draws: its grammar, each
 * operation's pixels, the failures and the sharing of results. Two ways lead to a result. The
 * folder's Canvas gives the 32-bit canvas before conversion and reports failure through a flag;
 * GetBlendBitmap gives the ARGB4444 bitmap, keeps it under the specification text and turns a
 * failure into a placeholder. Expected pixels are worked out by hand, and a layer's colours come
 * out weighed by 255/256, so 255 appears as 254.
 */
#include "ClnCardTestSupport.h"
#include "testing/tlLogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using cardtest::CCardFolder;
using cardtest::MakeImage;
using cardtest::Pixel;

namespace {

std::vector<std::string> ComposeLines()
{
    return tltest::CLogCapture::Texts("Zem.Client.CardBitmap");
}

// The number of columns of row y that are not transparent.
int32_t DrawnColumns(const YImage& p_krCanvas, int32_t p_iY)
{
    int32_t iCount = 0;
    for (int32_t x = 0; x < p_krCanvas.GetWidth(); ++x) {
        iCount += (Pixel(p_krCanvas, x, p_iY) >> 24) != 0 ? 1 : 0;
    }
    return iCount;
}

// Compares the sizes first, so the loops stay inside both canvases. Two empty canvases count as
// equal; where that matters, a test checks the width as well.
bool SameCanvas(const YImage& p_krA, const YImage& p_krB)
{
    if (p_krA.GetWidth() != p_krB.GetWidth() || p_krA.GetHeight() != p_krB.GetHeight()) {
        return false;
    }
    for (int32_t y = 0; y < p_krA.GetHeight(); ++y) {
        for (int32_t x = 0; x < p_krA.GetWidth(); ++x) {
            if (Pixel(p_krA, x, y) != Pixel(p_krB, x, y)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

TEST(CardCompose, GrammarLevelsAndSeparators)
{
    CCardFolder xFolder;
    ASSERT_TRUE(xFolder.Define("a", 0, 4, 2, 0xFF102030u));
    struct SCase
    {
        const char* m_pkSpec;
        bool m_bCanvas;
        std::vector<std::string> m_vsLines;
    };
    // The level must be followed by a comma and some operation. A level that is no number counts
    // as 0. Commas and semicolons both separate operations, and empty ones between them are
    // skipped. Level 3 is in range but has no source there: no canvas, yet no message either.
    const std::vector<SCase> vxCases = {
        {"0", false, {"Invalid blend spec '0'"}},
        {"0,", false, {"Invalid blend spec '0,'"}},
        {"x, layer a", true, {}},
        {"35, layer a", false, {"Invalid level '35'"}},
        {"-2, layer a", false, {"Invalid level '-2'"}},
        {"0,,layer a;;", true, {}},
        {"0; layer a ,  ,", true, {}},
        {"3, layer a", false, {}},
    };
    const YImage xPlain = xFolder.Canvas("0, layer a");
    for (const SCase& krCase : vxCases) {
        tltest::CLogCapture xLog;
        // Starts as true, so the check below passes only if the call itself clears it. A bad level
        // or missing operation is thus not counted as a failure.
        bool bFailed = true;
        const YImage xCanvas = xFolder.Canvas(krCase.m_pkSpec, &bFailed);
        EXPECT_FALSE(bFailed) << krCase.m_pkSpec;
        EXPECT_EQ(xCanvas.GetWidth() > 0, krCase.m_bCanvas) << krCase.m_pkSpec;
        if (krCase.m_bCanvas) {
            EXPECT_TRUE(SameCanvas(xCanvas, xPlain)) << krCase.m_pkSpec;
        }
        EXPECT_EQ(ComposeLines(), krCase.m_vsLines) << krCase.m_pkSpec;
    }
    // A level without sources gives nothing and caches nothing.
    EXPECT_TRUE(xFolder.Mgr().GetBlendBitmap(YStr("3, layer a")).IsNull());
    // The many Canvas calls above did not add to the kept results either.
    EXPECT_EQ(xFolder.Mgr().NumComposed(), 0);
}

TEST(CardCompose, BlendAndSlicesDrawTheirPart)
{
    CCardFolder xFolder;
    ASSERT_TRUE(xFolder.Define("a", 0, 30, 4, 0xFF405060u));
    ASSERT_TRUE(xFolder.DefineImage(
        "corner", 1,
        MakeImage(8, 8, [](int32_t x, int32_t y) { return 0xFF000000u | static_cast<uint32_t>(x << 16 | y << 8); }),
        YPnt(-2, -3), "corner.tga"));
    ASSERT_TRUE(xFolder.Define("pad", 1, 8, 8, 0x01000000u));
    // An opacity above 100 is held at 100, and a full blend equals a layer.
    EXPECT_TRUE(SameCanvas(xFolder.Canvas("0, blend a 150"), xFolder.Canvas("0, layer a")));
    bool bFailed = true;
    // A negative opacity draws nothing but is no failure.
    const YImage xNone = xFolder.Canvas("0, blend a -5", &bFailed);
    EXPECT_FALSE(bFailed);
    EXPECT_EQ(DrawnColumns(xNone, 0), 0);
    // Opacity 50 x 256 / 100 = 128: u = 128 x 255 / 256 = 127.
    EXPECT_EQ(Pixel(xFolder.Canvas("0, blend a 50"), 0, 0), 0x7F1F272Fu);
    struct SSlice
    {
        const char* m_pkSpec;
        int32_t m_iColumns;
        int32_t m_iRows;
    };
    // The percentage applies to the cut-out of 30 x 4: 50 gives 30 x 50 / 100 = 15 columns or 4 x
    // 50 / 100 = 2 rows. Above 100 it is held at the full size, below 0 nothing is drawn.
    const SSlice axSlices[] = {{"0, hslice a 50", 15, 4},
                               {"0, hslice a 200", 30, 4},
                               {"0, hslice a -1", 0, 0},
                               {"0, vslice a 50", 30, 2},
                               {"0, vslice a 100", 30, 4}};
    for (const SSlice& krSlice : axSlices) {
        const YImage xCanvas = xFolder.Canvas(krSlice.m_pkSpec);
        EXPECT_EQ(DrawnColumns(xCanvas, 0), krSlice.m_iColumns) << krSlice.m_pkSpec;
        int32_t iRows = 0;
        for (int32_t y = 0; y < xCanvas.GetHeight(); ++y) {
            iRows += DrawnColumns(xCanvas, y) > 0 ? 1 : 0;
        }
        EXPECT_EQ(iRows, krSlice.m_iRows) << krSlice.m_pkSpec;
    }
    // A negative offset draws the cut-out's top-left part into (0, 0)-(6, 5).
    const YImage xCorner = xFolder.Canvas("1, layer corner");
    // The cut-out is not shifted: its pixel (0, 0) lands on (0, 0), and the offset takes columns
    // and rows off the far side. 8 - 2 = 6 columns and 8 - 3 = 5 rows remain, so column 6 and row
    // 5 are empty.
    EXPECT_EQ(Pixel(xCorner, 0, 0), 0xFF000000u);
    // Integer arithmetic: 5 x 255 / 256 gives 4 and 4 x 255 / 256 gives 3.
    EXPECT_EQ(Pixel(xCorner, 5, 4) & 0xFFFFFF, static_cast<uint32_t>((5 * 255 / 256) << 16 | (4 * 255 / 256) << 8));
    EXPECT_EQ(Pixel(xCorner, 6, 0), 0u);
    EXPECT_EQ(Pixel(xCorner, 0, 5), 0u);
}

TEST(CardCompose, HealthBarMarkersAndBarColours)
{
    CCardFolder xFolder;
    // Column 0 an opaque marker pixel (red), column 1 white.
    ASSERT_TRUE(xFolder.DefineImage(
        "hp", 0, MakeImage(100, 1, [](int32_t x, int32_t) { return x == 0 ? 0xFFFF0000u : 0xFFFFFFFFu; }), YPnt(),
        "hp.tga"));
    struct SHp
    {
        int32_t m_iPercent;
        uint32_t m_iMarker;
    };
    // (mR, mG) weighed by 255/256, stored with red and green exchanged.
    const SHp axHp[] = {
        {1, 0xFFFE0400u},    // (5, 255): red
        {49, 0xFFFEF400u},   // (245, 255)
        {50, 0xFFFEFE00u},   // (255, 255): yellow
        {100, 0xFF04FE00u},  // (255, 5): green
    };
    for (const SHp& krHp : axHp) {
        const YImage xCanvas = xFolder.Canvas(("0, hslicehp hp " + std::to_string(krHp.m_iPercent)).c_str());
        EXPECT_EQ(Pixel(xCanvas, 0, 0), krHp.m_iMarker) << krHp.m_iPercent;
        // The bar is 100 pixels wide, so one percent is one column. The marker in column 0 counts
        // as drawn too.
        EXPECT_EQ(DrawnColumns(xCanvas, 0), krHp.m_iPercent) << krHp.m_iPercent;
    }
    EXPECT_EQ(DrawnColumns(xFolder.Canvas("0, hslicehp hp 0"), 0), 0);
    ASSERT_TRUE(xFolder.Define("grey", 0, 100, 1, 0xFF808080u));
    // Over grey 127: the marker takes the bar colour at weight 128, white its
    // own colour at its alpha.
    const YImage xBar = xFolder.Canvas("0, copyrct grey 0 0 100 1 100 1, hslicebar hp 100 0 0 255 128");
    EXPECT_EQ(Pixel(xBar, 0, 0), 0xFF4040BFu);
    EXPECT_EQ(Pixel(xBar, 1, 0), 0xFFFEFEFEu);
}

TEST(CardCompose, FailuresLogTwoLinesAndYieldTheCachedPlaceholder)
{
    CCardFolder xFolder;
    ASSERT_TRUE(xFolder.Define("a", 0, 4, 4, 0xFF102030u));
    struct SCase
    {
        const char* m_pkSpec;
        std::vector<std::string> m_vsLines;
    };
    // The first line quotes the failing operation with the space after the comma, the second the
    // whole specification. A copyrct from an unknown source logs just the second. Operation names
    // are case-sensitive, and a surplus argument is a failure.
    const std::vector<SCase> vxCases = {
        {"0, Layer a", {"Error in blend spec: ' Layer a'", "Error in blend spec: '0, Layer a'"}},
        {"0, layer a 5", {"Error in blend spec: ' layer a 5'", "Error in blend spec: '0, layer a 5'"}},
        {"0, layer b", {"Error in blend spec: ' layer b'", "Error in blend spec: '0, layer b'"}},
        {"0, copyrct b 0 0 1 1 1 1", {"Error in blend spec: '0, copyrct b 0 0 1 1 1 1'"}},
        {"0, copyrct a 0 0 5 1 1 1",
         {"Error in blend spec: ' copyrct a 0 0 5 1 1 1'", "Error in blend spec: '0, copyrct a 0 0 5 1 1 1'"}},
        {"0, copyrct a 2 0 1 1 1 1",
         {"Error in blend spec: ' copyrct a 2 0 1 1 1 1'", "Error in blend spec: '0, copyrct a 2 0 1 1 1 1'"}},
        {"0, copyrct a 0 0 1 1 5 1",
         {"Error in blend spec: ' copyrct a 0 0 1 1 5 1'", "Error in blend spec: '0, copyrct a 0 0 1 1 5 1'"}},
    };
    for (const SCase& krCase : vxCases) {
        tltest::CLogCapture xLog;
        const cln::CCardBitmap xCard = xFolder.Mgr().GetBlendBitmap(YStr(krCase.m_pkSpec));
        EXPECT_EQ(ComposeLines(), krCase.m_vsLines) << krCase.m_pkSpec;
        ASSERT_FALSE(xCard.IsNull()) << krCase.m_pkSpec;
        const Weve::CBitmapPtr xBitmap = xCard.GetBitmap();
        ASSERT_EQ(xBitmap->GetWidth(), 32);
        ASSERT_EQ(xBitmap->GetHeight(), 32);
        for (int32_t i = 0; i < 32 * 32; ++i) {
            // 0xFF0F is opaque magenta in ARGB4444: alpha F, red F, green 0, blue F.
            ASSERT_EQ(xBitmap->GetPixels()[i], 0xFF0F) << i;
        }
    }
    const int32_t iComposed = xFolder.Mgr().NumComposed();
    tltest::CLogCapture xLog;
    // The placeholder is kept under its specification like any other result. Asking again neither
    // composes nor logs, so a broken specification does not fill the log on each use.
    EXPECT_FALSE(xFolder.Mgr().GetBlendBitmap(YStr("0, Layer a")).IsNull());
    EXPECT_TRUE(ComposeLines().empty());
    EXPECT_EQ(xFolder.Mgr().NumComposed(), iComposed);
}

TEST(CardCompose, FillResizesTheCanvasAndLaterOperationsClip)
{
    CCardFolder xFolder;
    ASSERT_TRUE(xFolder.DefineImage(
        "big", 1,
        MakeImage(100, 140, [](int32_t x, int32_t y) { return x == 3 && y == 2 ? 0xF080C040u : 0xFF000000u; }), YPnt(),
        "big.tga"));
    // Fill replaces the canvas of 100 x 140 by one of 64 x 32 in the colour of pixel (3, 2). The
    // slice after it is larger than the new canvas and has to be clipped to it.
    const YImage xCanvas = xFolder.Canvas("1, layer big, fill big 3 2 64 32, hslice big 100");
    ASSERT_EQ(xCanvas.GetWidth(), 64);
    ASSERT_EQ(xCanvas.GetHeight(), 32);
    // Outside the cut-out the fill colour is 0.
    const YImage xOutside = xFolder.Canvas("1, fill big 100 0 2 2");
    EXPECT_EQ(Pixel(xOutside, 1, 1), 0u);
    // The ARGB4444 words of a fill are its nibbles.
    const cln::CCardBitmap xCard = xFolder.Mgr().GetBlendBitmap(YStr("1, fill big 3 2 4 3"));
    const Weve::CBitmapPtr xBitmap = xCard.GetBitmap();
    ASSERT_EQ(xBitmap->GetWidth(), 4);
    ASSERT_EQ(xBitmap->GetHeight(), 3);
    for (int32_t i = 0; i < 12; ++i) {
        EXPECT_EQ(xBitmap->GetPixels()[i], 0xF8C4) << i;
    }
}

TEST(CardCompose, FiltersFollowTheirFormulas)
{
    CCardFolder xFolder;
    ASSERT_TRUE(xFolder.DefineImage("pic", 0,
                                    MakeImage(3, 3,
                                              [](int32_t x, int32_t y) {
                                                  return 0x80000000u |
                                                         static_cast<uint32_t>((x * 90) << 16 | (y * 60) << 8 | 30);
                                              }),
                                    YPnt(), "pic.tga"));
    // Unlike layer, copyrct takes the pixels over unweighted, so the formulas below start from
    // exact values.
    const char* pkBase = "0, copyrct pic 0 0 3 3 3 3";
    const YImage xBase = xFolder.Canvas(pkBase);
    ASSERT_EQ(Pixel(xBase, 2, 1), 0x80B43C1Eu);
    // These arguments are neutral; each operation must then leave all pixels as they were, without
    // rounding loss.
    for (const char* pkSame : {", saturate 100", ", blur 0", ", sharpen 0", ", multiply 1 1 1 1", ", add 0 0 0 0"}) {
        EXPECT_TRUE(SameCanvas(xFolder.Canvas((std::string(pkBase) + pkSame).c_str()), xBase)) << pkSame;
    }
    struct SPixel
    {
        const char* m_pkOp;
        uint32_t m_iPixel;  // at (2, 1): (180, 60, 30), alpha 128
    };
    // Results are clamped to 0 to 255 and lose their fraction. Saturate 300 gives red 90 + 270 =
    // 360, held at 255, and blue 90 - 180, held at 0. Add works on alpha too: 128 - 28 = 100 =
    // 0x64. Multiply takes red, green, blue and alpha factors: 180 x 0.5 = 90, 60 x 2 = 120, 30 x
    // 1.1 = 33, 128 x 1.9 = 243.
    const SPixel axPixels[] = {
        {", saturate 0", 0x805A5A5Au},          // average 90
        {", saturate 50", 0x80874B3Cu},         // 90 + 50 x (c - 90) / 100
        {", saturate 300", 0x80FF0000u},        // clamped
        {", add 100 -100 0 -28", 0x64FF001Eu},  // alpha changes
        {", multiply 0.5 2 1.1 1.9", 0xF35A7821u},
        {", gamma 2", 0x807F0E03u},  // 255 x (c / 255)^2, alpha kept
        {", gamma -5", 0x80FFFFFFu},
    };
    for (const SPixel& krPixel : axPixels) {
        EXPECT_EQ(Pixel(xFolder.Canvas((std::string(pkBase) + krPixel.m_pkOp).c_str()), 2, 1), krPixel.m_iPixel)
            << krPixel.m_pkOp;
    }
}

TEST(CardCompose, BlurSpreadsOneBrightPixel)
{
    CCardFolder xFolder;
    ASSERT_TRUE(xFolder.DefineImage(
        "dot", -1, MakeImage(3, 3, [](int32_t x, int32_t y) { return x == 1 && y == 1 ? 0xFFFFFFFFu : 0u; }), YPnt(),
        "dot.tga"));
    const YImage xCanvas = xFolder.Canvas("-1, copyrct dot 0 0 3 3 3 3, blur 100");
    ASSERT_EQ(xCanvas.GetWidth(), 3);
    // Rows from top to bottom. The spread is not symmetrical: the top left corner gets 26 and the
    // top right one 0. A change to the order or weights of the blur shows here first.
    const uint32_t aiExpected[3][3] = {{26, 16, 0}, {16, 20, 14}, {0, 14, 21}};
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 3; ++x) {
            // The dot is white and opaque on zero, so all four channels get the same value; 26 =
            // 0x1A gives 0x1A1A1A1A.
            EXPECT_EQ(Pixel(xCanvas, x, y), aiExpected[y][x] * 0x01010101u) << x << "," << y;
        }
    }
    // Sharpening pushes the other way: 2 x 255 - 20 clamps to 255.
    EXPECT_EQ(Pixel(xFolder.Canvas("-1, copyrct dot 0 0 3 3 3 3, sharpen 100"), 1, 1), 0xFFFFFFFFu);
}

TEST(CardCompose, LevelMinusOneAndSharedResults)
{
    CCardFolder xFolder;
    ASSERT_TRUE(xFolder.Define("zero", 0, 9, 9, 0xFF00FF00u));
    ASSERT_TRUE(xFolder.Define("free", -1, 5, 7, 0xFF0000FFu));
    ASSERT_TRUE(xFolder.Define("other", -1, 11, 3, 0xFF0000FFu));
    // Level -1 has no fixed size, so the first layer sets it: 5 x 7 from "free", while "other"
    // with 11 x 3 is clipped. The saturate before it finds no canvas, sets no size and does not
    // fail.
    const YImage xCanvas = xFolder.Canvas("-1, saturate zero, layer free, layer other");
    EXPECT_EQ(xCanvas.GetWidth(), 5);
    EXPECT_EQ(xCanvas.GetHeight(), 7);
    bool bFailed = false;
    EXPECT_EQ(xFolder.Canvas("-1, saturate 10", &bFailed).GetWidth(), 0);
    EXPECT_FALSE(bFailed);

    cln::CCardBitmapMgr& rxMgr = xFolder.Mgr();
    // Results are shared by the exact text. The same text gives the same bitmap; a space at the
    // end makes a separate entry although the picture is equal, and LAYER is an unknown operation
    // that yields the placeholder.
    cln::CCardBitmap xFirst = rxMgr.GetBlendBitmap(YStr("-1, layer free"));
    const cln::CCardBitmap xSecond = rxMgr.GetBlendBitmap(YStr("-1, layer free"));
    const cln::CCardBitmap xOther = rxMgr.GetBlendBitmap(YStr("-1, LAYER free"));
    const cln::CCardBitmap xCase = rxMgr.GetBlendBitmap(YStr("-1, layer free "));
    EXPECT_EQ(xFirst.GetBitmap().Get(), xSecond.GetBitmap().Get());
    EXPECT_NE(xFirst.GetBitmap().Get(), xCase.GetBitmap().Get());
    EXPECT_NE(xFirst.GetBitmap().Get(), xOther.GetBitmap().Get());
    // The count is the number of values that hold the entry, here xFirst and xSecond. Assigning
    // another value to xFirst releases its share, which leaves 1.
    EXPECT_EQ(xFirst.GetEntry()->m_iUseCount, 2);
    xFirst = xOther;
    EXPECT_EQ(xSecond.GetEntry()->m_iUseCount, 1);
    // Three different texts were asked for, so three results are kept.
    EXPECT_EQ(rxMgr.NumComposed(), 3);
}

TEST(CardCompose, AValueOutlivesItsManager)
{
    cln::CCardBitmap xKept;
    {
        CCardFolder xFolder;
        ASSERT_TRUE(xFolder.Define("a", 2, 6, 4, 0xFFFFFFFFu));
        // The value is assigned to a variable outside the block, whose end takes the folder and
        // its manager away. The bitmap must therefore be held by the value itself.
        xKept = xFolder.Mgr().GetBlendBitmap(YStr("2, layer a"));
    }
    const Weve::CBitmapPtr xBitmap = xKept.GetBitmap();
    ASSERT_TRUE(xBitmap.IsNotNull());
    EXPECT_EQ(xBitmap->GetWidth(), 6);
    // White is weighed to 254 = 0xFE, whose upper four bits are still F.
    EXPECT_EQ(xBitmap->GetPixels()[0], 0xFFFF);
    // A value that was never given a result has no bitmap, and asking for it gives a null pointer.
    EXPECT_TRUE(cln::CCardBitmap().GetBitmap().IsNull());
}
