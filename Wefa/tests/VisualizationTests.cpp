/*
 * Checks the registry that hands out skins and the default skin it can make. A skin is asked for
 * by a four-character id and a device; the registry makes it through a registered function on
 * first use and gives the same one to later devices of that kind. Test devices that draw nothing
 * supply the kinds, and test skins carry a mark that tells which function made them. The default
 * skin is then tested alone, its caption buttons by position and its fills by reading the pixels
 * of a small bitmap.
 */
#include "wefa/wefaBitmapDevice.h"
#include "wefa/wefaDevAbstraction.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaVisualization.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Weve;

namespace {
// A device of a chosen kind that draws nothing.
class CVisTestDevice : public CDevAbstraction
{
public:
    // The kind is what the registry test varies; the size is fixed and painting does nothing.
    explicit CVisTestDevice(int32_t p_iKind) : m_iKind(p_iKind) {}
    uint32_t GetCapabilities() const override { return 0; }
    int32_t GetDeviceType() const override { return m_iKind; }
    YPnt GetSize() const override { return YPnt(16, 16); }
    bool BeginPaint() override { return true; }
    void EndPaint(bool) override {}
    void InvalidateAll() override {}
    using CDevAbstraction::GetPixel;
    using CDevAbstraction::SetPixel;
    YColor GetPixel(int32_t, int32_t) override { return YColor(); }
    void SetPixel(int32_t, int32_t, const YColor&) override {}
    int32_t m_iKind;
};

// The mark goes into metric 0, so a test can read through GetMetrics which function made the skin.
class CVisTestSkin : public CVisualization
{
public:
    CVisTestSkin(CDevAbstraction* p_pxDevice, int32_t p_iMark) : CVisualization(p_pxDevice)
    {
        m_aiMetrics[0] = p_iMark;
    }
};

// Counts the skins made by both functions below; a test sets it to 0 before it starts counting.
int32_t g_iVisTestMade = 0;

CVisualization* VisTestFirst(CDevAbstraction* p_pxDevice)
{
    ++g_iVisTestMade;
    return new CVisTestSkin(p_pxDevice, 1);
}

CVisualization* VisTestSecond(CDevAbstraction* p_pxDevice)
{
    ++g_iVisTestMade;
    return new CVisTestSkin(p_pxDevice, 2);
}
}  // namespace

TEST(Visualization, RegistryMakesOneSkinPerIdAndDeviceKind)
{
    // The devices outlive the registry: its skins release their fonts through them.
    CVisTestDevice xGdi(0);
    CVisTestDevice xGdi2(0);
    CVisTestDevice xBitmap(2);
    CVisTestDevice xOdd(3);
    CVisTestDevice xNegative(-1);
    CVisualizationMgr xMgr;

    EXPECT_EQ(xMgr.GetVisualization(&xGdi, CFourCC("NONE")), nullptr);
    CVisualization* pxGdi = xMgr.GetVisualization(&xGdi, CFourCC("PRAC"));
    CVisualization* pxBitmap = xMgr.GetVisualization(&xBitmap, CFourCC("PRAC"));
    ASSERT_NE(pxGdi, nullptr);
    ASSERT_NE(pxBitmap, nullptr);
    EXPECT_NE(pxGdi, pxBitmap);
    // The second device has the same kind, 0, so it shares the skin made for the first one.
    EXPECT_EQ(xMgr.GetVisualization(&xGdi2, CFourCC("PRAC")), pxGdi);
    EXPECT_EQ(pxBitmap->GetDevice(), &xBitmap);
    EXPECT_EQ(pxGdi->GetMetrics()[1], 17);
    EXPECT_EQ(pxGdi->GetMetrics()[48], 90);
    EXPECT_EQ(pxGdi->GetMetrics()[49], 21);
    // Kinds outside the supported range, above as well as below, give null, as does a null device.
    EXPECT_EQ(xMgr.GetVisualization(&xOdd, CFourCC("PRAC")), nullptr);
    EXPECT_EQ(xMgr.GetVisualization(&xNegative, CFourCC("PRAC")), nullptr);
    EXPECT_EQ(xMgr.GetVisualization(nullptr, CFourCC("PRAC")), nullptr);

    g_iVisTestMade = 0;
    xMgr.Register(&VisTestFirst, CFourCC("GAME"));
    // A second registration under a taken id does not replace the first: the skin below carries
    // mark 1. The count of 1 shows that the second function was not called and that the other
    // device of this kind got the existing skin.
    xMgr.Register(&VisTestSecond, CFourCC("GAME"));
    CVisualization* pxGame = xMgr.GetVisualization(&xGdi, CFourCC("GAME"));
    ASSERT_NE(pxGame, nullptr);
    EXPECT_EQ(pxGame->GetMetrics()[0], 1);
    EXPECT_EQ(xMgr.GetVisualization(&xGdi2, CFourCC("GAME")), pxGame);
    EXPECT_EQ(g_iVisTestMade, 1);
    // The first letter lands in the lowest byte: P is 0x50, R 0x52, A 0x41 and C 0x43, read from
    // the right.
    EXPECT_EQ(CFourCC("PRAC").GetValue(), 0x43415250u);
}

