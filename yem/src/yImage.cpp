/*
 * Holds an image in one block of memory and creates, copies, loads, edits and archives it.
 * SetFormat keeps the size fields and colour masks consistent, while m_pPixels and m_iBlockBytes
 * describe the block, which comes from a spare store or from malloc and goes back through
 * GiveImageBlock. A block has one row and 8 bytes more than the pixels need, so its size differs
 * from m_iByteSize. Each way of filling an image first frees the old contents, so a failed load
 * does not bring them back.
 */
#include "yem/yImage.h"

#include "yImageBlock.h"
#include "yem/yArc.h"
#include "yem/yFileOpen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

struct CFormat
{
    int32_t m_iBits;
    uint32_t m_iBytes;
    uint32_t m_viMask[4];  // red, green, blue, alpha
};

// The 16 and 15 bit rows have the same layout and differ only in the alpha mask.
const CFormat kxFormats[] = {
    {32, 4, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}},
    {24, 3, {0xFF0000, 0x00FF00, 0x0000FF, 0}},
    {16, 2, {0x7C00, 0x03E0, 0x001F, 0x8000}},
    {15, 2, {0x7C00, 0x03E0, 0x001F, 0}},
};

const CFormat* FormatForBits(int32_t p_iBits)
{
    for (const CFormat& krFormat : kxFormats) {
        if (krFormat.m_iBits == p_iBits) {
            return &krFormat;
        }
    }
    return nullptr;
}

// Readers of counted pixels ask the archive for at most this much before
// the data has shown that more follows.
const int64_t kiFirstArcChunk = 64 * 1024;

}  // namespace

YImage::YImage(const YImage& p_krOther)
{
    *this = p_krOther;
}

YImage::YImage(YImage&& p_rxOther) noexcept
{
    *this = std::move(p_rxOther);
}

YImage& YImage::operator=(const YImage& p_krOther)
{
    // Needed because Create frees the target's block, which here would be the source.
    if (this == &p_krOther) {
        return *this;
    }
    Create(p_krOther.m_iWidth, p_krOther.m_iHeight, static_cast<int32_t>(p_krOther.m_iBytesPerPixel * 8));
    if (m_iBytesPerPixel != 0) {
        // Create chose its masks from the byte count, which turns a 15 bit source into 16 bits;
        // the source's own masks are put back here.
        SetFormat(m_iWidth, m_iHeight, m_iBytesPerPixel, p_krOther.m_iRedMask, p_krOther.m_iGreenMask,
                  p_krOther.m_iBlueMask, p_krOther.m_iAlphaMask);
    }
    if (m_pPixels != nullptr && p_krOther.m_pPixels != nullptr) {
        std::memcpy(m_pPixels, p_krOther.m_pPixels, static_cast<size_t>(m_iByteSize));
    }
    return *this;
}

YImage& YImage::operator=(YImage&& p_rxOther) noexcept
{
    if (this != &p_rxOther) {
        Free();
        SetFormat(p_rxOther.m_iWidth, p_rxOther.m_iHeight, p_rxOther.m_iBytesPerPixel, p_rxOther.m_iRedMask,
                  p_rxOther.m_iGreenMask, p_rxOther.m_iBlueMask, p_rxOther.m_iAlphaMask);
        m_pPixels = std::exchange(p_rxOther.m_pPixels, nullptr);
        m_iBlockBytes = std::exchange(p_rxOther.m_iBlockBytes, 0);
        // The source no longer has a block at this point, so this only resets its size and format.
        p_rxOther.Free();
    }
    return *this;
}

void YImage::Free()
{
    GiveImageBlock(m_pPixels, m_iBlockBytes);
    m_pPixels = nullptr;
    m_iBlockBytes = 0;
    SetFormat(0, 0, 0, 0, 0, 0, 0);
}

// The products are 32-bit. Create and DoYArc therefore test their sizes with ImageSizeFits before
// the values get here.
void YImage::SetFormat(int32_t p_iWidth, int32_t p_iHeight, uint32_t p_iBytes, uint32_t p_iRed, uint32_t p_iGreen,
                       uint32_t p_iBlue, uint32_t p_iAlpha)
{
    m_iWidth = p_iWidth;
    m_iHeight = p_iHeight;
    m_iPixelCount = p_iWidth * p_iHeight;
    m_iByteSize = m_iPixelCount * static_cast<int32_t>(p_iBytes);
    m_iBytesPerPixel = p_iBytes;
    m_iRedMask = p_iRed;
    m_iGreenMask = p_iGreen;
    m_iBlueMask = p_iBlue;
    m_iAlphaMask = p_iAlpha;
}

