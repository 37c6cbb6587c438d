/*
 * Checks how YImage reads and writes TGA files, with input files assembled byte by byte from a
 * header, optional extra blocks and pixel data. The load tests compare the decoded pixel bytes,
 * which come out top row first whatever order the file uses. A refused file must also leave the
 * image empty, so each refusal is followed by ExpectEmptyImage. The save tests compare the bytes
 * on disk, or check that a refused save leaves no file behind.
 */
#include "ImageTestFiles.h"

namespace {

class TgaTest : public ImageFileTest
{};

// Works on its own copy of the header, so the caller's stays unchanged. Only the low byte of the
// 16-bit entry count is set, which limits a map to 255 entries here. The caller must append the
// map's bytes itself: 2 entries of 24 bits take 6 bytes.
ImageBytes WithColourMap(ImageBytes p_viHeader, uint8_t p_iEntries, uint8_t p_iEntryBits)
{
    p_viHeader[1] = 1;
    p_viHeader[5] = p_iEntries;
    p_viHeader[7] = p_iEntryBits;
    return p_viHeader;
}

// Two rows of two 24-bit pixels as the file stores them.
const ImageBytes kviRowA = {1, 2, 3, 4, 5, 6};
const ImageBytes kviRowB = {7, 8, 9, 10, 11, 12};

TEST_F(TgaTest, BottomUpFilesAreFlippedAndTopLeftFilesKept)
{
    YImage xImage;
    ASSERT_TRUE(LoadBytes(xImage, Concat(Concat(TgaHeader(2, 2, 2, 24, 0), kviRowA), kviRowB)));
    EXPECT_EQ(Concat(kviRowB, kviRowA), Pixels(xImage)) << "the file's last row is the top row";
    EXPECT_EQ(2, xImage.GetWidth());
    EXPECT_EQ(2, xImage.GetHeight());
    EXPECT_EQ(3u, xImage.GetBytesPerPixel());
    EXPECT_EQ(0xFF0000u, xImage.GetRedMask());
    EXPECT_EQ(0u, xImage.GetAlphaMask());

    // Bit 0x20 of the descriptor marks the first stored row as the top one, so nothing is flipped.
    // Loading into the same object also shows that a second load replaces the earlier pixels.
    ASSERT_TRUE(LoadBytes(xImage, Concat(Concat(TgaHeader(2, 2, 2, 24, 0x20), kviRowA), kviRowB)));
    EXPECT_EQ(Concat(kviRowA, kviRowB), Pixels(xImage));
}

// A packet byte with its high bit set repeats one pixel; with the bit clear, raw pixels follow.
// The low 7 bits hold the count less one, so 0x83 gives four copies of 34 12 and 0x01 gives two
// raw pixels, together the 6 pixels of the image.
TEST_F(TgaTest, RunLengthPacketsAcrossRowsDecodeLikeTheRawFile)
{
    // 3 x 2 pixels of 16 bits: a run of four crosses the first row's end,
    // then two raw pixels.
    const ImageBytes viPacked = {0x83, 0x34, 0x12, 0x01, 0xCD, 0xAB, 0xEF, 0x01};
    const ImageBytes viRaw = {0x34, 0x12, 0x34, 0x12, 0x34, 0x12, 0x34, 0x12, 0xCD, 0xAB, 0xEF, 0x01};
    YImage xPacked;
    YImage xRaw;
    ASSERT_TRUE(LoadBytes(xPacked, Concat(TgaHeader(10, 3, 2, 16, 0x20), viPacked)));
    ASSERT_TRUE(LoadBytes(xRaw, Concat(TgaHeader(2, 3, 2, 16, 0x20), viRaw)));
    EXPECT_EQ(viRaw, Pixels(xPacked));
    EXPECT_EQ(Pixels(xRaw), Pixels(xPacked));
    EXPECT_EQ(0x7C00u, xPacked.GetRedMask()) << "16-bit files are 5-5-5";
    EXPECT_EQ(0u, xPacked.GetAlphaMask());
}

TEST_F(TgaTest, AlphaMaskFollowsTheDescriptorsAlphaBits)
{
    const ImageBytes viPixel = {1, 2, 3, 4};
    YImage xImage;
    ASSERT_TRUE(LoadBytes(xImage, Concat(TgaHeader(2, 1, 1, 32, 0x00), viPixel)));
    EXPECT_EQ(0u, xImage.GetAlphaMask());
    // The descriptor's low four bits count the alpha bits. With 8 of them the top byte of a 32-bit
    // pixel becomes alpha; with 0 the byte is still stored but has no mask.
    ASSERT_TRUE(LoadBytes(xImage, Concat(TgaHeader(2, 1, 1, 32, 0x08), viPixel)));
    EXPECT_EQ(0xFF000000u, xImage.GetAlphaMask());
    EXPECT_EQ(viPixel, Pixels(xImage));
}

TEST_F(TgaTest, SkipsTheIdAndAColourMapInATrueColourFile)
{
    ImageBytes viFile = WithColourMap(TgaHeader(2, 1, 1, 24, 0), 2, 24);
    viFile[0] = 3;  // ID length
    // The reader has to step over 3 ID bytes and then 2 x 3 map bytes, 9 in all, to reach the
    // pixel 7, 8, 9. Missing either block would yield bytes of the ID or the map instead.
    viFile = Concat(viFile, {'i', 'd', '!', 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 7, 8, 9});
    YImage xImage;
    ASSERT_TRUE(LoadBytes(xImage, viFile));
    EXPECT_EQ((ImageBytes{7, 8, 9}), Pixels(xImage));
}

TEST_F(TgaTest, RefusesOtherImageTypesDepthsAndMapTypes)
{
    struct Case
    {
        const char* m_pkWhat;
        uint8_t m_iType;
        uint8_t m_iDepth;
        uint8_t m_iMapType;
    };
    const Case vxCases[] = {
        {"colour-mapped", 1, 24, 1}, {"grey", 3, 24, 0},       {"run-length colour-mapped", 9, 24, 1},
        {"8-bit depth", 2, 8, 0},    {"map type 2", 2, 24, 2},
    };
    for (const Case& krCase : vxCases) {
        // Four pixel bytes are more than one pixel needs at 24 or 8 bits, so a refusal cannot come
        // from missing pixel data.
        ImageBytes viFile = Concat(TgaHeader(krCase.m_iType, 1, 1, krCase.m_iDepth, 0), {1, 2, 3, 4});
        viFile[1] = krCase.m_iMapType;
        YImage xImage;
        const std::string sPath = Write("t.tga", viFile);
        FILE* pxFile = std::fopen(sPath.c_str(), "rb");
        ASSERT_NE(nullptr, pxFile);
        // ReadTGA must leave the stream open even when it fails, because the test closes it on the
        // next line.
        EXPECT_FALSE(xImage.ReadTGA(pxFile)) << krCase.m_pkWhat;
        std::fclose(pxFile);
        ExpectEmptyImage(xImage);
    }
}

TEST_F(TgaTest, HostileSizesAndDataFailWithoutClaimingTheirSize)
{
    struct Case
    {
        const char* m_pkWhat;
        ImageBytes m_viFile;
    };
    // 30000 x 17000 x 4 is 2,040,000,000, which still fits 32 bits, so an overflow check alone
    // does not catch it. In the packet cases 0x82 means 3 pixels for an image of 2, 0x01 means 2
    // raw pixels for an image of 1, and 0x81 delivers only 2 of 4. The map case announces 255 x 4
    // bytes, but 3 follow.
    const Case vxCases[] = {
        {"header cut short", ImageBytes(10, 0)},
        {"zero width", TgaHeader(2, 0, 5, 24, 0)},
        {"width x height x 4 beyond 32 bits", Concat(TgaHeader(2, 0xFFFF, 0xFFFF, 32, 0), {1, 2, 3, 4})},
        {"raw pixels cut short", Concat(TgaHeader(2, 2, 2, 24, 0), kviRowA)},
        {"huge raw image in a tiny file", Concat(TgaHeader(2, 30000, 17000, 32, 0), {1, 2, 3, 4})},
        {"huge packed image in a tiny file", Concat(TgaHeader(10, 30000, 17000, 32, 0), {0xFF, 1, 2, 3, 4})},
        {"packet runs past the image", Concat(TgaHeader(10, 2, 1, 24, 0), {0x82, 1, 2, 3})},
        {"raw packet runs past the image", Concat(TgaHeader(10, 1, 1, 24, 0), {0x01, 1, 2, 3, 4, 5, 6})},
        {"packets end early", Concat(TgaHeader(10, 4, 1, 24, 0), {0x81, 1, 2, 3})},
        {"colour map beyond the file", Concat(WithColourMap(TgaHeader(2, 1, 1, 24, 0), 0xFF, 32), {1, 2, 3})},
    };
    for (const Case& krCase : vxCases) {
        YImage xImage;
        EXPECT_FALSE(LoadBytes(xImage, krCase.m_viFile)) << krCase.m_pkWhat;
        ExpectEmptyImage(xImage);
    }
}

TEST_F(TgaTest, SavedFilesAreTopLeftWithDescriptor0x28)
{
    YImage xImage;
    ASSERT_TRUE(LoadBytes(xImage, Concat(Concat(TgaHeader(2, 2, 2, 24, 0), kviRowA), kviRowB)));
    const std::string sPath = m_xDir / "saved.tga";
    ASSERT_TRUE(xImage.SaveTGA(sPath.c_str()));
    const std::string sFile = CTestDir::ReadFile(sPath);
    const ImageBytes viFile(sFile.begin(), sFile.end());
    // The source was bottom-up, so the saved rows are B then A. Comparing the whole file also
    // proves that nothing follows the pixels.
    EXPECT_EQ(Concat(Concat(TgaHeader(2, 2, 2, 24, 0x28), kviRowB), kviRowA), viFile);

    YImage xReloaded;
    ASSERT_TRUE(xReloaded.Load(sPath.c_str()));
    EXPECT_EQ(Pixels(xImage), Pixels(xReloaded));
}

TEST_F(TgaTest, SavingRefusesWhatTheHeaderCannotHold)
{
    YImage xImage;
    const std::string sPath = m_xDir / "refused.tga";
    EXPECT_FALSE(xImage.SaveTGA(sPath.c_str())) << "an empty image";
    // 0x10000 is one more than the header's 16-bit width field can hold; cut to 16 bits it would
    // be written as 0.
    ASSERT_TRUE(xImage.Create(0x10000, 1, 32));
    EXPECT_FALSE(xImage.SaveTGA(sPath.c_str()));
    EXPECT_FALSE(std::filesystem::exists(sPath));
}

}  // namespace
