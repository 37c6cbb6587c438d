/*
 * Declares a drawing device whose target is a plain array of 16-bit pixels, reached through the
 * common CDevAbstraction calls. The device holds only a raw pointer to the pixels, so the buffer
 * or bitmap behind it must outlive it.
 */
#pragma once
// A device over 16-bit ARGB4444 pixels in memory: a UI bitmap's (made
// private first) or a caller's buffer with its own row stride.
#include "wefa/wefaDevAbstraction.h"

// Declared outside the namespace on purpose: inside Weve the same line would name a different
// type.
class YImage;

namespace Weve {

class CBitmap;
class CBmpFont;

class CBitmapDevice : public CDevAbstraction
{
public:
    // A negative size or a stride below the width is refused: the device
    // is then 0 x 0 and draws nothing.
    CBitmapDevice(uint16_t* p_pPixels, int32_t p_iWidth, int32_t p_iHeight, int32_t p_iStride);
    explicit CBitmapDevice(CBitmap& p_rxBitmap);

    uint32_t GetCapabilities() const override { return 0; }
    int32_t GetDeviceType() const override { return 2; }
    YPnt GetSize() const override { return YPnt(m_iWidth, m_iHeight); }
    bool BeginPaint() override;
    void EndPaint(bool p_bClearDirty) override;
    // Marks the clip rectangle, not a rectangle built from width and height.
    void InvalidateAll() override { Invalidate(m_xClip); }
    using CDevAbstraction::GetPixel;
    using CDevAbstraction::SetPixel;
    using CDevAbstraction::DrawLine;
    using CDevAbstraction::DrawRect;
    using CDevAbstraction::DrawText;
    using CDevAbstraction::DrawImage;
    using CDevAbstraction::DrawBitmap;
    // The using lines above are needed because an override hides all base overloads of its name.
    YColor GetPixel(int32_t p_iX, int32_t p_iY) override;
    void SetPixel(int32_t p_iX, int32_t p_iY, const YColor& p_krColor) override;
    void DrawLine(int32_t p_iX1, int32_t p_iY1, int32_t p_iX2, int32_t p_iY2, const YColor& p_krColor) override;
    void DrawRect(int32_t p_iX1, int32_t p_iY1, int32_t p_iX2, int32_t p_iY2, const YColor& p_krColor) override;
    void DrawText(CFont* p_pxFont, int32_t p_iX, int32_t p_iY, const YStr& p_krText, const YColor& p_krColor) override;
    int32_t GetTextWidth(CFont* p_pxFont, const YStr& p_krText) override;
    void DrawImage(const YPnt& p_krPnt, const YImage& p_krImage, bool p_bBlend) override;
    void DrawBitmap(const YPnt& p_krPnt, const CBitmap& p_krBitmap, const YRct& p_krClip, bool p_bBlend) override;
    void DrawBitmap(const YPnt& p_krPnt, const CBitmap& p_krBitmap, bool p_bBlend) override;

    virtual void FillRectOpaque(int32_t p_iX1, int32_t p_iY1, int32_t p_iX2, int32_t p_iY2, const YColor& p_krColor);
    void ReleaseFont(CFont* p_pxFont) override { CDevAbstraction::ReleaseFont(p_pxFont); }
    virtual void DrawGlyphText(CFont* p_pxFont, int32_t p_iX, int32_t p_iY, const YStr& p_krText,
                               const YColor& p_krColor, const YRct& p_krClip);
    // A new virtual with a clip rectangle, not an override; the base interface's version has none.
    virtual void DrawImage(const YPnt& p_krPnt, const YImage& p_krImage, const YRct& p_krClip, bool p_bBlend);

    bool IsDrawing() const { return m_bDrawing; }

private:
    void Setup(uint16_t* p_pPixels, int32_t p_iWidth, int32_t p_iHeight, int32_t p_iStride);
    // The stride counts pixels, not bytes: with a stride of 64, (3, 2) lies at 3 + 2 * 64 = 131.
    // The product is taken in 64 bits, since 40000 * 60000 would overflow 32. Nothing is checked
    // here, so callers must clip first.
    uint16_t* At(int32_t p_iX, int32_t p_iY) const { return m_pPixels + p_iX + static_cast<int64_t>(p_iY) * m_iStride; }
    void WriteGlyph(const uint8_t* p_pkCover, int32_t p_iWidth, int32_t p_iHeight, int32_t p_iLeft, int32_t p_iTop,
                    const YColor& p_krColor, const YRct& p_krVisible);

    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    int32_t m_iStride = 0;
    YRct m_xClip;
    int32_t m_iPixelCount = 0;
    bool m_bDrawing = false;
    // Not owned: the class declares no destructor that would free it.
    uint16_t* m_pPixels = nullptr;
};

}  // namespace Weve