bool YImage::SetFormatForBits(int32_t p_iBits)
{
    const CFormat* pkFormat = FormatForBits(p_iBits);
    if (pkFormat == nullptr) {
        return false;
    }
    const uint32_t* pkMask = pkFormat->m_viMask;
    SetFormat(m_iWidth, m_iHeight, pkFormat->m_iBytes, pkMask[0], pkMask[1], pkMask[2], pkMask[3]);
    return true;
}

// Takes over p_pBlock and gives the former block back. Size and format stay as they are, so they
// have to fit the new block already; its byte count is not passed in and is recorded as 0.
void YImage::Adopt(uint8_t* p_pBlock)
{
    GiveImageBlock(m_pPixels, m_iBlockBytes);
    m_pPixels = p_pBlock;
    m_iBlockBytes = 0;
}

bool YImage::AllocPixels(size_t p_iBytes)
{
    m_pPixels = TakeSpareImageBlock(p_iBytes);
    if (m_pPixels != nullptr) {
        // Nothing of the block's last image may show through.
        std::memset(m_pPixels, 0, p_iBytes);
    } else {
        m_pPixels = static_cast<uint8_t*>(std::malloc(p_iBytes));
    }
    m_iBlockBytes = m_pPixels != nullptr ? p_iBytes : 0;
    return m_pPixels != nullptr;
}

bool YImage::Create(int32_t p_iWidth, int32_t p_iHeight, int32_t p_iBits)
{
    Free();
    const CFormat* pkFormat = FormatForBits(p_iBits);
    if (pkFormat == nullptr || !ImageSizeFits(p_iWidth, p_iHeight, pkFormat->m_iBytes)) {
        return false;
    }
    // Width and height come first, because SetFormatForBits computes the pixel and byte counts
    // from them.
    m_iWidth = p_iWidth;
    m_iHeight = p_iHeight;
    SetFormatForBits(p_iBits);
    // One extra row is included: 64 by 32 at 32 bits gives (2048 + 64) * 4 = 8448 bytes, and 8
    // more are added for the allocation.
    const int64_t iBytes = (static_cast<int64_t>(m_iPixelCount) + m_iWidth) * m_iBytesPerPixel;
    if (iBytes <= 1) {
        return false;
    }
    if (!AllocPixels(static_cast<size_t>(iBytes) + 8)) {
        Free();
        return false;
    }
    return true;
}

bool YImage::Load(const char* p_pkFileName)
{
    Free();
    FILE* pxFile = yfopen(p_pkFileName, "rb");
    if (pxFile == nullptr) {
        return false;
    }
    bool bRead = false;
    // The readers are tried in turn and the first success wins. Each gets the file from its start,
    // wherever the one before stopped.
    for (bool (YImage::*pfRead)(FILE*) : {&YImage::ReadTGA, &YImage::ReadJPEG, &YImage::ReadPCX}) {
        std::rewind(pxFile);
        if ((this->*pfRead)(pxFile)) {
            bRead = true;
            break;
        }
    }
    yfclose(pxFile);
    return bRead;
}

// Works on 4-byte pixels only; other formats, a missing block and positions outside the image give
// YColor(0).
YColor YImage::GetPixel(int32_t p_iX, int32_t p_iY) const
{
    if (m_iBytesPerPixel != 4 || m_pPixels == nullptr || p_iX < 0 || p_iY < 0 || p_iX >= m_iWidth ||
        p_iY >= m_iHeight) {
        return YColor(0);
    }
    uint32_t iValue = 0;
    std::memcpy(&iValue, m_pPixels + (static_cast<size_t>(p_iY) * m_iWidth + p_iX) * 4, 4);
    return YColor(iValue);
}

void YImage::FillRect(const YRct& p_krRect, uint32_t p_iValue)
{
    // The size test also protects the clamps below, which are undefined when the upper limit is
    // less than the lower one.
    if (m_iBytesPerPixel != 4 || m_pPixels == nullptr || m_iWidth <= 0 || m_iHeight <= 0) {
        return;
    }
    // Edges are clamped to the image on both sides, so a rectangle beyond
    // the right or bottom edge fills nothing rather than the last column.
    const int32_t iLeft = std::clamp(p_krRect.left, 0, m_iWidth);
    // Right and bottom are exclusive: left -5 and right 3 fill columns 0 to 2. A reversed
    // rectangle fills nothing.
    const int32_t iRight = std::clamp(p_krRect.right, 0, m_iWidth);
    const int32_t iTop = std::clamp(p_krRect.top, 0, m_iHeight);
    const int32_t iBottom = std::clamp(p_krRect.bottom, 0, m_iHeight);
    for (int32_t y = iTop; y < iBottom; ++y) {
        uint8_t* pRow = m_pPixels + static_cast<size_t>(y) * m_iWidth * 4;
        for (int32_t x = iLeft; x < iRight; ++x) {
            std::memcpy(pRow + static_cast<size_t>(x) * 4, &p_iValue, 4);
        }
    }
}

