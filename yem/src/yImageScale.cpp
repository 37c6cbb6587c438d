/*
 * Resamples a rectangle of one 32-bit image into a rectangle of another. YImage::Scale checks both
 * images and rectangles, copies rows straight across when the sizes match, and otherwise maps each
 * visible destination pixel back to a span of source positions. AverageSpan walks that span in
 * whole steps, Sample blends the four pixels around each position, Fetch reads them with wrapped
 * coordinates, and CSampleSum averages the channels. Rows are taken as unpadded runs of four-byte
 * pixels, so Holds32BitPixels must pass for both images before anything else runs.
 */
#include "yem/yImage.h"

#include <algorithm>
#include <cstring>

namespace {

// The remainder of a negative index is negative in C++, so the size is added and the remainder
// taken again: index -1 of size 4 gives -1, then 3. The size must be above zero.
int64_t Wrap(int64_t p_iIndex, int64_t p_iSize)
{
    return (p_iIndex % p_iSize + p_iSize) % p_iSize;
}

YColor Fetch(const YImage& p_krImage, int64_t p_iX, int64_t p_iY)
{
    const int64_t iX = Wrap(p_iX, p_krImage.GetWidth());
    const int64_t iY = Wrap(p_iY, p_krImage.GetHeight());
    uint32_t iValue;
    std::memcpy(&iValue, p_krImage.GetPixels() + (iY * p_krImage.GetWidth() + iX) * 4, 4);
    return YColor(iValue);
}

// Bilinear sample of a 32-bit image at a real position; the image repeats
// beyond its edges, so x = width - 0.5 blends the last column with the
// first.
YColor Sample(const YImage& p_krImage, float p_fX, float p_fY)
{
    const int64_t iX0 = static_cast<int64_t>(p_fX);
    const int64_t iY0 = static_cast<int64_t>(p_fY);
    // Weights count in 256ths and grow as the position nears iX0: x = 2.25 gives (3 - 2.25) * 256
    // = 192, and a whole position gives 256.
    const int32_t iWeightX = static_cast<int32_t>((static_cast<float>(iX0) + 1.0f - p_fX) * 256.0f);
    const int32_t iWeightY = static_cast<int32_t>((static_cast<float>(iY0) + 1.0f - p_fY) * 256.0f);
    YColor xTop;
    YColor xBottom;
    YColor xResult;
    Fetch(p_krImage, iX0, iY0).Blend(xTop, Fetch(p_krImage, iX0 + 1, iY0), iWeightX);
    Fetch(p_krImage, iX0, iY0 + 1).Blend(xBottom, Fetch(p_krImage, iX0 + 1, iY0 + 1), iWeightX);
    return xTop.Blend(xResult, xBottom, iWeightY);
}

// Sums of the samples covering one destination pixel.
struct CSampleSum
{
    int64_t m_viSum[4] = {};  // blue, green, red, alpha
    int64_t m_iCount = 0;

    void Add(YColor p_xColor)
    {
        m_viSum[0] += p_xColor.GetBlue();
        m_viSum[1] += p_xColor.GetGreen();
        m_viSum[2] += p_xColor.GetRed();
        m_viSum[3] += p_xColor.GetAlpha();
        ++m_iCount;
    }

