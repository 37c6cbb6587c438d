/*
 * Draws rectangles, text, images and bitmaps in software into a 16-bit pixel buffer with four bits
 * per channel and alpha in the top nibble. Setup checks the buffer's geometry once, before any
 * member is set. Text, images and bitmaps are cut to the clip rectangle before their pixel loops
 * start, so those loops test no coordinates. Right and bottom edges are exclusive throughout the
 * clipping here.
 */
#include "wefa/wefaBitmapDevice.h"

#include "wefa/wefaBitmap.h"
#include "wefa/wefaBmpFont.h"
#include "wefa/wefaUtf8.h"
#include "yem/yImage.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/ySaturate.h"

#include <algorithm>

namespace Weve {

CBitmapDevice::CBitmapDevice(uint16_t* p_pPixels, int32_t p_iWidth, int32_t p_iHeight, int32_t p_iStride)
{
    Setup(p_pPixels, p_iWidth, p_iHeight, p_iStride);
}

CBitmapDevice::CBitmapDevice(CBitmap& p_rxBitmap)
{
    // This must run before the size is read and the pointer stored, as it may move the handle to a
    // private copy of a shared store. Rows of a store are packed, so the width also serves as the
    // stride.
    uint16_t* pPixels = p_rxBitmap.GetPixelsForWrite();
    Setup(pPixels, p_rxBitmap.GetWidth(), p_rxBitmap.GetHeight(), p_rxBitmap.GetWidth());
}

// The stride counts pixels, not bytes, and may exceed the width but not fall below it. A null
// buffer is accepted only when the area is zero.
void CBitmapDevice::Setup(uint16_t* p_pPixels, int32_t p_iWidth, int32_t p_iHeight, int32_t p_iStride)
{
    if (p_iWidth < 0 || p_iHeight < 0 || p_iStride < p_iWidth ||
        (p_pPixels == nullptr && static_cast<int64_t>(p_iWidth) * p_iHeight > 0)) {
        YLogHook::Log(kpkLogChannel, kiLogError, "Bitmap device of %d x %d, stride %d refused", p_iWidth, p_iHeight,
                      p_iStride);
        return;
    }
    m_iWidth = p_iWidth;
    m_iHeight = p_iHeight;
    m_iStride = p_iStride;
    m_xClip = YRct(0, 0, p_iWidth, p_iHeight);
    // The product is formed in 64 bits and capped: 65536 x 65536 would be 4294967296 and is stored
    // as 2147483647.
    m_iPixelCount = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(p_iWidth) * p_iHeight, INT32_MAX));
    m_pPixels = p_pPixels;
}

bool CBitmapDevice::BeginPaint()
{
    m_bDrawing = true;
    return true;
}

void CBitmapDevice::EndPaint(bool p_bClearDirty)
{
    m_bDrawing = false;
    if (p_bClearDirty) {
        ValidateAll();
    }
}

YColor CBitmapDevice::GetPixel(int32_t p_iX, int32_t p_iY)
{
    // The bounds are those of the surface, not m_xClip. A read outside gives a default colour, and
    // SetPixel ignores a write outside.
    if (p_iX < 0 || p_iY < 0 || p_iX >= m_iWidth || p_iY >= m_iHeight) {
        return YColor();
    }
    return WidenPixel4444(*At(p_iX, p_iY));
}

void CBitmapDevice::SetPixel(int32_t p_iX, int32_t p_iY, const YColor& p_krColor)
{
    if (p_iX >= 0 && p_iY >= 0 && p_iX < m_iWidth && p_iY < m_iHeight) {
        *At(p_iX, p_iY) = NarrowColor4444(p_krColor);
    }
}

void CBitmapDevice::DrawLine(int32_t p_iX1, int32_t p_iY1, int32_t p_iX2, int32_t p_iY2, const YColor& p_krColor)
{
    StepLine(p_iX1, p_iY1, p_iX2, p_iY2, p_krColor);
}

void CBitmapDevice::DrawRect(int32_t p_iX1, int32_t p_iY1, int32_t p_iX2, int32_t p_iY2, const YColor& p_krColor)
{
    // Empty and inverted rectangles stop here, so the base class receives only those with positive
    // width and height.
    if (p_iX1 < p_iX2 && p_iY1 < p_iY2) {
        CDevAbstraction::DrawRect(p_iX1, p_iY1, p_iX2, p_iY2, p_krColor);
    }
}

