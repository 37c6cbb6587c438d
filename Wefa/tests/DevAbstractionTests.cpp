/*
 * Tests the drawing and font helpers that the device base class offers on top of a few basic
 * operations. The test device keeps no picture and only records which positions are written, so
 * lines, rectangles and images can be compared as sets of points. Font specifications are parsed
 * by a static function and need no device. Where bad input should be reported, a log capture is
 * opened before the call and its lines are read afterwards.
 */
#include "testing/tlLogCapture.h"
#include "wefa/wefaBitmapDevice.h"
#include "wefa/wefaDevAbstraction.h"
#include "yem/yImage.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <utility>

using namespace Weve;

namespace {
// A device that only reads and writes pixels, counting every write.
class CPixelDevice : public CDevAbstraction
{
public:
    CPixelDevice(int32_t p_iWidth, int32_t p_iHeight) : m_iWidth(p_iWidth), m_iHeight(p_iHeight) {}
    uint32_t GetCapabilities() const override { return 0; }
    int32_t GetDeviceType() const override { return 9; }
    YPnt GetSize() const override { return YPnt(m_iWidth, m_iHeight); }
    bool BeginPaint() override { return true; }
    void EndPaint(bool) override {}
    void InvalidateAll() override {}
    using CDevAbstraction::GetPixel;
    using CDevAbstraction::SetPixel;
    YColor GetPixel(int32_t, int32_t) override { return YColor(); }
    // The counter includes repeated writes while the set keeps each position once, so one shows
    // the work done and the other the shape. The colour is ignored.
    void SetPixel(int32_t p_iX, int32_t p_iY, const YColor&) override
    {
        ++m_iWrites;
        m_axSet.insert({p_iX, p_iY});
    }
    int32_t m_iWidth;
    int32_t m_iHeight;
    // 64 bits, so that even a loop over the whole int range could be counted without overflow.
    int64_t m_iWrites = 0;
    std::set<std::pair<int32_t, int32_t>> m_axSet;
};

// The pixels are a set, so the order in which a line is drawn does not matter.
struct SLineCase
{
    int32_t m_iX1, m_iY1, m_iX2, m_iY2;
    std::set<std::pair<int32_t, int32_t>> m_axPixels;
};
}  // namespace

TEST(DevAbstraction, LinesSetTheirPixelsBothEndsIncluded)
{
    // A single point, a horizontal line, a shallow slope and a vertical line drawn upwards. On the
    // slope, y at x = 2 would be 2/3 and still counts as 0, so only the end point reaches row 1.
    const SLineCase axCases[] = {
        {3, 5, 3, 5, {{3, 5}}},
        {2, 0, 5, 0, {{2, 0}, {3, 0}, {4, 0}, {5, 0}}},
        {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}}},
        {5, 3, 5, 1, {{5, 1}, {5, 2}, {5, 3}}},
    };
    for (const SLineCase& rkCase : axCases) {
        CPixelDevice xDevice(100, 100);
        xDevice.DrawLine(rkCase.m_iX1, rkCase.m_iY1, rkCase.m_iX2, rkCase.m_iY2, YColor(0xFFFFFFFFu));
        EXPECT_EQ(xDevice.m_axSet, rkCase.m_axPixels) << rkCase.m_iX1 << "," << rkCase.m_iY1;
    }
}

TEST(DevAbstraction, OutlineAndFillCoverTheExclusiveRectangle)
{
    CPixelDevice xOutline(20, 20);
    // The right and bottom edges are exclusive: the outline runs over columns 0 to 3 and rows 0 to
    // 2.
    xOutline.DrawRect(0, 0, 4, 3, YColor(0xFF000000u));
    std::set<std::pair<int32_t, int32_t>> axExpected;
    for (int32_t iX = 0; iX < 4; ++iX) {
        axExpected.insert({iX, 0});
        axExpected.insert({iX, 2});
    }
    // Only row 1 is left for the sides, which makes 10 pixels in all.
    axExpected.insert({0, 1});
    axExpected.insert({3, 1});
    EXPECT_EQ(xOutline.m_axSet, axExpected);

    CPixelDevice xFill(20, 20), xReversed(20, 20);
    xFill.FillRect(0, 0, 4, 3, YColor(0xFF000000u), false);
    // The corners are given in reverse and must still fill the same 4 * 3 = 12 pixels.
    xReversed.FillRect(4, 3, 0, 0, YColor(0xFF000000u), false);
    EXPECT_EQ(xFill.m_axSet.size(), 12u);
    EXPECT_EQ(xFill.m_axSet, xReversed.m_axSet);
}

