/*
 * Runs CTiledCanvas against a subclass that keeps its pixels in a vector, so that tests can read
 * back raw 16-bit values, dirty tiles and unlock counts. A test that checks tiles first clears the
 * flags a fresh layout starts with; BeginPaint then obtains memory and pitch through LockCanvas,
 * and EndPaint gives them back. Drawing outside that pair must leave pixels and tiles alone. The
 * expected values cover clipping, 4-bit channels, blending and tile bounds. A text substitution
 * helper is checked here too.
 */
#include "testing/tlLogCapture.h"
#include "wefa/wefaBitmap.h"
#include "wefa/weveTiledCanvas.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <vector>

using namespace Weve;

namespace {

// A canvas over memory whose lock reports a pitch wider than a row; the
// padding must never be written.
class CMemCanvas : public CTiledCanvas
{
public:
    static constexpr uint16_t kiPad = 0xBEEF;

    CMemCanvas(int32_t p_iWidth, int32_t p_iHeight, int32_t p_iPadPixels = 5) : CTiledCanvas(p_iWidth, p_iHeight)
    {
        SetCanvasSize(p_iWidth, p_iHeight);
        // The size is read back because the base may refuse the one asked for: -4 x 10 gives width
        // 0, so with no padding the stride is 0 and the vector stays empty instead of being sized
        // from a negative number.
        const YPnt xSize = GetSize();
        m_iStride = xSize.x + p_iPadPixels;
        m_aiPixels.assign(static_cast<size_t>(m_iStride) * static_cast<size_t>(xSize.y), 0);
        for (int32_t iY = 0; iY < xSize.y; ++iY) {
            for (int32_t iX = xSize.x; iX < m_iStride; ++iX) {
                m_aiPixels[static_cast<size_t>(iY * m_iStride + iX)] = kiPad;
            }
        }
    }

    uint16_t At(int32_t p_iX, int32_t p_iY) const { return m_aiPixels[static_cast<size_t>(p_iY * m_iStride + p_iX)]; }
    void Put(int32_t p_iX, int32_t p_iY, uint16_t p_iPixel)
    {
        m_aiPixels[static_cast<size_t>(p_iY * m_iStride + p_iX)] = p_iPixel;
    }
    bool PaddingIntact() const
    {
        // The remainder gives the column, so a column at or past the width is padding. A stride of
        // 0 goes with an empty vector, so the division is not reached then.
        for (size_t i = 0; i < m_aiPixels.size(); ++i) {
            if (static_cast<int32_t>(i) % m_iStride >= GetSize().x && m_aiPixels[i] != kiPad) {
                return false;
            }
        }
        return true;
    }
    int32_t CountSet() const
    {
        int32_t iCount = 0;
        for (int32_t iY = 0; iY < GetSize().y; ++iY) {
            for (int32_t iX = 0; iX < GetSize().x; ++iX) {
                iCount += At(iX, iY) != 0 ? 1 : 0;
            }
        }
        return iCount;
    }
    void CleanTiles()
    {
        for (int32_t i = 0; i < NumTiles(); ++i) {
            SetTileDirty(i, false);
        }
    }
    std::vector<int32_t> DirtyTiles() const
    {
        std::vector<int32_t> aiDirty;
        for (int32_t i = 0; i < NumTiles(); ++i) {
            if (IsTileDirty(i)) {
                aiDirty.push_back(i);
            }
        }
        return aiDirty;
    }

    bool m_bLockFails = false;
    int32_t m_iLocks = 0;
    int32_t m_iUnlocks = 0;

protected:
    bool LockCanvas(int32_t& po_riPitch, void*& po_rpBits) override
    {
        ++m_iLocks;
        if (m_bLockFails) {
            return false;
        }
        // The pitch is in bytes, two per 16-bit pixel: 20 pixels with 7 of padding give 27 * 2 =
        // 54.
        po_riPitch = m_iStride * 2;
        po_rpBits = m_aiPixels.data();
        return true;
    }
    void UnlockCanvas() override { ++m_iUnlocks; }

private:
    int32_t m_iStride = 0;
    std::vector<uint16_t> m_aiPixels;
};

}  // namespace

