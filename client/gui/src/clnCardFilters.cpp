/*
 * Applies colour filters to a whole canvas in place: saturation, blur or sharpen, multiply, add
 * and gamma. The per-pixel filters go through ForEachPixel, which hands them four bytes at a time
 * in the order B, G, R, A, while Blur softens a copy and mixes it with the original. Results that
 * could leave 0..255 are clamped before they become bytes again. A canvas without pixels is left
 * alone.
 */
#include "clnCardPaint.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace cln::card {

namespace {

constexpr int32_t kiBlurRounds = 5;

uint8_t ClampChannel(int64_t p_iValue)
{
    return static_cast<uint8_t>(std::clamp<int64_t>(p_iValue, 0, 255));
}

// Out-of-range and non-finite results are held before the conversion.
uint8_t ClampReal(float p_fValue)
{
    // Written as a negation so that NaN, which fails every comparison, ends here as 0; plus
    // infinity becomes 255 below.
    if (!(p_fValue > 0.0f)) {
        return 0;
    }
    return p_fValue >= 255.0f ? 255 : static_cast<uint8_t>(p_fValue);
}

size_t ByteCount(const YImage& p_krCanvas)
{
    // Widened before multiplying, so the product isn't formed in int. Rows are taken as packed,
    // without padding.
    return static_cast<size_t>(p_krCanvas.GetWidth()) * static_cast<size_t>(p_krCanvas.GetHeight()) * 4;
}

// Every byte of the canvas (all four channels alike).
template <class FUNC>
void ForEachPixel(YImage& p_rxCanvas, FUNC p_fWork)
{
    uint8_t* pPixels = p_rxCanvas.GetPixels();
    if (pPixels == nullptr) {
        return;
    }
    const size_t iBytes = ByteCount(p_rxCanvas);
    for (size_t i = 0; i < iBytes; i += 4) {
        p_fWork(pPixels + i);
    }
}

// One in-place round: forward over 2 x 2 blocks from the top left, then
// backward from the bottom right.
void BlurRound(uint8_t* p_pPixels, int64_t p_iWidth, int64_t p_iHeight)
{
    const int64_t iRow = p_iWidth * 4;
    // Each pass reads only neighbours it hasn't reached yet, so working in place gives the same
    // result as reading from a copy; walking the other way would smear pixels along. The loops
    // stop one short because of the neighbour they read, so an image one pixel wide or high stays
    // unchanged. The roundings differ: a sum of 9 gives 2 here and 3 on the way back, while flat
    // areas keep their value in both.
    for (int64_t y = 0; y + 1 < p_iHeight; ++y) {
        for (int64_t x = 0; x + 1 < p_iWidth; ++x) {
            uint8_t* p = p_pPixels + y * iRow + x * 4;
            for (int32_t c = 0; c < 4; ++c) {
                p[c] = static_cast<uint8_t>((p[c] + p[c + 4] + p[c + iRow] + p[c + iRow + 4] + 2) / 4);
            }
        }
    }
    for (int64_t y = p_iHeight - 1; y >= 1; --y) {
        for (int64_t x = p_iWidth - 1; x >= 1; --x) {
            uint8_t* p = p_pPixels + y * iRow + x * 4;
            for (int32_t c = 0; c < 4; ++c) {
                p[c] = static_cast<uint8_t>((p[c] + p[c - 4] + p[c - iRow] + p[c - iRow - 4] + 3) / 4);
            }
        }
    }
}

}  // namespace

void Saturate(YImage& p_rxCanvas, int32_t p_iAmount)
{
    ForEachPixel(p_rxCanvas, [p_iAmount](uint8_t* p) {
        // 100 keeps the colour and 0 gives grey. With 200, the bytes 30, 60, 90 average 60 and
        // become 0, 60, 120. Alpha isn't touched.
        const int64_t iAverage = (p[0] + p[1] + p[2]) / 3;
        for (int32_t c = 0; c < 3; ++c) {
            p[c] = ClampChannel(iAverage + static_cast<int64_t>(p_iAmount) * (p[c] - iAverage) / 100);
        }
    });
}

void Blur(YImage& p_rxCanvas, int32_t p_iAmount, bool p_bSharpen)
{
    if (p_rxCanvas.GetPixels() == nullptr) {
        return;
    }
    const uint8_t* pkOld = p_rxCanvas.GetPixels();
    std::vector<uint8_t> vBlurred(pkOld, pkOld + ByteCount(p_rxCanvas));
    for (int32_t i = 0; i < kiBlurRounds; ++i) {
        BlurRound(vBlurred.data(), p_rxCanvas.GetWidth(), p_rxCanvas.GetHeight());
    }
    // 100 percent becomes 256, the full weight, and 50 becomes 128. Sharpening pushes away from
    // the blur: old 100 and blurred 80 give 120, and at weight 128 the stored byte is 110. Alpha
    // is filtered along with the colours.
    const int64_t iWeight = static_cast<int64_t>(p_iAmount) * 256 / 100;
    uint8_t* pPixels = p_rxCanvas.GetPixels();
    for (size_t i = 0; i < vBlurred.size(); ++i) {
        const int64_t iOld = pPixels[i];
        const int64_t iNew = p_bSharpen ? ClampChannel(2 * iOld - vBlurred[i]) : vBlurred[i];
        pPixels[i] = ClampChannel((iWeight * iNew + (256 - iWeight) * iOld) >> 8);
    }
}

void Multiply(YImage& p_rxCanvas, const float* p_pkFactors)
{
    // Factors in the order red, green, blue, alpha; bytes are B, G, R, A.
    const float afByByte[4] = {p_pkFactors[2], p_pkFactors[1], p_pkFactors[0], p_pkFactors[3]};
    ForEachPixel(p_rxCanvas, [&afByByte](uint8_t* p) {
        for (int32_t c = 0; c < 4; ++c) {
            p[c] = ClampReal(static_cast<float>(p[c]) * afByByte[c]);
        }
    });
}

void Add(YImage& p_rxCanvas, const int32_t* p_pkValues)
{
    // Kept in 64 bits so that a byte plus a value near the int32 limit can't overflow before the
    // clamp.
    const int64_t aiByByte[4] = {p_pkValues[2], p_pkValues[1], p_pkValues[0], p_pkValues[3]};
    ForEachPixel(p_rxCanvas, [&aiByByte](uint8_t* p) {
        for (int32_t c = 0; c < 4; ++c) {
            p[c] = ClampChannel(p[c] + aiByByte[c]);
        }
    });
}

void Gamma(YImage& p_rxCanvas, float p_fExponent)
{
    ForEachPixel(p_rxCanvas, [p_fExponent](uint8_t* p) {
        for (int32_t c = 0; c < 3; ++c) {
            // Scaling to 0..1 keeps 0 and 255 fixed for a positive exponent; with exponent 2, 128
            // becomes 64. Alpha is left out.
            p[c] = ClampReal(255.0f * std::pow(static_cast<float>(p[c]) / 255.0f, p_fExponent));
        }
    });
}

}  // namespace cln::card