void CBitmapDevice::FillRectOpaque(int32_t p_iX1, int32_t p_iY1, int32_t p_iX2, int32_t p_iY2, const YColor& p_krColor)
{
    // The rectangle is cut to the surface: x from -5 to 10 on a width of 8 fills columns 0 to 7.
    // One that ends up empty is dropped before At is called.
    const int32_t iX1 = std::max(p_iX1, 0), iY1 = std::max(p_iY1, 0);
    const int32_t iX2 = std::min(p_iX2, m_iWidth), iY2 = std::min(p_iY2, m_iHeight);
    if (iX1 >= iX2 || iY1 >= iY2) {
        return;
    }
    // The colour is narrowed once for the whole area. The fill replaces entire pixels, alpha
    // included, without blending.
    const uint16_t iPixel = NarrowColor4444(p_krColor);
    for (int32_t iY = iY1; iY < iY2; ++iY) {
        std::fill(At(iX1, iY), At(iX2, iY), iPixel);
    }
}

void CBitmapDevice::DrawText(CFont* p_pxFont, int32_t p_iX, int32_t p_iY, const YStr& p_krText, const YColor& p_krColor)
{
    DrawGlyphText(p_pxFont, p_iX, p_iY, p_krText, p_krColor, m_xClip);
}

void CBitmapDevice::DrawGlyphText(CFont* p_pxFont, int32_t p_iX, int32_t p_iY, const YStr& p_krText,
                                  const YColor& p_krColor, const YRct& p_krClip)
{
    // The kind test is what makes the cast to CBmpFont valid; other fonts draw nothing.
    if (p_pxFont == nullptr || p_pxFont->GetKind() != kiFontKindBmp) {
        return;
    }
    auto* pxFont = static_cast<CBmpFont*>(p_pxFont);
    YRct xVisible;
    p_krClip.Intersect(xVisible, m_xClip);
    const auto* pkBytes = reinterpret_cast<const uint8_t*>(p_krText.c_str());
    const int32_t iLength = p_krText.GetLength();
    // The pen is kept in 64 bits so that long text or a far start position cannot overflow it.
    int64_t iPen = p_iX;
    uint32_t iPrevious = 0;
    // The index counts bytes and moves on by what the decoder used. Drawing ends once the pen
    // reaches the right edge of the visible area, so the rest of a long text is not decoded.
    for (int32_t i = 0; i < iLength && iPen < xVisible.right;) {
        int32_t iUsed = 1;
        const uint32_t iCode = Utf8Decode(pkBytes + i, iLength - i, iUsed);
        // Kerning needs a preceding character, so the first one gets none.
        const int32_t iKern = i == 0 ? 0 : pxFont->GetKerning(iPrevious, iCode);
        i += iUsed;
        // The reference points into the font's glyph cache. It is used up within this pass,
        // because a later GetGlyph may refill the same slot.
        const CBmpGlyph& rkGlyph = pxFont->GetGlyph(iCode);
        const int64_t iLeft = iPen + iKern + rkGlyph.m_iOriginX;
        // The vertical origin counts upwards from the pen line: with p_iY 20 and an origin of 12
        // the glyph's top row is 8.
        const int64_t iTop = static_cast<int64_t>(p_iY) - rkGlyph.m_iOriginY;
        // A blank has no coverage and only moves the pen. The range tests come before the position
        // is narrowed to 32 bits.
        if (!rkGlyph.m_aiCoverage.empty() && iLeft > INT32_MIN && iLeft < INT32_MAX && iTop > INT32_MIN &&
            iTop < INT32_MAX) {
            WriteGlyph(rkGlyph.m_aiCoverage.data(), rkGlyph.m_iWidth, rkGlyph.m_iHeight, static_cast<int32_t>(iLeft),
                       static_cast<int32_t>(iTop), p_krColor, xVisible);
        }
        // The advance is width plus origin plus kerning plus a gap of one pixel: 8 + 1 - 1 + 1
        // moves the pen by 9. GetTextWidth adds up the same sum, so the two must change together.
        iPen += static_cast<int64_t>(rkGlyph.m_iWidth) + rkGlyph.m_iOriginX + iKern + 1;
        iPrevious = iCode;
    }
}

