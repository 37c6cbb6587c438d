/*
 * Draws cut-outs and bars onto a canvas, scales a rectangle into one, and creates canvases of a
 * single colour. DrawPiece and DrawBar share one path: SSpan clips the target rectangle to the
 * canvas, then source and target pointers from PixelAt walk the rows together. Blend weights count
 * in 256ths, where 0 keeps the target and 256 replaces it. Alpha isn't blended; it becomes the
 * larger of the weight and the target's own alpha.
 */
#include "clnCardPaint.h"

#include <algorithm>
#include <cstring>

namespace cln::card {

namespace {

constexpr int64_t kiMaxSide = 16384;
// Tighter than the side bound for large canvases: at the full width of 16384, at most 4096 rows
// are allowed.
constexpr int64_t kiMaxPixels = int64_t{1} << 26;

uint8_t* PixelAt(YImage& p_rxImage, int64_t p_iX, int64_t p_iY)
{
    // The 64-bit coordinates make the whole index 64-bit. Nothing is checked here, so callers must
    // clip first.
    return p_rxImage.GetPixels() + (p_iY * p_rxImage.GetWidth() + p_iX) * 4;
}

const uint8_t* PixelAt(const YImage& p_krImage, int64_t p_iX, int64_t p_iY)
{
    return p_krImage.GetPixels() + (p_iY * p_krImage.GetWidth() + p_iX) * 4;
}

uint8_t Channel(int64_t p_iValue)
{
    return static_cast<uint8_t>(std::clamp<int64_t>(p_iValue, 0, 255));
}

// The canvas part of the rectangle, and whether anything is left.
struct SSpan
{
    int64_t m_iLeft, m_iTop, m_iRight, m_iBottom;

