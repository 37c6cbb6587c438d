/*
 * Measures text and renders it to 32-bit ARGB images through GDI, on one bitmap shared by all
 * calls. GDI writes text coverage into the green channel and shadow coverage into blue, and a
 * final pass turns the two into real colours. The returned STextImage points into the shared
 * bitmap, so it is good only until the next render, and calls must not overlap. Rendering needs a
 * font that is a CGdiBmpFont.
 */
#include "wefa/wefaUtf8.h"
#include "wefaPlatformText.h"
#include "win/wefaGdiFont.h"

#include <algorithm>
#include <vector>

namespace Weve {

namespace {
// The shared 32-bit canvas text is rasterised into; grows, never shrinks.
class CGdiTextCanvas
{
public:
    bool Reserve(int32_t p_iWidth, int32_t p_iHeight)
    {
        if (m_hDC == nullptr) {
            m_hDC = CreateCompatibleDC(nullptr);
        }
        if (m_hDC == nullptr) {
            return false;
        }
        if (m_hBitmap != nullptr && m_iWidth >= p_iWidth && m_iHeight >= p_iHeight) {
            return true;
        }
        // A bitmap has to be out of the device context before it can be deleted.
        if (m_hBitmap != nullptr) {
            SelectObject(m_hDC, m_hOldBitmap);
            DeleteObject(m_hBitmap);
        }
        // Leaves at least 33 spare pixels, which saves reallocations for slightly larger text: 100
        // becomes 96 + 64 = 160.
        m_iWidth = (p_iWidth & ~31) + 64;
        m_iHeight = (p_iHeight & ~31) + 64;
        BITMAPINFO xInfo = {};
        xInfo.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        xInfo.bmiHeader.biWidth = m_iWidth;
        // The negative height makes row 0 the top one; 32-bit rows carry no padding, so m_iWidth
        // is also the stride.
        xInfo.bmiHeader.biHeight = -m_iHeight;
        xInfo.bmiHeader.biPlanes = 1;
        xInfo.bmiHeader.biBitCount = 32;
        xInfo.bmiHeader.biCompression = BI_RGB;
        void* pBits = nullptr;
        m_hBitmap = CreateDIBSection(m_hDC, &xInfo, DIB_RGB_COLORS, &pBits, nullptr, 0);
        m_pPixels = static_cast<uint32_t*>(pBits);
        if (m_hBitmap == nullptr) {
            m_iWidth = m_iHeight = 0;
            return false;
        }
        m_hOldBitmap = SelectObject(m_hDC, m_hBitmap);
        return true;
    }