TEST(TiledCanvasTest, TilesCoverTheCanvasWithTheLastColumnAndRowCut)
{
    CMemCanvas xCanvas(1000, 130, 0);
    // 1000 / 64 = 15.6 and 130 / 64 = 2.03 round up to 16 by 3 tiles. The last column keeps 1000 -
    // 960 = 40 pixels, hence the extent 40 / 64 = 0.625; tile 47 is row 2, column 15.
    EXPECT_EQ(xCanvas.GetColumns(), 16);
    EXPECT_EQ(xCanvas.GetRows(), 3);
    const int32_t iLastOfRow0 = 15;
    EXPECT_EQ(xCanvas.GetTileRect(iLastOfRow0), YRct(960, 0, 1000, 64));
    EXPECT_FLOAT_EQ(xCanvas.GetTileExtentU(iLastOfRow0), 0.625f);
    EXPECT_FLOAT_EQ(xCanvas.GetTileExtentU(14), 1.0f);
    EXPECT_EQ(xCanvas.GetTileRect(47), YRct(960, 128, 1000, 130));
    EXPECT_FLOAT_EQ(xCanvas.GetTileExtentV(47), 2.0f / 64.0f);
    EXPECT_FLOAT_EQ(xCanvas.GetTileExtentV(0), 1.0f);
    // A fresh layout is wholly dirty.
    EXPECT_EQ(xCanvas.DirtyTiles().size(), 48u);
}

TEST(TiledCanvasTest, NothingIsWrittenOutsidePaintingAndAFailedLockRefusesToPaint)
{
    CMemCanvas xCanvas(70, 70);
    xCanvas.CleanTiles();
    xCanvas.SetPixel(1, 1, YColor(0xFFFFFFFFu));
    xCanvas.FillRect(0, 0, 70, 70, YColor(0xFFFFFFFFu), false);
    xCanvas.DrawLine(0, 0, 69, 69, YColor(0xFFFFFFFFu));
    EXPECT_EQ(xCanvas.CountSet(), 0);
    EXPECT_TRUE(xCanvas.DirtyTiles().empty());
    EXPECT_EQ(xCanvas.GetPixel(1, 1).GetARGB(), 0u);

    xCanvas.m_bLockFails = true;
    EXPECT_FALSE(xCanvas.BeginPaint());
    xCanvas.FillRect(0, 0, 70, 70, YColor(0xFFFFFFFFu), false);
    EXPECT_EQ(xCanvas.CountSet(), 0);
    // After a refused lock there is nothing to give back, so EndPaint must not unlock.
    xCanvas.EndPaint(true);
    EXPECT_EQ(xCanvas.m_iUnlocks, 0);

    xCanvas.m_bLockFails = false;
    ASSERT_TRUE(xCanvas.BeginPaint());
    xCanvas.EndPaint(false);
    // EndPaint has to drop the locked memory; a canvas that kept the pointer would still write
    // here.
    xCanvas.SetPixel(2, 2, YColor(0xFFFFFFFFu));
    EXPECT_EQ(xCanvas.CountSet(), 0);
    EXPECT_EQ(xCanvas.m_iUnlocks, 1);
}

TEST(TiledCanvasTest, RowsFollowTheLockedPitchAndLeaveThePaddingAlone)
{
    CMemCanvas xCanvas(20, 10, 7);
    ASSERT_TRUE(xCanvas.BeginPaint());
    xCanvas.FillRect(-5, -5, 100, 100, YColor(0xFF112233u), false);
    xCanvas.DrawLine(0, 9, 19, 9, YColor(0xFFFFFFFFu));
    xCanvas.SetPixel(19, 3, YColor(0xFF00FF00u));
    xCanvas.EndPaint(false);
    EXPECT_TRUE(xCanvas.PaddingIntact());
    // Each channel keeps its upper four bits: FF, 11, 22, 33 become F, 1, 2, 3. Column 19 is the
    // last before the padding.
    EXPECT_EQ(xCanvas.At(19, 0), 0xF123);
    EXPECT_EQ(xCanvas.At(19, 3), 0xF0F0);
    EXPECT_EQ(xCanvas.At(0, 9), 0xFFFF);
    EXPECT_EQ(xCanvas.At(19, 9), 0xFFFF);
}

