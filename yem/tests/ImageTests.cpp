/*
 * Tests YImage in memory: creation, copies and moves, format conversion, scaling, dithering,
 * filling, archiving and the reuse of freed pixel blocks. Image32 and Values32 turn lists of
 * 0xAARRGGBB values into pixels and back, so expected results can be written as numbers. Archive
 * tests pass bytes through a YArc opened on an ArcBytes stream. Freed blocks go to a pool that
 * outlives the images, so the ImageSpares tests empty it with FreeImageSpares before counting and
 * again at the end.
 */
#include "ImageTestFiles.h"
#include "testing/tlByteStream.h"
#include "yImageBlock.h"
#include "yem/yArc.h"

#include <algorithm>
#include <cstring>

namespace {

// A 32-bit image from 0xAARRGGBB values, rows top first.
YImage Image32(int32_t p_iWidth, const std::vector<uint32_t>& p_krPixels)
{
    YImage xImage;
    // The height follows from the list: 6 values at width 3 make 2 rows. The list length has to be
    // a multiple of the width, or the copy below would be larger than the pixels.
    const int32_t iHeight = static_cast<int32_t>(p_krPixels.size()) / p_iWidth;
    EXPECT_TRUE(xImage.Create(p_iWidth, iHeight, 32));
    std::memcpy(xImage.GetPixels(), p_krPixels.data(), p_krPixels.size() * 4);
    return xImage;
}

std::vector<uint32_t> Values32(const YImage& p_krImage)
{
    // Only for images of 4 bytes per pixel, since it copies 4 bytes for every pixel counted.
    std::vector<uint32_t> viValues(static_cast<size_t>(p_krImage.GetPixelCount()));
    std::memcpy(viValues.data(), p_krImage.GetPixels(), viValues.size() * 4);
    return viValues;
}

TEST(Image, CreateSetsTheFormatOfEachBitCount)
{
    struct Case
    {
        int32_t m_iBits;
        uint32_t m_iBytes;
        uint32_t m_viMasks[4];
    };
    // 15 and 16 bits share the colour masks and differ in the alpha bit 0x8000. Rows are not
    // padded: 5 x 3 at 24 bits is 45 bytes, not 48.
    const Case vxCases[] = {
        {32, 4, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
        {24, 3, {0xFF0000, 0xFF00, 0xFF, 0}},
        {16, 2, {0x7C00, 0x3E0, 0x1F, 0x8000}},
        {15, 2, {0x7C00, 0x3E0, 0x1F, 0}},
    };
    for (const Case& krCase : vxCases) {
        YImage xImage;
        ASSERT_TRUE(xImage.Create(5, 3, krCase.m_iBits));
        EXPECT_EQ(15, xImage.GetPixelCount());
        EXPECT_EQ(static_cast<int32_t>(15 * krCase.m_iBytes), xImage.GetByteSize());
        EXPECT_EQ(krCase.m_iBytes, xImage.GetBytesPerPixel());
        const uint32_t viMasks[4] = {xImage.GetRedMask(), xImage.GetGreenMask(), xImage.GetBlueMask(),
                                     xImage.GetAlphaMask()};
        EXPECT_TRUE(std::equal(viMasks, viMasks + 4, krCase.m_viMasks)) << krCase.m_iBits;
    }
}

TEST(Image, CreateRefusesBadBitsAndSizes)
{
    YImage xImage;
    EXPECT_FALSE(xImage.Create(4, 4, 8));
    EXPECT_EQ(0u, xImage.GetBytesPerPixel());
    EXPECT_FALSE(xImage.Create(-4, 4, 32));
    EXPECT_EQ(0, xImage.GetWidth());
    // 65536 * 65536 is 2^32, which would wrap to 0 in a 32-bit count and look like an empty image.
    EXPECT_FALSE(xImage.Create(65536, 65536, 32)) << "beyond the 32-bit size fields";
    EXPECT_EQ(0, xImage.GetByteSize());
    // A zero size also returns false, yet it leaves the format set, unlike the bad bit count
    // above.
    EXPECT_FALSE(xImage.Create(0, 0, 32)) << "no pixels, no block";
    EXPECT_EQ(4u, xImage.GetBytesPerPixel());
    EXPECT_EQ(nullptr, xImage.GetPixels());
}

TEST(Image, CopiesOwnTheirPixels)
{
    YImage xImage = Image32(2, {1, 2, 3, 4});
    xImage.ConvertFormat(0xFF0000, 0xFF00, 0xFF, 0);
    YImage xCopy(xImage);
    EXPECT_EQ(xImage.GetBytesPerPixel(), xCopy.GetBytesPerPixel());
    EXPECT_EQ(0u, xCopy.GetAlphaMask());
    ASSERT_NE(xImage.GetPixels(), xCopy.GetPixels());
    EXPECT_EQ(0, std::memcmp(xImage.GetPixels(), xCopy.GetPixels(), 12));
    YImage xMoved(std::move(xCopy));
    EXPECT_EQ(nullptr, xCopy.GetPixels());
    EXPECT_EQ(2, xMoved.GetWidth());
}

TEST(ImageConvert, ChannelShiftsWidenNarrowAndDropChannels)
{
    struct Case
    {
        uint32_t m_iSource;
        uint32_t m_iDest;
        int32_t m_iRight;
        uint32_t m_iMask;
        int32_t m_iLeft;
    };
    // The three numbers apply as ((pixel >> right) & mask) << left. From 0x7C00 to 0xFF0000, a
    // full 31 becomes 31 << 19 = 0xF80000; the way back drops the low three bits. Equal masks need
    // no shift, so the mask stays in place, and a channel absent on either side gets mask 0.
    const Case vxCases[] = {
        {0x7C00, 0xFF0000, 10, 0x1F, 19},
        {0xFF0000, 0x7C00, 19, 0x1F, 10},
        {0xFF00, 0xFF00, 0, 0xFF00, 0},
        {0xFF000000, 0xF000, 28, 0xF, 12},
        {0, 0xFF, 0, 0, 0},
        {0xFF, 0, 0, 0, 0},
    };
    for (const Case& krCase : vxCases) {
        const YChannelShift xShift = GetChannelShift(krCase.m_iSource, krCase.m_iDest);
        EXPECT_EQ(krCase.m_iRight, xShift.m_iRight) << std::hex << krCase.m_iSource << " to " << krCase.m_iDest;
        EXPECT_EQ(krCase.m_iMask, xShift.m_iMask) << std::hex << krCase.m_iSource << " to " << krCase.m_iDest;
        EXPECT_EQ(krCase.m_iLeft, xShift.m_iLeft) << std::hex << krCase.m_iSource << " to " << krCase.m_iDest;
    }
}

TEST(ImageConvert, FiveBitChannelsBecomeEightBitWithZeroLowBits)
{
    YImage xImage;
    ASSERT_TRUE(xImage.Create(2, 1, 15));
    const uint8_t viPixels[4] = {0xFF, 0x7F, 0x1F, 0x00};  // white, then blue 31
    std::memcpy(xImage.GetPixels(), viPixels, 4);
    // The pixels are 0x7FFF and 0x001F. A 5-bit 31 becomes 31 << 3 = 0xF8, not 0xFF, so converting
    // back by dropping three bits is exact.
    ASSERT_TRUE(xImage.ConvertFormat(0xFF0000, 0xFF00, 0xFF, 0));
    EXPECT_EQ(3u, xImage.GetBytesPerPixel());
    EXPECT_EQ(6, xImage.GetByteSize());
    EXPECT_EQ(0, std::memcmp(xImage.GetPixels(), "\xF8\xF8\xF8\xF8\x00\x00", 6));

    ASSERT_TRUE(xImage.ConvertFormat(0x7C00, 0x3E0, 0x1F, 0));
    EXPECT_EQ(2u, xImage.GetBytesPerPixel());
    EXPECT_EQ(0, std::memcmp(xImage.GetPixels(), viPixels, 4)) << "the top five bits come back";
}

TEST(ImageConvert, DestinationBytesFollowTheHighestMaskBit)
{
    // The highest set bit over the four masks decides: bit 15 needs 2 bytes, bit 23 needs 3, bit
    // 31 needs 4.
    EXPECT_EQ(2u, BytesForMasks(0x0F00, 0x00F0, 0x000F, 0xF000));
    EXPECT_EQ(3u, BytesForMasks(0xFF, 0xFF00, 0xFF0000, 0));
    EXPECT_EQ(4u, BytesForMasks(0, 0, 0, 0x80000000));
    YImage xImage = Image32(1, {0xFF123456});
    ASSERT_TRUE(xImage.ConvertFormat(0x0F00, 0x00F0, 0x000F, 0));
    EXPECT_EQ(2u, xImage.GetBytesPerPixel());
    uint16_t iPixel = 0;
    std::memcpy(&iPixel, xImage.GetPixels(), 2);
    EXPECT_EQ(0x0135, iPixel) << "the absent alpha stays 0";
}

TEST(ImageConvert, CopyConvertedWritesOnlyEachRowsPixels)
{
    const YImage xImage = Image32(2, {0xFF112233, 0xFF445566, 0x80778899, 0x00AABBCC});
    std::vector<uint8_t> viDest(2 * 8, 0xEE);
    // Red goes to the lowest byte, so 0xFF112233 is written as 0x11, 0x22, 0x33. A row fills 2 * 3
    // = 6 of its 8 bytes, and the two 0xEE bytes have to survive.
    xImage.CopyConverted(viDest.data(), 8, 0xFF, 0xFF00, 0xFF0000, 0);
    const std::vector<uint8_t> viExpected = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0xEE, 0xEE,
                                             0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xEE, 0xEE};
    EXPECT_EQ(viExpected, viDest);

    std::vector<uint8_t> viSame(16, 0);
    xImage.CopyConverted(viSame.data(), 8, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
    EXPECT_EQ(0, std::memcmp(viSame.data(), xImage.GetPixels(), 16)) << "same format and packed rows: a plain copy";
}

TEST(ImageScale, HalvingACheckerboardGivesGrey128)
{
    const uint32_t iBlack = 0xFF000000;
    const uint32_t iWhite = 0xFFFFFFFF;
    const YImage xSource = Image32(4, {iBlack, iWhite, iBlack, iWhite, iWhite, iBlack, iWhite, iBlack, iBlack, iWhite,
                                       iBlack, iWhite, iWhite, iBlack, iWhite, iBlack});
    YImage xDest = Image32(2, {0, 0, 0, 0});
    ASSERT_TRUE(xSource.Scale(xDest, YRct(0, 0, 4, 4), YRct(0, 0, 2, 2)));
    // Each result covers two black and two white pixels; the mean 127.5 comes out as 0x80, and
    // alpha stays 0xFF.
    EXPECT_EQ(std::vector<uint32_t>(4, 0xFF808080), Values32(xDest));
}

TEST(ImageScale, EqualSizesCopyExactly)
{
    const YImage xSource = Image32(3, {1, 2, 3, 4, 5, 6});
    YImage xDest = Image32(3, {0, 0, 0, 0, 0, 0});
    // Right and bottom edges are exclusive: columns 1 and 2 of both rows are taken, and
    // destination column 2 keeps its 0.
    ASSERT_TRUE(xSource.Scale(xDest, YRct(1, 0, 3, 2), YRct(0, 0, 2, 2)));
    EXPECT_EQ((std::vector<uint32_t>{2, 3, 0, 5, 6, 0}), Values32(xDest));
    EXPECT_FALSE(xSource.Scale(xDest, YRct(2, 0, 4, 2), YRct(0, 0, 2, 2))) << "source outside its image";
}

TEST(ImageScale, SamplingBeyondTheLastColumnBlendsWithTheFirst)
{
    const YImage xSource = Image32(2, {0xFF000000, 0xFFFFFFFF});
    YImage xDest = Image32(4, {0, 0, 0, 0});
    ASSERT_TRUE(xSource.Scale(xDest, YRct(0, 0, 2, 1), YRct(0, 0, 4, 1)));
    // Source positions advance by 2 / 4 = 0.5: 0, 0.5, 1 and 1.5. The last lies between column 1
    // and column 2, which wraps to the black column 0, so it gives 0x7F and not white.
    EXPECT_EQ((std::vector<uint32_t>{0xFF000000, 0xFF7F7F7F, 0xFFFFFFFF, 0xFF7F7F7F}), Values32(xDest));
}

TEST(ImageScale, RefusesOtherFormatsAndEmptyRectangles)
{
    const YImage xSource = Image32(2, {1, 2});
    YImage xDest = Image32(2, {0, 0});
    YImage x24;
    ASSERT_TRUE(x24.Create(2, 1, 24));
    EXPECT_FALSE(xSource.Scale(x24, YRct(0, 0, 2, 1), YRct(0, 0, 1, 1)));
    EXPECT_FALSE(xSource.Scale(xDest, YRct(0, 0, 0, 1), YRct(0, 0, 2, 1)));
    EXPECT_FALSE(xSource.Scale(xDest, YRct(0, 0, 2, 1), YRct(2, 0, 1, 1)));
    EXPECT_EQ((std::vector<uint32_t>{0, 0}), Values32(xDest));
}

TEST(ImageDither, CheckerboardModeLowersOddPixelsAtEightBits)
{
    YImage xImage = Image32(2, {0x0A141E28, 0x01000500, 0x01000500, 0x0A141E28});
    // Mode 1 takes 1 from the channels of pixels where x + y is odd; a channel at 0 stays 0 and
    // does not wrap to 0xFF: 0x01000500 becomes 0x00000400.
    xImage.Dither(8, 8, 8, 8, 1);
    EXPECT_EQ((std::vector<uint32_t>{0x0A141E28, 0x00000400, 0x00000400, 0x0A141E28}), Values32(xImage));
}

TEST(ImageDither, CutModeClearsTheDroppedBits)
{
    YImage xImage = Image32(1, {0xFFFFFFFF, 0x12345678});
    // Keeps 5, 6, 5 and 1 bits of red, green, blue and alpha, as if masked with 0xF8, 0xFC, 0xF8
    // and 0x80: in 0x12345678, green 0x56 becomes 0x54 and alpha 0x12 becomes 0.
    xImage.Dither(5, 6, 5, 1, 0);
    EXPECT_EQ((std::vector<uint32_t>{0x80F8FCF8, 0x00305478}), Values32(xImage));
}

TEST(ImageDither, ErrorDiffusionCarriesRemaindersForward)
{
    YImage xImage = Image32(2, std::vector<uint32_t>(4, 0x78787878));
    // At four bits, 0x78 is cut to 0x70 and leaves 8. No pixel reaches 0x80 by itself; the last
    // one does because remainders carried from the earlier pixels add at least the missing 8.
    xImage.Dither(4, 4, 4, 4, 2);
    EXPECT_EQ((std::vector<uint32_t>{0x70707070, 0x70707070, 0x70707070, 0x80808080}), Values32(xImage));
}

TEST(ImageDither, ConvertsOtherFormatsFirst)
{
    YImage xImage;
    ASSERT_TRUE(xImage.Create(1, 1, 24));
    std::memcpy(xImage.GetPixels(), "\x10\x20\x30", 3);
    xImage.Dither(8, 8, 8, 8, 7);
    EXPECT_EQ(4u, xImage.GetBytesPerPixel());
    EXPECT_EQ(0xFF000000u, xImage.GetAlphaMask());
    EXPECT_EQ(0x00302010u, Values32(xImage)[0]) << "an unknown mode only converts";
}

TEST(ImageFill, FillsOnlyTheInsideOfTheRectangle)
{
    YImage xImage = Image32(3, std::vector<uint32_t>(6, 0));
    // Clips to columns 0 and 1 of row 1.
    xImage.FillRect(YRct(-5, 1, 2, 9), 7);
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 0, 7, 7, 0}), Values32(xImage));
    const YRct vxOutside[] = {YRct(3, 0, 5, 2), YRct(0, 2, 3, 4), YRct(-4, 0, -1, 2), YRct(2, 1, 2, 2)};
    for (const YRct& krRect : vxOutside) {
        xImage.FillRect(krRect, 9);
    }
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 0, 7, 7, 0}), Values32(xImage));
    EXPECT_EQ(7u, xImage.GetPixel(1, 1).GetARGB());
    // As a flat index, (3, 0) would be pixel 3, which holds 7; the 0 shows that x is checked
    // against the width.
    EXPECT_EQ(0u, xImage.GetPixel(3, 0).GetARGB());
    EXPECT_EQ(0u, xImage.GetPixel(0, -1).GetARGB());
}