TEST(Visualization, DefaultCaptionButtonsSitRightToLeft)
{
    CVisTestDevice xDevice(2);
    CDefaultVisualization xSkin(&xDevice);
    const struct
    {
        int32_t m_iButton;
        YPnt m_xPos;
    } axCases[] = {{BT_Close, YPnt(182, 4)},
                   {BT_Minimize, YPnt(154, 4)},
                   {BT_Maximize, YPnt(168, 4)},
                   {BT_RestoreSize, YPnt(0, 0)},
                   {-1, YPnt(0, 0)}};
    for (const auto& xCase : axCases) {
        // For a window 200 wide the buttons step left by 14: close at 182, maximize at 168,
        // minimize at 154. A button that is not placed, or an unknown number, gives 0, 0.
        const YPnt xPos = xSkin.GetCaptionButtonPos(200, 0, xCase.m_iButton);
        EXPECT_EQ(xPos.x, xCase.m_xPos.x) << xCase.m_iButton;
        EXPECT_EQ(xPos.y, xCase.m_xPos.y) << xCase.m_iButton;
    }
}

TEST(Visualization, BackgroundsAndTextColoursFollowTheColourTable)
{
    // The device draws straight into this buffer of 8 by 4 pixels, so the buffer is declared first
    // and outlives it.
    std::vector<uint16_t> aiPixels(8 * 4, 0);
    CBitmapDevice xDevice(aiPixels.data(), 8, 4, 8);
    CDefaultVisualization xSkin(&xDevice);
    xSkin.SetColor(COL_Background, YColor(0xFF112233u));
    xSkin.SetColor(COL_Window, YColor(0xFF445566u));
    xSkin.SetColor(COL_TextDisabled, YColor(0xFF778899u));
    xSkin.SetColor(COL_TextSelected, YColor(0xFFAABBCCu));
    // COL_NumColors is one past the last colour: setting it has no effect, and reading it gives
    // opaque black instead of the white passed in.
    xSkin.SetColor(COL_NumColors, YColor(0xFFFFFFFFu));
    EXPECT_EQ(xSkin.GetColor(COL_NumColors).GetARGB(), 0xFF000000u);
    // Colours a skin leaves unset read opaque black; the default skin sets all from the system.
    EXPECT_EQ(CVisTestSkin(&xDevice, 0).GetColor(COL_Line).GetARGB(), 0xFF000000u);

    CPaintContext xContext(&xDevice);
    xContext.SetClip(YRct(0, 0, 8, 4));
    xSkin.FillBackground(xContext, YRct(0, 0, 4, 4), BG_Button);
    xSkin.FillBackground(xContext, YRct(4, 0, 8, 4), BG_Window);
    // A 16-bit pixel keeps the upper four bits of each channel: FF, 11, 22, 33 become F, 1, 2, 3.
    EXPECT_EQ(aiPixels[0], 0xF123u);
    // Index 27 is the fourth pixel of the bottom row, the last corner of the left half; index 4 is
    // the first pixel of the right half.
    EXPECT_EQ(aiPixels[3 * 8 + 3], 0xF123u);
    EXPECT_EQ(aiPixels[4], 0xF456u);
    // The tab control's background tiles the centre image of its frame set.
    xSkin.FillBackground(xContext, YRct(0, 0, 8, 4), BG_TabCtrl);
    CBitmap xCentre(YStr("tabctrl_centercenter.tga"));
    // Ensures that the image was loaded before its first pixel is read.
    ASSERT_GT(xCentre.GetWidth(), 0);
    EXPECT_EQ(aiPixels[0], xCentre.GetPixels()[0]);

    EXPECT_EQ(xSkin.GetTextColor(TP_Selected).GetARGB(), 0xFFAABBCCu);
    // With both flags set, disabled wins over selected.
    EXPECT_EQ(xSkin.GetTextColor(TP_Disabled | TP_Selected).GetARGB(), 0xFF778899u);
    EXPECT_EQ(xSkin.GetFrameInsets(FT_WindowFixed).left, 2);
    EXPECT_EQ(xSkin.GetFrameInsets(FT_None).bottom, 2);
}
