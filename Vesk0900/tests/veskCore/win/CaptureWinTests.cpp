/*
 * Drives the capture module on a started device and checks what it leaves on disk. The fixture
 * starts the rig, registers the module and paints two-colour frames, handing each one to the
 * module's end-of-frame hook. Sequence files are then read back by undoing the module's encoding
 * record by record, while screenshots are loaded as ordinary images. A capture has to be stopped,
 * by the test or by a device reset, before its file is read.
 */
#include "VeskDeviceRig.h"
#include "veskCore/veskCaptureCodec.h"
#include "veskCore/win/veskDXGCapture.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"

#include "yem/yArc.h"
#include "yem/yImage.h"
#include "yem/yRle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace Vesk;

namespace {

// The three channel bytes differ within each colour, so swapped channels show up as well as
// swapped halves: the top colour with red and blue exchanged would be 0x2010C0, which matches
// neither constant.
constexpr uint32_t kiCaptureTop = 0x00C01020u;
constexpr uint32_t kiCaptureBottom = 0x002040E0u;

// One frame record as read back from the file.
struct CCaptureTestFrame
{
    int32_t m_iNumber = -1;
    double m_dTime = 0.0;
    std::vector<uint8_t> m_vcPixels;  // packed rows, ungrouped
};

// The capture module (outliving the rig, whose shutdown calls it) on a
// started device.
class CaptureWinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pxDevice = m_xRig.Start();
        // A void SetUp cannot stop the test body with a plain return, so m_pxDevice stays null and
        // each test asserts on it before touching the module.
        if (m_pxDevice == nullptr) {
            return;
        }
        m_xRig.Mgr().AddModule(&m_xCapture, true);
        CDefaultModuleParam xParam(&m_xRig.Mgr());
        m_xCapture.OnInit(&xParam);
    }

    std::string PathOf(const char* p_pkName) { return (m_xRig.Config().Dir() / p_pkName).string(); }

    // Top half and bottom half in two colours, then the module's end of frame.
    void DrawAndCapture(uint32_t p_iTop, uint32_t p_iBottom)
    {
        const D3DVIEWPORT9& krView = m_pxDevice->GetViewport();
        // The second rectangle starts on the row where the first one ends, so an odd height leaves
        // no unpainted row. With a height of 48 the halves are rows 0 to 23 and 24 to 47.
        const D3DRECT axRects[2] = {{0, 0, static_cast<LONG>(krView.Width), static_cast<LONG>(krView.Height / 2)},
                                    {0, static_cast<LONG>(krView.Height / 2), static_cast<LONG>(krView.Width),
                                     static_cast<LONG>(krView.Height)}};
        m_pxDevice->BeginScene(true);
        m_pxDevice->GetD3DDevice()->Clear(1, &axRects[0], D3DCLEAR_TARGET, 0xFF000000u | p_iTop, 1.0f, 0);
        m_pxDevice->GetD3DDevice()->Clear(1, &axRects[1], D3DCLEAR_TARGET, 0xFF000000u | p_iBottom, 1.0f, 0);
        m_pxDevice->EndScene();
        CUpdateContext xCtx;
        m_xCapture.OnEndFrame(xCtx);
    }

    // Header and records; false when the file cannot be opened.
    bool ReadFile(const std::string& p_krPath, CCaptureHeader& po_rxHeader,
                  std::vector<CCaptureTestFrame>& po_rvxFrames)
    {
        YArc xArc;
        if (!xArc.OpenRead(p_krPath.c_str())) {
            return false;
        }
        DoCaptureHeader(xArc, po_rxHeader);
        // Four bytes per pixel are assumed here whatever the header says; a width of 64 gives 256
        // bytes per row.
        const int32_t iRowBytes = po_rxHeader.m_iWidth * 4;
        while (xArc.IsOpen()) {
            CCaptureTestFrame xFrame;
            int32_t iLength = 0;
            DoYArc(xArc, xFrame.m_iNumber);
            DoYArc(xArc, xFrame.m_dTime);
            DoYArc(xArc, iLength);
            // This is the normal way out at the end of the file. iLength is reset to 0 for each
            // record, so a length that was never read also ends the loop. The upper bound of 16
            // MiB keeps a corrupt length from causing a huge allocation.
            if (!xArc.IsOpen() || iLength <= 0 || iLength > 1 << 24) {
                break;
            }
            std::vector<uint8_t> vcEncoded(static_cast<size_t>(iLength));
            xArc.DoData(vcEncoded.data(), static_cast<uint32_t>(iLength));
            // The decoder writes into this buffer, so it needs its full frame size first: 256 * 48
            // = 12288 bytes for a 64 by 48 frame.
            xFrame.m_vcPixels.resize(static_cast<size_t>(iRowBytes) * po_rxHeader.m_iHeight);
            int32_t iSize = static_cast<int32_t>(xFrame.m_vcPixels.size());
            EXPECT_TRUE(RleDecode(vcEncoded.data(), iLength, xFrame.m_vcPixels.data(), iSize));
            std::vector<uint8_t> vcScratch(static_cast<size_t>(iRowBytes));
            // Ungrouping works in place on one row at a time and must follow the run-length
            // decoding, since it needs the complete row.
            for (int32_t y = 0; y < po_rxHeader.m_iHeight; ++y) {
                CaptureUngroupRow(&xFrame.m_vcPixels[static_cast<size_t>(y) * iRowBytes], po_rxHeader.m_iWidth, 4,
                                  vcScratch.data());
            }
            po_rvxFrames.push_back(std::move(xFrame));
        }
        xArc.Close();
        return true;
    }

    static uint32_t PixelAt(const CCaptureHeader& p_krHeader, const CCaptureTestFrame& p_krFrame, int32_t p_iX,
                            int32_t p_iY)
    {
        // Pixels are stored blue, green, red, so the bytes 20 10 C0 come back as 0x00C01020. The
        // fourth byte is ignored.
        const uint8_t* pkPixel = &p_krFrame.m_vcPixels[(static_cast<size_t>(p_iY) * p_krHeader.m_iWidth + p_iX) * 4];
        return (pkPixel[2] << 16 | pkPixel[1] << 8 | pkPixel[0]) & 0x00FFFFFFu;
    }

    // Members are destroyed in reverse order of declaration, so keeping this ahead of m_xRig is
    // what lets the rig shut down first.
    CDXGCapture m_xCapture;
    vesktest::CDeviceRig m_xRig{"vesk_capture_", 64, 48};
    CDXGDevice* m_pxDevice = nullptr;
};

