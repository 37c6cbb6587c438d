/*
 * Tests JPEG loading and saving through YImage, and the decoder and encoder functions directly.
 * MakeJpeg encodes known samples with libjpeg as a JpegSpec asks, and the decoded pixels are
 * compared with them within a tolerance for lossy coding. For refusals, ReadBytes takes a finished
 * file into memory, a cut or WithClaimedSize changes it, and LoadBytes hands it to Load. MakeJpeg
 * writes to one fixed name, so a file has to be used before the next is made.
 */
#include "ImageTestFiles.h"

#include <cstdio>
#include <cstdlib>
#include <functional>

#include <jpeglib.h>

namespace {

struct JpegSpec
{
    int32_t m_iWidth = 8;
    int32_t m_iHeight = 8;
    // Has to agree with m_eSpace, as libjpeg checks the pair: 1 for JCS_GRAYSCALE, 3 for JCS_RGB,
    // 4 for JCS_CMYK.
    int32_t m_iComponents = 1;
    J_COLOR_SPACE m_eSpace = JCS_GRAYSCALE;
    bool m_bProgressive = false;
    bool m_bArithmetic = false;
    // Counted in MCU rows, not pixel rows; 0 writes no restart markers.
    int m_iRestartRows = 0;
};

class JpegTest : public ImageFileTest
{
protected:
    // A JPEG written with libjpeg itself, sample value per (x, y, component).
    std::string MakeJpeg(const JpegSpec& p_krSpec, const std::function<uint8_t(int, int, int)>& p_krSample) const
    {
        const std::string sPath = m_xDir / "made.jpg";
        FILE* pxFile = std::fopen(sPath.c_str(), "wb");
        EXPECT_NE(nullptr, pxFile);
        jpeg_compress_struct xInfo;
        jpeg_error_mgr xErrors;
        xInfo.err = jpeg_std_error(&xErrors);
        jpeg_create_compress(&xInfo);
        jpeg_stdio_dest(&xInfo, pxFile);
        xInfo.image_width = static_cast<JDIMENSION>(p_krSpec.m_iWidth);
        xInfo.image_height = static_cast<JDIMENSION>(p_krSpec.m_iHeight);
        xInfo.input_components = p_krSpec.m_iComponents;
        xInfo.in_color_space = p_krSpec.m_eSpace;
        // The defaults depend on the input colour space and component count, so those are set
        // first. The call also resets the coding options, so quality, arithmetic coding, restarts
        // and progression have to follow it.
        jpeg_set_defaults(&xInfo);
        // TRUE limits quantisation values to the baseline range, so a sequential Huffman-coded
        // file gets the 0xC0 frame marker that WithClaimedSize looks for.
        jpeg_set_quality(&xInfo, 95, TRUE);
        xInfo.arith_code = p_krSpec.m_bArithmetic ? TRUE : FALSE;
        xInfo.restart_in_rows = p_krSpec.m_iRestartRows;
        if (p_krSpec.m_bProgressive) {
            jpeg_simple_progression(&xInfo);
        }
        jpeg_start_compress(&xInfo, TRUE);
        std::vector<JSAMPLE> viRow(static_cast<size_t>(p_krSpec.m_iWidth * p_krSpec.m_iComponents));
        for (int y = 0; y < p_krSpec.m_iHeight; ++y) {
            for (int x = 0; x < p_krSpec.m_iWidth; ++x) {
                for (int c = 0; c < p_krSpec.m_iComponents; ++c) {
                    viRow[static_cast<size_t>(x * p_krSpec.m_iComponents + c)] = p_krSample(x, y, c);
                }
            }
            JSAMPROW pRow = viRow.data();
            jpeg_write_scanlines(&xInfo, &pRow, 1);
        }
        // Finishing flushes the last compressed bytes to pxFile, and libjpeg does not close the
        // stream, so fclose comes after it.
        jpeg_finish_compress(&xInfo);
        jpeg_destroy_compress(&xInfo);
        std::fclose(pxFile);
        return sPath;
    }

    static ImageBytes ReadBytes(const std::string& p_krPath)
    {
        const std::string sFile = CTestDir::ReadFile(p_krPath);
        return ImageBytes(sFile.begin(), sFile.end());
    }