TEST(TiledCanvasTest, StraightLinesClampTheirEndsAndDiagonalsAreClippedFirst)
{
    CMemCanvas xCanvas(10, 8);
    ASSERT_TRUE(xCanvas.BeginPaint());
    // Both ends lie above the canvas and clamp to row 0, which leaves one pixel at (5, 0). Only
    // the running coordinate is clamped: the line at x = 12 below draws nothing, and -3 to 4
    // becomes 0 to 4, five pixels.
    xCanvas.DrawLine(5, -10, 5, -3, YColor(0xFFFFFFFFu));
    EXPECT_EQ(xCanvas.CountSet(), 1);
    EXPECT_EQ(xCanvas.At(5, 0), 0xFFFF);
    xCanvas.DrawLine(12, 2, 12, 5, YColor(0xFFFFFFFFu));
    xCanvas.DrawLine(-3, 7, 4, 7, YColor(0xFFFFFFFFu));
    EXPECT_EQ(xCanvas.CountSet(), 1 + 5);
    EXPECT_EQ(xCanvas.At(0, 7), 0xFFFF);
    EXPECT_EQ(xCanvas.At(4, 7), 0xFFFF);

    // A line from far outside steps only what reaches the canvas.
    const auto tStart = std::chrono::steady_clock::now();
    // The end points differ by 4000000000, more than an int32_t holds, and walking each step would
    // overrun the time limit below. The second line runs along x + y = -1, just past the corner,
    // so (3, 3) comes from the first.
    xCanvas.DrawLine(-2000000000, -2000000000, 2000000000, 2000000000, YColor(0xFF00F000u));
    xCanvas.DrawLine(INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, YColor(0xFF00F000u));
    EXPECT_LT(std::chrono::steady_clock::now() - tStart, std::chrono::seconds(2));
    EXPECT_EQ(xCanvas.At(3, 3), 0xF0F0);
    xCanvas.EndPaint(false);
    EXPECT_TRUE(xCanvas.PaddingIntact());
}

TEST(TiledCanvasTest, RectanglesThatAreEmptyOrReversedDrawNothing)
{
    CMemCanvas xCanvas(16, 16);
    xCanvas.CleanTiles();
    ASSERT_TRUE(xCanvas.BeginPaint());
    const YColor xWhite(0xFFFFFFFFu);
    xCanvas.FillRect(8, 2, 4, 6, xWhite, false);
    xCanvas.FillRect(2, 2, 2, 6, xWhite, false);
    xCanvas.FillRect(20, 0, 30, 5, xWhite, false);
    xCanvas.FillRect(0, 0, 16, 16, YColor(0x00FFFFFFu), true);
    xCanvas.DrawRect(8, 2, 4, 6, xWhite);
    xCanvas.DrawRect(2, 2, 2, 6, xWhite);
    EXPECT_EQ(xCanvas.CountSet(), 0);
    EXPECT_TRUE(xCanvas.DirtyTiles().empty());
    xCanvas.DrawRect(2, 2, 6, 5, xWhite);
    // Right and bottom are exclusive, so the frame spans columns 2 to 5 and rows 2 to 4: four
    // pixels on top, four at the bottom and one at each side of row 3.
    EXPECT_EQ(xCanvas.CountSet(), 4 + 4 + 1 + 1);
    xCanvas.EndPaint(false);
}

TEST(TiledCanvasTest, BlendedFillMixesWidenedChannelsAndAddsAlpha)
{
    CMemCanvas xCanvas(4, 1);
    ASSERT_TRUE(xCanvas.BeginPaint());
    // A 4-bit channel widens by a factor of 17: alpha 8 becomes 136 and red 15 becomes 255, the
    // numbers used below.
    xCanvas.Put(0, 0, 0x8F00);
    xCanvas.Put(1, 0, 0x0000);
    xCanvas.FillRect(0, 0, 2, 1, YColor(0x800000FFu), true);
    // Red 255 * 127 / 256 = 126 -> 7; blue 255 * 128 / 256 = 127 -> 7;
    // alpha 128 + 136 above 255 -> 255.
    EXPECT_EQ(xCanvas.At(0, 0), 0xF707);
    // Alpha 128 + 0 -> 8.
    EXPECT_EQ(xCanvas.At(1, 0), 0x8007);
    xCanvas.EndPaint(false);
}

TEST(TiledCanvasTest, BlendedBitmapsSkipClearPixelsAndCopyOpaqueOnes)
{
    CBitmap xBitmap(4, 1, true);
    uint16_t* pPixels = xBitmap.GetPixelsForWrite();
    ASSERT_NE(pPixels, nullptr);
    // The four alphas pick the cases: 0 is skipped, 15 is copied, 8 and 14 are mixed, even though
    // 14 is nearly opaque.
    const uint16_t aiSource[4] = {0x0ABC, 0xF123, 0x8F00, 0xE456};
    std::copy(aiSource, aiSource + 4, pPixels);
    CMemCanvas xCanvas(6, 2);
    xCanvas.CleanTiles();
    ASSERT_TRUE(xCanvas.BeginPaint());
    xCanvas.FillRect(0, 0, 6, 2, YColor(0xFF0000FFu), false);
    xCanvas.DrawBitmap(YPnt(1, 1), xBitmap, true);
    EXPECT_EQ(xCanvas.At(1, 1), 0xF00F);
    EXPECT_EQ(xCanvas.At(2, 1), 0xF123);
    // a = 136: red 255 * 136 / 256 = 135 -> 8, blue 255 * 119 / 256 = 118 -> 7.
    EXPECT_EQ(xCanvas.At(3, 1), 0xF807);
    EXPECT_NE(xCanvas.At(4, 1), 0xE456);
    // Unblended copies everything; the clip and the canvas bound it.
    xCanvas.DrawBitmap(YPnt(3, 0), xBitmap, YRct(0, 0, 5, 1), false);
    EXPECT_EQ(xCanvas.At(3, 0), 0x0ABC);
    EXPECT_EQ(xCanvas.At(4, 0), 0xF123);
    EXPECT_EQ(xCanvas.At(5, 0), 0xF00F);
    // Adding the bitmap's width to this position would pass INT32_MAX, so the bounds must be found
    // without overflow; neither call reaches a pixel.
    xCanvas.DrawBitmap(YPnt(INT32_MAX - 1, 0), xBitmap, false);
    xCanvas.DrawBitmap(YPnt(-3, INT32_MIN), xBitmap, false);
    xCanvas.EndPaint(false);
    EXPECT_TRUE(xCanvas.PaddingIntact());
}