    HDC m_hDC = nullptr;
    HBITMAP m_hBitmap = nullptr;
    HGDIOBJ m_hOldBitmap = nullptr;
    // Belongs to m_hBitmap and changes whenever Reserve replaces it.
    uint32_t* m_pPixels = nullptr;
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
};

CGdiTextCanvas& TextCanvas()
{
    static CGdiTextCanvas s_xCanvas;
    return s_xCanvas;
}

// Gives null for a null font or one that is not a CGdiBmpFont.
HFONT TextCanvasFont(CFont* p_pxFont)
{
    auto* pxGdi = dynamic_cast<CGdiBmpFont*>(p_pxFont);
    return pxGdi != nullptr ? pxGdi->GetHandle() : nullptr;
}

// Averages each blue value with its left, upper and upper-left neighbours. Rows run bottom up so
// that the row above is still unsoftened, while the left neighbour is already done and carries the
// blur rightwards: a lone 255 becomes 63 and passes 15 to its right. Starting at row 10 keeps the
// indices from going below 0.
void TextCanvasSoften(uint32_t* p_pPixels, int32_t p_iStride, int32_t p_iCX, int32_t p_iCY)
{
    const auto Blue = [&](int64_t p_iIndex) { return static_cast<int32_t>(p_pPixels[p_iIndex] & 0xFF); };
    for (int32_t iY = p_iCY + 10; iY >= 10; --iY) {
        for (int32_t iX = 0; iX <= p_iCX + 15; ++iX) {
            const int64_t i = static_cast<int64_t>(iY) * p_iStride + iX;
            p_pPixels[i] =
                static_cast<uint32_t>((Blue(i - p_iStride - 1) + Blue(i - 1) + Blue(i - p_iStride) + Blue(i)) / 4);
        }
    }
}
}  // namespace

int32_t WefaGdiTextWidth(CFont* p_pxFont, const YStr& p_krText)
{
    CGdiTextCanvas& rxCanvas = TextCanvas();
    // Measuring needs only the device context, so the smallest canvas will do.
    if (!rxCanvas.Reserve(1, 1)) {
        return 0;
    }
    std::vector<uint16_t> aiWide;
    Utf8ToWide(p_krText, aiWide, false);
    HGDIOBJ hOld = SelectObject(rxCanvas.m_hDC, TextCanvasFont(p_pxFont));
    SIZE xSize = {};
    GetTextExtentPoint32W(rxCanvas.m_hDC, reinterpret_cast<LPCWSTR>(aiWide.data()), static_cast<int>(aiWide.size()),
                          &xSize);
    SelectObject(rxCanvas.m_hDC, hOld);
    return xSize.cx;
}

bool WefaGdiRenderText(CFont* p_pxFont, const YStr& p_krText, const YColor& p_krShadow, const YColor& p_krColor,
                       int32_t p_iSkip, int32_t p_iMaxWidth, STextImage& po_rxImage)
{
    CGdiTextCanvas& rxCanvas = TextCanvas();
    HFONT hFont = TextCanvasFont(p_pxFont);
    if (hFont == nullptr || !rxCanvas.Reserve(1, 1)) {
        return false;
    }
    std::vector<uint16_t> aiWide;
    Utf8ToWide(p_krText, aiWide, false);
    const auto* pkWide = reinterpret_cast<LPCWSTR>(aiWide.data());
    const int iCount = static_cast<int>(aiWide.size());
    HGDIOBJ hOldFont = SelectObject(rxCanvas.m_hDC, hFont);
    SIZE xSize = {};
    TEXTMETRICA xMetrics = {};
    const bool bMeasured = GetTextExtentPoint32W(rxCanvas.m_hDC, pkWide, iCount, &xSize) != 0 &&
                           GetTextMetricsA(rxCanvas.m_hDC, &xMetrics) != 0;
    // Only the part that reaches the clip is rasterised.
    const int32_t iCX = std::min<int32_t>(std::max<int32_t>(xSize.cx - p_iSkip, 0), p_iMaxWidth);
    const int32_t iCY = std::min<int32_t>(xSize.cy, 4 * kiMaxFontSize);
    // The 30 extra pixels hold the offset of 10 and the softened shadow around the text. Reserve
    // may swap the bitmap, so the pixel pointer and stride are read after it; the font stays
    // selected, as the device context is kept.
    if (!bMeasured || iCX <= 0 || iCY <= 0 || !rxCanvas.Reserve(iCX + 30, iCY + 30)) {
        SelectObject(rxCanvas.m_hDC, hOldFont);
        return false;
    }
    HDC hDC = rxCanvas.m_hDC;
    uint32_t* pPixels = rxCanvas.m_pPixels;
    const int32_t iStride = rxCanvas.m_iWidth;
    // GDI queues its drawing, so it is flushed before the pixels are touched directly.
    GdiFlush();
    std::fill(pPixels, pPixels + static_cast<int64_t>(iStride) * rxCanvas.m_iHeight, 0u);
    SetBkMode(hDC, TRANSPARENT);
    const bool bShadow = p_krShadow.GetARGB() != 0;
    // Shifts the text so that its column p_iSkip lands on canvas column 10.
    const int32_t iOrigin = 10 - p_iSkip;
    if (bShadow) {
        SetTextColor(hDC, RGB(0, 0, 255));
        // Five copies a pixel apart thicken the shadow before it is softened.
        const int aiOffsets[5][2] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        for (const auto& rkOffset : aiOffsets) {
            TextOutW(hDC, iOrigin + rkOffset[0], 10 + rkOffset[1], pkWide, iCount);
        }
        GdiFlush();
        TextCanvasSoften(pPixels, iStride, iCX, iCY);
    }
    SetTextColor(hDC, RGB(0, 255, 0));
    TextOutW(hDC, iOrigin, 10, pkWide, iCount);
    GdiFlush();
    SelectObject(hDC, hOldFont);
    // A shadow widens the image by 5 pixels on each side.
    const int32_t iFrom = bShadow ? 5 : 10;
    const int32_t iRows = bShadow ? iCY + 10 : iCY;
    const int32_t iColumns = bShadow ? iCX + 10 : iCX;
    for (int32_t iY = iFrom; iY < iFrom + iRows; ++iY) {
        for (int32_t iX = iFrom; iX < iFrom + iColumns; ++iX) {
            uint32_t& riPixel = pPixels[static_cast<int64_t>(iY) * iStride + iX];
            const int32_t iG = (riPixel >> 8) & 0xFF, iB = riPixel & 0xFF;
            if (iG != 0 && bShadow) {
                // Text over shadow: green 128 with text 200 and shadow 0 gives 25600 >> 8 = 100.
                // The alpha is the text colour's own.
                const auto Mix = [iG](int32_t p_iT, int32_t p_iS) { return (iG * p_iT + (255 - iG) * p_iS) >> 8; };
                riPixel = YColor(Mix(p_krColor.GetRed(), p_krShadow.GetRed()),
                                 Mix(p_krColor.GetGreen(), p_krShadow.GetGreen()),
                                 Mix(p_krColor.GetBlue(), p_krShadow.GetBlue()), p_krColor.GetAlpha())
                              .GetARGB();
            } else if (iG != 0) {
                // Without a shadow, coverage becomes the alpha and the text colour's own alpha is
                // not used.
                riPixel = YColor(p_krColor.GetRed(), p_krColor.GetGreen(), p_krColor.GetBlue(), iG).GetARGB();
            } else if (iB != 0 && bShadow) {
                riPixel = YColor(p_krShadow.GetRed(), p_krShadow.GetGreen(), p_krShadow.GetBlue(),
                                 (p_krShadow.GetAlpha() * iB) >> 8)
                              .GetARGB();
            } else {
                riPixel = 0;
            }
        }
    }
    po_rxImage.m_pkPixels = pPixels + static_cast<int64_t>(iFrom) * iStride + iFrom;
    po_rxImage.m_iStride = iStride;
    po_rxImage.m_iWidth = iColumns;
    po_rxImage.m_iHeight = iRows;
    // Offsets are relative to the start of the text on its baseline, so the skip is added back and
    // the ascent taken off: an ascent of 12 with a shadow gives -17.
    po_rxImage.m_iOffsetX = (bShadow ? -5 : 0) + p_iSkip;
    po_rxImage.m_iOffsetY = (bShadow ? -5 : 0) - xMetrics.tmAscent;
    return true;
}

}  // namespace Weve
