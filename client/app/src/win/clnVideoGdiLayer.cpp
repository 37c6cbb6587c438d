/*
 * Plays a video in a window by decoding frames into memory and stretching them with GDI. The order
 * is Open, OpenBuffer, then ShowFrame for the frames, then Close; ShowFrame does nothing while the
 * buffer is empty.
 */
#include "win/clnVideoGdiLayer.h"

#include "clnAppLog.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"

namespace cln {

void CGdiVideoLayer::Close()
{
    m_xStream.Close();
    m_vBuffer.clear();
}

bool CGdiVideoLayer::OpenBuffer()
{
    RECT xClient = {};
    if (!m_xStream.IsOpen() || m_hWnd == nullptr || !GetClientRect(m_hWnd, &xClient) || xClient.right <= 0 ||
        xClient.bottom <= 0) {
        ZEM::LogPrint(kpkAppChannel, kiLogWarn, "no window to show the video on");
        return false;
    }
    // The widening to size_t comes first, so the product is not computed in 32 bits where size_t
    // is wider. A 640 x 480 video takes 1,228,800 bytes.
    m_vBuffer.assign(size_t(m_xStream.GetWidth()) * m_xStream.GetHeight() * 4, 0);
    return true;
}

void CGdiVideoLayer::ShowFrame()
{
    const uint32_t iW = m_xStream.GetWidth(), iH = m_xStream.GetHeight();
    // The checks run in order: a frame is copied only once decoded. On failure the window keeps
    // its picture and the count stays.
    if (m_vBuffer.empty() || !m_xStream.DoFrame() ||
        !m_xStream.CopyToBufferRect(m_vBuffer.data(), iW * 4, iH, 0, 0, iW, iH)) {
        return;
    }
    RECT xClient = {};
    HDC hDC = GetDC(m_hWnd);
    if (hDC == nullptr || !GetClientRect(m_hWnd, &xClient)) {
        if (hDC != nullptr) {
            // A context from GetDC must be released on this way out too.
            ReleaseDC(m_hWnd, hDC);
        }
        return;
    }
    BITMAPINFO xInfo = {};
    xInfo.bmiHeader.biSize = sizeof xInfo.bmiHeader;
    xInfo.bmiHeader.biWidth = static_cast<LONG>(iW);
    // Negative: rows from the top, as the frame stores them.
    xInfo.bmiHeader.biHeight = -static_cast<LONG>(iH);
    xInfo.bmiHeader.biPlanes = 1;
    xInfo.bmiHeader.biBitCount = 32;
    xInfo.bmiHeader.biCompression = BI_RGB;
    SetStretchBltMode(hDC, COLORONCOLOR);
    StretchDIBits(hDC, 0, 0, xClient.right, xClient.bottom, 0, 0, static_cast<int>(iW), static_cast<int>(iH),
                  m_vBuffer.data(), &xInfo, DIB_RGB_COLORS, SRCCOPY);
    ReleaseDC(m_hWnd, hDC);
    ++m_iShown;
}

}  // namespace cln