// Lines and fills spanning the whole int range used to step every position.
TEST(DevAbstraction, ExtremeCoordinatesOnlyStepWhatReachesTheDevice)
{
    CPixelDevice xDevice(50, 40);
    // The distance from INT_MIN to INT_MAX does not fit in an int, so both the arithmetic and the
    // number of steps are put to the test.
    xDevice.DrawLine(INT_MIN, INT_MIN, INT_MAX, INT_MAX, YColor(0xFFFFFFFFu));
    xDevice.DrawLine(INT_MIN, 5, INT_MAX, 5, YColor(0xFFFFFFFFu));
    xDevice.DrawLine(7, INT_MAX, 7, INT_MIN, YColor(0xFFFFFFFFu));
    xDevice.DrawRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX, YColor(0xFFFFFFFFu));
    xDevice.FillRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX, YColor(0xFFFFFFFFu), false);
    // The fill needs 50 * 40 = 2000 writes. The other 500 leave room for the three lines, at most
    // 50 pixels each, and the outline.
    EXPECT_LT(xDevice.m_iWrites, 50 * 40 + 500);
    EXPECT_TRUE(xDevice.m_axSet.count({10, 10}) == 1);
    EXPECT_TRUE(xDevice.m_axSet.count({0, 5}) == 1 && xDevice.m_axSet.count({49, 5}) == 1);
}

TEST(DevAbstraction, ShadowFollowsTextBrightness)
{
    CPixelDevice xDevice(1, 1);
    EXPECT_EQ(xDevice.ChooseShadow(YColor(64, 64, 64, 255)).GetARGB(), 0x9B000000u);
    // One step less in a single channel turns the dark shadow into the light one.
    EXPECT_EQ(xDevice.ChooseShadow(YColor(63, 64, 64, 255)).GetARGB(), 0xFFD2BE78u);
    xDevice.SetShadowLimits(200, 50);
    // 100 lies between the two limits, so there is no shadow at all, which is the colour 0.
    EXPECT_EQ(xDevice.ChooseShadow(YColor(100, 100, 100, 255)).GetARGB(), 0u);
}

TEST(DevAbstraction, FontSpecifications)
{
    struct SCase
    {
        const char* m_pkSpec;
        const char* m_pkFace;
        int32_t m_iSize, m_iWeight, m_iCharSet, m_iStyle;
        bool m_bFixed;
    };
    // The face comes first and needs a comma after it: "Georgia" alone gives an empty face and
    // size 12. Blanks, letter case and a "px" suffix do not matter. Styles add up, so italic and
    // underline make 3, while of two opposing words the later one wins, as with fixed and
    // variable.
    const SCase axCases[] = {
        {"Georgia,24,bold", "Georgia", 24, 10, 0, 0, false},
        {",14,fixed,bold", "", 14, 10, 0, 0, true},
        {"Georgia", "", 12, 0, 0, 0, false},
        {"  Tahoma  ,  14px , BOLD ,Italic, UNDERLINE,russian", "Tahoma", 14, 10, 4, 3, false},
        {"Tahoma,fixed,variable,light,heavy", "Tahoma", 12, 13, 0, 0, false},
    };
    for (const SCase& rkCase : axCases) {
        const SFontSpec xSpec = CDevAbstraction::ParseFontSpec(rkCase.m_pkSpec);
        EXPECT_STREQ(xSpec.m_sFace.c_str(), rkCase.m_pkFace) << rkCase.m_pkSpec;
        EXPECT_EQ(xSpec.m_iSize, rkCase.m_iSize) << rkCase.m_pkSpec;
        EXPECT_EQ(xSpec.m_iWeight, rkCase.m_iWeight) << rkCase.m_pkSpec;
        EXPECT_EQ(xSpec.m_iCharSet, rkCase.m_iCharSet) << rkCase.m_pkSpec;
        EXPECT_EQ(xSpec.m_iStyle, rkCase.m_iStyle) << rkCase.m_pkSpec;
        EXPECT_EQ(xSpec.m_bFixed, rkCase.m_bFixed) << rkCase.m_pkSpec;
    }
}

TEST(DevAbstraction, FontSpecLogsUnknownTokensAndBoundsSizes)
{
    tltest::CLogCapture xLog;
    const SFontSpec xUnknown = CDevAbstraction::ParseFontSpec("Arial,12,wobbly,bold");
    EXPECT_TRUE(tltest::CLogCapture::Has("Unknown token (wobbly) in font spec: 'Arial,12,wobbly,bold'"));
    // The unknown word is skipped and not fatal: "bold" after it still takes effect.
    EXPECT_EQ(xUnknown.m_iWeight, 10);

    // Drops the message from above, so the count below covers only the two sizes.
    xLog.Clear();
    // Too large even for 32 bits, yet it ends at the upper bound. A size of 0 is raised to the
    // lower one, and each correction logs one line.
    EXPECT_EQ(CDevAbstraction::ParseFontSpec("Tahoma,99999999999").m_iSize, kiMaxFontSize);
    EXPECT_EQ(CDevAbstraction::ParseFontSpec("Tahoma,0").m_iSize, kiMinFontSize);
    EXPECT_EQ(tltest::CLogCapture::Texts(CDevAbstraction::kpkLogChannel).size(), 2u);
}