void CBitmapDevice::WriteGlyph(const uint8_t* p_pkCover, int32_t p_iWidth, int32_t p_iHeight, int32_t p_iLeft,
                               int32_t p_iTop, const YColor& p_krColor, const YRct& p_krVisible)
{
    // The glyph's box is cut to the visible area in 64 bits, since left plus width may pass the
    // 32-bit range. If nothing remains, the loops below do not run.
    const int32_t iX0 = static_cast<int32_t>(std::max<int64_t>(p_iLeft, p_krVisible.left));
    const int32_t iY0 = static_cast<int32_t>(std::max<int64_t>(p_iTop, p_krVisible.top));
    const int32_t iX1 = static_cast<int32_t>(std::min<int64_t>(int64_t{p_iLeft} + p_iWidth, p_krVisible.right));
    const int32_t iY1 = static_cast<int32_t>(std::min<int64_t>(int64_t{p_iTop} + p_iHeight, p_krVisible.bottom));
    const uint16_t iSolid = NarrowColor4444(p_krColor);
    const uint16_t iAlpha = static_cast<uint16_t>(iSolid & 0xF000);
    const int32_t iRed = p_krColor.GetRed(), iGreen = p_krColor.GetGreen(), iBlue = p_krColor.GetBlue();
    for (int32_t iY = iY0; iY < iY1; ++iY) {
        // Skips the coverage that was clipped away: a glyph at left -3 in an area starting at 0
        // begins with its column 3.
        const uint8_t* pkCover = p_pkCover + static_cast<int64_t>(iY - p_iTop) * p_iWidth + (iX0 - p_iLeft);
        uint16_t* pRow = At(iX0, iY);
        for (int32_t i = 0; i < iX1 - iX0; ++i) {
            // Every pixel is mixed and the result picked without branching:
            // coverage changes from pixel to pixel too often to predict.
            const int32_t iC = pkCover[i];
            // Multiplying by 17 widens a nibble to 0..255, and the two weights add up to 256. The
            // shift by 12 removes the weight's 8 bits and the 4 bits that return to a nibble. For
            // an old nibble of 15, a new colour of 0 and coverage 128 this is 255 * 128 = 32640,
            // giving 7.
            const int32_t iOld = pRow[i], iInverse17 = 17 * (256 - iC);
            const int32_t iR = (((iOld >> 8) & 0xF) * iInverse17 + iRed * iC) >> 12;
            const int32_t iG = (((iOld >> 4) & 0xF) * iInverse17 + iGreen * iC) >> 12;
            const int32_t iB = ((iOld & 0xF) * iInverse17 + iBlue * iC) >> 12;
            // Partly covered pixels take the text colour's alpha nibble, not the one already in
            // the buffer.
            const int32_t iMixed = iAlpha | iR << 8 | iG << 4 | iB;
            // Both ends need their own result. At 255 the weight is only 255/256, so colour 240
            // over 0 would come out as 14; at 0 the mix would still replace the old alpha.
            pRow[i] = static_cast<uint16_t>(iC == 255 ? iSolid : (iC == 0 ? iOld : iMixed));
        }
    }
}

// Walks the text as DrawGlyphText does, but to its end and without a clip. The gap of one pixel
// after the last glyph is part of the result. Measuring also goes through GetGlyph and so fills
// the font's cache.
int32_t CBitmapDevice::GetTextWidth(CFont* p_pxFont, const YStr& p_krText)
{
    if (p_pxFont == nullptr || p_pxFont->GetKind() != kiFontKindBmp) {
        return 0;
    }
    auto* pxFont = static_cast<CBmpFont*>(p_pxFont);
    const auto* pkBytes = reinterpret_cast<const uint8_t*>(p_krText.c_str());
    const int32_t iLength = p_krText.GetLength();
    int64_t iWidth = 0;
    uint32_t iPrevious = 0;
    for (int32_t i = 0; i < iLength;) {
        int32_t iUsed = 1;
        const uint32_t iCode = Utf8Decode(pkBytes + i, iLength - i, iUsed);
        const int32_t iKern = i == 0 ? 0 : pxFont->GetKerning(iPrevious, iCode);
        i += iUsed;
        const CBmpGlyph& rkGlyph = pxFont->GetGlyph(iCode);
        iWidth += static_cast<int64_t>(rkGlyph.m_iWidth) + rkGlyph.m_iOriginX + iKern + 1;
        iPrevious = iCode;
    }
    // The sum is kept in 64 bits and limited to the 32-bit range only here.
    return YSaturateInt32(iWidth);
}

void CBitmapDevice::DrawImage(const YPnt& p_krPnt, const YImage& p_krImage, bool p_bBlend)
{
    DrawImage(p_krPnt, p_krImage, m_xClip, p_bBlend);
}