    bool Clip(int64_t p_iRight, int64_t p_iBottom)
    {
        // Right and bottom are exclusive. A span from -5 to 20 on a canvas 16 wide becomes 0 to
        // 16; a span wholly outside ends with left not below right and gives false.
        m_iLeft = std::max<int64_t>(m_iLeft, 0);
        m_iTop = std::max<int64_t>(m_iTop, 0);
        m_iRight = std::min(m_iRight, p_iRight);
        m_iBottom = std::min(m_iBottom, p_iBottom);
        return m_iLeft < m_iRight && m_iTop < m_iBottom;
    }
};

// Per channel (c x w + target x (256 - w)) / 256 with 64-bit sums.
int64_t Mix(int64_t p_iColour, int64_t p_iTarget, int64_t p_iWeight)
{
    // A weight outside 0..256 carries the result past the byte range, so the caller has to clamp
    // it.
    return (p_iColour * p_iWeight + p_iTarget * (256 - p_iWeight)) / 256;
}

// The health bar: the marker colour by percent; the stored pixel has red
// and green exchanged. Every value is a byte here, so 32 unsigned bits do.
void HealthPixel(uint8_t* p_pTarget, const uint8_t* p_pkSource, int32_t p_iPercent)
{
    const uint32_t iB = p_pkSource[0], iG = p_pkSource[1], iR = p_pkSource[2], iW = p_pkSource[3];
    uint32_t aiColour[3] = {iR, iG, iB};
    // A marker is a strongly red pixel: R, G, B of 200, 40, 40 passes since 200 > 160, while 200,
    // 60, 50 fails against 220. The colour runs from (0, 255, 0) at 0 percent through (255, 255,
    // 0) at 50 to (255, 5, 0) at 100; after the exchange below, the stored pixel goes from red
    // through yellow to green. DrawBar holds the percent to 0..100, which keeps 505 - 5 x percent
    // from wrapping.
    if (iR > 2 * (iG + iB)) {
        const uint32_t iPercent = static_cast<uint32_t>(p_iPercent);
        aiColour[0] = iPercent < 50 ? 5 * iPercent : 255;
        aiColour[1] = iPercent < 50 ? 255 : 505 - 5 * iPercent;
        aiColour[2] = 0;
    }
    // Both are computed before either is stored, because each lands in the byte the other one
    // reads. The exchange applies to pixels that aren't markers as well.
    const uint32_t iRed = (aiColour[0] * iW + p_pTarget[2] * (256 - iW)) / 256;
    const uint32_t iGreen = (aiColour[1] * iW + p_pTarget[1] * (256 - iW)) / 256;
    p_pTarget[0] = static_cast<uint8_t>((aiColour[2] * iW + p_pTarget[0] * (256 - iW)) / 256);
    p_pTarget[1] = static_cast<uint8_t>(iRed);
    p_pTarget[2] = static_cast<uint8_t>(iGreen);
    p_pTarget[3] = static_cast<uint8_t>(std::max(iW, static_cast<uint32_t>(p_pTarget[3])));
}

// The coloured bar: the arguments (any int32) for marker pixels, in 64 bits.
void ColourBarPixel(uint8_t* p_pTarget, const uint8_t* p_pkSource, const int32_t* p_pkColour)
{
    const int64_t iB = p_pkSource[0], iG = p_pkSource[1], iR = p_pkSource[2];
    const bool bMarker = iR > 2 * (iG + iB);
    // The colour argument is red, green, blue, weight, turned here into byte order. For a marker
    // its fourth value replaces the source alpha as the weight, and red and green aren't
    // exchanged.
    const int64_t aiColour[3] = {bMarker ? p_pkColour[2] : iB, bMarker ? p_pkColour[1] : iG,
                                 bMarker ? p_pkColour[0] : iR};
    const int64_t iWeight = bMarker ? p_pkColour[3] : p_pkSource[3];
    for (int32_t c = 0; c < 3; ++c) {
        p_pTarget[c] = Channel(Mix(aiColour[c], p_pTarget[c], iWeight));
    }
    p_pTarget[3] = Channel(std::max<int64_t>(iWeight, p_pTarget[3]));
}

}  // namespace

bool CanvasSizeAllowed(int64_t p_iWidth, int64_t p_iHeight)
{
    // The sides are tested before the product, so the multiplication only sees values of at most
    // 16384 and can't overflow.
    return p_iWidth > 0 && p_iHeight > 0 && p_iWidth <= kiMaxSide && p_iHeight <= kiMaxSide &&
           p_iWidth * p_iHeight <= kiMaxPixels;
}

// The width and height must not exceed the piece's image, since only the canvas side is clipped.
void DrawPiece(YImage& p_rxCanvas, const SPiece& p_krPiece, int64_t p_iWidth, int64_t p_iHeight, int32_t p_iOpacity)
{
    SSpan xSpan{p_krPiece.m_xOffset.x, p_krPiece.m_xOffset.y, p_krPiece.m_xOffset.x + p_iWidth,
                p_krPiece.m_xOffset.y + p_iHeight};
    if (!xSpan.Clip(p_rxCanvas.GetWidth(), p_rxCanvas.GetHeight())) {
        return;
    }
    // The source counts from the cut-out's own corner, whatever was clipped.
    // Opacity 0..256 and bytes keep every sum within 32 unsigned bits.
    const uint32_t iOpacity = static_cast<uint32_t>(std::clamp(p_iOpacity, 0, 256));
    const int64_t iColumns = xSpan.m_iRight - xSpan.m_iLeft;
    for (int64_t k = 0; k < xSpan.m_iBottom - xSpan.m_iTop; ++k) {
        const uint8_t* pkSource = PixelAt(*p_krPiece.m_pkImage, 0, k);
        uint8_t* pTarget = PixelAt(p_rxCanvas, xSpan.m_iLeft, xSpan.m_iTop + k);
        for (int64_t j = 0; j < iColumns; ++j, pkSource += 4, pTarget += 4) {
            // Opacity 128 with source alpha 255 gives weight 127; a target of 100 under a source
            // of 200 then becomes 149. At weight 0 the target pixel, alpha included, stays as it
            // is.
            const uint32_t iU = iOpacity * pkSource[3] / 256;
            if (iU != 0) {
                pTarget[0] = static_cast<uint8_t>((pTarget[0] * (256 - iU) + pkSource[0] * iU) / 256);
                pTarget[1] = static_cast<uint8_t>((pTarget[1] * (256 - iU) + pkSource[1] * iU) / 256);
                pTarget[2] = static_cast<uint8_t>((pTarget[2] * (256 - iU) + pkSource[2] * iU) / 256);
                pTarget[3] = static_cast<uint8_t>(std::max<uint32_t>(iU, pTarget[3]));
            }
        }
    }
}

void DrawBar(YImage& p_rxCanvas, const SPiece& p_krPiece, int32_t p_iPercent, const int32_t* p_pkColour)
{
    const int32_t iPercent = std::clamp(p_iPercent, 0, 100);
    // Rounded down: an image 120 wide at 33 percent shows 39 columns. At 0 percent the slice is
    // empty, Clip gives false and nothing is drawn.
    const int64_t iSlice = static_cast<int64_t>(p_krPiece.m_pkImage->GetWidth()) * iPercent / 100;
    SSpan xSpan{p_krPiece.m_xOffset.x, p_krPiece.m_xOffset.y, p_krPiece.m_xOffset.x + iSlice,
                p_krPiece.m_xOffset.y + static_cast<int64_t>(p_krPiece.m_pkImage->GetHeight())};
    if (!xSpan.Clip(std::min<int64_t>(iSlice, p_rxCanvas.GetWidth()), p_rxCanvas.GetHeight())) {
        return;
    }
    const int64_t iColumns = xSpan.m_iRight - xSpan.m_iLeft;
    for (int64_t k = 0; k < xSpan.m_iBottom - xSpan.m_iTop; ++k) {
        const uint8_t* pkSource = PixelAt(*p_krPiece.m_pkImage, 0, k);
        uint8_t* pTarget = PixelAt(p_rxCanvas, xSpan.m_iLeft, xSpan.m_iTop + k);
        for (int64_t j = 0; j < iColumns; ++j, pkSource += 4, pTarget += 4) {
            // Needed for the coloured form above all: a marker's weight comes from the argument,
            // so without this test fully transparent pixels could be painted.
            if (pkSource[3] != 0) {
                if (p_pkColour == nullptr) {
                    HealthPixel(pTarget, pkSource, iPercent);
                } else {
                    ColourBarPixel(pTarget, pkSource, p_pkColour);
                }
            }
        }
    }
}

bool CopyRect(YImage& p_rxCanvas, const YImage& p_krCutOut, const YRct& p_krSource, int32_t p_iWidth, int32_t p_iHeight)
{
    const YRct& s = p_krSource;
    const bool bSourceInside = s.left >= 0 && s.top >= 0 && s.left < s.right && s.top < s.bottom &&
                               s.right <= p_krCutOut.GetWidth() && s.bottom <= p_krCutOut.GetHeight();
    const bool bTargetInside =
        p_iWidth > 0 && p_iHeight > 0 && p_iWidth <= p_rxCanvas.GetWidth() && p_iHeight <= p_rxCanvas.GetHeight();
    // Scale runs only when both rectangles have passed, and a failure of its own gives false too.
    return bSourceInside && bTargetInside && p_krCutOut.Scale(p_rxCanvas, s, YRct(0, 0, p_iWidth, p_iHeight));
}

bool FillCanvas(YImage& p_rxCanvas, const YImage& p_krCutOut, const YPnt& p_krPoint, int32_t p_iWidth,
                int32_t p_iHeight)
{
    // The bound is tested before Create, so a refused size leaves the old canvas in place.
    if (!CanvasSizeAllowed(p_iWidth, p_iHeight) || !p_rxCanvas.Create(p_iWidth, p_iHeight, 32)) {
        return false;
    }
    p_rxCanvas.FillRect(YRct(0, 0, p_iWidth, p_iHeight), p_krCutOut.GetPixel(p_krPoint.x, p_krPoint.y).GetARGB());
    return true;
}

}  // namespace cln::card
