/*
 * Loads true-colour TGA images, plain or run-length packed, and saves images as plain TGA. ReadTGA
 * checks the header and skips what lies before the pixels, then ReadTGABody sets the image's size
 * and format, weighs the claimed size against the bytes left, and reads or decodes the pixels into
 * a new block. Rows end up top first in memory, flipped if the file stores them bottom first. A
 * failed load leaves the image freed, and the previous picture is gone either way.
 */
#include "yem/yImage.h"

#include "yImageBlock.h"
#include "yem/yFileOpen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

const int32_t kiTgaHeaderBytes = 18;
const uint8_t kiTypeTrueColour = 2;
const uint8_t kiTypeRunLength = 10;
const uint8_t kiTopLeftOrigin = 0x20;

// Most bytes that p_iPacked bytes of run-length packets can decode to: every
// packet of one header and one pixel repeated 128 times.
int64_t MostRunLengthBytes(int64_t p_iPacked, int64_t p_iPixelBytes)
{
    // The division rounds up so that a cut-off packet counts as a whole one and the bound is never
    // too low: 9 bytes with 3-byte pixels give 12 / 4 = 3 packets, or 1152 bytes.
    return (p_iPacked + p_iPixelBytes) / (p_iPixelBytes + 1) * 128 * p_iPixelBytes;
}

// Packets run on across row ends but never past the image's last byte;
// data that ends early or overshoots refuses the file.
bool DecodeRunLength(const uint8_t* p_pkPacked, size_t p_iPacked, uint8_t* po_pPixels, size_t p_iBytes,
                     size_t p_iPixelBytes)
{
    size_t iIn = 0;
    size_t iOut = 0;
    while (iOut < p_iBytes) {
        if (iIn >= p_iPacked) {
            return false;
        }
        const uint8_t iHead = p_pkPacked[iIn++];
        // The low seven bits hold the pixel count less one and the top bit marks a repeated pixel.
        // With 3-byte pixels, 0x82 writes 9 bytes from 3 read, while 0x02 writes 9 bytes from 9
        // read.
        const size_t iCount = (iHead & 0x7Fu) + 1;
        const size_t iRunBytes = iCount * p_iPixelBytes;
        const size_t iTake = (iHead & 0x80u) != 0 ? p_iPixelBytes : iRunBytes;
        // Both limits are compared with what remains; iOut and iIn never pass their ends, so the
        // subtractions cannot wrap.
        if (iRunBytes > p_iBytes - iOut || iTake > p_iPacked - iIn) {
            return false;
        }
        // One loop serves both kinds of packet: a run copies its single pixel over and over, a
        // literal packet is copied whole in one pass.
        for (size_t i = 0; i < iRunBytes; i += iTake) {
            std::memcpy(po_pPixels + iOut + i, p_pkPacked + iIn, iTake);
        }
        iIn += iTake;
        iOut += iRunBytes;
    }
    return true;
}

void FlipRows(uint8_t* pio_pPixels, size_t p_iRowBytes, int32_t p_iRows)
{
    // Works inwards from both ends, so the middle row of an odd count stays put.
    for (int32_t i = 0, j = p_iRows - 1; i < j; ++i, --j) {
        std::swap_ranges(pio_pPixels + i * p_iRowBytes, pio_pPixels + (i + 1) * p_iRowBytes,
                         pio_pPixels + j * p_iRowBytes);
    }
}

}  // namespace

bool YImage::ReadTGA(FILE* p_pxFile)
{
    Free();
    uint8_t viHeader[kiTgaHeaderBytes];
    if (std::fread(viHeader, 1, kiTgaHeaderBytes, p_pxFile) != kiTgaHeaderBytes) {
        return false;
    }
    const uint8_t iMapType = viHeader[1];
    const uint8_t iType = viHeader[2];
    const uint8_t iDepth = viHeader[16];
    if (iMapType > 1 || (iType != kiTypeTrueColour && iType != kiTypeRunLength) ||
        (iDepth != 16 && iDepth != 24 && iDepth != 32)) {
        return false;
    }
    // A true-colour file may still carry an identification text and a colour map. Both are
    // skipped: a map of 256 entries at 24 bits adds 256 * 24 / 8 = 768 bytes.
    const int64_t iSkip = viHeader[0] + (iMapType == 1 ? HeaderWord(viHeader + 5) * viHeader[7] / 8 : 0);
    const int64_t iLeft = BytesLeftInFile(p_pxFile);
    if (iLeft < iSkip || std::fseek(p_pxFile, static_cast<long>(iSkip), SEEK_CUR) != 0) {
        return false;
    }
    // The body may fail with the size already set or the block allocated; freeing here covers all
    // its early returns.
    if (!ReadTGABody(p_pxFile, viHeader, iLeft - iSkip)) {
        Free();
        return false;
    }
    return true;
}

