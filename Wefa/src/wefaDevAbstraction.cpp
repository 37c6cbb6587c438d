/*
 * Draws lines, rectangles, images and text one pixel at a time through SetPixel, reading GetPixel
 * where a pixel is blended with what lies below. Fills, images and bitmaps are first cut to the
 * rectangle given by GetSize, while the text routines rely on the clip rectangle their caller
 * passes. Beside the drawing, each device gathers the areas to repaint in m_xDirty, which the
 * Invalidate methods add to and the Validate methods take from. A process-wide list of devices is
 * kept by RegisterDevice and UnregisterDevice.
 */
#include "wefa/wefaDevAbstraction.h"

#include "wefa/wefaBitmap.h"
#include "wefa/wefaBmpFont.h"
#include "yem/yImage.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Weve {

namespace {
// Rectangle sides are exclusive; one less without wrapping at the minimum.
int32_t DevInnerEdge(int32_t p_iEdge)
{
    return p_iEdge == INT32_MIN ? p_iEdge : p_iEdge - 1;
}

// The steps i in 0..n whose position a + i * s (truncated) may land in
// 0..size-1, widened by one step on each side; false when none can.
bool DevStepRange(int32_t p_iStart, float p_fStep, int64_t p_iCount, int32_t p_iSize, int64_t& po_riFirst,
                  int64_t& po_riLast)
{
    po_riFirst = 0;
    po_riLast = p_iCount;
    // Without movement the position is the same for all steps, so either the whole range counts or
    // none of it.
    if (p_fStep == 0.0f) {
        return p_iStart >= 0 && p_iStart < p_iSize;
    }
    // The lower bound is -1, not 0, because truncation turns positions between -1 and 0 into pixel
    // 0. Start -10, step 0.5 and size 100 give 18 and 220, widened to 17 and 221; with 100 steps
    // the result is 17..100.
    const double fA = (-1.0 - p_iStart) / p_fStep;
    const double fB = (static_cast<double>(p_iSize) - p_iStart) / p_fStep;
    // A negative step swaps the two crossings, hence the min and max.
    const double fLow = std::floor(std::min(fA, fB)) - 1.0;
    const double fHigh = std::ceil(std::max(fA, fB)) + 1.0;
    if (fHigh < 0.0 || fLow > static_cast<double>(p_iCount)) {
        return false;
    }
    // Clamped while still a double, so that the conversion to an integer cannot go out of range
    // for a very small step.
    po_riFirst = std::max<int64_t>(0, static_cast<int64_t>(std::max(fLow, 0.0)));
    po_riLast = std::min<int64_t>(p_iCount, static_cast<int64_t>(std::min(fHigh, static_cast<double>(p_iCount))));
    return po_riFirst <= po_riLast;
}

std::vector<CDevAbstraction*>& DevList()
{
    // Created on first use, so a device registered during static initialisation already finds the
    // list.
    static std::vector<CDevAbstraction*> s_axDevices;
    return s_axDevices;
}
}  // namespace

void CDevAbstraction::InvalidateRegion(const YRectList& p_krRegion)
{
    int32_t iPos = 0;
    YRct xRect;
    p_krRegion.BeginIter(iPos);
    while (p_krRegion.Next(iPos, xRect)) {
        Invalidate(xRect);
    }
}

void CDevAbstraction::Invalidate(const YRct& p_krRect)
{
    // Empty rectangles are dropped here, so they never reach the dirty area.
    if (!p_krRect.IsEmpty()) {
        m_xDirty.AddDirty(p_krRect.left, p_krRect.top, p_krRect.right, p_krRect.bottom);
    }
}

void CDevAbstraction::ValidateRegion(const YRectList& p_krRegion)
{
    int32_t iPos = 0;
    YRct xRect;
    p_krRegion.BeginIter(iPos);
    while (p_krRegion.Next(iPos, xRect)) {
        Validate(xRect);
    }
}

void CDevAbstraction::Validate(const YRct& p_krRect)
{
    m_xDirty.Subtract(p_krRect.left, p_krRect.top, p_krRect.right, p_krRect.bottom);
}

void CDevAbstraction::ValidateAll()
{
    YRct xRect;
    // The popped rectangles are discarded; the loop ends once the dirty area has none left.
    while (m_xDirty.Pop(xRect)) {
    }
}

YRct CDevAbstraction::DeviceRect() const
{
    const YPnt xSize = GetSize();
    return YRct(0, 0, xSize.x, xSize.y);
}

void CDevAbstraction::DrawLine(int32_t p_iX1, int32_t p_iY1, int32_t p_iX2, int32_t p_iY2, const YColor& p_krColor)
{
    StepLine(p_iX1, p_iY1, p_iX2, p_iY2, p_krColor);
}

