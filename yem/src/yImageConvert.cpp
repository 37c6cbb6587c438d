/*
 * Changes an image's pixel layout, given as one bit mask per channel, and reduces its colours in
 * place. Each pair of source and target masks becomes a shift-and-mask rule; CopyConverted loads a
 * pixel as an integer, applies the four rules and stores the result low byte first. ConvertFormat
 * runs that copy into a new block and then switches the image to it. Dither brings the image to 32
 * bits through ConvertFormat before rounding its channels, and the image stays 32-bit afterwards.
 */
#include "yem/yImage.h"

#include "yImageBlock.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace {

uint32_t ChannelMask(int32_t p_iBits)
{
    // Shifting a 32-bit value by 32 is undefined, so a full-width channel gets its mask directly.
    return p_iBits >= 32 ? 0xFFFFFFFFu : (1u << p_iBits) - 1;
}

uint32_t LoadPixel(const uint8_t* p_pkPixel, uint32_t p_iBytes)
{
    switch (p_iBytes) {
    case 4: {
        uint32_t iValue;
        std::memcpy(&iValue, p_pkPixel, 4);
        return iValue;
    }
    case 3:
        return p_pkPixel[0] | static_cast<uint32_t>(p_pkPixel[1]) << 8 | static_cast<uint32_t>(p_pkPixel[2]) << 16;
    case 2:
        return p_pkPixel[0] | static_cast<uint32_t>(p_pkPixel[1]) << 8;
    default:
        return 0;
    }
}

void StorePixel(uint8_t* po_pPixel, uint32_t p_iValue, uint32_t p_iBytes)
{
    for (uint32_t i = 0; i < p_iBytes; ++i) {
        po_pPixel[i] = static_cast<uint8_t>(p_iValue >> (8 * i));
    }
}

// The four channel rules of one conversion, worked out once.
class CPixelConverter
{
public:
    CPixelConverter(const uint32_t (&p_kviSource)[4], const uint32_t (&p_kviDest)[4])
    {
        for (int32_t i = 0; i < 4; ++i) {
            m_vxShift[i] = GetChannelShift(p_kviSource[i], p_kviDest[i]);
        }
    }

    uint32_t Convert(uint32_t p_iPixel) const
    {
        uint32_t iResult = 0;
        for (const YChannelShift& krShift : m_vxShift) {
            iResult |= ((p_iPixel >> krShift.m_iRight) & krShift.m_iMask) << krShift.m_iLeft;
        }
        return iResult;
    }

private:
    YChannelShift m_vxShift[4];
};

// One colour reduction over a 32-bit block; channels in memory order blue,
// green, red, alpha.
struct CDitherJob
{
    uint8_t* m_pPixels;
    int32_t m_iWidth;
    int32_t m_iHeight;
    int32_t m_iMode;
    // Distance between the levels a channel may keep, a power of two: 1 for 8 bits, 8 for 5 bits,
    // 256 for 0 bits.
    int32_t m_viStep[4];

    uint8_t* Channel(int32_t p_iX, int32_t p_iY, int32_t p_iChannel) const
    {
        return m_pPixels + (static_cast<int64_t>(p_iY) * m_iWidth + p_iX) * 4 + p_iChannel;
    }

    // Adds to a neighbour's channel within 0..255; returns what it really
    // received (nothing outside the image).
    int32_t Spread(int32_t p_iX, int32_t p_iY, int32_t p_iChannel, int32_t p_iAmount) const
    {
        if (p_iX < 0 || p_iX >= m_iWidth || p_iY >= m_iHeight) {
            return 0;
        }
        uint8_t* pChannel = Channel(p_iX, p_iY, p_iChannel);
        const int32_t iOld = *pChannel;
        const int32_t iNew = std::clamp(iOld + p_iAmount, 0, 255);
        *pChannel = static_cast<uint8_t>(iNew);
        return iNew - iOld;
    }

    void DitherChannel(int32_t p_iX, int32_t p_iY, int32_t p_iChannel) const
    {
        uint8_t* pChannel = Channel(p_iX, p_iY, p_iChannel);
        const int32_t iStep = m_viStep[p_iChannel];
        int32_t iValue = *pChannel;
        if (m_iMode == 1 && ((p_iX + p_iY) & 1) != 0) {
            // Mode 1 works on a checkerboard: with a step of 8, the value 13 becomes 16 on odd
            // squares, while on even squares it drops to 8.
            iValue = std::clamp(iValue + iStep / 2 - 1, 0, 255);
        }
        // Clearing the low bits rounds down to a multiple of the step, so the error passed on in
        // mode 2 is never negative.
        const int32_t iQuantised = iValue & ~(iStep - 1);
        if (m_iMode == 2) {
            const int32_t iError = iValue - iQuantised;
            const int32_t iGiven = Spread(p_iX + 1, p_iY, p_iChannel, iError * 7 / 16) +
                                   Spread(p_iX - 1, p_iY + 1, p_iChannel, iError * 3 / 16) +
                                   Spread(p_iX, p_iY + 1, p_iChannel, iError * 5 / 16);
            // The last neighbour is offered whatever the others did not take, through rounding,
            // clamping or the image's border. With a step of 32, 215 becomes 192; of the error 23,
            // the others take up to 10, 4 and 7, which leaves 2 here.
            Spread(p_iX + 1, p_iY + 1, p_iChannel, iError - iGiven);
        }
        *pChannel = static_cast<uint8_t>(iQuantised);
    }
};

}  // namespace

