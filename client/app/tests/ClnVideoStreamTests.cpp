// The video layer's own format: whole files play, every cut, lie and foreign
// header is refused before anything large is allocated, bad frames stop.
#include "clnApp/clnVideoStream.h"
#include "testing/tlLogCapture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <vector>

namespace {

void VidPutU32(std::vector<uint8_t>& po_rv, uint32_t p_iValue)
{
    for (int i = 0; i < 4; ++i) {
        po_rv.push_back(static_cast<uint8_t>(p_iValue >> (8 * i)));
    }
}

// Frame f's pixel (x, y) is B = x, G = y, R = f, A = 255 (low bytes).
std::vector<uint8_t> VidMake(uint32_t p_iW, uint32_t p_iH, uint32_t p_iFrames, uint32_t p_iRate = 25)
{
    std::vector<uint8_t> v = {'T', 'L', 'V', 'D', 1, 0, 0, 0};
    VidPutU32(v, p_iW);
    VidPutU32(v, p_iH);
    VidPutU32(v, p_iFrames);
    VidPutU32(v, p_iRate);
    for (uint32_t f = 0; f < p_iFrames; ++f) {
        std::vector<uint8_t> vRaw;
        for (uint32_t y = 0; y < p_iH; ++y) {
            for (uint32_t x = 0; x < p_iW; ++x) {
                vRaw.insert(vRaw.end(), {uint8_t(x), uint8_t(y), uint8_t(f), 255});
            }
        }
        uLongf iLen = compressBound(static_cast<uLong>(vRaw.size()));
        std::vector<uint8_t> vPacked(iLen);
        EXPECT_EQ(compress(vPacked.data(), &iLen, vRaw.data(), static_cast<uLong>(vRaw.size())), Z_OK);
        VidPutU32(v, static_cast<uint32_t>(iLen));
        v.insert(v.end(), vPacked.begin(), vPacked.begin() + static_cast<long>(iLen));
    }
    return v;
}

void VidSetU32(std::vector<uint8_t>& po_rv, size_t p_iAt, uint32_t p_iValue)
{
    for (int i = 0; i < 4; ++i) {
        po_rv[p_iAt + i] = static_cast<uint8_t>(p_iValue >> (8 * i));
    }
}

TEST(VideoStream, PlaysEveryFrameAndCopiesRectangles)
{
    cln::CVideoStream xVideo;
    ASSERT_TRUE(xVideo.OpenBytes(VidMake(300, 20, 3)));
    EXPECT_EQ(xVideo.GetWidth(), 300u);
    EXPECT_EQ(xVideo.GetHeight(), 20u);
    EXPECT_EQ(xVideo.GetFrameCount(), 3u);
    for (uint32_t f = 0; f < 3; ++f) {
        EXPECT_EQ(xVideo.GetFrameNum(), f + 1);
        EXPECT_EQ(xVideo.IsLastFrame(), f == 2);
        ASSERT_TRUE(xVideo.DoFrame());
        // The right part past x 256: 44 x 20 into a 256-wide tile.
        std::vector<uint8_t> vTile(256 * 256 * 4 + 4, 0xEE);
        ASSERT_TRUE(xVideo.CopyToBufferRect(vTile.data(), 256 * 4, 256, 256, 0, 44, 20));
        EXPECT_EQ(vTile[0], 0);  // x 256 wraps to 0 in a byte
        EXPECT_EQ(vTile[2], f);
        EXPECT_EQ(vTile[(19 * 256 + 43) * 4 + 0], 43);
        EXPECT_EQ(vTile[(19 * 256 + 43) * 4 + 1], 19);
        EXPECT_EQ(vTile[(19 * 256 + 44) * 4], 0xEE);  // nothing past the rectangle
        EXPECT_EQ(vTile[256 * 256 * 4], 0xEE);
        xVideo.NextFrame();
    }
    EXPECT_EQ(xVideo.GetFrameNum(), 3u);  // stays on the last frame
}

TEST(VideoStream, CopyOutsideTheFrameOrBufferIsRefused)
{
    cln::CVideoStream xVideo;
    ASSERT_TRUE(xVideo.OpenBytes(VidMake(16, 8, 1)));
    std::vector<uint8_t> vBuf(64 * 64 * 4);
    EXPECT_FALSE(xVideo.CopyToBufferRect(vBuf.data(), 64 * 4, 64, 0, 0, 16, 8));  // not decoded yet
    ASSERT_TRUE(xVideo.DoFrame());
    struct SCase
    {
        uint32_t x, y, w, h, pitch, rows;
        bool ok;
    };
    const SCase akCases[] = {
        {0, 0, 16, 8, 64 * 4, 64, true},
        {8, 4, 8, 4, 64 * 4, 64, true},
        {9, 0, 8, 1, 64 * 4, 64, false},
        {0, 5, 1, 4, 64 * 4, 64, false},
        {0xFFFFFFF0u, 0, 32, 1, 64 * 4, 64, false},
        {0, 0, 16, 8, 15 * 4, 64, false},
        {0, 0, 16, 8, 64 * 4, 7, false},
    };
    for (const SCase& k : akCases) {
        EXPECT_EQ(xVideo.CopyToBufferRect(vBuf.data(), k.pitch, k.rows, k.x, k.y, k.w, k.h), k.ok)
            << k.x << "," << k.y << " " << k.w << "x" << k.h;
    }
}

TEST(VideoStream, EveryCutFileIsRefused)
{
    tltest::CLogCapture xLog;
    const std::vector<uint8_t> vWhole = VidMake(8, 8, 3);
    for (size_t iLen = 0; iLen < vWhole.size(); ++iLen) {
        cln::CVideoStream xVideo;
        std::vector<uint8_t> vCut(vWhole.begin(), vWhole.begin() + static_cast<long>(iLen));
        EXPECT_FALSE(xVideo.OpenBytes(vCut)) << iLen;
        EXPECT_FALSE(xVideo.IsOpen());
    }
}

TEST(VideoStream, HeaderFieldsOutOfRangeAreRefused)
{
    tltest::CLogCapture xLog;
    struct SCase
    {
        size_t at;
        uint32_t value;
    };
    const SCase akCases[] = {
        {0, 0x6942494B},  // a vendor header ("KBIi")
        {0, 0},
        {4, 2},
        {8, 0},
        {8, 4097},
        {12, 0},
        {12, 0xFFFFFFFFu},
        {16, 0},
        {16, 0xFFFFFFFFu},
        {16, 4},
        {20, 0},
        {20, 121},
        {24, 0},
        {24, 0xFFFFFFFFu},  // first frame's size
    };
    for (const SCase& k : akCases) {
        std::vector<uint8_t> v = VidMake(4, 4, 3);
        VidSetU32(v, k.at, k.value);
        cln::CVideoStream xVideo;
        EXPECT_FALSE(xVideo.OpenBytes(v)) << k.at << "=" << k.value;
    }
    std::vector<uint8_t> vBink = {'B', 'I', 'K', 'i'};
    vBink.resize(4096, 0);
    cln::CVideoStream xVideo;
    EXPECT_FALSE(xVideo.OpenBytes(vBink));
    EXPECT_FALSE(xVideo.Open("no/such/video.bik"));
}

TEST(VideoStream, DamagedFrameStopsPlaybackCleanly)
{
    tltest::CLogCapture xLog;
    std::vector<uint8_t> v = VidMake(8, 8, 2);
    v[cln::kiVidHeaderSize + 4 + 2] ^= 0xFF;  // inside the first zlib stream
    cln::CVideoStream xVideo;
    ASSERT_TRUE(xVideo.OpenBytes(v));
    EXPECT_FALSE(xVideo.DoFrame());
    EXPECT_FALSE(xVideo.DoFrame());  // stays stopped
    std::vector<uint8_t> vBuf(8 * 8 * 4);
    // A frame that inflates to the wrong size is damaged too.
    std::vector<uint8_t> vSmall = VidMake(8, 8, 1);
    VidSetU32(vSmall, 8, 9);
    cln::CVideoStream xWrongSize;
    ASSERT_TRUE(xWrongSize.OpenBytes(vSmall));
    EXPECT_FALSE(xWrongSize.DoFrame());
}

TEST(VideoStream, WaitNeverHoldsLongerThanOnePeriod)
{
    cln::CVideoStream xVideo;
    ASSERT_TRUE(xVideo.OpenBytes(VidMake(2, 2, 2, 25)));
    EXPECT_FALSE(xVideo.Wait(1000));  // first frame at once
    EXPECT_TRUE(xVideo.Wait(1000));
    EXPECT_TRUE(xVideo.Wait(1039));
    EXPECT_FALSE(xVideo.Wait(1040));
    EXPECT_TRUE(xVideo.Wait(1041));
    // The clock steps back far: not due for at most one more period.
    EXPECT_FALSE(xVideo.Wait(100));
    uint32_t iNow = 100;
    while (xVideo.Wait(iNow)) {
        ++iNow;
    }
    EXPECT_LE(iNow - 100, 40u);
    // Late: due at once.
    EXPECT_FALSE(xVideo.Wait(iNow + 5000));
}

}  // namespace
