// Background painting, skin updates and rendering a window into a bitmap.
#include "wefa/wefaBitmap.h"
#include "wefa/wefaBitmapDevice.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaVisualization.h"
#include "wefa/wefaWindow.h"

#include <algorithm>

namespace Weve {

// The skin sets the flag through UpdateVisualization. While it is set, the window draws no
// background of its own and what lies beneath stays visible.
void CWindow::Paint(CPaintContext& p_rxContext)
{
    if (!HasFlag(WF_AllWndsTransparent)) {
        PaintBackground(p_rxContext);
    }
}

void CWindow::PaintBackground(CPaintContext& p_rxContext) const
{
    const YRct xRect(0, 0, m_iWidth, m_iHeight);
    // A background type other than BT_Normal and BT_Color paints nothing, and so does BT_Normal
    // when the device has no skin for m_xVisualization.
    if (m_iBackgroundType == BT_Normal) {
        const CVisualization* pxSkin =
            CVisualizationMgr::Get().GetVisualization(p_rxContext.GetDevice(), m_xVisualization);
        if (pxSkin != nullptr) {
            pxSkin->FillBackground(p_rxContext, xRect, 0);
        }
    } else if (m_iBackgroundType == BT_Color) {
        p_rxContext.FillRect(xRect, m_xBackgroundColor, false);
    }
}

// Copies the skin's transparency into the flag that Paint tests. Without a device or a skin the
// flag keeps its last value, but the resize and the repaint still follow and the result is true
// either way.
bool CWindow::UpdateVisualization()
{
    CDevAbstraction* pxDevice = GetDevice();
    if (pxDevice != nullptr) {
        const CVisualization* pxSkin = CVisualizationMgr::Get().GetVisualization(pxDevice, m_xVisualization);
        if (pxSkin != nullptr) {
            SetFlag(WF_AllWndsTransparent, pxSkin->GetAllWndsTransparent());
        }
    }
    FireResize();
    InvalidateWindow();
    return true;
}

namespace {
// Lowers the top four bits of each 16-bit pixel to the limit and keeps the other twelve. The
// rectangle is cut to the bitmap first, so it may reach past the edges.
void PaintCapAlpha(CBitmap& p_rxBitmap, const YRct& p_krRect, int32_t p_iLimit)
{
    uint16_t* pPixels = p_rxBitmap.GetPixelsForWrite();
    if (pPixels == nullptr) {
        return;
    }
    const int32_t iWidth = p_rxBitmap.GetWidth();
    const int32_t iLeft = std::max(p_krRect.left, 0);
    const int32_t iTop = std::max(p_krRect.top, 0);
    const int32_t iRight = std::min(p_krRect.right, iWidth);
    const int32_t iBottom = std::min(p_krRect.bottom, p_rxBitmap.GetHeight());
    // Scales a limit of 0 to 255 down to four bits: 128 becomes 8, so an alpha of 15 drops to 8
    // while 5 stays 5.
    const uint32_t iLimit = static_cast<uint32_t>(std::min(p_iLimit, 255)) >> 4;
    for (int32_t y = iTop; y < iBottom; ++y) {
        for (int32_t x = iLeft; x < iRight; ++x) {
            uint16_t& rPixel = pPixels[x + static_cast<int64_t>(y) * iWidth];
            const uint32_t iAlpha = std::min<uint32_t>(rPixel >> 12, iLimit);
            rPixel = static_cast<uint16_t>((rPixel & 0x0FFFu) | (iAlpha << 12));
        }
    }
}
}  // namespace

void CWindow::PaintToBitmap(CWindow* p_pxWindow, CBitmap& p_rxBitmap, int32_t p_iOffsetX, int32_t p_iOffsetY,
                            const YRct& p_krRect, int32_t p_iAlphaLimit)
{
    if (p_pxWindow == nullptr) {
        return;
    }
    CBitmapDevice xDevice(p_rxBitmap);
    CPaintContext xContext(&xDevice);
    // The rectangle is in window coordinates and the clip in bitmap coordinates: a left edge of 10
    // with an offset of 5 clips at 15. PaintCapAlpha needs the same shifted rectangle.
    const YRct xClip(p_krRect.left + p_iOffsetX, p_krRect.top + p_iOffsetY, p_krRect.right + p_iOffsetX,
                     p_krRect.bottom + p_iOffsetY);
    xContext.SetClip(xClip);
    xContext.SetOrigin(p_iOffsetX, p_iOffsetY);
    xDevice.BeginPaint();
    p_pxWindow->Paint(xContext);
    // A negative limit means no cap. The cap works on finished pixels, so it has to come after
    // Paint.
    if (p_iAlphaLimit >= 0) {
        PaintCapAlpha(p_rxBitmap, xClip, p_iAlphaLimit);
    }
    xDevice.EndPaint(true);
}

}  // namespace Weve
