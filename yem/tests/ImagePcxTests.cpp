#include "ImageTestFiles.h"

namespace {

class PcxTest : public ImageFileTest
{};

ImageBytes PcxHeader(uint16_t p_iLeft, uint16_t p_iTop, uint16_t p_iRight, uint16_t p_iBottom, uint8_t p_iPlanes = 3)
{
    ImageBytes viHeader(128, 0);
    viHeader[0] = 10;
    viHeader[1] = 5;
    viHeader[2] = 1;
    viHeader[3] = 8;
    const uint16_t viWindow[4] = {p_iLeft, p_iTop, p_iRight, p_iBottom};
    for (int32_t i = 0; i < 4; ++i) {
        viHeader[4 + 2 * i] = static_cast<uint8_t>(viWindow[i]);
        viHeader[5 + 2 * i] = static_cast<uint8_t>(viWindow[i] >> 8);
    }
    viHeader[65] = p_iPlanes;
    return viHeader;
}

// Bytes from 0xC0 up must travel as runs of one.
ImageBytes Literals(const ImageBytes& p_krBytes)
{
    ImageBytes viPacked;
    for (uint8_t iByte : p_krBytes) {
        if (iByte >= 0xC0) {
            viPacked.push_back(0xC1);
        }
        viPacked.push_back(iByte);
    }
    return viPacked;
}

TEST_F(PcxTest, OddWindowWidthGainsTheFilesExtraColumn)
{
    // Window 3 x 2 at (5, 7): each scanline holds 4 red, 4 green, 4 blue.
    const ImageBytes viPlanes = {
        10, 11, 12, 13, 20, 21, 22, 23, 30, 31, 32, 0xC5,  // row 0
        40, 41, 42, 43, 50, 51, 52, 53, 60, 61, 62, 63,    // row 1
    };
    YImage xImage;
    ASSERT_TRUE(LoadBytes(xImage, Concat(PcxHeader(5, 7, 7, 8), Literals(viPlanes))));
    EXPECT_EQ(4, xImage.GetWidth());
    EXPECT_EQ(2, xImage.GetHeight());
    EXPECT_EQ(3u, xImage.GetBytesPerPixel());
    EXPECT_EQ(0xFF0000u, xImage.GetRedMask());
    const ImageBytes viExpected = {
        30, 20, 10, 31, 21, 11, 32, 22, 12, 0xC5, 23, 13, 60, 50, 40, 61, 51, 41, 62, 52, 42, 63, 53, 43,
    };
    EXPECT_EQ(viExpected, Pixels(xImage)) << "B, G, R per pixel, top row first";
}

TEST_F(PcxTest, RunsCrossPlanesAndRowsAndEmptyRunsAddNothing)
{
    // 2 x 2: every plane line is two bytes; one run fills the first row's
    // green and blue planes and the second row's red plane.
    const ImageBytes viPacked = {1, 2, 0xC0, 99, 0xC6, 7, 3, 4, 5, 6};
    YImage xImage;
    ASSERT_TRUE(LoadBytes(xImage, Concat(PcxHeader(0, 0, 1, 1), viPacked)));
    EXPECT_EQ((ImageBytes{7, 7, 1, 7, 7, 2, 5, 3, 7, 6, 4, 7}), Pixels(xImage));
}

TEST_F(PcxTest, RefusesOtherFilesAndHostileData)
{
    const ImageBytes viTwoByTwo(12, 1);
    struct Case
    {
        const char* m_pkWhat;
        ImageBytes m_viFile;
    };
    const Case vxCases[] = {
        {"header cut short", ImageBytes(100, 10)},
        {"palette file with one plane", Concat(PcxHeader(0, 0, 1, 1, 1), viTwoByTwo)},
        {"not a PCX", Concat(ImageBytes{11}, ImageBytes(139, 3))},
        {"window right of its end", Concat(PcxHeader(5, 0, 4, 1), viTwoByTwo)},
        {"window beyond 32-bit sizes", Concat(PcxHeader(0, 0, 0xFFFF, 0xFFFF), viTwoByTwo)},
        {"huge window in a tiny file", Concat(PcxHeader(0, 0, 20000, 20000), {0xFF, 1, 0xFF, 2})},
        {"data ends early", Concat(PcxHeader(0, 0, 1, 1), ImageBytes(11, 1))},
        {"run value missing", Concat(PcxHeader(0, 0, 1, 1), Concat(ImageBytes(11, 1), {0xC1}))},
        {"run overshoots the image", Concat(PcxHeader(0, 0, 1, 1), Concat(ImageBytes(10, 1), {0xC3, 9}))},
    };
    for (const Case& krCase : vxCases) {
        YImage xImage;
        EXPECT_FALSE(LoadBytes(xImage, krCase.m_viFile)) << krCase.m_pkWhat;
        ExpectEmptyImage(xImage);
    }
}

// The same bytes are a 1 x 1 TGA (ID length 10, type 2) and a 2 x 1 PCX;
// the TGA reader comes first.
TEST_F(PcxTest, LoadTriesTgaBeforePcx)
{
    ImageBytes viFile = PcxHeader(0, 0, 1, 0);
    viFile[1] = 0;   // PCX version, TGA colour-map type
    viFile[2] = 2;   // PCX encoding, TGA image type
    viFile[12] = 1;  // TGA width
    viFile[14] = 1;  // TGA height
    viFile[16] = 24;
    viFile[28] = 0x11;
    viFile = Concat(viFile, {1, 2, 3, 4, 5, 6});
    YImage xImage;
    ASSERT_TRUE(LoadBytes(xImage, viFile));
    EXPECT_EQ(1, xImage.GetWidth());
    EXPECT_EQ(0x11, xImage.GetPixels()[0]);

    const std::string sPath = Write("both.bin", viFile);
    FILE* pxFile = std::fopen(sPath.c_str(), "rb");
    ASSERT_NE(nullptr, pxFile);
    ASSERT_TRUE(xImage.ReadPCX(pxFile));
    std::fclose(pxFile);
    EXPECT_EQ(2, xImage.GetWidth()) << "the file is a PCX as well";
}

}  // namespace
