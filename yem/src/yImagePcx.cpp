#include "yem/yImage.h"

#include "yImageBlock.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

const int32_t kiPcxHeaderBytes = 128;
const uint8_t kiManufacturer = 10;
const int32_t kiPlanesOffset = 65;
const uint8_t kiRunMark = 0xC0;

// Most bytes that p_iPacked bytes can decode to: pairs of a run byte and a
// value give at most 63 each.
int64_t MostDecodedBytes(int64_t p_iPacked)
{
    return p_iPacked / 2 * 63 + p_iPacked % 2;
}

// Runs may cross scanlines but not the image's end; data that ends early or
// overshoots refuses the file. A run of length 0 produces nothing.
bool DecodeRuns(const uint8_t* p_pkPacked, size_t p_iPacked, uint8_t* po_pOut, size_t p_iBytes)
{
    size_t iIn = 0;
    size_t iOut = 0;
    while (iOut < p_iBytes) {
        if (iIn >= p_iPacked) {
            return false;
        }
        const uint8_t iByte = p_pkPacked[iIn++];
        if (iByte < kiRunMark) {
            po_pOut[iOut++] = iByte;
            continue;
        }
        const size_t iCount = iByte - kiRunMark;
        if (iIn >= p_iPacked || iCount > p_iBytes - iOut) {
            return false;
        }
        std::memset(po_pOut + iOut, p_pkPacked[iIn++], iCount);
        iOut += iCount;
    }
    return true;
}

// A scanline holds the red, green and blue planes one after another; memory
// wants B, G, R per pixel.
void InterleaveRows(uint8_t* pio_pPixels, uint8_t* p_pScratch, size_t p_iWidth, int32_t p_iRows)
{
    const size_t iRowBytes = p_iWidth * 3;
    for (int32_t y = 0; y < p_iRows; ++y) {
        uint8_t* pRow = pio_pPixels + y * iRowBytes;
        std::memcpy(p_pScratch, pRow, iRowBytes);
        for (size_t x = 0; x < p_iWidth; ++x) {
            pRow[x * 3] = p_pScratch[2 * p_iWidth + x];
            pRow[x * 3 + 1] = p_pScratch[p_iWidth + x];
            pRow[x * 3 + 2] = p_pScratch[x];
        }
    }
}

}  // namespace

bool YImage::ReadPCX(FILE* p_pxFile)
{
    Free();
    uint8_t viHeader[kiPcxHeaderBytes];
    if (std::fread(viHeader, 1, kiPcxHeaderBytes, p_pxFile) != kiPcxHeaderBytes || viHeader[0] != kiManufacturer ||
        viHeader[kiPlanesOffset] != 3) {
        return false;
    }
    const int64_t iLeftEdge = HeaderWord(viHeader + 4);
    const int64_t iTopEdge = HeaderWord(viHeader + 6);
    const int64_t iRightEdge = HeaderWord(viHeader + 8);
    const int64_t iBottomEdge = HeaderWord(viHeader + 10);
    // Scanlines hold an even number of bytes per plane.
    const int64_t iWidth = (iRightEdge - iLeftEdge + 2) & ~int64_t(1);
    const int64_t iHeight = iBottomEdge - iTopEdge + 1;
    if (iWidth <= 0 || iHeight <= 0 || !ImageSizeFits(iWidth, iHeight, 3)) {
        return false;
    }
    const int64_t iBytes = iWidth * iHeight * 3;
    const int64_t iLeft = BytesLeftInFile(p_pxFile);
    if (iLeft < 0 || MostDecodedBytes(iLeft) < iBytes) {
        return false;
    }
    // A file needs at most two bytes for every byte it decodes to.
    const size_t iPacked = static_cast<size_t>(std::min(iLeft, iBytes * 2));
    CBlockPtr pPacked = AllocBlock(iPacked);
    CBlockPtr pPixels = AllocBlock(static_cast<size_t>(iBytes) + 8);
    CBlockPtr pScratch = AllocBlock(static_cast<size_t>(iWidth) * 3);
    if (pPacked == nullptr || pPixels == nullptr || pScratch == nullptr ||
        std::fread(pPacked.get(), 1, iPacked, p_pxFile) != iPacked ||
        !DecodeRuns(pPacked.get(), iPacked, pPixels.get(), static_cast<size_t>(iBytes))) {
        return false;
    }
    InterleaveRows(pPixels.get(), pScratch.get(), static_cast<size_t>(iWidth), static_cast<int32_t>(iHeight));
    m_iWidth = static_cast<int32_t>(iWidth);
    m_iHeight = static_cast<int32_t>(iHeight);
    SetFormatForBits(24);
    Adopt(pPixels.release());
    return true;
}