// An archive stream over bytes that records the largest read it was asked
// for.
class ArcBytes : public tltest::ByteStream
{
public:
    int32_t Read(void* po_pTarget, int32_t p_iCount) override
    {
        // Records the count asked for, not the count delivered, so a huge request shows up even
        // when few bytes are there.
        m_iLargestRead = std::max(m_iLargestRead, p_iCount);
        return ByteStream::Read(po_pTarget, p_iCount);
    }

    int32_t m_iLargestRead = 0;
};

// In archive order the nine fields of an image are width, height, pixel count, byte size, bytes
// per pixel, then the red, green, blue and alpha masks.
ImageBytes Fields(const std::vector<uint32_t>& p_krFields)
{
    ImageBytes viBytes(p_krFields.size() * 4);
    std::memcpy(viBytes.data(), p_krFields.data(), viBytes.size());
    return viBytes;
}

TEST(ImageArc, WrittenImagesReadBackWithFieldsAndPixels)
{
    YImage xImage = Image32(2, {0x11223344, 0x55667788});
    xImage.ConvertFormat(0xFF0000, 0xFF00, 0xFF, 0);
    ArcBytes xStream;
    YArc xArc;
    xArc.OpenWrite(&xStream);
    xImage.DoYArc(xArc);
    const ImageBytes viExpected =
        Concat(Fields({2, 1, 2, 6, 3, 0xFF0000, 0xFF00, 0xFF, 0}), {0x44, 0x33, 0x22, 0x88, 0x77, 0x66});
    EXPECT_EQ(viExpected, xStream.m_viBytes);

    YImage xRead = Image32(1, {5});
    xArc.OpenRead(&xStream);
    xRead.DoYArc(xArc);
    EXPECT_TRUE(xArc.IsOpen());
    EXPECT_EQ(2, xRead.GetWidth());
    EXPECT_EQ(1, xRead.GetHeight());
    EXPECT_EQ(2, xRead.GetPixelCount());
    EXPECT_EQ(6, xRead.GetByteSize());
    EXPECT_EQ(3u, xRead.GetBytesPerPixel());
    EXPECT_EQ(0xFF0000u, xRead.GetRedMask());
    EXPECT_EQ(0u, xRead.GetAlphaMask());
    EXPECT_EQ(0, std::memcmp(xImage.GetPixels(), xRead.GetPixels(), 6));
}

