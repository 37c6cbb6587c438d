#include "clnCardPaint.h"

#include <algorithm>
#include <cstring>

namespace cln::card {

namespace {

constexpr int64_t kiMaxSide = 16384;
constexpr int64_t kiMaxPixels = int64_t{1} << 26;

uint8_t* PixelAt(YImage& p_rxImage, int64_t p_iX, int64_t p_iY)
{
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
    return (p_iColour * p_iWeight + p_iTarget * (256 - p_iWeight)) / 256;
}

void BarPixel(uint8_t* p_pTarget, const uint8_t* p_pkSource, int32_t p_iPercent, const int32_t* p_pkColour)
{
    const int64_t iB = p_pkSource[0], iG = p_pkSource[1], iR = p_pkSource[2];
    const bool bMarker = iR > 2 * (iG + iB);
    int64_t aiColour[3] = {iR, iG, iB};
    int64_t iWeight = p_pkSource[3];
    if (p_pkColour != nullptr && bMarker) {
        aiColour[0] = p_pkColour[0];
        aiColour[1] = p_pkColour[1];
        aiColour[2] = p_pkColour[2];
        iWeight = p_pkColour[3];
    } else if (p_pkColour == nullptr && bMarker) {
        aiColour[0] = p_iPercent < 50 ? 5 * p_iPercent : 255;
        aiColour[1] = p_iPercent < 50 ? 255 : 505 - 5 * p_iPercent;
        aiColour[2] = 0;
    }
    const int64_t iRed = Mix(aiColour[0], p_pTarget[2], iWeight);
    const int64_t iGreen = Mix(aiColour[1], p_pTarget[1], iWeight);
    // The health bar stores red and green exchanged.
    const bool bSwap = p_pkColour == nullptr;
    p_pTarget[0] = Channel(Mix(aiColour[2], p_pTarget[0], iWeight));
    p_pTarget[1] = Channel(bSwap ? iRed : iGreen);
    p_pTarget[2] = Channel(bSwap ? iGreen : iRed);
    p_pTarget[3] = Channel(std::max<int64_t>(iWeight, p_pTarget[3]));
}

}  // namespace

bool CanvasSizeAllowed(int64_t p_iWidth, int64_t p_iHeight)
{
    return p_iWidth > 0 && p_iHeight > 0 && p_iWidth <= kiMaxSide && p_iHeight <= kiMaxSide &&
           p_iWidth * p_iHeight <= kiMaxPixels;
}

void DrawPiece(YImage& p_rxCanvas, const SPiece& p_krPiece, int64_t p_iWidth, int64_t p_iHeight, int32_t p_iOpacity)
{
    SSpan xSpan{p_krPiece.m_xOffset.x, p_krPiece.m_xOffset.y, p_krPiece.m_xOffset.x + p_iWidth,
                p_krPiece.m_xOffset.y + p_iHeight};
    if (!xSpan.Clip(p_rxCanvas.GetWidth(), p_rxCanvas.GetHeight())) {
        return;
    }
    // The source counts from the cut-out's own corner, whatever was clipped.
    for (int64_t k = 0; k < xSpan.m_iBottom - xSpan.m_iTop; ++k) {
        for (int64_t j = 0; j < xSpan.m_iRight - xSpan.m_iLeft; ++j) {
            const uint8_t* pkSource = PixelAt(*p_krPiece.m_pkImage, j, k);
            const int64_t iU = static_cast<int64_t>(p_iOpacity) * pkSource[3] / 256;
            if (iU == 0) {
                continue;
            }
            uint8_t* pTarget = PixelAt(p_rxCanvas, xSpan.m_iLeft + j, xSpan.m_iTop + k);
            for (int32_t c = 0; c < 3; ++c) {
                pTarget[c] = Channel((pTarget[c] * (256 - iU) + pkSource[c] * iU) / 256);
            }
            pTarget[3] = Channel(std::max<int64_t>(iU, pTarget[3]));
        }
    }
}

void DrawBar(YImage& p_rxCanvas, const SPiece& p_krPiece, int32_t p_iPercent, const int32_t* p_pkColour)
{
    const int32_t iPercent = std::clamp(p_iPercent, 0, 100);
    const int64_t iSlice = static_cast<int64_t>(p_krPiece.m_pkImage->GetWidth()) * iPercent / 100;
    SSpan xSpan{p_krPiece.m_xOffset.x, p_krPiece.m_xOffset.y, p_krPiece.m_xOffset.x + iSlice,
                p_krPiece.m_xOffset.y + static_cast<int64_t>(p_krPiece.m_pkImage->GetHeight())};
    if (!xSpan.Clip(std::min<int64_t>(iSlice, p_rxCanvas.GetWidth()), p_rxCanvas.GetHeight())) {
        return;
    }
    for (int64_t k = 0; k < xSpan.m_iBottom - xSpan.m_iTop; ++k) {
        for (int64_t j = 0; j < xSpan.m_iRight - xSpan.m_iLeft; ++j) {
            const uint8_t* pkSource = PixelAt(*p_krPiece.m_pkImage, j, k);
            if (pkSource[3] != 0) {
                BarPixel(PixelAt(p_rxCanvas, xSpan.m_iLeft + j, xSpan.m_iTop + k), pkSource, iPercent, p_pkColour);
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
    return bSourceInside && bTargetInside && p_krCutOut.Scale(p_rxCanvas, s, YRct(0, 0, p_iWidth, p_iHeight));
}

bool FillCanvas(YImage& p_rxCanvas, const YImage& p_krCutOut, const YPnt& p_krPoint, int32_t p_iWidth,
                int32_t p_iHeight)
{
    if (!CanvasSizeAllowed(p_iWidth, p_iHeight) || !p_rxCanvas.Create(p_iWidth, p_iHeight, 32)) {
        return false;
    }
    p_rxCanvas.FillRect(YRct(0, 0, p_iWidth, p_iHeight), p_krCutOut.GetPixel(p_krPoint.x, p_krPoint.y).GetARGB());
    return true;
}

}  // namespace cln::card
