/*
 * Checks that a texture file's header is believed only when its size suits the device and the file
 * holds enough bytes for it. Small builders make DDS, TGA, BMP, JPEG and PNG files in memory, with
 * a header that may claim more than the data gives. The table pairs each file with the exact
 * reason expected, and one loop runs them all. A second test covers a file of which only the head
 * is in memory.
 */
#include "VeskDdsFixtures.h"
#include "veskCore/veskTextureFileCheck.h"

#include <gtest/gtest.h>

#include <string>

using namespace Vesk;
using vesktest::MakeClaimingDds;
using vesktest::SDdsClaim;

namespace {

using Bytes = std::vector<uint8_t>;

// The last limit is the depth of a volume texture: a depth of 4096 fails against 2048.
const STextureLimits kxLimits{16384, 16384, 2048};

// Low byte first. The caller must have sized the vector to hold both bytes.
void PutLE16(Bytes& p_rviBytes, size_t p_iAt, uint32_t p_iValue)
{
    p_rviBytes[p_iAt] = static_cast<uint8_t>(p_iValue);
    p_rviBytes[p_iAt + 1] = static_cast<uint8_t>(p_iValue >> 8);
}

Bytes Tga(uint32_t p_iType, uint32_t p_iWidth, uint32_t p_iHeight, uint32_t p_iBits, size_t p_iDataBytes)
{
    // An 18-byte header, then zero bytes as pixels. Type 2 is plain true colour and type 10 its
    // run-length form.
    Bytes viFile(18 + p_iDataBytes, 0);
    viFile[2] = static_cast<uint8_t>(p_iType);
    PutLE16(viFile, 12, p_iWidth);
    PutLE16(viFile, 14, p_iHeight);
    viFile[16] = static_cast<uint8_t>(p_iBits);
    return viFile;
}

Bytes Bmp(int32_t p_iWidth, int32_t p_iHeight, uint32_t p_iBits, size_t p_iDataBytes)
{
    // 54 is the 14-byte file header plus the 40-byte info header. Those two sizes are also stored,
    // as the pixel offset at 10 and the info size at 14.
    Bytes viFile(54 + p_iDataBytes, 0);
    viFile[0] = 'B';
    viFile[1] = 'M';
    YWriteLE32(viFile.data() + 10, 54);
    YWriteLE32(viFile.data() + 14, 40);
    YWriteLE32(viFile.data() + 18, static_cast<uint32_t>(p_iWidth));
    // A negative height marks rows stored top down; the cast keeps its bits unchanged.
    YWriteLE32(viFile.data() + 22, static_cast<uint32_t>(p_iHeight));
    PutLE16(viFile, 26, 1);
    PutLE16(viFile, 28, p_iBits);
    return viFile;
}

// An APP0 segment, then the frame header, then the scan's start.
Bytes Jpeg(uint32_t p_iWidth, uint32_t p_iHeight, bool p_bFrame)
{
    Bytes viFile = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00};
    if (p_bFrame) {
        // The length 0x0B counts itself and one 3-byte component. Height comes before width, both
        // with the high byte first.
        const Bytes viFrame = {0xFF,
                               0xC0,
                               0x00,
                               0x0B,
                               8,
                               static_cast<uint8_t>(p_iHeight >> 8),
                               static_cast<uint8_t>(p_iHeight),
                               static_cast<uint8_t>(p_iWidth >> 8),
                               static_cast<uint8_t>(p_iWidth),
                               1,
                               1,
                               0x11,
                               0};
        viFile.insert(viFile.end(), viFrame.begin(), viFrame.end());
    }
    const Bytes viScan = {0xFF, 0xDA, 0x00, 0x08, 1, 1, 0, 0, 63, 0, 0x55, 0xFF, 0xD9};
    viFile.insert(viFile.end(), viScan.begin(), viScan.end());
    return viFile;
}

Bytes Png(uint32_t p_iWidth, uint32_t p_iHeight)
{
    Bytes viFile = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (uint32_t iValue : {p_iWidth, p_iHeight}) {
        // PNG stores its numbers with the highest byte first, so the shift starts at 24.
        for (int i = 3; i >= 0; --i) {
            viFile.push_back(static_cast<uint8_t>(iValue >> (8 * i)));
        }
    }
    // Five bytes complete the header chunk (8 bits, RGBA), and four zeros take the place of its
    // checksum. The case still passes, so neither the checksum nor the image data is needed.
    const Bytes viRest = {8, 6, 0, 0, 0, 0, 0, 0, 0};
    viFile.insert(viFile.end(), viRest.begin(), viRest.end());
    return viFile;
}

Bytes Cut(Bytes p_viBytes, size_t p_iCount)
{
    // The vector came in by value, so the caller's copy keeps its length.
    p_viBytes.resize(p_iCount);
    return p_viBytes;
}

struct CheckCase
{
    const char* m_pkName;
    // The name matters because TGA has no signature: the same bytes pass as "a.TGA" and fail as
    // "a.png".
    const char* m_pkFile;
    Bytes m_viBytes;
    std::string m_sReason;  // empty: passes
};