TEST(ImageArc, ContradictoryOrUnbackedSizesDropTheArchive)
{
    struct Case
    {
        const char* m_pkWhat;
        ImageBytes m_viBytes;
    };
    // Some cases agree in their products and are wrong elsewhere: -2 * -1 is 2 pixels and 8 bytes,
    // so only the sign gives it away, and 0x10000 * 0x10000 wraps to 0 in 32 bits, matching its
    // zero counts.
    const Case vxCases[] = {
        {"byte size beyond the pixels", Fields({2, 1, 2, 100, 3, 0, 0, 0, 0})},
        {"pixel count not width x height", Fields({2, 2, 5, 15, 3, 0, 0, 0, 0})},
        {"five bytes per pixel", Fields({1, 1, 1, 5, 5, 0, 0, 0, 0})},
        {"negative width", Fields({0xFFFFFFFE, 0xFFFFFFFF, 2, 8, 4, 0, 0, 0, 0})},
        {"sizes beyond 32 bits", Fields({0x10000, 0x10000, 0, 0, 4, 0, 0, 0, 0})},
        {"fields cut short", Fields({2, 1, 2})},
        {"400 MB claimed, 8 bytes there",
         Concat(Fields({10000, 10000, 100000000, 400000000, 4, 0, 0, 0, 0}), ImageBytes(8, 1))},
    };
    for (const Case& krCase : vxCases) {
        ArcBytes xStream;
        xStream.m_viBytes = krCase.m_viBytes;
        YArc xArc;
        xArc.OpenRead(&xStream);
        YImage xImage;
        xImage.DoYArc(xArc);
        EXPECT_FALSE(xArc.IsOpen()) << krCase.m_pkWhat;
        ExpectEmptyImage(xImage);
        // Even for the 400 MB claim, a single read may ask for at most 1 MB, so large pixel data
        // has to be fetched in limited pieces.
        EXPECT_LE(xStream.m_iLargestRead, 1 << 20) << krCase.m_pkWhat << ": read before the data backed it";
    }
}

