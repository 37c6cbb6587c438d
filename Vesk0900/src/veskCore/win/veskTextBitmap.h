#pragma once
// GDI pieces of the text textures: the 24-bit bitmap a text is drawn into,
// its font, and the painter that measures and draws with both.
#include "veskCore/veskTextLayout.h"

#include "yem/yStr.h"

#include <windows.h>

#include <cstdint>

namespace Vesk {

class CTextFont
{
public:
    CTextFont() = default;
    ~CTextFont() { Free(); }
    CTextFont(const CTextFont&) = delete;
    CTextFont& operator=(const CTextFont&) = delete;

    // Height minus p_iSize, so that the size is the character height.
    bool Create(const char* p_pkFace, int32_t p_iSize, int32_t p_iWeight);
    void Free();
    HFONT Get() const { return m_hFont; }

private:
    HFONT m_hFont = nullptr;
};

// A top-down 24-bit DIB section, rows of width x 3 bytes, zero-filled.
class CTextBitmap
{
public:
    CTextBitmap() = default;
    ~CTextBitmap() { Free(); }
    CTextBitmap(const CTextBitmap&) = delete;
    CTextBitmap& operator=(const CTextBitmap&) = delete;

    bool Create(int32_t p_iWidth, int32_t p_iHeight);
    void Free();

    HBITMAP Get() const { return m_hBitmap; }
    const uint8_t* GetBits() const { return m_pBits; }
    int32_t GetWidth() const { return m_iWidth; }
    int32_t GetHeight() const { return m_iHeight; }

private:
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    HBITMAP m_hBitmap = nullptr;
    uint8_t* m_pBits = nullptr;
};

// Measures and draws in white with one font into one bitmap, on a memory
// device context that lives as long as the painter.
class CGdiTextPainter : public ITextPainter
{
public:
    CGdiTextPainter(CTextBitmap& p_rxBitmap, CTextFont& p_rxFont);
    ~CGdiTextPainter();
    CGdiTextPainter(const CGdiTextPainter&) = delete;
    CGdiTextPainter& operator=(const CGdiTextPainter&) = delete;

    bool IsReady() const { return m_hDC != nullptr; }
    void Measure(const char* p_pkText, int32_t p_iCount, int32_t& po_riWidth, int32_t& po_riHeight) override;
    void Draw(int32_t p_iX, int32_t p_iY, const char* p_pkText, int32_t p_iCount) override;

private:
    HDC m_hDC = nullptr;
    HGDIOBJ m_hOldBitmap = nullptr;
    HGDIOBJ m_hOldFont = nullptr;
};

}  // namespace Vesk