    // The file with its frame header's height and width replaced.
    static ImageBytes WithClaimedSize(ImageBytes p_viFile, uint16_t p_iWidth, uint16_t p_iHeight)
    {
        // The bound keeps i + 8, the last byte written, inside the file; a file without a matching
        // marker comes back unchanged.
        for (size_t i = 0; i + 8 < p_viFile.size(); ++i) {
            // 0xC0 marks a baseline frame, 0xC2 a progressive one and 0xC9 an arithmetic-coded
            // sequential one.
            if (p_viFile[i] == 0xFF &&
                (p_viFile[i + 1] == 0xC0 || p_viFile[i + 1] == 0xC2 || p_viFile[i + 1] == 0xC9)) {
                // After the marker come a two-byte length and one byte of precision, so height
                // starts at offset 5 and width at 7, high byte first: 20000 is 0x4E20 and is
                // stored as 0x4E, 0x20.
                p_viFile[i + 5] = static_cast<uint8_t>(p_iHeight >> 8);
                p_viFile[i + 6] = static_cast<uint8_t>(p_iHeight);
                p_viFile[i + 7] = static_cast<uint8_t>(p_iWidth >> 8);
                p_viFile[i + 8] = static_cast<uint8_t>(p_iWidth);
                break;
            }
        }
        return p_viFile;
    }
};

TEST_F(JpegTest, GreyImagesGiveEqualBlueGreenAndRed)
{
    YImage xImage;
    ASSERT_TRUE(xImage.Load(MakeJpeg({}, [](int x, int y, int) { return static_cast<uint8_t>(x * 30 + y); }).c_str()));
    ASSERT_EQ(8, xImage.GetWidth());
    EXPECT_EQ(3u, xImage.GetBytesPerPixel());
    EXPECT_EQ(0xFF0000u, xImage.GetRedMask());
    EXPECT_EQ(0u, xImage.GetAlphaMask());
    const uint8_t* pkPixels = xImage.GetPixels();
    for (int32_t i = 0; i < xImage.GetPixelCount(); ++i) {
        EXPECT_EQ(pkPixels[3 * i], pkPixels[3 * i + 1]);
        EXPECT_EQ(pkPixels[3 * i], pkPixels[3 * i + 2]);
    }
    // Column 7 of the first row starts at byte 21; its sample was 210, and mirrored columns would
    // give about 0 here.
    EXPECT_NEAR(7 * 30, pkPixels[3 * 7], 8) << "rows top first, columns left first";
}

TEST_F(JpegTest, SavedColourImagesReloadWithChannelsInPlace)
{
    // Left half red, right half blue, 32-bit with alpha.
    YImage xImage;
    ASSERT_TRUE(xImage.Create(16, 8, 32));
    xImage.FillRect(YRct(0, 0, 8, 8), 0xFFFF0000);
    xImage.FillRect(YRct(8, 0, 16, 8), 0xFF0000FF);
    const std::string sPath = m_xDir / "saved.jpg";
    ASSERT_TRUE(xImage.SaveJPEG(sPath.c_str(), 95));

    YImage xLoaded;
    ASSERT_TRUE(xLoaded.Load(sPath.c_str()));
    ASSERT_EQ(16, xLoaded.GetWidth());
    ASSERT_EQ(8, xLoaded.GetHeight());
    // Row 4, columns 2 and 13, at 3 bytes per pixel: byte offsets 198 and 231. Both columns keep
    // clear of the colour edge at column 8, where lossy coding may blur. Blue is at index 0 and
    // red at index 2.
    const uint8_t* pkRed = xLoaded.GetPixels() + (4 * 16 + 2) * 3;
    const uint8_t* pkBlue = xLoaded.GetPixels() + (4 * 16 + 13) * 3;
    EXPECT_NEAR(0, pkRed[0], 12);
    EXPECT_NEAR(255, pkRed[2], 12);
    EXPECT_NEAR(255, pkBlue[0], 12);
    EXPECT_NEAR(0, pkBlue[2], 12);
}

TEST_F(JpegTest, ProgressiveAndRestartingFilesDecode)
{
    struct Case
    {
        const char* m_pkWhat;
        bool m_bProgressive;
        bool m_bArithmetic;
        int m_iRestartRows;
    };
    const Case vxCases[] = {
        {"progressive", true, false, 0},
        {"restarts", false, false, 1},
    };
    for (const Case& krCase : vxCases) {
        JpegSpec xSpec;
        xSpec.m_iWidth = 24;
        xSpec.m_iHeight = 64;
        xSpec.m_iComponents = 3;
        xSpec.m_eSpace = JCS_RGB;
        xSpec.m_bProgressive = krCase.m_bProgressive;
        xSpec.m_bArithmetic = krCase.m_bArithmetic;
        xSpec.m_iRestartRows = krCase.m_iRestartRows;
        YImage xImage;
        ASSERT_TRUE(xImage.Load(
            MakeJpeg(xSpec, [](int, int, int c) { return static_cast<uint8_t>(c == 1 ? 200 : 0); }).c_str()))
            << krCase.m_pkWhat;
        EXPECT_EQ(24, xImage.GetWidth()) << krCase.m_pkWhat;
        EXPECT_EQ(64, xImage.GetHeight()) << krCase.m_pkWhat;
        // The image has 24 * 64 * 3 = 4608 bytes, so byte 4606 is the green of the last pixel: the
        // decode has to reach the bottom right corner.
        EXPECT_NEAR(200, xImage.GetPixels()[xImage.GetByteSize() - 2], 12) << krCase.m_pkWhat;
    }
}

TEST_F(JpegTest, RefusesDamagedTruncatedAndUnsupportedFiles)
{
    JpegSpec xColour;
    xColour.m_iWidth = 64;
    xColour.m_iHeight = 64;
    xColour.m_iComponents = 3;
    xColour.m_eSpace = JCS_RGB;
    const auto Noise = [](int x, int y, int c) { return static_cast<uint8_t>((x * 7919 + y * 104729 + c * 31) >> 3); };
    const ImageBytes viGood = ReadBytes(MakeJpeg(xColour, Noise));
    JpegSpec xProgressive = xColour;
    xProgressive.m_bProgressive = true;
    const ImageBytes viProgressive = ReadBytes(MakeJpeg(xProgressive, Noise));
    JpegSpec xCmyk = xColour;
    xCmyk.m_iComponents = 4;
    xCmyk.m_eSpace = JCS_CMYK;
    const ImageBytes viCmyk = ReadBytes(MakeJpeg(xCmyk, Noise));
    JpegSpec xArithmetic = xColour;
    xArithmetic.m_bArithmetic = true;
    const ImageBytes viArithmetic = ReadBytes(MakeJpeg(xArithmetic, Noise));

    struct Case
    {
        const char* m_pkWhat;
        ImageBytes m_viFile;
    };
    // 60000 x 60000 is 3.6 billion pixels, past a signed 32-bit count. 20000 x 20000 at 3 bytes is
    // 1.2 billion bytes, which still fits, so those files have to be refused for a reason other
    // than overflow.
    const Case vxCases[] = {
        {"cut in half", ImageBytes(viGood.begin(), viGood.begin() + static_cast<ptrdiff_t>(viGood.size() / 2))},
        {"only the start marker", ImageBytes{0xFF, 0xD8}},
        {"empty", ImageBytes{}},
        {"CMYK", viCmyk},
        {"claims more pixels than 32-bit sizes hold", WithClaimedSize(viGood, 60000, 60000)},
        {"claims 20000 x 20000 over a few rows of data", WithClaimedSize(viGood, 20000, 20000)},
        {"progressive claiming 20000 x 20000", WithClaimedSize(viProgressive, 20000, 20000)},
        // Found by the images fuzz target: arithmetic-coded data of a few
        // hundred bytes made the decoder build 317 MB of rows.
        {"arithmetic-coded", viArithmetic},
        {"arithmetic-coded claiming 4000 x 4000", WithClaimedSize(viArithmetic, 4000, 4000)},
        {"claims 0 x 0", WithClaimedSize(viGood, 0, 0)},
    };
    for (const Case& krCase : vxCases) {
        YImage xImage;
        EXPECT_FALSE(LoadBytes(xImage, krCase.m_viFile)) << krCase.m_pkWhat;
        ExpectEmptyImage(xImage);
    }
}

TEST_F(JpegTest, DecoderAnswersNullAndEncoderFalseForBadArguments)
{
    int32_t iWidth = -1;
    int32_t iHeight = -1;
    // A null path is refused without touching the width, which keeps its -1.
    EXPECT_EQ(nullptr, DecodeJPEGFile(nullptr, iWidth, iHeight));
    EXPECT_EQ(-1, iWidth);
    const uint8_t viRGB[3] = {1, 2, 3};
    const YStr sPath((m_xDir / "x.jpg").c_str());
    EXPECT_FALSE(EncodeJPEGFile(sPath, nullptr, 1, 1, 75));
    EXPECT_FALSE(EncodeJPEGFile(sPath, viRGB, 0, 1, 75));
    EXPECT_FALSE(EncodeJPEGFile(YStr((m_xDir / "no/such/dir.jpg").c_str()), viRGB, 1, 1, 75));
    // libjpeg's stock error handler ends the process, so the encoder has to turn the error into
    // false. viRGB holds one pixel, so this has to happen before a row is read.
    EXPECT_FALSE(EncodeJPEGFile(sPath, viRGB, 70000, 1, 75)) << "beyond the format's size: the library's error";
    YImage xEmpty;
    EXPECT_FALSE(xEmpty.SaveJPEG(sPath.c_str(), 75));
}

}  // namespace