// Found by the archive-forms fuzz target: a row of spare pixels for a 0-high
// image of 268 million columns was allocated, 1 GB from 37 bytes of input.
TEST(ImageArc, AnImageWithoutPixelsHoldsNoBlockHoweverWide)
{
    for (const uint32_t iWidth : {1u, 0x10000000u}) {
        ArcBytes xStream;
        xStream.m_viBytes = Fields({iWidth, 0, 0, 0, 4, 0xFF0000, 0xFF00, 0xFF, 0xFF000000});
        YArc xArc;
        xArc.OpenRead(&xStream);
        YImage xImage;
        xImage.DoYArc(xArc);
        EXPECT_TRUE(xArc.IsOpen()) << iWidth;
        EXPECT_EQ(static_cast<int32_t>(iWidth), xImage.GetWidth());
        EXPECT_EQ(0, xImage.GetHeight());
        EXPECT_EQ(nullptr, xImage.GetPixels()) << iWidth;
    }
}

}  // namespace

namespace {

// Bytes of the block behind a 32-bit image: its pixels, a spare row and 8.
size_t SpareBlockBytes32(int32_t p_iWidth, int32_t p_iHeight)
{
    // For 64 x 64 this is (4096 + 64) * 4 + 8 = 16648. The cast comes first so that the product is
    // formed in size_t.
    return (static_cast<size_t>(p_iWidth) * p_iHeight + p_iWidth) * 4 + 8;
}

bool SpareTailIsClear(const YImage& p_krImage)
{
    // Checks everything behind the pixels, 264 bytes at width 64. The image has to be 32-bit and
    // hold a block.
    const size_t iTail = SpareBlockBytes32(p_krImage.GetWidth(), p_krImage.GetHeight());
    const uint8_t* pkPixels = p_krImage.GetPixels();
    return std::all_of(pkPixels + p_krImage.GetByteSize(), pkPixels + iTail, [](uint8_t i) { return i == 0; });
}

ArcBytes WrittenImage(YImage& p_rxImage)
{
    ArcBytes xStream;
    YArc xArc;
    xArc.OpenWrite(&xStream);
    p_rxImage.DoYArc(xArc);
    return xStream;
}

TEST(ImageSpares, AFreedBlockServesTheNextImageOfItsSizeWithNoOldPixelsShowing)
{
    FreeImageSpares();
    {
        YImage xOld;
        ASSERT_TRUE(xOld.Create(64, 64, 32));
        // Dirties the spare row and the last 8 bytes too, so a block reused without clearing would
        // show.
        std::memset(xOld.GetPixels(), 0xAB, SpareBlockBytes32(64, 64));
    }
    EXPECT_EQ(1, GetImageSpareStats().m_iBlocks);
    EXPECT_EQ(SpareBlockBytes32(64, 64), GetImageSpareStats().m_iBytes);

    YImage xOtherSize;
    ASSERT_TRUE(xOtherSize.Create(64, 32, 32));
    EXPECT_EQ(1, GetImageSpareStats().m_iBlocks) << "only a block of exactly the size is taken";

    YImage xCreated;
    ASSERT_TRUE(xCreated.Create(64, 64, 32));
    EXPECT_EQ(0, GetImageSpareStats().m_iBlocks);
    EXPECT_EQ(std::vector<uint32_t>(64 * 64, 0u), Values32(xCreated));
    EXPECT_TRUE(SpareTailIsClear(xCreated));

    // Read from an archive into a reused block: the written pixels, a clear
    // spare row, and a copy keeps its own block.
    std::vector<uint32_t> viPixels(64 * 64);
    for (size_t i = 0; i < viPixels.size(); ++i) {
        // An odd multiplier gives 4096 different values modulo 2^32, so a misplaced pixel shows.
        viPixels[i] = static_cast<uint32_t>(i * 2654435761u);
    }
    YImage xSource = Image32(64, viPixels);
    ArcBytes xStream = WrittenImage(xSource);
    std::memset(xCreated.GetPixels(), 0xCD, SpareBlockBytes32(64, 64));
    xCreated.Free();
    ASSERT_EQ(1, GetImageSpareStats().m_iBlocks);
    YArc xArc;
    xArc.OpenRead(&xStream);
    YImage xRead;
    xRead.DoYArc(xArc);
    EXPECT_TRUE(xArc.IsOpen());
    EXPECT_EQ(0, GetImageSpareStats().m_iBlocks);
    EXPECT_EQ(viPixels, Values32(xRead));
    EXPECT_TRUE(SpareTailIsClear(xRead));

    // Moved images hand their block back once, when the last owner frees.
    YImage xMoved = std::move(xRead);
    // Freeing the moved-from image must add nothing; a second return of the same block would let
    // two later images share it.
    xRead.Free();
    EXPECT_EQ(0, GetImageSpareStats().m_iBlocks);
    xMoved.Free();
    EXPECT_EQ(1, GetImageSpareStats().m_iBlocks);
    FreeImageSpares();
}

TEST(ImageSpares, ACutArchiveReadIntoASpareGivesItBackAndLeavesNoImage)
{
    FreeImageSpares();
    YImage xSource = Image32(64, std::vector<uint32_t>(64 * 64, 0x01020304));
    ArcBytes xStream = WrittenImage(xSource);
    // One byte short: the header fields still agree, so the shortage lies at the very end of the
    // pixels.
    xStream.m_viBytes.resize(xStream.m_viBytes.size() - 1);
    YImage xSpare = Image32(64, std::vector<uint32_t>(64 * 64, 0x05060708));
    xSpare.Free();
    YArc xArc;
    xArc.OpenRead(&xStream);
    YImage xRead;
    xRead.DoYArc(xArc);
    ExpectEmptyImage(xRead);
    EXPECT_EQ(1, GetImageSpareStats().m_iBlocks);
    EXPECT_EQ(SpareBlockBytes32(64, 64), GetImageSpareStats().m_iBytes);
    FreeImageSpares();
}

TEST(ImageSpares, SparesStayBoundedInCountBytesAndBlockSize)
{
    struct Case
    {
        const char* m_pkWhat;
        int32_t m_iWidth;
        int32_t m_iHeight;
        int32_t m_iImages;
    };
    // Block sizes are 296, 1442408, 4232 and 263176 bytes. 700 blocks of 4232 are under 3 MB, so
    // the limit of 512 blocks binds; 31 blocks of 263176 fit in 8 MB and a 32nd would not.
    const Case vxCases[] = {
        {"small blocks are not kept", 8, 8, 10},
        {"blocks beyond 1 MB are not kept", 600, 600, 3},
        {"many blocks", 32, 32, 700},
        {"many bytes", 256, 256, 60},
    };
    for (const Case& krCase : vxCases) {
        FreeImageSpares();
        // The images live at the same time, or a freed block would serve the next one and the pool
        // would not fill up.
        std::vector<YImage> vxImages(static_cast<size_t>(krCase.m_iImages));
        for (YImage& rxImage : vxImages) {
            ASSERT_TRUE(rxImage.Create(krCase.m_iWidth, krCase.m_iHeight, 32));
        }
        vxImages.clear();
        const CImageSpareStats xStats = GetImageSpareStats();
        const size_t iBlock = SpareBlockBytes32(krCase.m_iWidth, krCase.m_iHeight);
        EXPECT_LE(xStats.m_iBlocks, 512) << krCase.m_pkWhat;
        EXPECT_LE(xStats.m_iBytes, size_t{8} << 20) << krCase.m_pkWhat;
        EXPECT_EQ(xStats.m_iBytes, xStats.m_iBlocks * iBlock) << krCase.m_pkWhat;
        const bool bKept = iBlock >= 4096 && iBlock <= (size_t{1} << 20);
        EXPECT_EQ(bKept, xStats.m_iBlocks > 0) << krCase.m_pkWhat;
    }
    FreeImageSpares();
}

}  // namespace