// Expects the file to stand at the first pixel byte, with p_iLeft counting the bytes from there.
bool YImage::ReadTGABody(FILE* p_pxFile, const uint8_t* p_pkHeader, int64_t p_iLeft)
{
    const int32_t iWidth = static_cast<int32_t>(HeaderWord(p_pkHeader + 12));
    const int32_t iHeight = static_cast<int32_t>(HeaderWord(p_pkHeader + 14));
    // A 16-bit pixel has five bits per colour, hence format 15, yet it still takes two bytes in
    // the file, so the size check uses the header's own depth.
    const int32_t iBits = p_pkHeader[16] == 16 ? 15 : p_pkHeader[16];
    if (iWidth == 0 || iHeight == 0 || !ImageSizeFits(iWidth, iHeight, p_pkHeader[16] / 8)) {
        return false;
    }
    m_iWidth = iWidth;
    m_iHeight = iHeight;
    SetFormatForBits(iBits);
    // The descriptor's low four bits count the alpha bits; with none, the fourth byte is only
    // filler and must not be taken for alpha.
    if (iBits == 32 && (p_pkHeader[17] & 0x0F) == 0) {
        m_iAlphaMask = 0;
    }
    const size_t iBytes = static_cast<size_t>(m_iByteSize);
    const bool bRunLength = p_pkHeader[2] == kiTypeRunLength;
    // The file must hold the pixels it claims before any block is sized
    // after them.
    const int64_t iMost = bRunLength ? MostRunLengthBytes(p_iLeft, m_iBytesPerPixel) : p_iLeft;
    if (iMost < m_iByteSize) {
        return false;
    }
    m_pPixels = static_cast<uint8_t*>(std::malloc(iBytes + 8));
    if (m_pPixels == nullptr) {
        return false;
    }
    if (bRunLength) {
        // Never more than a file of one-pixel packets would need.
        const size_t iPacked = static_cast<size_t>(
            std::min<int64_t>(p_iLeft, static_cast<int64_t>(m_iPixelCount) * (m_iBytesPerPixel + 1)));
        CBlockPtr pPacked = AllocBlock(iPacked);
        if (pPacked == nullptr || std::fread(pPacked.get(), 1, iPacked, p_pxFile) != iPacked ||
            !DecodeRunLength(pPacked.get(), iPacked, m_pPixels, iBytes, m_iBytesPerPixel)) {
            return false;
        }
    } else if (std::fread(m_pPixels, 1, iBytes, p_pxFile) != iBytes) {
        return false;
    }
    // Flipping waits until all pixels are decoded, because packets may cross row ends.
    if ((p_pkHeader[17] & kiTopLeftOrigin) == 0) {
        FlipRows(m_pPixels, static_cast<size_t>(m_iWidth) * m_iBytesPerPixel, m_iHeight);
    }
    return true;
}

bool YImage::SaveTGA(const char* p_pkFileName) const
{
    if (m_pPixels == nullptr || m_iWidth <= 0 || m_iHeight <= 0 || m_iWidth > 0xFFFF || m_iHeight > 0xFFFF) {
        return false;
    }
    // Sizes go out low byte first, 300 as 0x2C, 0x01, which is why sides above 0xFFFF are refused.
    // The last byte includes kiTopLeftOrigin, so the rows are written in memory order and ReadTGA
    // will not flip them.
    const uint8_t viHeader[kiTgaHeaderBytes] = {0,
                                                0,
                                                kiTypeTrueColour,
                                                0,
                                                0,
                                                0,
                                                0,
                                                0,
                                                0,
                                                0,
                                                0,
                                                0,
                                                static_cast<uint8_t>(m_iWidth),
                                                static_cast<uint8_t>(m_iWidth >> 8),
                                                static_cast<uint8_t>(m_iHeight),
                                                static_cast<uint8_t>(m_iHeight >> 8),
                                                static_cast<uint8_t>(m_iBytesPerPixel * 8),
                                                0x28};
    FILE* pxFile = yfopen(p_pkFileName, "wb");
    if (pxFile == nullptr) {
        return false;
    }
    const size_t iBytes = static_cast<size_t>(m_iByteSize);
    const bool bWritten = std::fwrite(viHeader, 1, kiTgaHeaderBytes, pxFile) == kiTgaHeaderBytes &&
                          std::fwrite(m_pPixels, 1, iBytes, pxFile) == iBytes;
    // Closing comes first in the test so that it happens even after a failed write, and its own
    // failure also fails the save.
    return yfclose(pxFile) == 0 && bWritten;
}
