/*
 * Rasterises one subtitle line in two stages: the toolkit paints it into a 16-bit memory bitmap,
 * then each pixel is widened to 32 bits for the caller's block. The width has to be measured
 * first, since it sets the size of both buffers.
 */
#include "clnSeqFilterText.h"

#include "wefa/wefaBitmapDevice.h"
#include "wefa/wefaVisualization.h"
#include "yem/yColor.h"

#include <algorithm>

namespace {

// Wider lines are cut by the subtitle texture anyway.
constexpr int32_t kiSeqMaxLineWidth = 4096;

// The memory device keeps 4 bits a channel.
uint32_t SeqWiden4444(uint16_t p_iPixel)
{
    // Multiplying by 17 spreads 0 to 15 evenly over 0 to 255: 15 gives 255 and 8 gives 136.
    // Channel order is kept, so 0xF00F becomes 0xFF0000FF.
    uint32_t iOut = 0;
    for (int32_t iChannel = 0; iChannel < 4; ++iChannel) {
        iOut |= ((p_iPixel >> (iChannel * 4)) & 0xFu) * 17u << (iChannel * 8);
    }
    return iOut;
}

}  // namespace

namespace cln {

bool SeqDrawSkinLine(const Weve::CVisualization& p_krSkin, const YStr& p_krLine, uint32_t p_iColour,
                     SeqTextBlock& po_rxBlock)
{
    Weve::CFont* pxFont = p_krSkin.GetFont(kiSeqSubTitleFont);
    int32_t iCell = 0;
    int32_t iAscent = 0;
    int32_t iDescent = 0;
    p_krSkin.GetFontMetrics(kiSeqSubTitleFont, iCell, iAscent, iDescent);
    if (pxFont == nullptr || iCell <= 0) {
        return false;
    }
    // Measuring needs a device too, so a one-pixel bitmap serves before the real size is known.
    uint16_t iProbe = 0;
    Weve::CBitmapDevice xMeasure(&iProbe, 1, 1, 1);
    const int32_t iWidth = std::clamp(xMeasure.GetTextWidth(pxFont, p_krLine), 0, kiSeqMaxLineWidth);
    std::vector<uint16_t> viPixels(static_cast<size_t>(iWidth) * static_cast<size_t>(iCell), 0);
    po_rxBlock.m_iWidth = iWidth;
    po_rxBlock.m_iHeight = iCell;
    po_rxBlock.m_iPitch = iWidth;
    po_rxBlock.m_vPixels.assign(viPixels.size(), 0u);
    // An empty line succeeds with no pixels but keeps the cell height, so it can still take up a
    // row.
    if (iWidth == 0) {
        return true;
    }
    Weve::CBitmapDevice xDevice(viPixels.data(), iWidth, iCell, iWidth);
    xDevice.BeginPaint();
    xDevice.DrawText(pxFont, 0, iAscent, p_krLine, YColor(p_iColour));
    xDevice.EndPaint(true);
    std::transform(viPixels.begin(), viPixels.end(), po_rxBlock.m_vPixels.begin(),
                   [](uint16_t p_iPixel) { return p_iPixel == 0 ? 0u : SeqWiden4444(p_iPixel); });
    return true;
}

}  // namespace cln
