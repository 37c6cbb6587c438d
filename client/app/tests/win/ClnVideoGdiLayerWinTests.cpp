// The full-screen player's GDI layer on a real window: frames of the own
// format are stretched onto the client area and read back.
#include "win/clnVideoGdiLayer.h"

#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "testing/win/tlTestWindow.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// A w x h video whose frame f is all of colour p_kaiColours[f] (0xRRGGBB).
std::string GvWriteVideo(const tltest::CTempDir& p_krDir, uint32_t p_iW, uint32_t p_iH,
                         const std::vector<uint32_t>& p_kaiColours)
{
    // Layout: 8 fixed bytes, four 32-bit fields, then for each frame its packed length and its
    // zlib data. The frame data therefore starts at byte 24.
    std::vector<uint8_t> v = {'T', 'L', 'V', 'D', 1, 0, 0, 0};
    auto fnPut = [&v](uint32_t p_iValue) {
        for (int i = 0; i < 4; ++i) {
            // Low byte first: a width of 16 is written as 16, 0, 0, 0.
            v.push_back(static_cast<uint8_t>(p_iValue >> (8 * i)));
        }
    };
    for (uint32_t iField : {p_iW, p_iH, static_cast<uint32_t>(p_kaiColours.size()), 100u}) {
        fnPut(iField);
    }
    for (uint32_t iColour : p_kaiColours) {
        std::vector<uint8_t> vRaw;
        for (uint32_t i = 0; i < p_iW * p_iH; ++i) {
            // Pixels are stored blue, green, red, 255, so 0xC82828 becomes 28 28 C8 FF.
            vRaw.insert(vRaw.end(), {uint8_t(iColour), uint8_t(iColour >> 8), uint8_t(iColour >> 16), 255});
        }
        // compressBound gives the worst-case size; compress then lowers iLen to the bytes really
        // used, and only that many are appended below.
        uLongf iLen = compressBound(static_cast<uLong>(vRaw.size()));
        std::vector<uint8_t> vPacked(iLen);
        compress(vPacked.data(), &iLen, vRaw.data(), static_cast<uLong>(vRaw.size()));
        fnPut(static_cast<uint32_t>(iLen));
        v.insert(v.end(), vPacked.begin(), vPacked.begin() + static_cast<long>(iLen));
    }
    const std::string sPath = (p_krDir / "clip.bik").string();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned. Binary mode keeps bytes of value 10 from being expanded to line ends.
    std::ofstream(sPath, std::ios::binary).write(reinterpret_cast<const char*>(v.data()), std::streamsize(v.size()));
    return sPath;
}

// The window's pixel as 0xRRGGBB.
uint32_t GvPixel(HWND p_hWnd, int32_t p_iX, int32_t p_iY)
{
    HDC hDC = GetDC(p_hWnd);
    // A point outside the clipping region gives CLR_INVALID, which this function would return as
    // 0xFFFFFF, so the test colours avoid white.
    const COLORREF iColour = GetPixel(hDC, p_iX, p_iY);
    ReleaseDC(p_hWnd, hDC);
    // A COLORREF holds red in its lowest byte, so the channels are put back in 0xRRGGBB order.
    return uint32_t(GetRValue(iColour)) << 16 | uint32_t(GetGValue(iColour)) << 8 | GetBValue(iColour);
}

// Supplies the player with a real tick count but no Escape press, so nothing from the host cuts
// playback short; the two volumes are fixed so that the result can be computed.
class CGvHost : public cln::IVideoHost
{
public:
    uint32_t GetTicks() override { return GetTickCount(); }
    bool PollEscapeDown() override { return false; }
    void PumpWindow() override {}
    void KeepAlive() override {}
    float GetMainVolume() override { return 50.0f; }
    float GetMusicVolume() override { return 100.0f; }
    void SetMusicVolume(float) override {}
    void ShowBlocker() override {}
    void HideBlocker() override {}
};