// The order of the fields written here is the format of the archive; the reading side takes them
// as two arrays in the same order, so both have to change together.
void YImage::DoYArc(YArc& p_rxArc)
{
    if (!p_rxArc.Reading()) {
        ::DoYArc(p_rxArc, m_iWidth);
        ::DoYArc(p_rxArc, m_iHeight);
        ::DoYArc(p_rxArc, m_iPixelCount);
        ::DoYArc(p_rxArc, m_iByteSize);
        ::DoYArc(p_rxArc, m_iBytesPerPixel);
        ::DoYArc(p_rxArc, m_iRedMask);
        ::DoYArc(p_rxArc, m_iGreenMask);
        ::DoYArc(p_rxArc, m_iBlueMask);
        ::DoYArc(p_rxArc, m_iAlphaMask);
        if (m_iByteSize > 0 && m_pPixels != nullptr) {
            p_rxArc.DoData(m_pPixels, static_cast<uint32_t>(m_iByteSize));
        }
        return;
    }
    Free();
    int32_t viSize[4] = {};     // width, height, pixel count, byte size
    uint32_t viFormat[5] = {};  // bytes per pixel, red, green, blue, alpha masks
    p_rxArc.DoData(viSize, sizeof viSize);
    p_rxArc.DoData(viFormat, sizeof viFormat);
    if (!p_rxArc.IsOpen()) {
        return;
    }
    // Computed in 64 bits, so that a product too large for the stored 32-bit counts cannot wrap
    // round and match them.
    const int64_t iPixels = static_cast<int64_t>(viSize[0]) * viSize[1];
    const uint32_t iBytes = viFormat[0];
    // Sizes that contradict each other would make the pixel read run past
    // the block or allocate what the data never backs.
    if ((iBytes != 0 && (iBytes < 2 || iBytes > 4)) || !ImageSizeFits(viSize[0], viSize[1], iBytes) ||
        iPixels != viSize[2] || iPixels * iBytes != viSize[3]) {
        p_rxArc.Drop();
        return;
    }
    SetFormat(viSize[0], viSize[1], iBytes, viFormat[1], viFormat[2], viFormat[3], viFormat[4]);
    if (!ReadArcPixels(p_rxArc)) {
        Free();
    }
}

// Expects the format to be set already and attaches a block only after all the pixels have
// arrived. On false the image has no block, and DoYArc clears the format.
bool YImage::ReadArcPixels(YArc& p_rxArc)
{
    const int64_t iBlock = (static_cast<int64_t>(m_iPixelCount) + m_iWidth) * m_iBytesPerPixel;
    // No pixels, no block: its spare row alone would be whatever the width
    // field claims, with no data behind it.
    if (iBlock <= 1 || m_iPixelCount == 0) {
        return true;
    }
    const size_t iBlockBytes = static_cast<size_t>(iBlock) + 8;
    uint8_t* pSpare = TakeSpareImageBlock(iBlockBytes);
    if (pSpare != nullptr) {
        // Already held memory: it may take the whole claim before the data
        // shows it.
        const uint32_t iCount = static_cast<uint32_t>(m_iByteSize);
        if (p_rxArc.DoData(pSpare, iCount) != static_cast<int32_t>(iCount)) {
            GiveImageBlock(pSpare, iBlockBytes);
            return false;
        }
        // Clears the extra row and the 8 bytes behind the pixels, which still hold data from the
        // block's previous use.
        std::memset(pSpare + iCount, 0, iBlockBytes - iCount);
        m_pPixels = pSpare;
        m_iBlockBytes = iBlockBytes;
        return true;
    }
    CImageFill xFill(iBlockBytes);
    int64_t iDone = 0;
    while (iDone < m_iByteSize) {
        // The target doubles with what has arrived: 1000000 bytes are read up to 65536, 131072,
        // 262144, 524288 and then 1000000. A false size claim thus costs little more memory than
        // the data behind it.
        const int64_t iWant = std::min<int64_t>(m_iByteSize, std::max(iDone * 2, kiFirstArcChunk));
        uint8_t* pBlock = xFill.Reserve(static_cast<size_t>(iWant));
        if (pBlock == nullptr) {
            p_rxArc.Drop();
            return false;
        }
        const uint32_t iCount = static_cast<uint32_t>(iWant - iDone);
        if (p_rxArc.DoData(pBlock + iDone, iCount) != static_cast<int32_t>(iCount)) {
            return false;
        }
        iDone = iWant;
    }
    // Until here xFill holds the block, so the early returns above leave m_pPixels null.
    m_pPixels = xFill.Detach(iBlockBytes);
    if (m_pPixels == nullptr) {
        p_rxArc.Drop();
        return false;
    }
    m_iBlockBytes = iBlockBytes;
    return true;
}