// Draws a line including both end points. Slanted lines walk a slightly widened step range, so
// SetPixel can be called with positions just outside the device.
void CDevAbstraction::StepLine(int32_t p_iX1, int32_t p_iY1, int32_t p_iX2, int32_t p_iY2, const YColor& p_krColor)
{
    const YPnt xSize = GetSize();
    // The difference of two 32-bit coordinates may not fit in 32 bits.
    const int64_t iDX = static_cast<int64_t>(p_iX2) - p_iX1;
    const int64_t iDY = static_cast<int64_t>(p_iY2) - p_iY1;
    // A single point is handled first, as the step count below would be 0 and is used as a
    // divisor.
    if (iDX == 0 && iDY == 0) {
        SetPixel(p_iX1, p_iY1, p_krColor);
        return;
    }
    // Horizontal and vertical lines stay in integers and are cut to the device beforehand, so a
    // far-off end point costs no extra steps.
    if (iDX == 0 || iDY == 0) {
        const bool bVertical = iDX == 0;
        const int32_t iFixed = bVertical ? p_iX1 : p_iY1;
        if (iFixed < 0 || iFixed >= (bVertical ? xSize.x : xSize.y)) {
            return;
        }
        const int32_t iFrom = std::max(0, std::min(bVertical ? p_iY1 : p_iX1, bVertical ? p_iY2 : p_iX2));
        const int32_t iTo = std::min((bVertical ? xSize.y : xSize.x) - 1,
                                     std::max(bVertical ? p_iY1 : p_iX1, bVertical ? p_iY2 : p_iX2));
        for (int32_t i = iFrom; i <= iTo; ++i) {
            SetPixel(bVertical ? iFixed : i, bVertical ? i : iFixed, p_krColor);
        }
        return;
    }
    // The longer axis sets the number of steps, so it moves one pixel per step and leaves no gaps.
    // From (0,0) to (4,2) there are 4 steps of (1, 0.5), giving (0,0), (1,0), (2,1), (3,1), (4,2).
    const int64_t iCount = std::max(std::llabs(iDX), std::llabs(iDY));
    const float fStepX = static_cast<float>(iDX) / static_cast<float>(iCount);
    const float fStepY = static_cast<float>(iDY) / static_cast<float>(iCount);
    int64_t iFirstX = 0, iLastX = 0, iFirstY = 0, iLastY = 0;
    if (!DevStepRange(p_iX1, fStepX, iCount, xSize.x, iFirstX, iLastX) ||
        !DevStepRange(p_iY1, fStepY, iCount, xSize.y, iFirstY, iLastY)) {
        return;
    }
    // A step has to be inside on both axes. If the two ranges do not overlap, iFirst exceeds iLast
    // and nothing is drawn.
    const int64_t iFirst = std::max(iFirstX, iFirstY);
    const int64_t iLast = std::min(iLastX, iLastY);
    // Jumps straight to the first useful step, multiplying in double to keep the start accurate
    // after a long skip.
    float fX = iFirst == 0 ? static_cast<float>(p_iX1) : static_cast<float>(p_iX1 + iFirst * double(fStepX));
    float fY = iFirst == 0 ? static_cast<float>(p_iY1) : static_cast<float>(p_iY1 + iFirst * double(fStepY));
    for (int64_t i = iFirst; i <= iLast; ++i) {
        SetPixel(static_cast<int32_t>(fX), static_cast<int32_t>(fY), p_krColor);
        fX += fStepX;
        fY += fStepY;
    }
}

// Outlines the rectangle just inside its exclusive right and bottom sides: (2,3)-(10,8) draws
// columns 2 and 9 and rows 3 and 7. Lines include both ends, so corners are set more than once.
void CDevAbstraction::DrawRect(int32_t p_iX1, int32_t p_iY1, int32_t p_iX2, int32_t p_iY2, const YColor& p_krColor)
{
    const int32_t iRight = DevInnerEdge(p_iX2);
    const int32_t iBottom = DevInnerEdge(p_iY2);
    DrawLine(p_iX1, p_iY1, iRight, p_iY1, p_krColor);
    DrawLine(iRight, p_iY1, iRight, iBottom, p_krColor);
    DrawLine(iRight, iBottom, p_iX1, iBottom, p_krColor);
    DrawLine(p_iX1, iBottom, p_iX1, p_iY1, p_krColor);
}

void CDevAbstraction::FillRect(int32_t p_iX1, int32_t p_iY1, int32_t p_iX2, int32_t p_iY2, const YColor& p_krColor,
                               bool)
{
    // The corners may come in any order. Intersecting before the loops bounds the work by the
    // device size.
    YRct xRect(std::min(p_iX1, p_iX2), std::min(p_iY1, p_iY2), std::max(p_iX1, p_iX2), std::max(p_iY1, p_iY2));
    xRect.Intersect(xRect, DeviceRect());
    for (int32_t iY = xRect.top; iY < xRect.bottom; ++iY) {
        for (int32_t iX = xRect.left; iX < xRect.right; ++iX) {
            SetPixel(iX, iY, p_krColor);
        }
    }
}