void CBitmapDevice::DrawImage(const YPnt& p_krPnt, const YImage& p_krImage, const YRct& p_krClip, bool p_bBlend)
{
    if (p_krImage.GetBytesPerPixel() != 4) {
        YLogHook::Log(kpkLogChannel, kiLogError, "DrawImage needs a 32-bit image, not %u bytes per pixel",
                      p_krImage.GetBytesPerPixel());
        return;
    }
    // Right and bottom are added in 64 bits and capped, so an image placed near the upper
    // coordinate limit does not wrap to a negative edge.
    YRct xVisible(p_krPnt.x, p_krPnt.y,
                  static_cast<int32_t>(std::min<int64_t>(int64_t{p_krPnt.x} + p_krImage.GetWidth(), INT32_MAX)),
                  static_cast<int32_t>(std::min<int64_t>(int64_t{p_krPnt.y} + p_krImage.GetHeight(), INT32_MAX)));
    xVisible.Intersect(xVisible, p_krClip);
    xVisible.Intersect(xVisible, m_xClip);
    for (int32_t iY = xVisible.top; iY < xVisible.bottom; ++iY) {
        for (int32_t iX = xVisible.left; iX < xVisible.right; ++iX) {
            const YColor xSource = p_krImage.GetPixel(iX - p_krPnt.x, iY - p_krPnt.y);
            const int32_t iA = xSource.GetAlpha();
            uint16_t* pPixel = At(iX, iY);
            // From 240 on the top four alpha bits are all set, so the pixel is taken as opaque and
            // copied. Without blending each source pixel replaces the old one, transparent ones
            // too.
            if (!p_bBlend || iA >= 240) {
                *pPixel = NarrowColor4444(xSource);
            } else if (iA != 0) {
                // Widens the old nibble to eight bits and weights both sides to a sum of 256.
                // Source 255 at alpha 128 over nibble 0 gives 255 * 128 >> 8 = 127.
                const auto Mix = [iA](int32_t p_iNibble, int32_t p_iSource) {
                    return (17 * p_iNibble * (256 - iA) + p_iSource * iA) >> 8;
                };
                // Blending changes the colour only; the destination keeps its alpha nibble.
                const uint16_t iOld = *pPixel;
                *pPixel = static_cast<uint16_t>((iOld & 0xF000) |
                                                (NarrowColor4444(YColor(Mix((iOld >> 8) & 0xF, xSource.GetRed()),
                                                                        Mix((iOld >> 4) & 0xF, xSource.GetGreen()),
                                                                        Mix(iOld & 0xF, xSource.GetBlue()), 0)) &
                                                 0x0FFF));
            }
        }
    }
}

void CBitmapDevice::DrawBitmap(const YPnt& p_krPnt, const CBitmap& p_krBitmap, bool p_bBlend)
{
    DrawBitmap(p_krPnt, p_krBitmap, m_xClip, p_bBlend);
}

void CBitmapDevice::DrawBitmap(const YPnt& p_krPnt, const CBitmap& p_krBitmap, const YRct& p_krClip, bool p_bBlend)
{
    // A bitmap without pixels, such as one whose file failed to load, draws nothing.
    const uint16_t* pkSource = p_krBitmap.GetPixels();
    if (pkSource == nullptr) {
        return;
    }
    const int32_t iWidth = p_krBitmap.GetWidth();
    YRct xVisible(p_krPnt.x, p_krPnt.y, static_cast<int32_t>(std::min<int64_t>(int64_t{p_krPnt.x} + iWidth, INT32_MAX)),
                  static_cast<int32_t>(std::min<int64_t>(int64_t{p_krPnt.y} + p_krBitmap.GetHeight(), INT32_MAX)));
    xVisible.Intersect(xVisible, p_krClip);
    xVisible.Intersect(xVisible, m_xClip);
    for (int32_t iY = xVisible.top; iY < xVisible.bottom; ++iY) {
        // Source rows are packed, so the bitmap's full width is the step from row to row even when
        // only part of it is visible.
        const uint16_t* pkRow = pkSource + static_cast<int64_t>(iY - p_krPnt.y) * iWidth;
        for (int32_t iX = xVisible.left; iX < xVisible.right; ++iX) {
            const uint16_t iS = pkRow[iX - p_krPnt.x];
            const int32_t iA = iS >> 12;
            uint16_t* pPixel = At(iX, iY);
            // Alpha has just four bits here, so 15 is fully opaque and 0 leaves the destination
            // untouched.
            if (!p_bBlend || iA == 15) {
                *pPixel = iS;
            } else if (iA != 0) {
                // The alpha nibble is widened to 0..255 like the colours. Source 15 over 0 at
                // alpha 8 has weight 136: 255 * 136 >> 8 = 135, and the last shift by 4 gives 8.
                const int32_t iW = 17 * iA;
                const auto Mix = [iW](int32_t p_iSrc, int32_t p_iDst) {
                    return ((17 * p_iSrc * iW + 17 * p_iDst * (256 - iW)) >> 8) >> 4;
                };
                // As in DrawImage, the destination's alpha nibble survives the blend.
                const uint16_t iOld = *pPixel;
                *pPixel =
                    static_cast<uint16_t>((iOld & 0xF000) | Mix((iS >> 8) & 0xF, (iOld >> 8) & 0xF) << 8 |
                                          Mix((iS >> 4) & 0xF, (iOld >> 4) & 0xF) << 4 | Mix(iS & 0xF, iOld & 0xF));
            }
        }
    }
}

}  // namespace Weve
