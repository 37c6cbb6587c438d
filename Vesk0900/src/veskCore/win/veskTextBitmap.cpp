/*
 * Wraps the GDI objects needed to turn a string into pixels in memory. A font and a bitmap are
 * created first, then a painter selects both into its own device context, and the drawn pixels are
 * read through the bitmap's bits. The painter keeps neither object alive, so both must outlive it.
 */
#include "veskCore/win/veskTextBitmap.h"

namespace Vesk {

bool CTextFont::Create(const char* p_pkFace, int32_t p_iSize, int32_t p_iWeight)
{
    Free();
    m_hFont = CreateFontA(-p_iSize, 0, 0, 0, p_iWeight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, p_pkFace);
    return m_hFont != nullptr;
}

void CTextFont::Free()
{
    if (m_hFont != nullptr) {
        DeleteObject(m_hFont);
        m_hFont = nullptr;
    }
}

bool CTextBitmap::Create(int32_t p_iWidth, int32_t p_iHeight)
{
    Free();
    BITMAPINFO xInfo = {};
    xInfo.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    xInfo.bmiHeader.biWidth = p_iWidth;
    xInfo.bmiHeader.biHeight = -p_iHeight;
    xInfo.bmiHeader.biPlanes = 1;
    xInfo.bmiHeader.biBitCount = 24;
    xInfo.bmiHeader.biCompression = BI_RGB;
    HDC hScreen = GetDC(nullptr);
    HDC hDC = CreateCompatibleDC(hScreen);
    void* pBits = nullptr;
    m_hBitmap = CreateDIBSection(hDC, &xInfo, DIB_RGB_COLORS, &pBits, nullptr, 0);
    // The section doesn't depend on the device context it was made with, so that can go at once.
    DeleteDC(hDC);
    ReleaseDC(nullptr, hScreen);
    if (m_hBitmap == nullptr || pBits == nullptr) {
        // Also covers a handle that came without pixel memory, so a failed Create leaves the
        // object empty.
        Free();
        return false;
    }
    m_pBits = static_cast<uint8_t*>(pBits);
    m_iWidth = p_iWidth;
    m_iHeight = p_iHeight;
    // Rows of 24-bit DIBs are padded to 4 bytes; a 128-pixel row needs none.
    ZeroMemory(m_pBits, static_cast<size_t>(((p_iWidth * 3 + 3) & ~3) * p_iHeight));
    return true;
}

void CTextBitmap::Free()
{
    if (m_hBitmap != nullptr) {
        DeleteObject(m_hBitmap);
    }
    m_hBitmap = nullptr;
    m_pBits = nullptr;
    m_iWidth = 0;
    m_iHeight = 0;
}

CGdiTextPainter::CGdiTextPainter(CTextBitmap& p_rxBitmap, CTextFont& p_rxFont)
{
    // Without both objects m_hDC stays null: Measure then gives 0 by 0 and Draw does nothing.
    if (p_rxBitmap.Get() == nullptr || p_rxFont.Get() == nullptr) {
        return;
    }
    m_hDC = CreateCompatibleDC(nullptr);
    if (m_hDC == nullptr) {
        return;
    }
    // GDI lets a bitmap be selected into only one device context at a time, so two painters can't
    // share one bitmap.
    m_hOldBitmap = SelectObject(m_hDC, p_rxBitmap.Get());
    m_hOldFont = SelectObject(m_hDC, p_rxFont.Get());
    SetBkMode(m_hDC, TRANSPARENT);
    SetTextColor(m_hDC, RGB(255, 255, 255));
}

CGdiTextPainter::~CGdiTextPainter()
{
    if (m_hDC == nullptr) {
        return;
    }
    // The old objects go back in first, because GDI objects must not be deleted while they are
    // selected into a device context.
    SelectObject(m_hDC, m_hOldFont);
    SelectObject(m_hDC, m_hOldBitmap);
    DeleteDC(m_hDC);
}

void CGdiTextPainter::Measure(const char* p_pkText, int32_t p_iCount, int32_t& po_riWidth, int32_t& po_riHeight)
{
    SIZE xSize = {};
    if (m_hDC == nullptr || !GetTextExtentPoint32A(m_hDC, p_pkText, p_iCount, &xSize)) {
        xSize = {};
    }
    po_riWidth = xSize.cx;
    po_riHeight = xSize.cy;
}

void CGdiTextPainter::Draw(int32_t p_iX, int32_t p_iY, const char* p_pkText, int32_t p_iCount)
{
    if (m_hDC != nullptr && p_iCount > 0) {
        TextOutA(m_hDC, p_iX, p_iY, p_pkText, p_iCount);
        // GDI may batch its calls; without the flush, a reader of the bitmap's bits could miss the
        // text just drawn.
        GdiFlush();
    }
}

}  // namespace Vesk