void CDevAbstraction::SetShadowColors(const YColor& p_krBrightTextShadow, const YColor& p_krDarkTextShadow)
{
    m_xBrightTextShadow = p_krBrightTextShadow;
    m_xDarkTextShadow = p_krDarkTextShadow;
}

void CDevAbstraction::SetShadowLimits(int32_t p_iBrightLimit, int32_t p_iDarkLimit)
{
    m_iBrightLimit = p_iBrightLimit;
    m_iDarkLimit = p_iDarkLimit;
}

// Picks the text shadow from the plain average of the three channels: (200,100,60) gives 120. The
// bright limit is tested first and wins if both limits apply; between the limits the result is a
// default YColor.
YColor CDevAbstraction::ChooseShadow(const YColor& p_krText) const
{
    const int32_t iBrightness = (p_krText.GetRed() + p_krText.GetGreen() + p_krText.GetBlue()) / 3;
    if (iBrightness >= m_iBrightLimit) {
        return m_xBrightTextShadow;
    }
    if (iBrightness <= m_iDarkLimit) {
        return m_xDarkTextShadow;
    }
    return YColor();
}

void CDevAbstraction::DrawImage(const YPnt& p_krPnt, const YImage& p_krImage, bool)
{
    // Other formats are logged and skipped rather than converted.
    if (p_krImage.GetBytesPerPixel() != 4) {
        YLogHook::Log(kpkLogChannel, kiLogError, "DrawImage needs a 32-bit image, not %u bytes per pixel",
                      p_krImage.GetBytesPerPixel());
        return;
    }
    YRct xVisible(p_krPnt.x, p_krPnt.y, p_krPnt.x + p_krImage.GetWidth(), p_krPnt.y + p_krImage.GetHeight());
    xVisible.Intersect(xVisible, DeviceRect());
    for (int32_t iY = xVisible.top; iY < xVisible.bottom; ++iY) {
        for (int32_t iX = xVisible.left; iX < xVisible.right; ++iX) {
            // Subtracting the draw position turns device coordinates back into image coordinates,
            // also when the left or top part was cut off.
            SetPixel(iX, iY, p_krImage.GetPixel(iX - p_krPnt.x, iY - p_krPnt.y));
        }
    }
}

// Copies the part inside both the clip and the device. The unnamed blend flag has no effect here:
// every visible pixel is set, whatever its alpha.
void CDevAbstraction::DrawBitmap(const YPnt& p_krPnt, const CBitmap& p_krBitmap, const YRct& p_krClip, bool)
{
    const uint16_t* pkPixels = p_krBitmap.GetPixels();
    if (pkPixels == nullptr) {
        return;
    }
    const int32_t iWidth = p_krBitmap.GetWidth();
    YRct xVisible(p_krPnt.x, p_krPnt.y, p_krPnt.x + iWidth, p_krPnt.y + p_krBitmap.GetHeight());
    xVisible.Intersect(xVisible, p_krClip);
    xVisible.Intersect(xVisible, DeviceRect());
    for (int32_t iY = xVisible.top; iY < xVisible.bottom; ++iY) {
        // Rows follow each other without padding, so the width is also the stride.
        const uint16_t* pkRow = pkPixels + static_cast<int64_t>(iY - p_krPnt.y) * iWidth;
        for (int32_t iX = xVisible.left; iX < xVisible.right; ++iX) {
            SetPixel(iX, iY, WidenPixel4444(pkRow[iX - p_krPnt.x]));
        }
    }
}

void CDevAbstraction::DrawBitmap(const YPnt& p_krPnt, const CBitmap& p_krBitmap, bool p_bBlend)
{
    if (p_krBitmap.GetWidth() > 0 && p_krBitmap.GetHeight() > 0) {
        DrawBitmap(p_krPnt, p_krBitmap, DeviceRect(), p_bBlend);
    }
}