std::vector<CheckCase> CheckCases()
{
    const std::string kLarger = "larger than the device takes";
    const std::string kShort = "fewer bytes in the file than its header claims";
    // DXT5 takes 16 bytes per 4 x 4 block. A 64-pixel side has 16 x 16 = 256 blocks, and the
    // levels of 4, 2 and 1 pixels still take one block each.
    const size_t kiDxt5Mips64 = 16 * (256 + 64 + 16 + 4 + 1 + 1 + 1);
    // Data sizes sit right at the edge. A 3 x 2 TGA at 24 bits needs 18 bytes, while BMP pads each
    // 9-byte row to 12 and needs 24. A DXT1 face of 16 x 16 has 16 blocks of 8 bytes, so 128. The
    // run-length case has room for 20 packets of 5 bytes with at most 128 pixels each, 2560
    // against 4 million.
    return {
        {"DDS, whole", "a.dds", MakeClaimingDds({4, 4, 0, 1, nullptr, 0}, 64), ""},
        {"DDS 65536 square", "a.dds", MakeClaimingDds({65536, 65536, 0, 1, "DXT1", 0}, 1024), kLarger},
        {"DDS 2^31 square", "a.dds", MakeClaimingDds({1u << 31, 1u << 31, 0, 1, "DXT1", 0}, 1024), kLarger},
        {"DDS 1024 square, little data", "a.dds", MakeClaimingDds({1024, 1024, 0, 1, "DXT1", 0}, 4096), kShort},
        {"DDS mips beyond the size", "a.dds", MakeClaimingDds({256, 256, 0, 20, "DXT1", 0}, 65536),
         "more mip levels than its size has"},
        {"DDS DXT5 full chain", "a.dds", MakeClaimingDds({64, 64, 0, 7, "DXT5", 0}, kiDxt5Mips64), ""},
        {"DDS DXT5 chain a byte short", "a.dds", MakeClaimingDds({64, 64, 0, 7, "DXT5", 0}, kiDxt5Mips64 - 1), kShort},
        {"DDS volume deeper than the file", "a.dds", MakeClaimingDds({64, 64, 64, 1, nullptr, 0}, 64 * 64 * 4), kShort},
        {"DDS volume whole", "a.dds", MakeClaimingDds({8, 8, 4, 1, nullptr, 0}, 8 * 8 * 4 * 4), ""},
        {"DDS volume deeper than the device", "a.dds", MakeClaimingDds({4, 4, 4096, 1, nullptr, 0}, 64),
         "deeper than the device takes"},
        {"DDS cube, six faces", "a.dds", MakeClaimingDds({16, 16, 0, 1, "DXT1", 6}, 6 * 128), ""},
        {"DDS cube, data for five", "a.dds", MakeClaimingDds({16, 16, 0, 1, "DXT1", 6}, 5 * 128), kShort},
        {"DDS unknown four-cc", "a.dds", MakeClaimingDds({4, 4, 0, 1, "DX10", 0}, 4096), "DDS pixel format not known"},
        {"DDS zero width", "a.dds", MakeClaimingDds({0, 4, 0, 1, "DXT1", 0}, 64), "a size of zero"},
        {"DDS header cut", "a.dds", Cut(MakeClaimingDds({}, 0), 100), "DDS header cut short or of a wrong size"},
        {"TGA 24-bit whole", "a.TGA", Tga(2, 3, 2, 24, 18), ""},
        {"TGA a byte short", "a.tga", Tga(2, 3, 2, 24, 17), kShort},
        {"TGA 65535 square", "a.tga", Tga(2, 65535, 65535, 32, 64), kLarger},
        {"TGA run-length, too little for its pixels", "a.tga", Tga(10, 2000, 2000, 32, 100), kShort},
        {"TGA depth not known", "a.tga", Tga(2, 3, 2, 7, 64), "TGA image type or depth not known"},
        {"no signature, not named TGA", "a.png", Tga(2, 3, 2, 24, 18), "not a texture format the device takes"},
        {"BMP 24-bit whole", "a.bmp", Bmp(3, 2, 24, 24), ""},
        {"BMP top-down a row short", "a.bmp", Bmp(3, -2, 24, 12), kShort},
        {"BMP 100000 wide", "a.bmp", Bmp(100000, 2, 24, 16), kLarger},
        {"JPEG", "a.jpg", Jpeg(640, 480, true), ""},
        {"JPEG 65000 wide", "a.jpg", Jpeg(65000, 4, true), kLarger},
        {"JPEG without a frame header", "a.jpg", Jpeg(4, 4, false), "JPEG without a frame header"},
        {"PNG", "a.png", Png(256, 128), ""},
        {"PNG a million wide", "a.png", Png(1000000, 1), kLarger},
        {"empty", "a.dds", Bytes(), "not a texture format the device takes"},
    };
}

TEST(TextureFileCheck, HeadersAreCheckedAgainstTheBytesInTheFileAndTheDevicesLimits)
{
    for (const CheckCase& krCase : CheckCases()) {
        STextureFileFacts xFacts;
        const char* pkReason = CheckTextureFile(krCase.m_viBytes.data(), krCase.m_viBytes.size(),
                                                krCase.m_viBytes.size(), krCase.m_pkFile, kxLimits, xFacts);
        // A null result means the file passed and is compared as an empty reason.
        EXPECT_EQ(std::string(pkReason != nullptr ? pkReason : ""), krCase.m_sReason) << krCase.m_pkName;
    }
}

// Only the start of a large file is read: the rest counts by its size.
TEST(TextureFileCheck, TheFileSizeCountsBeyondTheHeadRead)
{
    const Bytes viHead = MakeClaimingDds({1024, 1024, 0, 1, "DXT1", 0}, 0);
    STextureFileFacts xFacts;
    // 1024 x 1024 in DXT1 is 256 x 256 blocks of 8 bytes, 512 x 1024 in all, plus the 128-byte
    // header. That exact file size passes, and one byte less fails.
    EXPECT_EQ(CheckTextureFile(viHead.data(), viHead.size(), 128 + 512 * 1024, "a.dds", kxLimits, xFacts), nullptr);
    EXPECT_EQ(xFacts.m_iWidth, 1024u);
    EXPECT_NE(CheckTextureFile(viHead.data(), viHead.size(), 128 + 512 * 1024 - 1, "a.dds", kxLimits, xFacts), nullptr);
}

}  // namespace