TEST(TiledCanvasTest, WritesMarkOnlyTheTilesTheyTouch)
{
    CMemCanvas xCanvas(200, 130, 0);
    xCanvas.CleanTiles();
    ASSERT_TRUE(xCanvas.BeginPaint());
    xCanvas.SetPixel(70, 10, YColor(0xFFFFFFFFu));
    EXPECT_EQ(xCanvas.DirtyTiles(), std::vector<int32_t>({1}));
    xCanvas.CleanTiles();
    // The canvas has four columns of tiles, so the index is row * 4 + column. Pixels 60 to 129
    // across touch columns 0 to 2, and 60 to 69 down touch rows 0 and 1. The next fill ends at
    // 128, exclusive, and stays in tile 5.
    xCanvas.FillRect(60, 60, 130, 70, YColor(0xFFFFFFFFu), false);
    EXPECT_EQ(xCanvas.DirtyTiles(), std::vector<int32_t>({0, 1, 2, 4, 5, 6}));
    xCanvas.CleanTiles();
    xCanvas.FillRect(64, 64, 128, 128, YColor(0xFFFFFFFFu), false);
    EXPECT_EQ(xCanvas.DirtyTiles(), std::vector<int32_t>({5}));
    xCanvas.CleanTiles();
    xCanvas.MarkTilesDirty(-100, 129, 1000, 5000);
    EXPECT_EQ(xCanvas.DirtyTiles(), std::vector<int32_t>({8, 9, 10, 11}));
    xCanvas.CleanTiles();
    xCanvas.MarkTilesDirty(10, 10, 10, 50);
    xCanvas.MarkTileDirty(-1, 5);
    xCanvas.MarkTileDirty(200, 5);
    EXPECT_TRUE(xCanvas.DirtyTiles().empty());
    xCanvas.EndPaint(false);
}

TEST(TiledCanvasTest, TextFunsformIsFixedForTheSameText)
{
    struct SCase
    {
        const char* m_pkIn;
        const char* m_pkOut;
    };
    // Whole-word groups come first and claim their letters; what no group
    // takes is lower-cased.
    const SCase axCases[] = {
        {"you", "j00"}, {"ELITE", "1337"}, {"hacker", "h4x0r"}, {"xyz", "xyz"}, {"", ""},
    };
    for (const SCase& krCase : axCases) {
        EXPECT_STREQ(TextFunsform(krCase.m_pkIn).c_str(), krCase.m_pkOut) << krCase.m_pkIn;
    }
    const YStr sText("Hello, you cool Elite hackers: sort of nice!");
    const YStr sOnce = TextFunsform(sText);
    EXPECT_STREQ(sOnce.c_str(), TextFunsform(sText).c_str());
    EXPECT_STRNE(sOnce.c_str(), sText.c_str());
    EXPECT_NE(std::string(sOnce.c_str()).find("j00"), std::string::npos);
    EXPECT_NE(std::string(sOnce.c_str()).find("1337"), std::string::npos);
}

TEST(TiledCanvasTest, UnsoundSizesGiveAnEmptyCanvas)
{
    // Captured before the canvas is built, as the refusal is logged during construction.
    tltest::CLogCapture xLog;
    CMemCanvas xCanvas(-4, 10, 0);
    EXPECT_EQ(xCanvas.GetSize().x, 0);
    EXPECT_EQ(xCanvas.NumTiles(), 0);
    EXPECT_FALSE(xCanvas.BeginPaint());
    EXPECT_TRUE(tltest::CLogCapture::Has("Canvas of -4 x 10 refused"));
}