TEST_F(CaptureWinTest, SequenceFileRunsOneFrameBehind)
{
    ASSERT_NE(m_pxDevice, nullptr);
    const std::string sPattern = PathOf("seq%d.cap");
    ASSERT_TRUE(m_xCapture.StartCapture(sPattern.c_str(), CDXGCapture::kiSequence));
    constexpr int32_t kiFrames = 4;
    for (int32_t i = 0; i < kiFrames; ++i) {
        DrawAndCapture(kiCaptureTop, kiCaptureBottom);
    }
    m_xCapture.StopCapture();
    EXPECT_EQ(m_xCapture.GetMode(), CDXGCapture::kiStopped);

    CCaptureHeader xHeader;
    std::vector<CCaptureTestFrame> vxFrames;
    ASSERT_TRUE(ReadFile(PathOf("seq0.cap"), xHeader, vxFrames));
    const D3DVIEWPORT9& krView = m_pxDevice->GetViewport();
    EXPECT_EQ(xHeader.m_iWidth, static_cast<int32_t>(krView.Width));
    EXPECT_EQ(xHeader.m_iHeight, static_cast<int32_t>(krView.Height));
    EXPECT_EQ(xHeader.m_iBitsPerPixel, 32);
    EXPECT_EQ(xHeader.m_iRedMask, 0x00FF0000u);
    EXPECT_EQ(xHeader.m_iGreenMask, 0x0000FF00u);
    EXPECT_EQ(xHeader.m_iBlueMask, 0x000000FFu);
    const uint32_t iAlpha = m_pxDevice->GetPresentParams().BackBufferFormat == D3DFMT_A8R8G8B8 ? 0xFF000000u : 0u;
    EXPECT_EQ(xHeader.m_iAlphaMask, iAlpha);
    // A frame reaches the file only once another has followed it, so four captures yield records
    // 0, 1 and 2, and the last is dropped on stop.
    ASSERT_EQ(vxFrames.size(), static_cast<size_t>(kiFrames - 1));
    for (int32_t i = 0; i < kiFrames - 1; ++i) {
        EXPECT_EQ(vxFrames[i].m_iNumber, i);
        EXPECT_GE(vxFrames[i].m_dTime, 0.0);
    }
    const CCaptureTestFrame& krFrame = vxFrames[1];
    const int32_t iH = xHeader.m_iHeight;
    // Samples sit close to the edges and on both sides of the colour change; at 64 by 48 that is x
    // = 1, 32, 62 and y = 1, 23, 25, 47.
    for (int32_t x : {1, xHeader.m_iWidth / 2, xHeader.m_iWidth - 2}) {
        EXPECT_EQ(PixelAt(xHeader, krFrame, x, 1), kiCaptureTop) << x;
        EXPECT_EQ(PixelAt(xHeader, krFrame, x, iH / 2 - 1), kiCaptureTop) << x;
        EXPECT_EQ(PixelAt(xHeader, krFrame, x, iH / 2 + 1), kiCaptureBottom) << x;
        EXPECT_EQ(PixelAt(xHeader, krFrame, x, iH - 1), kiCaptureBottom) << x;
    }
}