void CDevAbstraction::ComposeText(const STextImage& p_krImage, int32_t p_iX, int32_t p_iY, const YColor& p_krColor,
                                  const YRct& p_krClip)
{
    // Summed in 64 bits so that position plus offset cannot overflow.
    const int64_t iLeft = static_cast<int64_t>(p_iX) + p_krImage.m_iOffsetX;
    const int64_t iTop = static_cast<int64_t>(p_iY) + p_krImage.m_iOffsetY;
    const int32_t iX0 = static_cast<int32_t>(std::max<int64_t>(iLeft, p_krClip.left));
    const int32_t iY0 = static_cast<int32_t>(std::max<int64_t>(iTop, p_krClip.top));
    const int32_t iX1 = static_cast<int32_t>(std::min<int64_t>(iLeft + p_krImage.m_iWidth, p_krClip.right));
    const int32_t iY1 = static_cast<int32_t>(std::min<int64_t>(iTop + p_krImage.m_iHeight, p_krClip.bottom));
    for (int32_t iY = iY0; iY < iY1; ++iY) {
        // Rows count from the uncut top edge, so clipping skips source rows instead of shifting
        // the text. The stride is in pixels.
        const uint32_t* pkRow = p_krImage.m_pkPixels + (iY - iTop) * p_krImage.m_iStride;
        for (int32_t iX = iX0; iX < iX1; ++iX) {
            const uint32_t iPixel = pkRow[iX - iLeft];
            const int32_t iA = static_cast<int32_t>(iPixel >> 24);
            const YColor xSource(iPixel);
            // The image's alpha acts as coverage. Full coverage replaces the pixel without reading
            // the background, and the stored alpha is that of p_krColor.
            if (iA == 255) {
                SetPixel(iX, iY, YColor(xSource.GetRed(), xSource.GetGreen(), xSource.GetBlue(), p_krColor.GetAlpha()));
            } else if (iA != 0) {
                const YColor xBelow = GetPixel(iX, iY);
                // The weights add up to 256, so the shift replaces a division: coverage 128 with
                // 200 over 100 gives 150. Coverage 255 would turn 255 over 0 into 254, which is
                // why it has its own branch.
                const auto Mix = [iA](int32_t p_iSrc, int32_t p_iDst) {
                    return (p_iSrc * iA + p_iDst * (256 - iA)) >> 8;
                };
                SetPixel(iX, iY,
                         YColor(Mix(xSource.GetRed(), xBelow.GetRed()), Mix(xSource.GetGreen(), xBelow.GetGreen()),
                                Mix(xSource.GetBlue(), xBelow.GetBlue()),
                                (xBelow.GetAlpha() * (256 - iA) + p_krColor.GetAlpha() * iA) >> 8));
            }
        }
    }
}

// Draws a glyph in one colour, with the coverage bytes as blend weights. Only p_krClip limits it,
// so the caller's clip must lie within the device.
void CDevAbstraction::DrawGlyph(const CBmpGlyph& p_krGlyph, int32_t p_iX, int32_t p_iY, const YColor& p_krColor,
                                const YRct& p_krClip)
{
    const uint8_t* pkCover = p_krGlyph.m_aiCoverage.data();
    if (p_krGlyph.m_aiCoverage.empty()) {
        return;
    }
    YRct xVisible(p_iX, p_iY, p_iX + p_krGlyph.m_iWidth, p_iY + p_krGlyph.m_iHeight);
    xVisible.Intersect(xVisible, p_krClip);
    for (int32_t iY = xVisible.top; iY < xVisible.bottom; ++iY) {
        for (int32_t iX = xVisible.left; iX < xVisible.right; ++iX) {
            const int32_t iC = pkCover[(iY - p_iY) * p_krGlyph.m_iWidth + (iX - p_iX)];
            if (iC == 255) {
                SetPixel(iX, iY, p_krColor);
            } else if (iC != 0) {
                const YColor xOld = GetPixel(iX, iY);
                const auto Mix = [iC](int32_t p_iSrc, int32_t p_iDst) {
                    return (p_iSrc * iC + p_iDst * (256 - iC)) >> 8;
                };
                // Unlike ComposeText, the alpha is taken whole from the text colour and not mixed.
                SetPixel(iX, iY,
                         YColor(Mix(p_krColor.GetRed(), xOld.GetRed()), Mix(p_krColor.GetGreen(), xOld.GetGreen()),
                                Mix(p_krColor.GetBlue(), xOld.GetBlue()), p_krColor.GetAlpha()));
            }
        }
    }
}

// Stores the bare pointer without owning it, so a device has to be unregistered before it is
// destroyed. Registering twice makes two entries.
void CDevAbstraction::RegisterDevice(CDevAbstraction* p_pxDevice)
{
    DevList().push_back(p_pxDevice);
}

// Removes the first matching entry and ignores an unknown device. Later devices move down by one
// index.
void CDevAbstraction::UnregisterDevice(CDevAbstraction* p_pxDevice)
{
    auto& raxList = DevList();
    const auto it = std::find(raxList.begin(), raxList.end(), p_pxDevice);
    if (it != raxList.end()) {
        raxList.erase(it);
    }
}

int32_t CDevAbstraction::NumDevices()
{
    return static_cast<int32_t>(DevList().size());
}

CDevAbstraction* CDevAbstraction::GetDevice(int32_t p_iIndex)
{
    return p_iIndex >= 0 && p_iIndex < NumDevices() ? DevList()[static_cast<size_t>(p_iIndex)] : nullptr;
}

}  // namespace Weve
