// The texture file check: the format by its signature (a TGA by its name),
// and the DDS layout, whose levels, faces and slices must all be in the
// file.
#include "veskCore/veskTextureFileCheck.h"

#include "veskCore/veskTextureFileParts.h"
#include "yem/yByteOrder.h"
#include "yem/yFourCC.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace Vesk {

namespace TextureFile {

// DDS layout: "DDS ", then a 124-byte header.
constexpr size_t kiDdsHeadBytes = 128;
// The first three are tested against the header field at byte 112, the last against the pixel
// format flags at byte 80. The faces mask holds six bits, one for each side of a cube.
constexpr uint32_t kiDdsCaps2Cube = 0x200;
constexpr uint32_t kiDdsCaps2Faces = 0xFC00;
constexpr uint32_t kiDdsCaps2Volume = 0x200000;
constexpr uint32_t kiDdsPixelFourCC = 0x4;

// An accepted format has just one of the two set, and DdsFaceBytes picks its formula by whether
// m_iBlockBytes is zero.
struct SDdsFormat
{
    uint32_t m_iBlockBytes = 0;  // per 4x4 block; 0 for a plain pixel format
    uint32_t m_iBits = 0;        // per pixel of a plain format
};

// The compressed formats and the numbered float and 16-bit formats a DDS
// names by its four-character code; false for any other.
bool FourCCFormat(uint32_t p_iCode, SDdsFormat& po_rxFormat)
{
    // clang-format off
    static const struct { uint32_t m_iCode; SDdsFormat m_xFormat; } s_axKnown[] = {
        {FourCCCode("DXT1"), {8, 0}},  {FourCCCode("DXT2"), {16, 0}}, {FourCCCode("DXT3"), {16, 0}},
        {FourCCCode("DXT4"), {16, 0}}, {FourCCCode("DXT5"), {16, 0}},
        {36, {0, 64}},  {110, {0, 64}}, {111, {0, 16}}, {112, {0, 32}},
        {113, {0, 64}}, {114, {0, 32}}, {115, {0, 64}}, {116, {0, 128}},
    };
    // clang-format on
    for (const auto& krKnown : s_axKnown) {
        if (krKnown.m_iCode == p_iCode) {
            po_rxFormat = krKnown.m_xFormat;
            return true;
        }
    }
    return false;
}

// The flag at byte 80 decides whether the code at 84 or the bit count at 88 describes the pixels.
// The caller must have made sure of the full 128 header bytes.
bool DdsFormat(const uint8_t* p_pkHead, SDdsFormat& po_rxFormat)
{
    if ((YReadLE32(p_pkHead + 80) & kiDdsPixelFourCC) != 0) {
        return FourCCFormat(YReadLE32(p_pkHead + 84), po_rxFormat);
    }
    const uint32_t iBits = YReadLE32(p_pkHead + 88);
    po_rxFormat = SDdsFormat{0, iBits};
    return iBits == 8 || iBits == 16 || iBits == 24 || iBits == 32;
}

// Halves the largest edge down to 1: 256 x 64 gives 256, 128 and so on to 1, nine levels. Depth
// counts too, and is 1 for anything but a volume.
uint32_t MaxLevels(const STextureFileFacts& p_krFacts)
{
    uint32_t iLargest = std::max(p_krFacts.m_iWidth, std::max(p_krFacts.m_iHeight, p_krFacts.m_iDepth));
    uint32_t iLevels = 1;
    while (iLargest > 1) {
        iLargest >>= 1;
        ++iLevels;
    }
    return iLevels;
}

// The bytes of every level of one face; the sizes are within the device's
// limits here, so nothing overflows 64 bits.
uint64_t DdsFaceBytes(const STextureFileFacts& p_krFacts, const SDdsFormat& p_krFormat)
{
    uint64_t iTotal = 0;
    // The level count must have passed the MaxLevels test first: it keeps the shifts below 32,
    // where they are defined.
    for (uint32_t i = 0; i < p_krFacts.m_iLevels; ++i) {
        // A side that has reached 1 stays there while the longer ones go on shrinking.
        const uint64_t iWidth = std::max(1u, p_krFacts.m_iWidth >> i);
        const uint64_t iHeight = std::max(1u, p_krFacts.m_iHeight >> i);
        const uint64_t iDepth = std::max(1u, p_krFacts.m_iDepth >> i);
        // Blocks are rounded up: 5 x 5 at 8 bytes a block takes 2 x 2 blocks, 32 bytes. At 24
        // plain bits it takes 15 bytes a row, 75 in all, with no padding between rows.
        const uint64_t iSlice = p_krFormat.m_iBlockBytes != 0
                                    ? (iWidth + 3) / 4 * ((iHeight + 3) / 4) * p_krFormat.m_iBlockBytes
                                    : (iWidth * p_krFormat.m_iBits + 7) / 8 * iHeight;
        iTotal += iSlice * iDepth;
    }
    return iTotal;
}

// Shared by the checks of all formats. The reasons are string literals, so callers may pass them
// on without owning them; null means the extent fits.
const char* CheckExtent(const STextureFileFacts& p_krFacts, const STextureLimits& p_krLimits, bool p_bVolume)
{
    if (p_krFacts.m_iWidth == 0 || p_krFacts.m_iHeight == 0 || p_krFacts.m_iDepth == 0) {
        return "a size of zero";
    }
    if (p_krFacts.m_iWidth > p_krLimits.m_iMaxWidth || p_krFacts.m_iHeight > p_krLimits.m_iMaxHeight) {
        return "larger than the device takes";
    }
    return p_bVolume && p_krFacts.m_iDepth > p_krLimits.m_iMaxDepth ? "deeper than the device takes" : nullptr;
}

const char* CheckDds(const SFile& p_krFile, const STextureLimits& p_krLimits, STextureFileFacts& po_rxFacts)
{
    const uint8_t* pkHead = p_krFile.m_pkHead;
    // The length test stands first, so the fields after it are read only when they are there. The
    // header's own size, 124, leaves out the four signature bytes, and 32 is the size of the pixel
    // format part.
    if (p_krFile.m_iHeadSize < kiDdsHeadBytes || YReadLE32(pkHead + 4) != 124 || YReadLE32(pkHead + 76) != 32) {
        return "DDS header cut short or of a wrong size";
    }
    const uint32_t iCaps2 = YReadLE32(pkHead + 112);
    const bool bCube = (iCaps2 & kiDdsCaps2Cube) != 0;
    const bool bVolume = (iCaps2 & kiDdsCaps2Volume) != 0;
    po_rxFacts.m_iHeight = YReadLE32(pkHead + 12);
    po_rxFacts.m_iWidth = YReadLE32(pkHead + 16);
    // The depth field counts only with the volume flag; otherwise a stray value there would
    // multiply the bytes expected.
    po_rxFacts.m_iDepth = bVolume ? YReadLE32(pkHead + 24) : 1;
    // A level count of 0 is taken as one level.
    po_rxFacts.m_iLevels = std::max(1u, YReadLE32(pkHead + 28));
    if (const char* pkReason = CheckExtent(po_rxFacts, p_krLimits, bVolume)) {
        return pkReason;
    }
    // A cube map must be square, no volume, and name at least one side.
    if (bCube && (bVolume || po_rxFacts.m_iWidth != po_rxFacts.m_iHeight || (iCaps2 & kiDdsCaps2Faces) == 0)) {
        return "DDS cube map that is not one";
    }
    // Has to come before DdsFaceBytes, whose shifts rely on it.
    if (po_rxFacts.m_iLevels > MaxLevels(po_rxFacts)) {
        return "more mip levels than its size has";
    }
    SDdsFormat xFormat;
    if (!DdsFormat(pkHead, xFormat)) {
        return "DDS pixel format not known";
    }
    // Only the sides named are expected in the file: face bits 0x0C00 mean two faces.
    const uint64_t iFaces = bCube ? static_cast<uint64_t>(__builtin_popcount(iCaps2 & kiDdsCaps2Faces)) : 1;
    // A 256 x 256 DXT1 with one level needs 64 x 64 blocks of 8 bytes, 32,768, plus the 128 header
    // bytes. Extra bytes at the end are accepted.
    if (kiDdsHeadBytes + iFaces * DdsFaceBytes(po_rxFacts, xFormat) > p_krFile.m_iFileSize) {
        return "fewer bytes in the file than its header claims";
    }
    return nullptr;
}

bool HasTgaName(const char* p_pkName)
{
    const size_t iLength = p_pkName != nullptr ? std::strlen(p_pkName) : 0;
    if (iLength < 4) {
        return false;
    }
    // The fifth byte stays zero and ends the string for strcmp. Only A to Z are lowered, whatever
    // the locale.
    char vcExt[5] = {};
    for (size_t i = 0; i < 4; ++i) {
        const char c = p_pkName[iLength - 4 + i];
        vcExt[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return std::strcmp(vcExt, ".tga") == 0;
}

bool Starts(const SFile& p_krFile, const char* p_pkSignature, size_t p_iLength)
{
    // The length is compared first, so a head shorter than the signature is never read past its
    // end.
    return p_krFile.m_iHeadSize >= p_iLength && std::memcmp(p_krFile.m_pkHead, p_pkSignature, p_iLength) == 0;
}

}  // namespace TextureFile

const char* CheckTextureFile(const uint8_t* p_pkHead, size_t p_iHeadSize, uint64_t p_iFileSize, const char* p_pkName,
                             const STextureLimits& p_krLimits, STextureFileFacts& po_rxFacts)
{
    using namespace TextureFile;
    // Clears what an earlier file left, so a refusal before any header is read gives the default
    // facts.
    po_rxFacts = STextureFileFacts();
    // The head is never counted as longer than the file, so the checks can test m_iHeadSize alone
    // before they read.
    const SFile xFile{p_pkHead, static_cast<size_t>(std::min<uint64_t>(p_iHeadSize, p_iFileSize)), p_iFileSize};
    if (Starts(xFile, "DDS ", 4)) {
        return CheckDds(xFile, p_krLimits, po_rxFacts);
    }
    if (Starts(xFile, "\x89PNG\r\n\x1a\n", 8)) {
        return CheckPng(xFile, p_krLimits, po_rxFacts);
    }
    if (Starts(xFile, "\xff\xd8", 2)) {
        return CheckJpeg(xFile, p_krLimits, po_rxFacts);
    }
    if (Starts(xFile, "BM", 2)) {
        return CheckBmp(xFile, p_krLimits, po_rxFacts);
    }
    // The name is asked only when no signature fits: a PNG named ".tga" is checked as a PNG.
    if (HasTgaName(p_pkName)) {
        return CheckTga(xFile, p_krLimits, po_rxFacts);
    }
    return "not a texture format the device takes";
}

bool ReadTextureFileHead(const char* p_pkPath, std::vector<uint8_t>& po_rviHead, uint64_t& po_riFileSize)
{
    std::error_code xError;
    // This overload reports failure through xError and does not throw; the file is then not opened
    // at all.
    const uintmax_t iSize = std::filesystem::file_size(std::filesystem::path(p_pkPath), xError);
    std::FILE* pxFile = xError ? nullptr : std::fopen(p_pkPath, "rb");
    if (pxFile == nullptr) {
        return false;
    }
    po_riFileSize = static_cast<uint64_t>(iSize);
    const size_t iWant = static_cast<size_t>(std::min<uintmax_t>(iSize, kiTextureHeadBytes));
    po_rviHead.resize(iWant);
    // An empty file counts as read, with an empty head, and is left to CheckTextureFile to refuse.
    const size_t iRead = iWant == 0 ? 0 : std::fread(po_rviHead.data(), 1, iWant, pxFile);
    std::fclose(pxFile);
    // A short read, as when the file shrinks after its size was taken, counts as failure although
    // the size and buffer are already set.
    return iRead == iWant;
}

}  // namespace Vesk
