/*
 * Translates drawing calls from a window's local coordinates to the device and limits them to a
 * clip rectangle. The origin is added to local positions, while the clip and its outer limit are
 * held in device coordinates. Sums are formed in 64 bits and then either tested against the clip
 * or saturated to 32 bits, so extreme positions cannot wrap round into view. Lines, frames, pixels
 * and fills are cut here; bitmaps and text are handed to the device together with the clip.
 */
#include "wefa/wefaPaintContext.h"

#include "wefa/wefaBitmap.h"
#include "wefa/wefaBmpFont.h"
#include "yem/ySaturate.h"

#include <algorithm>

namespace Weve {

namespace {

// One bit for each border the point lies beyond: 1 above, 2 below, 4 left, 8 right; 0 means
// inside. Right and bottom are exclusive, so with a right border of 100, x 99 is inside and x 100
// gives 8.
int32_t PaintOutCode(int64_t p_iX, int64_t p_iY, const YRct& p_krClip)
{
    return (p_iY < p_krClip.top ? 1 : 0) | (p_iY >= p_krClip.bottom ? 2 : 0) | (p_iX < p_krClip.left ? 4 : 0) |
           (p_iX >= p_krClip.right ? 8 : 0);
}

// a * b / c truncated toward zero; the product of two 33-bit differences
// needs more than 64 bits.
int64_t PaintMulDiv(int64_t p_iA, int64_t p_iB, int64_t p_iC)
{
    return static_cast<int64_t>(static_cast<long double>(p_iA) * p_iB / p_iC);
}

// Moves the outside end onto the border its lowest code bit names; 64-bit
// differences, so far-away ends cannot overflow.
void PaintMoveEnd(int32_t p_iCode, int64_t& p_riX, int64_t& p_riY, int64_t p_iOX, int64_t p_iOY, const YRct& p_krClip)
{
    if ((p_iCode & 1) != 0 || (p_iCode & 2) != 0) {
        const int64_t iY = (p_iCode & 1) != 0 ? p_krClip.top : static_cast<int64_t>(p_krClip.bottom) - 1;
        p_riX += PaintMulDiv(iY - p_riY, p_iOX - p_riX, p_iOY - p_riY);
        p_riY = iY;
    } else {
        const int64_t iX = (p_iCode & 4) != 0 ? p_krClip.left : static_cast<int64_t>(p_krClip.right) - 1;
        p_riY += PaintMulDiv(iX - p_riX, p_iOY - p_riY, p_iOX - p_riX);
        p_riX = iX;
    }
}
}  // namespace

// The clip is not touched: it is in device coordinates and stays where it is when the origin
// moves.
void CPaintContext::SetOrigin(int32_t p_iX, int32_t p_iY)
{
    m_iOriginX = p_iX;
    m_iOriginY = p_iY;
}

// Cuts the rectangle against the fixed limit, not the current clip, so a later call can widen the
// clip again. The rectangle is in device coordinates, whereas GetClipRect returns local ones.
void CPaintContext::SetClip(const YRct& p_krRect)
{
    m_xLimit.Intersect(m_xClip, p_krRect);
}

YRct CPaintContext::GetClipRect() const
{
    return YRct(YSaturateInt32(int64_t{m_xClip.left} - m_iOriginX), YSaturateInt32(int64_t{m_xClip.top} - m_iOriginY),
                YSaturateInt32(int64_t{m_xClip.right} - m_iOriginX),
                YSaturateInt32(int64_t{m_xClip.bottom} - m_iOriginY));
}

YRct CPaintContext::ToDevice(const YRct& p_krRect) const
{
    return YRct(YSaturateInt32(int64_t{p_krRect.left} + m_iOriginX), YSaturateInt32(int64_t{p_krRect.top} + m_iOriginY),
                YSaturateInt32(int64_t{p_krRect.right} + m_iOriginX),
                YSaturateInt32(int64_t{p_krRect.bottom} + m_iOriginY));
}

// Reading is not limited by the clip; only the coordinates are saturated.
YColor CPaintContext::GetPixel(const YPnt& p_krPnt) const
{
    return m_pxDevice->GetPixel(YSaturateInt32(int64_t{p_krPnt.x} + m_iOriginX),
                                YSaturateInt32(int64_t{p_krPnt.y} + m_iOriginY));
}

void CPaintContext::SetPixel(const YPnt& p_krPnt, const YColor& p_krColor)
{
    const int64_t iX = int64_t{p_krPnt.x} + m_iOriginX;
    const int64_t iY = int64_t{p_krPnt.y} + m_iOriginY;
    // Tested before narrowing: a point inside the clip fits 32 bits, so the casts lose nothing.
    if (PaintOutCode(iX, iY, m_xClip) == 0) {
        m_pxDevice->SetPixel(static_cast<int32_t>(iX), static_cast<int32_t>(iY), p_krColor);
    }
}

void CPaintContext::DrawLine(const YPnt& p_krFrom, const YPnt& p_krTo, const YColor& p_krColor)
{
    int64_t iX1 = int64_t{p_krFrom.x} + m_iOriginX, iY1 = int64_t{p_krFrom.y} + m_iOriginY;
    int64_t iX2 = int64_t{p_krTo.x} + m_iOriginX, iY2 = int64_t{p_krTo.y} + m_iOriginY;
    // An empty clip has no point with code 0, so the loop below could not rely on reaching its
    // accepting case.
    if (m_xClip.IsEmpty()) {
        return;
    }
    // Cuts one end at one border per pass and then works out the codes again. With a clip of
    // 0,0,100,100, the line from (0,-50) to (100,50) first starts at (50,0), then ends at (99,49),
    // and is drawn.
    for (;;) {
        const int32_t iCode1 = PaintOutCode(iX1, iY1, m_xClip);
        const int32_t iCode2 = PaintOutCode(iX2, iY2, m_xClip);
        if ((iCode1 | iCode2) == 0) {
            m_pxDevice->DrawLine(static_cast<int32_t>(iX1), static_cast<int32_t>(iY1), static_cast<int32_t>(iX2),
                                 static_cast<int32_t>(iY2), p_krColor);
            return;
        }
        // Both ends lie beyond the same border, so nothing is visible. Past this test the two ends
        // differ along the axis being cut, which keeps PaintMoveEnd from dividing by zero.
        if ((iCode1 & iCode2) != 0) {
            return;
        }
        if (iCode1 != 0) {
            // The expression isolates the lowest set bit: code 5, above and left, gives 1, so the
            // top border is handled first.
            PaintMoveEnd(iCode1 & -iCode1, iX1, iY1, iX2, iY2, m_xClip);
        } else {
            PaintMoveEnd(iCode2 & -iCode2, iX2, iY2, iX1, iY1, m_xClip);
        }
    }
}

void CPaintContext::DrawRect(const YRct& p_krRect, const YColor& p_krColor)
{
    const YRct xRect = ToDevice(p_krRect);
    YRct xIn;
    xRect.Intersect(xIn, m_xClip);
    if (xIn.IsEmpty()) {
        return;
    }
    // An edge is drawn only where clipping left it in place; otherwise a false border would appear
    // along the clip. A rectangle from 10 to 50 clipped at left 20 gets no left edge, and its top
    // edge runs from 20 to 49.
    if (xRect.top == xIn.top) {
        m_pxDevice->DrawLine(xIn.left, xIn.top, xIn.right - 1, xIn.top, p_krColor);
    }
    if (xRect.bottom == xIn.bottom) {
        m_pxDevice->DrawLine(xIn.left, xIn.bottom - 1, xIn.right - 1, xIn.bottom - 1, p_krColor);
    }
    if (xRect.left == xIn.left) {
        m_pxDevice->DrawLine(xIn.left, xIn.top, xIn.left, xIn.bottom - 1, p_krColor);
    }
    if (xRect.right == xIn.right) {
        m_pxDevice->DrawLine(xIn.right - 1, xIn.top, xIn.right - 1, xIn.bottom - 1, p_krColor);
    }
}

void CPaintContext::FillRect(const YRct& p_krRect, const YColor& p_krColor, bool p_bBlend)
{
    YRct xIn;
    ToDevice(p_krRect).Intersect(xIn, m_xClip);
    if (!xIn.IsEmpty()) {
        m_pxDevice->FillRect(xIn, p_krColor, p_bBlend);
    }
}

void CPaintContext::DrawBitmapAt(const YPnt& p_krPnt, const CBitmap& p_krBitmap, bool p_bBlend)
{
    // An empty rectangle at the point lets ToDevice do the saturating shift for a position.
    const YRct xAt = ToDevice(YRct(p_krPnt.x, p_krPnt.y, p_krPnt.x, p_krPnt.y));
    m_pxDevice->DrawBitmap(YPnt(xAt.left, xAt.top), p_krBitmap, m_xClip, p_bBlend);
}

void CPaintContext::DrawBitmap(const YPnt& p_krPnt, const CBitmap& p_krBitmap, const YRct& p_krRect, bool p_bBlend)
{
    const YRct xAt = ToDevice(YRct(p_krPnt.x, p_krPnt.y, p_krPnt.x, p_krPnt.y));
    YRct xClip;
    // The rectangle only narrows what is visible; the bitmap stays anchored at p_krPnt.
    ToDevice(p_krRect).Intersect(xClip, m_xClip);
    if (!xClip.IsEmpty()) {
        m_pxDevice->DrawBitmap(YPnt(xAt.left, xAt.top), p_krBitmap, xClip, p_bBlend);
    }
}

void CPaintContext::DrawText(CFont* p_pxFont, int32_t p_iX, int32_t p_iY, const YStr& p_krText, const YColor& p_krColor)
{
    const uint32_t iKind = p_pxFont != nullptr ? p_pxFont->GetKind() : kiFontKindNone;
    // The kind is checked before the cast, because only a CBmpFont has a spec to read. A null font
    // counts as kiFontKindNone.
    const auto* pkBmp = iKind == kiFontKindBmp ? static_cast<const CBmpFont*>(p_pxFont) : nullptr;
    if (pkBmp != nullptr && pkBmp->GetSpec().m_bAutoShadow) {
        const SFontSpec& rkSpec = pkBmp->GetSpec();
        m_pxDevice->SetAutoShadow(true);
        m_pxDevice->SetShadowColors(rkSpec.m_xBrightShadow, rkSpec.m_xDarkShadow);
        m_pxDevice->SetShadowLimits(rkSpec.m_iBrightLimit, rkSpec.m_iDarkLimit);
    } else {
        // The shadow setting is made on the device, so it must be switched off here or a shadow
        // from an earlier text would carry over.
        m_pxDevice->SetAutoShadow(false);
    }
    const YRct xAt = ToDevice(YRct(p_iX, p_iY, p_iX, p_iY));
    m_pxDevice->DrawText(p_pxFont, xAt.left, xAt.top, p_krText, p_krColor, m_xClip, nullptr);
}

}  // namespace Weve
