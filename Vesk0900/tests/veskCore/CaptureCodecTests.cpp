/*
 * Checks the capture codec from file names to finished records. The encode test builds a padded
 * surface, encodes it, writes a header and one record to a memory channel, then reads the same
 * bytes back through the archive, decodes them and compares row by row. Reads must follow the
 * order of the writes, because the stream holds plain fields with nothing to tell them apart. The
 * remaining tests cover the name patterns, the byte regrouping and the size limits on their own.
 */
#include "veskCore/veskCaptureCodec.h"

#include "qor/qorMemChannel.h"
#include "yem/yArc.h"
#include "yem/yRle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Vesk;

namespace {

TEST(CaptureCodecTest, NamePatternsTakeOneIntegerConversionOnly)
{
    struct CCase
    {
        const char* m_pkPattern;
        const char* m_pkName;  // for 7; null: refused
    };
    // The third pattern shows flags and width at work: %% gives one percent sign and %-3u pads 7
    // on the right to three places. The last one, %%d, is a literal percent followed by a d, so it
    // holds no conversion and is refused like plain.tga.
    const CCase axCases[] = {
        {"shot%04d.tga", "shot0007.tga"},
        {"seq%d.cap", "seq7.cap"},
        {"100%%_%-3u.x", "100%_7  .x"},
        {"%x", "7"},
        {"%s.tga", nullptr},
        {"%d_%d.tga", nullptr},
        {"plain.tga", nullptr},
        {"%n", nullptr},
        {"%ld", nullptr},
        {"%.3d", nullptr},
        {"%*d", nullptr},
        {"%999999d", nullptr},
        {"end%", nullptr},
        {"%%d", nullptr},
    };
    for (const CCase& krCase : axCases) {
        EXPECT_EQ(CaptureNameIsSafe(krCase.m_pkPattern), krCase.m_pkName != nullptr) << krCase.m_pkPattern;
        // A refused pattern must format to an empty string, so a caller that skips the check still
        // gets no file name built from it.
        EXPECT_STREQ(CaptureFormatName(krCase.m_pkPattern, 7).c_str(), krCase.m_pkName ? krCase.m_pkName : "")
            << krCase.m_pkPattern;
    }
    EXPECT_FALSE(CaptureNameIsSafe(nullptr));
}

TEST(CaptureCodecTest, RowsRegroupByBytePositionAndBack)
{
    // Pixels (B, G, R, A) in memory order.
    std::vector<uint8_t> vcRow = {1, 2, 3, 4, 11, 12, 13, 14, 21, 22, 23, 24};
    // The scratch space has to hold one whole row, here 3 pixels of 4 bytes, because the row is
    // rearranged in place.
    std::vector<uint8_t> vcScratch(vcRow.size());
    CaptureRegroupRow(vcRow.data(), 3, 4, vcScratch.data());
    EXPECT_EQ(vcRow, (std::vector<uint8_t>{1, 11, 21, 2, 12, 22, 3, 13, 23, 4, 14, 24}));
    CaptureUngroupRow(vcRow.data(), 3, 4, vcScratch.data());
    EXPECT_EQ(vcRow, (std::vector<uint8_t>{1, 2, 3, 4, 11, 12, 13, 14, 21, 22, 23, 24}));
}

// A 32-bit surface of w x h whose pitch has 8 spare bytes per row filled
// with 0xEE, which must never reach the encoding.
std::vector<uint8_t> CaptureTestSurface(int32_t p_iWidth, int32_t p_iHeight, int32_t p_iPitch)
{
    std::vector<uint8_t> vcSurface(static_cast<size_t>(p_iPitch) * p_iHeight, 0xEE);
    for (int32_t y = 0; y < p_iHeight; ++y) {
        for (int32_t x = 0; x < p_iWidth; ++x) {
            // The upper and lower halves differ in colour, so rows decoded in bottom-first order
            // would fail the comparison.
            const uint32_t iPixel = y < p_iHeight / 2 ? 0xFF0000FFu : 0xFF00FF00u;
            std::memcpy(&vcSurface[static_cast<size_t>(y) * p_iPitch + x * 4], &iPixel, 4);
        }
    }
    return vcSurface;
}

TEST(CaptureCodecTest, EncodedFrameDecodesToThePackedRowsTopFirst)
{
    // A packed row takes 20 bytes and the pitch is 28, so an encoder that confused the two would
    // pick up the filler.
    const int32_t iW = 5, iH = 4, iPitch = iW * 4 + 8;
    const std::vector<uint8_t> vcSurface = CaptureTestSurface(iW, iH, iPitch);
    CCaptureEncoder xEncoder;
    ASSERT_EQ(xEncoder.Encode(vcSurface.data(), iPitch, iW, iH, 32), CCaptureEncoder::ER_Encoded);

    CMemChannel xChannel;
    YArc xArc;
    ASSERT_TRUE(xArc.OpenWrite(&xChannel));
    CCaptureHeader xHeader{iW, iH, 32, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u};
    DoCaptureHeader(xArc, xHeader);
    ASSERT_TRUE(WriteCaptureRecord(xArc, 3, 1.25, xEncoder.Encoded(), xEncoder.EncodedLength()));
    xArc.Close();
    // The header is seven 4-byte fields, 28 bytes. The record adds 16 before its data: a 4-byte
    // frame number, an 8-byte time and a 4-byte length.
    ASSERT_EQ(xChannel.GetSize(), 28 + 16 + xEncoder.EncodedLength());

    // The channel stands at its end after writing, so it must be rewound before the archive reads
    // from it.
    xChannel.Seek(0);
    ASSERT_TRUE(xArc.OpenRead(&xChannel));
    CCaptureHeader xRead;
    DoCaptureHeader(xArc, xRead);
    int32_t iFrame = 0, iLength = 0;
    double dTime = 0;
    DoYArc(xArc, iFrame);
    DoYArc(xArc, dTime);
    DoYArc(xArc, iLength);
    std::vector<uint8_t> vcEncoded(static_cast<size_t>(iLength));
    xArc.DoData(vcEncoded.data(), static_cast<uint32_t>(iLength));
    ASSERT_TRUE(xArc.IsOpen());
    EXPECT_EQ(xRead.m_iWidth, iW);
    EXPECT_EQ(xRead.m_iAlphaMask, 0xFF000000u);
    EXPECT_EQ(iFrame, 3);
    EXPECT_EQ(dTime, 1.25);

    std::vector<uint8_t> vcRaw(static_cast<size_t>(iW) * iH * 4);
    // Goes in as the room in vcRaw and is checked afterwards as the decoded length, 80 bytes for 5
    // x 4 pixels.
    int32_t iSize = static_cast<int32_t>(vcRaw.size());
    ASSERT_TRUE(RleDecode(vcEncoded.data(), iLength, vcRaw.data(), iSize));
    ASSERT_EQ(iSize, iW * iH * 4);
    std::vector<uint8_t> vcScratch(iW * 4);
    for (int32_t y = 0; y < iH; ++y) {
        // Decoding yields rows still grouped by byte position, so each one is put back into pixel
        // order before the comparison.
        CaptureUngroupRow(&vcRaw[static_cast<size_t>(y) * iW * 4], iW, 4, vcScratch.data());
        EXPECT_EQ(0, std::memcmp(&vcRaw[static_cast<size_t>(y) * iW * 4], &vcSurface[static_cast<size_t>(y) * iPitch],
                                 static_cast<size_t>(iW) * 4))
            << "row " << y;
    }
}

TEST(CaptureCodecTest, FramesBeyondTheBuffersOrTheEncoderRoomAreRefused)
{
    CCaptureEncoder xEncoder;
    // 1600 x 1200 x 32 fills the buffers but needs 5/4 of them as room.
    std::vector<uint8_t> vcBig(static_cast<size_t>(1600) * 4 * 1200, 0x5A);
    // 7,680,000 raw bytes would need 9,600,000 of room. This gives ER_Refused, which is distinct
    // from the ER_TooLarge of the cases below.
    EXPECT_EQ(xEncoder.Encode(vcBig.data(), 6400, 1600, 1200, 32), CCaptureEncoder::ER_Refused);
    // A row of 6,404 bytes, an image over 7,680,000 bytes, a short pitch.
    EXPECT_EQ(xEncoder.Encode(vcBig.data(), 6404, 1601, 2, 32), CCaptureEncoder::ER_TooLarge);
    // At 400 bytes a row this makes 7,680,400 bytes, one row over the limit and also over the size
    // of vcBig, so the refusal has to come before the pixels are read.
    EXPECT_EQ(xEncoder.Encode(vcBig.data(), 400, 100, 19201, 32), CCaptureEncoder::ER_TooLarge);
    // 100 pixels need 400 bytes, so a pitch of 396 would make rows overlap.
    EXPECT_EQ(xEncoder.Encode(vcBig.data(), 396, 100, 2, 32), CCaptureEncoder::ER_TooLarge);
    EXPECT_EQ(xEncoder.Encode(nullptr, 400, 100, 2, 32), CCaptureEncoder::ER_TooLarge);
    EXPECT_EQ(xEncoder.Encode(vcBig.data(), 400, 100, 0, 32), CCaptureEncoder::ER_TooLarge);
    // The largest frame the encoder takes: 6,144,000 raw bytes.
    EXPECT_EQ(xEncoder.Encode(vcBig.data(), 6400, 1600, 960, 32), CCaptureEncoder::ER_Encoded);
}

}  // namespace
