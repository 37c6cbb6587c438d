// The texture file check of the picture formats: TGA, BMP, JPEG and PNG.
// Uncompressed pixels must all be in the file; for compressed ones the
// least a packet can hold bounds what the header may claim.
#include "veskCore/veskTextureFileParts.h"
#include "yem/yByteOrder.h"

#include <algorithm>

namespace Vesk::TextureFile {

namespace {

// The least bytes each check needs before it reads fields. For BMP that is a 14-byte file header
// plus 12 or 40 bytes of info; for PNG the 8-byte signature plus a 25-byte first chunk.
constexpr size_t kiTgaHeadBytes = 18;
constexpr uint64_t kiTgaRunPixels = 128;
constexpr size_t kiBmpCoreHeadBytes = 26;
constexpr size_t kiBmpInfoHeadBytes = 54;
constexpr size_t kiPngHeadBytes = 33;

// Types 9, 10 and 11 are the run-length forms of 1, 2 and 3, and the mask folds them together. It
// would fold 17 to 1 as well, so the caller also tests the type against its full list.
bool IsTgaDepth(uint32_t p_iType, uint32_t p_iBits)
{
    switch (p_iType & 7) {
    case 1:
        return p_iBits == 8 || p_iBits == 16;
    case 2:
        return p_iBits == 15 || p_iBits == 16 || p_iBits == 24 || p_iBits == 32;
    case 3:
        return p_iBits == 8 || p_iBits == 16;
    default:
        return false;
    }
}

// C4, C8 and CC lie in the range but are no frame headers: C4 and CC carry coding tables and C8 is
// reserved.
bool IsJpegFrameMarker(uint8_t p_iMarker)
{
    return p_iMarker >= 0xC0 && p_iMarker <= 0xCF && p_iMarker != 0xC4 && p_iMarker != 0xC8 && p_iMarker != 0xCC;
}

// A JPEG's frame header: sizes and components from its SOF segment.
const char* ReadJpegFrame(const SFile& p_krFile, size_t p_iAt, const STextureLimits& p_krLimits,
                          STextureFileFacts& po_rxFacts)
{
    // p_iAt is the place of the marker itself. Ten bytes reach through marker, length, precision,
    // height and width to the component count.
    if (p_iAt + 10 > p_krFile.m_iHeadSize) {
        return "JPEG frame header cut short";
    }
    const uint8_t* pkSegment = p_krFile.m_pkHead + p_iAt;
    // Height comes before width here. A height of 0 is refused by CheckExtent.
    po_rxFacts.m_iHeight = BE16(pkSegment + 5);
    po_rxFacts.m_iWidth = BE16(pkSegment + 7);
    const uint32_t iComponents = pkSegment[9];
    if (iComponents == 0 || iComponents > 4) {
        return "JPEG component count not known";
    }
    return CheckExtent(po_rxFacts, p_krLimits, false);
}

}  // namespace

const char* CheckTga(const SFile& p_krFile, const STextureLimits& p_krLimits, STextureFileFacts& po_rxFacts)
{
    const uint8_t* pkHead = p_krFile.m_pkHead;
    if (p_krFile.m_iHeadSize < kiTgaHeadBytes) {
        return "TGA header cut short";
    }
    const uint32_t iType = pkHead[2];
    const uint32_t iBits = pkHead[16];
    const bool bKnownType = iType == 1 || iType == 2 || iType == 3 || iType == 9 || iType == 10 || iType == 11;
    // A colour-mapped image, type 1 or 9, must say in byte 1 that it brings a map.
    if (!bKnownType || !IsTgaDepth(iType, iBits) || ((iType & 7) == 1 && pkHead[1] != 1)) {
        return "TGA image type or depth not known";
    }
    po_rxFacts.m_iWidth = LE16(pkHead + 12);
    po_rxFacts.m_iHeight = LE16(pkHead + 14);
    if (const char* pkReason = CheckExtent(po_rxFacts, p_krLimits, false)) {
        return pkReason;
    }
    // The map lies before the pixels, so it counts whenever there is one, whatever the type. 256
    // entries of 24 bits take 768 bytes; 15-bit entries take two bytes each.
    const uint64_t iMapBytes = pkHead[1] == 1 ? static_cast<uint64_t>(LE16(pkHead + 5)) * ((pkHead[7] + 7u) / 8) : 0;
    // Byte 0 is the length of the free text between header and map.
    const uint64_t iStart = kiTgaHeadBytes + pkHead[0] + iMapBytes;
    // For 256 x 256 at 32 bits the least is 512 run packets of 5 bytes, 2,560, against 262,144
    // bytes uncompressed.
    const uint64_t iPixels = static_cast<uint64_t>(po_rxFacts.m_iWidth) * po_rxFacts.m_iHeight;
    const uint64_t iPixelBytes = (iBits + 7) / 8;
    // A run packet covers at most 128 pixels with a count byte and a pixel.
    const uint64_t iLeast =
        (iType & 8) != 0 ? (iPixels + kiTgaRunPixels - 1) / kiTgaRunPixels * (1 + iPixelBytes) : iPixels * iPixelBytes;
    return iStart + iLeast > p_krFile.m_iFileSize ? "fewer bytes in the file than its header claims" : nullptr;
}

const char* CheckBmp(const SFile& p_krFile, const STextureLimits& p_krLimits, STextureFileFacts& po_rxFacts)
{
    const uint8_t* pkHead = p_krFile.m_pkHead;
    if (p_krFile.m_iHeadSize < kiBmpCoreHeadBytes) {
        return "BMP header cut short";
    }
    const uint32_t iInfoBytes = YReadLE32(pkHead + 14);
    const bool bCore = iInfoBytes == 12;
    // The 12-byte form has 16-bit sizes and ends within the 26 bytes tested above; any other form
    // needs all 54 bytes for the fields read below.
    if (!bCore && (iInfoBytes < 40 || p_krFile.m_iHeadSize < kiBmpInfoHeadBytes)) {
        return "BMP header not known";
    }
    const int32_t iWidth =
        bCore ? static_cast<int32_t>(LE16(pkHead + 18)) : static_cast<int32_t>(YReadLE32(pkHead + 18));
    const int32_t iHeight =
        bCore ? static_cast<int32_t>(LE16(pkHead + 20)) : static_cast<int32_t>(YReadLE32(pkHead + 22));
    const uint32_t iPlanes = LE16(pkHead + (bCore ? 22 : 26));
    const uint32_t iBits = LE16(pkHead + (bCore ? 24 : 28));
    const uint32_t iCompression = bCore ? 0 : YReadLE32(pkHead + 30);
    const bool bKnownBits = iBits == 1 || iBits == 4 || iBits == 8 || iBits == 16 || iBits == 24 || iBits == 32;
    // A negative height means rows from the top down. INT32_MIN is refused because its negation,
    // done below, does not fit in an int32_t.
    if (iPlanes != 1 || !bKnownBits || iWidth <= 0 || iHeight == 0 || iHeight == INT32_MIN) {
        return "BMP layout not known";
    }
    po_rxFacts.m_iWidth = static_cast<uint32_t>(iWidth);
    po_rxFacts.m_iHeight = static_cast<uint32_t>(iHeight < 0 ? -iHeight : iHeight);
    if (const char* pkReason = CheckExtent(po_rxFacts, p_krLimits, false)) {
        return pkReason;
    }
    const uint64_t iOffset = YReadLE32(pkHead + 10);
    const bool bRunLength = (iCompression == 1 && iBits == 8) || (iCompression == 2 && iBits == 4);
    // Run-length data has no size that follows from the header, so only its start must lie inside
    // the file.
    if (bRunLength) {
        return iHeight < 0 || iOffset >= p_krFile.m_iFileSize ? "BMP run-length data missing or upside down" : nullptr;
    }
    // Compression 3 stores plain pixels described by bit masks, so the row formula below holds for
    // it too. Run-length codes with the wrong depth end here.
    if (iCompression != 0 && iCompression != 3) {
        return "BMP compression not known";
    }
    // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, which become 16 bytes
    // instead of 15.
    const uint64_t iRowBytes = (static_cast<uint64_t>(po_rxFacts.m_iWidth) * iBits + 31) / 32 * 4;
    return iOffset + iRowBytes * po_rxFacts.m_iHeight > p_krFile.m_iFileSize
               ? "fewer bytes in the file than its header claims"
               : nullptr;
}

// Walks the segments up to the frame header; every length is checked
// against the bytes there, and each step moves on, so the walk ends.
const char* CheckJpeg(const SFile& p_krFile, const STextureLimits& p_krLimits, STextureFileFacts& po_rxFacts)
{
    // Starts behind the two signature bytes that CheckTextureFile has matched.
    size_t iAt = 2;
    while (iAt + 4 <= p_krFile.m_iHeadSize) {
        const uint8_t* pkMarker = p_krFile.m_pkHead + iAt;
        if (pkMarker[0] != 0xFF) {
            return "JPEG segments broken";
        }
        // Any number of 0xFF bytes may stand before a marker, so the walk moves by one and looks
        // again.
        if (pkMarker[1] == 0xFF) {
            ++iAt;
            continue;
        }
        // The image's end or its scan data came first, so no sizes can follow in a usable place.
        if (pkMarker[1] == 0xD9 || pkMarker[1] == 0xDA) {
            return "JPEG without a frame header";
        }
        // These markers stand alone, without a length; reading one would take the next marker for
        // it.
        if (pkMarker[1] == 0x01 || (pkMarker[1] >= 0xD0 && pkMarker[1] <= 0xD7)) {
            iAt += 2;
            continue;
        }
        if (IsJpegFrameMarker(pkMarker[1])) {
            return ReadJpegFrame(p_krFile, iAt, p_krLimits, po_rxFacts);
        }
        // The length counts its own two bytes but not the marker: a length of 16 moves the walk on
        // by 18. Less than 2 can't be true.
        const size_t iLength = BE16(pkMarker + 2);
        if (iLength < 2) {
            return "JPEG segments broken";
        }
        iAt += 2 + iLength;
    }
    // Reached when the next segment lies beyond the head, even if the file itself goes on.
    return "JPEG frame header not found";
}

const char* CheckPng(const SFile& p_krFile, const STextureLimits& p_krLimits, STextureFileFacts& po_rxFacts)
{
    const uint8_t* pkHead = p_krFile.m_pkHead;
    // The first chunk must be the image header with its 13 data bytes, or the offsets below would
    // read something else.
    if (p_krFile.m_iHeadSize < kiPngHeadBytes || BE32(pkHead + 8) != 13 || BE32(pkHead + 12) != 0x49484452u) {
        return "PNG header cut short or missing";
    }
    const uint32_t iDepth = pkHead[24];
    const uint32_t iColour = pkHead[25];
    const bool bKnownDepth = iDepth == 1 || iDepth == 2 || iDepth == 4 || iDepth == 8 || iDepth == 16;
    // Leaves the colour types 0, 2, 3, 4 and 6.
    if (!bKnownDepth || iColour > 6 || iColour == 1 || iColour == 5) {
        return "PNG layout not known";
    }
    // The sizes are full 32-bit values, so the device limits in CheckExtent are what bounds them.
    po_rxFacts.m_iWidth = BE32(pkHead + 16);
    po_rxFacts.m_iHeight = BE32(pkHead + 20);
    return CheckExtent(po_rxFacts, p_krLimits, false);
}

}  // namespace Vesk::TextureFile