TEST_F(CaptureWinTest, StopAfterOneFrameLeavesAnEmptyFile)
{
    ASSERT_NE(m_pxDevice, nullptr);
    ASSERT_TRUE(m_xCapture.StartCapture(PathOf("one%02d.cap").c_str(), CDXGCapture::kiSequence));
    DrawAndCapture(kiCaptureTop, kiCaptureBottom);
    m_xCapture.StopCapture();
    YArc xArc;
    ASSERT_TRUE(xArc.OpenRead(PathOf("one00.cap").c_str()));
    uint8_t cByte = 0;
    // Not even a header is present: the file exists, but a one-byte read returns nothing.
    EXPECT_EQ(xArc.DoData(&cByte, 1), 0);
    xArc.Close();
}

TEST_F(CaptureWinTest, ScreenshotModeWritesNumberedFiles)
{
    ASSERT_NE(m_pxDevice, nullptr);
    ASSERT_TRUE(m_xCapture.StartCapture(PathOf("shot%04d.tga").c_str(), CDXGCapture::kiScreenshots));
    DrawAndCapture(kiCaptureTop, kiCaptureBottom);
    // The colours are exchanged for the second shot, so a repeated or late frame would fail the
    // pixel checks. Unlike sequence mode, two calls give two files.
    DrawAndCapture(kiCaptureBottom, kiCaptureTop);
    m_xCapture.StopCapture();
    const uint32_t aiTop[2] = {kiCaptureTop, kiCaptureBottom};
    for (int32_t i = 0; i < 2; ++i) {
        const std::string sFile = PathOf(i == 0 ? "shot0000.tga" : "shot0001.tga");
        YImage xImage;
        ASSERT_TRUE(xImage.Load(sFile.c_str())) << sFile;
        EXPECT_EQ(xImage.GetPixel(2, 2).GetARGB() & 0x00FFFFFFu, aiTop[i]) << sFile;
        EXPECT_EQ(xImage.GetPixel(2, xImage.GetHeight() - 2).GetARGB() & 0x00FFFFFFu, aiTop[1 - i]) << sFile;
    }
    EXPECT_FALSE(std::filesystem::exists(PathOf("shot0002.tga")));
}

TEST_F(CaptureWinTest, DeviceResetEndsTheCaptureAndClosesTheFile)
{
    ASSERT_NE(m_pxDevice, nullptr);
    ASSERT_TRUE(m_xCapture.StartCapture(PathOf("reset%d.cap").c_str(), CDXGCapture::kiSequence));
    DrawAndCapture(kiCaptureTop, kiCaptureBottom);
    DrawAndCapture(kiCaptureTop, kiCaptureBottom);
    // The test never calls StopCapture; the reset reaches the module through the manager it was
    // added to in SetUp.
    m_xRig.Mgr().ResetDevice();
    EXPECT_EQ(m_xCapture.GetMode(), CDXGCapture::kiStopped);
    // Closed: the gz tail is there, so the whole record reads back.
    CCaptureHeader xHeader;
    std::vector<CCaptureTestFrame> vxFrames;
    ASSERT_TRUE(ReadFile(PathOf("reset0.cap"), xHeader, vxFrames));
    EXPECT_EQ(vxFrames.size(), 1u);
    DrawAndCapture(kiCaptureTop, kiCaptureBottom);
    // Two captures before the reset left one record, and a frame drawn after it must not move the
    // counter.
    EXPECT_EQ(m_xCapture.GetFrameCounter(), 1);
}

TEST_F(CaptureWinTest, UnsafeNamePatternsAreRefused)
{
    ASSERT_NE(m_pxDevice, nullptr);
    // These hold a string conversion, two integer conversions and none at all; the accepted
    // patterns in the other tests have exactly one integer conversion.
    for (const char* pkName : {"%s.cap", "a%d%d.cap", "nothing.cap"}) {
        EXPECT_FALSE(m_xCapture.StartCapture(PathOf(pkName).c_str(), CDXGCapture::kiSequence)) << pkName;
        EXPECT_EQ(m_xCapture.GetMode(), CDXGCapture::kiStopped) << pkName;
    }
    // The pattern has its single integer conversion, so the refusal here is down to the mode value
    // 3.
    EXPECT_FALSE(m_xCapture.StartCapture(PathOf("x%d").c_str(), 3));
}

}  // namespace
