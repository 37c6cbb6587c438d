// Prints the time of our image decoders divided by the time of the same
// work done plainly: JPEG through libjpeg used directly, TGA through a plain
// read (and a plain run-length loop), on the same files in the same run.
#include "benchHarness.h"
#include "yem/yImage.h"
#include "yem/yStartUp.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

// Makes one synthetic picture, saves it as JPEG, raw TGA and run-length TGA in the temporary
// directory, and times our reader against a plain one on each file. Every reader opens and closes
// its file itself, so file access is in both times. Each returns a byte from the middle of its
// pixels, which gives the harness a value that depends on the decoding. The files are removed once
// the last comparison is done.
const int32_t kiSize = 1024;

// Flat bands with some texture, so that JPEG and run-length coding both
// have work of a realistic kind.
YImage MakeImage()
{
    YImage xImage;
    xImage.Create(kiSize, kiSize, 32);
    for (int32_t y = 0; y < kiSize; ++y) {
        for (int32_t x = 0; x < kiSize; ++x) {
            // Blocks of 37 x 23 pixels in seven shades, 0 to 216 in steps of 36.
            const uint32_t iBand = static_cast<uint32_t>((x / 37 + y / 23) % 7) * 36;
            // In every 97 columns the first 50 stay flat and make long runs; the other 47 get a
            // pattern of 0 to 15 that breaks the runs up.
            const uint32_t iTexture = (x % 97 < 50) ? 0 : static_cast<uint32_t>((x * y) & 15);
            // The largest sum is 216 + 15 = 231, so no channel spills into the next. At x = 60, y
            // = 3 the band is 36 and the texture 180 & 15 = 4, which gives 0xFF2824DB.
            const uint32_t iValue = 0xFF000000 | (iBand + iTexture) << 16 | iBand << 8 | (255 - iBand);
            std::memcpy(xImage.GetPixels() + (static_cast<size_t>(y) * kiSize + x) * 4, &iValue, 4);
        }
    }
    return xImage;
}

// Type 10, top-left origin: runs of equal pixels, raw packets otherwise.
void WriteRunLengthTga(const YImage& p_krImage, const std::string& p_krPath)
{
    std::vector<uint8_t> viFile = {
        0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, kiSize & 0xFF, kiSize >> 8, kiSize & 0xFF, kiSize >> 8, 32, 0x28};
    const uint32_t* pkPixels = reinterpret_cast<const uint32_t*>(p_krImage.GetPixels());
    const int32_t iCount = p_krImage.GetPixelCount();
    for (int32_t i = 0; i < iCount;) {
        int32_t iRun = 1;
        // The bound on iCount is tested first, so the pixel past the end is never read. A run
        // stops at 128 because the packet head has seven bits for the length less one.
        while (i + iRun < iCount && iRun < 128 && pkPixels[i + iRun] == pkPixels[i]) {
            ++iRun;
        }
        const uint8_t* pkBytes = reinterpret_cast<const uint8_t*>(pkPixels + i);
        if (iRun > 1) {
            // The top bit marks a run and the rest is the length less one: three equal pixels give
            // 0x82 and then one pixel, five bytes for twelve.
            viFile.push_back(static_cast<uint8_t>(0x80 | (iRun - 1)));
            viFile.insert(viFile.end(), pkBytes, pkBytes + 4);
        } else {
            // A raw packet of one pixel. Neighbouring single pixels are not joined, so textured
            // parts become many small packets of five bytes.
            viFile.push_back(0);
            viFile.insert(viFile.end(), pkBytes, pkBytes + 4);
        }
        i += iRun;
    }
    FILE* pxFile = std::fopen(p_krPath.c_str(), "wb");
    std::fwrite(viFile.data(), 1, viFile.size(), pxFile);
    std::fclose(pxFile);
}

long long DecodeJpegDirectly(const std::string& p_krPath)
{
    FILE* pxFile = std::fopen(p_krPath.c_str(), "rb");
    jpeg_decompress_struct xInfo;
    jpeg_error_mgr xErrors;
    // The error handler has to be in place before the decompressor is created, as creation can
    // already report errors. The standard one ends the program on a fatal error.
    xInfo.err = jpeg_std_error(&xErrors);
    jpeg_create_decompress(&xInfo);
    jpeg_stdio_src(&xInfo, pxFile);
    jpeg_read_header(&xInfo, TRUE);
    jpeg_start_decompress(&xInfo);
    // The output size is read after jpeg_start_decompress, which settles the final width and
    // component count.
    const size_t iRowBytes = static_cast<size_t>(xInfo.output_width) * xInfo.output_components;
    std::vector<uint8_t> viPixels(iRowBytes * xInfo.output_height);
    while (xInfo.output_scanline < xInfo.output_height) {
        // jpeg_read_scanlines moves output_scanline on by the rows it delivered, so the row
        // pointer is worked out afresh each time and the loop needs no counter.
        JSAMPROW pRow = viPixels.data() + xInfo.output_scanline * iRowBytes;
        jpeg_read_scanlines(&xInfo, &pRow, 1);
    }
    jpeg_finish_decompress(&xInfo);
    jpeg_destroy_decompress(&xInfo);
    std::fclose(pxFile);
    return viPixels[viPixels.size() / 2];
}