    // Each channel's average, rounded half up.
    YColor Average() const
    {
        int32_t viAverage[4];
        for (int32_t c = 0; c < 4; ++c) {
            // Adding half the count rounds the division: a sum of 5 over 2 samples gives (5 + 1) /
            // 2 = 3. The count must not be zero, which AverageSpan ensures.
            viAverage[c] = static_cast<int32_t>((m_viSum[c] + m_iCount / 2) / m_iCount);
        }
        return YColor(viAverage[2], viAverage[1], viAverage[0], viAverage[3]);
    }
};

// Samples at every whole step from the start while below the end; a span
// too narrow for the float's precision still gets its first sample.
YColor AverageSpan(const YImage& p_krImage, float p_fX0, float p_fX1, float p_fY0, float p_fY1)
{
    CSampleSum xSum;
    // A span from 6.0 to 8.0 is sampled at 6 and 7; one from 0.5 to 1.0, as when enlarging
    // twofold, only at 0.5.
    for (int64_t i = 0; p_fX0 + static_cast<float>(i) < p_fX1; ++i) {
        for (int64_t j = 0; p_fY0 + static_cast<float>(j) < p_fY1; ++j) {
            xSum.Add(Sample(p_krImage, p_fX0 + static_cast<float>(i), p_fY0 + static_cast<float>(j)));
        }
    }
    if (xSum.m_iCount == 0) {
        xSum.Add(Sample(p_krImage, p_fX0, p_fY0));
    }
    return xSum.Average();
}

bool Holds32BitPixels(const YImage& p_krImage)
{
    return p_krImage.GetBytesPerPixel() == 4 && p_krImage.GetPixels() != nullptr && p_krImage.GetWidth() > 0 &&
           p_krImage.GetHeight() > 0;
}

bool Inside(const YRct& p_krRect, const YImage& p_krImage)
{
    return p_krRect.left >= 0 && p_krRect.top >= 0 && p_krRect.right <= p_krImage.GetWidth() &&
           p_krRect.bottom <= p_krImage.GetHeight();
}

int64_t Width(const YRct& p_krRect)
{
    // Widened before subtracting, so edges far apart cannot overflow 32 bits.
    return static_cast<int64_t>(p_krRect.right) - p_krRect.left;
}

int64_t Height(const YRct& p_krRect)
{
    return static_cast<int64_t>(p_krRect.bottom) - p_krRect.top;
}

void CopyRect(const YImage& p_krSource, YImage& p_rxDest, const YRct& p_krSourceRect, const YRct& p_krDestRect)
{
    const size_t iRowBytes = static_cast<size_t>(Width(p_krSourceRect)) * 4;
    for (int64_t y = 0; y < Height(p_krSourceRect); ++y) {
        const uint8_t* pkFrom =
            p_krSource.GetPixels() + ((p_krSourceRect.top + y) * p_krSource.GetWidth() + p_krSourceRect.left) * 4;
        uint8_t* pTo = p_rxDest.GetPixels() + ((p_krDestRect.top + y) * p_rxDest.GetWidth() + p_krDestRect.left) * 4;
        std::memmove(pTo, pkFrom, iRowBytes);
    }
}

}  // namespace

bool YImage::Scale(YImage& p_rxDest, const YRct& p_krSource, const YRct& p_krDest) const
{
    if (!Holds32BitPixels(*this) || !Holds32BitPixels(p_rxDest) || Width(p_krSource) <= 0 || Height(p_krSource) <= 0 ||
        Width(p_krDest) <= 0 || Height(p_krDest) <= 0) {
        return false;
    }
    if (Width(p_krSource) == Width(p_krDest) && Height(p_krSource) == Height(p_krDest)) {
        // The plain copy neither wraps nor clips, so both rectangles must lie wholly inside their
        // images.
        if (!Inside(p_krSource, *this) || !Inside(p_krDest, p_rxDest)) {
            return false;
        }
        CopyRect(*this, p_rxDest, p_krSource, p_krDest);
        return true;
    }
    const float fScaleX = static_cast<float>(Width(p_krSource)) / static_cast<float>(Width(p_krDest));
    const float fScaleY = static_cast<float>(Height(p_krSource)) / static_cast<float>(Height(p_krDest));
    // Destination pixels outside the image are skipped.
    const int32_t iTop = std::max(p_krDest.top, 0);
    const int32_t iBottom = std::min(p_krDest.bottom, p_rxDest.GetHeight());
    const int32_t iLeft = std::max(p_krDest.left, 0);
    const int32_t iRight = std::min(p_krDest.right, p_rxDest.GetWidth());
    for (int32_t y = iTop; y < iBottom; ++y) {
        // Counted from the rectangle's own top, not the clipped one, so a cut-off part does not
        // shift the picture: with top = -10, image row 0 is row 10 of the rectangle.
        const float fRow = static_cast<float>(static_cast<int64_t>(y) - p_krDest.top);
        const float fY0 = static_cast<float>(p_krSource.top) + fRow * fScaleY;
        const float fY1 = static_cast<float>(p_krSource.top) + (fRow + 1.0f) * fScaleY;
        uint8_t* pRow = p_rxDest.GetPixels() + static_cast<int64_t>(y) * p_rxDest.GetWidth() * 4;
        for (int32_t x = iLeft; x < iRight; ++x) {
            const float fColumn = static_cast<float>(static_cast<int64_t>(x) - p_krDest.left);
            const float fX0 = static_cast<float>(p_krSource.left) + fColumn * fScaleX;
            // The end uses the same formula as the next column's start, so neighbouring spans
            // meet. Shrinking 100 columns to 50 gives fScaleX = 2, and column 3 covers 6.0 to 8.0.
            const float fX1 = static_cast<float>(p_krSource.left) + (fColumn + 1.0f) * fScaleX;
            const uint32_t iValue = AverageSpan(*this, fX0, fX1, fY0, fY1).GetARGB();
            std::memcpy(pRow + static_cast<int64_t>(x) * 4, &iValue, 4);
        }
    }
    return true;
}