TEST(VideoGdiLayerWin, FramesAreStretchedOntoTheWindowAndPlayToTheEnd)
{
    tltest::CTempDir xDir("cln_gdivid_");
    tltest::CTestWindow xWindow(64, 48);
    // The window has to be visible for its pixels to be read back; this shows it without taking
    // the focus.
    ShowWindow(xWindow.Get(), SW_SHOWNOACTIVATE);
    UpdateWindow(xWindow.Get());
    // 16 x 12 onto 64 x 48 is a factor of 4 each way, and each frame has its own colour, so one
    // pixel tells which frame is showing.
    const std::string sVideo = GvWriteVideo(xDir, 16, 12, {0xC82828u, 0x2828C8u, 0x28C828u});

    cln::CGdiVideoLayer xLayer(xWindow.Get());
    ASSERT_TRUE(xLayer.Open(sVideo.c_str()));
    ASSERT_TRUE(xLayer.OpenBuffer());
    xLayer.ShowFrame();
    EXPECT_EQ(GvPixel(xWindow.Get(), 2, 2), 0xC82828u);
    // 61 / 4 = 15 and 45 / 4 = 11, the last column and row of the source; an unstretched frame
    // would end at (15, 11).
    EXPECT_EQ(GvPixel(xWindow.Get(), 61, 45), 0xC82828u) << "stretched to the corner";
    // Advancing and painting are separate steps: the second colour is expected only after both
    // calls.
    xLayer.NextFrame();
    xLayer.ShowFrame();
    EXPECT_EQ(GvPixel(xWindow.Get(), 32, 24), 0x2828C8u);
    xLayer.Close();

    // The whole blocking player over the layer: every frame, the last one stays.
    CGvHost xHost;
    cln::CVideoKeepAliveTimer xTimer;
    cln::CGdiVideoLayer xPlayer(xWindow.Get());
    EXPECT_TRUE(cln::PlayVideoBlocking(xPlayer, xHost, sVideo.c_str(), 0, xTimer));
    EXPECT_EQ(xPlayer.GetFramesShown(), 3u);
    // Computed from the main and music volumes that CGvHost returns.
    EXPECT_EQ(xPlayer.GetVolume(), cln::VideoVolume(50.0f, 100.0f));
    EXPECT_EQ(GvPixel(xWindow.Get(), 32, 24), 0x28C828u);
}

TEST(VideoGdiLayerWin, NoFileOrNoWindowShowsNothing)
{
    tltest::CLogCapture xLog;
    tltest::CTempDir xDir("cln_gdivid_");
    const std::string sVideo = GvWriteVideo(xDir, 16, 12, {0xC82828u});
    cln::CGdiVideoLayer xNoWindow(nullptr);
    // Opening needs only the file, so it succeeds without a window; the missing window shows up at
    // OpenBuffer.
    ASSERT_TRUE(xNoWindow.Open(sVideo.c_str()));
    EXPECT_FALSE(xNoWindow.OpenBuffer());
    // Called despite the failed buffer to check that it paints nothing and leaves the frame count
    // at 0.
    xNoWindow.ShowFrame();
    EXPECT_EQ(xNoWindow.GetFramesShown(), 0u);

    tltest::CTestWindow xWindow(64, 48);
    cln::CGdiVideoLayer xLayer(xWindow.Get());
    EXPECT_FALSE(xLayer.Open((xDir / "missing.bik").string().c_str()));
    // The window is valid here, so this failure comes from the clip that was not opened.
    EXPECT_FALSE(xLayer.OpenBuffer());
    CGvHost xHost;
    cln::CVideoKeepAliveTimer xTimer;
    // The blocking player must report the failed open as false.
    EXPECT_FALSE(cln::PlayVideoBlocking(xLayer, xHost, (xDir / "missing.bik").string().c_str(), 0, xTimer));
}

}  // namespace