long long ReadTgaPlainly(const std::string& p_krPath)
{
    FILE* pxFile = std::fopen(p_krPath.c_str(), "rb");
    uint8_t viHeader[18];
    std::fread(viHeader, 1, 18, pxFile);
    // Takes the pixels to follow the 18-byte header directly and keeps them in file order, with no
    // conversion.
    std::vector<uint8_t> viPixels(static_cast<size_t>(kiSize) * kiSize * 4);
    std::fread(viPixels.data(), 1, viPixels.size(), pxFile);
    std::fclose(pxFile);
    return viPixels[viPixels.size() / 2];
}

long long ReadRunLengthPlainly(const std::string& p_krPath)
{
    FILE* pxFile = std::fopen(p_krPath.c_str(), "rb");
    std::fseek(pxFile, 18, SEEK_SET);
    std::vector<uint8_t> viPixels(static_cast<size_t>(kiSize) * kiSize * 4);
    size_t iOut = 0;
    while (iOut < viPixels.size()) {
        const int iHead = std::getc(pxFile);
        // Low seven bits plus one: 0x82 repeats one pixel three times and moves iOut by 12, while
        // 0 copies a single pixel and moves it by 4.
        const size_t iCount = static_cast<size_t>(iHead & 0x7F) + 1;
        if (iHead & 0x80) {
            uint8_t viPixel[4];
            std::fread(viPixel, 1, 4, pxFile);
            for (size_t i = 0; i < iCount; ++i, iOut += 4) {
                std::memcpy(viPixels.data() + iOut, viPixel, 4);
            }
        } else {
            std::fread(viPixels.data() + iOut, 1, iCount * 4, pxFile);
            iOut += iCount * 4;
        }
    }
    std::fclose(pxFile);
    return viPixels[viPixels.size() / 2];
}

template <typename FRead>
long long ReadOurs(const std::string& p_krPath, FRead p_fRead)
{
    FILE* pxFile = std::fopen(p_krPath.c_str(), "rb");
    YImage xImage;
    // p_fRead is a pointer to a YImage member function that takes the open file, which lets one
    // helper serve both formats. A failed read returns -1, a value no pixel byte can have.
    const bool bRead = (xImage.*p_fRead)(pxFile);
    std::fclose(pxFile);
    return bRead ? xImage.GetPixels()[xImage.GetByteSize() / 2] : -1;
}

}  // namespace

int main()
{
    YStartUp();
    const std::filesystem::path xDir = std::filesystem::temp_directory_path();
    const std::string sJpeg = (xDir / "image_bench.jpg").string();
    const std::string sTga = (xDir / "image_bench.tga").string();
    const std::string sRle = (xDir / "image_bench_rle.tga").string();
    const YImage xImage = MakeImage();
    // Stops before any timing if either file cannot be saved, since the readers below open them by
    // name.
    if (!xImage.SaveJPEG(sJpeg.c_str(), 90) || !xImage.SaveTGA(sTga.c_str())) {
        std::printf("could not write the files to %s\n", xDir.string().c_str());
        return 1;
    }
    WriteRunLengthTga(xImage, sRle);
    std::printf("%d x %d pixels\n", kiSize, kiSize);
    bench::Report(
        "JPEG decode vs libjpeg", "plain", 7, [&] { bench::Keep(ReadOurs(sJpeg, &YImage::ReadJPEG)); },
        [&] { bench::Keep(DecodeJpegDirectly(sJpeg)); });
    bench::Report(
        "TGA raw vs fread", "plain", 7, [&] { bench::Keep(ReadOurs(sTga, &YImage::ReadTGA)); },
        [&] { bench::Keep(ReadTgaPlainly(sTga)); });
    bench::Report(
        "TGA run-length vs loop", "plain", 7, [&] { bench::Keep(ReadOurs(sRle, &YImage::ReadTGA)); },
        [&] { bench::Keep(ReadRunLengthPlainly(sRle)); });
    std::filesystem::remove(sJpeg);
    std::filesystem::remove(sTga);
    std::filesystem::remove(sRle);
    return 0;
}
