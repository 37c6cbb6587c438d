/*
 * Draws into a locked 16-bit 4444 canvas and records which fixed-size tiles its pixel writes
 * touch. SetCanvasSize lays out the tile flags, BeginPaint locks the pixels, and the drawing
 * methods then write through m_pPixels until EndPaint releases the lock; without a lock they do
 * nothing. Rectangles exclude their right and bottom edges, while straight lines include both
 * ends.
 */
#include "wefa/weveTiledCanvas.h"

#include "wefa/wefaBitmap.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>
#include <cstring>

namespace Weve {

namespace {

// Largest side taken; the canvas is one Direct3D texture.
constexpr int32_t kiTiledCanvasMaxSide = 16384;

// Rounds up, so a partly covered last tile still counts; a size of 0 gives 0 tiles.
int32_t TiledCanvasCount(int32_t p_iSize)
{
    return (p_iSize + CTiledCanvas::kiTileSize - 1) / CTiledCanvas::kiTileSize;
}

// Widened channels of existing and new colour mixed by alpha a; the alpha
// adds up to 255.
uint16_t TiledCanvasBlend(uint16_t p_iOld, int32_t p_iRed, int32_t p_iGreen, int32_t p_iBlue, int32_t p_iAlpha)
{
    // Dividing by 256 keeps the mix between 0 and 254: new 255 over old 0 at alpha 128 gives 32640
    // / 256 = 127. Alpha is added instead, so 200 over 100 is capped at 255.
    const YColor xOld = WidenPixel4444(p_iOld);
    const auto Mix = [p_iAlpha](int32_t p_iExisting, int32_t p_iNew) {
        return (p_iExisting * (255 - p_iAlpha) + p_iNew * p_iAlpha) / 256;
    };
    const int32_t iAlpha = std::min(p_iAlpha + xOld.GetAlpha(), 255);
    return NarrowColor4444(
        YColor(Mix(xOld.GetRed(), p_iRed), Mix(xOld.GetGreen(), p_iGreen), Mix(xOld.GetBlue(), p_iBlue), iAlpha));
}

}  // namespace

// An out-of-range size is dropped without a log entry. No tile flags are made here; SetCanvasSize
// does that, and BeginPaint fails while they are missing.
CTiledCanvas::CTiledCanvas(int32_t p_iWidth, int32_t p_iHeight)
{
    if (p_iWidth >= 0 && p_iHeight >= 0 && p_iWidth <= kiTiledCanvasMaxSide && p_iHeight <= kiTiledCanvasMaxSide) {
        m_iWidth = p_iWidth;
        m_iHeight = p_iHeight;
    }
    m_xBounds = YRct(0, 0, m_iWidth, m_iHeight);
    m_iPixelCount = m_iWidth * m_iHeight;
}

// A refused size becomes an empty 0 x 0 canvas without tiles, so later locks fail; an accepted one
// starts with all tiles dirty. A held lock and its pitch are left as they are, so the size is to
// change only outside BeginPaint and EndPaint.
void CTiledCanvas::SetCanvasSize(int32_t p_iWidth, int32_t p_iHeight)
{
    const bool bSound =
        p_iWidth >= 0 && p_iHeight >= 0 && p_iWidth <= kiTiledCanvasMaxSide && p_iHeight <= kiTiledCanvasMaxSide;
    if (!bSound) {
        YLogHook::Log(kpkLogChannel, kiLogError, "Canvas of %d x %d refused", p_iWidth, p_iHeight);
    }
    m_iWidth = bSound ? p_iWidth : 0;
    m_iHeight = bSound ? p_iHeight : 0;
    m_xBounds = YRct(0, 0, m_iWidth, m_iHeight);
    m_iPixelCount = m_iWidth * m_iHeight;
    m_iColumns = TiledCanvasCount(m_iWidth);
    m_iRows = TiledCanvasCount(m_iHeight);
    m_abDirty.assign(static_cast<size_t>(m_iColumns) * static_cast<size_t>(m_iRows), 1);
}

// Drops the flags but keeps the size, so a new lock is refused and marking does nothing until
// SetCanvasSize runs again.
void CTiledCanvas::ClearTiles()
{
    m_iColumns = 0;
    m_iRows = 0;
    m_abDirty.clear();
}

bool CTiledCanvas::BeginPaint()
{
    // Locks are not counted: a repeated call succeeds on the lock already held, and the first
    // EndPaint releases it.
    if (m_pPixels != nullptr) {
        return true;
    }
    int32_t iPitch = 0;
    void* pBits = nullptr;
    if (m_abDirty.empty() || !LockCanvas(iPitch, pBits)) {
        return false;
    }
    // A pixel takes two bytes, so a shorter pitch would make rows overlap. The lock was already
    // taken, so it is given back before failing.
    if (pBits == nullptr || iPitch < m_iWidth * 2) {
        YLogHook::Log(kpkLogChannel, kiLogError, "Canvas lock gave pitch %d for width %d", iPitch, m_iWidth);
        UnlockCanvas();
        return false;
    }
    m_iPitch = iPitch;
    m_pPixels = pBits;
    return true;
}

void CTiledCanvas::EndPaint(bool p_bClearDirty)
{
    if (m_pPixels != nullptr) {
        UnlockCanvas();
    }
    m_pPixels = nullptr;
    m_iPitch = 0;
    if (p_bClearDirty) {
        ValidateAll();
    }
}

// Channels are stored narrowed to four bits, so the result can differ from the colour given to
// SetPixel. Outside the canvas or without a lock it is a default YColor.
YColor CTiledCanvas::GetPixel(int32_t p_iX, int32_t p_iY)
{
    if (m_pPixels == nullptr || !Inside(p_iX, p_iY)) {
        return YColor();
    }
    return WidenPixel4444(Row(p_iY)[p_iX]);
}

void CTiledCanvas::SetPixel(int32_t p_iX, int32_t p_iY, const YColor& p_krColor)
{
    if (m_pPixels == nullptr || !Inside(p_iX, p_iY)) {
        return;
    }
    Row(p_iY)[p_iX] = NarrowColor4444(p_krColor);
    MarkTileDirty(p_iX, p_iY);
}

void CTiledCanvas::MarkTileDirty(int32_t p_iX, int32_t p_iY)
{
    if (Inside(p_iX, p_iY) && !m_abDirty.empty()) {
        // Row-major index; the divisions come first, so with 3 columns a pixel in tile row 2,
        // column 1 sets flag 2 * 3 + 1 = 7.
        m_abDirty[static_cast<size_t>(p_iY / kiTileSize * m_iColumns + p_iX / kiTileSize)] = 1;
    }
}

void CTiledCanvas::MarkTilesDirty(int32_t p_iX1, int32_t p_iY1, int32_t p_iX2, int32_t p_iY2)
{
    const int32_t iX1 = std::max(p_iX1, 0), iY1 = std::max(p_iY1, 0);
    const int32_t iX2 = std::min(p_iX2, m_iWidth), iY2 = std::min(p_iY2, m_iHeight);
    if (iX1 >= iX2 || iY1 >= iY2 || m_abDirty.empty()) {
        return;
    }
    // The right and bottom edges are excluded, so the - 1 keeps an edge lying exactly on a tile
    // border from marking the next tile.
    for (int32_t iRow = iY1 / kiTileSize; iRow <= (iY2 - 1) / kiTileSize; ++iRow) {
        for (int32_t iColumn = iX1 / kiTileSize; iColumn <= (iX2 - 1) / kiTileSize; ++iColumn) {
            m_abDirty[static_cast<size_t>(iRow * m_iColumns + iColumn)] = 1;
        }
    }
}

YRct CTiledCanvas::GetTileRect(int32_t p_iTile) const
{
    // The max guards the division after ClearTiles has set the column count to 0.
    const int32_t iX = p_iTile % std::max(m_iColumns, 1) * kiTileSize;
    const int32_t iY = p_iTile / std::max(m_iColumns, 1) * kiTileSize;
    return YRct(iX, iY, std::min(iX + kiTileSize, m_iWidth), std::min(iY + kiTileSize, m_iHeight));
}

// Share of the tile's width that the canvas covers, below 1 only in the last column. When a
// quarter of that tile lies past the canvas the result is 0.75.
float CTiledCanvas::GetTileExtentU(int32_t p_iTile) const
{
    const bool bLast = p_iTile % std::max(m_iColumns, 1) == m_iColumns - 1;
    return bLast ? 1.0f - static_cast<float>(m_iColumns * kiTileSize - m_iWidth) / kiTileSize : 1.0f;
}

float CTiledCanvas::GetTileExtentV(int32_t p_iTile) const
{
    const bool bLast = p_iTile / std::max(m_iColumns, 1) == m_iRows - 1;
    return bLast ? 1.0f - static_cast<float>(m_iRows * kiTileSize - m_iHeight) / kiTileSize : 1.0f;
}

void CTiledCanvas::DrawLine(int32_t p_iX1, int32_t p_iY1, int32_t p_iX2, int32_t p_iY2, const YColor& p_krColor)
{
    if (m_pPixels == nullptr) {
        return;
    }
    // Single points go first: SetPixel drops one outside the canvas, while DrawStraightLine could
    // clamp it onto the edge.
    if (p_iX1 == p_iX2 && p_iY1 == p_iY2) {
        SetPixel(p_iX1, p_iY1, p_krColor);
    } else if (p_iX1 == p_iX2) {
        DrawStraightLine(true, p_iX1, p_iY1, p_iY2, p_krColor);
    } else if (p_iY1 == p_iY2) {
        DrawStraightLine(false, p_iY1, p_iX1, p_iX2, p_krColor);
    } else {
        // Steps only the part that can reach the canvas; each pixel marks
        // its own tile.
        StepLine(p_iX1, p_iY1, p_iX2, p_iY2, p_krColor);
    }
}

// Both ends are clamped to the canvas, so a line wholly outside along its
// own direction still writes the nearest edge pixel.
void CTiledCanvas::DrawStraightLine(bool p_bVertical, int32_t p_iFixed, int32_t p_iFrom, int32_t p_iTo,
                                    const YColor& p_krColor)
{
    const int32_t iAcross = p_bVertical ? m_iWidth : m_iHeight;
    const int32_t iAlong = p_bVertical ? m_iHeight : m_iWidth;
    // An empty canvas has to leave here, because std::clamp needs its upper bound, iAlong - 1, not
    // to be below 0.
    if (p_iFixed < 0 || p_iFixed >= iAcross || iAlong == 0) {
        return;
    }
    // With iAlong at 100, a line from -5 to 20 covers 0 to 20, and one from 120 to 150 only pixel
    // 99.
    const int32_t iA = std::clamp(p_iFrom, 0, iAlong - 1), iB = std::clamp(p_iTo, 0, iAlong - 1);
    const int32_t iLow = std::min(iA, iB), iHigh = std::max(iA, iB);
    const uint16_t iPixel = NarrowColor4444(p_krColor);
    if (p_bVertical) {
        MarkTilesDirty(p_iFixed, iLow, p_iFixed + 1, iHigh + 1);
        for (int32_t iY = iLow; iY <= iHigh; ++iY) {
            Row(iY)[p_iFixed] = iPixel;
        }
    } else {
        MarkTilesDirty(iLow, p_iFixed, iHigh + 1, p_iFixed + 1);
        std::fill(Row(p_iFixed) + iLow, Row(p_iFixed) + iHigh + 1, iPixel);
    }
}

void CTiledCanvas::DrawRect(int32_t p_iX1, int32_t p_iY1, int32_t p_iX2, int32_t p_iY2, const YColor& p_krColor)
{
    if (m_pPixels == nullptr || p_iX1 >= p_iX2 || p_iY1 >= p_iY2) {
        return;
    }
    MarkTilesDirty(p_iX1, p_iY1, p_iX2, p_iY2);
    CDevAbstraction::DrawRect(p_iX1, p_iY1, p_iX2, p_iY2, p_krColor);
}

void CTiledCanvas::FillRect(int32_t p_iX1, int32_t p_iY1, int32_t p_iX2, int32_t p_iY2, const YColor& p_krColor,
                            bool p_bBlend)
{
    const int32_t iX1 = std::max(p_iX1, 0), iY1 = std::max(p_iY1, 0);
    const int32_t iX2 = std::min(p_iX2, m_iWidth), iY2 = std::min(p_iY2, m_iHeight);
    const int32_t iAlpha = p_krColor.GetAlpha();
    // Alpha 0 is skipped only when blending; an unblended fill still writes it over the old
    // pixels.
    if (m_pPixels == nullptr || iX1 >= iX2 || iY1 >= iY2 || (p_bBlend && iAlpha == 0)) {
        return;
    }
    MarkTilesDirty(iX1, iY1, iX2, iY2);
    const uint16_t iSolid = NarrowColor4444(p_krColor);
    const int32_t iRed = p_krColor.GetRed(), iGreen = p_krColor.GetGreen(), iBlue = p_krColor.GetBlue();
    if (!p_bBlend) {
        // One row filled, the others copied from it: the copy runs at
        // memory speed where a 16-bit fill does not.
        std::fill(Row(iY1) + iX1, Row(iY1) + iX2, iSolid);
        for (int32_t iY = iY1 + 1; iY < iY2; ++iY) {
            std::memcpy(Row(iY) + iX1, Row(iY1) + iX1, static_cast<size_t>(iX2 - iX1) * sizeof(uint16_t));
        }
        return;
    }
    for (int32_t iY = iY1; iY < iY2; ++iY) {
        uint16_t* pRow = Row(iY);
        for (int32_t iX = iX1; iX < iX2; ++iX) {
            pRow[iX] = TiledCanvasBlend(pRow[iX], iRed, iGreen, iBlue, iAlpha);
        }
    }
}

void CTiledCanvas::DrawText(CFont* p_pxFont, int32_t p_iX, int32_t p_iY, const YStr& p_krText, const YColor& p_krColor,
                            const YRct& p_krClip, YRct* po_pxCovered)
{
    if (m_pPixels == nullptr) {
        return;
    }
    // The same transform runs in GetTextWidth; if only one of them applied it, measured and drawn
    // widths would differ.
    CDevAbstraction::DrawText(p_pxFont, p_iX, p_iY, m_bTextTransform ? TextFunsform(p_krText) : p_krText, p_krColor,
                              p_krClip, po_pxCovered);
}

int32_t CTiledCanvas::GetTextWidth(CFont* p_pxFont, const YStr& p_krText)
{
    return CDevAbstraction::GetTextWidth(p_pxFont, m_bTextTransform ? TextFunsform(p_krText) : p_krText);
}

void CTiledCanvas::DrawBitmap(const YPnt& p_krPnt, const CBitmap& p_krBitmap, bool p_bBlend)
{
    DrawBitmap(p_krPnt, p_krBitmap, m_xBounds, p_bBlend);
}

void CTiledCanvas::DrawBitmap(const YPnt& p_krPnt, const CBitmap& p_krBitmap, const YRct& p_krClip, bool p_bBlend)
{
    const uint16_t* pkSource = p_krBitmap.GetPixels();
    if (m_pPixels == nullptr || pkSource == nullptr) {
        return;
    }
    const int32_t iWidth = p_krBitmap.GetWidth();
    // Summed in 64 bits and capped, so a bitmap placed near INT32_MAX does not wrap to a negative
    // edge.
    YRct xRect(p_krPnt.x, p_krPnt.y, static_cast<int32_t>(std::min<int64_t>(int64_t{p_krPnt.x} + iWidth, INT32_MAX)),
               static_cast<int32_t>(std::min<int64_t>(int64_t{p_krPnt.y} + p_krBitmap.GetHeight(), INT32_MAX)));
    xRect.Intersect(xRect, p_krClip);
    xRect.Intersect(xRect, m_xBounds);
    if (xRect.left >= xRect.right || xRect.top >= xRect.bottom) {
        return;
    }
    for (int32_t iY = xRect.top; iY < xRect.bottom; ++iY) {
        // Source rows are packed at the bitmap's width. With the bitmap at x = -3, canvas column 0
        // reads source column 3; 64 bits keep the subtraction from overflowing at extreme
        // positions.
        const uint16_t* pkRow = pkSource + (static_cast<int64_t>(iY) - p_krPnt.y) * iWidth;
        uint16_t* pRow = Row(iY);
        for (int32_t iX = xRect.left; iX < xRect.right; ++iX) {
            const uint16_t iS = pkRow[static_cast<int64_t>(iX) - p_krPnt.x];
            // The top four bits are alpha: 15 is copied whole, 0 leaves the canvas pixel alone,
            // and the rest blend. The factor 17 stretches 0 to 15 over 0 to 255, so 8 becomes 136.
            if (!p_bBlend || iS > 0xEFFF) {
                pRow[iX] = iS;
            } else if (iS > 0x0FFF) {
                const YColor xSource = WidenPixel4444(iS);
                pRow[iX] = TiledCanvasBlend(pRow[iX], xSource.GetRed(), xSource.GetGreen(), xSource.GetBlue(),
                                            (iS >> 12) * 17);
            }
        }
    }
    MarkTilesDirty(xRect.left, xRect.top, xRect.right, xRect.bottom);
}

}  // namespace Weve