YChannelShift GetChannelShift(uint32_t p_iSourceMask, uint32_t p_iDestMask)
{
    YChannelShift xShift;
    if (p_iSourceMask == 0 || p_iDestMask == 0) {
        return xShift;
    }
    if (p_iSourceMask == p_iDestMask) {
        xShift.m_iMask = p_iDestMask;
        return xShift;
    }
    const int32_t iSourceZeros = std::countr_zero(p_iSourceMask);
    const int32_t iDestZeros = std::countr_zero(p_iDestMask);
    const int32_t iSourceWidth = std::countr_one(p_iSourceMask >> iSourceZeros);
    const int32_t iDestWidth = std::countr_one(p_iDestMask >> iDestZeros);
    // From mask 0xF800 to 0x00FF0000, 5 bits meet 8: mask 31, right 11, left 19, so full red
    // becomes 0xF80000 with its new low bits zero. The other way gives right 19 and left 11, which
    // drops the three lowest bits.
    xShift.m_iMask = ChannelMask(iSourceWidth) & ChannelMask(iDestWidth);
    xShift.m_iRight = iSourceZeros + std::max(iSourceWidth - iDestWidth, 0);
    xShift.m_iLeft = iDestZeros + std::max(iDestWidth - iSourceWidth, 0);
    return xShift;
}

uint32_t BytesForMasks(uint32_t p_iRed, uint32_t p_iGreen, uint32_t p_iBlue, uint32_t p_iAlpha)
{
    const uint32_t iAll = p_iRed | p_iGreen | p_iBlue | p_iAlpha;
    // Bits 31 and 23 alone decide: 0xFF0000, 0xFF00 and 0xFF without alpha take 3 bytes a pixel,
    // and alpha 0xFF000000 makes it 4.
    return (iAll & 0x80000000u) != 0 ? 4 : (iAll & 0x00800000u) != 0 ? 3 : 2;
}

void YImage::CopyConverted(uint8_t* po_pDest, int32_t p_iPitch, uint32_t p_iRed, uint32_t p_iGreen, uint32_t p_iBlue,
                           uint32_t p_iAlpha) const
{
    if (po_pDest == nullptr || m_pPixels == nullptr) {
        return;
    }
    const uint32_t viSource[4] = {m_iRedMask, m_iGreenMask, m_iBlueMask, m_iAlphaMask};
    const uint32_t viDest[4] = {p_iRed, p_iGreen, p_iBlue, p_iAlpha};
    const int64_t iRowBytes = static_cast<int64_t>(m_iWidth) * m_iBytesPerPixel;
    // The whole block is copied at once only when the target rows are packed like the source; with
    // a wider pitch the loop below leaves the bytes between rows untouched.
    if (p_iPitch == iRowBytes && std::equal(viSource, viSource + 4, viDest)) {
        std::memcpy(po_pDest, m_pPixels, static_cast<size_t>(m_iByteSize));
        return;
    }
    const CPixelConverter xConverter(viSource, viDest);
    const uint32_t iDestBytes = BytesForMasks(p_iRed, p_iGreen, p_iBlue, p_iAlpha);
    const uint8_t* pkSource = m_pPixels;
    for (int32_t y = 0; y < m_iHeight; ++y) {
        uint8_t* pDest = po_pDest + static_cast<ptrdiff_t>(y) * p_iPitch;
        for (int32_t x = 0; x < m_iWidth; ++x, pkSource += m_iBytesPerPixel, pDest += iDestBytes) {
            StorePixel(pDest, xConverter.Convert(LoadPixel(pkSource, m_iBytesPerPixel)), iDestBytes);
        }
    }
}

bool YImage::ConvertFormat(uint32_t p_iRed, uint32_t p_iGreen, uint32_t p_iBlue, uint32_t p_iAlpha)
{
    if (m_iRedMask == p_iRed && m_iGreenMask == p_iGreen && m_iBlueMask == p_iBlue && m_iAlphaMask == p_iAlpha) {
        return true;
    }
    const uint32_t iBytes = BytesForMasks(p_iRed, p_iGreen, p_iBlue, p_iAlpha);
    if (m_pPixels == nullptr || !ImageSizeFits(m_iWidth, m_iHeight, iBytes)) {
        return false;
    }
    uint8_t* pBlock = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(m_iPixelCount) * iBytes + 12));
    if (pBlock == nullptr) {
        return false;
    }
    // This must run before Adopt and SetFormat, since it reads the old pixels through the old
    // masks. The failures above leave the image as it was.
    CopyConverted(pBlock, m_iWidth * static_cast<int32_t>(iBytes), p_iRed, p_iGreen, p_iBlue, p_iAlpha);
    Adopt(pBlock);
    SetFormat(m_iWidth, m_iHeight, iBytes, p_iRed, p_iGreen, p_iBlue, p_iAlpha);
    return true;
}

void YImage::Dither(int32_t p_iRedBits, int32_t p_iGreenBits, int32_t p_iBlueBits, int32_t p_iAlphaBits,
                    int32_t p_iMode)
{
    if (!ConvertFormat(0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000) || m_iBytesPerPixel != 4 ||
        m_pPixels == nullptr || p_iMode < 0 || p_iMode > 2) {
        return;
    }
    // The pixel pointer is taken after ConvertFormat, which may have replaced the block.
    CDitherJob xJob{m_pPixels, m_iWidth, m_iHeight, p_iMode, {}};
    const int32_t viBits[4] = {p_iBlueBits, p_iGreenBits, p_iRedBits, p_iAlphaBits};
    for (int32_t c = 0; c < 4; ++c) {
        xJob.m_viStep[c] = 1 << (8 - std::clamp(viBits[c], 0, 8));
    }
    // Mode 2 depends on this order: errors go right and down, to pixels not yet rounded.
    for (int32_t y = 0; y < m_iHeight; ++y) {
        for (int32_t x = 0; x < m_iWidth; ++x) {
            for (int32_t c = 0; c < 4; ++c) {
                xJob.DitherChannel(x, y, c);
            }
        }
    }
}