TEST(DevAbstraction, AutoShadowTokenNeedsElevenParts)
{
    tltest::CLogCapture xLog;
    // The eleven parts are "on", a limit with four colour channels, and a second limit with four
    // more. The double blank does not count as a part.
    const SFontSpec xOn = CDevAbstraction::ParseFontSpec("Tahoma,12,autoshadow=on  100 1 2 3 4 20 300 6 7 -8");
    EXPECT_TRUE(xOn.m_bAutoShadow);
    EXPECT_EQ(xOn.m_iBrightLimit, 100);
    EXPECT_EQ(xOn.m_xBrightShadow, YColor(1, 2, 3, 4));
    EXPECT_EQ(xOn.m_iDarkLimit, 20);
    // Channels are held within 0 to 255: 300 becomes 255 and -8 becomes 0.
    EXPECT_EQ(xOn.m_xDarkShadow, YColor(255, 6, 7, 0));
    // Only five parts, so the token is dropped without a message and the shadow stays off.
    const SFontSpec xShort = CDevAbstraction::ParseFontSpec("Tahoma,12,autoshadow=on 1 2 3 4");
    EXPECT_FALSE(xShort.m_bAutoShadow);
    EXPECT_TRUE(tltest::CLogCapture::Texts(CDevAbstraction::kpkLogChannel).empty());
}

TEST(DevAbstraction, DrawImageWritesEachPixelAtItsPlace)
{
    YImage xImage;
    ASSERT_TRUE(xImage.Create(2, 2, 32));
    uint32_t* pPixels = reinterpret_cast<uint32_t*>(xImage.GetPixels());
    pPixels[0] = 0xFF000001u;
    pPixels[1] = 0xFF000002u;
    pPixels[2] = 0xFF000003u;
    pPixels[3] = 0xFF000004u;
    std::vector<uint16_t> aiSurface(40 * 30, 0);
    CBitmapDevice xBitmap(aiSurface.data(), 40, 30, 40);
    // Naming the base class switches off virtual dispatch, so its own pixel loop runs on the
    // bitmap device.
    xBitmap.CDevAbstraction::DrawImage(YPnt(10, 20), xImage, false);
    // The blue value of 1 is lost in four bits, and the opaque alpha remains as 0xF.
    EXPECT_EQ(aiSurface[10 + 20 * 40], 0xF000);
    const std::pair<YPnt, uint32_t> axExpected[] = {
        {YPnt(10, 20), 0x01}, {YPnt(11, 20), 0x02}, {YPnt(10, 21), 0x03}, {YPnt(11, 21), 0x04}};
    CPixelDevice xDevice(40, 30);
    xDevice.DrawImage(YPnt(10, 20), xImage, false);
    EXPECT_EQ(xDevice.m_axSet.size(), 4u);
    for (const auto& rkPair : axExpected) {
        EXPECT_EQ(xDevice.m_axSet.count({rkPair.first.x, rkPair.first.y}), 1u);
    }

    YImage xSmall;
    // A 24-bit image is turned down with one log line. It is aimed at (0, 0), where nothing was
    // written before, so a stray pixel would raise the count above 4.
    ASSERT_TRUE(xSmall.Create(2, 2, 24));
    tltest::CLogCapture xLog;
    xDevice.DrawImage(YPnt(0, 0), xSmall, false);
    EXPECT_EQ(xDevice.m_axSet.size(), 4u);
    EXPECT_EQ(tltest::CLogCapture::Texts(CDevAbstraction::kpkLogChannel).size(), 1u);
}

TEST(DevAbstraction, DirtyRegion)
{
    CPixelDevice xDevice(100, 100);
    xDevice.Invalidate(YRct(0, 0, 10, 10));
    // Its left and right edges are equal, so it is empty and adds nothing to the region.
    xDevice.Invalidate(YRct(5, 5, 5, 9));
    EXPECT_EQ(xDevice.GetDirtyRegion().NumRects(), 1);
    // Takes away the upper half, and the lower half, rows 5 to 9, remains as a single rectangle.
    xDevice.Validate(YRct(0, 0, 10, 5));
    EXPECT_EQ(xDevice.GetDirtyRegion().NumRects(), 1);
    xDevice.ValidateAll();
    EXPECT_EQ(xDevice.GetDirtyRegion().NumRects(), 0);
}
